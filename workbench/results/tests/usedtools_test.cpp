// Tests of the tool information: the used-tool list (free shape from TOOLASIN.DAT, rectangular
// from the located parts' sources with the common-line tools, the common-line tool names and
// sizes), the quadrant list (rows, copy labels, shared slots, Reset, the order written), the
// priority edit's rewrite of the tool table, the print file, the buttons of the Tool Information
// dialog and the rows of the nested parts list.
#include "workbench/results/usedtools.h"

#include "workbench/results/hitorderqud.h"
#include "workbench/results/tests/resultsfixture.h"
#include "workbench/results/tests/toolsfixture.h"
#include "workbench/results/toolinformation.h"

#include "workbench/entry/commoncut.h"

#include "datalib/nstoolasin.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/golden.h"
#include "testsupport/processrunner.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

using resultstest::ResultsTest;

using toolstest::machineTool;
using toolstest::toolAsinBlockBytes;

class ToolInformation : public ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ClearHitOrderSettings();
        ClearUsedToolList(UsedTools());
        ASSERT_EQ(NsReadCurMachine(), 1);
    }
    void TearDown() override {
        ClearHitOrderSettings();
        ClearUsedToolList(UsedTools());
        ResultsTest::TearDown();
    }

    void setMachineTools(const std::vector<_tools>& tools) { toolstest::setMachineTools(tools); }
    void nested(const std::vector<std::pair<std::string, int>>& parts) {
        NestedParts().parts.clear();
        for (const auto& [name, quantity] : parts) {
            NestedPart p;
            nsfield::setText(p.record.program_name, name);
            p.nested = quantity;
            NestedParts().parts.push_back(p);
        }
    }
    void used(const std::vector<_tools>& tools) {
        ClearUsedToolList(UsedTools());
        for (const _tools& t : tools)
            UsedTools().tools[UsedTools().count++] = t;
    }
    std::vector<int> usedNumbers() const {
        std::vector<int> out;
        for (int i = 0; i < UsedTools().count; ++i)
            out.push_back(UsedTools().tools[i].tool_no);
        return out;
    }
};

TEST_F(ToolInformation, FreeShapeToolsComeFromTheAssignmentFileInTheMachinesOrder) {
    setMachineTools({machineTool(99), machineTool(16), machineTool(27), machineTool(5),
                     machineTool(14), machineTool(31)});
    inst.writeFile(data("TOOLASIN.DAT"),
                   toolAsinBlockBytes("C:~SYS\\~N001",
                                      {{5, 0, 0, 0, 0}, {8, 14, 0, 0, 27}, {14, 16, 0, 0, 0}}) +
                       toolAsinBlockBytes("C:~SYS\\~N002", {{31, 99, 0, 0, 0}}));
    nested({{"C:~SYS\\~N001", 4}, {"C:~SYS\\~N002", 0}});
    ASSERT_EQ(BuildUsedToolList(), 1);
    EXPECT_EQ(usedNumbers(), (std::vector<int>{16, 27, 5, 14}));
    // The records past the list are empty with blanks and their own priority.
    const _tools& empty = UsedTools().tools[4];
    EXPECT_EQ(int(empty.tool_no), 0);
    EXPECT_EQ(int(empty.key), int(' '));
    EXPECT_EQ(std::string(empty.shape, 2), "  ");
    EXPECT_EQ(int(empty.order), 5);

    nested({{"C:~SYS\\~N001", 0}, {"C:~SYS\\~N002", 0}});
    EXPECT_EQ(BuildUsedToolList(), 0);
    EXPECT_TRUE(sink.texts().empty());
}

// The common-line pattern library of the tests (testsupport/commoncutlib) in the Zcp_bin folder:
// it logs each call in calls.log beside itself and makes a source of tool 1 hits, one per member
// of the group.
constexpr const char* kZcpBin = "C:\\KTV9R\\ZCP\\BIN";

void placeCommonCutLibrary(testsupport::Installation& inst) {
    inst.setUser("File Path", "Zcp_bin", kZcpBin);
    inst.writeFile(std::string(kZcpBin) + "\\README.TXT", "");
    const std::string host = inst.host(kZcpBin);
    std::filesystem::remove(host + "/calls.log");
    std::filesystem::create_symlink(testsupport::builtProgram("commoncutlib/CommonCutLib.dll"),
                                    host + "/CommonCutLib.dll");
}

