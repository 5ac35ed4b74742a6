// Counted text lists: the output list RealOutput.dat, the special-tool files, the short tool names
// of SpToolNameList.txt, the schedule name setting and the wildcard delete; the line helpers that
// the file-name lists share.
#include "datalib/listio.h"
#include "datalib/nsinternal.h"
#include "datalib/nssource.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRealOutput = "RealOutput.dat";
constexpr const char* kSpToolNameList = "SpToolNameList.txt";
// NsCreateSpToolFile writes this version as part of its own literal, so the two must be changed
// together or new files are refused.
constexpr const char* kSpToolVersion = "1.00";

// The output list being written.
struct RealOutputWriter {
    // Null while no list is being written; adding and closing test this to refuse a call without
    // NsCreateRealOutput before it.
    FILE* stream = nullptr;
    // Records written so far. The file itself says 000 until the list is closed.
    int count = 0;
};

// One writer shared by all callers, so only one output list can be written at a time.
RealOutputWriter& realOutput() {
    static RealOutputWriter writer;
    return writer;
}

// A count line that can be rewritten in place: exactly three characters before its line end.
bool isRewritableCountLine(std::string line) {
    nslists::dropLineEnd(line);
    return line.size() == 3;
}

std::string withoutLineEnd(std::string line) {
    nslists::dropLineEnd(line);
    return line;
}

// The path of the special-tool file of a path: its extension (from the last "." of the file name)
// replaced by ".PSP" or ".GSP", appended when the name has none.
std::string spToolFilePath(std::string_view path, int psp) {
    std::size_t nameStart = path.rfind('\\');
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    // The dot counts only inside the file name: "C:\A.B\PART" becomes "C:\A.B\PART.PSP", while
    // "C:\A\P.1.GMT" becomes "C:\A\P.1.PSP" when psp is set.
    std::size_t dot = path.rfind('.');
    std::string out(
        path.substr(0, dot != std::string_view::npos && dot >= nameStart ? dot : path.size()));
    out += psp ? ".PSP" : ".GSP";
    return out;
}

bool endsWithNoCase(std::string_view text, std::string_view end) {
    // The length is compared first, because the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() &&
           nslists::equalsNoCase(text.substr(text.size() - end.size()), end);
}

// Opens a special-tool file and reads its version and count lines; on failure shows the message
// and returns nullptr.
FILE* openSpToolFile(const std::string& path, int& count) {
    // The version line is read but not compared. On success the stream stands at the first data
    // record and the caller must close it.
    std::string line;
    FILE* f = nslists::openList(path, line, "Unable to read version of",
                                "Unable to open GSP file for reading");
    // No message here, since openList has already shown one.
    if (!f)
        return nullptr;
    if (!nslists::readLine(f, line)) {
        std::fclose(f);
        wfcermsg("Unable to read number of data of", path.c_str());
        return nullptr;
    }
    count = nslists::leadingNumber(line);
    return f;
}

// The path of SpToolNameList.txt; empty after `missingText` through disp_error when the FMS_TEMP
// setting is missing.
std::string spToolNameListPath(const char* missingText) {
    const std::optional<std::string> temp = nslists::settingFolder("FMS_TEMP");
    if (!temp) {
        disp_error(missingText);
        return {};
    }
    // No backslash is put between the two, so the FMS_TEMP setting has to end in one.
    return *temp + kSpToolNameList;
}

// One record "?%03d*%s" of the short-name list: the number after the "?" and the full name.
bool splitShortNameRecord(const std::string& line, int& number, std::string& name) {
    // "?012*ABC" gives number 12 and name "ABC". The "?" is skipped first because atoi would stop
    // at it and return 0.
    const std::size_t star = line.find('*');
    if (star == std::string::npos)
        return false;
    number = line.size() > 1 ? nslists::leadingNumber(std::string_view(line).substr(1)) : 0;
    name = withoutLineEnd(line.substr(star + 1));
    return true;
}

} // namespace

// ---- line helpers ----------------------------------------------------------------------------

