// The hit-list converter's own steps in the process: the tool assignment of a written line, the
// single hits of a pattern record, the name helpers, the NonAiToAi reader and the error texts.
#include "prestage/unfold/gcdtohits.h"
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nssource.h"
#include "datalib/nstoolasin.h"
#include "datalib/tests/fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

using datalibtest::bytesOf;

namespace {

NsToolAsinRecord asin(int tool, int newTool, int alt1, int alt2, int alt3, std::int32_t key) {
    NsToolAsinRecord r{};
    r.tool_no = static_cast<std::int16_t>(tool);
    r.new_tool = static_cast<std::int16_t>(newTool);
    r.alt_tool[0] = static_cast<std::int16_t>(alt1);
    r.alt_tool[1] = static_cast<std::int16_t>(alt2);
    r.alt_tool[2] = static_cast<std::int16_t>(alt3);
    r.angle_key = key;
    return r;
}

// A line of pattern 2 with a tool trailer: items 1, 2, 15 (angle) and 37 (tool).
struct Line {
    unsigned char bytes[64] = {};
    Line(int tool, std::int32_t angle, bool withAngle = true) {
        int at = kNsSourceLineMin;
        nssource::setPatternCode(bytes, 2);
        auto add = [&](int code, std::int32_t v) {
            const std::int16_t c = static_cast<std::int16_t>(code);
            std::memcpy(bytes + at, &c, 2);
            std::memcpy(bytes + at + 2, &v, 4);
            at += 6;
        };
        add(1, 1000);
        add(2, 2000);
        if (withAngle)
            add(15, angle);
        add(37, tool);
        bytes[0] = static_cast<unsigned char>(at);
    }
    std::int32_t item(int code) const {
        const int at = sFindSourceItem(bytes, code);
        return at < 0 ? -999999 : nssource::itemValue(bytes, at);
    }
};

class GcdToHitsAssign : public datalibtest::DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
        NsToolAsinHead head{};
        std::strcpy(head.part_path, "C:PART");
        head.count = 3;
        std::string bytes = bytesOf(head);
        bytes += bytesOf(asin(5, 0, 0, 0, 0, kNsToolAsinAnyAngle));
        bytes += bytesOf(asin(8, 14, 0, 0, 27, kNsToolAsinAnyAngle));
        bytes += bytesOf(asin(14, 16, 0, 0, 0, 90000));
        inst.writeFile(dataFile("TOOLASIN.DAT"), bytes);
        ASSERT_EQ(FnOpenToolAsin(1), 1);
        ASSERT_EQ(FnFindToolAsin("C:PART"), 1);
        GcdToHitsRun& run = GcdToHitsState();
        run = GcdToHitsRun{};
        // The start-up table: 8, 14, 16, 27 plain tools; 20 and 30 index tools (30 mounted at
        // 90 degrees).
        int i = 0;
        for (int tool : {8, 14, 16, 27, 20, 30}) {
            NsToolEntry& e = run.startTable[i++];
            e.tool_no = static_cast<std::int16_t>(tool);
            e.auto_index = tool == 20 || tool == 30;
            e.angle = tool == 30 ? 90.0f : 0.0f;
        }
    }
    void TearDown() override {
        FnCloseToolAsin();
        GcdToHitsState() = GcdToHitsRun{};
        DataLibTest::TearDown();
    }
};

TEST_F(GcdToHitsAssign, ReassignedToolByRotationIndexAndAngleKey) {
    struct Case {
        int tool;
        std::int32_t angle;
        int rotation;
        int expected;
    };
    const Case cases[] = {
        {8, 0, -1, 8},       {8, 0, 0, 14},      {8, 0, 1, 14}, {8, 0, 3, 27},
        {14, 90000, -1, 16}, {14, 45000, 0, 14}, {5, 0, 0, 5},  {27, 0, 2, 27},
    };
    for (const Case& c : cases) {
        GcdToHitsState().rotationIndex = c.rotation;
        Line line(c.tool, c.angle);
        GcdToHitsAssignTool(line.bytes);
        EXPECT_EQ(line.item(37), c.expected)
            << "tool " << c.tool << " angle " << c.angle << " rotation " << c.rotation;
        // None of these tools is an index tool: the line loses its angle.
        EXPECT_EQ(line.item(15), 0);
    }
}

