// The laser build's program frame.
#include "ncgen/beamgen/beamframe.h"

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "outside/edgeprobe/edgeprobe.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void beamLengthWord(const char* letter, double value) {
    put_word_c(letter, 0, 0, value, 0, kWordLength);
}

// The .TL1 text of the job's material and thickness; empty when there is none.
std::string beamTl1Text() {
    // Each failure returns an empty string, including a missing tables folder, which is also
    // reported. beam_material_comment then falls back to the material name and thickness, so the
    // run goes on.
    const GenJob& job = gen_job();
    std::string folder;
    if (!laser_tables_folder(folder)) {
        disp_error(job.variant->laserTables.noFolder);
        return {};
    }
    const std::string machine = laser_machine_name();
    // The machine name becomes a file name in the tables folder, so a name with a path separator
    // or a colon is not used.
    if (machine.empty() || machine.find_first_of("\\/:") != std::string::npos)
        return {};
    const std::string path = folder + machine + ".TL1";
    NsTl1Record record{};
    // The lookup uses at most the first six characters of the material and the head's raw
    // thickness, not job.thickness, which beamJobValues sets to 0.03 when the head holds 0.
    if (!winpath::exists(path) ||
        !NsReadTl1Record(path, job.material.substr(0, 6), job.head.thickness, record))
        return {};
    return laser_tl1_text(record);
}

// The origin is already in the job unit and passes unscaled. The sheet, clamp and edge values are
// stored in thousandths, so a sheet_x of 48000 goes to the library as 48.0.
EdgeProbeRequest beamEdgeRequest() {
    const GenJob& job = gen_job();
    const BeamState& b = beam_state();
    const NsFnConfRecord& f = job.fnconf;
    EdgeProbeRequest r{};
    r.mode = static_cast<std::int8_t>(f.edge_mode);
    r.origin_x = b.originX;
    r.origin_y = b.originY;
    r.sheet_x = job.head.sheet_x * 0.001;
    r.sheet_y = job.head.sheet_y * 0.001;
    for (int i = 0; i < 4; ++i)
        r.clamp_x[i] = job.head.clamp_x[i] * 0.001;
    r.clamp_width = job.machine.clamp_size1 * 0.001;
    r.edge_value4 = f.edge_value4 * 0.001;
    r.edge_value5 = f.edge_value5 * 0.001;
    r.edge_value6 = f.edge_value6 * 0.001;
    r.edge_value1 = f.edge_value1 * 0.001;
    r.edge_value2 = f.edge_value2 * 0.001;
    r.edge_value3 = f.edge_value3 * 0.001;
    r.edge_value7 = f.edge_value7 * 0.001;
    // Four decimals need both an inch job and the digits character '4'; a metric job gets three
    // whatever the machine record says.
    r.decimals = (!job.metric && b.digits == '4') ? 4 : 3;
    return r;
}

// The block of the edge-detection library. Its text is taken only when it ends inside the
// buffer: one without its zero byte counts as a failure.
void beamEdgeBlock() {
    const GenJob& job = gen_job();
    const EdgeProbeRequest request = beamEdgeRequest();
    char text[kEdgeProbeTextSize] = {};
    if (NsEdgeProbeGcode(request, text) == 0 && std::memchr(text, '\0', sizeof text)) {
        put_text(text);
        put_block_c();
        return;
    }
    // A batch run records error 101 against its pattern instead of showing the message. In both
    // cases no edge block is written and beam_start_block carries on.
    if (beam_state().batch)
        NsWriteBatPtrnErr(job.batchPattern, 101);
    else
        disp_error("Couldn't generate Edge Detection code.\nPlease check your Edge Detection "
                   "Parameters.");
}

} // namespace

void beam_material_comment() {
    GenJob& job = gen_job();
    put_text("M102");
    const std::string name = beamTl1Text();
    char text[160];
    // Without .TL1 text, material "MS" with thickness 1.2 gives "(MS1.2)" in a metric job, and
    // with 0.06 gives "(MS0.060)" in an inch job.
    if (!name.empty())
        std::snprintf(text, sizeof text, "(%s)", name.c_str());
    else
        std::snprintf(text, sizeof text, job.metric ? "(%s%-3.1f)" : "(%s%-5.3f)",
                      job.material.c_str(), static_cast<double>(job.thickness));
    put_text(text);
    put_block_c();
    // 292 marks the start block as still due. beam_conversion tests it before a main line other
    // than pattern 316, beam_m_code after its own word, and beam_start_block replaces it with 92.
    job.lastKind = 292;
    if (!job.atf && beam_state().m707 == 1)
        put_code_block("M707");
}

