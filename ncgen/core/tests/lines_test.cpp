// Lines by start, length and angle and between two points: single hits, nibbling, punching by
// controller family, shear-proof cuts, the extension of pattern 3, "SHR" special tools cut as
// rectangles, and the slot cut of Kalder slot tools in pieces from the slot tables.
#include "ncgen/core/tests/handlerfixture.h"
#include "ncgen/tests/slottables.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using gentest::HandlerTest;
using gentest::Sequence;

class LinesTest : public HandlerTest {};

void family(GenJob& j, int f) {
    j.family = f;
}

// Items are in thousandths, so 1=100000 is X100. and 5=25000 a line of 25 mm; item 36 is 76 for
// the left side and 82 for the right. Tool 3 is 20 x 5 mm: on the 25 mm line its centres lie 10 mm
// in from the ends, at 110 and 115, and on the left they move up half its width to Y52.5.
TEST_F(LinesTest, LineByStartLengthAndAngle) {
    // A 100 mm line with the round tool 1, shared by the cases that change only the machine, so
    // their different words come from the set-up and not from the line.
    const std::string round100 = "pattern=16: 1=100000 2=50000 5=100000 11=0 37=1";
    check({
        {"rectangle tool on a short line: two hits half a tool in from the ends",
         {},
         "pattern=16: 1=100000 2=50000 5=25000 11=0 37=3",
         "X110.Y50.T3|X115."},
        {"rectangle tool on a line shorter than the tool: one hit",
         {},
         "pattern=16: 1=100000 2=50000 5=15000 11=0 37=3",
         "X110.Y50.T3"},
        {"the same hits beside the line on the left",
         {},
         "pattern=16: 1=100000 2=50000 5=25000 11=0 36=76 37=3",
         "X110.Y52.5T3|X115."},
        {"round tool on a line shorter than its pitch",
         {},
         "pattern=16: 1=100000 2=50000 5=2000 11=0 37=1",
         "X100.Y50.T1"},
        {"round tool: nibbling with the default pitch",
         {},
         round100,
         "G72X100.Y50.|G69I100.J0P0Q2.5T1"},
        {"nibbling beside the line on the right",
         {},
         "pattern=16: 1=100000 2=50000 5=100000 11=0 36=82 37=1",
         "G72X100.Y50.|G69I100.J0P-10.Q2.5T1"},
        {"a pitch of 0 counts as absent",
         {},
         round100 + " 19=0",
         "G72X100.Y50.|G69I100.J0P0Q2.5T1"},
        {"pitch above the nibbling limit, family 6: punching line",
         [](GenJob& j) { j.maxPitch = 2.0f; }, round100, "G72X100.Y50.|G79I100.J0P0Q2.5D1.6T1"},
        {"the same on family 200",
         [](GenJob& j) {
             // A limit of 2 lies below the default pitch of 2.5, which turns nibbling (G69) into
             // punching (G79) with the sheet thickness as D word. Family 200 writes whole
             // hundredths: 2.5 becomes 250 and 1.6 becomes 160.
             j.maxPitch = 2.0f;
             family(j, 200);
         },
         round100, "G72X10000Y5000|G79I10000J0P0Q250D160T1"},
        {"the same on family 3000: start hit, a row of 40 steps, end hit",
         [](GenJob& j) {
             // Family 3000 gets no line cycle here: 100 mm at a pitch of 2.5 is a row of 40 steps
             // after the start hit, and the end point is then hit by itself.
             j.maxPitch = 2.0f;
             family(j, 3000);
         },
         round100, "X10000Y5000T1|G28I250J0K40|X20000Y5000"},
        {"a sheet thicker than the unit step is punched", [](GenJob& j) { j.thickness = 4.0f; },
         round100, "G72X100.Y50.|G79I100.J0P0Q4.D4.T1"},
        {"square tool: shear-proof cut on the line",
         {},
         "pattern=16: 1=100000 2=50000 5=100000 11=0 37=2",
         "G72X100.Y50.|G66I100.J0P10.Q0T2"},
        {"shear-proof cut on the right with item 39 as its D word",
         {},
         "pattern=16: 1=100000 2=50000 5=100000 11=0 36=82 37=3 39=2000",
         "G72X100.Y50.|G66I100.J0P-20.Q-5.D2.T3"},
        {"an auto-index tool with item 15 turns to the line",
         {},
         "pattern=16: 1=100000 2=50000 5=100000 11=90000 15=90000 36=76 37=5",
         "G72X100.Y50.|G66I100.J90.P30.Q5.T5C90."},
        {"without item 15 the line's angle is its tool angle; the sizes stay unturned",
         {},
         "pattern=16: 1=100000 2=50000 5=100000 11=90000 36=76 37=5",
         "G72X100.Y50.|G66I100.J90.P5.Q30.T5C90."},
    });
}

