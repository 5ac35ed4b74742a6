// Fuzzes the NC generator's source reading and conversion loop: random sources on a fixed part
// machine/tool file. The selector picks the machine (a plain metric turret of family 6, or a
// Kalder machine of family 200 in inch) and unloader mode 2 (repeated M blocks kept, "M360" with
// NSTPTRN.QVT present); the rest is the source file. Every
// error of a source ends the run through the generator's exit, which the harness catches.
#include "fuzz/fuzzsupport.h"
#include "ncgen/core/partfile.h"
#include "ncgen/core/run.h"
#include "ncgen/core/source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string gmtBytes(bool kalder) {
    NsGmtHead head{};
    std::memcpy(head.unit_text, kalder ? "INCH" : "METR", 4);
    head.thickness = kalder ? 60 : 1600;
    head.clamp_x[0] = kalder ? 20000 : 400000;
    head.tool_count = 3;
    nsfield::setText(head.material, "SUS304");
    _machine machine{};
    nsfield::setText(machine.model, kalder ? "KAL1000" : "TP3015");
    nsfield::setText(machine.controller, kalder ? "480T" : "0");
    std::memcpy(machine.version, "2.50", 4);
    machine.station_count = 72;
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    out.append(reinterpret_cast<const char*>(&machine), sizeof machine);
    for (int station : {1, 105, 1007}) {
        _tools tool{};
        tool.tool_no = static_cast<std::int16_t>(station);
        std::memcpy(tool.shape, "RO", 2);
        tool.size_x = 10000;
        out.append(reinterpret_cast<const char*>(&tool), sizeof tool);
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    prepareOnce();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const bool kalder = (in.selector & 1) != 0;
    const std::string folder = fuzzsupport::kInp;
    fuzzsupport::writeFile(folder + "FUZZ.GMT", gmtBytes(kalder));
    fuzzsupport::writeFile(folder + "FUZZ.SRC", in.data, in.size);

    gen_reset(comboGenVariant());
    GenJob& job = gen_job();
    job.jobFolder = folder;
    job.jobBase = "FUZZ";
    job.jobPath = folder + "FUZZ";
    job.dataFolder = fuzzsupport::kData;
    job.unloaderMode2 = (in.selector & 2) != 0;
    char* text = nullptr;
    std::size_t size = 0;
    FILE* nc = open_memstream(&text, &size);
    job.nc = nc;
    try {
        read_part_file();
        job.src = textfile::open(folder + "FUZZ.SRC", "rb");
        fuzzsupport::expect(job.src != nullptr, "the source just written opens");
        src_header();
        conversion();
    } catch (const GenExit& exit) {
        fuzzsupport::expect(exit.code == 3, "a failed run ends with exit code 3");
    }
    if (job.src)
        std::fclose(job.src);
    job.src = nullptr;
    job.nc = nullptr;
    std::fclose(nc);
    const std::string written(text, size);
    std::free(text);
    fuzzsupport::expect(written.empty() || written.back() == '\n', "the NC text holds whole lines");
    fuzzsupport::expect(written.find('\0') == std::string::npos, "no NUL byte in the NC text");
    return 0;
}
