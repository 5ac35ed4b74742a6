// The machine parameters of the unloading devices: the part-remover parameters in the editor's
// unit, the stacking cell's parameter file by unit and material, the reference rectangles (made
// when missing) and the other stacks of an SY2 job.
#include "unloadlayout/core/machineparams.h"

#include "platform/winpath/winpath.h"

#include "unloadlayout/core/tests/layoutfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace layouttest;

// Runs ReadMachineParameters, ReadReferenceRects, ReadOtherStackRects and CsvField against small
// files written into a test installation. The run() state steers the reads: mode, metric,
// partRemoverPath and sy2Edit decide what is read and in which unit, so they must be set before
// the call. Results come back through the MachineParameters argument, run().kzp and run().tables,
// while messages collect in sink. That state outlives a single read, which is why several cases
// reset the run mode or clear the sink first.
class MachineParametersFile : public LayoutTestBase {
  protected:
    // The JRWPARAM.DAT path goes in for each mode; without kModeJrw the values come from
    // run().partRemoverPath, so the part-remover tests need not write that file.
    int read(::MachineParameters& p, const std::string& material = "MILD") {
        return ReadMachineParameters(data("JRWPARAM.DAT"), material, p);
    }
};

// A file of 1.10 ends with its arm shape (here of no points).
const char* const kKzp = "Version:\n1.10\nXStackingTable:\n2540\nYStackingTable:\n1270\n"
                         "Ymin:\n25.4\nArmShape:\n0\n";

TEST_F(MachineParametersFile, PartRemoverParametersInTheEditorsUnit) {
    inst.writeFile("C:\\KTV9R\\PERM\\M1.KZP", kKzp);
    run().partRemoverPath = "C:\\KTV9R\\PERM\\M1.KZP";
    ::MachineParameters p;
    p.maxStackHeight = 9;
    ASSERT_EQ(read(p), 0);
    // The file holds millimetres: 2540 / 25.4 = 100 inches here, and 254 centimetres in the metric
    // run below.
    EXPECT_DOUBLE_EQ(run().kzp.XStackingTable, 100.0);
    // 25.4 in the file is 1 inch, yet 1.0005 is expected: Ymin carries a small extra that the
    // table size does not.
    EXPECT_DOUBLE_EQ(run().kzp.Ymin, 1.0005);
    EXPECT_EQ(p.table.GetMax(), Point(100, 50));
    EXPECT_EQ(p.maxStackHeight, 0);
    EXPECT_DOUBLE_EQ(run().tables.sheetLength, 100.0);

    ResetLayoutRunMode();
    run().metric = true;
    run().partRemoverPath = "C:\\KTV9R\\PERM\\M1.KZP";
    ASSERT_EQ(read(p), 0);
    EXPECT_DOUBLE_EQ(run().kzp.XStackingTable, 254.0);
    EXPECT_DOUBLE_EQ(run().kzp.Ymin, 1.0005 * 2.54);
    EXPECT_DOUBLE_EQ(run().kzp.YAinit, 1.0005 * 2.54);
    EXPECT_DOUBLE_EQ(p.table.GetMax().GetX(), 254.0);
    EXPECT_TRUE(sink.texts().empty());

    run().partRemoverPath = "C:\\KTV9R\\PERM\\NONE.KZP";
    EXPECT_EQ(read(p), -1);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"File Not Found. (KZP) \nC:\\KTV9R\\PERM\\NONE.KZP "}));

    // A file cut after a key, or one without any, is named as a damaged file with the line where
    // it is; none of its values is kept for the layout.
    const std::pair<const char*, const char*> damaged[] = {
        {"Version:\n1.10\nXStackingTable:\n2540\nYStackingTable:\n",
         "\nLine 5: the file ends before the values of \"YStackingTable:\": it is cut short."},
        {"", "\nit holds no key of a part-removal parameter file."}};
    for (const auto& [text, where] : damaged) {
        SCOPED_TRACE(text);
        sink.clear();
        inst.writeFile("C:\\KTV9R\\PERM\\CUT.KZP", text);
        run().partRemoverPath = "C:\\KTV9R\\PERM\\CUT.KZP";
        EXPECT_EQ(read(p), -1);
        EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                    std::string("Error in C:\\KTV9R\\PERM\\CUT.KZP") + where}));
        // The first text holds a complete XStackingTable pair before the cut, which would read as
        // 254 in this metric run; 0 shows that values already read are dropped too.
        EXPECT_DOUBLE_EQ(run().kzp.XStackingTable, 0);
    }
}

// Table X and Y, stack height and pallet weight, each as an inch line and a metric line; then
// the material lines.
const char* const kJrwParam = "120.0, 60.0\n"
                              "3048.0, 1524.0\n"
                              "\n"
                              "10.0\n"
                              "254.0\n"
                              "0.5\n"
                              "0.000002\n"
                              "3\n"
                              "ALU 2.7\n"
                              "MILD, 7.85\n"
                              "SUS, 7.9\n";

