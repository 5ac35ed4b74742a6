// nestvalidate: validates the nest result of the installation (NST_INSTALL) and prints its
// patterns and a one-line verdict. Exit 0 when the result is sound, 1 with the faults on standard
// error (also when the current machine NST.PR cannot be read), 2 for a wrong command line, -1 when
// the installation cannot be opened.
#include "datalib/nsdata.h"
#include "engine/validate/nestvalidate.h"
#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: nestvalidate [--quiet]\n"
    "  Checks the nest result in the data folder of the installation named by NST_INSTALL\n"
    "  (patterns, quantities and part locations against the job that was nested), prints the\n"
    "  patterns and a verdict; --quiet prints the faults only. Exit 0 no fault, 1 faults.\n";

} // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--quiet") != 0) {
            std::fprintf(stderr, "nestvalidate: unknown argument %s\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
        quiet = true;
    }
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
    if (!quiet)
        std::fputs(nestvalidate::Describe(report).c_str(), stdout);
    if (!report.ok())
        std::fputs(report.text().c_str(), stderr);
    if (!quiet)
        std::fputs(nestvalidate::Verdict(report).c_str(), stdout);
    return report.ok() ? 0 : 1;
}
