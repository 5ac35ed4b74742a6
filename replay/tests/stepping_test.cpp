// The G-code panel's core: the stepping engine (a fake timer), the hits and error lines, the list
// click rule, the tool display's scan, the text rules of find and replace, the tool change.
#include "replay/edit/findreplace.h"
#include "replay/panel/stepping.h"
#include "replay/panel/toolchange.h"
#include "replay/panel/tooldisplay.h"
#include "replay/tests/replayfixture.h"

#include "outside/kwbtoolchange/kwbtoolchange.h"

#include <cstring>

using replaytest::kInp;

namespace {

// The view's timer 1 as the engine sets it.
struct FakeTimer : StepTimer {
    // Keeps the last interval and counts the starts, so a test can tell a timer that was started
    // again from one that was left alone. Nothing fires by itself: the tests call StepTick where
    // the real timer would.
    void Start(int ms) override {
        running = true;
        interval = ms;
        ++starts;
    }
    void Stop() override { running = false; }
    bool running = false;
    int interval = 0, starts = 0;
};

// The panel functions work on the one shared ReplayState. Tests that only move between lines set
// lineCount and the line by hand; those that need hits or tools run simulate() first.
class SteppingTest : public replaytest::ReplayTest {
  protected:
    // The order matters: the work folders must exist before the program is prepared and copied,
    // and the simulation runs on that copy. A failed preparation gives -1, which keeps it apart
    // from the simulation's own results.
    int simulate(const std::string& base) {
        command({base, "0", "0"});
        MakeSimWorkFolders();
        if (Prepare(base) != 1 || PrepareSimWorkCopy() != 1)
            return -1;
        return RunSimulation();
    }
    // Returns a reference, so a test that assigns through it moves the very line the engine goes
    // on from.
    static SteppingState& step() { return ReplayState().step; }
};

TEST(SteppingSpeed, SliderAndCodeFollowTheTable) {
    // A code is also the timer's interval in milliseconds. From 200 on the interval can hardly
    // shrink, so the speed grows by extra lines in each tick: position 7 has code 202 with 9 extra
    // lines, which makes 10 lines a tick.
    const int codes[] = {1000, 800, 600, 400, 200, 201, 202, 203, 204};
    const int extra[] = {0, 0, 0, 0, 0, 4, 9, 49, 99};
    for (int pos = 1; pos <= 9; ++pos) {
        EXPECT_EQ(SpeedCodeOfSlider(pos), codes[pos - 1]);
        EXPECT_EQ(SliderOfSpeedCode(codes[pos - 1]), pos);
        EXPECT_EQ(ExtraLinesOfSpeedCode(codes[pos - 1]), extra[pos - 1]);
    }
    // Codes between the table's: by the opening's thresholds.
    EXPECT_EQ(SliderOfSpeedCode(1200), 1);
    EXPECT_EQ(SliderOfSpeedCode(700), 3);
    // 300 lies between the codes of positions 4 and 5, yet it lands on 9 and not on a neighbour.
    EXPECT_EQ(SliderOfSpeedCode(300), 9);
}

// Runs ticks from a line until the run stops: the lines each tick leaves.
TEST_F(SteppingTest, RunsStepByTheSpeedAndStopAtTheEnds) {
    struct Case {
        int code, direction, from, count;
        std::vector<int> lines;
    };
    // Direction 1 runs forward and 0 backward. With code 202 a tick moves 10 lines: 3 becomes 13,
    // and 23 is cut to the last line, 20, which ends the run in the same tick. A run that lands
    // exactly on the end, as 18, 19, 20 does, needs one more tick to stop and so shows 20 twice.
    // Backward with code 201 a tick moves 5: 7, 2, then 1.
    const Case cases[] = {
        {202, 1, 3, 20, {13, 20}},
        {800, 0, 2, 20, {1, 1}},
        {203, 1, 30, 60, {60}},
        {201, 0, 7, 20, {2, 1}},
        {1000, 1, 18, 20, {19, 20, 20}}, // the tick that finds the last line stops
    };
    for (const Case& c : cases) {
        FakeTimer timer;
        ReplayState().sim.lineCount = c.count;
        ReplayState().settings.speed = c.code;
        step().line = c.from;
        StartRun(timer, c.direction);
        EXPECT_EQ(timer.interval, c.code);
        std::vector<int> seen;
        // The limit of ten ticks makes a run that never stops fail the comparison instead of
        // hanging the test.
        while (step().runTimer && seen.size() < 10) {
            StepTick(timer);
            seen.push_back(step().line);
        }
        EXPECT_EQ(seen, c.lines) << "code " << c.code << " from " << c.from;
        EXPECT_FALSE(timer.running);
        EXPECT_EQ(step().runTimer, 0);
    }
}

TEST_F(SteppingTest, TheSliderRestartsARunningTimerOnly) {
    FakeTimer timer;
    ReplayState().sim.lineCount = 20;
    ReplayState().settings.speed = 600;
    step().line = 1;
    StartRun(timer, 1);
    // Position 7 is code 202 in the speed table. The second start shows that the running timer
    // took the new interval at once and did not wait for the next run.
    SpeedSliderReleased(timer, 7);
    EXPECT_EQ(ReplayState().settings.speed, 202);
    EXPECT_EQ(timer.interval, 202);
    EXPECT_EQ(timer.starts, 2);

    // StopRun tells whether there was a run to stop, so the second call, with the timer already
    // off, returns false.
    EXPECT_TRUE(StopRun(timer));
    SpeedSliderReleased(timer, 2);
    EXPECT_EQ(ReplayState().settings.speed, 800);
    EXPECT_EQ(timer.starts, 2) << "without a run only the code changes";
    EXPECT_FALSE(StopRun(timer));
}

TEST_F(SteppingTest, ErrorLinesAreFoundBothWays) {
    FakeTimer timer;
    SimulationState& s = ReplayState().sim;
    s.lineCount = 20;
    s.shownErrors.resize(2);
    s.shownErrors[0].line = 5;
    s.shownErrors[1].line = 9;
    struct Case {
        int from, delta, line;
    };
    // A delta of 1 goes up the list to the smaller line numbers, and -1 and 0 go down: from 7 they
    // give 5, 9 and 9. The line one stands on does not count, so from 9 downward nothing is found.
    for (const Case& c : {Case{7, 1, 5}, Case{7, -1, 9}, Case{7, 0, 9}, Case{3, 1, 0},
                          Case{9, -1, 0}}) {
        step().line = c.from;
        EXPECT_EQ(StepToError(timer, c.delta), c.line) << c.from << " " << c.delta;
        // A result of 0 means no error in that direction, and the current line must then stay.
        EXPECT_EQ(step().line, c.line ? c.line : c.from);
    }
    s.shownErrors.resize(1);
    step().line = 12;
    EXPECT_EQ(StepToError(timer, -1), 5) << "one error: its line either way";
}

// PLATE-A's line 12 "G28 I20. J0. K6" has six hits: Spin3 shows them one by one.
TEST_F(SteppingTest, HitStepsWalkTheSixHitsOfTheLineOfHits) {
    ASSERT_EQ(simulate(std::string(kInp) + "PLATE-A"), 1);
    EXPECT_EQ(HitsOfLine(12), 6);
    EXPECT_EQ(HitsOfLine(11), 0) << "a single hit counts as none";

    step().line = 11;
    EXPECT_EQ(StepHit(-1), StepAction::Draw);
    EXPECT_EQ(step().line, 12);
    for (int h = 0; h < 6; ++h) {
        EXPECT_EQ(step().line, 12);
        EXPECT_EQ(step().hitIndex, h);
        EXPECT_EQ(step().hitCount, 6);
        const StepAction a = StepHit(-1);
        EXPECT_EQ(a, h < 5 ? StepAction::Repaint : StepAction::Draw);
    }
    EXPECT_EQ(step().line, 13);

    step().hitCount = step().hitIndex = 0;
    EXPECT_EQ(StepHit(1), StepAction::Draw);
    EXPECT_EQ(step().line, 12);
    EXPECT_EQ(step().hitIndex, 5);
    EXPECT_EQ(StepHit(1), StepAction::Repaint);
    EXPECT_EQ(step().hitIndex, 4);
}

TEST_F(SteppingTest, AClickAfterTheProgramEndLeavesThePicture) {
    ReplayState().sim.lineCount = 3;
    const std::vector<std::string> items = {"0001:  G92 X1. Y1.", "0002:  X1. Y1. T1",
                                            "0003:  X2.", "0004:  G50", "0005:  (TAIL)",
                                            "0006:  X3."};
    step().line = 2;
    EXPECT_TRUE(SelectListLine(1, items));
    EXPECT_EQ(step().line, 2);
    EXPECT_TRUE(sink->texts().empty());

    EXPECT_TRUE(SelectListLine(3, items)) << "on the end line: beyond the simulated lines";
    EXPECT_EQ(step().line, 3);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"G-code emulate is not continued "});

    sink->clear();
    step().line = 2;
    // Item 5 lies behind the end line. The click is refused with false and without a message, and
    // the line set just before must still be 2.
    EXPECT_FALSE(SelectListLine(5, items));
    EXPECT_EQ(step().line, 2) << "the line stays where it was";
    EXPECT_TRUE(sink->texts().empty());
}

