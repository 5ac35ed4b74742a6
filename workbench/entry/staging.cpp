// The work folders, the staging of a parts table into ~SYS with the program-text filter, the
// file-name lists and the long-name lookup.
#include "workbench/entry/staging.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/sptools.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Both arrays are indexed by the list index: 0 for the regular parts, 1 for the filler parts.
constexpr const char* kNameLists[2] = {"FileNameList.txt", "FileNameListFiller.txt"};
constexpr const char* kExtLists[2] = {"FileNameList_Ext.txt", "FileNameListFiller_Ext.txt"};
constexpr std::size_t kMaxCapturedToolFiles = 600;

// Turns every index other than 1 into 0, so the result can be used as a subscript of the two name
// arrays.
int validIndex(int listIndex) {
    return listIndex == 1 ? 1 : 0;
}

// A part with quantity 10 and 10 already nested needs no staged files, though stageTable still
// gives it a short name and a list line.
bool toNest(const PartsData& e) {
    return e.record.nested < e.record.quantity;
}

// "T" followed by exactly seven digits keeps its first three digits.
std::string shortenToolWords(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == 'T') {
            std::size_t j = i + 1;
            while (j < line.size() && line[j] >= '0' && line[j] <= '9')
                ++j;
            // "T1234567" becomes "T123", while "T123" and "T12345678" pass unchanged. For those,
            // the T is copied below and its digits follow one at a time.
            if (j - i - 1 == 7) {
                out.append(line, i, 4);
                i = j;
                continue;
            }
        }
        out += line[i++];
    }
    return out;
}

std::optional<std::string> dataFolderSetting() {
    return NstRegi_getenv("FMS_DATA");
}

// Writes the extended list of the current table with the given short names; the result of its
// closing step, 0 after the message of a failed creation.
int writeExtList(int listIndex, const std::vector<std::pair<std::string, std::string>>& names) {
    const std::optional<std::string> data = dataFolderSetting();
    if (!data) {
        wfcermsg("Cannot find FMS_DATA in registry to create file", kExtLists[listIndex]);
        entry::message("Error \nOpenCreateFileNameList_Ext");
        return 0;
    }
    const std::string path = *data + kExtLists[listIndex];
    FILE* f = textfile::open(path, "w");
    if (!f) {
        wfcermsg("Unable to open", path.c_str());
        entry::message("Error \nOpenCreateFileNameList_Ext");
        return 0;
    }
    // Holds the place of the count, which is written over it at the end. Both are three digits
    // wide, so the line end after them survives; this holds for counts up to 999.
    if (std::fputs("000\n", f) < 0) {
        std::fclose(f);
        wfcermsg("Unable to write", path.c_str());
        entry::message("Error \nOpenCreateFileNameList_Ext");
        return 0;
    }
    const PartsTable& table = CurrentParts();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Name i belongs to table line i, because stageTable adds one pair per line in table
        // order. The table must not be changed between the two steps.
        const PartsData& e = table[static_cast<int>(i)];
        std::fprintf(f, "%s|%d|%d|%d|%s|%s\n", names[i].first.c_str(), e.source_mode, e.file_kind,
                     0, nsfield::str(e.extension).c_str(), names[i].second.c_str());
    }
    int result = 1;
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        wfcermsg("Unable to seek", kExtLists[listIndex]);
        result = 0;
    } else if (std::fprintf(f, "%03d", static_cast<int>(names.size())) != 3) {
        wfcermsg("Unable to write", kExtLists[listIndex]);
        result = 0;
    }
    // The close runs in either case; its failure is reported only when no earlier message has been
    // given.
    if (std::fclose(f) != 0 && result) {
        wfcermsg("Unable to write", kExtLists[listIndex]);
        result = 0;
    }
    return result;
}

// Writes the file-name list of the short and long names; 0 after its message.
int writeNameList(int listIndex, const std::vector<std::pair<std::string, std::string>>& names) {
    if (!NsCreateFileNameList(listIndex)) {
        entry::message("Error \nOpenCreateFileNameList");
        return 0;
    }
    for (const auto& [shortName, longPath] : names)
        NsAddFileNameList(shortName.c_str(), longPath.c_str(), listIndex);
    if (!NsCloseFileNameList(static_cast<int>(names.size()), listIndex)) {
        entry::message("Error \nCloseCreateFileNameList");
        return 0;
    }
    return 1;
}

