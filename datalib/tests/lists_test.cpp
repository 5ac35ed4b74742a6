// Tests of the counted text lists: RealOutput.dat, the special-tool files, SpToolNameList.txt,
// the schedule name and the wildcard delete.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"

using datalibtest::DataLibTest;

namespace {

// Gives the list tests raw access to RealOutput.dat, so they can check the exact bytes the library
// writes and also feed its readers files that the library would not have written itself.
class ListsTest : public DataLibTest {
  protected:
    std::string realOutput() const { return inst.readFile(tempFile("RealOutput.dat")); }

    // Writes RealOutput.dat with the records given (text mode line ends).
    void writeRealOutput(const std::string& countLine, const std::vector<std::string>& records) {
        // The count line is taken as text and is not derived from the records, which lets a test
        // declare more records than it writes.
        std::string bytes = countLine + "\r\n";
        for (const std::string& r : records)
            bytes += r + "\r\n";
        inst.writeFile(tempFile("RealOutput.dat"), bytes);
    }
};

// The count line has a fixed width of three digits, so "000" can become "012" without moving the
// records behind it. The order number in each record is not padded: record 7 starts with "7,".
TEST_F(ListsTest, RealOutputCountLineIsRewrittenInPlace) {
    ASSERT_EQ(NsCreateRealOutput(), 1);
    EXPECT_EQ(realOutput(), "000\r\n");
    std::string records;
    for (int i = 1; i <= 12; ++i) {
        // Pads the number to two digits, so record 7 is named NCTDAT07 and record 12 NCTDAT12.
        const std::string pattern = "NCTDAT" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        ASSERT_EQ(NsAddRealOutput(pattern.c_str(), "D:\\OUT", nullptr, ("JOB" + pattern).c_str()),
                  1);
        records += std::to_string(i) + "," + pattern + ",D:\\OUT,JOB" + pattern + "\r\n";
    }
    ASSERT_EQ(NsCloseRealOutput(), 1);
    EXPECT_EQ(realOutput(), "012\r\n" + records);
    EXPECT_TRUE(sink.records().empty());

    std::string folder, text;
    // The pattern name is matched without regard to case, and the folder pointer may be null when
    // only the text is wanted, as in the next search.
    EXPECT_EQ(NsFindRealOutput("nctdat07", &folder, text), 1);
    EXPECT_EQ(folder, "D:\\OUT");
    EXPECT_EQ(text, "JOBNCTDAT07");
    EXPECT_EQ(NsFindRealOutputByOrder(12, nullptr, text), 1);
    EXPECT_EQ(text, "JOBNCTDAT12");
    EXPECT_EQ(NsGetOutputNameByTempName("NCTDAT03", nullptr, text), 1);
    EXPECT_EQ(text, "JOBNCTDAT03");
    // Whichever matches first: the order number 2 comes before the name of record 5.
    EXPECT_EQ(NsLookupRealOutput("NCTDAT05", 2, &folder, text), 1);
    EXPECT_EQ(text, "JOBNCTDAT02");
    // Order number 9 exists too, but record 5 is reached first and matches by its name.
    EXPECT_EQ(NsLookupRealOutput("NCTDAT05", 9, &folder, text), 1);
    EXPECT_EQ(text, "JOBNCTDAT05");
    EXPECT_EQ(NsFindRealOutput("NCTDAT13", &folder, text), 0);
    EXPECT_EQ(NsFindRealOutputByOrder(13, &folder, text), 0);
    EXPECT_TRUE(sink.records().empty()); // a name that is not listed is no error
}

// Three digits can count no further than 999. The next record is refused with a message, and the
// list can still be closed and read.
TEST_F(ListsTest, RealOutputRefusesTheThousandthRecord) {
    ASSERT_EQ(NsCreateRealOutput(), 1);
    for (int i = 1; i <= kNsCountedListMax; ++i)
        ASSERT_EQ(NsAddRealOutput("P", "D:\\OUT", nullptr, "T"), 1) << i;
    EXPECT_EQ(NsAddRealOutput("P", "D:\\OUT", nullptr, "T"), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Unable to write pattern record to\nRealOutput.dat"});
    ASSERT_EQ(NsCloseRealOutput(), 1);
    const std::string bytes = realOutput();
    // The count line fills the first 5 bytes, so the 17 bytes from offset 5 cover record 1 with
    // its line end and the start of record 2. They would show damage if rewriting the count ran
    // into the first record.
    EXPECT_EQ(bytes.substr(0, 5), "999\r\n");
    EXPECT_EQ(bytes.substr(5, 17), "1,P,D:\\OUT,T\r\n2,P"); // the first record is whole
    std::string text;
    EXPECT_EQ(NsFindRealOutputByOrder(999, nullptr, text), 1);
}

// The second argument is the folder and the third a sub-folder. A null folder means FMS_OUT as
// long as the sub-folder is not null, even if it is empty; with both null the record is refused.
TEST_F(ListsTest, RealOutputFolders) {
    ASSERT_EQ(NsCreateRealOutput(), 1);
    EXPECT_EQ(NsAddRealOutput("A", nullptr, "", "T1"), 1);        // FMS_OUT unchanged
    EXPECT_EQ(NsAddRealOutput("B", nullptr, "SUB", "T2"), 1);     // FMS_OUT\SUB
    EXPECT_EQ(NsAddRealOutput("C", "E:\\NC", "JOB", "T3"), 1);    // the folder, then the sub-folder
    EXPECT_EQ(NsAddRealOutput("D", nullptr, nullptr, "T4"), 0);   // neither
    EXPECT_EQ(NsAddRealOutput("E", "E:\\NC", nullptr, "a,b"), 1); // the text keeps its commas
    ASSERT_EQ(NsCloseRealOutput(), 1);
    const std::string out = inst.folder("FMS_OUT");
    // The refused record D uses up no order number: E follows C as number 4 and the count is 004.
    // The last field runs to the end of the line, which is why "a,b" survives.
    EXPECT_EQ(realOutput(), "004\r\n1,A," + out + ",T1\r\n2,B," + out + "\\SUB,T2\r\n" +
                                "3,C,E:\\NC\\JOB,T3\r\n4,E,E:\\NC,a,b\r\n");
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"out_dir is NULL. Cannot write path in\nRealOutput.dat"});
    std::string text;
    EXPECT_EQ(NsFindRealOutput("E", nullptr, text), 1);
    EXPECT_EQ(text, "a,b");
}

