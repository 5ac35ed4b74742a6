// The unloading layout's drawing: sheet box, reference grid and rectangles, other stacks, the
// unloading arrow with its printed title, texts, placed parts and the outline export of the
// view-data file.
#include "geometry/drawdriver.h"
#include "platform/log/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Tenths of a point as the font call takes them: truncated, not negative.
int FontTenths(double v) {
    return std::max(0, TruncateToDevice(v));
}

// Sizes and pitches are compared as "at least 0.999", so a value of 1 that rounding left slightly
// short still counts, and a NaN, for which the comparison is false, is handled as too small.
constexpr double kMinimumSize = 0.999;

// Takes one point per segment, its GetX/GetY position, and moves it through the placement;
// anything else a segment carries does not reach the result. An empty chain gives an empty vector.
std::vector<Point> Placed(const G_Polyline& chain, const Matrix& placement, bool closed) {
    std::vector<Point> points;
    // The extra place is for the repeated first point of a closed outline.
    points.reserve(chain.GetCount() + 1);
    for (const auto& s : chain.GetSegments()) {
        Point p(s->GetX(), s->GetY());
        p.Transform(placement);
        points.push_back(p);
    }
    // front() of an empty vector is undefined, hence the second test.
    if (closed && !points.empty())
        points.push_back(points.front());
    return points;
}

// One collected outline of a placed list.
struct OutlineEntry {
    std::vector<Point> points;
    // Set by MarkDuplicates and read by WriteOutlines; entries are marked rather than erased, so
    // the indices of the running loops stay good.
    int skip = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The points must not be empty, because the box starts from the first one; the caller tests the
// buffer before each call. Starting from 0 instead would stretch the box of an outline away from
// the origin back to it.
OutlineEntry MakeEntry(const std::vector<Point>& points) {
    OutlineEntry e;
    e.points = points;
    e.x0 = e.x1 = points.front().GetX();
    e.y0 = e.y1 = points.front().GetY();
    for (const Point& p : points) {
        e.x0 = std::min(e.x0, p.GetX());
        e.y0 = std::min(e.y0, p.GetY());
        e.x1 = std::max(e.x1, p.GetX());
        e.y1 = std::max(e.y1, p.GetY());
    }
    return e;
}

bool SameBox(const OutlineEntry& a, const OutlineEntry& b) {
    const auto near = [](double u, double v) { return std::fabs(u - v) < 0.001; };
    return near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1);
}

// Of outlines with the same box only the one with the fewest points stays (the earlier on a tie).
void MarkDuplicates(std::vector<OutlineEntry>& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The loop over j also ends once entry i itself has lost, so a dropped outline cannot
        // knock out others.
        for (std::size_t j = i + 1; j < table.size() && !table[i].skip; ++j) {
            if (table[j].skip || !SameBox(table[i], table[j]))
                continue;
            // With equal boxes and 5, 4 and 4 points, the first entry loses to the second and its
            // loop ends; then the second meets the third, the tie marks the third, and the second
            // alone is written.
            if (table[i].points.size() > table[j].points.size())
                table[i].skip = 1;
            else
                table[j].skip = 1;
        }
    }
}

// Writes each kept outline as its point count in brackets, its points numbered from 1 with three
// decimals, and a blank line. A square of four points starts with "(4)", then "1, 0.000, 0.000".
// Without a file nothing happens.
void WriteOutlines(const std::vector<OutlineEntry>& table, FILE* file) {
    if (!file)
        return;
    char line[128];
    for (const OutlineEntry& e : table) {
        if (e.skip)
            continue;
        std::snprintf(line, sizeof line, "(%d)\n", static_cast<int>(e.points.size()));
        std::fputs(line, file);
        int k = 0;
        for (const Point& p : e.points) {
            std::snprintf(line, sizeof line, "%d, %.3f, %.3f\n", ++k, p.GetX(), p.GetY());
            std::fputs(line, file);
        }
        std::fputs("\n", file);
    }
}

} // namespace

void DoubleDC::SetLayoutTables(LayoutTables* tables) {
    // The drawing methods dereference tables_ without a test, so null is replaced by the object's
    // own tables and never stored.
    tables_ = tables ? tables : &ownTables_;
}

