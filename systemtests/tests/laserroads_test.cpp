// The sample's laser and combination roads from the job to checked NC programs: nestrun JOB2.mrp
// (the laser M2: BeamGen's .LCD and .LMT per chosen pattern in the laser output folder) and
// JOB3.mrp (the combination M3: ComboGen's programs that punch and cut), each in a fresh copy of
// the sample, with the hole arcs and grids of PLATE-A and PANEL-B-CB; nestvalidate and ncvalidate
// on what they wrote, every copy recorded nested and a second run that nests nothing; a laser
// program spoiled on purpose; a loss in the punch converter's source;
// the picture of a laser program, every copy's contour closed.
#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/tests/sampleruns.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

using RoadRun = sampleruns::SampleRun;
using RoadPattern = sampleruns::RunPattern;

RoadRun runRoad(const std::string& job) {
    return sampleruns::runSampleJob(job);
}

// The runs made once for the tests that read them.
RoadRun& laserRun() {
    static RoadRun run = runRoad("JOB2.mrp");
    return run;
}
RoadRun& combinationRun() {
    static RoadRun run = runRoad("JOB3.mrp");
    return run;
}

testsupport::RunResult runTool(const testsupport::Installation& inst, const std::string& program,
                               const std::vector<std::string>& args = {}) {
    return sampleruns::runInstallationProgram(inst, program, args);
}

// The process's settings and drive map are those of one installation at a time (the last one
// opened): a test that reads a run's files opens its installation first.
#define OPEN_ROAD_INSTALLATION(run)                                                                \
    sample::InstallationScope active((run).inst->root());                                          \
    ASSERT_TRUE(active.ok()) << active.error()

// The marked patterns, each with its output.
std::vector<RoadPattern> markedPatterns(const testsupport::Installation& inst) {
    std::vector<RoadPattern> out;
    for (const RoadPattern& p : sampleruns::patternsOf(inst)) {
        if (!p.marked)
            continue;
        EXPECT_FALSE(p.base.empty()) << p.name;
        out.push_back(p);
    }
    return out;
}

// The folder of an output base, upper-cased, without its last separator.
std::string folderOfRoads(const std::string& base) {
    std::string folder = base.substr(0, base.find_last_of('\\'));
    for (char& c : folder)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folder;
}

// The beam's contours of a program, read back by the interpreter: each run of lines and arcs that
// follow one another end to start; closed when it comes back to a point it passed (a lead-in
// runs in from outside the contour). The counts of closed and open runs.
struct Contours {
    int closed = 0;
    int open = 0;
};

Contours contoursOf(const std::vector<ncvalidate::Cut>& cuts) {
    constexpr double kNear = 0.01;
    auto same = [](double ax, double ay, double bx, double by) {
        return std::hypot(ax - bx, ay - by) <= kNear;
    };
    Contours out;
    std::vector<std::pair<double, double>> passed;
    auto finish = [&] {
        if (passed.size() < 2)
            return;
        const auto& end = passed.back();
        bool closed = false;
        for (std::size_t i = 0; i + 1 < passed.size() && !closed; ++i)
            closed = same(passed[i].first, passed[i].second, end.first, end.second);
        ++(closed ? out.closed : out.open);
    };
    for (const ncvalidate::Cut& c : cuts) {
        if (c.kind == ncvalidate::CutKind::Shape || !c.beamOn)
            continue;
        if (passed.empty() || !same(passed.back().first, passed.back().second, c.x0, c.y0)) {
            finish();
            passed.assign(1, {c.x0, c.y0});
        }
        // A whole circle starts and ends at one point: it closes itself.
        passed.emplace_back(c.x1, c.y1);
    }
    finish();
    return out;
}

