// The document of the part-remover and stacking-cell modes: the last-hit helpers, the parts built
// from interpreted programs (KZ: the piece around the last hit; JRW: the sheet less the outlines),
// the stack capacity and the placing of pieces, the reject file and the rotation table.
#include "unloadlayout/core/jrwdoc.h"

#include "ncshape/ncshapelib.h"
#include "ncshape/tests/fixture.h"
#include "platform/draw/draw.h"
#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "unloadlayout/core/lastmark.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/tests/layoutfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using notice::kIdNo;
using notice::kIdYes;

// The interpreter's fixture (a metric machine, set-up files, the installation and a recording
// sink) with the tools of the test programs, and the layout editor's run state reset.
class JrwDocument : public nctest::NcTest {
  protected:
    void SetUp() override {
        NcTest::SetUp();
        ResetLayoutRunMode();
        head.sheet_x = 200000;
        head.sheet_y = 100000;
        tools = {nctest::tool(101, 'A', "RO", 5000), nctest::tool(20, 'B', "SQ", 10000),
                 nctest::tool(1, 'A', "RE", 20000, 10000)};
        run().metric = true;
        run().partRemoverPath = "C:\\KTV9R\\PERM\\M1.KZP";
        inst.writeFile(run().partRemoverPath, fixtures::kzpCell().text());
    }
    void TearDown() override {
        ResetLayoutRunMode();
        NcTest::TearDown();
    }

    LayoutRunMode& run() { return CurrentLayoutRunMode(); }
    std::string data(const std::string& name) const { return inst.folder("FMS_DATA") + name; }

    // Writes NAME.GCD and its machine/tool file into the input folder; the program's base path.
    std::string program(const std::string& name, const std::string& text) {
        const std::string path = inputFile(name + ".GCD");
        inst.writeFile(path, text);
        inst.writeFile(NcMachineFilePath(path), machineFile());
        return path.substr(0, path.size() - 4);
    }

    // One line of the parts list for a program of the input folder.
    static fixtures::RvanePart part(int number, const std::string& base, int quantity = 1) {
        fixtures::RvanePart p;
        p.number = number;
        p.name = base.substr(base.rfind('\\') + 1);
        p.path = base;
        p.quantity = quantity;
        p.total = quantity;
        p.material = "SPCC";
        p.thickness = 1.6;
        return p;
    }
    void partsList(const std::vector<fixtures::RvanePart>& parts) {
        inst.writeFile(data("RVANE_PARTS.DAT"), fixtures::rvanePartsText(parts));
    }
    // The records of the parts list as the document reads them.
    std::vector<PartsListRecord> records(JrwDoc& doc) {
        EXPECT_TRUE(doc.CTrayRizeroDoc::OnOpenDocument(data("RVANE_PARTS.DAT")));
        std::vector<PartsListRecord> r;
        EXPECT_TRUE(doc.ReadPartsFile(r));
        return r;
    }

    // The part (20, 20)-(60, 50) punched free with SQ 10 hits overlapping by half, the last
    // one marked; a hole D5 in its middle. `dx` moves everything along x; `gap` leaves out the
    // hits of the left column from y 30 to 35 (a tab); `comments` follow the program's end as
    // the last-hit program appends them.
    static std::string frame(double dx = 0, bool gap = false, const std::string& label = "(LAST)") {
        std::ostringstream s;
        std::vector<std::pair<int, int>> hits;
        for (int x = 15; x <= 65; x += 5) {
            hits.push_back({x, 15});
            hits.push_back({x, 55});
        }
        for (int y = 20; y <= 50; y += 5) {
            if (!(gap && (y == 30 || y == 35)))
                hits.push_back({15, y});
            hits.push_back({65, y});
        }
        s << "G90X" << 40 + dx << ".Y35.T101\n";
        for (std::size_t i = 0; i < hits.size(); ++i) {
            s << "X" << hits[i].first + dx << ".Y" << hits[i].second << "."
              << (i == 0 ? "T20" : "");
            if (i + 1 == hits.size())
                s << label;
            s << "\n";
        }
        return s.str();
    }
    static std::string kzProgram(const std::string& body, const std::string& comments = "") {
        return "(TEST PART)\nG92X200.Y100.\n" + body + "G50\n" + comments;
    }

