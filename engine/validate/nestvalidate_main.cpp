// nestvalidate: validates the nest result of the installation (NST_INSTALL) and prints its
// patterns. Exit 0 when the result is sound, 1 with the faults on standard error (also when the
// current machine NST.PR cannot be read), -1 when the installation cannot be opened.
#include "datalib/nsdata.h"
#include "engine/validate/nestvalidate.h"
#include "outside/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (!notice::requireInstallation())
        return -1;
    NsReadConfiguration();
    // A result can only be judged against the machine it was nested for.
    if (!NsReadCurMachine()) {
        NsReportPendingError();
        std::fputs("NST.PR cannot be read\n", stderr);
        return 1;
    }
    const nestvalidate::Report report = nestvalidate::Validate_nest_result();
    const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
    if (!quiet)
        std::fputs(nestvalidate::Describe(report).c_str(), stdout);
    if (!report.ok()) {
        std::fputs(report.text().c_str(), stderr);
        return 1;
    }
    return 0;
}
