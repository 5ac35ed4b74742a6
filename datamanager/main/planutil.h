// Small helpers every command of the data manager uses: case, blanks, message boxes, files.
#pragma once

#include "platform/nstnotice/nstnotice.h"

#include <string>
#include <string_view>
#include <vector>

namespace nstplan {

std::string Upper(std::string text);
bool SameWithoutCase(std::string_view a, std::string_view b);
// The text without blanks, tabs and line ends on either side.
std::string Trimmed(std::string_view text);
// The text without blanks on its right.
std::string TrimmedRight(std::string_view text);

// The fields of a line separated by "," (each trimmed; empty fields kept), and separated by runs
// of blanks and tabs (no empty fields).
std::vector<std::string> CommaFields(std::string_view line);
std::vector<std::string> BlankFields(std::string_view line);

// A message box with one OK button.
void ShowBox(const std::string& text, const std::string& caption, notice::Icon icon);
// A Yes/No question; true for Yes.
bool AskYesNo(const std::string& text, const std::string& caption);
// "<path>: <system error text>" of errno, as the data library shows a failing file.
void ShowSystemError(const std::string& path);

// Forgets the data library's pending error of a read the caller has reported itself, so that
// the library's next report does not show it again.
void DropPendingError();

// The file exists (an empty path never does).
bool FileExists(const std::string& path);
// The file can be opened for reading.
bool FileReadable(const std::string& path);

// The part of a path up to its last backslash (without it), and the part after it.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

} // namespace nstplan
