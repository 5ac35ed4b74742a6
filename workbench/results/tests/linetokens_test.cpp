// The line tokenizer of the unloading files and the verdicts on its tokens.
#include "workbench/results/linetokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rebuilds the token list through GetCount and GetToken alone, so comparing it with an expected
// list checks that the count and the tokens agree.
std::vector<std::string> tokensOf(const CLineTokenizer& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.GetCount(); ++i)
        out.push_back(t.GetToken(i));
    return out;
}

TEST(LineTokenizer, SplitsAtCommasAndTabsKeepingInnerBlanks) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    // Blanks before a token are dropped and those after it kept: "A, 1 ,,B" gives "A", "1 " and
    // "B", the empty field giving none. A carriage return becomes a blank, a token starting with #
    // runs to the line's end, commas included, and byte 0xFF ends the line.
    const Case cases[] = {
        {"A, 1 ,,B", {"A", "1 ", "B"}},
        {"1,NAME,C:\\KTV9R\\P1,0,5\n", {"1", "NAME", "C:\\KTV9R\\P1", "0", "5"}},
        {"x\ty", {"x", "y"}},
        {"  lead and inner blanks  ,z", {"lead and inner blanks  ", "z"}},
        {"a\r,b\r\n", {"a ", "b "}},
        {"a, # the rest, with commas\n", {"a", "# the rest, with commas"}},
        {"#only", {"#only"}},
        {",,,", {}},
        {"ab\xff"
         "cd,e",
         {"ab"}},
        {"first\nsecond", {"first"}},
        {" \t\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CLineTokenizer t;
        EXPECT_EQ(t.SetText(c.line), static_cast<int>(c.tokens.size()));
        EXPECT_EQ(tokensOf(t), c.tokens);
    }
}

// A return of 0 does not prove that the list is empty: text that is empty or starts with a newline
// leaves the previous tokens readable.
TEST(LineTokenizer, AnEmptyLineGivesNoTokensAndKeepsThePreviousOnes) {
    CLineTokenizer t;
    ASSERT_EQ(t.SetText("a,b"), 2);
    EXPECT_EQ(t.SetText(""), 0);
    EXPECT_EQ(t.GetToken(1), "b");
    EXPECT_EQ(t.SetText("\nc"), 0);
    EXPECT_EQ(t.GetToken(0), "a");
    // A line of blanks is a line: it empties the list.
    EXPECT_EQ(t.SetText("  \n"), 0);
    EXPECT_EQ(t.GetToken(0), "");
    EXPECT_EQ(t.GetToken(-1), "");
    ASSERT_EQ(t.SetText("x"), 1);
    EXPECT_EQ(t.GetToken(1), "");
}

TEST(LineTokenizer, IntegerVerdicts) {
    struct Case {
        const char* text;
        bool unsignedOnly;
        bool valid;
    };
    // Only the form is judged, so twenty nines pass although no int holds them. Blank text passes,
    // a sign alone does not, and a plus sign is accepted even for unsigned tokens.
    const Case cases[] = {
        {"12", true, true},    {"-1", true, false},   {"-1", false, true},
        {"+7", true, true},    {"", true, true},      {"12 \t", true, true},
        {"12a", true, false},  {"1.5", true, false},  {"  42", true, true},
        {"   ", true, true},   {"-", false, false},   {"abc", true, false},
        {"12 3", true, false}, {"0x10", true, false}, {"99999999999999999999", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ParseLongToken(c.text, c.unsignedOnly), c.valid);
    }
}

TEST(LineTokenizer, RealVerdictsAndValues) {
    struct Case {
        const char* text;
        bool valid;
        double value;
    };
    // The value is stored even when the verdict is false: "1.2.3" is refused but leaves 1.2.
    const Case cases[] = {
        {"0.0", true, 0},  {"abc", false, 0},     {"12.5", true, 12.5}, {" \t3.25 \t", true, 3.25},
        {"-4", true, -4},  {"1.2.3", false, 1.2}, {"", false, 0},       {"-0", false, 0},
        {".5", true, 0.5}, {"0", true, 0},        {"2x", false, 2},     {"1e3", true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No case expects -99, so a refusal that left the variable unset would fail.
        double v = -99;
        EXPECT_EQ(ParseDoubleToken(c.text, v), c.valid);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

TEST(LineTokenizer, IntegersConvertAsTheRunTimeReadsThem) {
    EXPECT_EQ(TokenToInt("12 "), 12);
    EXPECT_EQ(TokenToInt("  -3x"), -3);
    EXPECT_EQ(TokenToInt(""), 0);
    EXPECT_EQ(TokenToInt("99999999999999999999"), 2147483647);
}

} // namespace
