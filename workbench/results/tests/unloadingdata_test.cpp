// The unloading data files: the parts list and staged-program list, the layout's writer, match,
// application and filter, the renumbering after a new staging and the JRW quantities.
#include "workbench/results/qvtbin.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadingparts.h"

#include "resultsfixture.h"

#include "datalib/nsfield.h"
#include "platform/winpath/winpath.h"
#include "testsupport/golden.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/partsangle.h"

#include <cstring>

namespace {

namespace golden = testsupport::golden;

// One row of the parts table as setParts writes it. The quantity is the number ordered and nested
// the pieces already nested, so a row with 10 and 3 leaves 7 to nest. The tests expect the parts
// name to be the last component of the path in upper case.
struct PartDesc {
    const char* path;
    int quantity;
    int nested;
    const char* workName;
};

class UnloadingDataTest : public resultstest::ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ResetWorkbenchEntryState();
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        ResultsTest::TearDown();
    }

    // Refills the shared RegularParts table from its first row. A row's position plus one is the
    // order number the unloading files use, so the order of the descriptions matters to the tests.
    // Only memory changes: a test that needs the parts list on disk calls WriteRvanePartsFile
    // afterwards.
    static void setParts(const std::vector<PartDesc>& parts) {
        PartsTable& t = RegularParts();
        t.count = 0;
        for (const PartDesc& p : parts) {
            // The count doubles as the index of the next free row and ends at the number of
            // descriptions.
            PartsData& d = t[t.count++];
            // Clears the reused row first, so that no field of an earlier table, such as a bin set
            // by an applied layout, survives in it.
            d = PartsData{};
            nsfield::setText(d.part_path, p.path);
            nsfield::setText(d.record.work_name, p.workName);
            nsfield::setText(d.record.material, "SPCC");
            // Thickness is held in thousandths here: 1600 comes back as 1.6 when the parts list is
            // read.
            d.record.thickness = 1600;
            d.record.quantity = p.quantity;
            d.record.nested = p.nested;
        }
    }

    // Three parts: one with pieces already nested, one whose pieces are all nested.
    static void threeParts() {
        // The quantities left to nest are 7, 5 and 0. The mixed case in the paths lets the tests
        // see the names turned to upper case.
        setParts({{"C:\\JOBS\\bracket", 10, 3, "C:~SYS\\~N001"},
                  {"C:\\JOBS\\PLATE", 5, 0, "C:~SYS\\~N002"},
                  {"C:\\JOBS\\Cover", 4, 6, "C:~SYS\\~N003"}});
    }

    std::string layout() const { return inst.readFile(RvaneLayoutPath()); }

    // A layout spot with fixed position, size and program name; only the fields the tests vary are
    // parameters. The keep flag is left at its default, so an entry has to go through
    // Qvt_Modify_Layout or be flagged by hand before WriteRvaneLayoutFile.
    static RvaneLayoutEntry entry(int order, const char* name, int quantity, int bin,
                                  int angle = 0) {
        RvaneLayoutEntry e;
        e.orderNumber = order;
        e.partsName = name;
        e.gemName = "C:~SYS\\~N001";
        e.quantity = quantity;
        e.bin = bin;
        e.angle = angle;
        e.x = 10;
        e.y = 20;
        e.sizeX = 30;
        e.sizeY = 40;
        return e;
    }

    // The text form of a layout spot. The order number also ends the program name, so it must be a
    // single digit: order 2, "COPART:2", quantity 3 and bin 5 give
    // "2,COPART:2,C:~SYS\~N002,0,3,10.0000,20.0000,5,30.0000,40.0000,0". The caller puts the count
    // line in front.
    static std::string layoutLine(int order, const char* name, int quantity, int bin,
                                  int angle = 0) {
        return std::to_string(order) + "," + name + ",C:~SYS\\~N00" + std::to_string(order) +
               ",0," + std::to_string(quantity) + ",10.0000,20.0000," + std::to_string(bin) +
               ",30.0000,40.0000," + std::to_string(angle) + "\n";
    }
};

// ---- golden files -------------------------------------------------------------------------------

