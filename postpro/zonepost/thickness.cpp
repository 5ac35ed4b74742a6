// The thickness code file NSARMAIN.TXT (FMS_BIN): unit sections of numbered range lines, with
// "OFF" lines as defaults.
#include "postpro/zonepost/zonepost.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace zonepost;

namespace {

enum class Section { None, Inch, Metric };

// The number read from a column of the line on (0 when the line is shorter).
double numberFrom(const std::string& line, std::size_t column) {
    return column < line.size() ? std::atof(line.c_str() + column) : 0.0;
}

} // namespace

int fnGetThicknessCode(std::int32_t thickness) {
    std::string path;
    NsMakeBinPath("NSARMAIN.TXT", path);
    FILE* f = textfile::open(path, "r");
    if (!f) {
        zpSystemError(path, errno);
        return -1;
    }
    const Section unit = zp.run.inch ? Section::Inch : Section::Metric;
    Section section = Section::None;
    int result = 0;
    std::string line;
    errno = 0;
    while (textfile::readLineWithoutLf(f, line)) {
        // The reader takes at most 255 characters of a line.
        if (line.size() > 255)
            line.resize(255);
        const int number = std::atoi(line.c_str());
        if (number == 0) {
            if (line.find("INCH") != std::string::npos)
                section = Section::Inch;
            else if (line.find("METRIC") != std::string::npos)
                section = Section::Metric;
            continue;
        }
        if (line.find("OFF") != std::string::npos) {
            result = number;
            continue;
        }
        if (section != unit)
            continue;
        const double low = numberFrom(line, 4);
        const std::size_t dash = line.size() > 4 ? line.find('-', 4) : std::string::npos;
        const double high =
            dash != std::string::npos ? numberFrom(line, dash + 1) : numberFrom(line, 17);
        if (sRealToMilli(low) <= thickness && thickness <= sRealToMilli(high)) {
            result = number;
            break;
        }
    }
    if (std::ferror(f)) {
        const int err = errno;
        std::fclose(f);
        zpSystemError(path, err);
        return -1;
    }
    std::fclose(f);
    return result;
}
