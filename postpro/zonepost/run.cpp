// The run of ZonePost: the command line and its options, the run initialisation (configuration,
// machine, tool and clamp data), the step machine FnAutoRepoGen, the exit codes and the hand-back
// to FnFinish.
#include "postpro/zonepost/zonepost.h"

#include "outside/autocamlib/autocamlib.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

using namespace zonepost;

namespace {

const char kUsage[] = "Usage: ZONEPOST x_material y_material pat_no pattern_name seq_no [/P3]\n"
                      "   or  ZONEPOST Process_sw";

// The banner of "/ver": the program with its version and date, the module, the notice.
void printBanner(const char* program) {
    std::printf("%s Version 1.77 (2026-12-14)\n", program);
    std::printf("Layout post-processor: zones, clamp dead zones and steps of a nested pattern\n");
    std::printf("Velmor nesting CAM\n");
}

void printArguments(const std::vector<std::string>& args) {
    std::printf("argv[0]=%s argc=%d\n", args.empty() ? "" : args[0].c_str(),
                static_cast<int>(args.size()));
    for (std::size_t i = 1; i < args.size(); ++i)
        std::printf(" argv[%d]=%s", static_cast<int>(i), args[i].c_str());
    std::printf("\n");
}

void printUsage(const std::vector<std::string>& args) {
    std::printf("%s\n", kUsage);
    printArguments(args);
}

// Only the start of the argument has to match, without regard to case, so text after the option
// name does not prevent a match. takeOptions relies on this for "/P", whose digits follow
// directly.
bool optionMatches(const std::string& arg, const char* option) {
    const std::size_t n = std::strlen(option);
    return arg.size() >= n && strncasecmp(arg.c_str(), option, n) == 0;
}

// Takes the options out of the argument list (argument 0 stays).
void takeOptions(std::vector<std::string>& args) {
    // Works by elimination: what matches no option keeps its place in the list, so ZonePostMain
    // can tell the two command lines apart by the count that is left. The options themselves go
    // straight into zp.run, which must therefore have been reset beforehand.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i == 0) {
            rest.push_back(a);
        } else if (optionMatches(a, "/FNFINISH")) {
            zp.run.fnFinish = 1;
        } else if (optionMatches(a, "/COMBI2")) {
            zp.run.combi2 = 1;
        } else if (optionMatches(a, "/P")) {
            // The level is the number behind the two characters "/P": "/P3" gives 3, and a bare
            // "/P" gives 0.
            zp.run.debugLevel = std::atoi(a.c_str() + 2);
        } else if (optionMatches(a, "/CALL_FOR_AISORT")) {
            zp.run.aiSort = 1;
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
}

// A whole decimal number (leading and trailing blanks allowed).
bool parseNumber(const std::string& text, double& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    // strtod reports an overflow through errno but never clears it, so an older error would
    // otherwise make a good number fail. An empty text fails because end stays at s; "12.5 "
    // passes and "12.5mm" does not.
    errno = 0;
    value = std::strtod(s, &end);
    if (end == s || errno != 0)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

// Stricter than parseNumber at the end of the text: a trailing blank is refused here. The value is
// set even when the result is false, so check the result first.
bool parseInteger(const std::string& text, long& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(s, &end, 10);
    return end != s && *end == '\0' && errno == 0;
}

// A pattern name becomes a file name of the output folder: no folder, drive or "..".
bool safePatternName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Taking the field as an array reference lets sizeof give its real length. Text longer than
// kPathMax characters is cut, and the field stays zero-terminated.
void copyPath(char (&field)[kPathMax + 1], const std::string& text) {
    std::snprintf(field, sizeof field, "%s", text.c_str());
}

// The pattern's program, tool file and output source in the punch (FMS_OUT) or laser (LASER_OUT)
// output folder.
void makePatternPaths(bool laser) {
    // The tool file and the source take their names from the program path with the extension
    // exchanged: GCD, GMT and SRC for punch, LCD, LMT and LRC for laser. A second call overwrites
    // the three paths of the first.
    std::string program;
    if (laser)
        NsMakeLaserOutPathExt(zp.run.patternBase, "LCD", program);
    else
        NsMakeOutPathExt(zp.run.patternBase, "GCD", program);
    std::string tool;
    std::string source;
    NsSetExtension(tool, program, laser ? "LMT" : "GMT");
    NsSetExtension(source, program, laser ? "LRC" : "SRC");
    copyPath(zp.run.patternProgram, program);
    copyPath(zp.run.patternToolFile, tool);
    copyPath(zp.run.outputSource, source);
}

// Reads a 32-bit value at a byte offset of the machine record. The copy is needed because offsets
// such as 154 are not multiples of 4, where a direct pointer read could be misaligned.
std::int32_t machineInt(std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&zp.mach.machine) + offset, sizeof v);
    return v;
}