TEST_F(UnloadingDataTest, FilesMatchTheirGoldenCopies) {
    // The case name selects the code that produces the output, and a name without a branch fails.
    // SetUp runs once for the whole loop, so files and parts left by one case are still there for
    // the next; each branch therefore writes its own input.
    for (const golden::Case& c : golden::cases(
             NST_SOURCE_DIR "/workbench/results/tests/golden/unloading", {"expected.txt"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(golden::complete(c));
        std::string produced;
        if (c.name == "rvane_parts") {
            threeParts();
            // Both vectors go with the parts by position. The third part has no staged path here
            // and its work name stands in.
            ASSERT_EQ(WriteRvanePartsFile(
                          {"C:\\KTV9R\\~SYS\\~N001.GCD", "C:\\KTV9R\\~SYS\\~N002.GCD"}, {0, 2, 0}),
                      1);
            produced = inst.readFile(UnloadingPartsPath());
        } else if (c.name == "rvane_layout_sorted") {
            // The entries are out of order and two share order number 1, one of them with a Co
            // suffix, so the expected file also fixes the order within one part.
            std::vector<RvaneLayoutEntry> t = {entry(3, "C", 2, 4, 90), entry(1, "A", 5, 1),
                                               entry(2, "B", 1, 0), entry(1, "A:1", 3, 2, 270)};
            // Flags the spots by the rule Qvt_Modify_Layout follows: a spot without a bin is not
            // kept. Only B, with bin 0, loses its line.
            for (RvaneLayoutEntry& e : t)
                e.keep = e.bin > 0;
            ASSERT_EQ(WriteRvaneLayoutFile(t), 1);
            produced = layout();
        } else if (c.name == "layout_filtered") {
            inst.writeFile(RvaneLayoutPath(), golden::readFile(c.file("input.txt")));
            PartsAngleEntry a;
            a.name = "a";
            a.quantity[0] = 2;
            a.quantity[1] = 1;
            // The filter answers 0 for success and -1 for a refusal, unlike the reading and
            // writing calls, which answer 1 and 0.
            ASSERT_EQ(FilterLayoutByPatterns(RvaneLayoutPath(), {a}), 0);
            produced = layout();
        } else {
            FAIL() << "no producer for the case";
        }
        EXPECT_TRUE(golden::matches(c, "expected.txt", produced));
    }
}

// ---- the parts list -----------------------------------------------------------------------------

TEST_F(UnloadingDataTest, ThePartsListReadsBackFieldByField) {
    threeParts();
    // Both vectors may be shorter than the parts table: no staged path is given at all, and no JRW
    // quantity for the third part.
    ASSERT_EQ(WriteRvanePartsFile({}, {0, 2}), 1);
    ASSERT_EQ(ReadUnloadingPartsList(), 1);
    const std::vector<UnloadingPart>& p = UnloadingParts();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].orderNumber, 1);
    EXPECT_EQ(p[0].partsName, "BRACKET");
    EXPECT_EQ(p[0].gemName, "C:~SYS\\~N001"); // the work name where no staged path was captured
    EXPECT_EQ(p[0].quantity, 7);
    EXPECT_EQ(p[0].material, "SPCC");
    EXPECT_DOUBLE_EQ(p[0].thickness, 1.6);
    EXPECT_DOUBLE_EQ(p[0].thicknessFactor, 1.0);
    EXPECT_EQ(p[0].totalQuantity, 10);
    EXPECT_EQ(p[0].nested, 3);
    EXPECT_EQ(p[1].jrwQuantity, 2);
    EXPECT_EQ(p[2].quantity, 0); // more nested than ordered: nothing left, never negative
    EXPECT_TRUE(sink.texts().empty());

    // The line stops after nine fields. The tenth is the total quantity, and the message is just
    // the name of the field that could not be read.
    inst.writeFile(UnloadingPartsPath(), "1\n1,A,B,0,1,SPCC,1.000,1.0,1.0\n");
    EXPECT_EQ(ReadUnloadingPartsList(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"total quantity"});
}

