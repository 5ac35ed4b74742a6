// Tests of the result data: the output names NsPslInit makes in and outside schedule mode, the
// pattern file's loader on broken files, the rewrite of NSTPTRN.DAT (also when it fails), the
// batch output names, the nested parts table and the nested quantities of the three kinds.
#include "workbench/results/tests/resultsfixture.h"

#include "datalib/nslists.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

using fixtures::RealOutputEntry;
using resultstest::kOut;
using resultstest::ResultsTest;

// Reads the names from the global pattern table in table order, so a test sees what NsPslInit left
// in memory, not what the pattern file holds.
std::vector<std::string> patternNames() {
    std::vector<std::string> names;
    for (const NsPtrnRecord& r : Patterns().records)
        names.push_back(nsfield::str(r.pattern_name));
    return names;
}

// One call of NsPslInit: the pattern names go into the pattern file and the two flags set the
// mode, while after, tableNames and messages are what the call must leave behind.
struct InitCase {
    const char* what;
    bool schedule;
    bool backFromScheduling;
    std::vector<const char*> patterns;
    std::vector<RealOutputEntry> before; // RealOutput.dat before the call (none when empty)
    std::vector<RealOutputEntry> after;
    std::vector<std::string> tableNames;
    std::vector<std::string> messages;
};

// Outside schedule mode, engine names move into the output list and the table gets ~TEMP names in
// their place; patterns that already have work names leave the list alone. In schedule mode the
// outputs are the schedule name plus a two-digit number, such as JOB701, and the table names stay,
// unless the user comes back from scheduling, when the list is kept.
TEST_F(ResultsTest, NsPslInitMakesTheOutputNames) {
    const std::vector<InitCase> cases = {
        {"the engine's names become the output names",
         false,
         false,
         {"NCTDAT01", "NCTDAT02"},
         {},
         {{"~TEMP01", kOut, "NCTDAT01"}, {"~TEMP02", kOut, "NCTDAT02"}},
         {"~TEMP01", "~TEMP02"},
         {}},
        {"patterns with work names keep the list",
         false,
         false,
         {"~TEMP01", "~TEMP02"},
         {{"~TEMP01", kOut, "EDITED"}, {"~TEMP02", "D:\\NC", "NCTDAT02"}},
         {{"~TEMP01", kOut, "EDITED"}, {"~TEMP02", "D:\\NC", "NCTDAT02"}},
         {"~TEMP01", "~TEMP02"},
         {}},
        {"schedule mode names the outputs after the schedule",
         true,
         false,
         {"~TEMP01", "~temp02"},
         {{"~TEMP01", kOut, "OLD01"}},
         {{"~TEMP01", kOut, "JOB701"}, {"~temp02", kOut, "JOB702"}},
         {"~TEMP01", "~temp02"},
         {}},
        {"back from scheduling the list is kept",
         true,
         true,
         {"~TEMP01", "~TEMP02"},
         {{"~TEMP01", kOut, "EDITED"}, {"~TEMP02", kOut, "JOB702"}},
         {{"~TEMP01", kOut, "EDITED"}, {"~TEMP02", kOut, "JOB702"}},
         {"~TEMP01", "~TEMP02"},
         {}},
        {"schedule mode wants work names",
         true,
         false,
         {"~TEMP01", "NCTDAT02"},
         {},
         {{"~TEMP01", kOut, "JOB701"}, {"NCTDAT02", kOut, "JOB702"}},
         {"~TEMP01", "NCTDAT02"},
         {"Internal Error:1-1\n"}},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.what);
        configure([&](NsSetupRecord& s) { s.fms_schedule = c.schedule ? 1 : 0; });
        // Set for the cases outside schedule mode too, where JOB7 must not turn up in the output
        // names.
        NsSetScheduleName("JOB7");
        std::vector<fixtures::PatternDesc> patterns;
        for (const char* name : c.patterns) {
            fixtures::PatternDesc p;
            p.name = name;
            patterns.push_back(p);
        }
        fixtures::writePatterns(inst, patterns);
        // The cases share one work folder, so a case without a list must empty the file, or it
        // would start with the list of the case before.
        if (c.before.empty())
            inst.writeFile(temp("RealOutput.dat"), "");
        else
            writeRealOutput(c.before);
        Chain().backFromScheduling = c.backFromScheduling;
        // Raised before each call, since only then does the check at the end show that NsPslInit
        // lowers it.
        ReturnToBlankSheet() = true;
        sink.clear();

        // The result is 1 even in the last case: a pattern without a work name is reported, but
        // its output name is still made.
        EXPECT_EQ(NsPslInit(), 1);
        EXPECT_EQ(realOutput(), fixtures::realOutputList(c.after));
        EXPECT_EQ(patternNames(), c.tableNames);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_FALSE(ReturnToBlankSheet());
    }
}

