// Parts and their hit lists, the cups that rest on a part, the part list, and the punch-block
// records' hit points, marks and pitch.
#include "lastpunch/model/part.h"

#include "lastpunch/tests/lasthittest.h"
#include "testsupport/fixtures/lasthitprograms.h"

#include <cmath>
#include <set>

namespace {

using fixtures::LastHitProgram;
using fixtures::PunchRecordSpec;
using lasthittest::LastHitTest;

// A part (0, 0)-(10, 10) and 21 single hits along y = 1 inside it.
struct PartWithHits {
    // Record i belongs to program line i. The hit centres run from x = 0.5 to 0.4 * 20 + 0.5 =
    // 8.5, so all 21 lie within the part's width of 10.
    PartWithHits() {
        std::string text;
        for (int i = 0; i < 21; ++i)
            text += "X" + std::to_string(i) + ".Y1.\n";
        program.SetProgram(text);
        for (int i = 0; i < 21; ++i)
            program.Punch(PunchRecordSpec(i, 101, 0.4 * i + 0.5, 1).Tool(5));
        part = &program.AddPart(0, 0, 10, 10);
    }
    Element* hit(int i) const { return program.HitElement(i, 0); }
    std::vector<Element*> hitsOf(std::initializer_list<int> indices) const {
        std::vector<Element*> out;
        for (int i : indices)
            out.push_back(hit(i));
        return out;
    }

