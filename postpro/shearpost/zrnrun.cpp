// The run of NstZrn: the command line, the configuration and machine data of the job, the pattern
// and part-type tables, and the loop that writes one .ZRN program per output pattern.
//
// Lengths are read in thousandths of the machine unit and kept divided by 1000. An inch machine
// keeps them in inches between patterns; each pattern is planned and written in millimetres
// (the values are scaled when the pattern begins and put back when it ends).
#include "postpro/shearpost/zrn.h"
#include "postpro/shearpost/zrncut.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/nctranslate.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using namespace nstzrn;

namespace {

// Turns the tables of a nested job into shear programs. zrn_main resets the state, reads the
// configuration and machine data, fills the shared job state zj and this file's own zr, and then
// hands over to shear_run. That reads the pattern and part-type tables, checks the machine against
// the known table and blade sizes and walks the patterns in table order, taking each one's
// locations from a single open record file. Each output pattern is scaled, planned, written to its
// own file and followed by a restore of the scaled lengths. The order matters: the unit, L-shear
// flag, unload mode and notch offset must be set before the tables are read, because the readers
// use them.
constexpr int kPatternsMax = 999;
constexpr int kPartTypesMax = 400;
constexpr int kPlacedPartsMax = 999;
constexpr float kMillimetresPerInch = 25.4f;

// A row of the pattern table (lengths in the machine unit until the pattern is written).
struct PatternRow {
    std::string name;
    float thickness = 0.0f;
    float sheetLength = 0.0f;
    float sheetWidth = 0.0f;
    // How many records of the location file belong to this pattern; readPlacedParts consumes
    // exactly this many.
    int locations = 0;
    bool output = true;
    // 0 until writePattern finds the last part inside the clamp zone and sets 9, which turns on
    // the remnant handling.
    int status = 0;
};

// The run's values that the pattern loop needs beside the shared job state.
struct ZrnRun {
    bool hasO = false;
    std::int16_t oNumber = 0;
    std::string outputFolder;
    // Thousandths of the machine unit, 0 without a notch file. It is subtracted from sheet sizes
    // and part positions alike, so both keep the same origin.
    std::int32_t notchOffset = 0;
    std::int32_t bladeX = 0; // thousandths of the machine unit
    std::int32_t bladeY = 0;
    std::int32_t thicknessKey = 0;
    float tableLength = 0.0f; // millimetres
    std::vector<PatternRow> patterns;
    // Open only while shear_run works through the patterns; the read position carries over from
    // one pattern to the next.
    FILE* locations = nullptr;
};

ZrnRun zr;

// Callers count on this never returning: openRecords, for one, would go on to read from a null
// file after a failed open.
[[noreturn]] void zrnFatal(const std::string& text) {
    disp_error(text.c_str());
    zrn_exit(kExitFatal);
}

// Copies the bytes instead of casting the pointer, because offsets such as 94 and 98 are not
// multiples of four and a direct read could be misaligned.
std::int32_t int32At(const void* record, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
    return v;
}

// An integer of the "Option" section; 0 when it is missing.
int zrnOption(const char* name) {
    std::string text;
    if (!NstGetRegistryCharStrValue("Option", name, text))
        return 0;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// ---- command line ----

void printBanner() {
    std::printf("\nNSTZRN.EXE  Version 2.31  04-17-98.");
    std::printf("\nShear-line post-processor of the Velmor nesting CAM");
    std::printf("\nSlittig by M14 M15");
    std::printf("\nUsage : NSTZRN o_number\n");
}

const char kZrnUsage[] = "Usage: NstZrn [o_number]\n"
                         "  o_number  number of the first program's O line (-1 or none: no O line)\n"
                         "  /ver      the program's version\n";

// A whole decimal number.
bool zrnNumber(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

// Pads to four digits, so 7 gives "O0007". The longest 16-bit value, with its sign, fits the
// buffer.
std::string oText() {
    char text[16];
    std::snprintf(text, sizeof text, "O%04d", static_cast<int>(zr.oNumber));
    return text;
}

// ---- record files: the count, then fixed records ----

struct RecordFile {
    const char* openError;
    const char* countError;
    const char* readError;
};
constexpr RecordFile kPtrnFile{"O_PTRN   file open error", "O_PTRN   first record read error",
                               "R_PTRN   read error"};
constexpr RecordFile kTmpFile{"O_TMP   file open error", "O_TMP   first record read error",
                              "R_TMP   read error"};
constexpr RecordFile kLocFile{"O_LOC   file open error", "O_LOC   first record read error",
                              "R_LOC   read error"};

// Returns the file positioned at the first record, and the caller must close it. The count is read
// as raw 32-bit data; a negative one is refused here, while the upper limits are left to the
// callers.
FILE* openRecords(NsPath which, const RecordFile& messages, std::int32_t& count) {
    FILE* f = textfile::open(NsTablePath(which), "rb");
    if (!f)
        zrnFatal(messages.openError);
    if (std::fread(&count, sizeof count, 1, f) != 1 || count < 0) {
        std::fclose(f);
        zrnFatal(messages.countError);
    }
    return f;
}

// A record is read whole or the run ends, so a count larger than the file's contents stops the job
// instead of leaving a half-filled record in use.
void readRecord(FILE* f, void* record, std::size_t size, const RecordFile& messages) {
    if (std::fread(record, size, 1, f) != 1)
        zrnFatal(messages.readError);
}

// Needs zr.notchOffset to be set already. With an offset of 5000, a stored sheet_x of 2505000
// becomes a sheet length of 2500.0.
void readPatterns() {
    std::int32_t count = 0;
    FILE* f = openRecords(NsPath::NSTPTRN, kPtrnFile, count);
    if (count > kPatternsMax) {
        std::fclose(f);
        zrnFatal("ZRN post fatal error: more than 999 patterns in NSTPTRN.DAT!!");
    }
    zr.patterns.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        NsPtrnRecord r;
        readRecord(f, &r, sizeof r, kPtrnFile);
        PatternRow row;
        row.name = std::string(nsfield::text(r.pattern_name));
        row.thickness = r.thickness / 1000.0f;
        row.sheetLength = (r.sheet_x - zr.notchOffset) / 1000.0f;
        row.sheetWidth = (r.sheet_y - zr.notchOffset) / 1000.0f;
        row.locations = r.location_count;
        row.output = r.present != 0;
        zr.patterns.push_back(row);
    }
    std::fclose(f);
}

// Picks the part's M code from its unloader value, testing the unload mode first, so that it
// overrides the L-shear rule. With a base of 5 and no unload mode, an L-shear turns 0 into 3005
// and 7 into 3007; another machine turns 0 into 65 and 7 into 67, and keeps 40 and above as they
// are.
int partMcode(int value, std::int16_t base) {
    if (zj.unloadMode != 0)
        return value + 1;
    if (zj.lshear)
        return value == 0 ? base + 3000 : value + 3000;
    if (value == 0)
        return base + 60;
    return value < 40 ? value + 60 : value;
}

// Rows keep the file's order because locations name a part type by its 1-based position. partMcode
// and the sort codes depend on zj.unloadMode, zj.lshear and zj.sortCodes, so readJobParameters has
// to run first.
void readPartTypes(std::int16_t mcodeBase, std::int32_t spacingX, std::int32_t spacingY) {
    std::int32_t count = 0;
    FILE* f = openRecords(NsPath::NSTTMP, kTmpFile, count);
    if (count > kPartTypesMax) {
        std::fclose(f);
        zrnFatal("ZRN post fatal error: more than 400 part types in NSTTMP.DAT!!");
    }
    zj.partTypes.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        NsTmpRecord r;
        readRecord(f, &r, sizeof r, kTmpFile);
        PartType t;
        // The name field may fill all 20 characters without a terminator, so the length is
        // bounded.
        t.name = std::string(r.program_name, strnlen(r.program_name, 20));
        t.orderNumber = r.order_number;
        // The stored size includes the spacing between parts: 105000 with a spacing of 5000 gives
        // a part of 100.0.
        t.sizeX = (r.size_x - spacingX) / 1000.0f;
        t.sizeY = (r.size_y - spacingY) / 1000.0f;
        t.mcode = partMcode(r.unloader, mcodeBase);
        t.flags = r.option_bits;
        if (zj.sortCodes) {
            const bool bit3 = (t.flags & 0x08) != 0;
            const bool bit4 = (t.flags & 0x10) != 0;
            // Both bits give 93, bit 4 alone gives 92, and bit 3 alone or neither gives 91.
            t.sortCode = bit3 && bit4 ? 93 : bit4 ? 92 : 91;
            t.extraM13 = (t.flags & 0x04) != 0;
        }
        zj.partTypes.push_back(t);
    }
    std::fclose(f);
}

// The placed parts of the pattern's location records, arrays expanded rows outer, columns inner.
std::vector<PlacedPart> readPlacedParts(const PatternRow& pattern) {
    std::vector<PlacedPart> parts;
    // Expects a type already checked against the part table, as it indexes without a test. The far
    // corner comes from the part type's size, which has the spacing taken off.
    const auto place = [&](int type, double x, double y) {
        if (parts.size() >= static_cast<std::size_t>(kPlacedPartsMax))
            zrnFatal("ZRN post fatal error: more than 999 placed parts in pattern " + pattern.name + "!!");
        const PartType& t = zj.partTypes[static_cast<std::size_t>(type - 1)];
        PlacedPart p;
        p.x1 = static_cast<float>(x / 1000.0);
        p.y1 = static_cast<float>(y / 1000.0);
        p.x2 = p.x1 + t.sizeX;
        p.y2 = p.y1 + t.sizeY;
        p.type = type;
        p.name = t.name;
        p.mcode = t.mcode;
        parts.push_back(p);
    };
    for (int k = 0; k < pattern.locations; ++k) {
        NsLocRecord r;
        readRecord(zr.locations, &r, sizeof r, kLocFile);
        const int type = r.part;
        if (type < 1 || type > static_cast<int>(zj.partTypes.size()))
            zrnFatal("ZRN post fatal error: a location of pattern " + pattern.name + " names part type " +
                     std::to_string(type) + ", not in NSTTMP.DAT!!");
        const double x = static_cast<double>(r.x) - zr.notchOffset;
        const double y = static_cast<double>(r.y) - zr.notchOffset;
        // Zero means a single part. Otherwise the record is an array of count_x by count_y: with x
        // at 5000 and a pitch_x of 100000, the third column starts at 205000, so x1 is 205.0. A
        // count of zero places nothing.
        if (r.common_line == 0) {
            place(type, x, y);
            continue;
        }
        for (int row = 1; row <= r.count_y; ++row)
            for (int col = 1; col <= r.count_x; ++col)
                place(type, x + (col - 1) * static_cast<double>(r.pitch_x),
                      y + (row - 1) * static_cast<double>(r.pitch_y));
    }
    return parts;
}

// ---- job parameters ----

struct SizePair {
    std::int32_t x, y;
};
// The metric and inch tables are parallel: the same row stands for the same nominal size, so the
// index kept in zj.tableIndex means the same on both kinds of machine. A new size has to go into
// both at the same position.
constexpr SizePair kTablesMetric[] = {
    {1830000, 1270000}, {1830000, 1400000}, {2500000, 1400000}, {2500000, 1830000}, {2500000, 1525000}};
constexpr SizePair kTablesInch[] = {{72000, 50000}, {72000, 55100}, {98400, 55100}, {98400, 72000}, {98425, 60039}};
constexpr SizePair kBladesMetric[] = {{900000, 600000}, {1000000, 1000000}, {1600000, 1200000}, {800000, 1250000}};
constexpr SizePair kBladesInch[] = {{35433, 23622}, {39370, 39370}, {62992, 47244}, {31496, 49200}};
// Millimetres for both kinds of machine, row for row with the two blade tables above. The inch row
// 35433 by 23622 is 899.998 by 599.999 mm and is kept as 900 by 600.
constexpr float kBladesKept[][2] = {{900.0f, 600.0f}, {1000.0f, 1000.0f}, {1600.0f, 1200.0f}, {800.0f, 1250.0f}};

// The match is exact, in thousandths, with no tolerance; -1 tells the caller that the size is
// unknown.
template <std::size_t N> int sizeIndex(const SizePair (&table)[N], std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].x == x && table[i].y == y)
            return static_cast<int>(i);
    return -1;
}