void beam_start_block() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    // The start block belongs to the program, not to the line it comes before: a skipped first
    // line must not take the coordinate system and the laser head with it.
    const bool skip = job.skip;
    job.skip = false;
    put_text("G90G92");
    beamLengthWord("X", b.originX);
    beamLengthWord("Y", b.originY);
    job.lastKind = 92;
    put_block_c();
    if (!job.atf) {
        if (job.fnconf.edge_detect != 0)
            beamEdgeBlock();
        // The offset is the part of the origin's Y that the sheet does not reach: originY 50.0
        // with sheet_y 48000 gives "G93X0" with Y 2.0. A sheet reaching the origin gets no block.
        if (b.sheetEnd && job.head.sheet_y < sRealToMilli(b.originY)) {
            put_text("G93X0");
            beamLengthWord("Y", b.originY - job.head.sheet_y * 0.001);
            put_block_c();
        }
    }
    put_code_block("M100");
    // beamHeadOff relies on this flag to write one "M101" per "M100", and beam_macro_ctl reads it
    // to decide whether a macro may be stored.
    b.m100 = true;
    job.skip = skip;
}

void beam_m_code() {
    GenJob& job = gen_job();
    std::int32_t code = 0;
    bool found = false;
    src_get_item(31, code, found);
    if (found) {
        // "M33" is never skipped.
        if (code == 33) {
            job.line[1] = 0;
            job.skip = false;
        }
        put_word_c("M", code, 0, 0.0, 1, kWordRaw);
        put_block_c();
    }
    if (job.lastKind == 292)
        beam_start_block();
}

namespace {

void beamHeadOff() {
    BeamState& b = beam_state();
    if (!b.m100)
        return;
    put_code_block("M101");
    b.m100 = false;
}

} // namespace

void beam_end() {
    GenJob& job = gen_job();
    // beam_unload has already written its own end and "%", so an end pattern after it must add
    // nothing.
    if (!beam_state().programOpen)
        return;
    beamHeadOff();
    if (!job.atf && beam_state().m707 == 2)
        put_code_block("M707");
    std::int32_t form = 0;
    bool found = false;
    src_get_item(326, form, found);
    // Only item 326 with value 2 selects "M30"; a missing item or another value ends with "G50".
    put_text(found && form == 2 ? "M30" : "G50");
    job.lastKind = 50;
    put_block_c();
    put_code_block("%");
}

void beam_unload() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    beamHeadOff();
    if (b.unloadMove) {
        // In thousandths; the origin here is the machine record's, not the finer one.
        const std::int64_t travel = b.holdDownTravel;
        const std::int64_t limitX = job.fnconf.sheet_return_x;
        const std::int64_t limitY = job.fnconf.sheet_return_y;
        // X goes the machine size beyond the hold-down travel, capped at the return limit: travel
        // 10000, size 50000 and limit 55000 give 55000, written as 55.0. When the limit is below
        // the travel, X stays at the travel, so the move never goes back. The 64-bit sum cannot
        // overflow.
        const std::int64_t x =
            limitX >= travel ? std::min<std::int64_t>(travel + job.machine.size_x, limitX) : travel;
        const std::int64_t y = std::min<std::int64_t>(
            static_cast<std::int64_t>(job.machine.size_y) - (job.metric ? 1250 : 49), limitY);
        put_text("G00");
        beamLengthWord("X", static_cast<double>(x) * 0.001);
        beamLengthWord("Y", static_cast<double>(y) * 0.001);
        put_block_c();
        put_code_block("M00");
        put_text("G50");
        job.lastKind = 50;
    } else {
        // Item 26 is in thousandths, so 48000 is written as X 48.0. Without the item, "G10" stands
        // alone.
        std::int32_t x = 0;
        bool found = false;
        src_get_item(26, x, found);
        put_text("G10");
        if (found)
            beamLengthWord("X", x * 0.001);
        job.lastKind = 10;
    }
    put_block_c();
    put_code_block("%");
    b.programOpen = false;
}
