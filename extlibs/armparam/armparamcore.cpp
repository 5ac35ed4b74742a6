// The .kzp parameter file of the arm parameter library: reading, writing, defaults, the name rule.
#include "extlibs/armparam/armparamcore.h"

#include "datalib/nssource.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "unloadlayout/core/kzpfile.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Moves the lengths of a .kzp file between a plain record and the disk. Reading finds the keys
// through one table, takes the value line after each, and then runs the shared upgrade over the
// whole record. Writing lays out the lengths as fixed text and copies the cup block from the file
// being replaced, so that file must still be in place then. Reading fills the record in place, so
// callers reset or preset it first, and they derive the arms' initial locations before writing.
struct ArmFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using ArmFile = std::unique_ptr<FILE, ArmFileCloser>;

// The keys of the record, in the order a line is tested for them.
struct ArmKey {
    const char* key;
    // In each row one of the two member pointers is null; KzpRead picks the field by testing this
    // one.
    double ArmParamRecord::*real; // nullptr: an integer field
    std::int32_t ArmParamRecord::*integer;
};
const ArmKey kArmKeys[] = {
    {"Version:", &ArmParamRecord::version, nullptr},
    {"Unit:", nullptr, &ArmParamRecord::unit},
    {"XStackingTable:", &ArmParamRecord::XStackingTable, nullptr},
    {"YStackingTable:", &ArmParamRecord::YStackingTable, nullptr},
    {"Xpickmin:", &ArmParamRecord::Xpickmin, nullptr},
    {"Ymin:", &ArmParamRecord::Ymin, nullptr},
    {"Ypickmax:", &ArmParamRecord::Ypickmax, nullptr},
    {"MinArmOpening:", &ArmParamRecord::MinArmOpening, nullptr},
    {"X_Wait:", &ArmParamRecord::X_Wait, nullptr},
    {"YB_Home:", &ArmParamRecord::YB_Home, nullptr},
    {"Xhome:", &ArmParamRecord::Xhome, nullptr},
    {"Xstack:", &ArmParamRecord::Xstack, nullptr},
    {"Xinit:", &ArmParamRecord::Xinit, nullptr},
    {"YAinit:", &ArmParamRecord::YAinit, nullptr},
    {"YBinit:", &ArmParamRecord::YBinit, nullptr},
    {"KzType:", nullptr, &ArmParamRecord::KzType},
};

// The lengths the shared upgrade works on, to and from its record.
void toKzpRecord(const ArmParamRecord& a, KzpRecord& k) {
    k.version = a.version;
    k.unit = a.unit;
    k.XStackingTable = a.XStackingTable;
    k.YStackingTable = a.YStackingTable;
    k.Xpickmin = a.Xpickmin;
    k.Ymin = a.Ymin;
    k.Ypickmax = a.Ypickmax;
    k.MinArmOpening = a.MinArmOpening;
    k.X_Wait = a.X_Wait;
    k.YB_Home = a.YB_Home;
    k.Xhome = a.Xhome;
    k.Xstack = a.Xstack;
    k.Xinit = a.Xinit;
    k.YAinit = a.YAinit;
    k.YBinit = a.YBinit;
}
// KzType is copied in neither direction, so the type read from the file survives the upgrade.
void fromKzpRecord(const KzpRecord& k, ArmParamRecord& a) {
    a.version = k.version;
    a.unit = k.unit;
    a.XStackingTable = k.XStackingTable;
    a.YStackingTable = k.YStackingTable;
    a.Xpickmin = k.Xpickmin;
    a.Ymin = k.Ymin;
    a.Ypickmax = k.Ypickmax;
    a.MinArmOpening = k.MinArmOpening;
    a.X_Wait = k.X_Wait;
    a.YB_Home = k.YB_Home;
    a.Xhome = k.Xhome;
    a.Xstack = k.Xstack;
    a.Xinit = k.Xinit;
    a.YAinit = k.YAinit;
    a.YBinit = k.YBinit;
}

// Cutting the comment first keeps words inside it from matching a key: "Xhome:\t\t// X Home" is
// searched as "Xhome:\t\t". The "//Unit:" line that KzpWrite puts out becomes empty, so it is not
// read as a unit.
void cutArmComment(std::string& line) {
    textfile::dropLineEnd(line);
    const std::size_t at = line.find("//");
    if (at != std::string::npos)
        line.erase(at);
}

bool putText(FILE* f, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

bool putValue(FILE* f, const char* keyLine, double value) {
    return putText(f, keyLine) && putText(f, KzpFormatValue(value) + "\n");
}

} // namespace

