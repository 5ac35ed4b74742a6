// The recording stub: one test program that stands for any program a test starts. Linked into a
// folder of the installation under any name, each start appends a line to the installation's
// call log (current folder, name, arguments) and ends with the exit code the test set for that
// name: the n-th start of a name takes the n-th answer, the last answer repeats.
//
// Files (in the installation folder, beside settings.ini): stubs/calls.log, one line per start,
// fields separated by tabs (current folder as Windows text, name, arguments); stubs/<name>.exits,
// one answer per line ("<exit code> [<milliseconds to wait before ending>]"). A name without an
// answer file exits 0. stubs/<name>.files lists the files the stub writes at each start
// ("<host target>\t<host source>" a line), as a program of the run would write its results.
// stubs/times.log gets "<name> <start> <end>" (seconds since 1970) as each start ends, for the
// benchmark of the chain's poll.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class Installation;

struct StubAnswer {
    StubAnswer(int code = 0, int waitMs = 0) : exitCode(code), waitMilliseconds(waitMs) {}
    int exitCode;
    int waitMilliseconds; // how long the program runs before it ends
};

struct StubCall {
    std::string cwd; // current folder of the start, as Windows text
    std::string name;
    std::vector<std::string> args;
    // "name arg1 arg2": the start as a person reads it.
    std::string line() const;
};

// The host path of the built stub.
std::string recordingStubProgram();

// Links the stub under `name` into a folder of the installation (Windows text; FMS_BIN when
// empty) and sets its answers.
void linkStub(const Installation& installation, const std::string& name,
              const std::vector<StubAnswer>& answers = {StubAnswer()},
              const std::string& folder = "");

// Sets the answers of a name (linked or not).
void setStubAnswers(const Installation& installation, const std::string& name,
                    const std::vector<StubAnswer>& answers);

// A file the stub writes at each start of a name: the bytes at a Windows path of the
// installation (replacing what stands there).
struct StubFile {
    std::string winPath;
    std::string bytes;
};
void setStubFiles(const Installation& installation, const std::string& name,
                  const std::vector<StubFile>& files);

// Every start so far, in order.
std::vector<StubCall> stubCalls(const Installation& installation);
// The same as lines ("name arg1 arg2").
std::vector<std::string> stubLines(const Installation& installation);

} // namespace testsupport
