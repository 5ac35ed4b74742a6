// The keywords and angles of shape parts: GetRotation, GetAngle, GetAngleCommonLine and
// GetRotationAngle, with the messages an invalid single count shows.
#include "extlibs/arrangelink/tests/lefixture.h"

namespace letest {
namespace {

// Runs tables and single calls through four functions and compares both the returned value and the
// texts that reach the sink. The sink gathers messages across calls, so a test either clears it
// for each row or compares the whole list, in call order, at the end. The machine kind is not a
// parameter of GetRotation but shared state in LeData(), so the keyword test sets it before each
// call.
class RotationTest : public LeTest {};

TEST_F(RotationTest, RotationKeywordByMachineKindCountAndOption) {
    struct Row {
        int machineKind;
        int singles;
        int commonLine;
        int option;
        const char* keyword;
        const char* message; // nullptr: none
    };
    const Row rows[] = {
        {0, 2, 0, 1, "Free", nullptr},
        {0, 2, 0, 3, "90", nullptr},
        {0, 2, 0, 0, "180", nullptr},
        {0, 4, 0, 4, "90_ONLY", nullptr},
        {0, 4, 0, 5, "90_180", nullptr},
        {0, 4, 0, 0, "90", nullptr},
        {0, 8, 0, 1, "Free", nullptr},
        {0, 1, 0, 1, "No", nullptr},
        // A common-line part of two shapes counts as one of four.
        {0, 2, 1, 4, "90_ONLY", nullptr},
        {0, 4, 1, 0, "90",
         "Fatal error: GetRotation - Invalid singlecount for punch common line part detected"},
        {0, 3, 0, 1, "No", "Fatal error: GetRotation - Invalid singlecount detected"},
        {3, 4, 0, 5, "90_180", nullptr},
        // Lasers (kinds 2 and 4): one shape is fixed, option 2 half turns, anything else free.
        {2, 1, 0, 2, "No", nullptr},
        {2, 2, 0, 2, "180", nullptr},
        {4, 4, 0, 5, "Free", nullptr},
        {4, 3, 0, 1, "Free", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.machineKind << " count " << r.singles
                                        << " common " << r.commonLine << " option " << r.option);
        // Without this, the message of an invalid count would still be there when the next row
        // expects none.
        sink.clear();
        LeData().machineKind = r.machineKind;
        // Starts as a text no row expects, so a call that leaves it alone fails. That covers the
        // invalid counts too: three shapes must still give "No".
        std::string text = "stale";
        GetRotation(r.singles, r.commonLine, r.option, text);
        EXPECT_EQ(text, r.keyword);
        if (r.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{r.message});
        else
            EXPECT_TRUE(sink.texts().empty());
    }
}

// The angle is the index times an even share of the full turn: index 3 of 8 gives 3 * 45 = 135,
// and index 3 of 4 gives 270 under option 1. Options 4 and 5 both turn that 270 into 90; they
// differ at index 2, which gives 0 under option 4 and 180 under option 5.
TEST_F(RotationTest, RotationAngleOfAPlacedShape) {
    struct Row {
        int singles;
        int index;
        int commonLine;
        int option;
        double angle;
    };
    const Row rows[] = {
        {4, 3, 0, 4, 90.0},
        {4, 3, 0, 5, 90.0},
        {4, 3, 0, 1, 270.0},
        {4, 2, 0, 4, 0.0},
        {4, 2, 0, 5, 180.0},
        {8, 3, 0, 1, 135.0},
        {2, 1, 0, 1, 180.0},
        {1, 0, 0, 1, 0.0},
        // Common line: two shapes are turns of 90 degrees.
        {2, 1, 1, 1, 90.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.singles << " " << r.index << " " << r.commonLine << " " << r.option);
        EXPECT_EQ(GetRotationAngle(r.singles, r.index, r.commonLine, r.option), r.angle);
    }
    // Checked before the two invalid calls, so the list compared below can hold only their
    // messages.
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(GetRotationAngle(5, 1, 0, 1), 0.0);
    // A message does not imply a zero angle: the count of five yields 0, but a common-line count
    // of four still yields 90.
    EXPECT_EQ(GetRotationAngle(4, 1, 1, 1), 90.0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "Fatal error: GetRotationAngle - Invalid singlecount detected",
                  "Fatal error: GetRotationAngle - Invalid singlecount for punch common line part "
                  "detected"}));
}

TEST_F(RotationTest, ArrayAnglesAreZeroAfterAnInvalidCount) {
    const int pair[2] = {1, 3};
    double a = -1, b = -1;
    GetAngle(4, pair, a, b);
    EXPECT_EQ(a, 90.0);
    EXPECT_EQ(b, 270.0);
    GetAngle(8, pair, a, b);
    EXPECT_EQ(a, 45.0);
    EXPECT_EQ(b, 135.0);
    // For a single shape the indices 1 and 3 do not matter: both angles are 0 and no message
    // appears.
    GetAngle(1, pair, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_TRUE(sink.texts().empty());
    // Seven is not an expected angle, so the zeros below prove that the failing call writes both
    // outputs.
    a = b = 7;
    GetAngle(3, pair, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);

    const int small[2] = {0, 1};
    GetAngleCommonLine(2, small, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 90.0);
    a = b = 7;
    GetAngleCommonLine(3, small, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    // The count is valid here, but index 3 does not exist among two shapes, which has a message of
    // its own. The angles are not compared.
    GetAngleCommonLine(2, pair, a, b);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Fatal error: GetAngle - Invalid singlecount detected",
                                "Fatal error: GetAngleCommonLine - Invalid singlecount detected",
                                "Fatal error: GetAngleCommonLine - Invalid shape index detected"}));
}

} // namespace
} // namespace letest