// Runs the drawing with the given pen and then puts the former one back, or the stock black pen if
// there was none. Without a device the callback is not run at all, which is why callbacks may use
// dc_ untested.
void DoubleDC::WithPen(const Pen& pen, const std::function<void()>& drawing) {
    if (!dc_)
        return;
    const Pen own = pen;
    const Pen* before = ApplyPen(&own);
    drawing();
    ApplyPen(before ? before : &StockBlackPen());
}

// Fills the caller's font, sized by the vertical scale so that text grows with the drawing, and
// returns the font selected before. The caller keeps its font alive while it is selected and hands
// the returned one to ApplyFont afterwards.
const PointFont* DoubleDC::SelectScaledFont(PointFont& font) {
    font.face = "Arial";
    font.tenths = FontTenths(fontSize_ * yScale_);
    return ApplyFont(&font);
}

void DoubleDC::DrawBox(const BoundingBox& box) {
    const double x0 = box.GetMin().GetX(), y0 = box.GetMin().GetY();
    const double x1 = box.GetMax().GetX(), y1 = box.GetMax().GetY();
    Polyline({Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1), Point(x0, y0)});
}

void DoubleDC::DrawReferenceGrid(const BoundingBox& box) {
    LayoutTables& t = *tables_;
    // A pitch too small to draw is kept as 0 and drawn as one line per 100000 units.
    double pitchX = t.gridPitchX, pitchY = t.gridPitchY;
    // The 0 is stored in the shared tables, while the local pitch gets the large substitute; with
    // a pitch of 0 the loops below would never reach the far edge.
    if (!(pitchX >= kMinimumSize)) {
        t.gridPitchX = 0;
        pitchX = 100000;
    }
    if (!(pitchY >= kMinimumSize)) {
        t.gridPitchY = 0;
        pitchY = 100000;
    }
    const double x0 = box.GetMin().GetX(), y0 = box.GetMin().GetY();
    const double x1 = box.GetMax().GetX(), y1 = box.GetMax().GetY();
    WithPen(Pen{draw::PenStyle::Dot, 0, draw::rgb(64, 64, 64)}, [&] {
        // Counting from 1 leaves out the line on the near edge, and <= includes one on the far
        // edge: a box from 0 to 3000 with pitch 1000 gets lines at 1000, 2000 and 3000.
        // Multiplying by k keeps rounding errors from adding up.
        for (int k = 1; x0 + k * pitchX <= x1; ++k)
            Polyline({Point(x0 + k * pitchX, y0), Point(x0 + k * pitchX, y1)});
        for (int k = 1; y0 + k * pitchY <= y1; ++k)
            Polyline({Point(x0, y0 + k * pitchY), Point(x1, y0 + k * pitchY)});
    });
}

void DoubleDC::DrawRects(const LayoutRect* rects, int count) {
    for (int i = 0; i < count; ++i) {
        const LayoutRect& r = rects[i];
        // Both sides must reach the minimum, so an entry of 0.5 by 200 is passed over, as is one
        // left at zero size.
        if (!(r.sizeX >= kMinimumSize && r.sizeY >= kMinimumSize))
            continue;
        Polyline({Point(r.x, r.y), Point(r.x + r.sizeX, r.y), Point(r.x + r.sizeX, r.y + r.sizeY),
                  Point(r.x, r.y + r.sizeY), Point(r.x, r.y)});
    }
}

void DoubleDC::DrawOtherStackRects() {
    const LayoutTables& t = *tables_;
    WithPen(Pen{draw::PenStyle::Solid, 1, draw::rgb(0, 0, 255)}, [&] {
        DrawRects(t.otherStackRects.data(), static_cast<int>(t.otherStackRects.size()));
    });
}

void DoubleDC::DrawReferenceRects() {
    LayoutTables& t = *tables_;
    // DrawRects reads as many entries as it is told, so the count is first cut to the number of
    // slots; the cut value stays in the tables.
    if (t.referenceRectCount >= LayoutTables::kReferenceRectSlots)
        t.referenceRectCount = LayoutTables::kReferenceRectSlots;
    WithPen(Pen{draw::PenStyle::Dash, 0, draw::rgb(0, 80, 80)},
            [&] { DrawRects(t.referenceRects.data(), t.referenceRectCount); });
}