    JrwPart& addPart(JrwDoc& doc, int number, const std::string& name, int quantity,
                     float thickness = 1.0f) {
        auto* p = new JrwPart;
        p->number = number;
        p->SetName(name);
        p->baseName = name;
        p->path = "C:\\KTV9R\\INP\\" + name;
        p->quantity = quantity;
        p->thickness = thickness;
        p->thicknessFactor = 1.0f;
        p->AddStructure(layouttest::RectangleStructure(10, 10));
        doc.GetParts().Append(p);
        return *p;
    }
    std::vector<int> pieces(const JrwDoc& doc) {
        std::vector<int> v;
        for (const Layout* item : doc.GetLayout().GetItems())
            v.push_back(item->pieceCount);
        return v;
    }
};

TEST_F(JrwDocument, CommentTextIsTheTrimmedTextOfTheFirstParentheses) {
    const struct {
        const char* text;
        const char* comment;
    } cases[] = {
        {"X10.Y20.T105(LAST)", "LAST"},
        {"X10.( LAST2 )(B)", "LAST2"},
        {"X10.Y20.", ""},
        {"X10.()", ""},
        {"X10.(   )", ""},
        {"(KZ_ARM_X 120.00)\n", "KZ_ARM_X 120.00"},
        {"X10.(LAST", ""},
        {"X10.)(LAST)", "LAST"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommentText(c.text), c.comment) << c.text;
}

TEST_F(JrwDocument, LastHitBlocksAreFoundInTheHeaderInTheBlocksAndOnTheOutline) {
    const struct {
        const char* name;
        const char* text;
        int mark;
    } headers[] = {
        {"marked", "G92X100.Y50.\nX10.Y10.T20(LAST)\nG50\n", 1},
        {"comments first", "(LAST IN A COMMENT)\nG92X100.Y50.\nX10.Y10.T20\nG50\n", 0},
        {"G92 with a blank opens nothing", "G92 X100. Y50.\nX10.Y10.T20(LAST)\nG50\n", 0},
        {"mark on the G92 line", "G92X100.Y50.(LAST)\nX10.Y10.T20\nG50\n", 0},
        {"after the end", "G92X100.Y50.\nX10.Y10.T20\ng50\nX10.(LAST)\n", 0},
        {"after G10X", "G92X100.Y50.\nG10X0\n(LAST)\nX10.(LAST)\n", 0},
        {"after %", "G92X100.Y50.\n%\nX10.(LAST)\n", 0},
    };
    for (const auto& h : headers) {
        const std::string base = program("HEAD", h.text);
        EXPECT_EQ(HasLastMarkInHeader(base + ".GCD"), h.mark) << h.name;
    }
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(HasLastMarkInHeader("C:\\KTV9R\\INP\\NONE.GCD"), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error open file  C:\\KTV9R\\INP\\NONE.GCD\n"
                                                     "Please check file and/or path name."});

    // A label repeated (compared without regard to case) belongs to the block taken before; a
    // new label is a block of its own; the first shaped block without a label ends the walk.
    const std::string base =
        program("TWO", "G92X200.Y100.\nX10.Y10.T20\nX20.Y10.(LAST A)\nX30.Y10.(LAST a)\n"
                       "X40.Y10.( LAST2 )\n(LAST3)\nX50.Y10.\nX60.Y10.(LAST4)\nG50\n");
    NcShapeLib interpreter;
    ASSERT_EQ(interpreter.AnalyzeGCode((base + ".GCD").c_str()), 1);
    std::vector<GCode*> blocks;
    ASSERT_TRUE(CollectLastMarkBlocks(interpreter, blocks));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_STREQ(blocks[0]->GetGCodesString(), "X20.Y10.(LAST A)\n");
    EXPECT_STREQ(blocks[1]->GetGCodesString(), "X40.Y10.( LAST2 )\n");

    // The first block on the outline leaves the array with its point and text.
    G_Polygon* square = new G_Polygon;
    for (const Point& p : {Point(3, 0), Point(5, 0), Point(5, 2), Point(3, 2)})
        square->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    Boundary outline(square);
    Point at;
    std::string text;
    ASSERT_TRUE(FindLastBlockInOutline(outline, blocks, at, text));
    EXPECT_DOUBLE_EQ(at.GetX(), 4.0); // centimetres
    EXPECT_DOUBLE_EQ(at.GetY(), 1.0);
    EXPECT_EQ(text, "X40.Y10.( LAST2 )\n");
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_FALSE(FindLastBlockInOutline(outline, blocks, at, text));
    EXPECT_EQ(blocks.size(), 1u);
}

