// Small builders for the drawing tests: outlines, elements, placements and an export run whose
// file is kept in memory.
#pragma once

#include "geometry/geometry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace drawfixtures {

// Adds one straight segment per point and returns the pointer it was given, so that calls can be
// nested. No closing point is added.
inline G_Polyline* Chain(const std::vector<Point>& points, G_Polyline* chain) {
    for (const Point& p : points)
        chain->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    return chain;
}

inline G_Polygon* Outline(const std::vector<Point>& points) {
    // The downcast holds because Chain returns the very object passed in, which is a G_Polygon.
    return static_cast<G_Polygon*>(Chain(points, new G_Polygon));
}

inline Boundary* MakeBoundary(const std::vector<Point>& points, int layer = 0) {
    return new Boundary(Outline(points), layer);
}

// Takes a corner and a size, not two corners: Rect(1, 2, 3, 4) runs (1, 2), (4, 2), (4, 6), (1,
// 6).
inline Boundary* Rect(double x, double y, double w, double h) {
    return MakeBoundary({Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)});
}

inline Path* MakePath(const std::vector<Point>& points, double width, int layer = 0) {
    auto* p = new Path(Chain(points, new G_Polyline), layer);
    p->SetWidth(width);
    return p;
}

inline Circle* MakeCircle(double x, double y, double r, int layer = 0) {
    auto* c = new Circle(layer);
    c->SetCentre(x, y);
    c->SetRadius(r);
    return c;
}

inline Matrix Move(double dx, double dy) {
    Matrix m;
    m.Translate(dx, dy);
    return m;
}

// A driver exporting placed outlines to a file in memory.
struct Exporting {
    // The stream writes through these two addresses, so data and size must be declared before
    // file; declared after it, their initialisers would overwrite what the stream had set.
    Exporting() : file(open_memstream(&data, &size)) {
        tables.viewExportFlag = 1;
        tables.viewExportFile = file;
        driver.SetLayoutTables(&tables);
    }
    // The stream is closed before the buffer is freed, because closing may still write to it. The
    // buffer itself belongs to the caller of open_memstream.
    ~Exporting() {
        if (file)
            std::fclose(file);
        std::free(data);
    }
    // A copy would close the same stream and free the same buffer a second time.
    Exporting(const Exporting&) = delete;
    Exporting& operator=(const Exporting&) = delete;
    std::string Text() {
        // data and size are current only after a flush, and later writes may move the buffer,
        // hence the copy that is returned.
        std::fflush(file);
        return std::string(data, size);
    }

    char* data = nullptr;
    std::size_t size = 0;
    FILE* file;
    LayoutTables tables;
    DoubleDC driver;
};

} // namespace drawfixtures
