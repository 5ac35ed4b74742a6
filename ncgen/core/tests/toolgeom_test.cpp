// Tool geometry: directions, the tool's size along and across a direction (auto-index tools
// turned to the line), clearances by shape, the end points of the cut statements, and the slot
// tables SLOT.KAL and PITCH.KAL with their read errors.
#include "ncgen/core/tests/genfixture.h"
#include "ncgen/core/toolgeom.h"
#include "ncgen/tests/slottables.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <cmath>
#include <filesystem>

namespace {

using fixtures::bytesOf;
using gentest::GenTest;
using slottables::SlotBlock;
using slottables::slotRecord;

// Runs the geometry functions against a job that holds a single tool. The tool() helper stores a
// record in slot 0 and selects it, after which the size and clearance functions find it through
// the job rather than through an argument. The table-driven tests name the failing row with
// SCOPED_TRACE. The slot-table fixture below adds an installation folder, into which the tests
// write their own SLOT.KAL and PITCH.KAL, and a sink that records error texts. Read errors arrive
// as a thrown GenExit, so those tests check both the exception and the recorded text.
class ToolGeomTest : public GenTest {
  protected:
    // The auto-index flag is written after the record is copied, or the copy would overwrite it,
    // and before tool_select, which copies it into curToolAi, where tool_size_dir looks.
    void tool(const _tools& record, char autoIndex = ' ') {
        job().tools[0] = record;
        job().tools[0].auto_index = autoIndex;
        job().curStation = record.tool_no;
        tool_select(false, 0);
    }
};

TEST_F(ToolGeomTest, LineAngles) {
    struct Case {
        double x, y;
        double expected;
    };
    // The rows cover the four quadrants and the axes. For (-1,-1) the arctangent gives 45 and the
    // negative x adds 180, so 225; for (1,-1) it gives -45, which becomes 315. The points with x =
    // 0 take the branch that avoids a division by zero.
    const Case cases[] = {{-1, -1, 225}, {1, -1, 315}, {0, -2, 270}, {0, 2, 90},
                          {1, 0, 0},     {-1, 0, 180}, {1, 1, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_NEAR(line_angle(0, 0, c.x, c.y), c.expected, 1e-7);
    }
    EXPECT_DOUBLE_EQ(dist2d(1, 1, 4, 5), 5.0);
}

TEST_F(ToolGeomTest, SizeAlongAndAcrossADirection) {
    struct Case {
        const char* what;
        _tools tool;
        char autoIndex;
        double toolAngle, direction;
        bool angleGiven;
        float along, across;
    };
    // In the first row the tool stands 100 degrees from the line, which falls in the 45 to 135
    // range and becomes 90, so the second size, 2, lies along the line. In the last row 200 - 10 =
    // 190 becomes a half turn, and the sizes keep their places.
    const Case cases[] = {
        {"auto-index rectangle at 100 on a line at 0: taken at 90, the line runs across",
         fixtures::tool(1, 'B', "RE", 10, 2), 'A', 100, 0, true, 2, 10},
        {"the same tool without an angle stays at 100", fixtures::tool(1, 'B', "RE", 10, 2), 'A',
         100, 0, false, 10, 2},
        {"rectangle across the line", fixtures::tool(1, 'B', "RE", 10, 2), ' ', 90, 0, false, 2,
         10},
        {"within 0.03 degrees counts as across", fixtures::tool(1, 'B', "RE", 10, 2), ' ', 90.02, 0,
         false, 2, 10},
        {"beyond 0.03 degrees does not", fixtures::tool(1, 'B', "RE", 10, 2), ' ', 90.04, 0, false,
         10, 2},
        {"square across keeps its first size", fixtures::tool(1, 'B', "SQ", 10, 10), ' ', 270, 0,
         false, 10, 10},
        {"round tool", fixtures::tool(1, 'B', "RO", 8), ' ', 90, 0, false, 8, 8},
        {"special tool without a second size", fixtures::tool(1, 'B', "SP", 8), ' ', 0, 0, false, 8,
         8},
        {"special tool across: first size both ways", fixtures::tool(1, 'B', "SP", 8, 3), ' ', 90,
         0, false, 8, 8},
        {"obround along", fixtures::tool(1, 'B', "OB", 10, 4), ' ', 0, 0, false, 10, 4},
        {"auto-index obround at 200 on a line at 10: turned by 180",
         fixtures::tool(1, 'B', "OB", 10, 4), 'A', 200, 10, true, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool(c.tool, c.autoIndex);
        float along = 0, across = 0;
        tool_size_dir(c.toolAngle, c.direction, c.angleGiven, along, across);
        EXPECT_FLOAT_EQ(along, c.along);
        EXPECT_FLOAT_EQ(across, c.across);
    }
}

TEST_F(ToolGeomTest, ClearanceByShape) {
    struct Case {
        const char* what;
        const char* shape;
        const char* line;
        bool given;
        int value;
        float along, across, thickness;
        float expected;
    };
    // Worked values: the obround gives (10 - 4) * 0.95 = 5.7, the rectangle on an arc 0.95 * 2 =
    // 1.9, and the 40 mm round tool 40 / 4 = 10. The 4 mm tool would get 1.0 and is raised to the
    // thickness 3. On pattern=3 the rectangle ignores the given 2500 and takes 0.95 * 10.
    const Case cases[] = {
        {"given value", "RO", "pattern=16:", true, 2500, 10, 10, 1, 2.5f},
        {"given on a line cut with a rectangle", "RE", "pattern=3:", true, 2500, 10, 2, 1, 9.5f},
        {"obround", "OB", "pattern=16:", false, 0, 10, 4, 1, 5.7f},
        {"rectangle on an arc", "RE", "pattern=13:", false, 0, 10, 2, 1, 1.9f},
        {"rectangle on a line", "RE", "pattern=16:", false, 0, 10, 2, 1, 9.5f},
        {"square on an arc", "SQ", "pattern=13:", false, 0, 10, 10, 1, 9.5f},
        {"square elsewhere", "SQ", "pattern=16:", false, 0, 10, 10, 1, 2.5f},
        {"large tool: a quarter", "RO", "pattern=16:", false, 0, 40, 40, 3, 10.0f},
        {"small clearance raised to the thickness", "RO", "pattern=16:", false, 0, 4, 4, 3, 3.0f},
        {"given values are not raised", "RO", "pattern=16:", true, 1000, 4, 4, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool(fixtures::tool(1, 'B', c.shape, c.along, c.across));
        // The clearance depends on the pattern number, which tool_clearance takes from the job's
        // current line.
        setLine(c.line);
        job().thickness = c.thickness;
        EXPECT_NEAR(tool_clearance(c.given, c.value, c.along, c.across), c.expected, 1e-5);
    }
}

TEST_F(ToolGeomTest, EndPoints) {
    float x = 0, y = 0;
    // Half of 10 along angle 0, then half of 4 to the left, gives (5, 2). With both i and p
    // negative, as in the next call, both steps turn round and give (-5, -2).
    calc_rect_corner(x, y, 1, 0, 10, 4);
    EXPECT_NEAR(x, 5, 1e-5);
    EXPECT_NEAR(y, 2, 1e-5);
    x = y = 0;
    calc_rect_corner(x, y, -1, 0, -10, 4);
    EXPECT_NEAR(x, -5, 1e-5);
    EXPECT_NEAR(y, -2, 1e-5);
    x = y = 0;
    calc_arc_pt(x, y, 10, 90, 2);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 11, 1e-5);
    x = y = 0;
    calc_perp_pt(x, y, -1, 0, 4);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, -2, 1e-5);
    float x0 = 0, y0 = 0, x1 = 10, y1 = 0;
    EXPECT_NEAR(extend_line(true, 1500, 0, x0, y0, x1, y1), 13.0, 1e-5);
    EXPECT_NEAR(x0, -1.5, 1e-5);
    EXPECT_NEAR(x1, 11.5, 1e-5);
    // The points were already moved by the call before, so without a given amount they stay put
    // and the length is still 13.
    EXPECT_NEAR(extend_line(false, 1500, 0, x0, y0, x1, y1), 13.0, 1e-5);
    x = y = 0;
    // 100 less half of 10 gives x = 95, and half of 6 to the left gives y = 3; the zero offset
    // adds no third step.
    calc_g66_end(x, y, 100, 0, 10, 6, 0);
    EXPECT_NEAR(x, 95, 1e-4);
    EXPECT_NEAR(y, 3, 1e-4);
    double s = 1, c = 0;
    gen_sincos(0, s, c);
    // Exact comparison is right here, because zero degrees is answered with constants and not
    // through the rounded degree factor.
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
}

class SlotTablesTest : public ToolGeomTest {
  protected:
    // The job's slot text "SL2 " and material "SPCC-HARD" are deliberately not in the form stored
    // in the file: the reader cuts the trailing blank and keeps six characters, so they have to
    // match "SL2" and "SPCC-H".
    void SetUp() override {
        ToolGeomTest::SetUp();
        NsResetLibraryState();
        NsLoadFilePaths();
        _tools slot = fixtures::tool(1, 'B', "SP", 20, 5);
        std::memcpy(slot.slot_text, "SL2 ", 4);
        tool(slot);
        job().material = "SPCC-HARD";
        job().thickness = 1.5f;
    }
    void TearDown() override {
        NsResetLibraryState();
        ToolGeomTest::TearDown();
    }
    // The error tests compare this path with the one in the message, so it must be spelled exactly
    // as the variant's permPath builds it.
    std::string permFile(const char* name) const {
        return inst.folder("KTV9R") + "\\PERM\\" + name;
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(SlotTablesTest, SlotKalFindsTheSlotToolMaterialAndNearestThickness) {
    const SlotBlock defaults = {"ANY", {1000}, {500}, {40000}};
    const SlotBlock other = {"AL", {1500}, {700}, {50000}};
    const SlotBlock spcc = {
        "SPCC-H", {1000, 2000, 3000}, {1100, 1200, 1300}, {11000, 12000, 13000}};
    struct Case {
        const char* what;
        std::string file;
        float pitch, maxLength;
    };
    // In the first row 1500 is equally far from 1000 and 2000, and the earlier entry wins, giving
    // 1100 and 11000 thousandths. In the second row no material ends the search, so the reader
    // goes on through 20 records; the 18 blank ones of 934 bytes keep it from running into the end
    // of the file. The lower-case "sl2" also checks that case is ignored.
    const Case cases[] = {
        {"the matching record and block; 1.5 between 1.0 and 2.0 takes 1.0",
         slotRecord("SL1", {defaults}) + slotRecord("SL2", {other, spcc}), 1.1f, 11.0f},
        {"no matching material: the record's first block",
         slotRecord("SL1", {defaults}) + slotRecord("sl2", {other}) + std::string(934 * 18, '\0'),
         0.7f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(permFile("SLOT.KAL"), c.file);
        float pitch = 0, maxLength = 0;
        read_slot_kal(pitch, maxLength);
        EXPECT_NEAR(pitch, c.pitch, 1e-6);
        EXPECT_NEAR(maxLength, c.maxLength, 1e-5);
    }
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SlotTablesTest, SlotKalReadErrors) {
    const SlotBlock defaults = {"ANY", {1000}, {500}, {40000}};
    const std::string first = slotRecord("SL1", {defaults});
    struct Case {
        const char* what;
        std::string file; // empty: no file
        const char* text;
    };
    // The cuts fall inside a field: 8 bytes are the 4-byte slot name and 4 of the 6 material
    // bytes, and 20 bytes leave 10 of the 60 thickness bytes. Two complete records without a match
    // fail when the third name is read.
    const Case cases[] = {
        {"missing file", "", " file open error\n"},
        {"fewer than 20 records and no match", first + slotRecord("XX", {defaults}),
         " file read error ... slot name\n"},
        {"material name cut short", first.substr(0, 8), " file read error ... material\n"},
        {"thicknesses cut short", first.substr(0, 20), " file read error ... thick\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        // The file of the previous row has to go first, or the missing-file case could find one.
        std::filesystem::remove(inst.host(permFile("SLOT.KAL")));
        if (!c.file.empty())
            inst.writeFile(permFile("SLOT.KAL"), c.file);
        float pitch = 0, maxLength = 0;
        try {
            read_slot_kal(pitch, maxLength);
            ADD_FAILURE() << "no error";
        } catch (const GenExit& exit) {
            EXPECT_EQ(exit.code, 3);
        }
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_EQ(sink.texts()[0], permFile("SLOT.KAL") + "\n" + c.text);
    }
}

TEST_F(SlotTablesTest, PitchKalGivesTheSpeedOfTheNearestPitch) {
    PitchKal table{};
    // Pitches run from 1.0 to 15.0 and the speeds from 100 to 114, so the speed returned shows
    // which index was chosen: 3.4 is nearest to 3.0 at index 2, hence 102.
    for (int i = 0; i < 15; ++i) {
        table.pitch[i] = 1000 * (i + 1);
        table.speed[i] = static_cast<std::int16_t>(100 + i);
    }
    inst.writeFile(permFile("PITCH.KAL"), bytesOf(table));
    EXPECT_EQ(read_pitch_kal(3.4), 102);
    EXPECT_EQ(read_pitch_kal(3.5), 102); // the first of the nearest
    EXPECT_EQ(read_pitch_kal(40.0), 114);
    // 62 bytes hold the fifteen pitches and one speed. Pitch 15.0 selects the last speed, which
    // lies beyond the end, so the failure appears when the speed is read and not at the pitches.
    inst.writeFile(permFile("PITCH.KAL"), bytesOf(table).substr(0, 62));
    try {
        read_pitch_kal(15.0);
        ADD_FAILURE() << "no error";
    } catch (const GenExit&) {
    }
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], permFile("PITCH.KAL") + "\n file read error ... speed\n");
}

} // namespace