// Item 39 lengthens the line at both ends. From 100 to 115 with 5 mm it runs from 95 to 120, and
// the 20 mm tool set half its length in from there hits at 105 and 110.
TEST_F(LinesTest, LineBetweenTwoPoints) {
    // 30 mm is exactly 1.5 times the length of tool 3, the shortest line that still gets a
    // shear-proof cut, so the smallest change of the length that is compared shows in the result.
    const std::string rect = "pattern=3: 1=100000 2=50000 3=130000 4=50000 37=3";
    // Families differ in the length they compare with 1.5 tools. Family 6 takes the line as given
    // and passes item 39 on as D word. Family 200 takes the changed line: with -3 mm at each end
    // 24 mm remain, below 30, so it hits at 103 + 10 = 113 and 127 - 10 = 117. A JQ controller
    // compares the extended length too, 35 mm for the 25 mm line, but writes the line as given
    // with its D word.
    check({
        {"extension at both ends: hits on the extended line",
         {},
         "pattern=3: 1=100000 2=50000 3=115000 4=50000 37=3 39=5000",
         "X105.Y50.T3|X110."},
        {"the unextended length decides the shear-proof cut on family 6",
         {},
         rect + " 39=5000",
         "G72X100.Y50.|G66I30.J0P20.Q0D5.T3"},
        {"family 200: the extended line and no D word", [](GenJob& j) { family(j, 200); },
         rect + " 39=5000", "G72X9500Y5000|G66I4000J0P2000Q0T3"},
        {"family 200: a rectangle tool on a line shortened below 1.5 tools: single hits",
         [](GenJob& j) { family(j, 200); }, rect + " 39=-3000", "X11300Y5000T3|X11700"},
        {"the same line on family 6: the shear-proof cut of the line as given",
         {},
         rect + " 39=-3000",
         "G72X100.Y50.|G66I30.J0P20.Q0D-3.T3"},
        {"JQ controller: the extended length against the tool", [](GenJob& j) { j.jq = true; },
         "pattern=3: 1=100000 2=50000 3=125000 4=50000 37=3 39=5000",
         "G72X100.Y50.|G66I25.J0P20.Q0D5.T3"},
        {"the same without JQ: single hits on the extended line",
         {},
         "pattern=3: 1=100000 2=50000 3=125000 4=50000 37=3 39=5000",
         "X105.Y50.T3|X120."},
        {"a line of no length: one hit, no side offset",
         {},
         "pattern=3: 1=100000 2=50000 36=76 37=1",
         "X100.Y50.T1"},
        {"a short line with a round tool: hits at both ends, offset to the side",
         {},
         "pattern=3: 1=100000 2=50000 3=102000 4=50000 36=76 37=1",
         "X100.Y55.T1|X102."},
        {"the shear-proof cut of an auto-index tool takes the line's angle",
         {},
         "pattern=3: 1=100000 2=50000 3=100000 4=150000 37=5",
         "G72X100.Y50.|G66I100.J90.P5.Q0T5C90."},
        {"with item 15 the tool turns to the line",
         {},
         "pattern=3: 1=100000 2=50000 3=100000 4=150000 15=90000 37=5",
         "G72X100.Y50.|G66I100.J90.P30.Q0T5C90."},
        {"nibbling writes the angle of item 15 only",
         {},
         "pattern=3: 1=100000 2=50000 3=100000 4=150000 37=7",
         "G72X100.Y50.|G69I100.J90.P0Q5.T7"},
        {"item 19 gives the pitch", [](GenJob& j) { j.maxPitch = 2.0f; },
         "pattern=3: 1=100000 2=50000 3=200000 4=50000 37=4 19=3000",
         "G72X100.Y50.|G79I100.J0P0Q3.D1.6T4"},
    });
}

TEST_F(LinesTest, ShearToolsCutAsRectangles) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    // The list ties the short name in the tool table to the full one: "?001" stands for "SHR30X5",
    // and the SHR in it is what has the special tool cut as a rectangle.
    inst.writeFile(inst.folder("FMS_TEMP") + "SpToolNameList.txt",
                   fixtures::countedList({"?001*SHR30X5"}));
    // The table counts from 0 and the tools from 1, so tool 8 of the line is entry 7.
    _tools& tool = job().tools[7];
    tool = fixtures::tool(8, 'B', "SP", 30.0, 5.0);
    ASSERT_TRUE(nsfield::setText(tool.sp_name, "?001"));
    setLine("pattern=3: 1=100000 2=50000 3=200000 4=50000 37=8");
    pat_dispatch();
    EXPECT_EQ(gentest::joined(blocks()), "G72X100.Y50.|G66I100.J0P30.Q0T8");
    // The tool is treated as a rectangle for the cut alone; its entry in the job must still say
    // "SP" for whatever reads it afterwards.
    EXPECT_EQ(std::string(job().tools[7].shape, 2), "SP");
    EXPECT_TRUE(sink.records().empty());
}