// Reads the tool numbers of the pattern tool file; a file that does not open leaves the list
// empty. 0, or -1 after the message.
int readPatternTools() {
    const std::string path = zp.run.patternToolFile;
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 0;
    NsGmtHead head;
    int result = 0;
    // The file holds a head, one machine record and then tool_count tool records. The machine
    // record is skipped, as only the tool numbers are wanted.
    if (std::fread(&head, sizeof head, 1, f) != 1 ||
        std::fseek(f, sizeof(_machine), SEEK_CUR) != 0) {
        result = -1;
    } else if (head.tool_count < 0 || head.tool_count > kPatternToolsMax) {
        // The count is tested before the loop because it bounds the writes into the fixed
        // patternTools array. This branch has its own message and so returns past the system error
        // below.
        zpMessage("%s: broken file (tool count %d)", path.c_str(), head.tool_count);
        std::fclose(f);
        return -1;
    } else {
        for (int i = 0; i < head.tool_count; ++i) {
            _tools tool;
            if (std::fread(&tool, sizeof tool, 1, f) != 1) {
                result = -1;
                break;
            }
            zp.mach.patternTools[i] = tool.tool_no;
        }
    }
    // A file that ends too early sets no errno, so ENODATA stands in for it. This has to run
    // before fclose, which may change errno and ends the use of f.
    if (result != 0)
        zpSystemError(path, std::ferror(f) ? errno : ENODATA);
    std::fclose(f);
    return result;
}