// The library's calls, one line each.
std::vector<std::string> commonCutCalls(const testsupport::Installation& inst) {
    const std::string log = std::string(kZcpBin) + "\\calls.log";
    std::vector<std::string> lines;
    if (!inst.fileExists(log))
        return lines;
    std::istringstream in(inst.readFile(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Rectangular nesting: the sources of the located parts, the unrotated copies' RSR and the
// rotated copies' OSR, and the common-line tools of a shear-line location, in order of first
// appearance. A location in a pattern not taken into account reads nothing.
TEST_F(ToolInformation, RectangularToolsComeFromTheLocatedPartsSources) {
    NsNstPrHead head{};
    fixtures::MachineDesc machine;
    machine.model = "XJ1000";
    machine.tools = {machineTool(31), machineTool(27), machineTool(14), machineTool(5)};
    fixtures::writeNstPr(inst, head, machine);
    ASSERT_EQ(NsReadCurMachine(), 1);
    NsGetCurMachineKind(); // as the workbench does on loading the machine
    ASSERT_EQ(NsCurRectKind(), 1);
    fixtures::writeSource(inst, temp("~N001.RSR"),
                          "pattern=2: 1=0 2=0 37=14\npattern=2: 1=0 2=0 37=5\n"
                          "pattern=2: 1=0 2=0 37=14\npattern=2: 1=0 2=0 37=0\npattern=28:\n");
    fixtures::writeSource(inst, temp("~N001.OSR"), "pattern=2: 1=0 2=0 37=27\n");
    fixtures::writeSource(inst, temp("~N002.RSR"), "pattern=2: 1=0 2=0 37=5\n");
    fixtures::writeSource(inst, temp("~N002.OSR"), "pattern=2: 1=0 2=0 37=27\npattern=28:\n");
    std::string zcp;
    NsMakeInpPath("~N002.ZCP", zcp);
    inst.writeFile(zcp, "");
    // The part's tools take the library's tool 1 to the machine's 31.
    inst.writeFile(temp("~N002.ZcpToolAsin"), "1\r\n1 31\r\n");
    auto location = [](int pattern, int part, int common) {
        NsLocRecord loc{};
        loc.pattern = static_cast<std::int16_t>(pattern);
        loc.part = static_cast<std::int16_t>(part);
        loc.common_line = static_cast<std::int16_t>(common);
        loc.count_x = 3;
        loc.count_y = 4;
        loc.pitch_x = 100000;
        loc.pitch_y = 50000;
        return loc;
    };
    // Part 1 and the rotated part 2 plainly, part 2 on a common line, all in pattern 1; the
    // rotated part 1 in pattern 2 only.
    inst.writeFile(data("NSTLOC.DAT"), fixtures::countedFile(std::vector<NsLocRecord>{
                                           location(1, 1, 0), location(1, 4, 0), location(1, 2, 2),
                                           location(2, 3, 0)}));
    nested(
        {{"C:~SYS\\~N001", 2}, {"C:~SYS\\~N002", 1}, {"C:~SYS\\~N001", 1}, {"C:~SYS\\~N002", 1}});
    ToolPatternMarks() = {1, 0};
    placeCommonCutLibrary(inst);
    ASSERT_EQ(BuildUsedToolList(), 1);
    EXPECT_EQ(usedNumbers(), (std::vector<int>{14, 5, 31, 27}));
    // The library was given the part's pattern file and, for shape 2, the sizes 1, b, a, 1; the
    // source it made has the machine's tool.
    const std::vector<std::string> calls = commonCutCalls(inst);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(" zcp=" + zcp + " kind=2 values=100000,50000 counts=1,4,3,1 out=" +
                            temp("~N002-C02-003X004.ZCS")),
              std::string::npos)
        << calls[0];
    const std::string source = fixtures::sourceText(inst.readFile(temp("~N002-C02-003X004.ZCS")));
    EXPECT_NE(source.find("37=31"), std::string::npos) << source;
    EXPECT_EQ(source.find("37=1\n"), std::string::npos) << source;
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();

    // The common-line source made once is used again; a located part without its source says so.
    std::remove(inst.host(temp("~N001.RSR")).c_str());
    ASSERT_EQ(BuildUsedToolList(), 1);
    EXPECT_EQ(usedNumbers(), (std::vector<int>{31, 27}));
    EXPECT_EQ(commonCutCalls(inst).size(), 1u);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" Read Source code header error "});
    FreeCommonCutLibrary();
}

