// The line tokenizer of the unloading files (the layout filter of the workbench and the layout
// editor's readers share it) and the verdicts on its integer and real tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits one text line into tokens. A token starts at the first character that is not a blank, a
// tab or a carriage return and runs to the next comma, tab or line end; blanks inside it and
// before its ending comma belong to it (a carriage return inside reads as a blank); a token that
// would be empty is dropped, so two commas in a row give none; a token that begins with "#" takes
// the rest of the line. A line feed or a byte 0xFF ends the text.
class CLineTokenizer {
  public:
    // The number of tokens of the line. An empty line, or one that begins with a line feed, gives
    // 0 and leaves the tokens of the previous line in place.
    int SetText(std::string_view line);
    // Token n (from 0); an empty text past the last.
    std::string GetToken(int n) const;
    int GetCount() const { return static_cast<int>(tokens_.size()); }

  private:
    std::vector<std::string> tokens_;
};

// True when the whole text is a base-10 integer: leading blanks and a sign allowed (with
// `unsignedOnly` a leading "-" fails), trailing blanks and tabs ignored, anything else after the
// number fails. An empty text passes. Only the verdict: callers convert the text themselves.
bool ParseLongToken(std::string_view text, bool unsignedOnly);

// Skips leading blanks and tabs and converts the real into `value`. False when anything but blanks
// or tabs follows the number, and false for a value of 0 unless the text (after the blanks)
// begins with "0".
bool ParseDoubleToken(std::string_view text, double& value);

// The integer at the start of a text as the C run-time's atoi reads it, held within the int range
// (a token that passed ParseLongToken, or a count line).
int TokenToInt(std::string_view text);