// The first G word of a line decides, wherever it stands: words without a G before it do not
// matter, but an earlier G word such as G90 hides a later G50. M100 resets the tool in the display
// scan, yet it does not end the program.
TEST(SteppingProgramEnd, PercentG10AndG50EndTheProgram) {
    EXPECT_TRUE(IsProgramEndLine("%"));
    EXPECT_TRUE(IsProgramEndLine("G50"));
    EXPECT_TRUE(IsProgramEndLine("G10 P1"));
    EXPECT_TRUE(IsProgramEndLine("X10. G50")) << "G50 is the line's first G word";
    EXPECT_FALSE(IsProgramEndLine("G90 X1. G50")) << "only the first G word counts";
    EXPECT_FALSE(IsProgramEndLine("M100"));
}

// ---- tool display ----

TEST_F(SteppingTest, ToolDisplayOfThePlateFollowsTheToolTable) {
    ASSERT_EQ(simulate(std::string(kInp) + "PLATE-A"), 1);
    EXPECT_EQ(ShowToolOfLine(10), 103);
    EXPECT_EQ(ToolDisplay().text, "T103 RO 5.000 ");
    EXPECT_EQ(ToolDisplay().toolCode, "103");
    EXPECT_EQ(ReplayState().step.motionKind, 1);
    EXPECT_EQ(ShowToolOfLine(11), 103);
    EXPECT_EQ(ReplayState().step.motionKind, 28);
    EXPECT_EQ(ShowToolOfLine(12), 103) << "a comment line keeps the tool";
    EXPECT_EQ(ShowToolOfLine(17), 211);
    EXPECT_EQ(ToolDisplay().text, "T211 RE 30.000 x 5.000  90.000 ");
    EXPECT_EQ(ReplayState().step.motionKind, 66);
    // Index 21 is the last of the sample's 22 lines. At the end of the program the tool is dropped
    // and the text of the line shown before must go with it.
    EXPECT_EQ(ShowToolOfLine(21), 0) << "G50 ends the program";
    EXPECT_EQ(ToolDisplay().text, "");
    EXPECT_EQ(ShowToolOfLine(0), 0);

    double angle = 0, sx = 0, sy = 0;
    // The display text gives the angle in degrees, but this function returns radians: 90 degrees
    // become 1.5707963. A station missing from the table gives false, as 999 does below.
    ASSERT_TRUE(GetToolGeometry(211, angle, sx, sy));
    EXPECT_NEAR(angle, 1.5707963267948966, 1e-12);
    EXPECT_DOUBLE_EQ(sx, 30.0);
    EXPECT_DOUBLE_EQ(sy, 5.0);
    ASSERT_TRUE(GetToolGeometry(103, angle, sx, sy));
    EXPECT_DOUBLE_EQ(sy, sx) << "a round tool's Y size is its first size";
    EXPECT_FALSE(GetToolGeometry(999, angle, sx, sy));
}

