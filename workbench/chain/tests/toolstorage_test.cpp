// Tests of the WKT tool storage steps (storage update, turret generation), the TELM turret
// interface file and "Create Turret by Parts" with its chain mode.
#include "workbench/chain/tests/fakehost.h"
#include "workbench/entry/tests/nestingfixture.h"

#include "workbench/chain/gcodeview.h"
#include "workbench/chain/toolstorage.h"

#include "testsupport/fixtures/configrecords.h"
#include "testsupport/golden.h"
#include "testsupport/toolstoragefakes.h"

#include <filesystem>
#include <functional>

using entrytest::addLines;
using entrytest::Line;
using entrytest::NestingTest;

namespace {

// Shared starting point for the setups below; tests that need more settings call it first and then
// add their own. With `wkt_tool_change` not set, both the storage step and the turret step answer
// 1 without calling out.
void wktSetup(NsSetupRecord& s) {
    s.nest_type = 2;
    s.wkt_tool_change = 1;
}

// Each test gets a new fixture object, so the fakes start without recorded calls. Only tests that
// loop over several cases must clear the fakes, the message sink and the failed-parts list
// themselves.
class ToolStorage : public NestingTest {
  protected:
    // The base set-up comes first because `configure` and `inst` belong to it. FNCONF.DAT is
    // written here because turret generation stops with a read error when it is absent.
    void SetUp() override {
        NestingTest::SetUp();
        configure(wktSetup);
        fixtures::writeFnConf(inst, fixtures::fnConfRecord());
    }

    // Part NAME (in C:\PARTS) with its staged work files ~N<number> in ~SYS.
    void addStagedPart(const std::string& name, int number, int quantity = 2, int nested = 0) {
        // `number` has to be the row's one-based position in the parts table, since the steps look
        // for the work file by part number: the second row is expected at ~N002. The quantity
        // still open is `quantity - nested`.
        writePart("C:\\PARTS\\" + name);
        writePart(stagedFile(number));
        addLines({Line{.path = "C:\\PARTS\\" + name, .name = name, .quantity = quantity,
                       .nested = nested}
                      .build()});
    }
    // The staged work file's path as the steps name it (the work base is lower case).
    std::string staged(int number) const {
        char name[16];
        // `%03d` pads to three digits, so 1 gives ~N001. Even the longest int fits in the 16 bytes
        // with its terminator.
        std::snprintf(name, sizeof name, "~N%03d", number);
        return WorkBaseFolder() + "~SYS\\" + name;
    }
    // The same in the case of the installation's folders, for writing.
    std::string stagedFile(int number) const {
        char name[16];
        std::snprintf(name, sizeof name, "~N%03d", number);
        return workBase() + "~SYS\\" + name;
    }

    // Makes the machine's turret and reloads it.
    void turret(const std::vector<int>& numbers, int stations = 72, char reserved = '\0') {
        // Changes the fixture's own `machine`, so a test can later compare what was handed over
        // with the same description.
        machine.tools.clear();
        for (int n : numbers)
            machine.tools.push_back(fixtures::tool(n, 'A', "RO", 5.0));
        machine.stations = stations;
        fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with the reserved flag unset.
        ASSERT_EQ(NsReadCurMachine(), 1);
        // Set on the loaded record after the reload, so the value is not part of the machine file
        // that was just written.
        NsCurMachineRecord().reserved_tools = reserved;
    }

    void resetExpander() {
        expander.answer = 1;
        expander.results.clear();
        expander.writeOutput = true;
        expander.outputBytes.clear();
        expander.calls.clear();
    }

