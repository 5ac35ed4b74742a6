// The document of the bin-sorting unloader: the bin file, the parts built from marked outlines and
// from programs that end with a laser cut, placing parts on bins, moving them to other bins,
// freeing bins, and the reject file.
#include "unloadlayout/core/qvtdoc.h"

#include "ncshape/tests/fixture.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/tests/layoutfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture for the document tests. It adds a 200 x 100 mm sheet, two tools and a metric run in bin
// mode to the base fixture. The run mode is shared state reached through CurrentLayoutRunMode(),
// so it is reset before a test fills it and again afterwards; otherwise one test's flags would
// carry over into the next.
class QvtDocument : public nctest::NcTest {
  protected:
    void SetUp() override {
        NcTest::SetUp();
        ResetLayoutRunMode();
        head.sheet_x = 200000;
        head.sheet_y = 100000;
        tools = {nctest::tool(101, 'A', "RO", 5000), nctest::tool(20, 'B', "SQ", 10000)};
        // Set after the reset above, which would otherwise undo it. Tests that need inches change
        // this flag before they read a file.
        run().metric = true;
        run().mode = kModeQvt;
    }
    void TearDown() override {
        ResetLayoutRunMode();
        NcTest::TearDown();
    }

    LayoutRunMode& run() { return CurrentLayoutRunMode(); }
    std::string data(const std::string& name) const { return inst.folder("FMS_DATA") + name; }

    // Writes NAME.GCD and its machine/tool file into the input folder; the program's base path.
    std::string program(const std::string& name, const std::string& text) {
        // The list files name a program without its extension, so the four characters of ".GCD"
        // are cut off again on return. The machine file goes to the path derived from the
        // program's full name, extension included.
        const std::string path = inputFile(name + ".GCD");
        inst.writeFile(path, text);
        inst.writeFile(NcMachineFilePath(path), machineFile());
        return path.substr(0, path.size() - 4);
    }
    static fixtures::RvanePart part(int number, const std::string& base, int quantity = 1) {
        fixtures::RvanePart p;
        p.number = number;
        // The name is what follows the last backslash. Without a backslash rfind gives npos, npos
        // + 1 wraps to 0, and the whole string is the name.
        p.name = base.substr(base.rfind('\\') + 1);
        p.path = base;
        p.quantity = quantity;
        p.total = quantity;
        return p;
    }
    void partsList(const std::vector<fixtures::RvanePart>& parts) {
        inst.writeFile(data("RVANE_PARTS.DAT"), fixtures::rvanePartsText(parts));
    }
    void bins(const std::string& text) { inst.writeFile(data("Mqvt.set"), text); }

    // The part (20, 20)-(60, 50) mm punched free with SQ 10 hits overlapping by half, a hole D5
    // in its middle, all moved along x by dx; every hit but the last one, (65, 50) + dx, which
    // lastHit() gives with its label.
    static std::string frameHits(double dx) {
        std::ostringstream s;
        // The loops give 35 hits: 11 x positions on both y = 15 and y = 55, then 7 on the left
        // side and 6 on the right. A 10 mm square centred at 15 reaches to 20, so its edge lies
        // exactly on the outline.
        std::vector<std::pair<int, int>> hits;
        for (int x = 15; x <= 65; x += 5) {
            hits.push_back({x, 15});
            hits.push_back({x, 55});
        }
        for (int y = 20; y <= 50; y += 5) {
            hits.push_back({15, y});
            // (65, 50) is left out here because it has to come last, from lastHit(); punched
            // twice, the labelled hit would no longer be the one that frees the part.
            if (y != 50)
                hits.push_back({65, y});
        }
        // The hole sits at the middle of the outline, (20 + 60) / 2 = 40 and (20 + 50) / 2 = 35.
        // The point after the number is written as text, so dx has to be whole: 0.5 would print
        // "40.5." with two points.
        s << "G90X" << 40 + dx << ".Y35.T101\n";
        for (std::size_t i = 0; i < hits.size(); ++i)
            s << "X" << hits[i].first + dx << ".Y" << hits[i].second << "." << (i == 0 ? "T20" : "")
              << "\n";
        return s.str();
    }
    static std::string lastHit(double dx, const std::string& label) {
        std::ostringstream s;
        // The tool is named again so that this block stands on its own wherever a test puts it.
        // With dx = 80 and "(LAST2)" it reads "X145.Y50.T20(LAST2)", the text the geometry is
        // searched for later.
        s << "X" << 65 + dx << ".Y50.T20" << label << "\n";
        return s.str();
    }
    static std::string punchProgram(const std::string& body) {
        return "(TEST PART)\nG92X200.Y100.\n" + body + "G50\n";
    }

