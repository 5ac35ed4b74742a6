// The nesting-group stand-in's logic: lines, the storage group, GenMode.txt, scripted answers.
#include "outside/partgrouper/groupcore.h"

#include "outside/partgrouper/partgrouper.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace partgrouper {

namespace {

// Works on the table of fixed-size line records: reads them out for display, reorders them so that
// the storage group leads, and writes the two counts to GenMode.txt. MakeGroup joins the
// reordering and the writing, and sets the caller's path only once the file is written.
// AnsweredGroup reaches MakeGroup with a line list and a path taken from the stored settings. Text
// fields end at their first zero byte or at their full size, whichever comes first.
std::string fieldText(const unsigned char* line, int offset, int size) {
    const char* text = reinterpret_cast<const char*>(line + offset);
    return std::string(text, strnlen(text, static_cast<std::size_t>(size)));
}

// The cast to unsigned char is needed because toupper is undefined for negative char values other
// than EOF.
std::string upperText(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// A negative count gives an empty list, and lines past kGrouperMaxLines are not read.
std::vector<GroupLine> ReadLines(const unsigned char* regular, int count) {
    std::vector<GroupLine> lines;
    for (int i = 0; i < count && i < kGrouperMaxLines; ++i) {
        const unsigned char* line = regular + static_cast<std::size_t>(i) * kGrouperLineSize;
        GroupLine l;
        const std::string path = fieldText(line, kGrouperPathOffset, kGrouperPathSize);
        const std::size_t cut = path.find_last_of('\\');
        // "C:\PARTS\A" becomes "A"; a path without a backslash is kept whole.
        l.file = cut == std::string::npos ? path : path.substr(cut + 1);
        l.part = fieldText(line, kGrouperPartNameOffset, kGrouperPartNameSize);
        std::int32_t quantity = 0;
        // Copied bytewise, because a byte table does not promise the alignment an int32 needs.
        std::memcpy(&quantity, line + kGrouperQuantityOffset, sizeof quantity);
        l.quantity = quantity;
        lines.push_back(l);
    }
    return lines;
}

int MakeStorageGroup(unsigned char* regular, int count, const std::vector<int>& storage) {
    count = std::clamp(count, 0, kGrouperMaxLines);
    // One flag per line makes the order of the picks irrelevant and counts a line picked twice
    // only once.
    std::vector<bool> inGroup(static_cast<std::size_t>(count), false);
    for (int i : storage)
        if (i >= 0 && i < count)
            inGroup[static_cast<std::size_t>(i)] = true;
    const std::size_t size = static_cast<std::size_t>(count) * kGrouperLineSize;
    std::vector<unsigned char> ordered;
    ordered.reserve(size);
    int grouped = 0;
    // Two passes over the table, flagged lines first and the others second, keep each group in
    // table order: picks {3, 1} on A B C D E give B D A C E.
    for (bool first : {true, false})
        for (int i = 0; i < count; ++i)
            if (inGroup[static_cast<std::size_t>(i)] == first) {
                const unsigned char* line =
                    regular + static_cast<std::size_t>(i) * kGrouperLineSize;
                ordered.insert(ordered.end(), line, line + kGrouperLineSize);
                grouped += first ? 1 : 0;
            }
    // With no lines the vector's data pointer may be null, which memcpy does not allow even for
    // size zero.
    if (size > 0)
        std::memcpy(regular, ordered.data(), size);
    return grouped;
}

// The lines to keep are read and the old file closed before the replacement begins. A write error
// turns ok false, which skips the remaining lines and the commit.
bool WriteGroupFile(int storage, int nesting) {
    std::string path;
    NsMakeDataPath("GenMode.txt", path);
    std::vector<std::string> rest;
    bool existed = false;
    if (FILE* in = textfile::open(path, "r")) {
        existed = true;
        std::string line;
        // The first line is read but not kept, because the new counts take its place.
        for (bool first = true; textfile::readLineWithoutLf(in, line); first = false)
            if (!first)
                rest.push_back(line);
        std::fclose(in);
    }
    // Only a file that did not exist gets the schedule name; an existing one keeps what it had
    // after its first line, even if that is nothing.
    if (!existed && NsConfiguration().fms_schedule == 1) {
        std::string schedule;
        NsGetScheduleName(schedule);
        rest.push_back(upperText(schedule));
    }
    textfile::Replacement out;
    bool ok = out.begin(path, "w") && std::fprintf(out.file(), "%d %d\n", storage, nesting) >= 0;
    for (const std::string& line : rest)
        ok = ok && std::fprintf(out.file(), "%s\n", line.c_str()) >= 0;
    if (ok && out.commit())
        return true;
    // Saved at once, since building the message may change errno.
    const int err = errno;
    disp_error(("Fail to write file " + path + "\n" + std::strerror(err)).c_str());
    return false;
}

std::string StoredStoragePath() {
    std::string path;
    if (!NstGetRegistryCharStrValue("WKT File Path", "Storage Database", path))
        path.clear();
    return path;
}

// Anything that is not a digit separates numbers. With count 5, "5, 2 2 x 7" gives {4, 1}: the
// second 2 is a repeat and 7 is out of range. The result keeps the order of the text.
std::vector<int> ParseLineList(const std::string& text, int count) {
    std::vector<int> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // At most nine digits are converted, so the value fits even a 32-bit long; the scan still
        // skips the whole run of digits.
        const long n =
            std::strtol(text.substr(i, std::min<std::size_t>(end - i, 9)).c_str(), nullptr, 10);
        if (n >= 1 && n <= count &&
            std::find(lines.begin(), lines.end(), static_cast<int>(n - 1)) == lines.end())
            lines.push_back(static_cast<int>(n - 1));
        i = end;
    }
    return lines;
}

// Blanks around the answer are ignored, and result is left untouched when false is returned.
bool ParseGrouperAnswer(const std::string& text, int& result) {
    std::string t = upperText(text);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    std::size_t start = 0;
    while (start < t.size() && std::isspace(static_cast<unsigned char>(t[start])))
        ++start;
    t = t.substr(start);
    if (t == "OK") {
        result = 1;
        return true;
    }
    if (t == "CANCEL") {
        result = 0;
        return true;
    }
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    // The empty text needs its own test because strtol stops at its terminator just as it does
    // after a valid number. An overflowing number comes back as the limit of long and fails the
    // range test.
    if (t.empty() || *end != '\0' || n < -1000 || n > 1000)
        return false;
    result = static_cast<int>(n);
    return true;
}

int MakeGroup(unsigned char* regular, int count, const std::vector<int>& storage,
              const std::string& path, std::string& storagePath) {
    // Clamped here as well, so that count - grouped matches the lines MakeStorageGroup really
    // ordered.
    count = std::clamp(count, 0, kGrouperMaxLines);
    const int grouped = MakeStorageGroup(regular, count, storage);
    if (!WriteGroupFile(grouped, count - grouped))
        return 0;
    storagePath = path;
    return 1;
}

int AnsweredGroup(unsigned char* regular, int count, std::string& storagePath) {
    count = std::clamp(count, 0, kGrouperMaxLines);
    std::string text;
    int result = 0;
    const bool scripted = NstGetRegistryCharStrValue("Answers", "PartGrouper", text) &&
                          ParseGrouperAnswer(text, result);
    if (!scripted)
        result = 0;
    notice::note("PartGrouper: " + std::to_string(result) +
                 (scripted ? " (scripted)" : " (closing)"));
    // Cancel and the other numbers return before the table, the file or storagePath is touched.
    if (result != 1)
        return result;
    std::string lines;
    std::vector<int> storage;
    if (NstGetRegistryCharStrValue("Answers", "PartGrouper storage", lines))
        storage = ParseLineList(lines, count);
    return MakeGroup(regular, count, storage, StoredStoragePath(), storagePath);
}

} // namespace partgrouper