// Covers a missing file, a count larger than the records present, loosely separated fields, and
// calls made before a list was created.
TEST_F(ListsTest, RealOutputReaderFailures) {
    std::string text = "kept";
    EXPECT_EQ(NsFindRealOutput("A", nullptr, text), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Unable to open\n" + tempFile("RealOutput.dat")});

    // The count says 3, the file holds 2: the reader stops with a message.
    sink.clear();
    writeRealOutput("003", {"1,A,D:\\X,TA", "2,B,D:\\X,TB"});
    // B is found in record 2, before the reader gets to the missing third record. The search for C
    // has to go on to record 3 and so runs into the end of the file.
    EXPECT_EQ(NsFindRealOutput("B", nullptr, text), 1);
    EXPECT_EQ(NsFindRealOutput("C", nullptr, text), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Unable to read pattern record of\n" +
                                                     tempFile("RealOutput.dat")});

    // Consecutive separators count as one; a line written elsewhere with LF alone reads the same.
    sink.clear();
    // The last record has no line end at all and must still be read.
    inst.writeFile(tempFile("RealOutput.dat"), "002\n1,,A,,D:\\X,,TA\n2,B,D:\\Y,TB");
    std::string folder;
    EXPECT_EQ(NsFindRealOutput("A", &folder, text), 1);
    EXPECT_EQ(folder, "D:\\X");
    EXPECT_EQ(text, "TA");
    EXPECT_EQ(NsFindRealOutput("B", &folder, text), 1);
    EXPECT_EQ(text, "TB");
    EXPECT_TRUE(sink.records().empty());

    // Adding or closing without a created list fails with a message.
    EXPECT_EQ(NsAddRealOutput("A", "D:\\X", nullptr, "T"), 0);
    EXPECT_EQ(NsCloseRealOutput(), 0);
    EXPECT_EQ(sink.records().size(), 2u);
}

