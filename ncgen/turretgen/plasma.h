// Plasma cutting on turret punch presses with a torch: the contour statements of a plasma section
// (rapid moves, lines, arcs with cutter compensation), the head switch with the thickness M-code,
// and the plasma M-codes that the punching statements take while plasma mode is on.
#pragma once

#include <cstdint>

// Patterns 43 (rapid move), 44 (line to a point), 45 (line by length and angle), 47 (arc).
void pt43_plasma_rapid();
void pt44_plasma_line();
void pt45_plasma_line_by_angle();
void pt47_plasma_arc();
// Pattern 48: the head switch to plasma ("M78" and the thickness M-code) or back ("M79").
void pt48_head_switch();
// Pattern 9, the M-code statement, with the plasma states.
void pt09_turret_mcode();
// The plasma M-codes of item 201 before and after a statement.
void plasma_mcodes_before(std::int32_t flags201);
void plasma_mcodes_after(std::int32_t flags201);
// A plasma rapid move "G00" to a point (job unit): pattern 8's move in plasma mode.
void plasma_rapid_to(float x, float y);
