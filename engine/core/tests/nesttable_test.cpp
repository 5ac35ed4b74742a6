// The nest table and its placed-block records: making an entry of a record and a record of an
// entry, the left compaction of a record, and the fatal end of a broken entry.
#include "datalib/nsdata.h"
#include "engine/core/fnstate.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"
#include "platform/nstnotice/nstnotice.h"
#include "shapes.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

namespace {

using enginetest::rect_bound;

class NestTable : public testing::Test {
  protected:
    void SetUp() override {
        Reset_fnstate();
        Reset_part_table();
        Reset_nest_tables();
        // Two parts: a 4 x 4 square and a combination of three members.
        part_count = 2;
        regular_count = 2;
        aShape square(0, 0, 0, 0, nullptr, 10000, rect_bound(4, 4));
        aPlacement members[3] = {{0, 0, 0}, {0, 4, 0}, {0, 8, 0}};
        aCombiShape combi(3, 10000, members, rect_bound(12, 4));
        Fparts.push_back(aPart(1, "SQUARE", 0, 10, 16, 1, &square, combi, aArray{}, aArray{}, 0));
        Fparts.push_back(aPart(2, "OTHER", 0, 10, 16, 1, &square, combi, aArray{}, aArray{}, 0));
        Fpartsr.assign(2, r_aPart{});
    }
    void TearDown() override {
        Reset_nest_tables();
        Reset_part_table();
        Reset_fnstate();
    }

