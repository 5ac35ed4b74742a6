// Free rectangles between the left and right step profiles and the fills over them.
#include "engine/core/stepprofile.h"

#include "datalib/nsdata.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/nesttable.h"

#include <algorithm>
#include <utility>

Step right_steps[kMaxSteps];
int16_t right_step_count = 0;
void (*left_profile_builder)() = nullptr;
// One scratch list serves both the regular and the filler fills. Fill_gaps_fillers overwrites it
// from inside Fill_gaps, which works because Place_candidate has already returned and each call
// builds the list afresh.
FreeRect candidates[kMaxCandidates];
int16_t candidate_count = 0;

namespace {

void rebuild_left() {
    if (left_profile_builder != nullptr)
        left_profile_builder();
}

// Moves placed_mark to the end of the placed list, so records at or after it are those added from
// here on.
void mark() {
    placed_mark = placed_list_count;
}

void add_candidate(const FreeRect& r) {
    // The list takes 500 rectangles; one more ends the run instead of being dropped.
    if (candidate_count >= kMaxCandidates) {
        NsReportError(501, 907);
        Fatal_exit();
    }
    candidates[candidate_count++] = r;
}

} // namespace

// Queues the overlap in y of each left and right step pair. The inner loop stops at the first left
// step starting at or beyond the right step's end, so left_steps must be in ascending y.
int Fill_between(int count, const Step* right, int filler) {
    // Cleared first, so a full sheet met by an earlier fill cannot stop this one.
    sheet_full = 0;
    for (int i = 0; i < count; ++i) {
        const Step& r = right[i];
        for (int j = 0; j < left_step_count && left_steps[j].y0 < r.y1; ++j) {
            const Step& l = left_steps[j];
            if (l.y1 > r.y0 && l.x < r.x) {
                Step_area_queue(FreeRect{l.x, std::max(l.y0, r.y0), r.x, std::min(l.y1, r.y1)},
                                filler);
                if (sheet_full != 0)
                    return sheet_full;
            }
        }
    }
    return 0;
}

void Fill_left_steps(int filler) {
    for (int i = 0; i < left_step_count; ++i) {
        const Step l = left_steps[i];
        int32_t edge = sheet_x1;
        bool any = false;
        for (int j = 0; j < right_step_count; ++j) {
            const Step& r = right_steps[j];
            if (r.y0 < l.y1 && l.y0 < r.y1) {
                // The nearest overlapping right step limits the whole height: with right steps at
                // x 400 and 300 beside a left step at 50, the rectangle runs from 50 to 300.
                // Without an overlap the edge stays at sheet_x1.
                edge = any ? std::min(edge, r.x) : r.x;
                any = true;
            }
        }
        if (l.x < edge) {
            Step_area_queue(FreeRect{l.x, l.y0, edge, l.y1}, filler);
            if (sheet_full != 0)
                return;
        }
    }
}

void Fill_right_steps(int filler) {
    for (int i = 0; i < right_step_count; ++i) {
        const Step r = right_steps[i];
        int32_t edge = sheet_x0;
        bool any = false;
        for (int j = 0; j < left_step_count; ++j) {
            const Step& l = left_steps[j];
            if (l.y0 < r.y1 && r.y0 < l.y1) {
                // The mirror case: the left step reaching furthest right bounds the rectangle, or
                // sheet_x0 when none overlaps.
                edge = any ? std::max(edge, l.x) : l.x;
                any = true;
            }
        }
        if (edge < r.x) {
            Step_area_queue(FreeRect{edge, r.y0, r.x, r.y1}, filler);
            if (sheet_full != 0)
                return;
        }
    }
}