TEST_F(GcdToHitsAssign, IndexToolAngleFromToolFileMountingAndNonAiToAi) {
    GcdToHitsRun& run = GcdToHitsState();
    run.nonAiToAi = {{20, 30000}, {20, 99000}, {30, 5000}};
    struct Case {
        int tool;
        std::int32_t lineAngle;
        int rotation;
        bool inGmt;
        std::int32_t gmtAngle;
        char gmtIndex;
        std::int32_t expected;
    };
    const Case cases[] = {
        // Not in the tool file: the line angle, the first pair's offset, a quarter per index.
        {20, 0, 2, false, 0, 0, 30000 + 180000},
        {20, 45000, -1, false, 0, 0, 45000 + 30000},
        // In the tool file: its angle, plus the line angle for an index record.
        {20, 10000, 0, true, 5000, 'A', 5000 + 10000 + 30000},
        {20, 10000, 0, true, 5000, ' ', 5000 + 30000},
        // Mounted at 90 degrees: the mounting angle is taken off.
        {30, 0, 1, false, 0, 0, -90000 + 5000 + 90000},
    };
    for (const Case& c : cases) {
        run.rotationIndex = c.rotation;
        run.gmtToolCount = 0;
        if (c.inGmt) {
            run.gmtTools[0] = _tools{};
            run.gmtTools[0].tool_no = static_cast<std::int16_t>(c.tool);
            run.gmtTools[0].angle = c.gmtAngle;
            run.gmtTools[0].auto_index = c.gmtIndex;
            run.gmtToolCount = 1;
        }
        Line line(c.tool, c.lineAngle);
        GcdToHitsAssignTool(line.bytes);
        EXPECT_EQ(line.item(37), c.tool);
        EXPECT_EQ(line.item(15), c.expected) << "tool " << c.tool << " rotation " << c.rotation;
    }
    // A line without item 15 gets none.
    Line bare(20, 0, false);
    GcdToHitsAssignTool(bare.bytes);
    EXPECT_EQ(bare.item(15), -999999);
    EXPECT_EQ(bare.item(37), 20);
}

// ---- MakeSingleHits
// -------------------------------------------------------------------------------

// What each built line saw: the record's kind and whether M12 mode was on.
std::vector<std::pair<int, bool>>& builtLines() {
    static std::vector<std::pair<int, bool>> lines;
    return lines;
}
void recordingBuilder() {
    builtLines().emplace_back(Unfold().record.kind, Unfold().m12);
    UnfoldStartLine(2);
    UnfoldFinishLine();
}

class SingleHits : public datalibtest::DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
        UnfoldUseBuild(UnfoldHitListBuild());
        UnfoldResetAll();
        UnfoldHitList() = UnfoldHitListState{};
        // A machine with a largest nibbling pitch (8 mm): without one the controller refuses
        // every nibbling under M12, which the patterns here are wrapped in.
        Unfold().setup.maxPitch = 8000;
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        Unfold().source = file_;
        Unfold().tool = 1;
        Unfold().buildLine = recordingBuilder;
        builtLines().clear();
    }
    void TearDown() override {
        Unfold().source = nullptr;
        std::fclose(file_);
        UnfoldResetAll();
        UnfoldUseBuild(UnfoldPunchBuild());
        DataLibTest::TearDown();
    }
    static UnfoldRecord record(int kind, std::int32_t x, std::int32_t y, int cState,
                               std::int32_t angle, std::vector<std::int32_t> p) {
        UnfoldRecord r;
        r.kind = static_cast<std::int16_t>(kind);
        r.x = x;
        r.y = y;
        r.cState = static_cast<std::int16_t>(cState);
        r.angle = angle;
        for (std::size_t i = 0; i < p.size() && i < 14; ++i)
            r.p[i + 1] = p[i];
        return r;
    }
    static std::int32_t real(double v, int half) {
        std::int32_t slots[2];
        std::memcpy(slots, &v, sizeof v);
        return slots[half];
    }
    using Hits = std::vector<UnfoldHitListState::Hit>;
    static Hits hits() { return UnfoldHitList().emittedHits; }
    FILE* file_ = nullptr;
};

} // namespace

std::ostream& operator<<(std::ostream& o, const UnfoldHitListState::Hit& h) {
    return o << "(" << h.x << ", " << h.y << " @" << h.angle << ")";
}

