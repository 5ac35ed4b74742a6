// Private helpers of the result data and the pattern-choice document: the workbench's message
// box and question and ASCII case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace results {

// The workbench's message box with OK.
void message(std::string_view text);
// A question in the workbench's message box: YesNo or OkCancel; the answer (notice::kIdYes...).
int askYesNo(std::string_view text);
int askOkCancel(std::string_view text);

// "<path>: <system error text>" through disp_error.
void showPathError(std::string_view path, int err);

std::string upper(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The comma-separated fields of a line; the last keeps everything after the last comma.
std::vector<std::string> commaFields(std::string_view line);

} // namespace results
