// Reading, changing and atomically rewriting the settings files of an installation.
#include "platform/nstsettings/inifile.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nstsettings::ini {
namespace {

// Changes only A to Z and leaves other bytes alone, whatever the locale, so names with letters
// outside ASCII must match byte for byte.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads an escaped name (stopping at the first unescaped '=') or value (to the end of the line).
// Returns the position after the stop character, or npos when no '=' was found for a name.
std::size_t unescape(std::string_view line, std::size_t pos, bool name, std::string& out) {
    // Text gathered before a missing '=' stays in out, so a caller that gets npos has to discard
    // it.
    out.clear();
    while (pos < line.size()) {
        char c = line[pos];
        // A backslash at the very end of the line has nothing to escape and is copied below as an
        // ordinary character. escape relies on this for values.
        if (c == '\\' && pos + 1 < line.size()) {
            char e = line[pos + 1];
            switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case '\\':
            case '=':
            case '[':
            case ';':
                out.push_back(e);
                break;
            default:
                // Not an escape: the backslash stays, so that a folder written by hand
                // ("C:\KTV9R") reads as it stands.
                out.push_back('\\');
                // Steps over the backslash alone; the character after it is read in the next round
                // like any other.
                ++pos;
                continue;
            }
            pos += 2;
            continue;
        }
        // Only a name ends at '='. In a value it is plain text, so "A=b=c" gives the name "A" and
        // the value "b=c".
        if (name && c == '=')
            return pos + 1;
        out.push_back(c);
        ++pos;
    }
    return name ? std::string_view::npos : pos;
}

// Closes a descriptor without disturbing errno.
void closeQuietly(int fd) {
    // close may set errno itself and so hide the read error that the caller is about to report.
    int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The counterpart of unescape: what is written here must read back as the same text. name says
// which rules apply, since '=', '[' and ';' are special only in a name.
std::string escape(std::string_view text, bool name) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\': {
            // Doubled only where it would read as an escape with what is written after it (a tab,
            // CR or LF is written as an escape that begins with a backslash), so that folders
            // stay readable.
            bool last = i + 1 == text.size();
            // "C:\KTV9R" stays as it is, but "C:\new" is written "C:\\new", because "\n" would
            // read back as a line break. A name ending in a backslash has it doubled, or it would
            // swallow the '=' written after it. A value may end in a single one: two at the end
            // are written as three and read back as two.
            bool beforeEscape = !last && std::string_view("nrt\\=[;\n\r\t").find(text[i + 1]) !=
                                             std::string_view::npos;
            out += (beforeEscape || (last && name)) ? "\\\\" : "\\";
            break;
        }
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '=':
            out += name ? "\\=" : "=";
            break;
        case '[':
        case ';':
            // These matter only as the first character of a line, where '[' could open a header
            // and ';' a comment.
            if (name && i == 0)
                out.push_back('\\');
            out.push_back(c);
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    return out;
}

IniFile IniFile::parse(std::string_view bytes) {
    IniFile file;
    // This section has no header, so lookups pass over it, while serialize still writes its lines.
    // It also means that back() below has a section to return from the first line on.
    file.sections_.push_back(Section{}); // the lines before the first header
    for (const std::string_view line : textfile::splitLines(bytes)) {
        Line l;
        // The last bracket closes the header, so a section name may itself contain ']'. For "[File
        // Path]" close is 10 and the nine characters from position 1 are the name. Text after the
        // bracket is not kept.
        std::size_t close = line.rfind(']');
        if (!line.empty() && line.front() == '[' && close != std::string_view::npos) {
            Section s;
            s.header = true;
            s.name = std::string(line.substr(1, close - 1));
            file.sections_.push_back(std::move(s));
            continue;
        }
        if (!line.empty() && line.front() != ';') {
            std::size_t valuePos = unescape(line, 0, true, l.name);
            if (valuePos != std::string_view::npos) {
                unescape(line, valuePos, false, l.value);
                l.entry = true;
            }
        }
        // Blank lines, comments and lines without '=' are kept as they stand. The name is cleared
        // because unescape has filled it with the text of a line that turned out to be no entry.
        if (!l.entry) {
            l.name.clear();
            l.raw = std::string(line);
        }
        file.sections_.back().lines.push_back(std::move(l));
    }
    return file;
}

// Entries are rebuilt from name and value, so an escape may come out spelled differently from the
// file that was read, with the same meaning. Other lines are written from their raw text, and each
// line ends in a line feed.
std::string IniFile::serialize() const {
    std::string out;
    for (const Section& s : sections_) {
        if (s.header) {
            out += '[';
            out += s.name;
            out += "]\n";
        }
        for (const Line& l : s.lines) {
            if (l.entry) {
                out += escape(l.name, true);
                out += '=';
                out += escape(l.value, false);
            } else {
                out += l.raw;
            }
            out += '\n';
        }
    }
    return out;
}

// Sections of the same name act as one, and the first matching entry in file order wins. An entry
// with nothing after '=' gives an empty string, which differs from no entry at all.
std::optional<std::string> IniFile::get(std::string_view section, std::string_view name) const {
    for (const Section& s : sections_) {
        if (!s.header || !sameName(s.name, section))
            continue;
        for (const Line& l : s.lines)
            if (l.entry && sameName(l.name, name))
                return l.value;
    }
    return std::nullopt;
}

