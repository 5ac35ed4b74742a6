// How the views of the unloading layout document attach to it, without a window: every view takes
// the document's update hints; a canvas also answers for its selection, redraws an item's area,
// lends its highlight pen and writes the placed outlines of the view file.
#pragma once

#include <cstdio>

class Layout;
struct Pen;

// The hints of an update of all views (the object passed with each in brackets).
enum LayoutHint : int {
    kHintInitialUpdate = 1,      // the first update after opening
    kHintPartSelected = 8,       // a part was selected (its row, or none): fit to its program
    kHintRefreshAll = 58,        // redraw the whole layout and refresh the counts
    kHintLayoutAdded = 74,       // a layout item was added (the item)
    kHintRedrawSelection = 90,   // redraw the items of a list (the list, or the selection)
    kHintPartNumber = 92,        // a part was picked (its part number)
    kHintSelectionDeleting = 122 // the selection is about to be deleted (the selection list)
};

class LayoutView {
  public:
    virtual ~LayoutView() = default;
    virtual void OnUpdate(LayoutView* sender, int hint, void* object) = 0;
};

// The canvas operations the document and its items call; the base answers as a canvas with
// nothing selected and nothing to redraw.
class LayoutCanvas : public LayoutView {
  public:
    void OnUpdate(LayoutView*, int, void*) override {}
    virtual bool IsSelected(const Layout*) const { return false; }
    // Redraws the area of the item (before and after it moves).
    virtual void InvalidateLayout(const Layout*) {}
    // The pen of selected items; none keeps the driver's pen.
    virtual const Pen* HighlightPen() const { return nullptr; }
    // Writes the placed outlines into the open view file (see WriteLayoutViewOutlines); nothing in
    // a canvas that shows no outlines (the bin mode).
    virtual void WriteViewOutlines(FILE*) {}
};
