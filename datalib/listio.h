// Private helpers of the counted text lists: line reading, field splitting, the count line and the
// folders read from the settings. Not part of the public interface.
#pragma once

#include "datalib/nsinternal.h"
#include "datalib/nslists.h"

#include "platform/textfile/textfile.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nslists {

// The next line with its line end (LF, or CR LF left by a text written elsewhere); false at the
// end of the file when nothing was read.
using textfile::readLine;
// Removes a trailing LF and a CR before it; a line without a line end keeps its last character.
using nsdata::equalsNoCase;
using textfile::dropLineEnd;
// Fields split at any of the separators, consecutive separators counting as one (empty fields are
// never produced). At most `maxFields` fields; the last takes the rest of the text, its leading
// separators skipped.
std::vector<std::string> splitFields(std::string_view text, char separator, std::size_t maxFields);
// The number at the start of a text as atoi reads it (0 when there is none).
int leadingNumber(std::string_view text);
// Rewrites the count line ("%03d", 0-999) at the start of the stream; false with errno set.
bool rewriteCount(FILE* stream, int count);
// Opens a list for reading and reads its first line; nullptr after "<openFailText> <path>" or
// "<readFailText> <path>".
FILE* openList(const std::string& path, std::string& firstLine, const char* readFailText,
               const char* openFailText = "Unable to open");
// Makes a counted list with the count line "000"; nullptr after "Unable to open" or "Unable to
// write" with the path.
FILE* createCountedList(const std::string& path);
// Writes the final count line of a list made by createCountedList and closes it; 0 after "Unable
// to seek" (also for no stream) or "Unable to write" with the list's name.
int closeCountedList(FILE* stream, int count, const char* name);
// A folder of "File Path" read directly from the settings (FMS_TEMP, FMS_DATA, FMS_OUT).
std::optional<std::string> settingFolder(const char* name);

// Reset the list writers' state (closing their streams): the output list, the file-name lists.
void resetRealOutput();
void resetFileNameLists();

} // namespace nslists