// Fills the job parameters from NSTSETUP.DAT, FNCONF.DAT, the head and the machine record of
// NST.PR and the two named settings.
void readJobParameters(const NsFnConfRecord& fnconf) {
    const NsSetupRecord& setup = NsConfiguration();
    const NsNstPrHead& head = NsCurMachineHead();
    const _machine& machine = NsCurMachineRecord();
    const float inchScale = zj.inch ? kMillimetresPerInch : 1.0f;
    const bool engl = strncasecmp(machine.unit, "engl", 4) == 0;

    if (zj.lshear) {
        zj.tableLength = machine.size_x;
        zj.tableWidth = machine.size_y;
    } else {
        zj.tableLength = setup.table_x;
        zj.tableWidth = setup.table_y;
    }
    zr.bladeX = setup.blade_x;
    zr.bladeY = setup.blade_y;
    zj.bladeStepX = setup.blade_x / 1000.0f;
    const std::int32_t clampBase = zj.lshear ? fnconf.clamp4 : setup.zrn_clamp_right;
    // The fixed addition is the same distance in either unit: 4724 thousandths of an inch are
    // 119.99 mm, as are 119990 thousandths of a millimetre.
    zj.clampX = (clampBase + (engl ? 4724 : 119990)) / 1000.0f;
    zj.clampY = setup.zrn_dead_zone_y / 1000.0f;
    zj.edgeTrimWidthLimit = setup.scrap_max_y / 1000.0f;
    zj.edgeTrimLengthLimit = setup.min_unload_x / 1000.0f;
    zj.edgeTrimSwitch = setup.remnant_scrap != 0;
    zj.lastCutMode = setup.zrn_unloader;
    zj.slittingStep = setup.slitting_length;
    zj.thicknessSwitch = setup.zrn_thickness_detector;
    // The L-shear lengths, hundredths of a millimetre.
    zj.lshearA = setup.clamp1 / 10.0f * inchScale;
    zj.lshearB = setup.clamp2 / 10.0f * inchScale;
    zj.lshearC = setup.clamp3 / 10.0f * inchScale;
    zj.lshearD = int32At(&fnconf, 88) / 10.0f * inchScale;
    zj.lshearE = int32At(&fnconf, 94) / 10.0f * inchScale;
    zj.lshearF = int32At(&fnconf, 98) / 10.0f * inchScale;
    zj.lshearG = int32At(&fnconf, 102) / 10.0f * inchScale;
    zj.lshearH = int32At(&fnconf, 106) / 10.0f * inchScale;
    zj.edgeThreshold = 10.0f;
    zj.spacingX = head.growth_x / 1000.0f;
    zj.spacingY = head.growth_y / 1000.0f;
    zr.thicknessKey = head.thickness;
    zj.repetition = head.blank_nesting;
    // Kept in hundredths of a millimetre, to match the comparison in writePattern. An option of
    // 1500 on a metric machine becomes 150000, which a sheet longer than 1500 mm exceeds; a
    // missing option gives 0 and turns the substitution off.
    zj.minM03 = static_cast<float>(zrnOption("Min sheet size for M03")) * 1000.0f / 10.0f * inchScale;
    zj.repositionOption1 = zrnOption("Zrn repo option 1") == 1;

    // A nonzero unload mode changes how partMcode works and makes zrn_main load the unloading
    // layout. Sort codes are set only for machines that are not L-shears, and never together with
    // an unload mode.
    if (zj.lshear) {
        zj.unloadMode = setup.unloader == 3 ? 1 : 0;
    } else {
        zj.unloadMode = setup.zrn_unloader == 2 ? 2 : 0;
        zj.sortCodes = setup.zrn_unloader == 3;
    }
}

