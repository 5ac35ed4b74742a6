// The order edit of LeLayout.dat by a zone's location file: blocks taken in the zone's order, one
// heading each, unmatched blocks after them, common blocks divided over the zone border, and a
// layout left byte for byte as it was when the edit fails. The order import the other way round:
// the zone files rewritten in the order of the layout's blocks.
#include "extlibs/arrangelink/tests/lefixture.h"

#include "extlibs/arrangelink/arrangelink.h"

#include "datalib/nsformat.h"
#include "testsupport/processrunner.h"

#include <cstring>

namespace letest {
namespace {

using fixtures::thousandths;

// A location block of the fixture layout.
struct Block {
    // The part together with the position identifies a block; part numbers repeat within a
    // pattern.
    int part;
    double x, y;
    int countX = 1, countY = 1;
    // The number of the block's record in the common block list, counted from 1; 0 is an ordinary
    // block.
    int common = 0;
};

// The pitch follows from the counts: 50 along X and 20 along Y where there is more than one part,
// otherwise 0. The tests compare whole layouts as text, so spacing and decimals have to agree with
// what the edit reads and copies.
std::string blockText(const Block& b, bool heading = true) {
    std::string out = heading ? "\n*LOCATION\n" : "";
    out += NsFormat("Parts id >%d\nLocation >%.4f,%.4f\nLayout type >Single\nNum parts >%d,%d\n"
                    "Pitch >%.4f,%.4f\nRotation angle >0.00\nWindow nest >0\n"
                    "Shape offset >0.0000,0.0000\nShape size >0.0000,0.0000\nCommon block >%d\n",
                    b.part, b.x, b.y, b.countX, b.countY, b.countX > 1 ? 50.0 : 0.0,
                    b.countY > 1 ? 20.0 : 0.0, b.common);
    return out;
}

// LeLayout.dat as the export writes it (LF; the file on disk has CR LF). `counts` overrides the
// "Number of location" of a pattern.
std::string layoutText(const std::vector<std::vector<Block>>& patterns,
                       const std::vector<int>& counts = {}) {
    std::string out = NsFormat("*HEADER\nNumber of data >%d\n", static_cast<int>(patterns.size()));
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        // An override list shorter than the patterns leaves the later ones at their true block
        // count. The count has four digits because the edit rewrites it in place.
        const int count = p < counts.size() ? counts[p] : static_cast<int>(patterns[p].size());
        out += NsFormat("\n*PATTERN\nSheet id >1\nPattern name >JOB%02d\nQuantity >1\nGroup id >1\n"
                        "Number of location >%04d\n",
                        static_cast<int>(p) + 1, count);
        for (const Block& b : patterns[p])
            out += blockText(b);
    }
    return out;
}

std::string crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Fields not named here stay zero. Positions are whole thousandths, so 120.5 becomes 120500. A
// zone of -1 marks a record that is no part location, and a block of 0 one outside any common
// block.
cPloc ploc(int part, double x, double y, int zone = 1, int block = 0) {
    cPloc r{};
    r.part = static_cast<std::int16_t>(part);
    r.x = thousandths(x);
    r.y = thousandths(y);
    r.zone = static_cast<std::int16_t>(zone);
    r.clId = static_cast<std::int16_t>(block);
    return r;
}
cPloc plocOf(const Block& b, int zone = 1) {
    return ploc(b.part, b.x, b.y, zone, b.common);
}

// Its members are public because the rows of the failure test reach them through an OrderTest&,
// which a derived test class may not do with protected ones.
class OrderTest : public LeTest {
  public:
    // Pattern 1: one block; pattern 2: five blocks; pattern 3: one block.
    const std::vector<Block> first = {{7, 1.0, 1.0}};
    // Parts 1 and 2 each occur twice at different places, so matching by part number alone would
    // take the wrong block.
    const std::vector<Block> blocks = {
        {1, 10.0, 10.0}, {2, 120.5, 10.0}, {3, 250.0, 10.25}, {1, 900.0, 10.0}, {2, 1200.0, 40.0}};
    const std::vector<Block> last = {{9, 2.0, 2.0}};

