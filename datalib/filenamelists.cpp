// The file-name lists of the regular and filler parts: the name list writer and the readers of the
// name and extension lists.
#include "datalib/listio.h"

#include "platform/nstnotice/nstnotice.h"

#include <cerrno>

namespace {

constexpr const char* kNameLists[2] = {"FileNameList.txt", "FileNameListFiller.txt"};
constexpr const char* kExtensionLists[2] = {"FileNameList_Ext.txt", "FileNameListFiller_Ext.txt"};

// State of one list being written, kept between the create, add and close calls. A null stream
// means that no list is open.
struct NameListWriter {
    FILE* stream = nullptr;
    int added = 0;
};

// The static array outlives the calls and is shared by all of them. The index is not checked here,
// so callers test it with validIndex first or loop over 0 and 1.
NameListWriter& writer(int index) {
    static NameListWriter writers[2];
    return writers[index];
}

bool validIndex(int index) {
    return index == 0 || index == 1;
}

// Opens a name list for reading and reads its count line; nullptr after the message.
FILE* openNameList(int index, std::string& path, int& count) {
    const std::optional<std::string> data = nslists::settingFolder("FMS_DATA");
    if (!data) {
        wfcermsg("Cannot find FMS_DATA in registry to create file path", kNameLists[index]);
        return nullptr;
    }
    path = *data + kNameLists[index];
    std::string line;
    FILE* f = nslists::openList(path, line, "Unable to read");
    if (!f)
        return nullptr;
    // openList has already consumed the count line, so the next readLine on the returned stream
    // gives the first record. The caller has to close the stream.
    count = nslists::leadingNumber(line);
    return f;
}

// The full path of a name-list record (short name, tab, full path); false without a tab.
bool recordPath(const std::string& line, std::string& shortName, std::string& fullPath) {
    // Splits at the first tab; further tabs stay in the path. "P1", tab, "C:\nest\p1.dat" gives
    // the short name "P1" and the rest as the full path, without its line end.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    shortName = line.substr(0, tab);
    fullPath = line.substr(tab + 1);
    nslists::dropLineEnd(fullPath);
    return true;
}

// The file name of a full path (after its last backslash); false when it holds none.
bool fileNameOf(const std::string& fullPath, std::string& name) {
    // A path that ends in a backslash still succeeds, with an empty name; only a path without a
    // backslash is refused.
    const std::size_t slash = fullPath.rfind('\\');
    if (slash == std::string::npos)
        return false;
    name = fullPath.substr(slash + 1);
    return true;
}

// Looks the short name up in the name list: every record to the end of the file, whatever the
// count line says. 1 found, 0 after its message (`failText` when the name is not listed).
int findFullPath(const char* shortName, int index, std::string& fullPath, const char* failText,
                 std::string& path) {
    // A wrong index fails without a message, unlike the failures below.
    if (!validIndex(index))
        return 0;
    int count = 0;
    FILE* f = openNameList(index, path, count);
    if (!f)
        return 0;
    std::string line, name, full;
    while (nslists::readLine(f, line)) {
        // A line without a tab ends the search even if the name stands further down, while one
        // behind the match is not noticed.
        if (!recordPath(line, name, full)) {
            std::fclose(f);
            wfcermsg("Illegal file format found (no tab) in", path.c_str());
            return 0;
        }
        // The first match wins when a short name is listed twice. A null short name matches
        // nothing, so the list is read through and reported as not holding it.
        if (shortName && nslists::equalsNoCase(name, shortName)) {
            std::fclose(f);
            fullPath = full;
            return 1;
        }
    }
    std::fclose(f);
    wfcermsg("Unable to find target file name in", path.c_str());
    wfcermsg(failText, shortName ? shortName : "");
    return 0;
}

} // namespace

