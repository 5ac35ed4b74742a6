// Tests of the current machine file NST.PR, the machine parameter files (.PAR) and the part
// machine/tool files (.GMT): the 72/n record rule, the auto-index rule, station counts above the
// tool table, and the failures of each reader and writer.
#include "datalib/tests/fixture.h"

#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/machinefiles.h"

#include <filesystem>

using datalibtest::DataLibTest;
using datalibtest::bytesOf;
using fixtures::MachineDesc;

namespace {

// Every test starts with a configured library: the base set-up runs first, then configure(). A
// test that calls NsResetLibraryState() part-way has to call configure() again before it uses the
// current machine.
class MachineFilesTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }

    // Returns the raw bytes of a file. A failed read is reported with EXPECT and not ASSERT,
    // because gtest's fatal assertions can only be used in functions returning void; the caller
    // therefore goes on and its own comparison may fail as well.
    std::string bytesAt(const std::string& winPath) const {
        std::string bytes;
        EXPECT_TRUE(textfile::readAll(winPath, bytes)) << winPath;
        return bytes;
    }

    std::string parPath(const std::string& name) const {
        return inst.folder("KTV9R") + "\\PERM\\" + name + ".PAR";
    }
};

// Tools 1..n whose stored auto-index bytes cycle through "A", " " and 0; the machine's auto-index
// stations are tools 5 (stored " ") and 9 (stored 0).
MachineDesc mixedAutoIndexMachine(const std::string& version, int stations) {
    // Each record's tool number equals its position, so a test can tell from tool_no alone which
    // record ended up in which slot.
    MachineDesc desc;
    desc.name = "MIXED";
    desc.version = version;
    desc.stations = stations;
    desc.autoIndex1 = 5;
    desc.autoIndex2 = 9;
    // The version and the station count have to be in desc before this call, since the record
    // count follows from both: "1.50" with 90 stations gives 72, "2.00" with 90 gives 90.
    const int records = fixtures::toolRecordCount(desc);
    for (int i = 1; i <= records; ++i) {
        // The remainder picks the byte: 1, 4, 7 get "A", 2, 5, 8 get " " and 3, 6, 9 get 0.
        // Station 5 (5 % 3 = 2) thus stores " " and station 9 (9 % 3 = 0) stores 0, which gives
        // the rule both a contradicting byte and an unset one to work on.
        const char stored = i % 3 == 1 ? 'A' : (i % 3 == 2 ? ' ' : '\0');
        desc.tools.push_back(fixtures::tool(i, 'B', "RO", 2.0, 0.0, 0.0, stored));
    }
    return desc;
}

// The head is value-initialised before the three fields are set, so two calls give equal heads and
// a test may compare a file's first 64 bytes with a fresh call.
NsNstPrHead runHead() {
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPCC");
    head.thickness = 1600;
    head.batch = 1;
    return head;
}

} // namespace