// Comments, M100, seven-digit codes, the auto-index mark the head file's reading sets, and C.
TEST_F(SteppingTest, ToolScanReadsCommentsResetsAndSevenDigitCodes) {
    const std::string base = std::string(kInp) + "AIPART";
    writeGmt(base + ".GMT", "unit METR\nmachine_name M1\nmodel TP3015\nversion 2.50\n"
                            "machine_unit METR\nauto_index 305 0\n"
                            "tool 305 C RO 10\ntool 106 A SQ 8\ntool 120 B RE 20 4\n");
    // The lines are addressed from 0, so item 4 is "X5. Y5. T106 (HOLE)". The T106 of item 2
    // stands inside a comment block that spans several lines and must not count, nor may the T999
    // in the comment of item 8.
    write(base + ".GCD", "G92 X100. Y100.\n"
                         "(BLOCK\n"
                         "X1. Y1. T106\n"
                         ")\n"
                         "X5. Y5. T106 (HOLE)\n"
                         "X6. Y6. T305 C45.\n"
                         "M100\n"
                         "X7. Y7.\n"
                         "X8. Y8. T1060200 (T999)\n"
                         "G66 I10. J0. P20. Q4. K3 T120\n");
    // Tool 305's mark byte 0: the head file's reading marks it as the auto-index tool.
    NsGmtFile file;
    // The head file is read, changed and written back, because the byte has to be 0 in the file
    // itself. If the display still shows "(AI)", the mark came from the reading, which compares
    // with the auto-index station 305.
    ASSERT_EQ(NsReadGmtWhole(base + ".GMT", file), NsGmtPart::None);
    file.tools[0].auto_index = 0;
    ASSERT_EQ(NsWriteGmtWhole(base + ".GMT", file), 1);
    // Asking for the kind also reads the head file into the state that SimProgramHead() returns,
    // so this call has to come before the tool table is used.
    ASSERT_GE(SimulatorKind(base, false), 1);
    const ProgramHeadFile& head = SimProgramHead();
    ASSERT_TRUE(head.read);
    const std::string work = base + ".GCD";
    ToolDisplayState state;
    struct Case {
        int item, tool;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, ""},                  // inside the comment block
        {4, 106, "T106 SQ 8.000 "},  // "(HOLE)" is one comment of a code line
        {5, 305, "T305 RO 10.000  (AI)"},
        {6, 0, ""},                  // M100 resets the tool
        {7, 0, ""},
    };
    for (const Case& c : cases) {
        // The same state object goes through all the cases, so a text or tool left over from the
        // line before would show up as a failure.
        EXPECT_EQ(ScanToolOfLine(work, c.item, head.tools.data(), kNsToolTableSize, 1, state),
                  c.tool)
            << c.item;
        EXPECT_EQ(state.text, c.text) << c.item;
    }
    // Item 5 is scanned again, since the cases after it have overwritten the state. The angle of
    // 45 comes from the word C45.
    ScanToolOfLine(work, 5, head.tools.data(), kNsToolTableSize, 1, state);
    EXPECT_TRUE(state.autoIndex);
    EXPECT_EQ(state.autoIndexAngle, 45);

    // A seven-digit code: station 106, second half 020 matched against the storage number.
    _tools table[kNsToolTableSize]{};
    // Works on a copy, because the head's table is shared state and the storage number set below
    // should not reach it.
    std::memcpy(table, head.tools.data(), sizeof table);
    for (_tools& t : table)
        if (t.tool_no == 106)
            t.extra = 20;
    // T1060200 splits into 106, 020 and a last 0. 020 is 20, the storage number just given to tool
    // 106, so that tool's shape and size are shown, while the result and the text keep the full
    // seven digits.
    EXPECT_EQ(ScanToolOfLine(work, 8, table, kNsToolTableSize, 1, state), 1060200);
    EXPECT_EQ(state.text, "T1060200 SQ 8.000 ");
    EXPECT_EQ(state.toolCode, "1060200");

    // A G66 line with a K word is a pattern line.
    EXPECT_EQ(ScanToolOfLine(work, 9, head.tools.data(), kNsToolTableSize, 1, state), 120);
    EXPECT_EQ(state.text, "T120 RE 20.000 x 4.000 ");
    EXPECT_TRUE(state.patternLine);
    // Laser kinds show no tool.
    EXPECT_EQ(ScanToolOfLine(work, 9, head.tools.data(), kNsToolTableSize, 4, state), 0);
    EXPECT_EQ(state.text, "");

    sink->clear();
    // A work copy that cannot be opened gives no tool and reports it, where the other cases stay
    // silent. The sink is emptied first so that just this message is compared.
    EXPECT_EQ(ScanToolOfLine(base + ".NONE", 3, table, kNsToolTableSize, 1, state), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"Open Error"});
}

