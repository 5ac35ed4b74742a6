// Tests of the parts files: priority order and rotation rules of the writer, the bin files of
// the bin-sorting unloader, the reader's limit, the storage-update adjustment and DosNesting.
#include "workbench/entry/tests/fixture.h"

using entrytest::addLines;
using entrytest::bytesOf;
using entrytest::EntryTest;
using entrytest::Line;
using entrytest::RecordingRunControl;
using entrytest::snapshot;

namespace {

// Installs a recording run control, so the bin-file and chain calls made by the code under test
// are collected in run.calls and can be compared in order.
class PartsFilesTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        run.install();
    }
    // Names come back in file order, which is how the tests see the order the writer chose.
    std::vector<std::string> writtenNames(const std::string& file) const {
        std::vector<std::string> names;
        for (const NsPartsRecord& r : partsFile(file))
            names.emplace_back(nsfield::text(r.part_name));
        return names;
    }

    RecordingRunControl run;
};

} // namespace

TEST_F(PartsFilesTest, LinesAreWrittenByPriorityThenInEntryOrder) {
    // The writer goes through the priorities 1, 2, 3 and puts 0 last. P3a and P3b share a priority
    // and keep their entry order.
    addLines({Line{.name = "P0", .priority = 0}.build(), Line{.name = "P3a", .priority = 3}.build(),
              Line{.name = "P1", .priority = 1}.build(), Line{.name = "P3b", .priority = 3}.build(),
              Line{.name = "P12", .priority = 12}.build(),
              Line{.path = "", .name = "NOPATH", .priority = 1}.build(),
              Line{.name = "DONE", .quantity = 4, .nested = 4, .priority = 2}.build()});
    // Lines with priority 12 or without a path are neither written nor counted; a finished line
    // is written but not counted.
    EXPECT_EQ(SavePartsFile(0), 4);
    EXPECT_EQ(writtenNames("NSTPARTS.DAT"),
              (std::vector<std::string>{"P1", "DONE", "P3a", "P3b", "P0"}));
    // The records are bytes 0-127 of the lines, unchanged.
    EXPECT_EQ(bytesOf(partsFile("NSTPARTS.DAT")[0]), bytesOf(CurrentParts()[2].record));
    EXPECT_FALSE(inst.fileExists(dataFile("PARTSBENCH.DAT")));
    // With the default setup the writer makes no bin files.
    EXPECT_TRUE(run.calls.empty());
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(PartsFilesTest, TheFillerFileTakesTheCurrentTable) {
    {
        FillerTableScope filler;
        addLines({Line{.name = "F1"}.build()});
        // The argument 1 selects PARTSBENCH.DAT. The filler table has to be current at the call,
        // as it is the one written.
        EXPECT_EQ(SavePartsFile(1), 1);
    }
    EXPECT_EQ(writtenNames("PARTSBENCH.DAT"), std::vector<std::string>{"F1"});
    EXPECT_FALSE(inst.fileExists(dataFile("NSTPARTS.DAT")));
}

TEST_F(PartsFilesTest, RotationIsClearedForSortedAndJrwParts) {
    // Unloader 2 clears the rotation only for a part with a bin: bin 5 gives 0, bin 0 keeps 1.
    // Unloader 1 keeps it even with bin 5, and unloader 3 clears it even without a bin.
    struct Case {
        std::uint8_t unloader;
        std::int16_t bin;
        std::uint8_t written;
    } cases[] = {{2, 5, 0}, {2, 0, 1}, {1, 5, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        NsSetupRecord setup{};
        setup.unloader = c.unloader;
        configure(setup);
        // Leaves one line per case, so record 0 of the file belongs to the case being checked.
        ClearPartsTable();
        addLines({Line{.bin = c.bin, .rotation = 1}.build()});
        ASSERT_EQ(SavePartsFile(0), 1);
        EXPECT_EQ(partsFile("NSTPARTS.DAT").at(0).rotation, c.written)
            << int(c.unloader) << " bin " << c.bin;
        EXPECT_EQ(CurrentParts()[0].record.rotation, 1); // the table keeps its value
    }
}

TEST_F(PartsFilesTest, BinSortingUnloaderWritesItsBinFiles) {
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        s.unloader = 2;
    });
    // Bin 98 is what makes the last recorded call carry 1; with bin 15 in its place, further down,
    // it carries 0.
    addLines({Line{.bin = 3}.build(), Line{.bin = 98}.build()});
    {
        FillerTableScope filler;
        addLines({Line{}.build()});
        SavePartsFile(1); // never for the filler file
    }
    EXPECT_TRUE(run.calls.empty());
    SavePartsFile(0);
    // The order matters: the bins are set up, the bin file is converted, and the multi-bin count
    // comes last.
    EXPECT_EQ(run.calls, (std::vector<std::string>{"InitialQvtBin", "ConvertQvtBinFile",
                                                   "WriteMultiBinCount 1"}));
    // Emptied so that the last call seen below comes from the second save.
    run.calls.clear();
    CurrentParts()[1].record.bin = 15;
    SavePartsFile(0);
    EXPECT_EQ(run.calls.back(), "WriteMultiBinCount 0");
}

