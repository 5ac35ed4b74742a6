// The job's part machine/tool file: the values derived from its head and machine record, the
// in-memory upgrade of older records, its read errors, the refresh of special tools from
// MCODE.KAL with the rewrite of the whole file, and the copy under another name.
#include "ncgen/core/partfile.h"
#include "ncgen/core/tests/genfixture.h"
#include "ncgen/core/tools.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <filesystem>

namespace {

using fixtures::bytesOf;
using fixtures::MachineDesc;
using gentest::GenTest;

// Tests write P01.GMT into the installation, run read_part_file() through readPartFile() and then
// look at job(), at the error text caught by the sink, or at the bytes left on disk.
class PartFileTest : public GenTest {
  protected:
    // The library state is reset before the paths are loaded, so that paths of an earlier test's
    // installation cannot be used here. The Kalder list has to exist before a part file is read,
    // because the reading sets job().kalder from it.
    void SetUp() override {
        GenTest::SetUp();
        NsResetLibraryState();
        NsLoadFilePaths();
        // The entry "KAL*" matches models by their start: KAL1000 is a member, TP3015 is not.
        inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat",
                       "*KALDER MACHINE LIST\r\nKAL*\r\n*END KALDER MACHINE LIST\r\n");
        prepareJob();
    }
    // Drops the loaded paths while the installation still exists; the base class is torn down
    // last, the reverse of SetUp().
    void TearDown() override {
        NsResetLibraryState();
        GenTest::TearDown();
    }
    // Kept apart from SetUp() because the table tests call gen_reset() for a fresh job and must
    // then name the part again. jobPath carries no extension; the files beside it are P01.GMT and
    // P01.GSP.
    void prepareJob() {
        job().jobFolder = inst.folder("FMS_OUT") + "\\";
        job().jobBase = "P01";
        job().jobPath = job().jobFolder + job().jobBase;
    }
    // Has to spell the path just as the reader builds it from the job, since the expected error
    // texts start with it.
    std::string gmtPath() const { return inst.folder("FMS_OUT") + "\\P01.GMT"; }
    std::string mcodePath() const { return inst.folder("KTV9R") + "\\PERM\\MCODE.KAL"; }
    // Reads the whole file for byte comparisons. A failed read is reported with the path, but the
    // test goes on.
    std::string bytesAt(const std::string& winPath) const {
        std::string bytes;
        EXPECT_TRUE(textfile::readAll(winPath, bytes)) << winPath;
        return bytes;
    }
    // A head for a description with the given unit and thickness.
    static NsGmtHead head(const MachineDesc& desc, const char* unit, std::int32_t thickness) {
        // Starts from the fixture's head and replaces just the fields a case varies.
        NsGmtHead h = fixtures::gmtHead(desc);
        // Copies at most four characters and no terminator. An empty unit copies nothing, so the
        // field stays as gmtHead() made it.
        std::memcpy(h.unit_text, unit, std::min<std::size_t>(4, std::strlen(unit)));
        h.thickness = thickness;
        // The trailing blanks are deliberate: the job's material is expected as "SPCC" without
        // them.
        nsfield::setText(h.material, "SPCC    ");
        return h;
    }
    // Reads the part file; the error text that ended it, empty when none.
    std::string readPartFile() {
        // Clears messages of an earlier read, so that the last text in the sink belongs to this
        // one.
        sink.clear();
        try {
            read_part_file();
        } catch (const GenExit&) {
            // A stop without a message gets a text of its own; an empty string would look like a
            // successful read.
            return sink.texts().empty() ? "(no message)" : sink.texts().back();
        }
        return "";
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

// Model, controller, unit and thickness are the inputs, the flags and numbers in the job the
// result. Each case runs on a fresh job, since a flag left over from the case before would hide a
// missing assignment.
TEST_F(PartFileTest, DerivedJobValues) {
    struct Case {
        const char* what;
        const char* unit;
        std::int32_t thickness;
        std::string model;
        std::string controller;
        // The raw value in the machine record. The job takes 1 and 2 as they are, while 3 becomes
        // 0.
        std::uint8_t mcodeFamily;
        std::function<void(const GenJob&)> check;
    };
    // The first two cases pair up: unitStep is 0.125 in inches and 0.125 * 25.4 = 3.175 in metric,
    // and 1600 thousandths give 1.6. A thickness of 0 is replaced by 0.03 in the inch case.
    const Case cases[] = {
        {"metr is metric, thickness in thousandths", "metr", 1600, "TP3015", "0", 1,
         [](const GenJob& j) {
             EXPECT_TRUE(j.metric);
             EXPECT_FLOAT_EQ(j.thickness, 1.6f);
             EXPECT_FLOAT_EQ(j.unitStep, 3.175f);
             EXPECT_EQ(j.material, "SPCC");
             EXPECT_EQ(j.family, 6);
             EXPECT_EQ(j.mcodeFamily, 1);
             EXPECT_TRUE(j.retractOption);
         }},
        {"INCH, thickness 0", "INCH", 0, "TP3015", "0", 3,
         [](const GenJob& j) {
             EXPECT_FALSE(j.metric);
             EXPECT_FLOAT_EQ(j.thickness, 0.03f);
             EXPECT_FLOAT_EQ(j.unitStep, 0.125f);
             EXPECT_EQ(j.mcodeFamily, 0);
         }},
        {"an empty unit is inch", "", 1000, "TP3015", "0", 2,
         [](const GenJob& j) {
             EXPECT_FALSE(j.metric);
             EXPECT_EQ(j.mcodeFamily, 2);
         }},
        {"480T: family 200, no retract", "METR", 1000, "TP3015", "480T", 0,
         [](const GenJob& j) {
             EXPECT_EQ(j.family, 200);
             EXPECT_FALSE(j.retractOption);
         }},
        {"5170N: family 3000", "METR", 1000, "TP3015", "5170N", 0,
         [](const GenJob& j) { EXPECT_EQ(j.family, 3000); }},
        {"480t is not family 200", "METR", 1000, "TP3015", "480t", 0,
         [](const GenJob& j) { EXPECT_EQ(j.family, 6); }},
        {"vo and fs any case", "METR", 1000, "vesk120", "vo-1", 0,
         [](const GenJob& j) {
             EXPECT_TRUE(j.vo);
             EXPECT_TRUE(j.vesk);
             EXPECT_FALSE(j.fs);
         }},
        {"FS-VOXA", "METR", 1000, "crv2450", "FS-VOXA", 0,
         [](const GenJob& j) {
             EXPECT_TRUE(j.fs);
             EXPECT_TRUE(j.fvoxa);
             EXPECT_TRUE(j.crv245);
             EXPECT_FALSE(j.corvel); // "CRV" compares with case
         }},
        {"CRVXJ machine, JQ controller", "METR", 1000, "CRVXJ10", "JQ10", 0,
         [](const GenJob& j) {
             EXPECT_TRUE(j.crvxj);
             EXPECT_TRUE(j.corvel);
             EXPECT_TRUE(j.jq);
             EXPECT_FALSE(j.crv245);
             EXPECT_FALSE(j.kalder);
         }},
        {"Kalder list member", "METR", 1000, "KAL1000", "F-VOXA", 0,
         [](const GenJob& j) {
             EXPECT_TRUE(j.kalder);
             EXPECT_TRUE(j.fvoxa);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting also clears the job's names, so prepareJob() has to follow before the path is
        // used.
        gen_reset(comboGenVariant());
        prepareJob();
        MachineDesc desc;
        desc.model = c.model;
        desc.controller = c.controller;
        desc.tools = fixtures::numberedTools(2);
        _machine machine = fixtures::machineRecord(desc);
        // Patched into the finished record, which is why the file is put together by hand below:
        // head, machine record, then the tools.
        machine.mcode_family = c.mcodeFamily;
        NsGmtHead h = head(desc, c.unit, c.thickness);
        // A clamp position away from zero proves that the head's clamps reach the job in every
        // case.
        h.clamp_x[0] = 400000;
        std::string bytes = bytesOf(h) + bytesOf(machine);
        for (const _tools& t : desc.tools)
            bytes += bytesOf(t);
        inst.writeFile(gmtPath(), bytes);
        EXPECT_EQ(readPartFile(), "");
        c.check(job());
        EXPECT_EQ(job().clamps[0], 400000);
        EXPECT_EQ(job().toolCount, 2);
        // The slot behind the last tool read must stay empty, with station number 0.
        EXPECT_EQ(job().tools[2].tool_no, 0);
    }
}

// Two separate rules are covered. Version 1.50 cuts the station count from 90 to 72, and both
// versions below 2.50 rebuild the auto-index marks; a 2.50 record is taken as it stands.
TEST_F(PartFileTest, OlderRecordsAreUpgradedInMemory) {
    struct Case {
        const char* version;
        int stations;
        int expectedCount;
        // Single characters and not a string, because '\0' is one of the expected values.
        char expectedMarks[3];
    };
    // Tools 1-3 stored with the marks 0, 'A' and 0; the auto-index stations are 2 and 3.
    const Case cases[] = {
        {"1.50", 90, 72, {' ', 'A', 'A'}},
        {"2.00", 90, 90, {' ', 'A', 'A'}},
        {"2.50", 90, 90, {'\0', 'A', '\0'}},
    };
    // Tool 3 is the telling one: it is stored without a mark, yet station 3 is named in the
    // machine record, so the older versions must give it 'A'. Tool 1 is named nowhere and gets a
    // blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        gen_reset(comboGenVariant());
        prepareJob();
        MachineDesc desc;
        desc.version = c.version;
        desc.stations = c.stations;
        desc.autoIndex1 = 2;
        desc.autoIndex2 = 3;
        desc.tools = {fixtures::tool(1, 'A', "RO", 5), fixtures::tool(2, 'A', "RO", 5, 0, 0, 'A'),
                      fixtures::tool(3, 'A', "RO", 5)};
        const std::string bytes = fixtures::gmtBytes(fixtures::gmtHead(desc), desc);
        inst.writeFile(gmtPath(), bytes);
        EXPECT_EQ(readPartFile(), "");
        EXPECT_EQ(job().machine.station_count, c.expectedCount);
        // The version in memory rises with the upgrade, so later code sees a 2.50 record whatever
        // the file holds.
        EXPECT_EQ(nsfield::text(job().machine.version), "2.50");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(job().tools[i].auto_index, c.expectedMarks[i]) << i;
        // Reading alone must not write the upgrade back: the file keeps its old version, count and
        // marks.
        EXPECT_EQ(bytesAt(gmtPath()), bytes);
        // The lookup goes by station number, not by index. Station 1 has a tool without the mark
        // 'A' and station 44 has no tool; both answer false.
        EXPECT_TRUE(tool_is_ai_station(2, job().tools, kGenToolTable));
        EXPECT_FALSE(tool_is_ai_station(1, job().tools, kGenToolTable));
        EXPECT_FALSE(tool_is_ai_station(44, job().tools, kGenToolTable));
    }
}

// The cuts follow the layout of the file: the head takes 252 bytes, the machine record runs to
// 686, and the tool records of 64 bytes come after it. So 200 bytes end inside the head and 600
// inside the machine record.
TEST_F(PartFileTest, ReadErrors) {
    MachineDesc desc;
    desc.tools = fixtures::numberedTools(3);
    const NsGmtHead h = fixtures::gmtHead(desc);
    const std::string whole = fixtures::gmtBytes(h, desc);
    NsGmtHead negative = h;
    negative.tool_count = -1;
    NsGmtHead hundred = h;
    hundred.tool_count = 100;
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
        const char* text;
    };
    // For the count of 100, 97 blank records are added to the three real ones. The file is then
    // long enough, and the limit on the count alone can cause the error.
    const Case cases[] = {
        {"missing file", "", " file open error\n"},
        {"short head", whole.substr(0, 200), " file read error ... header data\n"},
        {"short machine record", whole.substr(0, 600), " file read error ... machine data\n"},
        {"fewer than N tool records", whole.substr(0, whole.size() - 1),
         " file read error ... tool data\n"},
        {"tool count below 0", fixtures::gmtBytes(negative, desc),
         " file read error ... tool data\n"},
        {"tool count above 99", fixtures::gmtBytes(hundred, desc) + std::string(64 * 97, '\0'),
         " file read error ... tool data\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the case before has to go, or the case without bytes would read that one.
        std::filesystem::remove(inst.host(gmtPath()));
        if (!c.bytes.empty())
            inst.writeFile(gmtPath(), c.bytes);
        EXPECT_EQ(readPartFile(), gmtPath() + "\n" + c.text);
    }
}

// A Kalder machine whose special tool ?001 is listed as "KALPUNCH": the records of MCODE.KAL,
// the tool records (one of them an empty station between the others), the entries and the tail.
class GmtUpdateTest : public PartFileTest {
  protected:
    // Runs after the base SetUp(), which supplies the paths and the job names used here. It leaves
    // a complete part file on disk and the same bytes in original for comparison.
    void SetUp() override {
        PartFileTest::SetUp();
        inst.writeFile(inst.folder("FMS_TEMP") + "SpToolNameList.txt",
                       fixtures::countedList({"?001*KALPUNCH", "?002*OTHERSP"}));
        desc.model = "KAL1000";
        _tools sp = fixtures::tool(7, 'C', "sp", 20, 5);
        // The tool carries the short name ?001, which the list written above turns into KALPUNCH,
        // the name looked up in MCODE.KAL.
        nsfield::setText(sp.sp_name, "?001");
        std::memcpy(sp.numeric, "000", 3);
        sp.tool_flag = 'N';
        // The record with station 0 sits in the middle on purpose: a rewrite that skipped empty
        // stations would move the special tool forward and shorten the file.
        desc.tools = {fixtures::tool(1, 'A', "RO", 5), fixtures::tool(0, 'A', "RO", 0), sp};
        NsGmtHead h = fixtures::gmtHead(desc);
        // Has to agree with the two entries passed to gmtBytes(), as the reader finds the tail
        // behind them.
        h.entry_count = 2;
        original = fixtures::gmtBytes(h, desc, {NsGmtEntry{}, NsGmtEntry{}});
        // Nonzero bytes in the last entry and in two tail blocks make a lost or zeroed part
        // visible when the files are compared.
        original[original.size() - 1] = 0x44; // an entry byte
        NsGmtTail tail{};
        tail.block_98[0] = 0x98;
        tail.block_10[9] = 0x10;
        original += bytesOf(tail);
        inst.writeFile(gmtPath(), original);
    }
    // Builds one table record. The name is padded with blanks, and the digits and text are copied
    // without a terminator; digits must hold at least three characters and name must fit its
    // field.
    static McodeKalRecord record(const char* name, const char* digits, char flag) {
        McodeKalRecord r{};
        std::memset(r.sp_name, ' ', sizeof r.sp_name);
        std::memcpy(r.sp_name, name, std::strlen(name));
        std::memcpy(r.mcode_digits, digits, 3);
        std::memcpy(r.text4, "SL2 ", 4);
        r.value = 45000;
        r.auto_index_flag = flag;
        return r;
    }
    // Fills up with zeroed records to count. A full table has 99 records; the caller passes 98 to
    // get a short one.
    static std::string mcodeFile(const std::vector<McodeKalRecord>& records, int count = 99) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += i < static_cast<int>(records.size()) ? bytesOf(records[i])
                                                        : bytesOf(McodeKalRecord{});
        return out;
    }
    MachineDesc desc;
    std::string original;
};

// The matching record comes second and in lower case, so the lookup has to pass over another name
// and ignore case.
TEST_F(GmtUpdateTest, ChangedToolsRewriteTheWholeFile) {
    inst.writeFile(mcodePath(),
                   mcodeFile({record("OTHER", "111", 'Y'), record("kalpunch", "530", 'y')}));
    EXPECT_EQ(readPartFile(), "");
    const _tools& sp = job().tools[2];
    EXPECT_EQ(std::string(sp.numeric, 3), "530");
    EXPECT_EQ(std::string(sp.slot_text, 4), "SL2 ");
    EXPECT_EQ(sp.slot_angle, 45000);
    EXPECT_EQ(sp.tool_flag, 'N'); // 'y' is stored as 'N'

    // Exactly N records in their order, the empty station kept; entries and tail unchanged.
    NsGmtFile back;
    ASSERT_EQ(NsReadGmtWhole(gmtPath(), back), NsGmtPart::None);
    ASSERT_EQ(back.tools.size(), 3u);
    EXPECT_EQ(back.tools[1].tool_no, 0);
    EXPECT_EQ(std::string(back.tools[2].numeric, 3), "530");
    const std::string now = bytesAt(gmtPath());
    ASSERT_EQ(now.size(), original.size());
    // Three tool records of 64 bytes put the entries at 686 + 192 = 878. The special tool is the
    // third record and starts at 686 + 128 = 814.
    const std::size_t toolsAt = 686, entriesAt = 686 + 3 * 64;
    EXPECT_EQ(now.substr(0, toolsAt), original.substr(0, toolsAt));
    EXPECT_EQ(now.substr(entriesAt), original.substr(entriesAt));
    // Its 64 bytes must differ, or the equal parts checked above would also hold for a file that
    // was never rewritten.
    EXPECT_NE(now.substr(toolsAt + 128, 64), original.substr(toolsAt + 128, 64));
    EXPECT_TRUE(sink.records().empty());
}

// In all three cases the part file must keep its bytes, for different reasons: no table, equal
// values, no matching record.
TEST_F(GmtUpdateTest, NothingChangedOrNoTable) {
    struct Case {
        const char* what;
        std::string mcode; // empty: no MCODE.KAL
    };
    const Case cases[] = {
        {"no MCODE.KAL", ""},
        {"the values the tool holds already", mcodeFile({record("KALPUNCH", "000", 'N')})},
        {"no record of the tool", mcodeFile({record("OTHERSP", "530", 'Y')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        prepareJob();
        std::filesystem::remove(inst.host(mcodePath()));
        if (!c.mcode.empty()) {
            // The value and text the tool holds already.
            inst.writeFile(mcodePath(), c.mcode);
        }
        // The digits "000" and the flag 'N' already match, but the slot text and the angle of the
        // original do not. They are put into the file first, so that table and tool agree in all
        // four values.
        if (std::string(c.what) == "the values the tool holds already") {
            std::string same = original;
            _tools sp;
            // Copied out and back with memcpy, as a record inside a string has no guaranteed
            // alignment for direct access.
            std::memcpy(&sp, same.data() + 686 + 128, sizeof sp);
            std::memcpy(sp.slot_text, "SL2 ", 4);
            sp.slot_angle = 45000;
            std::memcpy(same.data() + 686 + 128, &sp, sizeof sp);
            inst.writeFile(gmtPath(), same);
            EXPECT_EQ(readPartFile(), "");
            EXPECT_EQ(bytesAt(gmtPath()), same);
            continue;
        }
        // Written anew for each remaining case, because the case above leaves a different part
        // file behind.
        inst.writeFile(gmtPath(), original);
        EXPECT_EQ(readPartFile(), "");
        EXPECT_EQ(bytesAt(gmtPath()), original);
    }
}

// With 98 of 99 records the run stops even though the wanted tool is the first record. The part
// file must be untouched, so the table is read in full before anything is written.
TEST_F(GmtUpdateTest, ShortTableStopsTheRun) {
    inst.writeFile(mcodePath(), mcodeFile({record("KALPUNCH", "530", 'Y')}, 98));
    EXPECT_EQ(readPartFile(), mcodePath() + "\n file read error ... gmt_updt\n");
    EXPECT_EQ(bytesAt(gmtPath()), original);
}

TEST_F(GmtUpdateTest, SingleParts) {
    // In ATF mode the name comes from the job's special-tool file, by station.
    inst.writeFile(inst.folder("FMS_OUT") + "\\P01.GSP",
                   fixtures::specialToolFile({{7, "KALPUNCH"}}));
    inst.writeFile(mcodePath(), mcodeFile({record("KALPUNCH", "530", 'Y')}));
    // Set before the read, since the special tools are looked up during it. The name now comes
    // from P01.GSP by station 7, not from ?001.
    job().atf = true;
    EXPECT_EQ(readPartFile(), "");
    EXPECT_EQ(std::string(job().tools[2].numeric, 3), "530");
    // The counterpart to the lower-case 'y' above, which ends as 'N': a capital 'Y' is kept.
    EXPECT_EQ(job().tools[2].tool_flag, 'Y');
}

// Reads the part first, because gmt_copy() takes head and machine from the job.
TEST_F(GmtUpdateTest, CopyUnderAnotherName) {
    EXPECT_EQ(readPartFile(), "");
    // The same name in another case writes nothing.
    const std::string sameName = inst.folder("FMS_OUT") + "\\p01.gmt";
    // The names differ in case alone and mean the same file, which the copy would otherwise
    // overwrite while reading from it.
    gmt_copy(sameName);
    EXPECT_EQ(bytesAt(gmtPath()), original);
    // Another name: the head and machine from memory, every tool record, entry and tail block.
    job().machine.station_count = 80;
    const std::string copy = inst.folder("FMS_OUT") + "\\COPY.GMT";
    gmt_copy(copy);
    std::string expected = original;
    // The station count lies 412 bytes into the machine record, which starts at 252. These two
    // bytes are the one difference expected, as the count was changed in memory and not on disk.
    std::memcpy(expected.data() + 252 + 412, &job().machine.station_count, 2);
    EXPECT_EQ(bytesAt(copy), expected);
    // A target that cannot be made.
    sink.clear();
    // The folder NOSUCH does not exist, so the target cannot be created.
    const std::string nowhere = inst.folder("FMS_OUT") + "\\NOSUCH\\COPY.GMT";
    try {
        gmt_copy(nowhere);
        ADD_FAILURE() << "no error";
    } catch (const GenExit&) {
    }
    // One message and no more: the failed open must end the copy before it reports anything else.
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], nowhere + "\n file open error ... gmt_copy\n");
}

} // namespace
