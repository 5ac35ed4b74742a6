// Reading the free-shape part files into the part table: what each field fills, the limits and
// the checks of the values, the messages of broken files, and the laser clamp heights.
#include "datalib/nsfield.h"
#include "engine/core/fnstate.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "platform/nstsettings/nstsettings.h"
#include "partfile_builder.h"
#include "shapes.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using enginetest::Bytes;
using enginetest::PartSpec;
using enginetest::RealSpec;
using enginetest::rect_bound;
using enginetest::ShapeSpec;

// Checks the readers of the binary part files by writing small files, running a reader and
// comparing its return value, the global tables it fills and the exact message texts. The job is
// set in parts_list first, because Read_FNPARTS keeps only the parts that the job names.
// Read_FPARTSR runs after it where real records are checked, since the pitches it demands depend
// on the staggered flags already held in Fparts. The tests of refused and shortened files loop
// over tables of cases that start from valid bytes and spoil one thing at a time.
const char* const kFnParts = "C:\\KTV9R\\FMS\\DATA\\FNPARTS.DAT";
const char* const kFnPartsR = "C:\\KTV9R\\FMS\\DATA\\FNPARTSR.DAT";
const char* const kLpCombi = "C:\\KTV9R\\FMS\\DATA\\LPCOMBI.DAT";

// The readers work on global tables that outlive a test, so both resets run before and after each
// one. GoogleTest builds a new fixture object per test, so the installation and the message sink
// are also made anew.
class PartFiles : public testing::Test {
  protected:
    void SetUp() override {
        Reset_fnstate();
        Reset_part_table();
    }
    void TearDown() override {
        Reset_part_table();
        Reset_fnstate();
    }

    // The part records of the job: record i and its second variant N + i carry the name.
    static void set_job(const std::vector<std::string>& names, int fillerFrom = -1) {
        // N names take 2N records: with A and B, A goes into records 0 and 2 and B into 1 and 3.
        // part_count counts the parts, not the records.
        part_count = static_cast<int16_t>(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            for (size_t r : {i, names.size() + i}) {
                // ASSERT_TRUE can only be used in a function that returns void, so this helper
                // must not be changed to return a value.
                ASSERT_TRUE(nsfield::setText(parts_list[r].program_name, names[i]));
                // The parts written to the file carry other quantities (1 by default, 12 for
                // BETA), so a test can tell which of the two sources a reader used.
                parts_list[r].quantity = 5;
                // With fillerFrom 1 and two names, i = 0 gives a regular part and i = 1 a filler.
                // The default of -1 makes no fillers.
                parts_list[r].filler = fillerFrom >= 0 && static_cast<int>(i) >= fillerFrom;
            }
        }
    }

    // The area is set to the full square: a side of 6 gives the 36 that
    // ReadsEveryFieldIntoThePartTable expects back.
    static ShapeSpec square(int side, int16_t fill = 10000) {
        ShapeSpec s;
        s.outer = rect_bound(side, side);
        s.outer.area = side * side;
        s.fill = fill;
        return s;
    }

    // A part that is accepted as it stands: one 4 x 4 shape without holes, no combination members,
    // and both arrays at pitch 1 using shape 0. The failing cases change a field of it, so that
    // the message can be traced to that field.
    static PartSpec simple_part(const std::string& name, uint32_t area = 100) {
        PartSpec p;
        p.name = name;
        p.area = area;
        p.shapes = {square(4)};
        p.combiOutline = rect_bound(4, 4);
        return p;
    }

    void write(const char* path, const std::string& bytes) { inst.writeFile(path, bytes); }