TEST_F(UnloadingDataTest, AStrayBlankLineOrAShortListIsAReadErrorAndTheListStays) {
    // The first list has an empty line between two complete records; the second announces three
    // records and holds one.
    const char* const cases[] = {
        "2\n1,A,B,0,1,SPC,1.000,1.0,1.0,1,0,0\n\n2,C,D,0,1,SPC,1.000,1.0,1.0,1,0,0\n",
        "3\n1,A,B,0,1,SPC,1.000,1.0,1.0,1,0,0\n",
    };
    for (const char* bytes : cases) {
        sink.clear();
        inst.writeFile(UnloadingPartsPath(), bytes);
        // Puts an old entry in the list, so that the check for an empty one shows that a failed
        // read discards earlier contents instead of leaving them in use.
        UnloadingParts().assign(1, UnloadingPart{});
        EXPECT_EQ(ReadUnloadingPartsList(), 0) << bytes;
        EXPECT_TRUE(UnloadingParts().empty());
        EXPECT_EQ(inst.readFile(UnloadingPartsPath()), bytes);
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_EQ(sink.texts()[0].rfind("File Read Error: \nRVANE_PARTS.dat\n", 0), 0u);
    }
}

TEST_F(UnloadingDataTest, ThePrestageListGoesToThePmetFolderWithoutExtensions) {
    inst.setMachine("File Path", "KTV9R_PMET", "C:\\PMET");
    inst.writeFile("C:\\PMET\\KEEP", "");
    EXPECT_EQ(PrestageListPath(), "C:\\PMET\\PRESTAGE.LST");
    // The second path has a dot in its folder and none in its file name. Only a dot after the last
    // backslash starts an extension; cutting at the last dot of the whole path would leave "C:\A".
    ASSERT_EQ(WritePrestageList({"C:\\KTV9R\\~SYS\\~N001.GCD", "C:\\A.B\\~N002"}), 1);
    EXPECT_EQ(inst.readFile("C:\\PMET\\PRESTAGE.LST"),
              "C:\\KTV9R\\~SYS\\~N001\r\nC:\\A.B\\~N002\r\n");
}

// ---- matching the layout to the parts
// -------------------------------------------------------------

TEST_F(UnloadingDataTest, PlainEntriesShareTheQuantityAndCoEntriesTakeItWhole) {
    // Names match without regard to case, so P has four plain spots. Q has only a Co entry, and R
    // a spot without a bin.
    std::vector<RvaneLayoutEntry> t = {entry(0, "P", 0, 1),   entry(0, "p", 0, 2),
                                       entry(0, "P", 0, 3),   entry(0, "P", 0, 4),
                                       entry(0, "Q:3", 0, 5), entry(0, "R", 0, 0)};
    ASSERT_EQ(Qvt_Modify_Layout(t, 4, "P", "C:~SYS\\~N004", 11), 1);
    ASSERT_EQ(Qvt_Modify_Layout(t, 5, "Q", "C:~SYS\\~N005", 9), 1);
    ASSERT_EQ(Qvt_Modify_Layout(t, 6, "R", "C:~SYS\\~N006", 2), 1);
    // 11 pieces over four spots: 11 / 4 is 2 with 3 left over, and the first three spots take one
    // more each.
    const int shares[] = {3, 3, 3, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t[k].quantity, shares[k]) << k;
        EXPECT_EQ(t[k].orderNumber, 4);
        EXPECT_EQ(t[k].gemName, "C:~SYS\\~N004");
        EXPECT_TRUE(t[k].keep);
    }
    EXPECT_EQ(t[4].quantity, 9);
    EXPECT_EQ(t[4].orderNumber, 5);
    EXPECT_TRUE(t[4].keep);
    EXPECT_FALSE(t[5].keep); // no bin: the spot is dropped from the file
    EXPECT_TRUE(sink.texts().empty());

    ASSERT_EQ(WriteRvaneLayoutFile(t), 1);
    std::vector<RvaneLayoutEntry> back;
    ASSERT_EQ(ReadRvaneLayoutFile(back), 1);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back.front().orderNumber, 4);
    EXPECT_EQ(back.back().partsName, "Q:3");
}