// Changes the first matching entry in place, keeping its position and the spelling of its name,
// and deletes later duplicates. If there is none, the entry is added to the first section of that
// name, or to a new section at the end of the file.
void IniFile::set(std::string_view section, std::string_view name, std::string_view value) {
    bool done = false;
    Section* first = nullptr;
    for (Section& s : sections_) {
        if (!s.header || !sameName(s.name, section))
            continue;
        if (!first)
            first = &s;
        for (auto it = s.lines.begin(); it != s.lines.end();) {
            if (it->entry && sameName(it->name, name)) {
                if (!done) {
                    it->value = std::string(value);
                    done = true;
                } else {
                    // erase returns the line after the deleted one, so the step at the end of the
                    // loop has to be skipped or that line would go unchecked.
                    it = s.lines.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    if (done)
        return;
    if (!first) {
        Section s;
        s.header = true;
        s.name = std::string(section);
        sections_.push_back(std::move(s));
        // Taken only after push_back, which may move all the sections to new memory.
        first = &sections_.back();
    }
    Line l;
    l.entry = true;
    l.name = std::string(name);
    l.value = std::string(value);
    // Keep trailing blank lines of the section after the new entry, so sections stay apart.
    auto pos = first->lines.end();
    // The test against begin must come first, because std::prev is not valid there. With "A=1" and
    // two blank lines, the new entry goes directly below "A=1"; a comment line also stops the
    // search.
    while (pos != first->lines.begin() && !std::prev(pos)->entry && std::prev(pos)->raw.empty())
        --pos;
    first->lines.insert(pos, std::move(l));
}

// Deletes every match and not just the first, since get would otherwise find the next duplicate.
// The section header stays even when no lines are left.
bool IniFile::remove(std::string_view section, std::string_view name) {
    bool found = false;
    for (Section& s : sections_) {
        if (!s.header || !sameName(s.name, section))
            continue;
        for (auto it = s.lines.begin(); it != s.lines.end();) {
            if (it->entry && sameName(it->name, name)) {
                it = s.lines.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
    }
    return found;
}

bool IniFile::hasSection(std::string_view section) const {
    for (const Section& s : sections_)
        if (s.header && sameName(s.name, section))
            return true;
    return false;
}

// A section whose header appears several times is listed once, in the spelling and at the place of
// its first header.
std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) {
        if (!s.header)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || sameName(n, s.name);
        if (!seen)
            names.push_back(s.name);
    }
    return names;
}

// The first of several equal names wins, as in get, so both give the same value for a name.
std::vector<Entry> IniFile::entries(std::string_view section) const {
    std::vector<Entry> result;
    for (const Section& s : sections_) {
        if (!s.header || !sameName(s.name, section))
            continue;
        for (const Line& l : s.lines) {
            if (!l.entry)
                continue;
            bool seen = false;
            for (const Entry& e : result)
                seen = seen || sameName(e.name, l.name);
            if (!seen)
                result.push_back(Entry{l.name, l.value});
        }
    }
    return result;
}

bool readFile(const std::string& hostPath, IniFile& file) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file counts as an empty one, so the first update of a new installation can
        // start from nothing. Other failures return false with the cause in errno.
        if (errno == ENOENT) {
            file = IniFile::parse("");
            return true;
        }
        return false;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before it delivered anything; it is simply tried
            // again.
            if (errno == EINTR)
                continue;
            closeQuietly(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Reached only once the whole file has been read, so a failure leaves the caller's object as
    // it was.
    file = IniFile::parse(bytes);
    return true;
}

bool update(const std::string& hostPath, const std::function<bool(IniFile&)>& change,
            bool makeFolder) {
    std::filesystem::path target(hostPath);
    // A bare file name has no parent path, and the lock below needs a folder, so the current one
    // is named.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    if (makeFolder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            // Callers look for the cause in errno, as with the other failures here, and the
            // library's error code would not set it.
            errno = ec.value();
            return false;
        }
    }
    // Writers of one folder take turns from reading to replacing; readers need no lock, because a
    // file is only ever replaced whole.
    textfile::UpdateLock lock;
    // The lock must be held before the file is read. Otherwise two writers could start from the
    // same content, and the later replacement would drop the earlier one's change.
    if (!lock.lockHostFolder(folder))
        return false;
    IniFile file;
    if (!readFile(hostPath, file))
        return false;
    // A false from change means there is nothing to write. That counts as success and the file is
    // left untouched.
    if (!change(file))
        return true;
    textfile::Replacement out;
    if (!out.beginHost(hostPath, "wb"))
        return false;
    const std::string bytes = file.serialize();
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
        // The cause is saved before abandon, whose own calls may change errno. A short write that
        // set none is reported as EIO, so a failure never comes with an errno of zero.
        const int err = errno ? errno : EIO;
        out.abandon();
        errno = err;
        return false;
    }
    // The lock is still held here, as it is released only when the function returns, so the next
    // writer reads the finished file.
    return out.commit();
}

} // namespace nstsettings::ini
