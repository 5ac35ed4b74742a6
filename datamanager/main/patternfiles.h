// The file sets the data manager's commands work on: the twelve files of a pattern under another
// name, the seven files of a schedule, the write check of a set, the names of files in the
// choice dialog, and the tool numbers a G-code text uses.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <string>
#include <vector>

namespace nstplan {

// The extensions of a pattern's files in the order the rename and the delete go through them.
extern const char* const kPatternExtensions[12];

// The twelve files of the pattern `name` in `folder` ("<folder>\<name>.SCH", ...), in the order of
// kPatternExtensions.
std::vector<std::string> MakeTargetFileSet(const std::string& folder, const std::string& name);

// The seven files of a schedule: .LIN, .USE, .ULV, .LI1, .TXT in the schedule folder, .RES and
// .BER in the batch folder.
std::vector<std::string> MakeScheduleFileSet(const std::string& scheduleName);

// False when a file of the set exists and is read-only.
bool CanWriteFileSet(const std::vector<std::string>& files);

// The name a file is offered under in the choice dialog: the pattern name and the extension, a
// name longer than 20 characters (trailing blanks not counted) cut to `keep` characters and "~"
// first (19 for tool files, 20 for NC texts).
std::string DisplayName(const std::string& patternName, const std::string& extension, int keep);

// The tool numbers a G-code text uses: comments "(...)" dropped, the number after the last "T" of
// each line (at most four characters of it), each number once, at most kNsToolTableSize of them,
// written as records of zeros with the tool number. The number of tools, or -1 after "<path>:
// <system error text>" when the text cannot be read.
int ScanGcodeTools(const std::string& path, _tools* records);

} // namespace nstplan
