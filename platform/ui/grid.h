// The grid control of the system's tables (list views and the entry grid): rows and columns
// numbered from 0, row 0 the fixed header row and column 0 the fixed row-number column; cells of
// 8-bit text, check-box cells, cell colours; per-column widths in twips (1440 per inch at 96 dots
// per inch, so 15 per pixel), hidden columns and drop-down lists; a current cell, a selected range
// and highlighted rows; a redraw switch.
//
// Editing: a cell edit starts by typing, F2 or a double click; a check-box cell toggles on a click
// or the space bar. Every edit asks beforeEdit first (which may cancel it, limit the text length
// or give the cell a drop-down list); afterEdit follows once the new text is in the cell.
// Events are plain callbacks; keys carry the platform's virtual-key codes ('A'..'Z' 65-90,
// '0'..'9' 48-57, space 32, Delete 46, F1 112...) and a shift state (1 Shift, 2 Ctrl, 4 Alt).
// Mouse buttons: 1 left, 2 right, 4 middle. mouseRow()/mouseCol() give the cell under the mouse
// at the last mouse event (-1 outside the cells).
//
// Lists: a column may show its numbers through a display format ("######.000", platform/gridtext)
// while its text stays as written; each row may carry a text of its own (row data); cells may be
// bold; whole rows may be selected as in a list box; a range of rows sorts in the generic order.
#pragma once

#include "platform/draw/draw.h"
#include "platform/nstexport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

constexpr int kTwipsPerPixel = 15;

// Key codes of the platform used by the system's handlers.
enum : int {
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKeyF1 = 0x70, // F2..F12 follow
};
enum : int { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };
enum : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

enum class CheckState { None, Unchecked, Checked };

// Boolean cell settings of setCellSetting.
enum class CellSetting { Checked = 0 };

enum class Align { Left, Center, Right };

// How the user selects: cells and ranges of cells, or whole rows as in a list box (a click
// selects one row, Ctrl+click adds or removes a row, Shift+click a run of rows).
enum class SelectionMode { Cells, ListBox };

// The generic sort (platform/gridtext): numbers as numbers, dates as dates, texts without case.
enum class SortOrder { GenericAscending, GenericDescending };

// What beforeEdit may change about the edit about to start.
struct EditRequest {
    bool cancel = false;
    int maxLength = 0;     // 0: no limit
    std::string comboList; // "A|B|C": choose from a list for this edit; empty: the column's
};

class NST_EXPORT Grid {
  public:
    ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    int id() const;

    // ---- structure ----
    void setRows(int rows);
    // Removes one row below the fixed rows with its cells, data and highlight; the rows below it
    // move up (the list control's RemoveItem).
    void removeRow(int row);
    int rows() const;
    void setCols(int cols);
    int cols() const;
    // The number of fixed rows and columns (0 or 1 each; 1 and 1 by default).
    void setFixedRows(int count);
    int fixedRows() const;
    void setFixedCols(int count);
    int fixedCols() const;
    // Columns and header texts from a format string "^No|*|Material|...": '<' left, '^' centre,
    // '>' right alignment before a header text. Sets the column count.
    void setFormatString(std::string_view format);

    // ---- cells ----
    std::string text(int row, int col) const;
    void setText(int row, int col, std::string_view text);
    // The number the cell's text begins with, as the C run-time reads it (0 when none).
    double value(int row, int col) const;
    CheckState checked(int row, int col) const;
    void setChecked(int row, int col, CheckState state);
    // A boolean setting on the range of cells (row..row2, col..col2), in any order.
    void setCellSetting(CellSetting setting, int row, int col, int row2, int col2, bool flag);
    void setCellBackColor(int row, int col, draw::Color color);
    void setCellForeColor(int row, int col, draw::Color color);
    // The text colour set on a cell; none while the cell has the grid's own.
    std::optional<draw::Color> cellForeColor(int row, int col) const;
    // Colour of the text of selected cells (default: the platform's).
    void setSelectedForeColor(draw::Color color);
    draw::Color selectedForeColor() const;
    // Removes every colour set on cells.
    void clearCellColors();