    // A single 4 x 4 entry of part 0 at (x, y) with its record.
    static void single_at(int i, int x, int y, int32_t type = kNestSingle) {
        FnestParts[i] = aNestPart{};
        FnestParts[i].pos = CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        FnestParts[i].size = CellPos{4, 4};
        FnestParts[i].type = type;
        Fnest2Loc(i, 1);
        nest_count = static_cast<int16_t>(i + 1);
        placed_list_count = nest_count;
    }
};

TEST_F(NestTable, RecordOfAnEntry) {
    gap_a = 2;
    gap_b = 3;
    strip_x0 = 5;
    strip_y0 = 7;
    FnestParts[0] = aNestPart{};
    FnestParts[0].part = 1;
    FnestParts[0].size = CellPos{10, 4};
    FnestParts[0].window_fill = 1;
    Fnest2Loc(0, 4);
    const PlacedBlock& r = placed_list[0];
    EXPECT_EQ(r.entry, 1);
    EXPECT_EQ(r.block, 4);
    EXPECT_EQ(r.x0, 5);
    EXPECT_EQ(r.y0, 7);
    EXPECT_EQ(r.x1, 18);
    EXPECT_EQ(r.y1, 13);
    EXPECT_EQ(r.edge_flags, 0);
    EXPECT_EQ(r.window_fill, 1);
    EXPECT_EQ(r.copies, 1);

    struct Case {
        int32_t type;
        int32_t copies;
    } cases[] = {{kNestCombi, 3}, {kNestArrayX, 17}, {kNestArrayY, 17}};
    for (const Case& c : cases) {
        FnestParts[0].type = c.type;
        FnestParts[0].array.item_total = 17;
        Fnest2Loc(0, 1);
        EXPECT_EQ(placed_list[0].copies, c.copies) << c.type;
    }
}

TEST_F(NestTable, EntryOfARecord) {
    strip_x0 = 5;
    strip_y0 = 7;
    NsConfiguration().engine_value_3 = 1;
    PlacedBlock& r = placed_list[1];
    r.entry = part_count + 1; // the second variant of part 1
    r.x0 = 15;
    r.y0 = 20;
    r.window_fill = 1;
    FnestParts[1].tail_words[3] = 99;
    aArrayFit fit{{30, 12}, 8, 6400, 2, 4, 4};
    Set_FnestParts(1, 1, kNestArrayX, &fit, 3, 3);
    const aNestPart& e = FnestParts[1];
    EXPECT_EQ(e.part, 1);
    EXPECT_EQ(e.pos.x, 10);
    EXPECT_EQ(e.pos.y, 13);
    EXPECT_EQ(e.shape, 1);
    EXPECT_EQ(e.size.x, 30); // an array's size is its extent, whatever was passed
    EXPECT_EQ(e.size.y, 12);
    EXPECT_EQ(e.type, kNestArrayX);
    EXPECT_EQ(e.array.item_total, 8);
    EXPECT_EQ(e.array.fill_ratio, 6400);
    EXPECT_EQ(e.window_fill, 0);
    EXPECT_EQ(e.tail_words[3], 0);
    EXPECT_EQ(r.window_fill, 0);
    EXPECT_EQ(NsConfiguration().engine_value_3, 0); // no compaction holds until the first entry

    // A single entry keeps its own size and no array data; positions from the top for kind 5.
    machine_kind = kMachineKindFromTop;
    sheet_y1 = 100;
    Set_FnestParts(1, 0, kNestSingle, &fit, 6, 4);
    EXPECT_EQ(FnestParts[1].size.x, 6);
    EXPECT_EQ(FnestParts[1].size.y, 4);
    EXPECT_EQ(FnestParts[1].pos.y, 100 - 4 - 20);
    EXPECT_EQ(FnestParts[1].array.item_total, 0);
    EXPECT_EQ(FnestParts[1].array.extent.x, 0);
}

TEST_F(NestTable, SlideLeftCloseToTheNearestNeighbour) {
    gap_b = 2;
    struct Case {
        const char* name;
        int neighbourX, neighbourY;
        int32_t neighbourType;
        int recordX;
        int expectedX;
    } cases[] = {
        {"six free cells: moves to gap_b", 0, 0, kNestSingle, 10, 6},
        {"exactly gap_b away: stays", 0, 0, kNestSingle, 6, 6},
        {"one cell more than gap_b: moves one", 0, 0, kNestSingle, 7, 6},
        {"neighbour touching from below is measured", 0, -4, kNestSingle, 10, 6},
        {"neighbour touching from above is measured", 0, 4, kNestSingle, 10, 6},
        {"neighbour beyond gap_a rows: nothing to measure", 0, 9, kNestSingle, 10, 10},
        {"neighbour on the right: negative distance ignored", 20, 0, kNestSingle, 10, 10},
        {"y array neighbour: box gap plus gap_b", 0, 0, kNestArrayY, 10, 4},
    };
    for (const Case& c : cases) {
        Reset_nest_tables();
        single_at(0, c.neighbourX, c.neighbourY, c.neighbourType);
        single_at(1, c.recordX, 0);
        Slide_left(1);
        EXPECT_EQ(placed_list[1].x0, c.expectedX) << c.name;
        EXPECT_EQ(placed_list[1].x1, c.expectedX + 4 + gap_b) << c.name;
        EXPECT_EQ(FnestParts[1].pos.x, c.expectedX) << c.name;
        EXPECT_EQ(FnestParts[0].pos.y, c.neighbourY) << c.name; // put back after measuring
    }
}

TEST_F(NestTable, SlideLeftStopsAtTheStripOrigin) {
    gap_b = 2;
    strip_x0 = sheet_x0 = 5;
    single_at(0, -10, 0); // a neighbour left of the origin
    single_at(1, 4, 0);   // record x0 = 9
    Slide_left(1);
    EXPECT_EQ(placed_list[1].x0, 5);
    EXPECT_EQ(FnestParts[1].pos.x, 0);
    // At the sheet's left edge the part's own spacing may hang over it.
    parts_list[0].trim_x0 = 2;
    single_at(1, 4, 0);
    Slide_left(1);
    EXPECT_EQ(placed_list[1].x0, 3);
    EXPECT_EQ(FnestParts[1].pos.x, -2);
}

TEST_F(NestTable, SlideLeftTieGoesPastAYArray) {
    gap_b = 2;
    // Record 3 at x 20; a y array (entry 1) and a single (entry 2) both 6 cells away.
    single_at(0, 0, 40);
    single_at(1, 10, 0, kNestArrayY);
    single_at(2, 10, 4);
    single_at(3, 20, 0);
    Slide_left(3);
    EXPECT_EQ(placed_list[3].x0, 16); // the single wins: no gap_b added
    // A y array that is entry 0 keeps its place on a tie.
    Reset_nest_tables();
    single_at(0, 10, 0, kNestArrayY);
    single_at(1, 10, 4);
    single_at(2, 20, 0);
    Slide_left(2);
    EXPECT_EQ(placed_list[2].x0, 14);
}

TEST_F(NestTable, NoSlideForWindowFillOrKindFive) {
    gap_b = 2;
    single_at(0, 0, 0);
    single_at(1, 10, 0);
    placed_list[1].window_fill = 1;
    Slide_left(1);
    EXPECT_EQ(placed_list[1].x0, 10);
    placed_list[1].window_fill = 0;
    machine_kind = kMachineKindFromTop;
    Slide_left(1);
    EXPECT_EQ(placed_list[1].x0, 10);
}

TEST_F(NestTable, IllegalEntryTypeIsFatal) {
    testsupport::Installation inst;
    FnestParts[0].type = 7;
    EXPECT_EXIT(
        {
            notice::setSink(nullptr); // the console sink: standard error
            Fnest2Loc(0, 1);
        },
        testing::ExitedWithCode(3),
        "Fnest2Loc  Illegal nest type in FnestParts\\.(.|\n)*FATAL ERROR DETECTED !!!\n"
        "Exiting Current Process at fnerror\\(\\)\\.");
}

} // namespace