// The line states made once per simulation show at every line what the scan from the first line
// shows; the next simulation's states follow the changed work copy.
TEST_F(SteppingTest, ToolLineStatesShowWhatTheScanShowsAtEveryLine) {
    const std::string base = std::string(kInp) + "STATES";
    writeGmt(base + ".GMT", "unit METR\nmachine_name M1\nmodel TP3015\nversion 2.50\n"
                            "machine_unit METR\nauto_index 305 0\n"
                            "tool 305 C RO 10\ntool 106 A SQ 8\ntool 120 B RE 20 4\n");
    // The lines bring together what changes the state from one line to the next: both kinds of
    // comment, G90 and G91, the G93 origin, a tool change, the M100 reset, a seven-digit code,
    // patterns with and without K, and a line behind the program end.
    const std::string program = "G92 X100. Y100.\n"
                                "(BLOCK\n"
                                "X1. Y1. T106\n"
                                ")\n"
                                "G91 X5. Y5. T106 (HOLE)\n"
                                "(ONE LINE)\n"
                                "G93 X2.5 Y4. \n"
                                "X6. Y6. T305 C45.\n"
                                "G28 I5. J0. K4\n"
                                "M100\n"
                                "G90 X7. Y7.\n"
                                "X8. Y8. T1060200 (T999)\n"
                                "G66 I10. J0. P20. Q4. K3 T120\n"
                                "G66 I10. J90. P20. Q4.\n"
                                "G50\n"
                                "X9. Y9. T106\n";
    write(base + ".GCD", program);
    ASSERT_GE(SimulatorKind(base, false), 1);
    const ProgramHeadFile& head = SimProgramHead();
    ASSERT_TRUE(head.read);
    const std::string work = base + ".GCD";
    // The program has 16 lines, items 0 to 15, so the loop also asks for one item before the first
    // and three after the last. Both ways must agree there too.
    for (int item = -1; item <= 18; ++item) {
        SCOPED_TRACE(item);
        // Each way gets its own new state, so a field that one of them forgets to set cannot be
        // hidden by the other's value.
        ToolDisplayState scanned, stated;
        const int tool =
            ScanToolOfLine(work, item, head.tools.data(), kNsToolTableSize, 1, scanned);
        // The second argument, 7, is the number of the simulation. It stays the same through the
        // loop, so the states made at the first call serve all items.
        EXPECT_EQ(ToolOfLineFromStates(work, 7, item, head.tools.data(), kNsToolTableSize, 1,
                                       stated),
                  tool);
        EXPECT_EQ(stated.tool, scanned.tool);
        EXPECT_EQ(stated.text, scanned.text);
        EXPECT_EQ(stated.toolCode, scanned.toolCode);
        EXPECT_EQ(stated.autoIndexAngle, scanned.autoIndexAngle);
        EXPECT_EQ(stated.autoIndex, scanned.autoIndex);
        EXPECT_EQ(stated.motionKind, scanned.motionKind);
        EXPECT_EQ(stated.patternLine, scanned.patternLine);
        EXPECT_EQ(stated.absolute, scanned.absolute);
        EXPECT_EQ(stated.originX, scanned.originX);
        EXPECT_EQ(stated.originY, scanned.originY);
    }

    // The copy changed: the next simulation's states are read from it.
    write(work, "X1. Y1. T120\n");
    ToolDisplayState state;
    // The number 8 marks a new simulation and makes the states be read again. The ones kept under
    // 7 belong to the old text, where item 0 had no tool; the new copy's single line names T120.
    EXPECT_EQ(ToolOfLineFromStates(work, 8, 0, head.tools.data(), kNsToolTableSize, 1, state),
              120);
    EXPECT_EQ(ToolOfLineFromStates(work, 8, 5, head.tools.data(), kNsToolTableSize, 4, state), 0)
        << "laser kinds show no tool";
}