// Takes a machine from its .PAR file into the current machine and out to NST.PR. Apart from the
// 64-byte run head, NST.PR has to be an exact image of the .PAR file.
TEST_F(MachineFilesTest, ParFileOfEightyStationsLoadsIntoNstPrByteForByte) {
    MachineDesc desc;
    desc.name = "CRVXJ10";
    desc.model = "CRVXJ10";
    desc.version = "2.50";
    desc.stations = 80;
    desc.autoIndex1 = 3;
    desc.autoIndex2 = 7;
    // Every tool's auto-index byte is set, some against the machine's auto-index numbers: a
    // "2.50" file keeps them as stored.
    desc.tools = fixtures::numberedTools(80, ' ');
    // Index 9 is tool 10, which is neither auto-index station 3 nor 7, yet it stores "A", while
    // tools 3 and 7 store " ". Deriving the bytes from the machine's numbers would change all
    // three and break the byte comparison below.
    desc.tools[9].auto_index = 'A';
    fixtures::writePar(inst, desc);
    const std::string par = bytesAt(parPath("CRVXJ10"));
    // Layout of a .PAR file: a 434-byte machine record, 64 bytes for each tool record and a
    // 1024-byte offset data block. Here that is 434 + 5120 + 1024 = 6578 bytes.
    ASSERT_EQ(par.size(), 434u + 64u * 80u + 1024u);

    ASSERT_EQ(NsReadCurMachineFromPAR("CRVXJ10"), 1);
    EXPECT_EQ(NsCurMachineName(), "CRVXJ10");
    // A .PAR file carries no run head, so the head has to be filled in after the read and before
    // the write.
    NsCurMachineHead() = runHead();
    ASSERT_EQ(NsWriteCurMachine(), 1);
    const std::string nstPr = bytesAt(dataFile("NST.PR"));
    ASSERT_EQ(nstPr.size(), 64u + par.size());
    EXPECT_EQ(nstPr.substr(0, 64), bytesOf(runHead()));
    EXPECT_TRUE(nstPr.substr(64) == par);

    // The kind is worked out from the machine now loaded. "CRVXJ10" holds "XJ" but does not begin
    // with it, which gives type 5 and not the rectangular kind.
    NsGetCurMachineKind();
    EXPECT_EQ(NsCurMachineType(), 5);
    EXPECT_EQ(NsCurRectKind(), 0);
    EXPECT_TRUE(sink.records().empty());
}

// Two rules are checked together for each version. The record count is fixed at 72 for "1.50" and
// is the larger of 72 and the station count for the others. The auto-index byte is derived from
// the machine's two station numbers, except that "2.50" keeps a nonzero stored byte.
TEST_F(MachineFilesTest, VersionAndStationCountGiveTheRecordCountAndAutoIndexRule) {
    struct Case {
        const char* version;
        int stations;
        int records;
        bool storedBytesKept; // "2.50": a nonzero auto-index byte stays as stored
    };
    // 60, 80 and 90 stations lie on both sides of the 72-record minimum. "1.50" with 90 stations
    // still has 72 records, although the station count itself is read back as 90.
    const Case cases[] = {
        {"1.50", 60, 72, false}, {"1.50", 80, 72, false}, {"1.50", 90, 72, false},
        {"2.00", 60, 72, false}, {"2.00", 80, 80, false}, {"2.00", 90, 90, false},
        {"2.50", 60, 72, true},  {"2.50", 80, 80, true},  {"2.50", 90, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " with " + std::to_string(c.stations) + " stations");
        const MachineDesc desc = mixedAutoIndexMachine(c.version, c.stations);
        const NsOffsetData offsets = fixtures::offsetData(c.stations);
        const std::string path = fixtures::writePar(inst, desc, offsets);
        // With 72 records the file has 434 + 4608 + 1024 = 6066 bytes, with 90 it has 7218. This
        // checks the fixture's file before the reader is judged by it.
        ASSERT_EQ(bytesAt(path).size(), 434u + 64u * c.records + 1024u);

        _machine machine{};
        // The table starts zeroed, so a tool number of 0 just behind the last expected record
        // shows that the reader stopped there.
        _tools tools[kNsToolTableSize] = {};
        NsOffsetData read{};
        ASSERT_EQ(NsReadParFile(path, &machine, tools, &read), 0);
        EXPECT_EQ(+machine.station_count, c.stations);
        // The offset data block is found only behind the right number of records.
        EXPECT_EQ(bytesOf(read), bytesOf(offsets));
        EXPECT_EQ(+tools[c.records - 1].tool_no, c.records);
        // Keeps the index inside the table if a case is added whose record count fills it
        // completely.
        if (c.records < kNsToolTableSize) {
            EXPECT_EQ(+tools[c.records].tool_no, 0);
        }
        // Tool 1 stored "A", tool 3 stored 0, tool 5 (auto-index) stored " ", tool 9
        // (auto-index) stored 0.
        EXPECT_EQ(tools[0].auto_index, c.storedBytesKept ? 'A' : ' ');
        // Tool 3 stored 0 and is no auto-index station, so it becomes " " in all three versions.
        // The stored 0 of station 9 becomes "A" in the same way: even "2.50" keeps only bytes that
        // are not 0.
        EXPECT_EQ(tools[2].auto_index, ' ');
        EXPECT_EQ(tools[4].auto_index, c.storedBytesKept ? ' ' : 'A');
        EXPECT_EQ(tools[8].auto_index, 'A');

        // NST.PR of the same machine: the same record count; its reader keeps the bytes as they
        // are, and its writer gives the file back unchanged.
        NsResetLibraryState();
        // The reset drops what configure() had set up, so it is repeated before the current
        // machine is read.
        configure();
        const std::string nstPath = fixtures::writeNstPr(inst, runHead(), desc, offsets);
        const std::string written = bytesAt(nstPath);
        ASSERT_EQ(NsReadCurMachine(), 1);
        // No auto-index rule runs here, whatever the version: tool 1 keeps its "A" and tool 3 its
        // 0, where NsReadParFile gave " " for tool 3.
        EXPECT_EQ(NsCurToolTable()[0].auto_index, 'A');
        EXPECT_EQ(NsCurToolTable()[2].auto_index, '\0');
        EXPECT_EQ(bytesOf(NsCurOffsetData()), bytesOf(offsets));
        EXPECT_EQ(NsCurMachineName(), "MIXED");
        ASSERT_EQ(NsWriteCurMachine(), 1);
        // The expected bytes were taken before the read, so any byte that reading and writing
        // alter shows up here.
        EXPECT_TRUE(bytesAt(nstPath) == written);
    }
    EXPECT_TRUE(sink.records().empty());
}

