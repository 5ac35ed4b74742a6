// Tests of the printing program: how a report text falls into pages, and the program itself on a
// report (a PDF of Letter pages whose text reads back line by line).
#include "outside/pageprint/pagetext.h"

#include "testsupport/installation.h"
#include "testsupport/pdftext.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using pageprint::Page;
using pageprint::SplitPages;

TEST(PageText, FormFeedLinesAndFullPagesBreakThePage) {
    struct Case {
        const char* what;
        std::string text;
        int linesPerPage;
        std::vector<Page> pages;
    };
    const Case cases[] = {
        {"empty", "", 58, {}},
        {"one page, CR LF", "a\r\n\r\nb\r\n", 58, {{"a", "", "b"}}},
        {"a last line without its end", "a\nb", 58, {{"a", "b"}}},
        {"form feed lines between and at the end", "a\n\f\n\nb\n\f\n", 58, {{"a"}, {"", "b"}}},
        {"text after the form feed opens the next page", "a\n\fb\n", 58, {{"a"}, {"b"}}},
        {"a form feed first opens no empty page", "\f\na\n", 58, {{"a"}}},
        {"a full page goes on on the next", "1\n2\n3\n4\n5\n", 2, {{"1", "2"}, {"3", "4"}, {"5"}}},
        {"a full page and a form feed make one break", "1\n2\n\f\n3\n", 2, {{"1", "2"}, {"3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitPages(c.text, c.linesPerPage), c.pages);
    }
}

class PagePrintRun : public testing::Test {
  protected:
    testsupport::RunResult run(std::vector<std::string> args) {
        testsupport::RunOptions o;
        o.args = std::move(args);
        o.env = inst.environment();
        o.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(testsupport::builtProgram("PagePrint"), o);
    }
    testsupport::Installation inst;
};

// A line with each run of blanks as one blank and none at the ends: pdftotext -layout works the
// columns out again from the positions and may set a gap a column narrower or wider.
std::string words(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' || c == '\f' || c == '\r') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The lines of a text as words, empty lines dropped.
std::vector<std::string> printedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line, '\n'))
        if (!words(line).empty())
            lines.push_back(words(line));
    return lines;
}

// Three sheets: a page of 70 lines (66 on the first sheet, 4 on the next) that a form feed ends,
// and a page of 5 lines; the widest line holds 104 columns. Every line comes back.
TEST_F(PagePrintRun, AReportPrintsAsLetterPagesWhoseTextReadsBack) {
    std::string report;
    std::vector<std::string> lines;
    const std::string ruler =
        "0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ"
        "0123456789ABCDEFGHIJ9876";
    ASSERT_EQ(ruler.size(), 104u);
    for (int i = 1; i <= 75; ++i) {
        std::string line = "LINE " + std::to_string(i) + "   X-size  " + std::to_string(i * 3.5);
        if (i == 1)
            line = ruler;
        lines.push_back(words(line));
        report += line + "\r\n";
        if (i == 70)
            report += "\f\r\n";
    }
    report += "\f\r\n";
    inst.writeFile(inst.folder("FMS_TEMP") + "nstprint.txt", report);

    const testsupport::RunResult r = run({inst.folder("FMS_TEMP") + "nstprint.txt", "/p"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string pdf = inst.host(inst.folder("FMS_TEMP") + "nstprint.pdf");
    const testsupport::PdfInfo info = testsupport::ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 3);
    EXPECT_EQ(info.pageSize.substr(0, 14), "612 x 792 pts ");
    EXPECT_EQ(printedLines(testsupport::PdfText(pdf)), lines);
}

TEST_F(PagePrintRun, AFileThatCannotBeReadIsAMessageAndExit1) {
    const testsupport::RunResult r = run({inst.folder("FMS_TEMP") + "missing.txt"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing.txt: No such file or directory"), std::string::npos) << r.err;
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "missing.pdf"));
}

} // namespace
