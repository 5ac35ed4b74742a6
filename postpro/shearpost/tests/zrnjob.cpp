/*
 * Builds the input of one shear-line run from a Job description, starts the real program on it and
 * reads its output back. A test takes metricJob or inchJob, adds patterns and changes what it
 * needs, then calls write, run and the readers in that order on one ZrnRunner. The runner's
 * installation holds the folders that all these steps share. Lengths in a Job's patterns and types
 * are in machine units, while the records take thousandths, so write passes them through milli.
 */
#include "postpro/shearpost/tests/zrnjob.h"

#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zrntest {

// Rounds instead of truncating, because a decimal length times 1000 can land just under the whole
// number and would lose a thousandth.
std::int32_t milli(double v) {
    return static_cast<std::int32_t>(std::lround(v * 1000.0));
}

namespace {

// Starts from the common setup record and sets the fields listed here explicitly, mostly to zero,
// so that a test turns on just the option it is about.
NsSetupRecord shearSetup() {
    NsSetupRecord s = fixtures::setupRecord();
    s.nest_type = 1;
    s.zrn_dead_zone_y = 100000;
    s.zrn_clamp_right = 0;
    s.remnant_scrap = 0;
    s.zrn_unloader = 0;
    s.scrap_max_y = 0;
    s.min_unload_x = 0;
    s.zrn_thickness_detector = 0;
    s.default_bin = 0;
    s.unloader = 0;
    return s;
}

} // namespace

// The job has one default part type and no patterns; the test has to add those.
Job metricJob() {
    Job job;
    job.setup = shearSetup();
    job.setup.table_x = 2500000;
    job.setup.table_y = 1400000;
    job.setup.blade_x = 1000000;
    job.setup.blade_y = 1000000;
    job.setup.slitting_length = 100000;
    job.head.thickness = 1600;
    job.fnconf = fixtures::fnConfRecord();
    job.types = {PartTypeDesc{}};
    return job;
}

// Replaces the lengths that depend on the unit: 1000 mm is 39.37 inches, so 39370, and 1.6 mm is
// 0.063 inches, so 63. The default part type keeps its numbers, 500 x 300, which now count as
// inches.
Job inchJob() {
    Job job = metricJob();
    job.inch = true;
    job.setup.table_x = 98400;
    job.setup.table_y = 55100;
    job.setup.blade_x = 39370;
    job.setup.blade_y = 39370;
    job.setup.zrn_dead_zone_y = 3937;
    job.setup.slitting_length = 4000;
    job.head.thickness = 63;
    return job;
}

ZrnRunner::ZrnRunner() {
    inst.linkProgram(testsupport::builtProgram("NstZrn"));
    inst.writeFile(inst.folder("FMS_BIN") + "NSTERROR.MSG", "894  Press the ESC key to stop.\r\n");
}