// The patterns of shapes of PLATE-A and PANEL-B-CB as every copy's program block gives them to
// the controller: the hole arc, three shapes 30 degrees apart; the grid of four columns and two
// rows; the circle of seven, a circle whatever its count; and two grids turned 15 degrees, the
// second after a dwell keeping the first one's angle. The number of each in the program.
struct PatternBlocks {
    int arcs = 0;
    int grids = 0;
    int circles = 0;
    int turnedGrids = 0;
};
PatternBlocks patternBlocks(const std::string& program) {
    PatternBlocks out;
    std::istringstream in(program);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("G129", 0) == 0) {
            ++out.arcs;
            EXPECT_NE(line.find("P30.K3"), std::string::npos) << line;
        } else if (line.rfind("G126", 0) == 0) {
            ++out.circles;
            EXPECT_NE(line.find("K7"), std::string::npos) << line;
        } else if ((line.rfind("G136", 0) == 0 || line.rfind("G137", 0) == 0) &&
                   line.find("P3K1") != std::string::npos) {
            ++out.grids;
            EXPECT_NE(line.find("P3K1Q0"), std::string::npos) << line;
        } else if (line.rfind("G136", 0) == 0 || line.rfind("G137", 0) == 0) {
            ++out.turnedGrids;
            EXPECT_NE(line.find("P1K1Q15."), std::string::npos) << line;
        }
    }
    EXPECT_EQ(out.arcs, out.grids);
    EXPECT_EQ(out.arcs, out.circles);
    EXPECT_EQ(2 * out.arcs, out.turnedGrids);
    return out;
}

// The run ends; every chosen pattern has its .LCD and .LMT (and its .SCH) in the laser output
// folder and no punch program; nestvalidate and ncvalidate find no fault.
// Each of the two tests below runs its job once more at its end (a second run nests nothing), and
// a run clears the first run's work copies of the part programs, without which ncvalidate cannot
// judge its programs: they make runs of their own, so that the shared runs stay judgeable for
// the tests that read them in whatever order the tests run.
TEST(LaserRoads, TheLaserJobWritesAProgramPerPatternThatPasses) {
    RoadRun run = runRoad("JOB2.mrp");
    ASSERT_TRUE(run.result.clean()) << run.result.err << run.result.sanitizerLog;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    OPEN_ROAD_INSTALLATION(run);
    const std::vector<RoadPattern> patterns = markedPatterns(*run.inst);
    ASSERT_FALSE(patterns.empty());
    const std::string laserOut = NstRegi_getenv("LASER_OUT").value_or("");
    ASSERT_FALSE(laserOut.empty());
    for (const RoadPattern& p : patterns) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(folderOfRoads(p.base), folderOfRoads(laserOut + "\\x"));
        for (const char* ext : {".LCD", ".LMT", ".SCH"})
            EXPECT_TRUE(run.inst->fileExists(p.base + ext)) << p.base << ext;
        EXPECT_FALSE(run.inst->fileExists(p.base + ".GCD"));
        const PatternBlocks blocks = patternBlocks(run.inst->readFile(p.base + ".LCD"));
        EXPECT_GT(blocks.arcs, 0);
    }
    const testsupport::RunResult nest = runTool(*run.inst, "nestvalidate");
    EXPECT_EQ(nest.exitCode, 0) << nest.out << nest.err;
    const testsupport::RunResult nc = runTool(*run.inst, "ncvalidate");
    ASSERT_TRUE(nc.clean()) << nc.err << nc.sanitizerLog;
    EXPECT_EQ(nc.exitCode, 0) << nc.out << nc.err;
    EXPECT_NE(nc.out.find("cuts, no fault"), std::string::npos) << nc.out;
    sampleruns::expectEveryCopyNestedOnce(run, "JOB2.mrp");
}

