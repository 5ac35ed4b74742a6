// Tests of the Nesting command: the hand-over with the files a run reads, the first failed check
// stopping the command with exactly its message, and the ordering of the tables by priority.
#include "workbench/entry/tests/nestingfixture.h"

#include "workbench/entry/nestingchecks.h"

#include <functional>

using entrytest::addLines;
using entrytest::bytesOf;
using entrytest::Line;
using entrytest::NestingTest;

namespace {

// A made-up address that stands for a view. The tests pass it to OnNesting and compare it with the
// pointer the run control recorded, so nothing on that path may dereference it.
CKWBView* const kView = reinterpret_cast<CKWBView*>(0x1234);

} // namespace

TEST_F(NestingTest, PassingJobIsStagedAndHandedOver) {
    // The staged program calls T123 (the filter shortens T1234567): the machine carries it.
    machine.tools = {fixtures::tool(123, 'A', "RO", 10.0)};
    // SetUp wrote NST.PR before this tool was put into the machine, so the file is written again
    // and read back. Without this the run would work with the tools of the first version and stop
    // at the T123 call.
    fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    ASSERT_EQ(NsReadCurMachine(), 1);
    writePart("C:\\PARTS\\P1", "G92X1000.Y500.\nT1234567 X10.\nM30\n");
    writePart("C:\\PARTS\\P2");
    addLines({part("P1"), part("P2")});

    ASSERT_EQ(OnNesting(kView), 1) << ::testing::PrintToString(sink.texts());
    // shown() leaves out the offer to store the configuration for the machine, which the fixture
    // declines. The raw sink.texts() would hold that question even in a run that passes.
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
    EXPECT_EQ(run.calls, std::vector<std::string>{"StartNestingChain"});
    EXPECT_EQ(run.views, std::vector<CKWBView*>{kView});
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");

    // NST.PR: the run's material and thickness, no batch, no blank-sheet run.
    const std::string nstPr = inst.readFile(dataFile("NST.PR"));
    NsNstPrHead head;
    // The head is copied from the front of NST.PR, so the file has to be at least that long.
    // NSTSETUP.DAT below is a single record and must match its size exactly.
    ASSERT_GE(nstPr.size(), sizeof head);
    std::memcpy(&head, nstPr.data(), sizeof head);
    EXPECT_EQ(nsfield::text(head.material), "SPC");
    // Thickness is held as a whole number of thousandths: the stock sheet of 1.0 appears as 1000.
    EXPECT_EQ(static_cast<int>(head.thickness), 1000);
    EXPECT_EQ(static_cast<int>(head.batch), 0);
    EXPECT_EQ(static_cast<int>(head.blank_nesting), 0);

    // The configuration tells the chain programs where the staged programs lie.
    const std::string setup = inst.readFile(dataFile("NSTSETUP.DAT"));
    NsSetupRecord record;
    ASSERT_EQ(setup.size(), sizeof record);
    std::memcpy(&record, setup.data(), sizeof record);
    EXPECT_EQ(static_cast<int>(record.output_drive), int{'C'});
    EXPECT_EQ(nsfield::text(record.output_dir), "~SYS");

    const std::vector<NsPartsRecord> parts = partsFile("NSTPARTS.DAT");
    ASSERT_EQ(parts.size(), 2u);
    // The work name joins the drive directly to the staged folder and leaves out the work base.
    // C:~SYS\~N001 here belongs to the file C:\KTV9R\INP\~SYS\~N001.GCD checked below.
    EXPECT_EQ(nsfield::text(parts[0].work_name), "C:~SYS\\~N001");
    EXPECT_EQ(nsfield::text(parts[1].work_name), "C:~SYS\\~N002");

    // The list starts with a three-digit count, then gives each staged name, a tab and the source
    // path without extension. The numbering follows the order of the lines, so P1 is ~N001 and P2
    // is ~N002.
    EXPECT_EQ(inst.readFile(dataFile("FileNameList.txt")),
              "002\r\n~N001\tC:\\PARTS\\P1\r\n~N002\tC:\\PARTS\\P2\r\n");
    EXPECT_EQ(inst.readFile(dataFile("FileNameList_Ext.txt")),
              "002\r\n~N001|0|0|0||C:\\PARTS\\P1\r\n~N002|0|0|0||C:\\PARTS\\P2\r\n");
    // With no filler lines in the job the file is still written and holds just its zero count.
    EXPECT_EQ(inst.readFile(dataFile("FileNameListFiller.txt")), "000\r\n");

    // The staged program went through the program-text filter; its tool file and special-tool
    // file lie beside it.
    EXPECT_EQ(inst.readFile(workBase() + "~SYS\\~N001.GCD"),
              "G92X1000.Y500.\r\nT123 X10.\r\nM30\r\n");
    EXPECT_TRUE(inst.fileExists(workBase() + "~SYS\\~N001.GMT"));
    EXPECT_TRUE(inst.fileExists(workBase() + "~SYS\\~N002.GSP"));
    EXPECT_TRUE(inst.fileExists(workBase() + "~NC\\P2.GCD"));
}

