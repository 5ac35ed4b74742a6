// The drawing view and the part list of the part-remover and stacking-cell modes.
#include "unloadlayout/app/jrwviews.h"

#include "unloadlayout/app/layoutdialogs.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include "extlibs/stockpick/gridcells.h"

namespace {

// Draws the layout and keeps the part list in step with it. The list registers itself in this
// pointer, through which the canvas asks it to recolour its rows after a change. Selections travel
// through the document as hints to its views, and a double click places a part and then refreshes
// its row. Grid rows count from 1 below the header and document parts from 0, so row r shows part
// r - 1.
JrwInfo* g_jrwInfo = nullptr;

const Pen& whiteStockPen() {
    // Static, because the driver is given the pen's address and the pen must outlive the call.
    static const Pen pen{draw::PenStyle::Solid, 0, draw::rgb(255, 255, 255)};
    return pen;
}

} // namespace

// ---- JrwCanvas ----

void JrwCanvas::OnDraw(DoubleDC& driver) {
    draw::Context* dc = driver.GetDC();
    if (!dc)
        return;
    // Taken by reference, since the driver gets the address of its tables below and must fill the
    // run's own.
    LayoutRunMode& run = CurrentLayoutRunMode();
    const bool printing = driver.IsPrinting();
    const Pen* before = nullptr;
    if (printing) {
        // The page is white already; the printer's own pen is black.
        before = driver.SelectPen(&StockBlackPen());
    } else {
        before = driver.SelectPen(&whiteStockPen());
        // The background is filled before anything is drawn, as it would cover earlier output.
        dc->fillRect(0, 0, Surface().width(), Surface().height(), draw::rgb(0, 0, 0));
    }
    // The arrow's points go to the run's tables, which the view file writes.
    driver.SetLayoutTables(&run.tables);
    const BoundingBox& table = GetDocument().GetTableBox();
    driver.DrawUnloadingArrow(table);
    if (run.referenceGridFlag == 1)
        driver.DrawReferenceGrid(table);
    if (run.referenceRectFlag == 1)
        driver.DrawReferenceRects();
    if (run.sy2Edit)
        driver.DrawOtherStackRects();
    driver.DrawBox(table);
    if (run.sy2Edit)
        dc->setTextAlign(draw::TextAlign::LeftBottom);
    GetDocument().DrawLayout(driver, this);
    // Puts back the pen that was selected on entry, on paper and screen alike.
    driver.SelectPen(before);
}

void JrwCanvas::WriteViewOutlines(FILE* file) {
    if (WndDriver* driver = GetDriver()) {
        WriteLayoutViewOutlines(GetDocument(), *driver, this, file);
        return;
    }
    // Before the first fit: the outlines need no window.
    DoubleDC plain;
    WriteLayoutViewOutlines(GetDocument(), plain, this, file);
}

JrwCanvas::~JrwCanvas() {
    // The Transform dialog follows this view's selection: it goes with the view.
    CloseTransformDialog();
}

void JrwCanvas::RefreshTransformDialog() {
    ::RefreshTransformDialog();
}

bool JrwCanvas::TransformDialogOpen() const {
    return TransformDialog() != nullptr;
}

void JrwCanvas::RefreshInfoRows() {
    // The list may not exist, in which case there is nothing to recolour.
    if (JrwInfo* info = JrwInfo::Instance())
        info->RecolourRows();
}

void JrwCanvas::RunDialogCommand(int id) {
    if (id == kCmdPopupTransform)
        OpenTransformDialog();
    else if (id == kCmdReferenceGrid)
        RunReferenceGridDialog();
    else
        Canvas::RunDialogCommand(id);
}

// ---- JrwInfo ----

JrwInfo::JrwInfo(JrwDoc& document) : CUL_InfoView(document), jrw_(document) {
    g_jrwInfo = this;
    Grid().doubleClicked = [this] { OnDoubleClick(); };
}

JrwInfo::~JrwInfo() {
    // The handler captures this object while the grid belongs to the base class, so it is removed
    // before this part of the object is gone.
    Grid().doubleClicked = nullptr;
    // Clears the pointer only if it is still this list's, so a list created later stays
    // registered.
    if (g_jrwInfo == this)
        g_jrwInfo = nullptr;
}

JrwInfo* JrwInfo::Instance() {
    return g_jrwInfo;
}

bool JrwInfo::VariantPlaced(const Ul_Part& part) const {
    // Decides between blue and red in RotationColour, where the base class's answer is always
    // false.
    return jrw_.IsVariantPlaced(part.baseName, part.rotationAngle);
}

void JrwInfo::OnInitialUpdate() {
    CUL_InfoView::OnInitialUpdate();
    // The set-up must come before Fill, which writes into its columns and may add rows to the 50
    // it makes.
    SetUpGrid(5, LayoutString(kIdsJrwGridHeader));
    Fill();
}