TEST_F(ToolInformation, CommonLineToolNamesAndSizes) {
    EXPECT_EQ(MakeZcsName("C:~SYS\\~N003", 4, 2, 15),
              inst.folder("FMS_TEMP") + "~N003-C04-002X015.ZCS");
    const struct {
        int shape;
        std::array<std::int32_t, 4> sizes;
    } cases[] = {{1, {7, 1, 1, 9}}, {4, {7, 1, 1, 9}}, {2, {1, 9, 7, 1}},
                 {6, {1, 9, 7, 1}}, {3, {7, 9, 1, 1}}, {0, {7, 9, 1, 1}}};
    for (const auto& c : cases) {
        std::array<std::int32_t, 4> sizes{};
        SetCommonLineToolSize(c.shape, 7, 9, sizes.data());
        EXPECT_EQ(sizes, c.sizes) << "shape " << c.shape;
    }

    // Without the common-line library no source is made.
    NsLocRecord loc{};
    loc.pattern = 1;
    loc.part = 1;
    loc.count_x = 2;
    loc.count_y = 3;
    loc.common_line = 1;
    inst.writeFile(data("NSTLOC.DAT"), fixtures::countedFile(std::vector<NsLocRecord>{loc}));
    nested({{"C:~SYS\\~N001", 2}});
    ToolPatternMarks() = {1};
    EXPECT_EQ(AddCommonLineTool(0), 0);
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[0], "Error loading DLL ! \n4 GetZrnPatternSRC");
    EXPECT_EQ(sink.texts()[1].rfind("AddCommonLineTool - fail to generate SRC file", 0), 0u);

    // NSTLOC.DAT missing, or ending before its count (the library calls it broken; no system
    // error text follows): the step ends with its message.
    std::remove(inst.host(data("NSTLOC.DAT")).c_str());
    sink.clear();
    EXPECT_EQ(AddCommonLineTool(0), 0);
    inst.writeFile(data("NSTLOC.DAT"), fixtures::countedFile(std::vector<NsLocRecord>{loc}, 2));
    EXPECT_EQ(AddCommonLineTool(0), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "AddCommonLineTool - nstloc.dat data open error\nNo such file or directory",
                  "C:\\KTV9R\\FMS\\DATA\\NSTLOC.DAT: broken file (record count 2, the file ends "
                  "after 1 records)",
                  "AddCommonLineTool - nstloc.dat data read error"}));
}

TEST_F(ToolInformation, QuadrantRowsSlotsResetAndTheOrderWritten) {
    used({machineTool(7, 3), machineTool(540, 1), machineTool(620, 2), machineTool(12, 0)});
    QuadrantList list;
    list.load(false);
    EXPECT_EQ(list.rowCount(), 11);
    // Shown by priority (a tool without one stays where it is).
    std::vector<std::string> shown;
    for (int r = 0; r < list.toolCount(); ++r)
        shown.push_back(list.cell(r, 0));
    EXPECT_EQ(shown, (std::vector<std::string>{"540", "620", "  7", " 12"}));
    EXPECT_EQ(list.cell(4, 0), "");

    // 540 and 620 share slot 240: setting one sets the other.
    list.edit(0, 1, "3 start from Top Left");
    list.edit(2, 2, "h  horizontal");
    list.edit(3, 2, "x");
    EXPECT_EQ(list.cell(1, 1), "3");
    EXPECT_EQ(list.cell(2, 2), "H");
    EXPECT_EQ(list.cell(3, 2), " ");
    list.setRows({2, 3}, 1, '4');
    EXPECT_EQ(list.cell(3, 1), "4");

    // Reset leaves the tools of 500 and above alone.
    list.reset();
    EXPECT_EQ(list.cell(0, 1), "3");
    EXPECT_EQ(list.cell(2, 1), "0");
    EXPECT_EQ(list.cell(2, 2), " ");

    ASSERT_EQ(list.ok(), 1);
    std::string path;
    NsMakeHitOrderQudPath(path);
    NsHitOrderQud qud;
    ASSERT_EQ(NsReadHitOrderQud(path, qud), 1);
    std::vector<int> written;
    for (const NsHitOrderQudRecord& r : qud.records)
        written.push_back(r.tool_no);
    EXPECT_EQ(written, (std::vector<int>{7, 540, 620, 12}));
    EXPECT_EQ(int(qud.records[1].quadrant), 3);

    std::vector<_tools> many;
    for (int t = 1; t <= 14; ++t)
        many.push_back(machineTool(t, t));
    used(many);
    list.load(false);
    EXPECT_EQ(list.rowCount(), 15);
}

