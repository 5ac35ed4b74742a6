// Tests of TOOLASIN.DAT (the index, the search and load of a part's block, the tools a part uses
// after replacement, broken files) and of the part program's machine classification.
#include "datalib/tests/fixture.h"

#include "datalib/nstoolasin.h"

#include "testsupport/fixtures/machinefiles.h"

#include <climits>
#include <filesystem>

using datalibtest::bytesOf;
using datalibtest::DataLibTest;
using fixtures::MachineDesc;

namespace {

// Builds TOOLASIN.DAT images in memory, writes them out and checks what the index, the search and
// the load make of them. Opening indexes the block heads, a search picks one by part path and
// makes its records current, and the tool listing reads those current records. That state is
// shared between the calls, so each test opens before it searches, and a load needs the file still
// open. The second fixture sets up a current machine and tool files to see which of them decides a
// part program's type.
NsToolAsinRecord asinRecord(int tool, int newTool, int alt1 = 0, int alt2 = 0, int alt3 = 0,
                      std::int32_t key = kNsToolAsinAnyAngle) {
    NsToolAsinRecord r{};
    r.tool_no = static_cast<std::int16_t>(tool);
    r.new_tool = static_cast<std::int16_t>(newTool);
    r.alt_tool[0] = static_cast<std::int16_t>(alt1);
    r.alt_tool[1] = static_cast<std::int16_t>(alt2);
    r.alt_tool[2] = static_cast<std::int16_t>(alt3);
    r.angle_key = key;
    return r;
}

// A block as the file holds it: the head with the name and a count (the records' number unless
// given), then the records. The head's in-memory position field is left as garbage on purpose.
std::string toolAsinBlock(const std::string& name, const std::vector<NsToolAsinRecord>& records,
                  int count = INT_MIN) {
    NsToolAsinHead head{};
    EXPECT_TRUE(nsfield::setText(head.part_path, name));
    // INT_MIN marks "no count given", so that zero and negative counts such as -2 stay available
    // for building broken blocks.
    head.count = static_cast<std::int16_t>(count == INT_MIN ? int(records.size()) : count);
    // An index that kept this stored value would show -12345 where the first test expects 328.
    head.records_at = -12345;
    std::string out = bytesOf(head);
    for (const NsToolAsinRecord& r : records)
        out += bytesOf(r);
    return out;
}

class ToolAsin : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }
    std::string path() const { return dataFile("TOOLASIN.DAT"); }
    void writeToolAsin(const std::string& bytes) { inst.writeFile(path(), bytes); }

    // Also checks on each call that the returned count agrees with the list's size.
    static std::vector<int> listed() {
        std::vector<int> tools;
        const int count = ListAssignedTools(tools);
        EXPECT_EQ(count, static_cast<int>(tools.size()));
        return tools;
    }
};

