// BeamGen's set-up comments.
#include "ncgen/beamgen/beamsetup.h"

#include "ncgen/core/headers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/ncwords.h"

#include <cstdio>
#include <string>

namespace {

// Adds the line end itself, so callers pass their text without one.
void beamSetupLine(const std::string& text) {
    print_text((text + "\n").c_str());
}

// The format must hold exactly one conversion for a double; a result over 63 characters is cut.
std::string beamSetupFormat(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The comment block: pattern name, sheet, the clamps in use, machine.
void beamSetupBlock() {
    const GenJob& job = gen_job();
    const NsGmtHead& head = job.head;
    beamSetupLine("(ORVANE SETUP SHEET)");
    std::string name = header_pattern_name();
    // "(NAME: " and ")" leave 70 characters of a 78-character line.
    if (name.size() > 70)
        name = name.substr(0, 69) + "~";
    beamSetupLine("(NAME: " + name + ")");
    char sheet[160];
    // The head's lengths are scaled by 0.001 for print: 2500000 goes out as 2500.000.
    std::snprintf(sheet, sizeof sheet, "(SHEET: %.3f, %.3f, %.3f, %s)", head.sheet_x * 0.001,
                  head.sheet_y * 0.001, head.thickness * 0.001, job.material.c_str());
    beamSetupLine(sheet);
    // Zero means no clamp position; a zero first clamp drops the whole line, whatever the other
    // three hold.
    if (head.clamp_x[0] != 0) {
        std::string clamps = beamSetupFormat("(CLAMP: %.3f", head.clamp_x[0] * 0.001);
        // Zero entries are skipped and the rest close up: 100000, 0, 500000, 0 gives "(CLAMP:
        // 100.000, 500.000)".
        for (int i = 1; i < 4; ++i)
            if (head.clamp_x[i] != 0)
                clamps += beamSetupFormat(", %.3f", head.clamp_x[i] * 0.001);
        beamSetupLine(clamps + ")");
    }
    beamSetupLine("(MACHINE: " + laser_machine_name() + ")");
    beamSetupLine("(END)");
}

void beamSetupHeaderLines() {
    const GenJob& job = gen_job();
    const NsGmtHead& head = job.head;
    const bool three = head.unit == 'E';
    std::string line;
    hdr_ma_str(job.material, line);
    beamSetupLine(line);
    hdr_wk_str(three, head.thickness, head.sheet_x, head.sheet_y, line);
    beamSetupLine(line);
    if (head.clamp_x[0] != 0) {
        // Unlike the comment block, this passes all four positions on, unscaled and with their
        // zeros.
        hdr_cl_str(three, head.clamp_x[0], head.clamp_x[1], head.clamp_x[2], head.clamp_x[3], line);
        beamSetupLine(line);
    }
}

} // namespace

void beam_setup_comments() {
    const GenJob& job = gen_job();
    if (job.atf)
        return;
    // Flag 4 wins over flag 1: with 5 only the header lines go out, with 2 nothing does.
    if (job.outFlags & 4)
        beamSetupHeaderLines();
    else if (job.outFlags & 1)
        beamSetupBlock();
}
