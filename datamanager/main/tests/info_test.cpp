// Tests of the information commands: the names files are offered under, the choice of a tool
// file and of an NC text, "&Setup...", "&G-code...", the used tools (from the .GMT, or from the
// G-code's T words), "&Parts List...", "P&arts Status...", "&Material Usage..." and
// "Update &Turret...".
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"
#include "datamanager/main/patternfiles.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"

namespace {

using namespace plantest;
using namespace nstplan;

TEST(DisplayNames, LongNamesAreCutBeforeTheExtension) {
    struct Case {
        std::string name;
        int keep;
        const char* shown;
    };
    const Case cases[] = {
        {std::string(25, 'A'), 19, "AAAAAAAAAAAAAAAAAAA~.GMT"},
        {std::string(25, 'A'), 20, "AAAAAAAAAAAAAAAAAAAA~.GMT"},
        {std::string(20, 'B'), 19, "BBBBBBBBBBBBBBBBBBBB.GMT"},
        {std::string(20, 'C') + "   ", 19, "CCCCCCCCCCCCCCCCCCCC.GMT"},
        {"P1", 19, "P1.GMT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayName(c.name, ".GMT", c.keep), c.shown) << c.name << " " << c.keep;
}

// The T words of a G-code text: the last of each line, comments left out, each number once, at
// most 99.
TEST(ScanGcodeTools, TheLastTOfEachLineOutsideComments) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    std::string text = "N1 T101 X10.0 (T999 not this one)\r\n"
                       "G00 T205T206 X1.0\r\n"
                       "(T7 only a comment)\r\n"
                       "t12 in lower case\r\n"
                       "T101 again\r\n"
                       "X1.0 (an open comment T55\r\n"
                       "T\r\n"
                       "T123456 a long number\r\n"
                       "no tool here\r\n";
    inst.writeFile("C:\\TEXT.GCD", text);
    _tools records[kNsToolTableSize] = {};
    ASSERT_EQ(ScanGcodeTools("C:\\TEXT.GCD", records), 4);
    std::vector<int> numbers;
    for (int i = 0; i < 4; ++i)
        numbers.push_back(records[i].tool_no);
    EXPECT_EQ(numbers, (std::vector<int>{101, 206, 12, 1234}));
    EXPECT_EQ(records[4].tool_no, 0);
    EXPECT_TRUE(sink.records().empty());

    // 120 different tools: the first 99.
    std::string many;
    for (int t = 1; t <= 120; ++t)
        many += "T" + std::to_string(t) + "\n";
    inst.writeFile("C:\\MANY.GCD", many);
    ASSERT_EQ(ScanGcodeTools("C:\\MANY.GCD", records), 99);
    EXPECT_EQ(records[98].tool_no, 99);

    EXPECT_EQ(ScanGcodeTools("C:\\MISSING.GCD", records), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"C:\\MISSING.GCD: No such file or directory"});
}

class InfoTest : public PlanTest {
  protected:
    void listOne(const std::vector<std::string>& extensions, const fixtures::SchDesc& desc = {},
                 const std::string& name = "P1") {
        patternFiles(out, name, extensions, utc(2019, 1, 1), desc);
        d = start();
        host.grid().select(1, kColName);
    }
    std::unique_ptr<MainDialogCore> d;
};

// The tool file of "&Setup...": the user chooses when both exist; one alone is taken; neither is
// a message. A shear-line pattern still opens (the menu's rule keeps it out).
TEST_F(InfoTest, SetupOpensOnTheToolFileChosen) {
    listOne({".GMT", ".LMT"});
    const std::string sch = out + "\\P1.SCH";
    d->OnCommand(kCmdSetup);
    EXPECT_TRUE(host.saw("choose P1.GMT P1.LMT"));
    EXPECT_TRUE(host.saw("setup " + out + "\\P1.GMT " + sch));
    host.chooseFirst = 0;
    d->OnCommand(kCmdSetup);
    EXPECT_TRUE(host.saw("setup " + out + "\\P1.LMT " + sch));
    host.trace.clear();
    host.chooseResult = 2;
    d->OnCommand(kCmdSetup);
    EXPECT_TRUE(host.linesOf("setup").empty());

    std::filesystem::remove(inst.host(out + "\\P1.LMT"));
    host.trace.clear();
    d->OnCommand(kCmdSetup);
    EXPECT_EQ(host.linesOf("choose").size(), 0u);
    EXPECT_TRUE(host.saw("setup " + out + "\\P1.GMT " + sch));

    std::filesystem::remove(inst.host(out + "\\P1.GMT"));
    host.trace.clear();
    d->OnCommand(kCmdSetup);
    EXPECT_TRUE(host.linesOf("setup").empty());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" .GMT and .LMT not found "});
}

