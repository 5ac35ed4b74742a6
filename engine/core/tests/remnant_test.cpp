// The remnant fill after a shortened-sheet trial (y arrays, single entries and the window fill of
// each column), the column fill by blocks with the method's choice of block type, and the batch
// status table and its file.
#include "datalib/nsdata.h"
#include "placement_fixture.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using enginetest::PlacementFixture;
using enginetest::rect;

// The boxes of two entries share no cell.
testing::AssertionResult boxes_apart(int from = 0) {
    for (int i = from; i < nest_count; ++i)
        for (int j = i + 1; j < nest_count; ++j) {
            const CellRect a = FnestParts[i].box(), b = FnestParts[j].box();
            if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1)
                return testing::AssertionFailure() << "entries " << i << " and " << j << " overlap";
        }
    return testing::AssertionSuccess();
}

class Remnant : public PlacementFixture {
  protected:
    Remnant() : saved_setup(NsConfiguration()) {}
    void TearDown() override {
        NsConfiguration() = saved_setup;
        PlacementFixture::TearDown();
    }

    // The remnant right of a cut at column 100 of an area of 200 x 60 cells, whose first row is
    // row 0 of the nest table's frame.
    void remnant() {
        sheet_x0 = sheet_y0 = zone_x = zone_y = 0;
        strip_x0 = strip_y0 = 0;
        sheet_x1 = 200;
        sheet_y1 = 60;
        cut_position = 100;
        remnant_x_limit = 200;
        remnant_y_limit = 60;
        dead_zone_trial = 1;
        NsConfiguration().nest_filler = 1;
    }

    // y-array data of a part whose shape 0 is w x h: items alternate along y at h + 1, columns
    // w + 5 apart.
    void give_y_array(int part, int w, int h) {
        aPart& p = Fparts[static_cast<size_t>(part)];
        p.y_array = aArray{0, 0, 0, 0, {0, 0}, {0, 0}, 0, 0, 0, 0};
        r_aPart& r = Fpartsr[static_cast<size_t>(part)];
        r.size[0][0] = w;
        r.size[0][1] = h;
        r.y_array = r_aArray{2.0 * (h + 1), 2.0 * (h + 1), 0, 0, 0, h + 1.0, w + 5.0, 0};
    }

    int32_t fill() {
        int32_t places = 1000;
        Fill_remnant(places);
        return places;
    }

    NsSetupRecord saved_setup;
};

// A part with one copy gets a single entry at the column's foot and the column moves on by its
// width and the spacing; the column's window fill, from the overlap width (the last part's
// width) left of the column to the column's right edge, takes what fits beside it.
TEST_F(Remnant, SinglesAndTheColumnsWindowFill) {
    add_part(rect(20, 30), 1);
    add_part(rect(20, 30), 1);
    add_part(rect(10, 10), 1); // the last part: the overlap width is 10
    finish_parts();
    remnant();
    gap_b = 2;
    grid_scale = 10; // bands of rows tall enough for the padded column test
    fill();
    ASSERT_EQ(nest_count, 3);
    EXPECT_EQ(FnestParts[0].part, 0);
    EXPECT_EQ(FnestParts[0].pos, (CellPos{100, 0}));
    EXPECT_EQ(FnestParts[0].size, (CellPos{20, 30}));
    EXPECT_EQ(FnestParts[0].shape, 0);
    EXPECT_EQ(FnestParts[0].type, kNestSingle);
    // The small part in the first column's window, beside the single.
    EXPECT_EQ(FnestParts[1].part, 2);
    EXPECT_GE(FnestParts[1].pos.x, 90);
    EXPECT_LE(FnestParts[1].pos.x + 10, 120);
    // The second part has no room beside the first: it is the next column's single.
    EXPECT_EQ(FnestParts[2].part, 1);
    EXPECT_EQ(FnestParts[2].pos, (CellPos{122, 0}));
    EXPECT_FALSE(Any_part_quantity());
    EXPECT_TRUE(enginetest::no_overlap(200, 60));
}