    testsupport::StockRefreshFake refresh;
    testsupport::TurretExpanderFake expander;
};

// Separates the two levels of answer: the call's own return code decides whether the step goes on,
// then each entry's result decides whether that part was served. P2 has quantity 5 with 1 nested,
// so 4 are expected in its entry.
TEST_F(ToolStorage, StorageUpdateAnswersAndPerPartResults) {
    addStagedPart("P1", 1);
    addStagedPart("P2", 2, 5, 1);
    struct Case {
        const char* what;
        int answer;
        std::vector<int> results;
        // Expected return of the step: 1 as long as at least one part was served, otherwise 0.
        int step;
        std::vector<std::string> messages;
        std::vector<int> failed; // 0-based part numbers in the failed-parts list
    };
    const std::string illegal = "Internal Error !\nIllegal PartsList[i].result value\n7";
    // Result 0 is served and 1 puts the part in the failed-parts list. A 7 is reported and counts
    // as not served, but is not listed: {7, 0} still gives 1 through P2, while {1, 7} serves
    // nobody, gives 0 and lists only part 0.
    const Case cases[] = {
        {"served", 1, {0, 0}, 1, {}, {}},
        {"fatal", 0, {0, 0}, 0, {"Fatal Error \nStock_Refresh "}, {}},
        {"stop quietly", 2, {0, 0}, 0, {}, {}},
        {"an unknown answer goes on as 1", 5, {1, 0}, 1,
         {"Illegal Return Code = 5 \nStock_Refresh "}, {0}},
        {"an illegal entry result is not served", 1, {7, 0}, 1, {illegal}, {}},
        {"nothing served", 1, {1, 7}, 0, {illegal}, {0}},
    };
    // The failed-parts list outlives a call, so its count is zeroed for each case. The last case's
    // calls and list are left in place because the checks after the loop read them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        FailedPartsList().count = 0;
        refresh.calls.clear();
        refresh.answer = c.answer;
        refresh.results = c.results;
        EXPECT_EQ(RunStorageUpdate(), c.step);
        EXPECT_EQ(shown(), c.messages);
        ASSERT_EQ(refresh.calls.size(), 1u);
        std::vector<int> failed;
        for (int k = 0; k < FailedPartsList().count; ++k)
            failed.push_back(FailedPartsList().items[k].index);
        EXPECT_EQ(failed, c.failed);
    }

    // What the update was handed: the staged tool file, the part number twice, the part's path,
    // the table, a cleared result and the quantity still to nest.
    const _SU_PartsList& second = refresh.calls.back()[1];
    EXPECT_EQ(nsfield::str(second.work_file), staged(2) + ".GMT");
    EXPECT_EQ(int(second.part_no), 2);
    EXPECT_EQ(int(second.part_no_again), 2);
    EXPECT_EQ(nsfield::str(second.part_path), "C:\\PARTS\\P2");
    EXPECT_EQ(int(second.table), 0);
    // The last case answers 7 for this entry, yet 0 is expected here: the record shows the entry
    // as it was handed over, before the answer.
    EXPECT_EQ(int(second.result), 0);
    EXPECT_EQ(int(second.quantity), 4);
    // Left by the last case, where P1 got result 1. The item carries P1's full quantity 2 and
    // nested 0, not a remainder.
    const StorageUpdateItem item = FailedPartsList().items[0];
    EXPECT_EQ(int(item.kind), 0);
    EXPECT_EQ(int(item.quantity), 2);
    EXPECT_EQ(int(item.nested), 0);
}