// The NC text of "&G-code...": a choice where the pattern has a .ZRN or an .LCD beside its .GCD.
TEST_F(InfoTest, GcodeListShowsTheTextChosen) {
    struct Case {
        std::vector<std::string> files;
        int first;
        const char* choice; // nullptr: no choice offered
        const char* shown;  // the extension listed, nullptr: none
        const char* message;
    };
    const Case cases[] = {
        {{".GCD", ".ZRN"}, 1, "choose P1.GCD P1.ZRN", ".GCD", nullptr},
        {{".GCD", ".ZRN"}, 0, "choose P1.GCD P1.ZRN", ".ZRN", nullptr},
        {{".GCD", ".LCD"}, 0, "choose P1.GCD P1.LCD", ".LCD", nullptr},
        {{".GCD"}, 1, nullptr, ".GCD", nullptr},
        {{".ZRN", ".LCD"}, 1, nullptr, ".ZRN", nullptr},
        {{".LCD"}, 1, nullptr, ".LCD", nullptr},
        {{".GMT"}, 1, nullptr, nullptr, " .GCD and .ZRN not found "},
    };
    for (const Case& c : cases) {
        const std::string what = c.files[0] + (c.files.size() > 1 ? c.files[1] : "");
        SCOPED_TRACE(what + " " + std::to_string(c.first));
        for (const char* ext : {".GCD", ".ZRN", ".LCD", ".GMT"})
            std::filesystem::remove(inst.host(out) + "/P1" + ext);
        listOne(c.files);
        host.trace.clear();
        sink.clear();
        host.chooseFirst = c.first;
        d->OnCommand(kCmdGcodeList);
        EXPECT_EQ(host.linesOf("choose"),
                  c.choice ? std::vector<std::string>{c.choice} : std::vector<std::string>{});
        EXPECT_EQ(host.linesOf("gcode list"),
                  c.shown ? std::vector<std::string>{"gcode list " + out + "\\P1" + c.shown}
                          : std::vector<std::string>{});
        EXPECT_EQ(sink.texts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // Several rows: the single-selection rule.
    sink.clear();
    patternFiles(out, "P2", {".GCD"}, utc(2019, 1, 2));
    d = start();
    host.grid().select(1, kColName, 2, kColName);
    d->OnCommand(kCmdGcodeList);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text, "Single Selection Please.");
    EXPECT_EQ(sink.records()[0].message.caption, "Invalid Selection");
}

struct UsedToolCall {
    std::vector<int> tools;
    int kalder = -1;
    std::string version;
    std::string gsp;
};
UsedToolCall lastUsedToolCall;
int recordUsedTools(void*, int, const _tools* tools, int kalder, const char* version,
                    const char* gsp) {
    lastUsedToolCall = UsedToolCall();
    for (int i = 0; i < kNsToolTableSize; ++i)
        lastUsedToolCall.tools.push_back(tools[i].tool_no);
    while (!lastUsedToolCall.tools.empty() && lastUsedToolCall.tools.back() == 0)
        lastUsedToolCall.tools.pop_back();
    lastUsedToolCall.kalder = kalder;
    lastUsedToolCall.version = version;
    lastUsedToolCall.gsp = gsp;
    return 0;
}

class UsedToolTest : public InfoTest {
  protected:
    void SetUp() override {
        InfoTest::SetUp();
        writeFamilyLists();
        SetKWBUsedToolSource(recordUsedTools);
        lastUsedToolCall = UsedToolCall();
    }
    void TearDown() override {
        SetKWBUsedToolSource(nullptr);
        InfoTest::TearDown();
    }
};

// From the .GMT: its tool records; a machine that counts only tools below 800 has the others
// dropped (their numbers 0) and its tool count lowered.
TEST_F(UsedToolTest, ToolsOfTheToolFile) {
    for (char flag : {'N', 'Y'}) {
        SCOPED_TRACE(flag);
        fixtures::MachineDesc m;
        m.model = "KALD1000";
        m.tools = {fixtures::tool(1, 'A', "RO", 10), fixtures::tool(801, 'B', "SQ", 20),
                   fixtures::tool(5, 'C', "RO", 5), fixtures::tool(900, 'D', "RO", 3)};
        _machine record = fixtures::machineRecord(m);
        record.reserved_tools = flag;
        NsGmtHead h = fixtures::gmtHead(m, "ver5");
        std::string bytes = fixtures::bytesOf(h) + fixtures::bytesOf(record);
        for (const _tools& t : m.tools)
            bytes += fixtures::bytesOf(t);
        listOne({".GCD"});
        inst.writeFile(out + "\\P1.GMT", bytes);
        d->OnCommand(kCmdUsedTool);
        EXPECT_TRUE(sink.records().empty());
        const std::vector<int> expected =
            flag == 'Y' ? std::vector<int>{1, 0, 5} : std::vector<int>{1, 801, 5, 900};
        EXPECT_EQ(lastUsedToolCall.tools, expected);
        EXPECT_EQ(lastUsedToolCall.kalder, 1);
        EXPECT_EQ(lastUsedToolCall.version, "ver5");
        EXPECT_EQ(lastUsedToolCall.gsp, out + "\\P1.GSP");
        UsedTools used;
        EXPECT_EQ(d->LoadUsedTools(out + "\\P1.GCD", used), flag == 'Y' ? 2 : 4);
    }
}

// Without a .GMT the G-code's T words are the tools; a pattern without either shows nothing, and
// without the stand-in's source the message says it is not here.
TEST_F(UsedToolTest, ToolsOfTheGcodeWithoutAToolFile) {
    listOne({".GCD"});
    inst.writeFile(out + "\\P1.GCD", "T3 (T8)\r\nX1 T4\r\nT3\r\n");
    std::filesystem::remove(inst.host(out) + "/P1.GMT");
    d->OnCommand(kCmdUsedTool);
    EXPECT_EQ(lastUsedToolCall.tools, (std::vector<int>{3, 4}));
    EXPECT_EQ(lastUsedToolCall.kalder, 0);
    // The machine name is read from the tool file, which the pattern lacks.
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"GMT or LMT file not found for the nested pattern."});

    SetKWBUsedToolSource(nullptr);
    sink.clear();
    inst.writeFile(out + "\\P1.LMT", toolFileBytes("P1", ' '));
    d->OnCommand(kCmdUsedTool);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBUsedToolSP is not available here."});

    std::filesystem::remove(inst.host(out) + "/P1.GCD");
    sink.clear();
    lastUsedToolCall = UsedToolCall();
    d->OnCommand(kCmdUsedTool);
    EXPECT_TRUE(sink.records().empty());
}

