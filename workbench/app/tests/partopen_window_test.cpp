// The part open dialog offscreen on a copy of the sample installation: the chooser with the panel
// of template 178, a part program previewed with its information, a folder and a file selected
// together, a CAD part without preview, and OK filling the folder list.
#include "workbench/app/partopendlg.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/fileselect.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/partopen.h"
#include "workbench/entry/partsdata.h"

#include "platform/ui/filepick.h"
#include "platform/winpath/winpath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

namespace {

using namespace workbench;

// Waits until the chooser lists `name` (its folder is read in the background); the limit only
// keeps a fault from hanging the test, far above what a loaded machine takes.
bool waitForItem(const std::string& name) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        for (const ui::FilePickItem& i : ui::filePickItems())
            if (i.text == name)
                return true;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

// Selects the named entries of the chooser's list as the user's clicks do.
void selectItems(QFileDialog* dialog, const std::vector<std::string>& names) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    selection->clearSelection();
    for (const std::string& name : names)
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString().toStdString() == name)
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    QApplication::processEvents();
}

class PartOpenDialogWindowTest : public shelltest::ShellFixture {};

TEST_F(PartOpenDialogWindowTest, PreviewInformationAndChoice) {
    open();
    ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\INP\\SUB"));
    inst->writeFile("C:\\KTV9R\\INP\\DRAW.prt", "QM540 part");
    WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
    PartFileType() = kPartFileDxf;
    OpenDialogState().preview = true;
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        auto* dialog = qobject_cast<QFileDialog*>(w.window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(w.caption(), "Select");
        EXPECT_EQ(dialog->nameFilters().front().toStdString(), "DXF files (*.DXF)");
        CMyOpenDlg* panel = CurrentOpenDialog();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(uitest::checkControls(*panel, {{kIdcOpenDisplay, "&Display"},
                                                 {kIdcOpenPreview, "Preview"},
                                                 {kIdcOpenPreviewPane, std::nullopt},
                                                 {kIdcOpenInfoPane, std::nullopt}}),
                  std::vector<std::string>{});
        EXPECT_FALSE(panel->item(kIdcOpenSelectAll).visible());
        EXPECT_EQ(panel->item(kIdcOpenPreview).check(), 1);
        dialog->selectNameFilter(dialog->nameFilters()[2]); // the program files
        ASSERT_TRUE(waitForItem("PLATE-A.GCD"));

        // One program: drawn, with its information and tools.
        selectItems(dialog, {"PLATE-A.GCD"});
        EXPECT_EQ(OpenDialogState().selection, kOpenOnePart);
        EXPECT_GT(OpenDialogState().recordCount, 0);
        EXPECT_TRUE(panel->item(kIdcOpenPreviewCanvas).visible());
        EXPECT_TRUE(panel->item(kIdcOpenDisplay).enabled());
        const std::string info = panel->item(kIdcOpenInfoPane).text();
        EXPECT_EQ(info.rfind("Path=", 0), 0u) << info;
        EXPECT_NE(info.find("\n1. T"), std::string::npos) << info;
        w.screenshot("nesting-part-open-178");

        // Preview off: the program's head.
        panel->item(kIdcOpenPreview).click();
        EXPECT_FALSE(panel->item(kIdcOpenPreviewCanvas).visible());
        EXPECT_EQ(panel->item(kIdcOpenPreviewPane).text().rfind("(PLATE-A", 0), 0u);
        panel->item(kIdcOpenPreview).click();

        // A folder and a file: both listed, no preview.
        ASSERT_TRUE(waitForItem("SUB"));
        selectItems(dialog, {"SUB", "PLATE-A.GCD"});
        EXPECT_EQ(OpenDialogState().selection, kOpenSeveral);
        EXPECT_EQ(panel->item(kIdcOpenPreviewPane).text(), "[Multiple selected]");
        EXPECT_NE(panel->item(kIdcOpenInfoPane).text().find("SUB (FOLDER)"), std::string::npos);
        EXPECT_FALSE(panel->item(kIdcOpenDisplay).enabled());

        // A CAD part has no preview.
        dialog->selectNameFilter(dialog->nameFilters()[4]);
        ASSERT_TRUE(waitForItem("DRAW.prt"));
        selectItems(dialog, {"DRAW.prt"});
        EXPECT_EQ(panel->item(kIdcOpenPreviewPane).text(), "Not Available...");

        dialog->selectNameFilter(dialog->nameFilters()[2]);
        selectItems(dialog, {"PLATE-A.GCD"});
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("PLATE-A.GCD");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(AddPartsWithOpenDialog(), 1);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(CurrentOpenDialog(), nullptr);
    EXPECT_EQ(FolderList(), std::vector<std::string>{"C:\\KTV9R\\INP\\PLATE-A"});
    EXPECT_EQ(PartFileType(), kPartFileProgram);
}

} // namespace