// Builds rectangles spanning several left steps. With left steps at x 10 (y 0..40), 30 (40..70)
// and 50 (70..100) and one right step at 200, it yields 30..200 by 0..70 and 50..200 by 0..100.
// Both profiles must be in ascending y.
void Make_candidates(int count, const Step* right) {
    candidate_count = 0;
    if (count <= 0)
        return;
    for (int i = 0; i < left_step_count; ++i) {
        const Step& l = left_steps[i];
        if (!(l.y1 > right[0].y0 && l.y0 < right[count - 1].y1))
            continue;
        // The left step widened over its neighbours that lie no further right.
        int32_t a = l.y0, b = l.y1;
        bool extended = false;
        for (int j = i - 1; j >= 0 && left_steps[j].x <= l.x; --j) {
            a = left_steps[j].y0;
            extended = true;
        }
        for (int j = i + 1; j < left_step_count && left_steps[j].x <= l.x; ++j) {
            b = left_steps[j].y1;
            extended = true;
        }
        // A step with no neighbour to widen over adds nothing, as with the step at x 10 in that
        // example.
        if (!extended)
            continue;
        for (int m = 0; m < count; ++m) {
            const Step& r = right[m];
            if (r.y1 <= a)
                continue;
            if (r.y0 >= b)
                break;
            int32_t c0 = r.y0, c1 = r.y1;
            // The right step widens likewise over adjoining steps that lie no nearer, and the
            // result is cut to the height both sides share.
            for (int k = m - 1; k >= 0 && right[k].x >= r.x; --k)
                c0 = right[k].y0;
            for (int k = m + 1; k < count && right[k].x >= r.x; ++k)
                c1 = right[k].y1;
            if (l.x < r.x)
                add_candidate(FreeRect{l.x, std::max(c0, a), r.x, std::min(c1, b)});
        }
    }
}

// Selection sort by left edge, then right edge, so the leftmost and then narrowest rectangle is
// tried first.
void Sort_candidates() {
    for (int i = 0; i < candidate_count; ++i) {
        int least = i;
        for (int j = i + 1; j < candidate_count; ++j) {
            const FreeRect& a = candidates[j];
            const FreeRect& b = candidates[least];
            if (a.x0 < b.x0 || (a.x0 == b.x0 && a.x1 < b.x1))
                least = j;
        }
        if (least != i)
            std::swap(candidates[i], candidates[least]);
    }
}

int Place_candidate(Step& out, int count, const Step* right, int filler) {
    Make_candidates(count, right);
    Sort_candidates();
    for (int i = 0; i < candidate_count; ++i) {
        const FreeRect c = candidates[i];
        if (Step_area_queue(c, filler)) {
            // Stops at the first success because the placement outdates the profile. The left edge
            // of the rectangle used goes back to the caller as a step.
            out = Step{c.x0, c.y0, c.y1};
            return 1;
        }
    }
    return 0;
}

void Fill_gaps(int count, const Step* right) {
    mark();
    Fill_between(count, right, 0);
    if (regular_placed >= max_places)
        return;
    for (;;) {
        rebuild_left();
        mark();
        Step s{};
        if (!Place_candidate(s, count, right, 0) || regular_placed >= max_places)
            return;
        // A widened rectangle starts right of the deeper steps it spans, leaving pockets behind
        // it. Its left edge serves as the right profile here, so fillers can take, say, x 10..30
        // in front of a rectangle starting at 30.
        if (filler_left != 0)
            Fill_gaps_fillers(1, &s);
        mark();
    }
}

void Fill_gaps_fillers(int count, const Step* right) {
    mark();
    Fill_between(count, right, 1);
    // Each pass must place something to continue, so the loop ends when fillers run out or no
    // candidate accepts one.
    while (filler_left != 0) {
        rebuild_left();
        mark();
        Step s{};
        if (!Place_candidate(s, count, right, 1))
            break;
    }
}

// Expects right_steps to be set by the caller. Tries full-height rectangles from the left steps,
// then from the right steps, then the remaining gaps, rebuilding the left profile between stages
// only if something was placed.
void Fill_remnant_fillers() {
    mark();
    int16_t before = placed_list_count;
    Fill_left_steps(1);
    if (filler_left == 0)
        return;
    if (placed_list_count > before)
        rebuild_left();
    mark();
    before = placed_list_count;
    Fill_right_steps(1);
    if (filler_left == 0)
        return;
    if (placed_list_count > before)
        rebuild_left();
    Fill_gaps_fillers(right_step_count, right_steps);
}
