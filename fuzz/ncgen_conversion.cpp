// Fuzzes the NC generator's source reading, conversion loop and statement handlers: random
// sources on a fixed part machine/tool file. The selector picks the machine (bit 0: a plain
// metric turret, or a Kalder machine in inch with its slot tables), unloader mode 2 (bit 1:
// repeated M blocks kept, "M360" with NSTPTRN.QVT present), the controller (bits 2-3: the
// machine's own, "480T", "5170N", "F-VOXA"), clamps with their positioning (bit 4), the build
// (bit 5: the turret generator, whose machine has the plasma option) and its plasma post-only
// output (bit 6), and (bit 7) a Corvel combination machine whose laser condition tables are read
// at set-up, its controller FS in place of F-VOXA, with bit 6 its explicit conditions; the rest is
// the source file. Every error of a source ends the run through the
// generator's exit, which the harness catches. A long program is no fault: the NC text goes into a
// stream that refuses more than a bound, which ends the run as a failed write does.
#include "fuzz/fuzzsupport.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/partfile.h"
#include "ncgen/core/run.h"
#include "ncgen/core/source.h"
#include "ncgen/core/toolgeom.h"
#include "ncgen/turretgen/turretrun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kTextBound = 1 << 20;
// The combination machine and its laser condition tables (in the punch parameter folder).
constexpr const char* kLaserMachine = "CRV3015";

// The NC text of one input, refused beyond the bound.
struct BoundedText {
    std::string text;
    bool cut = false;
};

ssize_t boundedWrite(void* cookie, const char* data, std::size_t size) {
    auto* out = static_cast<BoundedText*>(cookie);
    if (out->text.size() + size > kTextBound) {
        out->cut = true;
        return 0;
    }
    out->text.append(data, size);
    return static_cast<ssize_t>(size);
}

_tools tool(int station, const char* shape, std::int32_t sizeX, std::int32_t sizeY) {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(station);
    std::memcpy(t.shape, shape, 2);
    t.size_x = sizeX;
    t.size_y = sizeY;
    return t;
}

std::string gmtBytes(bool kalder, unsigned controller, bool clamps, bool laser) {
    NsGmtHead head{};
    std::memcpy(head.unit_text, kalder ? "INCH" : "METR", 4);
    head.thickness = kalder ? 60 : 1600;
    head.clamp_x[0] = clamps ? (kalder ? 20000 : 400000) : 0;
    head.clamp_x[1] = clamps ? (kalder ? 50000 : 1400000) : 0;
    nsfield::setText(head.material, "SUS304");
    nsfield::setText(head.machine_name, kLaserMachine);
    _machine machine{};
    nsfield::setText(machine.model, laser ? kLaserMachine : kalder ? "KAL1000" : "TP3015");
    const char* const controllers[] = {kalder ? "480T" : "0", "480T", "5170N",
                                       laser ? "FS16" : "F-VOXA"};
    nsfield::setText(machine.controller, controllers[controller & 3]);
    machine.dead_zone_x = kalder ? 1000 : 50000;
    machine.dead_zone_y = kalder ? 1500 : 40000;
    std::memcpy(machine.version, "2.50", 4);
    machine.type_letter = 'Y';
    machine.station_count = 72;
    machine.max_pitch = kalder ? 300 : 8000;
    machine.max_angle_step = 10000;
    machine.auto_index1 = 205;
    machine.slot_side_angle = 1000;
    // A small controller memory: macros are erased, stored again and cut into storages.
    machine.macro_capacity = 400;
    machine.clamp_size1 = kalder ? 4000 : 100000;
    machine.clamp_size2 = kalder ? 400 : 10000;
    machine.x_high[0] = kalder ? 120000 : 3000000;
    machine.y_high[0] = kalder ? 6000 : 150000;
    _tools tools[] = {
        tool(1, "RO", 10000, 0),     tool(105, "SQ", 10000, 0),    tool(205, "RE", 30000, 5000),
        tool(206, "OB", 8000, 4000), tool(305, "SP", 20000, 4000), tool(306, "SP", 30000, 4000),
        tool(1007, "RO", 10000, 0),
    };
    tools[2].auto_index = 'A';
    std::memcpy(tools[4].sp_name, "?001", 4);
    std::memcpy(tools[5].sp_name, "?002", 4);
    std::memcpy(tools[5].slot_text, "SL1 ", 4);
    std::memcpy(tools[5].numeric, "530", 3);
    head.tool_count = static_cast<std::int16_t>(sizeof tools / sizeof tools[0]);
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    out.append(reinterpret_cast<const char*>(&machine), sizeof machine);
    for (const _tools& t : tools)
        out.append(reinterpret_cast<const char*>(&t), sizeof t);
    return out;
}