void DoubleDC::DrawUnloadingArrow(const BoundingBox& sheet) {
    LayoutTables& t = *tables_;
    // Only the upper corner is used, so the proportions hold for a sheet that starts at the
    // origin. For 1600 by 800 the shaft runs from x 600 to 900 between y 900 and 950, the head
    // spans y 850 to 1000 and its tip is at (1000, 925), all above the sheet.
    const double X = sheet.GetMax().GetX(), Y = sheet.GetMax().GetY();
    const std::vector<Point> arrow{
        Point(0.5625 * X, 1.125 * Y),  Point(0.375 * X, 1.125 * Y),
        Point(0.375 * X, 1.1875 * Y),  Point(0.5625 * X, 1.1875 * Y),
        Point(0.5625 * X, 1.25 * Y),   Point(0.5625 * X + 0.125 * Y, 1.15625 * Y),
        Point(0.5625 * X, 1.0625 * Y), Point(0.5625 * X, 1.125 * Y)};
    // The arrow and text positions are stored before WithPen, so the tables get them even when
    // there is no device to draw on.
    for (std::size_t i = 0; i < arrow.size(); ++i)
        t.unloadingArrowPoints[i] = arrow[i];
    t.unloadingTextPoint = Point(0.3984375 * X, 1.09375 * Y);

    WithPen(Pen{draw::PenStyle::Solid, 1, draw::rgb(128, 128, 128)}, [&] {
        Polyline(arrow);
        PointFont font;
        const PointFont* before = SelectScaledFont(font);
        if (printing_) {
            dc_->setTextColor(draw::rgb(0, 0, 0));
            dc_->setTextBackground(true, draw::rgb(255, 255, 255));
            dc_->textOut(20, 0, "Unloading Layout");
            std::tm now{};
            // A clock that has been set replaces the system time in the printed heading.
            if (clock_) {
                now = clock_();
            } else {
                const std::time_t seconds = std::time(nullptr);
                localtime_r(&seconds, &now);
            }
            char date[16], time[16];
            std::strftime(date, sizeof date, "%m/%d/%y", &now);
            std::strftime(time, sizeof time, "%H:%M:%S", &now);
            dc_->textOut(TruncateToDevice(WorldToDeviceX(0.9 * t.sheetLength)), 0,
                         std::string(date) + " " + time);
        } else {
            dc_->setTextColor(draw::rgb(192, 192, 192));
            dc_->setTextBackground(true, draw::rgb(0, 0, 0));
        }
        // The label is left out at a vertical scale of 1 or less; its position is in the tables
        // regardless.
        if (yScale_ > 1)
            dc_->textOut(TruncateToDevice(WorldToDeviceX(t.unloadingTextPoint.GetX())),
                         TruncateToDevice(WorldToDeviceY(t.unloadingTextPoint.GetY())),
                         "unloading direction");
        // The font is local to this callback, so the former one must be back before it ends.
        ApplyFont(before);
    });
}

void DoubleDC::DrawTextAt(const std::string& text, double x, double y) {
    if (!dc_)
        return;
    PointFont font;
    const PointFont* before = SelectScaledFont(font);
    dc_->textOut(TruncateToDevice(WorldToDeviceX(x)), TruncateToDevice(WorldToDeviceY(y)), text);
    ApplyFont(before);
}

void DoubleDC::DrawTextAtPoint(const std::string& text, const Point& p) {
    DrawTextAt(text, p.GetX(), p.GetY());
}

// Changes only the fill bit of flags_ and returns its former state, so that a caller can restore
// it.
bool DoubleDC::SetPolygonFill(bool fill) {
    const bool before = flags_ & kPolygonFillFlag;
    if (fill)
        flags_ |= kPolygonFillFlag;
    else
        flags_ &= static_cast<unsigned char>(~kPolygonFillFlag);
    return before;
}

void DoubleDC::DrawOpenPath(const Path& path) {
    DrawPath(path);
}

void DoubleDC::DrawBoundary(const Boundary& boundary) {
    DrawPath(boundary);
}

