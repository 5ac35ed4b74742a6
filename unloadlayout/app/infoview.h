// The base of the editor's part-list views (CUL_InfoView): a form holding one grid (control 1008)
// that lists the parts. It sets the grid up, keeps the column widths in the profile ("Grid"/
// "Size"), turns the user's row selection into a part selection of the document, and hands
// printing and the reference-grid command to the drawing view.
//
// The grid is addressed as the views address it: row and column counts, the header format, the
// current row, a cell cursor (the cell that a cell colour goes to), cell and selected-cell text
// colours, column alignments and widths (twips), cell texts and selecting. Colours are Windows
// colour values.
#pragma once

#include "platform/draw/draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/layoutview.h"

#include <string>
#include <vector>

constexpr int kInfoGridId = 1008;
// The part rows the grid has before a view enlarges it (one header row above them).
constexpr int kInfoGridPartRows = 50;

// The row colours of the part lists.
constexpr draw::Color kRowRed = 0x0000FF;   // the part still needs a piece in this rotation
constexpr draw::Color kRowBlue = 0xFF0000;  // a piece of this part and rotation is placed
constexpr draw::Color kRowBlack = 0x000000; // the part is not in the rotation table

class CUL_InfoView : public ui::FormView, public LayoutView {
  public:
    explicit CUL_InfoView(CTrayRizeroDoc& document);
    // Saves the column widths.
    ~CUL_InfoView() override;

    virtual void OnInitialUpdate();
    void OnUpdate(LayoutView* sender, int hint, void* object) override;
    // The grid set-up: appearance, header (mode 0: its own three columns), 51 rows, alignments and
    // the widths of the profile or the defaults.
    void SetUpGrid(int columnCount, const std::string& header);
    // Writes the column widths into the profile ("Grid"/"Size", 4 bytes a column).
    void SaveColumnWidths();
    // The commands handed to the drawing view: print, print preview, reference grid.
    bool RouteCommand(int id);

    ui::Grid& Grid() const { return *grid_; }
    CTrayRizeroDoc& GetDocument() const { return document_; }
    int CellCursorRow() const { return cursorRow_; }
    int CellCursorCol() const { return cursorCol_; }

  protected:
    void onSize(int cx, int cy) override;
    void onCommand(int id) override;

    // The grid calls of the views.
    void SetCellCursor(int row, int col);
    void SetCellCursorRow(int row) { cursorRow_ = row; }
    // The text colour of the cell at the cell cursor.
    void SetCellColour(draw::Color colour);
    void SetSelectedColour(draw::Color colour);
    void SetCellText(int row, int col, const std::string& text);
    // Shows every column at least as wide as its title and cell texts need: the widths in twips
    // are the system's, meant for its narrower face; they stay as they are (and are stored so).
    void FitColumnsToText();
    // Selects a cell or makes a row current as the program does: the user's selection handler
    // does not run for it.
    void SelectCell(int row, int col);
    void SetCurrentRow(int row);
    int CurrentRow() const;

    // The rotation colour of a part: red or blue when its rotation-table quantity is not 0, else
    // black.
    draw::Color RotationColour(const Ul_Part& part) const;
    // Whether a piece of the part's base name and angle is placed (the JRW document answers).
    virtual bool VariantPlaced(const Ul_Part&) const { return false; }

    // The user selected a row.
    virtual void OnRowSelected();

  private:
    CTrayRizeroDoc& document_;
    ui::Grid* grid_ = nullptr;
    int cursorRow_ = 0;
    int cursorCol_ = 0;
    bool programSelect_ = false;
};
