// The drawing driver: draws the library's elements (world units, y upwards) into a drawing context
// (device pixels, y downwards) through a world window fitted to the device area, and the unloading
// layout's own pictures (sheet box, reference grid and rectangles, other stacks, arrow, texts,
// placed parts and the outline export of the view-data file).
#pragma once

#include "geometry/elements.h"
#include "geometry/lists.h"
#include "geometry/matrix.h"
#include "geometry/primitives.h"
#include "platform/draw/draw.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Which program the driver draws for. The layout editor's driver has one pen and the layout
// operations; the last-hit program's has two pens, a world offset and a layer filter, and uses
// DrawLine, DrawArc and DrawEllipse.
enum class DriverBuild { LayoutEditor, LastHit };

// Drawing objects as the driver holds them; selecting one into the context applies its values.
struct Pen {
    draw::PenStyle style = draw::PenStyle::Solid;
    int width = 0;
    draw::Color color = 0;
};
struct Brush {
    draw::Color color = draw::rgb(255, 255, 255);
    bool hollow = false;
};
// A font given by its face and its size in tenths of a point.
struct PointFont {
    std::string face = "Arial";
    int tenths = 100;
};
// Kept for the callers; the drawing context has no palettes.
struct Palette {
    std::vector<draw::Color> colors;
};

// The stock objects a context holds when it is attached.
const Pen& StockBlackPen();
const Brush& StockWhiteBrush();
// A device coordinate as the context's integer pixels: truncated towards zero, within the int
// range (NaN gives 0).
int TruncateToDevice(double v);
// Pixels of a point font at 96 dots per inch.
int PointFontPixels(int tenths);

// Raster operations (the context knows copy, XOR, NOT XOR and invert; other codes draw as copy).
constexpr int kRopNot = 6, kRopXorPen = 7, kRopNotXorPen = 10, kRopCopyPen = 13;
constexpr int kMapModeText = 1;
constexpr int kFillAlternate = 1;

// A rectangle in device pixels.
struct DeviceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct LayoutRect {
    double x = 0;
    double y = 0;
    double sizeX = 0;
    double sizeY = 0;
};

// The unloading layout editor's tables that its drawing reads and fills: one object for the whole
// run, owned by the editor and handed to its drivers.
struct LayoutTables {
    static constexpr int kReferenceRectSlots = 32;
    static constexpr int kArrowPointSlots = 16;
    static constexpr std::size_t kOutlineBufferSize = 2048;
    static constexpr std::size_t kOutlineTableSize = 1024;

    // Areas that parts of the job's other SY2 files occupy (the editor's reader fills them).
    std::vector<LayoutRect> otherStackRects;
    // Reference rectangles: the reader fills at most 31; drawing cuts the count to 32.
    int referenceRectCount = 0;
    std::array<LayoutRect, kReferenceRectSlots> referenceRects{};
    // Reference grid pitches; drawing stores a pitch below 0.999 back as 0.
    double gridPitchX = 0;
    double gridPitchY = 0;
    // The x size of the sheet from the part-removal parameters.
    double sheetLength = 0;
    // Filled by DrawUnloadingArrow (first 8 points) for the view-data writer.
    std::array<Point, kArrowPointSlots> unloadingArrowPoints{};
    Point unloadingTextPoint;
    // Set by the view-data writer: 1 while placed outlines go to its open file instead of the
    // screen.
    int viewExportFlag = 0;
    FILE* viewExportFile = nullptr;
    // The outline most recently collected by DrawPlacedBoundary.
    std::vector<Point> outlineBuffer;
};

class DoubleDC {
  public:
    explicit DoubleDC(DriverBuild build = DriverBuild::LayoutEditor);
    DoubleDC(const DoubleDC&) = delete;
    DoubleDC& operator=(const DoubleDC&) = delete;
    virtual ~DoubleDC();