    // A part in the document whose outline is a w x h rectangle at the origin.
    QvtPart& addPart(QvtDoc& doc, int number, const std::string& name, int quantity,
                     const Point& lastHitPoint = Point(2, 1)) {
        // The outline is 4 x 3 whatever the arguments, and lastHitPoint is measured from its
        // lower-left corner. The part is handed to the document's list, and the returned reference
        // lets a test change its counters afterwards.
        auto* p = new QvtPart;
        p->number = number;
        p->SetName(name);
        p->baseName = name;
        p->path = "C:\\KTV9R\\INP\\" + name;
        p->quantity = quantity;
        p->lastHit = lastHitPoint;
        p->AddStructure(layouttest::RectangleStructure(4, 3));
        doc.GetParts().Append(p);
        return *p;
    }
    // Bins at (10, 20), (30, 20), (50, 20), ...
    static void addBins(QvtDoc& doc, int count) {
        // Numbers start at 1, like the line numbers of a bin file, so GetBin(n) and an item's
        // field7 speak of the same bin.
        for (int i = 0; i < count; ++i)
            doc.GetBins().Append(new Bin(Point(10 + 20 * i, 20), i + 1));
    }
    static std::vector<int> placedBins(const QvtDoc& doc) {
        // Lists field7, the bin number, in the order the items stand in the layout. That is the
        // order of placement, not of the bins.
        std::vector<int> v;
        for (const Layout* item : doc.GetLayout().GetItems())
            v.push_back(item->field7);
        return v;
    }
    static std::vector<bool> taken(const QvtDoc& doc) {
        // Index i of the result belongs to bin i + 1.
        std::vector<bool> v;
        for (const auto& bin : doc.GetBins().GetBins())
            v.push_back(bin->taken);
        return v;
    }
};