// The combination's programs punch and cut: each holds tool calls and the laser head's cuts;
// nestvalidate and ncvalidate (hits and cuts) find no fault.
TEST(LaserRoads, TheCombinationJobWritesProgramsThatPunchAndCut) {
    RoadRun run = runRoad("JOB3.mrp");
    ASSERT_TRUE(run.result.clean()) << run.result.err << run.result.sanitizerLog;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    OPEN_ROAD_INSTALLATION(run);
    const std::vector<RoadPattern> patterns = markedPatterns(*run.inst);
    ASSERT_FALSE(patterns.empty());
    for (const RoadPattern& p : patterns) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(run.inst->fileExists(p.base + ".GCD"));
        const std::string program = run.inst->readFile(p.base + ".GCD");
        EXPECT_NE(program.find('T'), std::string::npos) << program;
        EXPECT_NE(program.find("M100"), std::string::npos) << program;
        EXPECT_NE(program.find("G01"), std::string::npos) << program;
        const PatternBlocks blocks = patternBlocks(program);
        EXPECT_GT(blocks.arcs, 0);
        EXPECT_TRUE(run.inst->fileExists(p.base + ".GMT"));
        EXPECT_TRUE(run.inst->fileExists(p.base + ".SCH"));
    }
    const testsupport::RunResult nest = runTool(*run.inst, "nestvalidate");
    EXPECT_EQ(nest.exitCode, 0) << nest.out << nest.err;
    const testsupport::RunResult nc = runTool(*run.inst, "ncvalidate");
    ASSERT_TRUE(nc.clean()) << nc.err << nc.sanitizerLog;
    EXPECT_EQ(nc.out.find(" 0 hits"), std::string::npos) << nc.out;
    // M3's model is an FS name, so the interpreter reads ComboGen's laser lines without a feed
    // as the FS laser head cuts them: every hit and every cut where the nest puts it.
    EXPECT_EQ(nc.exitCode, 0) << nc.out << nc.err;
    EXPECT_NE(nc.out.find("cuts, no fault"), std::string::npos) << nc.out;
    sampleruns::expectEveryCopyNestedOnce(run, "JOB3.mrp");
}

// The cuts that pierce where the cut before them ended: the head stood still between two cuts
// (a rapid move or a beam switch to the point it stands on), so the part is pierced a second
// time on its contour. Their program lines.
std::vector<int> piercesWhereTheHeadStands(const std::vector<ncvalidate::Cut>& cuts) {
    std::vector<int> out;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const ncvalidate::Cut& a = cuts[i - 1];
        const ncvalidate::Cut& b = cuts[i];
        if (a.kind != ncvalidate::CutKind::Shape && b.kind != ncvalidate::CutKind::Shape &&
            a.beamOn && b.pierce && std::fabs(a.x1 - b.x0) < 1e-6 && std::fabs(a.y1 - b.y0) < 1e-6)
            out.push_back(b.line);
    }
    return out;
}

// No rapid move of the sample's laser and combination programs leaves the head where it stands
// between two cuts: each contour is pierced once, where its part program pierces it.
TEST(LaserRoads, NoProgramPiercesWhereTheHeadStands) {
    for (RoadRun* run : {&laserRun(), &combinationRun()}) {
        ASSERT_EQ(run->result.exitCode, 0) << run->result.out << run->result.err;
        OPEN_ROAD_INSTALLATION(*run);
        ASSERT_EQ(NsReadConfiguration(), 1);
        const std::vector<RoadPattern> patterns = markedPatterns(*run->inst);
        ASSERT_FALSE(patterns.empty());
        for (const RoadPattern& p : patterns) {
            const std::string program = p.base + (run == &laserRun() ? ".LCD" : ".GCD");
            std::vector<ncvalidate::Cut> cuts;
            std::string error;
            ASSERT_TRUE(ncvalidate::ProgramCuts(program, cuts, error)) << error;
            EXPECT_GT(ncvalidate::CutCount(cuts), 0u) << program;
            const std::vector<int> lines = piercesWhereTheHeadStands(cuts);
            EXPECT_TRUE(lines.empty())
                << program << ": " << lines.size()
                << " cuts pierce where the head stands, the first on line " << lines.front();
        }
        NsResetLibraryState();
    }
}

// The shapes of the sample's patterns (the D3 holes of PLATE-A and PANEL-B-CB) are cut under the
// cutting condition the machine's table gives a shape of their size, as the shape they repeat:
// the combination generator wrote the .TB2's default E1 before each pattern.
TEST(LaserRoads, ThePatternsAreCutUnderTheConditionOfTheirShape) {
    for (RoadRun* run : {&laserRun(), &combinationRun()}) {
        ASSERT_EQ(run->result.exitCode, 0) << run->result.out << run->result.err;
        OPEN_ROAD_INSTALLATION(*run);
        ASSERT_EQ(NsReadConfiguration(), 1);
        for (const RoadPattern& p : markedPatterns(*run->inst)) {
            const std::string program = p.base + (run == &laserRun() ? ".LCD" : ".GCD");
            std::vector<ncvalidate::Cut> cuts, shapes;
            std::string error;
            ASSERT_TRUE(ncvalidate::ProgramCuts(program, cuts, error)) << error;
            // Each shape of a pattern checked as a shape of its own.
            for (ncvalidate::Cut c : cuts)
                if (c.ofPattern) {
                    c.ofPattern = false;
                    shapes.push_back(c);
                }
            EXPECT_FALSE(shapes.empty()) << program;
            const std::vector<std::string> faults =
                ncvalidate::ConditionFaults(shapes, ncvalidate::ReadConditionRule(program));
            EXPECT_TRUE(faults.empty())
                << program << ": " << faults.size() << " faults, the first " << faults.front();
        }
        NsResetLibraryState();
    }
}