namespace nslists {

// With '*' and a limit of 2, "a**b*c" gives "a" and "b*c": the doubled separator counts once and
// the last field is not split further. A limit of 0 gives no fields.
std::vector<std::string> splitFields(std::string_view text, char separator, std::size_t maxFields) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (fields.size() < maxFields) {
        while (pos < text.size() && text[pos] == separator)
            ++pos;
        if (pos >= text.size())
            break;
        if (fields.size() + 1 == maxFields) {
            fields.emplace_back(text.substr(pos));
            break;
        }
        const std::size_t end = text.find(separator, pos);
        fields.emplace_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return fields;
}

int leadingNumber(std::string_view text) {
    // atoi needs a closing zero byte, which a string_view does not promise.
    const std::string copy(text);
    return std::atoi(copy.c_str());
}

// Exactly three digits replace three, so the line end and the records behind them do not move. The
// range check protects this, as 1000 would need a fourth.
bool rewriteCount(FILE* stream, int count) {
    if (count < 0 || count > kNsCountedListMax) {
        errno = EOVERFLOW;
        return false;
    }
    if (std::fseek(stream, 0, SEEK_SET) != 0)
        return false;
    // Cleared so that a failed write that sets no errno can be told apart and reported as EIO.
    errno = 0;
    if (std::fprintf(stream, "%03d", count) != 3 || std::fflush(stream) != 0) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    return true;
}

FILE* openList(const std::string& path, std::string& firstLine, const char* readFailText,
               const char* openFailText) {
    // The caller owns the returned stream, which stands at the second line. An empty file counts
    // as a failed read.
    FILE* f = textfile::open(path, "r");
    if (!f) {
        wfcermsg(openFailText, path.c_str());
        return nullptr;
    }
    if (!readLine(f, firstLine)) {
        std::fclose(f);
        wfcermsg(readFailText, path.c_str());
        return nullptr;
    }
    return f;
}

// The stream is returned open, just behind the count line. It must go through closeCountedList, or
// the file keeps the count 000 whatever was added.
FILE* createCountedList(const std::string& path) {
    FILE* f = textfile::open(path, "w");
    if (!f) {
        wfcermsg("Unable to open", path.c_str());
        return nullptr;
    }
    if (std::fputs("000\n", f) < 0) {
        std::fclose(f);
        wfcermsg("Unable to write", path.c_str());
        return nullptr;
    }
    return f;
}

int closeCountedList(FILE* stream, int count, const char* name) {
    if (!stream) {
        wfcermsg("Unable to seek", name);
        return 0;
    }
    int result = 1;
    // rewriteCount seeks too; this separate seek only lets a seek failure have its own message.
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
        wfcermsg("Unable to seek", name);
        result = 0;
    } else if (!rewriteCount(stream, count)) {
        wfcermsg("Unable to write", name);
        result = 0;
    }
    // The stream is closed on failure as well. A close can fail when buffered text is written out,
    // but it is reported only if nothing was reported before.
    if (std::fclose(stream) != 0 && result) {
        wfcermsg("Unable to write", name);
        result = 0;
    }
    return result;
}

std::optional<std::string> settingFolder(const char* name) {
    return NstRegi_getenv(name);
}

// Drops the list without writing its count, so an unfinished file still says 000 and is read as
// empty.
void resetRealOutput() {
    RealOutputWriter& w = realOutput();
    if (w.stream)
        std::fclose(w.stream);
    w = RealOutputWriter{};
}

} // namespace nslists

namespace nsdata {

void resetListsAndHelpers() {
    nslists::resetRealOutput();
    nslists::resetFileNameLists();
    // Cleared byte by byte, so NsSourceItemTable has to stay plain data without members that need
    // a constructor.
    std::memset(&NsSourceItems(), 0, sizeof(NsSourceItemTable));
    NsPostprocessorSettings() = PostprocessorSettings{};
}

} // namespace nsdata

// ---- RealOutput.dat --------------------------------------------------------------------------

int NsCreateRealOutput() {
    const std::optional<std::string> temp = nslists::settingFolder("FMS_TEMP");
    if (!temp) {
        wfcermsg("Cannot find FMS_TEMP in registry to create file path of", kRealOutput);
        return 0;
    }
    // An unfinished list is closed before the same file is opened again, and the count goes back
    // to 0. With a missing setting the function has returned earlier and a running list goes on.
    nslists::resetRealOutput();
    FILE* f = nslists::createCountedList(*temp + kRealOutput);
    if (!f)
        return 0;
    realOutput().stream = f;
    return 1;
}