// The checks of the machine after the tables are read: table, slitting step, blade.
void checkMachine() {
    const int table = zj.inch ? sizeIndex(kTablesInch, zj.tableLength, zj.tableWidth)
                              : sizeIndex(kTablesMetric, zj.tableLength, zj.tableWidth);
    if (table < 0)
        zrnFatal("Illegal ZRN table size detected!!!");
    zj.tableIndex = table;
    // Converted to millimetres once here, so it is not among the lengths scaled for each pattern.
    zr.tableLength = zj.tableLength / 1000.0f * (zj.inch ? kMillimetresPerInch : 1.0f);
    if (zj.slittingStep < 1)
        zrnFatal("Slitting length is not properly set!!!");
    const int blade = zj.inch ? sizeIndex(kBladesInch, zr.bladeX, zr.bladeY)
                              : sizeIndex(kBladesMetric, zr.bladeX, zr.bladeY);
    if (blade < 0)
        zrnFatal("Illegal ZRN blade size detected!!!");
    zj.bladeIndex = blade;
    zj.bladeKeptX = kBladesKept[blade][0];
    zj.bladeKeptY = kBladesKept[blade][1];
}

// ---- the pattern loop ----

// The lengths an inch machine keeps in inches between patterns.
struct UnitLengths {
    float clampX, clampY, edgeTrimWidthLimit, edgeTrimLengthLimit, edgeThreshold, bladeStepX;
    float spacingX, spacingY, thickness;
    std::vector<PartType> partTypes;
};

