// NC words and blocks: the number formats of every word kind on each controller family and unit,
// the block writer's suppression of repeated M blocks, the skip mark, and the size counting of
// blocks written into the macro working file.
#include "ncgen/core/ncwords.h"
#include "ncgen/core/tests/genfixture.h"
#include "testsupport/recordingsink.h"

#include <cstdio>

namespace {

using gentest::GenTest;
using gentest::joined;

// Checks how numbers become NC words and how finished blocks are written out. Words gather in the
// job's block buffer; the block writer then sends the block to the NC text or, while a macro is
// being written, to the working file, where its size may be counted. Format, skip mark and repeat
// suppression depend on settings in the shared job, so the tests set these before writing. The
// tables carry input beside expected text, and runs that depend on the previous block begin with
// gen_reset.
struct WordCase {
    const char* what;
    double value;
    int kind;
    bool metric;
    bool crv245;
    int family;
    bool laserFeed;
    const char* expected;
};

class WordsTest : public GenTest {};

TEST_F(WordsTest, NumberFormatsOfEveryKind) {
    // Values are rounded with halves away from zero, and the zero before the point is left out:
    // 0.125 becomes .13 and 0.0625 inch becomes .063. Families 200 and 3000 get whole numbers
    // without a point, so 7.25 mm is 725 and 12.5 inch is 12500. Angles lose full turns but keep
    // their sign: 370 gives 10. and -400 gives -40.
    const WordCase cases[] = {
        {"metric length", 25.0, kWordLength, true, false, 6, false, "25."},
        {"metric length to hundredths", 0.125, kWordLength, true, false, 6, false, ".13"},
        {"metric length rounding to zero", -0.004, kWordLength, true, false, 6, false, "0"},
        {"inch length to thousandths", 0.0625, kWordLength, false, false, 6, false, ".063"},
        {"inch 1.2", 1.2, kWordLength, false, false, 6, false, "1.2"},
        {"inch 1.0 keeps its point", 1.0, kWordLength, false, false, 6, false, "1."},
        {"inch 0.0004 is zero", 0.0004, kWordLength, false, false, 6, false, "0"},
        {"inch -0.0006 rounds away from zero", -0.0006, kWordLength, false, false, 6, false,
         "-.001"},
        {"metric, not CRV245", 1.2346, kWordLength, true, false, 6, false, "1.23"},
        {"metric on a CRV245", 1.2346, kWordLength, true, true, 6, false, "1.235"},
        {"family 3000 metric length in hundredths", 7.25, kWordLength, true, false, 3000, false,
         "725"},
        {"family 200 inch length in thousandths", 12.5, kWordLength, false, false, 200, false,
         "12500"},
        {"family 200 angle in hundredths", 45.0, kWordAngle, false, false, 200, false, "4500"},
        {"family 3000 angle in hundredths", 45.0, kWordAngle, true, false, 3000, false, "4500"},
        {"angle folded below 360", 370.0, kWordAngle, true, false, 6, false, "10."},
        {"negative angle folded above -360", -400.0, kWordAngle, true, false, 6, false, "-40."},
        {"angle -365", -365.0, kWordAngle, true, false, 6, false, "-5."},
        {"kind 2", 0.5, kWordHundred, true, false, 6, false, ".5"},
        {"kind 2 on family 3000", 1.5, kWordHundred, true, false, 3000, false, "150"},
        {"kind 4 inch ten-thousandths", 12500.0, kWordSource, false, false, 6, false, "1.25"},
        {"kind 4 metric thousandths", 2500.0, kWordSource, true, false, 6, false, "2.5"},
        {"kind 5 thousandths to hundredths", 1234.0, kWordMilli2, true, false, 6, false, "1.23"},
        {"kind 6 metric keeps thousandths", 1250.0, kWordMilli3, true, false, 6, false, "1.25"},
        {"kind 6 of 2500", 2500.0, kWordMilli3, true, false, 6, false, "2.5"},
        {"kind 6 on family 200", 1250.0, kWordMilli3, true, false, 200, false, "1250"},
        {"kind 0", 7.0, kWordRaw, true, false, 6, false, "7"},
        {"kind 0 on family 200", 690.0, kWordRaw, true, false, 200, false, "690"},
        {"inch laser feed", 1250.0, kWordRaw, false, false, 6, true, "12.5"},
        {"metric laser feed", 800.0, kWordRaw, true, false, 6, true, "8."},
        {"metric laser feed of hundredths", 2550.0, kWordRaw, true, false, 6, true, "25.5"},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The job lives on from row to row, so each row sets the four settings, and the block is
        // cleared because words are appended to it.
        job().metric = c.metric;
        job().crv245 = c.crv245;
        job().family = c.family;
        job().laserFeedFormat = c.laserFeed;
        job().block.clear();
        put_word_c("X", 0, 0, c.value, 0, c.kind);
        EXPECT_EQ(job().block, std::string("X") + c.expected);
    }
    // The source argument picks the value.
    job().block.clear();
    // The last row of the table left the laser feed format on, which would change how raw values
    // are written.
    job().family = 6;
    job().laserFeedFormat = false;
    // The fifth argument chooses the source: 1 takes the first integer, 2 the second and 3 the
    // double. The table above passed 0, which also takes the double.
    put_word_c("T", 101, 202, 3.0, 1, kWordRaw);
    put_word_c("K", 101, 202, 3.0, 2, kWordRaw);
    put_word_c("P", 101, 202, 3.0, 3, kWordRaw);
    EXPECT_EQ(job().block, "T101K202P3");
}

// One sequence of blocks sent to the writer in order, with the settings in force and the blocks
// that should remain in the text.
struct BlockRun {
    const char* what;
    std::vector<std::string> written;
    bool unloaderMode2;
    const char* pattern; // the current line
    std::vector<std::string> expected;
};

TEST_F(WordsTest, RepeatedMBlocksAreWrittenOnce) {
    // Suppression looks back at the last block alone, so M12 M13 M12 stays whole. It applies to M
    // blocks of up to four characters: the second M692 goes, the second M6920 stays. In the last
    // row "X" and the empty block are dropped for being shorter than two characters, while "%" is
    // exempt.
    const BlockRun runs[] = {
        {"M12 twice", {"M12", "M12"}, false, "pattern=2:", {"M12"}},
        {"M12 M13 M12", {"M12", "M13", "M12"}, false, "pattern=2:", {"M12", "M13", "M12"}},
        {"unloader mode 2 keeps repeats", {"M12", "M12"}, true, "pattern=2:", {"M12", "M12"}},
        {"pattern 316 keeps repeats", {"M13", "M13"}, false, "pattern=316:", {"M13", "M13"}},
        {"four characters", {"M692", "M692"}, false, "pattern=2:", {"M692"}},
        {"five characters are never dropped",
         {"M6920", "M6920"},
         false,
         "pattern=2:",
         {"M6920", "M6920"}},
        {"other blocks repeat", {"X1.", "X1."}, false, "pattern=2:", {"X1.", "X1."}},
        {"% alone, one character dropped", {"%", "X", "", "%"}, false, "pattern=2:", {"%", "%"}},
    };
    for (const BlockRun& run : runs) {
        SCOPED_TRACE(run.what);
        // Without the reset the M12 that ends one run would still be the previous block when the
        // next run starts with M12, and that first block would be dropped.
        gen_reset(comboGenVariant());
        clearText();
        setLine(run.pattern);
        job().unloaderMode2 = run.unloaderMode2;
        for (const std::string& b : run.written)
            put_code_block(b.c_str());
        EXPECT_EQ(joined(blocks()), joined(run.expected));
    }
}

TEST_F(WordsTest, SkipLineBlocksBeginWithSlash) {
    setLine("pattern=2 res=1:");
    // The res=1 on the line is what turns skipping on; if it were not recognised, the comparisons
    // below would fail for a less obvious reason.
    ASSERT_TRUE(job().skip);
    put_code_block("X1.Y2.");
    put_code_block("M12");
    put_code_block("M12"); // "/M12" is not an M block: never dropped
    put_code_block("%");
    put_code_block(""); // "/" alone is one character
    EXPECT_EQ(joined(blocks()), "/X1.Y2.|/M12|/M12|/%");
    // Lines of the headers carry no mark and are never dropped.
    clearText();
    put_text("(HEAD)");
    put_line();
    put_text("(HEAD)");
    put_line();
    EXPECT_EQ(text(), "(HEAD)\n(HEAD)\n");
}

TEST_F(WordsTest, LongBlocksAreWrittenWhole) {
    // With the six characters before it, this makes a block of 126 characters, which must come out
    // uncut and on one line.
    const std::string comment(120, 'E');
    put_text("X1.Y2.");
    put_text(comment.c_str());
    put_block_c();
    EXPECT_EQ(text(), "X1.Y2." + comment + "\n");
}

TEST_F(WordsTest, DwellBlock) {
    // Dwell times come in thousandths and are written to hundredths: 1500 gives 1.5, and 25 is
    // .025, rounded to .03. The second call shows that inch mode writes in the same way.
    put_g04(1500);
    job().metric = false;
    put_g04(25);
    EXPECT_EQ(joined(blocks()), "G04X1.5|G04X.03");
}

// A block with the size it should add on family 6, which counts characters, and on family 200,
// which counts words.
struct CountCase {
    const char* block;
    bool skip;
    long family6;
    long family200;
};

TEST_F(WordsTest, MacroBlocksAreCountedInTheWorkingFile) {
    // Family 6 counts the characters before the comment plus two: X10.Y5.T101 has 11 and counts
    // 13, and G72X5.(P) has 6 and counts 8. Family 200 counts the words, here 3 and 2. The blank
    // before a comment is not counted. A skipped block adds just the two on family 6 and nothing
    // on family 200.
    const CountCase cases[] = {
        {"X10.Y5.T101", false, 13, 3},
        {"G72X5.(P)", false, 8, 2},
        {"X1.2Y3.4(HIT)", false, 10, 2},
        {"X1. (ERR: abnormal tool number entered)", false, 5, 1},
        {"X1.", true, 2, 0},
    };
    for (int family : {6, 200}) {
        for (const CountCase& c : cases) {
            SCOPED_TRACE(std::string(c.block) + " family " + std::to_string(family));
            gen_reset(comboGenVariant());
            clearText();
            char* buffer = nullptr;
            std::size_t size = 0;
            job().mwk = open_memstream(&buffer, &size);
            job().macroWriting = true;
            job().counting = true;
            job().family = family;
            setLine(c.skip ? "pattern=2 res=1:" : "pattern=2:");
            put_code_block(c.block);
            // The memory stream's buffer and size may be read only after a flush or close. The
            // buffer then belongs to the test, which frees it after comparing.
            std::fclose(job().mwk);
            job().mwk = nullptr;
            EXPECT_EQ(std::string(buffer, size), std::string(c.skip ? "/" : "") + c.block + "\n");
            std::free(buffer);
            EXPECT_EQ(job().sizeCount, family == 6 ? c.family6 : c.family200);
            EXPECT_EQ(job().blockCount, 1);
            // Macro blocks go to the working file instead of the NC text, so the text must stay
            // empty.
            EXPECT_TRUE(text().empty());
        }
    }
    // Without counting the block is written and not counted; the last block is the cut one.
    gen_reset(comboGenVariant());
    char* buffer = nullptr;
    std::size_t size = 0;
    job().mwk = open_memstream(&buffer, &size);
    job().macroWriting = true;
    // The comment is cut off before the block is remembered, so the plain M12 that follows counts
    // as a repeat and is not written.
    put_code_block("M12 (ON)");
    put_code_block("M12");
    std::fclose(job().mwk);
    job().mwk = nullptr;
    EXPECT_EQ(std::string(buffer, size), "M12 (ON)\n");
    std::free(buffer);
    EXPECT_EQ(job().sizeCount, 0);
    EXPECT_EQ(job().blockCount, 0);
}

TEST_F(WordsTest, FailedWriteOfTheNcTextEndsTheRun) {
    testsupport::RecordingSink sink;
    // Writing to a stream opened for reading fails whatever the rights of the user, which gives a
    // dependable write error without filling a disk.
    FILE* readOnly = std::fopen("/dev/null", "r");
    ASSERT_NE(readOnly, nullptr);
    job().nc = readOnly;
    job().ncPath = "C:\\JOBS\\P01.GCD";
    try {
        put_code_block("M12");
        ADD_FAILURE() << "no exit";
    } catch (const GenExit& exit) {
        EXPECT_EQ(exit.code, 3);
    }
    std::fclose(readOnly);
    // The stream is closed by now, so the job must not keep a pointer to it.
    job().nc = nullptr;
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], "C:\\JOBS\\P01.GCD\n file write error\n");
}

} // namespace
