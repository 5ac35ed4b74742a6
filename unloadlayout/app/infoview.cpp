// The part-list view base: the grid's set-up, its widths in the profile, the row selection.
#include "unloadlayout/app/infoview.h"

#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/app/mainframe.h"
#include "unloadlayout/core/runmode.h"

#include <cstdint>
#include <cstring>

namespace {

const char kGridSection[] = "Grid";
const char kGridSizeEntry[] = "Size";
// The header row's background: a light blue that sets it apart from the part rows.
constexpr draw::Color kGridHeaderColour = 0xFFE080;
// The widths (twips) before the profile holds any.
const std::vector<int> kKzColumnWidths = {500, 800, 1000};
const std::vector<int> kJrwColumnWidths = {600, 1500, 700, 500};
// The bin-sorting list: room for its "Bin No" title.
const std::vector<int> kQvtColumnWidths = {600, 1500, 700, 800};

} // namespace

CUL_InfoView::CUL_InfoView(CTrayRizeroDoc& document) : ui::FormView(100, 60), document_(document) {
    grid_ = &addGrid(kInfoGridId, 0, 0, 100, 60);
    grid_->selectionChanged = [this] {
        if (!programSelect_)
            OnRowSelected();
    };
    document_.AddView(this);
}

CUL_InfoView::~CUL_InfoView() {
    document_.RemoveView(this);
    SaveColumnWidths();
    grid_->selectionChanged = nullptr;
}

void CUL_InfoView::OnInitialUpdate() {
    // The form fills its pane of the splitter, which sizes it; the view never scrolls.
    ui::FormView::onInitialUpdate();
}

void CUL_InfoView::OnUpdate(LayoutView*, int, void*) {}

void CUL_InfoView::SetUpGrid(int columnCount, const std::string& header) {
    ui::Grid& g = *grid_;
    const bool kz = CurrentLayoutRunMode().mode == kModeKz;
    // The grid's fixed appearance: a header row in light blue, no row-number column (column 0
    // holds the part's number as a cell that can be selected), cell selection, no editing.
    // The set-up is the program's: the user's selection handler does not run for it.
    programSelect_ = true;
    g.setRedraw(false);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setEditable(false);
    g.setSelectionMode(ui::SelectionMode::Cells);
    std::string format = header;
    int cols = columnCount;
    if (kz) {
        // Four titles over three columns: the last title is never shown.
        format = "^No.|Qnty|Name|Mult";
        cols = 3;
    }
    g.setFormatString(format);
    g.setCols(cols);
    g.setRows(kInfoGridPartRows + 1);
    for (int c = 0; c < cols; ++c)
        g.setCellBackColor(0, c, kGridHeaderColour);
    // Columns 0 and 1 centred, column 2 left.
    g.setColAlignment(0, ui::Align::Center);
    if (cols > 1)
        g.setColAlignment(1, ui::Align::Center);
    if (cols > 2)
        g.setColAlignment(2, ui::Align::Left);

    std::vector<std::uint8_t> bytes;
    if (ReadProfileBytes(kGridSection, kGridSizeEntry, 0, bytes)) {
        // A value of another column count leaves the grid's own widths.
        if (bytes.size() == static_cast<std::size_t>(cols) * 4) {
            for (int c = 0; c < cols; ++c) {
                std::int32_t width = 0;
                std::memcpy(&width, bytes.data() + c * 4, 4);
                g.setColWidth(c, width);
            }
        }
    } else {
        const std::vector<int>& widths = kz                                     ? kKzColumnWidths
                                         : CurrentLayoutRunMode().mode == kModeQvt ? kQvtColumnWidths
                                                                                 : kJrwColumnWidths;
        for (int c = 0; c < cols && c < static_cast<int>(widths.size()); ++c)
            g.setColWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    // A column without a width (the JRW list's fifth) keeps the grid's own, shown as wide as its
    // title needs.
    FitColumnsToText();
    g.setRedraw(true);
    programSelect_ = false;
}

void CUL_InfoView::FitColumnsToText() {
    for (int c = 0; c < grid_->cols(); ++c)
        grid_->widenColToText(c);
}

void CUL_InfoView::SaveColumnWidths() {
    if (!grid_)
        return;
    const int cols = grid_->cols();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(cols) * 4);
    for (int c = 0; c < cols; ++c) {
        const std::int32_t width = grid_->colWidth(c);
        std::memcpy(bytes.data() + c * 4, &width, 4);
    }
    WriteProfileBytes(kGridSection, kGridSizeEntry, bytes);
}

void CUL_InfoView::onSize(int cx, int cy) {
    ui::FormView::onSize(cx, cy);
    if (grid_ && cx != 0 && cy != 0)
        item(kInfoGridId).setRect(ui::Rect{10, 10, 10 + cx - 20, 10 + cy - 15});
}

bool CUL_InfoView::RouteCommand(int id) {
    switch (id) {
    case kCmdPrint:
    case kCmdPrintDirect:
    case kCmdPrintPreview:
    case kCmdReferenceGrid:
        if (Canvas* canvas = Canvas::Instance())
            canvas->RunCommand(id);
        return true;
    default:
        return false;
    }
}

void CUL_InfoView::onCommand(int id) {
    if (!RouteCommand(id))
        ui::FormView::onCommand(id);
}

// ---- the grid calls ----

void CUL_InfoView::SetCellCursor(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = col;
}

void CUL_InfoView::SetCellColour(draw::Color colour) {
    grid_->setCellForeColor(cursorRow_, cursorCol_, colour);
}

void CUL_InfoView::SetSelectedColour(draw::Color colour) {
    grid_->setSelectedForeColor(colour);
}

void CUL_InfoView::SetCellText(int row, int col, const std::string& text) {
    grid_->setText(row, col, text);
}

void CUL_InfoView::SelectCell(int row, int col) {
    programSelect_ = true;
    grid_->select(row, col);
    programSelect_ = false;
}

void CUL_InfoView::SetCurrentRow(int row) {
    SelectCell(row, grid_->col() < 0 ? 0 : grid_->col());
}

int CUL_InfoView::CurrentRow() const {
    return grid_->row();
}

draw::Color CUL_InfoView::RotationColour(const Ul_Part& part) const {
    if (part.rotationQuantity == 0)
        return kRowBlack;
    return VariantPlaced(part) ? kRowBlue : kRowRed;
}

// ---- the user's row selection ----

void CUL_InfoView::OnRowSelected() {
    int r = CurrentRow();
    if (r <= 0 || r > document_.PartCount() || r == document_.GetSelectedIndex() + 1)
        return;
    document_.SelectPart(r - 1);
    document_.UpdateAllViews(nullptr, kHintPartSelected, &r);
    if (document_.HasRotationTable())
        SetSelectedColour(RotationColour(*document_.GetPart(r - 1)));
}
