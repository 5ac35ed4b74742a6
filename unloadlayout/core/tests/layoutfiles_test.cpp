// The unloading layout files: the parts list and the layout read, the layout, view and reject
// files written, and a view file that cannot be made stopping the save.
#include "unloadlayout/core/layoutdoc.h"

#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/golden.h"
#include "unloadlayout/core/tests/layoutfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace layouttest;

// Checks the text files around a layout in both directions: the parts list and the layout file are
// read into records and items, and the layout, view and reject files are written and compared with
// exact text. The mode and the units in run() decide how names, lengths and some fields are
// treated, so they are set before a document opens. Opening only fixes the paths; the reads and
// writes are then called one by one. Writing the layout also writes its view, and the last tests
// check that the two are replaced in step, even when the process dies halfway or the view cannot
// be made.
class LayoutFiles : public LayoutTestBase {
  protected:
    // Writes the parts list (count line and the lines given) and opens a document on it.
    void openParts(TestLayoutDoc& doc, const std::string& lines, const std::string& count = "2") {
        // The list is written before the document opens on it. The count goes on a line of its own
        // in front of the part lines.
        inst.writeFile(data("RVANE_PARTS.DAT"), count + "\n" + lines);
        ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    }
    // The layout file's text as the editor wrote it (text mode: CR LF on the disk).
    std::string layoutText() {
        std::string bytes = inst.readFile(data("RVANE_LAYOUT.DAT"));
        std::string text;
        // Drops a CR only where an LF follows, so a stray CR elsewhere would stay in the text and
        // fail the comparison.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                text += bytes[i];
        return text;
    }
    // The parts as the part-remover document makes them from the records: a 10 x 10 outline each.
    void makeParts(TestLayoutDoc& doc, const std::vector<PartsListRecord>& records) {
        // AddPart takes only the number, name, size and path. The other fields are copied over
        // because the layout lines are written from the part: base name, filler and angle each end
        // up in a column.
        for (const PartsListRecord& r : records) {
            Ul_Part& p = doc.AddPart(r.number, r.name, 10, 10, r.path);
            p.baseName = r.baseName;
            p.rotationAngle = r.rotationAngle;
            p.quantity = r.quantity;
            p.filler = r.filler;
        }
    }
};

// The first line has eleven fields and the second twelve. The twelfth is the number already
// unloaded, which may be missing and then counts as 0.
const char* const kTwoParts = "1,PART1,C:\\KTV9R\\INP\\PART1,0,5,MILD,1.5,1.0,2.0,5,0\n"
                              "2,PART2,C:\\KTV9R\\INP\\PART2,1,3,MILD,0.063,1.0,1.0,4,0,1\n";

TEST_F(LayoutFiles, PartsListLinesBecomeRecords) {
    // In this mode one line makes one record and the name stays as it is. The part remover mode
    // would add the angle to the name.
    run().mode = kModeQvt;
    TestLayoutDoc doc;
    openParts(doc, kTwoParts);
    std::vector<PartsListRecord> records;
    ASSERT_TRUE(doc.ReadPartsFile(records));
    EXPECT_TRUE(sink.records().empty());
    ASSERT_EQ(records.size(), 2u);
    // Eleven fields: nothing unloaded yet.
    const PartsListRecord& a = records[0];
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.name, "PART1");
    EXPECT_EQ(a.baseName, "PART1");
    EXPECT_EQ(a.path, "C:\\KTV9R\\INP\\PART1");
    EXPECT_EQ(a.filler, '0');
    EXPECT_EQ(a.quantity, 5);
    EXPECT_EQ(a.material, "MILD");
    EXPECT_DOUBLE_EQ(a.thickness, 1.5);
    // The ninth field is 2.0 and the eighth 1.0 in this line, so a reader that is off by one
    // column would be noticed.
    EXPECT_DOUBLE_EQ(a.weightFactor, 2.0);
    EXPECT_EQ(a.total, 5);
    EXPECT_EQ(a.unloaded, 0);
    EXPECT_EQ(a.rotationAngle, 0);
    EXPECT_EQ(records[1].filler, '1');
    EXPECT_EQ(records[1].unloaded, 1);
}

