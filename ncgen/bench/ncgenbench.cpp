// ncgenbench: the speed benchmark of the NC program generator (developer tool).
//
//   ncgenbench [RUNS] [CPU] [PROGRAM] [SHEET]
//
// Writes a synthetic full sheet (3000 x 1500 mm, 300 parts of 200 source lines each: hits, hole
// rows, bolt circles, grids, rectangles, nibbled lines, round holes, and a repositioning before
// every column of parts; fixed seed) as the job C:\JOBS\P01 of a fresh installation, runs the
// release build's PROGRAM (default ComboGen) RUNS times (default 5) pinned to core CPU (default
// 2), and prints the source lines, the NC blocks, the median wall time, the source lines and NC
// blocks per second and the largest peak memory of a run. Exit 0, or 1 when a run fails
// (the generator ends a finished run with 1).
//
// SHEET: "plain" (the default), "macros" (the parts as 99 macros called in turn under a memory
// that holds two), "combo" (the plain sheet, 13 rows, on a combination machine with an FS
// controller, a laser section of 42 lines after every part), or "split": the sheet's NC text twice
// (2.4 MB) split as the program of a VO controller is, in this process (nc_split), RUNS times; the
// median time of the split. "split-nosync": the same without waiting for the main program to reach
// the disk. "laser": BeamGen's sheet (300 parts of 200 laser lines: rapid moves, lines, arcs,
// shapes, hole patterns and calls of stored macros, pattern 336), the sub-program rewrite on;
// "laser-rewrite": the rewrite alone, RUNS times in this process, on the text the conversion wrote
// ("laser-rewrite-nosync": without waiting for the rewritten text to reach the disk).
// "laser-check": BeamGen's laser sheet written once, as BeamGen writes it, then
// `ncvalidate --program ... --source ...` on it RUNS times (the cut check through the
// interpreter); its line and verdict, the first fault, the median.
#include "ncgen/beamgen/beamjob.h"
#include "ncgen/beamgen/beamrun.h"
#include "ncgen/beamgen/beamsubprog.h"
#include "ncgen/core/job.h"
#include "ncgen/core/split.h"
#include "ncgen/tests/genjob.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/processrunner.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 20; // parts along X, 150 mm apart
constexpr int kRows = 15;    // parts along Y, 100 mm apart
constexpr int kCellX = 150000;
constexpr int kCellY = 100000;

// The turret of the sheet: round, square, rectangle and obround tools, one auto-index rectangle.
const char* const kMachine = "unit METR\n"
                             "thickness 1.6\n"
                             "blank 3000 1500\n"
                             "clamps 500 1500\n"
                             "clamp_size 80 30\n"
                             "material SPCC\n"
                             "model TP3015\n"
                             "controller 0\n"
                             "nibble 8 10\n"
                             "reach 3000 1500\n"
                             "safe_x 0 3000\n"
                             "tool 101 A RO 3\n"
                             "tool 102 A RO 5\n"
                             "tool 103 A RO 10\n"
                             "tool 104 A SQ 10\n"
                             "tool 201 B RE 20 5\n"
                             "tool 202 B OB 8 4\n"
                             "tool 305 C RE 30 5 0 A\n";

