// Tests of the simulator's whole-file pair of the part machine/tool file (NsReadGmtFull,
// NsWriteGmtFull: the optional blocks one by one, the auto-index rule, the tables' limits) and of
// the head's and machine record's readings beside the generator's.
#include "datalib/tests/fixture.h"

#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/machinefiles.h"

#include <array>
#include <filesystem>

using datalibtest::DataLibTest;
using datalibtest::patterned;
using datalibtest::bytesOf;
using fixtures::MachineDesc;

namespace {

class GmtFullTest : public DataLibTest {
  protected:
    std::string path(const std::string& name) const { return inst.folder("FMS_OUT") + "\\" + name; }

    std::string bytesAt(const std::string& winPath) const {
        std::string bytes;
        EXPECT_TRUE(textfile::readAll(winPath, bytes)) << winPath;
        return bytes;
    }

    // Three tools whose auto-index bytes are stored (1 "A", 2 0), two entries.
    static MachineDesc machine(const std::string& version) {
        MachineDesc desc;
        desc.name = "FULL";
        desc.version = version;
        desc.autoIndex1 = 2;
        desc.tools = {fixtures::tool(1, 'A', "RO", 5.0, 0.0, 0.0, 'A'),
                      fixtures::tool(2, 'B', "SQ", 10.0, 0.0, 0.0, '\0'),
                      fixtures::tool(3, 'C', "RE", 20.0, 5.0, 0.0, '\0')};
        return desc;
    }

    static std::vector<NsGmtEntry> entries() {
        return {patterned<NsGmtEntry>(1), patterned<NsGmtEntry>(2)};
    }

