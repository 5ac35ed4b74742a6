// The benchmark's job and its in-process timing: "nstplanbench write COUNT" fills the output
// folder of the installation NST_INSTALL names with COUNT patterns (.SCH files with varied heads,
// dated one per hour backwards in enumeration order, so that the date sort has work to do);
// "nstplanbench list RUNS" lists that folder and sorts it by date RUNS times as the data manager
// does at start, and prints the median and the slowest run in milliseconds and the rows listed.
// "nstplanbench writeorder COUNT" writes the schedule BENCH of COUNT patterns with 50 nested parts
// each (.RES "6.10" in the batch folder, .LIN "5.00" and .LI1 in the schedule folder);
// "nstplanbench order RUNS" saves it RUNS times in the reversed order ("&Save Schedule") and
// prints the median and the slowest run.
// "nstplanbench writereport COUNT" writes the schedule REPORT of COUNT patterns with 30 part
// records and 10 tools each (.SCH, .GMT, the .RES with their parts and sheets, .LIN);
// "nstplanbench report RUNS" builds its production schedule (every section, the job summary on)
// RUNS times into FMS_TEMP\nstprint.txt and prints the median and the slowest run.
#include "datalib/nsdata.h"
#include "datamanager/main/headless.h"
#include "datamanager/main/maindialog.h"
#include "datamanager/main/scheduleorder.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/installation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The registry's folder is used only when the lookup succeeds and gives a non-empty text;
// otherwise the current output folder of the data library is taken. write and list both go through
// here, so a list run reads the folder that write filled.
std::string outputFolder() {
    std::string folder;
    if (!NstRegistryGetOutputDir(folder) || folder.empty())
        folder = NsCurrentOutputFolder();
    return folder;
}

// Writes COUNT .SCH files, NB00000 upwards, straight through the fixtures; no dialog takes part.
// Exit code 2 stands for a missing NST_INSTALL, as in the other two writers.
int write(int count) {
    const char* root = std::getenv("NST_INSTALL");
    if (!root) {
        std::fprintf(stderr, "NST_INSTALL is not set\n");
        return 2;
    }
    testsupport::Installation inst{std::string(root)};
    const std::string folder = outputFolder();
    const std::int64_t start = 1600000000;
    for (int i = 0; i < count; ++i) {
        fixtures::SchDesc d;
        // The moduli give the heads different values that repeat on each run. Thickness goes from
        // 0.5 to 4.4 in 40 steps, quantity from 1 to 7. The ratio jumps instead of rising: i = 13
        // gives 481 % 500, so 98.1, and i = 14 gives 518 % 500 = 18, so 51.8.
        d.thickness = 0.5 + (i % 40) * 0.1;
        d.quantity = 1 + i % 7;
        d.ratio = 50.0 + (i * 37 % 500) / 10.0;
        d.punchSeconds = 30 + i % 900;
        d.shearSeconds = i % 3 == 0 ? 20 : 0;
        char name[16];
        std::snprintf(name, sizeof name, "NB%05d", i);
        // NB00000 is the newest file and each later name is an hour older: NB00002 gets 1600000000
        // - 7200 = 1599992800. The LL keeps the product in 64 bits; in a 32-bit int it would
        // overflow from i = 596524 on.
        fixtures::writeSch(inst, folder, name, fixtures::schBytes(d), start - 3600LL * i);
    }
    std::printf("%d patterns in %s\n", count, folder.c_str());
    return 0;
}

// Each run gets a new host and dialog, so no rows or sort state pass from one run to the next.
int list(int runs) {
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        nstplan::HeadlessHost host;
        nstplan::MainDialogCore dialog(host, {});
        dialog.state().storageFolder = outputFolder();
        dialog.SetUpGrid();
        // The clock starts after the dialog is built and its grid set up, so only the listing and
        // the date sort are measured. steady_clock does not jump when the system time is changed.
        const auto t0 = std::chrono::steady_clock::now();
        dialog.ListStoragePatterns();
        dialog.SortListByDate();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        rows = dialog.state().listedCount;
    }
    // The median and the slowest run are read by position, so the times must be sorted first. With
    // an even number of runs the upper of the two middle values is shown: index 2 of 4. main
    // refuses RUNS below 1, so the vector has at least one entry here.
    std::sort(ms.begin(), ms.end());
    std::printf("listing and date sort: %d rows, median %.1f ms, slowest %.1f ms (%d runs)\n", rows,
                ms[ms.size() / 2], ms.back(), runs);
    return 0;
}

