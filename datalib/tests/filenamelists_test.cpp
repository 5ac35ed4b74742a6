// Tests of the file-name lists: the name list writer and the readers of the name and extension
// lists.
#include "datalib/tests/fixture.h"

using datalibtest::DataLibTest;

namespace {

class FileNameListsTest : public DataLibTest {
  protected:
    // The bytes go out unchanged, count line and line ends included, so a test can write a wrong
    // count or leave out a tab.
    void writeList(const std::string& name, const std::string& bytes) {
        inst.writeFile(dataFile(name), bytes);
    }
};

TEST_F(FileNameListsTest, WrittenListReadsBack) {
    // The index 0 or 1 picks the list and is the last argument of the three writer calls. The
    // readers take it in second place, before the output string.
    ASSERT_EQ(NsCreateFileNameList(0), 1);
    ASSERT_EQ(NsAddFileNameList("~N001", "C:\\JOBS\\LONG PART NAME.GCD", 0), 1);
    ASSERT_EQ(NsAddFileNameList("~N002", "D:\\B.GCD", 0), 1);
    // The number of records is given only here: 2 becomes the three digits "002" on the first
    // line, ahead of records that were added before it.
    ASSERT_EQ(NsCloseFileNameList(2, 0), 1);
    EXPECT_EQ(inst.readFile(dataFile("FileNameList.txt")),
              "002\r\n~N001\tC:\\JOBS\\LONG PART NAME.GCD\r\n~N002\tD:\\B.GCD\r\n");

    std::string text;
    // The short name is found whatever its case: "~n001" matches the record "~N001".
    EXPECT_EQ(GetFullName("~n001", 0, text), 1);
    EXPECT_EQ(text, "C:\\JOBS\\LONG PART NAME.GCD");
    // The long name is the part of the full path after its last backslash.
    EXPECT_EQ(GetLongName("~N001", 0, text), 1);
    EXPECT_EQ(text, "LONG PART NAME.GCD");
    // Orders count from 1, so order 2 is the second record after the count line.
    EXPECT_EQ(GetLongNameByOrder(2, 0, text), 1);
    EXPECT_EQ(text, "B.GCD");
    EXPECT_TRUE(sink.records().empty());

    // The filler list is a file of its own.
    ASSERT_EQ(NsCreateFileNameList(1), 1);
    ASSERT_EQ(NsAddFileNameList("~F001", "C:\\F\\FILL.GCD", 1), 1);
    ASSERT_EQ(NsCloseFileNameList(1, 1), 1);
    EXPECT_EQ(GetLongName("~F001", 1, text), 1);
    EXPECT_EQ(text, "FILL.GCD");
    // One failed lookup gives two messages: the search names the list file, then GetLongName names
    // the short name it was asked for.
    EXPECT_EQ(GetLongName("~F001", 0, text), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Unable to find target file name in\n" +
                                            dataFile("FileNameList.txt"),
                                        "GetLongName - fail to find LongName for\n~F001"}));

    // Only the indexes 0 and 1 exist.
    EXPECT_EQ(NsCreateFileNameList(2), 0);
    EXPECT_EQ(NsAddFileNameList("A", "B", -1), 0);
    EXPECT_EQ(GetFullName("A", 2, text), 0);
}

TEST_F(FileNameListsTest, CountLineAndRecordsDisagree) {
    // The count line says two, but three records follow.
    writeList("FileNameList.txt", "002\r\n~N001\tC:\\A\\ONE.GCD\r\n~N002\tC:\\A\\TWO.GCD\r\n"
                                  "~N003\tC:\\A\\THREE.GCD\r\n");
    std::string text;
    // The name readers read to the end of the file, whatever the count says.
    EXPECT_EQ(GetFullName("~N003", 0, text), 1);
    EXPECT_EQ(text, "C:\\A\\THREE.GCD");
    EXPECT_TRUE(sink.records().empty());
    // The order reader keeps to the count.
    EXPECT_EQ(GetLongNameByOrder(3, 0, text), 0);
    EXPECT_EQ(GetLongNameByOrder(0, 0, text), 0);
    const std::string refused =
        "Incorrect order number is given to seach\n" + dataFile("FileNameList.txt");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{refused, refused}));
}

