// Drawing surfaces: the canvas control and the PDF printout.
//
// A canvas keeps a persistent off-screen image of its size; the program draws into it through a
// drawing context at any time (not only while painting), and a paint of the window only shows the
// image. XOR drawing works on the image as on the screen. The mapping from world coordinates
// (y upwards) to the image's pixels is the program's own (draw::Mapping), never the painter's.
// When the control changes size the image is made anew, blank, and onResize asks for a redraw.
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
    void invalidate();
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
    // Acts as the user on a scroll bar (onScroll runs).
    void scroll(int bar, int code, int pos = 0);
    std::function<void(int bar, int code, int pos)> onScroll;

    std::function<void(int width, int height)> onResize;
    std::function<void(const MouseEvent&)> onMouseDown;
    std::function<void(const MouseEvent&)> onMouseUp;
    std::function<void(const MouseEvent&)> onMouseMove;
    std::function<void(const MouseEvent&)> onDoubleClick;
    std::function<void(const MouseEvent&)> onWheel;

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