TEST_F(PartsFilesTest, AFileThatCannotBeCreatedGivesMinusOne) {
    addLines({Line{}.build()});
    // A folder in the place of the file.
    inst.writeFile(dataFile("NSTPARTS.DAT\\x"), "");
    // The failure needs its own value, because 0 is a valid count when all parts are finished.
    EXPECT_EQ(SavePartsFile(0), -1);
    EXPECT_EQ(NsLibraryError().code, kNsErrOpenWriteParts);
}

TEST_F(PartsFilesTest, LoadKeepsTheInMemoryBytes) {
    addLines({Line{.name = "A", .priority = 2}.build(), Line{.name = "B", .priority = 1}.build()});
    // The source mode lies outside the 128 bytes that are saved, so after loading it can only come
    // from memory.
    CurrentParts()[0].source_mode = 2;
    ASSERT_EQ(SavePartsFile(0), 2);
    // The path of slot 0 is noted before loading, while that slot still belongs to A.
    const std::string pathA(nsfield::text(CurrentParts()[0].part_path));
    EXPECT_EQ(LoadPartsFile(0), 1);
    ASSERT_EQ(CurrentParts().count, 2);
    // The records come back in file order; bytes 128-383 are those the lines held.
    EXPECT_EQ(nsfield::text(CurrentParts()[0].record.part_name), "B");
    EXPECT_EQ(nsfield::text(CurrentParts()[1].record.part_name), "A");
    // The in-memory bytes stay with the slot and not with the record: slot 0 now has the record of
    // B beside the source mode and path that were set for A.
    EXPECT_EQ(CurrentParts()[0].source_mode, 2);
    EXPECT_EQ(nsfield::text(CurrentParts()[0].part_path), pathA);
}

TEST_F(PartsFilesTest, LoadCutsSevenHundredRecordsToSixHundred) {
    std::vector<NsPartsRecord> records;
    // Numbered names show which records survive: the first 600 are kept, so the last one is N599.
    for (int i = 0; i < 700; ++i) {
        PartsData line = Line{.name = "N" + std::to_string(i)}.build();
        records.push_back(line.record);
    }
    writePartsFile("NSTPARTS.DAT", records, 700);
    // A cut list still counts as loaded; the message is the only sign of the missing records.
    EXPECT_EQ(LoadPartsFile(0), 1);
    EXPECT_EQ(CurrentParts().count, 600);
    EXPECT_EQ(nsfield::text(CurrentParts()[599].record.part_name), "N599");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Parts Entry Full !"});
}