TEST_F(NestingTest, ScheduleModeTakesTheScheduleName) {
    struct ScheduleView : NestingView {
        // The name goes both ways: it arrives holding the stored schedule name and leaves holding
        // the new one. The return value 1 lets the command go on.
        int RunScheduleNameDialog(std::string& name) override {
            shown = name;
            name = "job7";
            return 1;
        }
        std::string shown;
    } view;
    SetNestingView(&view);
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        // This flag makes the command ask for a schedule name, which the view above answers.
        s.fms_schedule = 1;
    });
    inst.setUser("System data", "Schedule name", "old");
    writePart("C:\\PARTS\\P1");
    addLines({part("P1")});

    ASSERT_EQ(OnNesting(kView), 1) << ::testing::PrintToString(sink.texts());
    // Names are put into upper case in both directions: the stored "old" reaches the dialog as
    // OLD, and the answer "job7" is kept as JOB7.
    EXPECT_EQ(view.shown, "OLD");
    std::string stored;
    NsGetScheduleName(stored);
    EXPECT_EQ(stored, "JOB7");
    NsNstPrHead head;
    std::memcpy(&head, inst.readFile(dataFile("NST.PR")).data(), sizeof head);
    // The head of NST.PR gets the fixed name ~TEMP. The name that was entered is kept apart from
    // it and read with NsGetScheduleName.
    EXPECT_EQ(nsfield::text(head.schedule_name), "~TEMP");
    SetNestingView(nullptr);
}

// Finding each part to nest, which copies its program into the ~NC work folder, runs under the
// wait cursor like the parts-present check before it: the copy appears inside the second long
// operation.
TEST_F(NestingTest, PartFilesAreFoundUnderTheWaitCursor) {
    struct WaitView : NestingView {
        // Asked at each call of the view, so a log entry tells whether the copy was on disk at
        // that moment. It is a function because the local struct cannot reach the test's
        // installation by itself.
        std::function<bool()> copied;
        std::vector<std::string> log;
        void BeginLongOperation() override { log.push_back(copied() ? "begin, copied" : "begin"); }
        void EndLongOperation() override { log.push_back(copied() ? "end, copied" : "end"); }
    } view;
    view.copied = [this] { return inst.fileExists(workBase() + "~NC\\P1.GCD"); };
    SetNestingView(&view);
    writePart("C:\\PARTS\\P1");
    addLines({part("P1")});
    const int started = OnNesting(kView);
    SetNestingView(nullptr);
    EXPECT_EQ(started, 1) << ::testing::PrintToString(sink.texts());
    // The first pair belongs to the parts-present check and leaves no copy. The second operation
    // also begins without one and ends with it, which places the copying between those two calls.
    EXPECT_EQ(view.log, (std::vector<std::string>{"begin", "end", "begin", "end, copied"}));
}