    // The patterns on either side of pattern 2 show that an edit leaves its neighbours alone. The
    // block list is written even though it is empty, since the edit fails when the file is
    // missing.
    void SetUp() override {
        LeTest::SetUp();
        writeLayout(layoutText({first, blocks, last}));
        writeBlockList(2, {});
    }
    void writeLayout(const std::string& lf) const {
        inst.writeFile(temp("LeLayout.dat"), crlf(lf));
    }
    std::string layout() const { return tempText("LeLayout.dat"); }
    void writeBlockList(int pattern, const std::vector<LeCommonBlockRecord>& records) const {
        inst.writeFile(temp(NsFormat("LeLayoutCommonBlockList%d.dat", pattern)),
                       fixtures::countedFile(records));
    }
    // Returns the path to hand to the edit or to the zone list. The name depends on the zone
    // alone, so a second call for the same zone replaces its file.
    std::string writeZone(int zone, const std::vector<cPloc>& records) const {
        const std::string path = temp(NsFormat("LOCZN%02d0_P2Z%d.DAT", zone, zone));
        inst.writeFile(path, fixtures::countedFile(records));
        return path;
    }
};

TEST_F(OrderTest, ZonesTakeTheirBlocksInTheirOrder) {
    // Zone 1 lists three blocks in reverse.
    int ordered = 0;
    // The same three blocks that already stand first in the layout, so only their order changes.
    const std::string zone1 =
        writeZone(1, {plocOf(blocks[2]), plocOf(blocks[1]), plocOf(blocks[0])});
    ASSERT_EQ(LeEditLayoutOrder(zone1.c_str(), 2, &ordered, 1), 1)
        << testing::PrintToString(sink.texts());
    // The count goes in as the number of blocks earlier zones have placed and comes out with this
    // zone's added: 0 + 3 here, 3 + 2 for zone 2. Zones must therefore be edited in turn with the
    // same variable.
    EXPECT_EQ(ordered, 3);
    EXPECT_EQ(layout(),
              layoutText({first, {blocks[2], blocks[1], blocks[0], blocks[3], blocks[4]}, last}));
    // Zone 2 goes on after them.
    const std::string zone2 = writeZone(2, {plocOf(blocks[4], 2), plocOf(blocks[3], 2)});
    ASSERT_EQ(LeEditLayoutOrder(zone2.c_str(), 2, &ordered, 2), 1)
        << testing::PrintToString(sink.texts());
    EXPECT_EQ(ordered, 5);
    EXPECT_EQ(layout(),
              layoutText({first, {blocks[2], blocks[1], blocks[0], blocks[4], blocks[3]}, last}));
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_FALSE(tempExists("LeLayout_temp.dat")) << "the work file took the layout's place";
}

TEST_F(OrderTest, SkippedRecordsLeaveExactlyOneHeadingAndUnmatchedBlocksFollow) {
    // Record 0 is no part location; blocks 0, 1 and 3 are not in the zone.
    int ordered = 0;
    // The first record's position is in no block, so an attempt to match it would fail the edit.
    // Being skipped, it is not counted either: three records, two blocks ordered.
    const std::string zone =
        writeZone(1, {ploc(5, 999.0, 999.0, -1), plocOf(blocks[4]), plocOf(blocks[2])});
    ASSERT_EQ(LeEditLayoutOrder(zone.c_str(), 2, &ordered, 1), 1)
        << testing::PrintToString(sink.texts());
    EXPECT_EQ(ordered, 2);
    // The blocks the zone does not name keep their old order among themselves: 0, 1, 3.
    EXPECT_EQ(layout(),
              layoutText({first, {blocks[4], blocks[2], blocks[0], blocks[1], blocks[3]}, last}));
}

TEST_F(OrderTest, TheLastPatternEndsTheFile) {
    // With pattern 2 last there is no further pattern heading to close its blocks; the end of the
    // file has to do it.
    writeLayout(layoutText({first, blocks}));
    int ordered = 0;
    const std::string zone = writeZone(1, {plocOf(blocks[1])});
    ASSERT_EQ(LeEditLayoutOrder(zone.c_str(), 2, &ordered, 1), 1);
    EXPECT_EQ(layout(),
              layoutText({first, {blocks[1], blocks[0], blocks[2], blocks[3], blocks[4]}}));
}

TEST_F(OrderTest, ACommonBlockOverTheZoneBorderIsDivided) {
    // Block 1 of the pattern: 5 x 2 parts, 6 of them in zone 1 (entry 1 of its list record); the
    // zone's file names the block once per part it holds.
    const Block common{4, 300.0, 10.0, 5, 2, 1};
    const std::vector<Block> pattern = {blocks[0], common, blocks[1]};
    writeLayout(layoutText({first, pattern, last}));
    LeCommonBlockRecord record{};
    // Entry 0 is zone 1 and entry 1 is zone 2, 6 + 4 making the block's 5 x 2 = 10 parts. The
    // record stands first in the list because the block's number is 1.
    record.zoneParts[0] = 6;
    record.zoneParts[1] = 4;
    writeBlockList(2, {record});
    int ordered = 0;
    std::vector<cPloc> zone1 = {plocOf(blocks[1])};
    // The records carry part 10004 for the layout's part 4, and five of the six have an x that is
    // not the block's. What ties them to it is block number 1.
    for (int i = 0; i < 6; ++i)
        zone1.push_back(ploc(10004, 300.0 + i, 10.0, 1, 1));
    const std::string path = writeZone(1, zone1);
    ASSERT_EQ(LeEditLayoutOrder(path.c_str(), 2, &ordered, 1), 1)
        << testing::PrintToString(sink.texts());
    // Six records of one common block count as one ordered block, beside the plain one. The
    // divided block is not counted and so stays among those a later zone can take.
    EXPECT_EQ(ordered, 2);
    Block divided = common;
    divided.countX = 2; // (10 - 6) / 2 columns of 2
    // The text up to the zone's own blocks. The count is 4: the three blocks of the pattern and
    // the one that dividing adds.
    std::string expected = layoutText({first, {blocks[1], common}, last}, {1, 4, 1});
    // The divided block follows the zone's blocks; the unmatched block comes after it.
    const std::string tail = blockText(divided) + blockText(blocks[0]);
    // The first pattern heading after JOB02 is that of pattern 3, so the tail is put in at the end
    // of pattern 2.
    const std::size_t at = expected.find("\n*PATTERN", expected.find("JOB02"));
    expected.insert(at, tail);
    EXPECT_EQ(layout(), expected);
    EXPECT_NE(layout().find("Number of location >0004\n"), std::string::npos);
    EXPECT_NE(layout().find("Num parts >2,2\nPitch >50.0000,20.0000"), std::string::npos);
}

// The edit fails: its messages, result 0, the ordered count as it was and LeLayout.dat byte for
// byte unchanged.
TEST_F(OrderTest, AFailedEditLeavesTheLayoutAsItWas) {
    struct Row {
        const char* what;
        // Takes the fixture as an argument because the rows are built once and run later. It may
        // change any file before it names the one to edit with.
        std::function<std::string(OrderTest&)> prepare; // returns the cPloc path
        int pattern;
        int zone;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        {"a record without its block",
         [](OrderTest& t) {
             // The first record matches, so the edit has already taken a block when the second
             // misses by 1 in y.
             return t.writeZone(1, {plocOf(t.blocks[1]), ploc(2, 120.5, 11.0)});
         },
         2,
         1,
         {"Edit Order - Fail to find matching location"}},
        {"a block already taken by this zone",
         [](OrderTest& t) {
             // A block can be taken once; the second record finds nothing left at its place.
             return t.writeZone(1, {plocOf(t.blocks[1]), plocOf(t.blocks[1])});
         },
         2,
         1,
         {"Edit Order - Fail to find matching location"}},
        {"no such pattern",
         [](OrderTest& t) {
             // Gives pattern 4 a list, so that the missing pattern is what fails and not a missing
             // list file.
             t.writeBlockList(4, {});
             return t.writeZone(1, {plocOf(t.blocks[1])});
         },
         4,
         1,
         {"Edit Order - Fail to find matching pattern record or format is invalid",
          "Edit Order - Fail to copy location data"}},
        {"no common block list",
         [](OrderTest& t) {
             std::remove(t.inst.host(t.temp("LeLayoutCommonBlockList2.dat")).c_str());
             return t.writeZone(1, {plocOf(t.blocks[1])});
         },
         2,
         1,
         {"Edit Order - Fail to open common block list file\nC:\\KTV9R\\FMS\\TEMP\\"
          "LeLayoutCommonBlockList2.dat",
          "Edit Order - Fail to copy location data"}},
        {"a short common block list",
         [](OrderTest& t) {
             // A count of 1 followed by a single byte of the record. The length is passed because
             // the bytes contain zeros, at which a plain C string would end.
             t.inst.writeFile(t.temp("LeLayoutCommonBlockList2.dat"), std::string("\1\0\0\0\1", 5));
             return t.writeZone(1, {plocOf(t.blocks[1])});
         },
         2,
         1,
         {"Edit Order - Fail to read zone list file", "Edit Order - Fail to copy location data"}},
        {"no cPloc file",
         [](OrderTest& t) { return t.temp("NOFILE.DAT"); },
         2,
         1,
         {"Edit Order - Fail to open cPloc location file for reading"}},
        {"a short cPloc file",
         [](OrderTest& t) {
             // The head says two records while one follows.
             std::string bytes = fixtures::countedFile(std::vector<cPloc>{plocOf(t.blocks[1])}, 2);
             t.inst.writeFile(t.temp("SHORT.DAT"), bytes);
             return t.temp("SHORT.DAT");
         },
         2,
         1,
         {"Edit Order - Fail to read cPloc location file"}},
        {"a common block beyond the list",
         [](OrderTest& t) {
             // The list SetUp() wrote holds no records, so block number 3 lies beyond it.
             const Block common{4, 300.0, 10.0, 5, 2, 3};
             t.writeLayout(layoutText({t.first, {t.blocks[0], common}, t.last}));
             return t.writeZone(1, {ploc(10004, 300.0, 10.0, 1, 3)});
         },
         2,
         1,
         {"Edit Order - Common block 3 is not in the common block list"}},
        {"zone 21",
         [](OrderTest& t) { return t.writeZone(1, {plocOf(t.blocks[1])}); },
         2,
         21,
         {"Edit Order - Invalid zone number 21"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Run again for each row, because the rows before may have replaced the layout or removed
        // the list.
        SetUp();
        const std::string path = r.prepare(*this);
        // Taken after prepare, since a row may write a layout of its own.
        const std::string before = inst.readFile(temp("LeLayout.dat"));
        // The sink keeps the messages of earlier rows, and the comparison below is for the whole
        // list.
        sink.clear();
        int ordered = 1; // the pattern's first block was ordered by an earlier zone
        EXPECT_EQ(LeEditLayoutOrder(path.c_str(), r.pattern, &ordered, r.zone), 0);
        EXPECT_EQ(ordered, 1);
        EXPECT_EQ(sink.texts(), r.messages);
        EXPECT_EQ(inst.readFile(temp("LeLayout.dat")), before);
    }
}

TEST_F(OrderTest, ALocationCountOfAnotherWidthIsNotRewrittenInPlace) {
    std::string text = layoutText({first, {{4, 300.0, 10.0, 5, 2, 1}}, last});
    // Searching from JOB02 passes over the count of pattern 1. The 24 characters are the full line
    // text with its four digits, cut here to one.
    const std::size_t at = text.find("Number of location >0001", text.find("JOB02"));
    text.replace(at, 24, "Number of location >1");
    writeLayout(text);
    LeCommonBlockRecord record{};
    // Zone 1 has 6 of the 10 parts, so the block must be divided and the count raised from 1 to 2.
    // Four digits do not fit where one stands, and the edit gives up before the layout is touched.
    record.zoneParts[0] = 6;
    writeBlockList(2, {record});
    const std::string path = writeZone(1, {ploc(10004, 300.0, 10.0, 1, 1)});
    const std::string before = inst.readFile(temp("LeLayout.dat"));
    int ordered = 0;
    EXPECT_EQ(LeEditLayoutOrder(path.c_str(), 2, &ordered, 1), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Edit Order - Fail to read update number of locations"});
    EXPECT_EQ(inst.readFile(temp("LeLayout.dat")), before);
}

} // namespace
} // namespace letest

namespace letest {
namespace {

// The developer tool on an installation: an order edit, an export that fails, its command line.
TEST_F(OrderTest, LexchangeRunsTheOperationsOnAnInstallation) {
    // Runs the built tool as a process of its own; it finds the installation through the
    // environment passed here, not through this test's objects.
    auto run = [&](std::vector<std::string> args) {
        testsupport::RunOptions options;
        options.args = std::move(args);
        options.env = inst.environment();
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(testsupport::builtProgram("lexchange"), options);
    };
    const std::string zone = writeZone(1, {plocOf(blocks[3])});
    // The arguments follow LeEditLayoutOrder: path, pattern, blocks already ordered, zone. The new
    // ordered count is what the tool prints.
    const testsupport::RunResult order = run({"order", zone, "2", "0", "1"});
    ASSERT_TRUE(order.clean()) << order.err;
    EXPECT_EQ(order.exitCode, 0) << order.err;
    EXPECT_EQ(order.out, "1\n");
    EXPECT_EQ(layout(),
              layoutText({first, {blocks[3], blocks[0], blocks[1], blocks[2], blocks[4]}, last}));

    // Makes sure the export has no NST.PR to read. An operation that fails exits with 1 and
    // reports on the error stream.
    std::remove(inst.host(data("NST.PR")).c_str());
    const testsupport::RunResult exported = run({"export"});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_NE(exported.err.find("Fatal error: Fail to read NST.PR"), std::string::npos)
        << exported.err;

    EXPECT_EQ(run({"--help"}).exitCode, 0);
    // Exit code 2 is for a command line that cannot be understood, such as a pattern number that
    // is no number, and differs from the 1 of a failed operation.
    EXPECT_EQ(run({"order", zone, "two", "0", "1"}).exitCode, 2);
    EXPECT_EQ(run({"--bogus"}).exitCode, 2);
}

} // namespace
} // namespace letest

namespace letest {
namespace {

// Pattern 2 in two zones, its blocks reordered by the editor; block 3 a common block of two parts
// whose second record follows its first in zone 2.
class OrderImportTest : public OrderTest {
  protected:
    void SetUp() override {
        OrderTest::SetUp();
        common = blocks[3];
        // Two parts along X at a pitch of 50: the first at 900, the second at 950, which is the
        // record that follows it in zone 2's file.
        common.countX = 2;
        common.common = 1;
        // Replaces the layout the base SetUp() wrote. Zone 1's blocks now come as 2, 0, 1 and zone
        // 2's as 4, then the common block, while the zone files below still have the old order.
        writeLayout(
            layoutText({first, {blocks[2], blocks[0], blocks[1], blocks[4], common}, last}));
        LeCommonBlockRecord r{};
        r.zoneParts[1] = 2; // both parts of block 1 lie in zone 2
        writeBlockList(2, {r});
        zone1 = writeZone(1, {ploc(5, 999.0, 999.0, -1), plocOf(blocks[0]), plocOf(blocks[1]),
                              plocOf(blocks[2])});
        zone2 = writeZone(2, {plocOf(common, 2), ploc(1, 950.0, 10.0, 2, 1), plocOf(blocks[4], 2)});
    }
    // The head announces pattern 2 with two zones whatever is passed in, so a list given one zone
    // line is one line short. Each line is the record count, a comma and the path.
    void writeList(const std::vector<std::string>& zoneLines) const {
        std::string text = "//Number of patterns\n0001\n\n//Pattern id, Number of zones\n2,2\n";
        for (const std::string& z : zoneLines)
            text += "//Number of locations, file path\n" + z + "\n";
        inst.writeFile(temp("LeLayoutZoneList.dat"), crlf(text));
    }
    std::vector<cPloc> zoneRecords(const std::string& path) const {
        const std::string bytes = inst.readFile(path);
        std::int32_t count = 0;
        std::memcpy(&count, bytes.data(), 4);
        // The count and the records must fill the file exactly; a rewritten zone has neither lost
        // nor gained any.
        EXPECT_EQ(bytes.size(), 4 + count * sizeof(cPloc));
        std::vector<cPloc> out(static_cast<std::size_t>(count));
        std::memcpy(out.data(), bytes.data() + 4, out.size() * sizeof(cPloc));
        return out;
    }
    // The x values differ within each zone, so they are enough to tell the order of its records.
    static std::vector<int> xs(const std::vector<cPloc>& records) {
        std::vector<int> out;
        for (const cPloc& r : records)
            out.push_back(r.x);
        return out;
    }

    Block common = blocks[3];
    std::string zone1, zone2;
};

TEST_F(OrderImportTest, ZoneFilesTakeTheOrderOfTheLayout) {
    // The counts cover every record of the file, including the one that is no part location: 1 + 3
    // for zone 1, 3 for zone 2.
    writeList({"4," + zone1, "3," + zone2});
    ASSERT_EQ(LeImportLayoutOrder_C(), 1) << testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
    // The entry that is no part location first, then blocks 2, 0, 1.
    EXPECT_EQ(xs(zoneRecords(zone1)), (std::vector<int>{999000, 250000, 10000, 120500}));
    EXPECT_EQ(zoneRecords(zone1)[0].zone, -1);
    // Block 4, then the common block with the record that follows it.
    EXPECT_EQ(xs(zoneRecords(zone2)), (std::vector<int>{1200000, 900000, 950000}));
    EXPECT_TRUE(tempExists("LeTemp_cPloc.dat"));
}

TEST_F(OrderImportTest, ZonePathsOutsideTheTemporaryFolderAreRefused) {
    // A proper zone file name in the wrong folder; the next path is the reverse, the right folder
    // with another name.
    const std::string elsewhere = inst.folder("FMS_DATA") + "LOCZN010_P2Z1.DAT";
    inst.writeFile(elsewhere, inst.readFile(zone1));
    const std::string misnamed = temp("NSTLOC_P2Z9.DAT");
    inst.writeFile(misnamed, inst.readFile(zone1));
    // Begins with the temporary folder but leaves it again through its parent steps, so comparing
    // the start of the path is not enough.
    const std::string climbing = temp("x/../../DATA/LOCZN010_P2Z1.DAT");
    for (const std::string& path : {elsewhere, misnamed, climbing}) {
        SCOPED_TRACE(path);
        writeList({"4," + path, "3," + zone2});
        const std::string before = inst.readFile(zone1);
        sink.clear();
        EXPECT_EQ(LeImportLayoutOrder_C(), 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"Import Order - Fail to read list data"});
        // The copy was made from zone 1's file, so the same bytes serve for both comparisons.
        EXPECT_EQ(inst.readFile(elsewhere), before);
        EXPECT_EQ(inst.readFile(zone1), before);
    }
}

TEST_F(OrderImportTest, AMissingZoneLineFailsAfterTheZonesBefore) {
    // Zones are handled one after the other: zone 1 is already rewritten when the second line is
    // found missing, and it stays so.
    writeList({"4," + zone1});
    const std::string before2 = inst.readFile(zone2);
    EXPECT_EQ(LeImportLayoutOrder_C(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Import Order - Fail to read list data"});
    EXPECT_EQ(xs(zoneRecords(zone1)), (std::vector<int>{999000, 250000, 10000, 120500}));
    EXPECT_EQ(inst.readFile(zone2), before2);
}

TEST_F(OrderImportTest, ALocationNoZoneRecordMatchesLeavesTheZoneAsItWas) {
    // The last record replaces the one for block 4, so the layout's block at (1200, 40) has no
    // partner although the number of records is still 3.
    zone2 = writeZone(2, {plocOf(common, 2), ploc(1, 950.0, 10.0, 2, 1), ploc(2, 1.0, 1.0, 2)});
    writeList({"4," + zone1, "3," + zone2});
    const std::string before2 = inst.readFile(zone2);
    EXPECT_EQ(LeImportLayoutOrder_C(), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Import Order - Fail to find matching location"});
    EXPECT_EQ(inst.readFile(zone2), before2);
}

} // namespace
} // namespace letest