// Appends one line "number,pattern,folder,text" to the list opened by NsCreateRealOutput. A given
// folder is used as the base; without one FMS_OUT is used, provided subFolder is not null.
int NsAddRealOutput(const char* pattern, const char* folder, const char* subFolder,
                    const char* text) {
    RealOutputWriter& w = realOutput();
    if (!w.stream) {
        wfcermsg("Unable to write pattern record to", kRealOutput);
        return 0;
    }
    // The count line is three digits rewritten in place: a 1000th record could not be counted.
    if (w.count >= kNsCountedListMax) {
        wfcermsg("Unable to write pattern record to", kRealOutput);
        return 0;
    }
    std::string dir;
    if (folder) {
        dir = folder;
    } else if (!subFolder) {
        wfcermsg("out_dir is NULL. Cannot write path in", kRealOutput);
        return 0;
    } else {
        const std::optional<std::string> out = nslists::settingFolder("FMS_OUT");
        if (!out) {
            wfcermsg("Cannot find FMS_OUT in registry to write path in", kRealOutput);
            return 0;
        }
        dir = *out;
    }
    // An empty subFolder adds nothing: with a null folder it selects FMS_OUT itself.
    if (subFolder && *subFolder) {
        dir += '\\';
        dir += subFolder;
    }
    // The number is one above the records so far, and the count is raised only after the write
    // succeeded, so a failed record is not counted.
    if (std::fprintf(w.stream, "%d,%s,%s,%s\n", w.count + 1, pattern ? pattern : "", dir.c_str(),
                     text ? text : "") < 0) {
        wfcermsg("Unable to write pattern record to", kRealOutput);
        return 0;
    }
    ++w.count;
    return 1;
}

int NsCloseRealOutput() {
    RealOutputWriter& w = realOutput();
    const int result = nslists::closeCountedList(w.stream, w.count, kRealOutput);
    // closeCountedList has closed the stream even when it returns 0, so the pointer must not be
    // kept. A second close then fails with the seek message.
    w = RealOutputWriter{};
    return result;
}

// Finds a record by pattern, ignoring case, or by its position counted from 1; the first one that
// fits either wins. Order 0 turns the position off. The outputs are changed only on a match.
int NsLookupRealOutput(const char* pattern, int order, std::string* folder, std::string& text) {
    const std::optional<std::string> temp = nslists::settingFolder("FMS_TEMP");
    if (!temp) {
        wfcermsg("Cannot find FMS_TEMP in registry to create file path of", kRealOutput);
        return 0;
    }
    const std::string path = *temp + kRealOutput;
    std::string line;
    FILE* f = nslists::openList(path, line, "Unable to read header of");
    if (!f)
        return 0;
    const int count = nslists::leadingNumber(line);
    int found = 0;
    for (int position = 1; position <= count; ++position) {
        if (!nslists::readLine(f, line)) {
            wfcermsg("Unable to read pattern record of", path.c_str());
            break;
        }
        nslists::dropLineEnd(line);
        // The limit of 4 keeps commas inside the last text. The resize fills up a short record
        // with empty fields, so that the indexes below are valid.
        std::vector<std::string> fields = nslists::splitFields(line, ',', 4);
        fields.resize(4);
        const bool byName = pattern && nslists::equalsNoCase(fields[1], pattern);
        if (byName || (order != 0 && position == order)) {
            if (folder)
                *folder = fields[2];
            text = fields[3];
            found = 1;
            break;
        }
    }
    // Reached after a match, a miss and a failed read alike; a plain miss returns 0 without a
    // message.
    std::fclose(f);
    return found;
}

int NsFindRealOutput(const char* pattern, std::string* folder, std::string& text) {
    return NsLookupRealOutput(pattern, 0, folder, text);
}

int NsFindRealOutputByOrder(int order, std::string* folder, std::string& text) {
    // The null pattern leaves only the position to match, so order 0 finds nothing.
    return NsLookupRealOutput(nullptr, order, folder, text);
}

int NsGetOutputNameByTempName(const char* pattern, std::string* folder, std::string& text) {
    return NsFindRealOutput(pattern, folder, text);
}

// ---- special-tool files ------------------------------------------------------------------------

int NsCreateSpToolFile(std::string_view path) {
    FILE* f = textfile::open(path, "w");
    if (!f) {
        wfcermsg("Unable to open", std::string(path).c_str());
        return 0;
    }
    const bool ok = std::fputs("1.00\n000\n", f) >= 0;
    // fclose stands first in the condition so that the stream is closed even if the write failed.
    if (std::fclose(f) != 0 || !ok) {
        wfcermsg("Unable to write", std::string(path).c_str());
        return 0;
    }
    return 1;
}

