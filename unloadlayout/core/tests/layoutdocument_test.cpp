// The layout document base: its paths, placing and removing items, selection, drawing, the checks
// before saving, saving with its exit code and archive, and the save question on closing.
#include "unloadlayout/core/layoutdoc.h"

#include "platform/draw/draw.h"
#include "platform/winpath/winpath.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/tests/layoutfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace layouttest;
using notice::kIdCancel;
using notice::kIdNo;
using notice::kIdYes;

// Drives a layout document the way its frame would: open it on a parts list, add parts, place
// items, then draw, check, save or close. Two things are shared by every step: the run state
// behind run(), which holds mode, units, exit code and the current document, and the message sink,
// which records what is shown and hands out scripted answers. A test that changes the mode must do
// so before it opens the document, because opening derives the file paths from it. Answers must be
// scripted before the call that asks. A loop over cases resets the run state first, so that no
// case inherits from the one before.
class LayoutDocument : public LayoutTestBase {
  protected:
    // Opens the document on the data folder's parts list (the file itself is not read here).
    void open(TestLayoutDoc& doc) { ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT"))); }
    // The part-remover values of a metric table: Ymin 3, MinArmOpening 20, YB_Home 123 (cm).
    void metricTable() {
        run().metric = true;
        run().kzp.Ymin = 3;
        run().kzp.MinArmOpening = 20;
        run().kzp.YB_Home = 123;
    }
    // Places part `index` at (x, y) as the layout reader would.
    Layout* place(TestLayoutDoc& doc, int index, double x, double y) {
        // AddLayoutItem takes the part's index from 0, while an item stores its partPosition from
        // 1. Index 0 is therefore looked up below as position 1.
        EXPECT_TRUE(doc.AddLayoutItem(index, 1));
        Layout* item = nullptr;
        // The loop has no break, so the last match in the list wins. This gives the newest item as
        // long as a new one goes in behind the earlier items of its part; a change of that list
        // order would make place() move the wrong item.
        for (Layout* l : doc.GetLayout().GetItems())
            if (l->partPosition == index + 1)
                item = l; // the newest of the part
        // AddLayoutItem has already chosen a position by the arm rules. The move replaces it, so
        // the tests can put items anywhere, even off the table.
        item->MoveTo(Point(x, y), nullptr);
        return item;
    }
    // Collects the numbers of the questions in the order they were asked and leaves out plain
    // messages. The sink keeps its records until clear(), so a test that checks a second step
    // clears it first.
    std::vector<int> questions() const {
        std::vector<int> numbers;
        for (const auto& r : sink.records())
            if (r.message.kind == notice::Kind::Question)
                numbers.push_back(r.message.number);
        return numbers;
    }
};

// All the paths are built from the folder of the opened parts list. SY2 edit mode puts _SY2 in
// front of the extension of the layout, reject and view files, but not of the parameter file. The
// parameter file follows the mode instead, and in the bin mode the units as well.
TEST_F(LayoutDocument, OpeningBuildsThePathsBesideThePartsList) {
    struct Case {
        int mode;
        bool metric, sy2;
        const char *layout, *reject, *view, *parameter;
    };
    const Case cases[] = {
        {kModeKz, false, false, "RVANE_LAYOUT.DAT", "RVANE_REJECT.DAT", "RVANE_VIEW.DAT",
         "JRWPARAM.DAT"},
        {kModeJrw, true, false, "RVANE_LAYOUT.DAT", "RVANE_REJECT.DAT", "RVANE_VIEW.DAT",
         "JRWPARAM.DAT"},
        {kModeQvt, false, false, "RVANE_LAYOUT.DAT", "RVANE_REJECT.DAT", "RVANE_VIEW.DAT",
         "Qvt.set"},
        {kModeQvt, true, false, "RVANE_LAYOUT.DAT", "RVANE_REJECT.DAT", "RVANE_VIEW.DAT",
         "Mqvt.set"},
        {kModeKz, false, true, "RVANE_LAYOUT_SY2.DAT", "RVANE_REJECT_SY2.DAT", "RVANE_VIEW_SY2.DAT",
         "JRWPARAM.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.parameter);
        // The flags live outside the document and would carry over to the next row: without the
        // reset, the metric setting of one row would also decide the parameter file of the next.
        // They are set before the document opens because the paths are built at that moment.
        ResetLayoutRunMode();
        run().mode = c.mode;
        run().metric = c.metric;
        run().sy2Edit = c.sy2;
        TestLayoutDoc doc;
        // Nothing is written to C:\JOB here. Opening still succeeds, which shows that it only
        // takes the path and that a missing list comes to light when it is read.
        ASSERT_TRUE(doc.OnOpenDocument("C:\\JOB\\RVANE_PARTS.DAT"));
        EXPECT_EQ(doc.GetPartsPath(), "C:\\JOB\\RVANE_PARTS.DAT");
        EXPECT_EQ(doc.GetLayoutPath(), std::string("C:\\JOB\\") + c.layout);
        EXPECT_EQ(doc.GetRejectPath(), std::string("C:\\JOB\\") + c.reject);
        EXPECT_EQ(doc.GetViewPath(), std::string("C:\\JOB\\") + c.view);
        EXPECT_EQ(doc.GetParameterPath(), std::string("C:\\JOB\\") + c.parameter);
    }

    // The layout flag stands only while the layout file can be opened for update.
    ResetLayoutRunMode();
    // The flag is raised by hand so that the opening has something to clear. No layout file exists
    // yet in the data folder.
    run().layoutFlag = true;
    {
        TestLayoutDoc doc;
        open(doc);
        EXPECT_FALSE(run().layoutFlag);
    }
    // With the file in place the same opening leaves the flag standing. The content is an empty
    // layout, a count of 0 in its padded field.
    inst.writeFile(data("RVANE_LAYOUT.DAT"), "0          \n");
    run().layoutFlag = true;
    TestLayoutDoc doc;
    open(doc);
    EXPECT_TRUE(run().layoutFlag);
    // The run state holds the address of the document opened last, so that document has to stay
    // alive for as long as others reach it this way.
    EXPECT_EQ(run().document, &doc);
    EXPECT_TRUE(run().viewData.empty());
    EXPECT_EQ(run().partLocation, kNoPartLocation);
}

// Each row gives the expected corner as a sum, so that its parts can be read off. Offset -2 with
// tool 250 gives 3 + 0.1 + 2 = 5.1: a negative offset lifts the part by its size. A positive
// offset, as with tool 200, adds nothing.
TEST_F(LayoutDocument, PlacementKeepsThePartClearOfTheArm) {
    struct Case {
        const char* name;
        bool metric;
        int mode;
        int tool;
        double offsetY;
        double x, y; // the box's lower-left corner
    };
    const double ymin = 3, inchYmin = 1.2;
    // The rows for tools 199 and 200 stand on either side of a limit: the lower number adds 4 cm,
    // the higher one nothing. The inch row has the same lift as 1.5748 and a margin of 0.04
    // instead of 0.1, so its y is 1.2 + 0.04 + 0.5 + 1.5748 = 3.3148. In the stacking cell the
    // same kind of part goes to 0, 0 with no lift.
    const Case cases[] = {
        {"tool 250, offset below 0", true, kModeKz, 250, -2.0, 0.1, ymin + 0.1 + 2.0},
        {"tool 199", true, kModeKz, 199, 1.0, 0.1, ymin + 0.1 + 4.0},
        {"tool 200", true, kModeKz, 200, 1.0, 0.1, ymin + 0.1},
        {"inch, tool 150", false, kModeKz, 150, -0.5, 0.04, inchYmin + 0.04 + 0.5 + 1.5748},
        {"stacking cell", true, kModeJrw, 150, -2.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayoutRunMode();
        // metricTable() switches metric on, so it has to run before the row's own units are set.
        // The other way round, the inch row would be placed with the metric margin and lift.
        metricTable();
        run().metric = c.metric;
        run().mode = c.mode;
        if (!c.metric)
            run().kzp.Ymin = inchYmin;
        TestLayoutDoc doc;
        RecordingCanvas canvas(doc);
        Ul_Part& part = doc.AddPart(5, "P", 10, 10);
        // An outline away from the origin: the placement moves its box's corner.
        part.GetGeometry().Clear();
        part.AddStructure(OutlineStructure({{7, 8}, {17, 8}, {17, 18}, {7, 18}}));
        part.comment.lastHitTool = c.tool;
        part.comment.offsetY = c.offsetY;
        part.comment.armX = 12;
        // The second argument is a number of pieces, not of items: one item is made, and the
        // part's placedCount goes up to 3.
        ASSERT_TRUE(doc.AddLayoutItem(0, 3));
        ASSERT_EQ(doc.GetLayout().GetCount(), 1);
        const Layout* item = doc.GetLayout().GetAt(0);
        EXPECT_NEAR(item->GetPosition().GetX(), c.x, 1e-12);
        EXPECT_NEAR(item->GetPosition().GetY(), c.y, 1e-12);
        EXPECT_EQ(item->partPosition, 1);
        EXPECT_EQ(item->label, "1");
        // The item carries the arm values of its part, so they can be read from the item without
        // going back to the part list.
        EXPECT_EQ(item->comment.armX, 12);
        EXPECT_EQ(part.placedCount, 3);
        EXPECT_TRUE(doc.IsModified());
        // One placement sends one hint, with the new item attached, so a view can draw just that
        // item.
        ASSERT_EQ(canvas.hints.size(), 1u);
        EXPECT_EQ(canvas.hints[0].first, kHintLayoutAdded);
        EXPECT_EQ(canvas.hints[0].second, item);
    }
}

// With the last hit forced, the arm position decides whether the part can be placed at all. Here
// armY + offsetY is 140 + 10 = 150, beyond the YB_Home of 123. The refusal has to leave no trace:
// no item, no placed count, no modified flag and no hint to the views.
TEST_F(LayoutDocument, AForcedLastHitPartThatTheArmCannotReachIsNotPlaced) {
    metricTable();
    run().forcedLastHit = true;
    TestLayoutDoc doc;
    RecordingCanvas canvas(doc);
    Ul_Part& part = doc.AddPart(1, "P", 10, 10);
    part.comment.lastHitTool = 200;
    part.comment.armY = 140;
    part.comment.offsetY = 10;
    EXPECT_FALSE(doc.AddLayoutItem(0, 1));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "This ZE-V part cannot fit in the unloading zone because of its "
                                "arm assignment of Y axis position."}));
    EXPECT_EQ(doc.GetLayout().GetCount(), 0);
    EXPECT_EQ(part.placedCount, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(canvas.hints.empty());

    // Within reach the arm's limits lift the part: A = 12 + 1, y at least Ymin - (A - armO) and
    // MinArmOpening + Ymin - A.
    sink.clear();
    // With A = 13 the first limit is 3 - (13 - 2) = -8 and the second is 20 + 3 - 13 = 10. The
    // larger one holds, so the part lands at y = 10. Tool 200 is kept from above, which leaves the
    // lift for lower tool numbers out of the sum.
    part.comment.armY = 12;
    part.comment.offsetY = 1;
    part.comment.armO = 2;
    ASSERT_TRUE(doc.AddLayoutItem(0, 1));
    EXPECT_NEAR(doc.GetLayout().GetAt(0)->GetPosition().GetY(), 20 + 3 - 13, 1e-12);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(LayoutDocument, PartsAreFoundSelectedHitAndRemoved) {
    TestLayoutDoc doc;
    doc.AddPart(1, "A (0)", 10, 10, "C:\\KTV9R\\INP\\A");
    doc.AddPart(2, "B (0)", 10, 10, "C:\\KTV9R\\INP\\B");
    // FindPart needs both the name and the number to match. It writes the position, counted from
    // 1, only when it finds the part: after the failed lookups below it still holds the 2 of the
    // first one.
    int position = 0;
    EXPECT_EQ(doc.FindPart("B (0)", 2, position), doc.GetPart(1));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(doc.FindPart("b (0)", 2, position), nullptr); // case counts
    EXPECT_EQ(position, 2);
    EXPECT_EQ(doc.FindPart("B (0)", 1, position), nullptr);
    // An index past the end gives a null pointer, so callers can probe without asking for the
    // count first.
    EXPECT_EQ(doc.GetPart(2), nullptr);
    EXPECT_EQ(doc.PartCount(), 2);

    // The part's program geometry is found by its path without regard to case.
    auto* program = new StructureLibrary;
    // The library's top structure carries the part's path in small letters, while the part has it
    // in capitals; the match has to bridge that. What SelectPart hands back is the structure set
    // as the second one.
    program->SetTopStructure(new Structure("c:\\ktv9r\\inp\\b"));
    Structure* shown = RectangleStructure(1, 1, "c:\\ktv9r\\inp\\b");
    program->AddStructure(shown);
    program->SetSecondStructure(shown);
    doc.GetPrograms().Append(program);
    EXPECT_EQ(doc.SelectPart(1), shown);
    EXPECT_EQ(doc.GetCurrentStructure(), shown);
    EXPECT_EQ(doc.GetSelectedIndex(), 1);
    // Part 0 has no program in the list. Selecting it also clears the current structure, since
    // otherwise the program of part 1 would go on being shown for it.
    EXPECT_EQ(doc.SelectPart(0), nullptr);
    EXPECT_EQ(doc.GetCurrentStructure(), nullptr);

    // With an empty layout both commands are off. Placing the first items below switches them on.
    EXPECT_FALSE(doc.IsCommandEnabled(kIdsSaveCommand));
    EXPECT_FALSE(doc.IsCommandEnabled(32776));
    Layout* a = place(doc, 0, 0, 0);
    Layout* b = place(doc, 1, 30, 0);
    EXPECT_TRUE(doc.IsCommandEnabled(kIdsSaveCommand));
    EXPECT_TRUE(doc.IsCommandEnabled(32776));
    // The boxes run from 0 to 10 and from 30 to 40, so x = 35 falls in the second item and x = 20
    // in the gap between them.
    EXPECT_EQ(doc.HitLayoutItem(Point(35, 5)), b);
    EXPECT_EQ(doc.HitLayoutItem(Point(20, 5)), nullptr);

    // Placing the items has set the flag. It is cleared here so that the two removals can be told
    // apart: one of an item the layout does not hold, which must leave the flag alone, and a real
    // one, which must set it.
    doc.SetModifiedFlag(false);
    Layout stranger;
    EXPECT_FALSE(doc.RemoveLayoutItem(&stranger));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.RemoveLayoutItem(a));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetLayout().GetCount(), 1);
    delete a; // the caller's, once removed
}

