// The laser build's words, blocks, rapid move and laser steps: lengths to four decimals of an
// inch or three of a millimetre by the machine record's decimals character, a rapid move that
// writes nothing for shapes, the M80/M81/M00 steps of the flag word and the "E" condition word.
#pragma once

#include <cstdint>
#include <string>

// The word formatter installed in the variant: the letter and the value (source 1 intA, 2 intB,
// else realX) in the word kinds of ncwords.h.
void beam_put_word(const char* letter, int intA, int intB, double realX, int source, int kind);
// The number of a word as beam_put_word appends it.
std::string beam_word_text(double value, int kind);

// A source length (ten-thousandths of an inch, thousandths of a millimetre) in the job unit.
double beam_length(std::int32_t value);

// The rapid move to (x, y) in source units, with the clamp detour first; 1 when the position
// changed. During a shape only the point is stored.
int beam_rapid(std::int32_t x, std::int32_t y);
// The same as the job's laser rapid move (the detour's moves).
void beam_rapid_move(std::int32_t x, std::int32_t y);

// The M-code steps of a laser flag word before and after a statement.
void beam_mcodes_before(std::int32_t flags);
void beam_mcodes_after(std::int32_t flags);

// The "E" block of the current condition when it changed (not with the condition-number switch).
void beam_e_word();

// Patterns whose statement carries its own point: the shapes 303-309, 335 and 339.
bool beam_is_shape(int pattern);
