// The unloading layout file: its reader, its copy while the unloading layout editor runs and the
// empty layout.
#include "workbench/results/unloadinglayout.h"

#include "datalib/nsformat.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string backupPath() {
    return RvaneLayoutPath() + ".txt";
}

// A number at the start of a field (blanks before it allowed), as the C run-time reads it.
bool real(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    return end != begin;
}

bool integer(const std::string& text, int& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long n = std::strtol(begin, &end, 10);
    value = static_cast<int>(n);
    return end != begin;
}

// One layout line into `e`; the name of the first field that is missing, or nullptr.
const char* parseLine(const std::string& line, RvaneLayoutEntry& e, bool& hasAngle) {
    const std::vector<std::string> f = results::commaFields(line);
    auto at = [&](std::size_t i) -> const std::string* { return i < f.size() ? &f[i] : nullptr; };
    double order = 0, filler = 0;
    if (!at(0) || !real(*at(0), order))
        return "order number";
    // Numbers as the file gives them, a far-off one held at the int range's end.
    e.orderNumber = NsTruncateToInt(order);
    if (!at(1) || at(1)->empty())
        return "parts name";
    e.partsName = results::upper(*at(1));
    if (!at(2) || at(2)->empty())
        return "gem name";
    e.gemName = results::upper(*at(2));
    if (!at(3) || !real(*at(3), filler))
        return "filler flag";
    e.filler = NsTruncateToInt(filler);
    if (!at(4) || !integer(*at(4), e.quantity))
        return "quantity";
    if (!at(5) || !real(*at(5), e.x))
        return "x location";
    if (!at(6) || !real(*at(6), e.y))
        return "y location";
    // The three fields after the location have no message of their own; they are named as the
    // layout names them.
    if (!at(7) || !integer(*at(7), e.bin))
        return "bin number";
    if (!at(8) || !real(*at(8), e.sizeX))
        return "x size";
    if (!at(9) || !real(*at(9), e.sizeY))
        return "y size";
    hasAngle = at(10) && integer(*at(10), e.angle);
    if (!hasAngle)
        e.angle = 0;
    return nullptr;
}

} // namespace

std::string RvaneLayoutPath() {
    std::string path;
    NsMakeDataPath("RVANE_LAYOUT.DAT", path);
    return path;
}

int ReadRvaneLayoutFile(std::vector<RvaneLayoutEntry>& table) {
    table.clear();
    const std::string path = RvaneLayoutPath();
    FILE* f = textfile::open(path, "r");
    if (!f)
        return 1;
    std::string line;
    int count = 0;
    if (textfile::readLine(f, line)) {
        textfile::dropLineEnd(line);
        // A count line that holds no number counts as a wrong count.
        if (!integer(line, count))
            count = -1;
    }
    if (count < 0 || count > kRvaneLayoutMax) {
        std::fclose(f);
        results::message(
            NsFormat("File Read Error: \nRVANE_LAYOUT.DAT\n%s\nNumber of Line is incorrect = %d",
                     path.c_str(), count));
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        RvaneLayoutEntry e;
        bool hasAngle = false;
        const char* missing = "order number";
        if (textfile::readLine(f, line)) {
            textfile::dropLineEnd(line);
            missing = parseLine(line, e, hasAngle);
        }
        if (missing) {
            std::fclose(f);
            results::message(missing);
            table.clear();
            return 0;
        }
        if (!hasAngle)
            results::message(NsFormat(
                "This file does not include rotation angle. (OLD version) \n%s ", path.c_str()));
        table.push_back(std::move(e));
    }
    std::fclose(f);
    return 1;
}

void BackUpLayoutFile() {
    const std::string path = RvaneLayoutPath();
    if (winpath::exists(path))
        NsCopyFile(path, backupPath());
}

void RestoreLayoutFile() {
    const std::string copy = backupPath();
    if (!winpath::exists(copy))
        return;
    if (NsCopyFile(copy, RvaneLayoutPath()) == 0)
        winpath::removeFile(copy);
}

void ClearLayoutFile() {
    const std::string path = RvaneLayoutPath();
    FILE* f = textfile::open(path, "w");
    if (!f) {
        results::message(path + ": " + std::strerror(errno));
        return;
    }
    std::fprintf(f, "%d          \n", 0);
    std::fclose(f);
}