int NsAddSpToolToFile(std::string_view path, int tool, const char* name) {
    const std::string p(path);
    FILE* f = textfile::open(p, "r+");
    if (!f)
        return 0; // a missing file: nothing to add to
    std::string version, countLine;
    // A wrong or missing version returns 0 silently, while a bad count line below shows a message.
    if (!nslists::readLine(f, version) || withoutLineEnd(version) != kSpToolVersion) {
        std::fclose(f);
        return 0;
    }
    if (!nslists::readLine(f, countLine) || !isRewritableCountLine(countLine)) {
        std::fclose(f);
        wfcermsg("Unable to read number of data of", p.c_str());
        return 0;
    }
    const int count = nslists::leadingNumber(countLine);
    // At 999 records the next count would take four digits and run over the end of its line, so
    // the file is full.
    bool ok = count >= 0 && count < kNsCountedListMax;
    // Both header lines are written over in place, which works because the version matched exactly
    // and the count has three characters. The seek is also required by C between reading and
    // writing one stream.
    ok = ok && std::fseek(f, 0, SEEK_SET) == 0 &&
         std::fprintf(f, "%s\n%03d\n", kSpToolVersion, count + 1) > 0;
    ok = ok && std::fseek(f, 0, SEEK_END) == 0 &&
         std::fprintf(f, "%03d*%s\n", tool, name ? name : "") > 0;
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        wfcermsg("Unable to write", p.c_str());
        return 0;
    }
    return 1;
}

// Shows no messages: a missing file, another version and a missing count line all give 0, the same
// as an empty list.
int NsCountSpToolFile(std::string_view path) {
    FILE* f = textfile::open(path, "r");
    if (!f)
        return 0;
    std::string version, countLine;
    int count = 0;
    if (nslists::readLine(f, version) && withoutLineEnd(version) == kSpToolVersion &&
        nslists::readLine(f, countLine))
        count = nslists::leadingNumber(countLine);
    std::fclose(f);
    return count;
}

// Returns 1 with the name, 2 when the file does not exist, and 0 after a message when it cannot be
// read or does not list the tool.
int NsFindSpToolInGsp(std::string_view path, int tool, int psp, std::string& name) {
    name.clear();
    const std::string p = spToolFilePath(path, psp);
    if (!winpath::exists(p))
        return 2;
    int count = 0;
    FILE* f = openSpToolFile(p, count);
    if (!f)
        return 0;
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (!nslists::readLine(f, line)) {
            std::fclose(f);
            wfcermsg("Unable to read data record of", p.c_str());
            return 0;
        }
        nslists::dropLineEnd(line);
        // "012*AB*C" gives "012" and "AB*C", which fits tool 12. A record without a name yields
        // one field and is passed over.
        const std::vector<std::string> fields = nslists::splitFields(line, '*', 2);
        if (fields.size() == 2 && nslists::leadingNumber(fields[0]) == tool) {
            std::fclose(f);
            name = fields[1];
            return 1;
        }
    }
    std::fclose(f);
    char text[64];
    // This text goes in front of the path, so the message shows the tool number on a line above
    // it.
    std::snprintf(text, sizeof text, "T=%d\n", tool);
    wfcermsg("Unable to find sp tool name in GSP/PSP file.", (text + p).c_str());
    return 0;
}

int NsLookupSpToolName(std::string_view path, int tool, std::string& name) {
    // Nothing listed is not a failure: the result is 1 with name unchanged, so 1 alone does not
    // prove that a name was found.
    if (NsCountSpToolFile(path) == 0)
        return 1;
    // A separate string, because NsFindSpToolInGsp clears its output first and the caller's name
    // must survive a miss.
    std::string found;
    // The finder replaces the extension, so the kind is taken from the path: ".PSP" in any case
    // stays PSP, everything else is looked up as ".GSP".
    const int result = NsFindSpToolInGsp(path, tool, endsWithNoCase(path, ".PSP") ? 1 : 0, found);
    if (result == 1)
        name = found;
    return result;
}

int NsMakeNstPspPath(std::string& out) {
    const std::optional<std::string> data = nslists::settingFolder("FMS_DATA");
    if (!data) {
        disp_error("Cannot find FMS_DATA in the registry to create file.");
        return 0;
    }
    // The setting must end in a backslash, as none is added; out is left alone when the setting is
    // missing.
    out = *data + "NST.PSP";
    return 1;
}

int NsGetNstPspPath(std::string& out) {
    return NsMakeNstPspPath(out);
}

// ---- SpToolNameList.txt ------------------------------------------------------------------------

int NsCreateSpToolNameList() {
    const std::string path =
        spToolNameListPath("Cannot find FMS_TEMP in the registry to create file.");
    if (path.empty())
        return 0;
    // Opening with "w" empties a list that is already there, and with it the numbers given out so
    // far.
    FILE* f = textfile::open(path, "w");
    if (!f) {
        disp_error(("File Create Error. \n" + path).c_str());
        return 0;
    }
    const bool ok = std::fputs("000\n", f) >= 0;
    if (std::fclose(f) != 0 || !ok) {
        disp_error(("File Create Error. \n" + path).c_str());
        return 0;
    }
    return 1;
}

