// The QVT Bin Number dialog (161) offscreen: the part's bins shown, every edit refused, "&Close"
// saving the record with the remaining quantity shared over the bins.
#include "workbench/app/qvtbindlg.h"
#include "workbench/app/tests/dialogchecks.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "platform/ui/grid.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/qvtbin.h"

#include <gtest/gtest.h>

namespace {

using namespace workbench;

class QvtBinWindowTest : public testing::Test {
  protected:
    // Sets up two parts, OTHER and BRACKET, and a bin file with one record for BRACKET. The tests
    // open the dialog with 2, the position of BRACKET counted from 1, which is t[1] here.
    void SetUp() override {
        uitest::ensureApplication();
        NsResetLibraryState();
        NsLoadFilePaths();
        ResetWorkbenchEntryState();
        PartsTable& t = RegularParts();
        t.count = 2;
        for (int i = 0; i < 2; ++i) {
            t[i] = PartsData{};
            nsfield::setText(t[i].part_path, i == 0 ? "C:\\J\\OTHER" : "C:\\J\\BRACKET");
            t[i].record.quantity = 40;
            // Quantity 40 with 5 nested leaves 35 pieces to share over the bins.
            t[i].record.nested = 5;
        }
        // Fifteen bins of BRACKET in a record numbered before the purge.
        QvtBin2Record r{};
        SetQvtBinName(r, "BRACKET");
        // Deliberately not the part's position: BRACKET is part 2, so the 7 has to become 2 by the
        // time the record is saved.
        r.order_number = 7;
        r.bin_count = 15;
        for (int k = 0; k < 15; ++k)
            r.slots[k].bin = static_cast<std::int16_t>(k + 1);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its bin file.
        ASSERT_EQ(WriteQvtBin2File(&r, 1), 1);
    }
    void TearDown() override { ResetWorkbenchEntryState(); }

    // Reads the bin file back and gives its first record. An empty file gives a zeroed record
    // instead of an index past the end, and EXPECT is used because ASSERT cannot return from a
    // function with a result.
    QvtBin2Record stored() {
        std::vector<QvtBin2Record> r;
        EXPECT_TRUE(ReadQvtBin2File(r));
        return r.empty() ? QvtBin2Record{} : r[0];
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
};

TEST_F(QvtBinWindowTest, BinsAreShownEditsRefusedAndCloseSaves) {
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Qvt Bin Number - BRACKET");
        ui::ControlHost* host = w.host();
        ASSERT_NE(host, nullptr);
        dialogtest::expectNoFailures(
            uitest::checkControls(*host, {{kIdcQvtBinGrid, std::nullopt}, {ui::kIdOk, "&Close"}}),
            "161");
        ui::Grid* g = w.grid(kIdcQvtBinGrid);
        ASSERT_NE(g, nullptr);
        // One heading row and fifteen bins make 16 rows, so grid row r shows slot r - 1.
        EXPECT_EQ(g->rows(), 16);
        EXPECT_EQ(g->cols(), 2);
        EXPECT_EQ(g->text(0, 0), "Number of Bin(s)");
        EXPECT_EQ(g->text(0, 1), "Bin Number");
        EXPECT_EQ(g->colWidth(0), 1600);
        EXPECT_EQ(g->colWidth(1), 1200);
        // The first column shows the running number in two digits, while the bin number beside it
        // has no leading zero.
        EXPECT_EQ(g->text(1, 0), "01");
        EXPECT_EQ(g->text(15, 0), "15");
        for (int r = 1; r <= 15; ++r)
            EXPECT_EQ(g->text(r, 1), std::to_string(r));
        // The edit has to be refused and the cell has to keep its 3; checking the return value
        // alone would miss a text that changed anyway.
        EXPECT_FALSE(uitest::editCell(*g, 3, 1, "44"));
        EXPECT_EQ(g->text(3, 1), "3");
        w.screenshot("nesting-qvt-bin-161");
        w.click(ui::kIdOk);
    });
    EXPECT_TRUE(RunQvtBinDialog(2));
    EXPECT_EQ(driver.pending(), 0u);
    const QvtBin2Record r = stored();
    EXPECT_EQ(r.order_number, 2); // renumbered by the purge, saved with the row
    ASSERT_EQ(r.bin_count, 15);
    // 35 pieces over 15 bins: 3 for the first five, 2 for the rest.
    EXPECT_EQ(r.slots[0].quantity, 3);
    // Slots 4 and 5 are the border of the sharing: 35 / 15 is 2 with 5 left over, so indexes 0 to
    // 4 get one piece more, and 5 * 3 + 10 * 2 gives 35 again.
    EXPECT_EQ(r.slots[4].quantity, 3);
    EXPECT_EQ(r.slots[5].quantity, 2);
    EXPECT_EQ(r.slots[14].bin, 15);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(QvtBinWindowTest, WithoutTheBinFileNothingOpens) {
    // SetUp wrote the file, so it is removed here to make the load fail. No handler is queued,
    // since the dialog must not open, and the two messages are expected in this order.
    winpath::removeFile(QvtBin2Path());
    EXPECT_FALSE(RunQvtBinDialog(2));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"NsBinLoadData2 - open BIN data file error",
                                                      "Error : can not load QVTBIN.DAT "}));
}

} // namespace
