// The line tokenizer of the unloading files and its token verdicts.
#include "workbench/results/linetokens.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// A line feed, a NUL and a byte 0xFF end the text like its end.
bool endsLine(std::string_view line, std::size_t i) {
    // The index test comes first so that the others never read past the end. The cast is needed
    // because a signed char holds byte 0xFF as -1, which would not equal 0xFF.
    return i >= line.size() || line[i] == '\n' || line[i] == '\0' ||
           static_cast<unsigned char>(line[i]) == 0xFF;
}

bool isTokenBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A carriage return is not included; the tokenizer has already turned those inside a token into
// blanks.
bool isTrailingBlank(char c) {
    return c == ' ' || c == '\t';
}

// The leading white space the C run-time's conversions skip.
std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    return i;
}

} // namespace

// The line "12, A B ,,5" gives three tokens: "12", "A B " with its trailing blank, and "5".
int CLineTokenizer::SetText(std::string_view line) {
    // A line of blanks alone passes this test, so it does clear the old tokens before giving 0.
    if (line.empty() || line[0] == '\n')
        return 0;
    tokens_.clear();
    std::size_t i = 0;
    while (!endsLine(line, i)) {
        while (!endsLine(line, i) && isTokenBlank(line[i]))
            ++i;
        if (endsLine(line, i))
            break;
        std::string token;
        // Commas and tabs no longer separate anything from here on.
        if (line[i] == '#') {
            for (; !endsLine(line, i); ++i)
                token += line[i] == '\r' ? ' ' : line[i];
            tokens_.push_back(std::move(token));
            break;
        }
        for (; !endsLine(line, i) && line[i] != ',' && line[i] != '\t'; ++i)
            token += line[i] == '\r' ? ' ' : line[i];
        // The token is empty when a comma stands where it should start.
        if (!token.empty())
            tokens_.push_back(std::move(token));
        // Without this step the loop would meet the same comma again and never end.
        if (!endsLine(line, i))
            ++i; // the comma or tab that ended the token
    }
    return GetCount();
}

std::string CLineTokenizer::GetToken(int n) const {
    if (n < 0 || n >= GetCount())
        return {};
    return tokens_[static_cast<std::size_t>(n)];
}

// Walks over the number and then the trailing blanks, and passes if that reaches the end: "12 "
// does, "12a" stops at the letter, and a lone "+" goes back to 0 and fails. The size of the number
// is not checked; TokenToInt limits it.
bool ParseLongToken(std::string_view text, bool unsignedOnly) {
    std::size_t i = skipSpace(text, 0);
    if (unsignedOnly && i < text.size() && text[i] == '-')
        return false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    // Without a digit nothing was converted: the whole text must be blanks.
    if (i == digits)
        i = 0;
    while (i < text.size() && isTrailingBlank(text[i]))
        ++i;
    return i == text.size();
}

bool ParseDoubleToken(std::string_view text, double& value) {
    std::size_t first = 0;
    while (first < text.size() && isTrailingBlank(text[first]))
        ++first;
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string copy(text.substr(first));
    char* end = nullptr;
    // The caller's value is overwritten even when the verdict is false.
    value = std::strtod(copy.c_str(), &end);
    std::size_t i = static_cast<std::size_t>(end - copy.c_str());
    while (i < copy.size() && isTrailingBlank(copy[i]))
        ++i;
    if (i != copy.size())
        return false;
    // strtod also gives 0 when it converts nothing, so a zero must show its digit: "0.0000"
    // passes, an empty text fails.
    return value != 0 || (!copy.empty() && copy[0] == '0');
}

int TokenToInt(std::string_view text) {
    const std::string copy(text);
    // strtol stops at the limits of long. Where long is wider than int the tests below do the
    // rest: 3000000000 becomes 2147483647.
    const long v = std::strtol(copy.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
