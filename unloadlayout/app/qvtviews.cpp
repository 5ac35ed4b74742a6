// The drawing view and the part list of the bin-sorting unloader mode.
#include "unloadlayout/app/qvtviews.h"

#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include "extlibs/stockpick/gridcells.h"

#include <cmath>
#include <cstdlib>

namespace {

// Half the side of the square around the pointer in which a bin centre takes the dragged part.
constexpr double kBinReach = 5.0;

// The pen is a function-local static, so it is built on the first call and outlives every driver
// that still holds its address.
const Pen& qvtWhitePen() {
    static const Pen pen{draw::PenStyle::Solid, 0, draw::rgb(255, 255, 255)};
    return pen;
}

} // namespace

// ---- QvtCanvas ----

QvtCanvas::QvtCanvas(QvtDoc& document) : Canvas(document), qvt_(document) {}

// The pen chosen here replaces the caller's, which SelectPen hands back and the last line puts
// back. Placed parts are drawn last, so they lie over the bin numbers.
void QvtCanvas::OnDraw(DoubleDC& driver) {
    draw::Context* dc = driver.GetDC();
    if (!dc)
        return;
    const bool printing = driver.IsPrinting();
    const Pen* before = nullptr;
    if (printing) {
        // The page is white already; the printer's own pen and text colour are black.
        before = driver.SelectPen(&StockBlackPen());
        dc->setTextColor(draw::rgb(0, 0, 0));
        dc->setTextBackground(false, draw::rgb(255, 255, 255));
    } else {
        dc->fillRect(0, 0, Surface().width(), Surface().height(), draw::rgb(0, 0, 0));
        before = driver.SelectPen(&qvtWhitePen());
        dc->setTextColor(draw::rgb(255, 255, 0));
        dc->setTextBackground(true, draw::rgb(0, 0, 0));
    }
    dc->setTextAlign(draw::TextAlign::CenterBottom);
    driver.DrawBox(qvt_.GetTableBox());
    for (const auto& bin : qvt_.GetBins().GetBins())
        driver.DrawTextAtPoint(bin->number, bin->centre);
    qvt_.DrawLayout(driver, this);
    driver.SelectPen(before);
}

void QvtCanvas::OnLButtonDown(const ui::MouseEvent& e) {
    ui::Canvas::releaseAnyCapture();
    Canvas::OnLButtonDown(e);
}

int QvtCanvas::DragSelection(int x, int y, Layout* layout) {
    return DragToBin(x, y, layout);
}

// Sets up everything the later DragMove and DragDrop calls rely on: capture, drag image, reach and
// the dragged part. Without a layout or a driver it returns 0 before touching the capture.
int QvtCanvas::DragToBin(int x, int y, Layout* layout) {
    WndDriver* driver = GetDriver();
    if (!layout || !driver)
        return 0;
    ui::Canvas::releaseAnyCapture();
    Surface().setCapture();
    // No image means no drag, so the capture just taken has to be given back or the surface would
    // keep the mouse.
    if (MakeLayoutDragImage(*layout, kDragImageColor) == -1) {
        Surface().releaseCapture();
        return 0;
    }
    // The reach is converted once per drag. The absolute value matters because a mirrored axis
    // would give a negative length, which no distance could satisfy. At 2 pixels a unit it is 10
    // pixels, so a centre 10 pixels away on both axes still counts and one 11 away does not.
    reachX_ = std::fabs(driver->LengthToDeviceX(kBinReach));
    reachY_ = std::fabs(driver->LengthToDeviceY(kBinReach));
    // The point of the part that belongs over the bin follows the pointer.
    double ox = 0, oy = 0;
    if (!qvt_.GetDragOffset(*layout, ox, oy))
        ox = oy = 0;
    BeginDrag(x, y, static_cast<int>(driver->LengthToDeviceX(ox)),
              static_cast<int>(driver->LengthToDeviceY(oy)));
    dragged_ = layout;
    target_ = nullptr;
    return 1;
}

void QvtCanvas::DragMove(int x, int y) {
    MoveDragImage(x, y);
    WndDriver* driver = GetDriver();
    // Cleared on each move, so a pointer that has left a bin no longer has a target when the
    // button is released.
    target_ = nullptr;
    // The first free bin, in list order, whose centre lies in the square around the pointer.
    for (const auto& bin : qvt_.GetBins().GetBins()) {
        if (bin->taken)
            continue;
        const int bx = static_cast<int>(driver->WorldToDeviceX(bin->centre.GetX()));
        const int by = static_cast<int>(driver->WorldToDeviceY(bin->centre.GetY()));
        if (std::abs(bx - x) <= reachX_ && std::abs(by - y) <= reachY_) {
            target_ = bin.get();
            break;
        }
    }
    Surface().setCursor(target_ ? ui::Cursor::Move : ui::Cursor::Refused);
}

