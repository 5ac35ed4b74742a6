// The bin files of the bin-sorting unloader: records saved, loaded, purged and converted.
#include "workbench/results/qvtbin.h"

#include "resultsfixture.h"

#include "datalib/nsfield.h"
#include "platform/winpath/winpath.h"
#include "workbench/entry/partsdata.h"

#include <algorithm>
#include <cstring>

namespace {

// Fixture that puts the process-wide workbench state into a known form around each test, because
// the bin list and the parts table are globals. The static helpers build the input in those
// globals or as records, and records() reads the bin file back to see what a call left in it.
class QvtBinTest : public resultstest::ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ResetWorkbenchEntryState();
        // Of the three combinations tried in the last test, nest type 2 with unloader 2 is the one
        // in which ClearQvtBinFile acts.
        configure([](NsSetupRecord& s) {
            s.nest_type = 2;
            s.unloader = 2;
        });
        std::fill(std::begin(QvtBinList()), std::end(QvtBinList()), std::int16_t{0});
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        ResultsTest::TearDown();
    }

    // Zeroes the whole list before filling it from the front, so a shorter list leaves nothing of
    // a longer one: {3} after {2, 5, 9} gives 3, 0, 0.
    static void setBinList(std::initializer_list<int> bins) {
        std::fill(std::begin(QvtBinList()), std::end(QvtBinList()), std::int16_t{0});
        int k = 0;
        for (int b : bins)
            QvtBinList()[k++] = static_cast<std::int16_t>(b);
    }

    // Replaces the parts table. Each slot is reset to a fresh PartsData first, so a nested count
    // set by hand after an earlier call does not carry over.
    static void setParts(std::initializer_list<const char*> paths, int quantity = 7) {
        PartsTable& t = RegularParts();
        t.count = 0;
        for (const char* p : paths) {
            PartsData& d = t[t.count++];
            d = PartsData{};
            nsfield::setText(d.part_path, p);
            d.record.quantity = quantity;
        }
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // read the test goes on with what r holds.
    std::vector<QvtBin2Record> records() {
        std::vector<QvtBin2Record> r;
        EXPECT_TRUE(ReadQvtBin2File(r));
        return r;
    }

    // bin_count serves as the index of the next free slot while the record is built, and the slots
    // after it stay zero. The put counter of 5 is a marker: later checks see from it whether a
    // call kept the counters or cleared them.
    static QvtBin2Record record(const char* name, int order, std::initializer_list<int> bins) {
        QvtBin2Record r{};
        SetQvtBinName(r, name);
        r.order_number = static_cast<std::int16_t>(order);
        for (int b : bins) {
            r.slots[r.bin_count].bin = static_cast<std::int16_t>(b);
            r.slots[r.bin_count].quantity = 1;
            r.slots[r.bin_count].put = 5;
            ++r.bin_count;
        }
        return r;
    }
};

