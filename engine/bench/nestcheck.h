// The exact-geometry checker of a nesting result: every part the engine placed, taken from its
// location records and laid out with its true outline, must lie inside its sheet and overlap no
// other part (touching is allowed); the copies of each part must agree with the quantity records;
// and each sheet's density is reported.
//
// The result is read from the engine's files in FMS_DATA: NSTPTRN.DAT (patterns and their
// sheets), NSTQNTY.DAT (copies of each part on a sheet), NSTLOC.DAT (placed blocks) and FNLOC.DAT
// (placed entries with part, orientation, position in cells and array counts).
#pragma once

#include "datalib/nsfnparts.h"
#include "datalib/nsrecords.h"
#include "outside/corestage/corestage.h"
#include "outside/corestage/partfiles.h"
#include "outside/corestage/raster.h"

#include <string>
#include <vector>

namespace nestcheck {

// One part as the job gave it to the engine, at its position in FNPARTS.DAT.
struct CheckPart {
    std::string name;                            // its part records' file name
    std::vector<corestage::Outline> shapes;      // every orientation, its box at (0, 0)
    std::vector<corestage::FnPlacement> members; // the combination's copies
    corestage::FnArray x_array{};                // the staggered flags and shape indices
    corestage::FnArray y_array{};
    corestage::FnRealPart real{}; // array pitches and offsets in the unit
    double area = 0.0;            // the true area in square lengths
    int demand = 0;               // copies wanted
};

// A part as the builder made it.
CheckPart CheckPartOf(const corestage::BuiltPart& built);

struct CheckJob {
    corestage::Length cell = 0;         // the grid's cell side
    std::vector<CheckPart> parts;       // in the order of FNPARTS.DAT
    std::vector<std::string> tmp_names; // file names of the first N part records (NSTTMP.DAT)
};

struct NestResult {
    std::vector<NsPtrnRecord> patterns;
    std::vector<NsQntyRecord> quantities;
    std::vector<NsLocRecord> locations;
    std::vector<NsFnLocRecord> entries; // FNLOC.DAT
};

// The job CoreStage prepared from the staged parts (the run's code as CoreStage took it): each
// part's outline read from its part program as CoreStage reads it, built with the shape count
// FNPARTS.DAT holds for it, the part records' names from NSTTMP.DAT. The configuration must be
// loaded. False with `error` (empty when the interpreter has shown its text).
bool ProgramCheckJob(const corestage::StageCode& code, CheckJob& job, std::string& error);

// Reads the four result files of FMS_DATA (the configuration must be loaded). False with `error`.
bool ReadResult(NestResult& result, std::string& error);

// One copy of a part on a sheet, its true outline at its place.
struct Placed {
    int pattern = 0; // from 1
    int entry = 0;   // index of its FNLOC.DAT record
    int part = 0;    // position in FNPARTS.DAT
    int shape = 0;
    corestage::Outline outline;
};

struct Fault {
    enum class Kind { Overlap, Outside, Count, Record };
    Kind kind = Kind::Record;
    int pattern = 0;
    std::string text;
};

struct SheetReport {
    int pattern = 0;
    std::string name;
    int sheets = 0;      // sheets cut with the pattern
    double length = 0.0; // the sheet, in the unit
    double width = 0.0;
    int copies = 0;            // parts on one sheet
    double density = 0.0;      // their true area over the sheet's
    double used_length = 0.0;  // the farthest x a part reaches
    double used_density = 0.0; // their area over the used length times the width
    // Where the rest of the used length goes: the boxes of the sheet's location records (the
    // engine's blocks: singles, pairs, arrays) over the used length times the width, and the
    // parts' area over those boxes (0 when the records give no box).
    double block_cover = 0.0;
    double block_fill = 0.0;
};

struct Report {
    std::vector<SheetReport> sheets;
    std::vector<Fault> faults;
    std::vector<Placed> placed;
    long nested = 0; // copies over all sheets (a pattern's copies times its sheets)
    long wanted = 0; // the demand of all parts
    bool ok() const { return faults.empty(); }
    int count(Fault::Kind kind) const;
};

// Checks a result against the job.
Report Check(const CheckJob& job, const NestResult& result);

// A text report: one line per sheet, the totals and every fault.
std::string Format(const Report& report);

// The positive area two outlines share, in square lengths (0 when they only touch).
double SharedArea(const corestage::Outline& a, const corestage::Outline& b);

} // namespace nestcheck