UnitLengths keepUnitLengths() {
    // The values are matched to the fields by position. They are nearly all floats, so a changed
    // order would still compile and put lengths in the wrong place.
    return UnitLengths{zj.clampX, zj.clampY, zj.edgeTrimWidthLimit, zj.edgeTrimLengthLimit, zj.edgeThreshold,
                       zj.bladeStepX, zj.spacingX, zj.spacingY, zj.thickness, zj.partTypes};
}

void restoreUnitLengths(const UnitLengths& u) {
    zj.clampX = u.clampX;
    zj.clampY = u.clampY;
    zj.edgeTrimWidthLimit = u.edgeTrimWidthLimit;
    zj.edgeTrimLengthLimit = u.edgeTrimLengthLimit;
    zj.edgeThreshold = u.edgeThreshold;
    zj.bladeStepX = u.bladeStepX;
    zj.spacingX = u.spacingX;
    zj.spacingY = u.spacingY;
    zj.thickness = u.thickness;
    zj.partTypes = u.partTypes;
}

// Works in place on the shared state, so a second call without restoreUnitLengths in between would
// scale twice. The kept blade size and zr.tableLength are left out because they are already in
// millimetres.
void scaleLengths(float k) {
    for (float* v : {&zj.clampX, &zj.clampY, &zj.edgeTrimWidthLimit, &zj.edgeTrimLengthLimit, &zj.edgeThreshold,
                     &zj.bladeStepX, &zj.spacingX, &zj.spacingY, &zj.thickness})
        *v *= k;
    for (PartType& t : zj.partTypes) {
        t.sizeX *= k;
        t.sizeY *= k;
    }
}