// ---- find and replace ----

TEST(FindReplaceText, EveryOccurrenceOnceWithoutLooping) {
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        const char* result;
        int count;
    };
    // In the first case the new text contains the old one, so the search must go on behind the
    // inserted text, or G90 would be found again without end. An empty search text matches nothing
    // and leaves the line as it is.
    const Case cases[] = {
        {"G9 X1. G9", "G9", "G90", "G90 X1. G90", 2},
        {"T106T106", "T106", "T107", "T107T107", 2},
        {"X1.", "Y", "Z", "X1.", 0},
        {"AAA", "A", "", "", 3},
        {"X1.", "", "Z", "X1.", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplaceEveryOccurrence(text, c.find, c.with), c.count) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
    EXPECT_TRUE(ItemMatchesForFind("0012:  X12.", "X12"));
    EXPECT_FALSE(ItemMatchesForFind("0012:  X1.", "0012")) << "Find Next skips the number";
    // Takes off the line number, the colon and the two blanks that the list puts before the
    // program text.
    EXPECT_EQ(ItemLineText("0012:  X12."), "X12.");
    // Typed text is turned into capitals, comments included.
    EXPECT_EQ(EditText("g90 (note)"), "G90 (NOTE)");
}

// ---- tool change ----

std::string int16le(int v) {
    // The low byte comes first: 305 is 0x0131 and becomes 31 01.
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xFF);
    s[1] = static_cast<char>((v >> 8) & 0xFF);
    return s;
}