// Looks for the name first, ignoring case, and returns its number if it is listed; otherwise a
// record is appended. 0 means failure.
int NsAddSpToolNameList(const char* fullName) {
    const std::string path =
        spToolNameListPath("Cannot find FMS_TEMP in the registry to create file.");
    if (path.empty() || !fullName)
        return 0;
    FILE* f = textfile::open(path, "r+");
    if (!f) {
        wfcermsg("Unable to open", path.c_str());
        return 0;
    }
    std::string countLine, line, name;
    // The count line is checked before anything is written, because it is later replaced in place
    // by exactly three digits.
    if (!nslists::readLine(f, countLine) || !isRewritableCountLine(countLine)) {
        std::fclose(f);
        wfcermsg("Unable to read number of data", path.c_str());
        return 0;
    }
    const int count = nslists::leadingNumber(countLine);
    int number = 0;
    // The records in order: a name already listed keeps its number; else the last number is kept.
    int last = 0;
    for (int i = 0; i < count; ++i) {
        if (!nslists::readLine(f, line)) {
            std::fclose(f);
            wfcermsg("Unable to read data record of", path.c_str());
            return 0;
        }
        // A line without "*" is passed over but still uses up one of the counted records.
        if (!splitShortNameRecord(line, number, name))
            continue;
        if (nslists::equalsNoCase(name, fullName)) {
            std::fclose(f);
            return number;
        }
        // After records 001 and 002 this is 2, so the new record becomes "?003*" with the name,
        // and the count line goes from 002 to 003.
        last = number;
    }
    // rewriteCount starts with a seek, which also makes the change from reading to writing valid.
    // With 999 records nothing is written.
    bool ok = count >= 0 && count < kNsCountedListMax && nslists::rewriteCount(f, count + 1);
    ok = ok && std::fseek(f, 0, SEEK_END) == 0 &&
         std::fprintf(f, "?%03d*%s\n", last + 1, fullName) > 0;
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        wfcermsg("Unable to write", path.c_str());
        return 0;
    }
    return count + 1;
}

// The short name is compared with the whole text before the "*", so it must include the question
// mark, as in "?003".
int NsGetSpToolName(const char* shortName, std::string& fullName) {
    fullName.clear();
    const std::string path =
        spToolNameListPath("NsGetSpToolName - Unable to find FMS_TEMP in registry");
    if (path.empty())
        return 0;
    std::string line;
    FILE* f = nslists::openList(path, line, "Unable to read number of data");
    if (!f)
        return 0;
    const int count = nslists::leadingNumber(line);
    for (int i = 0; i < count; ++i) {
        if (!nslists::readLine(f, line)) {
            std::fclose(f);
            wfcermsg("Unable to read data record of", path.c_str());
            return 0;
        }
        nslists::dropLineEnd(line);
        const std::vector<std::string> fields = nslists::splitFields(line, '*', 2);
        // A null shortName fits no record and ends in the message below.
        if (fields.size() == 2 && shortName && nslists::equalsNoCase(fields[0], shortName)) {
            std::fclose(f);
            fullName = fields[1];
            return 1;
        }
    }
    std::fclose(f);
    wfcermsg("NsGetSpToolName - Unable to find original tool name of", shortName ? shortName : "");
    return 0;
}

// ---- other -------------------------------------------------------------------------------------

int NsSetScheduleName(const char* name) {
    // A null name is stored as empty text.
    if (!NstSetRegistryCharStrValue("System data", "Schedule name", name ? name : "")) {
        disp_error("Cannot set schedule name in registry");
        return 0;
    }
    return 1;
}

int NsGetScheduleName(std::string& out) {
    // A missing value gives 0 without a message, so the caller decides whether that matters.
    return NstGetRegistryCharStrValue("System data", "Schedule name", out) ? 1 : 0;
}

int NsDeleteFiles(std::string_view wildcardPath) {
    const std::size_t slash = wildcardPath.rfind('\\');
    // The listed names are joined to the folder part of the pattern, with its backslash:
    // "C:\T\*.TMP" gives "C:\T\". Without a backslash the folder is empty and the bare name is
    // used.
    const std::string folder(
        wildcardPath.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
    int result = 1;
    // Folders that match are left alone. A file that cannot be removed makes the result 0 but does
    // not stop the loop; if nothing is listed the result is 1.
    for (const winpath::Entry& entry : winpath::list(wildcardPath)) {
        if (entry.folder)
            continue;
        if (!winpath::removeFile(folder + entry.name))
            result = 0;
    }
    return result;
}