TEST_F(PartsFilesTest, LoadOfAMissingOrBrokenFileEmptiesTheTable) {
    // A line is put in first so that emptying the table can be seen.
    addLines({Line{}.build()});
    EXPECT_EQ(LoadPartsFile(0), 0);
    EXPECT_EQ(CurrentParts().count, 0);
    EXPECT_EQ(NsLibraryError().code, kNsErrOpenReadParts);
    // A count larger than the file holds is never read past.
    addLines({Line{}.build()});
    // The file claims five records and holds one. The load fails as a whole, and the one good
    // record is not kept either.
    writePartsFile("NSTPARTS.DAT", {Line{}.build().record}, 5);
    EXPECT_EQ(LoadPartsFile(0), 0);
    EXPECT_EQ(CurrentParts().count, 0);
}

// ---- storage-update adjustment ----

namespace {

// Replaces the item list. Entries past the new count keep their old values, and the list must not
// be longer than the array.
void setItems(const std::vector<StorageUpdateItem>& items) {
    StorageUpdateItems& all = StorageItems();
    all.count = static_cast<int>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        all.items[i] = items[i];
}

} // namespace

TEST_F(PartsFilesTest, AdjustAndRecoverMarkStoragePartsFinishedAndBack) {
    writePartsFile("NSTPARTS.DAT",
                   {Line{.quantity = 5, .nested = 1}.build().record,
                    Line{.quantity = 7, .nested = 2}.build().record},
                   2);
    writePartsFile("PARTSBENCH.DAT", {Line{.quantity = 3, .nested = 0}.build().record}, 1);
    const std::string before = inst.readFile(dataFile("NSTPARTS.DAT"));
    // Nothing to do without items.
    EXPECT_EQ(AdjustNSTPARTS_DAT(), 1);
    EXPECT_EQ(inst.readFile(dataFile("NSTPARTS.DAT")), before);

    setItems({{0, 7, 2, 1}, {1, 3, 0, 0}, {0, 9, 9, 0}});
    EXPECT_EQ(AdjustNSTPARTS_DAT(), 1);
    std::vector<NsPartsRecord> regular = partsFile("NSTPARTS.DAT");
    ASSERT_EQ(regular.size(), 2u);
    EXPECT_EQ(+regular[0].nested, 1); // the item did not match: unchanged, with a message
    // A matched line gets its nested count raised to its quantity, here from 2 to 7, which makes
    // it finished.
    EXPECT_EQ(+regular[1].nested, 7);
    EXPECT_EQ(+partsFile("PARTSBENCH.DAT").at(0).nested, 3);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Internal Error !!\nin AdjustNSTPARTS_DAT 1 3 "});

    sink.clear();
    // Recovery works from the same item list, which must still be set: the nested count kept in
    // each item is written back, 7 to 2 and 3 to 0.
    EXPECT_EQ(RecoverNSTPARTS_DAT(), 1);
    regular = partsFile("NSTPARTS.DAT");
    EXPECT_EQ(+regular[1].nested, 2);
    EXPECT_EQ(+partsFile("PARTSBENCH.DAT").at(0).nested, 0);
    // The whole file is compared, so recovery may change nothing but the nested counts.
    EXPECT_EQ(inst.readFile(dataFile("NSTPARTS.DAT")), before);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Internal Error !!\nin RecoverNSTPARTS_DAT 1 3 "});
}

