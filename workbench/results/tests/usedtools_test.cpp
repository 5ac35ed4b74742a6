// Tests of the tool information: the used-tool list (free shape from TOOLASIN.DAT, the common-line
// tool names and sizes), the quadrant list (rows, copy labels, shared slots, Reset, the order
// written) and the priority edit's rewrite of the tool table.
#include "workbench/results/usedtools.h"

#include "workbench/results/hitorderqud.h"
#include "workbench/results/tests/resultsfixture.h"

#include "datalib/nstoolasin.h"
#include "platform/textfile/textfile.h"

#include <array>
#include <cstring>

namespace {

using resultstest::ResultsTest;

_tools machineTool(int number, int priority = 0, const char* shape = "RO") {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.key = 'K';
    t.station = 'B';
    std::memcpy(t.shape, shape, 2);
    t.size_x = 10000;
    t.order = static_cast<std::int16_t>(priority);
    return t;
}

std::string toolAsinBlockBytes(const std::string& name,
                               const std::vector<std::array<int, 5>>& records) {
    NsToolAsinHead head{};
    nsfield::setText(head.part_path, name);
    head.count = static_cast<std::int16_t>(records.size());
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    for (const auto& r : records) {
        NsToolAsinRecord rec{};
        rec.tool_no = static_cast<std::int16_t>(r[0]);
        rec.new_tool = static_cast<std::int16_t>(r[1]);
        rec.alt_tool[0] = static_cast<std::int16_t>(r[2]);
        rec.alt_tool[1] = static_cast<std::int16_t>(r[3]);
        rec.alt_tool[2] = static_cast<std::int16_t>(r[4]);
        rec.angle_key = kNsToolAsinAnyAngle;
        out.append(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    return out;
}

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

    void setMachineTools(const std::vector<_tools>& tools) {
        _tools* table = NsCurToolTable();
        for (int i = 0; i < kNsToolTableSize; ++i)
            table[i] = i < static_cast<int>(tools.size()) ? tools[static_cast<std::size_t>(i)]
                                                          : _tools{};
    }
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
                   toolAsinBlockBytes("C:~SYS\\~N001", {{5, 0, 0, 0, 0}, {8, 14, 0, 0, 27},
                                                         {14, 16, 0, 0, 0}}) +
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
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "AddCommonLineTool - fail to generate SRC file\nFunction not "
                                "implemented"});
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
}

} // namespace