// The machine values of the run.
void prepareMachineValues() {
    // The record holds lengths in thousandths of the run's unit, while most values derived here
    // are in whole units. run.inch must be set before the call, because the margins depend on it.
    MachineValues& m = zp.mach;
    const _machine& rec = m.machine;
    const bool inch = zp.run.inch != 0;
    // The same length in both units, in thousandths: 0.150 inch is 3.81 mm.
    m.margin = inch ? 150 : 3810;
    m.thickness = m.head.thickness / 1000.0;
    for (int k = 0; k < kTravelEntries; ++k) {
        // The margin narrows the range at both ends, while travel keeps the raw limit in
        // thousandths. In a metric run x_high 2500000 gives upper 2496.19 and travel 2500000.
        m.upper[k] = (rec.x_high[k] - m.margin) / 1000.0;
        m.lower[k] = (rec.x_low[k] + m.margin) / 1000.0;
        m.travel[k] = rec.x_high[k];
    }
    m.xStroke = m.upper[0];
    m.perToolReach = rec.model_digit == '8' || rec.model_digit == '9';
    if (m.perToolReach) {
        // The digit itself is the number of X ranges compared, and the shortest of them decides.
        // With a shortest range of 2007620 in metric, two margins leave 2000000; a hold_down_width
        // of 100000 puts the centre at 50000, so maxReach is 1050, minReach -950 and xStroke 2000.
        const int n = rec.model_digit - '0';
        std::int32_t reach = rec.x_high[0] - rec.x_low[0];
        for (int k = 1; k < n && k < kTravelEntries; ++k)
            reach = std::min(reach, rec.x_high[k] - rec.x_low[k]);
        reach -= 2 * m.margin;
        const double centre = rec.hold_down_width / 2.0;
        m.maxReach = (centre + reach / 2.0) / 1000.0;
        m.minReach = (centre - reach / 2.0) / 1000.0;
        m.xStroke = reach / 1000.0;
    }
    for (int k = 0; k < 4; ++k) {
        m.yHigh[k] = machineInt(154 + 4 * k) / 1000.0;
        m.yLow[k] = machineInt(174 + 4 * k) / 1000.0;
    }
    for (int k = 0; k < 8; ++k) {
        // Kind 'H' gives the eight entries one common dead zone; any other kind reads a separate
        // size for each entry.
        if (rec.clamp_kind == 'H') {
            m.clampWidth[k] = rec.common_dz_width / 1000.0;
            m.clampDepth[k] = rec.common_dz_depth / 1000.0;
        } else {
            m.clampWidth[k] = rec.station_dz_width[k] / 1000.0;
            m.clampDepth[k] = rec.station_dz_depth[k] / 1000.0;
        }
    }
    m.spClampWidth = machineInt(146) / 1000.0;
    m.spClampDepth = machineInt(142) / 1000.0;
    // The factor 0.0005 halves the value and turns thousandths into units in one step: 70000
    // becomes 35.0.
    m.halfClampWidth = rec.clamp_size1 * 0.0005;
    m.padLength = rec.hold_down_width / 1000.0;
    m.halfPad = rec.hold_down_width * 0.0005;
    m.secondPad = rec.reposition_square / 1000.0;
    // The added distance is one inch in either unit. The Y offset below is likewise one length, 40
    // mm or 1.5748031 inch.
    m.repoMargin = m.halfPad + (inch ? 1.0 : 25.4);
    m.repoYOffset = inch ? 1.5748031 : 40.0;
    m.spareTool = NsToolEntry{};
    m.spareTool.station = 'I';

    // These settings live in the data library and not in the saved state. applySettings in
    // runstate.cpp sets the same values for a resumed run, so a change here belongs there too. A
    // grid unit of zero or less leaves the library's present scale in place.
    PostprocessorSettings& s = NsPostprocessorSettings();
    s.inch = zp.run.inch;
    s.minPitch = m.thickness;
    s.arcPitchLimit = NsMilliToReal(rec.max_pitch);
    if (m.fnconf.grid_unit > 0)
        s.scaleInch = m.fnconf.grid_unit;
    if (m.fnconf.grid_unit_2 > 0)
        s.scaleMetric = m.fnconf.grid_unit_2;
}

// The run's exit code is final: /FNFINISH hands it over to FnFinish.
[[noreturn]] void exitWith(int code) {
    fnExit(code);
}

// Step 9 of the run: the X range of the automatic scrap cuts (machine type 4).
int prepareScrapRange() {
    std::string tcf;
    if (!NstRegistryGetTcfFilePath(tcf)) {
        disp_error("Zonepost - Fail to get TCF file path from registry");
        return -1;
    }
    int endingMode = 0;
    // The ending cut is asked about only when no scrap cut is needed. If neither is needed, the
    // run goes on with its scrap range fields untouched, and that counts as success.
    if (IsScrapCutToolingNeeded(tcf.c_str()) < 1 &&
        IsEndingCutToolingNeeded(tcf.c_str(), &endingMode) < 1)
        return 0;
    if (LeExportDataToLE_C_NoRes() == 0) {
        disp_error("Zonepost - LeExportDataToLE_C_NoRes() failed");
        return -1;
    }
    AutoToolingScrapCutParams params;
    const int type = zp.run.machineType;
    params.laser = type == 2 || type == 4 ? 1 : 0;
    params.machineClass = type == 2 || type == 4 ? 2 : (type == 1 || type == 6 ? 1 : 0);
    params.word6 = 1;
    params.tcfPath = tcf;
    params.word147 = 1;
    NsMakeTempPath("LeLayout.dat", params.layoutPath);
    params.pattern = zp.run.patNo;
    double range = 0.0;
    int force = 0;
    if (GetAutoToolingScrapCutRangeX(params, &range, &force) == 1) {
        // The range comes back in units and is stored in thousandths, so it can be compared
        // directly with x_high. The flag marks a range that reaches beyond the X limit of the
        // first entry. A result other than 1 leaves these fields alone and is not an error.
        zp.run.scrapRange = sRealToMilli(range);
        if (zp.mach.machine.x_high[0] < zp.run.scrapRange)
            zp.run.scrapRangeFlag = 1;
        zp.run.scrapRangeForce = force;
    }
    return 0;
}

