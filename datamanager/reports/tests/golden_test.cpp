// The reports as written, against golden files read by hand: the production schedule of a punch
// pattern and of a shear-line pattern, of a schedule of three patterns with the job summary, the
// used tools of two patterns joined, the simple list and a G-code listing.
#include "datamanager/reports/tests/reportfixture.h"

namespace {

using namespace reporttest;
using namespace nstplan;
namespace golden = testsupport::golden;

class ReportGolden : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        testsupport::linkStub(inst, "PagePrint");
        folder_ = std::make_unique<ProgramFolder>(inst.folder("FMS_BIN"));
    }
    void TearDown() override {
        // Reverse order of SetUp: the program folder goes before the base fixture is torn down.
        folder_.reset();
        ReportTest::TearDown();
    }

    // The punch pattern P1: four parts (one turned, two fillers, one of them turned), four tools
    // (a special tool among them, named in the .GSP with 12 characters) on a machine whose
    // first auto-index station is 5.
    void punchPattern(const std::string& name = "P1", int sheets = 3) {
        fixtures::SchDesc desc;
        desc.quantity = sheets;
        desc.shelf = 2;
        desc.punchSeconds = 320;
        desc.materialId = "MAT-001";
        // Both fillers have bin 0 and repeat the sequence numbers 1 and 2 of the regular parts.
        // partRecord stores sizes times 1000, so 300 becomes 300000.
        schFile(kOut, name, desc,
                {partRecord("C:\\PARTS\\BRACKET.GCD", "BR-100", 4, 1, 1, 300, 200),
                 partRecord("C:\\PARTS\\PLATE.GCD", "PL-200", 2, 2, 2, 500, 400, true),
                 partRecord("C:\\PARTS\\TAB.GCD", "TB-1", 6, 0, 1, 50, 40, false, true),
                 partRecord("C:\\PARTS\\WASHER.GCD", "WS-9", 10, 0, 2, 30, 30, true, true)});
        fixtures::MachineDesc m;
        m.autoIndex1 = 5;
        _tools rect = usedTool(103, 'C', "RE", 30, 10, 40);
        rect.mark = 1;
        _tools special = usedTool(13, 'D', "SP", 50, 50, 2);
        // Tool 13 gets one name here and another in the .GSP below, so the golden text tells which
        // of them was printed.
        nsfield::setText(special.sp_name, "OLDNAME");
        _tools square = usedTool(5, 'B', "SQ", 20, 20, 8);
        square.angle = 45000;
        // The tools are not in station order: the number modulo 100 gives 3, 1, 13 and 5, so
        // SortToolsByStation would turn 103, 1, 13, 5 into 1, 103, 5, 13.
        m.tools = {rect, usedTool(1, 'A', "RO", 10, 0, 120), special, square};
        gmtFile(kOut, name, m);
        gspFile(kOut, name, {{13, "LOUVRE-UP-12"}});
    }

    std::unique_ptr<ProgramFolder> folder_;
};

TEST_F(ReportGolden, ProductionScheduleOfAPunchPattern) {
    punchPattern();
    auto d = dialog();
    host.grid().select(1, kColName);
    d->OnCommand(kCmdProductionSchedule);
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    EXPECT_TRUE(golden::matches(goldenCase("storage-punch"), "expected.txt", report()));
}

TEST_F(ReportGolden, ProductionScheduleOfAShearPattern) {
    fixtures::SchDesc desc;
    desc.shearPattern = true;
    desc.shearSeconds = 200;
    schFile(kOut, "S1", desc,
            {partRecord("C:\\PARTS\\STRIP.GCD", "ST-1", 12, 3, 1, 1250, 100),
             partRecord("C:\\PARTS\\STRIP2.GCD", "ST-2", 5, 4, 2, 1250, 80, true)});
    gmtFile(kOut, "S1", fixtures::MachineDesc());
    auto d = dialog();
    host.grid().select(1, kColName);
    d->OnCommand(kCmdProductionSchedule);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(golden::matches(goldenCase("storage-shear"), "expected.txt", report()));
}

