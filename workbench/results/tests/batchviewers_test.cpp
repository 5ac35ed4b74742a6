// The documents of the batch result viewers and the MRP chooser.
#include "workbench/results/batchviewers.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/tests/batchfixture.h"

#include "datalib/nsformat.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the viewers without their windows: reports and part tables go in, grid rows as text and
// messages come out. A load function comes first and fills the tables that the row and error info
// functions then read, and LoadPatternParts in turn needs the list from LoadPatternList. The MRP
// viewer takes its rows from the parts table instead of a report. SetUp supplies three message
// texts, so that a code in a .BER can be followed to the text shown for it. The chooser turns the
// picked paths into job names.
class BatchViewersTest : public resultstest::BatchFilesTest {
  protected:
    void SetUp() override {
        BatchFilesTest::SetUp();
        inst.writeFile(inst.folder("FMS_BIN") + "BATERROR.MSG",
                       "0    No error.\n9    Part program not found.\n43   Yield too low.\n");
    }
    // The MRP file, then its reports a little later.
    void writeReports(const std::string& ber, const std::string& res) {
        // The MRP file must come first, because writeNewer takes its time and dates both reports
        // 10 seconds later.
        inst.writeFile("C:\\KTV9R\\INP\\JOB2.MRP", "5.20\nC:\\KTV9R\\INP\\PLATE-A,PLATE-A,40,30,"
                                                   "YES,SPCC,1.600,M1,0,0,N,P, 0,0,0,\n");
        writeNewer("JOB2", "JOB2.BER", ber);
        writeNewer("JOB2", "JOB2.RES", res);
    }
    // Fillers go into the regular table as well; only the filler flag marks them.
    static void addPart(const char* path, int quantity, std::uint8_t filler = 0) {
        PartsData& p = RegularParts()[RegularParts().count++];
        nsfield::setText(p.part_path, path);
        nsfield::setText(p.record.part_name, "PN");
        nsfield::setText(p.record.material, "SPCC");
        nsfield::setText(p.record.machine, "m1");
        p.record.thickness = 1600;
        p.record.quantity = quantity;
        p.record.rotation = 2;
        p.record.common_cut = 'N';
        p.record.sequence = 'P';
        p.filler = filler;
    }
};

TEST_F(BatchViewersTest, RowCountsOfTheGrids) {
    struct Case {
        int initial, entries, rows;
    };
    // The grid grows in steps of ten rows, and the edge lies between 19 and 20 entries: 19 stay
    // within 21 rows, while 20 already take 31. With no entries the initial count stands.
    for (const Case& c : std::vector<Case>{{kMrpViewerRows, 37, 41},
                                           {kMrpViewerRows, 12, 21},
                                           {kMrpViewerRows, 25, 31},
                                           {kMrpViewerRows, 20, 31},
                                           {kMrpViewerRows, 19, 21},
                                           {kPatternPartsRows, 0, 9}}) {
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(ViewerRowCount(c.initial, c.entries), c.rows);
    }
    EXPECT_EQ(ViewerRowNumber(7), "007");
}

TEST_F(BatchViewersTest, MrpViewerTexts) {
    addPart("C:\\KTV9R\\INP\\PLATE-A", 40);
    addPart("C:\\KTV9R\\INP\\FILL", 3, 1);
    PartsData& drawn = RegularParts()[1];
    drawn.source_mode = 1;
    drawn.file_kind = kPartKindDxf;
    const std::vector<ViewerRow> rows = MrpViewerRows();
    ASSERT_EQ(rows.size(), 2u);
    // The cells show converted values: rotation 2 reads 180, thickness 1600 reads 1.600 and the
    // machine m1 is in capitals.
    EXPECT_EQ(rows[0], (ViewerRow{"PLATE-A", "PN", "40", "0", "N", "0", "0", "180", "P", "SPCC",
                                  "1.600", "M1"}));
    // This part is both a filler and a drawing, and its name cell shows it with the parentheses
    // and the extension.
    EXPECT_EQ(rows[1][0], "(FILL .dxf)");
    EXPECT_EQ(MrpViewerColumns().size(), 12u);
}

TEST_F(BatchViewersTest, PartsStatusAndItsErrorInfo) {
    // The only status line belongs to order number 2, so the first part has no entry.
    writeReports("5.00\n ,JOB2,  1,  0, 0\n 2, 9\n",
                 "6.10\n ,JOB2,  0.000,  2,  0, 0, 0\n"
                 "C:\\KTV9R\\INP,PLATE-A,PLATE-A,    40,    30,0,  0, \n"
                 "C:\\KTV9R\\INP,GONE,GONE,     4,     0,0,  0, \n");
    ASSERT_TRUE(LoadPartsStatus("JOB2", "C:\\KTV9R\\INP\\JOB2.MRP"));
    const std::vector<ViewerRow> rows = PartsStatusRows();
    ASSERT_EQ(rows.size(), 2u);
    // The last cell is what remains: 40 less 30 is 10.
    EXPECT_EQ(rows[0], (ViewerRow{"PLATE-A", "PLATE-A", "40", "30", "10"}));
    sink.clear();
    // These calls count rows from 1, while the rows vector above counts from 0.
    ShowPartErrorInfo(1); // no status line: the code-0 text
    ShowPartErrorInfo(2);
    ShowPartErrorInfo(3); // no part on that row: nothing
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"No error.", "Part program not found."}));

    // Without a readable .BER the viewer does not open.
    winpath::removeFile(batch("JOB2.BER"));
    EXPECT_FALSE(LoadPartsStatus("JOB2", "C:\\KTV9R\\INP\\JOB2.MRP"));
}

