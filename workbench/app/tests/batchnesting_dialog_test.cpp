// The Batch Nesting dialog offscreen, driven by control id: its controls, the buttons following
// the list's selection and the focused file's reports, Files through the chooser's rules,
// Delete, and Run refusing names that differ only in case (with a screenshot); "Files" through the
// file dialog with its "MRP" button.
#include "workbench/app/batchnestingdlg.h"

#include "workbench/app/partfiledlg.h"

#include "workbench/chain/batch.h"
#include "workbench/results/tests/batchfixture.h"

#include "platform/ui/filepick.h"
#include "platform/ui/uitest.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace workbench;

// Runs the Batch Nesting dialog and its file chooser as a user would and checks lists, buttons,
// messages and settings. Each test queues a handler with the driver and then calls doModal, which
// blocks while the handler clicks through the open window and finally closes it. A dialog opened
// from inside a handler needs its own handler queued before the click that opens it. Messages are
// caught in the sink, which is cleared before each step whose texts are compared. The batch is
// shared state, so it is reset before and after each test.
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

// The order is Delete, MRP, Parts, Pattern, Run; the expected vectors below are read in that
// order.
std::vector<bool> enabled(ui::Dialog& d) {
    std::vector<bool> out;
    for (int id : {kIdcBatchDelete, kIdcBatchMrp, kIdcBatchParts, kIdcBatchPattern, kIdcBatchRun})
        out.push_back(d.item(id).enabled());
    return out;
}

// Sets the current line as well as the selection, because the buttons depend on both. The loop
// also deselects the other lines, which a multiple-selection list would otherwise keep.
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
        // Compares the captions by control id; the list has no caption to compare. Each difference
        // is reported as its own failure, so one run shows them all.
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
        // Nothing is selected yet, so Run alone is enabled.
        EXPECT_EQ(enabled(*d), (std::vector<bool>{0, 0, 0, 0, 1}));
        select(*d, 0);
        // JOB1 has both reports, so all five buttons are enabled.
        EXPECT_EQ(enabled(*d), (std::vector<bool>{1, 1, 1, 1, 1}));
        select(*d, 1); // its .RES without its .BER
        EXPECT_EQ(enabled(*d), (std::vector<bool>{1, 1, 0, 0, 1}));
        w.screenshot("batch-nesting");

        // Files: commas refused, known names refused, the others appended.
        d->chooseFiles = [] {
            return std::vector<std::string>{"C:\\KTV9R\\INP\\JOB1.mrp", "C:\\KTV9R\\INP\\A,B.mrp",
                                            "C:\\JOBS\\J1.mrp", "C:\\JOBS\\J2.mrp"};
        };
        // Drops earlier messages, so the count below covers this click alone.
        sink.clear();
        w.click(kIdcBatchFiles);
        // Two old entries plus J1 and J2; JOB1 is already listed and A,B has a comma.
        EXPECT_EQ(list.count(), 4);
        // Entries are kept without the extension.
        EXPECT_EQ(list.itemText(3), "C:\\JOBS\\J2");
        ASSERT_EQ(sink.texts().size(), 2u);
        // The duplicate's message is expected second, although JOB1 is the first file chosen. The
        // text is compared exactly, trailing space included.
        EXPECT_EQ(sink.texts()[1], "Duiplicate Name \nC:\\KTV9R\\INP\\JOB1 ");

        // Delete removes the selected entries.
        list.setCurSel(2);
        // Selects entries 2 and 3, the two just added, so that Delete leaves JOB1 and JOB2.
        for (int i = 0; i < list.count(); ++i)
            list.setSelected(i, i >= 2);
        w.click(kIdcBatchDelete);
        EXPECT_EQ(list.count(), 2);

        // Run: two names equal but for case are refused.
        Batch().list.push_back("C:\\OTHER\\job1");
        sink.clear();
        // The added entry lies in another folder and still clashes with JOB1: the file name alone
        // counts, without case. The message names the entry that was there first.
        w.click(kIdcBatchRun);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Duiplicate Name ... C:\\KTV9R\\INP\\JOB1  "});
        // Closes the dialog; without this doModal would not return and the test would hang.
        w.click(ui::kIdOk);
    });
    CBatchNestingDlg dialog;
    dialog.doModal();
}