// The quantity is divided evenly and the remainder goes out one piece at a time from the first
// bin: 7 over three bins is 2 each with 1 left, so 3, 2, 2.
TEST_F(QvtBinTest, TheBinsShareTheQuantityFromTheFirst) {
    struct Case {
        std::initializer_list<int> bins;
        int quantity;
        std::vector<std::pair<int, int>> slots;
    };
    const Case cases[] = {
        {{2, 5, 9}, 7, {{2, 3}, {5, 2}, {9, 2}}},
        {{3, 7}, 5, {{3, 3}, {7, 2}}},
        {{0, 4, -1, 6}, 4, {{4, 2}, {6, 2}}}, // only positive entries of the list are bins
        {{}, 7, {}},
    };
    for (const Case& c : cases) {
        // The cases all save under the name PART, so without the removal a later case would update
        // the record of the one before.
        winpath::removeFile(QvtBin2Path());
        setBinList(c.bins);
        // No bin file yet: it is made, then the record saved.
        ASSERT_EQ(SaveQvtBinRecord("PART", 3, c.quantity, 0), 1);
        const std::vector<QvtBin2Record> r = records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].order_number, 3);
        ASSERT_EQ(r[0].bin_count, static_cast<int>(c.slots.size()));
        for (std::size_t k = 0; k < c.slots.size(); ++k) {
            EXPECT_EQ(r[0].slots[k].bin, c.slots[k].first);
            EXPECT_EQ(r[0].slots[k].quantity, c.slots[k].second);
        }
        for (std::size_t k = c.slots.size(); k < kQvtSlots; ++k)
            EXPECT_EQ(r[0].slots[k].bin, 0);
    }
    EXPECT_TRUE(winpath::exists(QvtBinPath()));
    // Making a missing file while saving is not reported, unlike loading from a missing one.
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(QvtBinTest, ASavedRecordKeepsTheOthersAndItsPutCounters) {
    const std::vector<QvtBin2Record> before = {record("A", 1, {1, 2}), record("B", 2, {4}),
                                               record("C", 3, {})};
    ASSERT_EQ(WriteQvtBin2File(before.data(), 3), 1);
    // The lower-case name finds record B. Its bin 4 can only come from the record, as the bin list
    // is all zero here, and that single bin takes the whole quantity of 9.
    ASSERT_EQ(SaveQvtBinRecord("b", 5, 9, 1), 1);   // keep-bins: the record's own bin
    ASSERT_EQ(SaveQvtBinRecord("NEW", 6, 9, 1), 1); // keep-bins and no record: nothing
    const std::vector<QvtBin2Record> r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(std::memcmp(&r[0], &before[0], sizeof r[0]), 0);
    EXPECT_EQ(std::memcmp(&r[2], &before[2], sizeof r[2]), 0);
    EXPECT_EQ(r[1].order_number, 5);
    EXPECT_EQ(r[1].slots[0].bin, 4);
    EXPECT_EQ(r[1].slots[0].quantity, 9);
    EXPECT_EQ(r[1].slots[0].put, 5);
}

// Saving and loading must both return 0 on each damaged file and leave its bytes as they were, and
// the reader must hand back an empty vector.
TEST_F(QvtBinTest, ABrokenFileIsNeitherReadPastNorWrittenOver) {
    const std::vector<QvtBin2Record> one = {record("A", 1, {1})};
    ASSERT_EQ(WriteQvtBin2File(one.data(), 1), 1);
    const std::string good = inst.readFile(QvtBin2Path());
    std::string tooMany = good;
    tooMany[0] = 2; // a count the size does not hold
    std::string manyBins = good;
    const std::int16_t bins = 21;
    // The 2 steps over the count at the head of the file; the rest is an offset inside the first
    // record, where a bin count of 21 is planted.
    std::memcpy(&manyBins[2 + 258], &bins, sizeof bins);
    for (const std::string& bytes : {tooMany, manyBins, std::string("\xff\xff", 2)}) {
        inst.writeFile(QvtBin2Path(), bytes);
        setBinList({3});
        EXPECT_EQ(SaveQvtBinRecord("A", 1, 4, 0), 0);
        EXPECT_EQ(NsBinLoadData2("A"), 0);
        EXPECT_EQ(inst.readFile(QvtBin2Path()), bytes);
        std::vector<QvtBin2Record> r;
        EXPECT_FALSE(ReadQvtBin2File(r));
        EXPECT_TRUE(r.empty());
    }
}

TEST_F(QvtBinTest, LoadingFillsTheBinListOfTheNamedPart) {
    winpath::removeFile(QvtBin2Path());
    EXPECT_EQ(NsBinLoadData2("A"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"NsBinLoadData2 - open BIN data file error"});
    const std::vector<QvtBin2Record> two = {record("A", 1, {3}), record("Bracket", 2, {6, 2, 8})};
    ASSERT_EQ(WriteQvtBin2File(two.data(), 2), 1);
    // The nines fill more entries than the record has bins, so the zero expected in the fourth
    // shows that loading also clears what lies behind the record's bins.
    setBinList({9, 9, 9, 9});
    ASSERT_EQ(NsBinLoadData2("BRACKET"), 1);
    EXPECT_EQ(QvtBinList()[0], 6);
    EXPECT_EQ(QvtBinList()[2], 8);
    EXPECT_EQ(QvtBinList()[3], 0);
}

