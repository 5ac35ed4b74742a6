// The sample installation: a small, realistic installation a shop can start from, built from the
// readable sources kept in samples/ (machine description, configuration values, stock list, the
// job, the part programs, message files, machine family lists, the interpreter's set-up files).
// Binary files are built here, never kept as blobs.
#pragma once

#include <string>

namespace sample {

struct BuildOptions {
    std::string sources;       // the samples/ folder of the sources
    std::string root;          // the installation folder to make (made when missing)
    std::string login;         // the user of the per-user layer (empty: the current login)
    std::string programFolder; // executables linked into FMS_BIN (empty: none)
    // The unloading job too: RVANE_PARTS.DAT and RVANE_LAYOUT.DAT for the unloading programs.
    bool unloading = false;
};

// The file by which the generator knows an installation it made: only such a folder (or an
// empty one) is ever replaced.
constexpr const char* kMarker = ".nstsample";

// Builds the installation. False with `error` naming the source or file at fault; a folder that
// is neither empty nor holds the marker is refused untouched.
bool buildInstallation(const BuildOptions& options, std::string& error);

// What the installation holds, in a shop's words: the machine and its turret, the stock sheets,
// the job's parts and quantities, and where the files are. Read back through the data library.
bool describeInstallation(const std::string& root, std::string& text, std::string& error);

} // namespace sample
