// nestrun [options] JOB.mrp: a nesting run without a person (see nestrun.h and --help).
#include "workbench/chain/nestrun.h"

#include <cstdio>

int main(int argc, char** argv) {
    NestRunOptions options;
    std::string error;
    if (!ParseNestRunOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "nestrun: %s\n", error.c_str());
        PrintNestRunUsage(stderr);
        return 2;
    }
    if (options.help) {
        PrintNestRunUsage(stdout);
        return 0;
    }
    if (options.toolMode != 0)
        return RunNestRunTool(options, stdout);
    return options.batch ? RunNestRunBatch(options, stdout) : RunNestRun(options, stdout);
}
