// Tests of the per-tool sort settings: the slot of a tool number, HITORDER.QUD read into the
// slots and written back in the used-tool list's order, and the files that cannot be read whole.
#include "workbench/results/hitorderqud.h"

#include "workbench/results/tests/resultsfixture.h"

#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace {

using resultstest::ResultsTest;

const std::string kQud = "C:\\KTV9R\\PMET\\HITORDER.QUD";

struct Rec {
    std::int16_t tool;
    std::uint8_t quadrant;
    char hvs;
};

// The file: an int16 count, then 4-byte records; `cut` bytes dropped from the end.
std::string qudBytes(std::int16_t count, const std::vector<Rec>& records, std::size_t cut = 0) {
    std::string out(2, '\0');
    std::memcpy(out.data(), &count, 2);
    for (const Rec& r : records) {
        char b[4];
        std::memcpy(b, &r.tool, 2);
        b[2] = static_cast<char>(r.quadrant);
        b[3] = r.hvs;
        out.append(b, 4);
    }
    out.resize(out.size() - cut);
    return out;
}

UsedToolTable usedTools(const std::vector<int>& numbers) {
    UsedToolTable used{};
    for (int number : numbers)
        used.tools[used.count++].tool_no = static_cast<std::int16_t>(number);
    return used;
}

class HitOrderQudTest : public ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ClearHitOrderSettings();
    }
    void TearDown() override {
        ClearHitOrderSettings();
        ResultsTest::TearDown();
    }
};

TEST(HitOrderSlot, ToolNumbersShareSlotsByTheirRanges) {
    const std::pair<int, int> cases[] = {
        {1, 1},     {105, 5},    {499, 99},  {500, 200}, {512, 212}, {599, 299},
        {600, 220}, {650, 270},  {700, 250}, {800, 250}, {899, 349}, {900, 100},
        {999, 199}, {1005, 105}, {0, -1},    {-5, -1},   {-512, -1},
    };
    for (const auto& [tool, slot] : cases)
        EXPECT_EQ(HitOrderSlot(tool), slot) << tool;
}

TEST_F(HitOrderQudTest, SettingsLandInTheirSlotsAndGoBackInUsedToolOrder) {
    inst.writeFile(kQud, qudBytes(4, {{105, 1, 'H'}, {512, 2, 'V'}, {650, 3, 'S'}, {899, 4, ' '}}));
    ASSERT_EQ(ReadHitOrderQud(), 1);
    const HitOrderSlots& s = HitOrderSettings();
    const struct {
        int slot, tool;
        char quadrant, hvs;
    } expected[] = {
        {5, 105, '1', 'H'}, {212, 512, '2', 'V'}, {270, 650, '3', 'S'}, {349, 899, '4', ' '}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.slot);
        EXPECT_EQ(s.tool[e.slot], e.tool);
        EXPECT_EQ(s.quadrant[e.slot], e.quadrant);
        EXPECT_EQ(s.direction[e.slot], e.hvs);
    }
    EXPECT_EQ(s.tool[6], 0);
    EXPECT_EQ(s.quadrant[6], '0');
    EXPECT_EQ(s.direction[6], ' ');

    // The used tools in their list order; a record without a tool number is left out.
    ASSERT_EQ(WriteHitOrderQud(usedTools({650, 0, 105, 899, 512, -3})), 1);
    EXPECT_EQ(inst.readFile(kQud),
              qudBytes(4, {{650, 3, 'S'}, {105, 1, 'H'}, {899, 4, ' '}, {512, 2, 'V'}}));
    EXPECT_TRUE(sink.texts().empty());
}

// Tools 520 and 600 share slot 220: a setting of one is the other's.
TEST_F(HitOrderQudTest, ToolsOfOneSlotShareTheirSetting) {
    inst.writeFile(kQud, qudBytes(1, {{600, 2, 'V'}}));
    ASSERT_EQ(ReadHitOrderQud(), 1);
    ASSERT_EQ(WriteHitOrderQud(usedTools({520})), 1);
    EXPECT_EQ(inst.readFile(kQud), qudBytes(1, {{520, 2, 'V'}}));
}