TEST_F(LayoutFiles, PartsListRules) {
    const std::string part = "1,P,C:\\KTV9R\\INP\\P,0,5,MILD,1.5,1.0,1.0,5,0,0\n";
    struct Case {
        const char* name;
        int mode;
        std::string count, lines;
        bool ok;
        int records;
        std::vector<std::string> messages; // "<parts>" stands for the parts file's path
    };
    // Some rows are errors of the whole file: a quantity that is no number stops the read with no
    // records, although a good line follows it. Others cost only their own line, such as one of
    // ten fields, which is too short. The count is not a limit: in the row with short lines it
    // says 1, yet the good second line is read.
    const Case cases[] = {
        {"fully unloaded parts make none",
         kModeQvt,
         "2",
         "1,DONE,C:\\D,0,0,MILD,1,1,1,5,0,5\n" + part,
         true,
         1,
         {}},
        {"no part left",
         kModeQvt,
         "1",
         "1,DONE,C:\\D,0,0,MILD,1,1,1,5,0,5\n",
         false,
         0,
         {"Error in <parts>"}},
        {"quantity no number",
         kModeQvt,
         "1",
         "1,P,C:\\P,0,x,MILD,1,1,1,5,0,0\n" + part,
         false,
         0,
         {"Error in <parts>"}},
        {"negative total",
         kModeJrw,
         "1",
         "1,P,C:\\P,0,1,MILD,1,1,1,-5,0,0\n",
         false,
         0,
         {"Error in <parts>"}},
        {"count no number", kModeQvt, "x", part, true, 1, {"Invalid number of part"}},
        {"bin mode takes a thickness that is no number as 0",
         kModeQvt,
         "1",
         "1,P,C:\\P,0,5,MILD,abc,1.0,1.0,5,0,0\n",
         true,
         1,
         {}},
        {"other modes refuse it",
         kModeJrw,
         "1",
         "1,P,C:\\P,0,5,MILD,abc,1.0,1.0,5,0,0\n",
         false,
         0,
         {"Error in <parts>"}},
        {"short lines are passed over",
         kModeJrw,
         "1",
         "1,P,C:\\P,0,5,MILD,1,1,1,5\n" + part,
         true,
         1,
         {}},
        {"lines before the count line", kModeJrw, "", "a,b\n\n3\n" + part, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayoutRunMode();
        run().mode = c.mode;
        sink.clear();
        TestLayoutDoc doc;
        openParts(doc, c.lines, c.count);
        std::vector<PartsListRecord> records;
        EXPECT_EQ(doc.ReadPartsFile(records), c.ok);
        EXPECT_EQ(static_cast<int>(records.size()), c.records);
        std::vector<std::string> expected;
        // The message is taken by value because the placeholder in it is replaced by the real
        // path, which is not known when the table is built. The 7 is the length of "<parts>".
        for (std::string m : c.messages) {
            if (m.find("<parts>") != std::string::npos)
                m.replace(m.find("<parts>"), 7, data("RVANE_PARTS.DAT"));
            expected.push_back(m);
        }
        EXPECT_EQ(sink.texts(), expected);
        // Picks out the bin mode row whose thickness is "abc". The record is kept with a thickness
        // of 0, while the stacking cell refuses the same line.
        if (c.records == 1 && c.mode == kModeQvt && c.lines.find("abc") != std::string::npos) {
            EXPECT_DOUBLE_EQ(records[0].thickness, 0);
        }
    }

    // A missing parts list.
    sink.clear();
    TestLayoutDoc doc;
    // Opening succeeds without the file. The failure comes from the read, which names the path in
    // its message.
    ASSERT_TRUE(doc.OnOpenDocument(data("NONE.DAT")));
    std::vector<PartsListRecord> records;
    EXPECT_FALSE(doc.ReadPartsFile(records));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Error open file  " + data("NONE.DAT") +
                                                      "\nPlease check file and/or path name."}));
}

