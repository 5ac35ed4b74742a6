// The unloading layout's whole pictures and the view-data file of a small job, compared with the
// hand-checked files under golden/ (one folder per behaviour; its README says what was checked).
#include "geometry/geometry.h"
#include "geometry/tests/drawfixtures.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
namespace golden = testsupport::golden;

using namespace drawfixtures;

std::string Joined(const Calls& calls) {
    std::string text;
    for (const std::string& c : calls)
        text += c + "\n";
    return text;
}

// A small JRW-style job: a 100 x 50 sheet with a grid, reference and other-stack rectangles and
// one part placed twice.
struct Job {
    Job() {
        tables.gridPitchX = 25;
        tables.gridPitchY = 20;
        tables.referenceRectCount = 2;
        tables.referenceRects[0] = LayoutRect{10, 10, 20, 10};
        tables.otherStackRects = {LayoutRect{60, 5, 30, 15}, LayoutRect{0, 0, 0.5, 10}};
        tables.sheetLength = 100;
        part.AddTail(Rect(0, 0, 10, 10));
        auto* hole = new Circle;
        hole->SetCentre(5, 5);
        hole->SetRadius(2);
        part.AddTail(hole);
        part.AddTail(new Path(Outline({Point(2, 8), Point(8, 8)})));
        for (const Point& at : {Point(40, 20), Point(70, 30)}) {
            auto* ref = new StructureReference;
            ref->SetStructure(&part);
            ref->SetMatrix(Move(at.GetX(), at.GetY()));
            layout.AddTail(ref);
        }
    }
    // The canvas's order: arrow, grid, reference rectangles, other stacks, sheet box, the parts
    // with their labels.
    void Draw(DoubleDC& d) {
        const BoundingBox sheet(0, 0, 100, 50);
        d.DrawUnloadingArrow(sheet);
        d.DrawReferenceGrid(sheet);
        d.DrawReferenceRects();
        d.DrawOtherStackRects();
        d.DrawBox(sheet);
        int n = 0;
        for (const auto& e : layout.GetElements()) {
            const auto& ref = static_cast<const StructureReference&>(*e);
            d.DrawStructureReference(ref);
            d.DrawTextAt("P" + std::to_string(++n), ref.GetMatrix()->Get(2, 0) + 1,
                         ref.GetMatrix()->Get(2, 1));
        }
    }
    LayoutTables tables;
    Structure part{"PART"};
    ElementList layout;
};

std::string ScreenPicture(bool printing) {
    Job job;
    DoubleDC d;
    d.SetLayoutTables(&job.tables);
    d.SetFont(nullptr, 60, 0);
    d.SetWindow(200, 160, 0, 0, 100, 80, 0); // scales 2 and 2: device (2x, 160 - 2y)
    draw::Recorder rec;
    d.SetDC(&rec, printing);
    d.SetClock([] {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 7;
        t.tm_hour = 9;
        t.tm_min = 5;
        t.tm_sec = 3;
        return t;
    });
    job.Draw(d);
    d.SetDC(nullptr);
    return Joined(rec.calls());
}

std::string ViewData() {
    Job job;
    Exporting e;
    // The part gets a second, finer outline of the same square (a twin the Boolean operations
    // leave behind) and a corner point within 0.001 of its neighbour.
    job.part.AddTail(
        MakeBoundary({Point(0, 0), Point(5, 0), Point(10, 0), Point(10, 10), Point(0, 10)}));
    job.part.AddTail(
        MakeBoundary({Point(3, 3), Point(4, 3), Point(4, 4), Point(4.0004, 4.0009), Point(3, 4)}));
    // The job's tables are the editor's; the export set-up comes with them.
    job.tables.viewExportFlag = 1;
    job.tables.viewExportFile = e.file;
    e.driver.SetLayoutTables(&job.tables);
    for (const auto& placed : job.layout.GetElements())
        e.driver.DrawStructureReference(static_cast<const StructureReference&>(*placed));
    return e.Text();
}

const std::map<std::string, std::function<std::string()>>& Producers() {
    static const std::map<std::string, std::function<std::string()>> producers{
        {"layout-on-screen", [] { return ScreenPicture(false); }},
        {"layout-printed", [] { return ScreenPicture(true); }},
        {"view-data-outlines", ViewData},
    };
    return producers;
}

TEST(LayoutDrawingGolden, EveryCaseMatches) {
    for (const auto& c : golden::cases(NST_SOURCE_DIR "/geometry/tests/golden", {"expected.txt"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(golden::complete(c));
        const auto producer = Producers().find(c.name);
        ASSERT_NE(producer, Producers().end()) << "no producer for " << c.name;
        EXPECT_TRUE(golden::matches(c, "expected.txt", producer->second()));
    }
}

} // namespace