// The first marked pattern's program of a run, and its lines without their line ends.
struct FirstProgram {
    std::string pattern, path, original;
    std::vector<std::string> lines;
};

void readFirstProgram(RoadRun& run, const char* extension, FirstProgram& out) {
    const std::vector<RoadPattern> patterns = markedPatterns(*run.inst);
    ASSERT_FALSE(patterns.empty());
    out.pattern = patterns.front().name;
    out.path = patterns.front().base + extension;
    out.original = run.inst->readFile(out.path);
    std::istringstream in(out.original);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.lines.push_back(line);
    }
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// The program spoiled so: ncvalidate ends with 1, naming the pattern and each of `texts`. The
// program is given back its own text after.
void expectNamed(RoadRun& run, const FirstProgram& p, const std::string& text,
                 const std::vector<std::string>& texts) {
    run.inst->writeFile(p.path, text);
    const testsupport::RunResult check = runTool(*run.inst, "ncvalidate");
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_NE(check.err.find(p.pattern + ": "), std::string::npos) << check.err;
    for (const std::string& t : texts)
        EXPECT_NE(check.err.find(t), std::string::npos) << t << "\n" << check.err;
    run.inst->writeFile(p.path, p.original);
}

// A laser program spoiled after the run: one cut moved by 1 mm, one contour left out, or the first
// cutting condition E3 made E1 (the machine's table gives the small holes E3). ncvalidate names
// the pattern and the copy and ends with 1.
TEST(LaserRoads, ASpoiledLaserProgramIsNamedWithItsPatternAndCopy) {
    RoadRun& run = laserRun();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    OPEN_ROAD_INSTALLATION(run);
    FirstProgram program;
    readFirstProgram(run, ".LCD", program);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string>& lines = program.lines;
    const std::string& original = program.original;
    // The first cut with an X word: its X one millimetre further.
    std::vector<std::string> moved = lines;
    bool movedOne = false;
    for (std::string& l : moved) {
        const std::size_t x = l.find('X');
        if (movedOne || l.rfind("G01", 0) != 0 || x == std::string::npos)
            continue;
        std::size_t end = x + 1;
        while (end < l.size() &&
               (std::isdigit(static_cast<unsigned char>(l[end])) || l[end] == '.' || l[end] == '-'))
            ++end;
        const double value = std::atof(l.substr(x + 1, end - x - 1).c_str()) + 1.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        l.replace(x + 1, end - x - 1, text);
        movedOne = true;
    }
    ASSERT_TRUE(movedOne) << original;
    // The cuts after the second rapid move up to the next one: one contour.
    std::vector<std::string> without;
    int rapids = 0;
    bool dropping = false, dropped = false;
    for (const std::string& l : lines) {
        if (l.rfind("G00", 0) == 0) {
            ++rapids;
            dropping = rapids == 2;
        } else if (dropping && l.rfind("G0", 0) == 0) {
            dropped = true;
            continue;
        } else if (dropping && l.rfind("M", 0) == 0) {
            dropping = false;
        }
        without.push_back(l);
    }
    ASSERT_TRUE(dropped) << original;
    std::vector<std::string> slower = lines;
    const auto e3 = std::find_if(slower.begin(), slower.end(),
                                 [](const std::string& l) { return l.rfind("E3", 0) == 0; });
    ASSERT_NE(e3, slower.end()) << original;
    e3->replace(0, 2, "E1");

    const struct {
        const char* what;
        std::string text;
    } cases[] = {{"a cut moved by 1 mm", joinedLines(moved)},
                 {"a contour left out", joinedLines(without)},
                 {"the first E3 made E1", joinedLines(slower)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNamed(run, program, c.text, {" at (", "part program line"});
    }
}

// A combination program spoiled after the run where nothing cuts or punches differently: the
// sheet sent by G70 where no part goes in the laser head's section before a rapid move, the clamps
// moved by G25 between two punched hits, and the E3 written for a hole D3 and the pattern of holes
// after it made E1. ncvalidate names each and ends with 1.
TEST(LaserRoads, ASpoiledCombinationProgramIsNamedWhereNoCutOrHitMoves) {
    RoadRun& run = combinationRun();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    OPEN_ROAD_INSTALLATION(run);
    FirstProgram program;
    readFirstProgram(run, ".GCD", program);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string>& lines = program.lines;
    const std::string& original = program.original;
    const auto laser = std::find(lines.begin(), lines.end(), "M100");
    ASSERT_NE(laser, lines.end()) << original;
    // Before the first rapid move that follows a cut in the laser head's section.
    auto rapid = laser;
    while (rapid != lines.end() &&
           !(rapid->rfind("G00X", 0) == 0 && std::prev(rapid)->rfind("G01", 0) == 0))
        ++rapid;
    ASSERT_NE(rapid, lines.end()) << original;
    // Between the first two hits of one tool.
    auto hit = lines.begin();
    while (hit != laser && !(hit->rfind("X", 0) == 0 && std::prev(hit)->rfind("X", 0) == 0))
        ++hit;
    ASSERT_NE(hit, laser) << original;
    const auto e3 = std::find(lines.begin(), lines.end(), "E3");
    ASSERT_NE(e3, lines.end()) << original;
    ASSERT_TRUE(std::next(e3, 2) < lines.end() && *std::next(e3, 2) == "G112I3.") << original;
    auto with = [&](std::vector<std::string>::const_iterator at, const std::string& line,
                    bool instead) {
        std::vector<std::string> spoiled(lines.cbegin(), at);
        spoiled.push_back(line);
        spoiled.insert(spoiled.end(), instead ? std::next(at) : at, lines.cend());
        return joinedLines(spoiled);
    };
    const struct {
        const char* what;
        std::string text;
        const char* fault;
    } cases[] = {
        {"a G70 where no part goes", with(rapid, "G70X1900.Y950.", false),
         "G70 to (1900.000, 950.000) (program line"},
        {"a G25 between two hits", with(hit, "G25X-35.", false), "G25 X-35.000 at ("},
        {"the E3 of a hole and its pattern made E1", with(e3, "E1", true),
         "is cut under E1 where the machine's table gives its size 3.000 in row 0 the "
         "condition E3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNamed(run, program, c.text, {c.fault});
    }
}

// Drops an item from every line of a pattern in a source file; false when none was dropped.
bool dropItem(std::string& bytes, int pattern, int item) {
    NsSourceHead head{};
    if (bytes.size() < sizeof head)
        return false;
    std::memcpy(&head, bytes.data(), sizeof head);
    std::size_t lines = 0;
    for (const std::uint16_t n : head.line_count)
        lines += n;
    bool dropped = false;
    std::size_t at = sizeof head;
    for (std::size_t n = 0; n < lines && at < bytes.size(); ++n) {
        auto length = static_cast<unsigned char>(bytes[at]);
        std::int16_t code = 0;
        std::memcpy(&code, bytes.data() + at + 2, 2);
        for (std::size_t i = at + 4; code == pattern && i + 6 <= at + length; i += 6) {
            std::int16_t c = 0;
            std::memcpy(&c, bytes.data() + i, 2);
            if (c != item)
                continue;
            bytes.erase(i, 6);
            length = static_cast<unsigned char>(length - 6);
            bytes[at] = static_cast<char>(length);
            dropped = true;
            break;
        }
        at += length;
    }
    return dropped;
}

// A loss in the punch converter's source: the vent grid of PANEL-B-CB loses its row count (item
// 18) in the part's sources after the run, and FnFinish makes the program again from them.
// ncvalidate, which asks for the hits of the part program itself as the interpreter reads it,
// names the holes the program no longer punches.
TEST(LaserRoads, AHitLostInThePunchConvertersSourceIsAFault) {
    RoadRun run = runRoad("JOB3.mrp");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    OPEN_ROAD_INSTALLATION(run);
    ASSERT_EQ(NsReadConfiguration(), 1);
    std::string temp;
    NsMakeTempPath("", temp);
    int damaged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run.inst->host(temp))) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 9 || name.rfind("~N", 0) != 0 || (name[6] != 'P' && name[6] != 'C'))
            continue;
        std::string bytes = run.inst->readFile(temp + name);
        if (dropItem(bytes, 31, 18)) {
            run.inst->writeFile(temp + name, bytes);
            ++damaged;
        }
    }
    NsResetLibraryState();
    ASSERT_GT(damaged, 0);
    const testsupport::RunResult finish = runTool(*run.inst, "FnFinish");
    ASSERT_EQ(finish.exitCode, 1) << finish.out << finish.err;
    const testsupport::RunResult nc = runTool(*run.inst, "ncvalidate");
    ASSERT_TRUE(nc.clean()) << nc.err << nc.sanitizerLog;
    EXPECT_EQ(nc.exitCode, 1) << nc.out << nc.err;
    EXPECT_NE(nc.err.find("missing hit at"), std::string::npos) << nc.err;
    EXPECT_NE(nc.err.find("PANEL-B-CB"), std::string::npos) << nc.err;
}

