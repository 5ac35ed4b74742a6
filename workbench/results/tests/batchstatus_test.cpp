// The batch status files, the pre-check's error reports, the .BER readers and BATERROR.MSG.
#include "workbench/results/batchstatus.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/tests/resultsfixture.h"

#include "datalib/nsformat.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using resultstest::ResultsTest;

class BatchStatusTest : public ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ResetWorkbenchEntryState();
        BatchErrors().clear();
        sink.clear();
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        BatchErrors().clear();
        ResultsTest::TearDown();
    }
    std::string batch(const std::string& name) const {
        return inst.folder("FMS_BATCH") + "\\" + name;
    }
    // Unlike batch(), this joins the name without a backslash, so the folder text has to bring its
    // own.
    std::string bin(const std::string& name) const { return inst.folder("FMS_BIN") + name; }

    // The count is the index of the next slot and grows with each call, so the parts stand in the
    // order of the calls, and the report lists them in that order.
    static void addPart(PartsTable& table, const char* path, const char* number, int quantity,
                        int nested, const char* material = "SPCC", int thickness = 1600) {
        PartsData& p = table[table.count++];
        nsfield::setText(p.part_path, path);
        nsfield::setText(p.record.part_name, number);
        nsfield::setText(p.record.material, material);
        p.record.thickness = thickness;
        p.record.quantity = quantity;
        p.record.nested = nested;
    }
};

TEST_F(BatchStatusTest, StatusFilesAreMadeZeroFilled) {
    // The old content must be replaced, not kept in front of the zeros.
    inst.writeFile(temp("BATPART.ERR"), "old");
    ASSERT_EQ(ClearBatchStatusFiles(), 1);
    EXPECT_EQ(inst.readFile(temp("BATPART.ERR")), std::string(2400, '\0'));
    EXPECT_EQ(inst.readFile(temp("BATPTRN.ERR")), std::string(5994, '\0'));
    EXPECT_EQ(NsLibraryError().value, 0);
}

TEST_F(BatchStatusTest, AStatusFileThatCannotBeMadeLeavesThePendingError) {
    // A folder with the file's name makes creating the file fail.
    ASSERT_TRUE(winpath::makeFolder(temp("BATPART.ERR")));
    EXPECT_EQ(ClearBatchStatusFiles(), 0);
    EXPECT_EQ(NsLibraryError().code, 1718);
    EXPECT_EQ(NsLibraryError().value, -2);
    // The first failure ends the work, so the second file is not even begun.
    EXPECT_FALSE(winpath::exists(temp("BATPTRN.ERR")));

    // The first file must succeed now, so that the failure moves to the second one and its own
    // code, 1719, shows.
    ASSERT_TRUE(winpath::removeFolder(temp("BATPART.ERR")));
    ASSERT_TRUE(winpath::makeFolder(temp("BATPTRN.ERR")));
    EXPECT_EQ(ClearBatchStatusFiles(), 0);
    EXPECT_EQ(NsLibraryError().code, 1719);
    EXPECT_EQ(NsLibraryError().value, -2);
}

