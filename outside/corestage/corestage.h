// CoreStage, the free-shape preprocessor the launcher runs: from the parts files of the job, the
// configuration and each part's program files it writes the part records NSTTMP.DAT and the part
// geometry FNPARTS.DAT and FNPARTSR.DAT that the nesting engine reads, leaves <part>.tcd and
// <part>.se beside each listed part program and, in the final pass, lists the part programs in
// NSTSRLST.DAT for the post-processor.
//
// Also the facade of the preprocessor's library: the polygon rasteriser (raster.h), the builder
// of a part's shapes, combination and arrays (shapes.h) and the writers of the files
// (partfiles.h).
#pragma once

#include "outside/corestage/partfiles.h"
#include "outside/corestage/raster.h"
#include "outside/corestage/shapes.h"

#include "datalib/nsrecords.h"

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
};

// The parts still to nest, regular then filler, as the launcher lists them: the first regular
// part fixes material and thickness, a filler part of another one is passed over, so is a part
// that is fully nested, marked missing (orientation code 31) or whose program or tool file
// cannot be read. False after a message when a parts file cannot be read or a work name resolves
// outside the input folder of its drive.
bool ListJobParts(const StageCode& code, std::vector<JobPart>& parts);

// Where the outline of a part comes from: its true outline in the frame of its part program.
// This version takes the blank rectangle of the part's machine/tool file head; a later one reads
// the interpreted part program. False with `error` when the part has no usable outline.
bool PartOutline(const JobPart& part, Outline& outline, std::string& error);

// The final pass's list of part programs, FMS_TEMP\NSTSRLST.DAT, written whole: per listed part
// its program path without extension, the kind ('P', or 'L' on a laser machine), rotation index
// -1, every other byte 0. An empty job writes an empty list. False after a message.
bool WriteSourceList(const StageCode& code, const std::vector<JobPart>& parts);

// The whole run; returns the exit code.
int RunCoreStage(const StageCode& code);

// The sheet-offset file left beside a part program: "x,y" twice, the offsets 0, because the
// program copy in <part>.tcd keeps the program's own origin.
constexpr const char* kSheetOffsetText = "0,0\n0,0\n";

} // namespace corestage
