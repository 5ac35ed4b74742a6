// Named settings of the installation (stand-in of the maker's settings library).
//
// An installation is one host folder named by NST_INSTALL (else by the one-line file
// velmor/install in the user's configuration folder). It holds:
//   settings.ini                 the machine-wide layer
//   users/<login>/settings.ini   the per-user layer; also every window program's profile, under
//                                the section "<program>\<section>"
//   C/                           the data root (drive C: unless "Drives" says otherwise)
//
// Settings files: "[Section]" lines and "name=value" lines, LF line ends (CR LF accepted on
// reading), 8-bit bytes kept as they are; section names may hold blanks and backslashes and are
// taken literally; values are kept whole. In names and values a backslash escapes a line break
// (\n), a carriage return (\r), a tab (\t), a backslash (\\) and, in names, an equals sign (\=)
// (and a leading '[' or ';'); a backslash before any other character stays a backslash, so a
// folder written by hand ("C:\KTV9R") reads as it stands; the writer doubles a backslash only
// where it would otherwise read as an escape.
// Lines that begin with ';' are comments; a rewrite keeps comments and blank lines. Section and
// setting names compare without ASCII case, as the registry the system was written against.
// Every call reads the files again, so a value written by one process is read by the next;
// writes replace the file atomically (writers of one folder take turns through a lock).
//
// Reads look in the per-user layer first, then in the machine-wide one; writes go to the per-user
// layer. The machine-wide "Drives" section is the drive map: "C=C" (a folder relative to the
// installation) or an absolute host folder; Z: is the host root unless mapped otherwise.
//
// Punch and laser folder sets: the machine-wide sections "File Path (Punch)" and
// "File Path (Laser)" hold the values that differ between the two; switching copies one set into
// the user's "File Path". The nesting mode (1 punch, 2 laser) is "System data"/"Nesting mode".
#pragma once

#include "platform/nstexport.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- the installation ----

namespace nstsettings {

// Finds and opens the installation and installs its drive map into winpath. False with `error`
// holding the message to show when there is none (NST_INSTALL unset and no default file, or the
// folder or its settings.ini missing). Safe to call again; later calls reopen. Under NST_TEST=1
// (every test process) the default file is never read: a test names its installation.
// Every other operation opens the installation on first use when it is not open yet.
NST_EXPORT bool openInstallation(std::string& error);

// Forgets the open installation and resets the drive map to Z: alone (tests, between
// installations).
NST_EXPORT void closeInstallation();

// The host folder of the installation (empty before openInstallation succeeded).
NST_EXPORT std::string installationRoot();

// The login name whose per-user layer is used ($USER, else the password entry, else "user").
NST_EXPORT std::string login();

// Raw access for tools and tests: one layer ("machine" or "user").
enum class Layer { Machine, User };
NST_EXPORT std::optional<std::string> get(Layer layer, std::string_view section,
                                          std::string_view name);
NST_EXPORT bool set(Layer layer, std::string_view section, std::string_view name,
                    std::string_view value);
NST_EXPORT bool remove(Layer layer, std::string_view section, std::string_view name);
// Section names of a layer in file order; the entries (name, value) of one section.
NST_EXPORT std::vector<std::string> sections(Layer layer);
NST_EXPORT std::vector<std::pair<std::string, std::string>> entries(Layer layer,
                                                                    std::string_view section);
// A name or value in the file's escaped form (for listings and keys written by hand).
NST_EXPORT std::string escape(std::string_view text, bool name);

// Window program profiles (the per-user layer, section "<program>\<section>").
NST_EXPORT std::string getProfileString(std::string_view program, std::string_view section,
                                        std::string_view name, std::string_view fallback);
NST_EXPORT int getProfileInt(std::string_view program, std::string_view section,
                             std::string_view name, int fallback);
NST_EXPORT bool writeProfileString(std::string_view program, std::string_view section,
                                   std::string_view name, std::string_view value);
NST_EXPORT bool writeProfileInt(std::string_view program, std::string_view section,
                                std::string_view name, int value);

} // namespace nstsettings

// ---- the operations the system calls (nonzero on success) ----

NST_EXPORT int NstGetRegistryCharStrValue(const char* section, const char* name, std::string& out);
NST_EXPORT int NstGetRegistryCharStrValueLMACHINE(const char* section, const char* name,
                                                  std::string& out);
NST_EXPORT int NstGetRegistryCharStrValue_CurrentUser(const char* program, const char* section,
                                                      const char* name, std::string& out);
NST_EXPORT int NstSetRegistryCharStrValue(const char* section, const char* name, const char* text);
NST_EXPORT int NstSetRegistryCharStrValue_CurrentUser(const char* program, const char* section,
                                                      const char* name, const char* text);

// A named setting read by name alone ("KTV9R", "FMS_INP", "_DEBUG"...): the "File Path" value of
// that name; nullopt when there is none.
// The settings behind the operations below, all in "File Path": the output folder FMS_OUT, the
// schedule folder KTV9R_SCHEDULE, the batch folder FMS_BATCH and the tooling file "TCF file" (no
// such setting, or an empty one, means no tooling file: nonzero with an empty text).
NST_EXPORT std::optional<std::string> NstRegi_getenv(const char* name);

// Copies every machine-wide "File Path" value into the user's "File Path".
NST_EXPORT int NstRegistryCopyFilePathToCUSER();

// The mode of "System data"/"Nesting mode"; an installation that never chose one nests for the
// punch (1). Zero for any value other than 1 or 2.
NST_EXPORT int NstRegistryGetNestingMode(int& mode);
NST_EXPORT int NstRegistrySetNestingModeToPunch();
NST_EXPORT int NstRegistrySetNestingModeToLaser();
NST_EXPORT int NstRegistryChangePathToPunch();
// Every name of either set takes the target set's value (else the machine-wide "File Path" value;
// with neither, the user's value is removed). The mode is set apart (SetNestingModeTo...).
NST_EXPORT int NstRegistryChangePathToLaser();

NST_EXPORT int NstRegistryGetOutputDir(std::string& out);
NST_EXPORT int NstRegistryGetScheduleDir(std::string& out);
NST_EXPORT int NstRegistryGetBatchDir(std::string& out);
NST_EXPORT int NstRegistryGetTcfFilePath(std::string& out);
NST_EXPORT int NstRegistrySetOutputDir(const char* text);
NST_EXPORT int NstRegistrySetScheduleDir(const char* text);
NST_EXPORT int NstRegistrySetBatchDir(const char* text);
NST_EXPORT int NstRegistrySetTcfFilePath(const char* text);

// Nonzero for a folder of the folder set (current values, and both punch and laser sets), compared
// as absolute Windows text without case and trailing separator.
NST_EXPORT int NstRegistryIsSystemDir(const char* folder);
// The folder, a backslash unless it ends in one, then the name.
NST_EXPORT int NstRegistryMakeBatchPath(const char* name, std::string& out);
NST_EXPORT int NstRegistryMakeSchedulePath(const char* name, std::string& out);