std::string slotTable() {
    SlotKalRecord record{};
    std::memcpy(record.slot_name, "SL1", 3);
    SlotKalMaterial material{};
    std::memcpy(material.material, "SUS304", 6);
    material.thickness[0] = 60;
    material.pitch[0] = 100;
    material.max_length[0] = 1000;
    std::memcpy(&record.materials[0], &material, sizeof material);
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string pitchTable() {
    PitchKal table{};
    for (int i = 0; i < 15; ++i) {
        table.pitch[i] = 50 * (i + 1);
        table.speed[i] = static_cast<std::int16_t>(10 + i);
    }
    return std::string(reinterpret_cast<const char*>(&table), sizeof table);
}

template <class T> std::string recordBytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string tb2Table() {
    NsTb2Head head{};
    head.cut_z = 500;
    head.rapid_z = 3000;
    head.compensation = -3;
    head.default_condition = 4;
    NsTb2Record record{};
    record.corner_angle = 120000;
    return recordBytes(head) + recordBytes(record);
}

// The .TL1 (material text) or .TL3 (cutting sizes of every shape row) of SUS304 at the two
// thicknesses of the machines.
std::string toolParameterTable(bool tl1) {
    NsTlHead head{};
    head.version = kNsTlVersion;
    head.material_count = 1;
    NsTlMaterial material{};
    nsfield::setText(material.material, "SUS304");
    material.record_count = 2;
    std::string out = recordBytes(head) + recordBytes(material);
    for (std::int32_t thickness : {60, 1600}) {
        if (tl1) {
            NsTl1Record record{};
            record.thickness = thickness;
            std::memcpy(record.reserved_4, "SUS304 2B", 9);
            out += recordBytes(record);
            continue;
        }
        NsTl3Record record{};
        record.thickness = thickness;
        NsTl3Group group{};
        const std::int32_t sizes[3] = {5000, 50000, 500000};
        for (int i = 0; i < 3; ++i) {
            group.values[i] = sizes[i];
            group.codes[i] = static_cast<std::int16_t>(i + 1);
        }
        for (int shape = 0; shape < 6; ++shape)
            std::memcpy(&record.groups[shape], &group, sizeof group);
        out += recordBytes(record);
    }
    return out;
}

void prepareOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzsupport::writeFile(std::string(fuzzsupport::kBin) + "Kalder_list.dat",
                           "*KALDER MACHINE LIST\r\nKAL*\r\n*END KALDER MACHINE LIST\r\n");
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "NSTPTRN.QVT", "");
    fuzzsupport::writeFile(std::string(fuzzsupport::kTemp) + "SpToolNameList.txt",
                           "2\r\n?001*SHR20X4\r\n?002*KALSLOT\r\n");
    fuzzsupport::writeFile(std::string(fuzzsupport::kPerm) + "SLOT.KAL", slotTable());
    fuzzsupport::writeFile(std::string(fuzzsupport::kPerm) + "PITCH.KAL", pitchTable());
    // The laser tables: heights, compensation and default condition; the material text; the
    // cutting sizes of every shape row, for both thicknesses of the machines.
    const std::string param = std::string("C:\\KTV9R\\PARAM\\") + kLaserMachine;
    fuzzsupport::writeFile(param + ".TB2", tb2Table());
    fuzzsupport::writeFile(param + ".TL1", toolParameterTable(true));
    fuzzsupport::writeFile(param + ".TL3", toolParameterTable(false));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    prepareOnce();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const bool kalder = (in.selector & 1) != 0;
    const bool laser = (in.selector & 128) != 0;
    const std::string folder = fuzzsupport::kInp;
    fuzzsupport::writeFile(folder + "FUZZ.GMT", gmtBytes(kalder, (in.selector >> 2) & 3,
                                                         (in.selector & 16) != 0, laser));
    fuzzsupport::writeFile(folder + "FUZZ.SRC", in.data, in.size);

    gen_reset((in.selector & 32) != 0 ? turretGenVariant() : comboGenVariant());
    GenJob& job = gen_job();
    job.jobFolder = folder;
    job.jobBase = "FUZZ";
    job.jobPath = folder + "FUZZ";
    job.ncPath = job.jobPath + ".GCD";
    job.mwkPath = job.jobPath + ".MWK";
    job.dataFolder = fuzzsupport::kData;
    job.unloaderMode2 = (in.selector & 2) != 0;
    job.plasmaPostOnly = (in.selector & 64) != 0;
    BoundedText written;
    cookie_io_functions_t io{};
    io.write = boundedWrite;
    FILE* nc = fopencookie(&written, "w", io);
    fuzzsupport::expect(nc != nullptr, "the bounded NC stream opens");
    std::setvbuf(nc, nullptr, _IONBF, 0);
    job.nc = nc;
    bool finished = false;
    try {
        read_part_file();
        if (job.corvel || job.fs) {
            job.conditionSwitch = (in.selector & 64) != 0 ? 1 : 0;
            job.eWordSwitch = job.conditionSwitch == 0 ? 1 : 0;
            laser_tables_setup();
        }
        job.src = textfile::open(folder + "FUZZ.SRC", "rb");
        fuzzsupport::expect(job.src != nullptr, "the source just written opens");
        src_header();
        conversion();
        finished = true;
    } catch (const GenExit& exit) {
        fuzzsupport::expect(exit.code == 3, "a failed run ends with exit code 3");
    }
    if (job.src)
        std::fclose(job.src);
    job.src = nullptr;
    job.nc = nullptr;
    std::fclose(nc);
    fuzzsupport::expect(!finished || !written.cut, "a run cut at the bound does not finish");
    const std::string& text = written.text;
    fuzzsupport::expect(written.cut || text.empty() || text.back() == '\n',
                        "the NC text holds whole lines");
    fuzzsupport::expect(text.find('\0') == std::string::npos, "no NUL byte in the NC text");
    return 0;
}
