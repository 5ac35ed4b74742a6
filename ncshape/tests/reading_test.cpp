// Tests of the reading pass: line pieces and block results, stored lists (U, V, W), pattern
// memories (A, B), sub-programs (M98, M96), define-only storage and the bounds of replays.
#include "ncshape/tests/fixture.h"

#include <filesystem>

using nctest::NcTest;

namespace {

// The X of every class-101 record with its two line numbers: "x@line/storedLine".
std::vector<std::string> positions() {
    // In these metric programs a record's x is in hundredths of a millimetre, so X10. shows as
    // 1000. The stored line is 0 unless the record replays a line of a list.
    std::vector<std::string> out;
    for (int i = 0; i < gNc.store.size(); ++i) {
        const CommandRecord& r = gNc.store.at(i);
        // Tool-only records (class 102) and end records (class 50) drop out, so the expected lists
        // hold moves alone.
        if (r.cls == 101)
            out.push_back(std::to_string(r.x) + "@" + std::to_string(r.line) + "/" +
                          std::to_string(r.storedLine));
    }
    return out;
}

TEST_F(NcTest, LinesAreReadInPiecesOf127Characters) {
    const std::string first = "G90X10.T101" + std::string(116, ' ');
    const std::string rest = "X20." + std::string(69, ' ');
    ASSERT_EQ((first + rest).size(), 200u);
    ASSERT_EQ(run(first + rest + "\nG50\nX30.\n"), 0);
    // Two pieces, G50 and the line after it: text behind the end is still kept as a block, but
    // gives no record.
    ASSERT_EQ(gNc.blocks.count(), 4);
    // A full piece ends without a newline; the piece that finishes the line carries it.
    EXPECT_EQ(std::string(gNc.blocks.at(0).text), first);
    EXPECT_EQ(std::string(gNc.blocks.at(1).text), rest + "\n");
    EXPECT_EQ(std::string(gNc.blocks.at(3).text), "X30.\n");
    // A block's start is the position before it runs, here the X10. reached by the first piece.
    EXPECT_DOUBLE_EQ(gNc.blocks.at(1).startX, 10.0);
    EXPECT_EQ(positions(), (std::vector<std::string>{"1000@1/0", "2000@2/0"}));
}

TEST_F(NcTest, ProgramThatCannotBeOpened) {
    // The machine file is in place, so the failure is that of the missing program.
    inst.writeFile(inputFile("NONE.GMT"), machineFile());
    EXPECT_EQ(NcInterpretProgram(inputFile("NONE.GCD")), -1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fail to open file  " + inputFile("NONE.GCD")});
    // A program that never opened leaves neither an error record nor an end record.
    EXPECT_EQ(count(), 0);
}

TEST_F(NcTest, StoredListErrors) {
    // The numbers run from U90 to U99 and then again from U90 to U96. Cutting at the last "U9"
    // leaves sixteen open lists.
    std::string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += "U" + std::to_string(90 + i % 10) + "\n";
    // Each move is four characters long, so the case that cuts eight characters drops two moves
    // and keeps 49.
    std::string fiftyOne = "U1\n";
    for (int i = 0; i < 51; ++i)
        fiftyOne += "X1.\n";
    struct Case {
        const char* name;
        std::string program;
        int error;
        // This digit is not the kind in the case names: "3" goes with kind 2 and "2" with kind 3.
        const char* controller = "0";
        std::int16_t capacity = 8000;
    };
    // Several passing cases never close their lists, so a list still open at G50 is no error in
    // itself. In the recalls inside a recall, W2 replays list 2, whose own W1 replays list 1: two
    // levels, accepted with "0" and refused with 323 otherwise.
    const Case cases[] = {
        {"long list holds a short one", "U90\nU1\nX1.T101\nV1\nV90\nW90\n", 0},
        {"short list holds another", "U1\nU2\n", 321},
        {"seventeen nested long lists", seventeen, 189},
        {"sixteen nested long lists", seventeen.substr(0, seventeen.rfind("U9")), 0},
        {"recall of a list never stored", "W5\n", 188},
        {"recall of list 0", "W0\n", 186},
        {"recall of list 100", "W100\n", 186},
        {"store list 0", "U0\n", 186},
        {"V without its U", "V1\n", 185},
        {"V of another list", "U1\nV2\n", 185},
        {"storage full", "U1\nG90X1.T101\n", 187, "0", 10},
        {"more than 50 blocks on controller kind 2", fiftyOne, 187, "3", 8000},
        // The end line is stored too: 49 lines and G50.
        {"50 blocks on controller kind 2", fiftyOne.substr(0, fiftyOne.size() - 8), 0, "3", 8000},
        {"recall of itself", "U1\nW1\n", 189},
        {"recall inside a recall", "U1\nX1.T101\nV1\nU2\nW1\nV2\nW2\n", 0},
        {"recall inside a recall, controller kind 3", "U1\nX1.T101\nV1\nU2\nW1\nV2\nW2\n", 323,
         "2"},
        {"recall inside a recall, controller kind 2", "U1\nX1.T101\nV1\nU2\nW1\nV2\nW2\n", 323,
         "3"},
        {"memory number 6", "A6X1.\n", 184},
        {"memory never defined", "B2\n", 320},
        {"memory number 0", "B0\n", 184},
        {"memory recalled while storing", "U1\nB3\nV1\n", 0},
        {"BL word", "BL3\n", 0},
        {"memory recalling itself", "A1B1\n", 189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(machine.controller, 0, 8);
        std::memcpy(machine.controller, c.controller, std::strlen(c.controller));
        // Set for every case, or the capacity of 10 would carry over to the cases after it.
        machine.macro_capacity = c.capacity;
        EXPECT_EQ(run(c.program + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
    }
}

TEST_F(NcTest, ListsRunWhileStoredUnlessTheStorageModeDefinesOnly) {
    const char program[] = "U1\n"         // 1
                           "G90X1.T101\n" // 2
                           "A2X3.\n"      // 3: memory 2, run at once
                           "V1\n"         // 4
                           "X2.\n"        // 5
                           "W1\n"         // 6
                           "B2\n";        // 7: the memory with its own line
    const std::vector<std::string> runWhileStored = {"100@2/0", "300@3/0", "200@5/0",
                                                     "100@6/2", "300@6/3", "300@3/0"};
    const std::vector<std::string> storedOnly = {"200@5/0", "100@6/2", "300@6/3", "300@3/0"};
    struct Case {
        char kind;
        std::vector<std::string> positions;
    };
    const Case cases[] = {{'0', runWhileStored},
                          {'1', runWhileStored},
                          {'2', storedOnly},
                          {'3', storedOnly},
                          {'4', runWhileStored}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        head.multi_part_kind = c.kind;
        EXPECT_EQ(run(std::string(program) + "G50\n"), 0);
        EXPECT_EQ(positions(), c.positions);
    }
    // While defining only, W and B words are not run.
    head.multi_part_kind = '2';
    EXPECT_EQ(run("U1\nW5\nB4\nV1\nG50\n"), 0);
    head.multi_part_kind = '0';
    EXPECT_EQ(run("U1\nW5\nB4\nV1\nG50\n"), -1);
    // The error is that of W5, a list never stored. An undefined B word inside an open list raises
    // none, as the case "memory recalled while storing" shows.
    EXPECT_EQ(errorNo(), 188);
}

TEST_F(NcTest, ChainOfLongListsAndMemoriesBelongToOneRun) {
    ASSERT_EQ(run("U90\nU1\nX1.T101\nV1\nU2\nV2\nV90\nA1X2.\nG50\n"), 0);
    // The lists inside U90 are entered in program order from index 2, and a 0 follows the last
    // one.
    EXPECT_EQ(gNc.longChain[2], 1);
    EXPECT_EQ(gNc.longChain[3], 2);
    EXPECT_EQ(gNc.longChain[4], 0);
    EXPECT_TRUE(gNc.memories[1].defined);
    // The next program of the same process starts without them.
    EXPECT_EQ(run("B1\nG50\n"), -1);
    EXPECT_EQ(errorNo(), 320);
    EXPECT_EQ(gNc.longChain[2], 0);
}

TEST_F(NcTest, SubPrograms) {
    inst.writeFile("C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD", "X2.\r\nX3.(NOTE)\r\n");
    ASSERT_EQ(run("G90X1.T101\nM98 P1234 L3\nX4.\nG50\n"), 0);
    EXPECT_EQ(positions(), (std::vector<std::string>{"100@1/0", "200@2/0", "300@2/0", "200@2/0",
                                                     "300@2/0", "200@2/0", "300@2/0", "400@3/0"}));
    // M96 runs the file once. The M98 without a P word calls nothing, even with L2, and is no
    // error.
    ASSERT_EQ(run("G90X1.T101\nM96P1234\nM98L2\nG50\n"), 0);
    EXPECT_EQ(positions(), (std::vector<std::string>{"100@1/0", "200@2/0", "300@2/0"}));
    EXPECT_TRUE(sink.records().empty());

    // ZENTA machines take the name from the program's own folder.
    std::memcpy(machine.model, "ZENTA30\0", 8);
    inst.writeFile(inputFile("SUB-A_1.GCD"), "X5.\n");
    // The name may hold letters, a hyphen and an underscore; the blank ends it, so L2 is still
    // read as the count.
    ASSERT_EQ(run("G90X1.T101\nM98PSUB-A_1 L2\nG50\n"), 0);
    EXPECT_EQ(positions(), (std::vector<std::string>{"100@1/0", "500@2/0", "500@2/0"}));
}

TEST_F(NcTest, SubProgramsThatCannotBeCalled) {
    inst.writeFile("C:\\KTV9R\\INP\\SUBPROGS\\O5.GCD", "X1.\nM98P5\n");
    inst.writeFile("C:\\KTV9R\\INP\\SUBPROGS\\O6.GCD", "");
    // This file exists, so error 78 for its number comes from the nine digits and not from a
    // failed open.
    inst.writeFile("C:\\KTV9R\\INP\\SUBPROGS\\O123456789.GCD", "X1.\n");
    struct Case {
        const char* name;
        const char* model;
        const char* program;
        int error;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"missing file",
         "TP3015",
         "M98P77\n",
         78,
         {"Error open file C:\\KTV9R\\INP\\SUBPROGS\\O77.GCD"}},
        {"more than 8 digits", "TP3015", "M98P123456789\n", 78, {}},
        {"ZENTA name with folders", "ZENTA30", "M98P..\\..\\X\n", 78, {}},
        {"ZENTA name of 9 characters", "ZENTA30", "M98PABCDEFGHI\n", 78, {}},
        {"calling itself", "TP3015", "T101\nM98P5\n", 189, {}},
        {"empty file", "TP3015", "M98P6L5\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        // Without clearing, "TP3015" written over "ZENTA30" would leave "TP30150".
        std::memset(machine.model, 0, 8);
        std::memcpy(machine.model, c.model, std::strlen(c.model));
        EXPECT_EQ(run(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
        // Only the missing file brings a message; names refused by their form give error 78
        // silently.
        EXPECT_EQ(sink.texts(), c.messages);
    }
}

// The limit counts replayed lines, not calls: five recalls of a two-line list make 10 and pass, a
// sixth makes 12 and fails. Calls of an empty file count as well, so a huge L stops with error 339
// instead of looping on.
TEST_F(NcTest, ReplaysAreBoundedPerRun) {
    inst.writeFile("C:\\KTV9R\\INP\\SUBPROGS\\O1.GCD", "X1.\n");
    inst.writeFile("C:\\KTV9R\\INP\\SUBPROGS\\O6.GCD", "");
    NcSetReplayLimit(10);
    struct Case {
        const char* program;
        int error;
    };
    const Case cases[] = {
        {"T101\nM98P1L10\n", 0},
        {"T101\nM98P1L11\n", 339},
        {"M98P6L2000000000\n", 339},
        {"T101\nU1\nX1.\nX2.\nV1\nW1\nW1\nW1\nW1\nW1\n", 0},
        {"T101\nU1\nX1.\nX2.\nV1\nW1\nW1\nW1\nW1\nW1\nW1\n", 339},
        {"A1X1.T101\nB1\nB1\nB1\nB1\nB1\nB1\nB1\nB1\nB1\nB1\nB1\n", 339},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The count starts again with each run: the fourth case may use all 10 although earlier
        // cases reached the limit.
        EXPECT_EQ(run(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
    }
}

} // namespace