constexpr int kNestedPerPattern = 50;
constexpr int kOrderParts = 200;

// Builds the three files of BENCH in memory and writes them at the end. Pattern names start at
// NB00001 here, not at NB00000 as in write, and order rebuilds the same names from the count
// alone, so a change to the naming has to be made in both.
int writeOrder(int count) {
    const char* root = std::getenv("NST_INSTALL");
    if (!root) {
        std::fprintf(stderr, "NST_INSTALL is not set\n");
        return 2;
    }
    testsupport::Installation inst{std::string(root)};
    std::string res = "6.10\r\n";
    char line[512];
    std::snprintf(line, sizeof line, "BENCH,20240101,71.5,%d,0,1,%d\r\n", kOrderParts, count);
    res += line;
    for (int p = 1; p <= kOrderParts; ++p) {
        std::snprintf(line, sizeof line, "%d,C:\\KTV9R\\INP\\PART%04d,PN-%04d,%d,%d\r\n", p, p, p,
                      40 + p % 9, 40 + p % 9);
        res += line;
    }
    res += "SPCC,1.600,2500.000,1250.000,5.000," + std::to_string(count) + ",SPCC16,3\r\n";
    // The pattern count must stay on the third line of the .LIN file, because order reads it from
    // there.
    std::string lin = "5.00\r\nBENCH\r\n" + std::to_string(count) + "\r\n";
    std::string li1;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "NB%05d", i);
        std::snprintf(line, sizeof line, "%d,%s,SPCC,1.600,2500.000,1250.000,%.1f%%,%d\r\n", i,
                      name, 60.0 + i % 30, kNestedPerPattern);
        res += line;
        for (int k = 0; k < kNestedPerPattern; ++k) {
            // Takes 50 consecutive part numbers starting at a point that moves by 7 per pattern
            // and wraps after 200. Pattern 1 starts at PART0008; pattern 28 reaches PART0200 at k
            // = 3 and goes on with PART0001. As 50 is less than 200, no part occurs twice in a
            // pattern, and each number has a row in the part list above.
            std::snprintf(line, sizeof line, "PART%04d,%d,%d.000,%d.000\r\n",
                          (i * 7 + k) % kOrderParts + 1, 1 + k % 4, 10 * k, 20 * k);
            res += line;
        }
        lin += std::to_string(i) + ",C:\\KTV9R\\OUT," + name + ",SPCC,1.600,1\r\n";
        // A row of fixed columns: the text is padded and cut to 80 characters, the name padded to
        // 32, the number right-aligned in 5, then a space and the date, 126 characters before the
        // line end. A number above 99999 would widen the row.
        std::snprintf(line, sizeof line, "%-80.80s%-32s%5d 20240101\r\n",
                      "SPCC 1.600 2500.000 1250.000", name, i);
        li1 += line;
    }
    inst.writeFile("C:\\KTV9R\\BATCH\\BENCH.RES", res);
    inst.writeFile("C:\\KTV9R\\SCHEDULE\\BENCH.LIN", lin);
    inst.writeFile("C:\\KTV9R\\SCHEDULE\\BENCH.LI1", li1);
    std::printf("schedule BENCH: %d patterns of %d nested parts, .RES %zu bytes\n", count,
                kNestedPerPattern, res.size());
    return 0;
}