TEST_F(MachineParametersFile, StackingCellTakesTheLinesOfItsUnit) {
    run().mode = kModeJrw;
    inst.writeFile(data("JRWPARAM.DAT"), kJrwParam);
    ::MachineParameters p;
    ASSERT_EQ(read(p), 0);
    EXPECT_EQ(p.table.GetMax(), Point(120, 60));
    EXPECT_DOUBLE_EQ(p.maxStackHeight, 10);
    EXPECT_DOUBLE_EQ(p.palletWeight, 0.5);
    EXPECT_DOUBLE_EQ(p.specificGravity, 7.85);

    run().metric = true;
    ASSERT_EQ(read(p, "ALU"), 0);
    // Metric lengths are divided by ten, so 3048.0 gives 304.8 and the height 254.0 gives 25.4.
    // The metric weight is multiplied by a million instead: 0.000002 becomes 2.
    EXPECT_DOUBLE_EQ(p.table.GetMax().GetX(), 304.8);
    EXPECT_DOUBLE_EQ(p.table.GetMax().GetY(), 152.4);
    EXPECT_DOUBLE_EQ(p.maxStackHeight, 25.4);
    EXPECT_DOUBLE_EQ(p.palletWeight, 2);
    EXPECT_DOUBLE_EQ(p.specificGravity, 2.7);
    EXPECT_TRUE(sink.texts().empty());

    // A material count as large as an int holds reads the material lines that are there.
    std::string text = kJrwParam;
    // The leading line feed in the search text keeps the match on the count line; a bare 3 would
    // hit 3048.0 first.
    text.replace(text.find("\n3\n"), 3, "\n2147483647\n");
    inst.writeFile(data("JRWPARAM.DAT"), text);
    ASSERT_EQ(read(p, "SUS"), 0);
    EXPECT_DOUBLE_EQ(p.specificGravity, 7.9);
}

