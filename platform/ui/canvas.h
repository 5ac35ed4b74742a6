// Drawing surfaces: the canvas control and the PDF printout.
//
// A canvas keeps a persistent off-screen image of its size; the program draws into it through a
// drawing context at any time (not only while painting), and a paint of the window only shows the
// image. XOR drawing works on the image as on the screen. The mapping from world coordinates
// (y upwards) to the image's pixels is the program's own (draw::Mapping), never the painter's.
// When the control changes size the image is made anew, blank, and onResize asks for a redraw.
//
// Input: mouse and keys reach the program's handlers; while the canvas holds the mouse capture
// every mouse event of the program comes to it. A tracker (a rubber band, say) may take the input
// for a while: it sees every event first and swallows what it handles. Each canvas has its own
// cursor.
//
// A printout writes PDF: pages of a given paper at a given resolution, drawn through the same
// drawing context.
#pragma once

#include "platform/draw/draw.h"
#include "platform/nstexport.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

struct MouseEvent {
    int button = 0; // 1 left, 2 right, 4 middle; for a move the buttons held (a mask)
    int shift = 0;  // 1 Shift, 2 Ctrl, 4 Alt
    int x = 0;      // pixels of the canvas
    int y = 0;
    int wheelDelta = 0; // wheel events: 120 per step away from the user
};

// Scroll bars of a canvas and what the user did on one (the codes a scroll message carries).
enum ScrollBarId : int { kScrollHorz = 0, kScrollVert = 1 };
enum ScrollCode : int {
    kScrollLineUp = 0, // left on the horizontal bar
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4, // the thumb let go at `pos`
    kScrollThumbTrack = 5,    // the thumb dragged to `pos`
};

// A key pressed or released on a canvas: the platform's virtual-key code (kKeyLeft..., 16 Shift,
// 17 Ctrl) and the shift state.
struct KeyEvent {
    int key = 0;
    int shift = 0;
};

// Cursors of a canvas: the arrow, the move of a drag, a refused drop, a pan, the cross of a
// rubber band.
enum class Cursor { Arrow, Move, Refused, Pan, Cross };

// An off-screen picture that the program draws through a drawing context and then puts onto a
// canvas (a drag image drawn with XOR, say).
class NST_EXPORT Bitmap {
  public:
    // A bitmap of at least 1 x 1 pixels, filled black.
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    int width() const;
    int height() const;
    draw::Context& dc();
    draw::Color pixel(int x, int y) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// Any input event of a canvas, as a tracker sees it.
struct CanvasInput {
    enum Kind { MouseDown, MouseUp, MouseMove, DoubleClick, Wheel, KeyDown, KeyUp, CaptureLost };
    Kind kind = MouseMove;
    MouseEvent mouse;
    KeyEvent key;
};

class NST_EXPORT Canvas {
  public:
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int id() const;
    int width() const;
    int height() const;

    // The drawing context of the image; what is drawn shows at the next paint (invalidate()).
    draw::Context& dc();
    draw::Mapping& mapping() { return mapping_; }
    void clear(draw::Color color);
    // The image is stale: the next paint runs onPaint first, then shows it.
    void invalidate();
    // Shows the image as it stands at the next paint (after drawing straight into it).
    void showImage();
    // A pixel of the image (tests).
    draw::Color pixel(int x, int y) const;
    // Saves the image as PNG at a host path.
    bool saveImage(const std::string& hostPath) const;

    // Scroll bars at the right and bottom edges; the image fills the rest of the control.
    void showScrollBars(bool on);
    bool scrollBarsShown() const;
    void setScrollRange(int bar, int min, int max);
    void setScrollPos(int bar, int pos);
    int scrollPos(int bar) const;
    // The thumb's size: the part of the range one page shows (the platform's proportional thumb).
    void setScrollPage(int bar, int page);
    int scrollPage(int bar) const;
    // Acts as the user on a scroll bar (onScroll runs).
    void scroll(int bar, int code, int pos = 0);
    std::function<void(int bar, int code, int pos)> onScroll;

    std::function<void(int width, int height)> onResize;
    std::function<void(const MouseEvent&)> onMouseDown;
    std::function<void(const MouseEvent&)> onMouseUp;
    std::function<void(const MouseEvent&)> onMouseMove;
    std::function<void(const MouseEvent&)> onDoubleClick;
    std::function<void(const MouseEvent&)> onWheel;
    std::function<void(const KeyEvent&)> onKeyDown;
    std::function<void(const KeyEvent&)> onKeyUp;
    // Before a paint shows the image: the program brings a stale image up to date.
    std::function<void()> onPaint;
    // The capture went to another window (or was released by someone else).
    std::function<void()> onCaptureLost;

    // ---- mouse capture ----
    void setCapture();
    void releaseCapture();
    bool hasCapture() const;
    // Whether a window other than this canvas holds the mouse capture.
    bool captureHeldElsewhere() const;
    // Releases the mouse capture whichever window holds it.
    static void releaseAnyCapture();

    // ---- trackers ----
    // Gives every input event to `tracker` first, until releaseInput(); it returns true for an
    // event it swallowed.
    void grabInput(std::function<bool(const CanvasInput&)> tracker);
    void releaseInput();
    bool inputGrabbed() const;

    // ---- cursor, screen ----
    void setCursor(Cursor cursor);
    Cursor cursor() const;
    // A canvas pixel in screen coordinates.
    void toScreen(int& x, int& y) const;

    // Puts a bitmap onto the image with its top-left corner at (x, y) (XOR: drawn twice, the
    // picture is back).
    void drawBitmap(const Bitmap& bitmap, int x, int y, draw::Rop rop = draw::Rop::Copy);
    // Runs onPaint now when a paint is due (tests and programs that read the image).
    void updateNow();
    // Whether the image is stale (a paint will run onPaint).
    bool paintPending() const;

    struct Impl;
    Impl& impl() const { return *impl_; }
    explicit Canvas(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
    draw::Mapping mapping_;
};

enum class Paper { A4, Letter };

class NST_EXPORT PdfDocument {
  public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Starts the document at a Windows path (the folder must exist); false when the file cannot
    // be made.
    bool begin(std::string_view path, std::string_view title, Paper paper = Paper::A4,
               bool landscape = false, int dotsPerInch = 300);
    // The page's printable size in dots.
    int pageWidth() const;
    int pageHeight() const;
    int dotsPerInch() const;
    draw::Context& dc();
    bool newPage();
    // Ends the document; false when it could not be written.
    bool end();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
