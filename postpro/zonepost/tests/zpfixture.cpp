// The fixture of ZonePost's tests.
#include "postpro/zonepost/tests/zpfixture.h"

#include <filesystem>
#include <sstream>

namespace zptest {

// The three pieces must agree when one changes. The placement repeats the part's 100 x 50 mm size,
// and the hit is in thousandths of a millimetre from the part's corner, so 1=50000 2=25000 is (50,
// 25), its centre.
Nest defaultNest() {
    Nest nest;
    nest.parts = {fixtures::rectanglePart("C:~SYS\\~N001", 100, 50)};
    nest.locations = {fixtures::fnLocRecord(1, 1, 0, 10.0, 10.0, 100.0, 50.0)};
    nest.programs = {{tempProgram("~N001.P00"), "pattern=2: 1=50000 2=25000 37=107\npattern=28:"}};
    return nest;
}

std::string tempProgram(const std::string& name) {
    return "C:\\KTV9R\\FMS\\TEMP\\" + name;
}

void writeNest(const testsupport::Installation& inst, const Nest& nest) {
    fixtures::writeFnParts(inst, nest.parts);
    const std::string variants = inst.folder("FMS_DATA") + "FNPARTSR.DAT";
    // A test may install several jobs in one installation, so a job without variants removes the
    // file an earlier one left; otherwise its variants would still be there to read.
    if (!nest.variants.empty())
        fixtures::writeFnPartsR(inst, nest.variants);
    else if (inst.fileExists(variants))
        std::filesystem::remove(inst.host(variants));
    fixtures::writeFnLoc(inst, nest.locations);
    NsPtrnRecord pattern{};
    nsfield::setText(pattern.pattern_name, "NCTDAT01");
    pattern.sheet_count = nest.sheets;
    pattern.present = 1;
    inst.writeFile(inst.folder("FMS_DATA") + "NSTPTRN.DAT",
                   fixtures::countedFile(std::vector<NsPtrnRecord>{pattern}));
    std::string list;
    for (const fixtures::FnPartDesc& p : nest.parts) {
        NsSrcListRecord r;
        // substr(2) drops the drive prefix: "C:~SYS\~N001" becomes "C:\KTV9R\INP\~SYS\~N001", the
        // name the default job's part shape also carries.
        NsMakeSrcListRecord(r, "C:\\KTV9R\\INP\\" + p.name.substr(2), 'P');
        r.rotation_index = -1;
        list.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    inst.writeFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT", list);
    for (const auto& [path, text] : nest.programs)
        fixtures::writeSource(inst, path, text);
}

std::vector<std::string> fileLines(const testsupport::Installation& inst,
                                   const std::string& winPath) {
    std::vector<std::string> lines;
    if (!inst.fileExists(winPath))
        return lines;
    std::istringstream text(fixtures::sourceText(inst.readFile(winPath)));
    std::string line;
    while (std::getline(text, line)) {
        // Lines without a bracketed number and a pattern are skipped, so a file with no such lines
        // gives the same empty result as a missing file.
        const std::size_t open = line.find('[');
        const std::size_t close = line.find("] ");
        if (open == std::string::npos || close == std::string::npos ||
            line.find("pattern=") == std::string::npos)
            continue;
        lines.push_back(line.substr(close + 2));
    }
    return lines;
}

// The length is the first byte of the encoded line, read as unsigned so that lengths above 127 do
// not turn negative. The text must contain a colon: without one the last substr throws.
std::string withLength(const std::string& text) {
    const std::string bytes = lineBytes(text);
    const std::size_t colon = text.find(':');
    return text.substr(0, colon) +
           " len=" + std::to_string(bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0])) +
           " res=0" + text.substr(colon);
}

std::vector<std::string> withLengths(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        out.push_back(withLength(l));
    return out;
}

void ZonePostTest::SetUp() {
    // Saved before any start, because the first writeJob changes the current folder of the whole
    // process.
    hostFolder_ = std::filesystem::current_path();
    NsResetLibraryState();
    zonepost::ResetZonePostState();
}

void ZonePostTest::TearDown() {
    SetZoneDivision(nullptr);
    zonepost::ResetZonePostState();
    NsResetLibraryState();
    // writeJob moves into the installation's FMS_BIN, which goes with the installation.
    std::error_code ignored;
    // The error_code overload keeps a failed restore from throwing out of the teardown.
    std::filesystem::current_path(hostFolder_, ignored);
}

// The files come first, since the configuration is read from them. A failing ASSERT here returns
// only from start, and the calling test goes on unless it checks for the failure itself.
void ZonePostTest::start(const Job& job, double sheetX, double sheetY) {
    writeJob(inst, job);
    ASSERT_EQ(NsReadConfiguration(), 1);
    // Clears what an earlier start in the same test left, and has to precede the run fields filled
    // in below.
    zonepost::ResetZonePostState();
    zonepost::RunSettings& run = zonepost::zp.run;
    run.sheetX = sheetX;
    run.sheetY = sheetY;
    run.patNo = 1;
    std::snprintf(run.patternBase, sizeof run.patternBase, "C:NCTDAT01");
    std::string path;
    NsMakeOutPathExt(run.patternBase, "GCD", path);
    std::snprintf(run.patternProgram, sizeof run.patternProgram, "%s", path.c_str());
    NsMakeOutPathExt(run.patternBase, "GMT", path);
    std::snprintf(run.patternToolFile, sizeof run.patternToolFile, "%s", path.c_str());
    NsMakeOutPathExt(run.patternBase, "SRC", path);
    std::snprintf(run.outputSource, sizeof run.outputSource, "%s", path.c_str());
    NsMakeTempPath("TSSRGBL.", path);
    std::snprintf(run.stateFile, sizeof run.stateFile, "%s", path.c_str());
    ASSERT_EQ(fnInitMachine(), 0);
    ASSERT_EQ(fnLoadRunSettings(), 0);
    fnResetRepoState();
    // Zones count from 1, so with a single zone the current one is also the last.
    zonepost::zp.zones.numZones = 1;
    zonepost::zp.zones.currentZone = 1;
    fnResetStepState();
}

int ZonePostTest::breakLine(const std::string& text, int step) {
    const std::string bytes = lineBytes(text);
    EXPECT_FALSE(bytes.empty()) << text;
    // Zero-filled, and the copy below is cut at the buffer size, so a short line is followed by
    // zeros and a long one cannot overrun.
    unsigned char line[kNsSourceLineMax] = {};
    std::memcpy(line, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof line));
    zonepost::StepState& s = zonepost::zp.steps;
    s.currentStep = static_cast<std::int16_t>(step);
    s.currentWindow = 0;
    s.currentLevel = 0;
    sDivideSourceCode(line);
    // The result is returned unchecked, so a test can expect a failure as well as a success.
    return sBreakPattern(line);
}

std::string ZonePostTest::stepPath(int step, int clamp, int zone, int window, int level) {
    std::string path;
    // The argument order differs from this method's own: zone comes before clamp and window before
    // step. All are ints, so a swap would compile and name another file.
    fnGetTmpSrcPath(path, zone, clamp, window, step, level);
    return path;
}

std::vector<std::string> ZonePostTest::stepLines(int step, int clamp, int zone, int window,
                                                 int level) {
    // The files are closed before they are read back, so that lines still held by the writer reach
    // the disk. The call takes no clamp class; that only selects the file read afterwards.
    EXPECT_EQ(fnCloseWfile(zone, window, step), 0);
    return fileLines(inst, stepPath(step, clamp, zone, window, level));
}

} // namespace zptest