std::string num(long v) {
    return std::to_string(v);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One part of 200 lines at its cell's corner (x0, y0), thousandths of a millimetre.
void writePart(std::string& text, long x0, long y0, std::mt19937& random) {
    std::uniform_int_distribution<long> jitter(0, 2000);
    // 150 hits: a perforation of 15 x 10 holes, two tools.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 15; ++c)
            text += "pattern=2: 1=" + num(x0 + 10000 + c * 5000) +
                    " 2=" + num(y0 + 10000 + r * 4000 + jitter(random) / 10) +
                    " 37=" + (r % 2 == 0 ? "101" : "102") + "\n";
    // 10 rows of holes.
    for (int i = 0; i < 10; ++i)
        text += "pattern=18: 1=" + num(x0 + 90000) + " 2=" + num(y0 + 10000 + i * 4000) +
                " 3=" + num(x0 + 130000 + jitter(random)) + " 4=" + num(y0 + 10000 + i * 4000) +
                " 16=8 37=102\n";
    // 5 bolt circles.
    for (int i = 0; i < 5; ++i)
        text += "pattern=6: 1=" + num(x0 + 15000 + i * 25000) + " 2=" + num(y0 + 60000) +
                " 9=8000 12=" + num(jitter(random) * 10) + " 16=6 37=101\n";
    // 5 grids, two of them turned.
    for (int i = 0; i < 5; ++i)
        text += "pattern=31: 1=" + num(x0 + 10000 + i * 25000) + " 2=" + num(y0 + 72000) +
                " 11=" + (i % 3 == 0 ? "30000" : "0") + " 17=4 18=3 21=3000 22=3000 34=72 37=101\n";
    // 10 rectangles: small, narrow and wide.
    for (int i = 0; i < 10; ++i) {
        const long length = i % 3 == 0 ? 12000 : 20000 + jitter(random) * 5;
        const long width = i % 3 == 1 ? 8000 : 16000;
        text += "pattern=4: 1=" + num(x0 + 5000 + i * 14000) + " 2=" + num(y0 + 84000) +
                " 5=" + num(length / 2) + " 6=" + num(width / 2) + " 11=0 37=104\n";
    }
    // 10 nibbled lines.
    for (int i = 0; i < 10; ++i)
        text += "pattern=16: 1=" + num(x0 + 2000) + " 2=" + num(y0 + 2000 + i * 9000) +
                " 5=" + num(40000 + jitter(random)) + " 11=" + (i % 2 == 0 ? "0" : "30000") +
                " 37=103\n";
    // 8 round holes.
    for (int i = 0; i < 8; ++i)
        text += "pattern=30: 1=" + num(x0 + 20000 + i * 15000) + " 2=" + num(y0 + 95000) +
                " 10=" + num(6000 + jitter(random) * 10) + " 37=103\n";
    // 2 slots of the auto-index tool.
    for (int i = 0; i < 2; ++i)
        text += "pattern=3: 1=" + num(x0 + 140000) + " 2=" + num(y0 + 20000 + i * 40000) +
                " 3=" + num(x0 + 140000) + " 4=" + num(y0 + 50000 + i * 40000) + " 37=305\n";
}

// The laser section of a part of the combination sheet at its cell's corner (x0, y0): the laser
// head selected, four groups of a rapid move, a square of four lines and an arc (their
// conditions by size, corner stops, a flag word), a shape (G111-G116 in turn), a hole circle or
// arc and a hole line or grid; back to punching. 42 lines.
void writeLaserSection(std::string& text, long x0, long y0, int part) {
    text += "pattern=48: 62=1\n";
    for (int g = 0; g < 4; ++g) {
        const long x = x0 + 10000 + g * 32000;
        const long y = y0 + 62000;
        text += "pattern=300: 307=" + num(x) + " 308=" + num(y) + "\n";
        text += "pattern=301: 328=" + num(x + 20000) + " 329=" + num(y) + "\n";
        text += "pattern=301: 329=" + num(y + 20000) + " 336=65536\n";
        text += "pattern=301: 328=" + num(x) + "\n";
        text += "pattern=301: 329=" + num(y + 5000) + " 336=262144\n";
        text += "pattern=302: 328=" + num(x + 5000) + " 329=" + num(y) + " 330=" + num(x + 5000) +
                " 331=" + num(y + 5000) + "\n";
        const int shape = (part + g) % 6;
        const std::string at = " 307=" + num(x + 12000) + " 308=" + num(y + 12000);
        static const char* const kShapes[6] = {
            "pattern=303: 309=6000 310=4000 311=500 313=-1000 314=300",
            "pattern=304: 309=5000 310=5000",
            "pattern=305: 309=4000 310=6000",
            "pattern=306: 309=3000 310=6 311=1000 314=300",
            "pattern=307: 309=90000 315=4000 349=0",
            "pattern=335: 309=180000 315=3000 312=1000",
        };
        text += std::string(kShapes[shape]) + at + "\n";
        text += "pattern=308: 330=" + num(x + 25000) + " 331=" + num(y + 25000) +
                " 315=3000 316=0 317=" + (g % 2 == 0 ? "8" : "4") + " 318=45000 336=1792\n";
        text += "pattern=309: 307=" + num(x) + " 308=" + num(y + 30000) + " 317=5 320=4000 311=0" +
                (g % 2 == 0 ? " 319=3 321=4000 334=1" : "") + "\n";
    }
    text += "pattern=48: 62=0\n";
}

// The combination sheet keeps 13 of the 15 rows: with its laser sections the main block stays
// within the 65,535 lines a source block can count.
constexpr int kComboRows = 13;

std::string sheetSource(long& lines, bool laser = false) {
    std::mt19937 random(20260531);
    std::string text = "pattern=27: 1=3000000 2=1500000\n";
    lines = 1;
    const int rows = laser ? kComboRows : kRows;
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0) {
            // Repositioning before every column past the first.
            text += "pattern=8: 1=" + num(c * kCellX) + " 2=100000 26=0\n";
            ++lines;
        }
        for (int r = 0; r < rows; ++r) {
            writePart(text, static_cast<long>(c) * kCellX, static_cast<long>(r) * kCellY, random);
            lines += 200;
            if (laser) {
                writeLaserSection(text, static_cast<long>(c) * kCellX,
                                  static_cast<long>(r) * kCellY, c * kRows + r);
                lines += 42;
            }
        }
    }
    text += "pattern=28:\n";
    return text;
}