TEST_F(UnloadingDataTest, ACoSuffixOutOfRangeOrTooManyPlainEntriesAreRefused) {
    // The number after the colon is the Co number. It starts at 1, and 601 lies above the accepted
    // range.
    for (const char* name : {"P:0", "P:601"}) {
        std::vector<RvaneLayoutEntry> t = {entry(0, name, 0, 1)};
        sink.clear();
        EXPECT_EQ(Qvt_Modify_Layout(t, 1, "P", "S", 3), 0) << name;
        EXPECT_EQ(
            sink.texts(),
            std::vector<std::string>{"Internal Error\nRVANE_LAYOUT.DAT Co file name is incorrect"})
            << name;
    }
    // The limit is on the number of plain spots for one part, not on the pieces: 30 would be
    // enough to give each of the 21 spots at least one.
    std::vector<RvaneLayoutEntry> many(21, entry(0, "P", 0, 1));
    sink.clear();
    EXPECT_EQ(Qvt_Modify_Layout(many, 1, "P", "S", 30), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Internal Error:\nvalue does not match !!\nQvt_Modify_Layout"});
    EXPECT_EQ(many[0].quantity, 0); // nothing written before the refusal
}

TEST_F(UnloadingDataTest, MatchLayoutToPartsRewritesTheLayoutForThePartsToNest) {
    threeParts();
    // Order number 9, its program name and the quantities of 1 are stale values. Lines are matched
    // by parts name, and these three fields are replaced from the parts table while position, bin
    // and size stay.
    inst.writeFile(RvaneLayoutPath(), "3\n" + layoutLine(9, "BRACKET", 1, 2) +
                                          layoutLine(9, "BRACKET", 1, 3) +
                                          layoutLine(9, "PLATE:2", 1, 4));
    // BRACKET has 10 - 3 = 7 pieces left, shared as 4 and 3, while the Co entry of PLATE takes all
    // 5. The staged path is put in upper case and its extension becomes .GCD; PLATE has no staged
    // path, so its work name gets the extension.
    ASSERT_EQ(MatchLayoutToParts({"c:\\w\\~sys\\~n001.gmt"}), 1);
    EXPECT_EQ(layout(),
              "3\r\n"
              "1,BRACKET,C:\\W\\~SYS\\~N001.GCD,0,4,10.0000,20.0000,2,30.0000,40.0000,0\r\n"
              "1,BRACKET,C:\\W\\~SYS\\~N001.GCD,0,3,10.0000,20.0000,3,30.0000,40.0000,0\r\n"
              "2,PLATE:2,C:~SYS\\~N002.GCD,0,5,10.0000,20.0000,4,30.0000,40.0000,0\r\n");
}

// ---- applying the layout ----------------------------------------------------------------------

class ApplyLayoutTest : public UnloadingDataTest {
  protected:
    // The unloader settings come after the base SetUp, which writes the default configuration and
    // would overwrite them. The four parts get order numbers 1 to 4, which the layout lines of the
    // tests refer to.
    void SetUp() override {
        UnloadingDataTest::SetUp();
        configure([](NsSetupRecord& s) {
            s.nest_type = 2;
            s.unloader = 2;
        });
        // Parts without spots, with a Co entry, with several spots and with one spot.
        setParts({{"C:\\J\\NONE", 4, 0, "C:~SYS\\~N001"},
                  {"C:\\J\\COPART", 4, 0, "C:~SYS\\~N002"},
                  {"C:\\J\\MULTI", 4, 0, "C:~SYS\\~N003"},
                  {"C:\\J\\SINGLE", 4, 0, "C:~SYS\\~N004"}});
        ASSERT_EQ(WriteRvanePartsFile({}), 1);
    }

    // EXPECT is used because the ASSERT macros need a function returning void. After a failed read
    // the callers' ASSERT on the size stops the test before a missing record is indexed.
    std::vector<QvtBin2Record> bins() {
        std::vector<QvtBin2Record> r;
        EXPECT_TRUE(ReadQvtBin2File(r));
        return r;
    }

    // Five lines in which the Co entry of COPART deliberately stands before the plain one. NONE
    // has no line. An extra line goes last, and the caller must raise the count line to match.
    std::string layoutOfFourParts(const std::string& extra = "") {
        return layoutLine(2, "COPART:2", 3, 5) + layoutLine(2, "COPART", 1, 4) +
               layoutLine(3, "MULTI", 2, 7) + layoutLine(3, "MULTI", 2, 8) +
               layoutLine(4, "SINGLE", 4, 6) + extra;
    }
};

TEST_F(ApplyLayoutTest, BinFieldsAndBinRecordsFollowTheSpots) {
    // The two ways of applying a layout differ only in the bin of a part with one spot:
    // ApplyQvtBinLayout stores the spot's own bin, 6 here, and ApplyUnloadingLayout stores 1.
    struct Case {
        int (*apply)();
        int singleBin;
    };
    for (const Case& c : {Case{ApplyQvtBinLayout, 6}, Case{ApplyUnloadingLayout, 1}}) {
        // Written anew for each pass, so that both calls start from the same unordered lines
        // whatever the first one left behind.
        inst.writeFile(RvaneLayoutPath(), "5\n" + layoutOfFourParts());
        ASSERT_EQ(c.apply(), 1);
        EXPECT_TRUE(sink.texts().empty());
        // The bin field is 0 without a spot, 98 with a Co entry and 99 with several plain spots.
        // COPART also has two spots, so the Co entry takes precedence over 99.
        EXPECT_EQ(RegularParts()[0].record.bin, 0);
        EXPECT_EQ(RegularParts()[1].record.bin, 98);
        EXPECT_EQ(RegularParts()[2].record.bin, 99);
        EXPECT_EQ(RegularParts()[3].record.bin, c.singleBin);
        const std::vector<QvtBin2Record> r = bins();
        ASSERT_EQ(r.size(), 2u); // one bin: no record of several bins
        EXPECT_EQ(r[0].order_number, 2);
        EXPECT_STREQ(r[0].name, "COPART");
        // The plain entry moved before its Co entry and took the first spot; the Co entry its own.
        ASSERT_EQ(r[0].bin_count, 2);
        EXPECT_EQ(r[0].slots[0].bin, 4);
        EXPECT_EQ(r[0].slots[1].bin, 5);
        EXPECT_EQ(r[0].slots[1].quantity, 3);
        EXPECT_EQ(r[1].order_number, 3);
        EXPECT_EQ(r[1].bin_count, 2);
        EXPECT_EQ(r[1].slots[1].bin, 8);
        // Two bytes come before the records of 134 bytes each, 270 in all here. A change to the
        // size of QvtBin2Record changes the file format and shows up at this line.
        EXPECT_EQ(inst.readFile(QvtBinPath()).size(), 2u + 2 * 134);
    }
}

TEST_F(ApplyLayoutTest, BadEntriesAreReportedAndSkipped) {
    struct Case {
        std::string extra;
        const char* text;
    };
    // Each extra line breaks one rule: a Co number used twice for a part, an order number below 1,
    // one above the four parts, and a Co number past the accepted range.
    const Case cases[] = {
        {layoutLine(2, "COPART:2", 1, 9),
         "Internal Error\nRVANE_LAYOUT.DAT File Co Number is duplicate"},
        {layoutLine(0, "MULTI", 1, 9),
         "Internal Error\nRVANE_LAYOUT.DAT order_number data is incorrect"},
        {layoutLine(5, "MULTI", 1, 9),
         "Internal Error\nRVANE_LAYOUT.DAT order_number data is incorrect"},
        {layoutLine(2, "COPART:16", 1, 9),
         "Internal Error\nRVANE_LAYOUT.DAT Co file name is incorrect"},
    };
    for (const Case& c : cases) {
        sink.clear();
        inst.writeFile(RvaneLayoutPath(), "6\n" + layoutOfFourParts(c.extra));
        // A bad entry does not fail the application: it gives one message and the remaining
        // entries are still applied.
        ASSERT_EQ(ApplyQvtBinLayout(), 1) << c.text;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.text});
        // The skipped entry changed nothing.
        const std::vector<QvtBin2Record> r = bins();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].bin_count, 2) << c.text;
        EXPECT_EQ(r[1].bin_count, 2) << c.text;
    }
}