// The work name of a short name: the work base's drive letter, ":~SYS\" and the name, upper-cased.
std::string workNameOf(const std::string& base, const std::string& shortName) {
    return entry::upper(std::string(1, base.empty() ? 'C' : base[0]) + ":~SYS\\" + shortName);
}

void captureToolFile(const std::string& path) {
    StagingCapture& capture = StagedToolFiles();
    // Once the limit is reached further paths are dropped without a message, and the staging
    // itself goes on.
    if (capture.on && capture.toolFiles.size() < kMaxCapturedToolFiles)
        capture.toolFiles.push_back(path);
}

bool copyWritable(const std::string& from, const std::string& to) {
    if (!entry::copyFile(from, to))
        return false;
    // On Windows a copy can carry over the read-only attribute of its source. StageZcpFiles
    // rewrites the staged tool files and passes over one that it cannot write.
    winpath::makeWritable(to);
    return true;
}

// Copies the files of one part to nest from `source` (a path without extension) to `target`;
// 0 after a message.
int stageOnePart(const std::string& source, const std::string& target) {
    const std::string program = source + ProgramExtension();
    const std::string tool = source + ToolFileExtension();
    // Both required files are checked before anything is copied, so a part lacking one of them
    // leaves no half-staged set behind.
    if (!entry::isReadable(program)) {
        entry::messagef("Part File Does Not Exist\n%s", program.c_str());
        return 0;
    }
    if (!entry::isReadable(tool)) {
        entry::messagef("Part File Does Not Exist\n%s", tool.c_str());
        return 0;
    }
    const std::string targetProgram = target + ProgramExtension();
    const std::string targetTool = target + ToolFileExtension();
    // The program goes through the text filter, while the tool file below is copied unchanged.
    if (!CopyProgramText(program, targetProgram)) {
        entry::messagef("Copy Error \n%s -> %s", program.c_str(), targetProgram.c_str());
        return 0;
    }
    if (!copyWritable(tool, targetTool)) {
        entry::messagef("Copy Error \n%s -> %s", tool.c_str(), targetTool.c_str());
        return 0;
    }
    if (winpath::exists(source + ".ZCP"))
        copyWritable(source + ".ZCP", target + ".ZCP");
    // Makes the .GSP beside the source part and not in the staging folder. It must run before the
    // test below, so that a file made just now is staged too.
    CreateGspByGmt(tool);
    if (winpath::exists(source + ".GSP"))
        copyWritable(source + ".GSP", target + ".GSP");
    // Comes after the copies above because it is handed the paths of the staged program, tool file
    // and .GSP.
    CurrentRunControl().WriteKzRotatedProgram(targetProgram, targetTool, target + ".GSP", program);
    // For this nest type the two files are staged as a pair; a part that has just one of them, or
    // neither, is staged without them.
    if (NsConfiguration().nest_type == 3 && winpath::exists(source + ".LCD") &&
        winpath::exists(source + ".LMT")) {
        copyWritable(source + ".LCD", target + ".LCD");
        copyWritable(source + ".LMT", target + ".LMT");
        NsFnConfRecord fnconf{};
        if (Read_FNCONF(fnconf)) {
            const std::string laserPar = nsfield::str(fnconf.combi_laser_par);
            if (laserPar.empty()) {
                entry::message("Laser machine parameter for Combination nest is not set. ");
                return 0;
            }
            // Changes the current machine's head in memory. Parts with both laser files set it
            // again from the same configuration record, so the last one staged decides.
            nsfield::setText(NsCurMachineHead().combi_laser_machine, laserPar);
        }
    }
    return 1;
}