// Needs the files of writeorder and ends with code 2 when the .LIN file cannot be read. The saves
// go to the real schedule, so it is changed by the benchmark.
int order(int runs) {
    std::vector<std::string> names;
    std::string path, lin;
    NsMakeSchedulePath("BENCH.LIN", path);
    if (!textfile::readAll(path, lin)) {
        std::fprintf(stderr, "no schedule BENCH: run writeorder first\n");
        return 2;
    }
    // Skips two line ends and reads the number behind them. In "5.00\r\nBENCH\r\n20\r\n" the line
    // ends are at 5 and 12, so atoi starts at 13 and stops at the carriage return with 20.
    const int count = std::atoi(lin.c_str() + lin.find('\n', lin.find('\n') + 1) + 1);
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "NB%05d", i);
        names.push_back(name);
    }
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // Reversing before each save, outside the measured time, means that with two or more
        // patterns a run does not repeat the order of the run before it. The first run saves
        // descending names, the second ascending ones, and so on.
        std::reverse(names.begin(), names.end());
        const auto t0 = std::chrono::steady_clock::now();
        const int result = nstplan::SaveScheduleOrder("BENCH", names);
        const auto t1 = std::chrono::steady_clock::now();
        // A failed save ends the benchmark without a summary, so its time cannot distort the
        // median.
        if (result != 1) {
            std::fprintf(stderr, "the schedule order was not saved\n");
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("save schedule order: %d patterns, median %.1f ms, slowest %.1f ms (%d runs)\n",
                count, ms[ms.size() / 2], ms.back(), runs);
    return 0;
}

constexpr int kReportParts = 30;
constexpr int kReportTools = 10;

// Writes a schedule whose files agree with each other: .RES and .LIN refer to the parts and
// patterns for which the .SCH and .GMT files are made in the same loops. The schedule has 4 * 30 =
// 120 parts, of which each pattern uses 30.
int writeReport(int count) {
    const char* root = std::getenv("NST_INSTALL");
    if (!root) {
        std::fprintf(stderr, "NST_INSTALL is not set\n");
        return 2;
    }
    testsupport::Installation inst{std::string(root)};
    char line[512];
    std::string lin = "5.00\r\nREPORT\r\n" + std::to_string(count) + "\r\n";
    std::string res = "6.10\r\n";
    std::snprintf(line, sizeof line, "REPORT,20240101,71.5,%d,0,%d,%d\r\n", kReportParts * 4,
                  count, count);
    res += line;
    for (int p = 1; p <= kReportParts * 4; ++p) {
        // The last two fields run with periods 9 and 11, so either can be the larger: part 1 gets
        // 41 and 39, part 9 gets 40 and 47.
        std::snprintf(line, sizeof line, "%d,C:\\KTV9R\\INP\\PART%04d,PN-%04d,%d,%d\r\n", p,
                      p, p, 40 + p % 9, 38 + p % 11);
        res += line;
    }
    for (int i = 1; i <= count; ++i) {
        // The 1 + i % 4 here is the same expression as the quantity in the .SCH head of pattern i
        // below; change both together.
        std::snprintf(line, sizeof line, "SPCC,1.600,2500.000,1250.000,5.000,%d,SPCC16,%d\r\n",
                      1 + i % 4, i % 9);
        res += line;
    }
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "RP%05d", i);
        fixtures::SchDesc d;
        d.quantity = 1 + i % 4;
        d.punchSeconds = 120 + i % 300;
        NsSchHead head = fixtures::schHead(d);
        // Must equal the number of records appended below, and must be set before the head is
        // turned into bytes.
        head.record_count = kReportParts;
        std::string sch = fixtures::bytesOf(head);
        for (int k = 0; k < kReportParts; ++k) {
            // Zeroing the record fills the unused rest of its text fields, so repeated runs write
            // the same bytes.
            NsSchRecord r{};
            // Wraps within the 120 parts of the .RES: pattern 17 starts at part 120 and goes on
            // with part 1. The number is also stored as order_number, which matches the first
            // field of that part's .RES row.
            const int part = (i * 7 + k) % (kReportParts * 4) + 1;
            std::snprintf(r.part_path, sizeof r.part_path, "C:\\KTV9R\\INP\\PART%04d.GCD",
                          part);
            std::snprintf(r.part_number, sizeof r.part_number, "PN-%04d", part);
            r.quantity = 1 + k % 5;
            r.bin = static_cast<std::int16_t>(k % 12);
            r.turned = k % 3 == 0;
            r.filler = 0;
            r.order_number = static_cast<std::int16_t>(part);
            r.size_x = 50000 + 1000 * k;
            r.size_y = 30000 + 700 * k;
            sch += fixtures::bytesOf(r);
        }
        fixtures::writeSch(inst, "C:\\KTV9R\\OUT", name, sch, 1600000000 - 3600LL * i);
        fixtures::MachineDesc m;
        for (int t = 1; t <= kReportTools; ++t) {
            // Tool numbers lie 13 apart and wrap after 300, so the ten tools of a pattern differ:
            // pattern 1 gets 15, 28 and so on up to 132.
            _tools tool = fixtures::tool((i + t * 13) % 300 + 1, 'A', "RO", 1.0 + t);
            tool.hits = static_cast<std::uint16_t>(10 * t);
            m.tools.push_back(tool);
        }
        inst.writeFile(std::string("C:\\KTV9R\\OUT\\") + name + ".GMT",
                       fixtures::gmtBytes(fixtures::gmtHead(m), m));
        lin += std::to_string(i) + ",C:\\KTV9R\\OUT," + name + "\r\n";
    }
    inst.writeFile("C:\\KTV9R\\BATCH\\REPORT.RES", res);
    inst.writeFile("C:\\KTV9R\\SCHEDULE\\REPORT.LIN", lin);
    std::printf("schedule REPORT: %d patterns of %d parts and %d tools\n", count, kReportParts,
                kReportTools);
    return 0;
}

