// Golden sorted sources: one folder per behaviour under tests/golden, each holding the job's
// set-up (setup.txt), the lines a division hands to the step files (division.txt), the sorted
// source the run must write in its readable form (expected.txt) and a README.md saying what was
// checked by hand.
//
// setup.txt keys (lengths in mm): "sheet X Y", "clamps A B C" (NSTSETUP.DAT), "clamp4 D"
// (FNCONF.DAT), "hold-down-y Y", "loader N", "unloader N", "manipulator N", "detector N",
// "type-letter C" and "model M" (the machine's classification), "unloader-tool N" (machine +420),
// "inch", "mit", "zone-by-zone" (the setting ZONE_BY_ZONE = 1), "thickness-codes TEXT" (a line of
// NSARMAIN.TXT; "\n" separates lines).
//
// division.txt, one directive a line ('#' starts a comment): "zone N OFFSET" starts zone N at a
// reposition offset (mm; the previous zone's files are closed); "break STEP [window W] [level L]:
// LINE" spreads a line's items and breaks it into that step; "store STEP [window W] [level L]:
// LINE" stores it as it is, in clamp class 0 (the laser and block steps).
#include "postpro/zonepost/tests/zpfixture.h"

#include "testsupport/golden.h"

#include <sstream>

using namespace zptest;
using namespace zonepost;
namespace golden = testsupport::golden;

namespace {

struct Directive {
    std::string kind; // zone, break, store
    int number = 0;   // zone or step
    double offset = 0.0;
    int window = 0;
    int level = 0;
    std::string line;
};

std::vector<Directive> directives;
std::string divisionError;

bool parseDivision(const std::string& text, std::vector<Directive>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        if (raw.find_first_not_of(" \t") == std::string::npos)
            continue;
        const std::size_t colon = raw.find(':');
        std::istringstream words(raw.substr(0, colon));
        Directive d;
        words >> d.kind >> d.number;
        if (d.kind == "zone") {
            words >> d.offset;
        } else if (d.kind == "break" || d.kind == "store") {
            std::string key;
            while (words >> key) {
                if (key == "window")
                    words >> d.window;
                else if (key == "level")
                    words >> d.level;
            }
            if (colon == std::string::npos) {
                error = "line " + std::to_string(lineNo) + ": no ':' before the source line";
                return false;
            }
            d.line = raw.substr(colon + 1);
        } else {
            error = "line " + std::to_string(lineNo) + ": unknown directive " + d.kind;
            return false;
        }
        out.push_back(d);
    }
    return true;
}

int closeZone(int zone) {
    for (int step : {1, 2, 3, 4, 6, 7, 9, 10, 11})
        for (int window : {0, 1})
            if (fnCloseWfile(zone, window, step) != 0)
                return 0;
    return 1;
}

// The division of a golden case: its directives, zone by zone.
int goldenDivision() {
    fnResetStepState();
    int zone = 0;
    for (const Directive& d : directives) {
        if (d.kind == "zone") {
            if (zone != 0 && !closeZone(zone))
                return 0;
            zone = d.number;
            zp.zones.currentZone = static_cast<std::int16_t>(zone);
            zp.zones.numZones = static_cast<std::int16_t>(zone);
            zp.zones.repoList[zone] = sRealToUnit(d.offset);
            continue;
        }
        const std::string bytes = lineBytes(d.line);
        if (bytes.empty()) {
            divisionError = "not a source line: " + d.line;
            return 0;
        }
        unsigned char line[kNsSourceLineMax] = {};
        std::memcpy(line, bytes.data(), bytes.size());
        zp.steps.numSeqLevels =
            std::max<std::int16_t>(zp.steps.numSeqLevels, static_cast<std::int16_t>(d.level + 1));
        if (d.kind == "store") {
            if (fnStoreSrc(line, zone, 0, d.window, d.number, d.level) != 0)
                return 0;
            continue;
        }
        zp.steps.currentStep = static_cast<std::int16_t>(d.number);
        zp.steps.currentWindow = static_cast<std::int16_t>(d.window);
        zp.steps.currentLevel = static_cast<std::int16_t>(d.level);
        sDivideSourceCode(line);
        if (sBreakPattern(line) != 0)
            return 0;
    }
    return zone == 0 || closeZone(zone) ? 1 : 0;
}

std::int32_t mm(const std::string& value) {
    return fixtures::thousandths(std::stod(value));
}

