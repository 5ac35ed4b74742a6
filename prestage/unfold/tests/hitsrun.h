// Runs GcdToHits the way the outside programs start it, in an installation of its own: a punch
// machine as the current machine (NST.PR) and as its PAR file, the configuration record, the
// message files, the part programs with their tool files in the input folder and the list
// NSTSRLST.DAT in the temporary folder.
#pragma once

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hitstest {

struct Setup {
    bool inch = false;
    bool kalder = false;              // the machine's model is on the KALDER list
    bool specialToolM = false;        // machine record byte 432
    std::int32_t maxPitch = 0;        // machine record byte 200 (thousandths)
    std::uint8_t unloader = 0;        // NSTSETUP.DAT byte 100
    std::uint8_t currentMachine = 0;  // NSTSETUP.DAT byte 239 (parts use NST.PR)
    std::optional<char> toolFileUnit; // a unit letter of the tool files other than the machine's
    std::vector<int> wheelCodes;      // M codes listed as wheel-tool codes in McodeList.dat
    // The PAR file's machine record where it differs from NST.PR's: its first index tool and
    // its model.
    std::int16_t parAutoIndex = 20;
    std::string parModel;
    std::vector<std::string> args; // the command line
    // Further files: Windows path -> bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

// Reads a golden case's set-up keys: unit mm|inch, kalder yes, special-tool yes, max-pitch N,
// unloader N, wheel M, arg TEXT, file WINPATH NAME; exit and message are the expectations.
bool readSetup(const std::string& path, Setup& setup, int& exitCode,
               std::vector<std::string>& messages, std::string& error);

// A list entry: the part's name in the input folder, its kind byte and rotation index.
struct Entry {
    std::string name;
    char kind = 'P';
    int rotation = -1;
};

class HitsRun {
  public:
    explicit HitsRun(const Setup& setup = {});
    testsupport::Installation& installation() { return inst_; }

    // Writes C:\KTV9R\INP\<name>.GCD and its tool file <name>.GMT.
    void addPart(const std::string& name, const std::string& program);
    void writeList(const std::vector<Entry>& entries);
    testsupport::RunResult run();

    static std::string partPath(const std::string& name); // C:\KTV9R\INP\<name>
    std::string prcPath(const std::string& name) const;   // FMS_TEMP\<name>.PRC
    std::optional<std::string> prc(const std::string& name) const;

  private:
    Setup setup_;
    testsupport::Installation inst_;
};

// The source form of a hit list's bytes.
std::string readable(const std::string& bytes);

} // namespace hitstest
