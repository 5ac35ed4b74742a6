// The test side of the recording stub: linking it under a name, its answers, its call log.
#include "testsupport/recordingstub.h"

#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// The stub's answers, file lists and call log all lie in this one folder. The two setters create
// it; reading the log does not.
fs::path stubFolder(const Installation& installation) {
    return fs::path(installation.root()) / "stubs";
}

} // namespace

// Arguments are joined without quoting, so one argument "a b" reads the same as the two arguments
// "a" and "b". Compare args where that difference matters.
std::string StubCall::line() const {
    std::string out = name;
    for (const std::string& a : args)
        out += " " + a;
    return out;
}

std::string recordingStubProgram() {
    return std::string(NST_TEST_BIN_DIR) + "/nst_recordingstub";
}

// The folder is a Windows text path, like the value of FMS_BIN that stands in when it is empty;
// host() turns either into a host path.
void linkStub(const Installation& installation, const std::string& name,
              const std::vector<StubAnswer>& answers, const std::string& folder) {
    const fs::path bin =
        installation.host(folder.empty() ? installation.folder("FMS_BIN") : folder);
    const fs::path link = bin / name;
    std::error_code ec;
    fs::create_directories(bin, ec);
    // create_symlink fails on a name that is already taken, so an earlier link has to go first.
    // Removing a missing one is no error.
    fs::remove(link, ec);
    fs::create_symlink(recordingStubProgram(), link, ec);
    // Each call resets ec, so this tests the symlink only. A folder that could not be made shows
    // up here as well, because the link then fails.
    if (ec)
        ADD_FAILURE() << "cannot link the recording stub as " << link << ": " << ec.message();
    // This runs even for an empty list, which clears answers left from an earlier link of the same
    // name.
    setStubAnswers(installation, name, answers);
}

void setStubAnswers(const Installation& installation, const std::string& name,
                    const std::vector<StubAnswer>& answers) {
    std::error_code ec;
    fs::create_directories(stubFolder(installation), ec);
    std::ofstream out(stubFolder(installation) / (name + ".exits"), std::ios::trunc);
    // One line per answer, in order: exit code 3 with a wait of 200 becomes "3 200".
    for (const StubAnswer& a : answers)
        out << a.exitCode << ' ' << a.waitMilliseconds << '\n';
    // Closing flushes the buffer, so the check below also sees write errors that appear only then.
    out.close();
    if (!out)
        ADD_FAILURE() << "cannot write the answers of the stub " << name;
}

// The contents are stored beside a list that pairs each target host path with its stored copy: the
// second file of stub X is kept as "X.1". A later, shorter list leaves old copies in the folder
// but no longer names them.
void setStubFiles(const Installation& installation, const std::string& name,
                  const std::vector<StubFile>& files) {
    std::error_code ec;
    fs::create_directories(stubFolder(installation), ec);
    std::ofstream list(stubFolder(installation) / (name + ".files"), std::ios::trunc);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path source = stubFolder(installation) / (name + "." + std::to_string(i));
        std::ofstream bytes(source, std::ios::binary | std::ios::trunc);
        bytes.write(files[i].bytes.data(), static_cast<std::streamsize>(files[i].bytes.size()));
        bytes.close();
        list << installation.host(files[i].winPath) << '\t' << source.string() << '\n';
        if (!bytes)
            ADD_FAILURE() << "cannot write the stub's file " << source;
    }
    list.close();
    if (!list)
        ADD_FAILURE() << "cannot write the file list of the stub " << name;
}

// Without a log the stream fails at once and the result is empty, so "never called" needs no
// special case.
std::vector<StubCall> stubCalls(const Installation& installation) {
    std::vector<StubCall> calls;
    std::ifstream in(stubFolder(installation) / "calls.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            // For the last field tab is npos, and the oversized length makes substr take the rest
            // of the line. Empty fields are kept, so an empty argument survives.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Folder and name are required, arguments are not: "/tmp", "X", "a" gives a call of X in
        // /tmp with the single argument "a".
        if (fields.size() < 2) {
            ADD_FAILURE() << "broken line in the stub's call log: " << line;
            continue;
        }
        StubCall call;
        call.cwd = fields[0];
        call.name = fields[1];
        call.args.assign(fields.begin() + 2, fields.end());
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> stubLines(const Installation& installation) {
    std::vector<std::string> lines;
    for (const StubCall& c : stubCalls(installation))
        lines.push_back(c.line());
    return lines;
}

} // namespace testsupport