// A part as high as the remnant gets no single entry, only the window fill of its column; the fill
// moves on column by column and ends when the last column can move no further, although the part
// is never placed.
TEST_F(Remnant, APartAsHighAsTheRemnantGetsNoEntry) {
    for (int h : {60, 59}) {
        SetUp();
        add_part(rect(20, h), 1);
        finish_parts();
        remnant();
        fill();
        if (h == 60) {
            EXPECT_EQ(nest_count, 0);
            EXPECT_EQ(Fparts[0].quantity, 1);
        } else {
            ASSERT_EQ(nest_count, 1);
            EXPECT_EQ(FnestParts[0].pos, (CellPos{100, 0}));
        }
    }
}

// A part with copies to spare is laid out as a y array at the column's foot, and the following
// parts stack their own y arrays above it, no wider than it; the next pass takes what is left.
TEST_F(Remnant, ArraysStackInTheColumn) {
    add_part(rect(10, 16), 20);
    add_part(rect(10, 4), 10);
    finish_parts();
    give_y_array(0, 10, 16);
    give_y_array(1, 10, 4);
    remnant();
    fill();
    ASSERT_GE(nest_count, 3);
    const aNestPart& first = FnestParts[0];
    EXPECT_EQ(first.part, 0);
    EXPECT_EQ(first.type, kNestArrayY);
    EXPECT_EQ(first.pos, (CellPos{100, 0}));
    EXPECT_EQ(first.array.item_total, 18); // 3 a column, 6 columns 15 apart in 100 x 60
    EXPECT_EQ(first.size, (CellPos{85, 50}));
    EXPECT_EQ(first.size, first.array.extent);
    const aNestPart& stacked = FnestParts[1];
    EXPECT_EQ(stacked.part, 1);
    EXPECT_EQ(stacked.type, kNestArrayY);
    EXPECT_EQ(stacked.pos, (CellPos{100, 50}));
    EXPECT_LE(stacked.size.x, 85);
    EXPECT_EQ(stacked.array.item_total, 10);
    // The next pass: the two copies of part 0 left, in a column from 185.
    const aNestPart& rest = FnestParts[2];
    EXPECT_EQ(rest.part, 0);
    EXPECT_EQ(rest.pos, (CellPos{185, 0}));
    EXPECT_EQ(rest.array.item_total, 2);
    EXPECT_FALSE(Any_part_quantity());
    EXPECT_TRUE(boxes_apart());
}

// Under a part too high for a single entry the following parts still stack their y arrays in its
// column, from the area's first row: no entry reaches below it into the clamp side.
TEST_F(Remnant, ArraysWithoutASingleStartAtTheFirstRow) {
    add_part(rect(20, 60), 1);
    add_part(rect(10, 16), 20);
    finish_parts();
    give_y_array(1, 10, 16);
    remnant();
    gap_a = 2;
    fill();
    ASSERT_GE(nest_count, 1);
    EXPECT_EQ(FnestParts[0].part, 1);
    EXPECT_EQ(FnestParts[0].type, kNestArrayY);
    EXPECT_EQ(FnestParts[0].pos, (CellPos{100, 0}));
    for (int i = 0; i < nest_count; ++i) {
        EXPECT_GE(FnestParts[i].pos.y, 0) << i;
        EXPECT_LE(FnestParts[i].pos.y + FnestParts[i].size.y, 60) << i;
    }
    EXPECT_TRUE(boxes_apart());
}

// With filler parts left out, the fill takes the first regular part.
TEST_F(Remnant, FillerPartsLeftOut) {
    add_part(rect(20, 30), 1, {}, 1);
    add_part(rect(20, 30), 1);
    finish_parts();
    remnant();
    NsConfiguration().nest_filler = 0;
    fill();
    ASSERT_GE(nest_count, 1);
    EXPECT_EQ(FnestParts[0].part, 1);
    EXPECT_EQ(FnestParts[0].pos, (CellPos{100, 0}));
}

