// Tests of the post-processor's tool helpers: size at an angle, the largest pitch, the look-ups
// and the hit file extension.
#include "datalib/tests/fixture.h"

using datalibtest::DataLibTest;

namespace {

// Feeds hand-built tool entries to the helpers and compares sizes, pitches, table positions and
// file extensions with known results. The size and pitch tests run tables of cases over shape,
// size and angle. The pitch floor and the hit file extension also depend on shared settings and
// the current machine, so those tests change that state partway and check again.
NsToolEntry entry(std::int16_t number, std::uint8_t shape, float x, float y, float angle = 0) {
    NsToolEntry e{};
    e.tool_no = number;
    e.shape = shape;
    e.size_x = x;
    e.size_y = y;
    e.angle = angle;
    return e;
}

class ToolHelpersTest : public DataLibTest {};

TEST_F(ToolHelpersTest, SizeAtAnAngle) {
    struct Case {
        const char* what;
        NsToolEntry tool;
        double angle;
        double x, y;
    };
    // Shapes 1 and 8 give size_x both ways and shape 5 gives zero. The others swap x and y when
    // the tool's angle plus the asked angle is 90 or 270, as in 45 + 45. The sum counts in
    // hundredths: 90.004 is still a right angle, 90.01 is not and leaves 20 by 5.
    const Case cases[] = {
        {"round", entry(1, 1, 10, 0), 90, 10, 10},
        {"shape 8", entry(1, 8, 6, 2), 0, 6, 6},
        {"shape 5", entry(1, 5, 6, 2), 0, 0, 0},
        {"rectangle at 0", entry(1, 4, 20, 5), 0, 20, 5},
        {"rectangle at 90", entry(1, 4, 20, 5), 90, 5, 20},
        {"tool angle 90", entry(1, 4, 20, 5, 90), 0, 5, 20},
        {"45 and 45", entry(1, 4, 20, 5, 45), 45, 5, 20},
        {"at 270", entry(1, 2, 20, 5), 270, 5, 20},
        {"at -90", entry(1, 2, 20, 5), -90, 5, 20},
        {"at 180", entry(1, 2, 20, 5), 180, 20, 5},
        {"at 90.004 (hundredths)", entry(1, 2, 20, 5), 90.004, 5, 20},
        {"at 90.01", entry(1, 2, 20, 5), 90.01, 20, 5},
    };
    for (const Case& c : cases) {
        NsPoint size;
        sToolSizeAt(size, c.tool, c.angle);
        EXPECT_DOUBLE_EQ(size.x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(size.y, c.y) << c.what;
    }
}

TEST_F(ToolHelpersTest, LargestPitchOfATool) {
    struct Case {
        const char* what;
        NsToolEntry tool;
        double angle;
        double pitch;
    };
    // A round tool of 10 gives a quarter, 2.5. Rectangles give 0.95 of the side along the pitch,
    // 19 or 4.75. An obround gives 0.95 * (20 - 5) along its length but 5 / 4 = 1.25 across it.
    const Case cases[] = {
        {"round", entry(1, 1, 10, 0), 0, 2.5},
        {"shape 8", entry(1, 8, 8, 2), 90, 2.0},
        {"square", entry(1, 2, 10, 10), 0, 9.5},
        {"rectangle along", entry(1, 4, 20, 5), 0, 19.0},
        {"rectangle across", entry(1, 4, 20, 5), 90, 4.75},
        {"obround along", entry(1, 3, 20, 5), 0, 0.95 * 15},
        {"obround across", entry(1, 3, 20, 5), 270, 1.25},
        {"shape 5", entry(1, 5, 20, 5), 0, 0.0},
        {"shape 6", entry(1, 6, 20, 5), 0, 5.0},
        {"shape 7 across", entry(1, 7, 20, 4), 90, 1.0},
        {"special", entry(1, 12, 8, 4), 0, 2.0},
        {"other shape", entry(1, 10, 20, 4), 90, 19.0},
    };
    // Runs before the floor is set, since several expected pitches are below 3.0.
    for (const Case& c : cases)
        EXPECT_NEAR(sMaxPitchOfTool(c.tool, c.angle), c.pitch, 1e-6) << c.what;

    // The post-processor's minimum pitch is the floor.
    NsPostprocessorSettings().minPitch = 3.0;
    // 2.5 and 0 are raised to 3.0, while 9.5 is already above the floor and stays.
    EXPECT_DOUBLE_EQ(sMaxPitchOfTool(entry(1, 1, 10, 0), 0), 3.0);
    EXPECT_DOUBLE_EQ(sMaxPitchOfTool(entry(1, 5, 10, 0), 0), 3.0);
    EXPECT_NEAR(sMaxPitchOfTool(entry(1, 2, 10, 10), 0), 9.5, 1e-6);
}

TEST_F(ToolHelpersTest, LookUps) {
    // Tool 5 appears twice and the lower index wins. The count limits the search, so 12 is not
    // found when only one entry may be looked at.
    const NsToolEntry table[] = {entry(5, 1, 1, 1), entry(12, 2, 1, 1), entry(5, 4, 1, 1)};
    EXPECT_EQ(sFindToolByNo(5, table, 3), 0);
    EXPECT_EQ(sFindToolByNo(12, table, 3), 1);
    EXPECT_EQ(sFindToolByNo(12, table, 1), -1);
    EXPECT_EQ(sFindToolByNo(7, table, 3), -1);

    _tools records[3]{};
    records[0].tool_no = 3;
    records[1].tool_no = 101;
    records[2].tool_no = 101;
    EXPECT_EQ(sFindIndexById(101, records, 3), 1);
    EXPECT_EQ(sFindIndexById(3, records, 3), 0);
    EXPECT_EQ(sFindIndexById(4, records, 3), -1);
    EXPECT_EQ(sFindIndexById(3, records, 0), -1);
}

TEST_F(ToolHelpersTest, HitFileExtension) {
    std::string ext;
    // The returned 4 is one more than the extension's three letters.
    EXPECT_EQ(sGetHitFileExt(ext, 1), 4);
    EXPECT_EQ(ext, "PRC");
    EXPECT_EQ(sGetHitFileExt(ext, 0), 4);
    EXPECT_EQ(ext, "LRC");

    configure();
    // The model is copied as eight characters padded with blanks, without a terminator. The kind
    // must then be worked out again for the plasma type to take effect.
    std::memcpy(NsCurMachineRecord().model, "PX100   ", 8);
    NsCurMachineRecord().type_letter = 'P';
    NsGetCurMachineKind();
    ASSERT_EQ(NsCurMachineType(), kNsMachinePlasma);
    sink.clear();
    // On a plasma machine only flag 0 changes, from LRC to TRC; flag 1 still gives PRC.
    EXPECT_EQ(sGetHitFileExt(ext, 0), 4);
    EXPECT_EQ(ext, "TRC");
    EXPECT_EQ(sGetHitFileExt(ext, 1), 4);
    EXPECT_EQ(ext, "PRC");
}

} // namespace
