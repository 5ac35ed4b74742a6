// The best-pattern search, the step-area nesting of a sheet and the pattern fixing on jobs written
// as the workbench writes them, run in this process from the engine's own set-up on: the trial
// comparison, the trial loops and their counts, the sheets a search may use, the left step
// profile, the two areas of a ZRN sheet and the corner part and trimming of a ZRN nest.
#include "engine/core/nstengine.h"
#include "engine/testjob/jobbuilder.h"
#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using enginejob::Job;
using enginejob::JobPart;

fixtures::SheetDesc sheet(double x, double y, int quantity = 10) {
    fixtures::SheetDesc s;
    s.x = x;
    s.y = y;
    s.quantity = quantity;
    s.trim = 0;
    return s;
}

// A ZRN job on a plain sheet: the dead zone x0 .. 50 by y0 .. 20 mm, the placement's x limit at
// 70.005 mm (clamps at 5, 100 and 10 mm), no growth compensation, a blade wider than every part.
Job zrnJob() {
    Job job = enginejob::plainJob();
    job.setup.nest_type = 1;
    job.setup.zrn_clamp_left = 5000;
    job.setup.zrn_clamp_second = 100000;
    job.setup.zrn_clamp_right = 10000;
    job.setup.zrn_dead_zone_x = 50000;
    job.setup.zrn_dead_zone_y = 20000;
    job.setup.blade_y = 1000000;
    return job;
}

class SearchRun : public testing::Test {
  protected:
    testsupport::Installation inst;

    void SetUp() override {
        Reset_run_state();
        Set_fatal_throws(true);
        Set_fatal_close_files(Close_files);
    }
    void TearDown() override {
        Close_files();
        Set_fatal_close_files(nullptr);
        Set_fatal_throws(false);
        Reset_run_state();
        NsResetLibraryState();
    }

    // Writes the job and runs the engine's set-up on it, as the worker does before its first
    // pattern.
    void start(const Job& job) {
        enginejob::writeJob(inst, job);
        NsResetLibraryState();
        NsReadConfiguration();
        ASSERT_TRUE(NsReadCurMachine());
        batch_run = NsCurMachineHead().batch != 0 ? 1 : 0;
        if (batch_run != 0)
            Set_batch_status(-1);
        try {
            ASSERT_EQ(Nest_main(), 0);
        } catch (const process::WorkerExit&) {
            FAIL() << "the set-up took the fatal exit";
        }
        if (true_shape != 0)
            Make_Hparts();
    }

    // One trial on sheet 0 with the given split and the first setting of everything else.
    void lay_out(int splitValue) {
        Sheet_area(0);
        Prepare_sheet(0);
        split = static_cast<int16_t>(splitValue);
        method_number = reduce_order = gap_fill_switch = pass = 1;
        sheet_mthd = 1;
        fillers_left_flag = 0;
        for (int i = regular_count; i < part_count; ++i)
            if (remaining_qty[i] > 0)
                fillers_left_flag = 1;
        filler_left = fillers_left_flag;
        std::memset(placed_per_entry, 0, sizeof placed_per_entry);
        Reset_trial();
        Step_area_nest();
    }

    // Copies of filler parts in the placed list.
    static int filler_copies() {
        int n = 0;
        for (int i = 0; i < placed_list_count; ++i)
            if (Is_filler_entry(placed_list[i].entry))
                n += FnestParts[i].copies();
        return n;
    }
};

