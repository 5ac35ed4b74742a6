// The machine parameters of the unloading devices, the reference rectangles and the other stacks.
#include "unloadlayout/core/machineparams.h"

#include "datalib/nsformat.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "unloadlayout/core/kzpfile.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/parser.h"
#include "unloadlayout/core/runmode.h"
#include "workbench/results/linetokens.h"

#include <cstdlib>
#include <memory>

namespace {

// Gathers what the layout needs to know about the machine, from text files whose folders or paths
// come from the registry, the caller or the run state. ReadMachineParameters drives it: it
// refreshes the rectangle tables first, then lets the run mode choose one of two parameter
// readers, and a failed rectangle reading does not stop it. Results go to two places, the caller's
// MachineParameters and the shared state behind CurrentLayoutRunMode(), so the mode, the metric
// flag and the part-remover path must be set before the call.
struct ParameterFileCloser {
    // A unique_ptr calls its deleter only for a non-null pointer, so fclose never gets the null of
    // a failed open.
    void operator()(FILE* f) const { std::fclose(f); }
};

// The file written when the stacking area has no reference rectangles yet: two of 40 x 30.
constexpr char kDefaultReferenceRects[] = "1.00\t// version number\n"
                                          "0\t// unit (inch only)\n"
                                          "2\t// num of rect .data\n"
                                          "// (1)\n"
                                          "5.0\t// base location x\n"
                                          "5.0\t// base location y\n"
                                          "40.0\t// size x\n"
                                          "30.0\t// size y\n"
                                          "// (2)\n"
                                          "50.0\t// base location x\n"
                                          "5.0\t// base location y\n"
                                          "40.0\t// size x\n"
                                          "30.0\t// size y\n";

// JRWPARAM.DAT holds its first three values twice, an inch line followed by a metric line
// (millimetres); then the count of the material lines, then a line per material with its
// specific gravity.
int readJrwParameters(const std::string& path, const std::string& material, bool metric,
                      MachineParameters& parameters) {
    // A value whose line is absent or has another number of tokens stays 0, and the zero check at
    // the end then refuses the file.
    double tableX = 0, tableY = 0, stackHeight = 0, palletWeight = 0, gravity = 0;
    int materialLines = 0;
    bool matched = false;
    try {
        Parser p(path);
        const int unitLine = metric ? 2 : 1;
        const auto real = [&](int token, double& value) {
            if (ParseDoubleToken(p.Token(token), value))
                return true;
            LayoutMessage("Invalid float value in parameter file");
            return false;
        };
        // The numbers are the parser's, which passes over empty lines, so they can be lower than
        // those an editor shows.
        for (int n = p.ReadLine(); n != -1 && !matched; n = p.ReadLine()) {
            const int tokens = p.TokenCount();
            if (n == unitLine) {
                if (tokens == 2 && !(real(0, tableX) && real(1, tableY)))
                    return -1;
            } else if (n == unitLine + 2 || n == unitLine + 4) {
                if (tokens == 1 && !real(0, n == unitLine + 2 ? stackHeight : palletWeight))
                    return -1;
            } else if (n == 7) {
                // Without a valid count materialLines stays 0, no material line is looked at, and
                // the reading ends with the material message.
                if (tokens == 1 && ParseLongToken(p.Token(0), true))
                    materialLines = TokenToInt(p.Token(0));
            } else if (n > 7 && n - 7 <= materialLines) { // a count up to INT_MAX must not wrap
                // The name must equal the whole first token, case included; the first match ends
                // the loop.
                if (tokens == 2 && p.Token(0) == material) {
                    if (!ParseDoubleToken(p.Token(1), gravity)) {
                        LayoutMessage("Invalid specific gravity value in parameter file");
                        return -1;
                    }
                    matched = true;
                }
            }
        }
    } catch (const LayoutFileException&) {
        // No parameters, no layout: said with the editor's own words for a file it cannot open.
        LayoutMessage(FormatLayoutString(kIdsErrorOpenFile, path));
        return -1;
    }
    if (!matched) {
        LayoutMessage("Invalid material type in parameter file");
        return -1;
    }
    // The lengths go from millimetres to centimetres, so a table of 2500 becomes 250.
    if (metric) {
        tableX *= 0.1;
        tableY *= 0.1;
        stackHeight *= 0.1;
        palletWeight *= 1000000;
    }
    if (tableX == 0 || tableY == 0 || stackHeight == 0 || palletWeight == 0 || gravity == 0)
        return -1;
    // The caller's structure is written only from here on, so a failed reading leaves it as it
    // was.
    parameters.table = BoundingBox(0, 0, tableX, tableY);
    parameters.palletWeight = palletWeight;
    parameters.maxStackHeight = stackHeight;
    parameters.specificGravity = gravity;
    return 0;
}

// The record itself stays in the run state; the caller's structure gets only the table from it.
// The record is cleared before reading and again after a failure, so no values of an earlier file
// remain.
int readKzParameters(MachineParameters& parameters) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.kzp = KzpRecord{};
    KzpStatus status = KzpStatus::Read;
    KzpDamage damage;
    if (!KzpReadFile(run.partRemoverPath, run.kzp, &status, &damage)) {
        // A damaged file names itself as a damaged parts list does, and the line where it is
        // damaged; its values are not used.
        LayoutMessage(status == KzpStatus::CannotOpen
                          ? NsFormat("File Not Found. (KZP) \n%s ", run.partRemoverPath.c_str())
                          : FormatLayoutString(kIdsErrorIn, run.partRemoverPath) + "\n" +
                                KzpDamageText(damage));
        run.kzp = KzpRecord{};
        return -1;
    }
    if (run.metric) {
        // The record is in inch after reading.
        KzpRecord& k = run.kzp;
        // Only the listed fields are converted, 60 inch becoming 152.4 cm; a length added to the
        // record must be added here too.
        for (double* v : {&k.XStackingTable, &k.YStackingTable, &k.Xpickmin, &k.Ymin, &k.Ypickmax,
                          &k.MinArmOpening, &k.X_Wait, &k.YB_Home, &k.Xhome, &k.Xstack, &k.Xinit,
                          &k.YAinit, &k.YBinit})
            *v *= 2.54;
    }
    // This has to follow the conversion, or the table would stay in inch in metric mode.
    parameters.table = BoundingBox(0, 0, run.kzp.XStackingTable, run.kzp.YStackingTable);
    parameters.palletWeight = parameters.maxStackHeight = parameters.specificGravity = 0;
    return 0;
}

} // namespace

