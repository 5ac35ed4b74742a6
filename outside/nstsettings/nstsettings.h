// Named settings of the installation (stand-in of the maker's settings library).
//
// An installation is one host folder named by NST_INSTALL (else by the one-line file
// velmor/install in the user's configuration folder). It holds:
//   settings.ini                 the machine-wide layer
//   users/<login>/settings.ini   the per-user layer; also every window program's profile, under
//                                the section "<program>\<section>"
//   C/                           the data root (drive C: unless "Drives" says otherwise)
//
// Settings files: "[Section]" lines and "name=value" lines, LF line ends, 8-bit bytes kept as
// they are; section names may hold blanks; values are kept whole. In names and values a backslash
// escapes a line break (\n), a carriage return (\r), a tab (\t), a backslash (\\) and, in names,
// an equals sign (\=). Every call reads the files again, so a value written by one process is
// read by the next; writes replace the file atomically.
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

// ---- the installation ----

namespace nstsettings {

// Finds and opens the installation and installs its drive map into winpath. False with `error`
// holding the message to show when there is none (NST_INSTALL unset and no default file, or the
// folder missing). Safe to call again; later calls reopen.
NST_EXPORT bool openInstallation(std::string& error);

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
NST_EXPORT std::optional<std::string> NstRegi_getenv(const char* name);

NST_EXPORT int NstRegistryCopyFilePathToCUSER();

NST_EXPORT int NstRegistryGetNestingMode(int& mode);
NST_EXPORT int NstRegistrySetNestingModeToPunch();
NST_EXPORT int NstRegistrySetNestingModeToLaser();
NST_EXPORT int NstRegistryChangePathToPunch();
NST_EXPORT int NstRegistryChangePathToLaser();

NST_EXPORT int NstRegistryGetOutputDir(std::string& out);
NST_EXPORT int NstRegistryGetScheduleDir(std::string& out);
NST_EXPORT int NstRegistryGetBatchDir(std::string& out);
NST_EXPORT int NstRegistryGetTcfFilePath(std::string& out);
NST_EXPORT int NstRegistrySetOutputDir(const char* text);
NST_EXPORT int NstRegistrySetScheduleDir(const char* text);
NST_EXPORT int NstRegistrySetBatchDir(const char* text);
NST_EXPORT int NstRegistrySetTcfFilePath(const char* text);

NST_EXPORT int NstRegistryIsSystemDir(const char* folder);
NST_EXPORT int NstRegistryMakeBatchPath(const char* name, std::string& out);
NST_EXPORT int NstRegistryMakeSchedulePath(const char* name, std::string& out);
