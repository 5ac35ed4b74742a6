// The path data file of a machine (.Pcnf: its four folder settings) and its tooling list (.TcfL).
#include "extlibs/setup/confcopy.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

using nstsetup::showBox;

namespace {

enum class LineRead { Line, End, TooLong };

// Reads one whole line (of any length) without its line end: the file is read in text mode, so a
// CR LF arrives as LF; a CR left before it is dropped as well. TooLong when the line holds more
// than `limit` characters (the line is consumed).
LineRead readLine(FILE* file, std::string& line, std::size_t limit) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t n = getline(&buffer, &capacity, file);
    if (n < 0) {
        std::free(buffer);
        return LineRead::End;
    }
    line.assign(buffer, static_cast<std::size_t>(n));
    std::free(buffer);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.size() > limit ? LineRead::TooLong : LineRead::Line;
}

std::string withPath(const char* text, std::string_view path) {
    std::string out = text;
    out += path;
    return out;
}

const char* const kWriteLineFailed[4] = {
    "Fail to write output path data to file\n",
    "Fail to write schedule path data to file\n",
    "Fail to write batch path data to file\n",
    "Fail to write krq path data to file\n",
};
const char* const kReadLineFailed[3] = {
    "Fail to read output path data from file\n",
    "Fail to read schedule path data from file\n",
    "Fail to read batch path data from file\n",
};

// The thickness limit of a list line: a decimal integer after optional blanks, what follows it
// ignored (as the C run-time reads it). False when the field holds no number or one beyond 32 bits.
bool parseLimit(const std::string& field, std::int32_t& limit) {
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    limit = static_cast<std::int32_t>(value);
    return true;
}

// The fields of a list line, split at every ","; an empty field stays in its place.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

} // namespace

int WritePathData(std::string_view path, std::string_view output, std::string_view schedule,
                  std::string_view batch, std::string_view tcf) {
    textfile::Replacement file;
    if (!file.begin(path, "w")) {
        showBox(withPath("Fail to open path data file\n", path));
        return 0;
    }
    const std::string_view lines[4] = {output, schedule, batch, tcf};
    for (int i = 0; i < 4; ++i) {
        // A value that would not read back as its own line is refused rather than written.
        const bool fits = lines[i].size() <= kPathDataLineLimit &&
                          lines[i].find_first_of("\r\n") == std::string_view::npos;
        std::string text(lines[i]);
        text += '\n';
        const bool written =
            fits && std::fwrite(text.data(), 1, text.size(), file.file()) == text.size();
        // The last line is only in place once the file is.
        if (!written || (i == 3 && !file.commit())) {
            file.abandon();
            showBox(withPath(kWriteLineFailed[i], path));
            return 0;
        }
    }
    return 1;
}

int ReadPathData(std::string_view path, std::string& output, std::string& schedule,
                 std::string& batch, std::string& tcf) {
    FILE* file = textfile::open(path, "r");
    if (!file) {
        showBox(withPath("Fail to open path data file\n", path));
        return 0;
    }
    int result = 1;
    std::string* const folders[3] = {&output, &schedule, &batch};
    std::string line;
    for (int i = 0; i < 3; ++i) {
        if (readLine(file, line, kPathDataLineLimit) == LineRead::Line) {
            *folders[i] = line;
        } else {
            showBox(withPath(kReadLineFailed[i], path));
            result = 0;
        }
    }
    switch (readLine(file, line, kPathDataLineLimit)) {
    case LineRead::Line:
        tcf = line;
        break;
    case LineRead::End:
        tcf = ".";
        break;
    case LineRead::TooLong:
        result = 0;
        break;
    }
    std::fclose(file);
    return result;
}

int WritePathDataFromSettings(std::string_view path) {
    std::string output, schedule, batch, tcf;
    if (!NstRegistryGetOutputDir(output)) {
        showBox("Fail to load output directory from registry");
        return 0;
    }
    if (!NstRegistryGetScheduleDir(schedule)) {
        showBox("Fail to load LIN file directory from registry");
        return 0;
    }
    if (!NstRegistryGetBatchDir(batch)) {
        showBox("Fail to load RES file directory from registry");
        return 0;
    }
    if (!NstRegistryGetTcfFilePath(tcf)) {
        showBox("Fail to load KRQ file path from registry");
        return 0;
    }
    // No tooling file is "." in the file: an empty line would leave the tooling file of the
    // machine used before in place when this copy is applied.
    if (tcf.empty())
        tcf = ".";
    return WritePathData(path, output, schedule, batch, tcf);
}

int ApplyPathData(std::string_view path, const char* material, std::int32_t thickness) {
    std::string output, schedule, batch, tcf;
    if (!ReadPathData(path, output, schedule, batch, tcf))
        return 0;
    if (!NstRegistrySetOutputDir(output.c_str())) {
        showBox("Fail to save output directory into registry");
        return 0;
    }
    if (!NstRegistrySetScheduleDir(schedule.c_str())) {
        showBox("Fail to save LIN file directory into registry");
        return 0;
    }
    if (!NstRegistrySetBatchDir(batch.c_str())) {
        showBox("Fail to save RES file directory into registry");
        return 0;
    }
    if (material) {
        std::string list;
        NsReplaceExtension(list, path, ".TcfL");
        std::string found;
        tcf = GetTcfPathFromList(list, material, thickness, found) ? found : ".";
    }
    if (!tcf.empty() && !NstRegistrySetTcfFilePath(tcf.c_str())) {
        showBox("Fail to save TCF file path into registry");
        return 0;
    }
    return 1;
}

int GetTcfPathFromList(std::string_view listPath, const char* material, std::int32_t thickness,
                       std::string& out) {
    if (!winpath::exists(listPath))
        return 0;
    FILE* file = textfile::open(listPath, "r");
    if (!file) {
        showBox("GetTcfPathFromList - Fail to open TCF list file for reading");
        return 0;
    }
    const std::string_view wanted = material ? material : "";
    std::string line;
    bool found = false;
    if (readLine(file, line, std::string::npos) == LineRead::Line) { // the heading
        while (!found && readLine(file, line, std::string::npos) == LineRead::Line) {
            const std::vector<std::string> fields = splitFields(line);
            // Each line stands alone: one that lacks its material, limit or path, or holds a
            // field longer than its bound, names no tooling file (it never borrows the line
            // before's values).
            if (fields.size() < 4)
                continue;
            const std::string& listMaterial = fields[0];
            const std::string& tcfPath = fields[3];
            std::int32_t limit = 0;
            if (listMaterial.empty() || listMaterial.size() > kTcfListMaterialLimit ||
                tcfPath.empty() || tcfPath.size() > kTcfListPathLimit ||
                !parseLimit(fields[2], limit))
                continue;
            if (material && listMaterial == wanted && limit >= thickness) {
                out = tcfPath;
                found = true;
            }
        }
    }
    std::fclose(file);
    return found ? 1 : 0;
}