// "&Parts List...": the shear-line pattern's list, another pattern's list, an old pattern's
// message; a .SCH that does not open.
TEST_F(InfoTest, PartsListByTheKindOfPattern) {
    fixtures::SchDesc shear;
    shear.shearPattern = true;
    shear.partRecords = 3;
    listOne({".GCD"}, shear);
    d->OnCommand(kCmdPartsList);
    EXPECT_TRUE(host.saw("parts list 3"));

    fixtures::SchDesc sheet;
    sheet.partRecords = 2;
    pattern(out, "P1", sheet, utc(2019, 1, 1));
    d->OnCommand(kCmdPartsList);
    EXPECT_TRUE(host.saw("sheet parts 2"));
    EXPECT_TRUE(sink.records().empty());

    NsSchHead old = fixtures::schHead(fixtures::SchDesc());
    old.version = kSchVersionOld;
    fixtures::writeSch(inst, out, "P1", fixtures::bytesOf(old), utc(2019, 1, 1));
    d->OnCommand(kCmdPartsList);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text,
              "The current selected file is older version\nPlease update it to new version");
    EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager");
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Information);

    sink.clear();
    std::filesystem::remove(inst.host(out) + "/P1.SCH");
    d->OnCommand(kCmdPartsList);
    ASSERT_FALSE(sink.records().empty());
    EXPECT_EQ(sink.texts().back(), "NsNtpLoadData - open .SCH header data error");
}

// The schedule's dialogs need its .RES; "Update &Turret..." reaches the outside dialog.
TEST_F(InfoTest, ScheduleDialogsAndTheTurretUpdate) {
    patternFiles(out, "W1", {".GCD", ".GMT"}, utc(2019, 2, 1));
    inst.writeFile("C:\\KTV9R\\SCHEDULE\\WEEK1.LIN",
                   fixtures::linText("5.00", "WEEK1", 1, {"1,C:\\KTV9R\\OUT,W1"}));
    writeCurrentMachine("WEEK1");
    inst.setUser("System data", "Schedule name", "WEEK1");
    d = start();
    d->OnCommand(kCmdPartsStatus);
    d->OnCommand(kCmdMaterialUsage);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.records()[0].message.text, "RES file of this schedule doesn't exist in the "
                                              "specified location.\nC:\\KTV9R\\BATCH\\WEEK1.RES");
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Warning);
    EXPECT_TRUE(host.linesOf("parts status").empty());

    inst.writeFile("C:\\KTV9R\\BATCH\\WEEK1.RES", "6.10\r\n");
    sink.clear();
    d->OnCommand(kCmdPartsStatus);
    d->OnCommand(kCmdMaterialUsage);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(host.saw("parts status WEEK1"));
    EXPECT_TRUE(host.saw("material usage WEEK1"));

    host.grid().select(1, kColName);
    d->OnCommand(kCmdUpdateTurret);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"TurretRefreshDlg is not available here."});
}

} // namespace
