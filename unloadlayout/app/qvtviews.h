// The views of the bin-sorting unloader mode: the drawing view QvtCanvas (the pallet, each bin's
// number at its centre, the parts placed on the bins; a placed part dragged onto a free bin snaps
// onto it) and the part list QvtInfo (one row a part with the bin it occupies, "M" for several; a
// double click puts the part on the next free bin).
#pragma once

#include "unloadlayout/app/infoview.h"
#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/core/qvtdoc.h"

class QvtCanvas : public Canvas {
  public:
    explicit QvtCanvas(QvtDoc& document);

    // Black on the screen (white pen, yellow bin numbers on black, bottom-centred), nothing on
    // paper (black pen, the printer's text colour): the pallet's outline, the bin numbers, the
    // placed parts.
    void OnDraw(DoubleDC& driver) override;
    // The drag of one placed part to a free bin: 1 when it runs (it ends at the button's release),
    // 0 when no drag image could be made.
    int DragToBin(int x, int y, Layout* layout);
    // The drag slot of the canvas: the bin drag of the picked part.
    int DragSelection(int x, int y, Layout* layout) override;

    // The bin the pointer was over at the last move of the running drag (null: none).
    const Bin* DragTarget() const { return target_; }

  protected:
    // Releases any mouse capture first (a grid may hold it), then the canvas's press.
    void OnLButtonDown(const ui::MouseEvent& e) override;
    void DragMove(int x, int y) override;
    void DragDrop(int x, int y) override;

  private:
    QvtDoc& qvt_;
    Layout* dragged_ = nullptr;
    Bin* target_ = nullptr;
    // Half the target square (device pixels): 5 world units each way.
    double reachX_ = 0, reachY_ = 0;
};

class QvtInfo : public CUL_InfoView {
  public:
    explicit QvtInfo(QvtDoc& document);
    ~QvtInfo() override;

    // The grid set up with the four columns of string 50000 and filled.
    void OnInitialUpdate() override;
    // Hints 1 (row 1 current), 58 (the bin column of every row) and 92 (the picked part's row).
    void OnUpdate(LayoutView* sender, int hint, void* object) override;
    // A double click on a part row puts the part on the next free bin (a part of several in one
    // program once only).
    void OnDblClickGrid();
    // What column 3 shows for a part (its position from 1): the bin of its one placed item, "M"
    // for several, empty for none.
    std::string BinText(int partPosition) const;

  private:
    void Fill();
    void RefreshBins();

    QvtDoc& qvt_;
};