// The release position is ignored: the part goes to the target found by the last DragMove, and
// without one it stays where it was.
void QvtCanvas::DragDrop(int, int) {
    if (DragMoved()) {
        EraseDragImage();
        if (target_ && dragged_) {
            // Invalidated on both sides of the assignment, first for the place the part leaves and
            // then for the one it takes.
            InvalidateLayout(dragged_);
            qvt_.AssignBin(*dragged_, *target_);
            // DragMove skips taken bins, so this keeps another part from being dropped here.
            target_->taken = true;
            InvalidateLayout(dragged_);
        }
    }
    dragged_ = nullptr;
    target_ = nullptr;
    Surface().setCursor(ui::Cursor::Arrow);
    EndDrag();
}

// ---- QvtInfo ----

QvtInfo::QvtInfo(QvtDoc& document) : CUL_InfoView(document), qvt_(document) {
    Grid().doubleClicked = [this] { OnDblClickGrid(); };
}

QvtInfo::~QvtInfo() {
    // The handler captures this view, so it is removed before the view goes.
    Grid().doubleClicked = nullptr;
}

void QvtInfo::OnInitialUpdate() {
    CUL_InfoView::OnInitialUpdate();
    SetUpGrid(4, LayoutString(kIdsQvtGridHeader));
    Fill();
}

// Counts placed items, not distinct bins: one item of part 2 with field7 at 5 gives "5", while two
// items give "M" even if their bins are equal.
std::string QvtInfo::BinText(int partPosition) const {
    int count = 0;
    int bin = 0;
    for (const Layout* item : qvt_.GetLayout().GetItems()) {
        if (item->partPosition == partPosition) {
            ++count;
            bin = item->field7;
        }
    }
    if (count == 0)
        return {};
    return count == 1 ? std::to_string(bin) : "M";
}

void QvtInfo::Fill() {
    ui::Grid& g = Grid();
    const int count = qvt_.PartCount();
    // Row 0 holds the headings, hence one row more than there are parts. A shorter list leaves the
    // row count alone.
    if (count > kInfoGridPartRows)
        g.setRows(count + 1);
    for (int i = 1; i <= count; ++i) {
        // Grid rows count from 1 and document parts from 0, so row 3 shows GetPart(2).
        const Ul_Part* part = qvt_.GetPart(i - 1);
        SetGridCellNumber(g, i, 0, i, 0);
        SetCellText(i, 1, part->GetName());
        SetGridCellNumber(g, i, 2, part->quantity, 0);
        SetCellText(i, 3, BinText(i));
    }
    // Has to follow the loop, since the widths depend on the texts just written.
    FitColumnsToText();
    if (count > 0)
        SelectCell(1, 1);
}

void QvtInfo::RefreshBins() {
    for (int i = 1; i <= qvt_.PartCount(); ++i)
        SetCellText(i, 3, BinText(i));
}

void QvtInfo::OnUpdate(LayoutView*, int hint, void* object) {
    const int* row = static_cast<const int*>(object);
    switch (hint) {
    case kHintPartNumber:
        // A row that is already current is ignored, which also stops a repeated notice from being
        // sent round the views again.
        if (row && *row != CurrentRow() && *row > 0 && *row <= qvt_.PartCount()) {
            // The views receive the address of this local copy, which is valid only during the
            // call. Row 4 is announced as 4 but selected in the document as 3.
            int r = *row;
            SelectCell(r, 0);
            qvt_.SelectPart(r - 1);
            qvt_.UpdateAllViews(nullptr, kHintPartSelected, &r);
        }
        break;
    case kHintInitialUpdate:
        if (!row) {
            SetCurrentRow(1);
            qvt_.UpdateAllViews(nullptr, kHintPartSelected, nullptr);
        }
        break;
    case kHintRefreshAll:
        RefreshBins();
        break;
    default:
        break;
    }
}

void QvtInfo::OnDblClickGrid() {
    // A double click on the header row leaves the current row where it was: it counts as row 0.
    const int r = Grid().mouseRow() == 0 ? 0 : CurrentRow();
    if (r <= 0 || r > qvt_.PartCount())
        return;
    Ul_Part* part = qvt_.GetPart(r - 1);
    // One of several parts of one program is unloaded once.
    if (part->partInPart && part->placedCount >= 1)
        return;
    // When no item can be added, the count below stays unchanged and the part can be tried again.
    if (!qvt_.AddLayoutItem(r - 1, 0))
        return;
    // The check above reads this count, so a second double click on a part with partInPart set
    // does nothing.
    ++part->placedCount;
    // Called directly on this view, so it rewrites this grid's bin column and notifies no other
    // view.
    OnUpdate(nullptr, kHintRefreshAll, nullptr);
}