TEST_F(PartsFilesTest, AdjustFailsWhenEitherFileFailsAndKeepsAnUnreadableFile) {
    writePartsFile("NSTPARTS.DAT", {Line{.quantity = 5}.build().record}, 1);
    setItems({{0, 5, 0, 0}});
    // The filler file is missing: the regular one is adjusted, the result is a failure.
    EXPECT_EQ(AdjustNSTPARTS_DAT(), 0);
    EXPECT_EQ(+partsFile("NSTPARTS.DAT").at(0).nested, 5);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Internal Error\nNsOpen_r_NSTPARTS \nmode = 1"});
    // The missing filler file must not be created by the attempt.
    EXPECT_FALSE(inst.fileExists(dataFile("PARTSBENCH.DAT")));

    // A regular file that cannot be read is not rewritten empty.
    sink.clear();
    EXPECT_EQ(NsLibraryError().code, kNsErrOpenReadParts); // left for the caller to report
    // Drops the error left by the first half, so the second half starts without one.
    NsLibraryError() = NsErrorRecord{};
    // A count of 3 over one record makes the file unreadable, while the filler file written next
    // is valid, so only mode 0 is reported.
    writePartsFile("NSTPARTS.DAT", {Line{.quantity = 5}.build().record}, 3);
    writePartsFile("PARTSBENCH.DAT", {}, 0);
    const std::string broken = inst.readFile(dataFile("NSTPARTS.DAT"));
    EXPECT_EQ(AdjustNSTPARTS_DAT(), 0);
    EXPECT_EQ(inst.readFile(dataFile("NSTPARTS.DAT")), broken);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Internal Error\nNsOpen_r_NSTPARTS \nmode = 0"});
}

TEST_F(PartsFilesTest, AdjustCutsAFileAboveThePartLimit) {
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    std::vector<NsPartsRecord> records(250, Line{}.build().record);
    writePartsFile("NSTPARTS.DAT", records, 250);
    writePartsFile("PARTSBENCH.DAT", {}, 0);
    // One item is needed, as without items the files are left alone and nothing would be cut.
    setItems({{0, 1, 0, 0}});
    EXPECT_EQ(AdjustNSTPARTS_DAT(), 1);
    // Nest type 1 allows 200 parts, so the last 50 of the 250 records are gone from the file
    // itself, although the result is 1.
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 200u);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Total number of parts exceeds the limit of ZRN nest (200). "});
}

// ---- DosNesting ----

namespace {

// Gives each test an empty but readable filler file and a machine name. DosNesting then saves the
// parts, adjusts them for the storage items and starts the chain through the recorder.
class DosNestingTest : public PartsFilesTest {
  protected:
    void SetUp() override {
        PartsFilesTest::SetUp();
        // With storage items set, a missing filler file would make the adjustment fail, so tests
        // that need a failure replace this one.
        writePartsFile("PARTSBENCH.DAT", {}, 0);
        nsfield::setText(NsCurMachineRecord().machine_name, "M1");
    }
    std::string nstPr() const { return dataFile("NST.PR"); }
    // No view exists at this address. It is only passed through and compared, so it must not be
    // dereferenced.
    CKWBView* view = reinterpret_cast<CKWBView*>(0x1234);
};

} // namespace

