// Windows path text <-> host files: drive map, separators, case-blind lookup and wildcards.
#include "platform/winpath/winpath.h"

#include "platform/log/log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace winpath {
namespace {

std::mutex& mapMutex() {
    static std::mutex m;
    return m;
}

DriveMap& theMap() {
    static DriveMap map{{'Z', "/"}};
    return map;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// A host name that text cannot spell: '\' would split it and ':' would name a drive.
bool representable(std::string_view name) {
    return name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos;
}

// The components of `text` split at either separator, with "." and ".." resolved against
// `components` (".." at the root stays at the root).
void appendComponents(std::vector<std::string>& components, std::string_view text,
                      bool hostSeparatorsOnly) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto sep = [&](char c) { return hostSeparatorsOnly ? c == '/' : isSeparator(c); };
        while (i < text.size() && sep(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !sep(text[i]))
            ++i;
        std::string_view part = text.substr(start, i - start);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!components.empty())
                components.pop_back();
            continue;
        }
        components.emplace_back(part);
    }
}

std::string hostCwd() {
    std::string buffer(PATH_MAX, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// An absolute, normalised host path ("/" or "/a/b"); relative paths are taken from the host's
// current folder.
std::string normaliseHost(std::string_view path) {
    std::vector<std::string> components;
    if (path.empty() || path[0] != '/')
        appendComponents(components, hostCwd(), true);
    appendComponents(components, path, true);
    std::string out;
    for (const auto& c : components)
        out += "/" + c;
    return out.empty() ? "/" : out;
}

std::string joinHost(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    out.append(name);
    return out;
}

struct TextPath {
    char drive = 0;
    std::vector<std::string> components;
};

// The host's current folder as text, split; nullopt when no mapped root holds it.
std::optional<TextPath> currentParsed() {
    auto text = fromHost(hostCwd());
    if (!text)
        return std::nullopt;
    TextPath out;
    out.drive = (*text)[0]; // fromHost gives "X:\..."
    appendComponents(out.components, std::string_view(*text).substr(2), false);
    return out;
}

// The drive and components of a text, relative texts taken from the current folder; nullopt for
// an empty text, an unmapped drive, or a relative text when the current folder has no text.
std::optional<TextPath> resolveText(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    TextPath out;
    std::string_view rest = text;
    bool hasDrive = text.size() >= 2 && isLetter(text[0]) && text[1] == ':';
    if (hasDrive) {
        out.drive = asciiUpper(text[0]);
        rest = text.substr(2);
    }
    bool rooted = !rest.empty() && isSeparator(rest[0]);
    if (!rooted) {
        // Relative text: on the current drive it continues the current folder; "X:name" on
        // another drive starts at the root of X.
        auto current = currentParsed();
        if (!hasDrive || (current && current->drive == out.drive)) {
            if (!current)
                return std::nullopt;
            out.drive = current->drive;
            out.components = current->components;
        }
    } else if (!hasDrive) {
        auto current = currentParsed();
        if (!current)
            return std::nullopt;
        out.drive = current->drive;
    }
    appendComponents(out.components, rest, false);
    if (!driveMap().count(out.drive))
        return std::nullopt;
    return out;
}

std::string joinText(const TextPath& path) {
    std::string out{path.drive, ':'};
    if (path.components.empty())
        return out + "\\";
    for (const auto& c : path.components)
        out += "\\" + c;
    return out;
}

// The names of a folder (without "." and ".."), or nullopt with errno set.
std::optional<std::vector<std::string>> readFolder(const std::string& host) {
    DIR* dir = opendir(host.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    errno = 0;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    int err = errno;
    closedir(dir);
    if (err) {
        errno = err;
        return std::nullopt;
    }
    return names;
}

bool isHostFolder(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finds `name` in the host folder `folder`: the exact name first, then one listing compared
// without ASCII case. Empty result with errno set when there is no such name.
std::string findName(const std::string& folder, const std::string& name) {
    std::string exact = joinHost(folder, name);
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    if (errno != ENOENT)
        return {};
    auto names = readFolder(folder);
    if (!names)
        return {};
    std::vector<std::string> matches;
    for (auto& n : *names)
        if (representable(n) && equalNoCase(n, name))
            matches.push_back(std::move(n));
    if (matches.empty()) {
        errno = ENOENT;
        return {};
    }
    std::sort(matches.begin(), matches.end());
    if (matches.size() > 1) {
        std::string text = "\"" + name + "\" matches several names in \"" + folder +
                           "\": using \"" + matches[0] + "\", ignoring";
        for (std::size_t i = 1; i < matches.size(); ++i)
            text += " \"" + matches[i] + "\"";
        nstlog::warn(text);
    }
    return matches[0];
}

bool fail(int err) {
    errno = err;
    return false;
}

} // namespace

void setDriveMap(DriveMap map) {
    DriveMap clean;
    for (auto& [letter, folder] : map) {
        if (!isLetter(letter) || folder.empty())
            continue;
        clean[asciiUpper(letter)] = normaliseHost(folder);
    }
    std::lock_guard<std::mutex> lock(mapMutex());
    theMap() = std::move(clean);
}

DriveMap driveMap() {
    std::lock_guard<std::mutex> lock(mapMutex());
    return theMap();
}

std::string absolute(std::string_view text) {
    auto path = resolveText(text);
    return path ? joinText(*path) : std::string();
}

bool matchWildcard(std::string_view pattern, std::string_view name) {
    // "*.*" is every name; a pattern ending in ".*" also matches a name without that dot
    // ("NST.*" finds "NST"), and a pattern ending in '.' asks for a name without a dot.
    if (pattern == "*.*")
        return true;
    bool noDot = false;
    if (pattern.size() > 1 && pattern.back() == '.' && pattern != "..") {
        noDot = true;
        pattern.remove_suffix(1);
        if (name.find('.') != std::string_view::npos)
            return false;
    }
    if (!noDot && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos &&
        matchWildcard(pattern.substr(0, pattern.size() - 2), name))
        return true;

    // Greedy match with backtracking to the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool hasWildcard(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isSeparator(text[i]) || (i == 1 && text[i] == ':' && isLetter(text[0])))
            start = i + 1;
    return text.substr(start).find_first_of("*?") != std::string_view::npos;
}

std::string currentFolder() {
    auto text = fromHost(hostCwd());
    return text ? *text : std::string();
}

bool setCurrentFolder(std::string_view text) {
    auto host = toHost(text);
    if (!host)
        return false;
    return chdir(host->c_str()) == 0;
}

std::optional<std::string> toHost(std::string_view text, Resolve mode) {
    auto path = resolveText(text);
    if (!path) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::string host;
    {
        std::lock_guard<std::mutex> lock(mapMutex());
        auto it = theMap().find(path->drive);
        if (it == theMap().end()) {
            errno = ENOENT;
            return std::nullopt;
        }
        host = it->second;
    }
    if (!isHostFolder(host)) {
        errno = ENOENT;
        return std::nullopt;
    }
    const auto& components = path->components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        // ':' would name a stream, '*' and '?' are wildcards, NUL ends a host name: no file of
        // the system can carry them.
        if (component.find_first_of(std::string_view(":*?\0", 4)) != std::string::npos) {
            errno = EINVAL;
            return std::nullopt;
        }
        bool last = i + 1 == components.size();
        std::string name = findName(host, component);
        if (name.empty()) {
            if (last && mode == Resolve::Create && errno == ENOENT)
                return joinHost(host, component);
            return std::nullopt;
        }
        host = joinHost(host, name);
        if (!last && !isHostFolder(host)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
    }
    return host;
}

std::optional<std::string> fromHost(std::string_view hostPath) {
    std::string host = normaliseHost(hostPath);
    char bestDrive = 0;
    std::size_t bestLength = 0;
    {
        std::lock_guard<std::mutex> lock(mapMutex());
        for (const auto& [letter, root] : theMap()) {
            bool inside = root == "/" || host == root ||
                          (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                           host[root.size()] == '/');
            // Equal lengths: the first letter keeps the folder (one spelling for one folder).
            if (inside && (bestDrive == 0 || root.size() > bestLength)) {
                bestDrive = letter;
                bestLength = root.size();
            }
        }
    }
    if (bestDrive == 0) {
        errno = ENOENT;
        return std::nullopt;
    }
    TextPath path;
    path.drive = bestDrive;
    std::string_view rest = std::string_view(host).substr(bestLength == 1 ? 0 : bestLength);
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == '/')
            ++i;
        std::size_t start = i;
        while (i < rest.size() && rest[i] != '/')
            ++i;
        if (i == start)
            continue;
        std::string_view part = rest.substr(start, i - start);
        if (!representable(part)) {
            errno = EINVAL;
            return std::nullopt;
        }
        path.components.emplace_back(part);
    }
    return joinText(path);
}

std::vector<Entry> list(std::string_view pattern) {
    std::vector<Entry> entries;
    auto path = resolveText(pattern);
    if (!path || path->components.empty())
        return entries;
    // A text that ends in a separator names a folder, not a pattern.
    if (isSeparator(pattern.back()))
        return entries;
    std::string last = path->components.back();
    path->components.pop_back();
    auto folder = toHost(joinText(*path));
    if (!folder)
        return entries;
    auto names = readFolder(*folder);
    if (!names)
        return entries;
    for (auto& name : *names) {
        if (!representable(name) || !matchWildcard(last, name))
            continue;
        Entry entry;
        // One status per listed name, read by its host path (no name is resolved again).
        struct stat st;
        if (stat(joinHost(*folder, name).c_str(), &st) == 0) {
            entry.folder = S_ISDIR(st.st_mode);
            entry.regular = S_ISREG(st.st_mode);
            entry.readOnly = (st.st_mode & S_IWUSR) == 0;
        }
        entry.name = std::move(name);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool exists(std::string_view text) {
    return toHost(text).has_value();
}

namespace {

// The host path of an existing file or folder with its status; nothing (errno set) when the path
// does not resolve or cannot be examined.
std::optional<std::string> statHost(std::string_view text, struct stat& st) {
    auto host = toHost(text);
    if (!host || stat(host->c_str(), &st) != 0)
        return std::nullopt;
    return host;
}

} // namespace

bool isFolder(std::string_view text) {
    struct stat st;
    if (!statHost(text, st))
        return false;
    return S_ISDIR(st.st_mode) ? true : fail(ENOTDIR);
}

bool removeFile(std::string_view text) {
    auto host = toHost(text);
    return host && unlink(host->c_str()) == 0;
}

bool removeFolder(std::string_view text) {
    auto host = toHost(text);
    return host && rmdir(host->c_str()) == 0;
}

bool makeFolder(std::string_view text) {
    auto host = toHost(text, Resolve::Create);
    return host && mkdir(host->c_str(), 0777) == 0;
}

bool rename(std::string_view from, std::string_view to) {
    auto source = toHost(from);
    if (!source)
        return false;
    auto target = toHost(to, Resolve::Create);
    if (!target)
        return false;
    if (*target == *source) {
        // Only the case changes ("nst.pr" -> "NST.PR"): the target resolved to the source
        // itself, so the new name is spelt as given.
        auto path = resolveText(to);
        if (!path || path->components.empty())
            return fail(EINVAL);
        std::string folder = source->substr(0, source->rfind('/'));
        *target = joinHost(folder.empty() ? "/" : folder, path->components.back());
        if (*target == *source)
            return true;
    }
    return ::rename(source->c_str(), target->c_str()) == 0;
}

bool makeWritable(std::string_view text) {
    struct stat st;
    auto host = statHost(text, st);
    if (!host)
        return false;
    return chmod(host->c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool isReadOnly(std::string_view text) {
    struct stat st;
    if (!statHost(text, st))
        return false;
    return (st.st_mode & S_IWUSR) == 0;
}

std::optional<FileTime> modificationTime(std::string_view text) {
    struct stat st;
    if (!statHost(text, st))
        return std::nullopt;
    FileTime time;
    time.seconds = st.st_mtim.tv_sec;
    time.nanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    return time;
}

bool setModificationTime(std::string_view text, FileTime time) {
    if (time.nanoseconds < 0 || time.nanoseconds >= 1000000000)
        return fail(EINVAL);
    auto host = toHost(text);
    if (!host)
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = time.nanoseconds;
    return utimensat(AT_FDCWD, host->c_str(), times, 0) == 0;
}

} // namespace winpath
