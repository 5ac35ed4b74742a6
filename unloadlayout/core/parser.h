// The editor's parameter-file tokenizer: reads a text file line by line and splits each line into
// tokens taken by position. Unlike the line tokenizer of the layout files, blanks also separate
// tokens, empty lines are skipped, and a line that ends with a comma goes on on the next line.
#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// A file that could not be opened (the framework's file exception as the editor gets it).
class LayoutFileException : public std::exception {
  public:
    static constexpr int kFileNotFound = 2;

    LayoutFileException(int cause, long osError, std::string fileName)
        : cause_(cause), osError_(osError), fileName_(std::move(fileName)) {}
    const char* what() const noexcept override { return "file exception"; }
    int GetCause() const { return cause_; }
    long GetOsError() const { return osError_; }
    const std::string& GetFileName() const { return fileName_; }

  private:
    int cause_;
    long osError_;
    std::string fileName_;
};

class Parser {
  public:
    // Opens the file (Windows path text) for reading; throws LayoutFileException with cause
    // kFileNotFound, system error -1 and no file name when it cannot be opened.
    explicit Parser(std::string_view path);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    virtual ~Parser();

    // Reads the next line and returns the number of lines read so far (1 for the first); -1 when
    // the end of the file was reached before the call. A line whose last field ends the input
    // (a comma right before the end) gives no tokens.
    int ReadLine();
    // Token n (from 0) of the last line; an empty text when there are fewer.
    std::string Token(int n) const;
    int TokenCount() const { return static_cast<int>(tokens_.size()); }

  private:
    // The next byte of the file: 0 at its end (and for a byte 0xFF), a carriage return as a blank.
    void NextChar();
    void SkipBlanks();
    // One comma field (one or more blank-separated tokens): 0 when it finds the end of the input
    // before any token, else 1.
    int ReadField();
    void ReadRestOfLine();

    char current_ = ' ';
    std::vector<std::string> tokens_;
    int lineCount_ = 0;
    std::string fileName_;
    FILE* file_ = nullptr;
};
