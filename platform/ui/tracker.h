// The rubber-band tracker of a canvas: a rectangle from a start point whose second corner follows
// the pointer, drawn inverted on the canvas while the mouse is captured. It runs as a state machine
// on the canvas's input (the program returns to its event loop while the user drags) and reports
// the outcome once:
// - another window holds the mouse capture: track() is false and nothing is reported;
// - the left button's release ends it and keeps the rectangle;
// - Escape or the right button's release end it too, keeping what was dragged so far;
// - other keys are swallowed; losing the capture ends it;
// - when the pointer never moved, the start rectangle (empty, at the start point) is reported.
// The frame drawn last is erased at the end.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"

#include <functional>

namespace ui {

class NST_EXPORT RubberBand {
  public:
    // changed: the final rectangle differs from the start rectangle; rect as dragged (not
    // normalised: right and bottom are the moving corner).
    using Done = std::function<void(bool changed, const Rect& rect)>;

    RubberBand() = default;
    ~RubberBand();
    RubberBand(const RubberBand&) = delete;
    RubberBand& operator=(const RubberBand&) = delete;

    // Starts tracking on the canvas from (x, y); `invert` draws the frame inverted (else no frame
    // is drawn). False at once when the capture is held elsewhere.
    bool track(Canvas& canvas, int x, int y, bool invert, Done done);
    bool tracking() const { return canvas_ != nullptr; }

  private:
    bool onInput(const CanvasInput& input);
    void drawFrame(const Rect& r);
    void finish(bool keep);

    Canvas* canvas_ = nullptr;
    Rect start_;
    Rect rect_;
    bool invert_ = false;
    bool moved_ = false;
    bool drawn_ = false;
    Done done_;
};

} // namespace ui
