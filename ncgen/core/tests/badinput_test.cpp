// Bad input of the punching and laser handlers: items absent, zero, negative or at the ends of
// their range, counts of 0 and below, a station no tool carries. No handler divides by zero (the
// sanitizers of the test build watch every case); each writes what its statement gives, or ends
// the run with exit code 3 after one of two refusals: a station that no tool record carries, a
// word beyond the range the converter reads back.
#include "ncgen/core/tests/handlerfixture.h"

#include <limits>
#include <map>
#include <vector>

namespace {

using gentest::HandlerTest;

// The items each punching pattern reads.
const std::map<int, std::vector<int>>& itemsByPattern() {
    static const std::map<int, std::vector<int>> items = {
        {2, {1, 2, 15, 37, 75, 101, 102, 103, 211, 212}},
        {3, {1, 2, 3, 4, 15, 19, 36, 37, 39, 75, 101, 103}},
        {4, {1, 2, 5, 6, 11, 15, 35, 37, 39, 75, 101, 103}},
        {5, {1, 2, 3, 4, 21, 31, 88, 101, 103}},
        {6, {1, 2, 9, 12, 15, 16, 28, 37, 75, 101, 103}},
        {8, {1, 2, 26, 44, 85, 101, 103}},
        {9, {31, 101}},
        {11, {1, 3, 87, 101, 103}},
        {13, {1, 2, 8, 9, 12, 14, 15, 19, 37, 75, 101, 103}},
        {15, {1, 2, 15, 37, 44, 101, 103}},
        {16, {1, 2, 5, 11, 15, 19, 36, 37, 39, 75, 101, 103}},
        {18, {1, 2, 3, 4, 15, 16, 30, 37, 75, 101, 103}},
        {19, {1, 2, 9, 12, 14, 15, 16, 28, 37, 75, 101, 103}},
        {27, {1, 2}},
        {28, {}},
        {29, {26, 31}},
        {30, {1, 2, 8, 10, 19, 37, 75, 101, 103}},
        {31, {1, 2, 11, 15, 17, 18, 21, 22, 30, 34, 37, 75, 101, 103}},
        {33, {26, 31, 101}},
        {34, {27}},
        {80, {1, 2, 5, 6, 11, 15, 37, 39, 75, 81, 82, 101, 103}},
        {81, {1, 2, 5, 11, 15, 19, 37, 75, 84, 101, 103}},
        {82, {1, 2, 5, 11, 15, 19, 37, 75, 83, 84, 101, 103}},
        {83, {26, 44, 101, 103}},
        {85, {20, 83, 101, 103}},
        {86, {1, 2, 21, 22, 37, 95, 96, 97, 101, 103}},
        {90, {83, 93}},
        {91, {91, 92}},
        {92, {1, 2, 5, 11, 15, 19, 37, 92, 101, 103}},
        {170, {354}},
        {192, {}},
        {200, {1, 2, 15, 37, 101, 103}},
        {201, {103, 305, 328, 329}},
        {202, {103, 305, 307, 308, 328, 329, 330, 331, 332, 355}},
        {203, {}},
    };
    return items;
}

// The items each laser pattern of table A reads (and pattern 48's head selection).
const std::map<int, std::vector<int>>& laserItemsByPattern() {
    static const std::vector<int> shape = {302, 303, 304, 305, 306, 307, 308, 309,
                                           310, 311, 312, 313, 314, 336, 349};
    static const std::map<int, std::vector<int>> items = {
        {48, {62}},
        {300, {307, 308, 336}},
        {301, {303, 305, 307, 308, 328, 329, 336, 350, 351}},
        {302, {303, 305, 307, 308, 328, 329, 330, 331, 332, 336, 350, 351}},
        {303, shape},
        {304, shape},
        {305, shape},
        {312, {307, 308, 322, 336}},
        {313, {323, 336}},
        {315, {301, 307, 308, 336}},
        {316, {301, 336}},
        {318, {304, 324, 336}},
        {321, {337, 336}},
        {330, {303, 323, 336, 349, 350, 351}},
        {331, {336, 352, 353, 354, 355}},
        {332, {336, 347, 348}},
        {333, {336, 337, 349}},
        {334, {}},
    };
    return items;
}

std::string lineOf(int pattern, const std::vector<int>& codes, std::int64_t value) {
    std::string line = "pattern=" + std::to_string(pattern) + ":";
    for (int code : codes)
        line += " " + std::to_string(code) + "=" + std::to_string(value);
    return line;
}

// The machines the lines run on: families, units, clamps (positioning on), CRVXJ.
struct Machine {
    const char* what;
    int family;
    bool metric;
    bool clamps;
};

const Machine kMachines[] = {
    {"family 6 metric with clamps", 6, true, true},
    {"family 200 inch", 200, false, false},
    {"family 3000 metric", 3000, true, false},
};

class BadInputTest : public HandlerTest {
  protected:
    void machine(const Machine& m) {
        fresh();
        job().family = m.family;
        job().metric = m.metric;
        if (m.clamps) {
            job().clamps[0] = 400000;
            job().clamps[1] = 1400000;
            job().machine.clamp_size1 = 100000;
            job().machine.clamp_size2 = 10000;
            job().machine.x_high[0] = 3000000;
            job().curStation = 1;
            job().curX = 100.0f;
            job().curY = 20.0f;
        }
    }
    // Dispatches a line; false when the run ended (its exit code in `exitCode`).
    bool dispatch(const std::string& line) {
        setLine(line);
        try {
            pat_dispatch();
        } catch (const GenExit& exit) {
            exitCode = exit.code;
            return false;
        }
        return true;
    }
    // Whether the run ended by one of the two refusals (exit code 3 after its message).
    bool refused() const {
        const std::string text = sink.texts().empty() ? std::string() : sink.texts().back();
        return exitCode == 3 && (text.find("has no tool at station") != std::string::npos ||
                                 text.find("is out of the range of its word") != std::string::npos);
    }
    int exitCode = 0;
    testsupport::RecordingSink sink;
};

TEST_F(BadInputTest, NoHandlerStopsTheRun) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    for (const Machine& m : kMachines) {
        for (const auto& [pattern, codes] : itemsByPattern()) {
            // Loops of rings, passes and rows run as far as their counts: a grid gets counts of
            // a thousand, the ends of the range go to the patterns without such loops.
            const std::int64_t large = pattern == 31 ? 1000 : 1000000;
            std::vector<std::string> lines = {lineOf(pattern, {}, 0)};
            for (std::int64_t value :
                 {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1}, -large, large})
                lines.push_back(lineOf(pattern, codes, value));
            if (pattern != 4 && pattern != 30 && pattern != 31)
                for (std::int64_t value : {kMin, kMax})
                    lines.push_back(lineOf(pattern, codes, value));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                SCOPED_TRACE(std::string(m.what) + ": " + line);
                machine(m);
                sink.clear();
                exitCode = 0;
                // No items, every item 0 or every item 1 (station 1 is a tool): the statement is
                // written; other values may meet a refusal, never another end.
                const bool plain = i == 0 || i == 1 || i == 3;
                if (!dispatch(line)) {
                    EXPECT_TRUE(!plain && refused()) << ::testing::PrintToString(sink.texts());
                }
                const std::string text = this->text();
                EXPECT_TRUE(text.empty() || text.back() == '\n');
                EXPECT_EQ(text.find('\0'), std::string::npos);
            }
        }
    }
}

