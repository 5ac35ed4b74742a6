// The execution loop, the tool shapes and the hit expansion. The records are appended by a
// helper after a program of comment lines has set up the machine, the tools and the per-line
// table, so each case shows exactly which record fields matter.
#include "ncshape/tests/loopfixture.h"

#include <sstream>

namespace {

using nctest::groupText;
using nctest::tool;
using Execution = nctest::LoopTest;

// ---- the run's storage ---------------------------------------------------------------------

TEST(RunStorage, ElementsStayInPlaceAndIndexAcrossBlocks) {
    BlockArray<CommandRecord, 256> records;
    // The pointer and the mark -1 identify record 0. They are compared again after 1999 further
    // appends, so a growth that moved the elements would show as a changed address.
    CommandRecord* first = records.append();
    ASSERT_NE(first, nullptr);
    first->x = -1;
    // Blocks of 256, 512, 1024: the last index of each block and the first of the next.
    for (int i = 1; i < 2000; ++i)
        records.append()->x = i;
    EXPECT_EQ(records.size(), 2000);
    EXPECT_EQ(&records.at(0), first);
    // The blocks end after 256, 256 + 512 = 768 and 768 + 1024 = 1792 records, so each pair
    // straddles one boundary and 1999 is the last record. The unary plus hands the macro a copied
    // value instead of binding a reference to the record's field.
    for (int i : {255, 256, 767, 768, 1791, 1792, 1999})
        EXPECT_EQ(+records.at(i).x, i);
    records.clear();
    // Record 0 held -1 before the clear, so reading 0 here shows that append resets the place and
    // does not hand back the old contents.
    EXPECT_EQ(+records.append()->x, 0); // a reused place is value-initialised again
    records.release();
    EXPECT_EQ(records.size(), 0);

    RunArena arena;
    // An odd size first, so that the next request has to be padded up to the strictest alignment;
    // the distance of at least 3 shows that the two pieces do not overlap.
    auto* small = static_cast<char*>(arena.allocate(3));
    auto* aligned = static_cast<char*>(arena.allocate(8));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % alignof(std::max_align_t), 0u);
    EXPECT_GE(aligned - small, 3);
    // Larger than a block: a block of its own, written end to end.
    const std::size_t large = 8u << 20;
    auto* big = static_cast<char*>(arena.allocate(large));
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, large);
    // A small object is taken after the oversized block to show that the arena still serves
    // ordinary requests, and that make gives the object zeroed fields.
    EXPECT_EQ(arena.make<ToolState>()->dim1, 0);
    arena.release();
}

// Blocks of every kind (cut from shared chunks, up to and past the largest cut, mapped alone) are
// apart and keep their contents while others are freed and taken again.
TEST(RunStorage, BlocksOfEverySizeStayApart) {
    // The sizes sit on both sides of 1 MiB (64 bytes below, exact, one byte above) as well as at
    // the extremes. A request for 0 bytes must also give a non-null block.
    const std::size_t sizes[] = {0,       1,       100,     64 * 1024,  1 << 20, (1 << 20) + 1,
                                 2 << 20, 3 << 20, 1 << 20, 500 * 1024, 64,      (1 << 20) - 64};
    // The byte count is kept with the pointer because NcFreeBlock takes the size again, and the
    // fill letter is what a later check expects to find in the block.
    struct Held {
        char* room;
        std::size_t bytes;
        char fill;
    };
    std::vector<Held> held;
    // The letter follows from the number of blocks held, so the twelve blocks of the first pass
    // get 'a' to 'l', each its own. A failed ASSERT leaves this lambda but not the test around it.
    auto take = [&](std::size_t bytes) {
        auto* room = static_cast<char*>(NcAllocateBlock(bytes));
        ASSERT_NE(room, nullptr) << bytes;
        const char fill = static_cast<char>('a' + held.size() % 26);
        std::memset(room, fill, bytes);
        held.push_back({room, bytes, fill});
    };
    // Samples at most seven bytes per block, since the step is a seventh of the size plus one: 100
    // bytes give step 15 and offsets 0 to 90. An empty block is skipped, as the loop condition
    // fails at once.
    auto intact = [&] {
        for (const Held& h : held)
            for (std::size_t i = 0; i < h.bytes; i += h.bytes / 7 + 1)
                ASSERT_EQ(h.room[i], h.fill) << h.bytes << " at " << i;
    };
    for (std::size_t bytes : sizes)
        take(bytes);
    intact();
    // Every other block back, then the same sizes again.
    std::vector<Held> kept;
    // Blocks with an even index go back and those with an odd one stay, so the second pass has to
    // fit new blocks in among live ones.
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (i % 2 == 0)
            NcFreeBlock(held[i].room, held[i].bytes);
        else
            kept.push_back(held[i]);
    }
    // The list must drop the freed blocks before the next check; otherwise intact would read
    // memory already given back and the last loop would free it a second time.
    held = kept;
    for (std::size_t bytes : sizes)
        take(bytes);
    intact();
    for (const Held& h : held)
        NcFreeBlock(h.room, h.bytes);
}

