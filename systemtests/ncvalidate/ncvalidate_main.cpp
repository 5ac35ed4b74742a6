// ncvalidate: checks the NC programs of the last run of the installation (NST_INSTALL) against
// its nest and prints, per program, the pattern, the program, the sheet, the yield and the
// verdict. Exit 0 when every program is sound, 1 with the faults on standard error, 2 for a wrong
// command line, -1 when the installation cannot be opened.
#include "datalib/nsdata.h"
#include "outside/nstnotice/nstnotice.h"
#include "systemtests/ncvalidate/ncvalidate.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: ncvalidate [--quiet]\n"
    "  Reads back the NC program of every pattern marked for output in the installation named\n"
    "  by NST_INSTALL (through the converter) and checks its hits against the nest: every hit\n"
    "  of every copy once, within 0.01, with a tool of its shape and size, no other hit, all on\n"
    "  the sheet. Prints a line per program and a verdict; --quiet prints the faults only.\n"
    "  Exit 0 no fault, 1 faults.\n";

} // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--quiet") != 0) {
            std::fprintf(stderr, "ncvalidate: unknown argument %s\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
        quiet = true;
    }
    if (!notice::requireInstallation())
        return -1;
    // The configuration gives the folders: the programs' and the work source's.
    if (!NsReadConfiguration()) {
        std::fputs("NSTSETUP.DAT cannot be read\n", stderr);
        return 1;
    }
    if (!NsReadCurMachine()) {
        NsReportPendingError();
        std::fputs("NST.PR cannot be read\n", stderr);
        return 1;
    }
    const ncvalidate::Report report = ncvalidate::ValidateRunPrograms();
    if (!quiet)
        std::fputs(report.describe().c_str(), stdout);
    if (!report.ok())
        std::fputs(report.faultText().c_str(), stderr);
    if (!quiet)
        std::fputs(report.verdict().c_str(), stdout);
    return report.ok() ? 0 : 1;
}