    // ---- columns ----
    int colWidth(int col) const; // twips
    void setColWidth(int col, int twips);
    // Whether the column's width was given (by setColWidth, or by the user dragging its edge);
    // else it keeps the grid's own width.
    bool colWidthGiven(int col) const;
    // Shows the column at least as wide as its title and the text of each of its cells need to
    // show whole (as they are now); its width (colWidth, a given one too) stays as it is.
    void widenColToText(int col);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    void setColAlignment(int col, Align align);
    // A drop-down list for the column's edits: "S|C"; a leading '|' lets the user type as well.
    void setColComboList(int col, std::string_view list);
    std::string colComboList(int col) const;
    void setFont(std::string_view face, int pointSize);
    // The display format of the column's numbers; the cell's text() stays as written.
    void setColFormat(int col, std::string_view format);
    std::string colFormat(int col) const;
    // The text as the cell shows it (through its column's format).
    std::string shownText(int row, int col) const;
    // Bold text in a cell (fixed cells too).
    void setCellBold(int row, int col, bool bold);
    bool cellBold(int row, int col) const;

    // ---- rows ----
    // A text kept with each row; it moves with the row when the rows are sorted.
    void setRowData(int row, std::string_view data);
    std::string rowData(int row) const;
    // Clears the texts, marks, colours and row data of every cell that is not fixed.
    void clearScrollable();
    // Sorts rows row..row2 by the texts of columns col..col2, left to right; whole rows move
    // (their fixed cell, marks and row data with them) and rows with equal keys keep their order.
    void sort(SortOrder order, int row, int col, int row2, int col2);

    // ---- current cell, selection and highlighting ----
    int row() const; // current cell (-1 none)
    int col() const;
    // Makes (row, col) the current cell and the only selection.
    void select(int row, int col);
    // Makes (row, col) the current cell and selects the range to (row2, col2).
    void select(int row, int col, int row2, int col2);
    int rowSel() const; // the other end of the selected range
    int colSel() const;
    bool isRowSelected(int row) const; // highlighted (any cell of the row selected)
    void setRowSelected(int row, bool selected);
    std::vector<int> selectedRows() const;
    int topRow() const;
    void setTopRow(int row);

    // ---- behaviour ----
    void setSelectionMode(SelectionMode mode);
    SelectionMode selectionMode() const;
    void setEditable(bool editable);
    bool editable() const;
    // Drawing on or off (off while a table is filled).
    void setRedraw(bool on);
    bool redraw() const;
    // Ends an edit in progress, keeping what was typed.
    void finishEdit();
    bool editing() const;
    int mouseRow() const;
    int mouseCol() const;

    // ---- events ----
    std::function<void(int row, int col, EditRequest& request)> beforeEdit;
    std::function<void(int row, int col)> afterEdit;
    // key may be set to 0 to keep the grid from handling the key.
    std::function<void(int& key, int shift)> keyDown;
    // Before a mouse button goes down on the grid (cells, fixed row or column): setting `cancel`
    // keeps the grid from acting on the press (no selection change, no mouseDown, no click).
    std::function<void(int button, int shift, int x, int y, bool& cancel)> beforeMouseDown;
    std::function<void(int button, int shift, int x, int y)> mouseDown;
    std::function<void(int button, int shift, int x, int y)> mouseUp;
    std::function<void()> cellChanged;      // the current cell moved
    std::function<void()> selectionChanged; // the selected range or highlighted rows changed
    std::function<void()> clicked;
    std::function<void()> doubleClicked;
    // The mouse wheel over the cells: notches away from the user (towards: negative) and the
    // shift state. When set it takes the wheel in place of the grid's own scrolling.
    std::function<void(int notches, int shift)> mouseWheel;

    struct Impl;
    Impl& impl() const { return *impl_; }
    explicit Grid(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

// Column widths to and from a window program's profile: one integer per column, named by a
// printf format of the column number ("C%02d"). Columns without a stored value give 0.
NST_EXPORT std::vector<int> readColumnWidths(std::string_view program, std::string_view section,
                                             const char* nameFormat, int cols);
NST_EXPORT bool writeColumnWidths(std::string_view program, std::string_view section,
                                  const char* nameFormat, const std::vector<int>& widths);

} // namespace ui