// Builds the content of a .TUR file from 16-bit numbers: the entry count and the two auto-index
// stations, then a station and its flags for each entry. Three entries make 6 + 3 * 4 = 18 bytes.
std::string turBytes(int auto1, int auto2, const std::vector<std::pair<int, int>>& entries) {
    std::string b = int16le(static_cast<int>(entries.size())) + int16le(auto1) + int16le(auto2);
    for (auto [s, f] : entries)
        b += int16le(s) + int16le(f);
    return b;
}

// The tool change calls its dialog through a function set for the whole process. The tests put
// their own in place of it, and TearDown takes it out again so that no later test meets it.
class ToolChangeTest : public SteppingTest {
  protected:
    void SetUp() override {
        SteppingTest::SetUp();
        NsLoadFilePaths(); // the KTV9R folder of PARAM
    }
    void TearDown() override {
        SetKWBToolChangeSource(nullptr);
        SteppingTest::TearDown();
    }
    std::string param(const std::string& name) const { return "C:\\KTV9R\\PARAM\\" + name; }
};

TEST_F(ToolChangeTest, TurEntriesBecomeStationRecords) {
    // 2305 splits into the digit 2 and station 305. In the flags 0x0283 the high byte 02 is the
    // station field, and the low byte 83 holds bit 7 for auto-index and 03 for the key. Station
    // 220 has bit 7 clear, but it is named as the second auto-index station in the header and so
    // gets its 'A' from there.
    write(param("TT01.TUR"), turBytes(5, 220, {{2305, 0x0283}, {1204, 0x0001}, {220, 0x0102}}));
    _tools st[kNsToolTableSize]{};
    ASSERT_EQ(ReadTurFile("TT01", st), 1);
    EXPECT_EQ(st[0].tool_no, 305);
    EXPECT_EQ(st[0].station_code_digit, 2);
    EXPECT_EQ(st[0].key, 0x03);
    EXPECT_EQ(st[0].station, 0x02);
    EXPECT_EQ(st[0].auto_index, 'A') << "bit 7 of the flags";
    // The list of stations knows no tools, so the shape is left as two blanks. That is how a
    // station without a tool is recognised later.
    EXPECT_EQ(std::string(st[0].shape, 2), "  ");
    EXPECT_EQ(st[1].tool_no, 204);
    EXPECT_EQ(st[1].station_code_digit, 1);
    EXPECT_EQ(st[1].auto_index, ' ');
    EXPECT_EQ(st[2].tool_no, 220);
    EXPECT_EQ(st[2].station_code_digit, 0);
    EXPECT_EQ(st[2].auto_index, 'A') << "the second auto-index station";
    // The records behind the last entry keep station number 0, which ends the list.
    EXPECT_EQ(st[3].tool_no, 0);
    EXPECT_TRUE(sink->texts().empty());
}

