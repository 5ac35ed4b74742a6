// Tests of what the small dialogs show, without their windows: the parts list of a shear-line
// pattern (dialog 141), the material usage of a schedule (dialog 143) and the G-code lines
// (dialog 135).
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/smalldialogs.h"
#include "platform/textfile/textfile.h"

namespace {

using namespace plantest;
using namespace nstplan;

class SmallDialogsTest : public PlanTest {};

// 30 part records: the list grows from its 25 rows as they are read; a record that cannot be
// read ends it with the message.
TEST_F(SmallDialogsTest, ShearPartsListGrowsWithItsRecords) {
    fixtures::SchDesc desc;
    desc.shearPattern = true;
    std::string bytes = fixtures::bytesOf(fixtures::schHead(desc));
    for (int i = 1; i <= 30; ++i) {
        NsSchRecord r{};
        r.order_number = static_cast<std::int16_t>(i);
        nsfield::setText(r.part_number, "PN-" + std::to_string(i));
        r.quantity = 2 * i;
        r.bin = static_cast<std::int16_t>(i % 4);
        r.size_x = 100500 + i;
        r.size_y = 20250;
        bytes += fixtures::bytesOf(r);
    }
    inst.writeFile(out + "\\S1.SCH", bytes);
    FILE* f = nullptr;
    NsSchHead head{};
    ASSERT_EQ(NsOpen_r_NSTSCH(f, head, out + "\\S1.SCH"), 1);
    MemoryGrid g;
    FillShearPartsList(g, f, 30);
    NsClose_NSTSCH(f);
    EXPECT_EQ(g.rows(), 31);
    EXPECT_EQ(g.text(0, 1), "Part No.");
    EXPECT_EQ(g.columns()[2].format, "######.000");
    std::vector<std::string> row;
    for (int c = 0; c < 6; ++c)
        row.push_back(g.shownText(30, c));
    EXPECT_EQ(row, (std::vector<std::string>{"30", "PN-30", "100.530", "20.250", "60", "2"}));
    EXPECT_TRUE(g.cellBold(30, 0));
    EXPECT_EQ(g.row(), 1);
    EXPECT_TRUE(sink.records().empty());

    // The head says 3, the file holds 2.
    inst.writeFile(out + "\\S2.SCH", bytes.substr(0, 80 + 2 * 400));
    f = textfile::open(out + "\\S2.SCH", "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 80, SEEK_SET);
    MemoryGrid g2;
    FillShearPartsList(g2, f, 3);
    std::fclose(f);
    EXPECT_EQ(g2.text(2, 1), "PN-2");
    EXPECT_EQ(g2.text(3, 1), "");
    ASSERT_FALSE(sink.records().empty());
    EXPECT_EQ(sink.texts().back(), " NsRead_NSTSCH() error ");
}

// The sheets of a schedule: version "5.00" in fixed columns (no material ID, shelf 0), later
// versions by commas; other versions close the dialog; a missing file leaves it empty.
TEST_F(SmallDialogsTest, MaterialUsageOfEachResultsVersion) {
    const std::string part500 = std::string(15, ' ') + std::string(300, 'P') + "\r\n";
    inst.writeFile("C:\\KTV9R\\BATCH\\W500.RES",
                   "5.00\r\n          W500 20240101   81.25 1 1 2 0\r\n" + part500 + part500 +
                       "SPCC   1.600 2500.000 1250.000  5.000     3\r\n"
                       "AL     3.000 3000.000 1500.000 10.000    12\r\n");
    inst.writeFile("C:\\KTV9R\\BATCH\\W610.RES",
                   "6.10\r\nW610,20240101,70.5,1,0,1,0\r\n1,C:\\P,PN,1,1\r\n"
                   "SUS,2.000,2000.000,1000.000,0.000,7,SUS20,4\r\n");
    inst.writeFile("C:\\KTV9R\\BATCH\\W200.RES", "2.00\r\nW200 20240101 MM 0 0 0 0\r\n");
    struct Case {
        const char* schedule;
        bool shown;
        const char* usage;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"W500",
         true,
         "81.25%",
         {"1|SPCC|1.600|2500.000|1250.000|5.000|3||0",
          "2|AL|3.000|3000.000|1500.000|10.000|12||0"}},
        {"W610", true, "70.5%", {"1|SUS|2.000|2000.000|1000.000|.000|7|SUS20|4"}},
        {"W200", false, "", {}},
        {"NONE", true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        MemoryGrid g;
        std::string usage;
        EXPECT_EQ(FillMaterialUsage(g, c.schedule, usage), c.shown);
        EXPECT_EQ(usage, c.usage);
        std::vector<std::string> rows;
        for (int r = 1; r < g.rows() && !g.text(r, 0).empty(); ++r) {
            std::string line;
            for (int col = 0; col < 9; ++col)
                line += (col ? "|" : "") + g.shownText(r, col);
            rows.push_back(line);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(g.text(0, 5), " Trimming");
    }
    EXPECT_TRUE(sink.records().empty());
}

// Each line without its line end only: a last line without one keeps its last character; a line
// longer than the 511-character buffer comes as two.
TEST_F(SmallDialogsTest, GcodeLinesLoseOnlyTheirLineEnds) {
    const std::string longLine(600, 'X');
    inst.writeFile("C:\\P.GCD", "%\r\nO0001\nN1 G92 X1270.0Y1270.0\r\n" + longLine + "\r\nM30");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadGcodeListLines("C:\\P.GCD", lines));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"%", "O0001", "N1 G92 X1270.0Y1270.0",
                                        std::string(511, 'X'), std::string(89, 'X'), "M30"}));
    EXPECT_FALSE(ReadGcodeListLines("C:\\NONE.GCD", lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" .GCD file open error !"});
}

} // namespace