    std::vector<std::string> texts() const { return sink.texts(); }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

// BETA is the part under check and stands second, so its fields are found only if ALPHA was read
// to its exact end. Neighbouring fields get different values, such as 11, -12 and 13, so that a
// swapped or shifted read shows.
TEST_F(PartFiles, ReadsEveryFieldIntoThePartTable) {
    set_job({"C:\\JOB\\ALPHA", "C:\\JOB\\BETA"}, 1);
    PartSpec beta;
    beta.number = 7;
    beta.name = "C:\\JOB\\BETA";
    beta.quantity = 12;
    beta.area = 250;
    beta.rotation = 1;
    ShapeSpec s0 = square(6, 8100);
    s0.value1 = 11;
    s0.value2 = -12;
    s0.value3 = 13;
    s0.outer.value_a = 3;
    s0.outer.value_b = 4;
    // The hole begins at cell (1, 1) of the shape. Its first boundx cell must still have x = 1
    // after reading, so hole cells are not moved to start at 0.
    aBound hole = enginetest::make_bound(4, 4, enginetest::ring_cells(1, 1, 4, 4), 16);
    s0.holes = {hole};
    ShapeSpec s1 = square(5);
    beta.shapes = {s0, s1};
    beta.combiOutline = rect_bound(11, 6);
    // Member shapes are indexes into the part's own shapes, so with two shapes 1 is the highest
    // one accepted.
    beta.members = {{0, 0, 0}, {1, 6, 1}};
    beta.combiFill = 9300;
    // The last four values are row shift 2, row pitch 6, the staggered flag 1 and the spare value
    // 9, in the order in which part_bytes writes them.
    beta.xArray = aArray{7, 7, 0, 1, {0, 0}, {6, 1}, 2, 6, 1, 9};
    beta.yArray = aArray{6, 6, 1, 0, {1, 0}, {0, 6}, 0, 7, 0, 0};
    write(kFnParts, enginetest::fnparts_bytes({simple_part("C:\\JOB\\ALPHA", 90), beta}).str());

    ASSERT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(texts());
    EXPECT_TRUE(texts().empty());
    ASSERT_EQ(Fparts.size(), 2u);
    const aPart& p = Fparts[1];
    EXPECT_EQ(p.part_number, 7);
    EXPECT_STREQ(p.name, "C:\\JOB\\BETA");
    EXPECT_EQ(p.filler, 1); // from the part record, not the file
    EXPECT_EQ(Fparts[0].filler, 0);
    // The quantity comes from the file; the part record holds 5.
    EXPECT_EQ(p.quantity, 12);
    EXPECT_EQ(p.size_measure, 250u);
    EXPECT_EQ(p.rotation, 1);
    ASSERT_EQ(p.shape_count, 2);
    const aShape& a = p.shape(0);
    EXPECT_EQ(a.width, 6);
    EXPECT_EQ(a.area, 36);
    EXPECT_EQ(a.value_a, 3);
    EXPECT_EQ(a.value_b, 4);
    EXPECT_EQ(a.value1, 11);
    EXPECT_EQ(a.value2, -12);
    EXPECT_EQ(a.value3, 13);
    EXPECT_EQ(a.fill_ratio, 8100);
    ASSERT_EQ(a.hole_count, 1);
    EXPECT_EQ(a.holes[0].area, 16);
    EXPECT_EQ(a.holes[0].boundx[0].x, 1);
    EXPECT_EQ(a.boundx.size(), s0.outer.boundx.size());
    EXPECT_EQ(a.boundy[1].x, s0.outer.boundy[1].x);
    EXPECT_EQ(p.combi.placement_count, 2);
    EXPECT_EQ(p.combi.fill_ratio, 9300);
    EXPECT_EQ(p.combi.width, 11);
    EXPECT_EQ(p.combi.place[1].x, 6);
    EXPECT_EQ(p.combi.place[1].y, 1);
    EXPECT_EQ(p.x_array.row_shift, 2);
    EXPECT_EQ(p.x_array.staggered, 1);
    EXPECT_EQ(p.x_array.spare, 9);
    EXPECT_EQ(p.y_array.offset_a.x, 1);
    EXPECT_EQ(p.y_array.row_pitch, 7);
    // File positions count from 0, so ALPHA is 0 and BETA is 1. min_area becomes the smaller of
    // the areas 90 and 250.
    EXPECT_EQ(fnparts_number[0], 0);
    EXPECT_EQ(fnparts_number[1], 1);
    EXPECT_EQ(part_number[1], 1);
    EXPECT_EQ(min_area, 90u);
}

// A part that the job does not name must still be parsed to its end, because a part has no length
// field and the next one starts right behind it. KEEP becomes entry 0 of the part table while its
// file position stays 1.
TEST_F(PartFiles, PartOfAnotherJobIsReadPast) {
    set_job({"KEEP"});
    write(kFnParts, enginetest::fnparts_bytes(
                        {simple_part("OTHER", 5), simple_part("KEEP", 70), simple_part("MORE", 6)})
                        .str());
    ASSERT_EQ(Read_FNPARTS(), 1);
    EXPECT_STREQ(Fparts[0].name, "KEEP");
    EXPECT_EQ(fnparts_number[0], 1);
    // The smallest area is taken over the parts of the job only.
    EXPECT_EQ(min_area, 70u);
}

TEST_F(PartFiles, PartCountLimits) {
    set_job({"P"});
    // The file holds the bytes of a single part whatever the count says. With 601, a reader that
    // started on the parts would run out of data and report a part error, so the one count message
    // shows that the range is checked first.
    for (int32_t count : {0, 601, -1}) {
        sink.clear();
        write(kFnParts, enginetest::fnparts_bytes({simple_part("P")}, count).str());
        EXPECT_EQ(Read_FNPARTS(), 0) << count;
        EXPECT_EQ(texts(), std::vector<std::string>{"Illegal number of FNPARTS.DAT record."})
            << count;
    }
    // 600 parts are accepted; the one of the job is found among them.
    std::vector<PartSpec> parts;
    // The job's part comes last, at index 599, so the 599 parts before it have to be read past.
    for (int i = 0; i < 600; ++i)
        parts.push_back(simple_part(i == 599 ? "P" : "X" + std::to_string(i)));
    sink.clear();
    write(kFnParts, enginetest::fnparts_bytes(parts).str());
    EXPECT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(texts());
    EXPECT_EQ(fnparts_number[0], 599);
}

// Part A is read and matched; the failure comes from the part record that is left without a part,
// and the message names it.
TEST_F(PartFiles, PartOfTheJobMissingFromTheFileFailsTheReading) {
    set_job({"A", "B"});
    write(kFnParts, enginetest::fnparts_bytes({simple_part("A")}).str());
    EXPECT_EQ(Read_FNPARTS(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Read_FNPARTS  FNPARTS.DAT has no part B."});
}

// Neither field has a terminating zero: the record is filled with 41 characters and the file's
// field with 42. The names must match all the same, and the copy in the part table ends after 41.
TEST_F(PartFiles, NameFillingItsFieldIsCutToFortyOneCharacters) {
    const std::string name41(41, 'Q');
    part_count = 1;
    std::memcpy(parts_list[0].program_name, name41.data(), 41); // the record's field is full too
    PartSpec p = simple_part(std::string(42, 'Q'));             // no terminating zero in the file
    write(kFnParts, enginetest::fnparts_bytes({p}).str());
    ASSERT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(texts());
    EXPECT_EQ(std::string(Fparts[0].name), name41);
}

TEST_F(PartFiles, ValuesOutsideThePartAreRefused) {
    struct Case {
        const char* name;
        PartSpec part;
        std::string message;
    };
    std::vector<Case> cases;
    // One whole shape follows the header in these files, yet the message is that of the header, so
    // the count is refused before a shape is read.
    for (int16_t count : {0, 3, 5, 16, -2}) {
        PartSpec p = simple_part("P");
        p.shapeCount = count;
        cases.push_back({"shape count", p, "Read_aPart  FNPARTS part header read error."});
    }
    {
        PartSpec p = simple_part("P");
        p.members = {{0, 0, 0}, {1, 4, 0}}; // shape 1 of a part with one shape
        cases.push_back({"member shape", p, "Read_combi  FNPARTS.DAT place read error."});
    }
    {
        PartSpec p = simple_part("P");
        p.members = {{-1, 0, 0}};
        cases.push_back({"negative member shape", p, "Read_combi  FNPARTS.DAT place read error."});
    }
    {
        PartSpec p = simple_part("P");
        p.shapes[0].holeCount = -1;
        cases.push_back({"negative hole count", p, "Read_aShape  FNPARTS shape other read error."});
    }
    {
        PartSpec p = simple_part("P");
        // The message is that of the combination head and not of a place, so a negative count is
        // refused before the member list is begun.
        p.memberCount = -3;
        cases.push_back({"negative member count", p, "Read_combi  FNPARTS combi read error."});
    }
    {
        PartSpec p = simple_part("P");
        // The part has shape 0 only, so 1 is the first index past the end. Shape B counts here
        // because the default array is not staggered.
        p.xArray.shape_b = 1;
        cases.push_back({"x array shape B", p, "Read_array  FNPARTS.DAT x direction read error."});
    }
    {
        PartSpec p = simple_part("P");
        p.yArray.shape_a = 2;
        cases.push_back({"y array shape A", p, "Read_array  FNPARTS.DAT y direction read error."});
    }
    for (const Case& c : cases) {
        // The reads of the case before have worked on the same global tables, so the job is set up
        // again from a reset table each time.
        Reset_part_table();
        set_job({"P"});
        sink.clear();
        write(kFnParts, enginetest::fnparts_bytes({c.part}).str());
        EXPECT_EQ(Read_FNPARTS(), 0) << c.name;
        // Comparing the whole list also shows that a refusal gives exactly one message, with no
        // second one from a caller.
        EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.name;
    }
    // A staggered array uses shape A alone: its shape B is not checked.
    Reset_part_table();
    set_job({"P"});
    sink.clear();
    PartSpec p = simple_part("P");
    p.xArray.staggered = 1;
    p.xArray.shape_b = 5;
    write(kFnParts, enginetest::fnparts_bytes({p}).str());
    EXPECT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(texts());
}

// Cuts one valid file inside its successive blocks and expects the message of the block that is
// hit. From the front, the part count takes 4 bytes, the part header 56, a bound's head 16 and the
// shape's other values 16. From the end, the two arrays take 24 bytes each, the single member 6,
// and the member count with the fill 4.
TEST_F(PartFiles, FileThatEndsEarly) {
    set_job({"P"});
    PartSpec p = simple_part("P");
    p.shapes[0].holes = {rect_bound(2, 2)};
    p.members = {{0, 0, 0}};
    const Bytes full = enginetest::fnparts_bytes({p});
    // Both are byte lengths of one cell list, at two 16-bit numbers per cell. A whole bound takes
    // its head plus two such lists; the 2 x 2 hole has 4 cells, so each of its lists takes 16
    // bytes.
    const size_t cells = p.shapes[0].outer.count * 4u, holeCells = 4u * 4u;
    // A bound that fails gives two messages, first from the bound and then from the shape, and the
    // second tells an outer bound from a hole. The cut 30 bytes before the end leaves 18 of the x
    // array's 24 bytes, and the cut of 1 byte leaves 23 of the y array's.
    struct Case {
        size_t length;
        std::vector<std::string> messages;
    } cases[] = {
        {2, {"Read_FNPARTS  FNPARTS.DAT # of parts read error."}},
        {4 + 20, {"Read_aPart  FNPARTS part header read error."}},
        {4 + 56 + 10,
         {"Read_aBound  FNPARTS.DAT bound read error.",
          "Read_aShape  failed Read_aBound for bound."}},
        {4 + 56 + 16 + 4,
         {"Read_aBound  FNPARTS.DAT boundx read error.",
          "Read_aShape  failed Read_aBound for bound."}},
        {4 + 56 + 16 + cells + 4,
         {"Read_aBound  FNPARTS.DAT boundy read error.",
          "Read_aShape  failed Read_aBound for bound."}},
        {4 + 56 + 16 + 2 * cells + 8, {"Read_aShape  FNPARTS shape other read error."}},
        {4 + 56 + 16 + 2 * cells + 16 + 16 + holeCells,
         {"Read_aBound  FNPARTS.DAT boundy read error.",
          "Read_aShape  failed Read_aBound for hole."}},
        {full.size() - 48 - 6 - 2, {"Read_combi  FNPARTS combi read error."}},
        {full.size() - 48 - 3, {"Read_combi  FNPARTS.DAT place read error."}},
        {full.size() - 30, {"Read_array  FNPARTS.DAT x direction read error."}},
        {full.size() - 1, {"Read_array  FNPARTS.DAT y direction read error."}},
    };
    for (const Case& c : cases) {
        Reset_part_table();
        set_job({"P"});
        sink.clear();
        write(kFnParts, full.cut(c.length));
        EXPECT_EQ(Read_FNPARTS(), 0) << c.length;
        EXPECT_EQ(texts(), c.messages) << c.length;
    }
}

// An empty outline is 16 bytes long. A reader that took cells after it would swallow the member
// count, the fill and part of the arrays, and the pitch checked at the end would be wrong.
TEST_F(PartFiles, BoundWithoutCellsReadsNoLists) {
    set_job({"P"});
    PartSpec p = simple_part("P");
    p.combiOutline = aBound(); // count 0: nothing follows the head
    write(kFnParts, enginetest::fnparts_bytes({p}).str());
    ASSERT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(texts());
    EXPECT_TRUE(Fparts[0].combi.boundx.empty());
    EXPECT_EQ(Fparts[0].x_array.pitch_a, 1); // the array block was found after the empty bound
}

TEST_F(PartFiles, MissingSettingOrFile) {
    set_job({"P"});
    EXPECT_EQ(Read_FNPARTS(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "C:\\KTV9R\\FMS\\DATA\\FNPARTS.DAT: No such file or directory"});
    sink.clear();
    // With the setting gone the readers cannot form a path. The sink is not cleared between the
    // three calls, so the expected list follows their order.
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_DATA"));
    EXPECT_EQ(Read_FNPARTS(), 0);
    EXPECT_EQ(Read_FPARTSR(), 0);
    EXPECT_EQ(Read_lowest_laser(), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Read_FNPARTS   getenv FMS_DATA failed.",
                                                 "Read_FPARTSR   getenv FMS_DATA failed.",
                                                 "Read_lowest_laser   getenv FMS_DATA failed."}));
}

TEST_F(PartFiles, RealRecordsInPartTableOrder) {
    set_job({"A", "B"});
    write(kFnParts,
          enginetest::fnparts_bytes({simple_part("B"), simple_part("A")}).str()); // file order
    ASSERT_EQ(Read_FNPARTS(), 1);
    RealSpec r0, r1;
    r0.size[0][0] = 12.5;
    r0.loc2[1] = 3.25;
    // The row pitch is the last of the eight x values, index 7, while the column pitch is index 6
    // of the y values.
    r0.x[7] = 8.5;
    r1.size[7][1] = 99.0;
    r1.y[6] = 4.75;
    write(kFnPartsR, enginetest::fnpartsr_bytes({r0, r1}).str());
    ASSERT_EQ(Read_FPARTSR(), 1) << testing::PrintToString(texts());
    ASSERT_EQ(Fpartsr.size(), 2u);
    EXPECT_EQ(Fpartsr[0].size[0][0], 12.5);
    EXPECT_EQ(Fpartsr[0].combi_loc2[1], 3.25);
    EXPECT_EQ(Fpartsr[0].row_pitch(), 8.5);
    EXPECT_EQ(Fpartsr[1].size[7][1], 99.0);
    EXPECT_EQ(Fpartsr[1].column_pitch(), 4.75);
}

TEST_F(PartFiles, RealRecordsRefusedOrCut) {
    set_job({"A"});
    PartSpec staggered = simple_part("A");
    staggered.yArray.staggered = 1;
    write(kFnParts, enginetest::fnparts_bytes({staggered}).str());
    // One reading serves all cases below: it leaves a part whose x array alternates and whose y
    // array is staggered, and this decides which pitches must not be 0.
    ASSERT_EQ(Read_FNPARTS(), 1);
    struct Case {
        const char* name;
        RealSpec record;
        size_t cut; // 0: the whole file
        std::string message;
    };
    std::vector<Case> cases;
    RealSpec zeroA;
    zeroA.x[0] = 0;
    cases.push_back({"x pitch A of 0", zeroA, 0, "Read_r_aPart X array error."});
    RealSpec zeroB;
    zeroB.x[1] = 0;
    cases.push_back(
        {"x pitch B of 0 in an alternating array", zeroB, 0, "Read_r_aPart X array error."});
    RealSpec zeroRow;
    zeroRow.x[7] = 0;
    cases.push_back({"row pitch of 0", zeroRow, 0, "Read_r_aPart X array error."});
    RealSpec zeroColumn;
    zeroColumn.y[6] = 0;
    cases.push_back({"column pitch of 0", zeroColumn, 0, "Read_r_aPart Y array error."});
    RealSpec ok;
    // A count that cannot be read gives the same message as short sizes, so the text alone does
    // not tell the two apart.
    cases.push_back({"short count", ok, 2, "Read_r_aPart Size error."});
    // A record is 288 bytes: 128 of sizes, 16 for each location and 64 for each array. After the
    // 4-byte count, byte 130 lies in location 1, byte 150 in location 2 and byte 200 in the x
    // array; 287 leaves the y array one byte short.
    cases.push_back({"short sizes", ok, 4 + 100, "Read_r_aPart Size error."});
    cases.push_back({"short location 1", ok, 4 + 130, "Read_r_aPart combi loc 1 error."});
    cases.push_back({"short location 2", ok, 4 + 150, "Read_r_aPart combi loc 2 error."});
    cases.push_back({"short x array", ok, 4 + 200, "Read_r_aPart X array error."});
    cases.push_back({"short y array", ok, 4 + 287, "Read_r_aPart Y array error."});
    for (const Case& c : cases) {
        sink.clear();
        Bytes bytes = enginetest::fnpartsr_bytes({c.record});
        write(kFnPartsR, c.cut ? bytes.cut(c.cut) : bytes.str());
        EXPECT_EQ(Read_FPARTSR(), 0) << c.name;
        EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.name;
    }
    // The staggered y array has no pitch B to check.
    sink.clear();
    RealSpec noB;
    noB.y[1] = 0;
    write(kFnPartsR, enginetest::fnpartsr_bytes({noB}).str());
    EXPECT_EQ(Read_FPARTSR(), 1) << testing::PrintToString(texts());
}

TEST_F(PartFiles, LaserRecordsKeptAsRead) {
    set_job({"A", "B"});
    Bytes bytes;
    bytes.i32(2);
    // Each record is 324 bytes, and byte i of record r is r * 7 + i % 251. Byte 10 of record 1 is
    // therefore 7 + 10 = 17, which differs from the 10 at the same place in record 0.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 324; ++i)
            bytes.text(std::string(1, static_cast<char>(r * 7 + i % 251)), 1);
    write(kLpCombi, bytes.str());
    ASSERT_EQ(Read_lowest_laser(), 1);
    ASSERT_EQ(lFpartsr.size(), 2u);
    EXPECT_EQ(lFpartsr[1].bytes[10], static_cast<uint8_t>(17));
    EXPECT_EQ(lFpartsr[0].bytes[323], static_cast<uint8_t>(323 % 251));
    sink.clear();
    // The cut keeps the count and the first record whole and leaves 100 bytes of the second.
    write(kLpCombi, bytes.cut(4 + 324 + 100));
    EXPECT_EQ(Read_lowest_laser(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Read_lowest_laser parts_name error."});
    // A file whose count is not the job's (another job's file, a broken count) is refused.
    for (const int32_t count : {1, 3, -1}) {
        sink.clear();
        std::string other = bytes.str();
        // Only the count is overwritten; both records stay complete, so the refusal comes from the
        // count and not from missing data. The values 1 and 3 lie on either side of the job's two
        // parts.
        std::memcpy(other.data(), &count, 4);
        write(kLpCombi, other);
        EXPECT_EQ(Read_lowest_laser(), 0) << count;
        EXPECT_EQ(texts(), std::vector<std::string>{"Read_lowest_laser record count error."})
            << count;
    }
}

TEST_F(PartFiles, ClampHeightsInCells) {
    // Millimetre machine, cells of 0.5 mm.
    machine_record.unit[0] = 'M';
    fnconf.grid_unit = 250;
    fnconf.grid_unit_2 = 500;
    ASSERT_TRUE(nsfield::setText(machine_head.combi_laser_machine, "LAS1"));
    machine_record.common_dz_depth = 30000;     // +298
    machine_record.station_dz_depth[4] = 12400; // +350
    // The laser file is 434 bytes long, with the clamp height as a 32-bit number at offset 290.
    // The zeros behind it are needed too, since a file cut to 400 bytes is refused below although
    // it still holds the height.
    Bytes laser;
    laser.zeros(290).i32(25200).zeros(434 - 294);
    inst.setMachine("File Path", "LASER_PERM", "C:\\KTV9R\\LPERM\\");
    write("C:\\KTV9R\\LPERM\\LAS1.PAR", laser.str());

    ASSERT_EQ(get_clamp_heigth(), 1) << testing::PrintToString(texts());
    EXPECT_EQ(laser_clamp_height, 50); // 25.2 mm in 0.5 mm cells, fraction dropped
    EXPECT_EQ(punch_clamp_height, 24); // machine letter not "H": +350
    // With this letter the height comes from common_dz_depth: 30000 / 500 = 60. Before, it was
    // station_dz_depth[4], where 12400 / 500 = 24.8 became 24.
    machine_record.clamp_kind = 'H';
    ASSERT_EQ(get_clamp_heigth(), 1);
    EXPECT_EQ(punch_clamp_height, 60);
    // An inch machine takes the inch grid unit.
    machine_record.unit[0] = 'E';
    // The divisor is now grid_unit, 250, instead of grid_unit_2: 25200 / 250 = 100.8, which is cut
    // to 100.
    ASSERT_EQ(get_clamp_heigth(), 1);
    EXPECT_EQ(laser_clamp_height, 100);

    // Without LASER_PERM the laser folder's perm folder is used.
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "LASER_PERM"));
    EXPECT_EQ(get_clamp_heigth(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "C:\\KTV9R\\LASER\\perm\\LAS1.PAR: No such file or directory"});
    // The file is written under PERM while the reader asks for perm. The read error expected next,
    // in place of a missing file, shows that the file is found regardless of case.
    write("C:\\KTV9R\\LASER\\PERM\\LAS1.PAR", laser.cut(400));
    sink.clear();
    EXPECT_EQ(get_clamp_heigth(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Read_laser_machine error."});
    // Both places for the folder are now gone, yet the message names only LASER_PERM, the setting
    // that is tried first.
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "LASER"));
    sink.clear();
    EXPECT_EQ(get_clamp_heigth(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"get_clamp_heigth  getenv LASER_PERM failed."});
}

} // namespace
