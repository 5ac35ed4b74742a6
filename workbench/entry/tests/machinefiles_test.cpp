// Tests of the workbench's writers and reader of the current machine files.
#include "workbench/entry/tests/fixture.h"

#include "testsupport/fixtures/machinefiles.h"

using entrytest::bytesOf;
using entrytest::EntryTest;

namespace {

class MachineFilesTest : public EntryTest {
  protected:
    // Despite its name, the local variable receives the full path of the file, not just its
    // folder.
    std::string permFile(const std::string& name) const {
        std::string folder;
        NsMakePermPath(name, folder);
        return folder;
    }
    // The current machine as the bytes of a .PAR with `n` tool records.
    std::string currentMachineBytes(int n) const {
        // The order is that of the file: machine record, tool records, offset data. Records past
        // the end of the tool table are taken as 64 zero bytes, so the table is not read beyond
        // its size.
        std::string out = bytesOf(NsCurMachineRecord());
        for (int i = 0; i < n; ++i)
            out += i < kNsToolTableSize ? bytesOf(NsCurToolTable()[i]) : std::string(64, '\0');
        return out + bytesOf(NsCurOffsetData());
    }
};

} // namespace

TEST_F(MachineFilesTest, ParFilesRoundTripWithTheStationRule) {
    struct Case {
        const char* version;
        int stations;
        int records;
    } cases[] = {{"1.50", 90, 72}, {"2.00", 60, 72}, {"2.00", 80, 80}, {"2.50", 99, 99}};
    // Version 1.50 has 72 tool records whatever its station count, here 90. From 2.00 on the count
    // is the larger of 72 and the stations: 60 gives 72, 80 gives 80. For 80 records the size is
    // 434 + 64 * 80 + 1024 = 6578 bytes.
    for (const Case& c : cases) {
        fixtures::MachineDesc desc;
        desc.version = c.version;
        desc.stations = c.stations;
        // With this set and the tools' own bytes unset, a reader that applied the auto-index rule
        // would alter the records and break the byte comparison below.
        desc.autoIndex1 = 2;
        desc.tools = fixtures::numberedTools(5); // auto-index bytes unset
        const std::string bytes = fixtures::parBytes(desc);
        ASSERT_EQ(bytes.size(), 434u + 64u * static_cast<unsigned>(c.records) + 1024u);
        const std::string path = fixtures::writePar(inst, desc);
        ASSERT_TRUE(ReadParFile(path)) << c.version << "/" << c.stations;
        // Read as it is: no auto-index rule.
        EXPECT_EQ(NsCurToolTable()[1].auto_index, 0);
        EXPECT_EQ(currentMachineBytes(c.records), bytes);
        ASSERT_TRUE(WriteParFile(permFile("COPY.PAR")));
        EXPECT_EQ(inst.readFile(permFile("COPY.PAR")), bytes) << c.version << "/" << c.stations;
    }
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(NsLibraryError().value, 0);
}

TEST_F(MachineFilesTest, AParFileOfMoreStationsThanTheTableIsRefused) {
    fixtures::MachineDesc current;
    current.name = "CURRENT";
    ASSERT_TRUE(ReadParFile(fixtures::writePar(inst, current)));
    // Taken before the refused read, to prove that the station count is checked before anything of
    // the current machine is overwritten.
    const std::string before = currentMachineBytes(72);
    fixtures::MachineDesc big;
    big.name = "BIG";
    big.version = "2.00";
    big.stations = 120;
    EXPECT_FALSE(ReadParFile(fixtures::writePar(inst, big)));
    EXPECT_EQ(currentMachineBytes(72), before);
    // A failed read leaves the same code as a failed write; the error stays pending for the caller
    // and no message is shown.
    EXPECT_EQ(NsLibraryError().code, kNsErrWriteCurMachine);
    EXPECT_EQ(NsLibraryError().value, kNsErrValue);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(MachineFilesTest, FailuresLeaveTheWriteErrorPending) {
    EXPECT_FALSE(ReadParFile(permFile("MISSING.PAR")));
    EXPECT_EQ(NsLibraryError().code, kNsErrWriteCurMachine);
    // Cleared between the steps so that each code can only come from the call just made.
    NsLibraryError() = NsErrorRecord{};
    EXPECT_FALSE(WriteParFile("C:\\NOFOLDER\\X.PAR"));
    EXPECT_EQ(NsLibraryError().code, kNsErrWriteCurMachine);
    NsLibraryError() = NsErrorRecord{};
    // A file below NST.PR turns that name into a folder, which cannot be opened for writing.
    inst.writeFile(dataFile("NST.PR\\x"), "");
    EXPECT_FALSE(WriteNstPr());
    EXPECT_EQ(NsLibraryError().code, kNsErrWriteCurMachine);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(MachineFilesTest, NstPrIsTheHeadAndTheMachine) {
    fixtures::MachineDesc desc;
    desc.tools = fixtures::numberedTools(3, 'A');
    ASSERT_TRUE(ReadParFile(fixtures::writePar(inst, desc)));
    // The head is not part of a .PAR, so it is filled in memory here; WriteNstPr puts it in front
    // of the same bytes the .PAR holds.
    nsfield::setText(NsCurMachineHead().material, "SPC");
    NsCurMachineHead().thickness = 1600;
    ASSERT_TRUE(WriteNstPr());
    EXPECT_EQ(inst.readFile(dataFile("NST.PR")),
              bytesOf(NsCurMachineHead()) + fixtures::parBytes(desc));
}