// The job of a set-up file, and the sheet size.
bool readSetup(const golden::Case& c, const testsupport::Installation& inst, Job& job,
               double& sheetX, double& sheetY, bool& mit, std::string& error) {
    std::vector<golden::Setting> settings;
    if (!golden::readSettings(c.file("setup.txt"), settings, error))
        return false;
    for (const golden::Setting& s : settings) {
        std::istringstream words(s.value);
        std::vector<std::string> v;
        for (std::string w; words >> w;)
            v.push_back(w);
        if (s.key == "sheet" && v.size() == 2) {
            sheetX = std::stod(v[0]);
            sheetY = std::stod(v[1]);
        } else if (s.key == "clamps" && v.size() == 3) {
            job.setup.clamp1 = mm(v[0]);
            job.setup.clamp2 = mm(v[1]);
            job.setup.clamp3 = mm(v[2]);
        } else if (s.key == "clamp4" && v.size() == 1) {
            job.fnconf.clamp4 = mm(v[0]);
        } else if (s.key == "hold-down-y" && v.size() == 1) {
            job.setup.hold_down_y = mm(v[0]);
        } else if (s.key == "loader" && v.size() == 1) {
            job.setup.loader = static_cast<std::uint8_t>(std::stoi(v[0]));
        } else if (s.key == "unloader" && v.size() == 1) {
            job.setup.unloader = static_cast<std::uint8_t>(std::stoi(v[0]));
        } else if (s.key == "manipulator" && v.size() == 1) {
            job.setup.manipulator = static_cast<std::uint8_t>(std::stoi(v[0]));
        } else if (s.key == "detector" && v.size() == 1) {
            job.setup.thickness_detector = static_cast<std::uint8_t>(std::stoi(v[0]));
        } else if (s.key == "type-letter" && v.size() == 1) {
            job.machine.type_letter = v[0][0];
        } else if (s.key == "unloader-tool" && v.size() == 1) {
            job.machine.unloader_tool = static_cast<std::int16_t>(std::stoi(v[0]));
        } else if (s.key == "model" && v.size() == 1) {
            nsfield::setText(job.machine.model, v[0], nsfield::Terminator::Optional);
        } else if (s.key == "inch" && v.empty()) {
            nsfield::setText(job.machine.unit, "ENGL", nsfield::Terminator::Optional);
        } else if (s.key == "mit" && v.empty()) {
            mit = true;
        } else if (s.key == "zone-by-zone" && v.empty()) {
            inst.writeFile(inst.folder("FMS_BIN") + "zone-by-zone", "");
        } else if (s.key == "thickness-codes") {
            std::string text = s.value;
            for (std::size_t at; (at = text.find("\\n")) != std::string::npos;)
                text.replace(at, 2, "\n");
            inst.writeFile(inst.folder("FMS_BIN") + "NSARMAIN.TXT", text + "\n");
        } else {
            error = "setup.txt line " + std::to_string(s.line) + ": " + s.key + " " + s.value;
            return false;
        }
    }
    return true;
}

class SortedSourceGolden : public ZonePostTest,
                           public ::testing::WithParamInterface<golden::Case> {};

} // namespace

TEST_P(SortedSourceGolden, Matches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    Job job;
    double sheetX = 2500.0, sheetY = 1250.0;
    bool mit = false;
    std::string error;
    ASSERT_TRUE(readSetup(c, inst, job, sheetX, sheetY, mit, error)) << error;
    directives.clear();
    divisionError.clear();
    ASSERT_TRUE(parseDivision(golden::readFile(c.file("division.txt")), directives, error))
        << error;
    if (mit)
        inst.setMachine("File Path", "MIT", "1");
    if (inst.fileExists(inst.folder("FMS_BIN") + "zone-by-zone"))
        inst.setMachine("File Path", "ZONE_BY_ZONE", "1");
    start(job, sheetX, sheetY);
    SetZoneDivision(goldenDivision);
    ASSERT_EQ(FnAutoRepoGen(0), 0)
        << divisionError << " " << ::testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.records().empty()) << sink.texts()[0];
    const std::string bytes = inst.readFile(zp.run.outputSource);
    for (const std::string& line : fileLines(inst, zp.run.outputSource)) {
        const std::size_t at = line.find(" len=");
        EXPECT_LE(std::stoi(line.substr(at + 5)), 100) << line;
    }
    EXPECT_TRUE(golden::matches(c, "expected.txt", fixtures::sourceText(bytes)));
}

INSTANTIATE_TEST_SUITE_P(
    ZonePost, SortedSourceGolden,
    ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/postpro/zonepost/tests/golden",
                                      {"setup.txt", "division.txt", "expected.txt"})),
    golden::caseName);