// Built anew for each planning pass, since the sheet size changes in a remnant pass. It must be
// called after scaling, as it copies the lengths from zj as they stand.
CutSetting cutSetting(float sheetLength, float sheetWidth) {
    CutSetting s;
    s.sheetLength = sheetLength;
    s.sheetWidth = sheetWidth;
    s.remnant = zj.remnant;
    s.lshear = zj.lshear;
    s.clampX = zj.clampX;
    s.clampY = zj.clampY;
    s.edgeTrimSwitch = zj.edgeTrimSwitch;
    s.edgeThreshold = zj.edgeThreshold;
    s.edgeTrimWidthLimit = zj.edgeTrimWidthLimit;
    s.edgeTrimLengthLimit = zj.edgeTrimLengthLimit;
    s.bladeStepX = zj.bladeStepX;
    s.bladeStepY = zj.bladeKeptY;
    s.bladeLength = zj.bladeKeptX;
    s.tableLength = zr.tableLength;
    // The total repositioning in millimetres: thousandths of a millimetre (whole millimetres) or
    // thousandths of an inch.
    s.totalRepositioning = zj.inch ? zj.totalRepo[0] * 0.0254f : static_cast<float>(zj.totalRepo[0] / 1000);
    s.repositionOption = zj.repositionOption1 ? 1 : 0;
    return s;
}

// The steps depend on each other: the cut points form the plan, plan_cuts completes it, and the
// writer uses both. The parts go through by reference, so a new order made in planning is seen by
// the writer and by the caller's remnant pass.
void planAndWrite(std::vector<PlacedPart>& parts, float sheetLength, float sheetWidth, bool firstCall) {
    const CutSetting s = cutSetting(sheetLength, sheetWidth);
    CutPlan plan = make_cut_points(parts, s);
    plan_cuts(plan, parts, s);
    write_cut_program(plan, parts, s, sheetLength, sheetWidth, firstCall);
}