TEST_F(ToolChangeTest, BrokenAndOverlongListsAreHandled) {
    _tools st[kNsToolTableSize]{};
    EXPECT_EQ(ReadTurFile("NONE", st), 0);
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records()[0].message.text,
              "Failed to open TUR file for reading.\n" + param("NONE.TUR"));

    sink->clear();
    // One entry needs 6 + 4 = 10 bytes. Cut to 8, the file opens and its header is complete, but
    // the flags of the entry are missing, so the message is the one for reading and not the one
    // for opening.
    write(param("SHORT.TUR"), turBytes(0, 0, {{101, 0}}).substr(0, 8));
    EXPECT_EQ(ReadTurFile("SHORT", st), 0);
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records()[0].message.text, "Failed to read TUR file.\n" + param("SHORT.TUR"));

    // 120 entries: the first 99 fill the array, nothing beyond it is touched.
    sink->clear();
    std::vector<std::pair<int, int>> many;
    for (int i = 1; i <= 120; ++i)
        many.push_back({i, 0});
    write(param("MANY.TUR"), turBytes(0, 0, many));
    // The array has one record more than the table. Its number 777 stands just behind the last
    // valid place and would change if a 100th entry were written.
    _tools guarded[kNsToolTableSize + 1]{};
    guarded[kNsToolTableSize].tool_no = 777;
    ASSERT_EQ(ReadTurFile("MANY", guarded), 1);
    EXPECT_EQ(guarded[98].tool_no, 99);
    EXPECT_EQ(guarded[kNsToolTableSize].tool_no, 777);
    EXPECT_TRUE(sink->texts().empty());
    // The entries that were left out are not reported on the screen, only noted in the run log
    // with the file's name.
    EXPECT_NE(read("C:\\KTV9R\\FMS\\TEMP\\run.log").find("MANY.TUR"), std::string::npos);
}

TEST(ToolChangeLists, ToolsLayOverStationsAndEmptyStationsDrop) {
    _tools stations[kNsToolTableSize]{};
    // Sets up stations 101 to 104 with blank shapes, in the form the .TUR reading gives them.
    for (int i = 0; i < 4; ++i) {
        stations[i].tool_no = static_cast<std::int16_t>(101 + i);
        stations[i].shape[0] = stations[i].shape[1] = ' ';
    }
    _tools tools[3]{};
    tools[0].tool_no = 103;
    std::memcpy(tools[0].shape, "RO", 2);
    tools[1].tool_no = 150; // no such station
    std::memcpy(tools[1].shape, "SQ", 2);
    LayToolsOverStations(tools, 3, stations);
    EXPECT_EQ(std::string(stations[2].shape, 2), "RO");
    _tools out[kNsToolTableSize]{};
    // Only station 103 received a tool. The other three are still blank and drop out, and tool 150
    // is lost because laying tools over stations never adds one.
    ASSERT_EQ(CompactStations(stations, out), 1);
    EXPECT_EQ(out[0].tool_no, 103);
}

// Stands in for a dialog in which the user mounts a round tool at station 305 and confirms. It
// changes the station array in place, which is how the choice gets back to the caller. With
// unexpected arguments it returns 0 like a cancel, and the test that expects 1 fails.
int confirmWith305(void*, int, _tools* stations, int, int, const char* file, const _machine*,
                   const char* gsp) {
    if (file != nullptr || std::string(gsp).find(".GSP") == std::string::npos)
        return 0;
    for (int k = 0; k < kNsToolTableSize; ++k)
        if (stations[k].tool_no == 305) {
            std::memcpy(stations[k].shape, "RO", 2);
            stations[k].size_x = 12000;
        }
    return 1;
}

int cancelDialog(void*, int, _tools* stations, int, int, const char*, const _machine*,
                 const char*) {
    // Changes the first station before it cancels, so the test proves that edits made in a
    // cancelled dialog are thrown away.
    stations[0].shape[0] = 'X';
    return 0;
}