// A trial replaces the best only with a higher yield, or the same yield in thousandths of a
// percent and a higher filler ratio; on a tie in both the earlier trial stays.
TEST_F(SearchRun, TrialWinsOnYieldThenOnFillerRatio) {
    Job job = enginejob::plainJob();
    job.parts = {JobPart{"SQ", 10, 10, 8}, JobPart{"FILL", 5, 5, 4, false, true}};
    job.sheets = {sheet(100, 50)};
    start(job);
    lay_out(1);
    TrialRecord first{};
    Evaluate_trial(first, 0);
    ASSERT_GT(first.yield, 0.0f);
    ASSERT_GT(first.filler_ratio, 0.0f);

    struct Case {
        const char* what;
        float yield;
        float filler;
        bool replaced;
    };
    const float y = first.yield, f = first.filler_ratio;
    for (const Case c :
         {Case{"lower yield", y - 0.01f, f + 5, true}, Case{"higher yield", y + 0.01f, 0, false},
          Case{"tie, lower filler ratio", y, f - 0.01f, true}, Case{"tie in both", y, f, false},
          Case{"tie, higher filler ratio", y, f + 0.01f, false},
          Case{"below a thousandth of a percent", y - 0.0004f, f - 0.0004f, false}}) {
        SCOPED_TRACE(c.what);
        TrialRecord best{};
        best.sheet = 77;
        best.yield = c.yield;
        best.filler_ratio = c.filler;
        Evaluate_trial(best, 0);
        EXPECT_EQ(best.sheet == 0, c.replaced);
    }
}

// One sheet takes splits x methods x reduce orders x gap-fill settings x passes trials; without
// groups among the parts every combination runs one pass, with groups two. The parts need more
// than one sheet, so no shortened-sheet trial adds to the count.
TEST_F(SearchRun, TrialCountsOfOneSheet) {
    struct Case {
        const char* what;
        int group;
        uint8_t options;
        int64_t calls;
    };
    for (const Case c : {Case{"no groups", 0, 0, 3 * 2 * 2}, Case{"groups", 'A', 0, 3 * 2 * 2 * 2},
                         Case{"circular parts: four methods", 0, 4, 4 * 2 * 2},
                         Case{"long-part priority off", 0, 3, 3 * 2 * 2}}) {
        SCOPED_TRACE(c.what);
        Reset_run_state();
        Job job = enginejob::plainJob();
        job.fnconf.shape_options = c.options;
        job.parts = {JobPart{"SQ", 10, 10, 80, false, false, 0, 0, c.group}};
        job.sheets = {sheet(100, 50)};
        start(job);
        TrialRecord best{};
        step_area_calls = 0;
        Get_best(best, -1);
        EXPECT_EQ(step_area_calls, c.calls);
        EXPECT_GT(best.yield, 99.0f);
        Close_files();
    }
}

// A job that fits on one sheet ends with a shortened pattern: the length comes down one cell at a
// time while everything still fits, and the shortest such length is the one kept. A sheet record
// with no sheets left is never searched.
TEST_F(SearchRun, ShortenedPatternAndSheetsWithNoneLeft) {
    Job job = enginejob::plainJob();
    job.parts = {JobPart{"SQ", 10, 10, 4}};
    job.sheets = {sheet(120, 50), sheet(100, 50)};
    start(job);
    // The yield is over the sheet record's whole area: the shorter sheet (second in the table,
    // the longest comes first) wins.
    TrialRecord best{};
    Get_best(best, -1);
    EXPECT_EQ(best.sheet, 1);
    EXPECT_EQ(best.sheet_x1, 10);
    EXPECT_EQ(dead_zone_trial, 1);
    EXPECT_EQ(sheet_table[1].length_cells, 100); // the record itself keeps its length

    sheet_table[1].count = 0;
    Get_best(best, -1);
    EXPECT_EQ(best.sheet, 0);
    EXPECT_EQ(best.sheet_x1, 10);
}

