// The drawing driver of a view window: fits the world window to the view's client area, drives the
// view's scroll bars from the world extent of the whole drawing, zooms, scrolls and pans, and
// carries the pens the views highlight with.
#pragma once

#include "geometry/drawdriver.h"

#include <memory>
#include <optional>
#include <vector>

// Scroll bars and the fields of a scroll-bar setting.
constexpr int kScrollBarHorz = 0, kScrollBarVert = 1;
constexpr unsigned kScrollInfoRange = 1, kScrollInfoPage = 2, kScrollInfoPos = 4;

struct ScrollInfo {
    unsigned size = 28;
    unsigned mask = 0;
    int min = 0;
    int max = 0;
    unsigned page = 0;
    int pos = 0;
};

// What the driver needs of the view it draws for. The canvas of the window layer implements it;
// tests fake it.
class DriverView {
  public:
    virtual ~DriverView();
    // Whether the view stands for a live window.
    virtual bool IsWindow() const = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    // False when the bar could not be set.
    virtual bool SetScrollInfo(int bar, const ScrollInfo& info, bool redraw) = 0;
    virtual bool SetScrollRange(int bar, int min, int max, bool redraw) = 0;
};

class WndDriver : public DoubleDC {
  public:
    // No view; the pens of the build.
    explicit WndDriver(DriverBuild build = DriverBuild::LastHit);
    // The layout editor's view-bound driver: binds the view, allocates the spare matrix and makes
    // only the red pen. Shows "Cannot allocate memory for the mapping matrix" and throws
    // std::bad_alloc when the matrix cannot be allocated.
    explicit WndDriver(DriverView* view);
    ~WndDriver() override;

    // Binds the view; a view that is no window is reported (and stays bound).
    void SetWindowHandle(DriverView* view);
    DriverView* GetView() const { return view_; }

    void SetDrawFlag(unsigned char flag) { drawFlag_ = flag; }
    unsigned char GetDrawFlag() const { return drawFlag_; }
    double GetScrollScale() const { return scrollScale_; }
    const Matrix* GetSpareMatrix() const { return spare_.get(); }

    // Fits the world window to the view's client area (the zoom); the scroll bars follow once the
    // world extent is set.
    void SetView(double x0, double y0, double x1, double y1, unsigned char margin);
    void SetWorldExtent(double x0, double y0, double x1, double y1);
    bool GetWorldExtent(BoundingBox& box) const;
    // Moves the window by whole steps of 8 device units.
    void Scroll(double amount, unsigned char vertical);
    // Moves the window with a mouse drag of (u, w) device units.
    void Pan(double u, double w);
    int SetScrollBars(int hPosition, int hPage, int hRange, int vPosition, int vPage, int vRange);
    int SetScrollBar(int bar, int position, int page, int range);

    // The layout editor's draw mode: 1 outlines, 2 filled, 0 back to the mode before; the former
    // fill setting (1, 2), the mode made current (0) or the mode less 2 (any other).
    int SetDrawMode(int mode);
    int GetDrawMode() const { return drawMode_; }

    // The pens the views select: the first pen (none in the view-bound driver) and the further
    // pens (layout editor: red; last-hit program: red, green, yellow, dotted black).
    const Pen* GetFirstPen() const { return firstPen_ ? &*firstPen_ : nullptr; }
    const Pen* GetFurtherPen(int index) const;

  private:
    DriverView* view_ = nullptr;
    unsigned char drawFlag_ = 0;
    std::unique_ptr<Matrix> spare_;
    int drawMode_ = 0;
    int previousDrawMode_ = 0;
    std::optional<Pen> firstPen_;
    unsigned char scrollBarsSet_ = 0;
    double scrollScale_ = 1000.0;
    double extentX0_ = 0, extentY0_ = 0, extentX1_ = 0, extentY1_ = 0;
    std::vector<Pen> furtherPens_;
};