// Follows one .GSP file from creation to lookup, then the search by part program path, the
// machine's NST.PSP and files that cannot be used. The two lookups differ on failure:
// NsLookupSpToolName keeps the caller's name, while NsFindSpToolInGsp empties it.
TEST_F(ListsTest, SpecialToolFiles) {
    const std::string gsp = "C:\\P\\PART.GSP";
    // Writing any file here makes sure the folder C:\P exists before the tool file is created in
    // it.
    inst.writeFile("C:\\P\\keep", "");
    ASSERT_EQ(NsCreateSpToolFile(gsp), 1);
    // The file opens with a version line and a three-digit count, each on its own line.
    EXPECT_EQ(inst.readFile(gsp), "1.00\r\n000\r\n");
    EXPECT_EQ(NsCountSpToolFile(gsp), 0);

    // An empty file: the name stays and the result is 1.
    std::string name = "OLD";
    // Result 1 therefore does not prove that a name was found; a caller has to preset the name to
    // notice the difference.
    EXPECT_EQ(NsLookupSpToolName(gsp, 5, name), 1);
    EXPECT_EQ(name, "OLD");

    // The tool number is stored with three digits, so 5 becomes "005", and is separated from the
    // name by an asterisk.
    ASSERT_EQ(NsAddSpToolToFile(gsp, 5, "SHR 40X5"), 1);
    ASSERT_EQ(NsAddSpToolToFile(gsp, 112, "LOUVRE"), 1);
    EXPECT_EQ(inst.readFile(gsp), "1.00\r\n002\r\n005*SHR 40X5\r\n112*LOUVRE\r\n");
    EXPECT_EQ(NsCountSpToolFile(gsp), 2);

    // The part program's path finds its .GSP; the machine's file is the .PSP.
    EXPECT_EQ(NsFindSpToolInGsp("C:\\P\\PART.GCD", 112, 0, name), 1);
    EXPECT_EQ(name, "LOUVRE");
    EXPECT_EQ(NsFindSpToolInGsp("C:\\P\\PART", 5, 0, name), 1); // no extension: appended
    EXPECT_EQ(name, "SHR 40X5");
    inst.writeFile("C:\\P.X\\PART.GSP", "1.00\r\n001\r\n005*DOT\r\n");
    // If the dot in "C:\P.X" were taken for the start of an extension, the search would open
    // another file and miss the name DOT.
    EXPECT_EQ(NsFindSpToolInGsp("C:\\P.X\\PART", 5, 0, name), 1); // a folder's dot stays
    EXPECT_EQ(name, "DOT");
    // Result 2 means the file is not there, which is reported by the result alone.
    EXPECT_EQ(NsFindSpToolInGsp("C:\\P\\PART.GCD", 5, 1, name), 2); // no PART.PSP, no message
    EXPECT_EQ(name, "");
    EXPECT_TRUE(sink.records().empty());

    name = "OLD";
    EXPECT_EQ(NsLookupSpToolName(gsp, 112, name), 1);
    EXPECT_EQ(name, "LOUVRE");
    name = "OLD";
    // Once the file holds records, an unlisted number gives 0 and a message naming the tool and
    // the file.
    EXPECT_EQ(NsLookupSpToolName(gsp, 7, name), 0);
    EXPECT_EQ(name, "OLD");
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Unable to find sp tool name in GSP/PSP file.\n"
                                       "T=7\n" +
                                       gsp});

    // The machine's NST.PSP.
    sink.clear();
    std::string psp;
    ASSERT_EQ(NsGetNstPspPath(psp), 1);
    EXPECT_EQ(psp, dataFile("NST.PSP"));
    ASSERT_EQ(NsCreateSpToolFile(psp), 1);
    ASSERT_EQ(NsAddSpToolToFile(psp, 7, "MACHINE SP"), 1);
    name = "OLD";
    // The path is given in lower case on purpose: it must still lead to the NST.PSP just written.
    EXPECT_EQ(NsLookupSpToolName(dataFile("nst.psp"), 7, name), 1);
    EXPECT_EQ(name, "MACHINE SP");

    // Another version: not counted, nothing added.
    inst.writeFile("C:\\P\\OLD.GSP", "0.90\r\n001\r\n001*X\r\n");
    // The count line says 001, but the version 0.90 makes the count 0. Neither a foreign version
    // nor a missing file puts up a message.
    EXPECT_EQ(NsCountSpToolFile("C:\\P\\OLD.GSP"), 0);
    EXPECT_EQ(NsAddSpToolToFile("C:\\P\\OLD.GSP", 2, "Y"), 0);
    EXPECT_EQ(NsAddSpToolToFile("C:\\P\\NONE.GSP", 2, "Y"), 0);
    EXPECT_EQ(NsCountSpToolFile("C:\\P\\NONE.GSP"), 0);
    EXPECT_TRUE(sink.records().empty());
}

