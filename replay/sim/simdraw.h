// The picture of a simulation: the drawing records of the simulator drawn into the view's image
// through a drawing context, the whole program at once or step by step up to the current line of
// the G-code panel, with the current line highlighted, shear footprints and blade, clamps, the
// remnant-cut location and the preview of a pattern being edited; and the pick of the tool path
// (G-code line) nearest to a click. No window system: the view hands over its context and mapping.
#pragma once

#include "replay/app/replaystate.h"
#include "replay/sim/simview.h"

#include "platform/draw/draw.h"

#include <vector>

// The 16 pens of the simulator's colour table (7 white and 15 light grey, as the simulator
// numbers them).
draw::Color SimPenColor(int pen);

// What the drawing asks of the G-code panel's line list (the panel is open while it exists).
class SimPanelList {
  public:
    virtual ~SimPanelList() = default;
    virtual int Count() const = 0;
    virtual void SetTopIndex(int index) = 0;
    // Makes an item current and selected.
    virtual void SetCurrent(int index) = 0;
    virtual std::vector<int> SelectedItems() const = 0;
    // Clears the selection of a range of items (inclusive).
    virtual void ClearSelection(int first, int last) = 0;
    // The tool display at a list line; the "90" and "&Add hit" buttons; the tab-editor buttons.
    virtual void ShowToolAt(int listLine) { (void)listLine; }
    virtual void EnableAddHit(bool on) { (void)on; }
    virtual void SetTabButtonsForLine(int line) { (void)line; }
    // The panel itself asked for this redraw (its list selects the current line then).
    virtual bool AskedRedraw() const { return false; }
};

// What one drawing works on.
struct SimDrawTarget {
    draw::Context& dc;
    const SimMapping& map;
    SimPanelList* panel = nullptr;         // null while the panel is closed
    bool printing = false;                 // nothing is drawn on the screen while the view prints
    bool remnantOpen = false;              // the Remnant Cut dialog is open
    double remnantLocation = 0;            // its location value
    int deviceWidth = 0, deviceHeight = 0; // the picture's size in pixels (clipping)
};

// One record in a pen (0-15), as the step drawing draws it.
void DrawSimRecord(SimDrawTarget& t, int pen, int index, const SimDrawRecord* records);
// The whole program at once (programs that call sub-programs).
void DrawAllRecords(SimDrawTarget& t);
// The step drawing: the picture as the stepping state asks for it.
void OnDrawImage(SimDrawTarget& t);
// Picks the tool path nearest to a world point in the edit modes, repaints, selects its line.
void PickToolPath(SimDrawTarget& t, double x, double y);
