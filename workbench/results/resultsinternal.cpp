// The result data's message box, question and text helpers.
#include "workbench/results/resultsinternal.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace results {

namespace {

// Puts the workbench's notices and questions on screen and compares or splits report text. The box
// functions differ in the buttons and icon they pass, and the questions hand the box's answer back
// to the caller. The case helpers share one letter mapping that changes a to z alone, so the
// locale has no say and other bytes, accented letters among them, must match exactly.
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

void message(std::string_view text) {
    // An empty caption shows the program's name, as the workbench's own boxes do.
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

int askYesNo(std::string_view text) {
    return notice::messageBox(text, "", notice::Buttons::YesNo, notice::Icon::Question);
}

int askOkCancel(std::string_view text) {
    return notice::messageBox(text, "", notice::Buttons::OkCancel, notice::Icon::Question);
}

void showPathError(std::string_view path, int err) {
    // err must be an errno value, since strerror knows no other error numbers.
    const std::string text = std::string(path) + ": " + std::strerror(err);
    disp_error(text.c_str());
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string> commaFields(std::string_view line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // With npos as the length, substr takes the rest of the line. "a,,b" gives a, an empty
        // field and b; an empty line gives one empty field, so the result is never empty.
        out.emplace_back(
            line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

} // namespace results
