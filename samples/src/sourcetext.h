// The readable sources of the sample installation: lines of "<name> = <value>" and table lines,
// with "#" comments, and the values they hold (numbers with units, characters, texts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// One line of a source file: its number (from 1) and its words, or its assignment.
struct SourceLine {
    int number = 0;
    std::string text;               // the line without its comment, blanks trimmed
    std::vector<std::string> words; // the text split at blanks (quoted texts kept whole)
    bool assignment = false;        // "<key> = <value>"
    std::string key;
    std::string value;
};

// Reads a source file: comment ("#" outside quotes) and blank lines dropped. False with `error`.
bool readSource(const std::string& path, std::vector<SourceLine>& lines, std::string& error);

// Reads a whole file as bytes. False with `error`.
bool readFileBytes(const std::string& path, std::string& bytes, std::string& error);

// A value of a source: a number with an optional unit ("mm", "deg", "%": stored in thousandths,
// rounded as the system rounds a real), a character 'c' or a text "...".
struct Value {
    enum class Kind { Number, Char, Text } kind = Kind::Number;
    std::int64_t number = 0; // the stored integer (thousandths when a unit was given)
    bool scaled = false;     // a unit was given
    char character = 0;
    std::string text;
};
bool parseValue(const std::string& text, Value& value, std::string& error);

// A length in millimetres (a plain decimal number) as thousandths, the system's rounding.
bool parseMillimetres(const std::string& text, std::int32_t& thousandths);

// "<source>:<line>: " for messages.
std::string where(const std::string& path, int line);

} // namespace sample
