// The suction-cup model: limits and start position from the parameter file in either unit, the
// bar's tool offset, placement, moves, the masks, the arm hit test, cup toggles with their groups,
// saved and initial states, a missing file and groups that name no cup.
#include "lastpunch/model/suctioncup.h"

#include "lastpunch/tests/lasthittest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/fixtures/lasthitprograms.h"
#include "testsupport/installation.h"

#include <fstream>

namespace {

using fixtures::KzpCell;
using fixtures::kzpCell;
using lasthittest::LastHitTest;

constexpr double kMm = 1 / 25.4;

class LastHitCoreCups : public LastHitTest {
  protected:
    // Writes the cell's file and names it on the command line with the device type.
    void useCell(const KzpCell& cell, int deviceType = 5) {
        const std::string host = folder.path() + "/M1.KZP";
        std::ofstream(host, std::ios::binary) << kzpCell(cell).text();
        CurrentProcessState().argText[2] = winpath::fromHost(host).value();
        CurrentProcessState().deviceType = deviceType;
    }
    // A part (-100, -100)-(100, 100), in the unit of the model.
    Part& bigPart() { return program.AddPart(-100, -100, 100, 100); }

    testsupport::TempFolder folder;
    fixtures::LastHitProgram program;
};

TEST_F(LastHitCoreCups, LimitsAndStartPositionComeFromTheFileInInchOrCentimetres) {
    struct Case {
        const char* name;
        short unit;
        double xWait;
        double xMax, yMin;
    } cases[] = {{"inch", 0, 1000, 39.33021, 3 * kMm + 0.0005 + kMm},
                 {"metric", 1, 1000, 99.89873, 0.3 + 0.1},
                 {"X_Wait 0, inch", 0, 0, 699 * kMm, 3 * kMm + 0.0005 + kMm},
                 {"X_Wait 0, metric", 1, 0, 69.9, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KzpCell cell;
        cell.X_Wait = c.xWait;
        useCell(cell);
        SuctionCup cups(c.unit);
        const SuctionCupState& st = CurrentSuctionCupState();
        EXPECT_NEAR(st.xMax, c.xMax, 5e-6);
        EXPECT_NEAR(st.yMin, c.yMin, 1e-9);
        const double margin = c.unit == 1 ? 0.1 : kMm;
        const ProcessState& ps = CurrentProcessState();
        EXPECT_DOUBLE_EQ(ps.armX, st.xMin);
        EXPECT_NEAR(ps.armYA, st.yMin + 40 * (c.unit == 1 ? 0.1 : kMm), 1e-12);
        EXPECT_NEAR(ps.armYB - ps.armYA, st.minOpening, 1e-12);
        EXPECT_NEAR(st.yMax, c.unit == 1 ? 122.9 - margin : 1229 * kMm - 0.0005 - margin, 1e-9);
    }
    KzpCell cell;
    cell.Ymin = 100;
    useCell(cell);
    SuctionCup metric(1);
    EXPECT_NEAR(CurrentSuctionCupState().yMin, 10.1, 1e-12);
}

TEST_F(LastHitCoreCups, TheBarOfDeviceType0LiesByTheToolOfTheLastHit) {
    CurrentProcessState().deviceType = 0;
    Part& part = bigPart();
    struct Case {
        int tool;
        double offsetMm;
    } cases[] = {{199, -40}, {200, 0}, {299, 0}, {300, 40}, {499, 40}, {500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        SuctionCup cups(0);
        const Point hit(10, 20);
        cups.PlaceAt(hit, &view, &part, c.tool);
        const Circle& first = cups.GetCups(0)[0];
        EXPECT_NEAR(first.GetCentre()->GetX(), 10 + 50 * kMm, 1e-9);
        EXPECT_NEAR(first.GetCentre()->GetY(), 20 + (-165 + c.offsetMm) * kMm, 1e-9);
        EXPECT_NEAR(cups.GetReferenceCorner().GetY(), 20 + c.offsetMm * kMm, 1e-9);
        EXPECT_TRUE(first.GetSelect());
    }
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(LastHitCoreCups, PlacingTwiceAtOneHitChangesNothing) {
    useCell(KzpCell{});
    Part& part = bigPart();
    SuctionCup cups(0);
    cups.PlaceAt(Point(5, 5), &view, &part, 250);
    const Point centre = *cups.GetCups(1)[0].GetCentre();
    const BoundingBox box = cups.GetModelBox();
    const auto outline = CurrentSuctionCupState().outlineA;
    cups.PlaceAt(Point(5, 5), &view, &part, 250);
    EXPECT_EQ(*cups.GetCups(1)[0].GetCentre(), centre);
    EXPECT_EQ(cups.GetModelBox().GetMin(), box.GetMin());
    EXPECT_EQ(CurrentSuctionCupState().outlineA, outline);
    EXPECT_NEAR(centre.GetX(), 5 + CurrentProcessState().armX + 50 * kMm, 1e-9);
    EXPECT_NEAR(centre.GetY(), 5 + CurrentProcessState().armYA + 20 * kMm, 1e-9);
}

TEST_F(LastHitCoreCups, TwentyCupsOnThePartGiveTheFirstSixteenBits) {
    KzpCell cell;
    cell.cups.clear();
    for (int i = 0; i < 20; ++i)
        cell.cups.push_back({10.0 * i, 20, 8});
    cell.groups.clear();
    useCell(cell);
    Part& part = bigPart();
    SuctionCup cups(0);
    cups.PlaceAt(Point(1, 1), &view, &part, 250);
    cups.MoveArms(0.1, 0, 0);
    EXPECT_EQ(CurrentSuctionCupState().maskA, 0xFFFFul);
    EXPECT_EQ(CurrentSuctionCupState().maskB, 0xFFFFul);
    unsigned long a = 1, b = 1;
    cups.GetCupMasks(a, b);
    EXPECT_EQ(a, 0xFFFFul);
    EXPECT_TRUE(CurrentProcessState().armPlaced);
    EXPECT_TRUE(SuctionCupMasksComputed());
}

TEST_F(LastHitCoreCups, MovesSelectOnlyTheCupsOnThePartAndKeepAGroupWhole) {
    useCell(KzpCell{}); // cups at 50 ... 450 mm along the arm, cups 1 and 2 a group
    // A part that ends between cups 2 and 3 of arm A once the arm is placed at (0, 0).
    Part& part = program.AddPart(-10, -10, 0, 10);
    SuctionCup cups(0);
    cups.PlaceAt(Point(-1e-9, 0), &view, &part, 250);
    const double armX = CurrentProcessState().armX;
    // Move the arm so that cup 1 lies on the part and cup 2 does not.
    const double dx = -armX - 90 * kMm;
    cups.MoveArms(dx, 0, 0);
    unsigned long a = 0, b = 0;
    cups.GetCupMasks(a, b);
    EXPECT_EQ(a, 0ul); // cup 1 is on the part, its group partner not
    cups.MoveArms(-100 * kMm, 0, 0);
    cups.GetCupMasks(a, b);
    EXPECT_EQ(a & 0x3, 0x3ul);
    EXPECT_FALSE(view.redrawn.empty());
}

TEST_F(LastHitCoreCups, TheArmsAreHitInsideTheirOutlinesNotOnTheEdges) {
    useCell(KzpCell{});
    SuctionCup cups(0);
    const auto& st = CurrentSuctionCupState();
    const Point a0 = st.outlineA[0], a2 = st.outlineA[2], b0 = st.outlineB[0];
    EXPECT_EQ(cups.HitArm(a0.GetX() + 0.1, a0.GetY() + 0.1), 1);
    EXPECT_EQ(cups.HitArm(a0.GetX(), a0.GetY() + 0.1), 0);       // on the left edge
    EXPECT_EQ(cups.HitArm(a2.GetX() - 0.1, a2.GetY() - 0.1), 1); // the head
    EXPECT_EQ(cups.HitArm(b0.GetX() + 0.1, b0.GetY() + 0.1), 2);
    EXPECT_EQ(cups.HitArm(a0.GetX() - 1, a0.GetY()), 0);
}

TEST_F(LastHitCoreCups, ToggleSwitchesTheCupUnderThePointWithItsGroup) {
    useCell(KzpCell{}); // group: cups 1 and 2
    SuctionCup cups(0);
    const Circle* armA = cups.GetCups(1);
    int index = -1;
    EXPECT_EQ(cups.ToggleCupAt(armA[0].GetCentre()->GetX(), armA[0].GetCentre()->GetY(), index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(armA[0].GetSelect());
    EXPECT_TRUE(armA[1].GetSelect());
    EXPECT_FALSE(armA[2].GetSelect());
    EXPECT_EQ(cups.ToggleCupAt(armA[2].GetCentre()->GetX(), armA[2].GetCentre()->GetY(), index), 1);
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(armA[2].GetSelect());
    EXPECT_EQ(cups.ToggleCupAt(armA[1].GetCentre()->GetX(), armA[1].GetCentre()->GetY(), index), 1);
    EXPECT_FALSE(armA[0].GetSelect());
    EXPECT_FALSE(armA[1].GetSelect());
    // On the arm but between cups: nothing.
    const Point a0 = CurrentSuctionCupState().outlineA[0];
    EXPECT_EQ(cups.ToggleCupAt(a0.GetX() + 0.05, a0.GetY() + 0.05, index), 0);
    EXPECT_EQ(index, 0);
}

TEST_F(LastHitCoreCups, SavedAndInitialStatesComeBack) {
    useCell(KzpCell{});
    Part& part = bigPart();
    SuctionCup cups(0);
    const Point start = *cups.GetCups(2)[0].GetCentre();
    const double startYB = CurrentProcessState().armYB;
    cups.PlaceAt(Point(3, 3), &view, &part, 250);
    cups.SaveState();
    const Point saved = *cups.GetCups(2)[0].GetCentre();
    cups.MoveFromSaved(0.5, 0, 1);
    EXPECT_NEAR(cups.GetCups(2)[0].GetCentre()->GetY(), saved.GetY() + 1, 1e-12);
    cups.MoveFromSaved(0.5, 0, 2); // from the saved place, not from the last one
    EXPECT_NEAR(cups.GetCups(2)[0].GetCentre()->GetY(), saved.GetY() + 2, 1e-12);
    CurrentProcessState().armYB = 99;
    cups.ResetToInitial();
    EXPECT_EQ(*cups.GetCups(2)[0].GetCentre(), start);
    EXPECT_DOUBLE_EQ(CurrentProcessState().armYB, startYB);
    EXPECT_EQ(cups.GetReferenceCorner(), Point(0, 0));
}

// A missing file and a damaged one (here cut after its "Xhome:" key) give nothing: the model
// has no arm cups and keeps the limits it had; each message names the file.
TEST_F(LastHitCoreCups, WithoutTheFileTheModelHasNoArmCupsAndKeepsTheLimits) {
    useCell(KzpCell{});
    { SuctionCup first(0); }
    const double xMin = CurrentSuctionCupState().xMin;
    const std::string cell = fixtures::kzpCell().text();
    std::ofstream(folder.path() + "/CUT.KZP", std::ios::binary)
        << cell.substr(0, cell.find("Xhome:") + 8);
    const struct {
        const char* file;
        const char* message;
        const char* where; // the damaged file's line
    } cases[] = {{"NONE.KZP", "File Not Found. (KZP) \n", ""},
                 {"CUT.KZP", "File Read Error. (KZP) \n",
                  "\nLine 22: the file ends before the values of \"Xhome:\": it is cut short."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sink.clear();
        CurrentProcessState().argText[2] = winpath::fromHost(folder.path() + "/" + c.file).value();
        SuctionCup cups(0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                    c.message + CurrentProcessState().argText[2] + " " + c.where});
        EXPECT_EQ(CurrentSuctionCupState().cupCount, 0);
        EXPECT_DOUBLE_EQ(CurrentSuctionCupState().xMin, xMin);
        EXPECT_EQ(cups.ToggleCupAt(0, 0, *std::make_unique<int>()), 0);
    }
    // Never read one: X max 700 mm less nothing.
    ResetSuctionCupState();
    sink.clear();
    SuctionCup fresh(1);
    EXPECT_DOUBLE_EQ(CurrentSuctionCupState().xMax, 70.0);
    EXPECT_EQ(sink.texts().size(), 1u);
}

TEST_F(LastHitCoreCups, AGroupNamingACupPastTheTableIsDroppedWithALineInTheRunLog) {
    KzpCell cell;
    cell.groups = {{1, 9, 0}, {3, 4, 0}};
    useCell(cell);
    Part& part = bigPart();
    testing::internal::CaptureStderr();
    SuctionCup cups(0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("SuctionCupGroup: group 1 names cup 9 of 6 cups; the group is not used"),
              std::string::npos)
        << log;
    ASSERT_EQ(CurrentSuctionCupState().groups.size(), 1u);
    EXPECT_EQ(CurrentSuctionCupState().groups[0].cups[0], 3);
    cups.PlaceAt(Point(1, 1), &view, &part, 250);
    int index = 0;
    const Circle& first = cups.GetCups(1)[0];
    cups.ToggleCupAt(first.GetCentre()->GetX(), first.GetCentre()->GetY(), index);
    EXPECT_FALSE(cups.GetCups(1)[0].GetSelect());
    EXPECT_TRUE(cups.GetCups(1)[1].GetSelect()); // no longer its partner
}

TEST_F(LastHitCoreCups, DeviceType7PlacesAtTheLastCutAndLowersTheArmsOnceAProcess) {
    KzpCell cell;
    cell.cups2 = cell.cups;
    cell.armShape = {{0, 0}, {600, 0}, {600, 100}, {0, 100}};
    useCell(cell, 7);
    Part& part = bigPart();
    CurrentApp().m_bMetric = 1;
    CurrentProcessState().lastProgramPoint = Point(100, 50); // millimetres
    SuctionCup cups(1);
    const ProcessState& ps = CurrentProcessState();
    const double ya = ps.armYA, yb = ps.armYB;
    const double h = yb - ya + CurrentSuctionCupState().initialYA;
    cups.PlaceAt(Point(3, 3), &view, &part, 250);
    EXPECT_EQ(cups.GetReferenceCorner(), Point(10, 5)); // the last cut, in centimetres
    EXPECT_NEAR(ps.armYA, ya - h, 1e-12);
    EXPECT_NEAR(ps.armYB, yb - h, 1e-12);
    const auto& st = CurrentSuctionCupState();
    EXPECT_EQ(st.outlineA[4], st.outlineA[0]);
    // A later model of the process is not lowered again.
    SuctionCup again(1);
    const double ya2 = ps.armYA;
    again.PlaceAt(Point(4, 4), &view, &part, 250);
    EXPECT_DOUBLE_EQ(ps.armYA, ya2);
    // Arm A answers inside the rectangle of its first and third points only.
    const Point a0 = st.outlineA[0], a2 = st.outlineA[2];
    EXPECT_EQ(again.HitArm((a0.GetX() + a2.GetX()) / 2, (a0.GetY() + a2.GetY()) / 2), 1);
}

} // namespace