// The file has 100 tool records but the table has room for 99. The reader must drop the last one,
// still step over it to find the offset data block, and write nothing past the table.
TEST_F(MachineFilesTest, MoreStationsThanTheTableReadsNinetyNineAndNothingBeyond) {
    MachineDesc desc;
    desc.name = "BIG100";
    desc.version = "2.50";
    desc.stations = 100;
    desc.tools = fixtures::numberedTools(100, ' ');
    const NsOffsetData offsets = fixtures::offsetData(7);
    const std::string path = fixtures::writePar(inst, desc, offsets);

    // The caller's table with a guard behind it.
    struct {
        _tools table[kNsToolTableSize];
        _tools guard;
    } buffer;
    // A nonzero fill makes a stray write visible, even one that writes zeros. The guard lies
    // directly behind the table, where a 100th record would land.
    std::memset(&buffer, 0x5a, sizeof buffer);
    const std::string guardBefore = bytesOf(buffer.guard);
    _machine machine{};
    NsOffsetData read{};
    ASSERT_EQ(NsReadParFile(path, &machine, buffer.table, &read), 0);
    EXPECT_EQ(+machine.station_count, 100);
    EXPECT_EQ(+buffer.table[98].tool_no, 99);
    EXPECT_EQ(bytesOf(buffer.guard), guardBefore);
    EXPECT_EQ(bytesOf(read), bytesOf(offsets));

    // A smaller table: only its records are written.
    std::memset(&buffer, 0x5a, sizeof buffer);
    // Index 10 is the first record beyond a capacity of 10; its fill pattern must survive the next
    // read.
    const std::string eleventh = bytesOf(buffer.table[10]);
    // Null stands for a part the caller does not want. The last argument limits the records stored
    // to 10, although the file holds 100.
    ASSERT_EQ(NsReadParFile(path, nullptr, buffer.table, nullptr, 10), 0);
    EXPECT_EQ(+buffer.table[9].tool_no, 10);
    EXPECT_EQ(bytesOf(buffer.table[10]), eleventh);

    // Into the current machine: count 100 kept for the caller's own check, 99 records, the
    // offset data block (the library's neighbour of the table) from the file.
    ASSERT_EQ(NsReadCurMachineFromPAR("BIG100"), 1);
    EXPECT_EQ(+NsCurMachineRecord().station_count, 100);
    // Index 98 is the last slot. Code that loops up to station_count must also stop at the table
    // size, because the count says 100 here.
    EXPECT_EQ(+NsCurToolTable()[98].tool_no, 99);
    EXPECT_EQ(bytesOf(NsCurOffsetData()), bytesOf(offsets));

    // Written back: 100 records (the one the table cannot hold empty), the offset data block where
    // readers look for it; read again the same way.
    ASSERT_EQ(NsWriteCurMachine(), 1);
    const std::string nstPr = bytesAt(dataFile("NST.PR"));
    ASSERT_EQ(nstPr.size(), 64u + 434u + 6400u + 1024u);
    // Record 100 starts at 64 + 434 + 99 * 64 = 6834. Its contents were dropped on reading, so the
    // round trip keeps its place in the file but not its data.
    EXPECT_EQ(nstPr.substr(64 + 434 + 99 * 64, 64), std::string(64, '\0'));
    EXPECT_EQ(nstPr.substr(64 + 434 + 6400), bytesOf(offsets));
    // Spoils the first tool in memory, so the 1 found after the next read can only have come from
    // the file.
    NsCurToolTable()[0].tool_no = 0;
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(+NsCurMachineRecord().station_count, 100);
    EXPECT_EQ(+NsCurToolTable()[0].tool_no, 1);
    EXPECT_EQ(bytesOf(NsCurOffsetData()), bytesOf(offsets));
    EXPECT_TRUE(sink.records().empty());
}

