// The geometry records and their list: the pick of a hit by block kind and tool, the status text,
// the tools in force taken once from the program, the list's box, element access and clones.
#include "lastpunch/rewrite/gcodegeo.h"

#include "lastpunch/tests/interpretedrecords.h"
#include "lastpunch/tests/lasthittest.h"
#include "ncshape/tests/fixture.h"
#include "testsupport/fixtures/lasthitprograms.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using fixtures::LastHitProgram;
using fixtures::PunchRecordSpec;
using lasthittest::LastHitTest;

// Runs geometry records through picking, element lookup, box calculation and cloning.
// LastHitProgram pairs program text with a record list: each Punch or Plain call ties a record to
// a zero-based line of that text, and PickHit then returns an element and reports its block to the
// view. Tests on this fixture state the tool in force in the record itself. Those on
// LastHitCoreRecordsOfAProgram write files first and let TakeToolsInForce supply it, which has to
// happen before the picks. Status texts pile up in the shared view, so a test clears them or
// counts on their order.
class LastHitCoreRecords : public LastHitTest {};

// One record per row, each at its own place; a pick at its hit answers the element or none.
TEST_F(LastHitCoreRecords, APickTakesSingleHitsG28G79AndG66WithoutRowsButNoSpecialToolOfM506To509) {
    LastHitProgram program;
    program.SetProgram("X1.Y1.T5\nG28I1.J0K2\nG79I2.J0P1.\nG66I2.J0P1.\nG66I2.J0P1.Q1.K2\n"
                       "G37I1.J1.P2K2\nX7.Y1.\nX8.Y1.\n");
    // The line field indexes the program text above, so the two G66 rows differ by their blocks:
    // the refused one adds Q1.K2. A K alone does not refuse a pick, since the G28 block has one
    // too.
    struct Case {
        const char* name;
        int line;
        int kind;
        bool m50x;
        bool plain;
        bool picked;
    } cases[] = {{"single hit", 0, 101, false, false, true},
                 {"G28", 1, 28, false, false, true},
                 {"G79", 2, 79, false, false, true},
                 {"G66 without K", 3, 66, false, false, true},
                 {"G66 with K", 4, 66, false, false, false},
                 {"grid", 5, 37, false, false, false},
                 {"M506 special tool", 6, 101, true, false, false},
                 {"laser record", 7, 101, false, true, false}};
    // x is both the place of a row's record and, less one, its index in the list: row 0 sits at x
    // = 1 and is RecordAt(0). Both loops must therefore walk the rows in the same order.
    int x = 1;
    for (const Case& c : cases) {
        if (c.plain)
            program.Plain(c.line, c.kind, x, 1);
        else
            program.Punch(PunchRecordSpec(c.line, c.kind, x, 1).Tool(5).InForce(5, c.m50x));
        ++x;
    }
    x = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts of earlier rows would otherwise be counted in the size check below.
        view.statusTexts.clear();
        // The pick is 0.05 off the centre in both directions, so it also shows that an exact
        // coordinate is not needed.
        Element* e = program.geo.PickHit(x + 0.05, 1.05);
        EXPECT_EQ(e != nullptr, c.picked);
        if (c.picked) {
            EXPECT_EQ(e, program.RecordAt(x - 1).GetElement(0));
        }
        // A refused pick must leave the status pane alone, not just return null.
        EXPECT_EQ(view.statusTexts.size(), c.picked ? 1u : 0u);
        ++x;
    }
    // Nothing at an empty place.
    EXPECT_EQ(program.geo.PickHit(50, 50), nullptr);
}

TEST_F(LastHitCoreRecords, TheStatusPaneShowsTheBlockAndTheToolInForceWhenTheBlockNamesNone) {
    LastHitProgram program;
    program.SetProgram("X1.Y1.T5\nX2.Y1.\n");
    // Both records carry tool 5 in force; only the block text differs. The first already has T5
    // and is shown as it is, the second gets " (T5)" appended.
    program.Punch(PunchRecordSpec(0, 101, 1, 1).Tool(5).InForce(5));
    program.Punch(PunchRecordSpec(1, 101, 2, 1).Tool(5).InForce(5));
    ASSERT_NE(program.geo.PickHit(1, 1), nullptr);
    ASSERT_NE(program.geo.PickHit(2, 1), nullptr);
    EXPECT_EQ(view.statusTexts, (std::vector<std::string>{"X1.Y1.T5", "X2.Y1. (T5)"}));
}

// The tools in force come from the program and its machine/tool file once, when the list is
// built; the picks then read nothing from disk.
class LastHitCoreRecordsOfAProgram : public nctest::NcTest {
  protected:
    LastHitCoreRecordsOfAProgram() { SetCurrentView(&view); }
    // The view is a member, so it must be deregistered before it is destroyed. The process state
    // is shared between tests and is put back here as well.
    ~LastHitCoreRecordsOfAProgram() override {
        SetCurrentView(nullptr);
        ResetProcessState();
    }
    GeometryScope geometry;
    lasthittest::RecordingView view;
};