namespace {

TEST_F(SingleHits, PatternsBecomeTheirHits) {
    const std::int32_t X = 50000, Y = 40000;
    struct Case {
        const char* what;
        UnfoldRecord r;
        Hits expected;
    };
    const Case cases[] = {
        {"circle of 3, C state 1",
         record(26, X, Y, 1, 0, {20000, 0, UnfoldHalves(3, 0)}),
         {{X + 20000, Y, 0}, {X - 10000, Y + 17321, 12000}, {X - 10000, Y - 17321, 24000}}},
        {"circle of -3 steps backwards",
         record(26, X, Y, 1, 0, {20000, 0, UnfoldHalves(-3, 0)}),
         {{X + 20000, Y, 0}, {X - 10000, Y - 17321, -12000}, {X - 10000, Y + 17321, -24000}}},
        {"circle, C state 0, record angle 1000: every hit at 0",
         record(26, X, Y, 0, 1000, {10000, 4500, UnfoldHalves(4, 0)}),
         {{X + 7071, Y + 7071, 0},
          {X - 7071, Y + 7071, 0},
          {X - 7071, Y - 7071, 0},
          {X + 7071, Y - 7071, 0}}},
        {"circle with C state 1 and base angle 1000",
         record(26, X, Y, 1, 1000, {10000, 4500, UnfoldHalves(2, 0)}),
         {{X + 7071, Y + 7071, 1000}, {X - 7071, Y - 7071, 19000}}},
        {"circle without a count: its first hole",
         record(26, X, Y, 0, 0, {10000, 0, UnfoldHalves(0, 0)}),
         {{X + 10000, Y, 0}}},
        {"line of holes with count 0: the start only",
         record(28, X, Y, 0, 0, {5000, 9000, UnfoldHalves(0, 0)}),
         {{X, Y, 0}}},
        {"line of 3 holes up",
         record(28, X, Y, 0, 0, {5000, 9000, UnfoldHalves(3, 0)}),
         {{X, Y, 0}, {X, Y + 5000, 0}, {X, Y + 10000, 0}}},
        {"arc of 2 holes",
         record(29, X, Y, 1, 0, {10000, 0, 9000, UnfoldHalves(2, 0)}),
         {{X + 10000, Y, 0}, {X, Y + 10000, 9000}}},
        {"grid of 2 x 2 rows along X",
         record(36, 15000, 10000, 0, 0, {5000, UnfoldHalves(2, 0), 8000, UnfoldHalves(2, 0)}),
         {{15000, 10000, 0}, {15000, 18000, 0}, {10000, 18000, 0}}},
        {"grid of 2 x 2 columns along Y",
         record(37, 10000, 15000, 0, 0, {8000, UnfoldHalves(2, 0), 5000, UnfoldHalves(2, 0)}),
         {{10000, 15000, 0}, {18000, 15000, 0}, {18000, 10000, 0}}},
        {"line nibbling of 3",
         record(69, X, Y, 0, 0, {real(2500.0, 0), real(2500.0, 1), 0, UnfoldHalves(3, 0)}),
         {{X, Y, 0}, {X + 2500, Y, 0}, {X + 5000, Y, 0}}},
        {"square nibbling 3 x 2",
         record(67, 0, 0, 0, 0,
                {real(1000.0, 0), real(1000.0, 1), UnfoldHalves(3, 0), 0, real(1000.0, 0),
                 real(1000.0, 1), UnfoldHalves(2, 0)}),
         {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}, {2000, 1000, 0}, {1000, 1000, 0}, {0, 1000, 0}}},
        {"shearing: two rows of two, serpentine",
         record(66, 0, 0, 0, 0,
                {0, UnfoldHalves(2, 2), real(3000.0, 0), real(3000.0, 1), real(1000.0, 0),
                 real(1000.0, 1)}),
         {{0, 0, 0}, {3000, 0, 0}, {3000, 1000, 0}, {0, 1000, 0}}},
        // With one hit a row, the next row starts from the row's start (its only hit).
        {"shearing: one hit a row",
         record(66, 0, 0, 0, 0,
                {0, UnfoldHalves(1, 3), real(3000.0, 0), real(3000.0, 1), real(1000.0, 0),
                 real(1000.0, 1)}),
         {{0, 0, 0}, {0, 1000, 0}, {0, 2000, 0}}},
        {"single hit", record(101, X, Y, 0, 0, {}), {{X, Y, 0}}},
    };
    for (const Case& c : cases) {
        UnfoldHitList().emittedHits.clear();
        Unfold().status = 0;
        Unfold().cValue = 33.0;
        MakeSingleHits(c.r);
        EXPECT_EQ(hits(), c.expected) << c.what;
        EXPECT_EQ(Unfold().status, 0) << c.what;
        EXPECT_DOUBLE_EQ(Unfold().cValue, 33.0) << c.what << ": the tool angle is restored";
    }
}