// The same 300 parts as 99 macros of one part each (macro k at its own random part), called in
// turn with an offset at every cell. The controller memory holds two of them, so that nearly
// every call erases stored macros and writes its macro again: the lines handled are counted as
// the main block's lines plus the macro's 200 lines at every call.
std::string macroSheetSource(long& lines) {
    std::mt19937 random(20260531);
    std::string main = "pattern=27: 1=3000000 2=1500000\n";
    lines = 1;
    int k = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0) {
            main += "pattern=8: 1=" + num(c * kCellX) + " 2=100000 26=0\n";
            ++lines;
        }
        for (int r = 0; r < kRows; ++r) {
            main += "pattern=7: 23=" + num(static_cast<long>(c) * kCellX) +
                    " 24=" + num(static_cast<long>(r) * kCellY) + " 29=" + num(k % 99 + 1) + "\n";
            lines += 201;
            ++k;
        }
    }
    main += "pattern=28:\n";
    std::string macros;
    for (int m = 1; m <= 99; ++m) {
        macros += "block " + num(m) + "\n";
        writePart(macros, 0, 0, random);
    }
    return main + macros;
}

// The laser machine of BeamGen's sheet: metric, family 6, decimals '3', no clamps in the way.
const char* const kLaserMachine = "unit METR\n"
                                  "machine_unit METR\n"
                                  "thickness 2.0\n"
                                  "blank 3000 1500\n"
                                  "material SUS304\n"
                                  "machine_name FS3015\n"
                                  "model FS3015\n"
                                  "controller FS16\n"
                                  "digits 3\n"
                                  "reach 3050 1550\n"
                                  "sub_call b\n";

constexpr int kLaserMacros = 10;