TEST_F(ResultsTest, OutputNamesSurviveOnceOkStoredTheWorkNames) {
    fixtures::writePatterns(inst, named({"NCTDAT01", "NCTDAT02"}));
    ASSERT_EQ(NsPslInit(), 1);
    const std::string list = realOutput();
    // Puts the ~TEMP names of the table into the pattern file. The second NsPslInit then finds
    // work names there and keeps the list, where NCTDAT names would have made it build the list
    // anew.
    ASSERT_EQ(WritePatternTable(Patterns(), Patterns().count()), 1);

    EXPECT_EQ(NsPslInit(), 1);
    EXPECT_EQ(realOutput(), list);
    EXPECT_EQ(patternNames(), (std::vector<std::string>{"~TEMP01", "~TEMP02"}));
    EXPECT_TRUE(sink.texts().empty());
}

// Files that begin with ~P and end in .ZCS are removed, with the extension in either case;
// KEEP.ZCS has the extension but not the prefix and must stay.
TEST_F(ResultsTest, NsPslInitClearsTheWorkFoldersCommonLineSources) {
    inst.writeFile(temp("~P1-C01-002X003.ZCS"), "x");
    inst.writeFile(temp("~P2.zcs"), "x");
    inst.writeFile(temp("KEEP.ZCS"), "x");
    fixtures::writePatterns(inst, named({"NCTDAT01"}));
    NsPslInit();
    EXPECT_FALSE(inst.fileExists(temp("~P1-C01-002X003.ZCS")));
    EXPECT_FALSE(inst.fileExists(temp("~P2.zcs")));
    EXPECT_TRUE(inst.fileExists(temp("KEEP.ZCS")));
}