TEST_F(ToolStorage, StorageUpdateRefusesMissingFilesAndEmptyRuns) {
    // Quantity 2 with 2 nested leaves nothing open, so the run is refused before the storage is
    // called.
    addStagedPart("P1", 1, 2, 2); // nothing left to nest
    EXPECT_EQ(RunStorageUpdate(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Quantity < Nested quantity ! "});

    sink.clear();
    writePart("C:\\PARTS\\P2");
    // P2 goes in as the second row without staged files, so the missing file named in the message
    // is that of number 2. P1 stays in the table but has nothing open.
    addLines({part("P2")});
    EXPECT_EQ(RunStorageUpdate(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"File does't exist \n" + staged(2) + ".GCD"});
    EXPECT_TRUE(refresh.calls.empty());

    // Without the tool storage nothing is asked.
    sink.clear();
    // Here the return value 1 means there is nothing to do and the chain may go on, so the tests
    // also check that neither fake was called.
    configure([](NsSetupRecord& s) { s.nest_type = 2; });
    EXPECT_EQ(RunStorageUpdate(), 1);
    EXPECT_EQ(RunWktTurretGeneration(), 1);
    EXPECT_TRUE(refresh.calls.empty());
    EXPECT_TRUE(expander.calls.empty());
    EXPECT_TRUE(shown().empty());
}

// Tools beyond the station count are ignored: with 3 stations, 610 and 702 drop out and the size
// falls from 18 to 15. The reserved flag raises the same five tools from 18 to 24. The function
// itself does not cap the result, as 102 shows, and an empty turret gives 1.
TEST_F(ToolStorage, TurretSizeFromTheMachinesTools) {
    const struct {
        std::vector<int> tools;
        int stations;
        char reserved;
        int size;
    } cases[] = {
        {{5, 12, 501, 610, 702}, 72, '\0', 18},
        {{5, 12, 501, 610, 702}, 72, 'Y', 24},
        {{5, 12, 501, 610, 702}, 3, '\0', 15}, // only the first three stations count
        {{99, 550}, 99, '\0', 102},
        {{}, 72, '\0', 1},
    };
    for (const auto& c : cases) {
        turret(c.tools, c.stations, c.reserved);
        EXPECT_EQ(WktTurretSize(NsCurMachineRecord(), NsCurToolTable()), c.size);
    }
}

TEST_F(ToolStorage, TurretGenerationHandsTheSetupOverAndLoadsTheExpandedTurret) {
    configure([](NsSetupRecord& s) {
        wktSetup(s);
        s.across_station = 3;
        s.global_tool_priority = 7;
        s.original_only = 0;
        s.auto_tool_assign = 1;
        s.mcode_from_part = 9;
    });
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    fnconf.turret_generation_value = 4;
    fixtures::writeFnConf(inst, fnconf);
    turret({5, 12, 501, 610, 702});
    addStagedPart("P1", 1);
    addStagedPart("P2", 2);
    {
        // Built by hand because `addStagedPart` has no common cut argument. It is the third row,
        // so its staged file carries number 3.
        Line common{.path = "C:\\PARTS\\P3", .name = "P3", .quantity = 1, .commonCut = 5};
        writePart("C:\\PARTS\\P3");
        writePart(stagedFile(3));
        addLines({common.build()});
    }
    // The storage could not serve P2: the turret step leaves it out.
    FailedPartsList().count = 1;
    // The last value is the zero-based index, so 1 stands for P2. The expander must therefore
    // receive two entries, P1 and P3.
    FailedPartsList().items[0] = StorageUpdateItem{0, 2, 0, 1};

    fixtures::MachineDesc expanded = machine;
    // A single tool that the input turret lacks, so finding 33 in the current table afterwards
    // proves that the expander's output was loaded.
    expanded.tools = {fixtures::tool(33, 'B', "RE", 10.0, 4.0)};
    expander.outputBytes = fixtures::parBytes(expanded);
    // Results follow the handed-over entries, not the table rows: the 2 belongs to the second
    // entry, which is P3 because P2 was left out.
    expander.results = {0, 2};
    ASSERT_EQ(RunWktTurretGeneration(), 1);
    EXPECT_TRUE(shown().empty());

    ASSERT_EQ(expander.calls.size(), 1u);
    const auto& call = expander.calls[0];
    EXPECT_EQ(call.inPath, inst.folder("FMS_TEMP") + "WKT_IN.PAR");
    EXPECT_EQ(call.outPath, inst.folder("FMS_TEMP") + "WKT_OUT.PAR");
    EXPECT_EQ(call.inBytes, fixtures::parBytes(machine));
    // Among these, 3 is `across_station`, 18 the turret size for these five tools, 9
    // `mcode_from_part` and 4 the value from FNCONF.DAT. The order matters, as the list is
    // compared as a whole.
    EXPECT_EQ(call.values, (std::vector<int>{3, 1, 0, 18, 1, 0, 9, 4}));
    ASSERT_EQ(call.entries.size(), 2u);
    EXPECT_EQ(nsfield::str(call.entries[0].work_file), staged(1) + ".GMT");
    EXPECT_EQ(int(call.entries[1].part_no), 3);
    EXPECT_EQ(int(call.entries[1].part_no_again), 3);
    EXPECT_EQ(int(call.entries[1].common_cut), 5);
    EXPECT_EQ(int(call.entries[0].common_cut), 0); // 'N' is above 10
    // P3 did not fit: it joins P2 in the failed-parts list.
    ASSERT_EQ(FailedPartsList().count, 2);
    // The list counts from 0 while `part_no` counts from 1, so P3 is index 2 here and part number
    // 3 in its entry.
    EXPECT_EQ(int(FailedPartsList().items[1].index), 2);
    EXPECT_EQ(int(NsCurToolTable()[0].tool_no), 33);
    // The five earlier tools are gone: the loaded turret replaces the table instead of being added
    // to it.
    EXPECT_EQ(int(NsCurToolTable()[1].tool_no), 0);
}

TEST_F(ToolStorage, TurretGenerationFailures) {
    addStagedPart("P1", 1);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> messages;
        // Tells failures found before the expander is called from those that arise from its
        // answer.
        bool called;
    };
    const std::string out = inst.folder("FMS_TEMP") + "WKT_OUT.PAR";
    const Case cases[] = {
        {"no FNCONF.DAT",
         [&] { std::filesystem::remove(inst.host(dataFile("FNCONF.DAT"))); },
         {"File Read Error:\nFNCONF.DAT"},
         false},
        {"a turret over 99", [&] { turret({99, 550}, 99); }, {"Tool number more than 99\n102 "},
         false},
        {"the expander stops", [&] { expander.answer = 2; }, {}, true},
        {"no output file",
         [&] { expander.writeOutput = false; },
         {"File not found !\nTurretExpander does not create file !\n" + out},
         true},
        {"no part served", [&] { expander.results = {1}; }, {}, true},
        {"an illegal result",
         [&] { expander.results = {7}; },
         {"Internal Error !\nIllegal PartsList[i].result value\n7"},
         true},
        {"a missing work file",
         [&] { std::filesystem::remove(inst.host(stagedFile(1) + ".GMT")); },
         {"File not found ! \n" + staged(1) + ".GMT"},
         false},
    };
    // Everything is put back to a working state first, including files an earlier case removed,
    // and only then does `arrange` break one thing. Running it earlier would undo the fault, for
    // example by writing FNCONF.DAT again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        FailedPartsList().count = 0;
        resetExpander();
        turret({5, 12});
        fixtures::writeFnConf(inst, fixtures::fnConfRecord());
        writePart(stagedFile(1));
        c.arrange();
        EXPECT_EQ(RunWktTurretGeneration(), 0);
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(expander.calls.size(), c.called ? 1u : 0u);
    }

    // Laser mode has no turret to build.
    sink.clear();
    resetExpander();
    // The last case's work file is still missing at this point, yet the step answers 1.
    WorkbenchEntrySettings().nestingMode = 2;
    EXPECT_EQ(RunWktTurretGeneration(), 1);
    EXPECT_TRUE(expander.calls.empty());
}