// The laser statements on a combination machine with its tables read, with automatic and
// explicit conditions, on the punching table and (for the rows the tables share) with the laser
// head of an FS controller selected; items absent, zero, at the ends of their range, contours of
// zero length; each line after a contour that left a cut, a compensation and a G32 section open.
TEST_F(BadInputTest, LaserStatementsOnACombinationMachine) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Laser {
        const char* what;
        int conditionSwitch;
        bool fsTable;
        int family;
    };
    const Laser lasers[] = {
        {"automatic conditions", 0, false, 6},
        {"explicit conditions", 1, false, 200},
        {"FS laser head selected", 0, true, 6},
    };
    for (const Machine& m : kMachines) {
        for (const Laser& laser : lasers) {
            for (const auto& [pattern, codes] : laserItemsByPattern()) {
                if (laser.fsTable && find_row(kComboTableB, pattern) &&
                    find_row(kComboTableB, pattern)->handler !=
                        (find_row(kComboTableA, pattern) ? find_row(kComboTableA, pattern)->handler
                                                         : PatHandler::None))
                    continue; // table B's own rows are not built here
                std::vector<std::string> lines = {lineOf(pattern, {}, 0)};
                for (std::int64_t value :
                     {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1}, std::int64_t{-1000000},
                      std::int64_t{1000000}, kMin, kMax})
                    lines.push_back(lineOf(pattern, codes, value));
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::string& line = lines[i];
                    SCOPED_TRACE(std::string(m.what) + ", " + laser.what + ": " + line);
                    machine(m);
                    GenJob& j = job();
                    j.family = laser.family;
                    j.corvel = true;
                    j.conditionSwitch = laser.conditionSwitch;
                    j.eWordSwitch = laser.conditionSwitch == 0;
                    j.fs = laser.fsTable;
                    j.laserTable = laser.fsTable;
                    j.machine.dead_zone_x = 50000;
                    j.machine.dead_zone_y = 40000;
                    GenLaser& l = j.laser;
                    l.cutHeight = 2500;
                    l.raiseHeight = 5000;
                    l.tb2Compensation = -3;
                    l.tb2DefaultCondition = 32767;
                    // A cut, a compensation and a section left open by an earlier contour.
                    l.cutting = true;
                    l.compActive = true;
                    l.g32Open = true;
                    l.headRaised = false;
                    // No items, every item 0 or 1: written twice; other values may meet a
                    // refusal (a word beyond its range), never another end.
                    const bool plain = i == 0 || i == 1 || i == 3;
                    for (int twice = 0; twice < 2; ++twice) {
                        sink.clear();
                        exitCode = 0;
                        if (!dispatch(line)) {
                            EXPECT_TRUE(!plain && refused())
                                << ::testing::PrintToString(sink.texts());
                            break;
                        }
                    }
                    const std::string text = this->text();
                    EXPECT_TRUE(text.empty() || text.back() == '\n');
                    EXPECT_EQ(text.find('\0'), std::string::npos);
                }
            }
        }
    }
}