// G67 fills its record where the single hits read it (two slots lower than the punch build's):
// with its bit in the single-hit set the square is nibbled as the hits of its four sides. I29.
// J19.5 with a 10 x 10 tool: 3 x 2 hits 9.5 apart, the first half a tool inside the corner.
TEST_F(SingleHits, SquareNibblingStatementBecomesItsHits) {
    UnfoldState& s = Unfold();
    s.currentX = s.currentY = 100.0;
    s.setup.singleHits = kSingleHitG67;
    UnfoldTokenize("G67I29.J19.5P10.Q10.");
    s.statement = 67;
    UnfoldDispatch();
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(hits(), (Hits{{105000, 105000, 0},
                            {114500, 105000, 0},
                            {124000, 105000, 0},
                            {124000, 114500, 0},
                            {114500, 114500, 0},
                            {105000, 114500, 0}}));

    // The punch build keeps its own layout: the X count + 1 in P5-low, the Y count + 1 in P9-low.
    UnfoldUseBuild(UnfoldPunchBuild());
    s.setup.singleHits = 0;
    s.buildLine = [] {};
    UnfoldTokenize("G67I29.J19.5P10.Q10.");
    s.statement = 67;
    UnfoldDispatch();
    EXPECT_EQ(UnfoldLow(s.record.p[5]), 3);
    EXPECT_EQ(UnfoldLow(s.record.p[9]), 2);
}

TEST_F(SingleHits, NibblingWithAPitchIsWrappedInM12UnlessInM12Mode) {
    const UnfoldRecord line =
        record(69, 0, 0, 0, 0, {real(1000.0, 0), real(1000.0, 1), 0, UnfoldHalves(2, 0)});
    MakeSingleHits(line);
    // The hits are built while M12 mode is on, and it is off afterwards.
    std::vector<bool> m12;
    for (const auto& [kind, on] : builtLines())
        if (kind == 101)
            m12.push_back(on);
    EXPECT_EQ(m12, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Unfold().m12);

    // Kind 79 never, and inside M12 mode no second M12.
    builtLines().clear();
    MakeSingleHits(
        record(79, 0, 0, 0, 0, {real(1000.0, 0), real(1000.0, 1), 0, UnfoldHalves(2, 0)}));
    for (const auto& [kind, on] : builtLines())
        EXPECT_FALSE(on);
    Unfold().m12 = true;
    MakeSingleHits(line);
    EXPECT_TRUE(Unfold().m12);
}

// A hit under M12 farther than the largest pitch stops the rule (147): 3 mm, or a machine whose
// file gives none, which the controller checks against 0. The hit that stops it is the last.
TEST_F(SingleHits, AHitOverTheM12PitchStopsTheRule) {
    for (const std::int32_t maxPitch : {3000, 0}) {
        SCOPED_TRACE(maxPitch);
        UnfoldHitList() = UnfoldHitListState{};
        Unfold().status = 0;
        Unfold().record.error = 0;
        Unfold().setup.maxPitch = maxPitch;
        Unfold().m12 = true;
        Unfold().m12Count = 1;
        UnfoldHitList().previousEndX = 0.0;
        MakeSingleHits(record(28, 0, 0, 0, 0, {5000, 0, UnfoldHalves(3, 0)}));
        EXPECT_EQ(Unfold().status, 1);
        EXPECT_EQ(Unfold().record.error, 147);
        EXPECT_EQ(hits().size(), 2u);
    }
}

// ---- names, NonAiToAi, error texts -------------------------------------------------------------

class GcdToHitsNames : public datalibtest::DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }
};