// Of the four rows, DONE has nothing open (1 of 1 nested), BRACKET is a drawing and F1 is a
// filler; P1 is the ordinary part with quantity to nest.
TEST_F(ToolStorage, TelmInterfaceFileListsTheRegularPartsToNest) {
    configure([](NsSetupRecord& s) {
        wktSetup(s);
        s.nest_filler = 1;
    });
    Line drawn{.path = "C:\\PARTS\\BRACKET", .name = "BRACKET", .quantity = 3};
    PartsData drawing = drawn.build();
    // Kind and extension are changed on the built record, turning an otherwise normal row with 3
    // open pieces into a drawing.
    drawing.file_kind = kPartKindDxf;
    nsfield::setText(drawing.extension, "DXF");
    addLines({part("P1"), Line{.path = "C:\\PARTS\\DONE", .quantity = 1, .nested = 1}.build(),
              drawing});
    {
        // F1 is added while this scope is alive; it ends before the interface file is written.
        FillerTableScope filler;
        addLines({part("F1")});
    }
    const std::string path = TelmInterfacePath();
    ASSERT_EQ(WriteTelmTurretInterface(path), 1);
    const auto cases = testsupport::golden::cases(
        NST_SOURCE_DIR "/workbench/chain/tests/golden/telminterface",
        {"TelmCreateTurretInterface.dat"});
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_TRUE(testsupport::golden::complete(cases[0]));
    EXPECT_TRUE(testsupport::golden::matches(cases[0], "TelmCreateTurretInterface.dat",
                                             inst.readFile(path)));
}

