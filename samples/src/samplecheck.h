// Checks an installation the way the programs of a nesting run will meet it: the configuration
// records, the current machine and its parameter file, the part programs and their machine/tool
// files, the job's parts files, the stock list, the message files, the machine family lists and
// the interpreter's set-up files. Every finding is one line of text; an empty list means the
// installation is sound.
#pragma once

#include <string>
#include <vector>

namespace sample {

// The message numbers the installed programs can show, by message file.
// NSTERROR.MSG (the nesting engine, the converters' error report, the post-processors).
const std::vector<int>& nestingMessageNumbers();
// WFDERROR.MSG (the data library's pending errors and the engine's library reports).
const std::vector<int>& libraryMessageNumbers();
// BATERROR.MSG (the status codes of the batch result files; 0 is shown for a pattern without one).
const std::vector<int>& batchMessageNumbers();
// GCODE.ERR (the G-code interpreter and the part-program converters).
const std::vector<int>& gcodeErrorNumbers();

// The machines of the sample beside the current one, with the folders their files lie in: M2,
// the laser of the laser mode, and M3, the combination machine of the punch mode.
struct OtherMachine {
    const char* name;
    int kind;              // the machine kind the data library gives it
    const char* perm;      // its machine folder (.PAR and the configuration copies)
    const char* tables;    // the folder of its laser condition tables
    const char* inputs;    // the folder of its part programs
    const char* extension; // of its part programs (their machine/tool files: .LMT or .GMT)
    const char* job;       // its parts-entry file
    const char* data;      // the data folder its job is staged in; empty: not staged
    const char* how;       // how its job runs, in a shop's words
};
const std::vector<OtherMachine>& otherMachines();

// Checks the installation in the host folder `root` (it is opened for the duration of the check;
// the previous installation comes back afterwards).
std::vector<std::string> checkInstallation(const std::string& root);

} // namespace sample