TEST_F(BadInputTest, AStationNoToolCarries) {
    const char* const lines[] = {
        "pattern=2: 1=10000 2=10000 37=99",
        "pattern=3: 1=10000 2=10000 3=50000 4=10000 37=99",
        "pattern=4: 1=10000 2=10000 5=50000 6=30000 37=99",
        "pattern=6: 1=10000 2=10000 9=20000 16=4 37=99",
        "pattern=13: 1=10000 2=10000 9=20000 14=90000 37=99",
        "pattern=15: 1=10000 2=10000 37=99",
        "pattern=16: 1=10000 2=10000 5=50000 37=99",
        "pattern=18: 1=10000 2=10000 3=50000 16=4 37=99",
        "pattern=19: 1=10000 2=10000 9=20000 14=10000 16=4 37=99",
        "pattern=30: 1=10000 2=10000 10=50000 37=99",
        "pattern=31: 1=10000 2=10000 17=3 18=3 21=10000 22=10000 37=99",
        "pattern=80: 1=10000 2=10000 5=50000 81=20000 82=5000 37=99",
        "pattern=81: 1=10000 2=10000 5=50000 37=99",
        "pattern=82: 1=10000 2=10000 5=50000 37=99",
        "pattern=86: 1=10000 2=10000 21=1000 22=1000 95=0 37=99",
        "pattern=92: 1=10000 2=10000 5=50000 19=2500 37=99",
        "pattern=200: 1=10000 2=10000 37=99",
    };
    // Another tool record would punch the holes with that tool: the run ends before the station
    // is written, on a CRVXJ machine too.
    for (bool crvxj : {false, true}) {
        for (const char* line : lines) {
            SCOPED_TRACE(std::string(line) + (crvxj ? " on CRVXJ" : ""));
            fresh();
            sink.clear();
            job().crvxj = crvxj;
            ASSERT_FALSE(dispatch(line));
            EXPECT_EQ(exitCode, 3);
            const std::string pattern =
                std::string(line).substr(8, std::string(line).find(':') - 8);
            EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                        "Pattern " + pattern +
                                        ": the machine/tool file has no tool at station 99."});
            EXPECT_EQ(this->text().find("T99"), std::string::npos) << this->text();
        }
    }
}

} // namespace