// One failing fixture per check: the command stops with exactly that check's message and hands
// nothing over.
TEST_F(NestingTest, EachFailedCheckStopsWithItsMessage) {
    struct Case {
        const char* check;
        // The table is built once, before the fixture is renewed for each case, so a case gets the
        // fixture as an argument. Access through a NestingTest reference needs the helpers to be
        // public there.
        std::function<void(NestingTest&)> arrange;
        std::string message;
        int answer = 0; // scripted answer of the check's question
    };
    auto zrnRecord = [](const char* material, std::int32_t thickness) {
        NsZrnRecord r{};
        nsfield::setText(r.material, material);
        r.thickness = thickness;
        return r;
    };
    const std::vector<Case> cases = {
        {"drawing window",
         [](NestingTest& t) {
             t.addP1();
             DrawingWindowOpen() = true;
         },
         "Drawing window is open. \nPlease close drawing window first. "},
        {"material",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             addLines({Line{.path = "C:\\PARTS\\P1", .material = "", .quantity = 1}.build()});
         },
         "Error \n Material is blank"},
        {"thickness",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             t.writePart("C:\\PARTS\\P2");
             // The second line is in order: one line with thickness zero is enough to stop the
             // whole job.
             addLines({Line{.path = "C:\\PARTS\\P1", .thickness = 0}.build(), t.part("P2")});
         },
         "Error \n Thickness is zero"},
        {"quantity",
         [](NestingTest& t) {
             t.addP1();
             // No files are written for P2, yet the quantity message comes. This case therefore
             // also holds the quantity check ahead of the search for part files.
             addLines({Line{.path = "C:\\PARTS\\P2", .quantity = 0}.build()});
         },
         "Error \n Check the Quantity"},
        {"a tool the machine does not carry",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1", "G92X100.Y50.\nG90X10.Y10.T999\nG50\n");
             addLines({t.part("P1")});
         },
         "The machine does not carry tool T999 of the part program of P1.\n001  C:\\PARTS\\P1"},
        {"quantity beyond what an entry holds",
         [](NestingTest& t) {
             t.addP1();
             // One million gets the same message as zero, so both ends of the quantity range share
             // one text.
             addLines({Line{.path = "C:\\PARTS\\P2", .quantity = 1000000}.build()});
         },
         "Error \n Check the Quantity"},
        {"unit",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             // The unit is changed in a copy of the machine, so M1 keeps its own unit and only the
             // part's tool file disagrees. The message names the copy in ~NC first and the source
             // path second.
             fixtures::MachineDesc inch = t.machine;
             inch.unit = 'E';
             t.inst.writeFile("C:\\PARTS\\P1.GMT",
                              fixtures::gmtBytes(fixtures::gmtHead(inch), inch));
             addLines({t.part("P1")});
         },
         "Error \n Inconsistent unit\nC:\\KTV9R\\INP\\~NC\\P1.GMT \n001: C:\\PARTS\\P1 "},
        {"a tool file cut short",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             const std::string gmt = t.inst.readFile("C:\\PARTS\\P1.GMT");
             t.inst.writeFile("C:\\PARTS\\P1.GMT", gmt.substr(0, 100));
             addLines({t.part("P1")});
         },
         "Error:\nPart File cannot be read (cut short or damaged)\nC:\\KTV9R\\INP\\~NC\\P1.GMT "
         "\n001: C:\\PARTS\\P1 "},
        {"duplicates",
         [](NestingTest& t) {
             t.addP1();
             // Together with the line from addP1 this makes two lines of one path, the 2 in the
             // message. Answering No stops the command.
             addLines({t.part("P1")});
         },
         "C:\\PARTS\\P1 \n\n2 duplicate parts entered.  \nAccept anyway ?\n", notice::kIdNo},
        {"part files",
         [](NestingTest& t) {
             t.addP1();
             addLines({t.part("NOPE")});
         },
         "Parts Does Not Exist. \n002: C:\\PARTS\\NOPE "},
        {"tool change",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             NsGmtHead head = fixtures::gmtHead(t.machine, "ver2.0");
             head.tool_change = 1;
             // Replaces the tool file from writePart by one whose head reports a tool change. The
             // program text stays as it was.
             t.inst.writeFile("C:\\PARTS\\P1.GMT", fixtures::gmtBytes(head, t.machine));
             addLines({t.part("P1")});
         },
         "Tool Change Deteced in Regular parts  \n001  C:\\PARTS\\P1"},
        {"automatic tooling",
         [](NestingTest& t) {
             // A drawing has no tool file of its own and needs a tooling setup file. None is
             // arranged here, so the command stops before any tooling.
             WorkbenchEntrySettings().nestingMode = 2;
             t.inst.writeFile("C:\\PARTS\\D1.dxf", "0\nEOF\n");
             addLines({t.part("D1")});
         },
         "No Auto Tool Fit setup file (TCF file) for this Material and Thickness is found. "
         "\nPlease add appropriate setup file to the list in the Nesting Configuration. "},
        {"material list",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             // The stock written by SetUp holds SPC alone, so AL with the default thickness finds
             // no entry.
             addLines({Line{.path = "C:\\PARTS\\P1", .material = "AL"}.build()});
         },
         "Material or Thickness Error \nCheck the Material file"},
        {"shear line",
         [zrnRecord](NestingTest& t) {
             t.configure([](NsSetupRecord& s) { s.nest_type = 1; });
             // The file is a 32-bit count followed by the records. Its one record has the job's
             // thickness, 1000, but the material AL, so an SPC part finds no match.
             t.inst.writeFile(t.dataFile("NSTZRN.DAT"),
                              bytesOf(std::int32_t{1}) + bytesOf(zrnRecord("AL", 1000)));
             t.addP1();
         },
         "No preset ZRN growth compensation value is found for the target material type and "
         "thickness. \nPlease register growth compensation value at the ZRN page of Nesting "
         "Configuration. \n    Material type: SPC \n    Thickness: 1 "},
        {"bins",
         [](NestingTest& t) {
             t.configure([](NsSetupRecord& s) {
                 s.nest_type = 2;
                 s.unloader = 2;
             });
             t.addP1();
         },
         "No QVT bin has been assigned to at least one of your parts. \nQVT will not unload such "
         "parts. ",
         notice::kIdCancel},
        {"part removal",
         [](NestingTest& t) {
             t.configure([](NsSetupRecord& s) {
                 s.nest_type = 2;
                 s.unloader = 4;
             });
             t.addP1();
         },
         "Unloading position for KZ is not assigned to at least one of your parts. \nKZ will "
         "not unload such parts. \nIf you like to assign unloading position to the parts please "
         "use \nUnloading Layout under the Nesting Menu. ",
         notice::kIdCancel},
        {"parts to nest",
         [](NestingTest& t) {
             t.writePart("C:\\PARTS\\P1");
             // Three wanted less three already nested leaves nothing to do, although the line
             // itself passes the quantity check.
             addLines({Line{.path = "C:\\PARTS\\P1", .quantity = 3, .nested = 3}.build()});
         },
         "No parts to nest !\nPlease check quantity vs. nested. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // The framework has already run SetUp when the loop starts, so each turn closes the open
        // fixture before making a new one. The fixture of the last case is closed by the
        // framework.
        TearDown();
        SetUp();
        c.arrange(*this);
        // A case that ends without a question leaves the answer at 0 and scripts nothing. The
        // configuration offer is then declined by the answer stored in the installation.
        if (c.answer) {
            // The configuration offer comes first; the check's question follows.
            sink.script(notice::kIdNo);
            sink.script(c.answer);
        }
        EXPECT_EQ(OnNesting(kView), 0);
        // This must stop the test when nothing was shown, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(shown().back(), c.message);
        // For the cases with a question this shows that both scripted answers were used, and so
        // that the check did ask.
        EXPECT_EQ(sink.unusedAnswers(), 0u);
        EXPECT_TRUE(run.calls.empty());
        EXPECT_FALSE(inst.fileExists(dataFile("NSTPARTS.DAT")));
        sink.clear();
    }
}

