// Tests of the blank-sheet selection's document without a window: which records are shown, what
// loading does with a missing, broken or too large stock list, Add and Edit on the records, the OK
// checks with the Y-size limit, and the rewrite that leaves the old file whole when it fails.
#include "extlibs/stockpick/stocklist.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixtures::SheetDesc;
using stockpick::MachineFacts;
using stockpick::StockList;

// Exercises StockList against files in a test installation. The fixture prepares the
// configuration; a test then writes a stock list, loads it with the facts given here (SPCC,
// thickness 1.0, Y size 1525), changes it in memory and, where saving matters, writes it and reads
// the file back. Messages go to a recording sink, so a test can count them and compare their
// texts. The later tests bring in a failing disk write, a second writer and a second process.
MachineFacts spcc1() {
    MachineFacts m;
    m.material = "SPCC";
    m.thickness = 1000;
    m.sizeY = 1525000;
    return m;
}

// The default Y of 1250 lies below the 1525 of spcc1(), so a sheet is too large just where a test
// asks for it. Sheets start selected so that a flag cleared by load() can be seen.
SheetDesc sheet(const char* material, double thickness, double y = 1250.0, bool selected = true) {
    SheetDesc s;
    s.material = material;
    s.thickness = thickness;
    s.y = y;
    s.selected = selected;
    return s;
}

// The data library keeps its state globally, so it is reset both before and after each test;
// otherwise one test's configuration would reach the next.
class StockListTest : public testing::Test {
  protected:
    void SetUp() override {
        // The setup file must exist before NsReadConfiguration reads it below.
        fixtures::writeSetup(inst, fixtures::setupRecord());
        NsResetLibraryState();
        NsSetConfigErrorReturns(1);
        ASSERT_EQ(NsReadConfiguration(), 1);
    }
    void TearDown() override { NsResetLibraryState(); }

    void writeStock(const std::vector<SheetDesc>& sheets) {
        fixtures::writeStockSheets(inst, sheets);
    }
    std::string stockPath() const { return inst.folder("FMS_DATA") + "STOCKENROLL.DAT"; }
    std::vector<NsStockRecord> readStock() const { return fixtures::readStock(inst); }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

// Digits are optional on both sides of the point but the point is not, so 0 becomes a lone "." and
// -0.25 loses its zero but keeps its sign.
TEST(FormatSheetReal, ColumnFormatOfOptionalDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{1.6, "1.6"},       {1.0, "1."},     {3000.0, "3000."},
                          {0.5, ".5"},        {0.0, "."},      {2.125, "2.125"},
                          {1219.2, "1219.2"}, {-0.25, "-.25"}, {10000.0, "10000."}};
    for (const Case& c : cases)
        EXPECT_EQ(stockpick::FormatSheetReal(c.value), c.text) << c.value;
}

// The rows fix the order of the rules: an L machine wins over a blank-sheet run, which wins over
// the shear-line rule. In the blank-sheet run the table's 2000000 counts although it exceeds the
// machine's 1525000; the smaller of the two is taken just for the shear line.
TEST(YSizeLimit, MachineOrShearLineTable) {
    struct Case {
        const char* what;
        bool endsWithL;
        bool blank;
        int nestType;
        int legacy;
        std::int32_t tableY;
        std::int32_t limit;
    };
    const std::int32_t machineY = 1525000;
    const Case cases[] = {
        {"plain machine", false, false, 2, 0, 1000000, machineY},
        {"shear line, smaller table", false, false, 1, 0, 1000000, 1000000},
        {"shear line, larger table", false, false, 1, 0, 2000000, machineY},
        {"shear line, legacy byte set", false, false, 1, 1, 1000000, machineY},
        {"blank-sheet nesting run", false, true, 2, 0, 2000000, 2000000},
        {"L machine in a blank-sheet run", true, true, 1, 0, 1000000, machineY},
    };
    for (const Case& c : cases) {
        MachineFacts m;
        m.sizeY = machineY;
        m.modelEndsWithL = c.endsWithL;
        m.blankNesting = c.blank;
        m.nestType = c.nestType;
        m.legacyFlags = c.legacy;
        m.tableY = c.tableY;
        EXPECT_EQ(stockpick::YSizeLimit(m), c.limit) << c.what;
    }
}