TEST_F(ToolInformation, StorageCopiesAreLabelledByCopyNumber) {
    _tools copy = machineTool(9, 0);
    copy.other_tool = 7;
    used({machineTool(7), machineTool(5), machineTool(7), copy, machineTool(7), machineTool(5)});
    QuadrantList list;
    list.load(true);
    std::vector<std::string> labels;
    for (int r = 0; r < list.toolCount(); ++r)
        labels.push_back(list.cell(r, 0));
    EXPECT_EQ(labels, (std::vector<std::string>{"7-1", "5-1", "7-2", "7-2", "7-3", "5-2"}));
}

TEST_F(ToolInformation, PriorityEditRewritesTheToolTableUsedToolsFirst) {
    _tools sp = machineTool(40, 0, "SP");
    nsfield::setText(sp.sp_short_name, "?001");
    setMachineTools({machineTool(10, 1), machineTool(20, 2), sp, machineTool(30, 4)});
    _tools usedSp = machineTool(40, 1, "SP");
    used({usedSp, machineTool(20, 2)});
    std::vector<_tools> unused = UnusedMachineTools();
    ASSERT_EQ(unused.size(), 2u);

    // Not changed: only the special-tool names come over.
    ApplyToolPriorities(0, unused);
    EXPECT_EQ(nsfield::str(UsedTools().tools[0].sp_short_name), "?001");
    EXPECT_EQ(int(NsCurToolTable()[0].tool_no), 10);

    ApplyToolPriorities(1, unused);
    std::vector<std::pair<int, int>> table;
    for (int i = 0; i < 4; ++i)
        table.push_back({int(NsCurToolTable()[i].tool_no), int(NsCurToolTable()[i].order)});
    EXPECT_EQ(table, (std::vector<std::pair<int, int>>{{40, 1}, {20, 2}, {10, 3}, {30, 4}}));
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(int(NsCurToolTable()[0].tool_no), 40);
}

} // namespace

