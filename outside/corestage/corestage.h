// CoreStage, the free-shape preprocessor the launcher runs: from the parts files of the job, the
// configuration and each part's program files it writes the part records NSTTMP.DAT and the part
// geometry FNPARTS.DAT and FNPARTSR.DAT that the nesting engine reads, leaves <part>.tcd and
// <part>.se beside each listed part program and, in the final pass, lists the part programs in
// NSTSRLST.DAT for the post-processor and writes each part's sources of its orientations (punch
// sources on a punch, laser sources on a machine with a laser head). For the Combi nest type it
// also writes LPCOMBI.DAT, the laser records of the parts.
//
// Also the facade of the preprocessor's library: the polygon rasteriser (raster.h), the builder
// of a part's shapes, combination and arrays (shapes.h) and the writers of the files
// (partfiles.h).
#pragma once

#include "outside/corestage/contours.h"
#include "outside/corestage/partfiles.h"
#include "outside/corestage/raster.h"
#include "outside/corestage/shapes.h"

#include "datalib/nsrecords.h"
#include "ncshape/ncshapelib.h"

#include <string>
#include <vector>

namespace corestage {

// The launcher's 3-character code: '1' when filler parts are in use, '0' plus the machine kind,
// '1' for the common-cut pass and '0' for the final one.
struct StageCode {
    bool filler = false;
    int machine_kind = 0;
    bool common_cut_pass = false;
};
bool ParseStageCode(const char* text, StageCode& code);

// Exit codes: the launcher shows its own message for -1 and stops quietly for -2 (CoreStage has
// shown its message then).
constexpr int kStageDone = 0;
constexpr int kStageFailed = -1;
constexpr int kStageStopped = -2;

// The grid of the run, from FNCONF.DAT: the cell side by the current machine's unit (+64 for an
// inch machine, +192 otherwise) and the part spacings. The configuration must be loaded. False
// after a message.
bool ReadRunGrid(GridSpec& grid);

// One part of the job as the parts files give it.
struct JobPart {
    NsPartsRecord record{};
    bool filler = false;
    int order = 0;        // 1-based record number in its parts file
    std::string path;     // the part program's path without extension (Windows text)
    std::string program;  // the program file (.gcd, or .lcd on a laser machine)
    std::string toolFile; // the machine/tool file (.gmt / .lmt)
    bool laser = false;   // a laser machine's program
};

// The parts still to nest, regular then filler, as the launcher lists them: the first regular
// part fixes material and thickness, a filler part of another one is passed over, so is a part
// that is fully nested, marked missing (orientation code 31) or whose program or tool file
// cannot be read (with a line in the run log naming it). False after a message when a parts file
// cannot be read or a work name resolves outside the input folder (another drive's too).
bool ListJobParts(const StageCode& code, std::vector<JobPart>& parts);

// How a part program's interpreted outline came out.
enum class ProgramOutlineResult {
    Outline,    // the part's true outline
    NotCutFree, // the punching leaves the part joined to the sheet, or draws nothing: `reason`
    Broken,     // the interpreter refused the program (it has shown its text)
    PastBound,  // a statement's positions passed the bound asked for: `boundLine`, `boundText`
};
// A punched or cut footprint of a part program: its outline in the program's frame and unit
// (ten-thousandths), and the block that makes it (1-based, as the interpreter lists the program's
// lines, with its text).
struct Footprint {
    Ring ring;
    int block = 0;
    std::string text;
    bool laserCut = false; // a cut of the laser (a path as wide as the beam's kerf)
};

// A laser contour of a part program that its cuts do not close: the block of its first cut (as
// footprints count them, with its text) and its gap.
struct OpenContour {
    int block = 0;
    std::string text;
    ContourGap gap;
};

// What the interpreter reads of a part program.
struct ProgramReading {
    ProgramOutlineResult result = ProgramOutlineResult::Broken;
    Outline outline;                   // the true outline (result Outline)
    std::string reason;                // why the part is not cut free (result NotCutFree)
    std::vector<Footprint> footprints; // of every shape the punching or cutting simulation takes
    std::vector<int> stations;         // the tool stations that punch or cut, in order of use
    std::vector<OpenContour> openContours; // every laser contour with a gap, in program order
    bool blocks = false;                   // a block more than a comment
    bool metric = true;                    // the program's unit is the millimetre, else the inch
    int boundLine = 0;                     // result PastBound: the program line of the statement
    std::string boundText;                 // and its text
    bool boundByCount = false;             // the count was passed, not the sheet
};
// The true outline of a part program in its own frame and unit (ten-thousandths): the contour the
// punching or the cutting cuts free, its holes the outlines cut inside it; and the footprints,
// stations and blocks of the program. One interpreter and one geometry scope serve every call in
// the process; each program is analysed afresh, so the order of the calls changes nothing. The
// interpreter's refusal names the program by `name` when one is given (a work copy by its part).
// With a bound, the reading stops (result PastBound) before the hit or pattern shape that passes
// it is made.
ProgramReading ReadProgram(const std::string& program, const std::string& name = {},
                           const NcShapeLib::PositionBound& bound = {});
ProgramOutlineResult ReadProgramOutline(const std::string& program, Outline& outline,
                                        std::string& reason);

// The material of a part: its program's true outline, or, when the program does not cut the part
// free, the blank rectangle of its machine/tool file. False with `error` when it has none (an
// empty `error`: the interpreter has shown its text).
bool PartPiece(const JobPart& part, const ProgramReading& reading, Outline& piece,
               std::string& error);

// The configuration's largest wire joint (FNCONF.DAT `wire_joint_max`): the widest gap a laser
// contour may leave, which a tab bridges, in the current machine's unit.
struct WireJoint {
    Length largest = 0;
    bool inch = false; // the machine's unit is the inch, else the millimetre
};
// Reads it; the configuration and the current machine must be loaded. False after a message.
bool ReadWireJoint(WireJoint& joint);

// The room a part is nested by (room.h): its piece united with every footprint of its program,
// with one line in the run log naming the part and the reason when the blank stands in for the
// piece. False with `error` (empty: the interpreter has shown its text) for a program the
// interpreter reads as comments only, one that punches with a tool the current machine's turret
// does not carry (not on a laser machine), and one whose hits reach so far beyond the part that
// the room, unlike the piece, fits no sheet the machine takes (its table, turned a quarter when
// the part may turn): the error names the part and the line. A statement whose positions (hits,
// or the shapes of a pattern) spread wider than that sheet, or that takes the part past
// kMostPositions hits and shapes, is refused from those positions before its shapes are made.
// A laser contour whose gap is wider than the largest wire joint (and than the programs' least
// input, 0.01 mm or 0.001 inch) is refused too, naming the line of its first cut and the gap: it
// would cut nothing free.
bool PartOutline(const JobPart& part, const WireJoint& joint, Outline& outline, std::string& error);

// The most hits and pattern shapes a part may have: a perforated panel holds up to about a
// quarter of a million. The reading and the piece check take some 4 to 13 kB for each (laser
// holes overlapping and apart, punch hits overlapping and apart), so a part stays within about
// 4 GB; a count the words allow beyond it (32767 x 32767 shapes on one point) is refused before
// the piece check.
constexpr long kMostPositions = 250000;

// The final pass's list of part programs, FMS_TEMP\NSTSRLST.DAT, written whole: per listed part
// its program path without extension, the kind ('P', or 'L' on a laser machine), rotation index
// -1, every other byte 0. An empty job writes an empty list. False after a message.
bool WriteSourceList(const StageCode& code, const std::vector<JobPart>& parts);

// The part as the messages name it: its work name and part name ("C:~SYS\~N002 (PANEL-B)").
std::string JobPartLabel(const JobPart& part);

// What the builder is told of the job's part at `index` (its number index + 1) before its
// outline: name, filler flag, the quantity still to nest and the shape count of its rotation rule.
PartSpec JobPartSpec(const JobPart& part, size_t index);

// The whole run; returns the exit code.
int RunCoreStage(const StageCode& code);

// The sheet-offset file left beside a part program: "x,y" twice, the offsets 0, because the
// program copy in <part>.tcd keeps the program's own origin.
constexpr const char* kSheetOffsetText = "0,0\n0,0\n";

} // namespace corestage
