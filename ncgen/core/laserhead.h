// The laser head: rapid moves between cuts, raising and lowering the head, the beam on and off,
// the cutter compensation, and the machine functions a source line's laser flag word asks for.
// Each state is kept in the job (GenJob::laser) so that a code is written only when its state
// changes.
//
// Laser coordinates of source items are in source units: ten-thousandths of an inch or
// thousandths of a millimetre. The current position is kept in the job unit.
#pragma once

#include <cstdint>

// A source length in the job unit: an inch value is rounded to thousandths first.
double src_to_units(std::int32_t value);
// A length of the job unit in source units (the smallest integer not below value x 10000 or
// x 1000, less 0.5).
std::int32_t to_units_int(double value);

// The rapid move of the laser head to a target in source units, with the clamp detour first;
// 1 when it wrote a move.
int laser_rapid(std::int32_t x, std::int32_t y);
// The same as the job's laser rapid move (the detour's moves).
void laser_rapid_move(std::int32_t x, std::int32_t y);

// With the source's conditions, the feed the source line gives (item 305, hundredths) into the
// block: the controller cuts at it, not at the condition's. With the tables' conditions the
// condition brings its own, and nothing is written.
void put_source_feed();

// The beam on ("M103", "M103A0") before a cut, while beam-off pending.
void put_m103();
// The beam off ("M104" and the text queued for it) after a cut.
void put_m104();

// A compensation value of a statement queued: its sign gives "G41" (0 or less) or "G42", its
// magnitude the D number.
void set_comp_state(bool haveValue, std::int32_t value);
// The compensation words into the block: the queued code and offset, else those of the .TB2
// (not while compensation is active, with explicit conditions or when the table gives none).
void put_comp_words();
// The queued compensation code and offset alone; without one, the part program's side (and its
// D word) when the program does not leave the controller on it (nothing when neither).
void put_queued_comp_words();
// The same in a block of its own, before a statement that takes no words of it (a shape or a
// pattern of shapes of the FS laser table).
void put_part_side_block();
// Whether put_queued_comp_words would write a code.
bool part_side_due();
// A part's laser section begins (the head selected, or a part's own M100 in a sheet's laser
// lines): it starts without a side, as its part program does; a side the part before left on
// goes off with the first cut.
void laser_part_begins();
// Before a side goes out in a block that does not begin with it ("G00G42"): the controller raises
// that side alone there and keeps the other, so a program that leaves the other side on takes it
// off first ("G00G40").
void laser_side_switch_off();

// The machine functions of a laser flag word before and after a statement, and on an FS
// controller while the laser head is selected. Before a statement the flag word also gives the
// condition and edge flag, unless `takeCondition` is false.
void laser_flags_before(std::int32_t flags, bool takeCondition = true);
void laser_flags_after(std::int32_t flags);
void laser_flags_fs(std::int32_t flags);

// "G00G40" while compensation is active; compensation off.
void laser_cancel_comp();
// "G00G40" while compensation is active, then the head raised (laser table off).
void laser_head_safe();
// What a move of the laser head closes first: an open G32 section ("G33"), an open cut (laser
// table off), the compensation, and the head raised.
void laser_close_for_move();
// The head raised to the raise height when it is not (laser table off, a raise height set).
void laser_raise_head();
// An open cut closed: "G31P0Q0" (not on FS controllers); cutting active cleared.
void laser_close_cut();
// The G33 close step: "G33" after an open "G32", and the cut closed.
void laser_g33_close();
// A block of one fixed code appended to what the buffer holds (a comment left for the next
// block goes out in front of it).
void laser_code_block(const char* code);
// "G00" Z with a height in thousandths, as its own block.
void laser_z_block(std::int32_t height);