// The new order number is the part's place in the parts table counted from 1, while the records
// keep their order in the file: C is listed first and gets 1, A is listed third and gets 3. The
// match ignores case, NEW gets no record, and the put counters go back to 0.
TEST_F(QvtBinTest, PurgeDropsPartsNoLongerListedAndRenumbers) {
    const std::vector<QvtBin2Record> three = {record("A", 1, {1}), record("GONE", 2, {2}),
                                              record("C", 3, {3})};
    ASSERT_EQ(WriteQvtBin2File(three.data(), 3), 1);
    setParts({"C:\\J\\c", "C:\\J\\NEW", "D:a"});
    PurgeQvtBinRecords();
    const std::vector<QvtBin2Record> r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_STREQ(r[0].name, "A");
    EXPECT_EQ(r[0].order_number, 3); // found after the colon of a path without a folder
    EXPECT_EQ(r[0].slots[0].put, 0);
    EXPECT_STREQ(r[1].name, "C");
    EXPECT_EQ(r[1].order_number, 1);
}

TEST_F(QvtBinTest, InitialQvtBinSharesEachPartsRemainingPieces) {
    const std::vector<QvtBin2Record> one = {record("P1", 9, {4, 5})};
    ASSERT_EQ(WriteQvtBin2File(one.data(), 1), 1);
    setParts({"C:\\J\\P0", "C:\\J\\P1"}, 7);
    // Two of the 7 pieces are already nested, so 5 remain for bins 4 and 5, shared as 3 and 2.
    RegularParts()[1].record.nested = 2;
    ASSERT_EQ(InitialQvtBin(), 1);
    const std::vector<QvtBin2Record> r = records();
    ASSERT_EQ(r.size(), 1u); // a part without a record gets none here
    EXPECT_EQ(r[0].order_number, 2);
    EXPECT_EQ(r[0].slots[0].quantity, 3);
    EXPECT_EQ(r[0].slots[1].quantity, 2);

    // A path with neither a backslash nor a colon makes the call fail and name the path in its
    // message.
    setParts({"NOFOLDER"});
    EXPECT_EQ(InitialQvtBin(), 0);
    EXPECT_EQ(sink.texts().back(), "Internal Error !\nInitialQvtBin\nNOFOLDER");
}

TEST_F(QvtBinTest, TheCompactCopyHoldsNineNameBytes) {
    std::vector<QvtBin2Record> one = {record("BRACKET-LONG", 4, {2, 98})};
    ASSERT_EQ(WriteQvtBin2File(one.data(), 1), 1);
    ASSERT_EQ(ConvertQvtBinFile(), 1);
    const std::string bytes = inst.readFile(QvtBinPath());
    ASSERT_EQ(bytes.size(), 2u + sizeof(QvtBinShortRecord));
    // The length is given because the two-byte count contains a zero byte, at which a plain
    // literal would end.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x01\x00", 2));
    QvtBinShortRecord c;
    std::memcpy(&c, bytes.data() + 2, sizeof c);
    EXPECT_EQ(c.order_number, 4);
    // The twelve-character name is cut to nine bytes that fill the checked length without a
    // terminator, so the string must be built with an explicit length.
    EXPECT_EQ(std::string(c.name, 9), "BRACKET-L");
    EXPECT_EQ(c.reserved_11, 0);
    EXPECT_EQ(c.bin_count, 2);
    EXPECT_EQ(std::memcmp(c.slots, one[0].slots, sizeof c.slots), 0);
}

TEST_F(QvtBinTest, TheCompactFileIsClearedOnlyForShapeNestingWithTheUnloader) {
    struct Case {
        int nestType;
        int unloader;
        bool cleared;
    };
    for (const Case& c : {Case{2, 2, true}, Case{1, 2, false}, Case{2, 4, false}}) {
        configure([&](NsSetupRecord& s) {
            s.nest_type = static_cast<std::uint8_t>(c.nestType);
            s.unloader = static_cast<std::uint8_t>(c.unloader);
        });
        inst.writeFile(QvtBinPath(), "KEEP");
        ClearQvtBinFile();
        // A cleared file is not deleted but holds just two zero bytes, a count of no records. In
        // the other cases the old content must stay untouched.
        EXPECT_EQ(inst.readFile(QvtBinPath()), c.cleared ? std::string(2, '\0') : "KEEP")
            << c.nestType << " " << c.unloader;
    }
    WriteMultiBinCount(1);
    // This count is written as a text digit, not as the binary number that heads the bin files.
    EXPECT_EQ(inst.readFile(MultiBinPath()), "1");
}

} // namespace
