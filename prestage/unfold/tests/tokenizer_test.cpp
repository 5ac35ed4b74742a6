// Tests of the reader's split and tokenizer and of the word values.
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"

#include "platform/textfile/textfile.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

class Tokenizer : public ::testing::Test {
  protected:
    void SetUp() override { UnfoldResetAll(); }
    void TearDown() override { UnfoldResetAll(); }
    std::string code, comment;
    testsupport::RecordingSink sink;
};

TEST_F(Tokenizer, SplitCodeAndComment) {
    struct Case {
        const char* line;
        bool blockDelete;
        const char* code;
        const char* comment;
        bool openAfter;
    } cases[] = {
        {"G01X10.Y5.(CUT)/Z1", false, "G01X10.Y5.Z1", "(CUT)", false},
        {"G01X10.Y5.(CUT)/Z1", true, "G01X10.Y5.", "(CUT)", false},
        {"X1. /Y2. (A) Z3.", true, "X1.", "(A)", false},
        {"/X1.", true, "", "", false},
        // Blanks, tabs, control characters and bytes above 127 are dropped.
        {"G 9\t2 X\x01\x7f"
         "1\xe9.\r\n",
         false, "G92X1.", "", false},
        {"X1.(OPEN", false, "X1.", "(OPEN", true},
        {"X1.(A)(B)Y2.", false, "X1.Y2.", "(A)(B)", false},
    };
    for (const Case& c : cases) {
        UnfoldResetAll();
        Unfold().setup.blockDelete = c.blockDelete;
        EXPECT_EQ(UnfoldSplit(c.line, code, comment), static_cast<int>(std::strlen(c.code)))
            << c.line;
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(comment, c.comment) << c.line;
        EXPECT_EQ(Unfold().openComment, c.openAfter) << c.line;
    }
}

// A comment left open hides the next line's code up to and including its ")".
TEST_F(Tokenizer, CommentLeftOpenHidesTheNextLine) {
    UnfoldSplit("X1. (A COMMENT", code, comment);
    EXPECT_EQ(code, "X1.");
    UnfoldSplit("X50. Y50. STILL IN IT", code, comment);
    EXPECT_EQ(code, "");
    EXPECT_EQ(comment, "");
    EXPECT_TRUE(Unfold().openComment);
    UnfoldSplit("ENDS) X20.(NEXT)", code, comment);
    EXPECT_EQ(code, "X20.");
    EXPECT_EQ(comment, "(NEXT)");
    EXPECT_FALSE(Unfold().openComment);
}

TEST_F(Tokenizer, WordsAndMarks) {
    UnfoldTokenize("G01X10.Y-5.5T103");
    EXPECT_TRUE(UnfoldPresent('G'));
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('G')), 1);
    EXPECT_FALSE(UnfoldPresent('G')->point);
    EXPECT_TRUE(UnfoldPresent('X')->point);
    EXPECT_FLOAT_EQ(UnfoldPresent('Y')->value, -5.5f);
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('T')), 103);
    EXPECT_FALSE(UnfoldPresent('Z'));

    // The head statements' marks; reading starts after the three letters.
    UnfoldTokenize("ZRNX100.Y50.H10.V20.");
    EXPECT_TRUE(Unfold().words.zrn);
    EXPECT_FALSE(UnfoldPresent('Z'));
    EXPECT_FALSE(UnfoldPresent('R'));
    EXPECT_FALSE(UnfoldPresent('N'));
    EXPECT_TRUE(UnfoldPresent('V'));
    UnfoldTokenize("TRMA1.B2.C3.D4.");
    EXPECT_TRUE(Unfold().words.trm);
    EXPECT_FALSE(Unfold().words.zrn);
    EXPECT_FALSE(UnfoldPresent('T'));

    // Macro prefixes: "UM12" reads as U12 with the prefix 'M'.
    struct Prefix {
        const char* code;
        char letter;
        char prefix;
        int value;
    } prefixes[] = {
        {"UM12", 'U', 'M', 12}, {"VE3", 'V', 'E', 3}, {"US90", 'U', 'S', 90}, {"U5", 'U', 0, 5}};
    for (const Prefix& p : prefixes) {
        UnfoldTokenize(p.code);
        EXPECT_EQ(Unfold().words.prefix, p.prefix) << p.code;
        const UnfoldWord* w = UnfoldPresent(p.letter);
        EXPECT_EQ(w ? UnfoldIntegerValue(*w) : 0, p.value) << p.code;
    }
    EXPECT_EQ(Unfold().status, 0);
}