TEST_F(QvtDocument, TheBinFileGivesThePalletAndTheBinsInLineOrder) {
    bins("# pallet of bins\n\n1000, 2000\n2, 3\n1, 100.0, 200.0\n2, 300.0, 200.0\n"
         "3, 100.0, 600.0\n4, 300.0, 600.0, spare\n");
    QvtDoc doc;
    ASSERT_EQ(doc.ReadBinFile(data("Mqvt.set")), -1)
        << "a comment line is the first line with a token";
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Could not get sheet's size! Posible error "
                                                     "in " + data("Mqvt.set")});

    // Metric millimetres in centimetres; 2 x 3 bins announced, four given: four bins.
    sink.clear();
    bins("\n1000, 2000\n\n2, 3\n1, 100.0, 200.0\n2, 300.0, 200.0\n3, 100.0, 600.0\n"
         "4, 300.0, 600.0, spare\n");
    QvtDoc metric;
    ASSERT_EQ(metric.ReadBinFile(data("Mqvt.set")), 0);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_DOUBLE_EQ(metric.GetTableBox().GetMax().GetX(), 100.0);
    EXPECT_DOUBLE_EQ(metric.GetTableBox().GetMax().GetY(), 200.0);
    EXPECT_DOUBLE_EQ(metric.GetTableBox().GetMin().GetX(), 0.0);
    ASSERT_EQ(metric.GetBins().GetCount(), 4);
    EXPECT_DOUBLE_EQ(metric.GetBin(4)->centre.GetX(), 30.0);
    EXPECT_DOUBLE_EQ(metric.GetBin(4)->centre.GetY(), 60.0);
    // Bins are looked up by number from 1 to the count, so both 0 and 5 give null with four bins.
    EXPECT_EQ(metric.GetBin(0), nullptr);
    EXPECT_EQ(metric.GetBin(5), nullptr);

    // Inch: as written; 12 bins numbered "1" to "12" in line order.
    run().metric = false;
    std::string twelve = "120.0, 60.0\n4, 3\n";
    // The first field is 9 on each of these lines, so the numbers 1 to 12 expected below can come
    // only from the order of the lines.
    for (int i = 1; i <= 12; ++i)
        twelve += "9, " + std::to_string(i * 10) + ".5, 7.25\n";
    inst.writeFile(data("Qvt.set"), twelve);
    QvtDoc inch;
    ASSERT_EQ(inch.ReadBinFile(data("Qvt.set")), 0);
    // 120.0 stays 120.0 in inches, where the metric file's 1000 became 100.
    EXPECT_DOUBLE_EQ(inch.GetTableBox().GetMax().GetX(), 120.0);
    ASSERT_EQ(inch.GetBins().GetCount(), 12);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(inch.GetBin(i)->number, std::to_string(i));
        EXPECT_DOUBLE_EQ(inch.GetBin(i)->centre.GetX(), i * 10 + 0.5);
    }
    // Clearing the taken flags keeps centres and numbers.
    inch.GetBin(3)->taken = true;
    inch.GetBin(12)->taken = true;
    // Bin 12 is the last one, so a loop that stops short would leave its flag set.
    inch.GetBins().ClearTaken();
    EXPECT_EQ(taken(inch), std::vector<bool>(12, false));
    EXPECT_EQ(inch.GetBin(12)->number, "12");
    EXPECT_DOUBLE_EQ(inch.GetBin(12)->centre.GetY(), 7.25);
}

