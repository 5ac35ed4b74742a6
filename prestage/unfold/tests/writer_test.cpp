// Tests of emit, numbered errors and the block writer, driven with pattern records: a builder of
// the test turns each record into the line written in its readable form, so that the writer's own
// work (one line pending, merges, circle hits kept, flag items, the ZRN shift, the head) shows.
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"
#include "datalib/tools/sourceform.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The lines the test builder makes, by the record's P1.
std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
}

// Builds the pending line from the form of lines()[P1]; P2 bit 0 asks for the flag items 101-104
// and 211, bit 1 for item 336. The program end is the writer's own line.
void testBuilder() {
    UnfoldState& s = Unfold();
    if (s.record.kind == 50) {
        UnfoldBuildLine();
        return;
    }
    std::string bytes, error;
    ASSERT_TRUE(sourceform::parse(lines().at(s.record.p[1]), bytes, error)) << error;
    const std::string line = bytes.substr(sizeof(NsSourceHead));
    s.pending = UnfoldLine{};
    std::memcpy(s.pending.bytes, line.data(), line.size());
    s.pending.length = static_cast<int>(line.size());
    s.pending.requestA = (s.record.p[2] & 1) != 0;
    s.pending.requestB = (s.record.p[2] & 2) != 0;
    s.pending.block = s.block;
}

class BlockWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        UnfoldResetAll();
        lines().clear();
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        UnfoldState& s = Unfold();
        s.source = file_;
        s.buildLine = testBuilder;
        // Tool 1 round 10 mm, tool 2 square 10 mm, tool 3 round 4 mm.
        _tools tools[kNsToolTableSize] = {};
        tools[0] = fixtures::tool(1, 'A', "RO", 10.0);
        tools[1] = fixtures::tool(2, 'A', "SQ", 10.0);
        tools[2] = fixtures::tool(3, 'A', "RO", 4.0);
        _machine machine{};
        sBuildToolTable(s.setup.toolTable, machine, tools, kNsToolTableSize);
    }
    void TearDown() override {
        std::fclose(file_);
        UnfoldResetAll();
    }

    // One record whose line is `form` ("pattern=2: 1=... ").
    int record(const std::string& form, int requests = 0) {
        lines().push_back(form);
        UnfoldState& s = Unfold();
        s.record.kind = 1;
        s.record.p[1] = static_cast<std::int32_t>(lines().size() - 1);
        s.record.p[2] = requests;
        return UnfoldBlockWriter();
    }
    // The program end, with or without a G50 before it.
    int end(bool g50 = true) {
        Unfold().programEnd = g50;
        Unfold().record.kind = 50;
        return UnfoldBlockWriter();
    }
    std::string bytes() {
        std::fflush(file_);
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            out.append(buffer, n);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }
    std::string form() {
        std::string text;
        sourceform::format(bytes(), text);
        return text;
    }

    FILE* file_ = nullptr;
};

TEST_F(BlockWriter, OneLinePendingUntilTheNextRecord) {
    record("pattern=2: 1=1000 2=2000 37=1");
    // The first call writes the placeholder head and keeps the line pending.
    EXPECT_EQ(bytes(), std::string(256, '\0'));
    record("pattern=2: 1=3000 2=2000 37=1");
    EXPECT_EQ(bytes().size(), 256u + 22);
    end();
    EXPECT_EQ(form(), "blocks 1\nlines 0=3\nblock 0\n"
                      "  [1] pattern=2 len=22 res=0: 1=1000 2=2000 37=1\n"
                      "  [2] pattern=2 len=22 res=0: 1=3000 2=2000 37=1\n"
                      "  [3] pattern=28 len=4 res=0:\n"
                      "after 0\n");
    // Once the head is written nothing more is.
    record("pattern=2: 1=5000 2=2000 37=1");
    end();
    EXPECT_EQ(bytes().size(), 256u + 22 + 22 + 4);
}

// Without G50 the end line is not written; the head is, and an open run is closed.
TEST_F(BlockWriter, NoEndLineWithoutG50) {
    record("pattern=2: 1=1000 2=2000 37=1");
    end(false);
    EXPECT_EQ(form(), "blocks 1\nlines 0=1\nblock 0\n"
                      "  [1] pattern=2 len=22 res=0: 1=1000 2=2000 37=1\n"
                      "after 0\n");
}

