// Runs BeamUnfold the way the outside programs start it, in an installation of its own: a laser
// machine as the current machine (NST.PR), the configuration records, the message file in the
// program folder, the part programs with their tool files in the input folder and the list
// NSTSRLST.DAT in the temporary folder.
#pragma once

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace beamtest {

struct Setup {
    bool inch = false;                // the machine and the tool files in inches
    char kind = '0';                  // the tool files' machine kind digit
    std::string controller = "FS100"; // the controller code of NST.PR's and the tool file's record
    std::optional<char> toolFileUnit; // a unit letter of the tool files other than the machine's
    std::optional<std::string> toolFileController; // the tool files' controller, when it differs
    std::uint8_t unloader = 0;                     // NSTSETUP.DAT byte 100
    std::uint8_t kzType = 0;                       // FNCONF.DAT byte 44
    std::vector<std::string> options;              // arguments (/M3 ...)
    // Further files: Windows path -> bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

// Reads a golden case's set-up keys into `setup`: unit mm|inch, kind N, controller TEXT, option
// /Mn, file WINPATH NAME; exit and message are the expectations. False with `error` on an unknown
// key or value.
bool readSetup(const std::string& path, Setup& setup, int& exitCode,
               std::vector<std::string>& messages, std::string& error);

class BeamRun {
  public:
    explicit BeamRun(const Setup& setup = {});
    testsupport::Installation& installation() { return inst_; }

    // Writes C:\KTV9R\INP\<name>.GCD (bytes as given) and its tool file <name>.GMT.
    void addPart(const std::string& name, const std::string& program);
    // Writes NSTSRLST.DAT with one record per path (Windows path text without extension).
    void writeList(const std::vector<std::string>& paths);
    // Runs BeamUnfold with the set-up's options (or the arguments given).
    testsupport::RunResult run();
    testsupport::RunResult run(const std::vector<std::string>& args);

    static std::string partPath(const std::string& name);  // C:\KTV9R\INP\<name>
    std::string sourcePath(const std::string& name) const; // FMS_TEMP\<name>.LRC
    // The source's bytes, when it was written.
    std::optional<std::string> source(const std::string& name) const;

  private:
    Setup setup_;
    testsupport::Installation inst_;
};

} // namespace beamtest
