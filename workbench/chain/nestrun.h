// nestrun: a nesting run from a parts-entry file without a person. The Nesting command runs on
// the job, then the execution chain on a real 100 ms clock until channel 1 is idle; the steps
// inside the workbench answer as the options say, every question of a started program from the
// installation's "Answers" (window programs run offscreen).
#pragma once

#include "workbench/results/headlesschoice.h"

#include <cstdio>
#include <string>

struct NestRunOptions {
    std::string job;          // the parts-entry file
    bool cancelStock = false; // the blank-sheet selection answers Cancel
    PatternAnswer patterns;   // the first pattern choice's answer
    bool help = false;
};

// Reads the command line; false with `error` set on a usage error.
bool ParseNestRunOptions(int argc, const char* const* argv, NestRunOptions& options,
                         std::string& error);
void PrintNestRunUsage(std::FILE* out);

// The run; the process exit code: 0 when the mode reached its last step, 1 when it stopped (or
// the Nesting command refused the job), 2 on a set-up error. Steps, outputs and parts are printed
// on `out`.
int RunNestRun(const NestRunOptions& options, std::FILE* out);
