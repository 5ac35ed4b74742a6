// Windows path text <-> host files. Inside the programs every path is Windows text
// ("C:\KTV9R\FMS\DATA\NST.PR"); this module alone turns such text into host paths and back.
//
// Rules:
// - Drive letters map to host folders through the drive map (C: the installation's data root,
//   Z: the host root "/"). A host path turns back into text by the longest matching mapped root,
//   so one folder has one spelling.
// - '\' and '/' both separate; repeated separators collapse; "." and ".." resolve as text.
// - There is one current folder: the host's, mapped back. "X:name" on a drive that is not current
//   means the root of X.
// - Each component is tried exactly first, then by one listing of its folder compared without
//   ASCII case; when several names match, the byte-wise smallest wins and a warning is logged.
//   Nothing is cached between calls.
// - A name that does not exist yet keeps the case the caller gives, so writing over an existing
//   file in another case overwrites it and never makes a second spelling.
// - A host name holding '\' or ':' cannot be represented and is refused.
#pragma once

#include "platform/nstexport.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winpath {

// Drive letter (upper case) -> absolute host folder ("/" for the host root, else no trailing '/').
using DriveMap = std::map<char, std::string>;

// The drive map of the process; the settings library installs the installation's map at start.
// Until then only Z: (the host root) is mapped.
NST_EXPORT void setDriveMap(DriveMap map);
NST_EXPORT DriveMap driveMap();

// ---- text algorithms (no file access) ----

// The absolute, normalised form "X:\a\b" of a text (no trailing separator except for a root
// "X:\"); a relative text is taken from the current folder. Empty result for an empty text or a
// drive that is not mapped.
NST_EXPORT std::string absolute(std::string_view text);

// True when `name` matches `pattern` without ASCII case: '*' any run (also empty), '?' exactly one
// character, "*.*" every name, "*." names without a dot. As on the original, a pattern ending in
// ".*" also matches a name without a dot ("NST.*" finds "NST"), and one ending in '.' asks for a
// name without a dot ("A*." finds "AB", not "AB.C").
NST_EXPORT bool matchWildcard(std::string_view pattern, std::string_view name);

// True when the text holds '*' or '?' in its last component.
NST_EXPORT bool hasWildcard(std::string_view text);

// ---- current folder ----

// The host's current folder as text ("Z:\tmp\x" or "C:\KTV9R\FMS\BIN"); empty when unmappable.
NST_EXPORT std::string currentFolder();
// Changes the host's current folder; false (errno set) when the folder does not exist.
NST_EXPORT bool setCurrentFolder(std::string_view text);

// ---- host mapping ----

enum class Resolve {
    Existing, // every component must exist
    Create    // every folder must exist; the last component may be new (it keeps the given case)
};

// The host path of a text. nullopt with errno set: ENOENT (missing component or unmapped drive),
// EINVAL (a component holding ':', '*' or '?', which no file of the system can carry), ENOTDIR
// (a folder component that is a file). Several case matches of one component: see above.
NST_EXPORT std::optional<std::string> toHost(std::string_view text,
                                             Resolve mode = Resolve::Existing);

// The text of a host path (absolute or relative to the host's current folder); nullopt when no
// mapped root holds it or a component holds '\' or ':'.
NST_EXPORT std::optional<std::string> fromHost(std::string_view hostPath);

// ---- folder listing ----

struct Entry {
    std::string name; // the host name as it is
    bool folder = false;
    bool regular = false;  // a plain file (not a folder, device, socket or pipe)
    bool readOnly = false; // the owner may not write it (what makeWritable clears)
};

// Entries of the folder of `pattern` whose names match its last component (a wildcard or a plain
// name), sorted byte-wise; "." and ".." are never listed. Empty when the folder does not exist.
NST_EXPORT std::vector<Entry> list(std::string_view pattern);

// ---- file operations on text paths (false with errno set on failure) ----

NST_EXPORT bool exists(std::string_view text);
NST_EXPORT bool isFolder(std::string_view text);
NST_EXPORT bool removeFile(std::string_view text);
NST_EXPORT bool removeFolder(std::string_view text);
NST_EXPORT bool makeFolder(std::string_view text);
// Renames a file or folder; the target is resolved like a file opened for writing (an existing
// target of another case is replaced). A target that is the source in another case renames to the
// new spelling.
NST_EXPORT bool rename(std::string_view from, std::string_view to);
// Clears the read-only state (gives the owner write permission).
NST_EXPORT bool makeWritable(std::string_view text);
// The read-only state: the file exists and its owner may not write it (what makeWritable clears).
// The mode bits decide, not the caller's rights, so a program run by the superuser still sees a
// read-only file as one. False with errno set when the file cannot be found.
NST_EXPORT bool isReadOnly(std::string_view text);
// Modification time in seconds since 1970 (UTC) with nanoseconds.
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
};
NST_EXPORT std::optional<FileTime> modificationTime(std::string_view text);
NST_EXPORT bool setModificationTime(std::string_view text, FileTime time);

} // namespace winpath