namespace {

// The print file: 45 tools fill the first page (5 head lines and 45 tool lines), the 46th starts
// the second after "\f\n"; a special tool stored as "?001" shows its NST.PSP name cut to 8 with
// '>', and the special-tool section cuts a full name over 77 characters to 76 and '~'.
TEST_F(ToolInformation, PrintFileCutsNamesAndStartsPagesAfterFiftyLines) {
    const std::string longName(80, 'L');
    inst.writeFile(data("NST.PSP"),
                   fixtures::specialToolFile({{40, "PUNCHSHAPE"}, {41, longName}}));
    std::vector<_tools> tools;
    for (int t = 1; t <= 44; ++t)
        tools.push_back(machineTool(t, t));
    _tools sp = machineTool(40, 45, "SP");
    nsfield::setText(sp.sp_short_name, "?001");
    tools.push_back(sp);
    _tools sp2 = machineTool(41, 46, "SP");
    nsfield::setText(sp2.sp_short_name, "KEEP");
    tools.push_back(sp2);
    used(tools);
    HitOrderSettings().quadrant[HitOrderSlot(40)] = '2';
    HitOrderSettings().direction[HitOrderSlot(40)] = 'V';
    QuadrantList list;
    list.load(false);
    const std::string path = list.writePrintFile("2026/12/15 10:00");
    ASSERT_EQ(path, inst.folder("FMS_TEMP") + "NstPrint.txt");
    std::string text = inst.readFile(path);
    // Written in text mode: every line ends in CR LF.
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    const std::vector<std::string_view> lines = textfile::splitLines(lf);
    ASSERT_GE(lines.size(), 60u);
    EXPECT_EQ(lines[0], "                                 QUADRANT LIST     ");
    EXPECT_EQ(lines[1], "DATE: 2026/12/15 10:00           ----------------------------");
    EXPECT_EQ(lines[2], "                                                                     "
                        "PAGE:  1 ");
    EXPECT_EQ(lines[3], "No.    Quad HVS AI Key Size Type  X-Size  Y-Size  Angle Radius SP-file  "
                        "Pri");
    EXPECT_EQ(lines[4], std::string(80, '='));
    EXPECT_EQ(lines[5], "  1     0           K   B   RO    10.000   0.000   0.00  0.000 "
                        "         001 ");
    EXPECT_EQ(lines[49], " 40     2   V       K   B   SP    10.000   0.000   0.00  0.000 "
                         "PUNCHSH> 045 ");
    EXPECT_EQ(lines[50], "\f");
    EXPECT_EQ(lines[51], "                                 QUADRANT LIST     ");
    EXPECT_EQ(lines[53], "                                                                     "
                         "PAGE:  2 ");
    EXPECT_EQ(lines[56], " 41     0           K   B   SP    10.000   0.000   0.00  0.000 "
                         "KEEP     046 ");
    // The special-tool section follows on the same page.
    EXPECT_EQ(lines[57], "");
    EXPECT_EQ(lines[58], "");
    EXPECT_EQ(lines[59], "                            SPECIAL TOOL NAME LIST  ");
    EXPECT_EQ(lines[61], "");
    EXPECT_EQ(lines[62], "No.   SP Name  ");
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[64], " 40   PUNCHSHAPE ");
    EXPECT_EQ(lines[65], " 41   " + std::string(76, 'L') + "~ ");

    // The whole file, as read by hand.
    const auto cases = testsupport::golden::cases(
        NST_SOURCE_DIR "/workbench/results/tests/golden/quadrantprint", {"NstPrint.txt"});
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_TRUE(testsupport::golden::complete(cases[0]));
    EXPECT_TRUE(testsupport::golden::matches(cases[0], "NstPrint.txt", text));
}

} // namespace

// ---- the buttons of the Tool Information dialog and the nested parts list ------------------