TEST_F(LastHitCoreRecordsOfAProgram, BracketLsFootHoleShowsItsTextWithTool106) {
    std::ifstream in(NST_SOURCE_DIR "/samples/parts/BRACKET-L.GCD", std::ios::binary);
    std::stringstream program;
    program << in.rdbuf();
    // The tools must be set before machineFile() is called, because the file written from it is
    // where the tools in force are looked up.
    tools = {nctest::tool(106, 'A', "RO", 8000), nctest::tool(210, 'C', "RE", 30000, 5000),
             nctest::tool(211, 'C', "RE", 30000, 5000, 90000)};
    const std::string path = inputFile("BRACKET-L.GCD");
    inst.writeFile(path, program.str());
    inst.writeFile(NcMachineFilePath(path), machineFile());
    NcShapeLib interpreter;
    interpreter.CheckSpTool();
    interpreter.Simplify();
    ASSERT_EQ(interpreter.AnalyzeGCode(path.c_str()), 1);
    GcdGeoList list;
    std::vector<std::string> blocks;
    ASSERT_TRUE(lasthittest::RecordsOfProgram(interpreter, list, blocks));
    // Comes after the list is filled, since it works on the records already there. The hole's
    // block names no tool, so the T106 expected below can only come from this step.
    list.TakeToolsInForce(path);
    // The hole of block "X85. Y25." at (85, 25) mm, held in centimetres.
    Element* hole = list.PickHit(8.5, 2.5);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(view.statusTexts, std::vector<std::string>{"X85. Y25. (T106)"});
    // A shear proof of the contour names its tool itself.
    view.statusTexts.clear();
    // In the program's millimetres this is (-2.5, 15). The block found there already contains
    // T211, so no tool is appended in brackets.
    ASSERT_NE(list.PickHit(-0.25, 1.5), nullptr);
    EXPECT_EQ(view.statusTexts, std::vector<std::string>{"G66 I120. J90. P30. Q5. T211"});
}

TEST_F(LastHitCoreRecordsOfAProgram, TheM50XToolIsKnownFromTheMachineToolFileWhenTheListIsBuilt) {
    nctest::NcTest::tools = {nctest::tool(5, 'A', "RO", 1000), nctest::tool(7, 'B', "SP", 0)};
    // Copies three characters without a terminating null; the rest of the field stays as tool()
    // left it. It has to precede machineFile(), or the file would not mark tool 7 as an M506 tool.
    std::memcpy(nctest::NcTest::tools[1].numeric, "506", 3);
    const std::string path = inputFile("PART.GCD");
    const std::string text = "G92X100.Y100.\nX1.Y1.T5\nX2.Y1.T7\nX3.Y1.\nT5\nX4.Y1.\n";
    inst.writeFile(path, text);
    inst.writeFile(NcMachineFilePath(path), machineFile());
    LastHitProgram program;
    program.SetProgram(text);
    for (int line = 1; line <= 5; ++line)
        if (line != 4)
            program.Punch(PunchRecordSpec(line, 101, line, 1));
    program.geo.TakeToolsInForce(path);
    // Hides the fixture's member of the same name from here on.
    std::vector<int> tools;
    std::vector<bool> special;
    for (const auto& r : program.geo.GetRecords()) {
        tools.push_back(r->GetToolInForce());
        special.push_back(r->IsM50xTool());
    }
    EXPECT_EQ(tools, (std::vector<int>{5, 7, 7, 5}));
    EXPECT_EQ(special, (std::vector<bool>{false, true, true, false}));
    // Picks no longer ask the files: they may go.
    std::filesystem::remove(inst.host(path));
    EXPECT_NE(program.geo.PickHit(1, 1), nullptr);
    EXPECT_EQ(program.geo.PickHit(2, 1), nullptr);
    EXPECT_EQ(program.geo.PickHit(3, 1), nullptr);
    EXPECT_NE(program.geo.PickHit(5, 1), nullptr);
    EXPECT_EQ(view.statusTexts.back(), "X4.Y1. (T5)");
}

