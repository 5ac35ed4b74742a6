// Builds whole nesting jobs for the engine's tests and benchmark: the current machine NST.PR, the
// configuration records, the stock, the part records NSTTMP.DAT and the part geometry
// FNPARTS.DAT / FNPARTSR.DAT of rectangular parts (with an optional rectangular hole), and the
// message file with the texts of the engine's numbered messages.
#pragma once

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace enginejob {

// A rectangular part of w x h cells (the part records give its size in the unit at 1 mm cells).
struct JobPart {
    std::string name;
    int width = 10;
    int height = 10;
    int quantity = 1;
    bool rotatable = false;
    bool filler = false;
    int holeWidth = 0;
    int holeHeight = 0;
    int group = 0;
};

struct Job {
    NsSetupRecord setup = fixtures::setupRecord();
    NsFnConfRecord fnconf = fixtures::fnConfRecord(1000);
    std::vector<JobPart> parts;
    std::vector<fixtures::SheetDesc> sheets;
    std::string material = "SPCC";
    double thickness = 1.6;
    bool batch = false;
    bool blankNesting = false;
    std::string scheduleName;
    std::string model = "TP3015";
    // NSTTMP.DAT: the records of the parts unless these are given (a broken file).
    std::optional<std::vector<NsTmpRecord>> tmpRecords;
    std::optional<std::int32_t> tmpCount;
};

// A job on a plain sheet: no trims, no gaps, no clamp height, a 1 mm grid.
Job plainJob();

// Writes every file of the job into the installation's FMS_DATA (and the message file into
// FMS_BIN); BATPART.ERR and BATPTRN.ERR zero-filled in FMS_TEMP for a batch run.
void writeJob(const testsupport::Installation& inst, const Job& job);

// The NSTTMP.DAT records of the job's parts.
std::vector<NsTmpRecord> jobTmpRecords(const Job& job);

// The texts of the numbered messages the engine shows ("<n>: message <n>").
std::string messageFile();

// Runs the built FnPlace in the installation's program folder without a display.
testsupport::RunResult runFnPlace(const testsupport::Installation& inst,
                                  const std::vector<std::string>& args = {});

// A count-prefixed file of FMS_DATA: its count and its records.
template <class R> struct Counted {
    std::int32_t count = -1;
    std::vector<R> records;
};
template <class R>
Counted<R> readCounted(const testsupport::Installation& inst, const std::string& name) {
    Counted<R> out;
    const std::string bytes = inst.readFile(inst.folder("FMS_DATA") + name);
    if (bytes.size() < 4)
        return out;
    std::memcpy(&out.count, bytes.data(), 4);
    for (size_t at = 4; at + sizeof(R) <= bytes.size(); at += sizeof(R)) {
        R r;
        std::memcpy(&r, bytes.data() + at, sizeof(R));
        out.records.push_back(r);
    }
    return out;
}

// The batch status of a part (order number from 1) in BATPART.ERR.
int batchStatus(const testsupport::Installation& inst, int orderNumber, bool filler = false);

} // namespace enginejob