TEST_F(JrwDocument, APieceCutFreeAroundItsLastHitBecomesThePart) {
    const std::string comments =
        "(KZ_PARTRELEASE_OFFSET_X 25.000)\n(KZ_PARTRELEASE_OFFSET_Y -5.000)\n"
        "(KZ_PARTRELEASE_T 20)\n(KZ_ARM_X 120.00)\n(KZ_ARM_Y 40.00)\n"
        "(KZ_ARM_O 150.00)\n";
    // The second program's comment block lacks "KZ_ARM_Y": its part gets 0, not the first's 40.
    std::string second = comments;
    second.erase(second.find("(KZ_ARM_Y"), std::string("(KZ_ARM_Y 40.00)\n").size());
    const std::string a = program("PLATE", kzProgram(frame(), comments));
    const std::string b = program("OTHER", kzProgram(frame(80), second));
    const std::string unmarked = program("PLAIN", kzProgram(frame(0, false, "")));
    partsList({part(1, a, 4), part(2, unmarked), part(3, b, 2)});
    JrwDoc doc;
    const std::vector<PartsListRecord> list = records(doc);
    ASSERT_EQ(list.size(), 3u);
    ASSERT_TRUE(doc.BuildKzParts(list));
    // The program without a mark is passed over without a word.
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    ASSERT_EQ(doc.PartCount(), 2);
    EXPECT_EQ(doc.GetPrograms().GetCount(), 2);

    const JrwPart* p = doc.GetJrwPart(0);
    EXPECT_EQ(p->GetName(), "PLATE (0)");
    EXPECT_EQ(p->baseName, "PLATE");
    EXPECT_EQ(p->number, 1);
    EXPECT_EQ(p->quantity, 4);
    EXPECT_EQ(p->path, a);
    EXPECT_FLOAT_EQ(p->thickness, 1.6f);
    // Its outline at the origin: 4 x 3 cm less the 0.0001 push of the hits, plus the correction.
    const BoundingBox box = p->GetBox();
    EXPECT_NEAR(box.GetMin().GetX(), 0, 1e-9);
    EXPECT_NEAR(box.GetMin().GetY(), 0, 1e-9);
    EXPECT_NEAR(box.GetMax().GetX(), 4, 0.001);
    EXPECT_NEAR(box.GetMax().GetY(), 3, 0.001);
    // Its last-hit reference stands on the structure of the block marked (LAST).
    StructureLibrary* geometry = doc.GetPrograms().Find(a);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(p->GetReferenceStructure().GetStructure(), nullptr);
    EXPECT_EQ(p->GetReferenceStructure().GetStructure(),
              geometry->FindStructure("X65.Y50.(LAST)\n"));
    // The comment values in centimetres.
    EXPECT_DOUBLE_EQ(p->comment.armX, 12.0);
    EXPECT_DOUBLE_EQ(p->comment.armY, 4.0);
    EXPECT_DOUBLE_EQ(p->comment.offsetY, -0.5);
    EXPECT_EQ(p->comment.lastHitTool, 20);
    const JrwPart* q = doc.GetJrwPart(1);
    EXPECT_EQ(q->GetName(), "OTHER (0)");
    EXPECT_DOUBLE_EQ(q->comment.armX, 12.0);
    EXPECT_DOUBLE_EQ(q->comment.armY, 0.0);

    // The document draws the selected part's last-hit block with the driver's own pen.
    doc.SelectPart(0);
    DoubleDC driver;
    driver.SetWindow(200, 100, 0, 0, 20, 10, 0);
    draw::Recorder rec;
    driver.SetDC(&rec);
    rec.clear();
    doc.DrawSelection(driver);
    driver.SetDC(nullptr);
    const std::vector<std::string> calls = rec.calls();
    const auto green = std::find(calls.begin(), calls.end(), "pen #00ff00 1 solid");
    ASSERT_NE(green, calls.end());
    EXPECT_NE(std::find_if(green, calls.end(),
                           [](const std::string& c) { return c.rfind("polyline", 0) == 0; }),
              calls.end());
    EXPECT_EQ(calls.back().rfind("pen", 0), 0u);
}