TEST_F(LayoutFiles, LongFieldsAndLinesAreReadWhole) {
    run().mode = kModeJrw;
    // The path comes to 303 characters and the name to 100. Each must arrive uncut, and the fields
    // behind them must still be found in their right columns.
    const std::string name(100, 'N'), path = "C:\\" + std::string(300, 'p'), material(30, 'M');
    TestLayoutDoc doc;
    openParts(doc, "1," + name + "," + path + ",0,5," + material + ",1,1,1,5,0,0\n", "1");
    std::vector<PartsListRecord> records;
    ASSERT_TRUE(doc.ReadPartsFile(records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, name);
    EXPECT_EQ(records[0].baseName, name);
    EXPECT_EQ(records[0].path, path);
    EXPECT_EQ(records[0].material, material);
    EXPECT_EQ(records[0].total, 5);
}

TEST_F(LayoutFiles, PartRemoverPartsComeWithTheirRotatedPrograms) {
    // The twin's program is looked for under the part's path with the angle added, here PART1 and
    // 180. The presence of this file is what turns one line of the list into two records.
    inst.writeFile("C:\\KTV9R\\INP\\PART1180.gcd", "%\n");
    const std::string parts = "1,PART1,C:\\KTV9R\\INP\\PART1,0,5,MILD,1.5,1.0,1.0,5,0,0\n";
    {
        TestLayoutDoc doc;
        openParts(doc, parts, "1");
        std::vector<PartsListRecord> records;
        ASSERT_TRUE(doc.ReadPartsFile(records));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "PART1 (0)");
        EXPECT_EQ(records[0].baseName, "PART1");
        EXPECT_EQ(records[0].path, "C:\\KTV9R\\INP\\PART1");
        EXPECT_EQ(records[1].name, "PART1 (180)");
        EXPECT_EQ(records[1].baseName, "PART1");
        EXPECT_EQ(records[1].path, "C:\\KTV9R\\INP\\PART1180");
        EXPECT_EQ(records[1].rotationAngle, 180);
        // The twin takes over the quantity of the line it comes from; the 5 is not split between
        // the two angles.
        EXPECT_EQ(records[1].quantity, 5);

        // The twin's layout line: base name, its own program, its angle.
        makeParts(doc, records);
        doc.SetTableBox(BoundingBox(0, 0, 100, 100));
        // Index 1 is the twin. Its layout line has to lead back to the right part when it is read
        // again, so it holds the base name in the name column and the angle in the last one.
        ASSERT_TRUE(doc.AddLayoutItem(1, 1));
        ASSERT_EQ(doc.WriteLayoutFile(), 0);
        EXPECT_EQ(layoutText(), "1          \n"
                                "1,PART1,C:\\KTV9R\\INP\\PART1180,0,1,0.0400,1.6140,0,10.0000,"
                                "10.0000,180\n");
    }
    // SY2 edit mode keeps the base part's name; the twin still carries its angle.
    run().sy2Edit = true;
    {
        TestLayoutDoc doc;
        openParts(doc, parts, "1");
        std::vector<PartsListRecord> records;
        ASSERT_TRUE(doc.ReadPartsFile(records));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "PART1");
        EXPECT_EQ(records[1].name, "PART1 (180)");
    }
    // A rotation table gives the quantity per angle; an angle of count 0 makes no part.
    run().sy2Edit = false;
    TestLayoutDoc doc;
    // The table is keyed by base name and angle and has to be filled before the list is read. The
    // base part gets 0 and disappears, while the twin gets 2 in place of the 5 from the list.
    doc.rotation[{"PART1", 0}] = 0;
    doc.rotation[{"PART1", 180}] = 2;
    openParts(doc, parts, "1");
    std::vector<PartsListRecord> records;
    ASSERT_TRUE(doc.ReadPartsFile(records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "PART1 (180)");
    EXPECT_EQ(records[0].quantity, 2);
    EXPECT_EQ(records[0].rotationQuantity, 2);
}