TEST_F(BatchViewersTest, PatternListWarningsAndParts) {
    writeReports("5.00\n ,JOB2,  0,  0, 1\nC:\\KTV9R\\OUT,JOB202, 43, 0, 0\n",
                 "6.10\n ,JOB2,  0.000,  0,  0, 0, 2\n"
                 "C:\\KTV9R\\OUT,JOB201, 74.546, 0, 0, 1, 3, 0\n"
                 "C:\\KTV9R\\OUT,JOB202, 50.000, 0, 0, 1, 1, 0\n");
    // No schedule file: no pattern to show.
    EXPECT_FALSE(LoadPatternList("JOB2"));
    // Only the last message is compared, so earlier ones about the absent files do not matter.
    EXPECT_EQ(sink.texts().back(), "No Pattern exist. ");

    NsSchHead head{};
    head.version = 5000;
    nsfield::setText(head.material, "SPCC");
    head.thickness = 1600;
    head.sheet_x = 3000000;
    head.sheet_y = 1500000;
    head.pattern_quantity = 3;
    head.ratio = 74546;
    head.record_count = 1;
    NsSchRecord r{};
    nsfield::setText(r.part_path, "C:\\KTV9R\\INP\\PLATE-A");
    nsfield::setText(r.part_number, "PN-1");
    r.quantity = 4;
    r.size_x = 120500;
    r.size_y = 80000;
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    inst.writeFile("C:\\KTV9R\\OUT\\JOB201.SCH", bytes);
    // Both schedules have the same bytes, so the star in the first column can come only from the
    // .BER line for JOB202.
    inst.writeFile("C:\\KTV9R\\OUT\\JOB202.SCH", bytes);
    sink.clear();
    ASSERT_TRUE(LoadPatternList("JOB2"));
    const std::vector<ViewerRow> rows = PatternListRows();
    ASSERT_EQ(rows.size(), 2u);
    // The sizes are in thousandths and shown with three decimals: 3000000 gives 3000.000. The
    // quantity is the schedule's 3.
    EXPECT_EQ(rows[0],
              (ViewerRow{"", "JOB201", "SPCC", "1.600", "3000.000", "1500.000", "3", "74.546"}));
    EXPECT_EQ(rows[1][0], "*");
    // Row 2 is JOB202 with code 43; row 1 has no line in the .BER and falls back to the text of
    // code 0.
    ShowPatternWarningInfo(2);
    ShowPatternWarningInfo(1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Yield too low.", "No error."}));

    // LoadPatternParts counts from 0, unlike the warning calls above: 0 is JOB201.
    ASSERT_TRUE(LoadPatternParts(0));
    EXPECT_EQ(PatternPartsRows(),
              (std::vector<ViewerRow>{{"PLATE-A", "PN-1", "4", "120.500", "80.000"}}));
    // JOB202 becomes an old-version file after the list was loaded. The load below must still
    // refuse it, which shows that the schedule is read again and not taken from the list.
    head.version = 1000;
    head.record_count = 0;
    inst.writeFile("C:\\KTV9R\\OUT\\JOB202.SCH",
                   std::string(reinterpret_cast<const char*>(&head), sizeof head));
    sink.clear();
    EXPECT_FALSE(LoadPatternParts(1));
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "Invalid File Version (Maybe Old File)\nC:\\KTV9R\\OUT\\JOB202.SCH"});
}

TEST_F(BatchViewersTest, TheChooserTakesAtMostAThousandNamesWithoutCommas) {
    std::vector<std::string> chosen;
    // 1200 paths are 200 more than allowed: the first 1000 are kept, and one message stands for
    // all the rest.
    for (int i = 0; i < 1200; ++i)
        chosen.push_back(NsFormat("C:\\JOBS\\J%04d.mrp", i));
    std::vector<std::string> names = ChooseMrpFiles(chosen);
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names[0], "C:\\JOBS\\J0000");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Sorry !\nSelected too many files ! "});

    sink.clear();
    // The name with the comma is dropped and the others still go through. Only the .mrp ending is
    // cut off, so D.parts keeps its own.
    names = ChooseMrpFiles({"C:\\JOBS\\A,B.mrp", "C:\\JOBS\\C.mrp", "C:\\JOBS\\D.parts"});
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\JOBS\\C", "C:\\JOBS\\D.parts"}));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Cannot load part file: C:\\JOBS\\A,B \nComma character is "
                                "not allowed in the nesting part file name or folder name. "});
}

} // namespace
