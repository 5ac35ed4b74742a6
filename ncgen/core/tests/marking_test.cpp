// The marking-code check, the marking statement with its error comment, the sheet thickness and
// material statements and the feed mode.
#include "ncgen/core/handlers.h"
#include "ncgen/core/tests/handlerfixture.h"

#include <functional>
#include <vector>

namespace {

using gentest::HandlerTest;
using gentest::Sequence;

// Read the number as four groups of two digits, filled with zeros on the left: 5000000 is 05 00 00
// 00 and 10059900 is 10 05 99 00, and both pass. The rejected rows have a group from 11 to 98 (10
// 20 00 00), a nonzero group after a 00 group (10 00 03 00), or a value outside eight digits
// (100000000 and -1).
TEST(MarkingCode, GroupsOfTwoDigits) {
    struct Case {
        std::int64_t code;
        bool valid;
    };
    const Case cases[] = {
        {99010000, true},   {10990000, true}, {10059900, true},  {99999999, true},
        {5000000, true},    {0, true},        {1100, false},     {10000001, false},
        {10000300, false},  {5, false},       {10200000, false}, {11000000, false},
        {100000000, false}, {-1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marking_code_valid(c.code), c.valid) << c.code;
}

class MarkingTest : public HandlerTest {};

// An invalid code is still written, and its error text follows in the same block. Within a row the
// last X, Y and tool are remembered, so repeating the statement drops X10. and T1 but keeps Y20.,
// because a block needs one of the two. The value -1 prints as 2^32 - 1.
TEST_F(MarkingTest, MarkingStatements) {
    const std::string mark = "pattern=86: 1=10000 2=20000 21=5000 22=6000 37=1";
    check({
        {"a complete marking line", {}, {mark + " 95=10990000"}, "G81X10.Y20.I10990000.P5.Q6.T1"},
        {"lengths to 0.001 in a metric job",
         {},
         {"pattern=86: 1=10125 2=20000 21=5125 22=6000 95=10000000 37=1"},
         "G81X10.125Y20.I10000000.P5.125Q6.T1"},
        {"an invalid I code",
         {},
         {mark + " 95=5"},
         "G81X10.Y20.I5.P5.Q6.T1   (Error: Invalid marking code (I) )"},
        {"J of 0 is no J", {}, {mark + " 95=5000000 96=0"}, "G81X10.Y20.I5000000.P5.Q6.T1"},
        {"J and K",
         {},
         {mark + " 95=5000000 96=10000000 97=99000000"},
         "G81X10.Y20.I5000000.J10000000.K99000000.P5.Q6.T1"},
        {"a K code without a J code",
         {},
         {mark + " 95=5000000 97=3000000"},
         "G81X10.Y20.I5000000.K3000000.P5.Q6.T1   (Error: Invalid marking code (K) )"},
        {"missing X, I and P: the texts in order",
         {},
         {"pattern=86: 2=20000 22=6000 37=1"},
         "G81Y20.Q6.T1   (Error: Missing X value in source file Marking code not present (I) "
         "Missing P value in source file )"},
        {"at the current X: no X word but the Y word",
         {},
         {mark + " 95=0", mark + " 95=0"},
         "G81X10.Y20.I0.P5.Q6.T1|G81Y20.I0.P5.Q6."},
        {"a new X at the current Y: no Y word",
         {},
         {mark + " 95=0", "pattern=86: 1=30000 2=20000 21=5000 22=6000 95=0"},
         "G81X10.Y20.I0.P5.Q6.T1|G81X30.I0.P5.Q6."},
        {"a negative code as the unsigned number it is",
         {},
         {mark + " 95=-1"},
         "G81X10.Y20.I4294967295.P5.Q6.T1   (Error: Invalid marking code (I) )"},
    });
}

// Item 91 holds a character code: 83 is 'S' and starts G01 with the feed of item 92, 69 is 'E' and
// gives G00, and 88 ('X') writes nothing. The B value comes from item 93 in pattern 90 but from
// item 20 in pattern 85.
TEST_F(MarkingTest, MaterialAndFeedMode) {
    check({
        {"pattern 90 without a class: AL material gives 2",
         [](GenJob& j) { j.material = "AL5052"; },
         {"pattern=90:"},
         "G06A1.6B2|M13"},
        {"pattern 90 with thickness and class", {}, {"pattern=90: 83=2000 93=3"}, "G06A2.B3|M13"},
        {"pattern 85 with its codes around",
         {},
         {"pattern=85: 83=2000 20=3 101=1"},
         "M08|G06A2.B3|M13"},
        {"feed mode S", {}, {"pattern=91: 91=83 92=12000"}, "G01F12"},
        {"feed mode S on an inch Kalder machine",
         [](GenJob& j) {
             j.metric = false;
             j.kalder = true;
         },
         {"pattern=91: 91=83 92=12000"},
         "G01F12."},
        {"feed mode E", {}, {"pattern=91: 91=69"}, "G00"},
        {"another letter, or none", {}, {"pattern=91: 91=88 92=12000", "pattern=91: 92=1"}, ""},
    });
    fresh();
    run({"pattern=90:"});
    EXPECT_TRUE(job().pattern90);
    run({"pattern=91: 91=83 92=1000"});
    // The kind follows the G word: 1 after G01, then 0 after G00.
    EXPECT_EQ(job().lastKind, 1);
    run({"pattern=91: 91=69"});
    EXPECT_EQ(job().lastKind, 0);
}

} // namespace