TEST_F(GcdToHitsNames, KeysOfAPart) {
    // The input folder's last element is INP.
    struct Case {
        const char* path;
        const char* stripped;
    };
    const Case cases[] = {
        {"C:\\KTV9R\\INP\\JOB1\\PART.X", "C:JOB1\\PART"},
        {"C:\\KTV9R\\INP\\PART", "C:PART"},
        {"D:\\OTHER\\INPUT\\PART", "D:\\OTHER\\INPUT\\PART"},
        {"\\A\\INP", ""}, // the folder itself: nothing follows it
        {"PART.GCD", "PART.GCD"},
    };
    for (const Case& c : cases) {
        std::string out;
        StripInpFolder(out, c.path);
        EXPECT_EQ(out, c.stripped) << c.path;
    }
    EXPECT_EQ(FindPathComponent("\\A\\INPX\\INP\\B", "INP"), 8u);
    EXPECT_EQ(FindPathComponent("INP\\B", "INP"), std::string::npos);
    EXPECT_EQ(FindPathComponent("\\A\\B", ""), std::string::npos);
    std::string name = "C:\\KTV9R\\INP\\LONGNAME";
    CutNameToFive(name);
    EXPECT_EQ(name, "C:\\KTV9R\\INP\\LONGN");
    name = "ABC";
    CutNameToFive(name);
    EXPECT_EQ(name, "ABC");
    name = "C:LONGNAME";
    CutNameToFive(name);
    EXPECT_EQ(name, "C:LONGN");
}

TEST_F(GcdToHitsNames, NonAiToAiSectionOfThePart) {
    const std::string path = tempFile("NonAiToAi.DAT");
    inst.writeFile(path, "10 1\n"
                         "*c:\\kt\\other.gcd\n20 2\n"
                         "*C:\\KT\\PART.GCD\n12 45000\nnot a pair\n12 90000\n-3 -7000\n"
                         "*C:\\KT\\NEXT.GCD\n30 3\n"
                         "*c:\\kt\\part.gcd\n40 4\n");
    std::vector<NonAiToAiPair> pairs;
    ASSERT_TRUE(ReadNonAiToAi(path, "c:\\KT\\part.GCD", pairs));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].tool, 12);
    EXPECT_EQ(pairs[0].offset, 45000);
    EXPECT_EQ(pairs[1].offset, 90000);
    EXPECT_EQ(pairs[2].tool, -3);
    EXPECT_EQ(pairs[2].offset, -7000);
    ASSERT_TRUE(ReadNonAiToAi(path, "C:\\KT\\NONE.GCD", pairs));
    EXPECT_TRUE(pairs.empty());
    EXPECT_FALSE(ReadNonAiToAi(tempFile("MISSING.DAT"), "X", pairs));
}

TEST_F(GcdToHitsNames, GcodeErrorTextAndLongName) {
    std::string bytes(4 * 81, '\0');
    bytes[81 * 1] = 5;
    bytes.replace(81 + 1, 5, "Hello");
    bytes[81 * 2] = static_cast<char>(200); // a length beyond the record's 80 characters
    bytes.replace(2 * 81 + 1, 80, std::string(80, 'x'));
    inst.writeFile(dataFile("GCODE.ERR"), bytes);
    std::string text = "kept";
    EXPECT_EQ(GetGcodeErrorText(text, 1, dataFile("GCODE.ERR")), 1);
    EXPECT_EQ(text, "Hello");
    EXPECT_EQ(GetGcodeErrorText(text, 2, dataFile("GCODE.ERR")), 1);
    EXPECT_EQ(text, std::string(80, 'x'));
    text = "kept";
    EXPECT_EQ(GetGcodeErrorText(text, 9, dataFile("GCODE.ERR")), 0);
    EXPECT_EQ(text, "kept");

    inst.writeFile(dataFile("FileNameList.txt"), "Short\tLong\nPART1\tThe first part\n");
    // The last line has no line feed: its last character stays.
    inst.writeFile(dataFile("FileNameListFiller.txt"), "Short\tLong\npart2\tSecond");
    std::string longName;
    EXPECT_EQ(GetLongName("C:JOB\\PART1.GCD", longName), 1);
    EXPECT_EQ(longName, "The first part");
    EXPECT_EQ(GetLongName("C:PART2", longName), 1);
    EXPECT_EQ(longName, "Second");
    EXPECT_EQ(GetLongName("C:PART3", longName), 0);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_NE(sink.texts().back().find("GetLongName - fail to find LongName for"),
              std::string::npos);
}

} // namespace