TEST_F(LayoutDocument, DrawingHighlightsSelectedItemsAndDotsSpecialToolBlocks) {
    const std::string highlight = "pen #ff0000 2 solid";
    const std::string dotted = "pen #007dff 1 dot";
    TestLayoutDoc doc;
    RecordingCanvas canvas(doc);
    doc.AddPart(1, "A", 10, 10);
    doc.AddPart(2, "B", 10, 10);
    Layout* a = place(doc, 0, 0, 0);
    place(doc, 1, 30, 0);
    // The selection belongs to the canvas, not to the document. DrawLayout gets the canvas as an
    // argument and asks it which items to highlight.
    canvas.selected.insert(a);

    DoubleDC driver;
    // A window of 200 by 100 for an area of 100 by 50 gives two device units for each table unit.
    // The label positions below rest on this scale.
    driver.SetWindow(200, 100, 0, 0, 100, 50, 0);
    // Runs one drawing against a fresh recorder and returns its calls. The clear() drops what
    // attaching the recorder has already recorded, so an empty result means that the drawing
    // itself did nothing. The driver outlives the recorder, so it is detached before the recorder
    // goes out of scope.
    const auto calls = [&](bool printing, const std::function<void()>& draw) {
        draw::Recorder rec;
        driver.SetDC(&rec, printing);
        rec.clear();
        draw();
        driver.SetDC(nullptr);
        return rec.calls();
    };
    // Matches by prefix because the recorded calls go on with coordinates that the tests do not
    // want to pin down.
    const auto count = [](const std::vector<std::string>& v, const std::string& prefix) {
        return std::count_if(v.begin(), v.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    std::vector<std::string> screen = calls(false, [&] { doc.DrawLayout(driver, &canvas); });
    EXPECT_EQ(count(screen, highlight), 1);
    EXPECT_EQ(count(screen, "polyline"), 2);
    EXPECT_EQ(count(screen, "text"), 0);
    // The highlight is an aid on the screen. Printing leaves it out even with the item selected,
    // and so does the plain drawing on the screen.
    EXPECT_EQ(count(calls(true, [&] { doc.DrawLayout(driver, &canvas); }), highlight), 0);
    EXPECT_EQ(count(calls(false, [&] { doc.DrawLayoutPlain(driver, &canvas); }), highlight), 0);
    // SY2 edit mode labels each item with its part position, half an inch right of its corner.
    run().sy2Edit = true;
    screen = calls(false, [&] { doc.DrawLayout(driver, &canvas); });
    // The label of the item at 0 stands at 0.5 x 2 = 1 and that of the item at 30 at 30.5 x 2 =
    // 61. The blank after the number keeps "text 1 " from also matching a position such as 10.
    EXPECT_EQ(count(screen, "text 1 "), 1);
    EXPECT_EQ(count(screen, "text 61 "), 1);

    // The selected part's program: the punched blocks of special tools dotted.
    EXPECT_TRUE(calls(false, [&] { doc.DrawSelection(driver); }).empty());
    auto* program = new StructureLibrary;
    program->SetTopStructure(new Structure(doc.GetPart(0)->path));
    Structure* part = new Structure(doc.GetPart(0)->path);
    // Builds one ordinary and one special block of the same size. The part holds them by
    // reference, and the select mark sits on the reference, not on the block.
    for (bool special : {false, true}) {
        Structure* block = RectangleStructure(5, 5, special ? "T201" : "T101");
        program->AddStructure(block);
        auto* reference = new StructureReference;
        reference->SetStructure(block);
        reference->SetSelect(special);
        part->AddTail(reference);
    }
    program->AddStructure(part);
    program->SetSecondStructure(part);
    doc.GetPrograms().Append(program);
    // The program has to be in the list before the part is selected, as the selection looks it up
    // by path and the drawing uses what was found.
    doc.SelectPart(0);
    const std::vector<std::string> blocks = calls(false, [&] { doc.DrawSelection(driver); });
    EXPECT_EQ(count(blocks, dotted), 1);
    EXPECT_EQ(count(blocks, "polyline"), 2);
    // The dotted pen is put back after its block.
    EXPECT_EQ(blocks.back().rfind("pen", 0), 0u);
}

TEST_F(LayoutDocument, ItemsOffTheTableOrOverlappingAreSavedOnlyWhenConfirmed) {
    TestLayoutDoc doc;
    open(doc);
    doc.SetTableBox(BoundingBox(0, 0, 100, 100));
    doc.AddPart(1, "A", 10, 10);
    place(doc, 0, 95, 10); // half off the table

    // Answers are queued before the call that asks for them. The part reaches from 95 to 105 on a
    // table that ends at 100, so the save has to ask.
    sink.script(kIdNo);
    doc.OnFileSave();
    EXPECT_EQ(questions(), (std::vector<int>{kIdsPartOutsidePallet}));
    EXPECT_EQ(sink.records().back().message.text,
              "Found part partially outside the pallet.\nContinue to save this part "
              "configuration?");
    // The checks come before the first write. After a No there is no layout file, the exit code is
    // 3 and the document still counts as modified, so nothing is lost.
    EXPECT_FALSE(inst.fileExists(data("RVANE_LAYOUT.DAT")));
    EXPECT_EQ(run().exitCode, 3);
    EXPECT_TRUE(doc.IsModified());

    // Overlapping items: the first holds the second's vertex.
    sink.clear();
    // The first item moves back onto the table, so only the overlap is left to ask about. It
    // covers 10 to 20 both ways, and the second item's corner at 15, 15 lies inside.
    doc.GetLayout().GetAt(0)->MoveTo(Point(10, 10), nullptr);
    place(doc, 0, 15, 15);
    sink.script(kIdNo);
    EXPECT_FALSE(doc.CheckBeforeSave());
    EXPECT_EQ(questions(), (std::vector<int>{kIdsOverlappingParts}));
    EXPECT_EQ(sink.records().back().message.text,
              "Found overlaping parts.\nContinue to save this part configuration?");

    // Both answered Yes once: no further question, however many items would ask.
    sink.clear();
    // Adds one item over the left edge, one over the right edge and another overlapping pair. Two
    // scripted answers must be enough for all of them, one for each kind of question.
    place(doc, 0, -5, 50);
    place(doc, 0, 95, 50);
    place(doc, 0, 50, 50);
    place(doc, 0, 55, 52);
    sink.script(kIdYes);
    sink.script(kIdYes);
    EXPECT_TRUE(doc.CheckBeforeSave());
    EXPECT_EQ(questions().size(), 2u);
}

// OverlapsLater compares an item only with those behind it in the list, so each pair is looked at
// once when all items are walked through. The index is the place in the layout, not the part's.
TEST_F(LayoutDocument, OverlapIsFoundByVertexOrCrossing) {
    TestLayoutDoc doc;
    doc.AddPart(1, "A", 10, 10);
    doc.AddPart(2, "Bar", 30, 2);
    place(doc, 0, 0, 0);
    EXPECT_FALSE(doc.OverlapsLater(0)); // alone
    // A bar through the square: neither holds the other's first vertex, the outlines cross.
    Layout* bar = place(doc, 1, -10, 4);
    EXPECT_TRUE(doc.OverlapsLater(0));
    EXPECT_FALSE(doc.OverlapsLater(1)); // nothing after it
    // At y = 12 the bar clears the top of the square at 10, while their x ranges still overlap.
    bar->MoveTo(Point(-10, 12), nullptr);
    EXPECT_FALSE(doc.OverlapsLater(0));
    // A square inside the square: the outer one holds the inner one's vertex.
    Ul_Part& small = doc.AddPart(3, "S", 2, 2);
    (void)small;
    // The small square covers 4 to 6 inside the larger one and no outlines cross, so here the
    // crossing test alone would miss it.
    place(doc, 2, 4, 4);
    EXPECT_TRUE(doc.OverlapsLater(0));
}

TEST_F(LayoutDocument, PartInPartPiecesMustBePlacedEquallyOften) {
    TestLayoutDoc doc;
    doc.SetTableBox(BoundingBox(0, 0, 1000, 1000));
    // The two parts share number 7 and are marked as part in part, which makes them one group.
    // Outer is placed once and Inner twice below. Unlike the table and overlap checks this one
    // offers no way round: it shows a message and the save is refused.
    for (int i : {0, 1}) {
        Ul_Part& p = doc.AddPart(7, i ? "Inner" : "Outer", 10, 10);
        p.partInPart = 1;
    }
    place(doc, 0, 0, 0);
    place(doc, 1, 100, 0);
    place(doc, 1, 200, 0);
    EXPECT_FALSE(doc.CheckBeforeSave());
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Unequal part-in-part layout quantity.\nCan't save layout"}));

    sink.clear();
    // The second Outer makes it two of each. It stands clear of the others on the large table, so
    // no other check speaks up.
    place(doc, 0, 300, 0);
    EXPECT_TRUE(doc.CheckBeforeSave());
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(LayoutDocument, Sy2EditNeedsEveryPartPlaced) {
    run().sy2Edit = true;
    TestLayoutDoc doc;
    doc.SetTableBox(BoundingBox(0, 0, 1000, 1000));
    doc.AddPart(1, "A", 10, 10);
    doc.AddPart(2, "B", 10, 10);
    // Part B is left without a place. In this mode one unplaced part is enough to refuse the save,
    // and no question is asked.
    place(doc, 0, 0, 0);
    EXPECT_FALSE(doc.CheckBeforeSave());
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Unloading location is not assigned to all parts.\nYou must assign "
                                "at least one location for each entry when you are in "
                                "StackEditor."}));
}