// The part's name as the entry holds it, without the blanks that pad it.
std::string partNameOf(const PartsData& e) {
    std::string name = nsfield::str(e.record.part_name);
    // For a name of blanks only the search gives npos; adding 1 wraps it to 0, so the whole name
    // is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// The staging of the current table; `copy` false gives the names and lists only.
int stageTable(int listIndex, bool copy) {
    // Works through the current table in order. Each line gets a short name, the parts still to
    // nest are copied and checked when `copy` is set, and both name lists are written at the end.
    // A part that fails ends the work at once, before the lists are written, while work names
    // already set and files already copied stay.
    listIndex = validIndex(listIndex);
    PartsTable& table = CurrentParts();
    const std::string base = WorkBaseFolder();
    const std::string staged = base + "~SYS\\";
    const bool fillerOff = listIndex == 1 && NsConfiguration().nest_filler == 0;
    // One entry per table line: the table holds up to 600 lines.
    std::vector<std::pair<std::string, std::string>> names;
    names.reserve(static_cast<std::size_t>(table.count));
    for (int i = 0; i < table.count; ++i) {
        PartsData& e = table[i];
        const std::string shortName = ShortFileName(listIndex, i + 1);
        const std::string partPath = nsfield::str(e.part_path);
        if (copy) {
            const bool stage = toNest(e) && !fillerOff;
            std::string location = "C:~NC\\DUMMY";
            if (stage) {
                location.clear();
                // Gives the part's location as a drive-relative name, from which the source path
                // is built below.
                if (!CheckPartFile(partPath, location, listIndex, i))
                    return 0;
            }
            if (stage) {
                // The location's drive letter replaces that of the work base, and the rest of the
                // location follows it. With base "c:\ktv9r\inp\" and location "D:~NC\PART" the
                // source is "D:\ktv9r\inp\~NC\PART", without an extension.
                std::string source = base;
                if (!source.empty() && !location.empty())
                    source[0] = location[0];
                source += location.size() > 2 ? location.substr(2) : std::string();
                // The tool check reads the staged copy, so it has to follow stageOnePart; the ||
                // also keeps it from running after a failed copy.
                if (!stageOnePart(source, staged + shortName) ||
                    !CurrentRunControl().CheckStagedProgramTools(
                        staged + shortName + ProgramExtension(), partPath, partNameOf(e), i))
                    return 0;
            }
        }
        names.emplace_back(shortName, partPath);
        // This is the key for the way back: ResolveLongFileNames takes the work name and finds the
        // part's long path through the lists.
        nsfield::setText(e.record.work_name, workNameOf(base, shortName));
        // Done for every line that gets this far, whether or not its files were copied.
        captureToolFile(staged + shortName + ToolFileExtension());
    }
    // The extended list does not decide the result. GetLongFileName also succeeds without it and
    // then leaves the mode, kind and extension as they are.
    writeExtList(listIndex, names);
    return writeNameList(listIndex, names);
}

// The file part of a work name: after its last backslash, else after its last colon.
bool filePartOf(std::string_view workName, std::string& part) {
    // "C:~SYS\~N001" and "C:~N001" both give "~N001". A name with neither backslash nor colon is
    // refused, and `part` is then left alone.
    std::size_t at = workName.rfind('\\');
    if (at == std::string_view::npos)
        at = workName.rfind(':');
    if (at == std::string_view::npos)
        return false;
    part = std::string(workName.substr(at + 1));
    return true;
}

int listOfShortName(const std::string& part, int listIndex) {
    // The second letter outranks the index passed in: "~F003" is looked up in the filler list even
    // when the caller asks for list 0.
    if (part.size() > 1 && part[1] == 'N')
        return 0;
    if (part.size() > 1 && part[1] == 'F')
        return 1;
    return validIndex(listIndex);
}

// The kind fields of a short name from the extended list; false (after its wfcermsg) when the
// list cannot be read or does not hold the name.
bool readExtEntry(const std::string& shortName, int listIndex, int& mode, int& kind,
                  std::string& extension) {
    const std::optional<std::string> data = dataFolderSetting();
    if (!data) {
        wfcermsg("Cannot find FMS_DATA in registry to create file path", kExtLists[listIndex]);
        return false;
    }
    const std::string path = *data + kExtLists[listIndex];
    FILE* f = textfile::open(path, "r");
    if (!f) {
        wfcermsg("Unable to open", path.c_str());
        return false;
    }
    std::string line;
    // The first line is the count. It is read just to get past it, since the search below runs to
    // the end of the file.
    if (!textfile::readLine(f, line)) {
        std::fclose(f);
        wfcermsg("Unable to read", path.c_str());
        return false;
    }
    while (textfile::readLine(f, line)) {
        textfile::dropLineEnd(line);
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Short name, mode, kind, 0, extension; the long path is the rest of the line.
        while (fields.size() < 5) {
            // "~N001|1|2|0|NC|C:\PARTS\A" yields the five fields "~N001", "1", "2", "0" and "NC".
            // The path after the fifth bar is not split, so a bar within it does no harm.
            const std::size_t bar = line.find('|', from);
            if (bar == std::string::npos)
                break;
            fields.push_back(line.substr(from, bar - from));
            from = bar + 1;
        }
        // A line without a bar, an empty one included, ends the search as a format error, even if
        // the name would follow further down.
        if (fields.empty()) {
            std::fclose(f);
            wfcermsg("Illegal file format found (no tab) in", path.c_str());
            return false;
        }
        // The case is ignored because workNameOf upper-cases the work names that lookups start
        // from.
        if (!entry::equalsNoCase(fields[0], shortName))
            continue;
        std::fclose(f);
        // A line with fewer fields is accepted, and what it lacks becomes 0 or an empty extension.
        mode = fields.size() > 1 ? entry::readInt(fields[1]) : 0;
        kind = fields.size() > 2 ? entry::readInt(fields[2]) : 0;
        extension = fields.size() > 4 ? fields[4] : std::string();
        return true;
    }
    std::fclose(f);
    wfcermsg("Unable to find target file name in", path.c_str());
    wfcermsg("GetFullName - fail to find FullName for", shortName.c_str());
    return false;
}

struct StagingState {
    StagingCapture capture;
};

StagingState& state() {
    static StagingState instance;
    return instance;
}

} // namespace