void JrwInfo::Fill() {
    ui::Grid& g = Grid();
    const int count = jrw_.PartCount();
    // The mode decides what the columns hold: stacking has the name in column 1 and the placed
    // count in column 2, the other modes have the quantity in 1 and the name in 2.
    const bool stacking = CurrentLayoutRunMode().mode == kModeJrw;
    // The extra row is the header: 60 parts need 61 rows, while 50 or fewer fit the rows already
    // there.
    if (count > kInfoGridPartRows)
        g.setRows(count + 1);
    const double stackHeight = jrw_.GetMachineParameters().maxStackHeight;
    for (int i = 1; i <= count; ++i) {
        const JrwPart* part = jrw_.GetJrwPart(i - 1);
        if (!part)
            continue;
        SetGridCellNumber(g, i, 0, i, 0);
        if (stacking) {
            SetCellText(i, 1, part->GetName());
            SetGridCellNumber(g, i, 2, part->placedCount, 0);
            SetGridCellNumber(g, i, 3, part->quantity, 0);
            SetGridCellNumber(g, i, 4, part->StackCapacity(stackHeight), 0);
        } else {
            SetGridCellNumber(g, i, 1, part->quantity, 0);
            SetCellText(i, 2, part->GetName());
            if (jrw_.HasRotationTable() && part->rotationQuantity != 0)
                ColourPartCells(i, RotationColour(*part));
        }
    }
    // Runs after the texts are in, since the widths depend on them.
    FitColumnsToText();
    // Colouring moves the cell cursor down the list, so its row is set back to the first part.
    SetCellCursorRow(1);
    if (count > 0)
        SelectCell(1, 1);
}

void JrwInfo::ColourPartCells(int row, draw::Color colour) {
    // Leaves the cell cursor on column 2 of this row; a caller that needs the old position must
    // restore it.
    SetCellCursor(row, 1);
    SetCellColour(colour);
    SetCellCursor(row, 2);
    SetCellColour(colour);
}

void JrwInfo::ShowPlacedCount(int row) {
    if (const Ul_Part* part = jrw_.GetPart(row - 1))
        SetGridCellNumber(Grid(), row, 2, part->placedCount, 0);
}

void JrwInfo::OnUpdate(LayoutView*, int hint, void* object) {
    const int* row = static_cast<const int*>(object);
    switch (hint) {
    case kHintPartNumber:
        // A number equal to the current row or outside the parts is ignored, so blank rows and the
        // header cannot be selected this way.
        if (row && *row != CurrentRow() && *row > 0 && *row <= jrw_.PartCount()) {
            int r = *row;
            // SelectCell keeps the user's selection handler from running, so the document's
            // selection and the hint to the views follow by hand. That hint comes back to this
            // method too, and falls to the default case.
            SelectCell(r, 0);
            jrw_.SelectPart(r - 1);
            jrw_.UpdateAllViews(nullptr, kHintPartSelected, &r);
            RecolourSelectedRow(r);
        }
        break;
    case kHintInitialUpdate:
        if (!row) {
            SetCurrentRow(1);
            jrw_.UpdateAllViews(nullptr, kHintPartSelected, nullptr);
        }
        break;
    case kHintRefreshAll:
        // Outside the stacking mode column 2 holds the part's name, which a placed count would
        // overwrite.
        if (CurrentLayoutRunMode().mode != kModeJrw)
            break;
        if (!row) {
            for (int i = 1; i <= jrw_.PartCount(); ++i)
                ShowPlacedCount(i);
        } else {
            ShowPlacedCount(*row);
        }
        break;
    default:
        break;
    }
}

void JrwInfo::OnDoubleClick() {
    // A double click on the header row leaves the current row where it was: it counts as row 0.
    int r = Grid().mouseRow() == 0 ? 0 : CurrentRow();
    // Blank rows below the last part are turned away here as well as the header.
    if (r <= 0 || r > jrw_.PartCount())
        return;
    if (!jrw_.PlaceParts(r - 1))
        return;
    // Refreshes just this row's count, and does nothing outside the stacking mode.
    OnUpdate(nullptr, kHintRefreshAll, &r);
    const Ul_Part* part = jrw_.GetPart(r - 1);
    if (jrw_.HasRotationTable() && part && part->rotationQuantity != 0) {
        // Worked out after the placing, because the colour depends on whether a piece is now
        // placed.
        const draw::Color colour = RotationColour(*part);
        ColourPartCells(r, colour);
        // Selected cells have a text colour of their own, so colouring the cells alone would not
        // show on the selected row.
        SetSelectedColour(colour);
    }
}

void JrwInfo::RecolourRows() {
    if (!jrw_.HasRotationTable())
        return;
    const int cursor = CellCursorRow();
    // Goes through parts with rotation quantity 0 too, which turn black; Fill leaves those
    // uncoloured.
    for (int i = 1; i <= jrw_.PartCount(); ++i)
        ColourPartCells(i, RotationColour(*jrw_.GetPart(i - 1)));
    SetCellCursorRow(cursor);
}

void JrwInfo::RecolourSelectedRow(int row) {
    if (!jrw_.HasRotationTable())
        return;
    const Ul_Part* part = jrw_.GetPart(row - 1);
    if (!part)
        return;
    const draw::Color colour = RotationColour(*part);
    ColourPartCells(row, colour);
    SetSelectedColour(colour);
    SetCellCursorRow(row);
}