TEST_F(ToolStorage, CreateTurretByPartsAndItsChainMode) {
    chaintest::FakeHost host(false);
    testsupport::TurretTemplateFake stdt;
    const std::string turretFile = inst.folder("FMS_TEMP") + "Nesting.STDT";
    const std::string interface = inst.folder("FMS_TEMP") + "TelmCreateTurretInterface.dat";

    // Refused while a drawing window is open, and without parts to nest.
    DrawingWindowOpen() = true;
    // No parts are loaded yet either, but only the window message appears, so the window is
    // checked first. The sink is not cleared before the second call, hence both messages in one
    // list.
    EXPECT_EQ(CreateTurretByParts(nullptr), 0);
    DrawingWindowOpen() = false;
    EXPECT_EQ(CreateTurretByParts(nullptr), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "Drawing window is open. \nPlease close drawing window first. ",
                           "No parts to nest ! "}));
    EXPECT_FALSE(CanCreateTurretByParts());

    addP1();
    EXPECT_TRUE(CanCreateTurretByParts());
    sink.clear();
    // Any copy answer tested other than 1 is refused: 4 shows up in the message and the command
    // returns 0 before a chain starts.
    stdt.copyAnswer = 4;
    EXPECT_EQ(CreateTurretByParts(nullptr), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Error:4 STDT_CopyFromNSTPR \n" + turretFile + " "});

    // The template is updated only when the program exits with 1. An update answer of 2 is
    // reported, but the command has already returned 1 by then.
    const struct {
        int exit;
        int update;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
    } cases[] = {
        {1, 1, {"copy " + turretFile, "update " + turretFile}, {}},
        {0, 1, {"copy " + turretFile}, {}},
        {1, 2, {"copy " + turretFile, "update " + turretFile},
         {"Error:2 STDT_UpdateNSTPR \n" + turretFile + " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit * 10 + c.update);
        sink.clear();
        stdt.calls.clear();
        stdt.copyAnswer = 1;
        stdt.updateAnswer = c.update;
        host.calls.clear();
        host.exits["TelmCreateTurret"] = {c.exit};
        ASSERT_EQ(CreateTurretByParts(nullptr), 1);
        // The program's exit and what follows it are handled while the clock runs, so update calls
        // and messages can be checked only after this.
        host.runClock();
        EXPECT_EQ(stdt.calls, c.calls);
        EXPECT_EQ(shown(), c.messages);
        const std::vector<std::string> trace = host.trace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "TelmCreateTurret " + interface + " /NEST"),
                  trace.end());
        // Expected in all three cases, so the machine is reloaded and the channel goes back to
        // mode 0 even when the program exits with 0 or the update fails.
        EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), ".ReloadCurrentMachine"),
                  host.calls.end());
        EXPECT_EQ(Chain().channel[0].mode, 0);
    }

    // Laser mode and the filler tab have no turret command.
    WorkbenchEntrySettings().nestingMode = 2;
    EXPECT_FALSE(CanCreateTurretByParts());
}

} // namespace

namespace {

TEST_F(ToolStorage, GcodeViewRefusedWhileADrawingIsOpen) {
    chaintest::FakeHost host(false);
    host.runningPolls = 1000; // the viewer stays open
    DrawingWindowOpen() = true;
    // The refused call also returns 1, so the return value does not tell whether the viewer
    // started; the empty host calls do.
    EXPECT_EQ(ShowGcodeFile("C:\\PARTS\\P1.GCD"), 1);
    EXPECT_TRUE(host.calls.empty());
    DrawingWindowOpen() = false;
    EXPECT_EQ(ShowGcodeFile("C:\\PARTS\\P1.GCD"), 1);
    EXPECT_EQ(host.trace(),
              (std::vector<std::string>{"1:0", "1:10", "NcReplay C:\\PARTS\\P1.GCD 0 0"}));
    // Covers both calls: the single message comes from the refused one, and the second adds none.
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "Drawing window is open. \nPlease close drawing window first. "}));
}

} // namespace