TEST_F(StockListTest, ShowsOnlyTheCurrentMaterialAndThicknessInFileOrder) {
    // Near misses surround the two matches: "spcc" shows that case counts, and "SPCC1234" that a
    // common beginning is not enough. That leaves records 0 and 4.
    writeStock({sheet("SPCC", 1.0), sheet("SUS304", 1.0), sheet("SPCC", 1.6), sheet("spcc", 1.0),
                sheet("SPCC", 1.0), sheet("SPCC1234", 1.0)});
    StockList list;
    ASSERT_EQ(list.load(spcc1()), StockList::Load::Loaded);
    EXPECT_EQ(list.recordCount(), 6u);
    EXPECT_EQ(list.shown(), (std::vector<std::size_t>{0, 4}));
    // Records of other materials and thicknesses lose their selection.
    for (std::size_t i : {1u, 2u, 3u, 5u})
        EXPECT_EQ(list.record(i).selected, 0) << i;
    EXPECT_EQ(list.record(0).selected, 1);
    EXPECT_TRUE(sink.records().empty());
}

// The library's own message must be the single one; load() adds none of its own.
TEST_F(StockListTest, MissingListIsEmptyAfterTheLibraryMessage) {
    StockList list;
    EXPECT_EQ(list.load(spcc1()), StockList::Load::Missing);
    EXPECT_EQ(list.recordCount(), 0u);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("STOCKENROLL.DAT: No such file or directory"), std::string::npos)
        << sink.texts()[0];
}

TEST_F(StockListTest, BrokenCountOrTooLittleMemoryEndsWithoutAList) {
    std::vector<NsStockRecord> three = {fixtures::stockRecord(sheet("SPCC", 1.0)),
                                        fixtures::stockRecord(sheet("SPCC", 1.0)),
                                        fixtures::stockRecord(sheet("SPCC", 1.0))};
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The count promises 10 records where 3 follow, is negative, or is cut off after 2 bytes. Each
    // must give one message and an empty list, so that no partial list can be written back later.
    const Case cases[] = {
        {"count beyond the records", fixtures::countedFile(three, 10)},
        {"negative count", fixtures::countedFile(three, -1)},
        {"no count at all", std::string("\x01\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(stockPath(), c.bytes);
        sink.clear();
        StockList list;
        EXPECT_EQ(list.load(spcc1()), StockList::Load::Broken);
        EXPECT_EQ(list.recordCount(), 0u);
        EXPECT_EQ(sink.records().size(), 1u);
    }

    inst.writeFile(stockPath(), fixtures::countedFile(three));
    sink.clear();
    StockList list;
    // The file is sound and holds 3 records, one more than the limit, so memory alone is the
    // reason for the failure.
    list.setAllocationLimit(2);
    EXPECT_EQ(list.load(spcc1()), StockList::Load::NoMemory);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text, "Insufficient memory");
    EXPECT_EQ(sink.records()[0].message.caption, "Material Selection");
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Warning);
}

TEST_F(StockListTest, AddBuildsASelectedRecordInThousandths) {
    // The stored sheet is of another material, so the added one becomes record 1 but shown row 0,
    // which tells the two indices apart.
    writeStock({sheet("SUS304", 2.0)});
    StockList list;
    ASSERT_EQ(list.load(spcc1()), StockList::Load::Loaded);
    stockpick::SheetValues v = list.newSheet(spcc1());
    EXPECT_EQ(v.material, "SPCC");
    EXPECT_EQ(v.thicknessText, "1.000");
    v.x = 2438.4;
    v.y = 1219.2;
    // Lies between two thousandths, to show how add() rounds; the sum is worked out at the check
    // below.
    v.trim = 0.0015;
    v.quantity = 12;
    v.shelf = 9;
    v.materialId = "SPCC-1.0-4x8";
    // A value that add() cannot return here, so the check proves that row was really set.
    std::size_t row = 99;
    ASSERT_TRUE(list.add(v, row));
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(list.shown(), std::vector<std::size_t>{1});
    NsStockRecord r = list.record(1);
    EXPECT_EQ(nsfield::str(r.material), "SPCC");
    EXPECT_EQ(r.thickness, 1000);
    EXPECT_EQ(r.sheet_x, 2438400);
    EXPECT_EQ(r.sheet_y, 1219200);
    EXPECT_EQ(r.trim, 2); // 0.0015 + 0.00055, truncated to thousandths
    EXPECT_EQ(r.quantity, 12);
    EXPECT_EQ(r.shelf, 9);
    EXPECT_EQ(r.selected, 1);
    EXPECT_EQ(nsfield::str(r.material_id), "SPCC-1.0-4x8");

    // The list already holds 2 records, so a third goes over the limit. The refused add must leave
    // the count unchanged.
    list.setAllocationLimit(2);
    sink.clear();
    EXPECT_FALSE(list.add(v, row));
    EXPECT_EQ(list.recordCount(), 2u);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Insufficient memory"});
}