TEST_F(LastHitCoreRecords, ElementsByIndexAndByPoint) {
    GcodeGeo record;
    // A fresh record belongs to no line, hence -1 rather than 0, which would be a real line index.
    EXPECT_EQ(record.GetLineIndex(), -1);
    EXPECT_EQ(record.GetText(), "");
    EXPECT_EQ(record.GetType(), 1);
    Element* a = fixtures::SquareOutline(0, 0, 1);
    Element* b = fixtures::SquareOutline(5, 0, 1);
    // AddElement answers the new count, not the index: b returns 2 but is found at index 1. The
    // record keeps the pointer itself, as the identity checks below show.
    EXPECT_EQ(record.AddElement(a), 1);
    EXPECT_EQ(record.AddElement(b), 2);
    EXPECT_EQ(record.GetElement(0), a);
    EXPECT_EQ(record.GetElement(1), b);
    // An index past the end or below zero gives null, so callers may probe without checking the
    // count first.
    EXPECT_EQ(record.GetElement(2), nullptr);
    EXPECT_EQ(record.GetElement(-1), nullptr);
    EXPECT_EQ(record.ElementAt(5.5, 0.5), b);
    EXPECT_EQ(record.ElementAt(3, 0), nullptr);
    // The first unselected boundary whose first vertex lies in the outline.
    G_Polygon outline;
    // The rectangle from (-2, -2) to (10, 2) encloses both squares, so order and selection alone
    // decide which one is found.
    for (auto [x, y] : {std::pair{-2.0, -2.0}, {10.0, -2.0}, {10.0, 2.0}, {-2.0, 2.0}})
        outline.AddSegment(new Line_Seg(x, y));
    EXPECT_EQ(record.FindElementInside(outline), a);
    a->SetSelect(true);
    EXPECT_EQ(record.FindElementInside(outline), b);
}

TEST_F(LastHitCoreRecords, TheListsBoxUnitesTheRecordsAndAnEmptyListKeepsItsValues) {
    GcdGeoList empty;
    // With no records to unite, the corners set by hand must survive the calculation and the box
    // still count as valid.
    empty.GetBoundingBox()->SetMin(1, 2);
    empty.GetBoundingBox()->SetMax(3, 4);
    const BoundingBox* box = empty.CalcBoundingBox();
    EXPECT_TRUE(box->GetValid());
    EXPECT_EQ(box->GetMin(), Point(1, 2));
    EXPECT_EQ(box->GetMax(), Point(3, 4));

    LastHitProgram program;
    program.SetProgram("X1.Y1.T5\nX9.Y4.\n");
    // The punch reaches 0.5 to each side of (1, 1), giving the minimum 0.5. The plain record
    // reaches 0.1 beyond (9, 4), giving the maximum 9.1 and 4.1.
    program.Punch(PunchRecordSpec(0, 101, 1, 1).Size(0.5));
    program.Plain(1, 101, 9, 4);
    box = program.geo.CalcBoundingBox();
    EXPECT_TRUE(box->GetValid());
    EXPECT_NEAR(box->GetMin().GetX(), 0.5, 1e-9);
    EXPECT_NEAR(box->GetMin().GetY(), 0.5, 1e-9);
    EXPECT_NEAR(box->GetMax().GetX(), 9.1, 1e-9);
    EXPECT_NEAR(box->GetMax().GetY(), 4.1, 1e-9);
}

TEST_F(LastHitCoreRecords, AClonedRecordOutlivesItsOriginal) {
    LastHitProgram program;
    program.SetProgram("G66I2.J0P1.T5\n");
    PunchGeo& original =
        program.Punch(PunchRecordSpec(0, 66, 1, 2).Tool(5, true, 45).Hits({{1.5, 2}, {2.5, 2}}));
    // Clone hands back a raw pointer that the caller owns.
    std::unique_ptr<PunchGeo> clone(original.Clone());
    // Destroys the record behind original, so the reference must not be used after this. What
    // follows proves that elements, tool and hit points were not shared with it.
    program.geo.DeleteAll();
    ASSERT_EQ(clone->GetElementCount(), 2);
    EXPECT_EQ(clone->GetText(), "G66I2.J0P1.T5");
    EXPECT_EQ(clone->GetPatternType(), 66);
    EXPECT_EQ(clone->GetLineIndex(), 0);
    EXPECT_EQ(clone->GetPosition(), Point(1, 2));
    EXPECT_EQ(clone->GetHitPointCount(), 2);
    ASSERT_NE(clone->GetTool(), nullptr);
    EXPECT_EQ(clone->GetTool()->StationNo(), 5);
    EXPECT_TRUE(clone->GetTool()->IsAITool());
    EXPECT_DOUBLE_EQ(clone->GetAngle(), 45);
    EXPECT_TRUE(clone->ElementAt(2.5, 2) != nullptr);
    // The temporary is gone at the end of this statement, so the clone has to stand alone here
    // too.
    std::unique_ptr<GcodeGeo> plain(GcodeGeo().Clone());
    EXPECT_EQ(plain->GetType(), 1);
}

TEST(LastHitCoreCodeLetters, OnlyTheCodeBeforeTheFirstParenthesisCounts) {
    EXPECT_TRUE(CodeContainsLetter("G66I1.K2", 'K'));
    // The K is there, but only after the parenthesis that opens the comment. In "(K)" the code
    // part is empty, which answers false just like an empty block.
    EXPECT_FALSE(CodeContainsLetter("G66I1.(K2)", 'K'));
    EXPECT_FALSE(CodeContainsLetter("(K)", 'K'));
    EXPECT_FALSE(CodeContainsLetter("", 'K'));
}

} // namespace