TEST_F(LayoutFiles, LayoutLinesBecomeItems) {
    run().mode = kModeKz;
    TestLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    Ul_Part& a = doc.AddPart(1, "A (0)", 10, 10);
    // The value is set on the part so that the test can see it arrive in the item made from a
    // layout line.
    a.comment.armY = 7;
    doc.AddPart(1, "A (90)", 10, 10);
    doc.AddPart(2, "B (0)", 10, 10);
    // The file begins with an empty line and has a blank in front of its count, both of which the
    // reader must get past. The count of 3 does not end the reading either: the last of the eight
    // lines still becomes an item.
    inst.writeFile(data("RVANE_LAYOUT.DAT"), "\n 3          \n"
                                             "1,A,C:\\A,0,1,12.5000,3.0000,4,10.0,10.0,90\n"
                                             "2,B,C:\\B,0,1,1,2,0,10,10\n"
                                             "1,A,C:\\A,2,1,1,2,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,1,2,0,10,10,45\n"
                                             "1,A,C:\\A,0,1,x,2,0,10,10,0\n"
                                             "1,A,C:\\A,0,-1,1,2,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,1,2\n"
                                             "1,A,C:\\A,0,1,5,6,0\n");
    // Lines that are refused do not fail the read. It returns 0, and the good lines stay in the
    // layout.
    ASSERT_EQ(doc.ReadLayoutFile(doc.GetLayoutPath()), 0);
    // Field 3 "2" and an angle without a part go silently; a field that is no number is named,
    // with the file and the line.
    const std::string file = "\n" + doc.GetLayoutPath() + "\nLine ";
    EXPECT_EQ(
        sink.texts(),
        (std::vector<std::string>{
            "Invalid coordinate values in layout file" + file + "7: 1,A,C:\\A,0,1,x,2,0,10,10,0",
            "Invalid integer value in layout file" + file + "8: 1,A,C:\\A,0,-1,1,2,0,10,10,0"}));
    const LayoutList& layout = doc.GetLayout();
    // The items stand in the order of the parts, not of the file: the last line names part 1 and
    // comes first. Code that pairs items with lines by index would go wrong.
    ASSERT_EQ(layout.GetCount(), 3);
    // The last line has no angle: part "A (0)".
    const Layout* first = layout.GetAt(0);
    EXPECT_EQ(first->partPosition, 1);
    EXPECT_EQ(first->GetPosition(), Point(5, 6));
    EXPECT_EQ(first->comment.armY, 7);
    EXPECT_EQ(first->label, "1");
    // The angle of 90 in the line leads to the part named "A (90)", the second one in the list.
    // The line for B has no angle and is taken as 0, which leads to "B (0)".
    const Layout* turned = layout.GetAt(1);
    EXPECT_EQ(turned->partPosition, 2);
    EXPECT_EQ(turned->GetPosition(), Point(12.5, 3));
    EXPECT_EQ(turned->field7, 4);
    EXPECT_EQ(turned->pieceCount, 1);
    EXPECT_EQ(layout.GetAt(2)->partPosition, 3);
    EXPECT_EQ(layout.GetAt(2)->GetPosition(), Point(1, 2));
}

