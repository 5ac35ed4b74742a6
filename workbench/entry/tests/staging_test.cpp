// Tests of the staging: the program-text filter, the short and work names with only the parts to
// nest copied, the file-name lists, the long-name lookup through both lists and the filler load.
#include "workbench/entry/tests/nestingfixture.h"

using entrytest::addLines;
using entrytest::Line;
using entrytest::NestingTest;

namespace {

class StagingTest : public NestingTest {
  protected:
    std::string filtered(const std::string& program) {
        inst.writeFile("C:\\P\\IN.GCD", program);
        EXPECT_EQ(CopyProgramText("C:\\P\\IN.GCD", "C:\\P\\OUT.GCD"), 1);
        return inst.readFile("C:\\P\\OUT.GCD");
    }
};

} // namespace

TEST_F(StagingTest, ProgramTextFilter) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"T0010001 (TOOL)\n", "T0010001 (TOOL)\r\n"}, // a comment keeps the tool word whole
        {"T0010001\n", "T001\r\n"},
        {"G92X1.T1234567 X10.\n", "G92X1.T123 X10.\r\n"},
        {"T123456 X1.\nT12345678\n", "T123456 X1.\r\nT12345678\r\n"}, // six or eight digits
        {"G00\nM268\nG00 X1.\nM269\nG01\n", "G00\r\nG01\r\n"},
        {"G00\nM268\nG00 X1.\nM30\n", "G00\r\n"}, // no end of the block: the rest goes
        {"M269\nG01", "G01"},                     // a lone end is left out; no line end added
        // A NUL stays: the line after it is not dropped unseen (the converter refuses the copy).
        {std::string("X1.\0X2.\nG50\n", 12), std::string("X1.\0X2.\r\nG50\r\n", 14)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filtered(c.in), c.out) << c.in;
    EXPECT_EQ(CopyProgramText("C:\\P\\NONE.GCD", "C:\\P\\OUT.GCD"), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Read File Open Error : \nC:\\P\\NONE.GCD "});
}

TEST_F(StagingTest, OnlyThePartsToNestAreCopiedButEveryEntryIsNamed) {
    for (const char* name : {"P1", "P2", "P3"})
        writePart(std::string("C:\\PARTS\\") + name);
    addLines({Line{.path = "C:\\PARTS\\P1", .quantity = 2, .nested = 2}.build(), part("P2"),
              Line{.path = "C:\\PARTS\\P3", .quantity = 1, .nested = 5}.build()});
    ASSERT_EQ(OpenCreateFileNameList(0), 1);
    const PartsTable& table = RegularParts();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nsfield::str(table[i].record.work_name), "C:~SYS\\~N00" + std::to_string(i + 1));
    EXPECT_FALSE(inst.fileExists(workBase() + "~SYS\\~N001.GCD"));
    EXPECT_TRUE(inst.fileExists(workBase() + "~SYS\\~N002.GCD"));
    EXPECT_TRUE(inst.fileExists(workBase() + "~SYS\\~N002.GMT"));
    EXPECT_FALSE(inst.fileExists(workBase() + "~SYS\\~N003.GMT"));
    EXPECT_EQ(inst.readFile(dataFile("FileNameList.txt")),
              "003\r\n~N001\tC:\\PARTS\\P1\r\n~N002\tC:\\PARTS\\P2\r\n~N003\tC:\\PARTS\\P3\r\n");
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

    // A part to nest whose tool file is gone stops the staging with the finder's message.
    winpath::removeFile("C:\\PARTS\\P2.GMT");
    EXPECT_EQ(OpenCreateFileNameList(0), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{".GMT File Not Found !\nC:\\PARTS\\P2"});
}