// A word whose number the converter cannot read is one the interpreter reads some other way (it
// takes "Q--5" as -5, a letter alone as 0): the program is refused on its line, naming the word.
// Only U and V take a prefix, so "UX5" and "WM2" hold a letter without a number.
TEST_F(Tokenizer, WordsWhoseNumberCannotBeReadAreRefused) {
    const struct {
        const char* code;
        const char* word;
    } cases[] = {{"G28I20.J0.P10.Q--5K4", "Q--5"},
                 {"X1.2.3Y5.", "X1.2.3"},
                 {"X1234567890123.", "X1234567890123."},
                 {"G90XY10.", "X"},
                 {"X10.-", "X10.-"},
                 {"UX5", "U"},
                 {"WM2", "W"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        UnfoldResetAll();
        sink.clear();
        Unfold().gcodePath = "C:\\JOB\\P.GCD";
        Unfold().lineNo = 7;
        UnfoldTokenize(c.code);
        EXPECT_EQ(Unfold().status, 1);
        EXPECT_TRUE(Unfold().refused);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"C:\\JOB\\P.GCD\nLine 7: the word " +
                                                         std::string(c.word) +
                                                         " has no number that can be read."});
    }
}

// A caller that converts a work copy names the part its refusals name; the name holds while the
// caller's object lives (the innermost one), then the program's path again.
TEST_F(Tokenizer, RefusalsNameThePartTheCallerNames) {
    auto refusal = [this] {
        UnfoldResetAll();
        sink.clear();
        Unfold().gcodePath = "C:\\JOB\\~SYS\\~N005.GCD";
        Unfold().lineNo = 13;
        UnfoldTokenize("Q--5");
        return sink.texts();
    };
    const std::string why = "\nLine 13: the word Q--5 has no number that can be read.";
    {
        const UnfoldPartName outer("LINK-E");
        EXPECT_EQ(refusal(), std::vector<std::string>{"LINK-E" + why});
        {
            const UnfoldPartName inner("C:~SYS\\~N005 (LINK-E)");
            EXPECT_EQ(refusal(), std::vector<std::string>{"C:~SYS\\~N005 (LINK-E)" + why});
        }
        EXPECT_EQ(refusal(), std::vector<std::string>{"LINK-E" + why});
    }
    EXPECT_EQ(refusal(), std::vector<std::string>{"C:\\JOB\\~SYS\\~N005.GCD" + why});
}

