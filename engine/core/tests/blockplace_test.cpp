// The block placement and the step profiles: block counts and their reduce order, records at the
// sheet edges, the free-rectangle queue and its limit, candidates between step profiles and the
// profile's step limit.
#include "placement_fixture.h"

#include "platform/nstnotice/nstnotice.h"
#include "testsupport/installation.h"

namespace {

using enginetest::PlacementFixture;
using enginetest::square;

class BlockPlace : public PlacementFixture {
  protected:
    // One 10 x 10 part with the given copies, on a sheet of 0..200 x 0..100 without dead zone.
    void one_part(int32_t quantity) {
        add_part(square(10), quantity);
        finish_parts();
        open_sheet(200, 100);
    }
};

// With 7 copies left and room for 3 x 3, reduce order 1 takes from nx first and 2 from ny; with 1
// copy left both give one copy.
TEST_F(BlockPlace, CountBlockReduceOrder) {
    one_part(7);
    struct Case {
        int16_t order;
        int32_t quantity;
        int32_t nx, ny;
    } cases[] = {{1, 7, 2, 3}, {2, 7, 3, 2}, {1, 1, 1, 1},
                 {2, 1, 1, 1}, {1, 9, 3, 3}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        reduce_order = c.order;
        quantity_left[0] = c.quantity;
        Set_part(0, kBlockSingle);
        FreeRect r{0, 0, 35, 32};
        int32_t nx = -1, ny = -1, fce = 0;
        aArrayFit a{};
        Count_block(r, nx, ny, fce, kBlockSingle, a, 0);
        EXPECT_EQ(nx, c.nx) << c.order << "/" << c.quantity;
        EXPECT_EQ(ny, c.ny) << c.order << "/" << c.quantity;
        if (c.nx > 0) {
            EXPECT_EQ(r.x1, 10 * c.nx);
            EXPECT_EQ(r.y1, 10 * c.ny);
            EXPECT_EQ(fce, 10);
        }
    }
}

// A block touching sheet_x1 ends there with edge flag 4; the part's spacing on its left side is
// taken back at the sheet's left edge (flag 1).
TEST_F(BlockPlace, RecordsAtTheSheetEdges) {
    one_part(10);
    parts_list[0].trim_x0 = 2;
    parts_list[0].trim_x1 = 2;
    Set_part(0, kBlockSingle);
    // Pitch 14: two copies from x = -2 reach 26 beyond a sheet that ends at 25.
    sheet_x1 = zone_x = 25;
    Record_block(-2, 0, 2, 1, kBlockSingle, aArrayFit{});
    ASSERT_EQ(placed_list_count, 2);
    EXPECT_EQ(nest_count, 2);
    EXPECT_EQ(placed_list[0].x0, 0);
    EXPECT_EQ(placed_list[0].edge_flags, 1);
    EXPECT_EQ(placed_list[1].x0, 12);
    EXPECT_EQ(placed_list[1].x1, 25);
    EXPECT_EQ(placed_list[1].edge_flags, 4);
    EXPECT_EQ(quantity_left[0], 8);
    EXPECT_EQ(regular_placed, 2);
    EXPECT_EQ(placed_per_entry[0], 2);
    EXPECT_EQ(FnestParts[1].pos.x, 12);
}

// The queue: a block that fills its rectangle adds nothing; a narrower one adds the rectangle to
// its right; Step_area_queue keeps going until nothing fits.
TEST_F(BlockPlace, QueueFillsTheRectangle) {
    one_part(6);
    EXPECT_EQ(Step_area_queue(FreeRect{0, 0, 200, 100}, 0), 1);
    EXPECT_EQ(placed_count, 6);
    EXPECT_EQ(quantity_left[0], 0);
    EXPECT_TRUE(enginetest::no_overlap(200, 100));
    EXPECT_EQ(Step_area_queue(FreeRect{0, 50, 200, 100}, 0), 0); // nothing left
    // A rectangle too small for the part is dropped.
    quantity_left[0] = 3;
    EXPECT_EQ(Step_area_queue(FreeRect{0, 0, 9, 9}, 0), 0);
}

TEST_F(BlockPlace, FiveHundredQueueRectanglesAndNoMore) {
    queue_next_count = 0;
    for (int i = 0; i < kQueueSize; ++i)
        Queue_rect(FreeRect{i, 0, i + 1, 1});
    EXPECT_EQ(queue_next_count, kQueueSize);
    testsupport::Installation inst;
    EXPECT_EXIT(
        {
            notice::setSink(nullptr);
            Queue_rect(FreeRect{0, 0, 1, 1});
        },
        testing::ExitedWithCode(3), "");
}

TEST_F(BlockPlace, FiveHundredProfileStepsAndNoMore) {
    for (int i = 0; i < kMaxSteps; ++i)
        Add_left_step(10, i, i + 1);
    EXPECT_EQ(left_step_count, kMaxSteps);
    testsupport::Installation inst;
    EXPECT_EXIT(
        {
            notice::setSink(nullptr);
            Add_left_step(10, 500, 501);
        },
        testing::ExitedWithCode(3), "");
}

TEST_F(BlockPlace, PlacesLeft) {
    add_part(square(10), 5);
    add_part(square(4), 5, {}, 1);
    finish_parts();
    max_places = 2000;
    regular_placed = 100;
    filler_placed = 1990;
    EXPECT_EQ(Places_left(-1), 2000 - 100 - 1990);
    EXPECT_EQ(Places_left(0), 1900);
    EXPECT_EQ(Places_left(1), std::min(1999 - 1990, 2000 - 100 - 1990));
    filler_placed = 10;
    EXPECT_EQ(Places_left(1), 2000 - 100 - 10);
    regular_placed = 0;
    EXPECT_EQ(Places_left(1), 1999 - 10);
}

// Candidates between the profiles: a single step and a notch step (both neighbours further right)
// give none of their own; a step whose neighbours lie no further right widens over them.
TEST_F(BlockPlace, CandidatesOfTheStaircase) {
    const Step right[1] = {{100, 0, 90}};
    struct Case {
        const char* name;
        std::vector<Step> left;
        int count;
        FreeRect first;
    } cases[] = {
        {"single step", {{20, 0, 90}}, 0, {}},
        {"notch: only its neighbours make candidates",
         {{40, 0, 30}, {20, 30, 60}, {40, 60, 90}},
         2,
         {40, 0, 100, 90}},
        {"step over a lower neighbour", {{20, 0, 30}, {40, 30, 90}}, 1, {40, 0, 100, 90}},
        {"falling staircase", {{30, 0, 30}, {20, 30, 60}, {10, 60, 90}}, 2, {20, 30, 100, 90}},
    };
    for (const Case& c : cases) {
        left_step_count = 0;
        for (const Step& s : c.left)
            Add_left_step(s.x, s.y0, s.y1);
        Make_candidates(1, right);
        Sort_candidates();
        ASSERT_EQ(candidate_count, c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(candidates[0].x0, c.first.x0) << c.name;
            EXPECT_EQ(candidates[0].y0, c.first.y0) << c.name;
            EXPECT_EQ(candidates[0].x1, c.first.x1) << c.name;
            EXPECT_EQ(candidates[0].y1, c.first.y1) << c.name;
        }
        if (c.left.size() == 3 && c.left[1].x < c.left[0].x && c.left[1].x < c.left[2].x) {
            for (int i = 0; i < candidate_count; ++i)
                EXPECT_NE(candidates[i].x0, 20) << c.name << ": the notch step made a candidate";
        }
    }
    // Equal x0: the narrower candidate first.
    candidate_count = 2;
    candidates[0] = FreeRect{5, 0, 50, 10};
    candidates[1] = FreeRect{5, 0, 30, 10};
    Sort_candidates();
    EXPECT_EQ(candidates[0].x1, 30);
}

// With one right step over the area and no blocks placed, Fill_between hands each left step's
// rectangle to the queue.
TEST_F(BlockPlace, FillBetweenTheProfiles) {
    one_part(4);
    left_step_count = 0;
    Add_left_step(0, 0, 100);
    const Step right[1] = {{200, 0, 100}};
    EXPECT_EQ(Fill_between(1, right, 0), 0);
    EXPECT_EQ(placed_count, 4);
    EXPECT_TRUE(enginetest::no_overlap(200, 100));
}

} // namespace