// The picture of the first laser program, kept under the build's screenshots; the interpreter's
// reading of it closes every contour, as many as the copies on the sheet bring (each part
// program's contours times its copies).
TEST(LaserRoads, ThePictureOfALaserProgramShowsEveryCopysContourClosed) {
    RoadRun& run = laserRun();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    OPEN_ROAD_INSTALLATION(run);
    const std::vector<RoadPattern> patterns = markedPatterns(*run.inst);
    ASSERT_FALSE(patterns.empty());
    const RoadPattern& first = patterns.front();
    std::filesystem::create_directories(NST_SCREENSHOT_DIR);
    const std::string png = std::string(NST_SCREENSHOT_DIR) + "/laser-sample-pattern.png";
    const testsupport::RunResult picture =
        runTool(*run.inst, "ncshape-picture", {first.base + ".LCD", png, "1600"});
    ASSERT_TRUE(picture.clean()) << picture.err << picture.sanitizerLog;
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    EXPECT_TRUE(std::filesystem::exists(png));

    ASSERT_EQ(NsReadConfiguration(), 1);
    std::vector<ncvalidate::Cut> cuts;
    std::string error;
    ASSERT_TRUE(ncvalidate::ProgramCuts(first.base + ".LCD", cuts, error)) << error;
    const Contours sheet = contoursOf(cuts);
    EXPECT_EQ(sheet.open, 0);

    // The copies of each part on the pattern and the contours of its program.
    std::vector<NsTmpRecord> parts(kNsMaxTmpRecords);
    int count = 0;
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, parts.data(), 1), 1);
    FILE* f = nullptr;
    int quantities = 0;
    ASSERT_EQ(NsOpen_r_NSTQNTY(f, quantities), 1);
    int expected = 0;
    for (int i = 0; i < quantities; ++i) {
        NsQntyRecord q{};
        ASSERT_EQ(NsRead_NSTQNTY(q, f), 1);
        if (q.pattern != first.number || q.part < 1 || q.part > count)
            continue;
        // A turned twin is the same program.
        const NsTmpRecord& part =
            parts[static_cast<std::size_t>(q.part > half ? q.part - 1 - half : q.part - 1)];
        std::string program;
        NsMakeInpPath(nsfield::str(part.program_name), program);
        std::vector<ncvalidate::Cut> own;
        ASSERT_TRUE(ncvalidate::ProgramCuts(program + ".LCD", own, error)) << error;
        const Contours contours = contoursOf(own);
        EXPECT_EQ(contours.open, 0) << program;
        expected += contours.closed * q.per_sheet;
    }
    NsClose_NSTQNTY(f);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(sheet.closed, expected);
    NsResetLibraryState();
}

} // namespace

#undef OPEN_ROAD_INSTALLATION