// One part of the laser sheet at (x0, y0): 20 groups of a rapid move, a square of four lines, an
// arc, a shape (G111-G117 in turn), a hole circle, a hole line or grid and a call of one of the
// stored macros (pattern 336): 200 lines.
void writeLaserPart(std::string& text, long x0, long y0, int part) {
    for (int g = 0; g < 20; ++g) {
        const long x = x0 + 5000 + (g % 5) * 28000;
        const long y = y0 + 5000 + (g / 5) * 23000;
        text += "pattern=300: 307=" + num(x) + " 308=" + num(y) + "\n";
        text += "pattern=301: 328=" + num(x + 10000) + " 329=" + num(y) + " 362=" +
                num(g % 3 + 1) + "\n";
        text += "pattern=301: 329=" + num(y + 10000) + "\n";
        text += "pattern=301: 328=" + num(x) + "\n";
        text += "pattern=301: 329=" + num(y + 2000) + "\n";
        text += "pattern=302: 328=" + num(x + 2000) + " 329=" + num(y) + " 330=" + num(x + 2000) +
                " 331=" + num(y + 2000) + "\n";
        static const char* const kShapes[7] = {
            "pattern=303: 309=6000 310=4000 311=500 313=-1000 314=300",
            "pattern=304: 309=5000 310=5000",
            "pattern=305: 309=4000 310=6000",
            "pattern=306: 309=3000 310=6 311=1000 314=300",
            "pattern=307: 309=90000 315=4000",
            "pattern=335: 309=180000 315=3000 312=1000",
            "pattern=339: 309=3000 347=1000 348=500",
        };
        text += std::string(kShapes[(part + g) % 7]) + " 307=" + num(x + 15000) +
                " 308=" + num(y + 5000) + "\n";
        text += "pattern=308: 330=" + num(x + 20000) + " 331=" + num(y + 15000) +
                " 315=2000 316=0 317=" + (g % 2 == 0 ? "8 318=45000" : "4 318=30000") + "\n";
        text += "pattern=309: 307=" + num(x) + " 308=" + num(y + 18000) + " 317=5 320=3000 311=0" +
                (g % 2 == 0 ? " 319=3 321=2000 363=1" : "") + "\n";
        text += "pattern=336: 325=" + num((part + g) % kLaserMacros + 1) + " 307=" +
                num(x + 24000) + " 308=" + num(y + 2000) + "\n";
    }
}

std::string laserSheetSource(long& lines) {
    std::string text = "block 0\n";
    lines = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            writeLaserPart(text, static_cast<long>(c) * kCellX, static_cast<long>(r) * kCellY,
                           c * kRows + r);
            lines += 200;
        }
    text += "pattern=28: 326=2\n";
    ++lines;
    // Each macro: a small square and a hole circle, written once at its first call.
    for (int m = 1; m <= kLaserMacros; ++m) {
        text += "block " + num(m) + "\n";
        text += "pattern=300: 307=0 308=0\n";
        text += "pattern=301: 328=" + num(1000 + m * 100) + "\n";
        text += "pattern=301: 329=1000\npattern=301: 328=0\npattern=301: 329=0\n";
        text += "pattern=308: 330=500 331=500 315=300 317=4 318=90000\n";
        lines += 6;
    }
    return text;
}

struct Run {
    double wall = 0;
    double cpu = 0; // user + system
    long peakKb = 0;
    int status = -1;
};

Run runOnce(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, int cpu) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec * 1e-6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The split of a VO controller's program: the sheet's NC text twice, split RUNS times.
int benchSplit(genjob::Job& job, const std::string& program, int runs, int cpu, bool durable) {
    const auto env = job.installation().environment();
    Run made = runOnce(program, genjob::arguments(job, "/nest %JOB% 1"), env, cpu);
    if (made.status != 1)
        return 1;
    const std::string gcd = job.installation().readFile(std::string(genjob::kJob) + ".GCD");
    const std::string big = gcd + gcd;
    for (const auto& [variable, value] : env)
        setenv(variable.c_str(), value.c_str(), 1);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    // Without durable commits the main program is not waited for on the disk either: the time of
    // the split's own work, apart from the disk's.
    textfile::setDurableCommits(durable);
    std::vector<double> times;
    std::size_t pieces = 0;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        job.installation().writeFile("C:\\JOBS\\BIG.GCD", big);
        gen_reset(comboGenVariant());
        const auto start = std::chrono::steady_clock::now();
        try {
            nc_split("C:\\JOBS\\BIG.GCD");
        } catch (const GenExit&) {
            std::fprintf(stderr, "ncgenbench: the split failed\n");
            return 1;
        }
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        pieces = gen_job().madePieces.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("NC text %zu bytes, %zu pieces\n", big.size(), pieces);
    std::printf("split time median %.3f s (sorted:", times[times.size() / 2]);
    for (double t : times)
        std::printf(" %.3f", t);
    std::printf(")\n");
    return 0;
}