TEST_F(ApplyLayoutTest, ASixteenthSpotIsRefused) {
    std::string lines;
    // Sixteen plain spots for one part, in bins 1 to 16, one more than a record takes.
    for (int k = 0; k < 16; ++k)
        lines += layoutLine(3, "MULTI", 1, k + 1);
    inst.writeFile(RvaneLayoutPath(), "16\n" + lines);
    ASSERT_EQ(ApplyQvtBinLayout(), 1);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0].rfind("Internal Error", 0), 0u);
    const std::vector<QvtBin2Record> r = bins();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].bin_count, 15);
    // The first fifteen spots stay in the record. Index 15 is the slot the refused spot would have
    // filled, and it must still be empty.
    EXPECT_EQ(r[0].slots[15].bin, 0);
}

// ---- the filter
// -------------------------------------------------------------------------------------

TEST_F(UnloadingDataTest, TheFilterRefusesBadLinesAndLeavesTheFile) {
    struct Case {
        std::string line;
        std::string text;
    };
    // The texts that name no line get the file and the line.
    const std::string line2 = "\n" + RvaneLayoutPath() + "\nLine 2: ";
    // In turn: seven fields, so the bin is missing; a coordinate that is no number; a negative
    // quantity; and a quantity with a letter after its digits, which is refused instead of being
    // read as 4.
    const Case cases[] = {
        {"1,A,G,0,1,2.0,3.0\n", "Wrong format detected: \nRVANE_LAYOUT.DAT "},
        {"1,A,G,0,1,abc,3.0,1\n",
         "Invalid coordinate values in layout file" + line2 + "1,A,G,0,1,abc,3.0,1"},
        {"1,A,G,0,-2,2.0,3.0,1\n",
         "Invalid integer value in layout file" + line2 + "1,A,G,0,-2,2.0,3.0,1"},
        {"1,A,G,0,4x,2.0,3.0,1\n",
         "Invalid integer value in layout file" + line2 + "1,A,G,0,4x,2.0,3.0,1"},
    };
    PartsAngleEntry a;
    a.name = "A";
    a.quantity[0] = 1;
    for (const Case& c : cases) {
        sink.clear();
        const std::string bytes = "1\n" + c.line;
        inst.writeFile(RvaneLayoutPath(), bytes);
        EXPECT_EQ(FilterLayoutByPatterns(RvaneLayoutPath(), {a}), -1) << c.line;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.text}) << c.line;
        // Comparing the bytes also shows that the file was not rewritten with its old contents,
        // since the writers end lines with CR LF and this input has a bare LF.
        EXPECT_EQ(inst.readFile(RvaneLayoutPath()), bytes);
    }
    sink.clear();
    // The count line must hold a single number; this failure has a text of its own, without file
    // or line.
    inst.writeFile(RvaneLayoutPath(), "1,2\n");
    EXPECT_EQ(FilterLayoutByPatterns(RvaneLayoutPath(), {a}), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error in layout file"});
}