TEST_F(StockListTest, EditChangesSizesOfTheRecordOnly) {
    writeStock({sheet("SPCC", 1.0), sheet("SUS304", 1.0), sheet("SPCC", 1.0, 1250.0, false)});
    StockList list;
    ASSERT_EQ(list.load(spcc1()), StockList::Load::Loaded);
    stockpick::SheetValues v = list.newSheet(spcc1());
    // edit() must ignore this: a record keeps its material, thickness and selected flag.
    v.material = "OTHER";
    v.x = 1000;
    v.y = 500.5;
    v.trim = 3;
    v.quantity = 4;
    v.shelf = 2;
    v.materialId = "EDITED";
    list.edit(2, v);
    NsStockRecord r = list.record(2);
    EXPECT_EQ(nsfield::str(r.material), "SPCC");
    EXPECT_EQ(r.thickness, 1000);
    EXPECT_EQ(r.selected, 0);
    EXPECT_EQ(r.sheet_x, 1000000);
    EXPECT_EQ(r.sheet_y, 500500);
    EXPECT_EQ(r.trim, 3000);
    EXPECT_EQ(r.quantity, 4);
    EXPECT_EQ(r.shelf, 2);
    EXPECT_EQ(nsfield::str(r.material_id), "EDITED");
    // The neighbours are checked too, as edit() takes a record index and not a shown row.
    EXPECT_EQ(list.record(0).sheet_y, 1250000);
    EXPECT_EQ(nsfield::str(list.record(1).material_id), "");
}

// Sheets 0 to 99 are 1250 in Y and sheet 100 is 1600. 99 checked sheets are accepted and 100 are
// refused. A Y size equal to the limit is still accepted, as the last check shows with 1600000
// against 1600000.
TEST_F(StockListTest, OkChecksCountAndYSize) {
    std::vector<SheetDesc> sheets(100, sheet("SPCC", 1.0));
    sheets.push_back(sheet("SPCC", 1.0, 1600.0));
    writeStock(sheets);
    StockList list;
    ASSERT_EQ(list.load(spcc1()), StockList::Load::Loaded);
    std::vector<bool> checked(101, false);
    EXPECT_EQ(list.check(checked, spcc1()), StockList::Verdict::NoneChecked);
    for (int i = 0; i < 99; ++i)
        checked[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(list.check(checked, spcc1()), StockList::Verdict::Accept);
    checked[99] = true;
    EXPECT_EQ(list.check(checked, spcc1()), StockList::Verdict::OverLimit);
    std::vector<bool> large(101, false);
    large[100] = true;
    EXPECT_EQ(list.check(large, spcc1()), StockList::Verdict::AskLargeSheet);
    MachineFacts wide = spcc1();
    wide.sizeY = 1600000;
    EXPECT_EQ(list.check(large, wide), StockList::Verdict::Accept);
}

TEST_F(StockListTest, WriteKeepsEveryRecordAndTheSelection) {
    writeStock({sheet("SPCC", 1.0, 1250.0, false), sheet("SUS304", 1.0),
                sheet("SPCC", 1.0, 1250.0, true)});
    std::vector<NsStockRecord> before = readStock();
    StockList list;
    ASSERT_EQ(list.load(spcc1()), StockList::Load::Loaded);
    // The two states belong to the shown records 0 and 2. Record 1 is SUS304 and lost its flag at
    // load(), so record 0 alone ends up selected.
    list.applySelection({true, false});
    ASSERT_TRUE(list.write(stockpick::kCaption));
    std::vector<NsStockRecord> after = readStock();
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].selected, i == 0 ? 1 : 0) << i;
        // With the flags made equal, comparing the raw bytes covers every other field, including
        // ones this class does not edit.
        NsStockRecord a = after[i], b = before[i];
        a.selected = b.selected = 0;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    // Nothing else is left in the folder.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(inst.host(inst.folder("FMS_DATA"))))
        files += e.path().filename().string().find("STOCKENROLL") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// The rewrite fails after some records: the operator's stock list must stay as it was.
