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

// Checks the installation in the host folder `root` (it is opened for the duration of the check;
// the previous installation comes back afterwards).
std::vector<std::string> checkInstallation(const std::string& root);

} // namespace sample
