// The statement handlers. Each works on the current source line and the job state, writes its
// blocks and returns; none stops the run: a fault inside a statement is written as an
// "(ERR: ...)" comment in the NC text. The pattern tables name them through run_handler.
#pragma once

#include <cstdint>

// The M-code states that the code of an "M" statement switches (M8/M9, M12/M13, M681-M685,
// M500-M599, M690/M691); M13 leaves the tool M code at `toolMCodeOff`.
void follow_mcode(std::int32_t code, int toolMCodeOff);

// Single hits and hole patterns.
void pt02_hit();
void pt06_bolt_circle();
void pt18_line_holes();
void pt19_arc_holes();
void pt31_grid();

// Lines: nibbling, punching, shear-proof cuts and the slot cut of Kalder slot tools.
void pt16_line();
void pt03_line(); // routes the line by its tool: slot cut, "SHR" tools as rectangles, the line
void pt03_slotcut();

// Rectangles, arcs and round holes.
void pt04_rectangle();
void pt13_arc();
void pt30_circle();

// Control, repositioning and plain move statements.
void pt05_g16();
void pt08_reposition();
void pt09_mcode();
void pt11_g05();
void pt15_move();
void pt27_program_start();
void pt28_program_end();
void pt29_end_statement();
void pt33_g15();
void pt34_dwell();
void pt170_g170();
void pt192_m692();
void pt200_rapid();
void pt201_g01();
void pt202_arc_move();
void pt203_g00();

// Shear-proof cut, nibbling and punching lines, repositioning and the line of hits.
void pt80_shear_proof();
void pt81_nibbling_line();
void pt82_punching_line();
void pt83_reposition();
void pt92_hit_line();

// Macro calls with an offset, the sub-program call, multiple-part layouts and symmetric calls.
void pt07_macro_call();
void pt10_subprog_call();
void pt23_multi_part();
void pt38_symmetry();

// Marking, material set-up and feed mode.
void pt85_material();
void pt86_marking();
void pt90_material();
void pt91_feed_mode();
// A marking code: four two-digit groups from the left, each 0 to 10 or 99, no non-zero group
// after a zero group.
bool marking_code_valid(std::int64_t code);

// The laser head selection (run by the dispatcher for every pattern 48 line, after its tool call
// and material comment) and the laser contours of table A.
void pt48_head_select();
void pt300_rapid(); // also in table B
void pt301_line();
void pt302_arc();
void pt303_g11();
void pt304_g12();
void pt305_g13();

// The laser set-up and switching statements of table A (those of 312-314, 318, 321, 330, 332
// and 333 also in table B).
void pt312_g25();
void pt313_dwell();
void pt314_g72();
void pt315_move_with_m();
void pt316_mcode();
void pt318_compensation();
void pt321_head_retract();
void pt330_g24();
void pt331_g31();
void pt332_g30();
void pt333_g32();
void pt334_g33();

// The laser table of an FS controller (table B): the line and arc with their corner stop, the
// shapes "G111" to "G116" (303-305 by the pattern number), the hole patterns, and the switching
// lines: the explicit condition, an M code, the beam on and off, the beam off with a retract, and
// "G32"/"G33".
void pt301_fs_line();
void pt302_fs_arc();
void pt303_fs_shape();
void pt306_g114();
void pt307_g115();
void pt335_g116();
void pt308_hole_circle();
void pt309_hole_line();
void pt315_e_word();
void pt316_fs_mcode();
void pt331_beam();
void pt334_beam_off();
void pt338_g32_g33();