TEST_F(StagingTest, ShortNamesWithoutStagingAndTheFillerLists) {
    {
        FillerTableScope filler;
        addLines({part("F1"), part("F2")});
        ASSERT_EQ(WriteFillerParts(), 1);
    }
    EXPECT_EQ(nsfield::str(FillerParts()[1].record.work_name), "C:~SYS\\~F002");
    EXPECT_EQ(inst.readFile(dataFile("FileNameListFiller.txt")),
              "002\r\n~F001\tC:\\PARTS\\F1\r\n~F002\tC:\\PARTS\\F2\r\n");
    EXPECT_EQ(partsFile("PARTSBENCH.DAT").size(), 2u);
    // Nothing was looked for or copied.
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(inst.fileExists(workBase() + "~SYS\\~F001.GCD"));

    // The filler load restores the long paths through the lists.
    ReplaceFillerTable(PartsTable());
    ASSERT_EQ(LoadFillerParts(), 1);
    ASSERT_EQ(FillerParts().count, 2);
    EXPECT_EQ(nsfield::str(FillerParts()[0].part_path), "C:\\PARTS\\F1");
    EXPECT_FALSE(FillerTableIsCurrent());
}

TEST_F(StagingTest, FillerLoadWithoutItsListsStartsEmpty) {
    fixtures::PartDesc f;
    f.workName = "C:~SYS\\~F001";
    fixtures::writeParts(inst, {fixtures::partsRecord(f)}, true);
    ASSERT_EQ(LoadFillerParts(), 1);
    EXPECT_EQ(FillerParts().count, 0);
    EXPECT_TRUE(partsFile("PARTSBENCH.DAT").empty());
    EXPECT_EQ(inst.readFile(dataFile("FileNameListFiller.txt")), "000\r\n");
    EXPECT_EQ(inst.readFile(dataFile("FileNameListFiller_Ext.txt")), "000\r\n");
}