// ---- renumbering
// ------------------------------------------------------------------------------------

TEST_F(UnloadingDataTest, RenumberingFollowsThePartsNewPositions) {
    // Bracket stands fourth, so its old number 7 must become 4 both in the order field and in the
    // program name, ~N007 to ~N004.
    setParts({{"C:\\J\\A", 1, 0, ""},
              {"C:\\J\\B", 1, 0, ""},
              {"C:\\J\\C", 1, 0, ""},
              {"C:\\J\\Bracket", 1, 0, ""}});
    // The part now at position 4; a line of a part no longer listed keeps its number and is
    // dropped by the ordering.
    inst.writeFile(UnloadingPartsPath(), "4\n7,bracket,c:\\ktv9r\\~sys\\~n007,0,1,SPCC,1.000,1.0,"
                                         "1.0,1,0,0\n9,OTHER,C:\\X\\~SYS\\~N009,0,1\n");
    inst.writeFile(RvaneLayoutPath(), "1\n7,BRACKET,C:\\KTV9R\\~SYS\\~N007,0,1,1,1,2,1,1,0\n");
    // Handles both files. The fields after the program name are carried over as text: the layout's
    // "1,1,2,1,1,0" does not gain the decimals WriteRvaneLayoutFile would give it. The count lines
    // stay as they were, and the layout keeps its line numbered 4 under a count of 1, so dropping
    // numbers above the count applies to the parts list alone.
    RefreshUnloadingWorkFiles();
    EXPECT_EQ(inst.readFile(UnloadingPartsPath()),
              "4\r\n4,BRACKET,C:\\KTV9R\\~SYS\\~N004,0,1,SPCC,1.000,1.0,1.0,1,0,0\r\n");
    EXPECT_EQ(layout(), "1\r\n4,BRACKET,C:\\KTV9R\\~SYS\\~N004,0,1,1,1,2,1,1,0\r\n");
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(UnloadingDataTest, SortingKeepsNumbersOneToCountOnce) {
    // With a count of 3, number 5 is out of range and dropped. Of the two lines numbered 1 the
    // first in the file wins, so A stays and A2 goes.
    inst.writeFile(UnloadingPartsPath(), "3\n3,C\n1,A\n2,B\n5,E\n1,A2\n");
    ASSERT_EQ(SortPartsListByOrder(UnloadingPartsPath()), 1);
    EXPECT_EQ(inst.readFile(UnloadingPartsPath()), "3\r\n1,A\r\n2,B\r\n3,C\r\n");
}

TEST_F(UnloadingDataTest, ALineWithoutCommasStopsTheRenumbering) {
    setParts({{"C:\\J\\A", 1, 0, ""}});
    const std::string bytes = "1\nBROKEN LINE\n";
    inst.writeFile(UnloadingPartsPath(), bytes);
    EXPECT_EQ(RenumberUnloadingFile(UnloadingPartsPath()), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File Read Error!! \n" + UnloadingPartsPath() +
                                                     " \nBROKEN LINE "});
    EXPECT_EQ(inst.readFile(UnloadingPartsPath()), bytes);
    // The new contents are built in a .tmp file beside the original, which is why the original is
    // intact after the failure. The partial .tmp file stays on disk.
    EXPECT_TRUE(winpath::exists(UnloadingPartsPath() + ".tmp"));
}

