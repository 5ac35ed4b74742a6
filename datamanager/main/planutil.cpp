// Small helpers of the data manager's commands.
#include "datamanager/main/planutil.h"

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace nstplan {

// Holds stateless helpers for text, message boxes and paths, plus two that touch shared error
// state: ShowSystemError reads errno, and DropPendingError resets the data library's error record.
// The text helpers return new strings and leave the caller's text alone. Letter case is folded
// byte by byte through unsigned char, since toupper is undefined for negative values.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Only blanks go, unlike in Trimmed: a tab or line end at the right stays and also protects the
// blanks before it.
std::string TrimmedRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// There is one field more than there are commas: "a, b,," gives "a", "b" and two empty fields, and
// an empty line gives one empty field. Callers can therefore rely on field positions.
std::vector<std::string> CommaFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(Trimmed(line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

std::vector<std::string> BlankFields(std::string_view line) {
    std::vector<std::string> fields;
    const char* separators = " \t\r\n";
    std::size_t at = 0;
    while ((at = line.find_first_not_of(separators, at)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(separators, at);
        fields.emplace_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        // After the last field `at` is npos, from which the next search finds nothing, so the loop
        // ends.
        at = end;
    }
    return fields;
}

void ShowBox(const std::string& text, const std::string& caption, notice::Icon icon) {
    notice::messageBox(text, caption, notice::Buttons::Ok, icon);
}

bool AskYesNo(const std::string& text, const std::string& caption) {
    return notice::messageBox(text, caption, notice::Buttons::YesNo, notice::Icon::Question) ==
           notice::kIdYes;
}

// Call this right after the failure, before another library call can change errno.
void ShowSystemError(const std::string& path) {
    const std::string text = path + ": " + std::strerror(errno);
    disp_error(text.c_str());
}

void DropPendingError() {
    NsLibraryError() = NsErrorRecord();
}

bool FileExists(const std::string& path) {
    return !path.empty() && winpath::exists(path);
}

// Opens the file to find out, so one that exists but is locked or denied to the user gives false
// here.
bool FileReadable(const std::string& path) {
    if (path.empty())
        return false;
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// "C:\JOBS\A.SCH" gives "C:\JOBS"; a bare file name gives an empty folder.
std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Without a backslash the whole path is the name; a path ending in one gives an empty name.
std::string NamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace nstplan
