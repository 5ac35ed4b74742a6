// The bin files of the bin-sorting (QVT) unloader across a whole run: the unloading layout applied
// to the sample job in the workbench, then nestrun on that installation, which redistributes the
// parts' quantities over their bins and leaves the compact copy the layout post-processor reads;
// ZonePost's reader takes it, and its part numbers name the parts the workbench meant.
#include "datalib/nsdata.h"
#include "datalib/nsfnparts.h"
#include "postpro/zonepost/division.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"
#include "systemtests/tests/sampleruns.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadinglayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// One bin of a part as the two bin files hold it: bin, pieces for it, pieces put into it.
struct BinSlotQvtRun {
    int bin, quantity, put;
    bool operator==(const BinSlotQvtRun&) const = default;
};

// A part's record as read at the offsets the files give, not through the workbench's structs.
struct BinRecordQvtRun {
    int order = 0;
    std::string name; // qvtbin2.dat: up to the zero; qvtbin.dat: the 9 bytes as they stand
    int binCount = 0;
    std::vector<BinSlotQvtRun> slots; // the slots in use
    std::string slotBytes;            // all 20 slots, 120 bytes
    bool restZero = true;             // the slots past the count hold zeros
};

int int16QvtRun(const std::string& bytes, std::size_t at) {
    std::int16_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// The records of a bin file: `size` bytes each, the name at 2 (`nameBytes` long), the bin count
// at `countAt`, the slots after it. False when the file's size disagrees with its count.
bool readBinFileQvtRun(const std::string& bytes, std::size_t size, std::size_t nameBytes,
                       std::size_t countAt, std::vector<BinRecordQvtRun>& out) {
    out.clear();
    if (bytes.size() < 2)
        return false;
    const int count = int16QvtRun(bytes, 0);
    if (count < 0 || bytes.size() != 2 + size * static_cast<std::size_t>(count))
        return false;
    for (int k = 0; k < count; ++k) {
        const std::size_t at = 2 + size * static_cast<std::size_t>(k);
        BinRecordQvtRun r;
        r.order = int16QvtRun(bytes, at);
        r.name = bytes.substr(at + 2, nameBytes);
        if (nameBytes > 9)
            r.name = r.name.substr(0, r.name.find('\0'));
        r.binCount = int16QvtRun(bytes, at + countAt);
        r.slotBytes = bytes.substr(at + countAt + 2, 120);
        for (int s = 0; s < 20; ++s) {
            const std::size_t slot = at + countAt + 2 + 6 * static_cast<std::size_t>(s);
            const BinSlotQvtRun b{int16QvtRun(bytes, slot), int16QvtRun(bytes, slot + 2),
                                  int16QvtRun(bytes, slot + 4)};
            if (s < r.binCount)
                r.slots.push_back(b);
            else if (!(b == BinSlotQvtRun{0, 0, 0}))
                r.restZero = false;
        }
        out.push_back(r);
    }
    return true;
}

std::vector<BinRecordQvtRun> qvtBin2Records(const testsupport::Installation& inst) {
    std::vector<BinRecordQvtRun> records;
    EXPECT_TRUE(readBinFileQvtRun(inst.readFile(inst.folder("FMS_DATA") + "qvtbin2.dat"), 380, 256,
                                  258, records));
    return records;
}

// The layout as the unloading layout editor leaves it for the sample job: PLATE-A on two spots
// (bins 2 and 5), PANEL-B on one (bin 6), BRACKET-L as Co entries 1 and 2 (bins 7 and 9), the
// other parts nowhere. The spot quantities are the editor's; a run gives the parts their own.
std::string sampleJobLayoutQvtRun() {
    auto spot = [](int number, const char* name, int work, int quantity, int bin) {
        fixtures::RvaneLayoutLine l;
        l.number = number;
        l.name = name;
        l.path = "C:\\KTV9R\\INP\\~SYS\\~N00" + std::to_string(work) + ".GCD";
        l.quantity = quantity;
        l.x = 100.0 * number;
        l.y = 50;
        l.bin = bin;
        l.sizeX = 120;
        l.sizeY = 80;
        return l;
    };
    return fixtures::rvaneLayoutText(
        {spot(1, "PLATE-A", 1, 30, 2), spot(1, "PLATE-A", 1, 10, 5), spot(2, "PANEL-B", 2, 12, 6),
         spot(3, "BRACKET-L:1", 3, 30, 7), spot(3, "BRACKET-L:2", 3, 30, 9)});
}

// The part file names of the run's shape file (FNPARTS.DAT) by part number: the staged work
// copies, "C:~SYS\~N001".
std::map<int, std::string> shapePartsQvtRun() {
    std::map<int, std::string> names;
    std::vector<cPart> parts(kNsMaxFnParts);
    int count = 0;
    EXPECT_EQ(NsLoad_FNPARTS(count, parts.data(), 0), 1);
    for (int i = 0; i < count; ++i)
        names[parts[static_cast<std::size_t>(i)].head.number] =
            std::string(parts[static_cast<std::size_t>(i)].head.name);
    NsFreeParts(count, parts.data());
    return names;
}

TEST(QvtBinRun, LayoutBinsGoThroughARunToThePostProcessor) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    const std::string data = inst.folder("FMS_DATA");

    // In the workbench: the QVT unloader with Shape nesting, the job's parts, the parts list for
    // the editor, the editor's layout applied.
    {
        sample::InstallationScope scope(inst.root());
        ASSERT_TRUE(scope.ok()) << scope.error();
        ASSERT_EQ(NsReadConfiguration(), 1);
        ASSERT_EQ(NsConfiguration().nest_type, 2);
        NsConfiguration().unloader = 2;
        ASSERT_EQ(NsWrite_NSTSETUP(), 1);
        // The Nesting command makes the machine's own copy the working record again.
        inst.writeFile("C:\\KTV9R\\PERM\\M1.Ncnf", inst.readFile(data + "NSTSETUP.DAT"));
        testsupport::RecordingSink sink;
        ResetWorkbenchEntryState();
        ASSERT_EQ(ReadMrpFile(inst.folder("FMS_INP") + "\\JOB1.mrp"), 0);
        ASSERT_EQ(RegularParts().count, 6);
        std::vector<std::string> staged;
        for (int k = 1; k <= 6; ++k)
            staged.push_back("C:\\KTV9R\\INP\\~SYS\\~N00" + std::to_string(k) + ".GCD");
        ASSERT_EQ(WriteRvanePartsFile(staged), 1);
        inst.writeFile(data + "RVANE_LAYOUT.DAT", sampleJobLayoutQvtRun());
        ASSERT_EQ(ApplyQvtBinLayout(), 1);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{});
        const std::vector<int> bins = {99, 6, 98, 0, 0, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(RegularParts()[i].record.bin, bins[static_cast<std::size_t>(i)]) << i;
        ResetWorkbenchEntryState();
        NsResetLibraryState();
    }
    // Only parts on several spots have a record; the slots take the editor's quantities.
    std::vector<BinRecordQvtRun> applied = qvtBin2Records(inst);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].slots, (std::vector<BinSlotQvtRun>{{2, 30, 0}, {5, 10, 0}}));
    EXPECT_EQ(applied[1].slots, (std::vector<BinSlotQvtRun>{{7, 30, 0}, {9, 30, 0}}));

    // The run: the parts-entry file carries no bins for this unloader, so the Nesting command
    // asks whether to go on without them; the run keeps every record's bins and spreads the
    // part's quantity still to nest over them.
    inst.answer("No QVT bin has been assigned to at least one of your parts. \nQVT will not "
                "unload such parts. ",
                "OK");
    inst.answer("Return to Choose Pattern?", "No");
    const testsupport::RunResult run =
        sampleruns::runInstallationProgram(inst, "nestrun", {"JOB1.mrp"}, 240);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("QVT will not unload such parts. \nanswer: OK (scripted)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("fnLoadQvtBin"), std::string::npos) << run.err;

    // The records keep the parts' file names as the parts-entry file holds their paths.
    const std::vector<BinRecordQvtRun> working = qvtBin2Records(inst);
    ASSERT_EQ(working.size(), 2u);
    struct Expected {
        int order;
        const char* name;
        std::string shortName; // the first 9 bytes of the name
        std::vector<BinSlotQvtRun> slots;
    };
    const Expected expected[] = {
        {1, "plate-a", std::string("plate-a\0\0", 9), {{2, 20, 0}, {5, 20, 0}}}, // 40 pieces
        {3, "bracket-l", "bracket-l", {{7, 15, 0}, {9, 15, 0}}},                 // 30 pieces
    };
    std::vector<BinRecordQvtRun> compact;
    ASSERT_TRUE(readBinFileQvtRun(inst.readFile(data + "qvtbin.dat"), 134, 9, 12, compact));
    ASSERT_EQ(compact.size(), 2u);
    const std::string compactBytes = inst.readFile(data + "qvtbin.dat");
    for (std::size_t k = 0; k < 2; ++k) {
        const Expected& e = expected[k];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(working[k].order, e.order);
        EXPECT_EQ(working[k].name, e.name);
        EXPECT_EQ(working[k].slots, e.slots);
        EXPECT_TRUE(working[k].restZero);
        // The compact copy: the first 9 name bytes (no zero after a name of 9), a zero, the slots.
        EXPECT_EQ(compact[k].order, e.order);
        EXPECT_EQ(compact[k].name, e.shortName);
        EXPECT_EQ(compactBytes[2 + 134 * k + 11], '\0');
        EXPECT_EQ(compact[k].binCount, working[k].binCount);
        EXPECT_EQ(compact[k].slotBytes, working[k].slotBytes);
    }
    // The run's parts come from the parts-entry file, whose bins this unloader ignores: no part
    // of the run is marked as spread over several bins, whatever the bin records hold.
    EXPECT_EQ(inst.readFile(data + "multibin.dat"), "0");

    // ZonePost's reader takes the compact copy; each record's order number is the shape file's
    // number of the part's staged work copy, the one the workbench wrote the record for.
    {
        sample::InstallationScope scope(inst.root());
        ASSERT_TRUE(scope.ok()) << scope.error();
        ASSERT_EQ(NsReadConfiguration(), 1);
        testsupport::RecordingSink sink;
        ASSERT_EQ(fnLoadQvtBin(), 1);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{});
        ASSERT_EQ(zonepost::dv.qvt.size(), 2u);
        const std::map<int, std::string> shapes = shapePartsQvtRun();
        const std::string fileNames = inst.readFile(data + "FileNameList.txt");
        for (std::size_t k = 0; k < 2; ++k) {
            const zonepost::QvtBinRecord& r = zonepost::dv.qvt[k];
            SCOPED_TRACE(expected[k].name);
            EXPECT_EQ(r.part, expected[k].order);
            for (std::size_t s = 0; s < expected[k].slots.size(); ++s) {
                EXPECT_EQ(r.entries[s].bin, expected[k].slots[s].bin);
                EXPECT_EQ(r.entries[s].mark, expected[k].slots[s].quantity);
            }
            // The entry list ends at the first slot without pieces.
            EXPECT_EQ(r.entries[expected[k].slots.size()].mark, 0);
            ASSERT_EQ(shapes.count(r.part), 1u);
            // FileNameList.txt leads the work copy back to the part: "~N001<tab>C:\...\plate-a".
            const std::string& shape = shapes.at(r.part);
            const std::string work = shape.substr(shape.rfind('\\') + 1);
            EXPECT_NE(fileNames.find(work + "\tC:\\ktv9r\\inp\\" + expected[k].name + "\r\n"),
                      std::string::npos)
                << shape << "\n"
                << fileNames;
        }
        zonepost::dv.qvt.clear();
        NsResetLibraryState();
    }
}

} // namespace
