// The Batch Nesting dialog offscreen, driven by control id: its controls, the buttons following
// the list's selection and the focused file's reports, Files through the chooser's rules,
// Delete, and Run refusing names that differ only in case (with a screenshot).
#include "workbench/app/batchnestingdlg.h"

#include "workbench/chain/batch.h"
#include "workbench/results/tests/batchfixture.h"

#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

namespace {

using namespace workbench;

class BatchNestingDialogTest : public resultstest::BatchFilesTest {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        BatchFilesTest::SetUp();
        ResetBatch();
        Batch().list = {"C:\\KTV9R\\INP\\JOB1", "C:\\KTV9R\\INP\\JOB2"};
        Batch().selected = {false, false};
        // JOB1 has both reports, JOB2 only its .RES.
        inst.writeFile(batch("JOB1.BER"), "5.00\n");
        inst.writeFile(batch("JOB1.RES"), "6.10\n");
        inst.writeFile(batch("JOB2.RES"), "6.10\n");
    }
    void TearDown() override {
        ResetBatch();
        BatchFilesTest::TearDown();
    }
    uitest::Driver driver;
};

std::vector<bool> enabled(ui::Dialog& d) {
    std::vector<bool> out;
    for (int id : {kIdcBatchDelete, kIdcBatchMrp, kIdcBatchParts, kIdcBatchPattern, kIdcBatchRun})
        out.push_back(d.item(id).enabled());
    return out;
}

void select(ui::Dialog& d, int index) {
    ui::Control list = d.item(kIdcBatchList);
    list.setCurSel(index);
    for (int i = 0; i < list.count(); ++i)
        list.setSelected(i, i == index);
}

TEST_F(BatchNestingDialogTest, ButtonsListAndRun) {
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Batch Nesting");
        auto* d = dynamic_cast<CBatchNestingDlg*>(w.host());
        ASSERT_NE(d, nullptr);
        const std::vector<std::string> failures =
            uitest::checkControls(*d, {{kIdcBatchList, std::nullopt},
                                       {kIdcBatchFiles, "Files"},
                                       {kIdcBatchDelete, "Delete"},
                                       {kIdcBatchMrp, "MRP"},
                                       {kIdcBatchParts, "Parts"},
                                       {kIdcBatchPattern, "Pattern"},
                                       {kIdcBatchRun, "Run"},
                                       {ui::kIdOk, "Close"}});
        for (const std::string& f : failures)
            ADD_FAILURE() << f;
        ui::Control list = d->item(kIdcBatchList);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(enabled(*d), (std::vector<bool>{0, 0, 0, 0, 1}));
        select(*d, 0);
        EXPECT_EQ(enabled(*d), (std::vector<bool>{1, 1, 1, 1, 1}));
        select(*d, 1); // its .RES without its .BER
        EXPECT_EQ(enabled(*d), (std::vector<bool>{1, 1, 0, 0, 1}));
        w.screenshot("batch-nesting");

        // Files: commas refused, known names refused, the others appended.
        d->chooseFiles = [] {
            return std::vector<std::string>{"C:\\KTV9R\\INP\\JOB1.mrp", "C:\\KTV9R\\INP\\A,B.mrp",
                                            "C:\\JOBS\\J1.mrp", "C:\\JOBS\\J2.mrp"};
        };
        sink.clear();
        w.click(kIdcBatchFiles);
        EXPECT_EQ(list.count(), 4);
        EXPECT_EQ(list.itemText(3), "C:\\JOBS\\J2");
        ASSERT_EQ(sink.texts().size(), 2u);
        EXPECT_EQ(sink.texts()[1], "Duiplicate Name \nC:\\KTV9R\\INP\\JOB1 ");

        // Delete removes the selected entries.
        list.setCurSel(2);
        for (int i = 0; i < list.count(); ++i)
            list.setSelected(i, i >= 2);
        w.click(kIdcBatchDelete);
        EXPECT_EQ(list.count(), 2);

        // Run: two names equal but for case are refused.
        Batch().list.push_back("C:\\OTHER\\job1");
        sink.clear();
        w.click(kIdcBatchRun);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Duiplicate Name ... C:\\KTV9R\\INP\\JOB1  "});
        w.click(ui::kIdOk);
    });
    CBatchNestingDlg dialog;
    dialog.doModal();
}

} // namespace