TEST_F(Tokenizer, SpecialWords) {
    UnfoldState& s = Unfold();
    // M104 is stored; the M after it is the second M code.
    UnfoldTokenize("M104M05");
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('M')), 104);
    EXPECT_TRUE(s.words.secondM);
    EXPECT_EQ(s.words.secondMCode, 5);
    UnfoldTokenize("M05M104");
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('M')), 104);
    EXPECT_FALSE(s.words.secondM);

    // After M96 or M98, P takes the program number's digits as text; the words after them are
    // words (the repeat count L). With the VO controller it takes up to 8 characters, whatever
    // they are.
    UnfoldTokenize("M98P1234L2");
    EXPECT_TRUE(s.words.pText);
    EXPECT_STREQ(s.words.pName, "1234");
    EXPECT_FALSE(UnfoldPresent('P'));
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('L')), 2);
    UnfoldTokenize("M96P0012X9.");
    EXPECT_STREQ(s.words.pName, "0012");
    EXPECT_TRUE(UnfoldPresent('X'));
    s.setup.vo = true;
    UnfoldTokenize("M96PSUB.1/X9Y2.");
    EXPECT_TRUE(s.words.pText);
    EXPECT_STREQ(s.words.pName, "SUB.1/X9");
    EXPECT_FALSE(UnfoldPresent('P'));
    EXPECT_FALSE(UnfoldPresent('X'));
    EXPECT_TRUE(UnfoldPresent('Y'));
    UnfoldTokenize("M96PAB");
    EXPECT_STREQ(s.words.pName, "AB");
    s.setup.vo = false;
    UnfoldTokenize("P12M96");
    EXPECT_FALSE(s.words.pText);
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('P')), 12);

    // The command word is the first word but a sequence or program number.
    UnfoldTokenize("N10O7A1X5.");
    EXPECT_EQ(s.words.command, 'A');
    UnfoldTokenize("X5.A1");
    EXPECT_EQ(s.words.command, 'X');

    // G40-G42 are held with their D word, not stored; a D of 0 with G40 becomes -1.
    UnfoldTokenize("G41D5.X1.");
    EXPECT_FALSE(UnfoldPresent('G'));
    EXPECT_FALSE(UnfoldPresent('D'));
    EXPECT_EQ(s.words.compCode, 41);
    EXPECT_EQ(s.words.compD, 5.0f);
    UnfoldTokenize("G40");
    EXPECT_EQ(s.words.compCode, 40);
    EXPECT_EQ(s.words.compD, -1.0f);
    UnfoldTokenize("D3G42");
    EXPECT_EQ(s.words.compCode, 42);
    EXPECT_TRUE(UnfoldPresent('D')); // a D before the G code is an ordinary word

    // G90/G91 are not stored; they set the mode for the rest of the program, and X and Y keep
    // the mode they were read in.
    UnfoldTokenize("X1.G91Y2.");
    EXPECT_FALSE(UnfoldPresent('G'));
    EXPECT_FALSE(s.words.xIncremental);
    EXPECT_TRUE(s.words.yIncremental);
    UnfoldTokenize("X3.");
    EXPECT_TRUE(s.words.xIncremental);
    UnfoldTokenize("G90G28X3.");
    EXPECT_EQ(UnfoldIntegerValue(*UnfoldPresent('G')), 28);
    EXPECT_FALSE(s.words.xIncremental);

    // With the VO controller an O word ends the scan.
    s.setup.vo = true;
    UnfoldTokenize("X1.O5Y2.");
    EXPECT_TRUE(UnfoldPresent('X'));
    EXPECT_FALSE(UnfoldPresent('Y'));
    s.setup.vo = false;
    UnfoldTokenize("X1.O5Y2.");
    EXPECT_TRUE(UnfoldPresent('Y'));
}

TEST_F(Tokenizer, NumbersOfWords) {
    struct Case {
        const char* code;
        char letter;
        bool present;
        float value;
        bool refused; // a number that cannot be read, or read only in part, refuses the program
    } cases[] = {
        {"X.Y1.", 'X', false, 0.0f, true}, // no number can be read
        {"X-Y1.", 'X', false, 0.0f, true},
        {"X+.5", 'X', true, 0.5f, false},
        {"X1.2.3", 'X', false, 0.0f, true}, // read only in part
        {"X1-2", 'X', false, 0.0f, true},
        // At most 12 characters: a longer number is refused.
        {"X123456789012Y1.", 'X', true, 123456789012.0f, false},
        {"X1234567890123Y1.", 'X', false, 0.0f, true},
        {"X5X6.", 'X', true, 6.0f, false}, // the last word of a letter holds
        {"X5X", 'X', false, 0.0f, true},
        {"x", 'X', false, 0.0f, false},  // small letters are no words
        {"x5", 'X', false, 0.0f, true},  // ... and their numbers stand without a letter
        {"X1,5", 'X', true, 1.0f, true}, // a number cut by stray punctuation
    };
    for (const Case& c : cases) {
        UnfoldResetAll();
        UnfoldTokenize(c.code);
        const UnfoldWord* w = UnfoldPresent(c.letter);
        EXPECT_EQ(w != nullptr, c.present) << c.code;
        if (w) {
            EXPECT_FLOAT_EQ(w->value, c.value) << c.code;
        }
        EXPECT_EQ(Unfold().refused, c.refused) << c.code;
    }
}