TEST_F(LayoutDocument, SavingSetsTheExitCodeAndOffersTheArchive) {
    // The job path comes from the machine settings. It decides both whether the archive is offered
    // and what it is called.
    inst.setMachine("File Path", "KTV9R_MRP", "C:\\KTV9R\\INP\\JOB1.MRP");
    // The parts are added by hand below, but the list has to exist on disk as well, because the
    // archive copies the file itself.
    inst.writeFile(data("RVANE_PARTS.DAT"), "2\n1,A,C:\\KTV9R\\INP\\A,0,1,MILD,1.0,1.0,1.0,1,0,0\n"
                                            "2,B,C:\\KTV9R\\INP\\B,0,1,MILD,1.0,1.0,1.0,1,0,0\n");
    TestLayoutDoc doc;
    open(doc);
    doc.SetTableBox(BoundingBox(0, 0, 100, 100));
    doc.AddPart(1, "A", 10, 10);
    doc.AddPart(2, "B", 10, 10);
    place(doc, 0, 10, 10);
    place(doc, 1, 30, 10);
    EXPECT_TRUE(doc.IsCommandEnabled(kIdsSaveCommand));

    // One answer is enough: both items lie apart and on the table, so the archive question is the
    // only one.
    sink.script(kIdYes);
    doc.OnFileSave();
    EXPECT_EQ(run().exitCode, 1);
    EXPECT_FALSE(doc.IsModified());
    // The two items are still there, so it is the saved state that turns the command off again.
    EXPECT_FALSE(doc.IsCommandEnabled(kIdsSaveCommand));
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text,
              "Do you want to save KZ layout for current MRP? \nc:\\ktv9r\\inp\\job1.mrl ");
    EXPECT_EQ(sink.records()[0].message.buttons, notice::Buttons::YesNo);

    // The archive: each file under its header, as the files hold it (text mode on both sides).
    const auto crLf = [](const std::string& bytes) {
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                continue;
            if (bytes[i] == '\n')
                out += '\r';
            out += bytes[i];
        }
        return out;
    };
    std::string expected;
    // The order of the sections is part of the format: parts, layout, view, reject.
    for (const char* name : {"PARTS", "LAYOUT", "VIEW", "REJECT"})
        expected += std::string("(---[RVANE_") + name + "]---)\r\n" +
                    crLf(inst.readFile(data(std::string("RVANE_") + name + ".DAT")));
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\INP\\job1.mrl"), expected);
    // With both parts placed there is nothing left to reject, and the file is just its 20
    // character count field, left blank.
    EXPECT_EQ(inst.readFile(data("RVANE_REJECT.DAT")), std::string(20, ' '));

    // Without a reject file the archive says which file it misses and writes nothing.
    sink.clear();
    // The reject file is the last of the four sections. That no archive is left behind shows that
    // a missing source stops the job before a partial file can stay on disk.
    ASSERT_TRUE(winpath::removeFile(data("RVANE_REJECT.DAT")));
    EXPECT_EQ(doc.WriteArchive("C:\\KTV9R\\INP\\JOB2.MRL"), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"File Open Error (Read) : \n" +
                                                      data("RVANE_REJECT.DAT") + " "}));
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\INP\\JOB2.MRL"));
}

