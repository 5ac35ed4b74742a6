// Timed operations of ArrangeLink (release build, run by hand): the export of a nest of 100
// patterns of 2000 locations each, the order edit of a pattern of 500 location blocks by 20
// zones of 25 blocks, and on a shape nest of 100 patterns of 2000 locations the layout read back
// and the marker files.
#include "extlibs/arrangelink/lecore.h"

#include "datalib/nsformat.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using fixtures::thousandths;

// The order benchmark divides kBlocks by kZones as whole numbers, 500 / 20 = 25 blocks a zone.
// Keep it divisible: a remainder would leave the last blocks of the layout in no zone file.
constexpr int kPatterns = 100;
constexpr int kLocations = 2000;
constexpr int kParts = 20;
constexpr int kBlocks = 500;
constexpr int kZones = 20;

// The static is built on first use and shared by the benchmarks of the process, so files written
// for one are still there for the next. Each benchmark therefore writes its own nest before it
// measures.
testsupport::Installation& installation() {
    static testsupport::Installation inst;
    return inst;
}

// The name is appended directly, so the folder text has to end with its separator.
std::string temp(const std::string& name) {
    return installation().folder("FMS_TEMP") + name;
}

// A rectangular punch nest: 20 parts, 100 patterns of 2000 single locations on one sheet.
void writeNest() {
    testsupport::Installation& inst = installation();
    // Nest type 0 is the one the exporter writes as RECT. writeShapeNest relies on replacing this
    // setup afterwards.
    NsSetupRecord setup = fixtures::setupRecord();
    setup.nest_type = 0;
    fixtures::writeSetup(inst, setup);
    fixtures::writeFnConf(inst, fixtures::fnConfRecord());
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPCC");
    head.thickness = thousandths(1.6);
    fixtures::MachineDesc machine;
    machine.model = "XJ1000";
    fixtures::writeNstPr(inst, head, machine);
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", "");
    inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat", "");
    fixtures::writeStockSheets(inst, {fixtures::SheetDesc{}});
    std::vector<fixtures::TmpDesc> parts(kParts);
    std::vector<fixtures::FileNameEntry> names;
    for (int i = 0; i < kParts; ++i) {
        parts[i].programName = NsFormat("C:~SYS\\~N%03d", i + 1);
        names.push_back({fixtures::shortWorkName(i), NsFormat("C:\\JOBS\\PART%d", i + 1)});
    }
    fixtures::writeTmp(inst, fixtures::tmpRecords(parts));
    fixtures::writeText(inst, inst.folder("FMS_DATA") + "FileNameList.txt",
                        fixtures::fileNameList(names));
    std::vector<fixtures::PatternDesc> patterns(kPatterns);
    std::vector<fixtures::RealOutputEntry> outputs;
    std::vector<NsLocRecord> locations;
    // Patterns count from 1 in the records and from 0 in the vector, hence p - 1.
    for (int p = 1; p <= kPatterns; ++p) {
        outputs.push_back({patterns[p - 1].name, "C:\\OUT", NsFormat("JOB%03d", p)});
        for (int k = 0; k < kLocations; ++k) {
            NsLocRecord r{};
            r.pattern = static_cast<std::int16_t>(p);
            // Part numbers run from 1 to 40 although there are 20 parts: the records after the
            // first kParts are the turned ones, as writePart of the exporter reads them. k = 19
            // gives part 20, k = 20 the turned part 1, and k = 40 starts over.
            r.part = static_cast<std::int16_t>(1 + k % (2 * kParts));
            // The locations fill a grid of 50 columns and 40 rows, row by row: k = 1999 is column
            // 49, row 39, so x = 2940000 and y = 1365000.
            r.x = (k % 50) * 60000;
            r.y = (k / 50) * 35000;
            r.count_x = r.count_y = 1;
            locations.push_back(r);
        }
    }
    fixtures::writePatterns(inst, patterns);
    fixtures::writeText(inst, temp("RealOutput.dat"), fixtures::realOutputList(outputs));
    inst.writeFile(inst.folder("FMS_DATA") + "NSTLOC.DAT", fixtures::countedFile(locations));
}