// ---- work folders ----

void GetWorkBaseFolder(std::string& out, std::string& second) {
    std::string root = NstRegi_getenv("KTV9R").value_or("C:\\KTV9R");
    // Trailing backslashes are removed so that exactly one separates the parts. With the default
    // root and a last element of "INP" the result is "c:\ktv9r\inp\", in lower case and with its
    // closing backslash.
    while (!root.empty() && root.back() == '\\')
        root.pop_back();
    out = entry::lower(root + "\\" + NsInpLastElement() + "\\");
    second.clear();
}

std::string WorkBaseFolder() {
    std::string base, second;
    GetWorkBaseFolder(base, second);
    return base;
}

std::string NcWorkFolder() {
    // Has no closing backslash, unlike WorkBaseFolder, so callers have to add one before a file
    // name.
    return WorkBaseFolder() + "~NC";
}

void MakeWorkFolders() {
    const std::string base = WorkBaseFolder();
    // A new installation may lack the work base itself: without it no work folder can be made.
    if (!winpath::isFolder(base))
        winpath::makeFolder(base);
    for (const char* name : {"~SYS", "~NC", "~STORDEX"})
        if (!winpath::isFolder(base + name))
            winpath::makeFolder(base + name);
}

// In ~NC just the files with the listed extensions go, while ~SYS is emptied completely. The
// result is that of the ~SYS deletion alone.
int CleanWorkFolders() {
    const std::string nc = WorkBaseFolder() + "~NC\\*";
    NsDeleteFiles(nc + ToolFileExtension());
    NsDeleteFiles(nc + ProgramExtension());
    NsDeleteFiles(nc + ".GSP");
    NsDeleteFiles(nc + ".GSP");
    NsDeleteFiles(nc + ".ZCP");
    return NsDeleteFiles(WorkBaseFolder() + "~SYS\\*.*");
}

void CleanWorkFoldersAtStart() {
    MakeWorkFolders();
    for (const char* name : {"~NC\\", "~SYS\\"}) {
        const std::string folder = WorkBaseFolder() + name;
        NsDeleteFiles(folder + "*.*");
        // What the first deletion left behind may be read-only. Such files are made writable here,
        // and the second deletion then gets another try at them.
        for (const winpath::Entry& e : winpath::list(folder + "*.*"))
            if (!e.folder)
                winpath::makeWritable(folder + e.name);
        NsDeleteFiles(folder + "*.*");
    }
}

int ClearNcWorkFolder() {
    return NsDeleteFiles(WorkBaseFolder() + "~NC\\*.*");
}

// ---- staging ----

std::string ShortFileName(int listIndex, int number) {
    char text[16];
    std::snprintf(text, sizeof text, validIndex(listIndex) ? "~F%03d" : "~N%03d", number);
    return text;
}

// Works on whichever table is current, so the caller has to select the table that fits the index
// first, as StageRegularParts and StageFillerParts do with their scope objects.
int OpenCreateFileNameList(int listIndex) {
    return stageTable(listIndex, true);
}

// Touches no part files, so a missing part cannot make it fail; a 0 comes from writing the name
// list.
int PrepareShortFileName(int listIndex) {
    return stageTable(listIndex, false);
}

