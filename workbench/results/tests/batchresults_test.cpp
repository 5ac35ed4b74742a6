// The .RES and .SCH readers of the batch result viewers.
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/tests/batchfixture.h"

#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes .RES, .BER and .SCH files into the test installation, reads them back and compares the
// tables, return values and messages. The readers work on shared tables: in the schedule test the
// .RES gives the pattern list, the .BER the names to warn about, and the .SCH heads the sheet
// data, in that order. A report older than its MRP file is not read, so SetUp makes JOB2.MRP first
// and the reports get a later time. sink collects the message texts and is cleared before a step
// whose messages are compared.
class BatchResultsTest : public resultstest::BatchFilesTest {
  protected:
    void SetUp() override {
        BatchFilesTest::SetUp();
        inst.writeFile(mrp("JOB2"), "mrp");
    }
    // Writes the report and makes it newer than its MRP file.
    void writeRes(const std::string& name, const std::string& text) {
        // Only JOB2 has an MRP file from SetUp; another name needs its own first, or the time
        // check in writeNewer fails.
        writeNewer(name, name + ".RES", text);
    }

    // Builds a schedule from the raw bytes of one head and its records, so the file has the memory
    // layout of the structs. record_count comes from the list, which keeps head and body in step;
    // the other head values are fixed, apart from the version.
    void writeSch(const std::string& path, int version, const std::vector<NsSchRecord>& records) {
        NsSchHead head{};
        head.version = version;
        nsfield::setText(head.material, "SPCC12");
        head.thickness = 1600;
        head.sheet_x = 2500000;
        head.sheet_y = 1250000;
        head.pattern_quantity = 3;
        head.ratio = 74546;
        head.record_count = static_cast<std::int16_t>(records.size());
        std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
        for (const NsSchRecord& r : records)
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        inst.writeFile(path, bytes);
    }
};

// The head line counts what follows: 2 parts, 1 filler part, 1 sheet line and 3 patterns. JOB201
// ends in 1 and has one follow line after it, while JOB202 and JOB203 end in 0 and have none.
const char* const kRes610 = "6.10\n"
                            " ,JOB2,  0.000,  2,  1, 1, 3\n"
                            "C:\\KTV9R\\INP,PLATE-A,PLATE-A,    40,    30,0,  0, \n"
                            "C:\\KTV9R\\INP,BRACKET,BR-7,     5,     5,0,  3,DXF\n"
                            "C:\\KTV9R\\INP,FILL1,F1,     7,     0,1,  0\n"
                            "SHEET LINE\n"
                            "C:\\KTV9R\\OUT,JOB201, 74.546, 10, 0, 1, 2, 1\n"
                            "  follow line\n"
                            "C:\\KTV9R\\OUT,JOB202, 60.000, 10, 0, 1, 1, 0\n"
                            "C:\\KTV9R\\OUT,JOB203, 50.500, 10, 0, 1, 4, 0\n";

TEST_F(BatchResultsTest, ACommaReportFillsBothTables) {
    writeRes("JOB2", kRes610);
    // The result is the number of regular parts: FILL1 is neither counted nor stored in parts. The
    // same call also fills the patterns.
    ASSERT_EQ(ReadResParts("JOB2"), 2);
    const ResTables& t = ResResults();
    ASSERT_EQ(t.parts.size(), 2u);
    EXPECT_EQ(t.parts[0].folder, "C:\\KTV9R\\INP");
    EXPECT_EQ(t.parts[0].name, "PLATE-A");
    EXPECT_EQ(t.parts[0].partNumber, "PLATE-A");
    EXPECT_EQ(t.parts[0].required, 40);
    EXPECT_EQ(t.parts[0].nested, 30);
    EXPECT_EQ(t.parts[0].remain(), 10);
    EXPECT_EQ(t.parts[1].partNumber, "BR-7");
    ASSERT_EQ(t.patterns.size(), 3u);
    EXPECT_EQ(t.patterns[0].name, "JOB201");
    // Ratios are held in thousandths: 74.546 becomes 74546.
    EXPECT_EQ(t.patterns[0].ratio, 74546);
    EXPECT_EQ(t.patterns[0].quantity, 2);
    EXPECT_EQ(t.patterns[1].name, "JOB202"); // the follow line was skipped
    EXPECT_EQ(ReadResPatterns("JOB2"), 3);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(BatchResultsTest, RefusedAndBrokenReports) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::string> messages;
    };
    // A refused version gives -2, and a line that ends before a needed field gives 0 with a
    // message naming that field. The last case needs no part lines, as the count in its head
    // already exceeds the table; it gives 0 without a message.
    const std::vector<Case> cases = {
        {"version 4.00", "4.00\n", -2, {"INCONSISTANT RES FILE VERSION."}},
        {"no nested quantity",
         "6.10\n ,JOB2,  0.000,  1,  0, 0, 0\nC:\\KTV9R\\INP,PLATE-A,PLATE-A,    40\n",
         0,
         {".RES version 6 file read error \nNested Quantity  "}},
        {"no used-sheet count",
         "6.00\n ,JOB2,  0.000,  1,  0\n",
         0,
         {".RES version 6 file read error \n# of Used sheet  "}},
        {"pattern without its quantity",
         "6.10\n ,JOB2,  0.000,  0,  0, 0, 1\nC:\\OUT,P1, 50.0, 1, 0, 1\n",
         0,
         {".RES version 6 file read error \nQuantity  "}},
        // The tables hold 600: a longer report is not read into them.
        {"601 parts", "6.10\n ,JOB2,  0.000,601,  0, 0, 0\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRes("JOB2", c.text);
        // Cleared after the write, so the list holds just what this case's read reported.
        sink.clear();
        EXPECT_EQ(ReadResParts("JOB2"), c.result);
        EXPECT_EQ(sink.texts(), c.messages);
    }
}

