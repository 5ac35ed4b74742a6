// The sample installation of the tests: built once per test binary into a temporary folder from
// the sources of samples/; tests that damage an installation work on a copy of it.
#pragma once

#include "samples/src/sample.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace sampletest {

// The root of the sample built from the sources (built on first use; empty after a failure,
// which the first caller reports). `unloading`: with the unloading job (nstsample --unloading);
// `linked`: the built programs linked into its program folder. One build per kind.
inline const std::string& builtSample(bool unloading = false, bool linked = false) {
    struct Built {
        std::unique_ptr<testsupport::TempFolder> folder;
        std::string root;
    };
    static std::map<std::pair<bool, bool>, Built> samples;
    Built& b = samples[{unloading, linked}];
    if (!b.folder) {
        b.folder = std::make_unique<testsupport::TempFolder>();
        sample::BuildOptions options;
        options.sources = NST_SAMPLE_SOURCES;
        options.root = b.folder->path() + "/sample";
        options.unloading = unloading;
        if (linked)
            options.programFolder = NST_BIN_DIR;
        std::string error;
        if (sample::buildInstallation(options, error))
            b.root = options.root;
        else
            ADD_FAILURE() << "the sample installation cannot be built: " << error;
    }
    return b.root;
}

// A copy of a sample (by default the plain one) in a folder of the test (symbolic links copied
// as links).
inline std::string copyOfSample(const testsupport::TempFolder& into,
                                const std::string& from = builtSample()) {
    const std::string root = into.path() + "/sample";
    std::error_code ec;
    std::filesystem::copy(from, root,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks,
                          ec);
    EXPECT_FALSE(ec) << ec.message();
    return root;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Nests the sample job with the real preprocessor stand-in and engine (CoreStage, FnPlace linked
// into the program folder and run offscreen there), so that the pattern files of its nest exist.
inline void nestSampleJob(testsupport::Installation& inst) {
    inst.linkProgram(testsupport::builtProgram("CoreStage"));
    inst.linkProgram(testsupport::builtProgram("FnPlace"));
    testsupport::RunOptions run;
    run.env = inst.environment();
    run.env["QT_QPA_PLATFORM"] = "offscreen";
    run.cwd = inst.host(inst.folder("FMS_BIN"));
    run.timeoutSeconds = 120;
    run.args = {"000"};
    const testsupport::RunResult stage = testsupport::runProgram(run.cwd + "/CoreStage", run);
    ASSERT_TRUE(stage.clean() && stage.exitCode == 0) << stage.err;
    run.args = {};
    const testsupport::RunResult nest = testsupport::runProgram(run.cwd + "/FnPlace", run);
    ASSERT_TRUE(nest.clean() && nest.exitCode == 1) << nest.err;
}

// A job of the sample's job file cut to one part (as the file's path names it, "plate-a") of
// `quantity` copies, written as `file` into the input folder: a run that costs little.
inline void writeOnePartJob(testsupport::Installation& inst, const std::string& file,
                            const std::string& part, int quantity) {
    const std::string job = inst.readFile("C:\\KTV9R\\INP\\JOB1.mrp");
    std::string lower = job;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t line = lower.find("inp\\" + part + ",");
    ASSERT_NE(line, std::string::npos) << part;
    const std::size_t start = job.rfind('\n', line) + 1;
    std::string entry = job.substr(start, job.find('\n', line) + 1 - start);
    // Fields: path, part name, quantity, ...
    const std::size_t at = entry.find(',', entry.find(',') + 1) + 1;
    entry.replace(at, entry.find(',', at) - at, std::to_string(quantity));
    inst.writeFile("C:\\KTV9R\\INP\\" + file, job.substr(0, job.find('\n') + 1) + entry);
}

} // namespace sampletest
