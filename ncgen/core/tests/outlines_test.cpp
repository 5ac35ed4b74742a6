// Rectangles (small, narrow along the length or the width, mode 'F' at a slant and along the
// axes, wide by controller family), arcs (two hits, nibbling, punching by family) and round holes
// (a centre hit, the roughing rings, the contour nibbled or punched, the angle step of
// auto-index tools).
#include "ncgen/core/tests/handlerfixture.h"

#include <functional>
#include <vector>

namespace {

using gentest::HandlerTest;
using gentest::Sequence;

// Holds no state of its own. A table row gives check() a title, an optional change to the GenJob,
// the request as numbered items in thousandths, and the expected blocks joined with '|'.
class OutlinesTest : public HandlerTest {};

// The cases go from a few hits, through one or two cuts, to mode F and wide rectangles. In the
// two-cut case the second cut starts at the far corner (200, 107) and runs back at 180 degrees, so
// the tool need not return to X100 first.
TEST_F(OutlinesTest, Rectangles) {
    // Shared by the first two cases, which describe one area, X 50 to 100 and Y 100 to 120. Length
    // -50 at 0 degrees with width 20 and length 50 at 180 degrees with width -20 must end in the
    // same cut.
    const char* const wide = "G72X100.Y100.|G66I50.J180.P-10.Q-10.K20.T1";
    // The family 200 case shows how passes are spaced: width 20 less the tool's 5 leaves 15, split
    // into four steps of 3.75, so the passes lie at Y 100, 103.75, 107.5, 111.25 and 115. With
    // item 39 at 2 the start moves from X100 to X98 and the length grows from 96 to 96 + 2 * 2 =
    // 100.
    check({
        {"a negative length turns the rectangle round its corner",
         {},
         "pattern=4: 1=100000 2=100000 5=-50000 6=20000 11=0 37=1",
         wide},
        {"the same rectangle described the other way",
         {},
         "pattern=4: 1=100000 2=100000 5=50000 6=-20000 11=180000 37=1",
         wide},
        {"small: the hits of a square tool that the rectangle holds",
         {},
         "pattern=4: 1=100000 2=100000 5=12000 6=8000 11=0 37=2",
         "X105.Y105.T2|X107."},
        {"small: four hits, the third with the angle in whole degrees",
         {},
         "pattern=4: 1=100000 2=100000 5=14000 6=14000 11=500 37=6",
         "X104.96Y105.04T6C.5|X108.96Y105.08C.5|X108.92Y109.08C0|X104.92Y109.04C.5"},
        {"narrow along the length: one cut",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=4000 11=0 37=3",
         "G72X100.Y100.|G66I100.J0P20.Q5.T3"},
        {"narrow along the length: the far side back from the far corner",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=7000 11=0 37=3",
         "G72X100.Y100.|G66I100.J0P20.Q5.T3|G72X200.Y107.|G66I100.J180.P20.Q5."},
        {"narrow along the width: the cut turns by 90 degrees",
         {},
         "pattern=4: 1=100000 2=100000 5=10000 6=100000 11=0 37=3",
         "G72X100.Y100.|G66I100.J90.P-5.Q-20.T3"},
        {"item 39 extends the length and becomes the cuts' D word",
         {},
         "pattern=4: 1=100000 2=100000 5=96000 6=4000 11=0 37=3 39=2000",
         "G72X98.Y100.|G66I100.J0P20.Q5.D2.T3"},
        {"an extension of half the length leaves one point",
         {},
         "pattern=4: 1=100000 2=100000 5=10000 6=4000 11=0 37=1 39=5000",
         "X110.Y105.T1"},
        {"mode F along the axes: one G67 from the corner with the largest coordinates",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=50000 11=0 35=70 37=2",
         "G72X200.Y150.|G67I-100.J-50.P10.Q10.T2"},
        {"mode F at 90 degrees",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=50000 11=90000 35=70 37=2",
         "G72X100.Y200.|G67I-50.J-100.P10.Q10.T2"},
        {"mode F on an auto-index rectangle tool at 90 degrees: sizes exchanged, tool turned",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=50000 11=90000 35=70 37=5",
         "G72X100.Y200.|G67I-50.J-100.P30.Q5.T5C90."},
        {"wide, family 6: one G66 with the width",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=50000 11=0 37=3",
         "G72X100.Y100.|G66I100.J0P20.Q5.K50.T3"},
        {"wide, family 200: the first side, then passes back and forth",
         [](GenJob& j) { j.family = 200; },
         "pattern=4: 1=100000 2=100000 5=100000 6=20000 11=0 37=3",
         "G72X10000Y10000|G66I10000J0P2000Q500T3|G72X20000Y10375|G66I10000J18000P-2000Q-500|"
         "G72X10000Y10750|G66I10000J0P2000Q500|G72X20000Y11125|G66I10000J18000P-2000Q-500|"
         "G72X10000Y11500|G66I10000J0P2000Q500"},
    });
}

TEST_F(OutlinesTest, ModeFAtASlantCutsFourSides) {
    // A 100 x 50 rectangle at 30 degrees with the square tool of 10: m = 5 + 1.6.
    check({
        {"four sides",
         {},
         "pattern=4: 1=100000 2=100000 5=100000 6=50000 11=30000 35=70 37=2",
         "G72X161.6Y193.3|G66I100.J210.P10.Q10.T2|G72X78.3Y137.59|G66I36.8J300.P10.Q10.|"
         "G72X100.Y100.|G66I100.J30.P10.Q10.|G72X183.3Y155.72|G66I36.8J120.P10.Q10."},
    });
}

// Pitch, limit, family and tool decide between nibbling (G68), punching (G78) and holes along the
// arc (G29). Cases that share the geometry differ in one or two of these, so a changed block
// points at the rule behind it.
TEST_F(OutlinesTest, Arcs) {
    // A quarter circle of radius 50 about (100, 100), from 0 to 90 degrees. The rows append the
    // tool and any further items to it.
    const std::string arc = "pattern=13: 1=100000 2=100000 9=50000 12=0 14=90000";
    // In the first case the sweep is 0.005 degrees on a radius of 500, an arc of about 0.04, hence
    // the second hit at Y100.04 with X unchanged.
    check({
        {"a sweep below 0.01 degrees: two hits",
         {},
         "pattern=13: 1=100000 2=100000 9=500000 12=0 14=5 37=1",
         "X600.Y100.T1|Y100.04"},
        {"nibbling on the arc", {}, arc + " 37=1", "G72X100.Y100.|G68I50.J0K90.P0Q2.5T1"},
        {"nibbling inside the arc",
         {},
         arc + " 8=73 37=1",
         "G72X100.Y100.|G68I50.J0K90.P-10.Q2.5T1"},
        {"a pitch above the nibbling limit: punching with the sheet as D",
         [](GenJob& j) { j.maxPitch = 2.0f; }, arc + " 37=1",
         "G72X100.Y100.|G78I50.J0K90.P0Q2.5D1.6T1"},
        {"punching with a pitch below the sheet: D just below the pitch",
         [](GenJob& j) { j.maxPitch = 1.0f; }, arc + " 19=1200 37=1",
         "G72X100.Y100.|G78I50.J0K90.P0Q1.2D1.2T1"},
        {"family 3000: holes along the arc and the last hit",
         [](GenJob& j) {
             // The limit has to lie below the pitch of 2.5, as in the G78 cases above; otherwise
             // the arc would be nibbled and the family's way of punching would not show.
             j.maxPitch = 2.0f;
             // An arc of 78.54 holds 31 pitches of 2.5, and 90 / 31 = 2.90 degrees gives P290. As
             // 31 * 2.90 falls short of 90, the end point (100, 150) follows as a hit of its own.
             j.family = 3000;
         },
         arc + " 37=1", "G72X10000Y10000|G29I5000J0P290K31T1|X10000Y15000"},
        {"an auto-index tool with item 15 beyond the angle step is punched",
         [](GenJob& j) { j.maxAngleStep = 2.0f; }, arc + " 15=0 37=7",
         "G72X100.Y100.|G78I50.J0K90.P0Q5.D1.6T7"},
        // Cut to just below the arc (Q1.57) the controller would nibble the arc in two steps.
        {"a pitch longer than the arc stays: the arc in one step",
         {},
         "pattern=13: 1=100000 2=100000 9=1000 12=0 14=90000 37=1",
         "G72X100.Y100.|G68I1.J0K90.P0Q2.5T1"},
    });
}

// Roughing comes first, as a centre hit or as G26 rings from the inside out, and the contour last.
// With item 8 at 79 the contour runs at P10, and a ring of six at radius 4.5 replaces the centre
// hit of the same hole.
TEST_F(OutlinesTest, RoundHoles) {
    // The last case leaves out item 10, and the contour comes out with radius 0 (I0) instead of
    // being dropped.
    check({
        {"a hole of 60 with a tool of 10: four rings, then the contour",
         {},
         "pattern=30: 1=100000 2=100000 10=60000 37=1",
         "G72X100.Y100.|G26I4.5J0K6T1|G26I11.J0K8|G26I16.5J0K16|G26I23.85J0K24|"
         "G68I30.J0K360.P0Q2.5"},
        {"a hole the tool nearly fills: a centre hit, the contour from 45 degrees",
         {},
         "pattern=30: 1=100000 2=100000 10=12000 37=1",
         "X100.Y100.T1|G72X100.Y100.|G68I6.J45.K360.P0Q2.5"},
        {"outside the outline",
         {},
         "pattern=30: 1=100000 2=100000 10=12000 8=79 37=1",
         "G72X100.Y100.|G26I4.5J0K6T1|G68I6.J0K360.P10.Q2.5"},
        {"family 6 punches the contour when the pitch is above the limit",
         [](GenJob& j) { j.maxPitch = 2.0f; }, "pattern=30: 1=100000 2=100000 10=12000 37=1",
         "X100.Y100.T1|G72X100.Y100.|G78I6.J45.K360.P0Q2.5D1.6"},
        {"family 3000 punches it as holes along a circle",
         [](GenJob& j) {
             // Below the pitch of 2.5 again, so that the contour is punched and not nibbled.
             j.maxPitch = 2.0f;
             // The rings stay G26 with the same radii, now in hundredths (450 for 4.5), and the
             // contour alone becomes G29. Its length of 188.5 at a pitch of 2.5 needs 76 holes,
             // and 360 / 76 = 4.74 degrees gives P474.
             j.family = 3000;
         },
         "pattern=30: 1=100000 2=100000 10=60000 37=1",
         "G72X10000Y10000|G26I450J0K6T1|G26I1100J0K8|G26I1650J0K16|G26I2385J0K24|"
         "G29I3000J0P474K76"},
        {"an auto-index tool steps by whole divisions of the circle",
         [](GenJob& j) { j.maxAngleStep = 9.0f; }, "pattern=30: 1=100000 2=100000 10=60000 37=7",
         "G72X100.Y100.|G26I9.J0K6T7|G26I22.J0K8|G78I30.J0K360.P0Q5.D1.6"},
        {"an auto-index tool without a radius keeps the machine's angle step",
         {},
         "pattern=30: 1=100000 2=100000 37=7",
         "X100.Y100.T7|G72X100.Y100.|G68I0J45.K360.P0Q5."},
    });
}

} // namespace
