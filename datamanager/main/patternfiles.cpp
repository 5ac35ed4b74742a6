// The file sets of the data manager's commands.
#include "datamanager/main/patternfiles.h"

#include "datalib/nsdata.h"
#include "datamanager/main/planutil.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace nstplan {

// Builds the path lists of a pattern or a schedule, tests such a list for read-only files,
// shortens names for display and collects the tool numbers of a G-code text. The list builders put
// paths together without checking that the files exist; CanWriteFileSet looks at the disk. No
// state is kept between calls.
const char* const kPatternExtensions[12] = {".SCH", ".PLI", ".GCD", ".GMT", ".ZRN", ".SET",
                                            ".LCD", ".LMT", ".ZMS", ".GSP", ".LOC", ".SY2"};

std::vector<std::string> MakeTargetFileSet(const std::string& folder, const std::string& name) {
    std::vector<std::string> files;
    for (const char* extension : kPatternExtensions)
        files.push_back(folder + "\\" + name + extension);
    return files;
}

std::vector<std::string> MakeScheduleFileSet(const std::string& scheduleName) {
    std::vector<std::string> files;
    for (const char* extension : {".LIN", ".USE", ".ULV", ".LI1", ".TXT"}) {
        std::string path;
        NsMakeSchedulePath((scheduleName + extension).c_str(), path);
        files.push_back(path);
    }
    for (const char* extension : {".RES", ".BER"}) {
        std::string path;
        NsMakeBatchPath((scheduleName + extension).c_str(), path);
        files.push_back(path);
    }
    return files;
}

// A missing file does not block the set, so a pattern with only some of its files passes, as does
// an empty list.
bool CanWriteFileSet(const std::vector<std::string>& files) {
    for (const std::string& file : files)
        if (FileExists(file) && winpath::isReadOnly(file))
            return false;
    return true;
}

std::string DisplayName(const std::string& patternName, const std::string& extension, int keep) {
    std::string name = TrimmedRight(patternName);
    // The limit of 20 does not follow `keep`: with 19, a 25-character name becomes 19 characters
    // and "~", while a 20-character name stays whole.
    if (name.size() > 20)
        name = name.substr(0, static_cast<std::size_t>(keep)) + "~";
    return name + extension;
}

// `records` needs room for kNsToolTableSize entries; those from the returned count on stay
// untouched.
int ScanGcodeTools(const std::string& path, _tools* records) {
    FILE* f = textfile::open(path, "r");
    if (!f) {
        ShowSystemError(path);
        return -1;
    }
    int count = 0;
    std::string piece;
    // The lines as a 255-character line buffer reads them.
    while (textfile::readLinePiece(f, piece, 255)) {
        std::string line;
        bool inComment = false;
        for (char c : piece) {
            if (inComment) {
                inComment = c != ')';
            } else if (c == '(') {
                inComment = true;
            } else {
                line += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        const std::size_t t = line.rfind('T');
        if (t == std::string::npos)
            continue;
        // atoi stops at the first non-digit: "N10 T12 M6" gives "12 M" and so 12. Four characters
        // also keep the number within 16 bits.
        const int number = std::atoi(line.substr(t + 1, 4).c_str());
        // Tool number 0 would end the tool table: it is no tool.
        if (number == 0)
            continue;
        bool known = false;
        for (int i = 0; i < count && !known; ++i)
            known = records[i].tool_no == number;
        if (!known && count < kNsToolTableSize) {
            records[count] = _tools{};
            records[count].tool_no = static_cast<std::int16_t>(number);
            ++count;
        }
    }
    // The loop ends alike at the end of the file and on a read error; only ferror tells them
    // apart. The message comes before fclose, which could change errno.
    if (std::ferror(f) != 0) {
        ShowSystemError(path);
        std::fclose(f);
        return -1;
    }
    std::fclose(f);
    return count;
}

} // namespace nstplan