// The file is built by hand with a full count of 999. The refused add must leave its bytes as they
// were and report once.
TEST_F(ListsTest, SpecialToolFileRefusesTheThousandthRecord) {
    std::string bytes = "1.00\r\n999\r\n";
    for (int i = 1; i <= 999; ++i)
        bytes += std::to_string(i) + "*T\r\n";
    inst.writeFile("C:\\P\\FULL.GSP", bytes);
    EXPECT_EQ(NsAddSpToolToFile("C:\\P\\FULL.GSP", 1000, "T"), 0);
    EXPECT_EQ(inst.readFile("C:\\P\\FULL.GSP"), bytes);
    EXPECT_EQ(sink.records().size(), 1u);
}

// Each long name gets a short one made of "?" and three digits. Adding returns a number, and a
// name already listed, compared without regard to case, returns its existing number without a
// second record.
TEST_F(ListsTest, ShortToolNames) {
    ASSERT_EQ(NsCreateSpToolNameList(), 1);
    EXPECT_EQ(NsAddSpToolNameList("LOUVRE 20X40"), 1);
    EXPECT_EQ(NsAddSpToolNameList("BRIDGE"), 2);
    EXPECT_EQ(NsAddSpToolNameList("louvre 20x40"), 1); // the same name, one record
    EXPECT_EQ(inst.readFile(tempFile("SpToolNameList.txt")),
              "002\r\n?001*LOUVRE 20X40\r\n?002*BRIDGE\r\n");
    std::string full;
    EXPECT_EQ(NsGetSpToolName("?002", full), 1);
    EXPECT_EQ(full, "BRIDGE");
    EXPECT_EQ(NsGetSpToolName("?001", full), 1);
    EXPECT_EQ(full, "LOUVRE 20X40");
    EXPECT_TRUE(sink.records().empty());
    // On failure the caller's string is emptied, so the BRIDGE or LOUVRE of an earlier call cannot
    // be taken for the answer.
    EXPECT_EQ(NsGetSpToolName("?003", full), 0);
    EXPECT_EQ(full, "");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "NsGetSpToolName - Unable to find original tool name of\n?003"});

    // A list written elsewhere: the next number follows the last record's number.
    inst.writeFile(tempFile("SpToolNameList.txt"), "002\r\n?004*A\r\n?009*B\r\n");
    // The new record is numbered ?010, one after ?009, but the result is 3, the new count. For a
    // name already listed the result is the number in its record, as with "b" and 9 below. The two
    // agree only while the list is numbered from 1 without gaps.
    EXPECT_EQ(NsAddSpToolNameList("C"), 3);
    EXPECT_EQ(inst.readFile(tempFile("SpToolNameList.txt")),
              "003\r\n?004*A\r\n?009*B\r\n?010*C\r\n");
    EXPECT_EQ(NsAddSpToolNameList("b"), 9);
}

