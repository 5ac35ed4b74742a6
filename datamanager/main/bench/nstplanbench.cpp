// The benchmark's job and its in-process timing: "nstplanbench write COUNT" fills the output
// folder of the installation NST_INSTALL names with COUNT patterns (.SCH files with varied heads,
// dated one per hour backwards in enumeration order, so that the date sort has work to do);
// "nstplanbench list RUNS" lists that folder and sorts it by date RUNS times as the data manager
// does at start, and prints the median and the slowest run in milliseconds and the rows listed.
#include "datalib/nsdata.h"
#include "datamanager/main/headless.h"
#include "datamanager/main/maindialog.h"
#include "outside/nstsettings/nstsettings.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/installation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string outputFolder() {
    std::string folder;
    if (!NstRegistryGetOutputDir(folder) || folder.empty())
        folder = NsCurrentOutputFolder();
    return folder;
}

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
        d.thickness = 0.5 + (i % 40) * 0.1;
        d.quantity = 1 + i % 7;
        d.ratio = 50.0 + (i * 37 % 500) / 10.0;
        d.punchSeconds = 30 + i % 900;
        d.shearSeconds = i % 3 == 0 ? 20 : 0;
        char name[16];
        std::snprintf(name, sizeof name, "NB%05d", i);
        fixtures::writeSch(inst, folder, name, fixtures::schBytes(d), start - 3600LL * i);
    }
    std::printf("%d patterns in %s\n", count, folder.c_str());
    return 0;
}

int list(int runs) {
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        nstplan::HeadlessHost host;
        nstplan::MainDialogCore dialog(host, {});
        dialog.state().storageFolder = outputFolder();
        dialog.SetUpGrid();
        const auto t0 = std::chrono::steady_clock::now();
        dialog.ListStoragePatterns();
        dialog.SortListByDate();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        rows = dialog.state().listedCount;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("listing and date sort: %d rows, median %.1f ms, slowest %.1f ms (%d runs)\n", rows,
                ms[ms.size() / 2], ms.back(), runs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if ((what != "write" && what != "list") || n <= 0) {
        std::fprintf(stderr, "usage: nstplanbench write COUNT | list RUNS\n");
        return 2;
    }
    if (NsReadConfiguration() != 1)
        return 2;
    return what == "write" ? write(n) : list(n);
}