void BM_Export(benchmark::State& state) {
    // The library may call a benchmark function more than once while it settles the iteration
    // count, so the nest is written anew on each call, outside the timed loop.
    writeNest();
    int failures = 0;
    for (auto _ : state)
        failures += LeExportAll() ? 0 : 1;
    if (failures)
        state.SkipWithError("the export failed");
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

// LeLayout.dat of one pattern of 500 single blocks, and 20 zone files of 25 blocks each, every
// zone listing its blocks in reverse.
std::string orderLayout() {
    // The location count in the header comes from kBlocks, as the loop below does, so the two
    // agree.
    std::string text = NsFormat("*HEADER\r\nNumber of data >1\r\n\r\n*PATTERN\r\nSheet id >1\r\n"
                                "Pattern name >JOB001\r\nQuantity >1\r\nGroup id >1\r\n"
                                "Number of location >%04d\r\n",
                                kBlocks);
    // Part ids repeat after 20 blocks, so the position tells blocks of one part apart: block b
    // lies at x = 10 + 5b, from 10 for block 0 to 2505 for block 499. writeZones repeats this
    // arithmetic.
    for (int b = 0; b < kBlocks; ++b)
        text += NsFormat("\r\n*LOCATION\r\nParts id >%d\r\nLocation >%.4f,%.4f\r\n"
                         "Layout type >Single\r\nNum parts >1,1\r\nPitch >0.0000,0.0000\r\n"
                         "Rotation angle >0.00\r\nWindow nest >0\r\nShape offset >0.0000,0.0000\r\n"
                         "Shape size >0.0000,0.0000\r\nCommon block >0\r\n",
                         1 + b % kParts, 10.0 + b * 5.0, 20.0);
    return text;
}

std::vector<std::string> writeZones() {
    testsupport::Installation& inst = installation();
    // Four NUL bytes need the constructor with a length: a string made from a plain literal would
    // end at its first NUL.
    inst.writeFile(temp("LeLayoutCommonBlockList1.dat"), std::string(4, '\0'));
    std::vector<std::string> paths;
    const int perZone = kBlocks / kZones;
    for (int z = 1; z <= kZones; ++z) {
        std::vector<cPloc> records;
        // Zone z takes a run of 25 blocks from its last to its first: zone 1 has blocks 24 down to
        // 0, zone 20 has 499 down to 475. The reversed order gives each edit something to move.
        for (int b = z * perZone - 1; b >= (z - 1) * perZone; --b) {
            cPloc r{};
            // Part and position must follow the same formulas as orderLayout, or the records would
            // name blocks the layout does not hold. Block 24 is part 5 at 130, 20 in both.
            r.part = static_cast<std::int16_t>(1 + b % kParts);
            r.x = thousandths(10.0 + b * 5.0);
            r.y = thousandths(20.0);
            r.zone = static_cast<std::int16_t>(z);
            records.push_back(r);
        }
        // The paths are added in zone order, so zone z is found at index z - 1.
        paths.push_back(temp(NsFormat("LOCZN%02d0_P1Z%d.DAT", z, z)));
        inst.writeFile(paths.back(), fixtures::countedFile(records));
    }
    return paths;
}

// The first zones' edits one after the other: 1 (all 500 blocks still unordered) or all 20.
void BM_OrderEdit(benchmark::State& state) {
    writeNest();
    const std::string layout = orderLayout();
    const std::vector<std::string> zones = writeZones();
    const int count = static_cast<int>(state.range(0));
    int failures = 0;
    for (auto _ : state) {
        // An edit rewrites LeLayout.dat, so each iteration needs the unordered layout back. The
        // timer is stopped meanwhile, to keep this write out of the result.
        state.PauseTiming();
        installation().writeFile(temp("LeLayout.dat"), layout);
        state.ResumeTiming();
        // The count carries over from zone to zone: with 25 blocks a zone it goes from 0 to 25
        // after the first call and to 500 after the twentieth. It must start at 0 again with each
        // fresh layout.
        int ordered = 0;
        for (int z = 1; z <= count; ++z)
            failures += LeEditLayoutOrder(zones[z - 1].c_str(), 1, &ordered, z) ? 0 : 1;
    }
    if (failures)
        state.SkipWithError("an order edit failed");
}
BENCHMARK(BM_OrderEdit)->Arg(1)->Arg(kZones)->Unit(benchmark::kMillisecond);

// A shape nest: 20 parts of 20 x 10 cells with eight shapes each, 100 patterns in use of 2000
// single placements each (turned by 45 degrees in turn), with their output names and schedule
// files.
void writeShapeNest() {
    testsupport::Installation& inst = installation();
    // The rectangular nest comes first, for the files both nests use; the setup and the patterns
    // are then overwritten. Called later, it would put nest type 0 back.
    writeNest();
    NsSetupRecord setup = fixtures::setupRecord();
    setup.nest_type = 2;
    fixtures::writeSetup(inst, setup);
    std::vector<fixtures::FnPartDesc> parts;
    std::vector<r_cPart> extents;
    for (int i = 0; i < kParts; ++i) {
        fixtures::FnPartDesc part =
            fixtures::rectanglePart(NsFormat("C:~SYS\\~N%03d", i + 1), 20, 10);
        // The seven added shapes are copies of the first, so the indices 0 to 7 used below all
        // exist. The part must come with at least one shape.
        part.shapes.resize(8, part.shapes[0]);
        parts.push_back(part);
        // One extent record per part, in the same order: the exporter reads both lists with the
        // same index and refuses a part that lies beyond either.
        extents.push_back(fixtures::realPart(part));
    }
    fixtures::writeFnParts(inst, parts);
    fixtures::writeFnPartsR(inst, extents);
    std::vector<fixtures::FileNameEntry> names;
    for (int i = 0; i < kParts; ++i)
        names.push_back({fixtures::shortWorkName(i), NsFormat("C:\\JOBS\\PART%d", i + 1)});
    fixtures::writeText(inst, inst.folder("FMS_DATA") + "FileNameList_Ext.txt",
                        fixtures::fileNameListExt(names));
    std::vector<fixtures::PatternDesc> patterns(kPatterns);
    std::vector<NsFnLocRecord> locations;
    fixtures::SchDesc sch;
    sch.partRecords = kParts;
    const std::string schedule = fixtures::schBytes(sch);
    for (int p = 1; p <= kPatterns; ++p) {
        patterns[p - 1].accepted = true;
        // A cell of 20 x 10 turned by 45 degrees spans about 21.2 each way, so the pitch of 25
        // keeps neighbours apart.
        for (int k = 0; k < kLocations; ++k)
            locations.push_back(fixtures::fnLocRecord(p, 1 + k % kParts, k % 8, (k % 50) * 25.0,
                                                      (k / 50) * 25.0, 20.0, 10.0));
        // Folder and name must match the output entries that writeNest put into RealOutput.dat.
        inst.writeFile(NsFormat("C:\\OUT\\JOB%03d.SCH", p), schedule);
    }
    fixtures::writePatterns(inst, patterns);
    fixtures::writeFnLoc(inst, locations);
}

// LeLayout.dat of the shape nest read back into the nest files (the layout written once).
void BM_ReadLayout(benchmark::State& state) {
    writeShapeNest();
    // The import needs a LeLayout.dat to read. If the export fails, the function returns before
    // the loop and no import is timed.
    if (!LeExportAll()) {
        state.SkipWithError("the export failed");
        return;
    }
    int failures = 0;
    // The nest files are not restored between iterations: from the second one on, the import runs
    // on files it has already written.
    for (auto _ : state)
        failures += LeImportAll() ? 0 : 1;
    if (failures)
        state.SkipWithError("the import failed");
}
BENCHMARK(BM_ReadLayout)->Unit(benchmark::kMillisecond);

// The marker files of the shape nest's 100 patterns.
void BM_MarkerFiles(benchmark::State& state) {
    // The markers are made straight from the written nest; no export or import runs before them.
    writeShapeNest();
    int failures = 0;
    for (auto _ : state)
        failures += LeSaveMarkerAll() ? 0 : 1;
    if (failures)
        state.SkipWithError("the marker files failed");
}
BENCHMARK(BM_MarkerFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