// ---- JRW
// ----------------------------------------------------------------------------------------------

TEST_F(UnloadingDataTest, JrwQuantitiesAreNestedAloneAndGivenBack) {
    EntryView view;
    // The entry grid is registered as a pointer to a local object, so it has to be cleared again
    // before the test returns.
    SetEntryGrid(&view);
    view.modes().jrwMode = true;
    view.SetModeLabel("JRW");
    setParts({{"C:\\J\\A", 10, 2, ""}, {"C:\\J\\B", 6, 1, ""}});
    view.jrw(0).flag = 1;
    view.jrw(0).quantity = 3;
    // Saving keeps the real numbers aside and changes the table so that only JRW pieces remain to
    // nest. A gets 2 + 3 = 5 ordered, leaving 3; B has its nested count raised to its full 6,
    // leaving 0.
    SaveJrwQuantities(view);
    EXPECT_EQ(RegularParts()[0].record.quantity, 5); // nested + the JRW quantity
    EXPECT_EQ(RegularParts()[1].record.nested, 6);   // nothing of the other part to nest

    // A run that nested nothing of the JRW part: the mode stays.
    RestoreJrwQuantities(view);
    EXPECT_EQ(RegularParts()[0].record.quantity, 10);
    EXPECT_EQ(RegularParts()[1].record.nested, 1);
    EXPECT_TRUE(view.modes().jrwMode);
    EXPECT_EQ(view.modeLabel(), "JRW");

    // A run that nested the JRW pieces ends the mode; the new nested quantity stays.
    SaveJrwQuantities(view);
    // Stands in for a run that nested the three JRW pieces: 2 + 3 = 5. The restore recognises this
    // by the nested count having changed since the save. It keeps the new count for A, but puts
    // B's artificial 6 back to 1.
    RegularParts()[0].record.nested = 5;
    RestoreJrwQuantities(view);
    EXPECT_EQ(RegularParts()[0].record.quantity, 10);
    EXPECT_EQ(RegularParts()[0].record.nested, 5);
    EXPECT_EQ(RegularParts()[1].record.nested, 1);
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_EQ(view.modeLabel(), "");
    EXPECT_EQ(view.jrw(0).quantity, 0);
    SetEntryGrid(nullptr);
}

TEST_F(UnloadingDataTest, RestoringWithoutASaveChangesNothing) {
    EntryView view;
    // JRW mode alone must not trigger a restore. With no saved numbers there is nothing to put
    // back, and the table's 10 and 2 have to survive.
    view.modes().jrwMode = true;
    setParts({{"C:\\J\\A", 10, 2, ""}});
    RestoreJrwQuantities(view);
    EXPECT_EQ(RegularParts()[0].record.quantity, 10);
    EXPECT_EQ(RegularParts()[0].record.nested, 2);
}

} // namespace
