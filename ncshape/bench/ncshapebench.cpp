// The interpreter's benchmark program, run in an installation (NST_INSTALL):
//   ncshapebench write PROG HITS   writes a part program of HITS single hits of a round tool (the
//                                  machine/tool file of the sample part FLANGE-C beside it)
//   ncshapebench run PROG          the reading pass and the execution loop, buffers freed
//   ncshapebench analyze PROG      NcShapeLib::AnalyzeGCode: the object model built and freed
//   ncshapebench write-patterns PROG   writes a program of 2,000 lines: 50 blocks of 200 hits
//                                  (G69 lines and G68 arcs, one after the other) among single hits
//   ncshapebench hits PROG         as "run", counting the hits drawn
// "run" and "analyze" print the program's lines, the CPU and wall seconds of the work and the
// lines per CPU second; "hits" the hits drawn and the hits per CPU second.
#include "ncshape/core/ncshapecore.h"
#include "ncshape/ncshapelib.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>

namespace {

const char kMachineFile[] = "C:\\KTV9R\\INP\\FLANGE-C.GMT";

int usage() {
    std::fputs("usage: ncshapebench write PROG HITS | run PROG | analyze PROG | write-patterns "
               "PROG | hits PROG\n",
               stderr);
    return 2;
}

bool copyFile(const std::string& from, const std::string& to) {
    FILE* in = textfile::open(from, "rb");
    if (!in)
        return false;
    FILE* out = textfile::open(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

// A sheet of 3000 x 1500 mm punched row by row with tool 107 (round, 10 mm), 5 mm apart: the
// program's lines are the hits, the tool's first hit, the sheet reference and the end.
int write(const std::string& path, long hits) {
    FILE* out = textfile::open(path, "wt");
    if (!out)
        return 1;
    std::fputs("G92X3000.Y1500.\n", out);
    const long perRow = 500;
    for (long i = 0; i < hits; ++i) {
        const double x = 10.0 + 5.0 * static_cast<double>(i % perRow);
        const double y = 10.0 + 5.0 * static_cast<double>(i / perRow % 280);
        if (i == 0)
            std::fprintf(out, "G90X%.1fY%.1fT107\n", x, y);
        else
            std::fprintf(out, "X%.1fY%.1f\n", x, y);
    }
    std::fputs("G50\n", out);
    if (std::fclose(out) != 0)
        return 1;
    return copyFile(kMachineFile, NcMachineFilePath(path)) ? 0 : 1;
}

// 2,000 lines with the tool 107 of FLANGE-C: 50 pattern blocks of 200 hits each, G69 lines (199
// steps of 2 mm) and G68 full circles (199 steps of 1.58 mm at radius 50, a negative width keeps
// the pitch), each followed by single hits.
int writePatterns(const std::string& path) {
    FILE* out = textfile::open(path, "wt");
    if (!out)
        return 1;
    const int blocks = 50, lines = 2000;
    // Besides the sheet, the first hit, the end and two lines a block (its position and itself).
    const int singles = lines - 3 - 2 * blocks;
    std::fputs("G92X3000.Y1500.\nG90X10.Y10.T107\n", out);
    for (int b = 0; b < blocks; ++b) {
        const double y = 20.0 + 25.0 * b;
        if (b % 2 == 0)
            std::fprintf(out, "G90X10.Y%.1f\nG69 I398. J0 Q2.\n", y);
        else
            std::fprintf(out, "G90X600.Y%.1f\nG68 I50. J0 K360. P-1. Q1.58\n", y + 50.0);
        const int share = singles / blocks + (b < singles % blocks ? 1 : 0);
        for (int i = 1; i <= share; ++i)
            std::fprintf(out, "X%.1fY%.1f\n", 1200.0 + 5.0 * i, y);
    }
    std::fputs("G50\n", out);
    if (std::fclose(out) != 0)
        return 1;
    return copyFile(kMachineFile, NcMachineFilePath(path)) ? 0 : 1;
}

// The hits drawn by a run: one primitive group each (the round tool's circle).
int hitsDrawn() {
    int hits = 0;
    for (int i = 0; i < gNc.blocks.count(); ++i)
        for (const PrimNode* n = gNc.blocks.at(i).primitives; n; n = n->next)
            ++hits;
    return hits;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The work's CPU time (user and system: page faults are a large part of a big program's cost),
// its wall time on a machine shared with others, and lines per CPU second.
template <class F> int timed(const char* what, F work, const char* unit = "lines") {
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int lines = work();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    if (lines < 0)
        return 1;
    std::printf("%s %s %d cpu %.4f wall %.4f %s/s %.0f\n", what, unit, lines, cpu, wall, unit,
                lines / cpu);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    if (!notice::requireInstallation())
        return -1;
    const std::string mode = argv[1], path = argv[2];
    if (mode == "write" && argc == 4)
        return write(path, std::atol(argv[3]));
    if (mode == "run" && argc == 3)
        return timed("run", [&] {
            const int result = NcInterpretProgram(path);
            const int lines = gNc.blocks.count();
            NcFreeRunBuffers();
            return result < 0 ? -1 : lines;
        });
    if (mode == "write-patterns" && argc == 3)
        return writePatterns(path);
    if (mode == "hits" && argc == 3)
        return timed(
            "hits",
            [&] {
                const int result = NcInterpretProgram(path);
                const int hits = hitsDrawn();
                NcFreeRunBuffers();
                return result < 0 ? -1 : hits;
            },
            "hits");
    if (mode == "analyze" && argc == 3)
        return timed("analyze", [&] {
            NcShapeLib lib;
            if (!lib.AnalyzeGCode(path.c_str()))
                return -1;
            const int lines = static_cast<int>(lib.GetGCodeList().size());
            lib.Reset();
            return lines;
        });
    return usage();
}
