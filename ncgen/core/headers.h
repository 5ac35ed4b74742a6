// Texts for the machine operator, made from the part machine/tool file: the header comments at
// the top of the program in one of two styles (the plain comments, or the QM540G-style lines) and
// the set-up sheet appended after the program. Every line is written as it stands (put_line): no
// line is counted, suppressed or given a skip mark. None of their messages stops the run.
#pragma once

#include "datalib/nsdata.h"

#include <string>

// The plain header comments (output flag 1).
void put_header_comments();
// The QM540G-style header (output flag 4, which wins over 1).
void put_qm540g_header();
// The set-up sheet (output flag 2), after the program.
void put_setup_sheet();

// 1 when the fixed-width field holds no visible character; else 0, and the field is cut (a NUL
// written) after its last visible character. Every position counts, the first one too.
int field_is_blank(char* field, int width);
// Appends the text and value x 0.001 as a length word.
void put_header_length(const char* text, std::int32_t value);

// One header line each into `out` (lengths in thousandths); 1.
int hdr_ma_str(const std::string& material, std::string& out);
int hdr_wk_str(bool threeDecimals, std::int32_t thickness, std::int32_t sizeX, std::int32_t sizeY,
               std::string& out);
int hdr_cl_str(bool threeDecimals, std::int32_t clamp1, std::int32_t clamp2, std::int32_t clamp3,
               std::int32_t clamp4, std::string& out);
// The UT line of a tool record and its VT line (empty when it has none, or off Kalder machines);
// `spName` is the special tool's listed name (may be empty), `spFile` the part's special-tool
// file (empty: none). 1.
int NsGenQM540gHeaderStr(const _tools& tool, const std::string& spName, const std::string& spFile,
                         bool threeDecimals, bool kalder, std::string& utOut, std::string& vtOut);

// The pattern name of the job: the text of its record in RealOutput.dat, else (after "Cannot get
// pattern name from list file") the job base name.
std::string header_pattern_name();