int ResetFileNameLists(int listIndex) {
    listIndex = validIndex(listIndex);
    // The count goes into both lists although no entry lines follow, so the table should be
    // emptied beforehand. LoadFillerParts does this, and the lists then say 000.
    const int count = CurrentParts().count;
    if (!NsCreateFileNameList(listIndex)) {
        entry::message("Error \nOpenCreateFileNameList");
        return 0;
    }
    if (!NsCloseFileNameList(count, listIndex)) {
        entry::message("Error \nCloseCreateFileNameList");
        return 0;
    }
    const std::optional<std::string> data = dataFolderSetting();
    FILE* f = data ? textfile::open(*data + kExtLists[listIndex], "w") : nullptr;
    if (!f) {
        entry::message("Error \nOpenCreateFileNameList_Ext");
        return 0;
    }
    // Three digits and the line end make four characters; a count above 999 would be longer and is
    // reported as a failure.
    const bool written = std::fprintf(f, "%03d\n", count) == 4;
    if (std::fclose(f) != 0 || !written) {
        entry::message("Error \nCloseCreateFileNameList_Ext");
        return 0;
    }
    return 1;
}

int CopyProgramText(std::string_view source, std::string_view target) {
    FILE* in = textfile::open(source, "r");
    if (!in) {
        entry::messagef("Read File Open Error : \n%.*s ", static_cast<int>(source.size()),
                        source.data());
        return 0;
    }
    FILE* out = textfile::open(target, "w");
    if (!out) {
        std::fclose(in);
        entry::messagef("Write File Open Error : \n%.*s ", static_cast<int>(target.size()),
                        target.data());
        return 0;
    }
    bool skipping = false;
    bool ok = true;
    std::string line;
    while (textfile::readLine(in, line)) {
        // Remembered before the line end is cut off, so a last line without one is copied without
        // one. Taking the last character relies on readLine giving at least one.
        const bool hasEnd = line.back() == '\n';
        textfile::dropLineEnd(line);
        if (line.find("M268") != std::string::npos) {
            skipping = true;
            continue;
        }
        // Tested before the skip below, because otherwise the end mark would be skipped itself and
        // the copying would never resume.
        if (line.find("M269") != std::string::npos) {
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        // A line with an opening parenthesis is copied whole, so a T word anywhere on it keeps all
        // its digits.
        const std::string written =
            line.find('(') == std::string::npos ? shortenToolWords(line) : line;
        // Every byte goes on as it is (a NUL too): what the filter does not change, the readers
        // after it must see, and refuse when it is damage.
        if (std::fwrite(written.data(), 1, written.size(), out) != written.size() ||
            (hasEnd && std::fputc('\n', out) == EOF))
            ok = false;
    }
    std::fclose(in);
    if (std::fclose(out) != 0)
        ok = false;
    // After a write error the loop still runs to the end of the source and both files are closed.
    // A result of 0 can therefore leave an incomplete target behind.
    return ok ? 1 : 0;
}

StagingCapture& StagedToolFiles() {
    return state().capture;
}

// ---- long names ----

int GetFileNameListPath(int listIndex, FILE*& stream) {
    listIndex = validIndex(listIndex);
    // Cleared first, so a failed call hands back null. After a result of 1 the stream is open and
    // the caller has to close it.
    stream = nullptr;
    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", folder)) {
        wfcermsg("Cannot find FMS_DATA in registry to create file path", kNameLists[listIndex]);
        return 0;
    }
    const std::string path = folder + kNameLists[listIndex];
    stream = textfile::open(path, "r");
    if (!stream) {
        wfcermsg("Unable to open", path.c_str());
        return 0;
    }
    return 1;
}

// The parameter `entry` has the same name as the namespace. `entry::message` still finds the
// namespace, because a name before "::" is never looked up as a variable.
int GetLongFileName(std::string_view workName, PartsData& entry, int listIndex) {
    std::string part;
    if (!filePartOf(workName, part)) {
        entry::message("Error: Internal Error \n GetLongFileName 1");
        return 0;
    }
    // A file part without "~" is not a short name, so the work name already is the part's path and
    // no list is read.
    if (part.empty() || part[0] != '~') {
        nsfield::setText(entry.part_path, workName);
        return 1;
    }
    const int list = listOfShortName(part, listIndex);
    std::string full = "NoData";
    // If the lookup fails or the path cannot be stored in the field, the entry gets its work name
    // as path, so it does not keep a path from earlier use.
    if (!GetFullName(part.c_str(), list, full) || !nsfield::setText(entry.part_path, full)) {
        nsfield::setText(entry.part_path, workName);
        return 0;
    }
    int mode = 0, kind = 0;
    std::string extension;
    // A missing extended entry is no failure: the long path has been stored and the three kind
    // fields keep their values.
    if (readExtEntry(part, list, mode, kind, extension)) {
        entry.source_mode = static_cast<std::uint8_t>(mode);
        entry.file_kind = static_cast<std::uint8_t>(kind);
        // Cut to the field's size less one, which leaves room for a terminating NUL.
        nsfield::setText(entry.extension, extension.substr(0, sizeof entry.extension - 1));
    }
    return 1;
}