// Step 14 of the run: the QVT shrink, or the scrap tools of a ZRN scrap-strip pattern.
void prepareShrinkAndScrapTools() {
    RunSettings& run = zp.run;
    MachineValues& m = zp.mach;
    const int type = run.machineType;
    const auto shrink = NstRegi_getenv("QVT_SHRINK");
    // The two jobs exclude each other: once this condition holds, the function returns without
    // choosing scrap tools, even if nothing was shrunk.
    if ((type == 0 || type == 1 || type == 6) && shrink && shrink->compare(0, 3, "YES") == 0 &&
        run.unloader == 2 && run.nestType == 2) {
        const std::int32_t limit = m.machine.x_high[0];
        if (run.inch && limit >= 72001) {
            bool fits = true;
            // One record that reaches the shortened limit is enough to keep the full travel. With
            // a limit of 100000 the new one would be 81299, so a size_x of 81299 already prevents
            // the shrink.
            for (const NsTmpRecord& r : zp.tmp)
                if (r.size_x >= limit - 18701)
                    fits = false;
            if (fits) {
                // The same 18.701 inches come off the limit in thousandths and the stroke in
                // units, so the two must change together. upper[0] and travel[0] keep the values
                // worked out from the full limit.
                m.machine.x_high[0] = limit - 18701;
                m.xStroke -= 18.701;
            }
        }
        return;
    }
    if (run.nestType != 1 || m.setup.legacy_flags != 1)
        return;
    // The station count comes from the machine data and is held between 0 and the table size, so
    // the loop stays inside the tool table.
    const int count = std::min<int>(std::max<int>(m.machine.station_count, 0), kNsToolTableSize);
    std::int32_t largest = 0;
    std::int32_t smallest = 0;
    for (int i = 0; i < count; ++i) {
        const _tools& t = m.tools[i];
        if (t.mark == 0)
            continue;
        std::int32_t size;
        if (t.shape[0] == 'S' && t.shape[1] == 'Q')
            size = t.size_x;
        else if (t.shape[0] == 'R' && t.shape[1] == 'E')
            size = t.angle == 90000 ? t.size_x : t.size_y;
        else
            continue;
        // A negative index means that no tool is chosen yet, so the first usable tool becomes both
        // the largest and the smallest. Of equal sizes the lower index stays.
        if (run.largeScrapTool < 0 || size > largest) {
            largest = size;
            run.largeScrapTool = static_cast<std::int16_t>(i);
        }
        if (run.scrapPunchTool < 0 || size < smallest) {
            smallest = size;
            run.scrapPunchTool = static_cast<std::int16_t>(i);
        }
    }
}

// The run of one pattern (steps 5-16); returns the exit code.
int fullRun(const std::vector<std::string>& args) {
    RunSettings& run = zp.run;
    double sheetX = 0.0;
    double sheetY = 0.0;
    // The comparison is written as a negation so that it also refuses "nan", which strtod accepts
    // and which is not greater than zero.
    if (!parseNumber(args[1], sheetX) || !parseNumber(args[2], sheetY) || !(sheetX > 0.0) ||
        !(sheetY > 0.0)) {
        zpMessage("ZonePost - The sheet size must be a positive number: %s %s", args[1].c_str(),
                  args[2].c_str());
        return kExitError;
    }
    if (!safePatternName(args[4])) {
        printUsage(args);
        return kExitError;
    }
    run.sheetX = sheetX;
    run.sheetY = sheetY;
    run.patNo = static_cast<std::int16_t>(std::atoi(args[3].c_str()));
    run.seqNo = static_cast<std::int16_t>(std::atoi(args[5].c_str()));
    const NsSetupRecord& setup = NsConfiguration();
    std::string folder;
    if (setup.output_drive != 0)
        folder += setup.output_drive, folder += ':';
    folder += nsfield::text(setup.output_dir);
    std::string base;
    NsJoinPath(base, folder, args[4]);
    copyPath(run.patternBase, base);
    // The punch paths are set first because fnInitMachine reads the tool file through them, before
    // the machine type is known. Types 2 and 4 change to the laser paths afterwards.
    makePatternPaths(false);

    // -6 means that the user chose to stop at the clamp question, which is reported as an
    // incomplete run and not as an error.
    const int init = fnInitMachine();
    if (init == -6)
        return kExitIncomplete;
    if (init != 0)
        return kExitError;
    if (run.machineType == 4 && !NsIsQyMachine(zp.mach.machine.model, 8) &&
        prepareScrapRange() != 0)
        return kExitError;
    fnResetCommonCutLib();
    if (run.machineType == 2 || run.machineType == 4)
        makePatternPaths(true);
    if (run.debugLevel != 0)
        zpMessage("zonepost - nest_type=%d machine_type=%d data_type=%d", run.nestType,
                  run.machineType, run.dataType);

    // Has to follow fnInitMachine, since it copies from the setup record and uses the nest and
    // machine types found there.
    if (fnLoadRunSettings() != 0)
        return kExitError;
    return fnRunExitCode(FnAutoRepoGen(0));
}

} // namespace