    // Each stores its object or value and, with a context attached, selects or applies it and
    // returns what was selected before (none without a context).
    virtual const PointFont* SetFont(const PointFont* font, int pointSize, int style);
    // Replaces the only pen (layout editor) or the second pen (last-hit program).
    virtual const Pen* SetPen(const Pen& pen);
    virtual const Brush* SetBrush(const Brush& brush);
    // Takes the brush as the second brush without owning it. Without a context: the brush now
    // held (the attach result).
    virtual const Brush* SelectBrush(const Brush* brush);
    // Stored only (the context has no map modes); the former mode with a context, else 0.
    virtual int SetMapMode(int mode);
    // Stored only; the palette selected before with a context, else none.
    virtual const Palette* SetPalette(const Palette& palette);
    // Out parameters may be null.
    virtual void GetWindowArea(double* x, double* y, double* width, double* height) const;
    virtual void GetFittedWindow(double* x, double* y, double* width, double* height) const;
    virtual unsigned char IsValid() const;
    virtual void SetForegroundColor(const draw::Color* color);
    virtual void SetBackgroundColor(const draw::Color* color);
    // The former raster operation with a context, else 0.
    virtual int SetROP2(int rop);
    virtual void ExtendExtent(double x, double y);

    DriverBuild GetBuild() const { return build_; }

    // Attaches a context (or none) and returns the one attached before. The new context gets the
    // stock pen and brush, the raster operation and (last-hit program) the second pen. The print
    // path says that its context prints (the arrow's title and date).
    draw::Context* SetDC(draw::Context* dc, bool printing = false);
    draw::Context* GetDC() const { return dc_; }
    bool IsPrinting() const { return printing_; }

    // Fits the world window into a device area of width x height and builds the mapping.
    void SetWindow(int width, int height, double x0, double y0, double x1, double y1,
                   unsigned char margin);
    void SetWindowArea(double x0, double y0, double x1, double y1);
    void ResetWindowArea();
    void GetCorners(double* x0, double* y0, double* x1, double* y1) const;
    // Stores the fitted window's corners without touching the mapping (a view that refits to a
    // new size keeps the window it had).
    void SetCorners(double x0, double y0, double x1, double y1);

    // Device coordinates with 0.5 added: truncating gives the nearest pixel.
    double WorldToDeviceX(double x) const;
    double WorldToDeviceY(double y) const;
    double DeviceToWorldX(double x) const;
    double DeviceToWorldY(double y) const;
    double LengthToDeviceX(double length) const { return length * xScale_; }
    double LengthToDeviceY(double length) const { return length * yScale_; }
    DeviceRect BoxToRect(const BoundingBox& box) const;
    double GetXScale() const { return xScale_; }
    double GetYScale() const { return yScale_; }
    const Matrix& GetMapping() const { return mapping_; }
    const Matrix& GetInverse() const { return inverse_; }

    // Selects the pen into the context; the pen selected before. Without a context: the given
    // pen (layout editor) or none.
    const Pen* SelectPen(const Pen* pen);
    // The driver's pens: index 0 the only pen (layout editor), 0 and 1 (last-hit program).
    const Pen* GetPen(int index) const;
    const Brush* GetBrush() const { return brush_ ? &*brush_ : nullptr; }
    const Brush* GetSecondBrush() const { return secondBrush_; }
    int GetFontSize() const { return fontSize_; }
    int GetFontStyle() const { return fontStyle_; }
    int GetROP2() const { return rop_; }
    int GetMapMode() const { return mapMode_; }
    const Palette* GetPalette() const { return palette_ ? &*palette_ : nullptr; }
    draw::Color GetForegroundColor() const { return foreground_; }
    draw::Color GetBackgroundColor() const { return background_; }
    int GetPolygonFillMode() const { return fillMode_; }
    unsigned char GetFlags() const { return flags_; }
    // The running box of ExtendExtent; false before its first point.
    bool GetExtent(BoundingBox& box) const;
    // The last-hit program's world offset of polylines and polygons.
    void SetWorldOffset(double ox, double oy);

    // Primitives, in world units, with the selected pen and brush.
    void DrawLine(double x1, double y1, double x2, double y2);
    // Counter-clockwise on the screen from the first point to the second around the centre.
    void DrawArc(double x1, double y1, double x2, double y2, double cx, double cy);
    void DrawPolyline(int count, const Point* points);
    void DrawPolygon(int count, const Point* points);
    void DrawCircle(double cx, double cy, double r);
    void DrawEllipse(const BoundingBox& box);

