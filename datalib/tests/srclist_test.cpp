// Tests of the list of part program sources NSTSRLST.DAT: the three writers' records, the whole
// list read and replaced, and the lists the reader refuses.
#include "datalib/tests/fixture.h"

#include "platform/textfile/textfile.h"

#include <cstring>
#include <filesystem>

using datalibtest::bytesOf;
using datalibtest::DataLibTest;
using datalibtest::patterned;

namespace {

class SrcListTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }
    std::string listFile() const { return tempFile("NSTSRLST.DAT"); }

    // The bytes of a record written byte by byte at the given offsets (the rest zero), to check
    // the struct against the layout the outside tools read.
    static std::string layout(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
        std::string bytes(372, '\0');
        for (const auto& [at, text] : fields)
            bytes.replace(at, text.size(), text);
        return bytes;
    }
    static std::string int32At(std::int32_t n) { return bytesOf(n); }
};

} // namespace

// Each writer's fields land where the outside tools read them, and nothing else is set.
TEST_F(SrcListTest, RecordsOfTheThreeWritersHaveTheirLayout) {
    struct Case {
        const char* what;
        NsSrcListRecord record;
        std::string expected;
    };
    std::vector<Case> cases;

    NsSrcListRecord program;
    ASSERT_EQ(NsMakeSrcListRecord(program, "C:\\KTV9R\\FMS\\TEMP\\~N001", 'P'), 1);
    program.rotation_index = -1;
    cases.push_back({"part program", program,
                     layout({{0, "C:\\KTV9R\\FMS\\TEMP\\~N001"}, {311, "P"}, {356, "\xff"}})});

    NsSrcListRecord rotation;
    ASSERT_EQ(NsMakeSrcListRecord(rotation, "C:\\T\\NsRotate_Temp", 'L'), 1);
    rotation.shift_x = 125000;
    rotation.shift_y = -40000;
    rotation.angle = 15707;
    rotation.rotation_index = -1;
    cases.push_back({"rotation", rotation,
                     layout({{0, "C:\\T\\NsRotate_Temp"},
                             {311, "L"},
                             {312, int32At(125000)},
                             {316, int32At(-40000)},
                             {320, int32At(15707)},
                             {356, "\xff"}})});

    NsSrcListRecord common;
    ASSERT_EQ(NsMakeSrcListRecord(common, "C:\\T\\BRACKET-C01-003X002.ZCS", 'B'), 1);
    common.extent_x = 1250000;
    common.extent_y = 310500;
    cases.push_back({"common line", common,
                     layout({{0, "C:\\T\\BRACKET-C01-003X002.ZCS"},
                             {311, "B"},
                             {348, int32At(1250000)},
                             {352, int32At(310500)}})});

    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(c.record), c.expected) << c.what;
}

// A path fills the field up to 310 characters; one more is refused with the record cleared, and
// the kind byte after the path is never touched by it.
TEST_F(SrcListTest, PathFieldKeepsToItsWidth) {
    NsSrcListRecord record = patterned<NsSrcListRecord>(3);
    const std::string longest(310, 'A');
    ASSERT_EQ(NsMakeSrcListRecord(record, longest, 'P'), 1);
    EXPECT_EQ(nsfield::text(record.source_path), longest);
    EXPECT_EQ(record.kind, 'P');
    EXPECT_EQ(record.source_path[310], '\0');

    record = patterned<NsSrcListRecord>(4);
    EXPECT_EQ(NsMakeSrcListRecord(record, std::string(311, 'A'), 'P'), 0);
    EXPECT_EQ(bytesOf(record), std::string(372, '\0'));

    // A path another program filled to the last byte reads only its field.
    std::memset(record.source_path, 'Z', sizeof record.source_path);
    record.kind = 'L';
    EXPECT_EQ(nsfield::text(record.source_path).size(), 311u);
}

TEST_F(SrcListTest, WrittenListIsReadBackInOrder) {
    std::vector<NsSrcListRecord> written = {patterned<NsSrcListRecord>(1),
                                            patterned<NsSrcListRecord>(2),
                                            patterned<NsSrcListRecord>(3)};
    FILE* stream = nullptr;
    ASSERT_EQ(NsOpen_w_NSTSRLST(stream), 1);
    for (const NsSrcListRecord& r : written)
        ASSERT_EQ(NsWrite_NSTSRLST(r, stream), 1);
    ASSERT_EQ(NsClose_w_NSTSRLST(stream), 1);

    std::string expected;
    for (const NsSrcListRecord& r : written)
        expected += bytesOf(r);
    EXPECT_EQ(inst.readFile(listFile()), expected);

    std::vector<NsSrcListRecord> read;
    ASSERT_EQ(NsLoad_NSTSRLST(read), 1);
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(bytesOf(read[i]), bytesOf(written[i])) << i;

    // Replaced whole: the two-record list is all that remains.
    written.pop_back();
    ASSERT_EQ(NsSave_NSTSRLST(written), 1);
    ASSERT_EQ(NsLoad_NSTSRLST(read), 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(bytesOf(read[1]), bytesOf(written[1]));
    // An empty list is a list of no records.
    ASSERT_EQ(NsSave_NSTSRLST({}), 1);
    EXPECT_EQ(NsLoad_NSTSRLST(read), 1);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SrcListTest, BrokenOrMissingListIsRefused) {
    struct Case {
        const char* what;
        std::string bytes; // empty text: no file
        int capacity;
        const char* message;
    };
    const std::string one = bytesOf(patterned<NsSrcListRecord>(1));
    const std::vector<Case> cases = {
        {"missing", "", kNsNoLimit, "No such file or directory"},
        {"ends inside a record", one + one.substr(0, 100), kNsNoLimit,
         "broken file (472 bytes, the last record ends early)"},
        {"more than the table", one + one + one, 2,
         "broken file (3 records, more than the 2 the table holds)"},
    };
    for (const Case& c : cases) {
        sink.clear();
        std::filesystem::remove(inst.host(listFile()));
        if (!c.bytes.empty())
            inst.writeFile(listFile(), c.bytes);
        std::vector<NsSrcListRecord> read = {patterned<NsSrcListRecord>(9)};
        EXPECT_EQ(NsLoad_NSTSRLST(read, c.capacity), 0) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
        ASSERT_EQ(sink.texts().size(), 1u) << c.what;
        EXPECT_EQ(sink.texts()[0], listFile() + ": " + c.message) << c.what;
    }
}
