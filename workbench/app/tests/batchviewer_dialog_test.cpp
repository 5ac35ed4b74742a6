// The batch result viewers offscreen, driven by control id: the parts status with Error Info, the
// pattern list with Warning Info and Parts Info opening the pattern parts (with screenshots).
#include "workbench/app/batchviewerdlg.h"

#include "workbench/results/tests/batchfixture.h"

#include "datalib/nsformat.h"
#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

namespace {

using namespace workbench;

// Every test here lives on one batch, JOB2. SetUp writes its parts file, its two result files, the
// message texts and two pattern files, and the expected cell texts in the tests are traced back to
// these lines.
class BatchViewerDialogTest : public resultstest::BatchFilesTest {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        BatchFilesTest::SetUp();
        // The viewers turn error numbers into these texts. The fixture uses 9 for a part and 43
        // for a pattern, so the two info buttons can be told apart by the message they give.
        inst.writeFile(inst.folder("FMS_BIN") + "BATERROR.MSG",
                       "0    No error.\n9    Part program not found.\n43   Yield too low.\n");
        inst.writeFile(mrp("JOB2"), "5.20\nC:\\KTV9R\\INP\\PLATE-A,PLATE-A,40,30,YES,SPCC,1.600,"
                                    "M1,0,0,N,P, 0,0,0,\n");
        // The parts file gets a fixed old time before the result files are written through
        // writeNewer. The ASSERT ends SetUp at once if the time can't be set, so the files after
        // it are then not written.
        ASSERT_TRUE(winpath::setModificationTime(mrp("JOB2"), {1000000, 0}));
        // The line "2, 9" gives part 2 the error 9, and the JOB202 line gives that pattern the
        // number 43. Part 1 and JOB201 have no entry.
        writeNewer("JOB2", "JOB2.BER",
                   "5.00\n ,JOB2,  1,  0, 1\n 2, 9\nC:\\KTV9R\\OUT,JOB202, 43, 0, 0\n");
        // The part lines come first, then the pattern lines. PLATE-A has 40 and 30, which the
        // parts status shows as a remainder of 10; 74.546 on JOB201 comes back unchanged in column
        // 8 of the pattern list.
        writeNewer("JOB2", "JOB2.RES",
                   "6.10\n ,JOB2,  0.000,  2,  0, 0, 2\n"
                   "C:\\KTV9R\\INP,PLATE-A,PLATE-A,    40,    30,0,  0, \n"
                   "C:\\KTV9R\\INP,GONE,GONE,     4,     0,0,  0, \n"
                   "C:\\KTV9R\\OUT,JOB201, 74.546, 0, 0, 1, 3, 0\n"
                   "C:\\KTV9R\\OUT,JOB202, 50.000, 0, 0, 1, 1, 0\n");
        NsSchHead head{};
        head.version = 5000;
        nsfield::setText(head.material, "SPCC");
        head.thickness = 1600;
        head.sheet_x = 3000000;
        head.sheet_y = 1500000;
        head.pattern_quantity = 3;
        head.ratio = 74546;
        // Must agree with the number of records appended after the head, which is one.
        head.record_count = 1;
        NsSchRecord r{};
        nsfield::setText(r.part_path, "C:\\KTV9R\\INP\\PLATE-A");
        nsfield::setText(r.part_number, "PN-1");
        r.quantity = 4;
        // Lengths are whole thousandths: 120500 is the 120.500 expected in the pattern parts grid.
        r.size_x = 120500;
        r.size_y = 80000;
        // The file is the head's raw bytes followed directly by the record's, so the struct layout
        // in memory is the file format.
        std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        inst.writeFile("C:\\KTV9R\\OUT\\JOB201.SCH", bytes);
        inst.writeFile("C:\\KTV9R\\OUT\\JOB202.SCH", bytes);
    }
    static void addPartOfTheJob() {
        // The old count is the index of the free slot, and the increment then makes the part count
        // as one of the list.
        PartsData& p = RegularParts()[RegularParts().count++];
        nsfield::setText(p.part_path, "C:\\JOB\\OWN");
    }
    uitest::Driver driver;
};

CBatchViewerDlg& dialogOfBatchviewerDialog(uitest::Opened& w) {
    auto* d = dynamic_cast<CBatchViewerDlg*>(w.host());
    EXPECT_NE(d, nullptr) << w.caption();
    return *d;
}

