// The tool reassignment of a common-line source file: the tool numbers (item 37) of its records
// renumbered from the ".ZcpToolAsin" list that the outside common-line program leaves.
#include "datalib/nsinternal.h"
#include "datalib/nssource.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kToolItem = 37;

struct Pair {
    int from = 0;
    int to = 0;
};

void report(const char* what, const std::string& path) {
    std::string text = "NsUpdateZcpSrcTool - ";
    text += what;
    wfcermsg(text.c_str(), path.c_str());
}

// A list path needs a folder (a backslash) and an extension after it.
bool wellFormed(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash != std::string::npos && path.find('.', slash + 1) != std::string::npos;
}

// Reads the list: 1 with the pairs, 0 after the message.
int readList(const std::string& path, int& count, Pair (&pairs)[kNsMaxToolReassignments]) {
    FILE* stream = textfile::open(path, "r");
    if (!stream) {
        report("fail to open tool reassign list", path);
        return 0;
    }
    bool ok = std::fscanf(stream, "%d", &count) == 1;
    // A count the table cannot hold is refused like an unreadable list.
    ok = ok && count >= 0 && count <= kNsMaxToolReassignments;
    for (int i = 0; ok && i < count; ++i)
        ok = std::fscanf(stream, "%d %d", &pairs[i].from, &pairs[i].to) == 2;
    std::fclose(stream);
    if (!ok) {
        report("fail to read tool reassign list", path);
        return 0;
    }
    return 1;
}

} // namespace

int NsUpdateZcpSrcTool(std::string_view sourcePathArg, std::string_view listPathArg) {
    const std::string sourcePath(sourcePathArg);
    const std::string listPath(listPathArg);
    if (!wellFormed(listPath)) {
        report("wrong file path", listPath);
        return 0;
    }
    int count = 0;
    Pair pairs[kNsMaxToolReassignments];
    if (!readList(listPath, count, pairs))
        return 0;
    if (count == 0)
        return 1;

    std::string tempPath;
    NsMakeTempPath("ZcpTempSrc.SRC", tempPath);
    FILE* temp = textfile::open(tempPath, "wb");
    if (!temp) {
        report("fail to open temp src file", tempPath);
        return 0;
    }
    FILE* source = nullptr;
    NsSourceHead head;
    if (sReadSourceHeader(source, head, sourcePath) != 0) {
        std::fclose(temp);
        report("fail to read header of src file", sourcePath);
        return 0;
    }
    bool ok = true;
    bool writeFailed = !nsdata::writeExact(temp, &head, sizeof head);
    const unsigned records = head.line_count[0];
    unsigned char line[kNsSourceLineMax + 1];
    for (unsigned r = 0; ok && !writeFailed && r < records; ++r) {
        if (sReadSourceCode(line, source) == 0) {
            ok = false; // the reader has said why
            break;
        }
        const int item = sFindSourceItem(line, kToolItem);
        if (item >= 0) {
            const std::int32_t tool = nssource::itemValue(line, item);
            for (int i = 0; i < count; ++i) {
                if (pairs[i].from == tool) {
                    nssource::setItemValue(line, item, pairs[i].to);
                    break;
                }
            }
        }
        writeFailed = sWriteSourceCode(line, temp) == 0;
    }
    std::fclose(source);
    if (std::fclose(temp) != 0)
        writeFailed = true;
    if (writeFailed) {
        report("fail to write temp src file", tempPath);
        return 0;
    }
    if (!ok)
        return 0;
    if (NsCopyFile(tempPath, sourcePath) != 0) {
        report("fail to copy temp SRC file to", sourcePath);
        return 0;
    }
    return 1;
}