TEST_F(StockListTest, FailedWriteLeavesTheOldListWhole) {
    // The full file needs 4 + 20 * 64 = 1284 bytes, while the limit set below is 324, so the write
    // breaks off partway.
    std::vector<SheetDesc> sheets(20, sheet("SPCC", 1.0, 1250.0, false));
    writeStock(sheets);
    const std::string old = inst.readFile(stockPath());
    StockList list;
    ASSERT_EQ(list.load(spcc1()), StockList::Load::Loaded);
    // Changes every record, so even a partly replaced file would differ from the old bytes.
    list.applySelection(std::vector<bool>(20, true));

    // Files of this process may not grow beyond 4 + 5 records for a moment.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that
    // write() can report. It must be set before the limit.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering just the soft limit allows the process to raise it again afterwards.
    small.rlim_cur = 4 + 5 * 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = list.write(stockpick::kCaption);
    // Restored before any check, since the limit applies to every file this process writes, test
    // output included.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(inst.readFile(stockPath()), old);
    ASSERT_FALSE(sink.records().empty());
    EXPECT_NE(sink.texts()[0].find("STOCKENROLL.DAT"), std::string::npos) << sink.texts()[0];
    // Counts names containing STOCKENROLL: one means that the list is there and no temporary file
    // of that name was left.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(inst.host(inst.folder("FMS_DATA"))))
        files += e.path().filename().string().find("STOCKENROLL") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// A list written by another process after this one loaded keeps that writer's changes: its added
// records and its edits of records this list left alone.
TEST_F(StockListTest, WriteMergesWhatAnotherWriterChangedMeanwhile) {
    // Both lists load the same three records before either writes, so the second write meets a
    // file that no longer matches what it loaded.
    writeStock({sheet("SPCC", 1.0, 1000.0), sheet("SPCC", 1.0, 1100.0), sheet("SUS304", 1.0)});
    StockList mine, theirs;
    ASSERT_EQ(mine.load(spcc1()), StockList::Load::Loaded);
    ASSERT_EQ(theirs.load(spcc1()), StockList::Load::Loaded);
    const auto sized = [](const StockList& list, double x) {
        stockpick::SheetValues v = list.newSheet(spcc1());
        v.x = x;
        v.y = 1200;
        return v;
    };
    // The other writer adds a sheet, edits record 0 and unchecks record 1.
    std::size_t row = 0;
    ASSERT_TRUE(theirs.add(sized(theirs, 2000), row));
    theirs.edit(0, sized(theirs, 2500));
    // The shown rows are now records 0 and 1 and the added record 3; the SUS304 record 2 has no
    // state here.
    theirs.applySelection({true, false, true});
    ASSERT_TRUE(theirs.write(stockpick::kCaption));
    // This one adds a sheet too and edits record 1.
    ASSERT_TRUE(mine.add(sized(mine, 3000), row));
    // Record 1 is now changed on both sides, and this list's version must win.
    mine.edit(1, sized(mine, 3500));
    ASSERT_TRUE(mine.write(stockpick::kCaption));

    const std::vector<NsStockRecord> after = readStock();
    // Three original records and one added by each writer. The added ones follow the originals,
    // the other writer's before this one's.
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0].sheet_x, 2500000) << "the other writer's edit stays";
    EXPECT_EQ(after[1].sheet_x, 3500000) << "this list's edit wins on its own record";
    EXPECT_EQ(nsfield::text(after[2].material), "SUS304");
    EXPECT_EQ(after[3].sheet_x, 2000000) << "the other writer's sheet stays";
    EXPECT_EQ(after[4].sheet_x, 3000000);
    EXPECT_TRUE(sink.records().empty());
}