int ReadMachineParameters(const std::string& parameterPath, const std::string& material,
                          MachineParameters& parameters) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    ReadReferenceRects();
    if (run.sy2Edit)
        ReadOtherStackRects();
    const int result = run.mode == kModeJrw
                           ? readJrwParameters(parameterPath, material, run.metric, parameters)
                           : readKzParameters(parameters);
    // The table starts at 0, so its largest x is its length. After a failure the last sheet length
    // stays.
    if (result == 0)
        run.tables.sheetLength = parameters.table.GetMax().GetX();
    return result;
}

bool ReadReferenceRects() {
    LayoutTables& tables = CurrentLayoutRunMode().tables;
    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", folder)) {
        LayoutMessage("Error:\nNstGetRegistryCharStrValue ");
        return false;
    }
    // The folder is joined as it is, so the registry value must end with its separator.
    const std::string path = folder + "UL_ReferenceRect.dat";
    // The new default file is then read like one that was already there, so the rectangles come
    // from one path only.
    if (!winpath::exists(path)) {
        textfile::Replacement out;
        if (!out.begin(path, "w") || std::fputs(kDefaultReferenceRects, out.file()) < 0 ||
            !out.commit())
            return false;
    }
    std::unique_ptr<FILE, ParameterFileCloser> f(textfile::open(path, "r"));
    if (!f)
        return false;
    // A new reading replaces every rectangle of the last one.
    tables.referenceRects = {};
    tables.referenceRectCount = 0;
    std::string line;
    int n = 0;
    while (textfile::readLine(f.get(), line)) {
        textfile::dropLineEnd(line);
        // Only data lines are counted, so headings such as "// (1)" and empty lines do not shift
        // the positions.
        if (line.empty() || line[0] == '/')
            continue;
        const std::size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        ++n;
        if (n == 3) {
            tables.referenceRectCount = std::atoi(line.c_str());
        } else if (n >= 4) {
            // Data line n is value n mod 4 of rectangle n div 4 (from 1); the table keeps 31.
            const int rect = n / 4;
            if (rect >= LayoutTables::kReferenceRectSlots)
                break;
            LayoutRect& r = tables.referenceRects[static_cast<std::size_t>(rect - 1)];
            double* values[] = {&r.x, &r.y, &r.sizeX, &r.sizeY};
            *values[n % 4] = std::atof(line.c_str());
        }
    }
    return true;
}

bool ReadOtherStackRects() {
    std::vector<LayoutRect>& rects = CurrentLayoutRunMode().tables.otherStackRects;
    // Clearing comes first, so every failure below leaves no rectangles of an earlier job.
    rects.clear();
    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", folder)) {
        LayoutMessage("Error: Could not get FMS_TEMP from registry");
        return false;
    }
    const std::string path = folder + "STACKCONV_OtherStackRect.dat";
    if (!winpath::exists(path))
        return true;
    std::unique_ptr<FILE, ParameterFileCloser> f(textfile::open(path, "r"));
    if (!f) {
        LayoutMessage("Fail to open STACKCONV_OtherStackRect.dat for reading");
        return false;
    }
    std::string line;
    if (!textfile::readLine(f.get(), line))
        return true;
    // No more rectangles than the count line names; a negative count names none.
    const int count = std::atoi(line.c_str());
    // The size is cast to int because an unsigned comparison would turn a count of -1 into a huge
    // number. A file that ends early just gives fewer rectangles.
    while (static_cast<int>(rects.size()) < count && textfile::readLine(f.get(), line))
        rects.push_back(
            {CsvField(line, 1), CsvField(line, 2), CsvField(line, 3), CsvField(line, 4)});
    return true;
}

double CsvField(std::string_view line, int n) {
    std::string text(line);
    textfile::dropLineEnd(text);
    std::size_t start = 0;
    // Steps over n - 1 commas. For "5.0,7.5,40" and n = 2, start becomes 4, the next comma is at
    // 7, and "7.5" is converted.
    for (int i = 1; i < n; ++i) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            return 0;
        start = comma + 1;
    }
    // The last field has no comma after it; npos as the length then takes the rest of the text.
    const std::size_t end = text.find(',', start);
    return std::atof(text.substr(start, end == std::string::npos ? end : end - start).c_str());
}