TEST_F(BatchViewerDialogTest, PartsStatusAndErrorInfo) {
    // The handler has to be queued before the launcher is called, because ShowPartsStatus returns
    // only once the handler's Cancel has closed the dialog.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Status of Parts - JOB2");
        CBatchViewerDlg& d = dialogOfBatchviewerDialog(w);
        const std::vector<std::string> failures =
            uitest::checkControls(d, {{kIdcViewerGrid, std::nullopt},
                                      {ui::kIdCancel, "Close"},
                                      {kIdcErrorInfo, "Error Info"}});
        for (const std::string& f : failures)
            ADD_FAILURE() << f;
        ui::Grid& g = d.grid();
        EXPECT_EQ(g.rows(), kPartsStatusRows);
        EXPECT_EQ(g.cols(), 6);
        EXPECT_EQ(g.text(0, 1), "File Name");
        EXPECT_EQ(g.text(0, 5), "Remain");
        EXPECT_EQ(g.text(12, 0), "012");
        EXPECT_EQ(g.text(1, 5), "10");
        EXPECT_EQ(g.text(2, 1), "GONE");
        // Widths are rounded to whole pixels, and 3800 is no multiple of 15, so the result may
        // differ by up to 14 twips.
        EXPECT_NEAR(g.colWidth(1), 3800, ui::kTwipsPerPixel - 1);
        w.screenshot("batch-parts-status");
        // Row 2 is GONE, the part that the error file gives number 9.
        g.select(2, 1);
        w.click(kIdcErrorInfo);
        g.select(5, 1); // no part on that row: nothing
        w.click(kIdcErrorInfo);
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(ShowPartsStatus("JOB2", mrp("JOB2")), ui::kIdCancel);
    // Two clicks on Error Info but a single text: the click on the empty row 5 reported nothing.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Part program not found."});
}

TEST_F(BatchViewerDialogTest, PatternListOpensThePartsOfAPattern) {
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Pattern List - JOB2");
        CBatchViewerDlg& d = dialogOfBatchviewerDialog(w);
        ui::Grid& g = d.grid();
        EXPECT_EQ(g.rows(), kPatternListRows);
        EXPECT_EQ(g.text(0, 1), "W");
        // Row 2 is JOB202, the pattern with a line in the error file; the star in column W marks
        // it.
        EXPECT_EQ(g.text(2, 1), "*");
        EXPECT_EQ(g.text(1, 2), "JOB201");
        EXPECT_EQ(g.text(1, 8), "74.546");
        w.screenshot("batch-pattern-list");
        g.select(2, 1);
        w.click(kIdcWarningInfo);
        g.select(1, 1);
        // Parts Info opens a second viewer for the selected row, JOB201. The handler queued second
        // answers it.
        w.click(kIdcPartsInfo);
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Pattern Parts - JOB201");
        ui::Grid& g = dialogOfBatchviewerDialog(w).grid();
        EXPECT_EQ(g.rows(), kPatternPartsRows);
        EXPECT_EQ(g.text(1, 1), "PLATE-A");
        EXPECT_EQ(g.text(1, 4), "120.500");
        w.screenshot("batch-pattern-parts");
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(ShowPatternList("JOB2"), ui::kIdCancel);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Yield too low."});
}

TEST_F(BatchViewerDialogTest, MrpViewerShowsThePathOfTheCurrentPart) {
    std::string text = "5.20\n";
    // 37 parts leave rows 38 to 40 of the grid without a part, which the empty path for row 39
    // relies on.
    for (int i = 1; i <= 37; ++i)
        text += NsFormat("C:\\KTV9R\\INP\\P%02d,N%02d,%d,0,YES,SPCC,1.600,M1,0,0,N,P, 0,0,0,\n", i,
                         i, i);
    inst.writeFile(mrp("JOB37"), text);
    // One part in the workbench's own list before the viewer opens, so that the end of the test
    // can tell whether the list was put back.
    addPartOfTheJob();
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "MRP file - " + mrp("JOB37"));
        CBatchViewerDlg& d = dialogOfBatchviewerDialog(w);
        ui::Grid& g = d.grid();
        EXPECT_EQ(g.rows(), 41);
        EXPECT_EQ(g.cols(), 13);
        EXPECT_EQ(g.text(0, 12), "Machine");
        EXPECT_EQ(g.text(37, 1), "P37");
        EXPECT_EQ(g.text(40, 0), "040");
        // Before any selection the path is that of the first part, the folder and name joined as
        // they stand in the file.
        EXPECT_EQ(d.item(kIdcPartPath).text(), "C:\\KTV9R\\INP\\P01");
        g.select(3, 2);
        EXPECT_EQ(d.item(kIdcPartPath).text(), "C:\\KTV9R\\INP\\P03");
        g.select(39, 2);
        EXPECT_EQ(d.item(kIdcPartPath).text(), "");
        w.screenshot("batch-mrp-viewer");
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(ShowMrpFileDialog(mrp("JOB37")), ui::kIdCancel);
    // The workbench's own job is back.
    ASSERT_EQ(RegularParts().count, 1);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\JOB\\OWN");
}

} // namespace