TEST_F(DosNestingTest, WritesTheRunFilesAndStartsTheChain) {
    addLines({Line{.name = "A", .quantity = 2}.build()});
    // The name and the blank flag are filled in so that clearing them can be seen. The test does
    // not ask for NST.PR to be written; that follows from the clearing.
    nsfield::setText(NsCurMachineHead().schedule_name, "SCHED1");
    NsCurMachineHead().blank_nesting = 1;
    // Marks the setup as changed, which the run must write to NSTSETUP.DAT and then take back.
    NestingWrites().setup = true;
    NsConfiguration().nest_filler = 1;
    EXPECT_EQ(DosNesting(view), 1);
    EXPECT_EQ(run.calls, std::vector<std::string>{"StartNestingChain"});
    EXPECT_EQ(run.views, std::vector<CKWBView*>{view});
    EXPECT_EQ(writtenNames("NSTPARTS.DAT"), std::vector<std::string>{"A"});
    // Outside schedule mode the schedule name and the blank flag are cleared and NST.PR written.
    const std::string pr = inst.readFile(nstPr());
    // Stops here on a short file, since the checks below read at fixed offsets up to 65.
    ASSERT_GE(pr.size(), 64u);
    // The schedule name takes bytes 23 to 31, the blank flag is byte 13, and the machine name
    // starts at byte 64.
    EXPECT_EQ(pr.substr(23, 9), std::string(9, '\0'));
    EXPECT_EQ(pr[13], 0);
    EXPECT_EQ(pr.substr(64, 2), "M1");
    // Byte 123 must show the 1 set in nest_filler.
    EXPECT_EQ(inst.readFile(dataFile("NSTSETUP.DAT"))[123], 1);
    // Both marks are down again after the run, so the same files are not written a second time
    // without a change.
    EXPECT_FALSE(NestingWrites().nstPr);
    EXPECT_FALSE(NestingWrites().setup);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(DosNestingTest, ScheduleModeKeepsTheScheduleName) {
    configure([](NsSetupRecord& s) { s.fms_schedule = 1; });
    addLines({Line{}.build()});
    nsfield::setText(NsCurMachineHead().schedule_name, "~TEMP");
    EXPECT_EQ(DosNesting(view), 1);
    EXPECT_FALSE(inst.fileExists(nstPr())); // nothing changed: not written
    EXPECT_EQ(nsfield::text(NsCurMachineHead().schedule_name), "~TEMP");
}

TEST_F(DosNestingTest, WritesTheRegularPartsWhileTheFillerTabIsShown) {
    addLines({Line{.name = "R"}.build()});
    // From here on addLines fills the filler table, so R stays in the regular one. The run must
    // write R and still leave the filler table current.
    SwapPartsTables(true);
    addLines({Line{.name = "F"}.build()});
    EXPECT_EQ(DosNesting(view), 1);
    EXPECT_EQ(writtenNames("NSTPARTS.DAT"), std::vector<std::string>{"R"});
    EXPECT_TRUE(FillerTableIsCurrent());
}

TEST_F(DosNestingTest, NothingToNest) {
    // All 3 of 3 are nested, so the save counts no part to nest and the run ends before the chain
    // is started.
    addLines({Line{.quantity = 3, .nested = 3}.build()});
    EXPECT_EQ(DosNesting(view), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"No nesting data"});
    EXPECT_TRUE(run.calls.empty());
}

TEST_F(DosNestingTest, APendingErrorIsReportedAndStops) {
    addLines({Line{}.build()});
    inst.writeFile(dataFile("NSTPARTS.DAT\\x"), "");
    EXPECT_EQ(DosNesting(view), 0);
    // One message is expected: the error code left by the save is reported, and nothing further is
    // tried.
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.kind, notice::Kind::LibraryError);
    EXPECT_EQ(sink.records()[0].message.number, kNsErrOpenWriteParts);
    // Reporting also clears the error record, so the next run does not stop at an old error.
    EXPECT_EQ(NsLibraryError().value, 0);
    EXPECT_TRUE(run.calls.empty());
}

TEST_F(DosNestingTest, AFailedAdjustmentStartsNoRun) {
    addLines({Line{.quantity = 2}.build()});
    // Replaces the empty filler file with four bytes that cannot be read as a parts file.
    inst.writeFile(dataFile("PARTSBENCH.DAT"), "\xff\xff\xff\xff");
    // The item fits the regular line of quantity 2, so the failure comes from the filler file
    // alone.
    setItems({{0, 2, 0, 0}});
    EXPECT_EQ(DosNesting(view), 0);
    EXPECT_TRUE(run.calls.empty());
    // Compared with the last message, because the failed read has already shown one of its own.
    EXPECT_EQ(sink.texts().back(), "Internal Error\nDosNesting");
}

TEST_F(DosNestingTest, TheStandInRunControlStartsNothing) {
    SetRunControl(nullptr);
    addLines({Line{}.build()});
    EXPECT_EQ(DosNesting(view), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"The nesting run control is not available."});
    // Puts the recorder back. The checks above do not end the test when they fail, so this line is
    // still reached.
    SetRunControl(&run);
}