// KzpWrite also uses the tail of this text from "ArmShape:" on, so that key must stay in it;
// without it the search there would give a null pointer.
const char* const kKzpDefaultSuctionBlock =
    "SuctionCup:\t// SuctionCup Information (mm ONLY)\n16\t\t// Number of SuctionCup "
    "(Max16)\n30, 34, 43\t// A1(B1) - X,Y,Rad\n60, 84, 43\t// A2\n145, 34, 43\t// A3\n175, 84, "
    "43\t// A4\n295, 34, 43\t// A5\n415, 84, 43\t// A6\n535, 34, 43\t// A7\n655, 74, 43\t// "
    "A8\n\n900, 37, 53\t// A9\n900, 137, 53\t// A10\n1130, 37, 53\t// A11\n1130, 137,53\t// "
    "A12\n\n1360, 137,53\t// A13\n1590, 37, 53\t// A14\n1820, 137,53\t// A15\n2050, 37, 53\t// "
    "A16\n\nArmShape:\t// ArmShape Information (mm ONLY)\n6\t\t// Number of data\n0, 0\t\t// 1. "
    "Location X,Y\n2102, 0\t\t// 2.\n2102, 177\t// 3.\n580, 177\t// 4.\n580, 117\t// 5.\n0, "
    "117\t\t// 6.\n\n";

ArmParamRecord& ArmParamData() {
    static ArmParamRecord record;
    return record;
}

// A field whose key is missing keeps what the record held before. A return of 0 after the file was
// opened leaves the keys read so far in the record, and the upgrade is not run.
int KzpRead(std::string_view path, ArmParamRecord& record) {
    ArmFile f(textfile::open(path, "r"));
    if (!f)
        return 0;
    std::string line, values;
    while (textfile::readLine(f.get(), line)) {
        cutArmComment(line);
        for (const ArmKey& k : kArmKeys) {
            // The key may stand anywhere in the line, and case counts.
            if (line.find(k.key) == std::string::npos)
                continue;
            double a = 0, b = 0, c = 0;
            // Reads on from the same stream, so the value line is used up and the outer loop goes
            // on behind it. Its text goes to a separate buffer because the remaining keys are
            // still tested against line. Only the first value is kept.
            if (!KzpReadValues(f.get(), values, a, b, c))
                return 0;
            if (k.real)
                record.*k.real = a;
            else
                record.*k.integer = NsTruncateToInt(a);
        }
    }
    // Runs after the loop because it needs the version together with all the lengths, whatever
    // their order in the file.
    KzpRecord upgraded;
    toKzpRecord(record, upgraded);
    KzpUpgradeRecord(upgraded);
    fromKzpRecord(upgraded, record);
    return 1;
}

std::string KzpFormatValue(double value) {
    // The longest finite double needs 322 characters here: a sign, 309 digits, the point, ten
    // decimals and the terminator.
    char text[400];
    std::snprintf(text, sizeof text, "%.10f", value + 1e-14);
    std::string s = text;
    const std::size_t point = s.find('.');
    // Infinity and NaN print without a point and are returned as they are.
    if (point == std::string::npos)
        return s;
    std::size_t end = s.size();
    // Stops at one digit after the point. For 6100.5 the text is "6100.5000000000" with the point
    // at 4, so end falls from 15 to 6 and "6100.5" remains; for 3400 the guard keeps "3400.0".
    while (end > point + 2 && s[end - 1] == '0')
        --end;
    s.resize(end);
    return s;
}

