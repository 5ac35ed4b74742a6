// Cell texts of the grid control without a window toolkit: how a column's display format shows a
// written text, and how the grid's generic sort compares two cells. The grid of platform/ui and
// the window-free grids of the logic classes share these rules, so a list sorts and shows alike
// with and without a window.
//
// Display formats are the grid's number formats: '0' a digit always shown, '#' a digit shown only
// when it counts (so "######.000" shows 0.5 as ".500"), '.' the decimal point; other characters
// stand as they are. A text that is not a number is shown unchanged.
//
// The generic sort compares two numbers as numbers, two dates ("12/31/99", month/day/year) as
// dates, anything else as text without ASCII case. A two-digit year 00-29 is 2000-2029, 30-99 is
// 1930-1999.
#pragma once

#include "platform/nstexport.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gridtext {

// The text as a column with `format` shows it (an empty format shows it as written).
NST_EXPORT std::string formatCell(std::string_view format, std::string_view text);

// True when the whole text (blanks around it allowed) is a number in the C locale; its value.
NST_EXPORT bool parseNumber(std::string_view text, double& value);
// True when the text is a date "m/d/y" (one or two digits for month and day, two or four for the
// year); the day as a sortable number (year * 10000 + month * 100 + day).
NST_EXPORT bool parseDate(std::string_view text, long& day);

// <0, 0, >0 as `a` sorts before, with or after `b` in the generic ascending order.
NST_EXPORT int compareGeneric(std::string_view a, std::string_view b);

// The new order of rows for a generic sort: keys[i] holds the texts of row i in the sorted
// columns, left to right. Rows with equal keys keep their order. Result[k] is the index of the row
// that goes to place k.
NST_EXPORT std::vector<std::size_t> sortOrder(const std::vector<std::vector<std::string>>& keys,
                                              bool ascending);

// The order of rows firstRow..lastRow sorted by the texts of columns firstCol..lastCol;
// `text(row, col)` gives a cell's text. Result[k] is the offset from firstRow of the row that
// goes to place firstRow + k.
NST_EXPORT std::vector<std::size_t> sortRows(int firstRow, int lastRow, int firstCol, int lastCol,
                                             const std::function<std::string(int, int)>& text,
                                             bool ascending);

// Moves the items of a sorted range into their places: items[first + k] becomes the old
// items[first + order[k]].
template <class T>
void applyOrder(std::vector<T>& items, int first, const std::vector<std::size_t>& order) {
    std::vector<T> moved;
    moved.reserve(order.size());
    for (std::size_t i : order)
        moved.push_back(std::move(items[static_cast<std::size_t>(first) + i]));
    for (std::size_t k = 0; k < moved.size(); ++k)
        items[static_cast<std::size_t>(first) + k] = std::move(moved[k]);
}

} // namespace gridtext