TEST_F(JrwDocument, PiecesThatAreNoPartSayWhy) {
    const std::string tab = program("TAB", kzProgram(frame(0, true)));
    const std::string two = program("TWO", kzProgram(frame() + frame(80, false, "(LAST2)")));
    const std::string fine = program("FINE", kzProgram(frame()));
    // Two parts side by side share a column of hits: the cut contour holds two rings.
    const std::string pair = program("PAIR", kzProgram(frame() + frame(50, false, "(LAST2)")));

    {
        SCOPED_TRACE("a tab: said, and the program passed over");
        partsList({part(1, tab), part(2, fine)});
        JrwDoc doc;
        ASSERT_TRUE(doc.BuildKzParts(records(doc)));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"Found tab in part TAB (0)"});
        ASSERT_EQ(doc.PartCount(), 1);
        EXPECT_EQ(doc.GetPart(0)->GetName(), "FINE (0)");
    }
    const std::string question = "Found parts in parts on \nTWO (0) \nContinue? ";
    for (const char* answer : {"Yes", "No"}) {
        SCOPED_TRACE(std::string("two contours answered ") + answer);
        sink.clear();
        inst.answer(question, answer);
        partsList({part(1, two), part(2, fine)});
        JrwDoc doc;
        EXPECT_EQ(doc.BuildKzParts(records(doc)), answer == std::string("Yes"));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{question});
        // Only the first contour became a part; the build went on with the next program.
        ASSERT_EQ(doc.PartCount(), 2);
        EXPECT_NEAR(doc.GetPart(0)->GetBox().GetMax().GetX(), 4, 0.001);
    }
    {
        SCOPED_TRACE("a refused piece ends the build");
        sink.clear();
        partsList({part(1, pair), part(2, tab), part(3, fine)});
        JrwDoc doc;
        EXPECT_FALSE(doc.BuildKzParts(records(doc)));
        // The tab program after it is never read: no word about its tab.
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{
                      "Invalid KZ/KZUL Part: PAIR (0) \nPossibly there's unfinished scrap "
                      "material along the internal holes or the perimeter of part.\nAlso "
                      "non-shaker part within a window of large part is not allowed in this "
                      "version."});
        EXPECT_EQ(doc.PartCount(), 0);
        EXPECT_EQ(doc.GetPrograms().GetCount(), 0);
    }
}

TEST_F(JrwDocument, TheOpeningBuildsThePartsAndCountsTheLayoutsPieces) {
    const std::string a = program("PLATE", kzProgram(frame()));
    partsList({part(1, a, 3)});
    fixtures::RvaneLayoutLine line;
    line.number = 1;
    line.name = "PLATE";
    line.path = a;
    line.quantity = 1;
    line.x = 100;
    line.y = 50;
    line.sizeX = 40;
    line.sizeY = 30;
    // The layout holds more pieces than the part's quantity.
    inst.writeFile(data("RVANE_LAYOUT.DAT"), fixtures::rvaneLayoutText({line, line, line, line}));
    run().layoutFlag = true;
    JrwDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(doc.GetSelectedIndex(), 0);
    EXPECT_EQ(doc.SelectedPart(), doc.GetJrwPart(0));
    // The stacking table of the parameter file, in centimetres.
    EXPECT_NEAR(doc.GetTableBox().GetMax().GetX(), 340.0, 1e-9);
    EXPECT_EQ(doc.GetLayout().GetCount(), 4);
    EXPECT_EQ(doc.GetPart(0)->placedCount, 4);
    // A part placed more often than its quantity takes no further piece.
    EXPECT_FALSE(doc.PlaceParts(0));
    EXPECT_EQ(doc.GetLayout().GetCount(), 4);

    // No part built: 40002, the layout not opened.
    sink.clear();
    partsList({part(1, program("PLAIN", kzProgram(frame(0, false, ""))))});
    JrwDoc none;
    EXPECT_FALSE(none.OnOpenDocument(data("RVANE_PARTS.DAT")));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Cannot create part from list. Please check "
                                                     "gcode files for error."});
}

