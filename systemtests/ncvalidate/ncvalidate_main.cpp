// ncvalidate: checks the NC programs of the last run of the installation (NST_INSTALL) against
// its nest and prints, per program, the pattern, the program, the sheet, the yield and the
// verdict; or, with --program and --source, one program's cuts against its source, or its cuts
// and hits against a part program. Exit 0 when every program is sound, 1 with the faults on
// standard error (or the one line saying why the run cannot be judged), 2 for a wrong command
// line, -1 when the installation cannot be opened.
#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/ncvalidate.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: ncvalidate [--quiet]\n"
    "       ncvalidate [--quiet] --program <NC program> --source <source file or part program>\n"
    "  Reads the NC program of every pattern marked for output in the installation named by\n"
    "  NST_INSTALL through the interpreter and checks its hits and laser cuts against the part\n"
    "  programs, read through the interpreter and placed as the nest places every copy: every\n"
    "  hit of every copy once, within 0.01 in X and Y, with a tool of its shape and size, every\n"
    "  cut once with the beam on, the part's compensation side and its pierces, no cut where a\n"
    "  part moves with the beam off, no other hit or cut, all on the sheet; where the machine's\n"
    "  tables choose the cutting condition, every cut under the condition its size takes there;\n"
    "  a program that cuts far more than asked is a fault at once. Prints a line per program\n"
    "  and a verdict; --quiet prints the faults only. Exit 0 no fault, 1 faults, or a run that\n"
    "  cannot be judged: the work copies of its part programs are gone (a later nesting run\n"
    "  clears them first).\n"
    "  With --program and --source: the laser cuts of the one program (read through the\n"
    "  interpreter, its machine/tool file beside it) against the cuts its source asks for: each\n"
    "  once, within 0.01 mm or 0.001 inch, of its kind, direction and sizes, with the beam on,\n"
    "  none where the source moves with the beam off, no other cut. A part program in place of\n"
    "  the source (a text file, its machine/tool file beside it) asks for its own cuts and punch\n"
    "  hits as the interpreter reads them.\n"
    "  Exit 0 no fault, 1 faults or a file that cannot be read.\n";

// One program against its source: a line, the faults on standard error, the verdict.
int checkOneProgram(const std::string& program, const std::string& source, bool quiet) {
    ncvalidate::ProgramCheck check;
    std::string error;
    if (!ncvalidate::CheckProgramAgainstSource(program, source, check, error)) {
        std::fprintf(stderr, "ncvalidate: %s\n", error.c_str());
        return 1;
    }
    if (!quiet && check.part)
        std::printf("%s  %s  %zu cuts, %zu asked for, %zu hits, %zu asked for (%s)\n",
                    program.c_str(), source.c_str(), check.cuts, check.expected, check.hits,
                    check.expectedHits, check.inch ? "inch" : "mm");
    else if (!quiet)
        std::printf("%s  %s  %zu cuts, %zu asked for (%s)\n", program.c_str(), source.c_str(),
                    check.cuts, check.expected, check.inch ? "inch" : "mm");
    if (!quiet)
        for (const std::string& n : check.notRead)
            std::printf("%s (not read, no fault)\n", n.c_str());
    for (const std::string& f : check.faults)
        std::fprintf(stderr, "%s: %s\n", program.c_str(), f.c_str());
    if (!quiet) {
        if (check.faults.empty())
            std::fputs("1 program, no fault\n", stdout);
        else
            std::printf("1 program, %zu fault%s\n", check.faults.size(),
                        check.faults.size() == 1 ? "" : "s");
    }
    return check.faults.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    const char* program = nullptr;
    const char* source = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool named =
            std::strcmp(argv[i], "--program") == 0 || std::strcmp(argv[i], "--source") == 0;
        if (named && i + 1 < argc) {
            (argv[i][2] == 'p' ? program : source) = argv[i + 1];
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--quiet") != 0) {
            std::fprintf(stderr,
                         named ? "ncvalidate: %s needs a file\n"
                               : "ncvalidate: unknown argument %s\n",
                         argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
        quiet = true;
    }
    if ((program == nullptr) != (source == nullptr)) {
        std::fputs("ncvalidate: --program and --source go together\n", stderr);
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    if (program)
        return checkOneProgram(program, source, quiet);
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
    if (!report.unjudged.empty()) {
        std::fprintf(stderr, "ncvalidate: %s\n", report.unjudged.c_str());
        return 1;
    }
    if (!quiet)
        std::fputs(report.describe().c_str(), stdout);
    if (!report.ok())
        std::fputs(report.faultText().c_str(), stderr);
    if (!quiet)
        std::fputs(report.verdict().c_str(), stdout);
    return report.ok() ? 0 : 1;
}