TEST_F(BatchResultsTest, AReportOlderThanItsMrpOrMissingIsNotRead) {
    // Written directly, because writeRes would make the report newer than the MRP file.
    inst.writeFile(batch("JOB2.RES"), kRes610);
    const auto t = winpath::modificationTime(mrp("JOB2"));
    ASSERT_TRUE(t);
    winpath::FileTime earlier = *t;
    earlier.seconds -= 10;
    ASSERT_TRUE(winpath::setModificationTime(batch("JOB2.RES"), earlier));
    EXPECT_EQ(ReadResParts("JOB2"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"RES file older than MRP file."});
    EXPECT_TRUE(ResResults().parts.empty());

    sink.clear();
    EXPECT_EQ(ReadResPatterns("JOB7"), 0);
    // Only the file name and the separator are compared, as the system's error text can differ.
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("JOB7.RES: "), std::string::npos) << sink.texts()[0];
}

TEST_F(BatchResultsTest, FixedColumnReports) {
    // "2.00": lead 14, name width 8; the head's counts from column 32.
    auto headLine = [](const std::string& dir, const std::string& counts) {
        std::string line = dir;
        line.resize(32, ' ');
        return line + counts + "\n";
    };
    auto partLine = [](const std::string& name, const std::string& number, const char* req,
                       const char* nested) {
        // The padding places the name at column 15, the part number at 24, the required quantity
        // at 45 and the nested quantity at 52, counted from 0. resize also cuts, so a name longer
        // than 9 characters would lose its end here.
        std::string line(15, ' ');
        line += name;
        line.resize(24, ' ');
        line += number;
        line.resize(45, ' ');
        line += req;
        line.resize(52, ' ');
        return line + nested + "\n";
    };
    // The counts 2 0 0 1 announce two parts and one pattern. The SHORT line ends at column 52,
    // just where its nested quantity would begin.
    writeRes("JOB2", "2.00\n" + headLine("C:\\KTV9R\\INP", "2 0 0 1") +
                         partLine("PLATE-A", "PN-1", "    40", "    25") +
                         partLine("SHORT", "PN-2", "     3", "") + "C:\\OUT\n");
    ASSERT_EQ(ReadResParts("JOB2"), 2);
    EXPECT_EQ(ResResults().parts[0].name, "PLATE-A");
    EXPECT_EQ(ResResults().parts[0].required, 40);
    EXPECT_EQ(ResResults().parts[0].nested, 25);
    // A short line reads as what it holds (no nested quantity), not past its end.
    EXPECT_EQ(ResResults().parts[1].required, 3);
    EXPECT_EQ(ResResults().parts[1].nested, 0);

    std::string pattern = "C:\\OUT";
    pattern.resize(15, ' ');
    pattern += "JOB201";
    pattern.resize(53, ' ');
    pattern += "1";
    // The pattern reader passes the one announced part line without using its columns, so a bare
    // word is enough there.
    writeRes("JOB2",
             "2.00\n" + headLine("C:\\KTV9R\\INP", "1 0 0 1") + "part\n" + pattern + "\nskipped\n");
    ASSERT_EQ(ReadResPatterns("JOB2"), 1);
    EXPECT_EQ(ResResults().patterns[0].folder, "C:\\OUT");
    EXPECT_EQ(ResResults().patterns[0].name, "JOB201");

    struct Case {
        std::string head;
        bool parts;
        std::string message;
    };
    // The folder on the head line is checked against the input folder, with separate messages for
    // another drive and another folder. The third row differs only in letter case and a closing
    // backslash, which is accepted, so the reader gets as far as the zero part count.
    const std::vector<Case> refused = {
        {headLine("D:\\KTV9R\\INP", "1"), true,
         "INCONSISTENT SUB-DIRECTORY DRIVE NAME.\nParts Infomation on D:\\KTV9R\\INP"},
        {headLine("C:\\OTHER", "1 0 0 1"), false,
         "INCONSISTENT SUB-DIRECTORY.\nPattern Infomation on C:\\OTHER"},
        {headLine("c:\\ktv9r\\inp\\", "0"), true, "NO PARTS IN RES FILE."},
        {headLine("C:\\KTV9R\\INP", "1 0 0 0"), false, "NO PATTERN IN RES FILE."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        writeRes("JOB2", "2.00\n" + c.head);
        sink.clear();
        EXPECT_EQ(c.parts ? ReadResParts("JOB2") : ReadResPatterns("JOB2"), -2);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
}

TEST_F(BatchResultsTest, ScheduleHeadsAndRecords) {
    writeRes("JOB2", kRes610);
    ASSERT_EQ(ReadResPatterns("JOB2"), 3);
    // The error report names job202 in lower case, yet the pattern JOB202 must get the warning
    // below.
    inst.writeFile(batch("JOB2.BER"), "5.00\n ,JOB2,  0,  0, 1\nC:\\KTV9R\\OUT,job202, 43, 0, 0\n");
    ASSERT_EQ(ReadBerForPatterns("JOB2"), 1);
    NsSchRecord r{};
    // Reading cuts the name to 8 characters: LONGPARTNAME becomes LONGPART.
    nsfield::setText(r.part_path, "C:\\KTV9R\\INP\\LONGPARTNAME");
    nsfield::setText(r.part_number, "PN-1");
    r.quantity = 4;
    r.filler = 1;
    r.size_x = 120500;
    r.size_y = 80000;
    NsSchRecord turned{};
    // A path with a drive but no backslash must still give PLATE as the name.
    nsfield::setText(turned.part_path, "D:PLATE");
    turned.turned = 1;
    writeSch("C:\\KTV9R\\OUT\\JOB201.SCH", 5000, {r, turned});
    writeSch("C:\\KTV9R\\OUT\\JOB202.SCH", 5000, {});
    // JOB203 has no .SCH: the list ends before it.
    sink.clear();
    // The missing JOB203.SCH makes the result 0, but the two patterns before it stay in the list
    // with their data.
    EXPECT_EQ(ReadSchHeads(3), 0);
    const std::vector<ResPattern>& list = ResResults().patterns;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].material, "SPCC12");
    EXPECT_EQ(list[0].thickness, 1600);
    EXPECT_EQ(list[0].sizeX, 2500000);
    // The schedule head's 3 replaces the 2 that the .RES gave for JOB201.
    EXPECT_EQ(list[0].quantity, 3);
    EXPECT_EQ(list[0].ratio, 74546);
    EXPECT_FALSE(list[0].warning);
    EXPECT_TRUE(list[1].warning);

    ASSERT_EQ(ReadSchRecords("C:\\KTV9R\\OUT\\JOB201.SCH"), 2);
    const std::vector<SchPart>& parts = SchParts();
    // The status has three places: S in the first for the filler record, R in the second for the
    // turned one.
    EXPECT_EQ(parts[0].status, "S  ");
    EXPECT_EQ(parts[0].name, "LONGPART");
    EXPECT_EQ(parts[0].partNumber, "PN-1");
    EXPECT_EQ(parts[0].sizeX, 120500);
    EXPECT_EQ(parts[0].quantity, 4);
    EXPECT_EQ(parts[1].status, " R ");
    EXPECT_EQ(parts[1].name, "PLATE");

    // The version alone decides here: the head is complete and announces no records, and the
    // result is still -1.
    writeSch("C:\\KTV9R\\OUT\\OLD.SCH", 1000, {});
    EXPECT_EQ(ReadSchRecords("C:\\KTV9R\\OUT\\OLD.SCH"), -1);
}

} // namespace