TEST_F(JrwDocument, ProgramsThatGiveNoGeometryAndAModeWithoutParts) {
    const std::string cannotCreate =
        "Cannot create part from list. Please check gcode files for error.";
    // Marked, but nothing is punched.
    const std::string empty = program("EMPTY", "G92X100.Y50.\nG70X10.Y10.(LAST)\nG50\n");
    inst.writeFile(data("JRWPARAM.DAT"), "100.0, 50.0\n2540, 1270\n40.0\n1016\n2000\n900\n1\n"
                                         "SPCC, 7.85\n");
    const struct {
        const char* name;
        int mode;
        std::vector<std::string> texts;
    } cases[] = {
        {"part remover", kModeKz, {"Error loading geometry data for part EMPTY (0)", cannotCreate}},
        {"stacking cell",
         kModeJrw,
         {"Error loading geometry data from " + empty + ".gcd", cannotCreate}},
        {"a mode of neither", kModeQvt, {"Invalid Mode", cannotCreate}},
    };
    partsList({part(1, empty)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        run().mode = c.mode;
        JrwDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        EXPECT_EQ(sink.texts(), c.texts);
    }
}

TEST_F(JrwDocument, TheStackingCellPartIsTheSheetLessTheProgramsOutlines) {
    run().mode = kModeJrw;
    // A 100 x 50 mm sheet with a 20 x 10 mm hole punched.
    head.sheet_x = 100000;
    head.sheet_y = 50000;
    const std::string holed = program("HOLED", "G92X100.Y50.\nG90X50.Y25.T1\nG50\n");
    // A 10 x 10 mm sheet under a 20 mm square hit: nothing is left of it.
    head.sheet_x = 10000;
    head.sheet_y = 10000;
    const std::string gone = program("GONE", "G92X10.Y10.\nG90X5.Y5.T20\nG50\n");
    partsList({part(1, holed, 5)});
    {
        JrwDoc doc;
        const double before = CurrentBoolSettings().GetCorrection();
        ASSERT_TRUE(doc.BuildJrwParts(records(doc)));
        EXPECT_EQ(CurrentBoolSettings().GetCorrection(), before);
        ASSERT_EQ(doc.PartCount(), 1);
        Ul_Part* p = doc.GetPart(0);
        EXPECT_EQ(p->GetName(), "HOLED");
        Structure* outline = p->GetBoundary();
        ASSERT_NE(outline, nullptr);
        double area = 0;
        outline->CalcArea(&area, kOperandAFlag);
        EXPECT_NEAR(area, 48.0, 0.048);
        // The program's geometry holds the sheet as a structure of its own.
        StructureLibrary* geometry = doc.GetPrograms().Find(holed);
        ASSERT_NE(geometry, nullptr);
        EXPECT_NE(geometry->FindStructure("Sheet"), nullptr);
    }

    const std::vector<fixtures::RvanePart> both = {part(1, gone), part(2, holed)};
    for (int answer : {kIdNo, kIdYes}) {
        SCOPED_TRACE(answer == kIdYes ? "Continue: Yes" : "Continue: No");
        sink.clear();
        partsList(both);
        JrwDoc doc;
        sink.script(answer);
        EXPECT_EQ(doc.BuildJrwParts(records(doc)), answer == kIdYes);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"Continue"});
        EXPECT_EQ(doc.PartCount(), answer == kIdYes ? 1 : 0);
    }
}