// The sub-program rewrite alone: the laser sheet's NC text as the conversion wrote it (the rewrite
// switch off), rewritten RUNS times in this process.
int benchRewrite(genjob::Job& job, const std::string& program, int runs, int cpu, bool durable) {
    const auto env = job.installation().environment();
    job.installation().writeFile(job.installation().folder("FMS_DATA") + "FNCONF.DAT",
                                 std::string(sizeof(NsFnConfRecord), '\0'));
    Run made = runOnce(program, genjob::arguments(job, "/nest %JOB% 1"), env, cpu);
    if (made.status != 1)
        return 1;
    const std::string lcd = job.installation().readFile(std::string(genjob::kJob) + ".LCD");
    for (const auto& [variable, value] : env)
        setenv(variable.c_str(), value.c_str(), 1);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    // Without durable commits: the rewrite's own work, apart from the disk's.
    textfile::setDurableCommits(durable);
    std::vector<double> times;
    std::size_t after = 0;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        job.installation().writeFile(std::string(genjob::kJob) + ".LCD", lcd);
        gen_reset(beamGenVariant());
        beam_reset();
        gen_job().ncPath = std::string(genjob::kJob) + ".LCD";
        beam_state().current.sub_call_kind = 'b';
        const auto start = std::chrono::steady_clock::now();
        beam_rewrite_subprograms();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        after = job.installation().readFile(std::string(genjob::kJob) + ".LCD").size();
    }
    std::sort(times.begin(), times.end());
    // The text's rewrite in memory alone (no file read or written).
    std::string text = lcd;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::vector<double> memory;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        long long highest = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::string out = beam_sub_rewrite(text, 2500, 'b', true, highest);
        memory.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (out.empty())
            return 1;
    }
    std::sort(memory.begin(), memory.end());
    std::printf("in memory alone: median %.4f s\n", memory[memory.size() / 2]);
    std::printf("NC text %zu bytes, rewritten %zu bytes\n", lcd.size(), after);
    std::printf("rewrite time median %.4f s (sorted:", times[times.size() / 2]);
    for (double t : times)
        std::printf(" %.4f", t);
    std::printf(")\n");
    return 0;
}