// ---- the loop -----------------------------------------------------------------------------

TEST_F(Execution, AProgramWhoseFirstRecordEndsItFilesNothing) {
    ASSERT_EQ(run("G50\nX10.T101\n(A)\n", "PART.GCD", true), 0);
    ASSERT_EQ(gNc.blocks.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gNc.blocks.at(i).primitives, nullptr);
        EXPECT_EQ(gNc.blocks.at(i).command, nullptr);
    }
}

TEST_F(Execution, ProgramRecordsAreFiledUnderTheirLines) {
    // The last move gives X alone, so Y20. and T101 must carry over from the line before.
    // Positions are in hundredths of a millimetre: X10. becomes 1000, and the tool of diameter 300
    // draws radius 150.
    ASSERT_EQ(run("(ROUND TOOL)\nG92X100.Y100.\nG90X10.Y20.T101\nX30.\nG50\n", "PART.GCD", true),
              0);
    EXPECT_EQ(gNc.blocks.at(0).primitives, nullptr);
    EXPECT_EQ(groups(3), std::vector<std::string>{"ref 1000,2000: C 1000,2000 r150"});
    EXPECT_EQ(groups(4), std::vector<std::string>{"ref 3000,2000: C 3000,2000 r150"});
    const BlockResult& entry = gNc.blocks.at(3);
    ASSERT_NE(entry.command, nullptr);
    EXPECT_EQ(+entry.command->x, 3000);
    ASSERT_NE(entry.toolState, nullptr);
    EXPECT_EQ(entry.toolState->shape, kShapeRO);
    EXPECT_EQ(entry.toolState->dim1, 300);
    EXPECT_EQ(entry.toolState->dim2, 300);
    EXPECT_EQ(gNc.exec.curX, 3000);
    EXPECT_EQ(gNc.exec.curY, 2000);
}

TEST_F(Execution, SkippedRecordsAdvanceTheIndexAndDrawNothing) {
    prepare();
    // The arguments of record are class, x, y, tool and program line, the line counting from 1.
    CommandRecord skipped = record(101, 100, 100, 101, 1);
    skipped.skip = 1;
    execute({skipped, record(101, 200, 200, 101, 2)});
    EXPECT_EQ(gNc.blocks.at(0).primitives, nullptr);
    EXPECT_EQ(hits(2), (std::vector<std::pair<int, int>>{{200, 200}}));
    EXPECT_EQ(gNc.exec.recordIndex, 2); // stopped at the end record
}

TEST_F(Execution, TheLastRecordOfALineThatDrewKeepsTheEntry) {
    prepare();
    execute({record(101, 100, 100, 101, 1), record(101, 200, 200, 101, 1),
             record(102, 0, 0, 101, 1), // a tool change draws nothing
             record(101, 300, 300, 101, 2), record(102, 0, 0, 101, 2)});
    EXPECT_EQ(hits(1), (std::vector<std::pair<int, int>>{{200, 200}}));
    EXPECT_EQ(+gNc.blocks.at(0).command->x, 200);
    EXPECT_EQ(hits(2), (std::vector<std::pair<int, int>>{{300, 300}}));
}