TEST_F(StagingTest, LongNamesThroughBothLists) {
    inst.writeFile(dataFile("FileNameList.txt"), "001\r\n~N001\tC:\\JOBS\\PART1");
    inst.writeFile(dataFile("FileNameList_Ext.txt"), "001\r\n~N001|1|4|0|DXF|C:\\JOBS\\PART1\r\n");
    inst.writeFile(dataFile("FileNameListFiller.txt"), "001\r\n~F001\tC:\\JOBS\\FILL1\r\n");
    inst.writeFile(dataFile("FileNameListFiller_Ext.txt"), "001\r\n~F001|2|0|0|LCD|C:\\X\r\n");

    PartsData e = Line{}.build();
    // A last line without its line end keeps its last character.
    EXPECT_EQ(GetLongFileName("C:~SYS\\~N001", e, 0), 1);
    EXPECT_EQ(nsfield::str(e.part_path), "C:\\JOBS\\PART1");
    EXPECT_EQ(static_cast<int>(e.source_mode), 1);
    EXPECT_EQ(static_cast<int>(e.file_kind), 4);
    EXPECT_EQ(nsfield::str(e.extension), "DXF");

    // "~F" selects the filler lists whatever the caller's list.
    EXPECT_EQ(GetLongFileName("C:~SYS\\~F001", e, 0), 1);
    EXPECT_EQ(nsfield::str(e.part_path), "C:\\JOBS\\FILL1");
    EXPECT_EQ(static_cast<int>(e.source_mode), 2);
    EXPECT_EQ(nsfield::str(e.extension), "LCD");

    // Not a short name: the work name is the path.
    EXPECT_EQ(GetLongFileName("D:\\PARTS\\Q1", e, 0), 1);
    EXPECT_EQ(nsfield::str(e.part_path), "D:\\PARTS\\Q1");
    EXPECT_TRUE(shown().empty());

    // A short name the list does not hold.
    EXPECT_EQ(GetLongFileName("C:~SYS\\~N009", e, 0), 0);
    EXPECT_EQ(nsfield::str(e.part_path), "C:~SYS\\~N009");

    std::string out;
    EXPECT_EQ(GetLongFileNameForList("C:~SYS\\~N001.GCD", out, 1), 1);
    EXPECT_EQ(out, "C:\\JOBS\\PART1");
    sink.clear();
    EXPECT_EQ(GetLongFileNameForList("~N001", out, 0), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Error: Internal Error \n GetLongFileName 1"});

    FILE* stream = nullptr;
    ASSERT_EQ(GetFileNameListPath(1, stream), 1);
    std::fclose(stream);
}

TEST_F(StagingTest, WorkFoldersAndTheirCleanUp) {
    std::string base, second = "x";
    GetWorkBaseFolder(base, second);
    EXPECT_EQ(base, "c:\\ktv9r\\inp\\");
    EXPECT_EQ(second, "");
    inst.writeFile(workBase() + "~SYS\\~N001.GCD", "");
    inst.writeFile(workBase() + "~NC\\A.GMT", "");
    inst.writeFile(workBase() + "~NC\\A.DXF", "");
    EXPECT_EQ(CleanWorkFolders(), 1);
    EXPECT_FALSE(inst.fileExists(workBase() + "~SYS\\~N001.GCD"));
    EXPECT_FALSE(inst.fileExists(workBase() + "~NC\\A.GMT"));
    EXPECT_TRUE(inst.fileExists(workBase() + "~NC\\A.DXF")); // a conversion's drawing stays
    CleanWorkFoldersAtStart();
    EXPECT_FALSE(inst.fileExists(workBase() + "~NC\\A.DXF"));
    EXPECT_TRUE(winpath::isFolder(workBase() + "~STORDEX"));
}

TEST_F(StagingTest, CustomerFolderOfTheInputFolder) {
    // FMS_INP is C:\KTV9R\INP: its last element is INP.
    struct Case {
        const char* input;
        const char* folder;
        const char* name;  // GetCustomerDirectory
        const char* name2; // GetCustomerDirectory2
    } cases[] = {
        {"C:\\KTV9R\\INP\\Job1", "c:\\ktv9r\\inp\\", "Job1", "Job1"},
        {"C:\\KTV9R\\INP", "c:\\ktv9r\\inp\\", "", "INP"},
        {"D:\\Other\\inp", "d:\\other\\inp\\", "", "inp"}, // the element compared without case
        {"C:\\JOBS", "c:\\", "JOBS", "JOBS"},
        {"JOBS", "jobs\\", "", ""}, // no element to split off
    };
    for (const Case& c : cases) {
        WorkbenchEntrySettings().inputFolder = c.input;
        std::string folder = "old", name = "old";
        GetCustomerDirectory(folder, name);
        EXPECT_EQ(folder, c.folder) << c.input;
        EXPECT_EQ(name, c.name) << c.input;
        folder = name = "old";
        GetCustomerDirectory2(folder, name);
        EXPECT_EQ(folder, c.folder) << c.input;
        EXPECT_EQ(name, c.name2) << c.input;
    }
}

TEST_F(StagingTest, RestoringTheInputFolderFallsBackToFmsInpAndTheRoot) {
    inst.writeFile("C:\\PARTS\\Job1\\P1.GCD", "");
    std::string& input = WorkbenchEntrySettings().inputFolder;
    input = "C:\\PARTS\\Job1";
    RestoreInputDirectory();
    EXPECT_EQ(winpath::currentFolder(), "C:\\PARTS\\Job1");
    EXPECT_EQ(input, "C:\\PARTS\\Job1");

    // A folder that has gone: the input folder becomes FMS_INP.
    input = "C:\\PARTS\\GONE";
    RestoreInputDirectory();
    EXPECT_EQ(input, "C:\\KTV9R\\INP");
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\INP");

    // Neither the view's folder nor FMS_INP exists: the root of C: is current.
    inst.setUser("File Path", "FMS_INP", "C:\\NOWHERE\\INP");
    configure([](NsSetupRecord& s) { s.nest_type = 2; });
    input.clear();
    RestoreInputDirectory();
    EXPECT_EQ(input, "C:\\NOWHERE\\INP");
    EXPECT_EQ(winpath::currentFolder(), "C:\\");
    EXPECT_TRUE(sink.records().empty());
}

TEST(StagingNames, HasNoComma) {
    EXPECT_EQ(HasNoComma("C:\\PARTS\\P1"), 1);
    EXPECT_EQ(HasNoComma(""), 1);
    EXPECT_EQ(HasNoComma("C:\\PARTS\\P1,2"), 0);
    EXPECT_EQ(HasNoComma(","), 0);
}