// The entries of a pass have their holes filled: a frame placed in the column carries copies of
// a small part in its hole, flagged as window fills.
TEST_F(Remnant, HolesOfTheNewEntriesAreFilled) {
    aBound hole = enginetest::make_bound(30, 30, enginetest::ring_cells(5, 5, 20, 20));
    add_part(rect(30, 30), 1, {hole});
    add_part(rect(6, 6), 40);
    finish_parts();
    remnant();
    fill();
    ASSERT_GE(nest_count, 2);
    EXPECT_EQ(FnestParts[0].part, 0);
    int inHole = 0;
    for (int i = 1; i < nest_count; ++i) {
        const aNestPart& e = FnestParts[i];
        if (e.window_fill != 1)
            continue;
        ++inHole;
        EXPECT_GE(e.pos.x, 106) << i;
        EXPECT_LE(e.pos.x + 6, 124) << i;
        EXPECT_GE(e.pos.y, 6) << i;
        EXPECT_LE(e.pos.y + 6, 24) << i;
    }
    EXPECT_GT(inHole, 0);
    // The frame's outline counts its hole as material: compare the fillers among themselves and
    // keep the others out of the frame's box.
    EXPECT_TRUE(enginetest::no_overlap(200, 60, 1));
    for (int i = 1; i < nest_count; ++i) {
        const CellRect b = FnestParts[i].box();
        if (FnestParts[i].window_fill == 0) {
            EXPECT_TRUE(b.x1 < 100 || b.x0 > 129 || b.y0 > 29) << i;
        }
    }
}

// ---- the column fill ----

class Column : public PlacementFixture {
  protected:
    // A wide part of poor yield and a narrow one of good yield on a sheet of 0..200 x 0..100.
    void two_parts() {
        add_part(rect(30, 10), 1);
        add_part(rect(10, 10), 10);
        finish_parts();
        open_sheet(200, 100);
    }
};

// The blocks of a column stack upwards in the width of the first block, which sets the column's
// right edge and the end of the last column; the column's height is kept.
TEST_F(Column, BlocksStackInTheFirstBlocksWidth) {
    add_part(rect(20, 20), 2);
    add_part(rect(10, 10), 2);
    finish_parts();
    sheet_x0 = sheet_y0 = zone_y = 0;
    sheet_x1 = zone_x = 200;
    sheet_y1 = 100;
    method_number = 1;
    FreeRect r{0, 0, 100, 100};
    int16_t before = -1;
    nest_count = placed_list_count = 0;
    ASSERT_EQ(Fill_column(r, before), 1);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(r.x1, 20);
    EXPECT_EQ(r.y1, 100);
    EXPECT_EQ(last_column_end, 20);
    EXPECT_EQ(highest_block, 60);
    ASSERT_EQ(nest_count, 4);
    const CellPos at[4] = {{0, 0}, {0, 20}, {0, 40}, {0, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FnestParts[i].part, i < 2 ? 0 : 1) << i;
        EXPECT_EQ(FnestParts[i].pos, at[i]) << i;
    }
    // Nothing left: no block, the rectangle as it was.
    r = FreeRect{0, 0, 100, 100};
    EXPECT_EQ(Fill_column(r, before), 0);
    EXPECT_EQ(before, 4);
    EXPECT_EQ(r.x1, 100);
}

// The method of the trial chooses the first block: the widest (methods 1, and 2 without bit 0 of
// the engine flags), the best yield (method 2 with it, and method 4 with staggered layouts), or
// the rotated variant first (method 3), which finds nothing in a job without rotated variants.
TEST_F(Column, TheMethodChoosesTheFirstBlock) {
    struct Case {
        int16_t method;
        uint8_t flags;
        int result;
        int firstPart;
        int32_t columnEnd;
    } cases[] = {
        {1, 0, 1, 0, 30}, {2, 0, 1, 0, 30}, {2, 1, 1, 1, 10}, {4, 0, 1, 1, 100}, {3, 0, 0, -1, 200},
    };
    for (const Case& c : cases) {
        SetUp();
        two_parts();
        method_number = c.method;
        engine_flags = c.flags;
        FreeRect r{0, 0, 200, 100};
        int16_t before = -1;
        EXPECT_EQ(Fill_column(r, before), c.result) << c.method << "/" << int{c.flags};
        EXPECT_EQ(r.x1, c.columnEnd) << c.method << "/" << int{c.flags};
        if (c.firstPart >= 0) {
            ASSERT_GT(nest_count, 0);
            EXPECT_EQ(FnestParts[0].part, c.firstPart) << c.method << "/" << int{c.flags};
        } else {
            EXPECT_EQ(nest_count, 0);
        }
        EXPECT_TRUE(boxes_apart()) << c.method << "/" << int{c.flags};
    }
}