TEST_F(Execution, ClassesWithoutAGeneratorShowMessage74OnceEach) {
    prepare();
    // Both records are to report, which shows that the loop goes on after the first message;
    // neither leaves shapes under its line.
    execute({record(140, 100, 100, 101, 1), record(4, 100, 100, 101, 2)});
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Internal Error - 74", "Internal Error - 74"}));
    for (int line = 1; line <= 2; ++line)
        EXPECT_TRUE(groups(line).empty()) << line;
}

TEST_F(Execution, RecordsWithoutALineOfTheTableFileNothing) {
    prepare(2);
    // With a table of two lines, 0 and 3 lie just outside it at either end. Those records are
    // passed over without stopping the run, so the third one still draws.
    execute({record(101, 100, 100, 101, 0), record(101, 200, 200, 101, 3),
             record(101, 300, 300, 101, 2)});
    EXPECT_TRUE(groups(1).empty());
    EXPECT_EQ(hits(2), (std::vector<std::pair<int, int>>{{300, 300}}));
}

TEST_F(Execution, LaserClassesFileTheirCutWithoutAPunchTool) {
    prepare();
    execute({record(1, 100, 100, -2, 1), record(2, 100, 100, -2, 2)});
    // A laser line from (100, 100) to the end (0, 0) about its midpoint.
    EXPECT_EQ(groups(1), std::vector<std::string>{"ref 50,50: type4"});
    // The entry still gets a tool state, with shape -1 as the sign that no punch shape applies,
    // and the tool number -2 raises no message.
    EXPECT_EQ(gNc.blocks.at(0).toolState->shape, -1);
    EXPECT_EQ(gNc.blocks.at(1).toolState->shape, -1);
    EXPECT_TRUE(sink.texts().empty());
}

// ---- the tool lookup --------------------------------------------------------------------------

TEST_F(Execution, ToolLookupFillsTheStateFromTheToolTable) {
    // The table holds sizes in thousandths of a millimetre and angles in thousandths of a degree.
    // Set-up divides both by ten, so 40000 becomes 4000 and 45000 becomes 4500.
    tools.push_back(tool(512, 'D', "rc", 40000, 20000, 45000, 'A'));
    tools.back().size3 = 5000;
    tools.back().size4 = 700;
    prepare();
    CommandRecord r = record(101, 0, 0, 512, 1);
    r.index = 1;
    r.cAngle = 1500;
    ToolState t;
    EXPECT_EQ(LookupBlockTool(r, t), 0);
    EXPECT_EQ(t.shape, kShapeRC); // the code compared without case
    EXPECT_EQ(t.station, 3);
    EXPECT_EQ(t.dim1, 4000); // metric: hundredths of a millimetre
    EXPECT_EQ(t.dim2, 2000);
    EXPECT_EQ(t.dim3, 500);
    EXPECT_EQ(t.dim4, 70);
    EXPECT_EQ(t.angle, 4500 + 1500); // the C angle of an auto-index record is added
    EXPECT_EQ(t.sizeClass, 1);       // station hundreds 5 or 6
    // The same record without its index flag: the C angle of 1500 is still set but must now be
    // ignored. The state is emptied first so that no value of the previous lookup can pass the
    // check.
    r.index = 0;
    t = ToolState{};
    LookupBlockTool(r, t);
    EXPECT_EQ(t.angle, 4500);

    // Size classes: hundreds minus 1, a negative one becomes 1.
    struct Case {
        int tool, sizeClass;
    } cases[] = {{101, 0}, {12, 1}, {305, 2}};
    // Tool 101 gives 1 - 1 = 0 and 305 gives 3 - 1 = 2; tool 12 has no hundreds, so its -1 turns
    // into 1.
    for (const Case& c : cases) {
        r = record(101, 0, 0, c.tool, 1);
        t = ToolState{};
        LookupBlockTool(r, t);
        EXPECT_EQ(t.sizeClass, c.sizeClass) << c.tool;
    }
}