// A line whose part number names no part is passed over as before, with a line in the run log
// that names it (a save drops it); a position that is no finite number, or one far off every
// table, is refused as a value that is no number is, so that it is never written back.
TEST_F(LayoutFiles, LayoutLinesOfNoPartOrNoPlaceAreNamed) {
    run().mode = kModeQvt;
    TestLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    doc.AddPart(1, "A", 10, 10);
    const std::string log = inst.folder("FMS_TEMP") + "run.log";
    // Starts the log empty, so that the searches below see only what this read has written.
    inst.writeFile(log, "");
    // The first three part lines have numbers that match no part: 0, 70000 and 2147483648, one
    // more than a 32 bit signed integer can hold. The next four have a position that is refused.
    // The last one stands exactly at the limit of 100000 on both axes and is accepted, while
    // -100001 one line earlier is not.
    inst.writeFile(data("RVANE_LAYOUT.DAT"), "8\n"
                                             "0,A,C:\\A,0,1,1,2,0,10,10,0\n"
                                             "70000,A,C:\\A,0,1,1,2,0,10,10,0\n"
                                             "2147483648,A,C:\\A,0,1,1,2,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,nan,2,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,1,-inf,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,1e300,2,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,1,-100001,0,10,10,0\n"
                                             "1,A,C:\\A,0,1,-100000,100000,0,10,10,0\n");
    ASSERT_EQ(doc.ReadLayoutFile(doc.GetLayoutPath()), 0);
    const std::string file = "Invalid coordinate values in layout file\n" + doc.GetLayoutPath();
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{file + "\nLine 5: 1,A,C:\\A,0,1,nan,2,0,10,10,0",
                                        file + "\nLine 6: 1,A,C:\\A,0,1,1,-inf,0,10,10,0",
                                        file + "\nLine 7: 1,A,C:\\A,0,1,1e300,2,0,10,10,0",
                                        file + "\nLine 8: 1,A,C:\\A,0,1,1,-100001,0,10,10,0"}));
    ASSERT_EQ(doc.GetLayout().GetCount(), 1);
    EXPECT_EQ(doc.GetLayout().GetAt(0)->GetPosition(), Point(-100000, 100000));
    const std::string logged = inst.readFile(log);
    for (const char* line :
         {"Line 2 of the layout file ", "Line 3 of the layout file ", "Line 4 of the layout file "})
        EXPECT_NE(logged.find(line + data("RVANE_LAYOUT.DAT") + " names no part of the job"),
                  std::string::npos)
            << line << logged;
    EXPECT_NE(logged.find("(70000, A): the piece is passed over."), std::string::npos) << logged;
    // The other way round, a refused position is shown as a message and does not appear in the log
    // as a line without a part.
    EXPECT_EQ(logged.find("Line 5 of"), std::string::npos) << logged;
}

TEST_F(LayoutFiles, LayoutFileModes) {
    // Metric files hold millimetres; SY2 edit mode and the other modes find parts by name alone.
    struct Case {
        const char* name;
        int mode;
        bool metric, sy2;
        const char* partName;
        double x;
    };
    // The same line with x = 12.5 is read in each row. In the metric row the file holds
    // millimetres and the document centimetres, so 12.5 becomes 1.25. Only that row has the angle
    // in the part's name.
    const Case cases[] = {
        {"metric", kModeKz, true, false, "A (0)", 1.25},
        {"SY2 edit", kModeKz, false, true, "A", 12.5},
        {"bin mode", kModeQvt, false, false, "A", 12.5},
        {"stacking cell", kModeJrw, false, false, "A", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayoutRunMode();
        run().mode = c.mode;
        run().metric = c.metric;
        run().sy2Edit = c.sy2;
        TestLayoutDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        doc.AddPart(1, c.partName, 10, 10);
        inst.writeFile(doc.GetLayoutPath(), "1\n1,A,C:\\A,0,1,12.5,30,0,10,10,0\n");
        ASSERT_EQ(doc.ReadLayoutFile(doc.GetLayoutPath()), 0);
        ASSERT_EQ(doc.GetLayout().GetCount(), 1);
        EXPECT_NEAR(doc.GetLayout().GetAt(0)->GetPosition().GetX(), c.x, 1e-12);
    }

    // No count line, a count line of two fields, no file.
    for (const char* text : {"", "\n\n", "1,2\n1,A,C:\\A,0,1,12.5,30,0,10,10,0\n"}) {
        SCOPED_TRACE(text);
        sink.clear();
        TestLayoutDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        inst.writeFile(doc.GetLayoutPath(), text);
        EXPECT_EQ(doc.ReadLayoutFile(doc.GetLayoutPath()), -1);
        EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Error in layout file"}));
    }
    sink.clear();
    // This document has never been opened. The reader works from the path it is given, not from
    // the document's own.
    TestLayoutDoc doc;
    EXPECT_EQ(doc.ReadLayoutFile(data("NONE.DAT")), -1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Error open file  " + data("NONE.DAT") +
                                                      "\nPlease check file and/or path name."}));
}

