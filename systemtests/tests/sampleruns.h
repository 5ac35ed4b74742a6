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

// One of the installation's programs, started in its program folder without a display.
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

} // namespace sampleruns
