// The views of the part-remover and stacking-cell modes: the drawing view JrwCanvas (the stacking
// table with the unloading arrow, the reference grid and rectangles, the other stacks of an SY2
// job, and the layout) and the part list JrwInfo (one row a part; a double click places pieces,
// in the KZ modes the rows of the rotation table red until a piece of that rotation is placed
// and blue after).
#pragma once

#include "unloadlayout/app/infoview.h"
#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/core/jrwdoc.h"

class JrwCanvas : public Canvas {
  public:
    using Canvas::Canvas;
    // Closes the Transform dialog.
    ~JrwCanvas() override;
    // Black on the screen (white pen), white when printing: arrow, reference grid and rectangles
    // when they are on, the other stacks in SY2 edit mode, the table's outline, the layout.
    void OnDraw(DoubleDC& driver) override;
    // The placed outlines into the view file being written.
    void WriteViewOutlines(FILE* file) override;

  protected:
    void RefreshTransformDialog() override;
    bool TransformDialogOpen() const override;
    void RefreshInfoRows() override;
    void RunDialogCommand(int id) override;
};

class JrwInfo : public CUL_InfoView {
  public:
    // Becomes the program's JRW info view.
    explicit JrwInfo(JrwDoc& document);
    ~JrwInfo() override;
    // The program's JRW info view; null without one.
    static JrwInfo* Instance();

    // The grid set up with the five columns of string 50001 (KZ: three) and filled.
    void OnInitialUpdate() override;
    // Hints 1 (row 1 current), 58 (the "Nested" counts, JRW mode) and 92 (the picked part's row).
    void OnUpdate(LayoutView* sender, int hint, void* object) override;
    // A double click on a part row places one item of the part.
    void OnDoubleClick();
    // After a deletion: every part row's rotation colour (rotation table only).
    void RecolourRows();
    // The row's rotation colour, also for its selected cells (rotation table only).
    void RecolourSelectedRow(int row);

  protected:
    bool VariantPlaced(const Ul_Part& part) const override;

  private:
    void Fill();
    // Cells 1 and 2 of the row through the cell cursor.
    void ColourPartCells(int row, draw::Color colour);
    void ShowPlacedCount(int row);

    JrwDoc& jrw_;
};
