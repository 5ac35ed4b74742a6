// The fixture of the parts-entry tests: an installation with a configuration record, a recording
// message sink, clean library and entry state, line builders and recording fakes of the run
// control, the entry grid and the part-file converter.
#pragma once

#include "workbench/entry/entryedit.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsfiles.h"

#include "datalib/nsmachine.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace entrytest {

// Copies the object representation, padding included, so T must be trivially copyable.
template <class T> std::string bytesOf(const T& value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// A line with the fields a test names; everything else zero.
struct Line {
    std::string path = "C:\\PARTS\\P1";
    std::string name = "P1";
    std::string material = "SPC";
    // In thousandths: 1000 is shown as "1.000".
    std::int32_t thickness = 1000;
    std::string machine = "M1";
    std::int32_t quantity = 1;
    std::int32_t nested = 0;
    std::int16_t bin = 0;
    // 0 is shown as "N", 1 as "Y" and 2 as "180".
    std::uint8_t rotation = 1;
    std::int8_t priority = 0;
    char commonCut = 'N';
    char sequence = 'P';

    PartsData build() const {
        PartsData d;
        // Zeroes the padding as well as the fields, so two lines built alike are equal byte for
        // byte, which snapshot depends on.
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        // A text that setText refuses is reported here and not as a puzzling difference later in
        // the test.
        EXPECT_TRUE(nsfield::setText(d.part_path, path));
        EXPECT_TRUE(nsfield::setText(d.record.part_name, name));
        EXPECT_TRUE(nsfield::setText(d.record.material, material));
        d.record.thickness = thickness;
        EXPECT_TRUE(nsfield::setText(d.record.machine, machine));
        d.record.quantity = quantity;
        d.record.nested = nested;
        d.record.bin = bin;
        d.record.rotation = rotation;
        d.record.priority = priority;
        d.record.common_cut = commonCut;
        d.record.sequence = sequence;
        return d;
    }
};

// Appends lines to the current table.
inline void addLines(const std::vector<PartsData>& lines) {
    // Whichever table is current at the time of the call receives the lines, regular or filler.
    // The caller keeps the total within the table's capacity.
    PartsTable& table = CurrentParts();
    for (const PartsData& line : lines)
        std::memcpy(static_cast<void*>(&table[table.count++]), &line, sizeof line);
}

// The bytes of lines 0..count-1 of a table and its count: equal snapshots mean equal tables.
inline std::string snapshot(const PartsTable& table) {
    // The count in front tells tables apart even before their lines are compared; lines beyond the
    // count are left out.
    std::string out = std::to_string(table.count) + ":";
    out.append(reinterpret_cast<const char*>(table.data()),
               sizeof(PartsData) * static_cast<std::size_t>(table.count));
    return out;
}

// Logs calls by name in the order they arrive and does no work of its own, so a test can compare
// the whole sequence.
class RecordingRunControl : public RunControl {
  public:
    // Installs itself (again after ResetWorkbenchEntryState); the previous run control comes
    // back when it goes.
    RecordingRunControl() { install(); }
    // Fakes that overlap must be destroyed in the reverse order of their installation, or an older
    // one would be put back after its end.
    ~RecordingRunControl() override { SetRunControl(previous_); }
    void install() {
        // A second install while already registered gets this object back as the previous one.
        // Remembering it would make the destructor register the object being destroyed.
        RunControl* previous = SetRunControl(this);
        if (previous != this)
            previous_ = previous;
    }

    int StartNestingChain(CKWBView* view) override {
        calls.push_back("StartNestingChain");
        views.push_back(view);
        return startResult;
    }
    int InitialQvtBin() override {
        calls.push_back("InitialQvtBin");
        return 1;
    }
    int ConvertQvtBinFile() override {
        calls.push_back("ConvertQvtBinFile");
        return 1;
    }
    void WriteMultiBinCount(int n) override {
        // The argument is part of the entry, so a count of 3 is logged as "WriteMultiBinCount 3".
        calls.push_back("WriteMultiBinCount " + std::to_string(n));
    }

    std::vector<std::string> calls;
    std::vector<CKWBView*> views;
    int startResult = 1;

  private:
    RunControl* previous_ = nullptr;
};

// Draws nothing: the row and the highlighted lines are whatever the test put there, and resets and
// fills are only logged.
class RecordingGrid : public EntryGrid {
  public:
    RecordingGrid() { install(); }
    ~RecordingGrid() override { SetEntryGrid(previous_); }
    void install() {
        EntryGrid* previous = SetEntryGrid(this);
        if (previous != this)
            previous_ = previous;
    }

    int CurrentRow() override { return row; }
    std::vector<int> HighlightedLines() override { return highlighted; }
    void ResetEntryGrid() override { calls.push_back("reset"); }
    void FillEntryGrid(int r) override { calls.push_back("fill " + std::to_string(r)); }

    int row = 1;
    std::vector<int> highlighted;
    std::vector<std::string> calls;

  private:
    EntryGrid* previous_ = nullptr;
};

// No file is read or written. The paths asked for are logged, and the results come from the public
// fields.
class FakeConverter : public PartConverter {
  public:
    FakeConverter() { install(); }
    ~FakeConverter() override { SetPartConverter(previous_); }
    void install() {
        PartConverter* previous = SetPartConverter(this);
        if (previous != this)
            previous_ = previous;
    }

    int ConvertNcToWorkFolder(const std::string& ncPath, std::string& machineFilePath) override {
        converted.push_back(ncPath);
        // The output path is set even when convertResult reports a failure, so a caller has to go
        // by the result.
        machineFilePath = ncPath + ".GMT";
        return convertResult;
    }
    bool LoadGmtHead(const std::string& path, PartInfo& out) override {
        heads.push_back(path);
        // Filled in before the result is known to the caller, also when headResult is false.
        out = info;
        return headResult;
    }

    int convertResult = 1;
    bool headResult = true;
    PartInfo info{"PART NAME", "AL", 2000, "m2048"};
    std::vector<std::string> converted;
    std::vector<std::string> heads;

  private:
    PartConverter* previous_ = nullptr;
};

class EntryTest : public ::testing::Test {
  protected:
    // The library is reset before the entry state, and TearDown goes the other way round. Each
    // test then starts from the configuration of an all-zero record.
    void SetUp() override {
        NsResetLibraryState();
        ResetWorkbenchEntryState();
        configure();
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        NsResetLibraryState();
    }

    // The name is appended directly, so the folder must come with its closing separator.
    std::string dataFile(const std::string& name) const { return inst.folder("FMS_DATA") + name; }

    // Writes NSTSETUP.DAT and reads the configuration.
    void configure(const NsSetupRecord& setup = NsSetupRecord{}) {
        // The record goes through the file, so the tests use the same reading path as the program.
        inst.writeFile(dataFile("NSTSETUP.DAT"), bytesOf(setup));
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_EQ(NsReadConfiguration(), 1);
    }
    void configure(void (*change)(NsSetupRecord&)) {
        // Every call starts from zero, so the changes of an earlier call do not add up.
        NsSetupRecord setup{};
        change(setup);
        configure(setup);
    }

    // The records of a parts file (count checked against the file's length).
    std::vector<NsPartsRecord> partsFile(const std::string& name) const {
        const std::string bytes = inst.readFile(dataFile(name));
        std::vector<NsPartsRecord> records;
        // Too short to hold the count: treated as a file without records.
        if (bytes.size() < 4)
            return records;
        std::int32_t count = 0;
        std::memcpy(&count, bytes.data(), 4);
        EXPECT_EQ(bytes.size(), 4 + sizeof(NsPartsRecord) * static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            // Copied out because a record at offset 4 of a byte string need not be aligned for its
            // type.
            NsPartsRecord r;
            std::memcpy(&r, bytes.data() + 4 + sizeof r * static_cast<std::size_t>(i), sizeof r);
            records.push_back(r);
        }
        return records;
    }
    // Writes a parts file of the given records (and count).
    void writePartsFile(const std::string& name, const std::vector<NsPartsRecord>& records,
                        std::int32_t count) {
        // The count is a parameter of its own, so a test can write one that disagrees with the
        // records that follow.
        std::string bytes = bytesOf(count);
        for (const NsPartsRecord& r : records)
            bytes += bytesOf(r);
        inst.writeFile(dataFile(name), bytes);
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace entrytest