    LastHitProgram program;
    Part* part = nullptr;
};

class LastHitCoreParts : public LastHitTest {
  protected:
    Element* hit(int i) const { return h.hit(i); }
    std::vector<Element*> hitsOf(std::initializer_list<int> indices) const {
        return h.hitsOf(indices);
    }
    // The two references below alias members of h, so h must stay declared before them. The base
    // fixture is constructed earlier still, so the process state is already reset when the program
    // is built.
    PartWithHits h;
    LastHitProgram& program = h.program;
    Part*& part = h.part;
};

TEST_F(LastHitCoreParts, HitListsKeepCornerHitsInOrderAndTheLastHitLast) {
    // One AddHit call and what must hold after it: the hit handed back, the whole list in order,
    // and whether its final entry counts as the last hit.
    struct Step {
        int hit;
        int isLast;
        int returned; // hit index returned, -1 none
        std::vector<int> list;
        bool hasLast;
    };
    // In the third case the list is 0, 1, 2 with 2 as last. Making 0 the last moves it to the end
    // and drops 2 from the list, which leaves 1, 0 and returns 2, so the caller learns which hit
    // lost its place.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a corner hit added twice",
         {{0, 0, -1, {0}, false}, {1, 0, -1, {0, 1}, false}, {0, 0, -1, {0, 1}, false}}},
        {"corner hits go before the last hit",
         {{0, 1, -1, {0}, true}, {1, 0, -1, {1, 0}, true}, {2, 0, -1, {1, 2, 0}, true}}},
        {"a corner hit made last returns the old last",
         {{0, 0, -1, {0}, false},
          {1, 0, -1, {0, 1}, false},
          {2, 1, -1, {0, 1, 2}, true},
          {0, 1, 2, {1, 0}, true}}},
        {"the last made last again",
         {{0, 0, -1, {0}, false}, {1, 1, -1, {0, 1}, true}, {1, 1, -1, {0, 1}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own part, because the steps build on the list left by the step
        // before.
        PartWithHits fresh;
        for (const Step& s : c.steps) {
            Element* returned = fresh.part->AddHit(fresh.hit(s.hit), s.isLast);
            EXPECT_EQ(returned, s.returned < 0 ? nullptr : fresh.hit(s.returned));
            std::vector<Element*> expected;
            for (int i : s.list)
                expected.push_back(fresh.hit(i));
            EXPECT_EQ(fresh.part->GetHits(), expected);
            EXPECT_EQ(fresh.part->HasLast(), s.hasLast);
        }
    }
}

TEST_F(LastHitCoreParts, ATwentiethHitIsRefusedUnlessOnlyTheLastHitModeIsOn) {
    struct Case {
        const char* name;
        unsigned mode;
        bool refused;
    } cases[] = {{"corner-hit mode", kModeCornerHit, true},
                 {"no mode", 0, true},
                 {"last-hit mode and a zoom window pending", kModeLastHit | kModeZoomWindow, false},
                 {"last-hit mode alone", kModeLastHit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartWithHits fresh;
        sink.clear();
        // The view and the sink outlive a case, so both are reset. The 19 corner hits are then
        // added with no mode on, and the mode under test applies to the twentieth hit alone.
        view.modeBits = 0;
        for (int i = 0; i < kMaxCornerHits; ++i)
            fresh.part->AddHit(fresh.hit(i), 0);
        ASSERT_EQ(fresh.part->GetHitCount(), 19);
        view.modeBits = c.mode;
        // AddHit returns null both for a refused hit and for an accepted one that replaces no
        // earlier last hit. Only the count and the message below tell the two apart.
        EXPECT_EQ(fresh.part->AddHit(fresh.hit(19), 1), nullptr);
        EXPECT_EQ(fresh.part->GetHitCount(), c.refused ? 19 : 20);
        EXPECT_EQ(sink.texts(),
                  c.refused
                      ? std::vector<std::string>{"You cannot assign more than 19 corner hits! "}
                      : std::vector<std::string>{});
    }
}

TEST_F(LastHitCoreParts, AHitOffThePartIsIgnoredAndFindsNoPart) {
    program.lines.push_back("X50.Y50.");
    program.Punch(PunchRecordSpec(21, 101, 50, 50).Tool(5));
    Element* off = program.HitElement(21, 0);
    EXPECT_EQ(part->ContainsHit(off), 0);
    EXPECT_EQ(part->AddHit(off, 1), nullptr);
    EXPECT_EQ(part->GetHitCount(), 0);
    EXPECT_EQ(program.parts.FindPart(off), nullptr);
    EXPECT_EQ(program.parts.FindPart(hit(3)), part);
}

TEST_F(LastHitCoreParts, ContainsHitTestsWithItsOwnEpsilonAndPutsTheProgramsBack) {
    // The program's epsilon is set far below the 0.00005 gap. The hit can then count only if
    // ContainsHit works with a larger one of its own, and the last check shows that 1e-6 is in
    // force again afterwards.
    geometry.Settings().SetEpsilon(1e-6);
    // A hit whose first vertex lies 0.00005 outside the part's edge counts with 0.0001.
    program.lines.push_back("X10.Y5.");
    program.Punch(PunchRecordSpec(21, 101, 10.10005, 5).Tool(5));
    EXPECT_EQ(part->ContainsHit(program.HitElement(21, 0)), 1);
    EXPECT_DOUBLE_EQ(geometry.Settings().GetEpsilon(), 1e-6);
}

TEST_F(LastHitCoreParts, RemovingAHitRedrawsItAndTheLastHitLeavesTheFlag) {
    part->AddHit(hit(0), 0);
    part->AddHit(hit(1), 1);
    part->RemoveHit(hit(1), &view);
    EXPECT_FALSE(part->HasLast());
    EXPECT_EQ(part->GetHits(), hitsOf({0}));
    // Exactly one redraw is expected, for the box of the removed hit, so that its place on the
    // canvas is refreshed.
    ASSERT_EQ(view.redrawn.size(), 1u);
    EXPECT_EQ(view.redrawn[0].GetMin(), hit(1)->GetBoundingBox()->GetMin());
    part->RemoveHit(hit(7), &view); // not listed: only redrawn
    EXPECT_EQ(part->GetHits(), hitsOf({0}));
}

TEST_F(LastHitCoreParts, TheListAnswersByIndexTotalAndContainingPart) {
    Part& second = program.AddPart(20, 0, 30, 10);
    part->AddHit(hit(0), 0);
    part->AddHit(hit(1), 1);
    EXPECT_EQ(program.parts.GetCount(), 2);
    EXPECT_EQ(program.parts.GetAt(0), part);
    EXPECT_EQ(program.parts.GetAt(1), &second);
    EXPECT_EQ(program.parts.GetAt(2), nullptr);
    EXPECT_EQ(program.parts.GetAt(-1), nullptr);
    // The total runs over the parts: two hits on the first and none on the second.
    EXPECT_EQ(program.parts.GetHitTotal(), 2);
    program.parts.RemoveAll();
    EXPECT_EQ(program.parts.GetCount(), 0);
    EXPECT_EQ(program.parts.GetHitTotal(), 0);
}

TEST_F(LastHitCoreParts,
       TheLastEntryIsDrawnWithTheLastHitPenOutsideTheModesOrOnceTheMasksWereComputed) {
    part->AddHit(hit(0), 0);
    part->AddHit(hit(1), 1);
    // Pens in the order they are set. With no mode on, the first hit takes the hit pen and the
    // final entry the last-hit pen. In corner-hit mode one hit pen serves both entries. In each
    // case the driver's pen is set again at the end.
    const std::string hitPen = "pen #007de1 1 solid", lastPen = "pen #ff0000 1 solid",
                      driverPen = "pen #00ffff 1 solid";
    struct Case {
        const char* name;
        unsigned mode;
        bool masks;
        std::vector<std::string> pens;
    } cases[] = {{"no mode", 0, false, {hitPen, lastPen, driverPen}},
                 {"corner-hit mode", kModeCornerHit, false, {hitPen, driverPen}},
                 {"masks computed", kModeLastHit, true, {hitPen, lastPen, driverPen}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.modeBits = c.mode;
        CurrentSuctionCupState().masksComputed = c.masks;
        draw::Recorder recorder;
        DoubleDC dc(DriverBuild::LastHit);
        dc.SetDC(&recorder);
        dc.SetWindow(100, 100, 0, 0, 10, 10, 0);
        // Cleared after the setup, so that calls made by SetDC or SetWindow do not count as
        // drawing.
        recorder.clear();
        part->DrawHits(&dc, &view);
        std::vector<std::string> pens;
        for (const std::string& call : recorder.calls())
            if (call.rfind("pen ", 0) == 0)
                pens.push_back(call);
        EXPECT_EQ(pens, c.pens);
    }
}

// ---- cups on a part ----

// A part (0, 0)-(20, 10) with holes: a square (14, 4)-(16, 6), a thin slot ending in the middle
// of the cups placed over it, and a thin slot crossing a cup from edge to edge.
class LastHitCoreCupsOnAPart : public LastHitTest {
  protected:
    // The first outline is the part's outer edge and the second is the square hole. The fixture
    // keeps the pointer to the list so that a test can add more holes after the part is built.
    LastHitCoreCupsOnAPart() {
        contours = new ElementList();
        contours->AddTail(rectangle(0, 0, 20, 10));
        contours->AddTail(rectangle(14, 4, 16, 6));
        part = std::make_unique<Part>(contours, rectangle(0, 0, 20, 10));
    }
    static Boundary* rectangle(double x0, double y0, double x1, double y1) {
        return fixtures::RectangleOutline(x0, y0, x1, y1);
    }
    // Every cup starts deselected, so a selection seen later comes from PlaceCups. The box is
    // computed last because it depends on the centre and the radius.
    void setCup(int i, double x, double y, double r) {
        cups[i].SetCentre(x, y);
        cups[i].SetRadius(r);
        cups[i].SetSelect(false);
        cups[i].CalcBoundingBox();
    }
    // An x within 0.3 of the cup's centre that lies 0.02 from every vertex of its polygon.
    double gapBetweenVertices(const Circle& cup) const {
        // The slot placed at the returned x is 0.01 wide, 0.005 to each side. With every vertex at
        // least 0.02 away, none falls inside the slot, so the slot cuts the cup's edges between
        // vertices and a test of vertices alone would miss it.
        G_Polygon polygon;
        cup.ToPolygon(polygon, 0.001);
        polygon.ConvertArcs(0.001);
        for (double x = cup.GetCentre()->GetX() - 0.3; x < cup.GetCentre()->GetX() + 0.3;
             x += 0.001) {
            bool clear = true;
            for (const auto& s : polygon.GetSegments())
                if (std::fabs(s->GetX() - x) < 0.02)
                    clear = false;
            if (clear)
                return x;
        }
        // The centre is returned only to let the test run on; the failure is already recorded.
        ADD_FAILURE() << "no gap between the cup's vertices";
        return cup.GetCentre()->GetX();
    }

    ElementList* contours = nullptr;
    std::unique_ptr<Part> part;
    std::array<Circle, 8> cups;
};

TEST_F(LastHitCoreCupsOnAPart, ACupRestsWhollyOnThePartAndOnNoHole) {
    setCup(0, 5, 5, 1);     // on the part
    setCup(1, 0.5, 5, 1);   // half off the part
    setCup(2, 15, 5, 1.5);  // over the square hole
    setCup(3, 15, 8.05, 1); // beside the hole, 0.05 clear of it
    setCup(4, 5, 8.5, 1);   // over a thin slot that ends under it (added below)
    setCup(5, 9, 5, 1);     // crossed by a thin slot from edge to edge (added below)
    setCup(6, 50, 50, 1);   // far off
    setCup(7, 15, 7, 1);    // grazing the hole's top edge
    // Cup 4 spans y = 7.5 to 9.5. This slot starts at its centre height of 8.5 and leaves through
    // its top at 9.6, so it crosses the cup's outline once.
    contours->AddTail(rectangle(4.99, 8.5, 5.01, 9.6));
    const double x = gapBetweenVertices(cups[5]);
    // Cup 5 spans y = 4 to 6, so a slot from 3.5 to 6.5 sticks out at both ends and has no corner
    // inside the cup.
    contours->AddTail(rectangle(x - 0.005, 3.5, x + 0.005, 6.5));
    // The two slots joined the list after the part was built, so the boxes are brought up to date
    // before PlaceCups runs.
    for (const auto& e : contours->GetElements())
        e->CalcBoundingBox();
    // With no groups given, each cup is judged by itself.
    part->PlaceCups(cups.data(), 8, {});
    std::vector<bool> selected;
    for (const Circle& c : cups)
        selected.push_back(c.GetSelect());
    EXPECT_EQ(selected, (std::vector<bool>{true, false, false, true, false, false, false, false}));
}

TEST_F(LastHitCoreCupsOnAPart, AGroupWithOneMemberOffThePartIsDeselectedWhole) {
    setCup(0, 5, 5, 1);
    setCup(1, 25, 5, 1); // off the part
    setCup(2, 8, 5, 1);
    setCup(3, 11, 5, 1);
    setCup(4, 2, 2, 1);
    CupGroup pair;
    pair.count = 2;
    // Group members are numbered from 1, so this pair means cups[0] and cups[1]. cups[1] at x = 25
    // is off the part, which also deselects cups[0] although it rests well. The other group is
    // cups[2] to cups[4], all on the part, and stays selected.
    pair.cups = {1, 2};
    CupGroup three;
    three.count = 3;
    three.cups = {3, 4, 5};
    part->PlaceCups(cups.data(), 5, {pair, three});
    std::vector<bool> selected;
    for (int i = 0; i < 5; ++i)
        selected.push_back(cups[static_cast<size_t>(i)].GetSelect());
    EXPECT_EQ(selected, (std::vector<bool>{false, false, true, true, true}));
}

// ---- punch records ----

TEST_F(LastHitCoreParts, PunchRecordsFindTheirHitPointsCountTheirMarksAndMeasureTheirPitch) {
    // A program of its own, apart from the fixture's, with one record of three hits and one of a
    // single hit.
    LastHitProgram p;
    p.SetProgram("G66I3.J0P1.T5\nX1.Y1.T5\n");
    PunchGeo& run =
        p.Punch(PunchRecordSpec(0, 66, 0, 0).Tool(5).Hits({{0.5, 0}, {1.25, 0}, {2, 0}}));
    PunchGeo& single = p.Punch(PunchRecordSpec(1, 101, 1, 1).Tool(5));
    Point found;
    // The element's place in the record selects the hit point: element 1 gives the second hit,
    // (1.25, 0). An element of another record is not found.
    ASSERT_TRUE(run.FindHitPoint(run.GetElement(1), found));
    EXPECT_EQ(found, Point(1.25, 0));
    EXPECT_FALSE(run.FindHitPoint(single.GetElement(0), found));
    EXPECT_EQ(run.CountMarked(), 0);
    run.GetElement(0)->SetSelect(true);
    run.GetElement(2)->SetLastMark(true);
    // A selected element and one with the last mark both count, hence 1 + 1 = 2.
    EXPECT_EQ(run.CountMarked(), 2);
    double pitch = 0;
    // A pitch needs two hits, so the single hit has none. In the run it is the distance between
    // neighbours, 1.25 - 0.5 = 0.75.
    EXPECT_FALSE(single.GetPitch(pitch));
    ASSERT_TRUE(run.GetPitch(pitch));
    EXPECT_DOUBLE_EQ(pitch, 0.75);
    // With the metric flag set, the same pitch is returned ten times as large, 7.5 for 0.75.
    CurrentApp().m_bMetric = 1;
    ASSERT_TRUE(run.GetPitch(pitch));
    EXPECT_DOUBLE_EQ(pitch, 7.5);
}

TEST_F(LastHitCoreParts, ASpecialToolsRecordDrawsItsPrimitivesThenItsOutlinesInTheDriversFirstPen) {
    LastHitProgram p;
    p.SetProgram("X1.Y1.T7\n");
    PunchGeo& record = p.Punch(PunchRecordSpec(0, 101, 1, 1).Tool(7));
    record.AddPrimitive(new drawPrim::Circ(1, 1, 0.5));
    draw::Recorder recorder;
    DoubleDC dc(DriverBuild::LastHit);
    dc.SetDC(&recorder);
    dc.SetWindow(100, 100, 0, 0, 2, 2, 0);
    recorder.clear();
    record.Draw(&dc);
    // This must stop the test when calls are lacking, since the checks below index into the list.
    // The arc of the primitive comes before any pen call, so it is drawn in the pen already set,
    // and the driver's pen closes the drawing.
    ASSERT_GE(recorder.calls().size(), 4u);
    EXPECT_EQ(recorder.calls()[0].rfind("arc ", 0), 0u);
    EXPECT_EQ(recorder.calls()[1], "pen #ff0000 1 solid");
    EXPECT_EQ(recorder.calls().back(), "pen #00ffff 1 solid");
}

} // namespace
