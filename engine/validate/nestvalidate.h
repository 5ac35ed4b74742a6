// The validator of a nest result: reads what the engine wrote into FMS_DATA (NSTPTRN.DAT,
// NSTQNTY.DAT, NSTLOC.DAT, FNLOC.DAT) beside the job it nested (NSTTMP.DAT, FNPARTS.DAT,
// FNPARTSR.DAT, FNCONF.DAT, NSTSETUP.DAT) and reports every fault it finds:
// - two parts of one pattern share a cell (every copy repainted into one grid per pattern, the
//   inside of its holes left free for the parts the window fill puts there);
// - an entry lays out another number of copies than it stands for;
// - a part leaves the usable area of its sheet (the sheet less its trim on every side; the corner
//   part of a ZRN nest without "trim at the lower left corner" lies at the sheet's own corner);
// - a part's sheets x copies over all patterns exceed its quantity;
// - a stored yield differs from the yield recomputed from the part locations;
// - a pattern name fills its field without a terminator (8 characters are the most);
// - a pattern's NSTLOC and NSTQNTY counts differ from its records, FNLOC.DAT's count from its
//   records, or the copies of the locations from the quantity records;
// - an NSTLOC record lies where no FNLOC record of its part lies.
// Parts are named by their part name with the work copy in brackets ("PANEL-B [~N002]").
//
// It uses the engine's part reading and painting and so changes the engine's global tables: run
// it after a run, never during one. The data library's configuration must be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nestvalidate {

struct PartCopies {
    std::string name;
    int32_t copies = 0; // on one sheet
};

struct PatternSummary {
    int number = 0;
    std::string name;
    int32_t sheetX = 0; // thousandths
    int32_t sheetY = 0;
    int32_t sheets = 0;
    int32_t grossYield = 0; // thousandths of a percent
    int32_t netYield = 0;
    std::vector<PartCopies> parts;
};

struct Report {
    std::vector<std::string> faults;
    std::vector<PatternSummary> patterns;
    bool ok() const { return faults.empty(); }
    // The faults, one per line.
    std::string text() const;
};

// Loads the nested job into the engine's tables: FNCONF.DAT (grid unit, gaps), NSTTMP.DAT,
// FNPARTS.DAT and FNPARTSR.DAT. Empty, or the fault.
std::string LoadNestedJob();

// Validates the result in the installation's FMS_DATA folder.
Report Validate_nest_result();

// The patterns one per line: name, sheet, sheets cut, yield, parts and copies.
std::string Describe(const Report& report);

// One line: "3 patterns, 132 copies, no fault" (copies over all sheets cut), or the number of
// faults.
std::string Verdict(const Report& report);

} // namespace nestvalidate