TEST_F(ToolAsin, ListedToolsAreTheReplacementsAndAlternativesInRecordOrder) {
    // In block A tool 5 has no replacement and stays 5, 8 becomes 14 with alternative 27, and 14
    // becomes 16, which gives 5, 14, 27, 16. Zero alternatives are skipped. In block B both 15 and
    // 22 lead to 22, which is listed once.
    writeToolAsin(toolAsinBlock("C:\\KTV9R\\INP\\A", {asinRecord(5, 0), asinRecord(8, 14, 0, 0, 27),
                                             asinRecord(14, 16, 0, 0, 0, 90000)}) +
                  toolAsinBlock("C:\\KTV9R\\INP\\B", {asinRecord(12, 0), asinRecord(15, 22, 0, 31, 0), asinRecord(22, 22)}));
    ASSERT_EQ(FnOpenToolAsin(), 1);
    ASSERT_EQ(NsToolAsinIndex().size(), 2u);
    EXPECT_EQ(NsToolAsinIndex()[0].records_at, 328);
    // A head takes 328 bytes and a record 16, so the second block's records start at 328 + 48 +
    // 328 = 704.
    EXPECT_EQ(NsToolAsinIndex()[1].records_at, 328 + 3 * 16 + 328);

    ASSERT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\A"), 1);
    EXPECT_EQ(listed(), (std::vector<int>{5, 14, 27, 16}));
    ASSERT_EQ(NsToolAsinCurrentRecords().size(), 3u);
    EXPECT_EQ(NsToolAsinCurrentRecords()[2].angle_key, 90000);

    // The second search replaces block A's records; none of its tools may show up in this list.
    ASSERT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\B"), 1);
    EXPECT_EQ(listed(), (std::vector<int>{12, 22, 31}));
    EXPECT_EQ(FnCloseToolAsin(), 1);
    EXPECT_EQ(FnCloseToolAsin(), 1); // not open any more
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolAsin, SearchTakesTheFirstBlockOfANameInAnyCaseAndClearsWhenNothingMatches) {
    writeToolAsin(toolAsinBlock("C:\\KTV9R\\INP\\EMPTY", {}) + toolAsinBlock("C:\\KTV9R\\INP\\Twice", {asinRecord(1, 2)}) +
                  toolAsinBlock("c:\\ktv9r\\inp\\TWICE", {asinRecord(3, 4)}));
    ASSERT_EQ(FnOpenToolAsin(1), 1);

    // A block without records still counts as found, unlike a name that has no block.
    ASSERT_EQ(FnFindToolAsin("c:\\ktv9r\\inp\\empty"), 1);
    EXPECT_EQ(nsfield::str(NsToolAsinCurrentHead().part_path), "C:\\KTV9R\\INP\\EMPTY");
    EXPECT_TRUE(NsToolAsinCurrentRecords().empty());
    EXPECT_TRUE(listed().empty());

    // Two blocks match when case is ignored. The first one replaces 1 by 2; taking the later one
    // would list 4.
    ASSERT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\TWICE"), 1);
    EXPECT_EQ(listed(), (std::vector<int>{2}));

    // A name without a block leaves no assignment behind: every tool stays as programmed.
    EXPECT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\TWIC"), 0);
    // The name just searched is one letter short of a stored one, so a matching prefix is not
    // enough. The head left by the previous search has to be cleared along with its records.
    EXPECT_EQ(NsToolAsinCurrentHead().part_path[0], '\0');
    EXPECT_EQ(NsToolAsinCurrentHead().count, 0);
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolAsin, LaserModeReadsNothingAndEverySearchFails) {
    writeToolAsin(toolAsinBlock("C:\\KTV9R\\INP\\A", {asinRecord(5, 6)}));
    // Filling the index in mode 1 first shows that opening in mode 2 empties it, and does not
    // merely leave it untouched.
    ASSERT_EQ(FnOpenToolAsin(1), 1);
    ASSERT_EQ(NsToolAsinIndex().size(), 1u);
    ASSERT_EQ(FnOpenToolAsin(2), 1);
    EXPECT_TRUE(NsToolAsinIndex().empty());
    EXPECT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\A"), 0);
    EXPECT_EQ(FnCloseToolAsin(), 1);

    // With the file gone, mode 2 still succeeds and reports nothing, whereas the default mode
    // fails on a missing file.
    std::filesystem::remove(inst.host(path()));
    EXPECT_EQ(FnOpenToolAsin(2), 1);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolAsin, BrokenAndMissingFilesAreReportedAndLeaveAnEmptyIndex) {
    // One head and one record make 328 + 16 = 344 bytes, which is the offset of the faulty second
    // block in each message below.
    const std::string a = toolAsinBlock("C:\\KTV9R\\INP\\A", {asinRecord(5, 6)});
    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // after "<path>: "
    };
    // The first case has a good block on both sides of the bad one, the second promises two
    // records but holds one, and the third leaves 100 of a head's 328 bytes.
    const Case cases[] = {
        {"negative count", a + toolAsinBlock("C:\\KTV9R\\INP\\B", {asinRecord(1, 2), asinRecord(3, 4)}, -2) + a,
         "broken file (record count -2 at 344)"},
        {"records past the end", a + toolAsinBlock("C:\\KTV9R\\INP\\B", {asinRecord(1, 2)}, 2),
         "broken file (the block at 344 ends past the file)"},
        {"head cut short", a + std::string(100, 'x'),
         "broken file (a block head at 344 ends early)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        writeToolAsin(c.bytes);
        EXPECT_EQ(FnOpenToolAsin(), 0);
        // The good block ahead of the fault must not survive either: one bad head rejects the
        // whole file.
        EXPECT_TRUE(NsToolAsinIndex().empty());
        EXPECT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\A"), 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{path() + ": " + c.message});
        // Closing returns 1 even after an open that failed.
        EXPECT_EQ(FnCloseToolAsin(), 1);
    }

    sink.clear();
    std::filesystem::remove(inst.host(path()));
    EXPECT_EQ(FnOpenToolAsin(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{path() + ": No such file or directory"});
}

TEST_F(ToolAsin, ManyBlocksAndLongBlocksAreAllKept) {
    std::string bytes;
    // Block i holds the single tool i % 100 + 1, so P299 must list 299 % 100 + 1 = 100.
    for (int i = 0; i < 300; ++i)
        bytes += toolAsinBlock("C:\\KTV9R\\INP\\P" + std::to_string(i), {asinRecord(i % 100 + 1, 0)});
    std::vector<NsToolAsinRecord> many;
    // Tools 1 to 150 become 201 to 350. All the replacements differ, so dropping repeats cannot
    // shorten the list.
    for (int t = 1; t <= 150; ++t)
        many.push_back(asinRecord(t, t + 200));
    bytes += toolAsinBlock("C:\\KTV9R\\INP\\LONG", many);
    writeToolAsin(bytes);
    ASSERT_EQ(FnOpenToolAsin(), 1);
    EXPECT_EQ(NsToolAsinIndex().size(), 301u);
    ASSERT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\P299"), 1);
    EXPECT_EQ(listed(), (std::vector<int>{100}));
    ASSERT_EQ(FnFindToolAsin("C:\\KTV9R\\INP\\LONG"), 1);
    const std::vector<int> tools = listed();
    ASSERT_EQ(tools.size(), 150u);
    EXPECT_EQ(tools.front(), 201);
    EXPECT_EQ(tools.back(), 350);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolAsin, LoadAfterTheCloseFailsWithTheSystemText) {
    writeToolAsin(toolAsinBlock("C:\\KTV9R\\INP\\A", {asinRecord(5, 6)}));
    ASSERT_EQ(FnOpenToolAsin(), 1);
    // Copied before the close, so the load gets a valid head and the closed file is the only thing
    // that can fail.
    const NsToolAsinHead head = NsToolAsinIndex()[0];
    ASSERT_EQ(FnCloseToolAsin(), 1);
    EXPECT_EQ(FnLoadToolAsin(head), 0);
    EXPECT_TRUE(NsToolAsinCurrentRecords().empty());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"FnLoadToolAsin: Bad file descriptor"});
}