TEST_F(NestingTest, OrderingByPriorityLosesNoEntry) {
    PartsTable& regular = RegularParts();
    // The expected order comes from these numbers: priority 1 (C), the two entries of priority 3
    // in entry order (B, E), then 0 (A), which counts as behind the numbered ones, and last 12
    // (D).
    addLines({Line{.path = "A", .priority = 0}.build(), Line{.path = "B", .priority = 3}.build(),
              Line{.path = "C", .priority = 1}.build(), Line{.path = "D", .priority = 12}.build(),
              Line{.path = "E", .priority = 3}.build()});
    EXPECT_EQ(PartsDataOrder(), 1);
    std::vector<std::string> order;
    for (int i = 0; i < regular.count; ++i)
        order.emplace_back(nsfield::text(regular[i].part_path));
    // The entry with priority 12 has no place in the order: it keeps its entry order at the end.
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "E", "A", "D"}));
    // Five entries are in the table and four found a place, which gives the 5 : 4. The function
    // still returns 1, and D is kept.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Internal Error !\nPartsDataOrder\nCount does not much ! 5 : 4"});

    // Two entries of one part path exchanged by the ordering leave the order as it is.
    sink.clear();
    ClearPartsTable();
    // Priority 1 would move the second line to the front, but the paths read X, X before and
    // after. The result is 0 and the first entry still has priority 0.
    addLines({Line{.path = "X", .priority = 0}.build(), Line{.path = "X", .priority = 1}.build()});
    EXPECT_EQ(PartsDataOrder(), 0);
    EXPECT_EQ(static_cast<int>(regular[0].record.priority), 0);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(NestingTest, NormalisationsOfTheTables) {
    addLines({Line{.rotation = 2, .commonCut = '5'}.build()});
    NormalizeCommonCutCodes();
    ResetPartFlags();
    EXPECT_EQ(static_cast<int>(RegularParts()[0].record.common_cut),
              int{'N'}); // a Shape nest knows only N, X, Y, Z
    EXPECT_EQ(static_cast<int>(RegularParts()[0].record.rotation),
              2); // kept outside Rect and ZRN nests
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    // Only the common cut is set anew. The rotation is still 2 from the first half, so the last
    // expectation shows that ResetPartFlags clears it for this nest type.
    RegularParts()[0].record.common_cut = 'Y';
    NormalizeCommonCutCodes();
    ResetPartFlags();
    EXPECT_EQ(static_cast<int>(RegularParts()[0].record.common_cut),
              0); // a ZRN nest holds pattern numbers
    EXPECT_EQ(static_cast<int>(RegularParts()[0].record.rotation), 0);
}

TEST_F(NestingTest, SameNameNoticeIsAskedOncePerCommand) {
    writePart("C:\\PARTS\\P1");
    writePart("C:\\PARTS\\P2");
    inst.writeFile("C:\\PARTS\\P1.NC", "%\n");
    inst.writeFile("C:\\PARTS\\P2.NC", "%\n");
    addLines({part("P1"), part("P2")});
    // One answer is scripted though both parts have an .NC file beside them. The single text
    // expected below shows that the second part raised no further question.
    sink.script(notice::kIdOk);
    EXPECT_EQ(CheckPartsPresent(), 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"The system found .GCD/.GMT and .NC file of same part "
                                       "program in same directory. \nThe system will use .GCD "
                                       "and .GMT in the following process. "});
    // A part with only its tool file names the missing program text.
    sink.clear();
    inst.writeFile("C:\\PARTS\\T1.GMT", "");
    ClearPartsTable();
    addLines({part("T1")});
    EXPECT_EQ(CheckPartsPresent(), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{".GCD file does not exist. \n001: C:\\PARTS\\T1.GCD "});
}
