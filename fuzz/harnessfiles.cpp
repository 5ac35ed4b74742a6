// The fixed files that some harnesses write beside their input.
#include "fuzz/harnessfiles.h"

#include "datalib/nsdata.h"
#include "datalib/nstoolasin.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fuzzsupport {
namespace {

// Builds the fixed inputs in memory as byte strings and leaves the writing to disk to the caller.
// Each binary record starts zeroed, has a few fields set and is copied out as its raw object
// bytes, so a file's layout is the struct's layout in memory. The shear-line job is a list of path
// and content pairs, and a second function gives the position in that list of the one entry a
// selector replaces, so the two must agree on the order.
template <class T> std::string recordBytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The 32-bit count goes before the records: two records give 4 + 2 * sizeof(T) bytes, an empty
// vector four zero bytes.
template <class T> std::string countedRecords(const std::vector<T>& records) {
    const auto count = static_cast<std::int32_t>(records.size());
    std::string out = recordBytes(count);
    for (const T& r : records)
        out += recordBytes(r);
    return out;
}

} // namespace

std::string sourceListRecord(const std::string& base, char kind, int rotationIndex) {
    NsSrcListRecord record{};
    // Copies at most one byte less than the field holds; the zeroed record then supplies the
    // terminator, and a longer path is cut.
    std::memcpy(record.source_path, base.data(),
                std::min(base.size(), sizeof record.source_path - 1));
    record.kind = kind;
    record.rotation_index = static_cast<std::int8_t>(rotationIndex);
    return recordBytes(record);
}

const char* const kHitListProgram = "G92X1000.Y500.\n"
                                    "G90X50.Y50.T1\n"
                                    "G36I20.P3J20.K2T3\n"
                                    "X100.Y100.T2\n"
                                    "X150.Y100.T20C45.\n"
                                    "X200.Y80.T20(LAST)\n"
                                    "G50\n";

const char* const kHitListNonAiToAi = "*C:\\KTV9R\\INP\\PART.GCD\n1 45000\n2 -90000\n*OTHER\n3 1\n";

std::string hitListToolAsin() {
    NsToolAsinHead head{};
    const std::string key = "C:PART";
    std::memcpy(head.part_path, key.data(), key.size());
    // Must equal the number of records appended after the head below.
    head.count = 1;
    NsToolAsinRecord record{};
    record.tool_no = 1;
    record.new_tool = 8;
    record.alt_tool[0] = 3;
    record.angle_key = kNsToolAsinAnyAngle;
    return recordBytes(head) + recordBytes(record);
}

int zrnInputFile(unsigned selector) {
    // The selector's file numbers: the three record files, the layout, the thickness table, the
    // program, NSTSETUP.DAT and FNCONF.DAT.
    static constexpr int kFileAt[8] = {3, 4, 5, 6, 7, 8, 0, 2};
    // The values are positions in the list zrnJobFiles returns, so a change of order there needs
    // one here. Selector 14 gives 14 % 8 = 6 and so position 0, NSTSETUP.DAT; position 1, NST.PR,
    // is never picked.
    return kFileAt[selector % 8];
}

