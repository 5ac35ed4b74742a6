// The settings file format: sections of "name=value" lines, parsed, changed and written back whole.
//
// A file keeps every line it had: comment lines (";" first), blank lines and lines without "="
// survive a rewrite unchanged, so a hand-edited file keeps its notes. Section names and setting
// names compare without ASCII case, as the Windows registry the system was written against does.
// The same section may appear twice; it then reads as one (the first value of a name wins).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nstsettings::ini {

struct Entry {
    std::string name;
    std::string value;
};

// The escapes of names and values: "\n" line break, "\r" carriage return, "\t" tab, "\\" backslash,
// and in names "\=" (also a leading "\[" or "\;", so that a name never reads as a section or a
// comment). On reading, a backslash before any other character stays a backslash, so that a path
// written by hand ("C:\KTV9R") reads as it stands; the writer doubles a backslash only where it
// would otherwise read as an escape (and at the end of a name).
std::string escape(std::string_view text, bool name);

class IniFile {
  public:
    // Parses the bytes of a file (LF or CR LF line ends).
    static IniFile parse(std::string_view bytes);
    // The bytes of the file, LF line ends.
    std::string serialize() const;

    std::optional<std::string> get(std::string_view section, std::string_view name) const;
    // Replaces the first value of the name (dropping later duplicates) or appends it to the
    // section, which is made at the end of the file when missing.
    void set(std::string_view section, std::string_view name, std::string_view value);
    // Removes every value of the name; false when there was none.
    bool remove(std::string_view section, std::string_view name);

    bool hasSection(std::string_view section) const;
    // Section names in file order, each once (as first spelt).
    std::vector<std::string> sections() const;
    // The entries of a section in file order, each name once (its first value).
    std::vector<Entry> entries(std::string_view section) const;

  private:
    struct Line {
        bool entry = false;
        std::string raw; // a line that is not an entry, kept as it was
        std::string name;
        std::string value;
    };
    struct Section {
        bool header = false; // false for the lines before the first section header
        std::string name;
        std::vector<Line> lines;
    };
    std::vector<Section> sections_;
};

// Reads a settings file from a host path. A missing file reads as empty (true); false with errno
// set on any other error.
bool readFile(const std::string& hostPath, IniFile& file);

// Changes a settings file: locks its folder against other writers, reads the file again, applies
// `change` and, when `change` returns true, replaces the file atomically (a temporary file in the
// same folder renamed over it). Makes the folder when `makeFolder` is set. False with errno set
// when the file cannot be read or written; true (nothing written) when `change` returns false.
bool update(const std::string& hostPath, const std::function<bool(IniFile&)>& change,
            bool makeFolder);

// ASCII case-insensitive equality of two texts.
bool sameName(std::string_view a, std::string_view b);

} // namespace nstsettings::ini