TEST_F(ToolAsin, ExtensionPath) {
    // The old text shows that the result replaces the string's contents and is not appended to
    // them.
    std::string out = "old";
    MakeExtPath(out, "C:\\KTV9R\\INP\\P1", "GMT");
    EXPECT_EQ(out, "C:\\KTV9R\\INP\\P1.GMT");
}

class PartProgramHead : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
        // Written before any machine is classified; CRV2510 is the model the test below expects to
        // come out as type 1.
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\nCRV2510\n*END CORVEL MACHINE LIST\n");
    }
    static MachineDesc desc(const char* model, char typeLetter = '\0') {
        MachineDesc d;
        d.model = model;
        d.typeLetter = typeLetter;
        return d;
    }
    // The record has to be written and read before the kind is worked out, because the
    // classification uses the current machine record.
    void current(const MachineDesc& d) {
        fixtures::writeNstPr(inst, NsNstPrHead{}, d);
        ASSERT_EQ(NsReadCurMachine(), 1);
        NsGetCurMachineKind();
    }
    void writeToolFile(const std::string& base, const MachineDesc& d) {
        inst.writeFile(base, fixtures::gmtBytes(fixtures::gmtHead(d), d));
    }
    int typeOf(const std::string& path, int mode, const _machine* second = nullptr) {
        // 99 is no expected type, so an output the call leaves unset fails the comparison.
        std::uint8_t nest = 99, type = 99, flag = 99;
        LookUpPartProgramHead(path, nest, type, flag, mode, second);
        return type;
    }
};

TEST_F(PartProgramHead, ModeChoosesTheToolFileAndAMissingFileTakesTheCurrentMachine) {
    // The two tool files belong to machines of different types, so the type returned tells which
    // file was read.
    const std::string part = inst.folder("FMS_INP") + "P1";
    writeToolFile(part + ".GMT", desc("VJ1200"));      // laser: type 2
    writeToolFile(part + ".LMT", desc("PX100", 'Y')); // plasma: type 3
    const std::string none = inst.folder("FMS_INP") + "NONE";

    // Mode 0 reads the GMT and mode 1 the LMT, while mode 2 depends on the current machine. With
    // no file, the answer is the current machine's own type, here 0.
    current(desc("XJ1000")); // type 0
    EXPECT_EQ(typeOf(part, 0), 2);
    EXPECT_EQ(typeOf(part, 1), 3);
    EXPECT_EQ(typeOf(part, 2), 2); // GMT on a type-0 machine
    EXPECT_EQ(typeOf(none, 1), 0);

    current(desc("JWN300")); // type 2: mode 2 reads the LMT
    EXPECT_EQ(typeOf(part, 2), 3);
    EXPECT_EQ(typeOf(none, 2), 2);

    // A plasma machine classifies the caller's second machine record when the file is missing.
    current(desc("PX100", 'P'));
    // The second record counts only in mode 1 with the file missing, giving 1. Mode 0 falls back
    // to the plasma machine's 3, and an existing LMT takes precedence over the second record.
    const _machine second = fixtures::machineRecord(desc("CRV2510"));
    EXPECT_EQ(typeOf(none, 1, &second), 1);
    EXPECT_EQ(typeOf(none, 0, &second), 3);
    EXPECT_EQ(typeOf(part, 1, &second), 3);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
