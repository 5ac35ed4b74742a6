// Reading the readable sources of the sample installation.
#include "samples/src/sourcetext.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sample {

namespace {

// The carriage return counts as a blank, so a source saved with CR LF line ends reads like one
// with plain line feeds.
std::string trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    // Text of blanks alone gives an empty string here; past this point the second search always
    // finds a character.
    if (b == std::string::npos)
        return {};
    const std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The line up to a "#" that stands outside quotes.
std::string dropComment(const std::string& line) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes only the character that opened them closes them, so the apostrophe and the
        // "#" in "it's #1" are both kept. A quote left open hides every later "#" of the line.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        std::size_t start = i;
        // A quoted word keeps its quotes, because parseValue tells texts from numbers by them.
        // Quotes open only at the start of a word: a"b c" splits into a"b and c".
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                ++i;
        }
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The system's rounding of a real to thousandths: 0.00055 added away from zero, then truncated.
std::int64_t roundThousandths(double value) {
    // The offset exceeds half a thousandth, so remainders slightly under a half go up too: 0.01246
    // becomes 0.01301, then 13.01, and is cut to 13. The cast cuts toward zero, hence the negative
    // offset for negative values.
    const double shifted = value >= 0 ? value + 0.00055 : value - 0.00055;
    return static_cast<std::int64_t>(shifted * 1000.0);
}

bool parseDecimal(const std::string& text, double& value) {
    if (text.empty())
        return false;
    // strtod sets errno on a range error but never clears it, so an old value would fail a good
    // number.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, which refuses "12mm"; strtod also takes
    // "inf" and "nan", which isfinite turns away.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace

bool readFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    // For an empty file this sets the fail state of the string stream, not of the file; the result
    // is an empty string and still a success.
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

bool readSource(const std::string& path, std::vector<SourceLine>& lines, std::string& error) {
    std::string bytes;
    if (!readFileBytes(path, bytes, error))
        return false;
    std::istringstream in(bytes);
    std::string raw;
    int number = 0;
    // Cleared only once the file has been read, so a failed read leaves the caller's lines as they
    // were.
    lines.clear();
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are dropped, so the number matches the line in
        // the file.
        ++number;
        SourceLine line;
        line.number = number;
        line.text = trim(dropComment(raw));
        if (line.text.empty())
            continue;
        line.words = splitWords(line.text);
        const std::size_t eq = line.text.find('=');
        const std::size_t quote = line.text.find_first_of("\"'");
        // Only a "=" ahead of the first quote makes an assignment: name = "x=y" is one, while a
        // table line starting with "x=y" is not. The words are filled in either case.
        if (eq != std::string::npos && (quote == std::string::npos || eq < quote)) {
            line.assignment = true;
            line.key = trim(line.text.substr(0, eq));
            line.value = trim(line.text.substr(eq + 1));
        }
        lines.push_back(line);
    }
    return true;
}

bool parseValue(const std::string& text, Value& value, std::string& error) {
    value = Value{};
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        value.kind = Value::Kind::Text;
        value.text = text.substr(1, text.size() - 2);
        return true;
    }
    // Tested before the text is split at blanks, since the character may itself be a blank.
    if (text.size() == 3 && text.front() == '\'' && text.back() == '\'') {
        value.kind = Value::Kind::Char;
        value.character = text[1];
        return true;
    }
    std::vector<std::string> words = splitWords(text);
    if (words.empty() || words.size() > 2) {
        error = "not a value: " + text;
        return false;
    }
    double number = 0;
    if (!parseDecimal(words[0], number)) {
        error = "not a number: " + words[0];
        return false;
    }
    if (words.size() == 2) {
        if (words[1] != "mm" && words[1] != "deg" && words[1] != "%") {
            error = "unknown unit: " + words[1];
            return false;
        }
        // Every unit shares one scale: 2.5 mm, 2.5 deg and 2.5 % are all stored as 2500, and the
        // unit itself is not kept.
        value.number = roundThousandths(number);
        value.scaled = true;
        return true;
    }
    // Without a unit the number is stored as it stands, so 12 gives 12 with scaled false, and 2.5
    // is refused rather than cut.
    if (number != std::floor(number)) {
        error = "a number without a unit must be whole: " + text;
        return false;
    }
    value.number = static_cast<std::int64_t>(number);
    return true;
}

bool parseMillimetres(const std::string& text, std::int32_t& thousandths) {
    double number = 0;
    // The limit keeps the result inside 32 bits: 2,000,000 mm are 2,000,000,000 thousandths, below
    // 2,147,483,647. On failure the output is not touched.
    if (!parseDecimal(text, number) || std::fabs(number) > 2e6)
        return false;
    thousandths = static_cast<std::int32_t>(roundThousandths(number));
    return true;
}

std::string where(const std::string& path, int line) {
    return path + ":" + std::to_string(line) + ": ";
}

} // namespace sample