TEST_F(QvtDocument, BinFilesThatFailTheOpening) {
    const std::string path = data("Mqvt.set");
    const std::string size = "Could not get sheet's size! Posible error in " + path;
    const std::string count = "Could not get number of bins! Posible error in " + path;
    const std::string cols = "Invalid number of cols and number of rows in parameter file";
    // The cases follow the order of reading: the file, the size, the counts, then the bin lines.
    // "1000 2000" fails as one value because commas separate fields. The last two cases return -1
    // with an empty message list: a bad bin line is not reported, and a blank line, skipped before
    // the size and the counts, counts as bad among the bins.
    const struct {
        const char* name;
        const char* text; // null: no file
        std::vector<std::string> texts;
    } cases[] = {
        {"no file",
         nullptr,
         {"Error open file  " + path + "\nPlease check file and/or path name."}},
        {"empty", "", {size}},
        {"three values for the size", "1000, 2000, 5\n2, 2\n", {size}},
        {"one value for the size", "1000 2000\n2, 2\n", {size}},
        {"a size that is no number", "1000, wide\n2, 2\n", {"Invalid float value in parameter file"}},
        {"no counts", "1000, 2000\n", {count}},
        {"three counts", "1000, 2000\n2, 2, 2\n", {count}},
        {"columns 2.5", "1000, 2000\n2.5, 3\n", {cols}},
        {"rows -1", "1000, 2000\n2, -1\n", {cols}},
        {"a bin line of two fields", "1000, 2000\n2, 1\n1, 100, 200\n2, 300\n", {}},
        {"a blank bin line", "1000, 2000\n2, 1\n1, 100, 200\n\n2, 300, 200\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        // Removes the file of the case before, so that a null text really means a missing file, as
        // opposed to the empty one of the second case.
        std::filesystem::remove(inst.host(path));
        if (c.text)
            bins(c.text);
        QvtDoc doc;
        EXPECT_EQ(doc.ReadBinFile(path), -1);
        EXPECT_EQ(sink.texts(), c.texts);
    }
    // A silent failure fails the whole opening without a word either.
    sink.clear();
    bins("1000, 2000\n2, 1\n1, 100, 200\n2, 300\n");
    // This program carries its mark and opens in other tests, so the bin file is what makes the
    // opening fail.
    partsList({part(1, program("PLATE", punchProgram(frameHits(0) + lastHit(0, "(LAST)"))))});
    QvtDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(QvtDocument, EachMarkedOutlineOfAProgramBecomesAPart) {
    bins("3048.0, 1524.0\n3, 2\n1, 508.0, 381.0\n2, 1524.0, 381.0\n3, 2540.0, 381.0\n"
         "4, 508.0, 1143.0\n5, 1524.0, 1143.0\n6, 2540.0, 1143.0\n");
    // Two parts cut free in one program; their last hits close the program.
    const std::string two = program(
        "TWO", punchProgram(frameHits(0) + frameHits(80) + lastHit(0, "(LAST)") +
                            lastHit(80, "(LAST2)")));
    // The same hits as the first part of TWO but without a label, so the missing mark is the one
    // difference.
    const std::string plain = program("PLAIN", punchProgram(frameHits(0) + lastHit(0, "")));
    // A combination program: a hole punched, the outline (20, 20)-(60, 50) mm cut by the laser.
    const std::string laser = program(
        "LASER", "G92X200.Y100.\nG90X40.Y35.T101\nM100\nG00X20.Y20.\nG01X60.Y20.F1000\n"
                 "G01X60.Y50.\nG01X20.Y50.\nG01X20.Y20.\nM104\nM101\nG50\n");
    partsList({part(1, two, 2), part(2, plain), part(3, laser, 5)});
    QvtDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    // An unmarked program is reported and passed over; the opening still succeeds with the others.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Found no last hit assigned in part PLAIN"});
    EXPECT_EQ(doc.GetParameterPath(), data("Mqvt.set"));
    EXPECT_DOUBLE_EQ(doc.GetTableBox().GetMax().GetX(), 304.8);
    EXPECT_EQ(doc.GetBins().GetCount(), 6);
    // Three list entries and three parts, but not one for one: TWO gives two, PLAIN none and LASER
    // one. The two parts of TWO share one stored program, hence two programs.
    ASSERT_EQ(doc.PartCount(), 3);
    EXPECT_EQ(doc.GetPrograms().GetCount(), 2);
    EXPECT_EQ(doc.GetSelectedIndex(), 0);

    const QvtPart* first = doc.GetQvtPart(0);
    const QvtPart* second = doc.GetQvtPart(1);
    EXPECT_EQ(first->GetName(), "TWO");
    EXPECT_EQ(second->GetName(), "TWO:2");
    EXPECT_EQ(second->baseName, "TWO:2");
    // Both parts give the same figures although the second lies 80 mm to the right, because each
    // is measured from its own corner: 65 - 20 = 45 mm for the first and 145 - 100 = 45 mm for the
    // second. Number, quantity and path come from the one list entry they share.
    for (const QvtPart* p : {first, second}) {
        EXPECT_EQ(p->partInPart, 1);
        EXPECT_EQ(p->number, 1);
        EXPECT_EQ(p->quantity, 2);
        EXPECT_EQ(p->path, two);
        // The outline at the origin, 4 x 3 cm; the last hit (65, 50) mm of its own frame
        // measured from the outline's corner (20, 20) mm.
        const BoundingBox box = p->GetBox();
        EXPECT_NEAR(box.GetMin().GetX(), 0, 1e-9);
        EXPECT_NEAR(box.GetMin().GetY(), 0, 1e-9);
        EXPECT_NEAR(box.GetMax().GetX(), 4, 0.001);
        EXPECT_NEAR(box.GetMax().GetY(), 3, 0.001);
        EXPECT_NEAR(p->lastHit.GetX(), 4.5, 0.001);
        EXPECT_NEAR(p->lastHit.GetY(), 3.0, 0.001);
    }
    // Each part's placement reference stands on its own last-hit block.
    StructureLibrary* geometry = doc.GetPrograms().Find(two);
    ASSERT_NE(geometry, nullptr);
    // Blocks are found by their full text, label and line break included.
    EXPECT_EQ(first->GetReference()->GetStructure(), geometry->FindStructure("X65.Y50.T20(LAST)\n"));
    EXPECT_EQ(second->GetReference()->GetStructure(),
              geometry->FindStructure("X145.Y50.T20(LAST2)\n"));

    // The laser-cut part needs no mark; it has no block to refer to. Its last point is the end of
    // the first cut that starts on its outline, (60, 20) mm, with the unloader's y.
    const QvtPart* cut = doc.GetQvtPart(2);
    EXPECT_EQ(cut->GetName(), "LASER");
    // 0 here against 1 for the parts of TWO tells a part taken without a marked hit from one found
    // by its mark.
    EXPECT_EQ(cut->partInPart, 0);
    EXPECT_EQ(cut->quantity, 5);
    EXPECT_EQ(cut->GetReference()->GetStructure(), nullptr);
    EXPECT_NEAR(cut->GetBox().GetMax().GetX(), 4, 0.001);
    EXPECT_NEAR(cut->lastHit.GetX(), 4.0, 0.001);
    // The value comes to (20 + 254) * 0.01 - 2.0 = 0.74 cm above the corner, whereas the cut
    // itself ends at y = 20 mm, which would give 0. The x is taken from the cut: 60 - 20 = 40 mm,
    // or 4.0 cm.
    EXPECT_NEAR(cut->lastHit.GetY(), (10 * 2.0 + 254) * 0.01 - 2.0, 0.001);
}

TEST_F(QvtDocument, ProgramsThatGiveNoPart) {
    bins("1000, 1000\n1, 1\n1, 500, 500\n");
    const std::string cannotCreate =
        "Cannot create part from list. Please check gcode files for error.";
    // Three ways to end without a part, told apart by their messages. A mark in a comment ahead of
    // G92 does not count as a mark. One on the G70 block does, but no hit carries it, so the part
    // is invalid. With nothing punched, loading the geometry fails first and the general message
    // does not follow.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> texts;
    } cases[] = {
        {"the mark only in a comment line of the header",
         "(LAST)\nG92X200.Y100.\n" + frameHits(0) + lastHit(0, "") + "G50\n",
         {"Found no last hit assigned in part NOPART", cannotCreate}},
        {"marked in the header, no marked hit",
         "G92X200.Y100.\nG70X10.Y10.(LAST)\n" + frameHits(0) + lastHit(0, "") + "G50\n",
         {"Invalid Qvt Part: NOPART.", cannotCreate}},
        {"marked, nothing punched",
         "G92X200.Y100.\nG70X10.Y10.(LAST)\nG50\n",
         {"Error loading geometry data for part NOPART"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        partsList({part(1, program("NOPART", c.text))});
        QvtDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        EXPECT_EQ(sink.texts(), c.texts);
        // A failed opening leaves no half-built part in the list.
        EXPECT_EQ(doc.PartCount(), 0);
    }
}

TEST_F(QvtDocument, APartSitsWithItsLastHitAboveTheBinCentre) {
    QvtDoc doc;
    const QvtPart& p = addPart(doc, 1, "P", 3);
    // In x the last hit lies over the bin centre: 10 - 2 = 8. In y it lies above it: the corner at
    // about 26.48 puts the hit at 27.48, some 7.48 over the centre at 20.
    const Point at = QvtDoc::BinPlacement(p, Point(10, 20));
    EXPECT_DOUBLE_EQ(at.GetX(), 8);
    EXPECT_NEAR(at.GetY(), 26.48031496062992, 1e-12);
}

TEST_F(QvtDocument, PartsTakeTheFirstFreeBinsUpToTheirQuantity) {
    QvtDoc doc;
    layouttest::RecordingCanvas canvas(doc);
    addBins(doc, 5);
    QvtPart& p = addPart(doc, 1, "P", 3);
    for (int i = 0; i < 3; ++i) {
        // AddLayoutItem checks the count but leaves raising it to the caller, so the test does it.
        // The fourth call is refused because 3 of 3 are placed, although bins 4 and 5 are still
        // free.
        ASSERT_TRUE(doc.AddLayoutItem(0, 0));
        ++p.placedCount; // the part list counts the piece
    }
    EXPECT_FALSE(doc.AddLayoutItem(0, 0));
    EXPECT_EQ(placedBins(doc), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(taken(doc), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_TRUE(doc.IsModified());
    // One hint for each successful placement; the refused call sends none.
    ASSERT_EQ(canvas.hints.size(), 3u);
    EXPECT_EQ(canvas.hints[0].first, kHintLayoutAdded);
    EXPECT_EQ(canvas.hints[0].second, doc.GetLayout().GetAt(0));
    // The item on bin 2: its last hit (2, 1) from its corner lands above (30, 20).
    const Layout* second = doc.GetLayout().GetAt(1);
    EXPECT_EQ(second->partPosition, 1);
    // 30 - 2 = 28. The y is the same as for bin 1, since addBins puts the bins in one row.
    EXPECT_DOUBLE_EQ(second->GetPosition().GetX(), 28);
    EXPECT_NEAR(second->GetPosition().GetY(), 26.48031496062992, 1e-9);

    // Removing the part on bin 2 frees it; the next placement takes it again.
    Layout* item = doc.GetLayout().GetAt(1);
    // Removing takes the item out of the layout and lowers the part's count, but leaves the object
    // to the caller, who deletes it.
    ASSERT_TRUE(doc.RemoveLayoutItem(item));
    delete item;
    EXPECT_EQ(p.placedCount, 2);
    EXPECT_EQ(taken(doc), (std::vector<bool>{true, false, true, false, false}));
    ASSERT_TRUE(doc.AddLayoutItem(0, 0));
    // The lowest free bin is taken, while the item goes to the end of the layout: bin 2 stands
    // last.
    EXPECT_EQ(placedBins(doc), (std::vector<int>{1, 3, 2}));

    // Another part fills the last two bins; then every bin is taken.
    QvtPart& q = addPart(doc, 2, "Q", 9);
    EXPECT_TRUE(doc.AddLayoutItem(1, 0));
    // Q may have nine pieces, so here it is the bins that run out: 4 and 5 are taken and the third
    // call fails.
    EXPECT_TRUE(doc.AddLayoutItem(1, 0));
    EXPECT_FALSE(doc.AddLayoutItem(1, 0));
    EXPECT_EQ(placedBins(doc), (std::vector<int>{1, 3, 2, 4, 5}));
    (void)q;
    // An index past the last part is refused without a message.
    EXPECT_FALSE(doc.AddLayoutItem(7, 0));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(QvtDocument, ALayoutReadWithMorePiecesThanTheQuantityPlacesNoMore) {
    bins("3048.0, 1524.0\n3, 2\n1, 508.0, 381.0\n2, 1524.0, 381.0\n3, 2540.0, 381.0\n"
         "4, 508.0, 1143.0\n5, 1524.0, 1143.0\n6, 2540.0, 1143.0\n");
    const std::string plate = program("PLATE", punchProgram(frameHits(0) + lastHit(0, "(LAST)")));
    partsList({part(1, plate, 3)});
    std::vector<fixtures::RvaneLayoutLine> lines;
    // Four pieces for a quantity of three, in no order of bins. Bin 9 lies beyond the six bins of
    // the file.
    for (int bin : {2, 4, 9, 1}) {
        fixtures::RvaneLayoutLine line;
        line.name = "PLATE";
        line.path = plate;
        line.x = 100 * bin;
        line.y = 100;
        line.bin = bin;
        lines.push_back(line);
    }
    inst.writeFile(data("RVANE_LAYOUT.DAT"), fixtures::rvaneLayoutText(lines));
    // Has to be set before the opening, which reads the layout file along with the parts.
    run().layoutFlag = true;
    QvtDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    EXPECT_EQ(doc.GetPart(0)->placedCount, 4);
    // The bins of the items are taken; bin 9 names no bin.
    EXPECT_EQ(taken(doc), (std::vector<bool>{true, true, false, true, false, false}));
    // 4 placed against a quantity of 3 is refused although bins 3, 5 and 6 are free. A check for
    // equality alone would let a fifth piece through.
    EXPECT_FALSE(doc.AddLayoutItem(0, 0));
    EXPECT_EQ(doc.GetLayout().GetCount(), 4);
}

TEST_F(QvtDocument, APlacedPartMovesToAnotherBin) {
    QvtDoc doc;
    layouttest::RecordingCanvas canvas(doc);
    addBins(doc, 3);
    addPart(doc, 1, "P", 2);
    ASSERT_TRUE(doc.AddLayoutItem(0, 0));
    Layout& item = *doc.GetLayout().GetAt(0);
    // Bin 1's centre (10, 20) lies 2 right of the placed box's left edge (8) and 9.48 below its
    // top edge (29.48).
    double ox = 0, oy = 0;
    ASSERT_TRUE(doc.GetDragOffset(item, ox, oy));
    EXPECT_NEAR(ox, 2, 1e-9);
    EXPECT_NEAR(oy, 3 - (20 - 26.48031496062992), 1e-9);

    // Clears what the placement left behind, so that the hint and the modified flag checked below
    // stem from the move.
    canvas.hints.clear();
    doc.SetModifiedFlag(false);
    doc.AssignBin(item, *doc.GetBin(3));
    // The test marks the new bin itself. What the flags below show of AssignBin is that it freed
    // bin 1.
    doc.GetBin(3)->taken = true;
    EXPECT_EQ(item.field7, 3);
    // 50 - 2 = 48, the same rule as for a first placement.
    EXPECT_DOUBLE_EQ(item.GetPosition().GetX(), 48);
    EXPECT_NEAR(item.GetPosition().GetY(), 26.48031496062992, 1e-9);
    EXPECT_EQ(taken(doc), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(canvas.hints.size(), 1u);
    EXPECT_EQ(canvas.hints[0].first, kHintRefreshAll);
    EXPECT_TRUE(doc.IsModified());

    // An item whose bin does not exist has no drag offset.
    item.field7 = 7;
    EXPECT_FALSE(doc.GetDragOffset(item, ox, oy));
}

TEST_F(QvtDocument, TheRejectFileListsThePartsPlacedNowhere) {
    QvtDoc doc;
    // The qualified call runs the base class's opening instead of QvtDoc's own, so the bins can
    // come from addBins rather than from a bin file.
    ASSERT_TRUE(doc.CTrayRizeroDoc::OnOpenDocument(data("RVANE_PARTS.DAT")));
    addBins(doc, 2);
    addPart(doc, 1, "A", 5);
    addPart(doc, 2, "B", 2);
    ASSERT_TRUE(doc.AddLayoutItem(0, 0));
    doc.GetPart(0)->placedCount = 1;
    // A has one piece of five placed and is not listed; a part counts as rejected when none of its
    // pieces is placed. B follows with 0 placed of 2.
    ASSERT_EQ(doc.WriteRejectFile(), 0);
    EXPECT_EQ(inst.readFile(data("RVANE_REJECT.DAT")),
              "1" + std::string(19, ' ') + "\r\n2,B,C:\\KTV9R\\INP\\B,0,2");
    doc.GetPart(1)->placedCount = 1;
    ASSERT_EQ(doc.WriteRejectFile(), 0);
    // The count fills a field of 20 characters. With nothing rejected the field is blank rather
    // than "0", and no line follows.
    EXPECT_EQ(inst.readFile(data("RVANE_REJECT.DAT")), std::string(20, ' '));
}

} // namespace