// ---- the batch status table ----

class Batpart : public testing::Test {
  protected:
    void SetUp() override { std::memset(batpart_table, 0, sizeof batpart_table); }
    std::string file_bytes(int16_t first, int16_t last) {
        std::string bytes(sizeof batpart_table, '\0');
        std::memcpy(&bytes[0], &first, 2);
        std::memcpy(&bytes[bytes.size() - 2], &last, 2);
        return bytes;
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    const std::string path = "C:\\KTV9R\\FMS\\TEMP\\BATPART.ERR";
};

// Status values go to the regular half (table 0) or the filler half (table 1) at the part's
// number less one; numbers outside 1..600 change nothing. Nothing reaches the disk.
TEST_F(Batpart, StoresValuesByPartNumber) {
    EXPECT_EQ(Batpart_status(0, 1, 7), 1);
    EXPECT_EQ(Batpart_status(1, 600, 9), 1);
    EXPECT_EQ(Batpart_status(5, 2, 3), 1); // any other table: the regular half
    EXPECT_EQ(batpart_table[0], 7);
    EXPECT_EQ(batpart_table[1], 3);
    EXPECT_EQ(batpart_table[1199], 9);
    int16_t before[kBatpartValues];
    std::memcpy(before, batpart_table, sizeof before);
    EXPECT_EQ(Batpart_status(0, 0, 5), 1);
    EXPECT_EQ(Batpart_status(1, 601, 5), 1);
    EXPECT_EQ(std::memcmp(before, batpart_table, sizeof before), 0);
    EXPECT_FALSE(inst.fileExists(path));
    EXPECT_TRUE(sink.records().empty());
}

// -1 loads the 2400 bytes of BATPART.ERR, any other negative status saves them over the file.
TEST_F(Batpart, LoadsAndSavesTheFile) {
    inst.writeFile(path, file_bytes(11, 22));
    ASSERT_EQ(Batpart_status(0, 0, -1), 1);
    EXPECT_EQ(batpart_table[0], 11);
    EXPECT_EQ(batpart_table[1199], 22);
    batpart_table[600] = 33;
    ASSERT_EQ(Batpart_status(0, 0, -2), 1);
    const std::string saved = inst.readFile(path);
    ASSERT_EQ(saved.size(), sizeof batpart_table);
    EXPECT_EQ(std::memcmp(saved.data(), batpart_table, saved.size()), 0);
    EXPECT_TRUE(sink.records().empty());
}

// The file must exist (it is opened for update); a missing file, or one that ends before the
// 2400 bytes, is reported with the system's error text for its path and gives 0.
TEST_F(Batpart, MissingOrShortFiles) {
    EXPECT_EQ(Batpart_status(0, 0, -1), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("BATPART.ERR: " + std::string(std::strerror(ENOENT))),
              std::string::npos)
        << sink.texts()[0];
    EXPECT_EQ(Batpart_status(0, 0, -2), 0);
    EXPECT_FALSE(inst.fileExists(path));

    sink.clear();
    inst.writeFile(path, std::string(100, '\x05'));
    errno = ENOENT; // left over from an earlier failure
    EXPECT_EQ(Batpart_status(0, 0, -1), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    // The file is there: the report does not claim otherwise.
    EXPECT_EQ(sink.texts()[0].find(std::strerror(ENOENT)), std::string::npos) << sink.texts()[0];
}

} // namespace