// A pattern name becomes a file name of the output folder: no folder, drive or "..".
bool bareFileName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

// Leaves the shared lengths scaled on an inch machine; the caller has to restore them before the
// next pattern. The parts are converted here too, because readPlacedParts delivers them in the
// machine unit.
void writePattern(PatternRow& pattern, std::vector<PlacedPart>& parts) {
    const float k = zj.inch ? kMillimetresPerInch : 1.0f;
    float sheetLength = pattern.sheetLength * k;
    float sheetWidth = pattern.sheetWidth * k;
    if (zj.inch) {
        scaleLengths(k);
        for (PlacedPart& p : parts) {
            p.x1 *= k;
            p.y1 *= k;
            p.x2 *= k;
            p.y2 *= k;
        }
    }
    // Runs after scaling, so that both sides are in millimetres. The last part must start inside
    // the clamp zone in both directions; the 0.001 keeps a part lying on the border, within
    // rounding, from counting.
    if (!parts.empty() && parts.back().x1 < zj.clampX - 0.001f && parts.back().y1 < zj.clampY - 0.001f)
        pattern.status = 9;
    zj.remnant = pattern.status == 9;
    // Brings the remnant part to the front, where the passFlag test below looks for it.
    if (zj.remnant && parts.size() > 1)
        std::swap(parts.front(), parts.back());

    // The name as a file name: without the blanks that pad it.
    std::string name = pattern.name;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (!bareFileName(name))
        zrnFatal("ZRN post fatal error: the pattern name \"" + name + "\" is not a file name!!");
    // Cleared for each pattern, so that a total from the previous one cannot carry over when no
    // .GCD file is read.
    zj.totalRepo[0] = zj.totalRepo[1] = zj.totalRepo[2] = 0;
    if (zj.lshear && zj.repetition == 0)
        zrn_get_total_repo(zr.outputFolder + name + ".GCD");
    const std::string path = zr.outputFolder + name + ".ZRN";
    zj.out = textfile::open(path, "wb");
    if (!zj.out)
        zrnFatal("File open error!!! " + path);

    // The number is written before it is advanced, so the first program gets the one from the
    // command line. Patterns without output never get here and use up no number; 999 is followed
    // by 1.
    put_opening(zr.hasO ? oText() : std::string());
    if (zr.hasO)
        zr.oNumber = static_cast<std::int16_t>(zr.oNumber == 999 ? 1 : zr.oNumber + 1);
    // A second pass is needed only if the remnant part lies away from the origin, by at least 0.01
    // mm in either direction.
    zj.passFlag = zj.remnant && !parts.empty() && (parts.front().x1 >= 0.01f || parts.front().y1 >= 0.01f);
    zj.m03Substitution = zj.minM03 > 0.01f && sheetLength * 100.0f > zj.minM03;

    planAndWrite(parts, sheetLength, sheetWidth, true);
    while (zj.passFlag) {
        // The remnant pass: the last part (after the planning's order) is the sheet now.
        const PlacedPart last = parts.back();
        parts.resize(1);
        sheetLength = last.x2;
        sheetWidth = last.y2;
        parts[0].x1 = 0.0f;
        parts[0].y1 = 0.0f;
        parts[0].x2 = last.x2 - last.x1;
        parts[0].y2 = last.y2 - last.y1;
        // Cleared before planning, so the loop ends unless the flag is set again during that pass.
        zj.passFlag = false;
        planAndWrite(parts, sheetLength, sheetWidth, false);
    }
    std::fclose(zj.out);
    zj.out = nullptr;
}

// The lengths are kept once, before any scaling, and the same copy is put back after each written
// pattern.
void write_pattern_programs() {
    const UnitLengths kept = keepUnitLengths();
    for (PatternRow& pattern : zr.patterns) {
        zj.lastT = -1;
        zj.lastM = -1;
        // Read even for a pattern without output: skipping its records would leave the file at the
        // wrong place and give the next pattern these parts.
        std::vector<PlacedPart> parts = readPlacedParts(pattern);
        if (!pattern.output)
            continue;
        writePattern(pattern, parts);
        restoreUnitLengths(kept);
    }
}