TEST_F(ToolChangeTest, AConfirmedChangeRewritesOnlyTheTools) {
    const std::string base = std::string(kInp) + "TCPART";
    writeGmt(base + ".GMT", "unit METR\nmodel TP3015\nmachine_unit METR\nentries 2\ntail\n"
                            "tool 103 A RO 5\ntool 150 B SQ 8\n");
    // The machine record names the turret "TT02" (bytes 20-24).
    NsGmtFile file;
    ASSERT_EQ(NsReadGmtWhole(base + ".GMT", file), NsGmtPart::None);
    // The name field is filled up with a blank and copied without a closing zero. The blank must
    // not become part of the file name, since the list is stored as TT02.TUR.
    std::memcpy(file.machine.turret_name, "TT02 ", 5);
    ASSERT_EQ(NsWriteGmtWhole(base + ".GMT", file), 1);
    // The three stations cover the three outcomes: 103 keeps the tool it has in the head file, 305
    // gets one from the dialog, and 106 stays empty and is dropped.
    write(param("TT02.TUR"), turBytes(0, 0, {{103, 0}, {2305, 0x0283}, {106, 0}}));
    ReplayState().prepare.workBase = base;
    const std::string before = read(base + ".GMT");

    // Setting a source returns the one before it; a null pointer shows that no earlier test left
    // its own behind.
    EXPECT_EQ(SetKWBToolChangeSource(cancelDialog), nullptr);
    EXPECT_EQ(RunToolChange(nullptr), 0);
    EXPECT_EQ(read(base + ".GMT"), before) << "a cancelled dialog changes nothing";

    SetKWBToolChangeSource(confirmWith305);
    EXPECT_EQ(RunToolChange(nullptr), 1);
    EXPECT_TRUE(sink->texts().empty());
    NsGmtFile after;
    ASSERT_EQ(NsReadGmtWhole(base + ".GMT", after), NsGmtPart::None);
    ASSERT_EQ(after.tools.size(), 2u) << "tool 150 has no station; station 106 mounts no tool";
    // The tools are written in the order of the stations, not in that of the old tool list.
    EXPECT_EQ(after.tools[0].tool_no, 103);
    EXPECT_EQ(after.tools[1].tool_no, 305);
    EXPECT_EQ(static_cast<int>(after.tools[1].size_x), 12000);
    // The digit comes from the entry 2305 of the .TUR file and has to outlast the dialog and the
    // writing.
    EXPECT_EQ(after.tools[1].station_code_digit, 2);
    EXPECT_EQ(after.head.tool_count, 2);
    // The sizes must agree before the bytes are compared, because the comparison takes its length
    // from the old list and would read past the end of a shorter new one.
    ASSERT_EQ(after.entries.size(), file.entries.size());
    EXPECT_EQ(std::memcmp(after.entries.data(), file.entries.data(),
                          file.entries.size() * sizeof(NsGmtEntry)),
              0);
    EXPECT_EQ(std::memcmp(&after.tail, &file.tail, sizeof file.tail), 0);
    EXPECT_EQ(std::memcmp(&after.machine, &file.machine, sizeof file.machine), 0);
    EXPECT_EQ(read(base + ".GMT").size(), before.size() - 64 * 0) << "two tools before and after";
}

TEST_F(ToolChangeTest, AMissingTurStopsWithBothMessages) {
    const std::string base = std::string(kInp) + "TCNONE";
    writeGmt(base + ".GMT", "unit METR\nmodel TP3015\nmachine_unit METR\ntool 103 A RO 5\n");
    ReplayState().prepare.workBase = base;
    const std::string before = read(base + ".GMT");
    // The dialog would confirm if it were reached, so the result 0 can only come from the missing
    // turret list.
    SetKWBToolChangeSource(confirmWith305);
    EXPECT_EQ(RunToolChange(nullptr), 0);
    ASSERT_EQ(sink->records().size(), 2u);
    // The first message comes from ReadTurFile and the second from the tool change that called it.
    // Only the 36 characters of the sentence are compared, without the path that follows.
    EXPECT_EQ(sink->records()[0].message.text.substr(0, 36), "Failed to open TUR file for reading.");
    EXPECT_EQ(sink->records()[1].message.text, "Failed to load turret station information.");
    EXPECT_EQ(read(base + ".GMT"), before);

    sink->clear();
    // Without a head file the change ends one step earlier: no turret is looked up, so a single
    // message appears.
    ReplayState().prepare.workBase = std::string(kInp) + "NOGMT";
    EXPECT_EQ(RunToolChange(nullptr), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"Failed to read GMT file."});
}

} // namespace
