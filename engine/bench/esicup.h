// The irregular nesting instances of the benchmark (ESICUP, in their JSON form) and their
// conversion into a job for the nesting engine: NSTTMP.DAT, FNPARTS.DAT and FNPARTSR.DAT through
// the preprocessor's rasteriser and builder, and one stock sheet as wide as the strip and long
// enough for every piece.
#pragma once

#include "datalib/nsrecords.h"
#include "engine/bench/nestcheck.h"
#include "outside/corestage/shapes.h"

#include <string>
#include <string_view>
#include <vector>

namespace esicup {

struct Item {
    int id = 0;
    int demand = 0;
    std::vector<double> orientations;               // allowed turns in degrees
    std::vector<std::pair<double, double>> polygon; // in the instance's units
};

struct Instance {
    std::string name;
    double strip_height = 0.0;
    std::vector<Item> items;
};

// Reads an instance from its JSON text. False with `error` when a field is missing or wrong.
bool ParseInstance(std::string_view text, Instance& out, std::string& error);
// Reads the instance file at a host path.
bool ReadInstance(const std::string& hostPath, Instance& out, std::string& error);

// The fixed scale of each instance: millimetres per unit of the instance, chosen so that the
// strip is a sheet width of a punching shop (1000 to 1275 mm). 0 for an instance not listed.
double MillimetresPerUnit(std::string_view instance);

// How an instance becomes a job.
struct JobSpec {
    double mm_per_unit = 0.0;      // the instance's scale
    double unit_per_mm = 1.0;      // 1 on a millimetre machine, 1 / 25.4 on an inch machine
    corestage::GridSpec grid;      // the run's grid (cell side and spacings)
    std::string material = "SPCC"; // of the stock sheet (the run's material and thickness)
    std::int32_t thickness = 1000;
};

// One part of the job: the item it comes from, its shapes and its part records.
struct JobPart {
    int item_id = 0;
    corestage::BuiltPart built;
    std::vector<double> orientations;
};

struct Job {
    std::string instance;
    std::vector<JobPart> parts;       // in the order of FNPARTS.DAT and of the part records
    std::vector<NsTmpRecord> records; // 2N: the parts, then their second variants
    NsStockRecord sheet{};
    long pieces = 0; // total demand
};

// The part name of an item ("<instance>_<id>", at most 40 characters).
std::string PartName(std::string_view instance, int id);

// Converts an instance. Every item becomes a part whose orientations are the smallest shape count
// (1, 2, 4 or 8) covering its allowed turns, rastered at the run's grid; the sheet's width is the
// strip height (thousandths, rounded down), its length twice the pieces' box area over the width
// plus the longest box side, rounded up to whole millimetres (or inches). False with `error` when
// an item cannot be held.
bool BuildJob(const Instance& instance, const JobSpec& desc, Job& job, std::string& error);

// Writes NSTTMP.DAT, FNPARTS.DAT, FNPARTSR.DAT and STOCKENROLL.DAT into the FMS_DATA folder (the
// configuration must be loaded). False with `error`.
bool WriteJob(const Job& job, std::string& error);

// The job desc of the installation for an instance: its scale, the run's grid from FNCONF.DAT,
// the unit of the current machine and the material of the NST.PR head. The configuration must be
// loaded; false after a message.
bool InstallationSpec(double mmPerUnit, JobSpec& desc);

// The strip-packing set-up of the published figures: no spacing between parts (FNCONF gaps and
// NSTSETUP part gaps 0) and no clamp dead zone along the sheet's bottom edge (NSTSETUP bottom
// trim 0). The configuration must be loaded; it is written back and read again. False with
// `error`.
bool WriteStripSetUp(std::string& error);

// The start shared by the instance tools, `<tool> <instance.json> [--scale <millimetres per
// unit>] [--strip]`: the command line, then the installation with its configuration loaded. `scale`
// is 0 when not given. False with the exit code to end with: 2 after the usage line, 0 after --help
// or -h, -1 without an installation.
struct ToolArguments {
    std::string path;
    double scale = 0.0;
    bool strip = false; // --strip: the strip-packing set-up (WriteStripSetUp) first
};
bool StartInstanceTool(const char* tool, int argc, char** argv, ToolArguments& args, int& exitCode);

// What the checker needs of a job: its parts' true outlines, combinations, arrays and demands, the
// part records' names and the grid's cell side.
nestcheck::CheckJob CheckJobOf(const Job& job, corestage::Length cell);

} // namespace esicup