TEST_F(BatchStatusTest, TheFailureBerOfTheThirdFileReadsBackAsItsOnePart) {
    ASSERT_EQ(WriteFailedBer(kBatchPartMissing, "C:\\KTV9R\\INP\\JOB3.MRP", 3), 1);
    // The 3 is the file's place in the batch and serves as the order number; the 9 is the code
    // passed in. The head announces one part line, no filler line and no pattern line, and the job
    // name is the MRP path without folder and extension.
    EXPECT_EQ(inst.readFile(batch("JOB3.ber")), "5.00\r\n ,JOB3,  1,  0, 0\r\n 3, 9\r\n");
    ASSERT_EQ(ReadBerForParts("JOB3"), 1);
    EXPECT_EQ(BatchErrors().orderNumbers, std::vector<int>{3});
    EXPECT_EQ(BatchErrors().partCodes, std::vector<int>{9});
    EXPECT_EQ(FindPartStatus(3), 9);
    // An order number without a line in the report gives 0, the code of the "No error." text.
    EXPECT_EQ(FindPartStatus(1), 0);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(BatchStatusTest, TheFailureResListsWhatEachPartStillNeeds) {
    // 40 required less 10 nested leaves 30, which the report gives as the required quantity, with
    // 0 nested.
    addPart(RegularParts(), "C:\\KTV9R\\INP\\PLATE-A", "PLATE-A", 40, 10);
    // 5 less 9 would be -4, so the report must stop at 0. The part number starts with a blank and
    // comes out as an empty field.
    addPart(RegularParts(), "C:\\KTV9R\\INP\\SUB\\BRACKET", " blank", 5, 9);
    // A part from a drawing carries its source extension; nested beyond its quantity gives 0.
    PartsData& program = RegularParts()[0];
    // This part has an extension too, but its kind is not a drawing, so its last report column
    // stays blank.
    program.source_mode = 1;
    program.file_kind = kPartKindGcd;
    nsfield::setText(program.extension, "GCD");
    PartsData& drawn = RegularParts()[1];
    drawn.source_mode = 1;
    drawn.file_kind = kPartKindDxf;
    nsfield::setText(drawn.extension, "DXF");
    drawn.record.bin = 12;
    // The three fillers differ from each other where it matters: FILL1 matches the first regular
    // part, FILL2 has another material and FILL3 another thickness. None is listed while
    // nest_filler is off.
    addPart(FillerParts(), "C:\\KTV9R\\INP\\FILL1", "F1", 7, 0);
    addPart(FillerParts(), "C:\\KTV9R\\INP\\FILL2", "F2", 3, 0, "AL");
    addPart(FillerParts(), "C:\\KTV9R\\INP\\FILL3", "F3", 3, 0, "SPCC", 2000);

    ASSERT_EQ(WriteFailedRes("C:\\KTV9R\\INP\\JOB2.MRP"), 1);
    EXPECT_EQ(inst.readFile(batch("JOB2.res")),
              "6.10\r\n"
              " ,JOB2,  0.000,  2,  0, 0, 0\r\n"
              "C:\\KTV9R\\INP,PLATE-A,PLATE-A,    30,     0,0,  0, \r\n"
              "C:\\KTV9R\\INP\\SUB,BRACKET,,     0,     0,0, 12,DXF\r\n");

    // Filler parts in use: only those of the first part's material and thickness.
    configure([](NsSetupRecord& s) { s.nest_filler = 1; });
    // The second call writes the same file anew, so the text below comes from this call alone.
    ASSERT_EQ(WriteFailedRes("C:\\KTV9R\\INP\\JOB2.MRP"), 1);
    const std::string text = inst.readFile(batch("JOB2.res"));
    // The filler count in the head is 1, not 3: it must match the lines really written, as a
    // reader goes by these counts. The filler line carries a 1 where regular parts have a 0.
    EXPECT_NE(text.find(" ,JOB2,  0.000,  2,  1, 0, 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\KTV9R\\INP,FILL1,F1,     7,     0,1,  0\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("FILL2"), std::string::npos);
    EXPECT_EQ(text.find("FILL3"), std::string::npos);
}

TEST_F(BatchStatusTest, ReportsThatCannotBeMadeGiveZeroQuietly) {
    // Folders in the place of both reports make them impossible to create.
    ASSERT_TRUE(winpath::makeFolder(batch("JOB9.ber")));
    ASSERT_TRUE(winpath::makeFolder(batch("JOB9.res")));
    EXPECT_EQ(WriteFailedBer(9, "C:\\KTV9R\\INP\\JOB9.MRP", 1), 0);
    EXPECT_EQ(WriteFailedRes("C:\\KTV9R\\INP\\JOB9.MRP"), 0);
    EXPECT_TRUE(sink.texts().empty());
}

// One .BER text and what its reader should leave behind. The three lists are compared only when
// the result is 1 or orders is not empty, so a failing case with empty lists says nothing about
// the tables.
struct BerCase {
    const char* name;
    std::string text;
    bool parts; // ReadBerForParts, else ReadBerForPatterns
    int result;
    std::vector<int> orders;
    std::vector<int> codes;
    std::vector<std::string> patterns;
    std::vector<std::string> messages;
};

// form must take exactly one int, which runs from 1 to n: " %d, 47\n" gives " 1, 47", then " 2,
// 47" and so on.
std::string manyLines(int n, const char* form) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += NsFormat(form, i);
    return out;
}

TEST_F(BatchStatusTest, BerVersionsAndBrokenLines) {
    // The head's last three numbers count regular part lines, filler lines and pattern lines. A
    // broken line gives 0 but keeps the entries before it, as with {1} and {9}, while a file that
    // simply ends early still gives 1. The 5.00 pattern reader also stores the part lines, whereas
    // the 2.00 one stores patterns only. Of the three part lines in "2.00 parts", the first two
    // are regular, so order 3 is left out.
    const std::vector<BerCase> cases = {
        {"empty head", "5.00\n ,JOB1,  0,  0, 0\n", true, 1, {}, {}, {}, {}},
        {"comments before the version",
         "\n(a comment\nthat ends here)\n(one line)\n\n5.00\n ,JOB1,  1,  1, 1\n 1, 41\n 2, 50\n"
         "C:\\KTV9R\\OUT,~TEMP01, 43, 0, 0\n",
         false,
         1,
         {1, 2},
         {41, 50},
         {"~TEMP01"},
         {}},
        {"refused version", "3.00\n", true, -2, {}, {}, {}, {"INCONSISTANT BER FILE VERSION."}},
        {"part line without comma",
         "5.00\n ,JOB1,  2,  0, 0\n 1, 9\n 2 9\n",
         true,
         0,
         {1},
         {9},
         {},
         {".BER version 5 file read error \nPart Order number "}},
        {"head without the MRP name's comma",
         "5.00\n ,JOB1\n",
         true,
         0,
         {},
         {},
         {},
         {".BER version 5 file read error \nMRP file name "}},
        {"pattern line with too few codes",
         "5.00\n ,JOB1,  0,  0, 1\nC:\\OUT,P1, 43\n",
         false,
         0,
         {},
         {},
         {},
         {".BER version 5 file read error \nError number (1) "}},
        {"file ends early", "5.00\n ,JOB1,  3,  0, 0\n 1, 9\n", true, 1, {1}, {9}, {}, {}},
        {"a 601st part line",
         "5.00\n ,JOB1,601,  0, 0\n" + manyLines(601, " %d, 47\n"),
         true,
         0,
         {},
         {},
         {},
         {}},
        // "2.00": columns from base 14; the parts reader takes the regular lines only.
        {"2.00 parts",
         "2.00\n" + std::string(24, ' ') + "2 1 1\n1 41\n2 0\n3 9\nP1\n",
         true,
         1,
         {1, 2},
         {41, 0},
         {},
         {}},
        {"2.00 patterns",
         "2.00\n" + std::string(24, ' ') + "1 0 1\n1 41\n" + std::string(15, ' ') +
             "~TEMP07   43 44\n",
         false,
         1,
         {},
         {},
         {"~TEMP07"},
         {}},
        {"1.00 head from column 20",
         "1.00\n" + std::string(20, ' ') + "1 0 0\n4 45\n",
         true,
         1,
         {4},
         {45},
         {},
         {}},
    };
    for (const BerCase& c : cases) {
        SCOPED_TRACE(c.name);
        inst.writeFile(batch("JOB1.BER"), c.text);
        sink.clear();
        const int result = c.parts ? ReadBerForParts("JOB1") : ReadBerForPatterns("JOB1");
        EXPECT_EQ(result, c.result);
        // The tables of a failed read are compared where the case names the orders kept from
        // before the broken line.
        if (c.result == 1 || !c.orders.empty()) {
            EXPECT_EQ(BatchErrors().orderNumbers, c.orders);
            EXPECT_EQ(BatchErrors().partCodes, c.codes);
            EXPECT_EQ(BatchErrors().patternNames, c.patterns);
        }
        EXPECT_EQ(sink.texts(), c.messages);
    }
}

TEST_F(BatchStatusTest, PatternCodesAndAMissingBer) {
    // Each pattern line ends in three codes, and the three patterns cover one code, a gap in the
    // second place, and all three.
    inst.writeFile(batch("JOB1.BER"), "5.00\n ,JOB1,  0,  0, 3\nC:\\OUT,~Temp01, 43, 0, 0\n"
                                      "C:\\OUT,P2, 41, 0, 44\nC:\\OUT,P3, 41, 42, 44\n");
    ASSERT_EQ(ReadBerForPatterns("JOB1"), 1);
    // FindPatternErrors fills three codes, so the array needs room for all of them.
    int codes[3] = {};
    ASSERT_TRUE(FindPatternErrors("~TEMP01", codes));
    EXPECT_EQ(codes[0], 43);
    EXPECT_FALSE(FindPatternErrors("P9", codes));
    // The name matches in any letter case, and the zeros after 43 are left out of the list.
    EXPECT_EQ(PatternMessageCodes("~temp01"), std::vector<int>{43});
    EXPECT_EQ(PatternMessageCodes("P2"), std::vector<int>{41}); // the third only after a second
    EXPECT_EQ(PatternMessageCodes("P3"), (std::vector<int>{41, 42, 44}));
    // An unknown pattern gives the single code 0, not an empty list, so there is still a text to
    // show.
    EXPECT_EQ(PatternMessageCodes("P9"), std::vector<int>{0});

    sink.clear();
    // A missing .BER gives -1, unlike the 0 for a broken line, and the message has the path before
    // the error text.
    EXPECT_EQ(ReadBerForParts("NONE"), -1);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("NONE.BER: "), std::string::npos) << sink.texts()[0];
}

TEST_F(BatchStatusTest, MessageTextsWithEscapesAndContinuations) {
    inst.writeFile(bin("BATERROR.MSG"), "0    No error.\n"
                                        "9    Part program\\nnot found.\n"
                                        "12   First part \\\n"
                                        "second line \\\\n kept\n"
                                        "41   \\q stays\n"
                                        "43\n"
                                        "44   Goes on \\\n"
                                        "\n"
                                        "45   Backslash \\\\\n");
    struct Case {
        int code;
        int result;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, 0, "No error."},
        {9, 9, "Part program\nnot found."},
        {12, 12, "First part second line \\n kept"},
        {41, 41, "\\q stays"},
        {43, 43, ""}, // a line shorter than its text column
        {44, 44, "Goes on "},
        {45, 45, "Backslash "}, // an escaped backslash at the end also continues
        {77, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The text starts as "x" so that code 77 proves a failed lookup empties it.
        std::string text = "x";
        EXPECT_EQ(LookUpBatchMessage(text, c.code), c.result);
        EXPECT_EQ(text, c.text);
    }

    sink.clear();
    // The list ends at kBatchListEnd, so 12 is not shown. The unknown 77 does not end it; it shows
    // an empty message.
    const int list[] = {9, 77, kBatchListEnd, 12};
    ShowBatchMessages(list);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Part program\nnot found.", ""}));

    ASSERT_TRUE(winpath::removeFile(bin("BATERROR.MSG")));
    std::string text;
    EXPECT_EQ(LookUpBatchMessage(text, 9), -1);
    // The result is -1 as for an unknown code, so only the text tells the two failures apart.
    EXPECT_EQ(text, "file open error: " + bin("BATERROR.MSG"));
}

} // namespace
