// The rubber-band tracker as a state machine on a canvas's input.
#include "platform/ui/tracker.h"

#include "platform/ui/grid.h"

#include <utility>

namespace ui {

// Follows a drag by taking the canvas's input and mouse capture in track(), moving one corner of a
// rectangle in onInput() and handing the result over in finish(). A set canvas pointer is what
// marks a track as running, so the canvas must outlive it. The input handler holds a pointer to
// the tracker, so destroying the tracker takes the handler off the canvas first, and the callback
// is not called.
RubberBand::~RubberBand() {
    if (canvas_) {
        canvas_->releaseInput();
        canvas_->releaseCapture();
    }
}

// A refused call, also one made during a running track, changes nothing and drops its callback.
// The state is set before the input is taken, so the first event finds it ready.
bool RubberBand::track(Canvas& canvas, int x, int y, bool invert, Done done) {
    if (canvas_ || canvas.captureHeldElsewhere())
        return false;
    canvas_ = &canvas;
    start_ = rect_ = Rect{x, y, x, y};
    invert_ = invert;
    moved_ = drawn_ = false;
    done_ = std::move(done);
    canvas.setCapture();
    canvas.grabInput([this](const CanvasInput& input) { return onInput(input); });
    return true;
}

void RubberBand::drawFrame(const Rect& r) {
    if (!invert_)
        return;
    draw::Context& dc = canvas_->dc();
    dc.setRop(draw::Rop::Not);
    dc.setNullBrush();
    dc.setPen(draw::rgb(0, 0, 0));
    // Sorts the corners, as the pointer may be left of or above the start: from (10, 10) to (4, 6)
    // it draws 4, 6, 11, 11.
    dc.rectangle(std::min(r.left, r.right), std::min(r.top, r.bottom),
                 std::max(r.left, r.right) + 1, std::max(r.top, r.bottom) + 1);
    dc.setRop(draw::Rop::Copy);
    canvas_->showImage();
}

bool RubberBand::onInput(const CanvasInput& input) {
    switch (input.kind) {
    case CanvasInput::MouseMove:
    case CanvasInput::MouseUp: {
        if (input.mouse.x != rect_.right || input.mouse.y != rect_.bottom) {
            // Inverting the same pixels twice restores them, so the old frame is drawn again
            // before the corner moves.
            if (drawn_)
                drawFrame(rect_);
            rect_.right = input.mouse.x;
            rect_.bottom = input.mouse.y;
            moved_ = true;
            drawFrame(rect_);
            drawn_ = invert_;
        }
        if (input.kind == CanvasInput::MouseUp &&
            (input.mouse.button == kLeftButton || input.mouse.button == kRightButton))
            finish(true);
        return true;
    }
    case CanvasInput::KeyDown:
        if (input.key.key == kKeyEscape)
            finish(true);
        return true;
    case CanvasInput::KeyUp:
    case CanvasInput::MouseDown:
    case CanvasInput::DoubleClick:
        return true;
    case CanvasInput::CaptureLost:
        finish(true);
        // Passed on, so the canvas can still handle the loss itself.
        return false;
    default:
        return false;
    }
}

void RubberBand::finish(bool) {
    Canvas* canvas = canvas_;
    if (!canvas)
        return;
    if (drawn_)
        drawFrame(rect_);
    if (!moved_)
        rect_ = start_;
    // Cleared before the capture is released: a loss reported meanwhile then finds no track and
    // cannot finish it twice.
    canvas_ = nullptr;
    canvas->releaseInput();
    canvas->releaseCapture();
    const bool changed = rect_.left != start_.left || rect_.top != start_.top ||
                         rect_.right != start_.right || rect_.bottom != start_.bottom;
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(changed, rect_);
}

} // namespace ui
