// The job builder of the engine's tests and benchmark.
#include "engine/testjob/jobbuilder.h"

#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/textlists.h"

#include <cstdio>

namespace enginejob {

// Zeroes the bottom trim, the three clamps and both gaps; every other field keeps the default that
// Job gives it. The caller then adds parts and sheets and passes the job to writeJob.
Job plainJob() {
    Job job;
    job.setup.bottom_trim = 0;
    job.setup.clamp1 = job.setup.clamp2 = job.setup.clamp3 = 0;
    job.fnconf.gap_a = 0;
    job.fnconf.gap_b = 0;
    return job;
}

// Makes one record per part, in the order of job.parts. The part's name serves as both program and
// part name, and its group becomes the priority.
std::vector<NsTmpRecord> jobTmpRecords(const Job& job) {
    std::vector<fixtures::TmpDesc> descs;
    for (const JobPart& p : job.parts) {
        fixtures::TmpDesc d;
        d.programName = p.name;
        d.partName = p.name;
        d.x = p.width;
        d.y = p.height;
        d.quantity = p.quantity;
        d.rotatable = p.rotatable;
        d.filler = p.filler;
        d.priority = p.group;
        descs.push_back(d);
    }
    std::vector<NsTmpRecord> records = fixtures::tmpRecords(descs);
    for (NsTmpRecord& r : records)
        r.top_limit = 99999999;
    return records;
}

std::string messageFile() {
    std::string out;
    for (int n : {1, 2, 6, 7, 8, 9, 894, 911, 912}) {
        char line[64];
        // The number is left-justified and padded to five columns, so the text starts at the same
        // column in each line: "1    message 1", "894  message 894".
        std::snprintf(line, sizeof line, "%-5dmessage %d\r\n", n, n);
        out += line;
    }
    return out;
}

// Writes the input files of one run into the installation, so it has to come before runFnPlace.
void writeJob(const testsupport::Installation& inst, const Job& job) {
    fixtures::MachineDesc machine;
    machine.name = "M1";
    machine.model = job.model;
    NsNstPrHead head{};
    nsfield::setText(head.material, job.material);
    head.thickness = fixtures::thousandths(job.thickness);
    head.batch = job.batch ? 1 : 0;
    head.blank_nesting = job.blankNesting ? 1 : 0;
    nsfield::setText(head.schedule_name, job.scheduleName);
    fixtures::writeNstPr(inst, head, machine);
    fixtures::writeSetup(inst, job.setup);
    fixtures::writeFnConf(inst, job.fnconf);
    std::vector<NsStockRecord> stock;
    for (const fixtures::SheetDesc& s : job.sheets)
        stock.push_back(fixtures::stockRecord(s));
    fixtures::writeStock(inst, stock);

    // A job that carries its own tmpRecords replaces the derived ones, which lets a test write
    // records that don't match job.parts.
    std::vector<NsTmpRecord> tmp = job.tmpRecords ? *job.tmpRecords : jobTmpRecords(job);
    inst.writeFile(inst.folder("FMS_DATA") + "NSTTMP.DAT",
                   fixtures::countedFile(tmp, job.tmpCount));

    std::vector<fixtures::FnPartDesc> parts;
    std::vector<r_cPart> reals;
    for (size_t i = 0; i < job.parts.size(); ++i) {
        const JobPart& p = job.parts[i];
        fixtures::FnPartDesc d = fixtures::rectanglePart(p.name, p.width, p.height, p.quantity,
                                                         p.rotatable, p.holeWidth, p.holeHeight);
        // Part numbers start at 1 and follow the order of job.parts: parts[0] gets number 1.
        d.number = static_cast<std::int16_t>(i + 1);
        parts.push_back(d);
        reals.push_back(fixtures::realPart(d));
    }
    fixtures::writeFnParts(inst, parts);
    fixtures::writeFnPartsR(inst, reals);
    inst.writeFile(inst.folder("FMS_BIN") + "NSTERROR.MSG", messageFile());
    if (job.batch) {
        // 2400 zero bytes hold 1200 16-bit statuses, 600 for ordinary parts and then 600 for
        // fillers, the layout batchStatus reads. An entry the program leaves alone reads back as
        // 0.
        inst.writeFile(inst.folder("FMS_TEMP") + "BATPART.ERR", std::string(2400, '\0'));
        inst.writeFile(inst.folder("FMS_TEMP") + "BATPTRN.ERR", std::string(5994, '\0'));
    }
}

testsupport::RunResult runFnPlace(const testsupport::Installation& inst,
                                  const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.args = args;
    options.env = inst.environment();
    // Set after the installation's environment is copied, so it wins over a value from there; Qt
    // then needs no display.
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    options.timeoutSeconds = 120;
    return testsupport::runProgram(testsupport::builtProgram("FnPlace"), options);
}

int batchStatus(const testsupport::Installation& inst, int orderNumber, bool filler) {
    const std::string bytes = inst.readFile(inst.folder("FMS_TEMP") + "BATPART.ERR");
    // Order numbers start at 1. Filler order 3 lies at 2 * (600 + 3 - 1) = byte 1204.
    const size_t at = 2 * (static_cast<size_t>(filler ? 600 : 0) + orderNumber - 1);
    // A file too short for the entry gives -1.
    if (bytes.size() < at + 2)
        return -1;
    std::int16_t v = 0;
    // Copying the bytes avoids a misaligned read through a cast pointer.
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

} // namespace enginejob