// The part types must be in place before the pattern loop, because placing a part looks up its
// size and M code there.
void shear_run() {
    zr.patterns.clear();
    readPatterns();
    const NsSetupRecord& setup = NsConfiguration();
    const NsNstPrHead& head = NsCurMachineHead();
    readPartTypes(setup.default_bin, head.growth_x, head.growth_y);
    if (!zr.patterns.empty())
        zj.thickness = zr.patterns.front().thickness;
    checkMachine();
    std::int32_t count = 0;
    zr.locations = openRecords(NsPath::NSTLOC, kLocFile, count);
    write_pattern_programs();
    std::fclose(zr.locations);
    zr.locations = nullptr;
}

} // namespace

// Stores the three totals in zj. A result of 0 from GetTotalRepo counts as failure and clears all
// three, so partly filled values are not used.
void zrn_get_total_repo(const std::string& gcdPath) {
    int results[3] = {0, 0, 0};
    if (GetTotalRepo(gcdPath.c_str(), results) == 0)
        results[0] = results[1] = results[2] = 0;
    for (int i = 0; i < 3; ++i)
        zj.totalRepo[i] = results[i];
}

// Returns 1 after a full run, 0 for help, -1 for the version and kExitFatal for a bad number;
// later failures leave through zrn_exit instead. Both states are reset first, so nothing from an
// earlier call in the same process remains.
int zrn_main(int argc, char** argv) {
    ResetZrnJob();
    zr = ZrnRun{};
    if (argc == 2 && strncasecmp(argv[1], "/ver", 4) == 0) {
        printBanner();
        return -1;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", kZrnUsage);
        return 0;
    }
    if (argc >= 2) {
        long number = 0;
        if (!zrnNumber(argv[1], number)) {
            std::fprintf(stderr, "%s", kZrnUsage);
            return kExitFatal;
        }
        zr.oNumber = static_cast<std::int16_t>(number);
        // -1 on the command line means the same as no argument: programs without an O line.
        zr.hasO = zr.oNumber != -1;
    }

    NsReadConfiguration();
    NsReadCurMachine();
    const _machine& machine = NsCurMachineRecord();
    zj.inch = machine.unit[0] == 'E';
    zj.lshear = NsNameEndsWithL(machine.model);

    NsFnConfRecord fnconf{};
    if (!Read_FNCONF(fnconf)) {
        disp_error("NSTZRN - fail to read FNCONF.DAT.");
        fnconf = NsFnConfRecord{};
        // The L-shear takes its clamp zone and end-sequence lengths from it.
        if (zj.lshear)
            zrn_exit(kExitFatal);
    }
    char message[256];
    if (NsGetMessageText(message, sizeof message, 894) != 894)
        NsFMSError(-1, "Can not get message for ESC key input");

    const std::optional<std::string> out = NstRegi_getenv("FMS_OUT");
    if (!out) {
        disp_error("main   getenv FMS_OUT");
        zrn_exit(kExitFatal);
    }
    const NsSetupRecord& setup = NsConfiguration();
    zr.outputFolder = *out;
    const std::string sub(nsfield::text(setup.output_dir));
    if (!sub.empty())
        zr.outputFolder += "\\" + sub;
    zr.outputFolder += "\\";
    if (setup.output_drive != 0 && !zr.outputFolder.empty())
        zr.outputFolder[0] = setup.output_drive;

    readJobParameters(fnconf);
    if (zj.unloadMode != 0 && !zrn_load_unload_layout())
        disp_error("ZRNPOST faital error: Unable to load unloading layout!!!");

    std::string notch;
    NsMakeDataPath("NSTNOTCH.DAT", notch);
    zj.notch = winpath::exists(notch);
    // The same distance in either unit: 197 thousandths of an inch are about 5 mm. It must be set
    // before shear_run, whose readers subtract it.
    zr.notchOffset = zj.notch ? (zj.inch ? 197 : 5000) : 0;

    // A lookup that fails has shown the system's error text: no program is written.
    const int code = zrn_read_nsarmain(zr.thicknessKey);
    if (code < 0)
        zrn_exit(kExitFatal);
    zj.thicknessCodeText = std::to_string(code);

    shear_run();
    return 1;
}