namespace nslists {

// Closes lists left open without passing a count to closeCountedList, and puts both writers back
// to their initial state.
void resetFileNameLists() {
    for (int i = 0; i < 2; ++i) {
        if (writer(i).stream)
            std::fclose(writer(i).stream);
        writer(i) = NameListWriter{};
    }
}

} // namespace nslists

int NsCreateFileNameList(int index) {
    if (!validIndex(index))
        return 0;
    const std::optional<std::string> data = nslists::settingFolder("FMS_DATA");
    if (!data) {
        wfcermsg("Cannot find FMS_DATA in registry to create file", kNameLists[index]);
        return 0;
    }
    NameListWriter& w = writer(index);
    // A list still open for this index is closed before its stream pointer is lost. The writer is
    // reset before the new list is created, so a failed creation leaves it without a stream and
    // later adds are refused.
    if (w.stream)
        std::fclose(w.stream);
    w = NameListWriter{};
    FILE* f = nslists::createCountedList(*data + kNameLists[index]);
    if (!f)
        return 0;
    w.stream = f;
    return 1;
}

// Needs a successful NsCreateFileNameList for the same index. A record counts only when its
// fprintf succeeded, and a null name or path is written as empty text.
int NsAddFileNameList(const char* shortName, const char* fullPath, int index) {
    if (!validIndex(index))
        return 0;
    NameListWriter& w = writer(index);
    // The count line is three digits rewritten in place: a 1000th record could not be counted.
    if (!w.stream || w.added >= kNsCountedListMax ||
        std::fprintf(w.stream, "%s\t%s\n", shortName ? shortName : "", fullPath ? fullPath : "") <
            0) {
        wfcermsg("Unable to write", kNameLists[index]);
        return 0;
    }
    ++w.added;
    return 1;
}

// The count passed on is the caller's, not the writer's own. The writer is reset whatever the
// result, so another NsCreateFileNameList is needed before records can be added again.
int NsCloseFileNameList(int count, int index) {
    if (!validIndex(index))
        return 0;
    NameListWriter& w = writer(index);
    const int result = nslists::closeCountedList(w.stream, count, kNameLists[index]);
    w = NameListWriter{};
    return result;
}

int GetFullName(const char* shortName, int index, std::string& fullPath) {
    std::string path;
    return findFullPath(shortName, index, fullPath, "GetFullName - fail to find FullName for",
                        path);
}

// Finds the full path as GetFullName does, then keeps the part behind the last backslash. The
// caller's name stays unchanged when the search or the split fails.
int GetLongName(const char* shortName, int index, std::string& name) {
    std::string path, full;
    if (!findFullPath(shortName, index, full, "GetLongName - fail to find LongName for", path))
        return 0;
    if (!fileNameOf(full, name)) {
        wfcermsg("Illegal file format found (no dir. path) in", path.c_str());
        return 0;
    }
    return 1;
}

int GetLongNameByOrder(int order, int index, std::string& name) {
    if (!validIndex(index))
        return 0;
    std::string path;
    int count = 0;
    FILE* f = openNameList(index, path, count);
    if (!f)
        return 0;
    // The order counts records from 1 and is checked against the count line, which the search by
    // name ignores.
    if (order < 1 || order > count) {
        std::fclose(f);
        wfcermsg("Incorrect order number is given to seach", path.c_str());
        return 0;
    }
    std::string line;
    // Reads up to the wanted record and keeps only the last line: order 3 reads three records and
    // leaves the third in the variable. The skipped ones are not checked for a tab.
    for (int position = 1; position <= order; ++position) {
        if (!nslists::readLine(f, line)) {
            std::fclose(f);
            wfcermsg("Unable to find target file name in", path.c_str());
            return 0;
        }
    }
    std::fclose(f);
    std::string shortName, full;
    if (!recordPath(line, shortName, full)) {
        wfcermsg("Illegal file format found (no tab) in", path.c_str());
        return 0;
    }
    if (!fileNameOf(full, name)) {
        wfcermsg("Illegal file format found (no dir. path) in", path.c_str());
        return 0;
    }
    return 1;
}

