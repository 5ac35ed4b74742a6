// The part sources of the final pass: which tool a turned line uses (or that the turn is not
// possible), how a source's lines are turned into an orientation's frame, and the file names.
#include "outside/corestage/partsources.h"

#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/sourcefiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corestage::SourceLines;

// A small turret: round, square, two rectangles of one size at 0 and 90 degrees, an obround at
// 0 degrees only, an auto-index rectangle and a rectangle at 45 degrees.
std::vector<_tools> turret() {
    return {fixtures::tool(101, 'A', "RO", 8.0),
            fixtures::tool(109, 'A', "SQ", 5.0),
            fixtures::tool(210, 'B', "RE", 30.0, 5.0, 0.0),
            fixtures::tool(211, 'B', "RE", 30.0, 5.0, 90.0),
            fixtures::tool(111, 'A', "OB", 8.0, 4.0, 0.0),
            fixtures::tool(305, 'C', "RE", 50.0, 5.0, 0.0, 'A'),
            fixtures::tool(212, 'B', "RE", 20.0, 5.0, 45.0)};
}

TEST(PartSources, TurnedToolOfEachShape) {
    const std::vector<_tools> tools = turret();
    const int n = static_cast<int>(tools.size());
    struct Case {
        int tool;
        int degrees;
        int expected;
    } cases[] = {
        {101, 90, 101},                   // round: turns freely
        {109, 90, 109},                   // square: a quarter turn is itself
        {109, 45, -1},                    // ... an eighth is not
        {210, 90, 211},                   // rectangle: the station at the turned angle
        {211, 90, 210},                   // and back
        {210, 180, 210},                  // a half turn is itself
        {211, 270, 210}, {111, 180, 111}, // obround: half turn itself
        {111, 90, -1},                    // no obround of that size at 90 degrees
        {305, 90, 305},                   // an auto-index station turns itself
        {212, 180, 212},                  // 45 + 180 is 45 modulo 180
        {212, 90, -1},   {999, 90, -1},   // a tool the turret does not hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(corestage::TurnedTool(c.tool, c.degrees, tools.data(), n), c.expected)
            << "T" << c.tool << " turned " << c.degrees;
}

TEST(PartSources, ToolsOfASourceForATurn) {
    const std::vector<_tools> tools = turret();
    SourceLines source;
    ASSERT_TRUE(corestage::ParseSource(fixtures::sourceBytes("pattern=2: 1=0 2=0 15=0 37=101\n"
                                                             "pattern=80: 1=0 2=0 15=0 37=210\n"
                                                             "pattern=2: 1=5 2=5 15=0 37=111\n"
                                                             "pattern=28:\n"),
                                       source));
    std::map<int, int> replacement;
    EXPECT_TRUE(corestage::TurnedTools(source, 180, tools.data(), 7, replacement));
    EXPECT_EQ(replacement, (std::map<int, int>{{101, 101}, {111, 111}, {210, 210}}));
    EXPECT_FALSE(corestage::TurnedTools(source, 90, tools.data(), 7, replacement));
}

TEST(PartSources, LinesTurnAboutTheZeroPointAndMoveIntoTheShapesFrame) {
    SourceLines source;
    ASSERT_TRUE(corestage::ParseSource(
        fixtures::sourceBytes(
            "pattern=27: 1=160000 2=120000 211=0\n"
            "pattern=2: 1=25000 2=75000 15=0 37=106\n"
            "pattern=80: 1=50000 2=120000 5=70000 11=270000 81=30000 82=5000 39=0 15=350000 "
            "37=211\n"
            "pattern=18: 1=10000 2=20000 3=40000 4=20000 16=4 30=78 15=0 37=101\n"
            "pattern=19: 1=80000 2=60000 9=20000 12=-90000 14=45000 16=8 28=70 15=0 37=101\n"
            "pattern=13: 1=0 2=0 8=79 9=10000 12=0 13=350000 19=1000 28=70 15=0 37=101\n"
            "pattern=13: 1=0 2=0 13=-100000\n"
            "pattern=5: 38=\"X25.Y75.\" 3=7 4=8\n"
            "pattern=301: 307=1000 308=2000 328=3000 329=4000\n"
            "pattern=38: 23=1000 24=0 29=3\n"
            "pattern=28:\n"),
        source));
    const std::string turned = corestage::TurnedSourceBytes(source, 90, 120000, 0, {{211, 210}});
    EXPECT_EQ(fixtures::sourceText(turned),
              fixtures::sourceText(fixtures::sourceBytes(
                  "pattern=27: 1=120000 2=160000 211=0\n"
                  "pattern=2: 1=45000 2=25000 15=90000 37=106\n"
                  "pattern=80: 1=0 2=50000 5=70000 11=0 81=30000 82=5000 39=0 15=80000 37=210\n"
                  "pattern=18: 1=100000 2=10000 3=100000 4=40000 16=4 30=78 15=90000 37=101\n"
                  "pattern=19: 1=60000 2=80000 9=20000 12=0 14=45000 16=8 28=70 15=90000 37=101\n"
                  "pattern=13: 1=120000 2=0 8=79 9=10000 12=90000 13=80000 19=1000 28=70 15=90000 "
                  "37=101\n"
                  "pattern=13: 1=120000 2=0 13=-10000\n"
                  "pattern=5: 38=\"X25.Y75.\" 3=7 4=8\n"
                  "pattern=301: 307=118000 308=1000 328=116000 329=3000\n"
                  "pattern=38: 23=120000 24=1000 29=3\n"
                  "pattern=28:\n")));
    // A half turn, with the head kept as it was.
    const std::string half = corestage::TurnedSourceBytes(source, 180, 160000, 120000, {});
    SourceLines back;
    ASSERT_TRUE(corestage::ParseSource(half, back));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back.head), sizeof back.head),
              std::string(reinterpret_cast<const char*>(&source.head), sizeof source.head));
    EXPECT_EQ(back.lines[1],
              fixtures::sourceBytes("pattern=2: 1=135000 2=45000 15=180000 37=106\n").substr(256));
}