int fnIsBatchRun() {
    // The answer comes from the machine head, so it has a meaning only once fnInitMachine or
    // sRecoverGlobal has filled that in.
    return zp.mach.head.batch != 0 ? 1 : 0;
}

int fnLoadRunSettings() {
    RunSettings& run = zp.run;
    const NsSetupRecord& s = zp.mach.setup;
    run.unloader = s.unloader;
    run.kzMode = run.unloader == 4 || run.unloader == 5;
    run.repoBack = s.manipulator;
    run.byte99 = s.loader;
    run.byte136 = s.first_reposition;
    run.byte137 = s.eliminate_m00;
    run.byte139 = s.thickness_detector;
    run.pathSortFlag = s.optimize & 1;
    int nestingMode = 0;
    NstRegistryGetNestingMode(nestingMode);
    run.aiMapping = nestingMode != 2 && s.ai_angle_sort != 0 && !fnIsBatchRun();
    // The mere presence of the variable counts; its value is not looked at.
    run.mit = NstRegi_getenv("MIT").has_value();
    // The table is opened to its full size for the loader to write into and then cut to the number
    // of records read. After a failure it is left empty.
    zp.tmp.assign(kNsMaxTmpRecords, NsTmpRecord{});
    int count = 0;
    std::int16_t half = 0;
    if (!NsLoadNSTTMP(count, half, zp.tmp.data(), 1, kNsMaxTmpRecords)) {
        zp.tmp.clear();
        return -1;
    }
    zp.tmp.resize(static_cast<std::size_t>(count));
    // Needs the loaded records for the size test as well as the unloader and nest type, so it
    // cannot move further up.
    prepareShrinkAndScrapTools();
    if (run.kzMode) {
        std::string sy2;
        NsMakeOutPathExt(run.patternBase, "SY2", sy2);
        copyPath(run.sy2Path, sy2);
        std::string kzul;
        NsMakeTempPath("KZUL_LOC.DAT", kzul);
        copyPath(run.kzulLocPath, kzul);
        // Pattern 1 removes the file left in the temporary folder; later patterns find it as it
        // is.
        if (run.patNo == 1 && winpath::exists(kzul))
            winpath::removeFile(kzul);
        for (const NsTmpRecord& r : zp.tmp)
            if (r.unloader != 0)
                run.kzParts = 1;
    }
    return 0;
}

int fnHasKzParts() {
    return zp.run.kzParts;
}

// Turns the step machine's result into the process exit code. An incomplete run takes precedence
// over stepResult, and in a batch run it counts as an error. The distinct negative step codes all
// end up as kExitError.
int fnRunExitCode(int stepResult) {
    std::fflush(stdout);
    fnCloseAllStepFiles();
    if (zp.sortFile) {
        std::fclose(zp.sortFile);
        // The cleared pointer keeps a later call from closing the same file again.
        zp.sortFile = nullptr;
    }
    if (zp.run.incomplete)
        return fnIsBatchRun() ? kExitError : kExitIncomplete;
    return stepResult != 0 ? kExitError : kExitDone;
}

