// The parts-entry library's message box, error text and C-locale number readers.
#include "workbench/entry/entryinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <unistd.h>
#include <vector>

namespace entry {

namespace {

// Created on the first call and kept for the life of the process. A null result means the locale
// could not be made, and the callers then use the plain library calls.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

} // namespace

void message(std::string_view text) {
    // An empty caption shows the program's name, as the workbench's own boxes do.
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

void messagef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures the text. It uses up its argument list, so it works on a copy
    // and leaves the original for the second pass.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty or failed formatting still leaves one zero byte, so the box gets an empty text
    // instead of a null pointer.
    std::vector<char> buffer(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0)
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    message(buffer.data());
}

int ask(std::string_view text, bool yesNo) {
    return notice::messageBox(text, "", yesNo ? notice::Buttons::YesNo : notice::Buttons::OkCancel,
                              notice::Icon::Question);
}

bool hasReadWriteAccess(std::string_view path) {
    const std::optional<std::string> host = winpath::toHost(path);
    // A path that has no host form counts as not accessible.
    return host && ::access(host->c_str(), R_OK | W_OK) == 0;
}

bool isReadable(std::string_view path) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool copyFile(std::string_view source, std::string_view target) {
    std::string bytes;
    if (!textfile::readAll(source, bytes))
        return false;
    // The source is already whole in memory here. Each failure returns before commit(), and an
    // empty source skips the write and is committed as an empty file.
    textfile::Replacement out;
    if (!out.begin(target, "wb"))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return false;
    return out.commit();
}

std::string formatC(const char* format, ...) {
    const locale_t locale = cLocale();
    // uselocale changes the calling thread alone, and the previous locale has to come back before
    // the return, or later formatting in this thread would keep the C rules.
    const locale_t previous = locale ? uselocale(locale) : static_cast<locale_t>(0);
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    if (locale)
        uselocale(previous);
    return out;
}

std::string systemErrorText(int err) {
    if (locale_t locale = cLocale())
        return strerror_l(err, locale);
    return std::strerror(err);
}

void showPathError(std::string_view path, int err) {
    std::string text(path);
    text += ": ";
    text += systemErrorText(err);
    disp_error(text.c_str());
}

std::int32_t readInt(std::string_view text, int width) {
    text = skipBlanks(text);
    // The width counts the sign but not the blanks before it: "  -1234" with width 3 is cut to
    // "-12" and gives -12.
    if (width > 0 && text.size() > static_cast<std::size_t>(width))
        text = text.substr(0, static_cast<std::size_t>(width));
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // One more than the largest int32, so that "-2147483648" keeps its value. A positive
    // 2147483648 is lowered to 2147483647 at the end. Holding the value here at each digit also
    // keeps the multiplication by ten from overflowing, however long the text is.
    constexpr long long kLimit =
        static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

bool readReal(std::string_view text, double& value, int width) {
    value = 0.0;
    text = skipBlanks(text);
    if (width > 0 && text.size() > static_cast<std::size_t>(width))
        text = text.substr(0, static_cast<std::size_t>(width));
    // The view need not end in a zero byte and may have been cut to the width, so the conversion
    // needs a terminated copy.
    const std::string copy(text);
    char* end = nullptr;
    const locale_t locale = cLocale();
    const double read =
        locale ? strtod_l(copy.c_str(), &end, locale) : std::strtod(copy.c_str(), &end);
    // Nothing was converted, as with an empty text or a letter at the start; the value stays 0.0.
    // Characters after a valid number are ignored.
    if (end == copy.c_str())
        return false;
    value = read;
    return true;
}

// Only a to z change, whatever the program's locale; other bytes pass through and the length stays
// the same.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, which spares the two upper-cased copies when they differ.
    return a.size() == b.size() && upper(a) == upper(b);
}

} // namespace entry