class SlotCutTest : public HandlerTest {
  protected:
    // The library's state is reset before the file paths are loaded, so that they come from this
    // test's installation. The name list, the pitch table and the slot table are in place before
    // any line is dispatched.
    void SetUp() override {
        HandlerTest::SetUp();
        NsResetLibraryState();
        NsLoadFilePaths();
        inst.writeFile(inst.folder("FMS_TEMP") + "SpToolNameList.txt",
                       fixtures::countedList({"?002*KALSLOT4"}));
        inst.writeFile(perm("PITCH.KAL"),
                       slottables::pitchTable({{1000, 100}, {2000, 101}, {3000, 102}}));
        slotTable(3000, 10000);
    }
    // Not in TearDown, which also clears the NC text between the cases.
    ~SlotCutTest() override { NsResetLibraryState(); }
    // The line through the dispatcher; a run that ends shows its message.
    void dispatch() {
        // The exception is caught here so that a run that ends fails its own case with the
        // message, and the loop goes on with the remaining cases.
        try {
            pat_dispatch();
        } catch (const GenExit&) {
            ADD_FAILURE() << "the run ended: "
                          << (sink.texts().empty() ? std::string() : sink.texts().back());
        }
    }
    std::string perm(const char* name) const { return inst.folder("KTV9R") + "\\PERM\\" + name; }
    // Writes the whole file anew, so a test can replace the pitch of 3 mm and the piece length of
    // 10 mm from the set-up. The entry is found by the slot name SL1, the material SPCC and the
    // thickness 1600.
    void slotTable(std::int32_t pitch, std::int32_t maxLength) {
        inst.writeFile(perm("SLOT.KAL"),
                       slottables::slotRecord("SL1", {{"SPCC", {1600}, {pitch}, {maxLength}}}));
    }
    // The job of a Kalder machine with the slot tool 9 (4 mm wide).
    void kalderJob(const char* mcodeDigits) {
        // Must come first: it starts a new job, and the flag and the tool set below have to belong
        // to that one.
        fresh();
        job().kalder = true;
        _tools& t = job().tools[8];
        t = fixtures::tool(9, 'B', "SP", 30.0, 4.0);
        ASSERT_TRUE(nsfield::setText(t.sp_name, "?002"));
        // A fixed field of four characters without a terminator, hence the blank that fills it up.
        // The three M code digits below are copied the same way.
        std::memcpy(t.slot_text, "SL1 ", 4);
        std::memcpy(t.numeric, mcodeDigits, 3);
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(SlotCutTest, PiecesOfTheTableLength) {
    struct Case {
        const char* what;
        const char* digits;
        std::string line;
        const char* expected;
    };
    // The last step of a piece is a block of its own, so that the tool's M code can end before it.
    // A piece of 10 at pitch 3 is three steps of 3 and a last one of 1; the final piece of 3 is a
    // last step alone, which is why M530 and M13 meet there. The slant line is 10 mm long at 30
    // degrees, and its F102 is the pitch table's entry for 3000. On the right, half of the 4 mm
    // width takes Y10 to Y8.
    const Case cases[] = {
        {"23 in pieces of 10, 10 and 3 at pitch 3", "000", "pattern=3: 1=0 2=0 3=23000 4=0 37=9",
         "X0Y0T9|G28I3.J0K3|G28I1.J0K1|G28I3.J0K3|G28I1.J0K1|G28I3.J0K1"},
        {"the tool's M code ends before each last step and comes back while the slot goes on",
         "530", "pattern=3: 1=0 2=0 3=23000 4=0 37=9",
         "M530|X0Y0T9|G28I3.J0K3|M13|G28I1.J0K1|M530|G28I3.J0K3|M13|G28I1.J0K1|M530|M13|"
         "G28I3.J0K1"},
        {"at a slant: feed mode before and rapid mode after", "000",
         "pattern=3: 1=0 2=0 3=8660 4=5000 37=9", "X0Y0T9|G01F102|G28I3.J30.K3|G28I1.J30.K1|G00"},
        {"at 90 degrees neither", "000", "pattern=3: 1=0 2=0 3=0 4=9000 37=9",
         "X0Y0T9|G28I3.J90.K2|G28I3.J90.K1"},
        {"beside the line on the right: half the width to the side and the slot side angle", "000",
         "pattern=3: 1=0 2=10000 3=9000 4=10000 36=82 37=9", "X0Y8.T9|G28I3.J0K2|G28I3.J0K1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kalderJob(c.digits);
        setLine(c.line);
        dispatch();
        EXPECT_EQ(gentest::joined(blocks()), c.expected);
    }
    // The sink is not cleared between the cases, so this one check covers them all.
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SlotCutTest, NoUsablePitchOrLengthEndsTheLineAfterItsFirstHit) {
    // One bad value is enough: a pitch of 0 with a good length, then a good pitch with a length of
    // -1. Stepping with either would never get to the end of the slot.
    for (const auto& [pitch, maxLength] : {std::pair{0, 10000}, std::pair{3000, -1}}) {
        SCOPED_TRACE(std::to_string(pitch) + " " + std::to_string(maxLength));
        slotTable(pitch, maxLength);
        kalderJob("000");
        // Item 75 adds a dwell of 0.5 s after the line. Its G04X.5 behind the error comment shows
        // that just the slot is given up, not the rest of the line's processing.
        setLine("pattern=3: 1=0 2=0 3=23000 4=0 37=9 75=500");
        dispatch();
        EXPECT_EQ(gentest::joined(blocks()),
                  "X0Y0T9|(ERR: pt03_slotcut ... pitch or max length <= 0)|G04X.5");
    }
}

} // namespace