// Flushes the open output streams first, because buffered text would be lost if the process image
// is replaced. With /FNFINISH the code travels as an argument, for instance "/ARMAIN=0", and the
// lines after the replace call are reached only when it failed.
void fnExit(int code) {
    fnFreeCommonCutLib();
    std::fflush(nullptr);
    if (zp.run.fnFinish) {
        char argument[32];
        std::snprintf(argument, sizeof argument, "/ARMAIN=%d", code);
        process::replace("fnfinish", {argument});
        zpSystemError("fnfinish", errno);
        process::exitProcess(kExitError);
    }
    process::exitProcess(code);
}

// Returns 1 to use the clamp, 0 to leave it out and -1 to stop the run. The position is in
// thousandths: a sheet of 2500.0 accepts positions up to and including 2500000.
int fnCheckClamp(std::int32_t position) {
    const MachineValues& m = zp.mach;
    if (NsIsQyMachine(m.machine.model, 8) && m.machine.shuttle_clamp == 1)
        return 1;
    if (sRealToMilli(zp.run.sheetX) >= position)
        return 1;
    // Tested before the batch case, so a sorting run leaves the clamp out with neither an error
    // record nor a question.
    if (zp.run.aiSort)
        return 0;
    if (fnIsBatchRun()) {
        NsWriteBatPtrnErr(zp.run.patNo, 23);
        return 0;
    }
    char text[400];
    std::snprintf(text, sizeof text,
                  "There is a clamp located outside blank sheet.\nLocation: %.3f, Blank sheet X "
                  "size: %.3f\n\nDo you want to ignore this clamp and continue to generate NC "
                  "data?",
                  position / 1000.0, zp.run.sheetX);
    return NstAskYesNo(text) == notice::kIdYes ? 0 : -1;
}

// The travel values the division adds and subtracts: the X limits of every head and table, the
// Y bands, the tapping and unloader offsets and the head offset. A value beyond the longest length
// an NC word holds (99999.99) is a broken machine file, refused before any sum can wrap.
bool travelValuesInRange() {
    // In thousandths this is 99999.990. Up to 21 values of this size can be added before a 32-bit
    // sum overflows.
    constexpr std::int32_t kLongest = 99999990;
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < kTravelEntries; ++k) {
        // These are byte offsets in the machine record as machineInt takes them. A new value that
        // enters the integer sums needs its offset in this list.
        offsets.push_back(34 + 4 * k);
        offsets.push_back(94 + 4 * k);
    }
    for (std::size_t offset = 154; offset <= 190; offset += 4)
        offsets.push_back(offset);
    offsets.push_back(366);
    offsets.push_back(384);
    for (std::size_t offset : offsets) {
        const std::int32_t v = machineInt(offset);
        if (v < -kLongest || v > kLongest) {
            zpMessage("fnInitMachine - The machine value %d at byte %zu of NST.PR is out of range.",
                      v, offset);
            return false;
        }
    }
    return true;
}

// Fills zp.mach in order of dependence: the records, their range check, the classification, the
// unit and then the derived values. Returns 0, -6 when the user stops at a clamp, or another
// negative code for data that could not be read or is out of range.
int fnInitMachine() {
    RunSettings& run = zp.run;
    MachineValues& m = zp.mach;
    for (NsToolEntry& e : m.toolTable)
        e = NsToolEntry{};
    std::memset(m.patternTools, 0, sizeof m.patternTools);
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        return -2;
    }
    m.head = NsCurMachineHead();
    m.machine = NsCurMachineRecord();
    std::memcpy(m.tools, NsCurToolTable(), sizeof m.tools);
    // Only the machine record is replaced by that of the named laser machine; the head and the
    // tool table stay those of the current machine.
    if (run.combi2) {
        const std::string name(nsfield::text(m.head.combi_laser_machine));
        if (!NsReadMachineFromPAR(m.machine, name)) {
            std::string path;
            NsMakePermPath(name + ".PAR", path);
            zpSystemError(path, errno != 0 ? errno : ENOENT);
            return -2;
        }
    }
    // Placed after the possible exchange of the record, so that the record actually used is
    // checked, and before prepareMachineValues calculates with it.
    if (!travelValuesInRange())
        return -2;
    if (!Read_FNCONF(m.fnconf))
        return -2;
    m.setup = NsConfiguration();
    NsClassifyMachine(run.nestType, run.machineType, run.dataType, m.setup, m.head, m.machine);
    if (readPatternTools() != 0)
        return -1;
    run.inch = m.machine.unit[0] == 'E' ? 1 : 0;
    if (!((run.nestType == 2 || run.nestType == 3) &&
          (run.machineType == 2 || run.machineType == 4)))
        sBuildToolTable(m.toolTable, m.machine, m.tools, kNsToolTableSize);
    prepareMachineValues();
    const std::int32_t positions[] = {m.setup.clamp1, m.setup.clamp2, m.setup.clamp3,
                                      m.fnconf.clamp4};
    // Zero positions are skipped without leaving a gap: 300000, 0 and 1200000 give the clamps
    // 300.0 and 1200.0. The first clamp left out by fnCheckClamp ends the list, and the positions
    // after it are not looked at.
    m.numClamps = 0;
    for (std::int32_t position : positions) {
        if (position == 0)
            continue;
        const int r = fnCheckClamp(position);
        if (r < 0)
            return -6;
        if (r == 0)
            break;
        m.clamps[m.numClamps++] = position / 1000.0;
    }
    return 0;
}