TEST_F(ReportGolden, ProductionScheduleOfAScheduleWithTheJobSummary) {
    inst.setMachine("Option", "Enable print custom1", "1");
    // A, B and C share tool 1; B adds tool 2; C runs a shear-line program beside its punch one.
    fixtures::MachineDesc m;
    fixtures::SchDesc a;
    a.quantity = 2;
    a.punchSeconds = 600;
    schFile(kOut, "A", a,
            {partRecord("C:\\PARTS\\BRACKET.GCD", "BR-100", 4, 1, 1, 300, 200),
             partRecord("C:\\PARTS\\TAB.GCD", "TB-1", 6, 0, 1, 50, 40, false, true)});
    // m is reused for all three patterns with only its tools replaced. Hits are per sheet: tool 1
    // makes 100 * 2 + 50 * 1 + 10 * 4 = 290 over the schedule.
    m.tools = {usedTool(1, 'A', "RO", 10, 0, 100)};
    gmtFile(kOut, "A", m);
    fixtures::SchDesc b;
    b.quantity = 1;
    b.punchSeconds = 900;
    schFile(kOut, "B", b,
            {partRecord("C:\\PARTS\\BRACKET.GCD", "BR-100", 2, 1, 1, 300, 200),
             partRecord("C:\\PARTS\\PLATE.GCD", "PL-200", 3, 2, 2, 500, 400, true)});
    m.tools = {usedTool(2, 'B', "SQ", 20, 20, 30), usedTool(1, 'A', "RO", 10, 0, 50)};
    gmtFile(kOut, "B", m);
    fixtures::SchDesc c;
    c.quantity = 4;
    c.punchSeconds = 0; // no time: its parts have no parts per hour
    c.shearSeconds = 75;
    schFile(kOut, "C", c, {partRecord("C:\\PARTS\\PLATE.GCD", "PL-200", 1, 2, 2, 500, 400)});
    m.tools = {usedTool(1, 'A', "RO", 10, 0, 10)};
    gmtFile(kOut, "C", m);
    inst.writeFile(std::string(kOut) + "\\C.ZRN", "%\r\n");
    schedule("WEEK1", {"A", "B", "C"});
    // The WEEK1 line ends in 2 and 3, matching the two sheet lines and three part lines below;
    // change them together. The quantities are the file's own: the patterns give 3 * 1 + 1 * 4 = 7
    // plates, against the 5 and 4 here.
    inst.writeFile(std::string(kBatchFolder) + "WEEK1.RES",
                   "6.10\r\n"
                   "WEEK1,1,78.50,2,1,2,3\r\n"
                   "1,C:\\parts\\bracket.gcd,BR-100,8,10\r\n"
                   "2,C:\\parts\\plate.gcd,PL-200,5,4\r\n"
                   "3,C:\\parts\\tab.gcd,TB-1,12,12\r\n"
                   "SPCC,1.600,2500.000,1250.000,5.000,6,MAT-001,2\r\n"
                   "SPCC,1.600,2500.000,1250.000,5.000,1,,0\r\n");
    inst.writeFile(std::string(kScheduleFolder) + "WEEK1.TXT",
                   "Run the brackets first.\r\nCheck the tab clamps.\r\n");
    auto d = dialog();
    // Stops here if the dialog did not open on the schedule, since no row is selected to name the
    // patterns.
    ASSERT_EQ(d->state().listMode, kScheduleMode);
    ASSERT_EQ(d->state().listedCount, 3);
    d->OnCommand(kCmdProductionSchedule);
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    EXPECT_TRUE(golden::matches(goldenCase("schedule-three"), "expected.txt", report()));
}

// P2 is a Kalder machine's pattern whose head carries the storage values (version byte 7): the
// store column, the M-codes, a multi-tool station and two tools of one number.
TEST_F(ReportGolden, UsedToolsOfTwoPatternsJoined) {
    punchPattern("P1");
    fixtures::SchDesc desc;
    schFile(kOut, "P2", desc, {partRecord("C:\\PARTS\\BRACKET.GCD", "BR-100", 4, 1, 1, 300, 200)});
    fixtures::MachineDesc kalder;
    kalder.model = "KALD1000";
    _tools first = usedTool(101, 'A', "RO", 8, 0, 50);
    first.extra = 11;
    std::memcpy(first.numeric, "506", 3);
    // Same number as the first tool, but size 9 instead of 8. ToolNumberTexts tells tools of one
    // number apart as 101-01 and 101-02.
    _tools second = usedTool(101, 'A', "RO", 9, 0, 20);
    second.extra = 12;
    _tools multi = usedTool(7, 'B', "RO", 5, 0, 10);
    // In store mode a tool held by a station prints under the station's number: tool 7 in station
    // 3 becomes 3-02.
    multi.other_tool = 3;
    multi.extra = 13;
    multi.order = 210;
    _tools none = usedTool(0, 'C', "RO", 1, 0, 1);
    kalder.tools = {first, multi, second, none};
    ToolFileDesc head;
    head.version = "ver";
    head.versionByte = 7;
    gmtFile(kOut, "P2", kalder, head);
    auto d = dialog();
    host.grid().select(1, kColName, 2, kColName);
    d->OnCommand(kCmdPrintUsedTool);
    // The stub runs as a process of its own, so it has to end before its recorded lines are read
    // below.
    waitForTheProgram(*d);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(golden::matches(goldenCase("usedtool-two"), "expected.txt", report()));
    // Comparing the whole list also checks that two selected patterns start PagePrint once, with
    // one joined file.
    EXPECT_EQ(testsupport::stubLines(inst),
              std::vector<std::string>{"PagePrint " + inst.folder("FMS_TEMP") + "nstprint.txt"});
}

TEST_F(ReportGolden, SimpleListOfASchedule) {
    fixtures::SchDesc a;
    a.quantity = 2;
    a.punchSeconds = 125;
    a.ratio = 81.25;
    // The simple list is tested without part records or a .GMT: the .SCH heads are all that is
    // written for each pattern.
    schFile(kOut, "A", a, {});
    fixtures::SchDesc b;
    b.shearPattern = true;
    b.shearSeconds = 95;
    b.shelf = 3;
    schFile(kOut, "B", b, {});
    fixtures::SchDesc c;
    c.punchSeconds = 61;
    c.shearSeconds = 30;
    schFile(kOut, "C", c, {});
    schedule("WEEK1", {"A", "B", "C"});
    auto d = dialog();
    d->OnCommand(kCmdSimpleList);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(golden::matches(goldenCase("simple-list"), "expected.txt", report()));
}

TEST_F(ReportGolden, GcodeListing) {
    // The .SCH gives the dialog a row to select; the listed text comes from the .GCD of the same
    // name, whose six lines fit on one page of 51.
    schFile(kOut, "P1", fixtures::SchDesc(), {});
    inst.writeFile(std::string(kOut) + "\\P1.GCD",
                   "%\r\nO1234\r\nG92X2500.Y1250.\r\nT1 G90X100.Y100.\r\nX200.\r\nG28\r\n");
    auto d = dialog();
    host.grid().select(1, kColName);
    d->OnCommand(kCmdPrintGcode);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(golden::matches(goldenCase("gcode-listing"), "expected.txt", report()));
}

} // namespace
