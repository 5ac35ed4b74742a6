// Every program of the sample installation's program folder answers --help and -h with its usage
// and changes no file of the installation; our own programs refuse an option they do not know
// with their usage and a failing exit.
#include "samples/tests/samplefixture.h"

#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Size and modification time of every file and link of the installation, by path.
std::map<std::string, std::string> listing(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const fs::file_status s = e.symlink_status();
        std::string line = std::to_string(static_cast<int>(s.type()));
        if (fs::is_regular_file(s))
            line += " " + std::to_string(e.file_size()) + " " +
                    std::to_string(e.last_write_time().time_since_epoch().count());
        out[e.path().string()] = line;
    }
    return out;
}

// The programs whose answer to an argument list they do not take is fixed by the system: --help
// prints that usage with its exit code.
// SrcUnfold is NcUnfold under the launcher's name for it.
const std::map<std::string, int> kSystemUsageExit = {
    {"NcUnfold", 3}, {"SrcUnfold", 3}, {"HitOrder", -1}};

// Programs that keep the system's own command line (or stand for an outside program that takes
// any arguments) and so cannot refuse an unknown option of ours.
bool takesAnyArguments(const std::string& name, const fs::path& link) {
    static const std::set<std::string> system = {
        "BeamGen",   "BeamUnfold", "ComboGen",   "HitOrder", "NcUnfold",
        "SrcUnfold", "TurretGen",  "TrayRizero", "ZonePost", "GcdToHits"};
    return system.count(name) != 0 ||
           (fs::read_symlink(link).filename() == "standins" && name != "standins");
}

struct Sample {
    testsupport::TempFolder folder;
    std::string root;
    std::string bin;
    Sample() {
        sample::BuildOptions options;
        options.sources = NST_SAMPLE_SOURCES;
        options.root = folder.path() + "/sample";
        options.programFolder = fs::path(testsupport::builtProgram("nstsample")).parent_path();
        std::string error;
        EXPECT_TRUE(sample::buildInstallation(options, error)) << error;
        root = options.root;
        bin = root + "/C/KTV9R/FMS/BIN";
    }
    testsupport::RunResult run(const std::string& name, const std::string& arg) const {
        testsupport::RunOptions options;
        options.args = {arg};
        options.env = {{"NST_INSTALL", root}, {"DISPLAY", ""}};
        options.cwd = bin;
        return testsupport::runProgram(bin + "/" + name, options);
    }
};

TEST(ProgramHelp, EveryProgramAnswersHelpWithoutWork) {
    Sample sample;
    int programs = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(sample.bin)) {
        if (!e.is_symlink())
            continue;
        const std::string name = e.path().filename().string();
        ++programs;
        const auto before = listing(sample.root);
        for (const char* option : {"--help", "-h"}) {
            const testsupport::RunResult r = sample.run(name, option);
            ASSERT_TRUE(r.clean()) << name << " " << option << r.err << r.sanitizerLog;
            const auto fixed = kSystemUsageExit.find(name);
            EXPECT_EQ(r.exitCode, fixed == kSystemUsageExit.end() ? 0 : fixed->second)
                << name << " " << option << "\n"
                << r.out << r.err;
            EXPECT_NE(r.out.find("sage"), std::string::npos)
                << name << " " << option << " prints no usage:\n"
                << r.out << r.err;
        }
        EXPECT_EQ(listing(sample.root), before) << name << " --help changed the installation";
    }
    EXPECT_GT(programs, 10);
}

TEST(ProgramHelp, OurProgramsRefuseAnUnknownOption) {
    Sample sample;
    for (const fs::directory_entry& e : fs::directory_iterator(sample.bin)) {
        const std::string name = e.path().filename().string();
        if (!e.is_symlink() || takesAnyArguments(name, e.path()))
            continue;
        const auto before = listing(sample.root);
        const testsupport::RunResult r = sample.run(name, "--no-such-option");
        ASSERT_TRUE(r.clean()) << name << r.err << r.sanitizerLog;
        EXPECT_NE(r.exitCode, 0) << name;
        EXPECT_NE(r.err.find("sage"), std::string::npos) << name << " shows no usage:\n" << r.err;
        EXPECT_EQ(listing(sample.root), before) << name << " changed the installation";
    }
}

} // namespace

namespace {

// nsdump knows every file of the sample installation after a nesting run (FnPlace with a display
// that does not answer).
TEST(ProgramHelp, NsdumpShowsEveryFileOfTheInstallation) {
    Sample sample;
    for (const char* step : {"CoreStage 000", "FnPlace"}) {
        const std::string s = step;
        const std::size_t blank = s.find(' ');
        testsupport::RunOptions options;
        if (blank != std::string::npos)
            options.args = {s.substr(blank + 1)};
        // A display that does not answer and no run-time folder: FnPlace runs as without a
        // display, without a word about either.
        options.env = {{"NST_INSTALL", sample.root},
                       {"DISPLAY", ":99"},
                       {"WAYLAND_DISPLAY", ""},
                       {"QT_QPA_PLATFORM", ""},
                       {"XDG_RUNTIME_DIR", ""}};
        options.cwd = sample.bin;
        const testsupport::RunResult r =
            testsupport::runProgram(sample.bin + "/" + s.substr(0, blank), options);
        ASSERT_TRUE(r.clean()) << step << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, blank == std::string::npos ? 1 : 0) << step << r.err;
        EXPECT_EQ(r.err, "") << step;
        EXPECT_EQ(r.out.find("Step_area_nest"), std::string::npos) << step << r.out;
    }
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sample.root))
        if (!e.is_symlink() && e.is_regular_file())
            files.push_back(e.path().string());
    // nsdump takes many files per start and dumps each on its own; a start per file would cost a
    // sanitized process start each. Only when a group fails is each of its files dumped alone,
    // so that the failure names the file.
    const auto dump = [](const std::vector<std::string>& paths) {
        testsupport::RunOptions options;
        options.args = paths;
        return testsupport::runProgram(testsupport::builtProgram("nsdump"), options);
    };
    constexpr std::size_t kGroup = 100;
    for (std::size_t first = 0; first < files.size(); first += kGroup) {
        const std::vector<std::string> group(
            files.begin() + first, files.begin() + std::min(files.size(), first + kGroup));
        const testsupport::RunResult all = dump(group);
        if (all.clean() && all.exitCode == 0 && all.err.empty())
            continue;
        for (const std::string& file : group) {
            const testsupport::RunResult r = dump({file});
            ASSERT_TRUE(r.clean()) << file << r.err << r.sanitizerLog;
            EXPECT_EQ(r.exitCode, 0) << file << "\n" << r.err << r.out.substr(0, 2000);
            EXPECT_EQ(r.err, "") << file;
        }
        // A group that fails only as a whole is a fault too.
        EXPECT_TRUE(all.clean() && all.exitCode == 0 && all.err.empty())
            << all.exitCode << "\n"
            << all.err << all.sanitizerLog;
    }
    EXPECT_GT(files.size(), 40u);
}

} // namespace