    // A Boundary's outline or a Path's centre line, closed (Boundary always, Path when it has a
    // width); filled when closed outlines are filled.
    void DrawPath(const Element& element);
    // Every element of the list (last-hit program: only those of the layer).
    void DrawElementList(const ElementList* list, int layer = 0);

    // ---- the unloading layout's drawing ----
    // The editor's tables (none: the driver's own).
    void SetLayoutTables(LayoutTables* tables);
    LayoutTables& GetLayoutTables() { return *tables_; }
    // Where the printed date comes from (local time by default).
    void SetClock(std::function<std::tm()> clock) { clock_ = std::move(clock); }

    void DrawBox(const BoundingBox& box);
    void DrawReferenceGrid(const BoundingBox& box);
    void DrawOtherStackRects();
    void DrawReferenceRects();
    void DrawUnloadingArrow(const BoundingBox& sheet);
    void DrawTextAt(const std::string& text, double x, double y);
    void DrawTextAtPoint(const std::string& text, const Point& p);
    // Sets whether closed outlines are filled; the former setting.
    bool SetPolygonFill(bool fill);
    void DrawOpenPath(const Path& path);
    void DrawBoundary(const Boundary& boundary);
    void DrawPlacedBoundary(const Boundary& boundary, const Matrix& placement);
    void DrawPlacedElementList(const ElementList* list, const Matrix& placement);
    void DrawStructureReference(const StructureReference& reference);

  protected:
    // Flag bits.
    static constexpr unsigned char kValidFlag = 1, kWindowAreaFlag = 2, kExtentFlag = 8,
                                   kFittedReportFlag = 16, kPolygonFillFlag = 32;

    // The pen SetPen replaces.
    Pen& ReplaceablePen();
    // Applies a pen to the context and tracks it as selected; the one selected before.
    const Pen* ApplyPen(const Pen* pen);
    const PointFont* ApplyFont(const PointFont* font);
    void ApplyRop();
    // Device points of world points (last-hit program: with the world offset).
    std::vector<draw::Point> DevicePoints(const std::vector<Point>& points) const;
    void Polyline(const std::vector<Point>& points);
    void Polygon(const std::vector<Point>& points);
    // Polygon when closed outlines are filled, else polyline.
    void Outline(const std::vector<Point>& points);
    // Draws with a pen of its own, then selects the former pen back.
    void WithPen(const Pen& pen, const std::function<void()>& drawing);
    // Selects an Arial point font of the font size at the y scale; the former font.
    const PointFont* SelectScaledFont(PointFont& font);
    void DrawRects(const LayoutRect* rects, int count);
    void DrawPlacedList(const ElementList* list, const Matrix& placement);

    DriverBuild build_;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0; // fitted window
    unsigned char flags_ = kValidFlag;
    double extentX0_ = 0, extentY0_ = 0, extentX1_ = 0, extentY1_ = 0;
    double areaX0_ = 0, areaY0_ = 0, areaX1_ = 0, areaY1_ = 0;
    int rop_ = kRopCopyPen;
    int mapMode_ = kMapModeText;
    int fontSize_ = 0;
    int fontStyle_ = 0;
    // Pens are rewritten in place, so that a pointer a caller holds stays valid.
    std::array<Pen, 2> pens_;
    std::optional<Brush> brush_;
    const Brush* secondBrush_;
    draw::Color foreground_ = 0;
    draw::Color background_ = draw::rgb(255, 255, 255);
    std::optional<PointFont> font_;
    std::optional<Palette> palette_;
    Matrix mapping_;
    Matrix inverse_;
    double xScale_ = 1;
    double yScale_ = 1;
    draw::Context* dc_ = nullptr;
    int fillMode_ = kFillAlternate;

    // What the attached context holds (the stock objects when it is attached).
    const Pen* selectedPen_ = nullptr;
    const Brush* selectedBrush_ = nullptr;
    const PointFont* selectedFont_ = nullptr;
    const Palette* selectedPalette_ = nullptr;

    double offsetX_ = 0, offsetY_ = 0;
    bool printing_ = false;
    LayoutTables ownTables_;
    LayoutTables* tables_ = &ownTables_;
    std::function<std::tm()> clock_;
};
