// Tests of the parts tables, the record operations, the part limits and the JRW mode.
#include "workbench/entry/tests/fixture.h"

#include <cmath>
#include <limits>

using entrytest::addLines;
using entrytest::EntryTest;
using entrytest::Line;
using entrytest::snapshot;

namespace {

class PartsDataTest : public EntryTest {};

// Reads the table that is current at the call. The index is not held to the count, which lets a
// test look at a slot past the end.
std::string pathOf(int index) {
    return std::string(nsfield::text(CurrentParts()[index].part_path));
}

} // namespace

TEST(RoundToThousandth, RoundsHalfAwayAndTruncates) {
    // The step up comes below the half: 0.00045 is 0.45 thousandths and gives 1, while 0.0004
    // gives 0. Negative values mirror the positive ones.
    struct Case {
        double value;
        std::int32_t expected;
    } cases[] = {
        {1.0, 1000},
        {1.2345, 1235},
        {-1.2345, -1235},
        {0.0004, 0},
        {0.00045, 1},
        {-0.00045, -1},
        {2.9999, 3000},
        {0.0, 0},
        {2147483.0, 2147483000},
        {-2147483.0, -2147483000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToThousandth(c.value), c.expected) << c.value;
    // The way back divides by 1000, so 1.2345 returns as 1.235 and not as it was entered.
    EXPECT_DOUBLE_EQ(ThousandthsToValue(1235), 1.235);
}

TEST(RoundToThousandth, ValuesOutsideTheRangeAreHeldAndRecognised) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN becomes 0, which looks like a real entry; FitsThousandths is what tells the two apart.
    EXPECT_EQ(RoundToThousandth(nan), 0);
    EXPECT_EQ(RoundToThousandth(inf), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(RoundToThousandth(-inf), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(RoundToThousandth(1e300), std::numeric_limits<std::int32_t>::max());
    // 2147484 times 1000 is above the 32-bit maximum of 2147483647, while 2147483000 still fits.
    for (double bad : {nan, inf, -inf, 1e300, 2147484.0, -2147484.0})
        EXPECT_FALSE(FitsThousandths(bad)) << bad;
    for (double good : {0.0, 1.5, -1.5, 2147483.0, -2147483.0})
        EXPECT_TRUE(FitsThousandths(good)) << good;
}

TEST_F(PartsDataTest, ShiftOpensLinesAndRefusesWhatWouldBreakTheTable) {
    addLines({Line{.path = "A"}.build(), Line{.path = "B"}.build()});
    // At or past the end: appended, the old count returned.
    EXPECT_EQ(ShiftPartsData(5), 2);
    EXPECT_EQ(CurrentParts().count, 3);
    // Inside: the lines move down, the opened line still holds its old bytes.
    EXPECT_EQ(ShiftPartsData(1), 1);
    EXPECT_EQ(CurrentParts().count, 4);
    EXPECT_EQ(pathOf(0), "A");
    EXPECT_EQ(pathOf(1), "B");
    EXPECT_EQ(pathOf(2), "B");
    // A line without a part path: nothing moves.
    const std::string before = snapshot(CurrentParts());
    // Slot 3 now holds the line appended first, which was never given a path.
    EXPECT_EQ(ShiftPartsData(3), -1);
    EXPECT_EQ(snapshot(CurrentParts()), before);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error !\n#ShiftPartsData"});
    // A full table takes no line.
    sink.clear();
    // Only the count is raised. An index at the end would append in a shorter table, but here it
    // gives -1.
    CurrentParts().count = kPartsTableSize;
    EXPECT_EQ(ShiftPartsData(kPartsTableSize), -1);
    EXPECT_EQ(CurrentParts().count, kPartsTableSize);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error !\n#ShiftPartsData"});
}

TEST_F(PartsDataTest, DeleteRemovesALineAndRefusesOthers) {
    addLines({Line{.path = "A"}.build(), Line{.path = "B"}.build(), Line{.path = "C"}.build()});
    // Indexes just outside 0 to 2 give 0 without a message, unlike the pathless line further down.
    EXPECT_EQ(ShiftPartsData_Delete(-1), 0);
    EXPECT_EQ(ShiftPartsData_Delete(3), 0);
    EXPECT_EQ(ShiftPartsData_Delete(0), 1);
    EXPECT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(pathOf(0), "B");
    EXPECT_EQ(pathOf(1), "C");
    EXPECT_EQ(pathOf(2), "C"); // the slot past the end keeps its bytes
    EXPECT_TRUE(sink.records().empty());
    // The index is in range but the line has no path, so the delete is refused with a message and
    // the count stays.
    CurrentParts()[1].part_path[0] = '\0';
    EXPECT_EQ(ShiftPartsData_Delete(1), 0);
    EXPECT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error !\n#ShiftPartsData_Delete"});
    // Clearing also blanks the path of the first slot; after that index 0 is out of range again.
    ClearPartsTable();
    EXPECT_EQ(CurrentParts().count, 0);
    EXPECT_EQ(CurrentParts()[0].part_path[0], '\0');
    EXPECT_EQ(ShiftPartsData_Delete(0), 0);
}

TEST_F(PartsDataTest, FileKindOfALine) {
    // Kinds 0 to 2 belong to group 0, and from kind 3 to 6 the group is the kind less one, so kind
    // 4 sets output 3. Kind 7 sets no output although the call succeeds, and mode 0 is refused
    // whatever the kind.
    struct Case {
        std::uint8_t mode, kind;
        const char* ext;
        const char* text; // what GetPartFileKindText appends
        int group;        // the output ClassifyPartFileKind sets to 0 (-1: none)
    } cases[] = {
        {1, 0, "", " .gcd", 0}, {2, 0, "", " .lcd", 0},    {2, 1, "", " .gcd", 0},
        {1, 2, "", " .lcd", 0}, {1, 3, "NcX", " .ncx", 2}, {1, 4, "DXF", " .dxf", 3},
        {2, 5, "", " .krq", 4}, {1, 6, "", " .prt", 5},    {1, 7, "ABC", "", -1},
        {0, 4, "DXF", "", -1},
    };
    for (const Case& c : cases) {
        PartsData line = Line{}.build();
        line.source_mode = c.mode;
        line.file_kind = c.kind;
        nsfield::setText(line.extension, c.ext);
        // Starting with text shows that the kind is appended and that an unknown kind leaves the
        // text as it was.
        std::string text = "P1";
        GetPartFileKindText(line, text);
        EXPECT_EQ(text, std::string("P1") + c.text) << int(c.mode) << "/" << int(c.kind);

        // Filled without a terminator, so an extension that was not written or not ended would
        // show as x characters.
        char ext[4] = {'x', 'x', 'x', 'x'};
        int mode = -5, kind = -5;
        // With mode 0 the result is 0, yet mode and kind are still handed out and the extension is
        // made empty.
        EXPECT_EQ(GetPartFileKind(line, ext, mode, kind), c.mode != 0 ? 1 : 0);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(std::string(ext, strnlen(ext, 4)),
                  c.mode != 0 ? std::string(c.ext).substr(0, 3) : "");

        // The 9 marks an output that was not touched, which is what mode 0 must leave; an accepted
        // line sets the outputs outside its group to -1.
        int out[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ClassifyPartFileKind(line, out[0], out[1], out[2], out[3], out[4], out[5]),
                  c.mode != 0 ? 1 : 0);
        for (int i = 0; i < 6; ++i) {
            int expected = c.mode == 0 ? 9 : -1;
            // Group 0 sets two outputs, so mode 1 with kind 0 gives 0, 0, -1, -1, -1, -1.
            if (c.mode != 0 && (i == c.group || (c.group == 0 && i == 1)))
                expected = 0;
            EXPECT_EQ(out[i], expected) << int(c.mode) << "/" << int(c.kind) << " output " << i;
        }
    }
}

TEST_F(PartsDataTest, SplitMovesFillerLinesInEntryOrder) {
    PartsData a = Line{.path = "A"}.build();
    PartsData b = Line{.path = "B"}.build();
    PartsData c = Line{.path = "C"}.build();
    PartsData d = Line{.path = "D"}.build();
    b.filler = 1;
    d.filler = 1;
    addLines({a, b, c, d});
    FillerParts().count = 7; // an older filler list is replaced
    // The regular table closes up to A, C and the filler table holds B, D. The stale count of 7
    // must not be added to.
    EXPECT_EQ(SplitFillerParts(), 1);
    ASSERT_EQ(RegularParts().count, 2);
    ASSERT_EQ(FillerParts().count, 2);
    EXPECT_EQ(nsfield::text(RegularParts()[0].part_path), "A");
    EXPECT_EQ(nsfield::text(RegularParts()[1].part_path), "C");
    EXPECT_EQ(nsfield::text(FillerParts()[0].part_path), "B");
    EXPECT_EQ(nsfield::text(FillerParts()[1].part_path), "D");
}

TEST_F(PartsDataTest, FillerScopeSwapsTheCurrentTable) {
    addLines({Line{.path = "R"}.build()});
    {
        // While the scope lives, CurrentParts() is the filler table itself and not a copy, so the
        // lines added here land in FillerParts().
        FillerTableScope scope;
        EXPECT_TRUE(FillerTableIsCurrent());
        EXPECT_EQ(&CurrentParts(), &FillerParts());
        addLines({Line{.path = "F1"}.build(), Line{.path = "F2"}.build()});
    }
    EXPECT_FALSE(FillerTableIsCurrent());
    EXPECT_EQ(RegularParts().count, 1);
    EXPECT_EQ(FillerParts().count, 2);
    // The filler table is made current before the scope opens. At its end the scope must go back
    // to the earlier state, not simply to the regular table.
    SwapPartsTables(true);
    {
        FillerTableScope scope; // already shown: stays shown afterwards
    }
    EXPECT_TRUE(FillerTableIsCurrent());
}

TEST_F(PartsDataTest, MaterialDifference) {
    const PartsData a = Line{}.build();
    // Path and quantity do not count as material; a different material or thickness alone is
    // enough.
    EXPECT_FALSE(DiffersInMaterial(a, Line{.path = "other", .quantity = 9}.build()));
    EXPECT_TRUE(DiffersInMaterial(a, Line{.material = "AL"}.build()));
    EXPECT_TRUE(DiffersInMaterial(a, Line{.thickness = 1001}.build()));
}

TEST_F(PartsDataTest, LimitsFollowTheNestType) {
    EXPECT_EQ(GetPartsLimit(), 600);
    // Both messages take the limit from the setup at the time of the call, so the same two calls
    // give 600 here and 200 after the nest type changes.
    ShowPartsLimit();
    ShowZrnTotalLimit();
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    EXPECT_EQ(GetPartsLimit(), 200);
    ShowPartsLimit();
    ShowZrnTotalLimit();
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "Total number of parts exceeds the limit (600). ",
                  "Total number of (regular & filler) parts exceeds the limit (600). \nCannot "
                  "continue!! ",
                  "Total number of parts exceeds the limit of ZRN nest (200). ",
                  "Total number of (regular & filler) parts exceeds the limit of ZRN nest (200). "
                  "\nCannot continue!! "}));
}

