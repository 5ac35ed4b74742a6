// The NC file conversion dialog (102) offscreen: its controls and captions, a file selection
// through the chooser into the list, and Convert through the conversion library's test source.
#include "workbench/app/ncimportdlg.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/ncimport.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "outside/standins/nctranslate.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace workbench;

// Filled by convertAll and compared at the end of the test. It is global because a plain function
// has no access to the fixture, and it outlives each test, so SetUp empties it.
std::vector<std::string> gConverted;

// Stands in for the conversion library: it notes the source path, sets the dynamic flag to 0 and
// returns 1, without writing an output file. The signature has to match what SetNcTranslateSource
// accepts.
int convertAll(const char* ncPath, const char*, const char*, int, char*, char*, int* dynamic, int,
               int) {
    gConverted.push_back(ncPath);
    *dynamic = 0;
    return 1;
}

class NcImportDialogWindowTest : public testing::Test {
  protected:
    // The library and entry state are reset before the setup record is written and read back, so
    // nothing from an earlier test survives. The machine name and input folder follow the resets,
    // which would otherwise run over them.
    void SetUp() override {
        uitest::ensureApplication();
        NsResetLibraryState();
        ResetWorkbenchEntryState();
        fixtures::writeSetup(inst, NsSetupRecord{});
        ASSERT_EQ(NsReadConfiguration(), 1);
        // Lower case on purpose for the check below: the dialog has to show "M1".
        nsfield::setText(NsCurMachineRecord().machine_name, "m1");
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
        ASSERT_TRUE(winpath::makeFolder("C:\\NCFILES"));
        inst.writeFile("C:\\NCFILES\\a.nc", "N1\r\n");
        inst.writeFile("C:\\NCFILES\\b.nc", "N1\r\n");
        gConverted.clear();
        SetNcTranslateSource(convertAll);
    }
    void TearDown() override {
        // Takes convertAll out again so that later tests in the same process do not convert
        // through it.
        SetNcTranslateSource(nullptr);
        ResetWorkbenchEntryState();
        NsResetLibraryState();
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
};

TEST_F(NcImportDialogWindowTest, FilesAreChosenListedAndConverted) {
    // The handler is queued here but runs inside RunNcImportDialog below, once the dialog is open.
    // Its captures by reference hold because that call returns before the test ends.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "QM540 to GCD/GMT Conversion");
        ui::ControlHost* host = w.host();
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(uitest::checkControls(*host, {{kIdcNcMachine, "&Machine"},
                                                  {kIdcNcOutputDirectory, "Output &Directory"},
                                                  {kIdcNcFileSelect, "&File Select..."},
                                                  {kIdcNcClear, "&Clear"},
                                                  {kIdcNcConvert, "Con&vert"},
                                                  {kIdcNcFileList, std::nullopt},
                                                  {kIdcNcMachineName, std::nullopt},
                                                  {kIdcNcOutputFolder, std::nullopt}})
                        .empty());
        // OK and Cancel exist in the dialog but stay hidden, so the handler ends it with close().
        EXPECT_FALSE(w.item(ui::kIdOk).visible());
        EXPECT_FALSE(w.item(ui::kIdCancel).visible());
        EXPECT_EQ(w.item(kIdcNcMachineName).text(), "M1");
        EXPECT_EQ(w.item(kIdcNcOutputFolder).text(), "C:\\KTV9R\\INP");

        // Must be queued before the click on File Select: the click opens the chooser and the list
        // is read directly after it, so a handler queued later would come too late.
        driver.then([&](uitest::Opened& chooser) {
            auto* dialog = qobject_cast<QFileDialog*>(chooser.window());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(chooser.caption(), "Select");
            EXPECT_EQ(dialog->nameFilters().front().toStdString(), "NC Files (*.NC)");
            dialog->setDirectory(QString::fromStdString(inst.host("C:\\NCFILES")));
            // Several names go into the file name field in quotes, separated by blanks; this is
            // how QFileDialog takes a multiple selection.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"a.nc\" \"b.nc\"");
            QMetaObject::invokeMethod(dialog, "accept");
        });
        w.click(kIdcNcFileSelect);
        ui::Control list = w.item(kIdcNcFileList);
        ASSERT_EQ(list.count(), 2);
        // The file was written as a.nc; the list holds its path in upper case.
        EXPECT_EQ(list.itemText(0), "C:\\NCFILES\\A.NC");
        EXPECT_EQ(NcSourceFolder(), "C:\\NCFILES");
        w.screenshot("nesting-nc-import-102");

        // Clear comes after Convert, so the list is empty at the end while gConverted still holds
        // both paths.
        w.click(kIdcNcConvert);
        w.click(kIdcNcClear);
        EXPECT_EQ(w.item(kIdcNcFileList).count(), 0);
        w.close();
    });
    RunNcImportDialog();
    // Zero pending handlers proves that both the dialog and the chooser opened; without this check
    // a dialog that never appeared would skip the expectations inside.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(gConverted, (std::vector<std::string>{"C:\\NCFILES\\A.NC", "C:\\NCFILES\\B.NC"}));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" 2 file(s) done ! "});
    EXPECT_TRUE(FolderList().empty());
}

TEST_F(NcImportDialogWindowTest, LaserModeNamesTheLaserFiles) {
    // Mode 2 changes the caption from GCD/GMT to LCD/LMT. It is set after SetUp has reset the
    // settings, and TearDown resets them again.
    WorkbenchEntrySettings().nestingMode = 2;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "QM540 to LCD/LMT Conversion");
        w.close();
    });
    RunNcImportDialog();
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