TEST_F(LayoutFiles, LayoutLinesAreRoundedAndWrittenByMode) {
    struct Case {
        const char* name;
        int mode;
        bool metric;
        double x, y, sizeX, sizeY;
        const char* line;
    };
    // The rows differ in what the mode lets through. An item with 6 pieces and field7 of 4 is
    // written as 1 and 0 for the part remover, as 1 and 4 in the bin mode, and as 6 and 4 in the
    // stacking cell, which also writes 0 for the angle. In inches the values are brought to
    // thousandths, so 1.23449 becomes 1.2340 and 2.0006 becomes 2.0010. In metric the centimetres
    // are turned into millimetres, and 12.3456 is written as 123.4500.
    const Case cases[] = {
        {"inch rounding", kModeKz, false, 1.23449, 1.23496, 2.0004, 2.0006,
         "7,A,C:\\A,1,1,1.2340,1.2350,0,2.0000,2.0010,90\n"},
        {"metric", kModeKz, true, 12.3456, 0.5, 2, 3,
         "7,A,C:\\A,1,1,123.4500,5.0000,0,20.0000,30.0000,90\n"},
        {"bin mode: the bin", kModeQvt, false, 1, 2, 2, 3,
         "7,A,C:\\A,1,1,1.0000,2.0000,4,2.0000,"
         "3.0000,90\n"},
        {"stacking cell: pieces and stack, no angle", kModeJrw, false, 1, 2, 2, 3,
         "7,A,C:\\A,1,6,1.0000,2.0000,4,2.0000,3.0000,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayoutRunMode();
        run().mode = c.mode;
        run().metric = c.metric;
        TestLayoutDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
        Ul_Part& part = doc.AddPart(7, "A (90)", c.sizeX, c.sizeY, "C:\\A");
        part.baseName = "A";
        part.filler = '1';
        part.rotationAngle = 90;
        ASSERT_TRUE(doc.AddLayoutItem(0, 1));
        Layout* item = doc.GetLayout().GetAt(0);
        // The placement rules would give a position of their own, so the item is moved to the
        // row's values before the file is written.
        item->MoveTo(Point(c.x, c.y), nullptr);
        item->field7 = 4;
        item->pieceCount = 6;
        ASSERT_EQ(doc.WriteLayoutFile(), 0);
        EXPECT_EQ(layoutText(), std::string("1          \n") + c.line);
        // The view data: the values just written.
        ASSERT_EQ(run().viewData.size(), 1u);
        EXPECT_EQ(run().viewData[0].baseName, "A");
        EXPECT_EQ(run().viewData[0].angle, 90);
    }
}

TEST_F(LayoutFiles, RejectFileCountsInATwentyCharacterField) {
    TestLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    Ul_Part& a = doc.AddPart(1, "A (0)", 10, 10, "C:\\A");
    Ul_Part& b = doc.AddPart(2, "B (90)", 10, 10, "C:\\B90");
    a.quantity = 3;
    b.quantity = 2;
    b.filler = '1';
    // Each record gives what is still to be placed, quantity less placedCount, here 3 and 2. The
    // name keeps its angle, unlike in the layout file. The count of records fills a field of 20
    // characters, and each record starts with its own line feed, so the file ends without one.
    ASSERT_EQ(doc.WriteRejectFile(), 0);
    // Text mode: each record's leading line feed is CR LF; no line feed at the end.
    EXPECT_EQ(inst.readFile(doc.GetRejectPath()),
              "2                   \r\n1,A (0),C:\\A,0,3\r\n2,B (90),C:\\B90,1,2");
    // The counts are set directly, as only the difference to the quantity matters. With nothing
    // left over the count field stays blank instead of showing a 0.
    a.placedCount = 3;
    b.placedCount = 2;
    ASSERT_EQ(doc.WriteRejectFile(), 0);
    EXPECT_EQ(inst.readFile(doc.GetRejectPath()), std::string(20, ' '));
}

TEST_F(LayoutFiles, ViewFileOfTwoItems) {
    // An inch stacking table of 100 x 50 with the arrow drawn, the grid and two reference
    // rectangles switched on, and two parts placed: a square and a notched plate.
    run().referenceGridFlag = 1;
    run().tables.gridPitchX = 12.5;
    run().tables.gridPitchY = 10;
    run().referenceRectFlag = 1;
    run().tables.referenceRectCount = 2;
    run().tables.referenceRects[0] = {5, 5, 40, 30};
    run().tables.referenceRects[1] = {50, 5, 40, 30};
    TestLayoutDoc doc;
    RecordingCanvas canvas(doc);
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    // The table box has to be set before the arrow is drawn below, since the arrow is laid out
    // from it.
    doc.SetTableBox(BoundingBox(0, 0, 100, 50));
    canvas.driver.SetLayoutTables(&run().tables);
    canvas.driver.DrawUnloadingArrow(doc.GetTableBox());
    doc.AddPart(1, "SQUARE", 10, 10);
    Ul_Part& plate = doc.AddPart(2, "PLATE", 10, 10);
    // The outline that AddPart made is replaced by a plate of 20 by 8 with a notch in its top
    // edge, 4 wide and 3 deep. Its eight corners give the view file an outline that is not a plain
    // box.
    plate.GetGeometry().Clear();
    plate.AddStructure(
        OutlineStructure({{0, 0}, {20, 0}, {20, 8}, {12, 8}, {12, 5}, {8, 5}, {8, 8}, {0, 8}}));
    plate.rotationAngle = 90;
    ASSERT_TRUE(doc.AddLayoutItem(0, 1));
    ASSERT_TRUE(doc.AddLayoutItem(1, 1));
    doc.GetLayout().GetAt(0)->MoveTo(Point(10.25, 20.125), nullptr);
    doc.GetLayout().GetAt(1)->MoveTo(Point(40, 20), nullptr);
    // The view file is not asked for on its own here: writing the layout produces it as well.
    ASSERT_EQ(doc.WriteLayoutFile(), 0);

    std::string view = inst.readFile(doc.GetViewPath());
    // The expected text is kept with plain line feeds, so the CRs are taken out for the
    // comparison. The check for CR LF is made on the raw bytes instead.
    std::string text;
    for (std::size_t i = 0; i < view.size(); ++i)
        if (!(view[i] == '\r' && i + 1 < view.size() && view[i + 1] == '\n'))
            text += view[i];
    EXPECT_NE(view.find("\r\n"), std::string::npos); // written in text mode
    const auto cases = testsupport::golden::cases(NST_SOURCE_DIR "/unloadlayout/core/tests/golden",
                                                  {"expected.txt"});
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_TRUE(testsupport::golden::complete(cases[0]));
    EXPECT_TRUE(testsupport::golden::matches(cases[0], "expected.txt", text));
    // The export state is the writer's only while it writes.
    EXPECT_EQ(run().tables.viewExportFlag, 0);
    EXPECT_EQ(run().tables.viewExportFile, nullptr);

    // Without a canvas that shows outlines (a batch run, the bin mode) the file ends after the
    // rectangles.
    canvas.writesOutlines = false;
    ASSERT_EQ(doc.WriteViewFile(), 0);
    std::string plain = inst.readFile(doc.GetViewPath());
    std::string plainText;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (!(plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n'))
            plainText += plain[i];
    // The shorter file must equal the longer one up to the heading of section 4. The + 1 keeps the
    // line feed in front of that heading, which ends the section before it.
    EXPECT_EQ(plainText, text.substr(0, text.find("\n(4)\n") + 1));
}

// The layout and its view replace the old ones together, the layout first. A process killed
// between the two renames leaves the new layout beside the old view (never a new view beside an
// old layout) and its work files; the next save clears those and writes both.
TEST_F(LayoutFiles, AKillBetweenTheRenamesLeavesTheNewLayoutAndTheNextSaveClearsUp) {
    TestLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    doc.SetTableBox(BoundingBox(0, 0, 100, 100));
    doc.AddPart(1, "A", 10, 10);
    ASSERT_TRUE(doc.AddLayoutItem(0, 1));
    // Both old files hold text that no save would produce, so each can be recognised afterwards as
    // old or replaced.
    inst.writeFile(data("RVANE_LAYOUT.DAT"), "old layout");
    inst.writeFile(doc.GetViewPath(), "old view");
    // Lists the work files by their prefix, a dot in front of the usual file name. The listing
    // goes through the host's own path, as the files are not meant to be seen by their final
    // names.
    const auto workFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(inst.host(data())))
            if (e.path().filename().string().rfind(".RVANE_", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    };

    // The save that dies runs in a child process with its own copy of the document. The parent
    // keeps an intact document and sees only what the child left on disk.
    const pid_t child = ::fork();
    if (child == 0) {
        // The hook is called with the number of files put in place so far. At 1 the layout has
        // been renamed and the view has not. It is set in the child alone, so the parent's save
        // runs through undisturbed.
        textfile::setGroupPlacementHook([](std::size_t placed) {
            if (placed == 1)
                ::_exit(9);
        });
        doc.WriteLayoutFile();
        ::_exit(0);
    }
    int status = 0;
    // The parent must wait for the child to end before it looks at the files, or it could read
    // them in the middle of the save.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    // The new layout can be told by its count field: a 1 and ten blanks, eleven characters.
    EXPECT_EQ(layoutText().substr(0, 11), "1          ");
    EXPECT_EQ(inst.readFile(doc.GetViewPath()), "old view");
    EXPECT_FALSE(workFiles().empty());

    // The second save must get past the leftovers by itself. Afterwards both files are new, and no
    // work file of either save remains.
    ASSERT_EQ(doc.WriteLayoutFile(), 0);
    EXPECT_EQ(layoutText().substr(0, 11), "1          ");
    EXPECT_NE(inst.readFile(doc.GetViewPath()).find("// Layout: 1"), std::string::npos);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(LayoutFiles, AViewFileThatCannotBeMadeStopsTheSave) {
    TestLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(data("RVANE_PARTS.DAT")));
    doc.SetTableBox(BoundingBox(0, 0, 100, 100));
    doc.AddPart(1, "A", 10, 10);
    ASSERT_TRUE(doc.AddLayoutItem(0, 1));
    inst.writeFile(data("RVANE_LAYOUT.DAT"), "0          \n");
    // A folder where the view file belongs: it cannot be replaced.
    ASSERT_TRUE(winpath::makeFolder(doc.GetViewPath()));
    // The part lies on the table, so no question comes up and the save goes straight on to
    // writing.
    doc.OnFileSave();
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"File Write Open Error!! \n" + doc.GetViewPath() + " "}));
    EXPECT_EQ(run().exitCode, 3);
    EXPECT_TRUE(doc.IsModified());
    // The layout file stays as it was, and no reject file is written.
    EXPECT_EQ(inst.readFile(data("RVANE_LAYOUT.DAT")), "0          \n");
    EXPECT_FALSE(inst.fileExists(doc.GetRejectPath()));
    // Called directly, the writer reports the same failure as -1. OnFileSave turns that into exit
    // code 3 and leaves the document modified, so the user can try again.
    EXPECT_EQ(doc.WriteLayoutFile(), -1);
}

} // namespace