// A pattern file whose count disagrees with it is not read: the dialog shows no pattern, so OK
// can never write a table cut short over the engine's file.
TEST_F(ResultsTest, BrokenPatternFileIsReportedAndNotRead) {
    const std::vector<NsPtrnRecord> two = {fixtures::ptrnRecord({}), fixtures::ptrnRecord({})};
    // All 1000 records are really in the file, so its size agrees with its count and only the
    // limit of 999 can refuse it.
    const std::vector<NsPtrnRecord> many(1000, fixtures::ptrnRecord({}));
    struct Case {
        const char* what;
        const std::vector<NsPtrnRecord>& records;
        std::int32_t count;
    } cases[] = {{"shorter than its count", two, 3},
                 {"counting over 999", many, 1000},
                 {"a negative count", two, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::writePtrn(inst, c.records, c.count);
        sink.clear();
        PatternTable table;
        // The table and the count start out filled, so the zeros expected below prove that a
        // failed load clears them and does not just leave them alone.
        table.records.push_back(fixtures::ptrnRecord({}));
        int count = 7;
        EXPECT_EQ(NsPslLoadData(table, count), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(table.count(), 0);
        const std::vector<std::string> texts = sink.texts();
        ASSERT_GE(texts.size(), 2u);
        // The two messages are looked up from the end, which leaves room for others before them.
        EXPECT_EQ(texts[texts.size() - 2], "NsPslLoadData - open pattern file error");
        EXPECT_EQ(texts.back(), " NsPslLoadData() error ");
    }
    // An empty file does not even hold a count; for it only the closing message is checked.
    inst.writeFile(data("NSTPTRN.DAT"), "");
    sink.clear();
    PatternTable table;
    int count = 0;
    EXPECT_EQ(NsPslLoadData(table, count), 0);
    EXPECT_EQ(sink.texts().back(), " NsPslLoadData() error ");
}

// The quantity of a pattern is its number of sheets, and 0 stays 0 instead of being raised to 1.
// Comparing the last record byte for byte also shows that the loader steps through the file by the
// right record size.
TEST_F(ResultsTest, LoaderKeepsEachPatternsQuantity) {
    std::vector<fixtures::PatternDesc> patterns = named({"A", "B", "C"});
    patterns[0].sheets = 4;
    patterns[1].sheets = 0;
    patterns[2].sheets = 9;
    fixtures::writePatterns(inst, patterns);
    PatternTable table;
    int count = 0;
    ASSERT_EQ(NsPslLoadData(table, count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(table.quantity, (std::vector<std::int32_t>{4, 0, 9}));
    const NsPtrnRecord third = fixtures::ptrnRecord(patterns[2]);
    EXPECT_EQ(std::memcmp(&table.records[2], &third, sizeof third), 0);
}

TEST_F(ResultsTest, PatternTableIsWrittenWholeOrNotAtAll) {
    std::vector<fixtures::PatternDesc> patterns = named({"NCTDAT01", "NCTDAT02", "NCTDAT03"});
    const std::string path = fixtures::writePatterns(inst, patterns);
    // The bytes from before the failed write, which must still be there afterwards.
    const std::string old = inst.readFile(path);
    PatternTable table;
    int count = 0;
    ASSERT_EQ(NsPslLoadData(table, count), 1);
    for (NsPtrnRecord& r : table.records)
        r.present = 1;

    // Files of this process may not grow beyond the count and two records for a moment.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. While it is
    // ignored, the write just fails and WritePatternTable can return its error.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Room for the four-byte count and two of the three records, so the write breaks off in the
    // middle of the table. Only the soft limit is lowered, as a process may raise that again up to
    // the hard limit without special rights.
    small.rlim_cur = 4 + 2 * sizeof(NsPtrnRecord);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked after the limit and the signal handler are back.
    // A failing ASSERT in between would leave the test early, with the small limit still in force
    // for the tests that follow.
    const int failed = WritePatternTable(table, 3);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(inst.readFile(path), old);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("NSTPTRN.DAT: "), std::string::npos) << sink.texts()[0];

    // The same table goes through once the limit is lifted, so the failure before came from the
    // limit and left the table usable.
    EXPECT_EQ(WritePatternTable(table, 3), 1);
    const std::vector<NsPtrnRecord> stored = storedPatterns();
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&stored[i], &table.records[i], sizeof(NsPtrnRecord)), 0) << i;
}

// In and outside schedule mode a batch file's outputs are named after the file; a list left by an
// earlier run is replaced, not reused.
TEST_F(ResultsTest, BatchOutputNamesFollowTheScheduleName) {
    for (const int schedule : {0, 1}) {
        SCOPED_TRACE(schedule);
        configure([schedule](NsSetupRecord& s) { s.fms_schedule = schedule; });
        fixtures::writePatterns(inst, named({"~TEMP01", "~TEMP02", "~TEMP03"}));
        NsSetScheduleName("B12");
        // Written anew in each round, because the round before has replaced the list; the name
        // KEPT must be gone after the call.
        writeRealOutput({{"~TEMP01", kOut, "KEPT"}});
        EXPECT_EQ(WriteBatchOutputNames(), 1);
        // The test does not load the pattern table itself: the call fills it from the file.
        EXPECT_EQ(Patterns().count(), 3);
        EXPECT_EQ(realOutput(), fixtures::realOutputList({{"~TEMP01", kOut, "B1201"},
                                                          {"~TEMP02", kOut, "B1202"},
                                                          {"~TEMP03", kOut, "B1203"}}));
    }
}

// Two parts and three patterns with a quantity file on top. The nested parts table makes four
// entries of the two parts: 1 and 2 as they are, 3 and 4 their rotated copies. A quantity record
// gives a pattern, an entry and the pieces per sheet, with both numbers counted from 1.
class NestedQuantityTest : public ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        fixtures::TmpDesc a, b;
        a.programName = "C:~SYS\\~N001";
        a.partName = "BRACKET-L-2024-REV-B";
        b.programName = "C:~SYS\\~N002";
        b.partName = "COVER";
        fixtures::writeTmp(inst, fixtures::tmpRecords({a, b}));
        std::vector<fixtures::PatternDesc> patterns = named({"~TEMP01", "~TEMP02", "~TEMP03"});
        // Three different sheet counts, so a quantity multiplied by the wrong pattern's count
        // gives a wrong sum.
        patterns[0].sheets = 2;
        patterns[1].sheets = 3;
        patterns[2].sheets = 5;
        fixtures::writePatterns(inst, patterns);
        using fixtures::qntyRecord;
        // The records outside the tables carry 100 pieces each, far more than the real ones, so
        // one that is counted by mistake shows in the sums at once.
        fixtures::writeQnty(inst,
                            {qntyRecord(1, 1, 4), qntyRecord(1, 3, 1), qntyRecord(2, 2, 6),
                             qntyRecord(3, 1, 1), qntyRecord(3, 4, 2),
                             // records the tables do not hold
                             qntyRecord(4, 1, 100), qntyRecord(0, 1, 100), qntyRecord(1, 5, 100),
                             qntyRecord(2, 0, 100), qntyRecord(-1, -1, 100)});
        int count = 0;
        // Both tables are loaded before a test asks for quantities: the sums need the sheet counts
        // of the patterns and are also stored in the nested parts.
        ASSERT_EQ(NsPslLoadData(Patterns(), count), 1);
        ASSERT_EQ(NsNtpLoadData(NestedParts(), count), 1);
    }
};