// The chooser behind "Files": it opens in the input folder, then in the folder chosen last; the
// "MRP" button shows one readable file and refuses the rest; OK appends the chosen files by the
// chooser's rules and makes their folder the input folder; Cancel adds nothing.
TEST_F(BatchNestingDialogTest, FilesThroughTheFileDialog) {
    // The three files share this content, so differences in how they are treated come from their
    // names: a plain one, one with an upper-case extension and one with a comma.
    const std::string job = "5.20\nC:\\KTV9R\\INP\\PLATE-A,PLATE-A,40,30,YES,SPCC,1.600,M1,0,0,"
                            "N,P, 0,0,0,\n";
    for (const char* name : {"J1.mrp", "J2.MRP", "A,B.mrp"})
        inst.writeFile(std::string("C:\\JOBS\\") + name, job);

    // Finds the name box by the object name Qt gives it in its own file dialog; a native dialog
    // would have no such child.
    auto nameBox = [](QFileDialog* f) { return f->findChild<QLineEdit*>("fileNameEdit"); };
    struct MrpCase {
        const char* typed;
        const char* message; // nullptr: the MRP viewer opens
    };
    // In order: a pattern instead of a name, two names, a name without a file, and one readable
    // file.
    const MrpCase mrpCases[] = {
        {"*.MRP", "Please select a file to draw "},
        {"\"J1.mrp\" \"J2.MRP\"", "Please select single file to draw "},
        {"NONE.mrp", "file does not exist "},
        {"J1.mrp", nullptr},
    };

    driver.then([&](uitest::Opened& w) {
        auto* d = dynamic_cast<CBatchNestingDlg*>(w.host());
        ASSERT_NE(d, nullptr);
        // Queued inside the outer handler, before the click on Files further down, because that
        // click opens the chooser and waits for it.
        driver.then([&](uitest::Opened& chooser) {
            auto* f = qobject_cast<QFileDialog*>(chooser.window());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(chooser.caption(), "Select");
            // The program's path is mapped to the test folder on the host, and both sides are made
            // absolute so that they compare equal.
            EXPECT_EQ(f->directory().absolutePath().toStdString(),
                      QDir(QString::fromStdString(inst.host("C:\\KTV9R\\INP")))
                          .absolutePath()
                          .toStdString());
            EXPECT_EQ(f->nameFilters(), QStringList{"MRP files (*.mrp)"});
            EXPECT_EQ(f->fileMode(), QFileDialog::ExistingFiles);
            ASSERT_NE(nameBox(f), nullptr);
            // The name box starts with the pattern, which is also the first case the MRP button
            // has to refuse.
            EXPECT_EQ(nameBox(f)->text().toStdString(), "*.MRP");
            auto* mrp = f->findChild<QPushButton*>(
                QString::fromStdString(ui::filePickButtonName(kIdcPartFileMrp)));
            ASSERT_NE(mrp, nullptr);
            EXPECT_EQ(mrp->text().toStdString(), "MRP");
            EXPECT_TRUE(mrp->isVisible());
            // The added button must lie wholly inside the chooser, not just exist.
            EXPECT_TRUE(f->rect().contains(mrp->geometry()));

            // The filter matches without case: J2.MRP is offered beside the others.
            f->setDirectory(QString::fromStdString(inst.host("C:\\JOBS")));
            auto* model = f->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            const QModelIndex root = model->index(QString::fromStdString(inst.host("C:\\JOBS")));
            // Qt reads the folder in the background, so the rows appear late. The wait ends as
            // soon as all three are there, and after two minutes at most.
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 3; }, 120000))
                << model->rowCount(root);
            for (const char* name : {"J1.mrp", "J2.MRP", "A,B.mrp"}) {
                const QModelIndex at = model->index(
                    QString::fromStdString(inst.host(std::string("C:\\JOBS\\") + name)));
                // A file the name filter turned away would be missing from the model or disabled;
                // both are ruled out here.
                EXPECT_TRUE(at.isValid() && (model->flags(at) & Qt::ItemIsEnabled)) << name;
            }
            chooser.screenshot("batch-file-chooser");

            for (const MrpCase& c : mrpCases) {
                sink.clear();
                nameBox(f)->setText(QString::fromLatin1(c.typed));
                // The viewer opens for the readable file alone. Its handler is queued before the
                // click, since the click returns only once the viewer is closed.
                if (!c.message)
                    driver.then([&](uitest::Opened& viewer) {
                        EXPECT_EQ(viewer.caption(), "MRP file - C:\\JOBS\\J1.mrp");
                        viewer.click(ui::kIdCancel);
                    });
                mrp->click();
                EXPECT_EQ(sink.texts(), c.message ? std::vector<std::string>{c.message}
                                                  : std::vector<std::string>{})
                    << c.typed;
                // Nothing left in the queue shows that the viewer opened where it was expected.
                EXPECT_EQ(driver.pending(), 0u) << c.typed;
                // Neither a refusal nor the viewer may close the chooser.
                EXPECT_TRUE(f->isVisible()) << c.typed;
            }
            sink.clear();
            // Several names are typed in quotes, as Qt's name box expects, and on purpose not in
            // alphabetical order.
            nameBox(f)->setText("\"J2.MRP\" \"A,B.mrp\" \"J1.mrp\"");
            // QFileDialog's accept is protected, so it is called by name through Qt's meta-object
            // system.
            QMetaObject::invokeMethod(f, "accept");
        });
        w.click(kIdcBatchFiles);
        ui::Control list = d->item(kIdcBatchList);
        // The click has returned, so the chooser is closed and its files are in the list: two old
        // entries plus two new ones.
        ASSERT_EQ(list.count(), 4);
        // J2 was typed before J1, yet J1 comes first: the new entries don't follow the typed
        // order.
        EXPECT_EQ(list.itemText(2), "C:\\JOBS\\J1");
        EXPECT_EQ(list.itemText(3), "C:\\JOBS\\J2");
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Cannot load part file: C:\\JOBS\\A,B \nComma character "
                                           "is not allowed in the nesting part file name or "
                                           "folder name. "});
        // The accepted files' folder becomes both the input folder and the one remembered for the
        // next time.
        EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\JOBS");
        EXPECT_EQ(LastMrpFolder(), "C:\\JOBS");

        // The next time it opens where the files were chosen; Cancel adds nothing.
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
        // The input folder was just set to a different one, so this shows that the remembered
        // folder wins over it.
        driver.then([&](uitest::Opened& chooser) {
            auto* f = qobject_cast<QFileDialog*>(chooser.window());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(
                f->directory().absolutePath().toStdString(),
                QDir(QString::fromStdString(inst.host("C:\\JOBS"))).absolutePath().toStdString());
            chooser.close();
        });
        w.click(kIdcBatchFiles);
        EXPECT_EQ(list.count(), 4);
        // Cancel leaves the input folder alone as well as the list.
        EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\KTV9R\\INP");
        w.click(ui::kIdOk);
    });
    CBatchNestingDlg dialog;
    dialog.doModal();
    // An empty queue proves that each expected window did open; a handler left over would mean its
    // checks never ran.
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
