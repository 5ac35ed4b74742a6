// What the layout tests share: outlines made by hand, a document with the mode documents' part of
// saving (rejects, every part placed) and a canvas that records what the document asks of it.
#pragma once

#include "geometry/drawdriver.h"
#include "geometry/tests/printers.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/runmode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layouttest {

// A fresh run state, an installation (the data folder and its settings) and a recording sink
// for every test.
class LayoutTestBase : public ::testing::Test {
  protected:
    LayoutTestBase() { ResetLayoutRunMode(); }
    ~LayoutTestBase() override { ResetLayoutRunMode(); }

    // The data folder (Windows text, with its backslash) and a file in it.
    std::string data(const std::string& name = "") const { return inst.folder("FMS_DATA") + name; }
    LayoutRunMode& run() { return CurrentLayoutRunMode(); }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

// A structure holding one closed outline through the points.
inline Structure* OutlineStructure(const std::vector<Point>& points,
                                   const char* name = kBoundaryStructureName) {
    auto* polygon = new G_Polygon;
    for (const Point& p : points)
        polygon->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    auto* outline = new Boundary(polygon);
    outline->CalcBoundingBox();
    auto* s = new Structure(name);
    s->AddTail(outline);
    s->CalcBoundingBox();
    return s;
}

inline Structure* RectangleStructure(double w, double h,
                                     const char* name = kBoundaryStructureName) {
    return OutlineStructure({{0, 0}, {w, 0}, {w, h}, {0, h}}, name);
}

// The base document with what the mode documents add to saving: a part is a reject while its
// pieces are not all placed; every part needs a placed piece in SY2 edit mode; an optional
// rotation table (name and angle -> count).
class TestLayoutDoc : public CTrayRizeroDoc {
  public:
    // Appends a part whose outline is a w x h rectangle at the origin.
    Ul_Part& AddPart(int number, const std::string& name, double w, double h,
                     const std::string& path = "") {
        auto* part = new Ul_Part;
        part->number = number;
        part->SetName(name);
        part->baseName = name;
        part->path = path.empty() ? "C:\\KTV9R\\INP\\" + name : path;
        part->quantity = 1;
        part->AddStructure(RectangleStructure(w, h));
        GetParts().Append(part);
        return *part;
    }
    bool AllPartsPlaced() override {
        for (int i = 0; i < PartCount(); ++i)
            if (GetPart(i)->placedCount == 0)
                return false;
        return true;
    }
    int WriteRejectFile() override {
        return WriteRejectParts([](const Ul_Part& p) { return p.placedCount != p.quantity; });
    }
    bool HasRotationTable() const override { return !rotation.empty(); }
    int AngleAllowed(const std::string& name, int angle) override {
        const auto it = rotation.find({name, angle});
        return it == rotation.end() ? 0 : it->second;
    }
    std::map<std::pair<std::string, int>, int> rotation;
};

// A canvas that records the hints and redraws, with a selection of its own and, when asked, the
// outlines of the view file through a driver of its own.
class RecordingCanvas : public LayoutCanvas {
  public:
    explicit RecordingCanvas(CTrayRizeroDoc& document) : document_(document) {
        document_.AddView(this);
    }
    ~RecordingCanvas() override { document_.RemoveView(this); }

    void OnUpdate(LayoutView* sender, int hint, void* object) override {
        hints.push_back({hint, object});
        (void)sender;
    }
    bool IsSelected(const Layout* item) const override { return selected.count(item) != 0; }
    void InvalidateLayout(const Layout* item) override { invalidated.push_back(item); }
    const Pen* HighlightPen() const override { return &highlight; }
    void WriteViewOutlines(FILE* file) override {
        if (writesOutlines)
            WriteLayoutViewOutlines(document_, driver, this, file);
    }

    std::vector<std::pair<int, void*>> hints;
    std::vector<const Layout*> invalidated;
    std::set<const Layout*> selected;
    Pen highlight{draw::PenStyle::Solid, 2, draw::rgb(255, 0, 0)};
    bool writesOutlines = true;
    DoubleDC driver;

  private:
    CTrayRizeroDoc& document_;
};

} // namespace layouttest