TEST_F(HitOrderQudTest, RecordsWithoutAToolNumberAreSkipped) {
    inst.writeFile(kQud, qudBytes(3, {{-12, 3, 'H'}, {0, 4, 'V'}, {12, 2, 'S'}}));
    ASSERT_EQ(ReadHitOrderQud(), 1);
    const HitOrderSlots& s = HitOrderSettings();
    EXPECT_EQ(s.tool[12], 12);
    EXPECT_EQ(s.quadrant[12], '2');
    EXPECT_EQ(s.direction[12], 'S');
    EXPECT_EQ(s.tool[0], 0);
    EXPECT_EQ(s.quadrant[0], '0');
    EXPECT_EQ(s.direction[0], ' ');
}

// A file cut inside a record keeps its whole records; the missing field decides what is reset:
// every tool number, or the quadrants or directions of the slots below 99.
TEST_F(HitOrderQudTest, FilesThatEndEarly) {
    const std::string cutRecord = qudBytes(2, {{650, 4, 'V'}, {12, 3, 'H'}});
    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // after "Read <path> file "
        bool deleted;
        // Slot 5 (set before the reading) and slot 270 (tool 650, the file's whole record).
        std::int16_t tool5, tool270;
        char quadrant5, hvs5, quadrant270, hvs270;
    } cases[] = {
        {"no count", std::string(1, '\x02'), "record number error", true, 5, 0, '2', 'S', '0', ' '},
        {"empty", "", "record number error", true, 5, 0, '2', 'S', '0', ' '},
        {"a tool number cut", cutRecord.substr(0, cutRecord.size() - 3), "turret number error",
         false, 0, 0, '2', 'S', '4', 'V'},
        {"a quadrant missing", cutRecord.substr(0, cutRecord.size() - 2), "quadrant number error",
         false, 5, 650, '0', 'S', '4', 'V'},
        {"a direction missing", cutRecord.substr(0, cutRecord.size() - 1), "HVS number error",
         false, 5, 650, '2', ' ', '4', 'V'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearHitOrderSettings();
        HitOrderSlots& s = HitOrderSettings();
        s.tool[5] = 5;
        s.quadrant[5] = '2';
        s.direction[5] = 'S';
        sink.clear();
        inst.writeFile(kQud, c.bytes);
        EXPECT_EQ(ReadHitOrderQud(), 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"Read " + kQud + " file " + c.message});
        EXPECT_EQ(inst.fileExists(kQud), !c.deleted);
        EXPECT_EQ(s.tool[5], c.tool5);
        EXPECT_EQ(s.tool[270], c.tool270);
        EXPECT_EQ(s.quadrant[5], c.quadrant5);
        EXPECT_EQ(s.direction[5], c.hvs5);
        EXPECT_EQ(s.quadrant[270], c.quadrant270);
        EXPECT_EQ(s.direction[270], c.hvs270);
        EXPECT_EQ(s.tool[12], 0) << "the cut record is not taken";
    }
}

// A file that cannot be written whole leaves the old one as it was.
TEST_F(HitOrderQudTest, FailedWriteKeepsTheOldFile) {
    const std::string old = qudBytes(1, {{12, 3, 'H'}});
    inst.writeFile(kQud, old);
    // Files of this process may not grow beyond the count and one record for a moment.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = old.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int written = WriteHitOrderQud(usedTools({12, 13}));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(written, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" Open QUADRANT file for write error"});
    EXPECT_EQ(inst.readFile(kQud), old);
}

TEST_F(HitOrderQudTest, MissingFileLeavesTheSettings) {
    HitOrderSettings().quadrant[5] = '3';
    EXPECT_EQ(ReadHitOrderQud(), 1);
    EXPECT_EQ(HitOrderSettings().quadrant[5], '3');
    EXPECT_TRUE(sink.texts().empty());
}

} // namespace
