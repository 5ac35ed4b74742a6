// The parts-entry file chooser ("MRP File") and the folder chooser ("Choose Directory") offscreen
// on the platform's choosers: the layout archive offered on opening, the overwrite question of
// the save form, the input folder following the chooser, and the folder texts.
#include "workbench/app/filechoosers.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/fileselect.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/filepick.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace workbench;

// EXPECT_NE records a failure but goes on, so a window that is not a Qt file dialog still comes
// back as null. Each step therefore checks the pointer with ASSERT_NE before it uses it.
QFileDialog* chooserOf(uitest::Opened& w) {
    auto* dialog = qobject_cast<QFileDialog*>(w.window());
    EXPECT_NE(dialog, nullptr) << w.caption();
    return dialog;
}

// Finds the line edit by the object name that Qt gives it inside its own widget dialog. A bare
// name set here is resolved against the dialog's directory on accept, so a step that needs another
// folder has to set that first.
void typeName(QFileDialog* dialog, const std::string& name) {
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
}

// The library state, the entry state and the grid pointer outlive a single test, so they are reset
// on both sides of each one. Members are destroyed in reverse order: the driver goes first and the
// installation last.
class FileChoosersWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        // Both resets come before the setup record is written and read, otherwise they would act
        // on the configuration just loaded.
        NsResetLibraryState();
        ResetWorkbenchEntryState();
        fixtures::writeSetup(inst, NsSetupRecord{});
        ASSERT_EQ(NsReadConfiguration(), 1);
        SetEntryGrid(&view);
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
        ASSERT_TRUE(winpath::makeFolder("C:\\JOBS"));
    }
    // Runs while the members still exist, so the entry code loses its pointer to the view before
    // the view is destroyed.
    void TearDown() override {
        SetEntryGrid(nullptr);
        ResetWorkbenchEntryState();
        NsResetLibraryState();
    }
    // The other bytes of the record stay zero, so the layout question is the one setting that
    // differs between two calls.
    void writeFnconf(std::uint8_t kzLayoutWithMrp) {
        NsFnConfRecord fnconf{};
        fnconf.kz_layout_with_mrp = kzLayoutWithMrp;
        fixtures::writeFnConf(inst, fnconf);
    }
    std::string setting(const char* name) {
        std::string value;
        NstGetRegistryCharStrValue("File Path", name, value);
        return value;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    EntryView view;
    uitest::Driver driver;
};

} // namespace

// Opens the same file twice, first with the layout question switched on and then off, and compares
// the messages, the unpacked files and the mode flags.
TEST_F(FileChoosersWindowTest, OpeningAnMrpFileOffersItsLayoutArchive) {
    inst.writeFile("C:\\JOBS\\job3.mrp", "5.20\r\n");
    // Four marker lines split the archive into sections, each with a different one-line body. The
    // checks below can so tell which section went to which file: p1 belongs in RVANE_PARTS.DAT, r1
    // in RVANE_REJECT.DAT.
    inst.writeFile("C:\\JOBS\\job3.mrl", "(---[RVANE_PARTS]---)\r\np1\r\n(---[RVANE_LAYOUT]---)\r\n"
                                         "l1\r\n(---[RVANE_VIEW]---)\r\nv1\r\n"
                                         "(---[RVANE_REJECT]---)\r\nr1\r\n");
    writeFnconf(1);
    // The answer is queued ahead because the question comes up inside ChooseMrpFile, after the
    // chooser has been accepted.
    sink.script(notice::kIdYes);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), kMrpChooserTitle);
        QFileDialog* dialog = chooserOf(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), inst.host("C:\\KTV9R\\INP"));
        EXPECT_EQ(dialog->nameFilters().size(), 2);
        w.screenshot("nesting-mrp-file");
        dialog->setDirectory(QString::fromStdString(inst.host("C:\\JOBS")));
        typeName(dialog, "job3.mrp");
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The argument 1 asks for the open form and 0 for the save form; the result is 1 when a file
    // was chosen and 0 after Cancel.
    EXPECT_EQ(ChooseMrpFile(1), 1);
    EXPECT_EQ(driver.pending(), 0u);
    // The question shows the archive's path in lower case, while the setting and the folder list
    // below keep the case of the path as picked.
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"KZ layout file for this MRP exists. \nDo you "
                                       "want to read the layout? \nc:\\jobs\\job3.mrl "});
    const std::string data = inst.folder("FMS_DATA");
    EXPECT_EQ(inst.readFile(data + "RVANE_PARTS.DAT"), "p1\r\n");
    EXPECT_EQ(inst.readFile(data + "RVANE_LAYOUT.DAT"), "l1\r\n");
    EXPECT_EQ(inst.readFile(data + "RVANE_VIEW.DAT"), "v1\r\n");
    EXPECT_EQ(inst.readFile(data + "RVANE_REJECT.DAT"), "r1\r\n");
    EXPECT_TRUE(view.modes().layoutDefined);
    EXPECT_TRUE(view.modes().layoutFromArchive);
    EXPECT_EQ(setting("KTV9R_MRP"), "C:\\JOBS\\job3.mrp");
    EXPECT_EQ(FolderList(), std::vector<std::string>{"C:\\JOBS\\job3.mrp"});
    // The input folder follows the chooser.
    EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\JOBS");
    EXPECT_EQ(view.inputLabel(), "C:\\JOBS");
    EXPECT_EQ(winpath::currentFolder(), "C:\\JOBS");

    // With byte 45 at 0 nothing is asked.
    writeFnconf(0);
    sink.clear();
    // Both flags are still set from the first opening. Without this reset the last check could not
    // show that the second opening left the layout undefined.
    view.modes().layoutDefined = view.modes().layoutFromArchive = false;
    driver.then([&](uitest::Opened& w) {
        QFileDialog* dialog = chooserOf(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), inst.host("C:\\JOBS"));
        typeName(dialog, "job3.mrp");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(ChooseMrpFile(1), 1);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_FALSE(view.modes().layoutDefined);
}