// A failed read must not leave a mixture of two machines behind, so the current machine may change
// only once the whole file has been read.
TEST_F(MachineFilesTest, NstPrFailuresKeepTheCurrentMachine) {
    MachineDesc desc;
    desc.name = "FIRST";
    fixtures::writeNstPr(inst, runHead(), desc);
    ASSERT_EQ(NsReadCurMachine(), 1);

    // A file that ends inside the offset data block, then a missing file.
    MachineDesc other;
    // A different name makes even a partly taken-over machine visible.
    other.name = "SECOND";
    std::string shortFile = fixtures::nstPrBytes(runHead(), other);
    // Dropping only the last byte leaves the head, the machine record and the tools complete; the
    // failure comes at the very end, when a careless reader would already have replaced them.
    shortFile.resize(shortFile.size() - 1);
    inst.writeFile(dataFile("NST.PR"), shortFile);
    // Round 0 meets the short file and removes it at its end, so round 1 finds none. The second
    // removal has nothing to delete, for which std::filesystem::remove just returns false.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "short file" : "missing file");
        EXPECT_EQ(NsReadCurMachine(), 0);
        EXPECT_EQ(+NsLibraryError().code, kNsErrReadCurMachine);
        EXPECT_EQ(+NsLibraryError().value, -2);
        EXPECT_EQ(NsCurMachineName(), "FIRST");
        EXPECT_EQ(nsfield::text(NsCurMachineRecord().machine_name), "FIRST");
        // Cleared so that the -2 of the next round, and of the writer below, is known to be newly
        // set.
        NsLibraryError().value = 0;
        std::filesystem::remove(inst.host(dataFile("NST.PR")));
    }

    // The writer: a folder in the way of the file.
    std::filesystem::create_directory(inst.host(dataFile("NST.PR")));
    // A directory of the same name cannot be replaced by an ordinary file, so the write fails
    // whatever the user's access rights are.
    EXPECT_EQ(NsWriteCurMachine(), 0);
    EXPECT_EQ(+NsLibraryError().code, kNsErrWriteCurMachine);
    EXPECT_EQ(+NsLibraryError().value, -2);
    EXPECT_TRUE(sink.records().empty());
}