TEST_F(FileNameListsTest, IllegalRecords) {
    // A record without a tab ends the search, even when the wanted name comes later.
    writeList("FileNameList.txt", "002\r\n~N001 C:\\A\\ONE.GCD\r\n~N002\tC:\\A\\TWO.GCD\r\n");
    std::string text;
    EXPECT_EQ(GetFullName("~N002", 0, text), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Illegal file format found (no tab) in\n" +
                                                     dataFile("FileNameList.txt")});
    sink.clear();
    // The order reader stops at the same record, here because it is the one asked for.
    EXPECT_EQ(GetLongNameByOrder(1, 0, text), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Illegal file format found (no tab) in\n" +
                                                     dataFile("FileNameList.txt")});

    // A full path without a folder.
    sink.clear();
    writeList("FileNameList.txt", "001\r\n~N001\tONE.GCD\r\n");
    // GetFullName hands out the field after the tab as it stands. Only the two long-name readers
    // need a backslash to split at.
    EXPECT_EQ(GetFullName("~N001", 0, text), 1);
    EXPECT_EQ(text, "ONE.GCD");
    EXPECT_EQ(GetLongName("~N001", 0, text), 0);
    EXPECT_EQ(GetLongNameByOrder(1, 0, text), 0);
    const std::string noDir =
        "Illegal file format found (no dir. path) in\n" + dataFile("FileNameList.txt");
    // One message for each call: GetLongName adds its own "fail to find" text when the name is not
    // in the list, not when the record is found but its path has no folder.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{noDir, noDir}));

    // An empty file, a missing file.
    sink.clear();
    writeList("FileNameList.txt", "");
    // The list exists but has no count line to read. The filler list of the next call was not
    // written in this test, so it fails one step earlier, at the open.
    EXPECT_EQ(GetFullName("~N001", 0, text), 0);
    EXPECT_EQ(GetFullName("~N001", 1, text), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Unable to read\n" + dataFile("FileNameList.txt"),
                                        "Unable to open\n" + dataFile("FileNameListFiller.txt")}));
}

TEST_F(FileNameListsTest, LastRecordWithoutLineEndKeepsItsLastCharacter) {
    // The lines end in a bare line feed, and the last has no line end. A reader that always cut
    // the final character would return "C:\A\TWO.GC" for the second record.
    writeList("FileNameList.txt", "002\n~N001\tC:\\A\\ONE.GCD\n~N002\tC:\\A\\TWO.GCD");
    std::string text;
    EXPECT_EQ(GetFullName("~N001", 0, text), 1);
    EXPECT_EQ(text, "C:\\A\\ONE.GCD");
    EXPECT_EQ(GetFullName("~N002", 0, text), 1);
    EXPECT_EQ(text, "C:\\A\\TWO.GCD");
    EXPECT_EQ(GetLongNameByOrder(2, 0, text), 1);
    EXPECT_EQ(text, "TWO.GCD");
}

TEST_F(FileNameListsTest, WriterRefusesWhatTheCountLineCannotHold) {
    ASSERT_EQ(NsCreateFileNameList(0), 1);
    for (int i = 1; i <= kNsCountedListMax; ++i)
        ASSERT_EQ(NsAddFileNameList("~N", "C:\\A\\B.GCD", 0), 1) << i;
    // The list is full, so one more record is refused. The stream stays open for the close that
    // follows.
    EXPECT_EQ(NsAddFileNameList("~N", "C:\\A\\B.GCD", 0), 0);
    EXPECT_EQ(NsCloseFileNameList(1000, 0), 0); // refused, the stream closed all the same
    // The first 11 characters are the count line of 5, "~N", a tab and "C:\". The count still
    // reads 000, because the refused close did not write one.
    EXPECT_EQ(inst.readFile(dataFile("FileNameList.txt")).substr(0, 11), "000\r\n~N\tC:\\");
    // The refused add and the refused close give one message each, with the file name but no
    // folder.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Unable to write\nFileNameList.txt",
                                                      "Unable to write\nFileNameList.txt"}));
    // 999 would fit the three digits. The call fails because the close before it already gave up
    // the stream.
    EXPECT_EQ(NsCloseFileNameList(999, 0), 0); // nothing open any more
}