// A merge request: the next line replaces the pending one, and its statement flag bytes are
// ORed into the pending line's.
TEST_F(BlockWriter, MergeRequestReplacesThePendingHit) {
    UnfoldState& s = Unfold();
    s.statementFlags.line[2] = 0x01;
    record("pattern=2: 1=1000 2=2000 37=1", 1);
    s.statementFlags = UnfoldFlags{};
    s.statementFlags.line[2] = 0x02;
    s.statementFlags.line[3] = 0x01;
    s.mergeRequest = true;
    record("pattern=18: 1=1000 2=2000 3=9000 4=2000 16=5 30=89 15=0 37=1", 1);
    EXPECT_FALSE(s.mergeRequest);
    s.statementFlags = UnfoldFlags{};
    end();
    EXPECT_EQ(form(), "blocks 1\nlines 0=2\nblock 0\n"
                      "  [1] pattern=18 len=64 res=0: 1=1000 2=2000 3=9000 4=2000 16=5 30=89 "
                      "15=0 37=1 101=769 211=0\n"
                      "  [2] pattern=28 len=4 res=0:\n"
                      "after 0\n");
}

// Circle hits at one centre stay the part's lines, whatever the tool, the sweep or the step: a
// round hole made of them would be punched with other hits than the part's.
TEST_F(BlockWriter, CircleHitsAtOneCentreStayLines) {
    // Pattern 13 around (50, 50), radius 20, arcs of 340 degrees (the gap's chord 6.95): t = 10
    // covers it.
    const std::string first = "pattern=13: 1=50000 2=50000 8=67 9=20000 12=0 14=340000 19=7000 ";
    const std::string second =
        "pattern=13: 1=50000 2=50000 8=67 9=20000 12=20000 14=340000 19=7000 ";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int block2; // the block of the second line
        const char* expected;
        bool g50 = true;
    } cases[] = {
        {"round tool covering the gap: both stay",
         {first + "37=1", second + "37=1"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=1\n"
         "  [2] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=20000 14=340000 "
         "19=7000 37=1\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        {"square tool: both stay",
         {first + "37=2", second + "37=2"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=2\n"
         "  [2] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=20000 14=340000 "
         "19=7000 37=2\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        {"round tool smaller than the chord: both stay",
         {first + "37=3", second + "37=3"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=3\n"
         "  [2] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=20000 14=340000 "
         "19=7000 37=3\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        {"another centre: both stay",
         {first + "37=1", "pattern=13: 1=50001 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=1"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=1\n"
         "  [2] pattern=13 len=52 res=0: 1=50001 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=1\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        {"another block: both stay",
         {first + "37=1", second + "37=1"},
         1,
         "blocks 2\nlines 0=1 1=1\nblock 0\n"
         "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=0 14=340000 19=7000 37=1\n"
         "block 1\n"
         "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=20000 14=340000 "
         "19=7000 37=1\n"
         "after 0\n",
         false},
        // Radius 10, 10 degree steps, 3 hits: span 5.18 within the tool, but an arc of hits is no
        // round hole.
        {"pattern 19 with an arc of 3 hits: both stay",
         {"pattern=19: 1=0 2=0 9=10000 12=0 14=10000 16=3 37=1",
          "pattern=19: 1=0 2=0 9=10000 12=30000 14=10000 16=3 37=1"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=19 len=46 res=0: 1=0 2=0 9=10000 12=0 14=10000 16=3 37=1\n"
         "  [2] pattern=19 len=46 res=0: 1=0 2=0 9=10000 12=30000 14=10000 16=3 37=1\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        // 36 touching hits of 10 degrees (1.743 apart) go round: still the part's hits.
        {"pattern 19 going round: both stay",
         {"pattern=19: 1=0 2=0 9=10000 12=0 14=10000 16=36 37=1",
          "pattern=19: 1=0 2=0 9=10000 12=5000 14=10000 16=36 37=1"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=19 len=46 res=0: 1=0 2=0 9=10000 12=0 14=10000 16=36 37=1\n"
         "  [2] pattern=19 len=46 res=0: 1=0 2=0 9=10000 12=5000 14=10000 16=36 37=1\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        // A hit and 8 touching holes of 45 degrees about it (7.65 apart with a 10 mm tool).
        {"a hit and touching holes the whole way round it: both stay",
         {"pattern=2: 1=240000 2=192500 37=1",
          "pattern=19: 1=240000 2=192500 9=10000 12=0 14=45000 16=8 37=1"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=2 len=22 res=0: 1=240000 2=192500 37=1\n"
         "  [2] pattern=19 len=46 res=0: 1=240000 2=192500 9=10000 12=0 14=45000 16=8 37=1\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
        // 8 hits of 45 degrees on radius 14 go round, but 10.71 apart with a 10 mm tool: holes
        // with material between them, no round hole.
        {"pattern 19 going round with gaps between its hits: both stay",
         {"pattern=19: 1=0 2=0 9=14000 12=85000 14=-45000 16=8 37=1",
          "pattern=19: 1=0 2=0 9=14000 12=40000 14=-45000 16=8 37=1"},
         0,
         "blocks 1\nlines 0=3\nblock 0\n"
         "  [1] pattern=19 len=46 res=0: 1=0 2=0 9=14000 12=85000 14=-45000 16=8 37=1\n"
         "  [2] pattern=19 len=46 res=0: 1=0 2=0 9=14000 12=40000 14=-45000 16=8 37=1\n"
         "  [3] pattern=28 len=4 res=0:\n"
         "after 0\n"},
    };
    for (const Case& c : cases) {
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        record(c.lines[0]);
        Unfold().block = c.block2;
        record(c.lines[1]);
        end(c.g50);
        EXPECT_EQ(form(), c.expected) << c.what;
    }
}

// The flag items: 101 (four bytes from the top), 102 (two halves), 103 (high half), 104 (sign
// extended), 211 (three bytes from the top, always) and 336 (2, 4, 2 and 8 bits from bit 31).
TEST_F(BlockWriter, FlagItems) {
    UnfoldState& s = Unfold();
    UnfoldFlags& f = s.statementFlags;
    f.line[0] = 0x80;
    f.line[1] = 0x04;
    f.line[2] = 0x03;
    f.line[3] = 0x01;
    f.item102High = 2;
    f.item102Low = 3;
    f.item103 = 7;
    f.item104 = -2;
    f.toolM = 12;
    f.m68x = 3;
    f.m69x = 1;
    f.m00 = 1;
    f.m80 = 5;
    f.lFlag = 1;
    f.path = 0x11;
    record("pattern=2: 1=0 2=0 37=1", 3);
    s.statementFlags = UnfoldFlags{};
    record("pattern=2: 1=0 2=0 37=1", 1);
    record("pattern=300: 307=0", 2);
    end();
    EXPECT_EQ(form(), "blocks 1\nlines 0=4\nblock 0\n"
                      "  [1] pattern=2 len=58 res=0: 1=0 2=0 37=1 101=-2147220735 102=131075 "
                      "103=458752 104=-2 211=201523456 336=1427177472\n"
                      "  [2] pattern=2 len=28 res=0: 1=0 2=0 37=1 211=0\n"
                      "  [3] pattern=300 len=16 res=0: 307=0 336=0\n"
                      "  [4] pattern=28 len=4 res=0:\n"
                      "after 0\n");
}

// The ZRN sheet offset lowers the coordinate items of shiftable main-block lines (and items 23,
// 24 of patterns 7, 23, 38), never a macro block's.
TEST_F(BlockWriter, ZrnOffsetShiftsTheMainProgram) {
    UnfoldState& s = Unfold();
    s.zrnGiven = true;
    s.zrnX = 100000;
    s.zrnY = 50000;
    s.zrnH = 10000;
    s.zrnV = 20000;
    record("pattern=2: 1=110000 2=60000 37=1");
    record("pattern=18: 1=0 2=0 3=100000 4=50000 37=1");
    record("pattern=23: 23=100000 24=0 29=1");
    record("pattern=300: 307=100000 308=50000"); // not a shiftable pattern
    s.block = 1;
    record("pattern=2: 1=110000 2=60000 37=1");
    end(false);
    EXPECT_EQ(form(), "blocks 2\nlines 0=4 1=1\n"
                      "zrn flag=1 204=0 208=0 h=10000 v=20000\n"
                      "block 0\n"
                      "  [1] pattern=2 len=22 res=0: 1=10000 2=10000 37=1\n"
                      "  [2] pattern=18 len=34 res=0: 1=-100000 2=-50000 3=0 4=0 37=1\n"
                      "  [3] pattern=23 len=22 res=0: 23=0 24=-50000 29=1\n"
                      "  [4] pattern=300 len=16 res=0: 307=100000 308=50000\n"
                      "block 1\n"
                      "  [1] pattern=2 len=22 res=0: 1=110000 2=60000 37=1\n"
                      "after 0\n");
}

// Machine kind 5: no end line, and after the first layout line (pattern 23) every line in block 1.
TEST_F(BlockWriter, MachineKindFive) {
    Unfold().setup.kind = 5;
    record("pattern=2: 1=0 2=0 37=1");
    record("pattern=23: 23=0 24=0 29=1");
    record("pattern=13: 1=50000 2=50000 8=67 9=20000 12=0 14=20000 19=7000 37=1");
    record("pattern=13: 1=50000 2=50000 8=67 9=20000 12=20000 14=20000 19=7000 37=1");
    end();
    EXPECT_EQ(form(), "blocks 2\nlines 0=2 1=2\nblock 0\n"
                      "  [1] pattern=2 len=22 res=0: 1=0 2=0 37=1\n"
                      "  [2] pattern=23 len=22 res=0: 23=0 24=0 29=1\n"
                      "block 1\n"
                      "  [1] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=0 "
                      "14=20000 19=7000 37=1\n"
                      "  [2] pattern=13 len=52 res=0: 1=50000 2=50000 8=67 9=20000 12=20000 "
                      "14=20000 19=7000 37=1\n"
                      "after 0\n");
}

// Emit fills the record from the handlers' state; after a numbered error the record is the
// program end and keeps the error's line numbers; the first error of a conversion holds.
TEST_F(BlockWriter, EmitAndNumberedErrors) {
    UnfoldState& s = Unfold();
    s.buildLine = UnfoldBuildLine;
    s.lineNo = 7;
    s.tool = 103;
    s.cState = 1;
    s.cValue = 725.5;
    s.pendingX = 12.3455;
    s.pendingY = -1.0005;
    s.m12 = true;
    s.record.kind = 1001;
    EXPECT_EQ(UnfoldEmit(), 0);
    EXPECT_EQ(s.record.x, 12346);
    EXPECT_EQ(s.record.y, -1001);
    EXPECT_EQ(s.record.tool, 103);
    EXPECT_EQ(s.record.cState, 1);
    EXPECT_EQ(s.record.angle, 550);
    EXPECT_EQ(s.record.line1, 7);
    EXPECT_EQ(s.m12Count, 1);

    s.lineNo = 9;
    s.replaying = true;
    s.replayLineNo = 3;
    s.tool = 104;
    EXPECT_EQ(UnfoldNumberedError(147), 1);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.record.kind, 50);
    EXPECT_EQ(s.record.tool, 104);
    s.lineNo = 10;
    UnfoldNumberedError(3);
    s.record.kind = 1001;
    EXPECT_EQ(UnfoldEmit(), 1);
    EXPECT_EQ(s.record.kind, 50);
    EXPECT_EQ(s.record.error, 147);
    EXPECT_EQ(s.record.line1, 9);
    EXPECT_EQ(s.record.line2, 3);
    // The pending hit was written; the end line was not (no G50); the head was.
    EXPECT_EQ(form(), "blocks 1\nlines 0=1\nblock 0\n"
                      "  [1] pattern=2 len=34 res=0: 1=12346 2=-1001 15=5500 37=103 211=0\n"
                      "after 0\n");
}

// A block holds at most 65535 lines (the head's 16-bit count): the line that would be one more
// refuses the part at the program line it was built for, and nothing more is written.
TEST_F(BlockWriter, BlockFullStopsWriting) {
    testsupport::RecordingSink sink;
    UnfoldState& s = Unfold();
    s.gcodePath = "C:\\INP\\BIG.GCD";
    s.lineCount[0] = 65534;
    s.lineNo = 7;
    record("pattern=2: 1=0 2=0 37=1");
    s.lineNo = 8;
    EXPECT_EQ(record("pattern=2: 1=1 2=0 37=1"), 0);
    EXPECT_EQ(s.lineCount[0], 65535);
    EXPECT_TRUE(sink.records().empty());
    s.lineNo = 9;
    EXPECT_EQ(record("pattern=2: 1=2 2=0 37=1"), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "C:\\INP\\BIG.GCD\nLine 8: its source would get more than 65535 "
                                "lines in block 0 (the main program) here, the most a block of a "
                                "source holds."});
    EXPECT_EQ(s.lineNo, 9);
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(s.lineCount[0], 65535);
    EXPECT_EQ(bytes().size(), 256u + 22);
    EXPECT_EQ(sink.records().size(), 1u);
}

// A write failure stops all writing: status -1, and the head stays as it was.
TEST_F(BlockWriter, WriteFailureStopsWriting) {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    Unfold().source = full;
    EXPECT_EQ(record("pattern=2: 1=0 2=0 37=1"), -1);
    EXPECT_TRUE(Unfold().headWritten);
    EXPECT_EQ(record("pattern=2: 1=0 2=0 37=1"), -1);
    EXPECT_EQ(end(), -1);
    EXPECT_NE(Unfold().fileErrno, 0);
    std::fclose(full);
}

} // namespace
