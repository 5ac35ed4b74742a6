// Macros: the statements of patterns 7, 10, 23 and 38 in each macro phase, the storage numbers
// and their wraps, the slot hand-over, and whole macros written at their first call through the
// working file: stored, erased when the memory overflows, cut into storages, written inline.
#include "ncgen/core/handlers.h"
#include "ncgen/core/macros.h"
#include "ncgen/core/tests/handlerfixture.h"
#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

namespace {

using gentest::joined;
using gentest::Sequence;

using MacroTest = gentest::SourceTest;

std::function<void(GenJob&)> phase(char letter, std::function<void(GenJob&)> more = {}) {
    return [letter, more](GenJob& j) {
        j.macroPhase = letter;
        if (more)
            more(j);
    };
}

TEST_F(MacroTest, CallStatementsInEachPhase) {
    const char* call5 = "pattern=7: 23=100000 24=50000 29=5";
    check({
        {"a call outside macro writing: the storage number on a Corvel machine",
         [](GenJob& j) {
             j.corvel = true;
             j.macros[5].storage = 12;
         },
         call5, "G93X100.Y50.|W12|G93X0Y0"},
        {"the macro number on another machine of family 6",
         [](GenJob& j) { j.macros[5].storage = 12; }, call5, "G93X100.Y50.|W5|G93X0Y0"},
        {"family 200: the storage number, whole numbers",
         [](GenJob& j) {
             j.family = 200;
             j.macros[5].storage = 12;
         },
         call5, "G93X10000Y5000|W12|G93X0Y0"},
        // The end of a storage is followed by its call only where the controller stored the
        // macro without running it (the storage mode of the machine/tool file's head byte 122):
        // elsewhere the call would cut the macro a second time.
        {"storage mode 2 stores only: the call follows",
         phase('V', [](GenJob& j) { j.head.multi_part_kind = '2'; }), call5, "V5|W5"},
        {"storage mode 3 likewise", phase('V', [](GenJob& j) { j.head.multi_part_kind = '3'; }),
         call5, "V5|W5"},
        {"storage mode 4 once a G98 was written",
         phase('V',
               [](GenJob& j) {
                   j.head.multi_part_kind = '4';
                   j.g98Written = true;
               }),
         call5, "V5|W5"},
        {"storage mode 4 before any G98 runs what it stores",
         phase('V', [](GenJob& j) { j.head.multi_part_kind = '4'; }), call5, "V5"},
        {"storage mode 0 on family 200 runs what it stores",
         phase('V',
               [](GenJob& j) {
                   j.family = 200;
                   j.macros[5].storage = 12;
               }),
         call5, "V12"},
        {"storage mode 1 with storage 65 of family 6 likewise",
         phase('V', [](GenJob& j) { j.head.multi_part_kind = '1'; }),
         "pattern=7: 23=100000 24=50000 29=65", "V65"},
        {"storage mode 0 inside a layout likewise",
         phase('V', [](GenJob& j) { j.multiplePart = true; }), call5, "V5"},
        {"start of storing", phase('U'), call5, "G93X100.Y50.|U5"},
        {"a further storage of a cut macro has no offset", phase('S'), call5, "U5"},
        {"the end of one storage of a cut macro", phase('T'), call5, "V5"},
        {"the end of one storage of a cut macro that was only stored",
         phase('T', [](GenJob& j) { j.head.multi_part_kind = '2'; }), call5, "V5|W5"},
        {"plain text: the offset only", phase('P'), call5, "G93X100.Y50."},
        {"end of plain text: the offset back to zero", phase('Q'), call5, "G93X0Y0"},
        {"position bookkeeping only", phase('R'), call5, ""},
        {"an open layout origin is closed before the offset",
         [](GenJob& j) {
             j.multipleX = 5000;
             j.multiplePart = true;
         },
         call5, "G98X0Y0|G93X100.Y50.|W5|G93X0Y0"},
        {"the auto-index state goes off at the end of storing",
         phase('V',
               [](GenJob& j) {
                   j.autoIndex = 1;
                   j.mcodeFamily = 2;
               }),
         call5, "M85|V5"},
        {"no macro number, nothing", {}, "pattern=7: 23=100000 24=50000 29=100", ""},
    });
    EXPECT_EQ(job().curStation, 0);
}

TEST_F(MacroTest, CallsInARowKeepTheirOffset) {
    open("pattern=7: 23=100000 24=50000 29=5\npattern=7: 23=300000 24=50000 29=5\n"
         "pattern=12:\n");
    src_header();
    std::fseek(job().src, job().blockOffset[0], SEEK_SET);
    job().macros[5].storage = 1;
    job().macros[5].size = -40;
    for (int i = 0; i < 3; ++i) {
        src_read();
        pat_dispatch();
    }
    EXPECT_EQ(joined(blocks()), "G93X100.Y50.|W5|G93X300.Y50.|W5|G93X0Y0");
    // A call settles the size of the macro written last: it may be erased from now on.
    EXPECT_EQ(job().macros[5].size, 40);
}

TEST_F(MacroTest, SymmetricCalls) {
    check({
        // The controller's mirrored call leaves the origin at the call point: each quadrant is
        // mirrored about it (after a "G93X0Y0" the second would be mirrored about the zero point).
        {"quadrants 1 and 4",
         {},
         "pattern=38: 23=100000 24=50000 29=5 40=1 43=1",
         "G93X100.Y50.|G73Q1W5|G73Q4W5|G93X0Y0"},
        // A converted mirrored call carries all four quadrant items, 0 for the ones not asked.
        {"only the quadrants that are not 0",
         {},
         "pattern=38: 23=100000 24=50000 29=5 40=0 41=1 42=0 43=0",
         "G93X100.Y50.|G73Q2W5|G93X0Y0"},
        {"an open layout ends before the call point is set",
         [](GenJob& j) {
             j.multiplePart = true;
             j.multipleX = 20000;
         },
         "pattern=38: 23=100000 24=50000 29=5 41=1", "G98X0Y0|G93X100.Y50.|G73Q2W5|G93X0Y0"},
        {"the end of storing calls the quadrants", phase('V'),
         "pattern=38: 23=100000 24=50000 29=5 41=1", "V5|G93X100.Y50.|G73Q2W5|G93X0Y0"},
        {"a cut's next storage is an ordinary start", phase('S'),
         "pattern=38: 23=100000 24=50000 29=5 41=1", "U5"},
        {"no quadrant: the offset alone",
         {},
         "pattern=38: 23=100000 24=50000 29=5",
         "G93X100.Y50."},
        {"plain text writes nothing", phase('Q'), "pattern=38: 23=0 24=0 29=5 40=1", ""},
    });
    // 'T' becomes 'V' for good.
    fresh();
    job().macroPhase = 'T';
    setLine("pattern=38: 23=0 24=0 29=5 40=1");
    pat_dispatch();
    EXPECT_EQ(job().macroPhase, 'V');
}

TEST_F(MacroTest, SymmetricCallsPositionAtTheMirroredEntryPoint) {
    struct Case {
        int quadrant;
        float x, y; // the position after the call
    };
    const Case cases[] = {
        {40, 130.0f, 70.0f}, {41, 70.0f, 70.0f}, {42, 130.0f, 30.0f}, {43, 70.0f, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quadrant);
        fresh();
        job().macros[5].storage = 5;
        job().macros[5].endX = 30.0f;
        job().macros[5].endY = 20.0f;
        job().macroPhase = 'R';
        setLine("pattern=38: 23=100000 24=50000 29=5 " + std::to_string(c.quadrant) + "=1");
        pat_dispatch();
        EXPECT_EQ(job().curX, c.x);
        EXPECT_EQ(job().curY, c.y);
        EXPECT_EQ(text(), "");
    }
}

TEST_F(MacroTest, MultiplePartLayouts) {
    const char* layoutH = "pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=1 "
                          "29=5 34=72";
    // A controller of storage mode 3: it stores without running and walks every part.
    const auto mode3 = [](GenJob& j) { j.head.multi_part_kind = '3'; };
    check({
        {"a new layout, then its call by rows", mode3, layoutH, "G98X100.Y50.I30.J20.P2K1|G75W5Q1"},
        {"the same layout again writes no second G98",
         mode3,
         {layoutH, layoutH},
         "G98X100.Y50.I30.J20.P2K1|G75W5Q1|G75W5Q1"},
        {"corner 0: no call, the layout flag goes off", mode3,
         "pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=0 29=5 34=72",
         "G98X100.Y50.I30.J20.P2K1"},
        {"corner 5: the call with its error", mode3,
         "pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=5 29=5 34=72",
         "G98X100.Y50.I30.J20.P2K1|G75W5Q5 (ERR: Q# must be 1,2,3,4 only)"},
        {"a single column: corner 2 is corner 1", mode3,
         "pattern=23: 17=1 18=3 21=0 22=20000 23=100000 24=50000 25=2 29=5 34=86",
         "G98X100.Y50.I0J20.P0K2|G76W5Q1"},
        {"a single column: corner 4 is corner 3", mode3,
         "pattern=23: 17=1 18=3 21=0 22=20000 23=100000 24=50000 25=4 29=5 34=86",
         "G98X100.Y50.I0J20.P0K2|G76W5Q3"},
        {"a single row: corner 3 is corner 1", mode3,
         "pattern=23: 17=3 18=1 21=30000 22=0 23=100000 24=50000 25=3 29=5 34=72",
         "G98X100.Y50.I30.J0P2K0|G75W5Q1"},
        {"a single part is called with W",
         {},
         "pattern=23: 17=1 18=1 23=100000 24=50000 25=1 29=5 34=72",
         "G98X100.Y50.I0J0P0K0|W5"},
        {"the end of storing: M500, V, then the call", phase('V', mode3), layoutH,
         "M500|V5|G75W5Q1"},
        {"start of storing", phase('U', mode3), layoutH, "G98X100.Y50.I30.J20.P2K1|U5"},
        {"plain text from the far corner: the first part's offset", phase('P'),
         "pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=4 29=5 34=72",
         "G93X160.Y70."},
    });
    // Corner 0 clears the layout flag; a layout sets it.
    fresh();
    job().head.multi_part_kind = '3';
    setLine("pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=1 29=5 34=72");
    pat_dispatch();
    EXPECT_TRUE(job().multiplePart);
    setLine("pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=0 29=5 34=72");
    pat_dispatch();
    EXPECT_FALSE(job().multiplePart);
}

// Storage mode 4 stores without running once the program has a G98 block, the one a layout
// writes as the one that clears a layout's origin: the end of a storage is then followed by its
// call.
TEST_F(MacroTest, AG98BlockMakesStorageMode4StoreOnly) {
    const char* call5 = "pattern=7: 23=100000 24=50000 29=5";
    struct Case {
        const char* what;
        std::function<void(GenJob&)> setup;
        const char* line;
        const char* written;
    };
    const Case cases[] = {
        {"a layout's G98",
         {},
         "pattern=23: 17=1 18=1 23=100000 24=50000 25=1 29=5 34=72",
         "G98X100.Y50.I0J0P0K0|W5"},
        {"the G98 that clears a layout's origin", [](GenJob& j) { j.multipleX = 5000; }, call5,
         "G98X0Y0|G93X100.Y50.|W5|G93X0Y0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        job().head.multi_part_kind = '4';
        if (c.setup)
            c.setup(job());
        EXPECT_EQ(run({c.line}), c.written);
        EXPECT_TRUE(job().g98Written);
        clearText();
        job().macroPhase = 'V';
        EXPECT_EQ(run({call5}), "V5|W5");
    }
}

// The layout's call by the storage mode of the machine/tool file, as the controller walks it: a
// single part stored by its layout is called at once only where storing did not run it; mode 2
// walks a layout without its start part, which a "W" cuts first.
TEST_F(MacroTest, LayoutCallByStorageMode) {
    const char* single = "pattern=23: 17=1 18=1 23=100000 24=50000 25=1 29=5 34=72";
    const char* layout = "pattern=23: 17=3 18=2 21=30000 22=20000 23=100000 24=50000 25=1 "
                         "29=5 34=72";
    const auto mode = [](char m) { return [m](GenJob& j) { j.head.multi_part_kind = m; }; };
    check({
        {"a single part stored on mode 0 was cut as it was stored", phase('V', mode('0')), single,
         "M500|V5"},
        {"on mode 6 likewise", phase('V', mode('6')), single, "M500|V5"},
        {"a single part stored on mode 3 is called", phase('V', mode('3')), single, "M500|V5|W5"},
        {"a later call of a single part on mode 0", mode('0'), single, "G98X100.Y50.I0J0P0K0|W5"},
        {"the end of a storage on mode 2: the start part, then the others", phase('V', mode('2')),
         layout, "M500|V5|W5|G75W5Q1"},
        {"a later call on mode 2", mode('2'), layout, "G98X100.Y50.I30.J20.P2K1|W5|G75W5Q1"},
        {"a later call on mode 6 walks every part", mode('6'), layout,
         "G98X100.Y50.I30.J20.P2K1|G75W5Q1"},
        {"two by two on mode 4", mode('4'),
         "pattern=23: 17=2 18=2 21=30000 22=20000 23=100000 24=50000 25=1 29=5 34=72",
         "G98X100.Y50.I30.J20.P1K1|G75W5Q1"},
    });
}

// A layout or symmetric call that the controller would not cut once at each of its places ends
// the run naming the line, the macro and the storage mode; no NC text is written another way.
TEST_F(MacroTest, CallsTheControllerCannotCutOnceAreRefused) {
    job().machine.macro_capacity = 8000;
    const std::string layout = "pattern=23: 17=3 18=2 21=100000 22=80000 23=100000 24=50000 "
                               "25=1 29=3 34=72\n";
    const std::string stored = "pattern=7: 23=0 24=0 29=3\n";
    const std::string macro3 = "block 3\npattern=2: 1=10000 2=10000 37=1\n";
    struct Case {
        const char* what;
        char mode;
        std::string source;
        const char* message; // empty: converted
    };
    const Case cases[] = {
        {"a layout storing its macro on mode 6", '6', layout + macro3,
         "line 1: macro 3 cannot be cut once at each of the 3 x 2 parts of its layout on a "
         "controller of storage mode 6 (storing the macro cuts the first part, and the layout "
         "call cuts it again)\n"},
        {"the layout of a macro stored before on mode 6", '6', stored + layout + macro3, ""},
        {"a layout on mode 0", '0', stored + layout + macro3,
         "line 2: macro 3 cannot be cut once at each of the 3 x 2 parts of its layout on a "
         "controller of storage mode 0 (it takes no layout call)\n"},
        {"a layout on mode 1", '1', stored + layout + macro3,
         "line 2: macro 3 cannot be cut once at each of the 3 x 2 parts of its layout on a "
         "controller of storage mode 1 (its layout call cuts no part)\n"},
        {"three by two on mode 4", '4', layout + macro3,
         "line 1: macro 3 cannot be cut once at each of the 3 x 2 parts of its layout on a "
         "controller of storage mode 4 (its layout call cuts at most 2 x 2 parts)\n"},
        {"a symmetric call storing its macro on mode 0", '0',
         "pattern=38: 23=100000 24=0 29=3 40=0 41=1 42=0 43=0\n" + macro3,
         "line 1: macro 3 cannot be stored by its symmetric call on a controller of storage mode "
         "0 (storing it cuts it unmirrored)\n"},
        {"on mode 4 before any G98 likewise", '4',
         "pattern=38: 23=100000 24=0 29=3 41=1\n" + macro3,
         "line 1: macro 3 cannot be stored by its symmetric call on a controller of storage mode "
         "4 (storing it cuts it unmirrored)\n"},
        {"a symmetric call of a macro stored before on mode 0", '0',
         stored + "pattern=38: 23=100000 24=0 29=3 41=1\n" + macro3, ""},
        {"a symmetric call storing its macro on mode 3", '3',
         "pattern=38: 23=100000 24=0 29=3 41=1\n" + macro3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        job().machine.macro_capacity = 8000;
        job().head.multi_part_kind = c.mode;
        job().srcPath = "C:\\JOBS\\P01.SRC";
        open(c.source);
        src_header();
        if (*c.message == 0) {
            sink.clear();
            conversion();
            EXPECT_TRUE(sink.texts().empty());
            continue;
        }
        EXPECT_EQ(conversionFailure(), std::string("C:\\JOBS\\P01.SRC\n") + c.message);
    }
}

TEST_F(MacroTest, SubprogramCall) {
    check({
        {"item 32 in four digits", {}, "pattern=10: 32=12", "M96P0012"},
        {"feed first", {}, "pattern=10: 32=7 103=196608", "F3|M96P0007"},
        {"without item 32 nothing", {}, "pattern=10:", ""},
    });
}

TEST_F(MacroTest, StorageNumbersWrap) {
    struct Case {
        int family;
        bool corvel;
        int counter; // the storage number handed out last
        int expected;
    };
    const Case cases[] = {
        {6, false, 98, 99}, {6, false, 99, 1},  {6, true, 88, 89},   {6, true, 89, 1},
        {200, false, 4, 5}, {200, false, 5, 1}, {3000, false, 5, 1}, {200, true, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + (c.corvel ? " Corvel " : " ") +
                     std::to_string(c.counter));
        fresh();
        job().family = c.family;
        job().corvel = c.corvel;
        job().machine.macro_capacity = 8000;
        open("pattern=7: 23=0 24=0 29=4\nblock 4\npattern=2: 1=10000 2=10000 37=1\n");
        src_header();
        job().storageCounter = c.counter;
        conversion();
        EXPECT_EQ(job().storageCounter, c.expected);
        EXPECT_EQ(job().macros[4].storage, c.expected);
    }
}

TEST_F(MacroTest, SlotHandOver) {
    job().storageCounter = 3;
    job().macros[4] = {3, 100, 7, 0};
    job().macros[9] = {2, 50, 3, 0};
    job().totalSize = 150;
    job().totalBlocks = 10;
    subprog_slot_assign(12);
    EXPECT_EQ(job().macros[12].storage, 3);
    EXPECT_EQ(job().macros[4].storage, 0);
    EXPECT_EQ(job().macros[4].size, 0);
    EXPECT_EQ(job().macros[4].blocks, 0);
    EXPECT_EQ(job().macros[9].storage, 2);
    EXPECT_EQ(job().totalSize, 50);
    EXPECT_EQ(job().totalBlocks, 3);
}

// Macro 3: a hit with its tool, then 15 more hits along X (12 + 8 x 6 + 7 x 7 = 109 bytes).
const char* const kMacro3 = "block 3\n"
                            "pattern=2: 1=10000 2=10000 37=1\n"
                            "pattern=2: 1=20000\npattern=2: 1=30000\npattern=2: 1=40000\n"
                            "pattern=2: 1=50000\npattern=2: 1=60000\npattern=2: 1=70000\n"
                            "pattern=2: 1=80000\npattern=2: 1=90000\npattern=2: 1=100000\n"
                            "pattern=2: 1=110000\npattern=2: 1=120000\npattern=2: 1=130000\n"
                            "pattern=2: 1=140000\npattern=2: 1=150000\npattern=2: 1=160000\n";
const char* const kMacro3Text = "X10.Y10.T1|X20.|X30.|X40.|X50.|X60.|X70.|X80.|X90.|X100.|"
                                "X110.|X120.|X130.|X140.|X150.|X160.";

TEST_F(MacroTest, StoredMacroAndItsCalls) {
    job().machine.macro_capacity = 8000;
    const std::string out = convert(std::string("pattern=7: 23=100000 24=50000 29=3\n"
                                                "pattern=7: 23=300000 24=50000 29=3\n") +
                                    kMacro3);
    EXPECT_EQ(out, std::string("G93X100.Y50.|U3|") + kMacro3Text + "|V3|G93X300.Y50.|W3|G93X0Y0");
    // The text's net size and blocks are the macro's share of the memory; the call settled it.
    EXPECT_EQ(job().macros[3].storage, 1);
    EXPECT_EQ(job().macros[3].size, 109);
    EXPECT_EQ(job().totalSize, 109);
    // The position after a call is the call point plus where the text ends.
    EXPECT_EQ(job().curX, 460.0f);
    EXPECT_EQ(job().curY, 60.0f);
    EXPECT_FALSE(winpath::exists(job().mwkPath));
    EXPECT_FALSE(job().macroWriting);
}

TEST_F(MacroTest, OverflowErasesTheFirstStoredMacro) {
    // 600 and 500 stored of 1200; the new macro's 109 bytes do not fit.
    job().machine.macro_capacity = 1200;
    open(std::string("pattern=7: 23=100000 24=50000 29=3\n") + kMacro3);
    src_header();
    job().macros[1] = {1, 600, 10, 0};
    job().macros[2] = {2, 500, 10, 0};
    job().storageCounter = 2;
    job().totalSize = 1100;
    job().totalBlocks = 20;
    conversion();
    EXPECT_EQ(joined(blocks()), std::string("U1|V1|G93X100.Y50.|U3|") + kMacro3Text + "|V3");
    EXPECT_EQ(job().macros[1].storage, 0);
    EXPECT_EQ(job().macros[2].storage, 2);
    EXPECT_EQ(job().macros[3].storage, 3);
    EXPECT_EQ(job().totalSize, 609);
}

TEST_F(MacroTest, MacroTooBigForTheMemoryIsCut) {
    // 80 + 12 + 8 x 6 + 2 x 7 = 154 bytes after X110. pass the limit of 150: the storage ends
    // there and the rest goes into the next storage under the same number. Being cut, it is
    // erased after its first use; the overflow loop never erases the macro written last.
    job().machine.macro_capacity = 150;
    const std::string out = convert(std::string("pattern=7: 23=100000 24=50000 29=3\n") + kMacro3);
    EXPECT_EQ(out, "G93X100.Y50.|U3|X10.Y10.T1|X20.|X30.|X40.|X50.|X60.|X70.|X80.|X90.|X100.|"
                   "X110.|V3|U3|X120.|X130.|X140.|X150.|X160.|V3|U3|V3");
    EXPECT_EQ(job().macros[3].storage, 0);
    EXPECT_EQ(job().totalSize, 0);
}

TEST_F(MacroTest, MacroThatCannotBeStoredIsWrittenInline) {
    // Called while the laser head is selected: the macro is not storable, so where it would be
    // cut it is written as plain text instead, and no memory is taken.
    job().machine.macro_capacity = 150;
    job().laserTable = true;
    const std::string out = convert(std::string("pattern=7: 23=100000 24=50000 29=3\n") + kMacro3);
    EXPECT_EQ(out, std::string("G93X100.Y50.|") + kMacro3Text + "|G93X0Y0");
    EXPECT_EQ(job().macros[3].storage, 0);
    EXPECT_EQ(job().totalSize, 0);
}

TEST_F(MacroTest, PlainTextLayoutRepeatsTheMacroAtEachPart) {
    // Not storable (laser head), 2 x 2 parts from corner 1 by rows: the first part after the
    // start offset, then the row turns.
    job().machine.macro_capacity = 10;
    job().laserTable = true;
    const std::string out =
        convert("pattern=23: 17=2 18=2 21=30000 22=20000 23=100000 24=50000 25=1 29=3 34=72\n"
                "block 3\npattern=2: 1=10000 2=10000 37=1\n");
    EXPECT_EQ(out, "G93X100.Y50.|X10.Y10.T1|G93X130.Y50.|X10.Y10.T1|G93X130.Y70.|X10.Y10.T1|"
                   "G93X100.Y70.|X10.Y10.T1|G93X0Y0");
}

TEST_F(MacroTest, LayoutWithoutCornerWritesNoMacro) {
    job().machine.macro_capacity = 8000;
    const std::string out =
        convert("pattern=23: 17=2 18=2 21=30000 22=20000 23=100000 24=50000 25=0 29=3 34=72\n"
                "block 3\npattern=2: 1=10000 2=10000 37=1\n");
    EXPECT_EQ(out, "G98X100.Y50.I30.J20.P1K1");
    EXPECT_EQ(job().macros[3].storage, 0);
    EXPECT_FALSE(winpath::exists(job().mwkPath));
}

TEST_F(MacroTest, WorkingFileThatCannotBeMadeEndsTheRun) {
    job().machine.macro_capacity = 8000;
    open(std::string("pattern=7: 23=0 24=0 29=3\n") + kMacro3);
    src_header();
    job().mwkPath = "C:\\NO\\SUCH\\FOLDER\\P01.MWK";
    EXPECT_EQ(conversionFailure(),
              "C:\\NO\\SUCH\\FOLDER\\P01.MWK\n file open error ... macro_ctl\n");
}

TEST_F(MacroTest, CallTravelsAroundAClampToTheEntryPoint) {
    // From (100, 20) to the entry point (810, 10) of macro 5 called at (800, 0): the travel
    // passes the clamp at 500 low, with the entry point's tool (travel zone 120), so it goes up
    // over the zone and across (the second G70 keeps its Y); the position afterwards is where
    // the macro's text ends.
    job().clamps[0] = 500000;
    job().curX = 100.0f;
    job().curY = 20.0f;
    job().curStation = 230;
    GenMacro& macro = job().macros[5];
    macro.storage = 5;
    macro.entryX = 10.0f;
    macro.entryY = 10.0f;
    macro.entryStation = 105;
    macro.endX = 40.0f;
    macro.endY = 10.0f;
    setLine("pattern=7: 23=800000 24=0 29=5");
    pat_dispatch();
    EXPECT_EQ(joined(blocks()), "G70X100.Y160.|G70X810.|G93X800.Y0|W5|G93X0Y0");
    EXPECT_EQ(job().curX, 840.0f);
    EXPECT_EQ(job().curY, 10.0f);
    EXPECT_EQ(job().curStation, 0);
}

TEST_F(MacroTest, Family3000CutsAtFiftyBlocks) {
    // 45 hits make 5 + 45 = 50 blocks: the storage ends there although the memory is large. The
    // word is the storage number (1), and a controller that only stores calls each storage as it
    // ends.
    job().family = 3000;
    job().head.multi_part_kind = '2';
    job().machine.macro_capacity = 30000;
    std::string macro = "block 3\npattern=2: 1=10000 2=10000 37=1\n";
    for (int i = 2; i <= 47; ++i)
        macro += "pattern=2: 1=" + std::to_string(10000 * i) + "\n";
    const std::string out = convert("pattern=7: 23=0 24=0 29=3\n" + macro);
    EXPECT_NE(out.find("|X45000|V1|W1|U1|X46000|X47000|V1|W1|U1|V1"), std::string::npos) << out;
    EXPECT_EQ(job().macros[3].storage, 0);
}

} // namespace
