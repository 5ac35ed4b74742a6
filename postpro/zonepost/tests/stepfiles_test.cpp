// Step files: names, the held-back line with its first and last marks, the line limit, the
// unloader M-code brackets, closing under descriptor pressure and the block concatenation.
#include "postpro/zonepost/tests/zpfixture.h"

#include <dirent.h>
#include <sys/resource.h>

using namespace zptest;
using namespace zonepost;

namespace {

int storeText(const std::string& text, int zone, int clamp, int step = SOURCE_BREAK_STEP,
              int window = 0, int level = 0) {
    const std::string bytes = lineBytes(text);
    return fnStoreSrc(reinterpret_cast<const unsigned char*>(bytes.data()), zone, clamp, window,
                      step, level);
}

// Item 101 with the two kept-together bits (8 and 24) the marks look at.
constexpr int kFlags = (1 << 8) | (1 << 24);
const int kFirst = kFlags | (1 << 9) | (1 << 26);
const int kLast = kFlags | (1 << 10) | (1 << 27);

std::string hit(int x, int flags) {
    return "pattern=2: 1=" + std::to_string(x) + " 2=50000 37=101 101=" + std::to_string(flags);
}

std::string read(int x, int flags) {
    return "pattern=2 len=28 res=0: 1=" + std::to_string(x) +
           " 2=50000 37=101 101=" + std::to_string(flags);
}

} // namespace

TEST_F(ZonePostTest, StepFileNames) {
    start();
    const struct {
        int step, zone, clamp, window, level;
        const char* name;
    } cases[] = {
        {1, 1, 0, 0, 0, "FSR01000.SRC"},  {2, 12, 1, 0, 3, "FDB12103.SRC"},
        {3, 2, 0, 1, 0, "FDL02010.SRC"},  {4, 20, 1, 1, 4, "FTR20114.SRC"},
        {5, 1, 0, 0, 0, "FBL01000.SRC"},  {6, 1, 0, 0, 0, "FRE01000.SRC"},
        {7, 3, 0, 0, 0, "FUP03000.SRC"},  {9, 1, 1, 0, 0, "FTS01100.SRC"},
        {10, 1, 0, 0, 0, "FTB01000.SRC"}, {11, 3, 0, 0, 0, "FUP03000.SRC"},
        {20, 1, 0, 0, 0, "FPS01000.SRC"}, {23, 4, 0, 0, 1, "FRP04001.SRC"},
        {24, 1, 0, 0, 0, "FTP01000.SRC"}, {30, 7, 1, 1, 1, "FNTMP07.SRC"},
    };
    for (const auto& c : cases) {
        std::string path;
        ASSERT_EQ(fnGetTmpSrcPath(path, c.zone, c.clamp, c.window, c.step, c.level), 0);
        EXPECT_EQ(path, inst.folder("FMS_TEMP") + c.name) << c.step;
    }
    std::string path;
    EXPECT_EQ(fnGetTmpSrcPath(path, 1, 0, 0, 8, 0), -2);
    EXPECT_EQ(fnGetFileInfo(1, 0, 0, 8, 0), nullptr);
    EXPECT_EQ(storeText(hit(1000, 0), 1, 0, 8), -1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"fnGetTmpSrcPath : illegal step no 8",
                                                      "fnGetFileInfo : illegal step no 8",
                                                      "fnStoreSrc - Invalid break step no. 8"}));
    // Steps 1 and 20, 6 and 23, 9 and 24, 7 and 11 count in one table.
    EXPECT_EQ(fnGetFileInfo(2, 1, 0, 1, 0), fnGetFileInfo(2, 1, 0, 20, 0));
    EXPECT_EQ(fnGetFileInfo(2, 1, 0, 7, 0), fnGetFileInfo(2, 1, 0, 11, 0));
}