// Measures only BuildScheduleReport. The dialog, the listing and the choice of row 1 are prepared
// anew for each run before the clock starts, and each run uses the same report path.
int report(int runs) {
    std::vector<double> ms;
    int listed = 0;
    for (int i = 0; i < runs; ++i) {
        nstplan::HeadlessHost host;
        nstplan::MainDialogCore dialog(host, {});
        nstplan::MainDialogState& s = dialog.state();
        dialog.SetUpGrid();
        s.listMode = nstplan::kScheduleMode;
        s.scheduleName = "REPORT";
        s.customPrint = 1;
        NsMakeTempPath("nstprint.txt", s.reportBasePath);
        s.reportPath = s.reportBasePath;
        // The mode and schedule name must be set before this call, and the row selection after it
        // needs the listed rows.
        dialog.ListSchedulePatterns();
        listed = s.listedCount;
        dialog.SelectPatternFiles(1);
        const auto t0 = std::chrono::steady_clock::now();
        const int built = dialog.BuildScheduleReport(0, 1, 1, 1, 1, 1, 1);
        const auto t1 = std::chrono::steady_clock::now();
        if (built != 1) {
            std::fprintf(stderr, "the report was not built\n");
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("schedule report: %d patterns, median %.1f ms, slowest %.1f ms (%d runs)\n", listed,
                ms[ms.size() / 2], ms.back(), runs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    // A missing or non-numeric count becomes 0 and is refused below together with negative ones,
    // so the subcommands can rely on n being at least 1.
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if ((what != "write" && what != "list" && what != "writeorder" && what != "order" &&
         what != "writereport" && what != "report") ||
        n <= 0) {
        std::fprintf(stderr, "usage: nstplanbench write COUNT | list RUNS | writeorder COUNT | "
                             "order RUNS | writereport COUNT | report RUNS\n");
        return 2;
    }
    // The arguments are checked first, so a usage error is reported without any configuration; the
    // subcommands start only after it has been read.
    if (NsReadConfiguration() != 1)
        return 2;
    if (what == "writeorder")
        return writeOrder(n);
    if (what == "order")
        return order(n);
    if (what == "writereport")
        return writeReport(n);
    if (what == "report")
        return report(n);
    return what == "write" ? write(n) : list(n);
}
