// Source reading and dispatch: the block table and its errors, the reading of one line within the
// generator's 100 bytes, the item lookup (the 42-byte text item walked over), the two pattern
// tables, the head-change tool call of pattern 48 and the conversion loop's own blocks.
#include "ncgen/core/macros.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/tests/genfixture.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <filesystem>

namespace {

using gentest::GenTest;
using gentest::joined;

// Runs the source reader against real files: a test writes P01.SRC into the installation's FMS_OUT
// folder, leaves it open in job().src and calls the reading functions, which take their input from
// that handle and leave their results in job().
class SourceTest : public GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        job().jobBase = "P01";
        job().tools[0] = fixtures::tool(105, 'B', "RO", 5.0);
        job().tools[1] = fixtures::tool(5, 'B', "RO", 5.0);
    }
    void TearDown() override {
        // The fixture owns the handle. It is closed before the base class winds down and set to
        // null, so nothing later meets a FILE that is already closed.
        if (job().src)
            std::fclose(job().src);
        job().src = nullptr;
        GenTest::TearDown();
    }
    // Opens a source given in the readable form (or as bytes) as the job's source.
    void open(const std::string& form) { openBytes(fixtures::sourceBytes(form)); }
    void openBytes(const std::string& bytes) {
        // Table-driven tests come through here once per row, so the file of the row before is
        // closed before its name is written again.
        if (job().src)
            std::fclose(job().src);
        const std::string path = inst.folder("FMS_OUT") + "\\P01.SRC";
        inst.writeFile(path, bytes);
        job().src = textfile::open(path, "rb");
        ASSERT_NE(job().src, nullptr);
    }
    // Runs a step; the text of the error that ended it, empty when none did.
    template <class F> std::string failure(F step) {
        sink.clear();
        try {
            step();
        } catch (const GenExit& exit) {
            // EXPECT rather than ASSERT, since a function that returns a string cannot hold a
            // fatal assertion.
            EXPECT_EQ(exit.code, 3);
            // "(no message)" keeps an exit without a text apart from the empty string of a step
            // that ran to its end.
            return sink.texts().empty() ? "(no message)" : sink.texts().back();
        }
        return "";
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(SourceTest, BlockTable) {
    // A line takes 4 bytes plus 6 for an ordinary item, and the lines start behind a head of 256.
    // Block 0 starts at 256 with lines of 10 and 4 bytes, block 3 follows at 270 with one of 16,
    // and block 5 at 286.
    open("block 0\n"
         "pattern=12: 1=1\n"
         "pattern=12:\n"
         "block 3\n"
         "pattern=12: 1=5 2=6\n"
         "block 5\n"
         "pattern=12:\n"
         "pattern=12:\n");
    // Leftovers of an earlier job: src_header must bring storage and counter back to 0 and the
    // phase to 'W', so all three start out different.
    job().macros[3].storage = 7;
    job().storageCounter = 9;
    job().macroPhase = 'V';
    src_header();
    EXPECT_EQ(job().blockLines[0], 2);
    EXPECT_EQ(job().blockOffset[0], 256);
    EXPECT_EQ(job().blockLines[3], 1);
    EXPECT_EQ(job().blockOffset[3], 256 + 10 + 4);
    EXPECT_EQ(job().blockLines[5], 2);
    EXPECT_EQ(job().blockOffset[5], 256 + 10 + 4 + 16);
    // A block the source lacks has offset 0, which cannot be a real start because the head fills
    // the first 256 bytes.
    EXPECT_EQ(job().blockOffset[4], 0);
    EXPECT_EQ(job().macros[3].storage, 0);
    EXPECT_EQ(job().storageCounter, 0);
    EXPECT_EQ(job().macroPhase, 'W');
}

TEST_F(SourceTest, BlockTableErrors) {
    const std::string good = fixtures::sourceBytes("pattern=12: 1=1\npattern=12:\n");
    std::string zeroLength = good;
    // Byte 256 is the length byte of the first line. A line without items already has 4 bytes,
    // hence both 0 and 3 are refused.
    zeroLength[256] = 0;
    std::string lengthThree = good;
    lengthThree[256] = 3;
    // The head counts three main lines; the file holds two.
    std::string beyond = good;
    beyond[2] = 3;
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;
    };
    // The rows follow the order of reading: the number of used macros, the line counts, then the
    // lines themselves. One byte is too little for the first; 100 bytes hold the number but not
    // all the counts.
    const Case cases[] = {
        {"101 used macros", fixtures::sourceBytes("blocks 101\npattern=12:\n"),
         ".SRC file data error ( number of used macros )\n"},
        {"negative used macros", fixtures::sourceBytes("blocks -1\npattern=12:\n"),
         ".SRC file data error ( number of used macros )\n"},
        {"no count at all", good.substr(0, 1), ".SRC file data error ( number of used macros )\n"},
        {"line counts cut short", good.substr(0, 100), ".SRC file read error ... header data 1\n"},
        {"a block count beyond the file", beyond, ".SRC file read error ... src_header 2\n"},
        {"length byte 0", zeroLength, ".SRC file read error ... number of bytes (src_read)\n"},
        {"length byte 3", lengthThree, ".SRC file read error ... number of bytes (src_read)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openBytes(c.bytes);
        EXPECT_EQ(failure([] { src_header(); }), std::string("P01\n") + c.text);
    }
}

// A build that names its files otherwise (the laser build's .LRC) names its source so in every
// read error: the block table's, a line's and a macro's seek.
TEST_F(SourceTest, ReadErrorsNameTheBuildsSourceExtension) {
    GenVariant laser = comboGenVariant();
    laser.sourceExtension = ".LRC";
    laser.partFileExtension = ".LMT";
    laser.ncExtension = ".LCD";
    // The job keeps a pointer to this local, not a copy, so it has to point back to the shared
    // variant before the test returns.
    job().variant = &laser;
    // The file on disk is still called P01.SRC, so .LRC in the text can only come from the
    // variant.
    openBytes(fixtures::sourceBytes("blocks 101\npattern=12:\n"));
    EXPECT_EQ(failure([] { src_header(); }),
              "P01\n.LRC file data error ( number of used macros )\n");
    std::string cut = fixtures::sourceBytes("pattern=12: 1=1 2=2\n");
    // The line's length byte says 4 + 2 x 6 = 16, but only 13 of those bytes are left.
    cut.resize(cut.size() - 3);
    openBytes(cut);
    // src_read takes the line at the current file position, so the head is stepped over by hand
    // where src_header has not run.
    ASSERT_EQ(std::fseek(job().src, 256, SEEK_SET), 0);
    EXPECT_EQ(failure([] { src_read(); }), "P01\n.LRC file read error ... one source line\n");
    // A negative offset from the start of a file makes the seek fail. The caller passes only the
    // end of the message; job name and extension are put before it.
    job().blockOffset[5] = -1;
    EXPECT_EQ(failure([] { macro_seek_block(5, " file seek error ... macro_ctl 1\n"); }),
              "P01\n.LRC file seek error ... macro_ctl 1\n");
    job().variant = &comboGenVariant();
}

TEST_F(SourceTest, ReadingLines) {
    struct Case {
        const char* what;
        std::string line; // readable form of one line
        int length;
        int items;
        const char* error;
    };
    // The item counts agree with (length - 4) / 6, a remainder being passed over: 10 and 11 bytes
    // both give 1. Sixteen items reach 4 + 96 = 100, the longest line accepted, and one byte more
    // is refused.
    const Case cases[] = {
        {"no items", "pattern=12:", 4, 0, ""},
        {"one item", "pattern=12: 1=1", 10, 1, ""},
        {"one item and a byte", "pattern=12: 1=1 rest=00", 11, 1, ""},
        {"the longest line",
         "pattern=12: 1=1 2=2 3=3 4=4 5=5 6=6 8=8 9=9 10=10 11=11 12=12 14=14 15=15 16=16 17=17 "
         "18=18",
         100, 16, ""},
        {"a line of 101 bytes",
         "pattern=12: 1=1 2=2 3=3 4=4 5=5 6=6 8=8 9=9 10=10 11=11 12=12 14=14 15=15 16=16 17=17 "
         "18=18 rest=00",
         101, 0, ".SRC file read error ... number of items exceeds max (src_read)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.line + "\n");
        ASSERT_EQ(std::fseek(job().src, 256, SEEK_SET), 0);
        const std::string error = failure([] { src_read(); });
        // Rows with an error stop after the text; the length and item count entered for the
        // 101-byte row are not compared.
        if (*c.error) {
            EXPECT_EQ(error, std::string("P01\n") + c.error);
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(job().line[0], c.length);
        EXPECT_EQ(job().itemCount, c.items);
        EXPECT_EQ(current_pattern(), 12);
    }
    // A line cut short; a file at its end.
    std::string bytes = fixtures::sourceBytes("pattern=12: 1=1\n");
    openBytes(bytes.substr(0, bytes.size() - 2));
    std::fseek(job().src, 256, SEEK_SET);
    EXPECT_EQ(failure([] { src_read(); }), "P01\n.SRC file read error ... one source line\n");
    EXPECT_EQ(failure([] { src_read(); }),
              "P01\n.SRC file read error ... number of bytes (src_read)\n");
}

TEST_F(SourceTest, ItemsAreFoundCodeByCode) {
    struct Case {
        const char* what;
        const char* line;
        int code;
        bool found;
        std::int32_t value;
    };
    // Text item 38 takes 42 bytes where ordinary items take 6, so a search in steps of 6 would
    // look for item 37 inside the panel name. For item 29 the values 0 and 100 count as not found
    // although the item is present.
    const Case cases[] = {
        {"item 37 behind the text item 38", "pattern=2: 38=\"LEFT PANEL\" 37=105", 37, true, 105},
        {"the first of two", "pattern=2: 1=5 1=6", 1, true, 5},
        {"missing", "pattern=2: 1=5", 2, false, 0},
        {"macro number 5", "pattern=23: 29=5", 29, true, 5},
        {"macro number 0", "pattern=23: 29=0", 29, false, 0},
        {"macro number 100", "pattern=23: 29=100", 29, false, 0},
        {"negative values", "pattern=2: 103=-7", 103, true, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLine(c.line);
        // Both results start as the opposite of a miss, so the rows without a hit show that
        // src_get_item itself writes 0 and false.
        std::int32_t value = 99;
        bool found = true;
        src_get_item(c.code, value, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(SourceTest, EveryRowOfTheTables) {
    // Table A: punching rows, 170, 192, 200-203 and the laser rows of the combination machine.
    const int a[] = {2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  13,  15,  16,  18,  19,
                     23,  27,  28,  29,  30,  31,  33,  34,  38,  80,  81,  82,  83,  85,  86,
                     90,  91,  92,  170, 192, 200, 201, 202, 203, 300, 301, 302, 303, 304, 305,
                     312, 313, 314, 315, 316, 318, 321, 330, 331, 332, 333, 334};
    // Against table A this one lacks 170, 192 and 200-203 and gains 306-309, 335 and 338, six each
    // way, so both lists have 57 patterns.
    const int b[] = {2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  13,  15,  16,  18,  19,
                     23,  27,  28,  29,  30,  31,  33,  34,  38,  80,  81,  82,  83,  85,  86,
                     90,  91,  92,  300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 312, 313,
                     314, 315, 316, 318, 321, 330, 331, 332, 333, 334, 335, 338};
    // The lookups below show that the listed patterns have a row; the equal totals show that a
    // table has none beyond the list. A pattern added to a table therefore needs an entry here
    // too.
    EXPECT_EQ(kComboTableA.sharedCount + kComboTableA.ownCount, static_cast<int>(std::size(a)));
    EXPECT_EQ(kComboTableB.sharedCount + kComboTableB.ownCount, static_cast<int>(std::size(b)));
    for (int p : a)
        EXPECT_NE(find_row(kComboTableA, p), nullptr) << p;
    for (int p : b)
        EXPECT_NE(find_row(kComboTableB, p), nullptr) << p;
    // Pattern 48 has a row in neither table, yet pat_dispatch acts on it as the head selection, so
    // a missing row does not mean that a pattern has no effect.
    for (int p : {12, 14, 17, 32, 48, 306, 335, 338})
        EXPECT_EQ(find_row(kComboTableA, p), nullptr) << p;
    for (int p : {170, 192, 200, 201, 202, 203, 48})
        EXPECT_EQ(find_row(kComboTableB, p), nullptr) << p;
    // Rows that share a handler, and those that differ between the tables.
    EXPECT_EQ(find_row(kComboTableA, 303)->handler, find_row(kComboTableA, 305)->handler);
    EXPECT_EQ(find_row(kComboTableA, 2)->handler, find_row(kComboTableB, 2)->handler);
    EXPECT_NE(find_row(kComboTableA, 301)->handler, find_row(kComboTableB, 301)->handler);
    EXPECT_NE(find_row(kComboTableA, 334)->handler, find_row(kComboTableB, 334)->handler);
}

TEST_F(SourceTest, DispatchByTheTableOfTheSelectedHead) {
    struct Case {
        const char* what;
        bool laserTable;
        const char* line;
        const char* error; // empty: the line is ignored
    };
    // Pattern 306 has a row only in table B and 200 only in table A, so each is passed over
    // without an error while the other head's table is in force.
    const Case cases[] = {
        {"a pattern without a row", false, "pattern=12:", ""},
        {"pattern 306 on the punch head", false, "pattern=306:", ""},
        {"pattern 306 on the laser head", true, "pattern=306:", ""},
        {"pattern 200 on the laser head", true, "pattern=200:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job().laserTable = c.laserTable;
        setLine(c.line);
        EXPECT_EQ(failure([] { pat_dispatch(); }), c.error);
        if (!*c.error) {
            // The pattern is remembered even when no row was found for it.
            EXPECT_EQ(job().previousPattern, current_pattern());
        }
    }
    // Only the laser table's shape wrote a block.
    EXPECT_EQ(joined(blocks()), "G114");
}

TEST_F(SourceTest, PendingM110BeforeAnotherPattern) {
    // The tool stays pending while the next pattern names it again in item 37. Pattern 12 does
    // not, so M110 is written and mTool goes back to 0; the second dispatch of that line then adds
    // nothing.
    job().mTool = 805;
    setLine("pattern=2: 1=1000 2=1000 37=805");
    pat_dispatch();
    EXPECT_EQ(job().mTool, 805);
    setLine("pattern=12:");
    pat_dispatch();
    pat_dispatch();
    EXPECT_EQ(job().mTool, 0);
    EXPECT_EQ(joined(blocks()), "X1.Y1.|M110");
}

TEST_F(SourceTest, HeadSelectionCallsTheHeadChangeStationOnce) {
    struct Case {
        const char* what;
        int station;
        bool fvoxa;
        bool laserTable;
        const char* line;
        const char* expected;
    };
    // Item 62=1 writes the tool call and M100 only while the laser table is off, and 62=0 writes
    // M101 without a tool call. Station 0 stands for none and leaves M100 alone; F-VOXA puts G70
    // before the T word in the same block.
    const Case cases[] = {
        {"station 5", 5, false, false, "pattern=48: 62=1", "T5|M100"},
        {"F-VOXA", 5, true, false, "pattern=48: 62=1", "G70T5|M100"},
        {"no station configured", 0, false, false, "pattern=48: 62=1", "M100"},
        {"switch back to punching", 5, false, false, "pattern=48: 62=0", "M101"},
        {"laser table already on", 5, false, true, "pattern=48: 62=1", ""},
        {"no item 62", 5, false, false, "pattern=48:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before the inputs, or a row would start with the head and station that
        // the row before left behind.
        gen_reset(comboGenVariant());
        clearText();
        job().tools[0] = fixtures::tool(5, 'B', "RO", 5.0);
        job().headChangeStation = c.station;
        job().fvoxa = c.fvoxa;
        job().laserTable = c.laserTable;
        setLine(c.line);
        pat_dispatch();
        EXPECT_EQ(joined(blocks()), c.expected);
    }
    // A second head selection with the station already current writes no tool call.
    gen_reset(comboGenVariant());
    clearText();
    job().tools[0] = fixtures::tool(5, 'B', "RO", 5.0);
    job().headChangeStation = 5;
    job().curStation = 5;
    setLine("pattern=48: 62=1");
    pat_dispatch();
    EXPECT_EQ(joined(blocks()), "M100");
}

TEST_F(SourceTest, ConversionLoopBlocks) {
    struct Case {
        const char* what;
        bool kalder;
        bool unloaderMode2;
        bool qvt;
        bool multiplePart;
        std::string source;
        const char* expected;
    };
    // M360 takes both unloader mode 2 and the NSTPTRN.QVT file, as the two rows that differ in the
    // file show. In the Kalder rows A1.6 is the thickness. The comment opened on the res=1 line
    // gets a slash; (VM105), written at the next line because that no longer names the block tool,
    // has none.
    const Case cases[] = {
        {"empty main block", false, false, false, false, "block 3\npattern=12:\n", ""},
        {"M360 first in unloader mode 2", false, true, true, false, "pattern=12:\n", "M360"},
        {"no NSTPTRN.QVT, no M360", false, true, false, false, "pattern=12:\n", ""},
        {"Kalder start before the first statement", true, false, false, false,
         "pattern=12:\npattern=14:\n", "G06A1.6B0|M13"},
        {"a pattern 90 line of a macro does not keep it away", true, false, false, false,
         "pattern=12:\nblock 1\npattern=90:\n", "G06A1.6B0|M13"},
        {"multiple-part layout closed", false, false, false, true, "pattern=12:\npattern=14:\n",
         "G98X0Y0"},
        {"block-tool comments on a skip line", false, false, false, false,
         "pattern=12 res=1: 104=3005\npattern=12:\n", "/(UM105)|(VM105)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        job().jobBase = "P01";
        job().tools[0] = fixtures::tool(105, 'B', "RO", 5.0);
        job().kalder = c.kalder;
        job().metric = true;
        job().thickness = 1.6f;
        job().material = "SPCC";
        job().unloaderMode2 = c.unloaderMode2;
        job().multiplePart = c.multiplePart;
        job().dataFolder = inst.folder("FMS_DATA");
        // The installation lasts for the whole loop, so the file of an earlier row has to go. Its
        // presence is what counts; it is written empty.
        std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + "NSTPTRN.QVT"));
        if (c.qvt)
            inst.writeFile(inst.folder("FMS_DATA") + "NSTPTRN.QVT", "");
        open(c.source);
        // src_header goes first, since it builds the block table and, for Kalder, looks through
        // the main block for pattern 90.
        src_header();
        conversion();
        EXPECT_EQ(joined(blocks()), c.expected);
        EXPECT_FALSE(job().multiplePart);
    }
    // The Kalder pre-scan of the main block sets the pattern-90 flag.
    gen_reset(comboGenVariant());
    job().jobBase = "P01";
    job().kalder = true;
    open("pattern=12:\npattern=90:\n");
    src_header();
    // conversion is not called here: the flag must already stand when src_header returns.
    EXPECT_TRUE(job().pattern90);
}

} // namespace