// The first line after the reset is held back without a mark; a line of another combination
// marks the held one as last and itself as first; lines of one combination and lines without the
// kept-together bits get no marks; closing a zone writes the held line and the next zone's first
// line is marked first.
TEST_F(ZonePostTest, HeldBackLinesAreMarked) {
    start();
    EXPECT_EQ(storeText(hit(1000, kFlags), 1, 0), 0);
    EXPECT_FALSE(inst.fileExists(stepPath(1, 0)));
    EXPECT_EQ(storeText(hit(2000, kFlags), 1, 0), 0);
    EXPECT_EQ(storeText(hit(3000, kFlags), 1, 1), 0);
    EXPECT_EQ(storeText(hit(4000, 0), 1, 0), 0);
    EXPECT_EQ(fnCloseWfile(1, 0, SOURCE_BREAK_STEP), 0);
    zp.zones.currentZone = 2;
    EXPECT_EQ(storeText(hit(5000, kFlags), 2, 0), 0);
    EXPECT_EQ(fnCloseWfile(2, 0, SOURCE_BREAK_STEP), 0);

    EXPECT_EQ(fileLines(inst, stepPath(1, 0)),
              (std::vector<std::string>{read(1000, kFlags), read(2000, kLast), read(4000, 0)}));
    EXPECT_EQ(fileLines(inst, stepPath(1, 1)),
              (std::vector<std::string>{read(3000, kFirst | kLast)}));
    EXPECT_EQ(fileLines(inst, stepPath(1, 0, 2)), (std::vector<std::string>{read(5000, kFirst)}));
    // The head: one block and its line count.
    const std::string head = inst.readFile(stepPath(1, 0)).substr(0, 4);
    EXPECT_EQ(head, std::string("\x01\x00\x03\x00", 4));
    EXPECT_TRUE(sink.records().empty());
}

// The store of line 65536 shows the line-limit message and ends the run at once with exit code 3,
// as the close does: no write error follows it (its system error text would mean nothing).
TEST_F(ZonePostTest, StepFileHoldsAtMost65535Lines) {
    start();
    const std::string bytes = lineBytes(hit(1000, 0));
    const auto* line = reinterpret_cast<const unsigned char*>(bytes.data());
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(fnStoreSrc(line, 1, 0, 0, SOURCE_BREAK_STEP, 0), 0) << i;
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(fnGetFileInfo(1, 0, 0, 1, 0)->lineCount, 65535);
    // This store writes the 65536th line.
    EXPECT_EXIT(
        {
            notice::setSink(nullptr); // the console sink: standard error
            fnStoreSrc(line, 1, 0, 0, SOURCE_BREAK_STEP, 0);
        },
        testing::ExitedWithCode(3),
        "^Number of G-code lines in one sheet reached the limit\\.\nPlease decrease the number "
        "of G-code by 1\\) use smaller blank sheet,\n2\\) decrease quantity of parts, or 3\\) "
        "nest with simple parts\\.\n$");
}

// Machine type 5: an opening bit writes the unloader M-code line before the line; an end bit
// with the bracket open writes it after the line, the parameter in the top byte of item 101.
TEST_F(ZonePostTest, UnloaderMcodeBrackets) {
    start();
    zp.run.machineType = 5;
    zonepost::SourceLine code(9);
    code.add(31, 383);
    code.add(101, 0);
    std::memcpy(zp.steps.mcodeLine4, code.data(), 16);
    zp.steps.unloaderMcode = 383;
    zp.steps.bracketOpen = 0;
    const int open = 1 << 26;
    const int endAndClose = (1 << 25) | (1 << 27);
    EXPECT_EQ(storeText(hit(1000, open), 1, 0, TRAP_BREAK_STEP), 0);
    EXPECT_EQ(storeText(hit(2000, endAndClose), 1, 0, TRAP_BREAK_STEP), 0);
    EXPECT_EQ(storeText(hit(3000, 1 << 28), 1, 0, TRAP_BREAK_STEP), 0);
    EXPECT_EQ(fnCloseWfile(1, 0, TRAP_BREAK_STEP), 0);
    EXPECT_EQ(fileLines(inst, stepPath(TRAP_BREAK_STEP, 0)),
              (std::vector<std::string>{
                  "pattern=9 len=16 res=0: 31=383 101=0",
                  read(1000, open),
                  read(2000, 1 << 27),
                  "pattern=9 len=16 res=0: 31=383 101=" + std::to_string(2 << 24),
                  read(3000, 1 << 28),
              }));
    // The closing bit alone closed the bracket.
    EXPECT_EQ(zp.steps.bracketOpen, 0);
    EXPECT_EQ(fnGetFileInfo(1, 0, 0, TRAP_BREAK_STEP, 0)->lineCount, 5);
}

namespace {

int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n - 2;
}

} // namespace

