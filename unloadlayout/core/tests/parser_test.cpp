// The editor's parameter-file tokenizer: the lines and tokens it gives, and the file exception.
#include "unloadlayout/core/parser.h"

#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes short texts into a temporary folder, tokenizes each one with a fresh Parser and compares
// the result with a table. readAll drives the Parser: ReadLine gives a line number, or -1 at the
// end, and TokenCount and Token belong to the line read last. Number and tokens are kept together,
// so one comparison covers both.
struct ParsedLine {
    int number;
    std::vector<std::string> tokens;
    bool operator==(const ParsedLine&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the namespace of ParsedLine.
void PrintTo(const ParsedLine& l, std::ostream* out) {
    *out << l.number << ":";
    for (const std::string& t : l.tokens)
        *out << " [" << t << "]";
}

// Every ReadLine of the file up to the first -1.
std::vector<ParsedLine> readAll(const std::string& path) {
    Parser p(path);
    std::vector<ParsedLine> lines;
    for (int n = p.ReadLine(); n != -1; n = p.ReadLine()) {
        ParsedLine l{n, {}};
        for (int i = 0; i < p.TokenCount(); ++i)
            l.tokens.push_back(p.Token(i));
        lines.push_back(l);
        // An index one past the last token gives an empty string.
        EXPECT_EQ(p.Token(p.TokenCount()), "");
        // Ends the loop if -1 never comes; the expected lists are far shorter.
        if (lines.size() > 20)
            break;
    }
    EXPECT_EQ(p.ReadLine(), -1);
    return lines;
}

TEST(Parser, LinesAndTokens) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ParsedLine> lines;
    };
    // A file that ends with a line feed gives one more line without tokens: its last field finds
    // the end of the input.
    const Case cases[] = {
        {"word, number and comment",
         "WORD,12 #comment, with commas\n",
         {{1, {"WORD", "12", "#comment, with commas"}}, {2, {}}}},
        {"last line without line feed", "A,B\nC", {{1, {"A", "B"}}, {2, {"C"}}}},
        {"two commas in a row", "A,,B", {{1, {"A", "B"}}}},
        {"comma at the line end joins the next line", "A,B,\nC\n", {{1, {"A", "B", "C"}}, {2, {}}}},
        {"comma right before the end", "A,B,", {{1, {}}}},
        {"blank lines do not count", "\n\nA\n\n\nB", {{1, {"A"}}, {2, {"B"}}}},
        {"carriage returns are blanks", "X\r\nY\r,Z \t W", {{1, {"X"}}, {2, {"Y", "Z", "W"}}}},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string host = folder.path() + "/JRWPARAM.DAT";
        // Binary mode keeps CR and LF as written. The stream is a temporary, so it is closed at
        // the end of this statement, before the Parser opens the file.
        std::ofstream(host, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(readAll(winpath::fromHost(host).value()), c.lines);
    }
}

TEST(Parser, AFileThatCannotBeOpenedThrowsFileNotFound) {
    testsupport::TempFolder folder;
    try {
        Parser p(winpath::fromHost(folder.path() + "/NONE.DAT").value());
        FAIL() << "no exception";
    } catch (const LayoutFileException& e) {
        EXPECT_EQ(e.GetCause(), LayoutFileException::kFileNotFound);
        EXPECT_EQ(e.GetOsError(), -1);
        EXPECT_EQ(e.GetFileName(), "");
    }
}

} // namespace