// The laser sheet's program checked against its source by ncvalidate, RUNS times.
int benchLaserCheck(genjob::Job& job, const std::string& program, int runs, int cpu) {
    auto env = job.installation().environment();
    Run made = runOnce(program, genjob::arguments(job, "/nest %JOB% 1"), env, cpu);
    if (made.status != 1)
        return 1;
    fixtures::writeInterpreterFiles(job.installation());
    const std::string checker = testsupport::builtProgram("ncvalidate");
    const std::vector<std::string> args = {"--program", std::string(genjob::kJob) + ".LCD",
                                           "--source", std::string(genjob::kJob) + ".LRC"};
    testsupport::RunOptions o;
    o.env = env;
    o.args = args;
    o.timeoutSeconds = 600;
    const testsupport::RunResult shown = testsupport::runProgram(checker, o);
    std::fputs(shown.out.c_str(), stdout);
    std::printf("exit %d, %zu lines on standard error; the first: %s\n", shown.exitCode,
                static_cast<std::size_t>(std::count(shown.err.begin(), shown.err.end(), '\n')),
                shown.err.substr(0, shown.err.find('\n')).c_str());
    std::fflush(stdout);
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 1); ++i)
        times.push_back(runOnce(checker, args, env, cpu).wall);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("check time median %.3f s (runs:", sorted[sorted.size() / 2]);
    for (double t : times)
        std::printf(" %.3f", t);
    std::printf(")\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int cpu = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string name = argc > 3 ? argv[3] : "ComboGen";
    const std::string sheet = argc > 4 ? argv[4] : "plain";
    long lines = 0;
    std::string source;
    std::string machine = kMachine;
    std::string tables;
    if (sheet == "macros") {
        source = macroSheetSource(lines);
        machine += "macro_memory 8000\n";
    } else if (sheet == "combo") {
        // The combination machine: an FS controller with its laser tables.
        source = sheetSource(lines, true);
        machine = replaceAll(machine, "model TP3015\ncontroller 0\n",
                             "machine_name FS3015\nmodel FS3015\ncontroller FS3015\n");
        tables = "tb2 0.5 3 -3 1 0 120\ntl1 SPCC 1.6 MILD STEEL\n"
                 "tl3 SPCC 1.6 0 5 2 50 4 200 7\ntl3 SPCC 1.6 1 5 3 50 5\n"
                 "tl3 SPCC 1.6 2 5 6 50 8\ntl3 SPCC 1.6 3 5 9 50 10\n"
                 "tl3 SPCC 1.6 4 5 2 25 4 150 7\ntl3 SPCC 1.6 5 5 2 25 4 150 7\n";
    } else if (sheet.rfind("laser", 0) == 0) {
        source = laserSheetSource(lines);
        machine = kLaserMachine;
        // The interpreter of the check stores the macros in a memory (BeamGen measures none).
        if (sheet == "laser-check")
            machine += "macro_memory 8000\n";
        tables = "fnconf use_cut_condition_2 1\nfnconf sub_program_mode 1\ncsubnumb 2500\n";
    } else {
        source = sheetSource(lines);
    }
    const bool laserJob = sheet.rfind("laser", 0) == 0;
    genjob::Job job(laserJob ? genjob::kLaserFiles : genjob::kPunchFiles);
    std::string error;
    if (!job.prepare(source, machine, tables, error)) {
        std::fprintf(stderr, "ncgenbench: %s\n", error.c_str());
        return 1;
    }
    const std::string program = testsupport::builtProgram(name);
    if (sheet == "split" || sheet == "split-nosync")
        return benchSplit(job, program, runs, cpu, sheet == "split");
    if (sheet == "laser-rewrite" || sheet == "laser-rewrite-nosync")
        return benchRewrite(job, program, runs, cpu, sheet == "laser-rewrite");
    if (sheet == "laser-check")
        return benchLaserCheck(job, program, runs, cpu);
    const std::vector<std::string> args = genjob::arguments(job, "/nest %JOB% 1");
    const auto env = job.installation().environment();
    std::vector<Run> results;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        results.push_back(runOnce(program, args, env, cpu));
        // A finished run ends with 1.
        if (results.back().status != 1) {
            std::fprintf(stderr, "ncgenbench: %s ended with %d\n", name.c_str(),
                         results.back().status);
            return 1;
        }
    }
    std::string gcd = job.installation().readFile(std::string(genjob::kJob) +
                                                  (laserJob ? ".LCD" : ".GCD"));
    // The pieces of a split hold the rest of the program.
    for (int piece = 1; piece < 1000; ++piece) {
        std::string pieceName = "P01" + std::to_string(piece);
        if (pieceName.size() > 8)
            break;
        const std::string path = "C:\\JOBS\\" + pieceName + ".GCD";
        if (!job.installation().fileExists(path))
            break;
        gcd += job.installation().readFile(path);
    }
    const long blocks = static_cast<long>(std::count(gcd.begin(), gcd.end(), '\n'));
    std::vector<double> walls, cpus;
    long peak = 0;
    for (const Run& r : results) {
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        peak = std::max(peak, r.peakKb);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    const double median = walls[walls.size() / 2];
    std::printf("source lines %ld, NC lines %ld, NC bytes %zu\n", lines, blocks, gcd.size());
    std::printf("wall time median %.3f s (runs:", median);
    for (const Run& r : results)
        std::printf(" %.3f", r.wall);
    std::printf(")\n");
    std::printf("CPU time median %.3f s (user + system)\n", cpus[cpus.size() / 2]);
    std::printf("source lines per second %.0f, NC blocks per second %.0f\n", lines / median,
                blocks / median);
    std::printf("peak memory %.1f MB\n", peak / 1024.0);
    if (sheet == "macros") {
        long stores = 0, calls = 0;
        for (std::size_t at = gcd.find("\nU"); at != std::string::npos;
             at = gcd.find("\nU", at + 1))
            ++stores;
        for (std::size_t at = gcd.find("\nW"); at != std::string::npos;
             at = gcd.find("\nW", at + 1))
            ++calls;
        std::printf("\"U\" blocks (storage starts and erases) %ld, calls of a stored macro %ld\n",
                    stores, calls);
    }
    return 0;
}