// A laser source's hole arc and grid turn their point and their first place (316) or the
// grid's angle (311); the count and the step of the arc (317, 318) and the grid's columns and
// rows (317, 319) stay as the converter wrote them.
TEST(PartSources, LaserPatternsTurnTheirPointAndAngleOnly) {
    SourceLines source;
    ASSERT_TRUE(corestage::ParseSource(
        fixtures::sourceBytes(
            "pattern=308: 330=50000 331=90000 315=10000 316=0 317=3 318=30000 336=0\n"
            "pattern=309: 307=130000 308=85000 363=1 334=0 320=6000 321=6000 311=0 317=4 "
            "319=2 336=0\n"
            "pattern=28:\n"),
        source));
    EXPECT_EQ(fixtures::sourceText(corestage::TurnedLaserSourceBytes(source, 90, 120000, 0, false)),
              fixtures::sourceText(fixtures::sourceBytes(
                  "pattern=308: 330=30000 331=50000 315=10000 316=90000 317=3 318=30000 336=0\n"
                  "pattern=309: 307=35000 308=130000 363=1 334=0 320=6000 321=6000 311=90000 "
                  "317=4 319=2 336=0\n"
                  "pattern=28:\n")));
}

TEST(PartSources, ASourceShorterThanItsHeadCountsIsRefused) {
    const std::string whole = fixtures::sourceBytes("pattern=2: 1=0 2=0 37=101\npattern=28:\n");
    SourceLines source;
    EXPECT_TRUE(corestage::ParseSource(whole, source));
    EXPECT_EQ(source.lines.size(), 2u);
    EXPECT_FALSE(corestage::ParseSource(whole.substr(0, whole.size() - 1), source));
    EXPECT_FALSE(corestage::ParseSource(whole.substr(0, 255), source));
}

} // namespace
