// The unloading-data merge: a part's converted source lines, moved back to the part's own origin,
// go before the lines of its unloading data file FMS_TEMP\<name>.QVT.
#include "prestage/launcher/launcher.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kKzLaserSideQvtshift = 2;
constexpr int kContourModePattern = 48;
constexpr int kContourModeItem = 62;

void boxQvtshift(const char* text) {
    notice::messageBox(text, "FnStage", notice::Buttons::Ok, notice::Icon::None);
}

// Line 2 of the sheet-offset file; a missing or unreadable file leaves both offsets 0.
void readSheetOffsets(const std::string& path, long& dx, long& dy) {
    dx = dy = 0;
    FILE* f = textfile::open(path, "r");
    if (f == nullptr)
        return;
    std::string first, second;
    if (textfile::readLine(f, first) && textfile::readLine(f, second)) {
        long x = 0, y = 0;
        if (std::sscanf(second.c_str(), "%ld,%ld", &x, &y) == 2) {
            dx = x;
            dy = y;
        }
    }
    std::fclose(f);
}

// The end line of a part source that switches contour mode off: left out of the merged data.
bool isContourOffLine(const unsigned char* line) {
    return nssource::patternCode(line) == kContourModePattern &&
           nssource::length(line) >= kNsSourceLineMin + 6 &&
           nssource::itemCode(line, kNsSourceLineMin) == kContourModeItem &&
           nssource::itemValue(line, kNsSourceLineMin) == 0;
}

bool isXItem(int code) {
    return code == 1 || code == 3 || code == 307 || code == 328 || code == 330;
}
bool isYItem(int code) {
    return code == 2 || code == 4 || code == 308 || code == 329 || code == 331;
}

// Subtracts the offsets from every coordinate item of the line.
void shiftBack(unsigned char* line, long dx, long dy) {
    const int length = nssource::length(line);
    for (int at = kNsSourceLineMin; at + 6 <= length;) {
        const int code = nssource::itemCode(line, at);
        if (code == kNsTextItem) {
            at += 2 + kNsTextItemLength;
            continue;
        }
        const long value = nssource::itemValue(line, at);
        if (isXItem(code))
            nssource::setItemValue(line, at, static_cast<std::int32_t>(value - dx));
        else if (isYItem(code))
            nssource::setItemValue(line, at, static_cast<std::int32_t>(value - dy));
        at += 6;
    }
}

// Copies up to `count` lines, stopping at the end of the file; an unreadable line is skipped.
// Returns false after a write failure; `written` counts the lines written.
bool copyLines(FILE* from, FILE* to, int count, bool partLines, long dx, long dy, int& written) {
    unsigned char line[256];
    for (int i = 0; i < count; ++i) {
        if (sReadSourceCode(line, from) == 0) {
            if (std::feof(from))
                break;
            continue;
        }
        if (partLines) {
            if (isContourOffLine(line))
                continue;
            shiftBack(line, dx, dy);
        }
        if (sWriteSourceCode(line, to) == 0)
            return false;
        ++written;
    }
    return true;
}

} // namespace

int QvtShiftSource(std::string_view partPath, std::string_view sourcePath) {
    std::string sePath;
    NsReplaceExtension(sePath, sourcePath, ".se");
    long dx = 0, dy = 0;
    readSheetOffsets(sePath, dx, dy);

    const std::string part(partPath);
    const std::size_t slash = part.find_last_of('\\');
    std::string qvtPath, workPath;
    NsMakeTempPath((slash == std::string::npos ? part : part.substr(slash + 1)) + ".QVT", qvtPath);
    NsMakeTempPath("_tempqvt.qvt", workPath);
    {
        std::string bytes;
        if (!textfile::readAll(qvtPath, bytes) || bytes.empty())
            return 1;
    }

    FILE* qvt = nullptr;
    FILE* source = nullptr;
    FILE* work = nullptr;
    NsSourceHead qvtHead{}, partHead{};
    auto closeAll = [&] {
        for (FILE** f : {&qvt, &source, &work})
            if (*f != nullptr) {
                std::fclose(*f);
                *f = nullptr;
            }
    };
    auto fail = [&](const char* text) {
        closeAll();
        winpath::removeFile(workPath);
        boxQvtshift(text);
        return 1;
    };
    if (sReadSourceHeader(qvt, qvtHead, qvtPath) != 0)
        return fail("QVT file open error");
    work = textfile::open(workPath, "wb");
    if (work == nullptr || sReadSourceHeader(source, partHead, sourcePath) != 0)
        return fail("QVT file open error");

    NsFnConfRecord fnconf{};
    Read_FNCONF(fnconf);
    // The head as the unloading data's, with the count of the merged lines: written first as the
    // count the two files give, then rewritten with the lines actually written (the part's
    // contour-off end line and unreadable lines are not copied).
    NsSourceHead head = qvtHead;
    const int qvtLines = qvtHead.line_count[0];
    const int partLines = partHead.line_count[0];
    head.line_count[0] = static_cast<std::uint16_t>(
        fnconf.kz_type == kKzLaserSideQvtshift && qvtLines == 0 ? partLines
                                                                : qvtLines + partLines - 1);
    if (std::fwrite(&head, sizeof head, 1, work) != 1)
        return fail("QVT file write error");
    int written = 0;
    if (!copyLines(source, work, partLines, true, dx, dy, written) ||
        !copyLines(qvt, work, qvtLines, false, 0, 0, written))
        return fail("QVT file write error");
    head.line_count[0] = static_cast<std::uint16_t>(written);
    if (std::fseek(work, 0, SEEK_SET) != 0 || std::fwrite(&head, sizeof head, 1, work) != 1 ||
        std::fflush(work) != 0)
        return fail("QVT file write error");
    closeAll();
    // The unloading data is replaced only by a complete work file.
    if (!winpath::rename(workPath, qvtPath))
        return fail("QVT file write error");
    return 0;
}