// Two processes adding sheets at once lose none of them.
TEST_F(StockListTest, WritersInTwoProcessesLoseNoSheet) {
    writeStock({sheet("SPCC", 1.0)});
    // Each process adds 25 sheets, so 1 + 2 * 25 = 51 records must remain.
    constexpr int kRounds = 25;
    const auto addSheets = [](int first) {
        bool ok = true;
        for (int i = 0; i < kRounds; ++i) {
            StockList list;
            // ok stands last so that load() still runs after an earlier failure; the add and write
            // below follow the same pattern.
            ok = list.load(spcc1()) == StockList::Load::Loaded && ok;
            stockpick::SheetValues v = list.newSheet(spcc1());
            v.x = first + i;
            v.y = 1000;
            std::size_t row = 0;
            ok = list.add(v, row) && list.write(stockpick::kCaption) && ok;
        }
        return ok;
    };
    // Parent and child get different X ranges, 2000 and 1000 upwards, so every sheet can be traced
    // to its writer.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither goes on with the remaining tests nor runs the
    // exit handlers inherited from the parent.
    if (child == 0)
        _exit(addSheets(1000) ? 0 : 1);
    const bool ok = addSheets(2000);
    int status = 0;
    // The child must have finished before the list is read, or its last sheets could still be
    // missing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<int> xs;
    for (const NsStockRecord& r : readStock())
        xs.push_back(r.sheet_x / 1000);
    EXPECT_EQ(xs.size(), 1u + 2 * kRounds);
    // A count of exactly 1 rules out both a lost sheet and one that merging has doubled.
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(std::count(xs.begin(), xs.end(), 1000 + i), 1) << 1000 + i;
        EXPECT_EQ(std::count(xs.begin(), xs.end(), 2000 + i), 1) << 2000 + i;
    }
}

TEST_F(StockListTest, ListThatCannotBeMadeShowsItsMessage) {
    // The data folder is gone: no temporary file can be made beside the list.
    std::string data = inst.host(inst.folder("FMS_DATA"));
    // Trailing slashes must go first: with one left, ".away" would name an entry inside the folder
    // and not a sibling of it.
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    std::string away = data + ".away";
    std::filesystem::rename(data, away);
    StockList list;
    bool written = list.write(stockpick::kCaption);
    // The folder returns before any check, so a failed one cannot leave the installation without
    // it.
    std::filesystem::rename(away, data);
    EXPECT_FALSE(written);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text, "Can't open stockenroll.dat for updating");
    EXPECT_EQ(sink.records()[0].message.caption, "Blank Sheet Selection");
}

TEST_F(StockListTest, MachineFactsFromNstPrAndConfiguration) {
    NsNstPrHead head{};
    // Stored in small letters to show that CurrentMachineFacts() turns them into capitals, which
    // the case-sensitive match of load() needs.
    nsfield::setText(head.material, "spcc");
    head.thickness = 1600;
    head.blank_nesting = 1;
    fixtures::MachineDesc desc;
    desc.model = "PLS3015L";
    std::string bytes = fixtures::nstPrBytes(head, desc);
    const std::int32_t sizeY = 1525000;
    // Y size is placed straight into the finished bytes, so this offset must follow the record's
    // layout if that ever changes.
    std::memcpy(bytes.data() + 64 + 30, &sizeY, 4);
    inst.writeFile(inst.folder("FMS_DATA") + "NST.PR", bytes);
    NsSetupRecord setup = fixtures::setupRecord();
    setup.table_y = 1250000;
    setup.nest_type = 1;
    fixtures::writeSetup(inst, setup);
    // SetUp has already read the standard configuration; it must be read again for the table size
    // and nest type just written to count.
    ASSERT_EQ(NsReadConfiguration(), 1);
    ASSERT_EQ(stockpick::ReadCurrentMachine(), 1);
    MachineFacts m = stockpick::CurrentMachineFacts();
    EXPECT_EQ(m.material, "SPCC");
    EXPECT_EQ(m.thickness, 1600);
    EXPECT_EQ(m.sizeY, sizeY);
    EXPECT_TRUE(m.modelEndsWithL);
    EXPECT_TRUE(m.blankNesting);
    EXPECT_EQ(m.tableY, 1250000);
    EXPECT_EQ(m.nestType, 1);
    EXPECT_EQ(m.legacyFlags, 0);
}

} // namespace