// The left profile of a placed list: blocks that all lie above zone_y start it with an empty step
// from zone_y up to the lowest block, and a block that covers the whole of the last step moves the
// step right instead of ending it at or below its start.
TEST_F(SearchRun, LeftStepProfile) {
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 4>> blocks; // x0, y0, x1, y1
        std::vector<std::array<int32_t, 3>> steps;  // x, y from, y to
    };
    const Case cases[] = {
        {"first empty step", {{0, 20, 15, 30}}, {{0, 5, 20}, {15, 20, 30}, {0, 30, 50}}},
        {"a block from the profile's bottom",
         {{0, 5, 15, 30}, {0, 30, 8, 40}},
         {{15, 5, 30}, {8, 30, 40}, {0, 40, 50}}},
        {"a wider block covering the step",
         {{0, 10, 15, 30}, {0, 5, 25, 35}},
         {{25, 5, 35}, {0, 35, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset_run_state();
        sheet_x0 = 0;
        zone_y = 5;
        sheet_y1 = 50;
        placed_list_count = 0;
        for (const auto& b : c.blocks) {
            PlacedBlock r{};
            r.x0 = b[0];
            r.y0 = b[1];
            r.x1 = b[2];
            r.y1 = b[3];
            placed_list[placed_list_count++] = r;
        }
        Step_profile();
        std::vector<std::array<int32_t, 3>> steps;
        for (int i = 0; i < left_step_count; ++i)
            steps.push_back({left_steps[i].x, left_steps[i].y0, left_steps[i].y1});
        EXPECT_EQ(steps, c.steps);
    }
}

// Area 2 of a vertical split reaches the sheet's right end even where the dead zone ends before
// it: the space its columns leave gets the last gap fill and, while regular parts are left that no
// longer fit, the filler parts. Area 1, which ends at the dead zone, keeps its remnant.
TEST_F(SearchRun, ZrnAreaRightOfTheDeadZoneGetsTheRemnantFillers) {
    Job job = zrnJob();
    job.parts = {JobPart{"R40", 40, 40, 10}, JobPart{"F10", 10, 10, 30, false, true}};
    job.sheets = {sheet(120, 60)};
    start(job);
    lay_out(1);
    ASSERT_EQ(zone_x, 50);
    ASSERT_EQ(zone_y, 20);
    EXPECT_TRUE(Any_regular_left());
    // Two columns of R40 (area 1 and area 2), the fillers in the 30 cells right of the second.
    int regular = 0;
    for (int i = 0; i < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        if (Is_filler_entry(r.entry)) {
            EXPECT_GE(r.x0, 90) << i;
        } else {
            ++regular;
        }
    }
    EXPECT_EQ(regular, 2);
    EXPECT_EQ(filler_copies(), 12);
}

// With "nest Y oversized parts" a ZRN sheet puts one part first in its corner when the part
// reaches over the dead zone and the placement's x limit; a part wider than the blade goes there
// before any larger part, and fits no sheet otherwise.
TEST_F(SearchRun, ZrnCornerPart) {
    struct Case {
        const char* what;
        uint8_t oversized;
        int32_t blade;
        std::vector<JobPart> parts;
        const char* first;     // the part put first, "" none
        int32_t zx, zy;        // the dead-zone corner then
        std::vector<int> fits; // Part_fits_sheet of each part in job order
    };
    const Case cases[] = {
        {"switch off",
         0,
         1000000,
         {JobPart{"C80", 80, 40, 1}, JobPart{"R30", 30, 30, 4}},
         "",
         50,
         20,
         {1, 1}},
        {"the largest corner",
         1,
         1000000,
         {JobPart{"C80", 80, 40, 1}, JobPart{"C90", 90, 25, 1}, JobPart{"R30", 30, 30, 4}},
         "C90",
         90,
         25,
         {1, 1, 1}},
        {"too short for the x limit",
         1,
         1000000,
         {JobPart{"C60", 60, 40, 1}, JobPart{"R30", 30, 30, 4}},
         "",
         50,
         20,
         {1, 1}},
        {"an oversized part first",
         1,
         45000,
         {JobPart{"C90", 90, 25, 1}, JobPart{"O80", 80, 50, 1}, JobPart{"R30", 30, 30, 4}},
         "O80",
         80,
         50,
         {1, 1, 1}},
        {"oversized without the switch",
         0,
         45000,
         {JobPart{"O80", 80, 50, 1}, JobPart{"R30", 30, 30, 4}},
         "",
         50,
         20,
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset_run_state();
        Job job = zrnJob();
        job.setup.nest_y_oversized = c.oversized;
        job.setup.blade_y = c.blade;
        job.parts = c.parts;
        job.sheets = {sheet(200, 100)};
        // The part that fits nowhere is skipped by the set-up; ask about it directly instead.
        for (JobPart& p : job.parts)
            p.quantity = std::max(p.quantity, 1);
        enginejob::writeJob(inst, job);
        NsResetLibraryState();
        NsReadConfiguration();
        ASSERT_TRUE(NsReadCurMachine());
        std::vector<int> fits;
        try {
            inst.answer("This part is too big for any of selected blank sheets.\nPart : O80", "OK");
            Nest_main();
            // The set-up orders the parts: look them up by name.
            for (const JobPart& p : c.parts)
                for (int i = 0; i < part_count; ++i)
                    if (nsfield::str(parts_list[i].program_name) == p.name)
                        fits.push_back(Part_fits_sheet(i, 0));
        } catch (const process::WorkerExit&) {
            FAIL() << "the set-up took the fatal exit";
        }
        EXPECT_EQ(fits, c.fits);
        Sheet_area(0);
        Prepare_sheet(0);
        EXPECT_EQ(trial.first_part < 0 ? std::string()
                                       : nsfield::str(parts_list[trial.first_part].program_name),
                  c.first);
        EXPECT_EQ(zone_x, c.zx);
        EXPECT_EQ(zone_y, c.zy);
        Close_files();
    }
}

// A ZRN pattern with a part put first is trimmed: the sheet's usable width comes down by one inch
// at a time while the same parts still fit with the same yield and the yield over their extent
// does not drop; the part put first counts in the yield as in the search.
TEST_F(SearchRun, ZrnSheetWithACornerPartIsTrimmed) {
    Job job = zrnJob();
    job.setup.nest_y_oversized = 1;
    job.parts = {JobPart{"C80", 80, 40, 1}, JobPart{"R50", 50, 50, 6}};
    job.sheets = {sheet(300, 200)};
    start(job);
    TrialRecord best{};
    Get_best(best, -1);
    ASSERT_GE(best.first_part, 0);
    ASSERT_EQ(nsfield::str(parts_list[best.first_part].program_name), "C80");
    ASSERT_GT(best.placed_count, 1);
    // Trimming starts from the pattern's highest y and takes whole inches (26 cells of 1 mm).
    const int32_t highest = best.ext_y1;
    const float yield = best.yield;
    Trim_sheet_length(best);
    EXPECT_LT(best.sheet_y1, highest);
    EXPECT_EQ((highest - best.sheet_y1) % 26, 0) << highest << " " << best.sheet_y1;
    // The trimmed layout still holds every copy of the pattern.
    Fix_layout(best);
    int copies = 0;
    for (int i = 0; i < placed_list_count; ++i)
        if (placed_list[i].counted != 0)
            copies += placed_list[i].entry == 0 ? 1 : FnestParts[i].copies();
    EXPECT_EQ(copies, 1 + best.placed_count);
    EXPECT_FLOAT_EQ(trial.yield, yield);
}

// A pattern counts every regular record and the filler records, in list order, while their copies
// still fit the places the regular records leave: with 4 places left, filler records of 3, 2 and 1
// copies count the first and the third.
TEST_F(SearchRun, FillerCopiesCountWhileThePlacesLast) {
    struct Case {
        const char* what;
        int16_t regular;              // places taken by regular records
        std::vector<int32_t> fillers; // copies of each filler record (arrays)
        std::vector<uint8_t> counted; // per filler record
    };
    const Case cases[] = {
        {"3, 2, 1 in 4 places", 1996, {3, 2, 1}, {1, 0, 1}},
        {"exactly full", 1996, {2, 2, 1}, {1, 1, 0}},
        {"no place left", 2000, {1}, {0}},
        {"a regular record always counts", 2000, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset_run_state();
        part_count = 2;
        regular_count = 1;
        max_places = kMaxPlaces;
        regular_placed = c.regular;
        placed_list_count = 0;
        const auto add = [](int entry, int32_t copies) {
            const int i = placed_list_count++;
            placed_list[i] = PlacedBlock{};
            placed_list[i].entry = entry;
            std::memset(static_cast<void*>(&FnestParts[i]), 0, sizeof(aNestPart));
            FnestParts[i].type = copies == 1 ? kNestSingle : kNestArrayX;
            FnestParts[i].array.item_total = copies;
        };
        add(0, 1);
        for (int32_t copies : c.fillers)
            add(1, copies);
        Count_entries();
        EXPECT_EQ(placed_list[0].counted, 1);
        std::vector<uint8_t> counted;
        for (int i = 1; i < placed_list_count; ++i)
            counted.push_back(placed_list[i].counted);
        EXPECT_EQ(counted, c.counted);
    }
}

// The ZRN growth compensation of the material is registered in thousandths and taken off the
// part records, which hold cells, in whole cells: the part shrinks by what its spacing grows.
TEST_F(SearchRun, ZrnGrowthIsTakenInCells) {
    struct Case {
        int32_t growthX, growthY;
        int32_t cellsX, cellsY;
    };
    for (const Case c :
         {Case{0, 0, 0, 0}, Case{200, 300, 1, 1}, Case{1000, 1500, 1, 2}, Case{2500, 0, 3, 0}}) {
        SCOPED_TRACE(std::to_string(c.growthX) + " " + std::to_string(c.growthY));
        Reset_run_state();
        Job job = zrnJob();
        job.parts = {JobPart{"R40", 40, 30, 2}};
        job.sheets = {sheet(200, 100)};
        NsZrnRecord growth{};
        nsfield::setText(growth.material, job.material);
        growth.thickness = fixtures::thousandths(job.thickness);
        growth.growth_x = c.growthX;
        growth.growth_y = c.growthY;
        inst.writeFile(inst.folder("FMS_DATA") + "NSTZRN.DAT",
                       fixtures::countedFile(std::vector<NsZrnRecord>{growth}));
        start(job);
        const NsTmpRecord r = parts_list[0]; // a copy: the record is packed
        EXPECT_EQ(int32_t{r.size_x}, 40 - c.cellsX);
        EXPECT_EQ(int32_t{r.size_y}, 30 - c.cellsY);
        EXPECT_EQ(int32_t{r.trim_x1}, c.cellsX);
        EXPECT_EQ(int32_t{r.trim_y1}, c.cellsY);
        Close_files();
    }
}

// The part put first in a ZRN corner is no entry of the nest table, yet the blocks right of it
// that reach below its top must stay right of it when "fill window first" pulls the blocks
// together towards the blocks left of them.
TEST_F(SearchRun, ZrnCornerPartKeepsItsPlaceWhenBlocksArePulledTogether) {
    Job job = zrnJob();
    job.setup.nest_y_oversized = 1;
    job.fnconf.fill_window_first = 1;
    job.parts = {JobPart{"C90", 90, 30, 1}, JobPart{"P80", 80, 60, 8, false, false, 20, 20}};
    job.sheets = {sheet(300, 200)};
    start(job);
    ASSERT_EQ(fill_window_first, 1);
    TrialRecord best{};
    Get_best(best, -1);
    ASSERT_GE(best.first_part, 0);
    const int32_t cornerX = best.zone_x, cornerY = best.zone_y;
    Fix_layout(best);
    ASSERT_GT(placed_list_count, 1);
    const PlacedBlock corner = placed_list[placed_list_count - 1];
    EXPECT_EQ(corner.x1, 90);
    EXPECT_EQ(corner.y1, 30);
    for (int i = 0; i + 1 < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        EXPECT_FALSE(r.x0 < cornerX && r.y0 < cornerY)
            << "record " << i << " at (" << r.x0 << ", " << r.y0 << ")";
    }
}

// With "limit filler parts" a remnant narrower than its fraction of the sheet opens the final
// true-shape fill up to the sheet's end: the end of its usable length, never into the right trim.
TEST_F(SearchRun, LimitedFillersStayOutOfTheRightTrim) {
    Job job = enginejob::plainJob();
    job.fnconf.limit_filler = 1;
    job.fnconf.remnant_x_pct = 25000;
    job.fnconf.remnant_y_pct = 25000;
    job.parts = {JobPart{"R40", 40, 40, 2}, JobPart{"F6", 6, 6, 60, false, true}};
    fixtures::SheetDesc s = sheet(100, 50, 1);
    s.trim = 5;
    job.sheets = {s};
    start(job);
    TrialRecord best{};
    Get_best(best, -1);
    Fix_layout(best);
    int fillers = 0;
    for (int i = 0; i < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        EXPECT_LE(r.x1, 95) << "record " << i << " at (" << r.x0 << ", " << r.y0 << ")";
        if (r.entry >= regular_count) // the records name their parts by now
            ++fillers;
    }
    EXPECT_GT(fillers, 0);
}

} // namespace