TEST_F(Execution, UnknownToolsAndShapeCodesDrawTheBlankMark) {
    tools.push_back(tool(220, 'B', "ZZ", 1000));
    prepare();
    // Two ways to the same blank mark: tool 777 is missing from the table and stays silent, while
    // tool 220 is found but has a code no shape answers to, which costs one message.
    execute({record(101, 1000, 1000, 777, 1), record(101, 2000, 2000, 220, 2)});
    const std::string cross = "ref 1000,1000: L 500,500-1500,1500 L 500,1500-1500,500";
    EXPECT_EQ(groups(1), std::vector<std::string>{cross});
    EXPECT_EQ(gNc.blocks.at(0).toolState->sizeClass, 1);
    // After message 86 the shape index is the blank shape's, never 86.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error - 86"});
    EXPECT_EQ(gNc.blocks.at(1).toolState->shape, kShapeBlank);
    EXPECT_EQ(groups(2).size(), 1u);
    CommandRecord r = record(70, 0, 0, 777, 1);
    ToolState t;
    EXPECT_EQ(LookupBlockTool(r, t), 0); // a mark with an unknown tool is no failure
    EXPECT_EQ(FindShapeCode("cP"), kShapeCP);
    EXPECT_EQ(FindShapeCode("  "), kShapeBlank);
}

TEST_F(Execution, Tool408IsTheClass16ToolOfTheConfiguration) {
    writeConfigSizes(0, 0);
    prepare();
    execute({record(101, 1000, 1000, 408, 1)});
    // The record was appended with class 101; the run rewrites the stored record itself, so the
    // class is read back from the store.
    EXPECT_EQ(+gNc.store.at(0).cls, 16);
    EXPECT_EQ(groups(1).size(), 1u); // the blank mark
    EXPECT_EQ(gNc.blocks.at(0).toolState->shape, kShapeBlank);

    // Sizes of the configuration (metric: converted at set-up), square without T.
    writeConfigSizes(1000, 0);
    prepare();
    execute({record(16, 0, 0, 101, 1)});
    // The configured 1000 comes out as 254 hundredths of a millimetre, the factor 0.254 between
    // ten-thousandths of an inch and that unit. The outline then runs at half of it, 127, to each
    // side of the hit.
    const ToolState& sq = *gNc.blocks.at(0).toolState;
    EXPECT_EQ(sq.shape, kShapeSQ);
    EXPECT_EQ(sq.dim1, 254);
    EXPECT_EQ(sq.dim2, 254);
    EXPECT_EQ(sq.station, 1);
    EXPECT_EQ(sq.sizeClass, 2);
    EXPECT_EQ(sq.cycle, 1);
    // The stored record's tool 101 is replaced by 299, so what reads the record after the run sees
    // the class 16 tool and not the one programmed.
    EXPECT_EQ(+gNc.store.at(0).tool, 299);
    EXPECT_EQ(groups(1),
              std::vector<std::string>{"ref 0,0: L 127,127--127,127 L -127,127--127,-127 "
                                       "L -127,-127-127,-127 L 127,-127-127,127"});

    writeConfigSizes(1000, 500);
    prepare();
    execute({record(16, 0, 0, 101, 1)});
    EXPECT_EQ(gNc.blocks.at(0).toolState->shape, kShapeRE);
    EXPECT_EQ(gNc.blocks.at(0).toolState->dim2, 127);
}

// ---- tool shapes ------------------------------------------------------------------------------

TEST_F(Execution, ARectangleMountedAt90DegreesIsTurnedAboutTheHit) {
    // The 90 degrees come from the tool table, not from the record. The corner (1500, 250) of the
    // 3000 x 500 box turns to (-250, 1500) and, moved to the hit, gives the first point (750,
    // 3500).
    tools.push_back(tool(230, 'C', "RE", 30000, 5000, 90000));
    prepare();
    execute({record(101, 1000, 2000, 230, 1)});
    // P2'-P1', P1'-P0', P0'-P3', P3'-P2' of the box x 750..1250, y 500..3500.
    EXPECT_EQ(groups(1),
              std::vector<std::string>{"ref 1000,2000: L 750,3500-750,500 L 750,500-1250,500 "
                                       "L 1250,500-1250,3500 L 1250,3500-750,3500"});
}

