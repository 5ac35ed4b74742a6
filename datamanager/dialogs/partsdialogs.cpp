// The list dialogs of the data manager.
#include "datamanager/dialogs/partsdialogs.h"

#include "datamanager/dialogs/sheetdialogs.h"
#include "datamanager/main/smalldialogs.h"

#include <algorithm>

namespace nstplan {

namespace {

// Dialogs that show one grid of rows made by filler functions which know the grid through the
// ListGrid interface. A class derived from ListDialog first fills list() in its onInitDialog() and
// then calls the base, which lays out the window; from then on onSize() repeats the layout and
// calls afterLayOut(). The material usage dialog stands apart: it keeps its fixed layout and runs
// the base initialisation before its filler.
constexpr int kListMargin = 10;
constexpr int kListBottomGap = 60;
constexpr int kButtonBottomGap = 10;

ui::Grid& addListGrid(ui::ControlHost& host, int width, int height) {
    ui::Grid& g = host.addGrid(kIdcListGrid, 6, 6, width - 12, height - 40);
    g.setSelectionMode(ui::SelectionMode::ListBox);
    g.setEditable(false);
    return g;
}

} // namespace

ListDialog::ListDialog(std::string_view caption, int width, int height)
    : ui::Dialog(caption, width, height) {
    // Made in the constructor, so that derived classes can fill list() before
    // ListDialog::onInitDialog() runs.
    list_ = std::make_unique<UiListGrid>(addListGrid(*this, width, height));
    add(ui::ControlKind::DefPushButton, ui::kIdOk, "OK", width / 2 - 25, height - 22, 50, 14);
    setResizable(200, 150);
}

bool ListDialog::onInitDialog() {
    ui::Dialog::onInitDialog();
    laidOut_ = true;
    const ui::Rect client = clientRect();
    // Gives the opening size the same layout as a later resize. laidOut_ must be set before this
    // call, or onSize() returns at once.
    onSize(client.width(), client.height());
    return true;
}

void ListDialog::onSize(int cx, int cy) {
    if (!laidOut_)
        return;
    ui::Control grid = item(kIdcListGrid);
    // A client area of 400 by 300 gives a list from (10, 10) to (390, 240). In a very low window
    // the bottom stays at 11, so the height never falls below one pixel.
    grid.setRect({kListMargin, kListMargin, cx - kListMargin,
                  std::max(kListMargin + 1, cy - kListBottomGap)});
    ui::Control ok = item(ui::kIdOk);
    const ui::Rect at = ok.rect();
    const int left = (cx - at.width()) / 2;
    ok.setRect(
        {left, cy - kButtonBottomGap - at.height(), left + at.width(), cy - kButtonBottomGap});
    afterLayOut();
}

CPartsListDlg::CPartsListDlg(FILE* sch, int partRecords)
    : ListDialog("Nesting Data Manager - Parts List", 330, 200), sch_(sch),
      partRecords_(partRecords) {}

bool CPartsListDlg::onInitDialog() {
    FillShearPartsList(list(), sch_, partRecords_);
    return ListDialog::onInitDialog();
}

// Copies the head but only borrows sch, which must still be open when onInitDialog() reads the
// records.
CSheetPartsDlg::CSheetPartsDlg(FILE* sch, const NsSchHead& head)
    : ListDialog("Nesting Data Manager - Parts List", 420, 200), sch_(sch), head_(head) {}

bool CSheetPartsDlg::onInitDialog() {
    FillSheetPartsList(list(), sch_, head_);
    return ListDialog::onInitDialog();
}

CPartsStatusDlg::CPartsStatusDlg(std::string scheduleName)
    : ListDialog("Nesting Data Manager - Parts Status", 380, 200),
      scheduleName_(std::move(scheduleName)) {}

bool CPartsStatusDlg::onInitDialog() {
    // False stands for a negative code from OpenScheduleResults(); the dialog then ends as Cancel
    // without a layout. A code of 0 counts as success and shows a list without parts.
    if (!FillPartsStatus(list(), scheduleName_)) {
        endDialog(ui::kIdCancel);
        return true;
    }
    return ListDialog::onInitDialog();
}

void CPartsStatusDlg::afterLayOut() {
    ui::Grid& g = listGrid();
    const int width = item(kIdcListGrid).rect().width();
    // Column widths are in twips, the rectangle in pixels: a grid 390 pixels wide gives the file
    // column 130 pixels.
    g.setColWidth(1, std::max(1, width / 3) * ui::kTwipsPerPixel);
}

CMaterialUsageDlg::CMaterialUsageDlg(std::string scheduleName)
    : ui::Dialog("Nesting Data Manager - Material Usage", 400, 170),
      scheduleName_(std::move(scheduleName)) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Total Material Usage:", 10, 8, 80, 10);
    add(ControlKind::Static, kIdcUsageLabel, "", 92, 8, 80, 10);
    ui::Grid& g = addGrid(kIdcListGrid, 10, 22, 380, 120);
    g.setSelectionMode(ui::SelectionMode::ListBox);
    g.setEditable(false);
    list_ = std::make_unique<UiListGrid>(g);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 175, 150, 50, 14);
}

bool CMaterialUsageDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    std::string usage;
    if (!FillMaterialUsage(*list_, scheduleName_, usage)) {
        endDialog(ui::kIdCancel);
        return true;
    }
    item(kIdcUsageLabel).setText(usage);
    return true;
}

} // namespace nstplan