TEST_F(JrwDocument, TheStackingCellParametersRefuseTheJobWith40002) {
    run().mode = kModeJrw;
    run().metric = false;
    partsList({part(1, program("HOLED", "G92X100.Y50.\nG90X50.Y25.T1\nG50\n"))});
    const std::string cannotCreate =
        "Cannot create part from list. Please check gcode files for error.";
    // No JRWPARAM.DAT: the editor's words for a file it cannot open, then 40002.
    {
        JrwDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        EXPECT_EQ(sink.texts(),
                  (std::vector<std::string>{"Error open file  " + data("JRWPARAM.DAT") +
                                                "\nPlease check file and/or path name.",
                                            cannotCreate}));
        EXPECT_EQ(doc.PartCount(), 0);
    }
    // A file without the job's material.
    sink.clear();
    inst.writeFile(data("JRWPARAM.DAT"), "100.0, 50.0\n2540, 1270\n40.0\n1016\n2000\n900\n1\n"
                                         "SUS, 7.93\n");
    {
        JrwDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Invalid material type in parameter file",
                                                          cannotCreate}));
    }
}

TEST_F(JrwDocument, StackCapacityDividesInSinglePrecision) {
    JrwPart p;
    p.thicknessFactor = 1.0f;
    p.thickness = 1.6f;
    EXPECT_EQ(p.StackCapacity(50.0), 31); // 50 / 1.60000002
    p.thickness = 3.0f;
    EXPECT_EQ(p.StackCapacity(100.0), 33);
    EXPECT_EQ(p.StackCapacity(2.9), 0);
    EXPECT_EQ(p.StackCapacity(-5.0), 0);
    p.thickness = 0;
    EXPECT_EQ(p.StackCapacity(100.0), JrwPart::kUnlimitedStack);
    p.thickness = 1e-30f;
    EXPECT_EQ(p.StackCapacity(1e30), JrwPart::kUnlimitedStack);
}