// The program name is split at its backslash into folder and name, and the rotated copies repeat
// both, so the names run ~N001, ~N002, ~N001, ~N002 with 'R' on the last two.
TEST_F(NestedQuantityTest, NestedPartsTableDerivesItsColumns) {
    const NestedPartsTable& t = NestedParts();
    ASSERT_EQ(t.count(), 4);
    const char* names[] = {"~N001", "~N002", "~N001", "~N002"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.parts[i].folder, "C:~SYS");
        EXPECT_EQ(t.parts[i].name, names[i]);
        EXPECT_EQ(t.parts[i].rotated, i >= 2 ? 'R' : ' ');
    }
    EXPECT_EQ(t.parts[0].partNumber, "BRACKET-L-2024-REV-B");
    EXPECT_EQ(t.parts[1].partNumber, "COVER");
    EXPECT_EQ(t.parts[0].quantity, 1);
    EXPECT_EQ(t.parts[2].quantity, 1) << "the rotated copy allows the rotation";

    // In blank nesting the name is the whole record name.
    NsCurMachineHead().blank_nesting = 1;
    int count = 0;
    NestedPartsTable blank;
    ASSERT_EQ(NsNtpLoadData(blank, count), 1);
    EXPECT_EQ(blank.parts[1].name, "C:~SYS\\~N002");
    EXPECT_EQ(blank.parts[1].folder, "");
}

// The pattern argument counts from 0 while the records count from 1, so argument 2 selects the
// records of pattern 3. For all patterns, entry 1 gets 4 pieces on 2 sheets and 1 piece on 5
// sheets, 8 + 5 = 13. Marks are matched to patterns by position, and only 'V' and 251 count a
// pattern in.
TEST_F(NestedQuantityTest, QuantitiesOfTheThreeKinds) {
    struct Case {
        const char* what;
        int kind;
        int pattern;
        std::vector<std::uint8_t> marks;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"pattern 1, per sheet", kQntyOnePattern, 0, {}, {4, 0, 1, 0}},
        {"pattern 3, per sheet", kQntyOnePattern, 2, {}, {1, 0, 0, 2}},
        {"all patterns times their quantity", kQntyAllPatterns, 0, {}, {8 + 5, 18, 2, 10}},
        {"patterns marked 'V' and 251", kQntyMarkedPatterns, 0, {'V', 0, 251}, {8 + 5, 0, 2, 10}},
        {"pattern 2 marked 'V'", kQntyMarkedPatterns, 0, {0, 'V', 1}, {0, 18, 0, 0}},
        {"a mark of 1 is not counted", kQntyMarkedPatterns, 0, {1, 1, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int32_t> quantities;
        int count = 0;
        EXPECT_EQ(NsNtpGetQnty(quantities, count, c.kind, c.pattern, c.marks), 1);
        EXPECT_EQ(quantities, c.expected);
        // The count is the number of records in the file, five usable and five outside the tables,
        // whatever kind is asked for.
        EXPECT_EQ(count, 10);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(NestedParts().parts[i].nested, c.expected[i]);
    }
    // Records outside the tables are passed over without a message.
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(NestedQuantityTest, MissingFilesAreReported) {
    inst.writeFile(data("NSTQNTY.DAT"), "");
    std::vector<std::int32_t> quantities;
    int count = 0;
    EXPECT_EQ(NsNtpGetQnty(quantities, count, kQntyAllPatterns, 0, {}), 0);
    EXPECT_EQ(sink.texts().back(), "NsNtpGetQnty - open nested parts file error");
    // Even a failed call sizes the vector to the four table entries and fills it with zeros, so a
    // caller can index it by entry.
    EXPECT_EQ(quantities, (std::vector<std::int32_t>{0, 0, 0, 0}));

    // Two zero bytes are not accepted as an empty table: the load fails with a message and the
    // count must be 0.
    inst.writeFile(data("NSTTMP.DAT"), std::string(2, '\0'));
    NestedPartsTable table;
    EXPECT_EQ(NsNtpLoadData(table, count), 0);
    EXPECT_EQ(sink.texts().back(), "NsNtpLoadData - open NSTTMP file error");
    EXPECT_EQ(count, 0);
}

} // namespace