// Any nonzero selector means the filler list, so no index check is needed. The result is cleared
// first and is therefore empty after a failure.
int GetExtension(const char* shortName, int which, std::string& extension) {
    extension.clear();
    const std::optional<std::string> data = nslists::settingFolder("FMS_DATA");
    if (!data) {
        disp_error("Cannot find FMS_DATA in registry to create extension list file path");
        return 0;
    }
    const std::string path = *data + kExtensionLists[which ? 1 : 0];
    std::string line;
    FILE* f = nslists::openList(path, line, "Unable to read");
    if (!f)
        return 0;
    while (nslists::readLine(f, line)) {
        std::size_t bar = line.find('|');
        if (bar == std::string::npos) {
            std::fclose(f);
            wfcermsg("Illegal file format found in", path.c_str());
            return 0;
        }
        // The short name is compared with the whole text before the first bar, without regard to
        // case.
        if (!shortName || !nslists::equalsNoCase(std::string_view(line).substr(0, bar), shortName))
            continue;
        std::fclose(f);
        // Fields 2 to 4 belong to the workbench; field 5 is closed by a further "|".
        for (int field = 2; field <= 5 && bar != std::string::npos; ++field) {
            // For "A|b|c|d|TXT|x" the bar moves from position 1 to 3, 5 and 7; field 5 then lies
            // between 7 and 11 and gives "TXT". Without the bar at 11 the search returns npos, and
            // the record is reported as illegal below.
            const std::size_t next = line.find('|', bar + 1);
            if (field == 5 && next != std::string::npos)
                extension = line.substr(bar + 1, next - bar - 1);
            bar = next;
        }
        if (bar == std::string::npos) {
            wfcermsg("Illegal file format found in", path.c_str());
            return 0;
        }
        // A well-formed record with an empty field 5 returns 0 without a message.
        return extension.empty() ? 0 : 1;
    }
    std::fclose(f);
    wfcermsg("Unable to find target file name in", path.c_str());
    wfcermsg("GetExtension - fail to find extension for", shortName ? shortName : "");
    return 0;
}

// Reads a whole list without showing messages. False means a missing setting, a wrong index or a
// file that does not open, and the entries are then empty; malformed records are skipped rather
// than failing the call.
bool NsReadFileNameEntries(int index, bool extension, std::vector<NsFileNameListEntry>& entries) {
    entries.clear();
    const std::optional<std::string> data = nslists::settingFolder("FMS_DATA");
    if (!data || !validIndex(index))
        return false;
    const std::string path = *data + (extension ? kExtensionLists[index] : kNameLists[index]);
    FILE* f = textfile::open(path, "rt");
    if (!f)
        return false;
    std::string line;
    bool first = true;
    while (nslists::readLine(f, line)) {
        // The first line holds the count, which is not used here: records are taken up to the end
        // of the file.
        if (first) {
            first = false;
            continue;
        }
        nslists::dropLineEnd(line);
        NsFileNameListEntry e;
        if (!extension) {
            if (!recordPath(line, e.shortName, e.fullPath))
                continue;
        } else {
            std::vector<std::string> fields;
            std::size_t from = 0;
            // Collects the five fields closed by bars and leaves the start of the sixth behind the
            // fifth bar. "A|b|7|d|TXT|C:\p|q" gives kind 7 and the path "C:\p|q", since the rest
            // is not split further.
            for (int field = 1; field < 6; ++field) {
                const std::size_t bar = line.find('|', from);
                if (bar == std::string::npos)
                    break;
                fields.push_back(line.substr(from, bar - from));
                from = bar + 1;
            }
            if (fields.size() < 5)
                continue;
            e.shortName = fields[0];
            e.kind = nslists::leadingNumber(fields[2]);
            e.fullPath = line.substr(from);
        }
        entries.push_back(std::move(e));
    }
    std::fclose(f);
    return true;
}