TEST_F(JrwDocument, StacksTakeWhatFitsUntilThePartIsPlaced) {
    run().mode = kModeJrw;
    JrwDoc doc;
    MachineParameters m;
    m.maxStackHeight = 3.5;
    doc.SetMachineParameters(m);
    JrwPart& p = addPart(doc, 1, "P", 7);
    EXPECT_TRUE(doc.PlaceParts(0));
    EXPECT_TRUE(doc.PlaceParts(0));
    EXPECT_TRUE(doc.PlaceParts(0));
    EXPECT_FALSE(doc.PlaceParts(0));
    EXPECT_EQ(pieces(doc), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(p.placedCount, 7);
    // A stack given back returns its pieces.
    Layout* first = doc.GetLayout().GetAt(0);
    ASSERT_TRUE(doc.RemoveLayoutItem(first));
    delete first;
    EXPECT_EQ(p.placedCount, 4);
    EXPECT_TRUE(doc.PlaceParts(0));
    EXPECT_EQ(pieces(doc), (std::vector<int>{3, 1, 3}));

    // Below one thickness a stack holds nothing; with no thickness one stack takes the rest.
    JrwPart& thick = addPart(doc, 2, "THICK", 5, 4.0f);
    EXPECT_TRUE(doc.PlaceParts(1));
    EXPECT_EQ(doc.GetLayout().GetItems().back()->pieceCount, 0);
    EXPECT_EQ(thick.placedCount, 0);
    JrwPart& bare = addPart(doc, 3, "BARE", 9, 0.0f);
    EXPECT_TRUE(doc.PlaceParts(2));
    EXPECT_EQ(doc.GetLayout().GetItems().back()->pieceCount, 9);
    EXPECT_EQ(bare.placedCount, 9);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(JrwDocument, ThePartRemoverPlacesOnePieceAnItemAndNoMoreThan2400Items) {
    JrwDoc doc;
    JrwPart& p = addPart(doc, 1, "P", 3000);
    for (int i = 0; i < JrwDoc::kMaxLayoutItems; ++i)
        ASSERT_TRUE(doc.PlaceParts(0)) << i;
    EXPECT_EQ(p.placedCount, 2400);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_FALSE(doc.PlaceParts(0));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Sorry!! \nNo More Added. "});
    EXPECT_EQ(doc.GetLayout().GetCount(), 2400);
    Layout* item = doc.GetLayout().GetAt(5);
    ASSERT_TRUE(doc.RemoveLayoutItem(item));
    delete item;
    EXPECT_EQ(p.placedCount, 2399);
    EXPECT_TRUE(doc.IsVariantPlaced("p", 0));
    EXPECT_FALSE(doc.IsVariantPlaced("p", 90));
}

TEST_F(JrwDocument, TheRejectFileListsThePartsNotFullyPlaced) {
    JrwDoc doc;
    ASSERT_TRUE(doc.CTrayRizeroDoc::OnOpenDocument(data("RVANE_PARTS.DAT")));
    JrwPart& a = addPart(doc, 1, "A", 4);
    addPart(doc, 2, "B", 2);
    a.placedCount = 4;
    EXPECT_FALSE(doc.AllPartsPlaced());
    ASSERT_EQ(doc.WriteRejectFile(), 0);
    const std::string bytes = inst.readFile(data("RVANE_REJECT.DAT"));
    EXPECT_EQ(bytes, "1" + std::string(19, ' ') + "\r\n2,B,C:\\KTV9R\\INP\\B,0,2");
    doc.GetPart(1)->placedCount = 2;
    EXPECT_TRUE(doc.AllPartsPlaced());
    ASSERT_EQ(doc.WriteRejectFile(), 0);
    EXPECT_EQ(inst.readFile(data("RVANE_REJECT.DAT")), std::string(20, ' '));
}

TEST_F(JrwDocument, TheRotationTableDropsTheTwinsOfAngleZeroAndHasNoLimit) {
    // PLATE with programs at 0 and 90 degrees; the table allows 3 at 0 and none at 90.
    for (const char* name : {"PLATE.gcd", "PLATE90.gcd"})
        inst.writeFile("C:\\KTV9R\\INP\\" + std::string(name), "G92X10.Y10.\nG50\n");
    inst.writeFile(data("RVANE_PARTS.DAT"), "1\n1,PLATE,C:\\KTV9R\\INP\\PLATE,0,5,SPCC,1.600,"
                                            "1.0,1.0,5,0,0\n");
    // 1,200 parts: the list is longer than any first guess of its size.
    std::string list = "1200\t// number of parts data\n";
    for (int i = 0; i < 1200; ++i) {
        list += (i == 1100 ? std::string("plate") : "P" + std::to_string(i)) + "\t// name\n";
        for (int k = 0; k < 10; ++k)
            list += std::to_string(i == 1100 ? (k == 0 ? 3 : 0) : i % 7 + k) + "\n";
    }
    inst.writeFile(inst.folder("FMS_TEMP") + "UL_PartsAngleList.dat", list);
    JrwDoc doc;
    EXPECT_TRUE(doc.HasRotationTable());
    EXPECT_EQ(doc.AngleAllowed("PLATE", 0), 3);
    EXPECT_EQ(doc.AngleAllowed("PLATE", 90), 0);
    EXPECT_EQ(doc.AngleAllowed("P1199", 270), 1199 % 7 + 3);
    EXPECT_EQ(doc.AngleAllowed("P1199", 360), 0);
    EXPECT_EQ(doc.AngleAllowed("NONE", 0), 0);
    ASSERT_TRUE(doc.CTrayRizeroDoc::OnOpenDocument(data("RVANE_PARTS.DAT")));
    std::vector<PartsListRecord> records;
    ASSERT_TRUE(doc.ReadPartsFile(records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "PLATE (0)");
    EXPECT_EQ(records[0].quantity, 3);
    EXPECT_EQ(records[0].rotationQuantity, 3);

    // An SY2 edit reads no table.
    run().sy2Edit = true;
    JrwDoc sy2;
    EXPECT_FALSE(sy2.HasRotationTable());
}

} // namespace
