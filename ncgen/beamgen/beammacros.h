// BeamGen's stored macros: a macro is written at its first call (item 325 names it) from the
// position (0, 0), cut and erased only by family 3000's 50 blocks, and its call line of pattern
// 336 writes the offset "G93" and the storage words "U", "V" and "W" in each macro phase.
#pragma once

// The macro number of the current line (item 325, 1-99); 0 when it has none.
int beam_macro_number();
// The patterns whose first call of a macro writes it: 7, 23, 38 and 336.
bool beam_calls_macro(int pattern);
// Writes macro n at its first call and handles its call line (the current line).
void beam_macro_ctl(int n);
// Pattern 336: the macro statements of the current macro phase.
void beam_macro_statement();
