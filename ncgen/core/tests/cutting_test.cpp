// Shear-proof cuts with and without their K offset, nibbling and punching lines by controller
// family, and the line of hits with its exact last step, its feed mode at a slant and its pending
// M13.
#include "ncgen/core/tests/handlerfixture.h"

#include <functional>
#include <vector>

namespace {

using gentest::HandlerTest;
using gentest::Sequence;

// Checks how a cut or a row of hits programmed in one source line is split into blocks, from a
// single G66, G69 or G79 up to separate first hit, steps and last hit. Each test builds a base
// line and appends the items that vary, so a row differs from the plain case only by what its name
// says. The tool number in item 37 refers to the turret set up by HandlerTest, whose sizes supply
// P and Q when the line has none.
class CuttingTest : public HandlerTest {};

// A negative item 6 turns the signs of P and Q, 20 to -20 and 5 to -5, while K is written as the
// magnitude .5. The error text is attached to the end of the G66 block, so the cut is still
// written.
TEST_F(CuttingTest, ShearProofCuts) {
    const std::string cut = "pattern=80: 1=100000 2=50000 5=100000 11=0 37=3 81=20000 82=5000";
    check({
        {"plain", {}, cut, "G72X100.Y50.|G66I100.J0P20.Q5.T3"},
        {"with item 39 as D", {}, cut + " 39=2000", "G72X100.Y50.|G66I100.J0P20.Q5.D2.T3"},
        {"with a K offset", {}, cut + " 6=30000", "G72X100.Y50.|G66I100.J0P20.Q5.K30.T3"},
        {"a negative K offset: the error in the block",
         {},
         cut + " 6=-500",
         "G72X100.Y50.|G66I100.J0P-20.Q-5.K.5T3(ERR: pattern#=80, K value is not positive)"},
    });
}

TEST_F(CuttingTest, NibblingAndPunchingLines) {
    const std::string line = "pattern=82: 1=100000 2=50000 5=100000 11=0 19=2500 37=1";
    check({
        {"nibbling line, P the tool's size along",
         {},
         "pattern=81: 1=100000 2=50000 5=100000 11=0 37=1",
         "G72X100.Y50.|G69I100.J0P10.Q2.5T1"},
        {"nibbling line with P from item 84 and a pitch of 0 taken as absent",
         {},
         "pattern=81: 1=100000 2=50000 5=100000 11=0 19=0 37=3 84=8000",
         "G72X100.Y50.|G69I100.J0P8.Q19.T3"},
        {"punching line, D the sheet", {}, line, "G72X100.Y50.|G79I100.J0P10.Q2.5D1.6T1"},
        {"punching line, D of item 83",
         {},
         line + " 83=2000",
         "G72X100.Y50.|G79I100.J0P10.Q2.5D2.T1"},
        {"family 3000: first hit, a row of hits and the last hit, no G79",
         [](GenJob& j) { j.family = 3000; }, line, "X10000Y5500T1|G28I250J0K40|X20000Y5500"},
        {"family 3000 backwards", [](GenJob& j) { j.family = 3000; },
         "pattern=82: 1=100000 2=50000 5=-100000 11=0 19=2500 37=1",
         "X10000Y5500T1|G28I250J18000K40|X0Y5500"},
    });
}

// The last step is kept apart even when the pitch divides the length: 7.5 / 2.5 is three steps,
// written as K2 and K1. Otherwise it takes the remainder, 8 - 3 x 2.5 = .5, so the line ends
// exactly. A pending M13 goes between the two G28 blocks. Without a pitch, the M-code and first
// hit still come out, followed by the error.
TEST_F(CuttingTest, LinesOfHits) {
    const std::string start = "pattern=92: 1=100000 2=50000 19=2500 37=1";
    check({
        {"7.5 at pitch 2.5: two steps and an exact last one",
         {},
         start + " 5=7500 11=0",
         "X100.Y50.T1|G28I2.5J0K2|G28I2.5J0K1"},
        {"8: three steps and a last step of .5",
         {},
         start + " 5=8000 11=0",
         "X100.Y50.T1|G28I2.5J0K3|G28I.5J0K1"},
        {"10.2: four steps and .2",
         {},
         start + " 5=10200 11=0",
         "X100.Y50.T1|G28I2.5J0K4|G28I.2J0K1"},
        {"a line shorter than the pitch: one last step",
         {},
         start + " 5=1000 11=0",
         "X100.Y50.T1|G28I1.J0K1"},
        {"at 60 degrees with a feed: between G01 and G00",
         {},
         start + " 5=7500 11=60000 92=3000",
         "X100.Y50.T1|G01F3|G28I2.5J60.K2|G28I2.5J60.K1|G00"},
        {"at 45 degrees without a feed: G00 still",
         {},
         start + " 5=7500 11=45000",
         "X100.Y50.T1|G28I2.5J45.K2|G28I2.5J45.K1|G00"},
        {"at 90 degrees neither",
         {},
         start + " 5=7500 11=90000 92=2000",
         "X100.Y50.T1|G28I2.5J90.K2|G28I2.5J90.K1"},
        {"at -90 degrees: G01, no G00",
         {},
         start + " 5=7500 11=-90000 92=2000",
         "X100.Y50.T1|G01F2|G28I2.5J-90.K2|G28I2.5J-90.K1"},
        {"an inch Kalder machine writes the feed as a length",
         [](GenJob& j) {
             // With both flags set, 2500 in item 92 becomes F2.5 in length format, where the
             // metric rows write 3000 as plain F3.
             j.metric = false;
             j.kalder = true;
         },
         start + " 5=7500 11=30000 92=2500", "X100.Y50.T1|G01F2.5|G28I2.5J30.K2|G28I2.5J30.K1|G00"},
        {"a pending tool M code ends before the last step", [](GenJob& j) { j.toolMCode = 30; },
         start + " 5=7500 11=0", "X100.Y50.T1|G28I2.5J0K2|M13|G28I2.5J0K1"},
        {"no pitch: the first hit and the error instead of the steps",
         {},
         "pattern=92: 1=100000 2=50000 5=7500 11=0 37=1 101=1",
         "M08|X100.Y50.T1|(ERR: pattern#=92, pitch value is zero)"},
    });
}

} // namespace
