// Single hits (M-coded tools, the tool call alone, the feed of unloader mode 2, dwell) and the
// hole patterns: bolt circles with their angle modes, holes along a line and an arc, grids
// straight, turned by a right angle and turned at a slant.
#include "ncgen/core/tests/handlerfixture.h"

#include <functional>
#include <vector>

namespace {

using gentest::HandlerTest;
using gentest::Sequence;

// Sends pattern lines for punched holes to the generator and compares the blocks written with an
// expected string, in which a bar separates the blocks. A case may change the job first and can
// hold several lines, so that a later line shows which words drop out because the job already
// holds that station, position or angle. Lengths and angles count thousandths: 1=10000 comes out
// as X10. and 12=30000 as J30.
class HolesTest : public HandlerTest {};

// Station 805 gives M5 and 812 gives M12, the number less 800, in a block before the hit. The
// second 805 writes just X20., while the change to station 1 writes M110 first and repeats Y10.
// although Y has not moved.
TEST_F(HolesTest, SingleHits) {
    // Item 103=196608 is 3 times 65536 and gives F3; 101=33554432 is bit 25 alone, which writes
    // M80 ahead of the dwell. The angle 270000 comes out as C90., 180 degrees less.
    check({
        {"a hit, then the tool call alone, although the station is current",
         {},
         {"pattern=2: 1=10000 2=20000 37=1", "pattern=2: 37=1"},
         "X10.Y20.T1|T1"},
        {"a tool angle alone writes nothing",
         {},
         {"pattern=2: 1=10000 2=20000 37=5 15=0", "pattern=2: 15=90000"},
         "X10.Y20.T5C0"},
        {"an auto-index tool turned at the next hit",
         {},
         {"pattern=2: 1=10000 2=20000 37=5 15=0", "pattern=2: 1=30000 2=20000 37=5 15=270000"},
         "X10.Y20.T5C0|X30.Y20.C90."},
        {"M-coded tool twice, then an ordinary hit ends it",
         {},
         {"pattern=2: 1=10000 2=10000 37=805", "pattern=2: 1=20000 2=10000 37=805",
          "pattern=2: 1=30000 2=10000 37=1"},
         "M5|X10.Y10.|X20.|M110|X30.Y10.T1"},
        {"a second M-coded tool",
         {},
         {"pattern=2: 1=10000 2=10000 37=805", "pattern=2: 1=20000 2=10000 37=812"},
         "M5|X10.Y10.|M12|X20."},
        {"unloader mode 2: the feed of item 102 after the hit, only on a change",
         [](GenJob& j) { j.unloaderMode2 = true; },
         {"pattern=2: 1=10000 2=10000 37=1 102=3", "pattern=2: 1=20000 2=10000 102=3",
          "pattern=2: 1=30000 102=0"},
         "X10.Y10.T1|F3|X20.|X30.|F1"},
        {"item 102 outside unloader mode 2",
         {},
         {"pattern=2: 1=10000 2=10000 37=1 102=3"},
         "X10.Y10.T1"},
        {"feed of item 103 first, dwell after",
         {},
         {"pattern=2: 1=10000 2=10000 37=1 103=196608 75=500"},
         "F3|X10.Y10.T1|G04X.5"},
        {"bit 25 dwells inside the codes after",
         {},
         {"pattern=2: 1=10000 2=10000 37=1 75=500 101=33554432"},
         "X10.Y10.T1|M80|G04X.5"},
    });
}

// Item 28 is a character code, 82 for R and 70 for F. Mode R without item 15 adds 90 to the start
// angle, here 30 + 90 = C120.; mode F calls the tool in a block of its own before G72.
TEST_F(HolesTest, BoltCircles) {
    const std::string centre = "pattern=6: 1=100000 2=50000 9=20000 12=30000 16=4";
    check({
        {"plain", {}, {centre + " 37=1"}, "G72X100.Y50.|G26I20.J30.K4T1"},
        {"mode R turns an auto-index tool along the circle",
         {},
         {centre + " 28=82 37=5"},
         "G72X100.Y50.|G26I20.J30.K4T5C120."},
        {"mode R with item 15 keeps item 15",
         {},
         {centre + " 28=82 37=5 15=10000"},
         "G72X100.Y50.|G26I20.J30.K4T5C10."},
        {"mode F turns the tool ahead and writes no angle",
         {},
         {centre + " 28=70 37=5 15=45000"},
         "T5C45.|G72X100.Y50.|G26I20.J30.K4"},
        {"mode F with the tool already turned",
         [](GenJob& j) {
             j.curStation = 5;
             // Counted in thousandths like item 15; station and angle both match the line, so mode
             // F has no tool block to write.
             j.curAngle = 45000;
         },
         {centre + " 28=70 37=5 15=45000"},
         "G72X100.Y50.|G26I20.J30.K4"},
        {"no count",
         {},
         {"pattern=6: 1=100000 2=50000 9=20000 37=1"},
         "G72X100.Y50.|G26I20.J0K0T1"},
    });
}

// The pitch is the distance between the ends divided by item 16, which therefore counts steps: X10
// to X50 in 4 steps gives I10.K4. With 30=78, the code of N, G72 sets the origin without a hit and
// the tool call moves to the G28 block.
TEST_F(HolesTest, HolesAlongALineAndAnArc) {
    check({
        {"start punched, pitch from the count",
         {},
         {"pattern=18: 1=10000 2=20000 3=50000 4=20000 16=4 37=1"},
         "X10.Y20.T1|G28I10.J0K4"},
        {"start not punched",
         {},
         {"pattern=18: 1=10000 2=20000 3=50000 4=20000 16=4 30=78 37=1"},
         "G72X10.Y20.|G28I10.J0K4T1"},
        {"no count and start not punched: the origin only",
         {},
         {"pattern=18: 1=10000 2=20000 3=50000 4=20000 16=0 30=78 37=1"},
         "G72X10.Y20."},
        {"a vertical line",
         {},
         {"pattern=18: 1=10000 2=20000 3=10000 4=50000 16=3 37=1"},
         "X10.Y20.T1|G28I10.J90.K3"},
        {"a line backwards",
         {},
         {"pattern=18: 1=50000 2=20000 3=10000 4=20000 16=2 37=1"},
         "X50.Y20.T1|G28I20.J180.K2"},
        {"holes along an arc",
         {},
         {"pattern=19: 1=100000 2=50000 9=20000 12=0 14=15000 16=3 37=1"},
         "G72X100.Y50.|G29I20.J0P15.K3T1"},
        {"an arc of holes in mode R",
         {},
         {"pattern=19: 1=100000 2=50000 9=20000 12=30000 14=15000 16=3 28=82 37=5"},
         "G72X100.Y50.|G29I20.J30.P15.K3T5C120."},
        {"an arc without holes",
         {},
         {"pattern=19: 1=100000 2=50000 9=20000 14=15000 16=0 37=1"},
         "G72X100.Y50."},
    });
}

// P and K are items 17 and 18 less one. At 90 degrees the pitch (10, 0) becomes (0, 10) and (0,
// 20) becomes (-20, 0), so the counts swap axes with them and G36 becomes G37.
TEST_F(HolesTest, Grids) {
    // At 30 degrees row one ends at (117.32, 110). The step to the next row is (-5, 8.66), so row
    // two starts at (112.32, 118.66) and runs back at 210 degrees; row three starts two steps from
    // the first hole, at (90, 117.32).
    check({
        {"one hole writes nothing at all, not even its codes",
         {},
         {"pattern=31: 1=10000 2=10000 17=1 18=1 21=10000 22=10000 37=1 103=196608 101=1"},
         ""},
        {"rows along the axes",
         {},
         {"pattern=31: 1=10000 2=10000 17=3 18=2 21=10000 22=20000 34=72 37=1"},
         "X10.Y10.T1|G36I10.P2J20.K1"},
        {"columns along the axes, first hole not punched",
         {},
         {"pattern=31: 1=10000 2=10000 17=3 18=2 21=10000 22=20000 30=78 34=86 37=1"},
         "G72X10.Y10.|G37I10.P2J20.K1T1"},
        {"turned by 90 degrees: the pitches turn, rows become columns",
         {},
         {"pattern=31: 1=10000 2=10000 11=90000 17=3 18=2 21=10000 22=20000 34=72 37=1"},
         "X10.Y10.T1|G37I-20.P1J10.K2"},
        {"turned by 180 degrees",
         {},
         {"pattern=31: 1=10000 2=10000 11=180000 17=3 18=2 21=10000 22=20000 34=72 37=1"},
         "X10.Y10.T1|G36I-10.P2J-20.K1"},
        {"turned by -90 degrees (270)",
         {},
         {"pattern=31: 1=10000 2=10000 11=-90000 17=3 18=2 21=10000 22=20000 34=72 37=1"},
         "X10.Y10.T1|G37I20.P1J-10.K2"},
        {"turned by 30 degrees: three rows back and forth",
         {},
         {"pattern=31: 1=100000 2=100000 11=30000 17=3 18=3 21=10000 22=10000 34=72 37=1"},
         "X100.Y100.T1|G28I10.J30.K2|X112.32Y118.66|G28I10.J210.K2|X90.Y117.32|G28I10.J30.K2"},
        {"a single column",
         {},
         {"pattern=31: 1=10000 2=10000 17=1 18=4 22=10000 37=1"},
         "X10.Y10.T1|G28I10.J90.K3"},
        {"a single row with no pitch in Y",
         {},
         {"pattern=31: 1=10000 2=10000 17=4 18=3 21=-10000 34=86 37=1"},
         "X10.Y10.T1|G28I10.J180.K3"},
    });
}

} // namespace
