// Whole runs on fresh copies of the sample installation, and what the system tests read of them.
#pragma once

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <memory>
#include <string>
#include <vector>

namespace sampleruns {

struct SampleRun {
    std::unique_ptr<testsupport::TempFolder> folder;
    std::unique_ptr<testsupport::Installation> inst;
    testsupport::RunResult result;
};

// A fresh copy of the sample with every built program: `nestrun <options> <job>` in its program
// folder, the pattern choice's return question answered No.
SampleRun runSampleJob(const std::string& job, const std::vector<std::string>& options = {},
                       int timeoutSeconds = 300);

// How one of the installation's programs is started: in its program folder, without a display.
testsupport::RunOptions installationProgramOptions(const testsupport::Installation& inst,
                                                   const std::vector<std::string>& args = {},
                                                   int timeoutSeconds = 180);

// One of the installation's programs, started so.
testsupport::RunResult runInstallationProgram(const testsupport::Installation& inst,
                                              const std::string& program,
                                              const std::vector<std::string>& args = {},
                                              int timeoutSeconds = 180);

// A pattern of the run: its name, number (from 1), whether it is marked for output and, when it
// is and has an output, its base (<folder>\<output name>).
struct RunPattern {
    std::string name;
    int number = 0;
    bool marked = false;
    std::string base;
};

// The run's patterns, read with the settings the run left (a laser run leaves the laser mode).
std::vector<RunPattern> patternsOf(const testsupport::Installation& inst);

// A part as a run leaves it: its quantity and nested quantity.
struct PartCount {
    std::string name; // the part path in nestrun's list, the file's work name or the job's path
    int quantity = 0;
    int nested = 0;
};
// nestrun's closing parts list ("parts  N", then a line per part).
std::vector<PartCount> closingParts(const std::string& nestrunOutput);
// The regular parts file (NSTPARTS.DAT of the mode the run left).
std::vector<PartCount> partsFileOf(const testsupport::Installation& inst);
// The lines of a parts-entry file of the installation (found by its name under C:).
std::vector<PartCount> jobLinesOf(const testsupport::Installation& inst, const std::string& job);

// After a run that chose every pattern: every copy of the job is nested in nestrun's closing
// list, the parts file and the job file, and a second nestrun of the job nests nothing (the
// Nesting command refuses it: "No parts to nest !").
void expectEveryCopyNestedOnce(const SampleRun& run, const std::string& job);

} // namespace sampleruns
