// Private helpers of the batch result readers: the text lines of a result file with its leading
// comment blocks, comma fields, and numbers read as the C library reads them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace batchtext {

// The lines of a text file opened "rt", each cut to `limit` characters as a fixed line buffer
// takes it (the rest of a longer line comes as the next line), without its line end.
class Lines {
  public:
    Lines(const std::string& path, std::size_t limit);
    ~Lines();
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    bool opened() const { return file_ != nullptr; }
    int openError() const { return openErrno_; }
    // Skips empty lines and comment blocks (a line beginning "(" up to the first line ending
    // ")"), then takes the version line's first word (at most 9 characters).
    bool version(std::string& word);
    // The next line as it comes; false at the end of the file or on a stream error.
    bool next(std::string& line);
    // False when the stream reported an error.
    bool ok() const;
    int error() const { return errno_; }
    // Closes the file; false when the close failed.
    bool close();

  private:
    FILE* file_ = nullptr;
    std::size_t limit_;
    int openErrno_ = 0;
    int errno_ = 0;
};

// Comma fields of a line, taken from the left.
class Fields {
  public:
    explicit Fields(std::string_view line) : rest_(line) {}
    // The text before the next `separator`, which is passed; false when there is none.
    bool upTo(char separator, std::string& field);
    std::string_view rest() const { return rest_; }

  private:
    std::string_view rest_;
};

// An integer as atoi reads it (blanks, a sign, digits), held within the int range.
int toInt(std::string_view text);
long toLong(std::string_view text);
// True when an integer stands at the start after blanks ("%d" would match).
bool hasInt(std::string_view text);
double toReal(std::string_view text);
// Reads up to n blank-separated integers as sscanf "%d %d ..." does; the number read.
int scanInts(std::string_view text, int* values, int n);
// The text from column `from` (0-based); empty when the line is shorter.
std::string_view column(std::string_view line, std::size_t from);
// The same, at most `width` characters.
std::string_view column(std::string_view line, std::size_t from, std::size_t width);
// The first blank-separated word.
std::string firstWord(std::string_view text);
// The text without trailing blanks.
std::string trimRight(std::string_view text);

} // namespace batchtext