// Belongs to a fresh start only. A resumed run takes the zones and these machine values from the
// state file, and a reset there would lose its progress.
void fnResetRepoState() {
    ZoneState& z = zp.zones;
    for (auto& kind : z.penetration)
        for (auto& zone : kind)
            for (Penetration& p : zone)
                p = Penetration{};
    for (auto& kind : z.extent)
        for (DeadZoneExtent& e : kind)
            e = DeadZoneExtent{};
    z.firstMove = 1;
    z.sheetPosition = 0.0;
    // The same length in both units: 5 inches are 127 mm.
    zp.mach.overflowAllowance = zp.run.inch ? 5.0 : 127.0;
    zp.mach.repoY = zp.mach.setup.hold_down_y / 1000.0;
}

int FnAutoRepoGen(int processSwitch) {
    StepState& s = zp.steps;
    // Switch 0 starts afresh and goes on as switch 1; any other value first loads the saved state,
    // even one that the switch below then refuses.
    if (processSwitch == 0) {
        fnResetRepoState();
        processSwitch = 1;
    } else {
        // The options of this start stay: the hand-back and the debug level are its own.
        const std::uint8_t fnFinish = zp.run.fnFinish;
        const std::int32_t debugLevel = zp.run.debugLevel;
        // Recovery replaces zp.run as a whole apart from the state file path. Options not put back
        // below, such as combi2 and aiSort, therefore come from the saved run.
        if (sRecoverGlobal() != 0)
            return -20;
        zp.run.fnFinish = fnFinish;
        zp.run.debugLevel = debugLevel;
    }
    // Puts the sort cursor back to the first zone between one sort and the next. A start at 20, 23
    // or 24 enters past the reset, so it keeps the recovered cursor and goes on inside the
    // interrupted sort.
    auto resetCursor = [&s]() {
        s.sortZone = 1;
        s.sortClamp = 0;
        s.sortWindow = 0;
        s.sortLevel = 0;
    };
    // The cases run into one another, so the switch names the step to begin with: 23 skips the
    // division and the first sort but still does the rear sort, the tap sort and the joining.
    switch (processSwitch) {
    case 1:
        if (!fndivprt())
            return -1;
        resetCursor();
        [[fallthrough]];
    case 20:
        if (sCallHitOrder(SOURCE_BREAK_STEP, kSortedStep, zp.run.pathSortFlag) != 0)
            return -2;
        // The input of a sort is deleted only after the sort has succeeded; an early return leaves
        // it in place.
        fnDelTmpSrc(SOURCE_BREAK_STEP);
        resetCursor();
        [[fallthrough]];
    case 23:
        if (sCallHitOrder(REAR_BREAK_STEP, kSortedRearStep, zp.run.pathSortFlag) != 0)
            return -2;
        fnDelTmpSrc(REAR_BREAK_STEP);
        resetCursor();
        [[fallthrough]];
    case 24: {
        if (sCallHitOrder(DIV_TAP_SNG_STEP, kSortedTapStep, zp.run.pathSortFlag) != 0)
            return -2;
        fnDelTmpSrc(DIV_TAP_SNG_STEP);
        if (fnCatZoneBlocks() != 0)
            return -3;
        if (sCreateSortSrc() != 0)
            return -4;
        if (fnCatSortedSrc() != 0)
            return -5;
        // The intermediate step sources may go only now that fnCatSortedSrc has succeeded.
        for (int step : {kSortedStep, kSortedRearStep, DIV_BLOCK_STEP, kLaserStep, kBlockCatStep,
                         TRAP_BREAK_STEP})
            fnDelTmpSrc(step);
        if (zp.run.machineType == 5)
            fnDelTmpSrc(UPN_BREAK_STEP);
        fnDelTmpSrc(DIV_TAP_BLK_STEP);
        fnDelTmpSrc(kSortedTapStep);
        const int type = zp.run.machineType;
        if ((type == 0 || type == 1 || type == 6) && zp.run.nestType == 2 &&
            (zp.run.unloader == 2 || zp.run.kzMode))
            fnDelTmpSrc(QVT_BREAK_STEP);
        break;
    }
    default:
        zpMessage("%s- Fatal error ProcessSw %d", "FnAutoRepoGen", processSwitch);
        return -24;
    }
    const int type = zp.run.machineType;
    const bool standardUnloader = type == 5 && zp.run.unloader == 1;
    // Both values are in thousandths: an x_low of -50000 and an offset value of 20000 give a
    // target of 30.0.
    const double back = -(zp.mach.machine.x_low[0] + machineInt(384)) / 1000.0;
    int repo = 0;
    // With repoBack the sheet goes to 0.0, or to the calculated position for the standard
    // unloader. Without it only the standard unloader causes a move.
    if (zp.run.repoBack)
        repo = sRepoTo(standardUnloader ? back : 0.0);
    else if (standardUnloader)
        repo = sRepoTo(back);
    if (repo != 0) {
        zpMessage("%s- Repositioning back unsuccessfully", "FnAutoRepoGen");
        return -9;
    }
    if (sCloseSortSrc() != 0)
        return -10;
    // Debug level 3 keeps the state file for inspection; otherwise it goes once the run has
    // succeeded, as nothing is left to resume.
    if (zp.run.debugLevel != 3)
        winpath::removeFile(zp.run.stateFile);
    return 0;
}