// Has two outcomes: normally the closed outline is drawn, but with viewExportFlag at 1 nothing is
// drawn and the points go to outlineBuffer, where DrawPlacedElementList picks them up.
void DoubleDC::DrawPlacedBoundary(const Boundary& boundary, const Matrix& placement) {
    if (!boundary.GetPolygon())
        return;
    LayoutTables& t = *tables_;
    if (t.viewExportFlag != 1) {
        Outline(Placed(*boundary.GetPolygon(), placement, true));
        return;
    }
    t.outlineBuffer.clear();
    for (const Point& p : Placed(*boundary.GetPolygon(), placement, false)) {
        // Points beyond the buffer's size are cut off.
        if (t.outlineBuffer.size() >= LayoutTables::kOutlineBufferSize)
            break;
        if (!t.outlineBuffer.empty()) {
            const Point& last = t.outlineBuffer.back();
            // The comparison is with the last point kept, not the last one seen, so tiny steps
            // cannot add up unnoticed: of x = 0, 0.0006 and 0.0012 at the same y, the second is
            // dropped and the third kept.
            if (std::fabs(p.GetX() - last.GetX()) < 0.001 &&
                std::fabs(p.GetY() - last.GetY()) < 0.001)
                continue;
        }
        t.outlineBuffer.push_back(p);
    }
}

void DoubleDC::DrawPlacedElementList(const ElementList* list, const Matrix& placement) {
    if (!list || list->IsEmpty())
        return;
    LayoutTables& t = *tables_;
    // Each call collects and writes its own outlines, so that a nested list cannot lose the
    // outlines this one has collected.
    std::vector<OutlineEntry> table;
    std::size_t dropped = 0;
    for (const auto& owned : list->GetElements()) {
        const Element& e = *owned;
        switch (e.GetType()) {
        case kStructureReferenceType:
            // The nested call writes its outlines before it returns, so they come in the file
            // ahead of those collected here.
            DrawPlacedElementList(e.GetStructure(), placement);
            break;
        case kBoundaryType:
            DrawPlacedBoundary(static_cast<const Boundary&>(e), placement);
            if (t.viewExportFlag == 1 && !t.outlineBuffer.empty()) {
                // The file's reader takes at most 1024 outlines of a part: later ones take the
                // last place.
                if (table.size() == LayoutTables::kOutlineTableSize) {
                    // Each overwrite loses one outline collected earlier. With 1027 outlines,
                    // numbers 1024 to 1026 are lost, the last place holds number 1027 and dropped
                    // is 3.
                    table.back() = MakeEntry(t.outlineBuffer);
                    ++dropped;
                } else {
                    table.push_back(MakeEntry(t.outlineBuffer));
                }
            }
            break;
        case kPathType: {
            const auto& path = static_cast<const Path&>(e);
            // A path with a width is drawn as a closed outline, one without as an open line.
            if (path.GetPolyline())
                Outline(Placed(*path.GetPolyline(), placement, path.GetWidth() != 0));
            break;
        }
        case kCircleType: {
            const auto& c = static_cast<const Circle&>(e);
            Point centre = *c.GetCentre();
            centre.Transform(placement);
            // Only the centre goes through the placement; the unchanged radius suits placements
            // that shift, turn or mirror.
            DrawCircle(centre.GetX(), centre.GetY(), c.GetRadius());
            break;
        }
        default:
            break;
        }
    }
    if (t.viewExportFlag != 1)
        return;
    // Marking has to come before writing, which looks only at the marks. The table keeps its size,
    // so the total in the warning still counts duplicates.
    MarkDuplicates(table);
    WriteOutlines(table, t.viewExportFile);
    if (dropped) {
        nstlog::warn("View data: a placed part has " + std::to_string(table.size() + dropped) +
                     " outlines, more than the " + std::to_string(LayoutTables::kOutlineTableSize) +
                     " the file takes; " + std::to_string(dropped) + " of them were not written");
    }
}

void DoubleDC::DrawStructureReference(const StructureReference& reference) {
    if (!reference.GetStructure() || !reference.GetMatrix())
        return;
    DrawPlacedElementList(reference.GetStructure(), *reference.GetMatrix());
}