TEST_F(Execution, OutlinesOfEveryShape) {
    // Sizes in hundredths of a millimetre after set-up.
    struct Case {
        // Halves are cut to whole numbers, so 1001 gives 500. RC arcs are centred 100 inside the
        // corners, CR arcs on the corners themselves. The OB, SD and DD arcs are expected with
        // radius 0; their real radius is the distance from centre to start, 200 for OB.
        const char* code;
        int d1, d2, d3;
        std::string expected;
    } cases[] = {
        {"SQ", 1001, 0, 0,
         "ref 0,0: L 500,500--500,500 L -500,500--500,-500 L -500,-500-500,-500 "
         "L 500,-500-500,500"},
        {"OB", 1000, 400, 0,
         "ref 0,0: L 300,200--300,200 A -300,0 from -300,200 to -300,-200 r0 L -300,-200-300,-200 "
         "A 300,0 from 300,-200 to 300,200 r0"},
        // Flat 600 from the far side of a circle of 1000: chord half sqrt(600 x 400) = 489.
        {"SD", 1000, 600, 0, "ref 0,0: L 489,100--489,100 A 0,0 from -489,100 to 489,100 r0"},
        // Flats 600 apart on a circle of 1000: half chord 800 / 2.
        {"DD", 1000, 600, 0,
         "ref 0,0: L 400,300--400,300 A 0,0 from -400,300 to -400,-300 r0 L -400,-300-400,-300 "
         "A 0,0 from 400,-300 to 400,300 r0"},
        {"TR", 1000, 600, 0, "ref 0,0: L -500,300--500,-300 L -500,-300-500,0 L 500,0--500,300"},
        {"RC", 1000, 600, 100,
         "ref 0,0: L 400,300--400,300 A -400,200 from -400,300 to -500,200 r100 "
         "L -500,200--500,-200 A -400,-200 from -500,-200 to -400,-300 r100 "
         "L -400,-300-400,-300 A 400,-200 from 400,-300 to 500,-200 r100 "
         "L 500,-200-500,200 A 400,200 from 500,200 to 400,300 r100"},
        // A concave-corner tool without a second size is square.
        {"CR", 1000, 0, 100,
         "ref 0,0: L -400,500-400,500 A 500,500 from 400,500 to 500,400 r100 "
         "L 500,400-500,-400 A 500,-500 from 500,-400 to 400,-500 r100 "
         "L 400,-500--400,-500 A -500,-500 from -400,-500 to -500,-400 r100 "
         "L -500,-400--500,400 A -500,500 from -500,400 to -400,500 r100"},
        {"CP", 1000, 0, 0, "ref 0,0: C 0,0 r5"},
        {"RO", 1001, 0, 0, "ref 0,0: C 0,0 r500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The whole table is replaced for each case, and sizes are multiplied by ten because
        // prepare runs the set-up that divides them again. It must therefore follow every change
        // of the tools.
        tools = {tool(240, 'C', c.code, c.d1 * 10, c.d2 * 10)};
        tools.back().size3 = c.d3 * 10;
        prepare();
        execute({record(101, 0, 0, 240, 1)});
        EXPECT_EQ(groups(1), std::vector<std::string>{c.expected});
    }
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(Execution, CornerRadiiTooLargeDrawThePlainRectangleAfterTheirMessage) {
    struct Case {
        const char* code;
        std::string message;
    } cases[] = {{"RC", "Internal Error - 71"}, {"CR", "Internal Error - 70"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A round tool first: its points must not be drawn for the corner tool.
        tools = {tool(101, 'A', "RO", 3000), tool(240, 'C', c.code, 10000, 6000)};
        // In hundredths this is r 500 on a 1000 x 600 tool: two radii use up the full length and
        // leave no straight side, which is the limit at which the rounded outline is given up.
        tools.back().size3 = 5000; // 2r = d1
        prepare();
        sink.clear();
        execute({record(101, 0, 0, 101, 1), record(101, 0, 0, 240, 2)});
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(groups(2),
                  std::vector<std::string>{"ref 0,0: L 500,300--500,300 L -500,300--500,-300 "
                                           "L -500,-300-500,-300 L 500,-300-500,300"});
    }
}

TEST_F(Execution, HitRotationTurnsOutlinesButNotCirclesOrTheBlankMark) {
    prepare();
    ToolState t;
    t.dim1 = 1000;
    t.dim2 = 400;
    // Cleared before the first hit and after each case, so that every hit starts a group of its
    // own and the non-null check proves that this very call made it.
    gNc.blocks.currentNodes = nullptr;
    struct Case {
        std::int16_t shape;
        int w;
        std::string expected;
    } cases[] = {
        // Rotation 0: a translation only.
        {kShapeRE, 0,
         "ref 100,100: L 600,300--400,300 L -400,300--400,-100 L -400,-100-600,-100 "
         "L 600,-100-600,300"},
        {kShapeRE, 9000,
         "ref 100,100: L -100,600--100,-400 L -100,-400-300,-400 "
         "L 300,-400-300,600 L 300,600--100,600"},
        {kShapeRO, 9000, "ref 100,100: C 100,100 r500"},
        {kShapeCP, 4500, "ref 100,100: C 100,100 r5"},
        {kShapeBlank, 4500, "ref 100,100: L -400,-400-600,600 L -400,600-600,-400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        t.shape = c.shape;
        // The outline has to run before PunchHit, which places the points it prepared. At 9000, or
        // 90 degrees, the corner (500, 200) turns to (-200, 500) and lands at (-100, 600).
        ShapeTable[c.shape].outline(t);
        EXPECT_EQ(PunchHit(100, 100, c.w, t, 0), 0);
        ASSERT_NE(gNc.blocks.currentNodes, nullptr);
        EXPECT_EQ(groupText(*gNc.blocks.currentNodes), c.expected);
        gNc.blocks.currentNodes = nullptr;
    }
    // The table rotation truncates towards zero.
    EXPECT_EQ(rot(1000, 0, 4500).x, 707);
    // Rounding down would give -708 here; the expected -707 mirrors the positive case, so opposite
    // corners stay symmetrical.
    EXPECT_EQ(rot(-1000, 0, 4500).y, -707);
}

// ---- hit expansion ---------------------------------------------------------------------------

TEST_F(Execution, LinesOfHitsAreEachPlacedFromTheStart) {
    prepare();
    CommandRecord r = record(22, 1000, 500, 101, 1);
    // The parameters are spacing, angle in hundredths of a degree and number of hits, the start
    // included. The third hit lies at 1000 + 2 x 1000.3 = 3000.6, rounded to 3001; adding up
    // rounded steps would give 3000.
    setParams(r, LineHitsParams{1000.3, 0, 4});
    CommandRecord up = record(79, 0, 0, 101, 2);
    setParams(up, LineHitsParams{2500.4, 9000, 4});
    CommandRecord nibble = record(69, 0, 0, 101, 3);
    setParams(nibble, LineHitsParams{100.0, 18000, 2});
    execute({r, up, nibble});
    EXPECT_EQ(hits(1), (std::vector<std::pair<int, int>>{
                           {1000, 500}, {2000, 500}, {3001, 500}, {4001, 500}}));
    EXPECT_EQ(hits(2), (std::vector<std::pair<int, int>>{{0, 0}, {0, 2500}, {0, 5001}, {0, 7501}}));
    EXPECT_EQ(hits(3), (std::vector<std::pair<int, int>>{{0, 0}, {-100, 0}}));
    EXPECT_EQ(gNc.exec.curX, -100);

    // Simplified, the line nibbling draws its two end hits and a band as wide as the tool.
    gNcKeep.simplify = 1;
    prepare();
    execute({nibble});
    // The last entry is not a third punch hit: the band is a group of its own whose reference
    // point is the end of the line, so that point appears twice.
    EXPECT_EQ(hits(3), (std::vector<std::pair<int, int>>{{0, 0}, {-100, 0}, {-100, 0}}));
    EXPECT_EQ(
        groups(3).back(),
        "ref -100,0: L 0,-150--100,-150 L -100,-150--100,150 L -100,150-0,150 L 0,150-0,-150");
    EXPECT_EQ(gNc.exec.curX, -100);
}

TEST_F(Execution, HolesOnALineStepByTheFixedPointProduct) {
    prepare();
    CommandRecord wide = record(28, 0, 0, 101, 1);
    // 140005 x 16384 is 2293841920, beyond a signed 32-bit integer, and for so wide a spacing the
    // expected step is the coarser 140000. The angle 0 keeps the loss visible in x alone.
    setParams(wide, HoleLineParams{140005, 0, 3});
    CommandRecord steep = record(28, 0, 0, 101, 2);
    setParams(steep, HoleLineParams{1000, 4500, 3}); // 1000 x 11585 / 16384 = 707
    CommandRecord none = record(28, 50, 60, 101, 3);
    // A count of 0 still punches the start point, unlike the grids, which leave theirs out.
    setParams(none, HoleLineParams{1000, 0, 0});
    execute({wide, steep, none});
    EXPECT_EQ(hits(1), (std::vector<std::pair<int, int>>{{0, 0}, {140000, 0}, {280000, 0}}));
    EXPECT_EQ(hits(2), (std::vector<std::pair<int, int>>{{0, 0}, {707, 707}, {1414, 1414}}));
    EXPECT_EQ(hits(3), (std::vector<std::pair<int, int>>{{50, 60}}));
}

TEST_F(Execution, GridsRunZigzagAndLeaveOutTheStart) {
    prepare();
    CommandRecord rows = record(36, 0, 0, 101, 1);
    // The fields are angle, column spacing, columns, row spacing and rows, with the counts one
    // above P and K. One column of three rows less the start leaves two hits.
    setParams(rows, GridParams{0.0f, 100, 1, 200, 3}); // P 0, K 2
    CommandRecord rows2 = record(36, 0, 0, 101, 2);
    setParams(rows2, GridParams{0.0f, 100, 3, 200, 2}); // P 2, K 1
    // Class 37 runs along the columns first where class 36 runs along the rows. Both turn back at
    // each end, so here the second column is punched downwards from (100, 400) to (100, 0).
    CommandRecord columns = record(37, 0, 0, 101, 3);
    setParams(columns, GridParams{0.0f, 100, 2, 200, 3}); // P 1, K 2
    CommandRecord turned = record(36, 0, 0, 101, 4);
    setParams(turned, GridParams{90.0f, 100, 2, 200, 1});
    execute({rows, rows2, columns, turned});
    EXPECT_EQ(hits(1), (std::vector<std::pair<int, int>>{{0, 200}, {0, 400}}));
    EXPECT_EQ(hits(2), (std::vector<std::pair<int, int>>{
                           {100, 0}, {200, 0}, {200, 200}, {100, 200}, {0, 200}}));
    EXPECT_EQ(hits(3), (std::vector<std::pair<int, int>>{
                           {0, 200}, {0, 400}, {100, 400}, {100, 200}, {100, 0}}));
    // Along 90 degrees the row runs up, the next row to the left (negative x).
    EXPECT_EQ(hits(4), (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(gNc.exec.curX, 0);
    EXPECT_EQ(gNc.exec.curY, 100);
}

TEST_F(Execution, TheMultiplePartLayoutHandsOverLinesAndNoHit) {
    prepare();
    // An arbitrary mark: the layout must leave the current position alone, so 7 has to survive
    // both records.
    gNc.exec.curX = 7;
    CommandRecord both = record(98, 100, 200, 101, 1);
    // Two steps of 10000 give three upright lines at x 100, 10100 and 20100, each 1 x 5000 high;
    // one step of 5000 gives two level lines at y 200 and 5200. Each direction forms its own
    // group.
    setParams(both, LayoutParams{10000, 2, 5000, 1});
    CommandRecord noJ = record(98, 0, 0, 101, 2);
    setParams(noJ, LayoutParams{10000, 2, 0, 1});
    execute({both, noJ});
    EXPECT_EQ(groups(1),
              (std::vector<std::string>{"ref 100,200: L 100,200-100,5200 L 10100,200-10100,5200 "
                                        "L 20100,200-20100,5200",
                                        "ref 100,200: L 100,200-20100,200 L 100,5200-20100,5200"}));
    EXPECT_TRUE(groups(2).empty()); // no height without J, no width lines without J
    EXPECT_EQ(gNc.exec.curX, 7);
}

} // namespace