// When the process runs out of descriptors, one open step file is closed and the open tried
// again; the closed file is opened again by name when its zone is closed.
TEST_F(ZonePostTest, OutOfDescriptorsClosesAStepFile) {
    start();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(openDescriptors() + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    int results[5];
    // Each store into a new combination writes the held line of the one before.
    for (int i = 0; i < 5; ++i)
        results[i] = storeText(hit(1000 * (i + 1), 0), 1, i % 2, SOURCE_BREAK_STEP, 0, i / 2);
    zp.steps.numSeqLevels = 3;
    const int closed = fnCloseWfile(1, 0, SOURCE_BREAK_STEP);
    setrlimit(RLIMIT_NOFILE, &saved);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(results[i], 0) << i;
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(sink.records().empty()) << sink.texts()[0];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fileLines(inst, stepPath(1, i % 2, 1, 0, i / 2)),
                  (std::vector<std::string>{read(1000 * (i + 1), 0)}))
            << i;
}

TEST_F(ZonePostTest, DebugLevel3KeepsStepFiles) {
    start();
    for (int debug : {3, 0}) {
        zp.run.debugLevel = debug;
        ASSERT_EQ(storeText(hit(1000, 0), 1, 0), 0);
        ASSERT_EQ(fnCloseWfile(1, 0, SOURCE_BREAK_STEP), 0);
        ASSERT_TRUE(inst.fileExists(stepPath(1, 0)));
        EXPECT_EQ(fnDelTmpSrc(SOURCE_BREAK_STEP), 0);
        EXPECT_EQ(inst.fileExists(stepPath(1, 0)), debug == 3) << debug;
    }
}

namespace {

std::string blockLine(int x, int tool, int block, int pattern = 2) {
    std::string text = "pattern=" + std::to_string(pattern) + ": 1=" + std::to_string(x) +
                       " 2=50000 37=" + std::to_string(tool);
    if (block != 0)
        text += " 104=" + std::to_string(block);
    return text;
}

std::string readBlock(int x, int tool, int block) {
    std::string text = "pattern=2 len=" + std::to_string(block != 0 ? 28 : 22) +
                       " res=0: 1=" + std::to_string(x) + " 2=50000 37=" + std::to_string(tool);
    if (block != 0)
        text += " 104=" + std::to_string(block);
    return text;
}

} // namespace

// Step 5 of a combination: the begin blocks 1001-1005 (1105 belongs to 1005), then per tool of the
// pattern tool list its sorted hits and its middle block, the middle blocks of the other tools,
// the sorted hits left, and the end blocks.
TEST_F(ZonePostTest, BlocksAreConcatenatedInto5) {
    start();
    zp.mach.patternTools[0] = 101;
    zp.mach.patternTools[1] = 107;
    zp.mach.patternTools[2] = 0;
    const std::string sorted = stepPath(20, 0);
    const std::string blocks = stepPath(2, 0);
    fixtures::writeSource(inst, sorted,
                          blockLine(1, 101, 0) + "\n" + blockLine(2, 101, 0) + "\n" +
                              blockLine(3, 107, 0) + "\n" + blockLine(4, 206, 0) + "\n");
    fixtures::writeSource(inst, blocks,
                          blockLine(10, 101, 1001) + "\n" + "pattern=34: 27=500\n" +
                              blockLine(11, 101, 1105) + "\n" + blockLine(12, 101, 1003) + "\n" +
                              blockLine(13, 107, 3107) + "\n" + blockLine(14, 112, 3012) + "\n" +
                              blockLine(15, 101, 4001) + "\n" + "pattern=48: 62=1\n");
    fnGetFileInfo(1, 0, 0, 20, 0)->lineCount = 4;
    fnGetFileInfo(1, 0, 0, 2, 0)->lineCount = 8;
    ASSERT_EQ(fnCatZoneBlocks(), 0);
    EXPECT_EQ(fileLines(inst, stepPath(5, 0)), (std::vector<std::string>{
                                                   readBlock(10, 101, 1001),
                                                   "pattern=34 len=10 res=0: 27=500",
                                                   readBlock(12, 101, 1003),
                                                   readBlock(11, 101, 1105),
                                                   readBlock(1, 101, 0),
                                                   readBlock(2, 101, 0),
                                                   readBlock(3, 107, 0),
                                                   readBlock(13, 107, 3107),
                                                   readBlock(14, 112, 3012),
                                                   readBlock(4, 206, 0),
                                                   readBlock(15, 101, 4001),
                                               }));
    EXPECT_TRUE(sink.records().empty());
}
