// Tests of the unloading layout's drawing: grid, rectangles, arrow and title, texts, placed parts
// and the outline export of the view-data file.
#include "geometry/geometry.h"
#include "geometry/tests/drawfixtures.h"
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

using namespace drawfixtures;

// A layout driver on a recorder: world 0..100 x 0..100 on 100 x 100 pixels, device (x, 100 - y).
struct DrawingLayoutdrawing {
    // The driver keeps the address of the tables, so a test can change them after construction and
    // the next draw sees the change. Clearing the recorder comes last, so that calls() holds only
    // what the test itself draws.
    DrawingLayoutdrawing() {
        driver.SetWindow(100, 100, 0, 0, 100, 100, 0);
        driver.SetLayoutTables(&tables);
        driver.SetDC(&recorder);
        recorder.clear();
    }
    LayoutTables tables;
    DoubleDC driver;
    draw::Recorder recorder;
};

// Collects the warnings of the platform log.
struct LogCapture {
    LogCapture() {
        // setSink returns the sink it replaces, which is kept for the destructor. Each line is
        // copied into a string, because a view need not outlive the call. The lambda captures
        // this, so the object must stay at its address while the sink is installed.
        previous = nstlog::setSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Without this, later log lines would be written into a destroyed vector.
    ~LogCapture() { nstlog::setSink(previous); }
    nstlog::Sink previous;
    std::vector<std::string> lines;
};

// Lines are counted from 0 and one on the far edge is included. Pitch 25 over a width of 100 gives
// x = 25, 50, 75 and 100; pitch 20 over a height of 50 gives y = 20 and 40, which are device 80
// and 60.
TEST(LayoutDrawingTest, ReferenceGridLinesAtEveryPitchInsideTheBox) {
    struct Row {
        double pitchX, pitchY;
        Calls lines;
        // The pitches expected in the tables afterwards: drawing writes a rejected pitch back as 0
        // and leaves a usable one alone.
        double storedX, storedY;
    };
    const Row rows[] = {
        {25, 20,
         Calls{"move 25 100", "line 25 50", "move 50 100", "line 50 50", "move 75 100",
               "line 75 50", "move 100 100", "line 100 50", "move 0 80", "line 100 80", "move 0 60",
               "line 100 60"},
         25, 20},
        // Too small to draw: kept as 0, and a pitch of 100000 finds no line in the box.
        {0.5, 0.998, Calls{}, 0, 0},
        {-3, 50, Calls{"move 0 50", "line 100 50"}, 0, 50},
        // Not a number: as too small (a loop on it would never end).
        {std::nan(""), 25, Calls{"move 0 75", "line 100 75", "move 0 50", "line 100 50"}, 0, 25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.pitchX << " " << r.pitchY);
        // A fresh fixture for each row, because drawing can change the pitches and the recorder
        // keeps adding up.
        DrawingLayoutdrawing d;
        d.tables.gridPitchX = r.pitchX;
        d.tables.gridPitchY = r.pitchY;
        d.driver.DrawReferenceGrid(BoundingBox(0, 0, 100, 50));
        // The pen is selected and put back even when the row has no line to draw.
        Calls expected{"pen #404040 0 dot"};
        expected.insert(expected.end(), r.lines.begin(), r.lines.end());
        expected.push_back("pen #000000 0 solid");
        EXPECT_EQ(d.recorder.calls(), expected);
        EXPECT_EQ(d.tables.gridPitchX, r.storedX);
        EXPECT_EQ(d.tables.gridPitchY, r.storedY);
    }
}

// A rectangle is a corner with a width and a height: {10, 20, 30, 40} spans x 10 to 40 and y 20 to
// 60, so its device y runs from 80 to 40. A count beyond the table is cut to 32 and written back.
TEST(LayoutDrawingTest, ReferenceRectanglesAreCutToTheTable) {
    DrawingLayoutdrawing d;
    d.tables.referenceRectCount = 40;
    for (auto& r : d.tables.referenceRects)
        r = LayoutRect{1, 1, 2, 2};
    d.tables.referenceRects[0] = LayoutRect{10, 20, 30, 40};
    d.tables.referenceRects[1] = LayoutRect{}; // left empty by the reader
    d.tables.referenceRects[2] = LayoutRect{5, 5, 0.998, 10};
    d.driver.DrawReferenceRects();
    EXPECT_EQ(d.tables.referenceRectCount, 32);
    const Calls& calls = d.recorder.calls();
    // The pen, 30 rectangles (of 32: one empty, one too narrow), the pen selected back.
    ASSERT_EQ(calls.size(), 32u);
    EXPECT_EQ(calls.front(), "pen #005050 0 dash");
    EXPECT_EQ(calls[1], "polyline 10 80 40 80 40 40 10 40 10 80");
    // Entries 1 and 2 are skipped, so the second polyline comes from entry 3, one of the {1, 1, 2,
    // 2} fillers.
    EXPECT_EQ(calls[2], "polyline 1 99 3 99 3 97 1 97 1 99");
    EXPECT_EQ(calls.back(), "pen #000000 0 solid");

    d.recorder.clear();
    // A negative count draws no rectangle, but the pen is still changed and put back.
    d.tables.referenceRectCount = -1;
    d.driver.DrawReferenceRects();
    EXPECT_EQ(d.recorder.calls(), (Calls{"pen #005050 0 dash", "pen #000000 0 solid"}));
}

// The results are read from the tables, not from the recorded calls. For 1200 x 800 the shaft runs
// from 0.375 x 1200 = 450 to 0.5625 x 1200 = 675, and the tip lies an eighth of the height
// further, at 675 + 100 = 775. The second row has other proportions, so a mix-up of width and
// height would show. The eighth point repeats the first to close the outline.
TEST(LayoutDrawingTest, UnloadingArrowAboveTheSheet) {
    struct Row {
        double x, y;
        std::vector<Point> arrow;
        Point text;
    };
    const Row rows[] = {
        {1200,
         800,
         {Point(675, 900), Point(450, 900), Point(450, 950), Point(675, 950), Point(675, 1000),
          Point(775, 925), Point(675, 850), Point(675, 900)},
         Point(478.125, 875)},
        {1000,
         500,
         {Point(562.5, 562.5), Point(375, 562.5), Point(375, 593.75), Point(562.5, 593.75),
          Point(562.5, 625), Point(625, 578.125), Point(562.5, 531.25), Point(562.5, 562.5)},
         Point(398.4375, 546.875)},
    };
    for (const Row& r : rows) {
        DrawingLayoutdrawing d;
        d.tables.unloadingArrowPoints[8] = Point(1, 1); // only the first eight are filled
        d.driver.DrawUnloadingArrow(BoundingBox(0, 0, r.x, r.y));
        for (std::size_t i = 0; i < r.arrow.size(); ++i)
            EXPECT_EQ(d.tables.unloadingArrowPoints[i], r.arrow[i]) << i;
        EXPECT_EQ(d.tables.unloadingArrowPoints[8], Point(1, 1));
        EXPECT_EQ(d.tables.unloadingTextPoint, r.text);
    }
}

TEST(LayoutDrawingTest, TextsUseAnArialPointFontAtTheYScale) {
    DrawingLayoutdrawing d;
    // Twice the pixels over the same world: (10, 20) lands on device (20, 200 - 40), and the font
    // grows with it. At scale 1 the same font would be 4.5 points, or 6 pixels.
    d.driver.SetWindow(200, 200, 0, 0, 100, 100, 0); // y scale 2
    d.driver.SetFont(nullptr, 45, 0);
    d.driver.DrawTextAt("P1", 10, 20);
    d.driver.DrawTextAtPoint("P2", Point(0, 100));
    // 45 x 2 = 90 tenths of a point: 12 pixels at 96 dots per inch. The system font comes back.
    EXPECT_EQ(d.recorder.calls(), (Calls{"font Arial 12", "text 20 160 P1", "font MS Sans Serif 13",
                                         "font Arial 12", "text 0 0 P2", "font MS Sans Serif 13"}));
}

// The structure is drawn first through a reference and then directly as a list. With the move by
// (20, 30), the circle centred on (5, 2) goes to (25, 32), so its device box is 24 to 26 by 67 to
// 69.
TEST(LayoutDrawingTest, PlacedElementsAreDrawnThroughThePlacement) {
    DrawingLayoutdrawing d;
    Structure part("PART");
    part.AddTail(Rect(0, 0, 10, 5));
    auto* path = new Path(Outline({Point(1, 1), Point(9, 1)}));
    part.AddTail(path);
    auto* circle = new Circle;
    circle->SetCentre(5, 2);
    circle->SetRadius(1);
    part.AddTail(circle);
    StructureReference ref;
    ref.SetStructure(&part);
    ref.SetMatrix(Move(20, 30));
    d.driver.DrawStructureReference(ref);
    d.driver.SetPolygonFill(true);
    // The list holds the path, but this pointer still reaches it, so the second drawing sees the
    // width. With filling on, the two-point path comes out as a closed polygon instead of a move
    // and a line.
    path->SetWidth(0.5);
    d.driver.DrawPlacedElementList(&part, Move(0, 0));
    EXPECT_EQ(d.recorder.calls(),
              (Calls{"polyline 20 70 30 70 30 65 20 65 20 70", "move 21 69", "line 29 69",
                     "ellipse 24 67 26 69", "polygon 0 100 10 100 10 95 0 95 0 100",
                     "polygon 1 99 9 99 1 99", "ellipse 4 97 6 99"}));

    // Nothing for an empty list or a reference without a structure.
    d.recorder.clear();
    ElementList empty;
    d.driver.DrawPlacedElementList(&empty, Move(0, 0));
    d.driver.DrawPlacedElementList(nullptr, Move(0, 0));
    d.driver.DrawStructureReference(StructureReference());
    EXPECT_TRUE(d.recorder.calls().empty());
}

// The export writes world coordinates, not device ones: the rectangle moved up by 30 starts at y
// 30.000, where the screen would have 70. Each group is the point count in brackets, the numbered
// points with three decimals and an empty line.
TEST(LayoutDrawingTest, ExportWritesThePlacedOutlinesInsteadOfDrawingThem) {
    Exporting e;
    draw::Recorder recorder;
    e.driver.SetWindow(100, 100, 0, 0, 100, 100, 0);
    e.driver.SetDC(&recorder);
    recorder.clear();
    ElementList part;
    part.AddTail(Rect(0, 0, 20, 5));
    e.driver.DrawPlacedElementList(&part, Move(0, 30));
    EXPECT_EQ(e.Text(), "(4)\n1, 0.000, 30.000\n2, 20.000, 30.000\n3, 20.000, 35.000\n"
                        "4, 0.000, 35.000\n\n");
    EXPECT_TRUE(recorder.calls().empty());
    // The buffer still holds the last outline after it has been written.
    EXPECT_EQ(e.tables.outlineBuffer.size(), 4u);
}

// Outlines of one list whose boxes agree within a small tolerance count as the same shape. The one
// with the fewest points is written, and on a tie the earlier one.
TEST(LayoutDrawingTest, ExportKeepsTheSmallestOfOutlinesWithEqualBoxes) {
    struct Row {
        const char* what;
        std::vector<std::vector<Point>> outlines;
        std::vector<int> written; // indexes of the outlines written, in order
    };
    const std::vector<Point> four{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};
    const std::vector<Point> five{Point(0, 0), Point(5, 0), Point(10, 0), Point(10, 10),
                                  Point(0, 10)};
    // Its box is 0.0009 higher than that of four, close enough to count as equal.
    const std::vector<Point> fourNear{Point(0.0005, 0), Point(10, 0), Point(10, 10.0009),
                                      Point(0, 10)};
    // Its box is 0.002 wider, which is enough to make it a shape of its own.
    const std::vector<Point> fourApart{Point(0, 0), Point(10.002, 0), Point(10.002, 10),
                                       Point(0, 10)};
    const Row rows[] = {
        {"fewer points win", {five, four}, {1}},
        {"fewer points win, first", {four, five}, {0}},
        {"equal counts: the first", {four, fourNear}, {0}},
        {"boxes apart", {four, fourApart}, {0, 1}},
        {"three alike", {five, four, fourNear, fourApart}, {1, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ElementList part;
        for (const auto& o : r.outlines)
            part.AddTail(MakeBoundary(o));
        Exporting all;
        all.driver.DrawPlacedElementList(&part, Move(0, 0));
        // What the written outlines give on their own.
        Exporting want;
        // One list per outline, so that no outline competes with another; the text of successive
        // draws adds up in the same file.
        for (int i : r.written) {
            ElementList one;
            one.AddTail(MakeBoundary(r.outlines[static_cast<std::size_t>(i)]));
            want.driver.DrawPlacedElementList(&one, Move(0, 0));
        }
        EXPECT_EQ(all.Text(), want.Text());
    }
}

TEST(LayoutDrawingTest, ExportDropsNearDuplicateVerticesAndStopsAt2048Points) {
    Exporting e;
    const LayoutTables& t = e.tables;
    DoubleDC& d = e.driver;
    // Within 0.001 in both x and y of the last point taken: dropped; in one coordinate only: kept.
    Boundary near(Outline({Point(0, 0), Point(0.0009, -0.0009), Point(0.0015, 0), Point(0.002, 0.5),
                           Point(0.0025, 0.5005)}));
    d.DrawPlacedBoundary(near, Move(1, 0));
    // The third point is near the dropped second one but 0.0015 from the first, so it stays: the
    // distance is measured from the last point kept.
    EXPECT_EQ(t.outlineBuffer,
              (std::vector<Point>{Point(1, 0), Point(1.0015, 0), Point(1.002, 0.5)}));

    std::vector<Point> many;
    // Neighbours differ by 1 in both coordinates, so none is dropped as a near duplicate and only
    // the limit shortens the outline.
    for (int i = 0; i < 3000; ++i)
        many.emplace_back(i, i % 2);
    Boundary big(Outline(many));
    d.DrawPlacedBoundary(big, Move(0, 0));
    // Exactly 2048 also shows that the three points of the outline before were cleared first.
    ASSERT_EQ(t.outlineBuffer.size(), 2048u);
    EXPECT_EQ(t.outlineBuffer.back(), Point(2047, 1));
}

TEST(LayoutDrawingTest, ExportKeepsTheTableLimitAndSaysWhatItDropped) {
    LogCapture log;
    Exporting e;
    ElementList part;
    // The rectangles start 20 apart and are 10 wide, so no two boxes agree and only the table
    // limit can drop one.
    for (int i = 0; i < 1026; ++i)
        part.AddTail(Rect(i * 20, 0, 10, 10));
    e.driver.DrawPlacedElementList(&part, Move(0, 0));
    const std::string text = e.Text();
    // 1024 outlines; the last place holds the last outline.
    std::size_t outlines = 0;
    for (std::size_t at = text.find("(4)\n"); at != std::string::npos;
         at = text.find("(4)\n", at + 1))
        ++outlines;
    EXPECT_EQ(outlines, 1024u);
    // Rectangle i starts at 20 x i. Numbers 0 to 1022 keep their places, while 1023 (20460) and
    // 1024 (20480) are each overwritten in the last place, which ends with 1025 (20500).
    EXPECT_NE(text.find("1, 20500.000, 0.000\n"), std::string::npos);
    EXPECT_EQ(text.find("1, 20480.000, 0.000\n"), std::string::npos);
    EXPECT_EQ(text.find("1, 20460.000, 0.000\n"), std::string::npos);
    EXPECT_NE(text.find("1, 20440.000, 0.000\n"), std::string::npos);
    // One warning covers the whole list, however many outlines were dropped.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("1026 outlines"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("2 of them were not written"), std::string::npos) << log.lines[0];
}

// A list gathers its outlines and writes them at its end, so a reference met halfway runs a whole
// gather and write of its own. That must not disturb what the outer list has gathered so far.
TEST(LayoutDrawingTest, ANestedReferenceKeepsTheOuterOutlines) {
    Exporting e;
    Structure inner("INNER");
    inner.AddTail(Rect(100, 100, 1, 1));
    ElementList outer;
    outer.AddTail(Rect(0, 0, 2, 2));
    auto* ref = new StructureReference;
    ref->SetStructure(&inner);
    outer.AddTail(ref);
    // Placed after the reference to show that the outer list goes on gathering where it stopped.
    outer.AddTail(Rect(10, 0, 3, 3));
    e.driver.DrawPlacedElementList(&outer, Move(0, 0));
    // The nested list writes its group first, then the outer list writes both of its own.
    EXPECT_EQ(e.Text(), "(4)\n1, 100.000, 100.000\n2, 101.000, 100.000\n3, 101.000, 101.000\n"
                        "4, 100.000, 101.000\n\n"
                        "(4)\n1, 0.000, 0.000\n2, 2.000, 0.000\n3, 2.000, 2.000\n"
                        "4, 0.000, 2.000\n\n"
                        "(4)\n1, 10.000, 0.000\n2, 13.000, 0.000\n3, 13.000, 3.000\n"
                        "4, 10.000, 3.000\n\n");
}

} // namespace