TEST_F(MachineParametersFile, StackingCellFileErrors) {
    struct Case {
        const char* name;
        std::string text;
        std::string material;
        const char* message; // empty: none
    };
    // Each case fails with -1, but the message differs. Material names compare with case, so mild
    // does not find MILD, and a count of 1 hides MILD on the second material line. A size line
    // with one token instead of two fails without a message.
    const Case cases[] = {
        {"no line of the material", kJrwParam, "mild", "Invalid material type in parameter file"},
        {"a value that is no real", "120, 1.2.3\n", "MILD",
         "Invalid float value in parameter file"},
        {"a gravity that is no real", "120,60\n0\n10\n0\n0.5\n0\n1\nMILD,heavy\n", "MILD",
         "Invalid specific gravity value in parameter file"},
        {"material beyond the count", "120,60\n0\n10\n0\n0.5\n0\n1\nALU,2.7\nMILD,7.85\n", "MILD",
         "Invalid material type in parameter file"},
        {"a line of another token count leaves 0", "120\n0\n10\n0\n0.5\n0\n1\nMILD,7.85\n", "MILD",
         ""},
        {"no file", "", "MILD", "Error open file  <file>\nPlease check file and/or path name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayoutRunMode();
        run().mode = kModeJrw;
        sink.clear();
        if (c.text.empty())
            winpath::removeFile(data("JRWPARAM.DAT"));
        else
            inst.writeFile(data("JRWPARAM.DAT"), c.text);
        ::MachineParameters p;
        EXPECT_EQ(read(p, c.material), -1);
        std::string message = c.message;
        if (message.find("<file>") != std::string::npos)
            message.replace(message.find("<file>"), 6, data("JRWPARAM.DAT"));
        EXPECT_EQ(sink.texts(),
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        EXPECT_FALSE(p.table.GetValid());
    }
}

TEST_F(MachineParametersFile, ReferenceRectanglesAreMadeWhenMissing) {
    // No file exists yet, so this call writes the default one and then reads it; the text below
    // pins its layout, CRLF line ends included, byte for byte.
    ASSERT_TRUE(ReadReferenceRects());
    EXPECT_EQ(inst.readFile(data("UL_ReferenceRect.dat")),
              "1.00\t// version number\r\n0\t// unit (inch only)\r\n2\t// num of rect .data\r\n"
              "// (1)\r\n5.0\t// base location x\r\n5.0\t// base location y\r\n40.0\t// size x\r\n"
              "30.0\t// size y\r\n// (2)\r\n50.0\t// base location x\r\n5.0\t// base location y\r\n"
              "40.0\t// size x\r\n30.0\t// size y\r\n");
    const LayoutTables& t = run().tables;
    EXPECT_EQ(t.referenceRectCount, 2);
    EXPECT_EQ(t.referenceRects[0].x, 5);
    EXPECT_EQ(t.referenceRects[0].sizeY, 30);
    EXPECT_EQ(t.referenceRects[1].x, 50);
    EXPECT_EQ(t.referenceRects[1].sizeX, 40);
    EXPECT_EQ(t.referenceRects[2].sizeX, 0);

    // Forty rectangles: the table keeps 31, the count stays as the file says.
    std::string text = "1.00\n0\n40 // count\n";
    // Rectangle i gets x = i, y = 1 and sizes 2 and 3, so x tells which rectangle landed in which
    // entry: index 30 must hold 31.
    for (int i = 1; i <= 40; ++i)
        text += "// (" + std::to_string(i) + ")\n" + std::to_string(i) + "\n1\n2\n3\n";
    inst.writeFile(data("UL_ReferenceRect.dat"), text);
    ASSERT_TRUE(ReadReferenceRects());
    // The count can exceed the rectangles held, so code that walks the table by this count needs
    // the table's own limit as well.
    EXPECT_EQ(t.referenceRectCount, 40);
    EXPECT_EQ(t.referenceRects[30].x, 31);
    EXPECT_EQ(t.referenceRects[31].x, 0);

    // A new reading replaces the last one's rectangles.
    inst.writeFile(data("UL_ReferenceRect.dat"), "1.00\n0\n1\n7\n8\n9\n10\n");
    ASSERT_TRUE(ReadReferenceRects());
    EXPECT_EQ(t.referenceRectCount, 1);
    EXPECT_EQ(t.referenceRects[0].sizeY, 10);
    // Entry 1 held x = 2 after the forty; 0 shows that entries past the new count are cleared.
    EXPECT_EQ(t.referenceRects[1].x, 0);
}

TEST_F(MachineParametersFile, OtherStacksAreReadUpToTheirCount) {
    const std::string file = inst.folder("FMS_TEMP") + "STACKCONV_OtherStackRect.dat";
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        std::size_t count;
    };
    const Case cases[] = {
        {"count 2, three lines", "00002\n1.5,2.5,10,20\n3,4,5,6\n7,8,9,10\n", 2},
        {"count above the lines", "00005\n1.5,2.5,10,20\n", 1},
        {"negative count", "-3\n1,2,3,4\n", 0},
        {"empty file", "", 0},
        {"no file", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four zero rectangles are put in first, so a read that only appended or left the list
        // alone would give a wrong size.
        run().tables.otherStackRects.assign(4, LayoutRect{});
        // nullptr means no file, while an empty string writes a file of no bytes; both give no
        // rectangles and still return true.
        if (c.text)
            inst.writeFile(file, c.text);
        else
            winpath::removeFile(file);
        EXPECT_TRUE(ReadOtherStackRects());
        const auto& rects = run().tables.otherStackRects;
        // An assertion, since rects[0] is indexed below. The size is the smaller of count and
        // lines present: 00005 with one line gives 1, and -3 gives 0.
        ASSERT_EQ(rects.size(), c.count);
        if (c.count) {
            EXPECT_EQ(rects[0].x, 1.5);
            EXPECT_EQ(rects[0].y, 2.5);
            EXPECT_EQ(rects[0].sizeX, 10);
            EXPECT_EQ(rects[0].sizeY, 20);
        }
    }
    EXPECT_TRUE(sink.texts().empty());

    // Read with the machine parameters only in SY2 edit mode.
    inst.writeFile(file, "1\n1,2,3,4\n");
    inst.writeFile("C:\\KTV9R\\PERM\\M1.KZP", kKzp);
    run().partRemoverPath = "C:\\KTV9R\\PERM\\M1.KZP";
    run().tables.otherStackRects.clear();
    ::MachineParameters p;
    ASSERT_EQ(read(p), 0);
    EXPECT_TRUE(run().tables.otherStackRects.empty());
    run().sy2Edit = true;
    ASSERT_EQ(read(p), 0);
    EXPECT_EQ(run().tables.otherStackRects.size(), 1u);
}

// Fields count from 1. A missing field and an empty one both give 0, but an empty one keeps its
// place, unlike in Parser: field 2 of 1.5,,3 is 0, not 3. Blanks around a number and a trailing
// CRLF do not disturb it.
TEST_F(MachineParametersFile, CsvFieldsByNumber) {
    struct Case {
        const char* line;
        int n;
        double value;
    };
    const Case cases[] = {
        {"1.5,2.5,3.5\n", 1, 1.5}, {"1.5,2.5,3.5\n", 3, 3.5}, {"1.5,2.5,3.5\r\n", 3, 3.5},
        {"1.5,2.5", 3, 0},         {"1.5,,3", 2, 0},          {" 7 ,x", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_DOUBLE_EQ(CsvField(c.line, c.n), c.value);
    }
}

} // namespace