TEST_F(FileNameListsTest, Extensions) {
    // Fields are separated by bars and the extension is the fifth: "~N001|4|x|y|GCD|" gives GCD.
    inst.writeFile(dataFile("FileNameList_Ext.txt"),
                   "003\r\n~N001|4|x|y|GCD|C:\\A\\ONE|\r\n~N002|5||||\r\n~N003|4|x|y|DXF\r\n");
    inst.writeFile(dataFile("FileNameListFiller_Ext.txt"), "001\r\n~F001|4|||PRT|\r\n");
    std::string ext = "old";
    EXPECT_EQ(GetExtension("~n001", 0, ext), 1);
    EXPECT_EQ(ext, "GCD");
    // Index 7 reads the filler list here, whereas GetFullName refuses index 2.
    EXPECT_EQ(GetExtension("~F001", 7, ext), 1);
    EXPECT_EQ(ext, "PRT");
    EXPECT_TRUE(sink.records().empty());
    // An empty fifth field: 0 without a message.
    EXPECT_EQ(GetExtension("~N002", 0, ext), 0);
    // The string held PRT from the call before, so the reader empties it even when it returns 0.
    EXPECT_EQ(ext, "");
    EXPECT_TRUE(sink.records().empty());
    // A fifth field without its closing bar.
    EXPECT_EQ(GetExtension("~N003", 0, ext), 0);
    // The search passes the unclosed record of ~N003 without complaint and reports only that ~N009
    // is not found. A missing bar matters just for the record asked for.
    EXPECT_EQ(GetExtension("~N009", 0, ext), 0);
    const std::string list = dataFile("FileNameList_Ext.txt");
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Illegal file format found in\n" + list,
                                        "Unable to find target file name in\n" + list,
                                        "GetExtension - fail to find extension for\n~N009"}));
}

// The simulator's reading of both lists: every record with its fields, empty fields counted;
// a missing list is no message.
TEST_F(FileNameListsTest, EntriesOfTheNameAndExtensionLists) {
    // The second line has no tab. This reader leaves it out silently, where GetFullName would stop
    // with a message.
    inst.writeFile(dataFile("FileNameList.txt"), "002\r\n~N001\tC:\\A\\ONE\r\nbroken\r\n");
    inst.writeFile(dataFile("FileNameList_Ext.txt"),
                   "002\r\n~N001|1|4|0|DXF|C:\\A\\ONE|X\r\n~N002|1||0|\r\n");
    std::vector<NsFileNameListEntry> e;
    ASSERT_TRUE(NsReadFileNameEntries(0, false, e));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].shortName, "~N001");
    EXPECT_EQ(e[0].fullPath, "C:\\A\\ONE");
    ASSERT_TRUE(NsReadFileNameEntries(0, true, e));
    ASSERT_EQ(e.size(), 1u) << "a record of four fields is left out";
    // The kind is the third field. The path starts at the sixth and runs to the end of the line,
    // so a bar inside it is kept: "C:\A\ONE|X".
    EXPECT_EQ(e[0].kind, 4);
    EXPECT_EQ(e[0].fullPath, "C:\\A\\ONE|X");
    // The filler list does not exist. The vector still held the entry of the last call, so a
    // failed read has to empty it.
    EXPECT_FALSE(NsReadFileNameEntries(1, false, e));
    EXPECT_TRUE(e.empty());
    EXPECT_FALSE(NsReadFileNameEntries(2, false, e));
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