// Optional files are written when the job has them but not removed when it lacks them, so a second
// job on the same runner keeps those of the first.
void ZrnRunner::write(const Job& job) {
    fixtures::writeSetup(inst, job.setup);
    fixtures::MachineDesc machine;
    machine.model = job.model;
    machine.unit = job.inch ? 'E' : 'M';
    machine.sizeX = job.machineTableX;
    machine.sizeY = job.machineTableY;
    // The unit text as the data manager writes it: "ENGL" or "METR".
    std::string nstPr = fixtures::nstPrBytes(job.head, machine);
    // Overwrites four bytes in place, without a terminator, at 16 bytes after the head; the text
    // keeps its length.
    std::memcpy(nstPr.data() + sizeof(NsNstPrHead) + 16, job.inch ? "ENGL" : "METR", 4);
    inst.writeFile(inst.folder("FMS_DATA") + "NST.PR", nstPr);
    if (job.fnconf)
        fixtures::writeFnConf(inst, *job.fnconf);

    // The locations of all patterns go into one list, where each record names its pattern by a
    // number from 1.
    std::vector<NsPtrnRecord> patterns;
    std::vector<NsLocRecord> locations;
    for (std::size_t k = 0; k < job.patterns.size(); ++k) {
        const Pattern& p = job.patterns[k];
        NsPtrnRecord r{};
        // One byte less than the field is copied into a zeroed record, so a long name is cut but
        // still ends in a zero.
        std::strncpy(r.pattern_name, p.name.c_str(), sizeof r.pattern_name - 1);
        r.thickness = job.head.thickness;
        r.sheet_x = milli(p.length);
        r.sheet_y = milli(p.width);
        r.location_count = static_cast<std::int16_t>(p.locations.size());
        r.present = p.output ? 1 : 0;
        patterns.push_back(r);
        for (const Location& l : p.locations) {
            NsLocRecord loc{};
            loc.pattern = static_cast<std::int16_t>(k + 1);
            loc.part = static_cast<std::int16_t>(l.type);
            loc.x = milli(l.x);
            loc.y = milli(l.y);
            // For a single part, the array fields stay at the zeros of the fresh record.
            if (l.columns != 0) {
                loc.common_line = 1;
                loc.count_x = static_cast<std::int16_t>(l.columns);
                loc.count_y = static_cast<std::int16_t>(l.rows);
                loc.pitch_x = milli(l.pitchX);
                loc.pitch_y = milli(l.pitchY);
            }
            locations.push_back(loc);
        }
    }
    fixtures::writePtrn(inst, patterns);
    std::vector<NsTmpRecord> types;
    for (std::size_t k = 0; k < job.types.size(); ++k) {
        const PartTypeDesc& t = job.types[k];
        NsTmpRecord r{};
        // The names follow the position in the list: PART01, PART02 and so on.
        std::snprintf(r.program_name, sizeof r.program_name, "PART%02d", static_cast<int>(k + 1));
        r.size_x = milli(t.x);
        r.size_y = milli(t.y);
        r.unloader = static_cast<std::int16_t>(t.mcode);
        r.order_number = static_cast<std::int16_t>(t.order);
        r.option_bits = static_cast<std::uint8_t>(t.flags);
        types.push_back(r);
    }
    fixtures::writeTmp(inst, types);
    inst.writeFile(inst.folder("FMS_DATA") + "NSTLOC.DAT", fixtures::countedFile(locations));
    for (const auto& [name, value] : job.options)
        inst.setMachine("Option", name, value);
    if (!job.nsarmain.empty())
        inst.writeFile(inst.folder("FMS_BIN") + "NSARMAIN.TXT", job.nsarmain);
    // The file is empty, since notch mode depends on its existence.
    if (job.notch)
        inst.writeFile(inst.folder("FMS_DATA") + "NSTNOTCH.DAT", "");
    if (!job.layout.empty())
        inst.writeFile(inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT", job.layout);
}

testsupport::RunResult ZrnRunner::run(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.args = args;
    options.env = inst.environment();
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    return testsupport::runProgram(inst.host(inst.folder("FMS_BIN") + "NstZrn"), options);
}

std::string ZrnRunner::outFolder() const {
    return inst.folder("FMS_OUT") + "\\";
}

std::string ZrnRunner::program(const std::string& name) const {
    return inst.readFile(outFolder() + name + ".ZRN");
}

bool ZrnRunner::hasProgram(const std::string& name) const {
    return inst.fileExists(outFolder() + name + ".ZRN");
}

// Drops a CR only when an LF follows it, so a lone CR stays visible in the result.
std::string lfText(const std::string& crlf) {
    std::string out;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')
            continue;
        // Records the failure but still copies the LF, so the caller can go on and compare the
        // whole text.
        if (crlf[i] == '\n' && (i == 0 || crlf[i - 1] != '\r'))
            ADD_FAILURE() << "a line ends without CR LF at byte " << i;
        out += crlf[i];
    }
    return out;
}

} // namespace zrntest