    static std::string fileBytes(const MachineDesc& desc) {
        NsGmtHead head = fixtures::gmtHead(desc);
        head.entry_count = 2;
        return fixtures::gmtBytes(head, desc, entries());
    }
};

// A file ends after its entries, after block 1, after block 2, or holds all three: the blocks it
// holds are read, the others stay as the caller left them, and each file written back with the
// blocks it held is the same file byte for byte.
TEST_F(GmtFullTest, ReadsTheBlocksAFileHoldsAndWritesThemBackByteForByte) {
    const MachineDesc desc = machine("2.50");
    const NsGmtBlock1 b1 = patterned<NsGmtBlock1>(11);
    const NsGmtBlock2 b2 = patterned<NsGmtBlock2>(12);
    const NsGmtBlock3 b3 = patterned<NsGmtBlock3>(13);
    const std::string entriesEnd = fileBytes(desc);
    struct Case {
        const char* what;
        int blocks;
    };
    for (const Case c : {Case{"ends after the entries", 0}, Case{"ends after block 1", 1},
                         Case{"ends after block 2", 2}, Case{"all three blocks", 3}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = entriesEnd;
        if (c.blocks >= 1)
            bytes += bytesOf(b1);
        if (c.blocks >= 2)
            bytes += bytesOf(b2);
        if (c.blocks >= 3)
            bytes += bytesOf(b3);
        inst.writeFile(path("P.GMT"), bytes);

        NsGmtHead head{};
        _machine m{};
        std::array<_tools, kNsToolTableSize> tools{};
        std::array<NsGmtEntry, kNsGmtEntryCapacity> read{};
        NsGmtBlock1 r1 = patterned<NsGmtBlock1>(91);
        NsGmtBlock2 r2 = patterned<NsGmtBlock2>(92);
        NsGmtBlock3 r3 = patterned<NsGmtBlock3>(93);
        const NsGmtBlock1 untouched1 = r1;
        const NsGmtBlock2 untouched2 = r2;
        const NsGmtBlock3 untouched3 = r3;
        ASSERT_EQ(NsReadGmtFull(path("P.GMT"), &head, &m, tools.data(), read.data(), &r1, &r2, &r3),
                  0);
        EXPECT_EQ(NsLibraryError().value, 0);
        EXPECT_EQ(+tools[2].tool_no, 3);
        EXPECT_EQ(bytesOf(read[1]), bytesOf(entries()[1]));
        EXPECT_EQ(bytesOf(r1), bytesOf(c.blocks >= 1 ? b1 : untouched1));
        EXPECT_EQ(bytesOf(r2), bytesOf(c.blocks >= 2 ? b2 : untouched2));
        EXPECT_EQ(bytesOf(r3), bytesOf(c.blocks >= 3 ? b3 : untouched3));
        const std::int32_t sheetTime = r1.sheet_time;
        EXPECT_EQ(sheetTime, c.blocks >= 1 ? +b1.sheet_time : +untouched1.sheet_time);

        // Written back with the blocks the file held: the rule gave tools 2 and 3, stored with a
        // mark of 0, their marks; with those put back the file is the same.
        tools[1].auto_index = '\0';
        tools[2].auto_index = '\0';
        ASSERT_EQ(NsWriteGmtFull(path("BACK.GMT"), &head, &m, tools.data(), read.data(),
                                 c.blocks >= 1 ? &r1 : nullptr, c.blocks >= 2 ? &r2 : nullptr,
                                 c.blocks >= 3 ? &r3 : nullptr),
                  0);
        EXPECT_EQ(bytesAt(path("BACK.GMT")), bytes);
    }
    EXPECT_TRUE(sink.records().empty());
}

// Below "2.50" every mark is computed again from the machine's auto-index stations; from "2.50"
// on only a mark of 0 is. Tools, entries and blocks that are not wanted are not read; without a
// head or machine buffer the file is read through the reader's own.
TEST_F(GmtFullTest, AppliesTheAutoIndexRuleByTheMachinesVersion) {
    struct Case {
        const char* version;
        char marks[3];
    };
    for (const Case c : {Case{"2.40", {' ', 'A', ' '}}, Case{"2.50", {'A', 'A', ' '}}}) {
        SCOPED_TRACE(c.version);
        inst.writeFile(path("P.GMT"), fileBytes(machine(c.version)));
        std::array<_tools, kNsToolTableSize> tools{};
        ASSERT_EQ(NsReadGmtFull(path("P.GMT"), nullptr, nullptr, tools.data(), nullptr, nullptr,
                                nullptr, nullptr),
                  0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tools[static_cast<std::size_t>(i)].auto_index, c.marks[i])
                << "tool " << i + 1;
        EXPECT_EQ(+tools[3].tool_no, 0) << "only the head's count is read";
    }
}

// A head that declares more tools or entries than the tables hold, or a negative count, is
// refused before anything is read into the tables; a file that cannot be opened or ends inside
// the tools fails too. Each failure leaves the pending error 9202 (-2).
TEST_F(GmtFullTest, RefusesCountsBeyondTheTablesAndBrokenFiles) {
    const MachineDesc desc = machine("2.50");
    NsGmtHead head = fixtures::gmtHead(desc);
    head.entry_count = 2;
    auto withCounts = [&](int tools, int entryCount) {
        NsGmtHead h = head;
        h.tool_count = static_cast<std::int16_t>(tools);
        h.entry_count = static_cast<std::int16_t>(entryCount);
        // The file holds all the records it declares, so that only the limit can refuse it.
        std::string bytes = bytesOf(h) + bytesOf(fixtures::machineRecord(desc));
        for (int i = 0; i < tools; ++i)
            bytes += bytesOf(fixtures::tool(i + 1, 'A', "RO", 1.0));
        for (int i = 0; i < entryCount; ++i)
            bytes += bytesOf(patterned<NsGmtEntry>(static_cast<unsigned>(i)));
        return bytes;
    };
    const std::string whole = fileBytes(desc);
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
    };
    const Case cases[] = {
        {"100 tools", withCounts(100, 0)},
        {"65 entries", withCounts(3, 65)},
        {"negative tool count", withCounts(-1, 0)},
        {"negative entry count", withCounts(3, -1)},
        {"no file", ""},
        {"ends inside the tools", whole.substr(0, 252 + 434 + 64 + 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inst.host(path("BAD.GMT")));
        if (!c.bytes.empty())
            inst.writeFile(path("BAD.GMT"), c.bytes);
        NsLibraryError() = NsErrorRecord{};
        // Tables of exactly the documented size inside a larger block: the guards around them
        // show any record written past the table's end.
        struct Guarded {
            _tools tools[kNsToolTableSize];
            _tools toolGuard;
            NsGmtEntry entries[kNsGmtEntryCapacity];
            NsGmtEntry entryGuard;
        };
        Guarded g{};
        g.toolGuard = patterned<_tools>(7);
        g.entryGuard = patterned<NsGmtEntry>(8);
        const Guarded before = g;
        EXPECT_EQ(NsReadGmtFull(path("BAD.GMT"), nullptr, nullptr, g.tools, g.entries, nullptr,
                                nullptr, nullptr),
                  -1);
        EXPECT_EQ(NsLibraryError().code, kNsErrReadGmt);
        EXPECT_EQ(NsLibraryError().value, kNsErrValue);
        EXPECT_EQ(bytesOf(g.toolGuard), bytesOf(before.toolGuard));
        EXPECT_EQ(bytesOf(g.entryGuard), bytesOf(before.entryGuard));
        if (c.bytes.size() > 252 + 434 + 64 * 2) {
            EXPECT_EQ(bytesOf(g.tools[0]), bytesOf(before.tools[0])) << "nothing read";
        }
    }
    NsLibraryError() = NsErrorRecord{};
}

// The writer refuses what it cannot write whole and keeps every block at its offset: block 3
// given without block 2 is read back from E + 134.
TEST_F(GmtFullTest, WriterRefusesBrokenCountsAndKeepsEachBlockAtItsOffset) {
    const MachineDesc desc = machine("2.50");
    NsGmtHead head = fixtures::gmtHead(desc);
    const _machine m = fixtures::machineRecord(desc);
    const NsGmtBlock3 b3 = patterned<NsGmtBlock3>(3);
    ASSERT_EQ(NsWriteGmtFull(path("B3.GMT"), &head, &m, desc.tools.data(), nullptr, nullptr,
                             nullptr, &b3),
              0);
    const std::string bytes = bytesAt(path("B3.GMT"));
    const std::size_t blocksAt = 252 + 434 + 3 * 64;
    ASSERT_EQ(bytes.size(), blocksAt + 144);
    EXPECT_EQ(bytes.substr(blocksAt, 134), std::string(134, '\0'));
    NsGmtBlock3 back{};
    ASSERT_EQ(
        NsReadGmtFull(path("B3.GMT"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &back),
        0);
    EXPECT_EQ(bytesOf(back), bytesOf(b3));

    inst.writeFile(path("KEEP.GMT"), "old");
    NsGmtHead tooMany = head;
    tooMany.tool_count = 100;
    std::vector<_tools> hundred(100);
    EXPECT_EQ(NsWriteGmtFull(path("KEEP.GMT"), &tooMany, &m, hundred.data(), nullptr, nullptr,
                             nullptr, nullptr),
              -1);
    NsGmtHead entriesWithout = head;
    entriesWithout.entry_count = 1;
    EXPECT_EQ(NsWriteGmtFull(path("KEEP.GMT"), &entriesWithout, &m, desc.tools.data(), nullptr,
                             nullptr, nullptr, nullptr),
              -1);
    EXPECT_EQ(
        NsWriteGmtFull(path("KEEP.GMT"), nullptr, &m, nullptr, nullptr, nullptr, nullptr, nullptr),
        -1);
    EXPECT_EQ(bytesAt(path("KEEP.GMT")), "old");
    EXPECT_EQ(NsWriteGmtFull(inst.folder("FMS_OUT") + "\\NOFOLDER\\X.GMT", &head, &m,
                             desc.tools.data(), nullptr, nullptr, nullptr, nullptr),
              -1);
}

// The readings of the head and machine bytes the simulator and data manager use, beside the
// generator's readings of the same bytes.
TEST_F(GmtFullTest, HeadAndMachineReadingsShareTheirBytes) {
    NsGmtHead head{};
    nsfield::setText(head.pattern_text, "P-01");
    EXPECT_EQ(nsfield::str(head.date), "P-01");
    head.tool_change = 1;
    EXPECT_EQ(+head.pattern_tools, 1);
    head.parts = 12;
    head.version_byte = 7;
    head.actual_sheet_x = 2500000;
    head.actual_sheet_y = 1250000;
    nsfield::setText(head.programmer, "SMITH", nsfield::Terminator::Optional);
    const std::string bytes = bytesOf(head);
    std::int16_t parts;
    std::memcpy(&parts, bytes.data() + 200, 2);
    EXPECT_EQ(parts, 12);
    EXPECT_EQ(bytes[209], 7);
    std::int32_t y;
    std::memcpy(&y, bytes.data() + 216, 4);
    EXPECT_EQ(y, 1250000);
    EXPECT_EQ(bytes.substr(128, 5), "SMITH");

    _machine m{};
    nsfield::setText(m.turret_name, "T32AB", nsfield::Terminator::Optional);
    EXPECT_EQ(m.model_digit, 'T');
    EXPECT_EQ(bytesOf(m).substr(20, 6), std::string("T32AB\0", 6));
}

} // namespace