// The version is written as fixed text, and the record's version, unit and KzType are not used. A
// type therefore outlives a save only if its key stands in the block copied from the old file.
int KzpWrite(std::string_view path, const ArmParamRecord& r) {
    const std::string target(path);
    const std::string work = target + ".txt";
    ArmFile out(textfile::open(work, "w"));
    if (!out)
        return 0;
    FILE* f = out.get();
    // The chain stops at the first write that fails; ok then holds back the later writes and, at
    // the end, the rename.
    bool ok =
        putText(f, "// KZ/KZUL parameter file\n\n") &&
        putText(f, "Version:\t\t// Version Number\n1.10\n\n") &&
        putText(f, "//Unit:\t\t// 0:mm/1:inch (mm only)\n\n") &&
        putValue(f, "XStackingTable:\t// Stacking table size X\n", r.XStackingTable) &&
        putValue(f, "YStackingTable:\t// Stacking table size Y\n", r.YStackingTable) &&
        putText(f, "\n") && putValue(f, "Xpickmin:\t// X Pickmin \n", r.Xpickmin) &&
        putValue(f, "Ymin:\t\t// YA Home \n", r.Ymin) &&
        putValue(f, "Ypickmax:\t// YB Pickmax \n", r.Ypickmax) &&
        putValue(f, "MinArmOpening:\t// YA-YB:Min arm opening \n", r.MinArmOpening) &&
        putText(f, "\n") && putValue(f, "X_Wait:\t\t// X Wait \n", r.X_Wait) &&
        putValue(f, "YB_Home:\t\t// YB Home \n", r.YB_Home) && putText(f, "\n") &&
        putValue(f, "Xhome:\t\t// X Home \n", r.Xhome) &&
        putValue(f, "Xstack:\t\t// X Stack 0 \n", r.Xstack) && putText(f, "\n") &&
        putText(f, "// Arm initial position\n") &&
        putValue(f, "Xinit:\t\t// X Pickmin (arm X initial location)\n", r.Xinit) &&
        putValue(f, "YAinit:\t\t// YA Home (arm YA initial location)\n", r.YAinit) &&
        putValue(f, "YBinit:\t\t// YA-YB:Min arm opening + YA Home (arm YB initial location)\n",
                 r.YBinit) &&
        putText(f, "\n\n");
    // The suction-cup block of the old file, from its "SuctionCup:" line to the end.
    bool copied = false;
    bool armShape = false;
    if (ArmFile old{textfile::open(target, "r")}) {
        std::string line;
        while (textfile::readLine(old.get(), line)) {
            // Skips the old lengths up to the first "SuctionCup:" line. From there each line is
            // copied whole, comments included, and so are keys that follow the cups.
            if (!copied && line.find("SuctionCup:") == std::string::npos)
                continue;
            copied = true;
            armShape = armShape || line.find("ArmShape:") != std::string::npos;
            ok = ok && putText(f, line);
        }
    }
    if (!copied)
        ok = ok && putText(f, kKzpDefaultSuctionBlock);
    else if (!armShape) // a file of 1.10 without its arm shape is read as cut short
        ok = ok && putText(f, std::strstr(kKzpDefaultSuctionBlock, "ArmShape:"));
    // release() gives up ownership so that the deleter does not close the file a second time. The
    // result counts because buffered text may fail to reach the disk only at the close, and the
    // rename must not happen then.
    const bool closed = std::fclose(out.release()) == 0;
    // The complete work file takes the old file's place in one step.
    if (!ok || !closed || !winpath::rename(work, target)) {
        winpath::removeFile(work);
        return 0;
    }
    return 1;
}

// The type is saved around the assignment, since a fresh record would set it to 0.
void KzpResetRecord(ArmParamRecord& r) {
    const std::int32_t type = r.KzType;
    r = ArmParamRecord{};
    r.KzType = type;
}

// Leaves version, unit, type and the three initial locations as they were.
void KzpDefaultRecord(ArmParamRecord& r) {
    r.XStackingTable = 3400;
    r.YStackingTable = 1395;
    r.Xpickmin = 90;
    r.Ymin = 3;
    r.Ypickmax = 1229;
    r.MinArmOpening = 200;
    r.X_Wait = 790;
    r.YB_Home = 1230;
    r.Xhome = 6500;
    r.Xstack = 3286;
}

int KzpLoadTemplate(std::string_view path, ArmParamRecord& record) {
    return KzpRead(path, record);
}

// Must run after the lengths have their final values. With the built-in defaults it gives Xinit
// 90, YAinit 3 and YBinit 200 + 3 = 203.
void KzpDeriveInitial(ArmParamRecord& r) {
    r.Xinit = r.Xpickmin;
    r.YAinit = r.Ymin;
    r.YBinit = r.MinArmOpening + r.Ymin;
}

std::string KzpParameterPath(std::string_view path) {
    std::string out(path);
    const std::size_t name = out.find_last_of("\\/:");
    const std::size_t from = name == std::string::npos ? 0 : name + 1;
    const std::size_t dot = out.rfind('.');
    // A dot before the last separator belongs to a folder: "C:\\A.B\\plate" gets ".kzp" appended,
    // while "C:\\JOBS\\plate7.mrp" becomes "C:\\JOBS\\plate7.kzp". An empty path gives just
    // ".kzp".
    if (dot == std::string::npos || dot < from)
        return out + ".kzp";
    return out.substr(0, dot + 1) + "kzp";
}
