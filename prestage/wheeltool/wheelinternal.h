// What the classifiers and the program routines share: line pieces, the leading integer of a
// text, and folder settings joined with a file name.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace wheeltool {

// Reads the next piece of a line as a 256-byte line buffer holds it: up to and including the LF,
// at most 255 bytes (a longer line comes in several pieces, each counted as a line). False at the
// end of the file when nothing was read.
bool readPiece(FILE* stream, std::string& piece);

// The integer at the start of a text: blanks and tabs, an optional sign, digits; 0 without
// digits; held to the int range.
int leadingInt(std::string_view text);

// The folder of a "File Path" setting followed by the name (a backslash between them unless the
// folder ends in one); nullopt when the setting is missing or empty.
std::optional<std::string> settingPath(const char* setting, std::string_view name);

} // namespace wheeltool
