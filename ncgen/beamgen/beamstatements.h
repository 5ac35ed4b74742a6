// BeamGen's dispatch and its laser statements: the one pattern table of a laser source, the steps
// around every line (the pending compensation code, the previous and the last cutting pattern),
// the common frame of the cutting statements and each statement's words.
#pragma once

// Handles the current line by BeamGen's table; returns its pattern number.
int beam_dispatch();
// The statements of the table's rows 300-339 (not 336, the macro statements).
void beam_statement(int pattern);
// Patterns whose line makes it the last cutting pattern: 300 with a point, 301-309, 335, 339.
bool beam_is_cutting(int pattern);