// The job's files: a 2000 x 1000 sheet (inch: 80 x 40) on table index 2 with blade index 1, two
// part types, a single part, an array of two by two and a part in the corner; the unloading layout
// has a location for each order number.
std::vector<std::pair<std::string, std::string>> zrnJobFiles(unsigned selector) {
    const bool inch = (selector & 8) != 0;
    const bool lshear = (selector & 16) != 0;
    const int file = static_cast<int>(selector % 8);
    const double u = inch ? 0.04 : 1.0; // millimetres to the job's unit, roughly
    // Lengths are stored as whole thousandths and the cast drops any fraction: 2000 mm becomes
    // 2000000 in metric and 80000 in inch.
    const auto milli = [u](double mm) { return static_cast<std::int32_t>(mm * u * 1000); };

    NsSetupRecord setup = startSetup();
    setup.nest_type = 1;
    // Set apart from milli, whose rounded factor would make 2500 mm 100000 instead of 98400.
    setup.table_x = inch ? 98400 : 2500000;
    setup.table_y = inch ? 55100 : 1400000;
    setup.blade_x = inch ? 39370 : 1000000;
    setup.blade_y = inch ? 39370 : 1000000;
    setup.slitting_length = milli(100);
    setup.zrn_dead_zone_y = milli(100);
    // The input file decides before bit 6 does: selector 75 (64 + 8 + 3) has the bit set, yet file
    // 3, the unloading layout, gives 2 and not 3.
    setup.zrn_unloader = file == 3 ? 2 : (selector & 64) != 0 ? 3 : 0;
    setup.unloader = lshear && file == 3 ? 3 : 0;
    // Switched on just when the input is the thickness table, file 4.
    setup.zrn_thickness_detector = file == 4 ? 1 : 0;

    NsNstPrHead head{};
    head.thickness = milli(1.6);
    _machine machine = machineRecord("ZRS", lshear ? "ZRS2500L" : "ZRS2500", inch ? 'E' : 'M', "0");
    std::memcpy(machine.unit, inch ? "ENGL" : "METR", 4);
    // Taken from the setup record so that NST.PR and NSTSETUP.DAT describe the same table.
    machine.size_x = setup.table_x;
    machine.size_y = setup.table_y;

    NsPtrnRecord pattern{};
    std::strncpy(pattern.pattern_name, "ZRN01", sizeof pattern.pattern_name - 1);
    pattern.thickness = head.thickness;
    pattern.sheet_x = milli(2000);
    pattern.sheet_y = milli(1000);
    // Equals the number of location records built below.
    pattern.location_count = 3;
    pattern.present = 1;

    std::vector<NsTmpRecord> types(2);
    for (std::size_t k = 0; k < types.size(); ++k) {
        NsTmpRecord& t = types[k];
        t = NsTmpRecord{};
        // Numbered from 1, giving PART01 and PART02, the names the layout text uses.
        std::snprintf(t.program_name, sizeof t.program_name, "PART%02d", static_cast<int>(k + 1));
        t.size_x = milli(k == 0 ? 500 : 300);
        t.size_y = milli(k == 0 ? 300 : 200);
        t.order_number = static_cast<std::int16_t>(k + 1);
        t.option_bits = static_cast<std::uint8_t>(k == 0 ? 0x18 : 0x04);
    }

    std::vector<NsLocRecord> locations(3);
    for (NsLocRecord& l : locations)
        l = NsLocRecord{};
    locations[0].pattern = 1;
    locations[0].part = 1;
    // In metric, 1500 + 500 and 700 + 300 reach exactly the sheet's 2000 x 1000.
    locations[0].x = milli(1500);
    locations[0].y = milli(700);
    locations[1].pattern = 1;
    locations[1].part = 2;
    locations[1].common_line = 1;
    locations[1].count_x = 2;
    locations[1].count_y = 2;
    // The pitch equals the second part's size, 300 x 200, leaving no gap between neighbours in the
    // array.
    locations[1].pitch_x = milli(300);
    locations[1].pitch_y = milli(200);
    locations[2].pattern = 1;
    locations[2].part = 1;

    return {
        {std::string(kData) + "NSTSETUP.DAT", recordBytes(setup)},
        {std::string(kData) + "NST.PR", recordBytes(head) + parBytes(machine, {})},
        {std::string(kData) + "FNCONF.DAT", recordBytes(NsFnConfRecord{})},
        {std::string(kData) + "NSTPTRN.DAT", countedRecords(std::vector<NsPtrnRecord>{pattern})},
        {std::string(kData) + "NSTTMP.DAT", countedRecords(types)},
        {std::string(kData) + "NSTLOC.DAT", countedRecords(locations)},
        {std::string(kData) + "RVANE_LAYOUT.DAT",
         "2\r\n1,PART01,C:\\P1,0,1,100.0,200.0,0,500.0,300.0,0\r\n"
         "2,PART02,C:\\P2,0,4,700.0,200.0,0,300.0,200.0,0\r\n"},
        {std::string(kBin) + "NSARMAIN.TXT",
         "  0 METRIC\r\n  1  0.0 -  1.0\r\n  2  1.0 -  2.0\r\n  9 OFF\r\n  0 INCH\r\n"
         "  1  0.00 -  0.05\r\n  2  0.05 -  0.10\r\n"},
        {"C:\\KTV9R\\FMS\\OUT\\ZRN01.GCD", "G92X2000.Y1000.\nG27X500.\nG27X500.\nG50\n"},
    };
}

} // namespace fuzzsupport
