// Tests of the readable source form: bytes -> text -> the same bytes, hand-written texts, broken
// files, refused texts, and nsdump --kind=src.
#include "datalib/tools/sourceform.h"

#include "datalib/nssource.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

std::string build(const std::string& text) {
    std::string bytes, error;
    EXPECT_TRUE(sourceform::parse(text, bytes, error)) << error << "\n" << text;
    return bytes;
}

std::string form(const std::string& bytes) {
    std::string text;
    EXPECT_TRUE(sourceform::format(bytes, text)) << text;
    return text;
}

std::int32_t at32(const std::string& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
std::int16_t at16(const std::string& bytes, std::size_t at) {
    std::int16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

} // namespace

// Canonical texts come back unchanged through the bytes.
TEST(SourceForm, CanonicalTextsRoundTrip) {
    const char* const texts[] = {
        // A main program of hits and its end line.
        "blocks 1\nlines 0=3\nblock 0\n"
        "  [1] pattern=2 len=22 res=0: 1=15000 2=15000 37=105\n"
        "  [2] pattern=2 len=22 res=0: 1=-185000 2=2147483647 37=-2147483648\n"
        "  [3] pattern=28 len=4 res=0:\n"
        "after 0\n",
        // Macro blocks, ZRN and TRM fields, reserved head bytes, bytes after the last line.
        "blocks 3\nlines 0=1 1=2 99=1\n"
        "zrn flag=1 204=0 208=0 h=10000 v=20000\n"
        "trm flag=1 a=1 b=-2 c=3 d=40000\n"
        "reserved 00000000000000000000000000000000ff01\n"
        "block 0\n  [1] pattern=7 len=22 res=0: 23=100 24=200 29=1\n"
        "block 1\n  [1] pattern=2 len=16 res=7: 1=0 2=0\n"
        "  [2] pattern=-3 len=4 res=255:\n"
        "block 99\n  [1] pattern=2 len=10 res=0: 37=1\n"
        "after 17\n",
        // Text items: printable text, escapes, NUL bytes inside, all 40 bytes used.
        "blocks 1\nlines 0=3\nblock 0\n"
        "  [1] pattern=5 len=46 res=0: 38=\"LEFT PANEL\"\n"
        "  [2] pattern=5 len=52 res=0: 1=5 38=\"a\\\"b\\\\c\\x00d\\xff\\x01\"\n"
        "  [3] pattern=5 len=46 res=0: 38=\"0123456789012345678901234567890123456789\"\n"
        "after 0\n",
        // A length that leaves bytes of no whole item, and one that cuts a text item.
        "blocks 1\nlines 0=2\nblock 0\n"
        "  [1] pattern=2 len=13 res=0: 1=1 rest=020000\n"
        "  [2] pattern=2 len=31 res=0: "
        "rest=260041424344454647484950515253545556575859606162636465\n"
        "after 0\n",
        // A head that does not agree with its lines, and an empty file.
        "blocks 5\nlines 3=1\nblock 3\n  [1] pattern=2 len=4 res=0:\nafter 0\n",
        "blocks 0\nlines\nafter 0\n",
    };
    for (const char* text : texts) {
        const std::string bytes = build(text);
        EXPECT_EQ(form(bytes), text);
    }
}

// A hand-written text: the head follows from the lines; the bytes are the file's layout.
TEST(SourceForm, HandWrittenTextGivesTheLayout) {
    const std::string bytes = build("# two hits\n"
                                    "pattern=2: 1=15000 2=-15000 37=105\n"
                                    "pattern=28:\n"
                                    "block 2\n"
                                    "pattern=2 res=9: 38=\"AB\"\n"
                                    "after 3\n");
    ASSERT_EQ(bytes.size(), 256u + 22 + 4 + 46 + 3);
    EXPECT_EQ(at16(bytes, 0), 2);   // two blocks with lines
    EXPECT_EQ(at16(bytes, 2), 2);   // block 0: two lines
    EXPECT_EQ(at16(bytes, 4), 0);   // block 1: none
    EXPECT_EQ(at16(bytes, 6), 1);   // block 2: one
    EXPECT_EQ(bytes[256], 22);      // items 1, 2 and 37 make a 22-byte line
    EXPECT_EQ(bytes[257], 0);       // reserved byte
    EXPECT_EQ(at16(bytes, 258), 2); // pattern
    EXPECT_EQ(at16(bytes, 260), 1); // item 1
    EXPECT_EQ(at32(bytes, 262), 15000);
    EXPECT_EQ(at16(bytes, 266), 2);
    EXPECT_EQ(at32(bytes, 268), -15000);
    EXPECT_EQ(at16(bytes, 272), 37);
    EXPECT_EQ(at32(bytes, 274), 105);
    EXPECT_EQ(bytes[278], 4); // the end line
    EXPECT_EQ(at16(bytes, 280), 28);
    EXPECT_EQ(bytes[282], 46); // block 2: a text item padded with NUL bytes
    EXPECT_EQ(bytes[283], 9);
    EXPECT_EQ(bytes.substr(288, 40), std::string("AB") + std::string(38, '\0'));
    EXPECT_EQ(bytes.substr(328), std::string(3, '\0'));
    // Its form reads back through the shared line reader.
    EXPECT_EQ(form(bytes), "blocks 2\nlines 0=2 2=1\nblock 0\n"
                           "  [1] pattern=2 len=22 res=0: 1=15000 2=-15000 37=105\n"
                           "  [2] pattern=28 len=4 res=0:\n"
                           "block 2\n"
                           "  [1] pattern=2 len=46 res=9: 38=\"AB\"\n"
                           "after 3\n");
}

// Equal forms mean equal bytes up to the last counted line: what follows is only counted.
TEST(SourceForm, BytesAfterTheLastLineOnlyCounted) {
    std::string a = build("pattern=2: 1=1 2=2\n");
    std::string b = a;
    a += "\x01\x02\x03";
    b += "\x09\x08\x07";
    EXPECT_EQ(form(a), form(b));
    EXPECT_NE(form(a), form(a.substr(0, a.size() - 1)));
}

TEST(SourceForm, BrokenFiles) {
    const std::string good = build("pattern=2: 1=1 2=2\npattern=28:\n");
    struct Case {
        const char* what;
        std::string bytes;
        const char* last;
    } cases[] = {
        {"no head", good.substr(0, 255), "broken: 255 bytes, the head has 256\n"},
        {"file ends before the second line", good.substr(0, 256 + 16),
         "broken: the file ends before line 2 of block 0\n"},
        {"line cut short", good.substr(0, 256 + 10),
         "broken: line 1 of block 0 at byte 256 runs past the end of the file\n"},
        {"length below 4", good.substr(0, 256) + std::string("\x03\x00\x02\x00", 4),
         "broken: line 1 of block 0 at byte 256 has the length 3\n"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_FALSE(sourceform::format(c.bytes, text)) << c.what;
        const std::size_t last = text.rfind("broken:");
        ASSERT_NE(last, std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.substr(last), c.last) << c.what;
    }
}

TEST(SourceForm, RefusedTexts) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"pattern=2: 1=1\nblock 0\n", "line 2: blocks come once each, in ascending order"},
        {"block 2\nblock 1\n", "line 2: blocks come once each, in ascending order"},
        {"block 100\n", "line 1: \"block N\" (0-99) expected"},
        {"pattern=2 1=1\n", "line 1: a line needs ':' before its items"},
        {"[1] len=4:\n", "line 1: a line needs pattern=N"},
        {"pattern=2 len=9: 1=1\n", "line 1: len=9 but the items make 10"},
        {"pattern=2: 1=2147483648\n", "line 1: bad value in \"1=2147483648\""},
        {"pattern=2: 40000=1\n", "line 1: bad item code in \"40000=1\""},
        {"pattern=2: 38=\"0123456789012345678901234567890123456789X\"\n",
         "line 1: item 38 takes a quoted text of at most 40 bytes"},
        {"pattern=2: 38=\"open\n", "line 1: a text without its closing quote"},
        {"pattern=2: rest=0100020000000000\n", "line 1: rest= holds a whole item"},
        {"pattern=2: rest=01 1=1\n", "line 1: rest= comes last"},
        {"lines 0=2\npattern=2:\n", "block 0: \"lines\" says 2, the text holds 1"},
        {"zrn flag=1 x=2\n", "line 1: unknown field \"x=2\" of zrn"},
        {"reserved 00\n", "line 1: \"reserved\" takes the 18 bytes 238-255 in hex"},
        {"after 2\npattern=2:\n", "line 2: nothing may follow \"after\""},
        {"lines\npattern=2 what=1:\n", "line 2: unknown \"what=1\" before ':'"},
        {"hello\n", "line 1: unknown row \"hello\""},
    };
    for (const Case& c : cases) {
        std::string bytes, error;
        EXPECT_FALSE(sourceform::parse(c.text, bytes, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// nsdump shows source files in the form, headed by a comment, so its output builds the file again.
TEST(SourceForm, NsDumpPrintsTheForm) {
    testsupport::TempFolder folder;
    const std::string bytes = build("zrn flag=1 h=5 v=6\npattern=2: 1=1 2=2 37=101\n");
    for (const char* name : {"/PART.SRC", "/part.trc", "/x.LRC", "/x.prc", "/x.QVT", "/x.bin"}) {
        const std::string path = folder.path() + name;
        std::ofstream(path, std::ios::binary) << bytes;
        testsupport::RunOptions options;
        options.args = {path};
        if (std::string(name) == "/x.bin")
            options.args = {"--kind=src", path};
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram("nsdump"), options);
        ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "# " + path + ": src, 278 bytes\n" + form(bytes));
        EXPECT_EQ(build(run.out), bytes);
    }
    const std::string broken = folder.path() + "/BROKEN.SRC";
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, 270);
    testsupport::RunOptions options;
    options.args = {broken};
    const testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nsdump"), options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("broken: line 1 of block 0 at byte 256 runs past the end of the file"),
              std::string::npos)
        << run.out;
}