TEST_F(LayoutDocument, TheArchiveIsNamedAfterTheJobAndAskedForOnlyWithOne) {
    struct Case {
        const char* mrp;     // nullptr: not set
        const char* archive; // nullptr: no question
    };
    // The archive name is the job path in small letters with its ending replaced. With "A.mrp.OLD"
    // everything from ".mrp" on goes, and a name without an ending just gets ".mrl" added. A path
    // of the single letter C is too short to name a job, so nothing is asked.
    const Case cases[] = {
        {"C:\\KTV9R\\INP\\JOB1.MRP", "c:\\ktv9r\\inp\\job1.mrl"},
        {"C:\\JOBS\\A.mrp.OLD", "c:\\jobs\\a.mrl"},
        {"C:\\JOBS\\PLAIN", "c:\\jobs\\plain.mrl"},
        {"C", nullptr},
        {nullptr, nullptr},
    };
    TestLayoutDoc doc;
    open(doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mrp ? c.mrp : "not set");
        sink.clear();
        if (c.mrp)
            inst.setMachine("File Path", "KTV9R_MRP", c.mrp);
        // An answer is queued only for rows that ask, so that none is left over for a later row.
        if (c.archive)
            sink.script(kIdNo);
        // The result is 0 both after a No and when nothing was asked. Only the sink's records tell
        // the two apart.
        EXPECT_EQ(doc.AskArchive(), 0);
        if (c.archive) {
            ASSERT_EQ(sink.records().size(), 1u);
            EXPECT_EQ(sink.records()[0].message.text,
                      std::string("Do you want to save KZ layout for current MRP? \n") + c.archive +
                          " ");
        } else {
            EXPECT_TRUE(sink.records().empty());
        }
    }
    // Never in SY2 edit mode.
    inst.setMachine("File Path", "KTV9R_MRP", "C:\\KTV9R\\INP\\JOB1.MRP");
    run().sy2Edit = true;
    sink.clear();
    EXPECT_EQ(doc.AskArchive(), 0);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(LayoutDocument, AnEmptyLayoutSavesWithCountZero) {
    TestLayoutDoc doc;
    open(doc);
    // No item has been placed that would have set the flag, so it is set by hand.
    doc.SetModifiedFlag();
    doc.OnFileSave();
    // The count is followed by ten blanks, which makes a field of eleven characters. An empty
    // layout writes just this line and still counts as a successful save, with exit code 1.
    EXPECT_EQ(inst.readFile(data("RVANE_LAYOUT.DAT")), "0          \r\n");
    EXPECT_EQ(run().exitCode, 1);
}