namespace {

// What the tool-change component was handed.
struct ComponentCall {
    std::string function;
    std::vector<int> tools; // up to the first record without a tool number
    int kalder = -1;
    int inch = -1;
    std::string version;
    std::string spToolPath;
    bool operator==(const ComponentCall& o) const {
        return function == o.function && tools == o.tools && kalder == o.kalder && inch == o.inch &&
               version == o.version && spToolPath == o.spToolPath;
    }
};
std::ostream& operator<<(std::ostream& out, const ComponentCall& c) {
    out << c.function << " [";
    for (int t : c.tools)
        out << t << ' ';
    return out << "] kalder " << c.kalder << " inch " << c.inch << " \"" << c.version << "\" "
               << c.spToolPath;
}
std::vector<ComponentCall> componentCalls;
int priorityAnswer = 0;

std::vector<int> listedTools(const _tools* tools) {
    std::vector<int> out;
    for (int i = 0; i < kNsToolTableSize && tools[i].tool_no != 0; ++i)
        out.push_back(tools[i].tool_no);
    return out;
}

int recordUsedTools(void*, int mode, const _tools* tools, int kalder, const char* version,
                    const char* spToolPath) {
    EXPECT_EQ(mode, 0);
    componentCalls.push_back({"used", listedTools(tools), kalder, -1, version, spToolPath});
    return 0;
}

// Answering 1, the editor swaps the first two used tools' priorities.
int recordPriorities(void*, int mode, _tools* tools, int kalder, int inch, const char* version,
                     const _machine* machine, const char* spToolPath) {
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(machine, &NsCurMachineRecord());
    componentCalls.push_back({"priority", listedTools(tools), kalder, inch, version, spToolPath});
    if (priorityAnswer == 1) {
        tools[0].order = 2;
        tools[1].order = 1;
    }
    return priorityAnswer;
}

// On the tool job of toolsfixture.h, with the tool-change component recorded.
class ToolButtons : public ToolInformation {
  protected:
    void SetUp() override {
        ToolInformation::SetUp();
        componentCalls.clear();
        priorityAnswer = 0;
        SetKWBUsedToolSource(recordUsedTools);
        SetKWBToolPrioritySource(recordPriorities);
        toolstest::writeToolJob(inst);
        ASSERT_EQ(NestedParts().count(), 4);
    }
    void TearDown() override {
        SetKWBUsedToolSource(nullptr);
        SetKWBToolPrioritySource(nullptr);
        ToolInformation::TearDown();
    }
    void loadTables() {
        int count = 0;
        ASSERT_EQ(NsPslLoadData(Patterns(), count), 1);
        ASSERT_EQ(NsNtpLoadData(NestedParts(), count), 1);
        ASSERT_EQ(count, 4);
    }
    void select(std::initializer_list<int> patterns) {
        for (NsPtrnRecord& r : Patterns().records)
            r.present = 0;
        for (int p : patterns)
            Patterns().records[static_cast<std::size_t>(p)].present = 1;
    }
    std::string psp() const { return data("NST.PSP"); }
};

TEST_F(ToolButtons, EachButtonShowsTheToolsOfItsPatterns) {
    const std::string none = "No Used Tool";
    const std::string needSelection = "At least one pattern has to be selected";
    using Button = void (ToolInformationDocument::*)(void*);
    const Button one = &ToolInformationDocument::showOnePattern;
    const Button all = &ToolInformationDocument::showAllPatterns;
    const Button chosen = &ToolInformationDocument::showSelectedPatterns;
    struct Case {
        const char* what;
        int pattern;
        std::vector<int> selected;
        Button button;
        std::vector<int> shown; // empty: the component is not called
        std::string message;
    } cases[] = {
        {"one pattern: part 1", 0, {}, one, {14, 5}, ""},
        {"one pattern: the rotated part 2", 1, {}, one, {27}, ""},
        {"one pattern that nests nothing", 7, {}, one, {}, none},
        {"all patterns, in the machine's order", 0, {}, all, {27, 14, 5}, ""},
        {"selected: none", 0, {}, chosen, {}, needSelection},
        {"selected: pattern 1", 2, {0}, chosen, {14, 5}, ""},
        {"selected: patterns 2 and 3", 0, {1, 2}, chosen, {27, 14, 5}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        componentCalls.clear();
        sink.clear();
        select({});
        for (int p : c.selected)
            Patterns().records[static_cast<std::size_t>(p)].present = 1;
        ToolInformationDocument tools(c.pattern);
        (tools.*c.button)(nullptr);
        if (c.shown.empty()) {
            EXPECT_TRUE(componentCalls.empty());
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        } else {
            EXPECT_EQ(componentCalls,
                      (std::vector<ComponentCall>{{"used", c.shown, 1, -1, "", psp()}}));
            EXPECT_TRUE(sink.texts().empty());
        }
    }

    // With the WKT tool change the component gets the version tag; a machine off the Kalder list
    // gets 0.
    configure([](NsSetupRecord& s) { s.wkt_tool_change = 1; });
    toolstest::writeKalderList(inst, "XJ9*");
    componentCalls.clear();
    ToolInformationDocument(0).showAllPatterns(nullptr);
    EXPECT_EQ(componentCalls,
              (std::vector<ComponentCall>{{"used", {27, 14, 5}, 0, -1, "ver5.0", psp()}}));
}

TEST_F(ToolButtons, PriorityHandsTheSelectedPatternsToolsToTheEditor) {
    ToolInformationDocument tools(0);
    tools.editPriorities(nullptr);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"At least one pattern has to be selected"});
    EXPECT_TRUE(componentCalls.empty());

