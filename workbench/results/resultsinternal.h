// Private helpers of the result data and the pattern-choice document: the workbench's message
// box and question and ASCII case.
#pragma once

#include <string>
#include <string_view>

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

} // namespace results
