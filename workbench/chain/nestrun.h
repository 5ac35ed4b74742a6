// nestrun: a nesting run from a parts-entry file without a person. The Nesting command runs on
// the job, then the execution chain on a real 100 ms clock until channel 1 is idle; the steps
// inside the workbench answer as the options say, every question of a started program from the
// installation's "Answers" (window programs run offscreen).
#pragma once

#include "workbench/results/headlesschoice.h"

#include <cstdio>
#include <string>
#include <vector>

struct NestRunOptions {
    std::string job; // the parts-entry file
    // --batch: the parts-entry files of a batch run (Run's pre-check, then modes 7/8).
    bool batch = false;
    std::vector<std::string> batchFiles;
    bool cancelStock = false; // the blank-sheet selection answers Cancel
    PatternAnswer patterns;   // the first pattern choice's answer
    bool help = false;
};

// Reads the command line; false with `error` set on a usage error.
bool ParseNestRunOptions(int argc, const char* const* argv, NestRunOptions& options,
                         std::string& error);
void PrintNestRunUsage(std::FILE* out);

// The run; the process exit code: 0 when the mode reached its last step, 1 when it stopped (or
// the Nesting command refused the job, or the installation's run lock is held: the Nesting
// program or another nestrun works in it), 2 on a set-up error. Steps, outputs (each marked
// "written" only when this run wrote it) and parts are printed on `out`. The run lock is held for
// the whole run, the batch run's too.
int RunNestRun(const NestRunOptions& options, std::FILE* out);
// The batch run of options.batchFiles: Run with its pre-check, then the chain's batch mode until
// no file is left; then each file's outcome from its .BER and .RES. 0 when the chain ran to the
// end of the list, 1 when Run refused or the chain stopped, 2 on a set-up error.
int RunNestRunBatch(const NestRunOptions& options, std::FILE* out);