// Each damaged file gives -1 and exactly one message naming the part that failed. The caller's
// buffer keeps its old contents.
TEST_F(MachineFilesTest, ParFileFailuresNameTheFileAndKeepTheBuffers) {
    MachineDesc desc;
    desc.name = "BROKEN";
    desc.version = "2.00";
    desc.stations = 80;
    const std::string whole = fixtures::parBytes(desc);
    const std::string path = parPath("BROKEN");
    struct Case {
        std::size_t size;
        std::string message;
    };
    // 433 is one byte short of the machine record, so the version is not known yet and the message
    // leaves it out. 434 + 64 * 79 = 5490 lacks the last of the 80 tool records. The third size
    // lacks one byte of the offset data.
    const Case cases[] = {
        {433, "NSTLIBX:machine read error : " + path},
        {434 + 64 * 79, "NSTLIBX:tool read error : " + path + " version=2.00"},
        {whole.size() - 1, "NSTLIBX:offset data read error : " + path + " version=2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        sink.clear();
        inst.writeFile(path, whole.substr(0, c.size));
        _machine machine{};
        // In the second and third case the machine record in the file is complete, and still
        // "KEEP" has to remain: results are handed over only when all parts have been read.
        nsfield::setText(machine.machine_name, "KEEP");
        // Null for the tools and offsets does not skip their checks, as the second and third case
        // fail in just those parts.
        EXPECT_EQ(NsReadParFile(path, &machine, nullptr, nullptr), -1);
        EXPECT_EQ(nsfield::text(machine.machine_name), "KEEP");
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_EQ(sink.texts()[0], c.message);
    }

    // No file: -1 without a message; through the current machine: the path and the system error
    // text, no pending error, the current machine unchanged.
    sink.clear();
    EXPECT_EQ(NsReadParFile(parPath("NOSUCH"), nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(sink.records().empty());
    NsSetCurMachineName("OLDNAME");
    // A pending error and a known name are planted first, so that the 0 and "OLDNAME" checked
    // below mean something: the failing call clears the one and leaves the other.
    NsLibraryError().value = 5;
    EXPECT_EQ(NsReadCurMachineFromPAR("NOSUCH"), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], parPath("NOSUCH") + ": No such file or directory");
    EXPECT_EQ(+NsLibraryError().value, 0);
    EXPECT_EQ(NsCurMachineName(), "OLDNAME");
}

TEST_F(MachineFilesTest, MachineRecordAloneFromTheParFile) {
    MachineDesc desc;
    desc.name = "ONLYREC";
    desc.model = "VJ1200";
    // The file ends after the machine record. NsReadParFile would report a tool read error for it,
    // but NsReadMachineFromPAR reads no further than the record.
    inst.writeFile(parPath("ONLYREC"), bytesOf(fixtures::machineRecord(desc)));
    _machine machine{};
    ASSERT_EQ(NsReadMachineFromPAR(machine, "ONLYREC"), 1);
    EXPECT_EQ(nsfield::text(machine.model), "VJ1200");
    // An unknown machine gives 0 without a message, and the record still holds what the call
    // before put there.
    EXPECT_EQ(NsReadMachineFromPAR(machine, "NOSUCH"), 0);
    EXPECT_EQ(nsfield::text(machine.model), "VJ1200");
    EXPECT_TRUE(sink.records().empty());
}

// A .GMT file holds a 252-byte head, the machine record, the tools and the entries in this order.
// The head's counts decide where the entries begin.
TEST_F(MachineFilesTest, GmtFileHeadToolsAndEntries) {
    MachineDesc desc;
    desc.name = "PARTM";
    desc.version = "2.00"; // the auto-index rule rewrites every byte
    desc.autoIndex1 = 2;
    // All three tools store "A", but only station 2 is an auto-index station. The rule therefore
    // turns tool 1 to " " and leaves tool 2 at "A".
    desc.tools = fixtures::numberedTools(3, 'A');
    NsGmtHead head = fixtures::gmtHead(desc, "ver2.00");
    head.entry_count = 2;
    const std::vector<NsGmtEntry> entries = {datalibtest::patterned<NsGmtEntry>(1),
                                             datalibtest::patterned<NsGmtEntry>(2)};
    const std::string path = inst.folder("FMS_INP") + "\\PART1.GMT";
    inst.writeFile(path, fixtures::gmtBytes(head, desc, entries));
    // 252 + 434 + 192 + 32 = 910 bytes; unlike in a .PAR file, the three tools are not filled up
    // to 72 records.
    ASSERT_EQ(inst.readFile(path).size(), 252u + 434u + 3u * 64u + 2u * 16u);

    NsGmtHead readHead{};
    _machine machine{};
    _tools tools[kNsToolTableSize] = {};
    NsGmtEntry readEntries[2] = {};
    ASSERT_EQ(NsReadGmtFile(path, &readHead, &machine, tools, readEntries, kNsToolTableSize, 2), 0);
    EXPECT_EQ(+readHead.tool_count, 3);
    EXPECT_EQ(nsfield::text(machine.machine_name), "PARTM");
    EXPECT_EQ(+tools[2].tool_no, 3);
    EXPECT_EQ(tools[0].auto_index, ' ');
    EXPECT_EQ(tools[1].auto_index, 'A');
    EXPECT_EQ(bytesOf(readEntries[1]), bytesOf(entries[1]));

    // Entries without the tools: found behind the head's tool count all the same.
    NsGmtEntry alone[2] = {};
    // The entries start at 252 + 434 + 3 * 64 = 878. The reader needs the head's tool count for
    // that even when the caller asks for neither head nor tools.
    ASSERT_EQ(NsReadGmtFile(path, nullptr, nullptr, nullptr, alone, kNsToolTableSize, 2), 0);
    EXPECT_EQ(bytesOf(alone[0]), bytesOf(entries[0]));
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(+NsLibraryError().value, 0);
}

// All failures look alike to the caller: -1, the same error code with value -2, and no message.
// The table must be untouched in each case.
TEST_F(MachineFilesTest, GmtFileThatCannotBeReadSetsTheGmtError) {
    MachineDesc desc;
    desc.tools = fixtures::numberedTools(3);
    NsGmtHead head = fixtures::gmtHead(desc);
    const std::string path = inst.folder("FMS_INP") + "\\PART2.GMT";
    struct Case {
        const char* what;
        std::string bytes;
        int entryCapacity;
    };
    // Only the counts in the head are changed; the records behind it stay those of the three-tool
    // machine.
    NsGmtHead tooMany = head;
    tooMany.tool_count = 100;
    NsGmtHead negative = head;
    negative.tool_count = -1;
    NsGmtHead twoEntries = head;
    twoEntries.entry_count = 2;
    const std::string whole = fixtures::gmtBytes(head, desc);
    // A count that does not fit the caller's table is an error here, for tools and entries alike.
    // The .PAR reader instead cuts 100 stations down to 99 records.
    const Case cases[] = {
        {"missing file", "", 0},
        {"short head", whole.substr(0, 200), 0},
        {"short tools", whole.substr(0, whole.size() - 10), 0},
        {"more tools than the table", fixtures::gmtBytes(tooMany, desc), 0},
        {"negative tool count", fixtures::gmtBytes(negative, desc), 0},
        {"more entries than the caller's table",
         fixtures::gmtBytes(twoEntries, desc, {NsGmtEntry{}, NsGmtEntry{}}), 1},
        {"entries missing", fixtures::gmtBytes(twoEntries, desc), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No file may remain from an earlier case or the "missing file" case would read it.
        std::filesystem::remove(inst.host(path));
        if (std::string(c.what) != "missing file")
            inst.writeFile(path, c.bytes);
        struct {
            _tools table[kNsToolTableSize];
            _tools guard;
        } buffer;
        std::memset(&buffer, 0x33, sizeof buffer);
        // The snapshot covers table and guard. With "entries missing" all three tools are
        // readable, and still none may reach the table.
        const std::string before = bytesOf(buffer);
        NsGmtEntry entries[2] = {};
        EXPECT_EQ(NsReadGmtFile(path, nullptr, nullptr, buffer.table, entries, kNsToolTableSize,
                                c.entryCapacity),
                  -1);
        EXPECT_EQ(+NsLibraryError().code, kNsErrReadGmt);
        EXPECT_EQ(+NsLibraryError().value, -2);
        EXPECT_EQ(bytesOf(buffer), before);
        NsLibraryError().value = 0;
    }
    EXPECT_TRUE(sink.records().empty());
}

// The whole file as the generators copy it: tool records as stored (an empty station and an
// auto-index byte of 0 stay), every entry and the tail blocks, written back byte for byte; a
// converter's file without the tail stays without one.
TEST_F(MachineFilesTest, WholeGmtFileReadsAndWritesBackByteForByte) {
    MachineDesc desc;
    desc.name = "WHOLE";
    desc.autoIndex1 = 1;
    // The empty station sits between two used ones, so a reader that skipped tool number 0 would
    // shift the third tool and change the count.
    desc.tools = {fixtures::tool(1, 'A', "RO", 5.0), fixtures::tool(0, 'B', "SQ", 10.0, 10.0),
                  fixtures::tool(3, 'C', "SP", 20.0, 0.0, 0.0, '\0')};
    NsGmtHead head = fixtures::gmtHead(desc);
    head.entry_count = 3;
    const std::vector<NsGmtEntry> entries = {datalibtest::patterned<NsGmtEntry>(1),
                                             datalibtest::patterned<NsGmtEntry>(2),
                                             datalibtest::patterned<NsGmtEntry>(3)};
    const std::string withoutTail = fixtures::gmtBytes(head, desc, entries);
    const std::string tail = bytesOf(datalibtest::patterned<NsGmtTail>(4));
    struct Case {
        const char* what;
        std::string bytes;
        bool hasTail;
    };
    const Case cases[] = {
        {"with the tail blocks", withoutTail + tail, true},
        {"a converter's file", withoutTail, false},
    };
    const std::string path = inst.folder("FMS_OUT") + "\\P1.GMT";
    const std::string copy = inst.folder("FMS_OUT") + "\\P1COPY.GMT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(path, c.bytes);
        NsGmtFile file;
        // The result names the part that failed, with None for success. NsReadGmtFile returns 0
        // for success and the writer below returns 1, so the three must not be tested alike.
        ASSERT_EQ(NsReadGmtWhole(path, file), NsGmtPart::None);
        EXPECT_EQ(file.hasTail, c.hasTail);
        ASSERT_EQ(file.tools.size(), 3u);
        EXPECT_EQ(+file.tools[1].tool_no, 0);
        EXPECT_EQ(file.tools[2].auto_index, '\0');
        ASSERT_EQ(file.entries.size(), 3u);
        EXPECT_EQ(bytesOf(file.entries[2]), bytesOf(entries[2]));
        ASSERT_EQ(NsWriteGmtWhole(copy, file), 1);
        EXPECT_EQ(bytesAt(copy), c.bytes);
    }

    // The writer takes the counts from the records it is given.
    NsGmtFile file;
    // The path still holds the last case, the converter's file with 3 tools and 3 entries.
    ASSERT_EQ(NsReadGmtWhole(path, file), NsGmtPart::None);
    // The head in memory keeps its counts of 3 and 3 while the vectors shrink to 2 and 0. The file
    // read back must show the vectors' sizes.
    file.tools.pop_back();
    file.entries.clear();
    ASSERT_EQ(NsWriteGmtWhole(copy, file), 1);
    NsGmtFile back;
    ASSERT_EQ(NsReadGmtWhole(copy, back), NsGmtPart::None);
    EXPECT_EQ(+back.head.tool_count, 2);
    EXPECT_EQ(+back.head.entry_count, 0);
    EXPECT_EQ(bytesAt(copy).size(), 252u + 434u + 2u * 64u);
    EXPECT_TRUE(sink.records().empty());
}

// Each case breaks one part, and the parts before it are good, so the result must be exactly that
// part.
TEST_F(MachineFilesTest, WholeGmtFileNamesThePartWhereItIsBroken) {
    MachineDesc desc;
    desc.tools = fixtures::numberedTools(2);
    NsGmtHead head = fixtures::gmtHead(desc);
    head.entry_count = 1;
    const std::string whole = fixtures::gmtBytes(head, desc, {NsGmtEntry{}}) + bytesOf(NsGmtTail{});
    NsGmtHead tooMany = head;
    tooMany.tool_count = 100;
    NsGmtHead negative = head;
    negative.tool_count = -1;
    NsGmtHead negativeEntries = head;
    negativeEntries.entry_count = -2;
    struct Case {
        const char* what;
        std::string bytes;
        NsGmtPart part;
    };
    // 252 + 434 + 128 = 814, the end of the two tool records and the start of the single entry.
    const std::size_t entriesAt = 252 + 434 + 2 * 64;
    // The "tool count 100" file is padded with 98 zero records to hold all 100, so it is the count
    // that is refused and not a short file. A tail that is present but cut short is an error,
    // while no tail at all is allowed.
    const Case cases[] = {
        {"missing file", "", NsGmtPart::Open},
        {"short head", whole.substr(0, 251), NsGmtPart::Head},
        {"short machine record", whole.substr(0, 252 + 433), NsGmtPart::Machine},
        {"one tool record short", whole.substr(0, entriesAt - 64), NsGmtPart::Tools},
        {"tool count 100", fixtures::gmtBytes(tooMany, desc) + std::string(64 * 98, '\0'),
         NsGmtPart::Tools},
        {"negative tool count", fixtures::gmtBytes(negative, desc), NsGmtPart::Tools},
        {"entry missing", whole.substr(0, entriesAt), NsGmtPart::Entries},
        {"negative entry count", fixtures::gmtBytes(negativeEntries, desc), NsGmtPart::Entries},
        {"tail cut short", whole.substr(0, whole.size() - 10), NsGmtPart::Tail},
    };
    const std::string path = inst.folder("FMS_OUT") + "\\BROKEN.GMT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inst.host(path));
        if (c.part != NsGmtPart::Open)
            inst.writeFile(path, c.bytes);
        NsGmtFile file;
        // Five leftover records show whether the reader clears an object that was used before.
        file.tools.resize(5);
        EXPECT_EQ(NsReadGmtWhole(path, file), c.part);
        EXPECT_FALSE(file.hasTail);
        // The comparison relies on NsGmtPart listing the parts in file order. When a later part
        // fails, the tools have already been read and need not be empty.
        if (c.part <= NsGmtPart::Tools) {
            EXPECT_TRUE(file.tools.empty());
        }
    }

    // A writer that cannot finish leaves the target as it was.
    NsGmtFile file;
    // The loop's last case left the file with the short tail at this path.
    ASSERT_EQ(NsReadGmtWhole(path, file), NsGmtPart::Tail);
    inst.writeFile(path, whole);
    ASSERT_EQ(NsReadGmtWhole(path, file), NsGmtPart::None);
    // 100 records are one more than the table allows. The writer has to refuse them before it
    // touches the target, which is compared with its old bytes below.
    file.tools.resize(100);
    NsGmtPart failedAt = NsGmtPart::None;
    EXPECT_EQ(NsWriteGmtWhole(path, file, &failedAt), 0);
    // errno is checked before any further file call can overwrite it.
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(failedAt, NsGmtPart::Tools);
    EXPECT_EQ(bytesAt(path), whole);
    // Back to a valid count, so that only the folder that does not exist can make the next write
    // fail.
    file.tools.resize(2);
    EXPECT_EQ(NsWriteGmtWhole(inst.folder("FMS_OUT") + "\\NOSUCH\\X.GMT", file, &failedAt), 0);
    EXPECT_EQ(failedAt, NsGmtPart::Open);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(MachineFilesTest, BatchFlagIsTheSignedHeadByte) {
    MachineDesc desc;
    NsNstPrHead head = runHead();
    // -1 is stored as the byte 0xFF; read as unsigned it would come back as 255. The function
    // hands on the value itself, not just yes or no.
    for (const int value : {0, 1, -1}) {
        head.batch = static_cast<std::int8_t>(value);
        fixtures::writeNstPr(inst, head, desc);
        ASSERT_EQ(NsReadCurMachine(), 1);
        EXPECT_EQ(NsIsBatchNesting(), value);
    }
}
