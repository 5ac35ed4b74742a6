// Fuzzes the laser generator's source reading, material comment, start block and conversion loop:
// random .LRC sources on a fixed laser machine. The selector picks the unit (bit 0: inch with the
// decimals character '4', else metric with '3'), unloader mode 2 (bit 1), the controller (bits
// 2-3: "FS16", "480T", "5170N", "FS16"), clamps with the clamp detour (bit 4), the omit-unchanged
// and sheet-end switches (bit 5), edge detection on (bit 6; the stand-in cannot, so the run goes
// on without the block) and ATF mode (bit 7); the rest is the source file. Every error of a source
// ends the run through the generator's exit, which the harness catches; so do the statements the
// build does not make yet. The NC text goes into a stream that refuses more than a bound.
#include "fuzz/fuzzsupport.h"
#include "ncgen/beamgen/beamframe.h"
#include "ncgen/beamgen/beamjob.h"
#include "ncgen/beamgen/beamrun.h"
#include "ncgen/beamgen/beamwords.h"
#include "ncgen/core/source.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBeamTextBound = 1 << 20;
constexpr const char* kBeamMachine = "FS3015";

struct BeamBoundedText {
    std::string text;
    bool cut = false;
};

ssize_t beamBoundedWrite(void* cookie, const char* data, std::size_t size) {
    auto* out = static_cast<BeamBoundedText*>(cookie);
    if (out->text.size() + size > kBeamTextBound) {
        out->cut = true;
        return 0;
    }
    out->text.append(data, size);
    return static_cast<ssize_t>(size);
}

std::string beamLmtBytes(bool inch, unsigned controller, bool clamps) {
    NsGmtHead head{};
    std::memcpy(head.unit_text, inch ? "ENGL" : "METR", 4);
    head.thickness = inch ? 60 : 1600;
    head.sheet_x = inch ? 96000 : 2500000;
    head.sheet_y = inch ? 48000 : 1000000;
    head.clamp_x[1] = clamps ? (inch ? 20000 : 400000) : 0;
    head.clamp_x[2] = clamps ? (inch ? 50000 : 1400000) : 0;
    nsfield::setText(head.material, "SUS304");
    nsfield::setText(head.machine_name, kBeamMachine);
    _machine machine{};
    nsfield::setText(machine.model, kBeamMachine);
    const char* const controllers[] = {"FS16", "480T", "5170N", "FS16"};
    nsfield::setText(machine.controller, controllers[controller & 3]);
    machine.model_digit = inch ? '4' : '3';
    machine.size_x = inch ? 120000 : 3050000;
    machine.size_y = inch ? 60000 : 1550000;
    machine.origin_x = inch ? 1205000 : 0;
    machine.origin_y = inch ? 605000 : 0;
    machine.dead_zone_x = inch ? 1000 : 50000;
    machine.dead_zone_y = inch ? 1500 : 40000;
    std::memcpy(machine.version, "2.50", 4);
    machine.station_count = 72;
    return std::string(reinterpret_cast<const char*>(&head), sizeof head) +
           std::string(reinterpret_cast<const char*>(&machine), sizeof machine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const bool inch = (in.selector & 1) != 0;
    const std::string folder = fuzzsupport::kInp;
    fuzzsupport::writeFile(folder + "FUZZ.LMT",
                           beamLmtBytes(inch, (in.selector >> 2) & 3, (in.selector & 16) != 0));
    fuzzsupport::writeFile(folder + "FUZZ.LRC", in.data, in.size);

    gen_reset(beamGenVariant());
    beam_reset();
    GenJob& job = gen_job();
    BeamState& beam = beam_state();
    job.laserRapidMove = beam_rapid_move;
    job.jobFolder = folder;
    job.jobBase = "FUZZ";
    job.jobPath = folder + "FUZZ";
    job.ncPath = job.jobPath + ".LCD";
    job.mwkPath = job.jobPath + ".MWK";
    job.dataFolder = fuzzsupport::kData;
    job.unloaderMode2 = (in.selector & 2) != 0;
    job.atf = (in.selector & 128) != 0;
    job.fnconf.edge_detect = (in.selector & 64) != 0 ? 1 : 0;
    beam.omitUnchanged = beam.sheetEnd = (in.selector & 32) != 0;
    BeamBoundedText written;
    cookie_io_functions_t io{};
    io.write = beamBoundedWrite;
    FILE* nc = fopencookie(&written, "w", io);
    fuzzsupport::expect(nc != nullptr, "the bounded NC stream opens");
    std::setvbuf(nc, nullptr, _IONBF, 0);
    job.nc = nc;
    bool finished = false;
    try {
        beam_read_job();
        job.src = textfile::open(folder + "FUZZ.LRC", "rb");
        fuzzsupport::expect(job.src != nullptr, "the source just written opens");
        src_header();
        beam_material_comment();
        beam_conversion();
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
