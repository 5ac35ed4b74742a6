// The job's tool table: finding a station's record, the auto-index marks and the special-tool
// name tests the statement writers recognise special tools by.
#pragma once

#include "datalib/nsdata.h"

#include <string>

// Index of the first record with the station, -1 when none.
int tool_index(const _tools* tools, int station, int count);
// The mark 'A' when the record's station is one of the machine's two auto-index stations, else
// a blank; over `count` records.
void tool_mark_ai(const _machine& machine, _tools& tool);
void tools_mark_ai(const _machine& machine, _tools* tools, int count);
// True when the record with that station carries the mark 'A'.
bool tool_is_ai_station(int station, const _tools* tools, int count);

// The job's record of a station (station above 0); an empty record when no record carries it.
const _tools& station_record(int station);

// True when the name is not empty, the special-tool name list gives a listed name for it and that
// name begins with the prefix (without case, over the prefix's length).
bool sp_tool_name_is(const std::string& toolName, const char* prefix);
// The same with the name that the special-tool file gives for the station (found = 1 only).
bool sp_tool_name_is_gsp(const std::string& spFile, int station, int kind, const char* prefix);
// The special-tool name test of a tool record: in ATF mode through the job's .GSP file, else
// through the special-tool name list.
bool tool_sp_name_is(const _tools& tool, const char* prefix);

// Shape code test of a record (two characters, exact).
bool tool_shape_is(const _tools& tool, const char* shape);
// The record's three M-code digits as a number (leading digits; 0 when there are none).
int tool_mcode_digits(const _tools& tool);
