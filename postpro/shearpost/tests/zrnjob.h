// A shear-line job for the process tests of NstZrn: the configuration, NST.PR, FNCONF.DAT and the
// nest files written into a test installation by the record builders, the program run in its
// FMS_BIN, and the programs it wrote read back.
#pragma once

#include "datalib/nsdata.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zrntest {

// One placed location: a part type (from 1) at X, Y; an array with columns and rows.
struct Location {
    int type = 1;
    double x = 0.0;
    double y = 0.0;
    int columns = 0; // 0: one part
    int rows = 0;
    double pitchX = 0.0;
    double pitchY = 0.0;
};

struct Pattern {
    std::string name = "ZRN01";
    double length = 2000.0; // the sheet, in the machine unit
    double width = 1000.0;
    bool output = true;
    std::vector<Location> locations;
};

// A part type of NSTTMP.DAT (sizes in the machine unit, the spacing included as the file has it).
struct PartTypeDesc {
    double x = 500.0;
    double y = 300.0;
    int mcode = 0; // +74
    int order = 1; // +106
    int flags = 0; // +123
};

struct Job {
    bool inch = false;
    std::string model = "ZRS2500"; // ends in "L" for an L-shear
    double machineTableX = 0.0;    // L-shear: the table of the machine record
    double machineTableY = 0.0;
    NsSetupRecord setup{};
    NsNstPrHead head{};
    std::optional<NsFnConfRecord> fnconf; // none: no FNCONF.DAT
    std::vector<Pattern> patterns;
    std::vector<PartTypeDesc> types;
    std::map<std::string, std::string> options;
    std::string nsarmain; // NSARMAIN.TXT; empty: none
    bool notch = false;
    std::string layout; // RVANE_LAYOUT.DAT; empty: none
};

// A metric job on table index 2 (2500 x 1400) with blade index 1 (1000 x 1000), clamp zone Y 100,
// slitting step 100, sheet thickness 1.6, no spacing, the thickness-code switch off.
Job metricJob();
// The same table and blade of an inch machine (98.4 x 55.1, 39.37 x 39.37), slitting step 4.
Job inchJob();

// Thousandths of the machine unit.
std::int32_t milli(double v);

class ZrnRunner {
  public:
    ZrnRunner();
    void write(const Job& job);
    testsupport::RunResult run(const std::vector<std::string>& args = {});
    // A written program (empty and a failure when there is none), and whether it exists.
    std::string program(const std::string& name) const;
    bool hasProgram(const std::string& name) const;
    std::string outFolder() const; // Windows text, with the trailing backslash
    testsupport::Installation inst;
};

// A program's text with its CR LF line ends as LF; a failure when a line ends otherwise.
std::string lfText(const std::string& crlf);

} // namespace zrntest
