// The step profiles of a sheet area: the free space between the staircase of the placed blocks
// (the left profile, trialstate.h) and the edge up to which the area may be filled (a right
// profile), the free rectangles between them, and the fills that hand those rectangles to the
// step-area queue, regular parts first and then filler parts.
#pragma once

#include "engine/core/blockplace.h"
#include "engine/core/trialstate.h"

#include <cstdint>

// The right profile of the remnant filler pass.
extern Step right_steps[kMaxSteps];
extern int16_t right_step_count;

// The rebuild of the left profile from the placed list that the fills run after each success
// (the search's Step_profile); nothing while none is installed.
extern void (*left_profile_builder)();

// The candidate list.
constexpr int kMaxCandidates = 500;
extern FreeRect candidates[kMaxCandidates];
extern int16_t candidate_count;

int Fill_between(int count, const Step* right, int filler);
void Fill_left_steps(int filler);
void Fill_right_steps(int filler);
void Make_candidates(int count, const Step* right);
void Sort_candidates();
int Place_candidate(Step& out, int count, const Step* right, int filler);
void Fill_gaps(int count, const Step* right);
void Fill_gaps_fillers(int count, const Step* right);
void Fill_remnant_fillers();