int GetLongFileNameForList(std::string_view workName, std::string& out, int listIndex) {
    std::string part;
    const std::size_t dot = workName.rfind('.');
    // The dot has to be in the file part itself; one in a folder name would leave nothing to cut
    // off below.
    if (!filePartOf(workName, part) || dot == std::string_view::npos ||
        part.rfind('.') == std::string::npos) {
        entry::message("Error: Internal Error \n GetLongFileName 1");
        return 0;
    }
    // "C:~SYS\~N001.GMT" is looked up as "~N001", because the lists hold the names without
    // extension. The long path found is returned as the list holds it, and the extension is not
    // put back.
    part.erase(part.rfind('.'));
    // Set before the lookup, so `out` holds the work name both for a file that is not a short name
    // and after a failed lookup.
    out = std::string(workName);
    if (part.empty() || part[0] != '~')
        return 1;
    std::string full;
    if (!GetFullName(part.c_str(), listOfShortName(part, listIndex), full))
        return 0;
    out = full;
    return 1;
}

int ResolveLongFileNames(int listIndex) {
    PartsTable& table = CurrentParts();
    for (int i = 0; i < table.count; ++i) {
        PartsData& e = table[i];
        const std::string workName = nsfield::str(e.record.work_name);
        // Stops at the first name that fails, with the entries before it already resolved. The
        // table is then mixed, and LoadFillerParts answers this by clearing it.
        if (!GetLongFileName(workName, e, listIndex))
            return 0;
    }
    return 1;
}

// ---- the view's input folder ----

namespace {

void splitInputFolder(std::string& folder, std::string& name, bool keepOwnName) {
    const std::string& input = WorkbenchEntrySettings().inputFolder;
    const std::size_t at = input.rfind('\\');
    std::string element = at == std::string::npos ? std::string() : input.substr(at + 1);
    // With a last element of "inp", the input "c:\ktv9r\inp\smith" gives folder "c:\ktv9r\inp\"
    // and name "smith". The input "c:\ktv9r\inp" is itself the base folder and stays whole as the
    // folder; its name is empty, or "inp" when keepOwnName is set.
    if (at != std::string::npos && !entry::equalsNoCase(element, NsInpLastElement())) {
        folder = input.substr(0, at);
        name = element;
    } else {
        folder = input;
        name = keepOwnName ? element : std::string();
    }
    folder = entry::lower(folder + "\\");
}

} // namespace

void GetCustomerDirectory(std::string& folder, std::string& name) {
    splitInputFolder(folder, name, false);
}

void GetCustomerDirectory2(std::string& folder, std::string& name) {
    splitInputFolder(folder, name, true);
}

void RestoreInputDirectory() {
    // A reference into the settings, so the replacement folder made below also becomes the view's
    // input folder.
    std::string& input = WorkbenchEntrySettings().inputFolder;
    if (!input.empty() && winpath::setCurrentFolder(input))
        return;
    // Reached when the folder is empty or cannot be entered. The length test after it spares a
    // drive root: "C:\" has three characters and needs its backslash.
    NsMakeInpPath("", input);
    // The view keeps its folders without the backslash that the path builder ends them with.
    if (input.size() > 3 && input.back() == '\\')
        input.pop_back();
    if (!input.empty() && winpath::setCurrentFolder(input))
        return;
    // The last resort changes the current folder only; the settings keep the folder that could not
    // be entered.
    winpath::setCurrentFolder("C:\\");
}

int HasNoComma(std::string_view text) {
    return text.find(',') == std::string_view::npos ? 1 : 0;
}

void entry::resetStagingState() {
    // Assigns into the existing object, so references handed out by StagedToolFiles stay valid and
    // see the fresh capture.
    state() = StagingState{};
}
