// The editor's parameter-file tokenizer.
#include "unloadlayout/core/parser.h"

#include "platform/textfile/textfile.h"

namespace {

// Splits a file into tokens with one character of look-ahead, current_, which all the steps share.
// ReadLine calls ReadField until a line feed or the end stops it; the separator that ended a field
// stays in current_ until the next ReadField steps past it. A current_ of 0 marks the end of the
// input.
bool isParserBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

Parser::Parser(std::string_view path) : fileName_(path) {
    file_ = textfile::open(path, "r");
    if (!file_)
        throw LayoutFileException(LayoutFileException::kFileNotFound, -1, "");
}

Parser::~Parser() {
    tokens_.clear();
    if (file_)
        std::fclose(file_);
}

void Parser::NextChar() {
    const int c = std::fgetc(file_);
    if (c == EOF || c == 0xFF)
        current_ = 0;
    else if (c == '\r')
        current_ = ' ';
    else
        current_ = static_cast<char>(c);
}

void Parser::SkipBlanks() {
    while (isParserBlank(current_))
        NextChar();
}

// The remark becomes one token with its '#', so TokenCount includes it.
void Parser::ReadRestOfLine() {
    std::string token;
    while (current_ != '\n' && current_ != 0) {
        token += current_;
        NextChar();
    }
    tokens_.push_back(std::move(token));
}

int Parser::ReadField() {
    // This consumes the comma or line feed that ended the previous field; empty lines go by.
    NextChar();
    while (current_ == '\n')
        NextChar();
    SkipBlanks();
    if (current_ == 0)
        return 0;
    if (current_ == '#') {
        ReadRestOfLine();
        return 1;
    }
    for (;;) {
        SkipBlanks();
        if (current_ == '#') {
            ReadRestOfLine();
            return 1;
        }
        std::string token;
        while (current_ != ',' && current_ != '\n' && current_ != 0 && !isParserBlank(current_)) {
            token += current_;
            NextChar();
        }
        // An empty field adds no token: "1,,2" gives "1" and "2" at positions 0 and 1.
        if (!token.empty())
            tokens_.push_back(std::move(token));
        SkipBlanks();
        if (current_ == ',' || current_ == '\n' || current_ == 0)
            return 1;
    }
}

int Parser::ReadLine() {
    tokens_.clear();
    if (current_ == 0)
        return -1;
    do {
        // The line still counts, so a final line feed gives one more line, without tokens, before
        // -1.
        if (ReadField() == 0) {
            tokens_.clear();
            break;
        }
    } while (current_ != '\n' && current_ != 0);
    return ++lineCount_;
}

std::string Parser::Token(int n) const {
    if (n < 0 || n >= TokenCount())
        return {};
    return tokens_[static_cast<std::size_t>(n)];
}