TEST_F(FileChoosersWindowTest, SavingAsksBeforeItReplacesAFileAndCancelKeepsTheFolderBrowsed) {
    inst.writeFile("C:\\JOBS\\job3.mrp", "5.20\r\n");
    WorkbenchEntrySettings().inputFolder = "C:\\JOBS";
    driver.then([&](uitest::Opened& w) {
        QFileDialog* dialog = chooserOf(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        w.screenshot("nesting-mrp-file-save");
        // Typed without an extension: the overwrite question and the stored path both carry
        // job3.mrp, so the extension is added before the file is looked for.
        typeName(dialog, "job3");
        // The overwrite question comes up while accept is running, so its answer must be in place
        // before that call.
        sink.script(notice::kIdYes);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(ChooseMrpFile(0), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{ui::filePickOverwriteText("job3.mrp")});
    EXPECT_EQ(setting("KTV9R_MRP"), "C:\\JOBS\\job3.mrp");
    EXPECT_EQ(WorkbenchEntrySettings().mrpFile, "C:\\JOBS\\job3.mrp");

    // Cancel after browsing to another folder: nothing chosen, the input folder follows.
    sink.clear();
    driver.then([&](uitest::Opened& w) {
        QFileDialog* dialog = chooserOf(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(inst.host("C:\\KTV9R\\OUT")));
        w.close();
    });
    EXPECT_EQ(ChooseMrpFile(0), 0);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\KTV9R\\OUT");
    // Cancel changes the input folder only; the file chosen before stays.
    EXPECT_EQ(WorkbenchEntrySettings().mrpFile, "C:\\JOBS\\job3.mrp");
}

// The result is the length of the folder text: 7 for C:\JOBS, 2 for the drive root, which loses
// its backslash and becomes C:, and 0 for Cancel. Each case expects the chooser to start in
// C:\KTV9R, so a choice must not move the current folder.
TEST_F(FileChoosersWindowTest, ChooseDirectoryGivesTheFolderAndItsLength) {
    winpath::setCurrentFolder("C:\\KTV9R");
    struct Case {
        const char* pick; // nullptr: Cancel
        const char* folder;
        int result;
    } cases[] = {{"C:\\JOBS", "C:\\JOBS", 7}, {"C:\\", "C:", 2}, {nullptr, "", 0}};
    bool first = true;
    for (const Case& c : cases) {
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "Choose Directory");
            QFileDialog* dialog = chooserOf(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->directory().absolutePath().toStdString(), inst.host("C:\\KTV9R"));
            if (first) {
                w.screenshot("nesting-choose-directory");
                first = false;
            }
            if (!c.pick) {
                w.close();
                return;
            }
            dialog->selectFile(QString::fromStdString(inst.host(c.pick)));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Starts non-empty so that the Cancel case proves the text is emptied and not just left
        // alone.
        std::string folder = "before";
        EXPECT_EQ(ChooseDirectory(folder), c.result) << c.folder;
        EXPECT_EQ(folder, c.folder);
    }
}