TEST_F(Tokenizer, WordValues) {
    struct Case {
        const char* code;
        bool inch;
        char kind; // 'L' length, 'A' angle or feed, 'I' integer
        double value;
        bool error3;
    } cases[] = {
        {"X1234", false, 'L', 12.34, false},
        {"X1234", true, 'L', 1.234, false},
        {"X12.34", false, 'L', 12.34, false},
        {"X12.34", true, 'L', 12.34, false},
        {"J4500", false, 'A', 45.0, false},
        {"J45.5", true, 'A', 45.5, false},
        {"X99999.", false, 'L', 99999.0, false},
        {"X99999.99", false, 'L', 99999.99, false},
        {"X-9999999", false, 'L', -99999.99, false},
        {"X100000.5", false, 'L', 100000.5, true},
        {"X-100000.", false, 'L', -100000.0, true},
        {"X9999.999", true, 'L', 9999.999, false},
        {"X10000.", true, 'L', 10000.0, true},
        {"X10000000", false, 'L', 100000.0, true},
        {"F9999999", false, 'A', 99999.99, false},
        {"F100000.", false, 'A', 100000.0, true},
        {"K3.9", false, 'I', 3.0, false},
        {"K-3.9", false, 'I', -3.0, false},
        {"K999999999999", false, 'I', 2147483647.0, false}, // held to the int range
        {"K-99999999999", false, 'I', -2147483648.0, false},
    };
    for (const Case& c : cases) {
        UnfoldResetAll();
        Unfold().setup.inch = c.inch;
        UnfoldTokenize(c.code);
        const UnfoldWord* w = UnfoldPresent(c.code[0]);
        ASSERT_TRUE(w) << c.code;
        const double v = c.kind == 'L'   ? UnfoldLengthValue(*w)
                         : c.kind == 'A' ? UnfoldAngleValue(*w)
                                         : UnfoldIntegerValue(*w);
        EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-6) << c.code;
        EXPECT_EQ(Unfold().status, c.error3 ? 1 : 0) << c.code;
        EXPECT_EQ(Unfold().record.error, c.error3 ? 3 : 0) << c.code;
    }
}

// The reader's pieces are those of a 300-byte line buffer filled from the text mode stream: CR LF
// reads as LF, a long line comes in pieces of 299, a piece ends at a NUL, the last line may have
// no line end; both passes read the same pieces.
TEST_F(Tokenizer, ReaderPiecesAreThoseOfTheLineBuffer) {
    testsupport::TempFolder folder;
    const std::string host = folder.path() + "/p.gcd";
    static const char kNul[] = "\nX2.\0X3.\r\n\r\n";
    const std::string text = "X1. Y1. T103\r\n" + std::string(700, '7') +
                             std::string(kNul, sizeof kNul - 1) + std::string(299, 'A') +
                             "\nLONE\rCR\n" + std::string(5, '\0') + "\nG50";
    std::ofstream(host, std::ios::binary) << text;
    const std::string path = "Z:" + host;

    std::vector<std::string> expected;
    FILE* stream = textfile::open(path, "r");
    ASSERT_NE(stream, nullptr);
    std::string piece;
    while (textfile::readLinePiece(stream, piece, 299))
        expected.push_back(piece.substr(0, piece.find('\0')));
    std::fclose(stream);
    ASSERT_EQ(expected.size(), 11u); // 1, 3 of the long line, 1, 1, 2 of the 299, 1, 1, 1

    UnfoldLineReader reader;
    ASSERT_TRUE(reader.open(path));
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> pieces;
        while (reader.next(piece))
            pieces.push_back(piece);
        EXPECT_EQ(pieces, expected) << "pass " << pass;
        reader.rewind();
    }
    EXPECT_FALSE(reader.failed());
    EXPECT_FALSE(reader.open("Z:" + folder.path() + "/missing.gcd"));
}

} // namespace