int ZonePostMain(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // The version and help requests are answered before the installation check and the
    // configuration, so they work without either. Note that "/ver" ends with kExitError and help
    // with 0.
    if (args.size() == 2 && strncasecmp(args[1].c_str(), "/ver", 4) == 0) {
        printBanner(args[0].c_str());
        std::printf("%s\n", kUsage);
        return kExitError;
    }
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    if (!notice::requireInstallation())
        return -1;
    NsReadConfiguration();
    // Must come before takeOptions and the state file path, both of which write into the state
    // cleared here.
    ResetZonePostState();
    std::string zcs;
    NsMakeTempPath("*.ZCS", zcs);
    if (!NsDeleteFiles(zcs)) {
        disp_error("Cannot delete common line SRC file");
        exitWith(kExitError);
    }
    takeOptions(args);
    std::string state;
    NsMakeTempPath("TSSRGBL.", state);
    copyPath(zp.run.stateFile, state);
    if (zp.run.debugLevel != 0)
        printArguments(args);
    // The program name and the five arguments of a full run; options no longer count. exitWith
    // does not return, so the code below sees other command lines only.
    if (args.size() == 6)
        exitWith(fullRun(args));
    long processSwitch = 0;
    if (args.size() == 2 && parseInteger(args[1], processSwitch)) {
        if (processSwitch == 0) {
            // Switch 0 is the full run's own entry: it needs the command line of a full run.
            zpMessage("%s- Fatal error ProcessSw %d", "FnAutoRepoGen", 0);
            exitWith(kExitError);
        }
        // The state file path set above is what lets the step machine find the saved run.
        exitWith(fnRunExitCode(FnAutoRepoGen(static_cast<int>(processSwitch))));
    }
    printUsage(args);
    exitWith(kExitError);
}