    auto table = [] {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < 4; ++i)
            out.push_back({int(NsCurToolTable()[i].tool_no), int(NsCurToolTable()[i].order)});
        return out;
    };
    const auto before = table();
    // Answering 0: the tool table stays.
    select({0});
    tools.editPriorities(nullptr);
    EXPECT_EQ(table(), before);
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(table(), before);

    // Answering 1 on an inch machine: the used tools first, the others after them.
    priorityAnswer = 1;
    NsCurMachineRecord().unit[0] = 'E';
    tools.editPriorities(nullptr);
    EXPECT_EQ(table(), (std::vector<std::pair<int, int>>{{14, 2}, {5, 1}, {31, 3}, {27, 4}}));
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(table(), (std::vector<std::pair<int, int>>{{14, 2}, {5, 1}, {31, 3}, {27, 4}}));
    EXPECT_EQ(componentCalls, (std::vector<ComponentCall>{{"priority", {14, 5}, 1, 0, "", psp()},
                                                          {"priority", {14, 5}, 1, 1, "", psp()}}));
}

TEST_F(ToolButtons, QuadrantStartsFromTheStoredSettingsAndTheSelectedPatterns) {
    ToolInformationDocument tools(0);
    EXPECT_FALSE(tools.prepareQuadrant());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"At least one pattern has to be selected"});

    // HITORDER.QUD holds tool 14; a setting of tool 27 made earlier is forgotten.
    HitOrderSettings().quadrant[HitOrderSlot(14)] = '3';
    HitOrderSettings().direction[HitOrderSlot(14)] = 'V';
    UsedToolTable stored{};
    stored.tools[0] = machineTool(14);
    stored.count = 1;
    ASSERT_EQ(WriteHitOrderQud(stored), 1);
    ClearHitOrderSettings();
    HitOrderSettings().quadrant[HitOrderSlot(27)] = '4';
    select({1});
    ASSERT_TRUE(tools.prepareQuadrant());
    EXPECT_EQ(usedNumbers(), std::vector<int>{27});
    EXPECT_EQ(HitOrderSettings().quadrant[HitOrderSlot(27)], '0');
    EXPECT_EQ(HitOrderSettings().quadrant[HitOrderSlot(14)], '3');
    EXPECT_EQ(HitOrderSettings().direction[HitOrderSlot(14)], 'V');
}

TEST_F(ToolButtons, NestedPartsListOneRowPerNestedPart) {
    auto rows = [](const NestedPartsList& list) {
        std::vector<std::string> out;
        for (int r = 1; r <= list.partCount() + 1; ++r) {
            std::string line;
            for (int c = 0; c < kNestedPartsCols; ++c)
                line += (c ? "|" : "") + list.cellText(r, c);
            out.push_back(line);
        }
        return out;
    };
    NestedPartsList list(1);
    list.compute(kQntyOnePattern);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"  1|PART2 (R)|COVER-B|3|0", "||||"}));
    EXPECT_EQ(list.gridRows(), 11);
    // Weighted by the patterns' sheets; the long names from the file-name list.
    list.compute(kQntyAllPatterns);
    EXPECT_EQ(rows(list),
              (std::vector<std::string>{"  1|PART1|BRACKET-A|5|3", "  2|PART2|COVER-B|15|0",
                                        "  3|PART2 (R)|COVER-B|6|0", "||||"}));
    // Each list rebuilds the used tools of its patterns.
    EXPECT_EQ(usedNumbers(), (std::vector<int>{27, 14, 5}));
    select({0});
    list.compute(kQntyMarkedPatterns);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"  1|PART1|BRACKET-A|2|3", "||||"}));
    EXPECT_EQ(usedNumbers(), (std::vector<int>{14, 5}));
    EXPECT_TRUE(sink.texts().empty());

    // Blank nesting shows the record's name as it is.
    NsNstPrHead head{};
    head.blank_nesting = 1;
    fixtures::MachineDesc machine;
    machine.model = "TP3015";
    fixtures::writeNstPr(inst, head, machine);
    ASSERT_EQ(NsReadCurMachine(), 1);
    loadTables();
    list.compute(kQntyOnePattern);
    EXPECT_EQ(list.cellText(1, 1), "C:~SYS\\~N002 (R)");

    // More than ten quantity records: one row for each and the head.
    std::vector<NsQntyRecord> records;
    for (int i = 0; i < 12; ++i)
        records.push_back(fixtures::qntyRecord(2, 1 + i % 4, 1));
    fixtures::writeQnty(inst, records);
    list.compute(kQntyOnePattern);
    EXPECT_EQ(list.partCount(), 4);
    EXPECT_EQ(list.gridRows(), 13);
}

} // namespace
