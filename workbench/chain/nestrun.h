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
    // --tool MODE [ARG]: one tool mode of channel 1 instead of a nesting run (the viewer's file
    // for 105, the tooling parameter file for 110).
    int toolMode = 0;
    std::string toolArgument;
};

// Reads the command line; false with `error` set on a usage error.
bool ParseNestRunOptions(int argc, const char* const* argv, NestRunOptions& options,
                         std::string& error);
void PrintNestRunUsage(std::FILE* out);

// The run; the process exit code: 0 when the mode reached its last step, 1 when it stopped (or
// the Nesting command refused the job, or the installation's run lock is held: the Nesting
// program or another nestrun works in it; or the job file is held by another run; or the run
// wrote none of the programs of its output list; or its nested quantities could not be kept in
// the job), 2 on a set-up error (also a job whose nested quantities could not be kept: checked
// before anything starts). Steps, outputs (each marked "written" only when this run wrote it) and
// parts are printed on `out`. The run lock is held for the whole run, the batch run's too, and
// the job file's hold too.
int RunNestRun(const NestRunOptions& options, std::FILE* out);
// The batch run of options.batchFiles: every job file held and checked as the single run holds and
// checks its job (a job that cannot run refuses the batch before anything starts), Run with its
// pre-check, then the chain's batch mode until no file is left, each job on the machine its first
// line names; after each job's post-processor its nested quantities kept in its file as the single
// run keeps them (only in the file checked, as it was checked), then its outcome from its .BER and
// .RES. 0 when every job of the list ran to its end; 1 when the batch was refused (a job held by
// another run, no regular file, a job the single run would not run, Run's refusal), when the
// chain stopped (a job changed after its check stops it before its cycle), or when a job wrote
// none of the programs of its output list or could not keep its nested quantities; 2 on a set-up
// error of the installation.
int RunNestRunBatch(const NestRunOptions& options, std::FILE* out);
// The tool mode of options.toolMode as the workbench's command starts it, on the same host: 0
// when the mode ran to its end, 1 when it was refused or stopped (or the run lock is held), 2 on
// a set-up error.
int RunNestRunTool(const NestRunOptions& options, std::FILE* out);
