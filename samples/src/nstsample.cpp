// nstsample: builds the sample installation from the sources in samples/, checks it, and
// describes what it holds in a shop's words.
//
//   nstsample [--sources DIR] [--no-links] [--unloading] FOLDER
//                                                   build the installation in FOLDER, then check it
//                                                   (--unloading: with the unloading job's
//                                                   RVANE_PARTS.DAT and RVANE_LAYOUT.DAT)
//   nstsample --check FOLDER                        check an installation
//   nstsample --describe FOLDER                     describe an installation
//
// The built installation links the programs beside nstsample into its program folder FMS_BIN
// (unless --no-links). Exit code 0 when everything went well, 1 otherwise.
#include "samples/src/sample.h"
#include "samples/src/samplecheck.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: nstsample [--sources DIR] [--no-links] [--unloading] FOLDER\n"
                      "       nstsample --check FOLDER\n"
                      "       nstsample --describe FOLDER\n");
}

// The folder of this program (its links go into FMS_BIN).
std::string ownFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

int check(const std::string& folder) {
    const std::vector<std::string> findings = sample::checkInstallation(folder);
    for (const std::string& f : findings)
        std::fprintf(stderr, "nstsample: %s\n", f.c_str());
    return findings.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    sample::BuildOptions options;
    options.sources = NST_SAMPLE_SOURCES;
    options.programFolder = ownFolder();
    std::string mode = "build";
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sources" && i + 1 < argc) {
            options.sources = argv[++i];
        } else if (arg == "--no-links") {
            options.programFolder.clear();
        } else if (arg == "--unloading") {
            options.unloading = true;
        } else if (arg == "--check" || arg == "--describe") {
            mode = arg.substr(2);
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            usage(stderr);
            return 1;
        }
    }
    if (folder.empty()) {
        usage(stderr);
        return 1;
    }
    if (mode == "check")
        return check(folder);
    if (mode == "describe") {
        std::string text, error;
        if (!sample::describeInstallation(folder, text, error)) {
            std::fprintf(stderr, "nstsample: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    options.root = folder;
    std::string error;
    if (!sample::buildInstallation(options, error)) {
        std::fprintf(stderr, "nstsample: %s\n", error.c_str());
        return 1;
    }
    return check(folder);
}
