// The pages of a plain report text as the printing program lays them out: a line that begins with
// a form feed ends the page (the rest of that line opens the next one), and a page that is full
// goes on on the next. A form feed at the very end opens no empty page.
//
// A page is laid out for 58 lines. The reports count their lines themselves and a few sections
// are not counted (a list's title), so a report page may hold a few more: up to 66 lines still go
// on one sheet, set a little closer together; a longer page goes on on the next sheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pageprint {

// Columns and lines of one printed page.
constexpr int kPageColumns = 104;
constexpr int kPageLines = 58;
constexpr int kMostPageLines = 66;

using Page = std::vector<std::string>;

// The lines of the text (LF or CR LF) in pages of at most `linesPerPage` lines. An empty text
// gives no page.
std::vector<Page> SplitPages(std::string_view text, int linesPerPage = kMostPageLines);

} // namespace pageprint