TEST_F(PartsDataTest, JrwModeOfTheUnloaders) {
    // For nest types 0 and 2 the rows follow unloader 3. For nest type 1 the model matters: with
    // XJ30 the ZRN unloader decides between the two rows, with XJ30L the ordinary unloader does.
    // Blanks after the model name do not change the result.
    struct Case {
        std::uint8_t nestType, unloader, zrnUnloader;
        const char* model;
        bool jrw;
    } cases[] = {
        {0, 3, 0, "VJ2510", true},   {0, 2, 2, "VJ2510", false}, {1, 3, 2, "XJ30", true},
        {1, 3, 1, "XJ30", false},    {1, 3, 2, "XJ30L", true},   {1, 0, 2, "XJ30L", false},
        {1, 0, 2, "XJ30L  ", false}, {2, 3, 0, "", true},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so no value of the previous row carries over.
        NsSetupRecord setup{};
        setup.nest_type = c.nestType;
        setup.unloader = c.unloader;
        setup.zrn_unloader = c.zrnUnloader;
        configure(setup);
        nsfield::setText(NsCurMachineRecord().model, c.model, nsfield::Terminator::Optional);
        EXPECT_EQ(IsJrwMode(), c.jrw) << int(c.nestType) << " " << int(c.unloader) << " "
                                      << int(c.zrnUnloader) << " " << c.model;
    }
}
