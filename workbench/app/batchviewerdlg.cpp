// The batch result viewers' dialogs.
#include "workbench/app/batchviewerdlg.h"

#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/batchresults.h"

#include "extlibs/stockpick/gridcells.h"

namespace workbench {

namespace {

// Shows loaded result data in one kind of dialog: a grid with Close, the layout's own buttons and,
// for an MRP file, a text under the grid. The Show functions here load their data first, then
// build a ViewerLayout from it and run the dialog on that layout until it closes. The rows are
// taken when the layout is built, but the text under the MRP grid is read from the parts table
// later, so that table has to stay in place while the dialog is open.
constexpr int kButtonWidth = 50;

// The grid's width in dialog units for its columns (twips: 15 a pixel, about 1.5 pixels a unit)
// and a scroll bar.
int gridWidth(const std::vector<ViewerColumn>& columns) {
    int twips = kNumberColumnWidth;
    for (const ViewerColumn& c : columns)
        twips += c.width;
    // Whole-number steps: 3000 twips give 200 pixels, then 133 units, and 147 with the 14 for the
    // scroll bar.
    return twips / 15 * 2 / 3 + 14;
}

} // namespace

// The base class is built before layout_ takes over the argument, so the size comes from layout
// here and from layout_ in the body. The 21 units are three margins of 7: left of the grid,
// between grid and buttons, and right of the buttons.
CBatchViewerDlg::CBatchViewerDlg(ViewerLayout layout)
    : ui::Dialog(layout.caption, gridWidth(layout.columns) + kButtonWidth + 21,
                 layout.rowNote ? 220 : 200),
      layout_(std::move(layout)) {
    using ui::ControlKind;
    const int width = gridWidth(layout_.columns);
    grid_ = &addGrid(kIdcViewerGrid, 7, 7, width, 186);
    if (layout_.rowNote)
        add(ControlKind::Static, kIdcPartPath, "", 7, 199, width, 12, ui::kStyleSunken);
    const int x = width + 14;
    add(ControlKind::DefPushButton, ui::kIdCancel, "Close", x, 7, kButtonWidth, 14);
    int y = 25;
    for (const ViewerLayout::Button& b : layout_.buttons) {
        add(ControlKind::PushButton, b.id, b.label, x, y, kButtonWidth, 14);
        y += 18;
        const std::function<void(int)> action = b.action;
        onClicked(b.id, [this, action] {
            // The grid can have more rows than entries: with 5 entries, a click while row 6 or the
            // header is current does nothing.
            const int row = grid_->row();
            if (row >= 1 && row <= static_cast<int>(layout_.rows.size()))
                action(row);
        });
    }
}

void CBatchViewerDlg::fillGrid() {
    ui::Grid& g = *grid_;
    std::string format = "^No.";
    for (const ViewerColumn& c : layout_.columns)
        format += std::string("|<") + c.header;
    g.setRedraw(false);
    g.setFormatString(format);
    g.setFont("MS Sans Serif", 10);
    g.setColWidth(0, kNumberColumnWidth);
    // Column 0 holds the row number, so entry c of the layout belongs to grid column c + 1.
    for (std::size_t c = 0; c < layout_.columns.size(); ++c)
        g.setColWidth(static_cast<int>(c) + 1, layout_.columns[c].width);
    const int rows = ViewerRowCount(layout_.initialRows, static_cast<int>(layout_.rows.size()));
    g.setRows(rows);
    for (int r = 1; r < rows; ++r) {
        SetGridCellText(g, r, 0, ViewerRowNumber(r));
        if (r <= static_cast<int>(layout_.rows.size())) {
            const ViewerRow& row = layout_.rows[static_cast<std::size_t>(r - 1)];
            for (std::size_t c = 0; c < row.size(); ++c)
                SetGridCellText(g, r, static_cast<int>(c) + 1, row[c]);
        }
    }
    g.setRedraw(true);
    // The wheel moves the grid by one row.
    g.mouseWheel = [this](int notches, int) {
        ui::Grid& grid = *grid_;
        // One row per event, however many notches it reports. Wheeling up from row 1 gives 0,
        // which the check below turns down.
        const int top = grid.topRow() - (notches > 0 ? 1 : notches < 0 ? -1 : 0);
        if (top >= 1 && top < grid.rows())
            grid.setTopRow(top);
    };
    // This happens before cellChanged is set, so the text for row 1 comes from the direct showNote
    // call further down.
    SelectGridCell(g, 1, 1);
    if (layout_.rowNote) {
        g.cellChanged = [this] { showNote(grid_->row()); };
        // A press on a data row shows its entry (or clears the text); the header row does nothing.
        g.mouseDown = [this](int button, int, int, int) {
            const int row = grid_->mouseRow();
            if (button == ui::kLeftButton && row >= 1)
                showNote(row);
        };
        showNote(1);
    }
}

void CBatchViewerDlg::showNote(int row) {
    // rowNote checks only the upper bound of its row, so the header row has to be kept from it
    // here.
    const bool entry = row >= 1 && row <= static_cast<int>(layout_.rows.size());
    std::string text = entry ? layout_.rowNote(row) : std::string();
    if (text.size() > 256)
        text.resize(256);
    item(kIdcPartPath).setText(text);
}

bool CBatchViewerDlg::onInitDialog() {
    fillGrid();
    ui::Dialog::onInitDialog();
    item(kIdcViewerGrid).setFocus();
    return false;
}

ViewerLayout MrpViewerLayout(const std::string& mrpPath) {
    ViewerLayout layout{
        "MRP file - " + mrpPath, MrpViewerColumns(), kMrpViewerRows, MrpViewerRows(), {}, {}};
    // Reads RegularParts at each call, not a copy: grid row 1 is table entry 0, and blank rows
    // after the last entry give an empty text.
    layout.rowNote = [](int row) {
        return row <= RegularParts().count ? nsfield::str(RegularParts()[row - 1].part_path)
                                           : std::string();
    };
    return layout;
}

int ShowMrpFileDialog(const std::string& mrpPath) {
    PartsTable saved = std::move(RegularParts());
    RegularParts() = PartsTable();
    int result;
    {
        // The inner block ends the dialog and the scope object before the saved table is moved
        // back, so neither is alive when the contents change.
        RegularTableScope regular;
        ReadMrpFile(mrpPath);
        CBatchViewerDlg dialog(MrpViewerLayout(mrpPath));
        result = dialog.doModal();
    }
    RegularParts() = std::move(saved);
    return result;
}

ViewerLayout PartsStatusLayout(const std::string& name) {
    return {"Status of Parts - " + name,
            PartsStatusColumns(),
            kPartsStatusRows,
            PartsStatusRows(),
            {{kIdcErrorInfo, "Error Info", [](int row) { ShowPartErrorInfo(row); }}}};
}

// Parts Info passes a pattern index from 0, so grid row 3 opens pattern 2; Warning Info passes the
// grid row itself.
ViewerLayout PatternListLayout(const std::string& name) {
    return {"Pattern List - " + name,
            PatternListColumns(),
            kPatternListRows,
            PatternListRows(),
            {{kIdcPartsInfo, "Parts Info", [](int row) { ShowPatternParts(row - 1); }},
             {kIdcWarningInfo, "Warning Info", [](int row) { ShowPatternWarningInfo(row); }}}};
}

ViewerLayout PatternPartsLayout(const std::string& patternName) {
    return {"Pattern Parts - " + patternName,
            PatternPartsColumns(),
            kPatternPartsRows,
            PatternPartsRows(),
            {}};
}

int ShowPartsStatus(const std::string& name, const std::string& mrpPath) {
    if (!LoadPartsStatus(name, mrpPath))
        return 0;
    CBatchViewerDlg dialog(PartsStatusLayout(name));
    return dialog.doModal();
}

int ShowPatternList(const std::string& name) {
    if (!LoadPatternList(name))
        return 0;
    CBatchViewerDlg dialog(PatternListLayout(name));
    return dialog.doModal();
}

int ShowPatternParts(int pattern) {
    // The pattern counts from 0 and must exist in ResResults, whose entry gives the name in the
    // caption.
    if (!LoadPatternParts(pattern))
        return 0;
    CBatchViewerDlg dialog(
        PatternPartsLayout(ResResults().patterns[static_cast<std::size_t>(pattern)].name));
    return dialog.doModal();
}

} // namespace workbench
