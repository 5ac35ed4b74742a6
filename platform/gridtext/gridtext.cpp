// Display formats and the generic sort of grid cells.
#include "platform/gridtext/gridtext.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace gridtext {

namespace {

// Created once on first use and kept for the life of the program. Parsing through it makes '.' the
// decimal point whatever locale the process has set.
locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Strips spaces and tabs only, by narrowing the view without copying. A line break stays in the
// text, so the parsers refuse it.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Going through unsigned char keeps bytes above 127 positive, so they sort after ASCII.
int lowerAsciiGridtext(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// Digits of a date part: at least `minDigits`, at most `maxDigits`; advances `at`.
bool datePart(std::string_view text, std::size_t& at, std::size_t minDigits, std::size_t maxDigits,
              long& value) {
    std::size_t start = at;
    value = 0;
    // Stopping at maxDigits leaves a surplus digit for the caller's next check: in "123/1/99" the
    // month reads 12, and the '3' is then refused because it is no '/'.
    while (at < text.size() && isDigit(text[at]) && at - start < maxDigits)
        value = value * 10 + (text[at++] - '0');
    return at - start >= minDigits;
}

} // namespace

bool parseNumber(std::string_view text, double& value) {
    text = trimBlanks(text);
    if (text.empty())
        return false;
    // Only what a written number holds: no hexadecimal, no "inf" or "nan".
    bool digit = false;
    for (char c : text) {
        if (isDigit(c))
            digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return false;
    }
    // Signs, points and exponents alone, such as "-" or ".e", are no number.
    if (!digit)
        return false;
    // strtod_l needs a terminating NUL, which a string_view does not promise.
    std::string s(text);
    char* end = nullptr;
    double v = strtod_l(s.c_str(), &end, cLocale());
    // The character check lets "1-2" through, but parsing stops after the 1, short of the end.
    // "1e999" overflows to infinity and is refused too. `value` is written only on success.
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parseDate(std::string_view text, long& day) {
    text = trimBlanks(text);
    std::size_t at = 0;
    long month = 0, dayOfMonth = 0, year = 0;
    if (!datePart(text, at, 1, 2, month) || at >= text.size() || text[at++] != '/')
        return false;
    if (!datePart(text, at, 1, 2, dayOfMonth) || at >= text.size() || text[at++] != '/')
        return false;
    std::size_t yearStart = at;
    // Nothing may follow the year, and three digits are refused because datePart accepts any count
    // from two to four.
    if (!datePart(text, at, 2, 4, year) || at != text.size() || at - yearStart == 3)
        return false;
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31)
        return false;
    // The count of digits decides, not the value: "29" becomes 2029 and "30" becomes 1930, while
    // "0029" stays 29.
    if (at - yearStart == 2)
        year += year < 30 ? 2000 : 1900;
    // Year first makes plain integer order the date order: "12/31/99" gives 19991231, below
    // 20000102 for "01/02/00".
    day = year * 10000 + month * 100 + dayOfMonth;
    return true;
}

std::string formatCell(std::string_view format, std::string_view text) {
    double value = 0;
    if (format.empty() || !parseNumber(text, value))
        return std::string(text);
    // The pattern runs from the first to the last of these characters; what stands outside is
    // copied as it is. "$0.00 kg" has prefix "$" and suffix " kg".
    const std::size_t first = format.find_first_of("#0.");
    const std::size_t last = format.find_last_of("#0.");
    if (first == std::string_view::npos)
        return std::string(text);
    const std::string_view prefix = format.substr(0, first);
    const std::string_view suffix = format.substr(last + 1);
    const std::string_view core = format.substr(first, last - first + 1);
    const std::size_t dot = core.find('.');
    const std::string_view intPattern = core.substr(0, dot);
    const std::string_view decPattern =
        dot == std::string_view::npos ? std::string_view() : core.substr(dot + 1);

    // requiredDecimals is the place of the last '0', so "#.0#" has two decimals, of which one is
    // required.
    int decimals = 0, requiredDecimals = 0, requiredInt = 0;
    for (std::size_t i = 0; i < decPattern.size(); ++i)
        if (decPattern[i] == '#' || decPattern[i] == '0') {
            ++decimals;
            if (decPattern[i] == '0')
                requiredDecimals = decimals;
        }
    for (char c : intPattern)
        if (c == '0')
            ++requiredInt;

    // The largest double has 309 digits before the point, which leaves room for 89 decimals;
    // snprintf cuts off anything longer.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    std::string digits = buffer;
    std::string intDigits = digits.substr(0, digits.find('.'));
    std::string decDigits =
        digits.find('.') == std::string::npos ? std::string() : digits.substr(digits.find('.') + 1);
    // Drops trailing zeros only down to the required decimals: for "#.0#", 3.1 is printed as
    // "3.10" and ends as "3.1".
    while (static_cast<int>(decDigits.size()) > requiredDecimals && !decDigits.empty() &&
           decDigits.back() == '0')
        decDigits.pop_back();
    // Tested on the rounded digits, so -0.0004 shown by "0.000" gets no minus sign.
    const bool zero = intDigits.find_first_not_of('0') == std::string::npos &&
                      decDigits.find_first_not_of('0') == std::string::npos;
    if (intDigits == "0" && requiredInt == 0)
        intDigits.clear();
    while (static_cast<int>(intDigits.size()) < requiredInt)
        intDigits.insert(intDigits.begin(), '0');

    std::string out(prefix);
    if (value < 0 && !zero)
        out += '-';
    out += intDigits;
    // The point stays even when no decimals are left: "#.##" shows 3 as "3.".
    if (dot != std::string_view::npos)
        out += '.';
    out += decDigits;
    out += suffix;
    // A number shown by a format that leaves nothing of it: at least a zero.
    if (out.empty() || out == "." || out == "-")
        out = "0";
    return out;
}

int compareGeneric(std::string_view a, std::string_view b) {
    double x = 0, y = 0;
    if (parseNumber(a, x) && parseNumber(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    // Both texts must be of the same kind; a number beside a date falls through to text order.
    long d1 = 0, d2 = 0;
    if (parseDate(a, d1) && parseDate(b, d2))
        return d1 < d2 ? -1 : (d1 > d2 ? 1 : 0);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = lowerAsciiGridtext(a[i]), cb = lowerAsciiGridtext(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<std::size_t> sortOrder(const std::vector<std::vector<std::string>>& keys,
                                   bool ascending) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts row indices and leaves the keys in place. Descending order flips the comparison
    // instead of reversing the result, so tied rows keep their order both ways.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        const std::vector<std::string>& a = keys[i];
        const std::vector<std::string>& b = keys[j];
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t k = 0; k < n; ++k) {
            int c = compareGeneric(a[k], b[k]);
            if (c != 0)
                return ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return order;
}

std::vector<std::size_t> sortRows(int firstRow, int lastRow, int firstCol, int lastCol,
                                  const std::function<std::string(int, int)>& text,
                                  bool ascending) {
    std::vector<std::vector<std::string>> keys;
    // Each cell's text is fetched once, before sorting, so comparisons never call `text`. An empty
    // row range gives an empty order.
    for (int r = firstRow; r <= lastRow; ++r) {
        std::vector<std::string> key;
        for (int c = firstCol; c <= lastCol; ++c)
            key.push_back(text(r, c));
        keys.push_back(std::move(key));
    }
    return sortOrder(keys, ascending);
}

} // namespace gridtext