TEST_F(ListsTest, ShortToolNameListRefusesTheThousandthRecord) {
    std::string bytes = "999\r\n";
    // Adding 1000 and dropping the first digit pads to three places: 7 gives 1007 and then "007".
    for (int i = 1; i <= 999; ++i)
        bytes += "?" + std::to_string(1000 + i).substr(1) + "*T" + std::to_string(i) + "\r\n";
    inst.writeFile(tempFile("SpToolNameList.txt"), bytes);
    // A full list still answers for a name it holds; only a new name is refused, with 0 and the
    // file unchanged.
    EXPECT_EQ(NsAddSpToolNameList("T999"), 999);
    EXPECT_EQ(NsAddSpToolNameList("NEW"), 0);
    EXPECT_EQ(inst.readFile(tempFile("SpToolNameList.txt")), bytes);
}

TEST_F(ListsTest, MissingTemporaryFolderSetting) {
    // Both layers are cleared, since a value left in either could still supply the folder.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_TEMP");
    nstsettings::remove(nstsettings::Layer::User, "File Path", "FMS_TEMP");
    EXPECT_EQ(NsCreateRealOutput(), 0);
    EXPECT_EQ(NsCreateSpToolNameList(), 0);
    std::string full;
    EXPECT_EQ(NsGetSpToolName("?001", full), 0);
    // Each function has its own message text, and the order here is the order of the calls above.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "Cannot find FMS_TEMP in registry to create file path of\nRealOutput.dat",
                  "Cannot find FMS_TEMP in the registry to create file.",
                  "NsGetSpToolName - Unable to find FMS_TEMP in registry"}));
}

TEST_F(ListsTest, ScheduleName) {
    ASSERT_EQ(NsSetScheduleName("SCHED01"), 1);
    std::string name;
    ASSERT_EQ(NsGetScheduleName(name), 1);
    EXPECT_EQ(name, "SCHED01");
}

TEST_F(ListsTest, DeleteFilesByWildcard) {
    const std::string dir = "C:\\WORK\\";
    for (const char* n : {"A1.TMP", "a2.tmp", "B.TMP", "KEEP.DAT"})
        inst.writeFile(dir + n, "x");
    // The matching name belongs to a folder with a file in it, so the test can tell whether the
    // delete reaches folders or their contents.
    inst.writeFile(dir + "SUB.TMP\\INSIDE", "x"); // a folder that matches
    // The pattern is matched without regard to case: A*.TMP also removes a2.tmp but leaves B.TMP.
    EXPECT_EQ(NsDeleteFiles(dir + "A*.TMP"), 1);
    EXPECT_FALSE(inst.fileExists(dir + "A1.TMP"));
    EXPECT_FALSE(inst.fileExists(dir + "a2.tmp"));
    EXPECT_TRUE(inst.fileExists(dir + "B.TMP"));
    // SUB.TMP matches as well but is passed over with its contents, and the result is still 1.
    EXPECT_EQ(NsDeleteFiles(dir + "*.TMP"), 1);
    EXPECT_FALSE(inst.fileExists(dir + "B.TMP"));
    EXPECT_TRUE(inst.fileExists(dir + "KEEP.DAT"));
    EXPECT_TRUE(inst.fileExists(dir + "SUB.TMP\\INSIDE"));
    // Nothing to delete also counts as success, whether no name matches or the folder does not
    // exist, so 1 does not tell that a file was removed.
    EXPECT_EQ(NsDeleteFiles(dir + "*.NONE"), 1);
    EXPECT_EQ(NsDeleteFiles("C:\\NO\\SUCH\\*.*"), 1);
}

} // namespace
