// What every fuzz harness shares: one temporary installation per process (folder set, drive map,
// a valid NSTSETUP.DAT), a silent message sink, the reset of the data library before each input,
// and the writing of an input's bytes to a file of the installation.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// Windows texts of the installation's folders (with their trailing backslash).
constexpr const char* kData = "C:\\KTV9R\\FMS\\DATA\\";
constexpr const char* kTemp = "C:\\KTV9R\\FMS\\TEMP\\";
constexpr const char* kBin = "C:\\KTV9R\\FMS\\BIN\\";
constexpr const char* kInp = "C:\\KTV9R\\FMS\\INP\\";
constexpr const char* kPerm = "C:\\KTV9R\\PERM\\";
constexpr const char* kParam = "C:\\KTV9R\\PARAM\\";

// Builds the installation and installs the sink, once per process; later calls do nothing.
// Ends the process with a message when the installation cannot be made.
void setUp();

// Before each input: set up (once), clear the data library's state and read the configuration
// again, so that no input sees what an earlier one left.
void beginInput();

// Writes the bytes to a file given as Windows text below C:\ of the installation (replacing it).
// Ends the process with a message when it cannot be written: the harness would test nothing.
void writeFile(std::string_view winPath, const std::uint8_t* data, std::size_t size);
void writeFile(std::string_view winPath, std::string_view bytes);
// Removes the file when it exists.
void removeFile(std::string_view winPath);

// The host path of a Windows text path below C:\ (by text alone).
std::string hostPath(std::string_view winPath);

// An invariant of a reader that no input may break: otherwise the reason on standard error and
// an abort, which both libFuzzer and the replay test count as a crash.
void expect(bool holds, const char* what);

// The input split at its first byte: a selector (the byte, 0 for an empty input) and the rest.
struct Split {
    unsigned selector;
    const std::uint8_t* data;
    std::size_t size;
};
Split splitSelector(const std::uint8_t* data, std::size_t size);

// The configuration record every input starts from (input and output on drive C, nest type 2),
// and its file NSTSETUP.DAT written with another record. A harness that writes its own puts the
// starting one back before it returns: the replay runs every harness in one installation.
NsSetupRecord startSetup();
void writeSetup(const NsSetupRecord& setup);

// A machine record: name, model, unit letter ('M' metric, 'E' inch), controller text, version
// 2.50 with 72 stations.
_machine machineRecord(const char* name, const char* model, char unit, const char* controller);
// A tool record (sizes in thousandths).
_tools toolRecord(int number, char station, const char* shape, std::int32_t sizeX,
                  std::int32_t sizeY = 0);
// A machine parameter file's bytes: the record, its 72 tool records (the tools given first, then
// empty ones) and an empty offset block. The current machine NST.PR is a zero head before them.
std::string parBytes(const _machine& machine, const std::vector<_tools>& tools);
// A part machine/tool file's bytes: a head (unit letter, multi-part kind, block delete) before the
// machine record and its tools.
std::string gmtBytes(const _machine& machine, const std::vector<_tools>& tools, char kind,
                     bool blockDelete);

// A source file (.SRC, .LRC, .PRC) that a converter left: its head counts its non-empty blocks in
// bytes 0-1 and every counted line reads back through the shared readers (bytes after them are
// allowed). Nothing to check when the file does not exist.
void expectSourceReadsBack(std::string_view winPath);

// The G-code interpreter's set-up files (GCODE.ERR with the texts the harnesses meet, the cosine
// table, the configuration blocks, the tap table, the KALDER list, the wheel-tool lists and a few
// sub-programs), written once per process.
void writeInterpreterFiles();

} // namespace fuzzsupport
