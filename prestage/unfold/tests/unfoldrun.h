// Runs NcUnfold the way the launcher does, in an installation of its own: the part program in the
// input folder with its tool file beside it (made from a machine of the sample installation, with
// the unit, machine kind digit and block-delete option a test asks for), the machine file in the
// permanent folder, the family lists in the program folder.
#pragma once

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace unfoldtest {

struct Setup {
    std::string machine = "M1";            // a machine of the sample installation
    bool inch = false;                     // the machine and its tool file in inches
    char kind = '0';                       // the tool file's machine kind digit
    bool blockDelete = false;              // the tool file's block-delete option ('Y')
    std::vector<std::string> options;      // further arguments (/M3 ...)
    std::optional<std::string> singleHits; // SINGHITS.FLG of the permanent folder
    std::optional<char> toolFileUnit; // a unit letter of the tool file other than the machine's
    bool writeMachineFile = true;
    bool writeToolFile = true;
    std::optional<std::string> controller; // the machine record's controller text
    std::optional<std::string> model;      // the machine record's model name
    // Further files of the installation: Windows path -> bytes (sub-programs).
    std::vector<std::pair<std::string, std::string>> files;
};

// Reads a golden case's or a bad program's set-up keys into `setup`: machine NAME, unit mm|inch,
// kind N, block-delete yes|no, option /Mn (repeatable), controller TEXT, model TEXT, file WINPATH
// NAME (the file NAME beside the set-up file written to WINPATH; repeatable). The keys exit and
// message are the test's expectations and are returned through `exitCode` and `messages`. False
// with `error` on an unknown key or value.
bool readSetup(const std::string& path, Setup& setup, int& exitCode,
               std::vector<std::string>& messages, std::string& error);

struct Result {
    testsupport::RunResult run;
    std::optional<std::string> source; // the bytes of the source file, when one was written
};

class UnfoldRun {
  public:
    UnfoldRun();
    testsupport::Installation& installation() { return inst_; }

    // Writes the program as C:\KTV9R\INP\<name>.GCD (bytes as given), its tool file <name>.GMT
    // and the machine file, then runs NcUnfold <gcd> <argument 2> <name>.SRC with the options.
    Result convert(const std::string& name, const std::string& program, const Setup& setup,
                   const std::string& argument2 = "IGNORED.GMT");
    // Writes the files of `convert` without running the program.
    void prepare(const std::string& name, const std::string& program, const Setup& setup);
    // Runs NcUnfold with the arguments as given.
    testsupport::RunResult run(const std::vector<std::string>& args);

    // Windows paths of a program's files.
    static std::string gcdPath(const std::string& name);
    static std::string sourcePath(const std::string& name);

  private:
    testsupport::Installation inst_;
};

// The host folder of the sample installation (built once per test program by nstsample); empty
// after a failure to build it.
const std::string& sampleInstallation();

// The form of a source file's bytes, the check of what every written source must be: its counted
// lines read back through the shared readers (sReadSourceHeader / sReadSourceCode) and head bytes
// 0-1 are the number of non-empty blocks. An empty text when it holds.
std::string sourceInvariantProblem(const std::string& bytes);

} // namespace unfoldtest
