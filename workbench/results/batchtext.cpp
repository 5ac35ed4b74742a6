// Lines, fields and numbers of the batch result files.
#include "workbench/results/batchtext.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace batchtext {

Lines::Lines(const std::string& path, std::size_t limit) : limit_(limit) {
    file_ = textfile::open(path, "rt");
    // Saved at once, since any later library call may overwrite errno before openError() is asked.
    if (!file_)
        openErrno_ = errno;
}

Lines::~Lines() {
    if (file_)
        std::fclose(file_);
}

bool Lines::next(std::string& line) {
    if (!file_)
        return false;
    // Cleared first so that a code found after a failed read belongs to this read and not to an
    // earlier call.
    errno = 0;
    if (!textfile::readLinePiece(file_, line, limit_)) {
        if (std::ferror(file_))
            errno_ = errno ? errno : EIO;
        return false;
    }
    textfile::dropLineEnd(line);
    return true;
}

bool Lines::version(std::string& word) {
    std::string line;
    bool inComment = false;
    while (next(line)) {
        if (inComment) {
            // An empty line inside a comment block does not end it, and testing for it first keeps
            // back() off an empty string.
            inComment = line.empty() || line.back() != ')';
            continue;
        }
        if (line.empty())
            continue;
        if (line[0] == '(') {
            // A line such as "(NOTE)" opens and closes its block by itself, so the next line is
            // already looked at for the version.
            inComment = line.back() != ')';
            continue;
        }
        word = firstWord(line).substr(0, 9);
        return true;
    }
    return false;
}

bool Lines::ok() const {
    return file_ && !std::ferror(file_);
}

bool Lines::close() {
    if (!file_)
        return false;
    // The error flag has to be read before fclose, after which the stream may no longer be
    // touched.
    const bool good = !std::ferror(file_);
    const int rc = std::fclose(file_);
    // Keeps the destructor from closing the stream a second time and makes later next() and ok()
    // calls give false.
    file_ = nullptr;
    return good && rc == 0;
}

// With "A,B" the first call gives "A" and the second gives false with `field` untouched; the last
// field, "B", is then taken from rest().
bool Fields::upTo(char separator, std::string& field) {
    const std::size_t at = rest_.find(separator);
    if (at == std::string_view::npos)
        return false;
    field.assign(rest_.substr(0, at));
    rest_.remove_prefix(at + 1);
    return true;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips blanks, reads an optional sign and digits; `used` is the number of characters taken (0
// when no digit stands there).
long long readInteger(std::string_view text, std::size_t& used) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Further digits are passed over but no longer added once the value is this large, so the
        // multiplication cannot overflow. The value is by then far outside the int range, so toInt
        // still gives its limit.
        if (value < LLONG_MAX / 100)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    // A lone sign, or blanks without a digit, counts as nothing read; this is what ends scanInts
    // and makes hasInt false.
    used = i > digits ? i : 0;
    return negative ? -value : value;
}

} // namespace

long toLong(std::string_view text) {
    std::size_t used = 0;
    const long long v = readInteger(text, used);
    return static_cast<long>(v > LONG_MAX ? LONG_MAX : v < LONG_MIN ? LONG_MIN : v);
}

int toInt(std::string_view text) {
    std::size_t used = 0;
    const long long v = readInteger(text, used);
    // Out-of-range numbers stop at the limit instead of wrapping: "3000000000" gives 2147483647.
    return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

bool hasInt(std::string_view text) {
    std::size_t used = 0;
    readInteger(text, used);
    return used != 0;
}

double toReal(std::string_view text) {
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

// "12 7 x" with n = 3 stores 12 and 7 and returns 2; values[2] keeps what the caller had there.
int scanInts(std::string_view text, int* values, int n) {
    int read = 0;
    while (read < n) {
        std::size_t used = 0;
        const long long v = readInteger(text, used);
        if (used == 0)
            break;
        values[read++] = static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
        text.remove_prefix(used);
    }
    return read;
}

std::string_view column(std::string_view line, std::size_t from) {
    // The length test comes first because substr throws when the start lies beyond the end of the
    // text.
    return from < line.size() ? line.substr(from) : std::string_view();
}

std::string_view column(std::string_view line, std::size_t from, std::size_t width) {
    return column(line, from).substr(0, width);
}

std::string firstWord(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::size_t end = i;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    return std::string(text.substr(i, end - i));
}

std::string trimRight(std::string_view text) {
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace batchtext