TEST_F(LayoutDocument, ClosingAsksToSaveAModifiedLayout) {
    TestLayoutDoc doc;
    open(doc);
    EXPECT_TRUE(doc.SaveModified()); // not modified: no question
    EXPECT_TRUE(sink.records().empty());

    doc.SetModifiedFlag();
    // The result of SaveModified says whether the document may close. Cancel gives false and keeps
    // it open; No gives true and drops the changes, with exit code 3.
    sink.script(kIdCancel);
    EXPECT_FALSE(doc.SaveModified());
    sink.script(kIdNo);
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.records()[0].message.text, "Would you like to save current part layout?");
    EXPECT_EQ(sink.records()[0].message.number, kIdsSaveQuestion);
    EXPECT_EQ(sink.records()[0].message.buttons, notice::Buttons::YesNoCancel);
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Question);
    EXPECT_EQ(run().exitCode, 3);

    // Yes saves (the modified flag stays: the framework closes the document anyway).
    sink.script(kIdYes);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(run().exitCode, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(inst.fileExists(data("RVANE_LAYOUT.DAT")));

    // A save that fails keeps the document open.
    doc.SetTableBox(BoundingBox(0, 0, 1, 1));
    doc.AddPart(1, "A", 10, 10);
    place(doc, 0, 0, 0);
    // The order of the answers follows the order of the questions. Yes starts the save, and No to
    // the table question then stops it, so the close is refused as well.
    sink.script(kIdYes); // save
    sink.script(kIdNo);  // the part off the table
    EXPECT_FALSE(doc.SaveModified());
}

} // namespace
