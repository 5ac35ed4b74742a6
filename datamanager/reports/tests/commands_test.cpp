// The print commands around the reports: what they refuse (no selected pattern, an old .SCH), a
// printing program that does not start, the pattern plot's starts of the simulator, and the note
// printed after the used tools.
#include "datamanager/reports/tests/reportfixture.h"

namespace {

using namespace reporttest;
using namespace nstplan;

class PrintCommandTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        folder_ = std::make_unique<ProgramFolder>(inst.folder("FMS_BIN"));
    }
    void TearDown() override {
        folder_.reset();
        ReportTest::TearDown();
    }
    // A punch pattern with its program and tool file.
    void punchPattern(const std::string& name) {
        schFile(kOut, name, fixtures::SchDesc(), {partRecord("C:\\P\\A.GCD", "A", 1, 0, 1, 1, 1)});
        fixtures::MachineDesc m;
        m.tools = {usedTool(1, 'A', "RO", 10, 0, 5)};
        gmtFile(kOut, name, m);
        inst.writeFile(std::string(kOut) + "\\" + name + ".GCD", "%\r\nG28\r\n");
    }
    std::unique_ptr<ProgramFolder> folder_;
};

// In storage mode the production schedule, the G-code, the pattern plot and the used tools need a
// selected pattern: a warning, and nothing is printed.
TEST_F(PrintCommandTest, NoSelectedPatternIsAWarning) {
    testsupport::linkStub(inst, "PagePrint");
    testsupport::linkStub(inst, "NcReplay");
    punchPattern("P1");
    auto d = dialog();
    host.grid().setRowSelected(1, false);
    for (int command :
         {kCmdProductionSchedule, kCmdPrintGcode, kCmdPatternPlot, kCmdPrintUsedTool}) {
        SCOPED_TRACE(command);
        sink.clear();
        d->OnCommand(command);
        ASSERT_EQ(sink.records().size(), 1u);
        const auto& m = sink.records()[0].message;
        EXPECT_EQ(m.text, "Please select NC pattern(s) for printing");
        EXPECT_EQ(m.caption, "Nesting Data Manager-Print");
        EXPECT_EQ(m.icon, notice::Icon::Warning);
        EXPECT_FALSE(d->Busy());
    }
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
    EXPECT_FALSE(inst.fileExists(temp("nstprint.txt")));
}

// A pattern of the old version is not printed: string 57640 under the data manager's title.
TEST_F(PrintCommandTest, AnOldPatternIsNotPrinted) {
    testsupport::linkStub(inst, "PagePrint");
    schFile(kOut, "OLD", fixtures::SchDesc(), {}, 0, 1, 1000);
    auto d = dialog();
    host.grid().select(1, kColName);
    d->OnCommand(kCmdProductionSchedule);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text,
              "The current selected file is older version\nPlease update it to new version");
    EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager");
    EXPECT_FALSE(d->Busy());
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
    EXPECT_FALSE(inst.fileExists(temp("nstprint.txt1")));
    EXPECT_FALSE(inst.fileExists(temp("nstprint.txt")));
}

// Without the printing program: "Error Printing" ("Error Printing G-code" for the G-code), and
// the report files stay for another try.
TEST_F(PrintCommandTest, APrintingProgramThatDoesNotStartLeavesTheReports) {
    punchPattern("P1");
    auto d = dialog();
    host.grid().select(1, kColName);
    d->OnCommand(kCmdProductionSchedule);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error Printing"});
    EXPECT_FALSE(d->Busy());
    EXPECT_NE(report("nstprint.txt1").find("Pattern name      : P1"), std::string::npos);
    EXPECT_EQ(report("nstprint.txt1"), report("nstprint.txt"));
    sink.clear();
    d->OnCommand(kCmdPrintGcode);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error Printing G-code"});
    EXPECT_NE(report("nstprint.txt").find("G C O D E   L I S T"), std::string::npos);
}

// One pattern: the simulator is started with the pattern, mode and family, "/p" and "/s", and
// watched; several: each started in turn with "/p" and waited for. The menu row stays.
TEST_F(PrintCommandTest, ThePatternPlotStartsTheSimulatorPerPattern) {
    testsupport::linkStub(inst, "NcReplay");
    punchPattern("P1");
    punchPattern("P2");
    auto d = dialog();
    host.grid().select(1, kColName);
    d->state().menuRow = 1;
    d->OnCommand(kCmdPatternPlot);
    EXPECT_TRUE(d->Busy());
    waitForTheProgram(*d);
    const std::string first = host.grid().rowData(1);
    const std::string second = host.grid().rowData(2);
    EXPECT_EQ(testsupport::stubLines(inst),
              std::vector<std::string>{"NcReplay " + first + " 0 0 /p /s"});

    host.grid().select(1, kColName, 2, kColName);
    d->OnCommand(kCmdPatternPlot);
    EXPECT_FALSE(d->Busy());
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"NcReplay " + first + " 0 0 /p /s",
                                        "NcReplay " + first + " 0 0 /p",
                                        "NcReplay " + second + " 0 0 /p"}));
    EXPECT_EQ(d->state().menuRow, 1);
    EXPECT_TRUE(sink.records().empty());

    // The simulator missing: string 57643, and the loop ends.
    std::filesystem::remove(inst.host(inst.folder("FMS_BIN")) + "/NcReplay");
    d->OnCommand(kCmdPatternPlot);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to execute simulation module!!"});
}

// "&Note" right after "&Used Tool" writes and prints the note into the current report file, not
// the joined used tools.
TEST_F(PrintCommandTest, TheNoteAfterTheUsedToolsPrintsTheNote) {
    testsupport::linkStub(inst, "PagePrint",
                          {testsupport::StubAnswer(), testsupport::StubAnswer()});
    punchPattern("A");
    schedule("WEEK1", {"A"});
    inst.writeFile(std::string(kScheduleFolder) + "WEEK1.TXT", "Check the clamps.\r\n");
    auto d = dialog();
    d->OnCommand(kCmdPrintUsedTool);
    waitForTheProgram(*d);
    d->OnCommand(kCmdPrintNote);
    waitForTheProgram(*d);
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"PagePrint " + temp("nstprint.txt"),
                                        "PagePrint " + temp("nstprint.txt1")}));
    const std::string note = report("nstprint.txt1");
    EXPECT_NE(note.find(" N O T E   F O R   T H E   S C H E D U L E\r\n\r\nCheck the clamps.\r\n"),
              std::string::npos);
    EXPECT_EQ(note.find("U S E D"), std::string::npos);
    EXPECT_NE(report().find(" U S E D   T O O L   L I S T"), std::string::npos);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
