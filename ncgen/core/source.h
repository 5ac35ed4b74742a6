// Source reading and pattern dispatch: the block table of the source file, the reading of one
// line (at most 100 bytes here), the item lookup every handler uses, the main conversion loop and
// the dispatcher with ComboGen's two pattern tables.
//
// Lines come through the data library's source layer (datalib/nssource.h): its head record, its
// field access and its item walk, which steps over the 42-byte text item 38.
#pragma once

#include "ncgen/core/job.h"

#include <cstdint>
#include <string>

// Reads the head of the open source and builds the block table; clears the macro storage.
void src_header();
// Reads the next line at the current file position into the line buffer.
void src_read();
// The value and found flag of the first item with that code in the current line; 0 and not found
// when there is none. A macro number (29) outside 1-99 counts as not found.
void src_get_item(int code, std::int32_t& value, bool& found);
// The pattern number of the current line.
int current_pattern();
// Where the current line stands in the source: "line 12", or "line 3 of macro 5".
std::string src_line_place();
// An arc is a circle's piece: its start and its end lie at one distance from its centre. Ends
// the run naming the source file and the line when the two radii (source units) differ by more
// than 0.01 mm or 0.001 inch (10 units of a laser item either way).
void src_check_arc_radii(double startRadius, double endRadius);
// Every line of the main block turned into NC blocks.
void conversion();
// Handles the current line; returns its pattern number.
int pat_dispatch();

// Calls the handler of a table row.
void run_handler(PatHandler handler);
// The handler row of a pattern in a table (its own rows before the shared ones); nullptr when the
// table has none.
const PatRow* find_row(const PatTable& table, int pattern);

// The punching rows every build's tables share.
extern const PatRow* const kGenPunchRows;
extern const int kGenPunchRowCount;

// ComboGen's pattern tables: A by default, B while the laser head of an FS controller is selected.
extern const PatTable kComboTableA;
extern const PatTable kComboTableB;
