// The thickness code of NSARMAIN.TXT (FMS_BIN) for the "/M" block: unit sections of numbered
// range lines, with "OFF" lines as defaults; only looked up when the job's switch is on.
#include "postpro/shearpost/zrn.h"

#include "datalib/nsdata.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace nstzrn;

namespace {

enum class ZrnSection { None, Inch, Metric };

// The number read from a column of the line on (0 when the line is shorter).
double zrnNumberFrom(const std::string& line, std::size_t column) {
    return column < line.size() ? std::atof(line.c_str() + column) : 0.0;
}

void zrnSystemError(const std::string& path, int err) {
    disp_error((path + ": " + std::strerror(err != 0 ? err : EIO)).c_str());
}

} // namespace

int zrn_read_nsarmain(std::int32_t key) {
    if (!zj.thicknessSwitch)
        return 0;
    std::string path;
    NsMakeBinPath("NSARMAIN.TXT", path);
    errno = 0;
    FILE* f = textfile::open(path, "r");
    if (!f) {
        zrnSystemError(path, errno);
        return -1;
    }
    const ZrnSection unit = zj.inch ? ZrnSection::Inch : ZrnSection::Metric;
    ZrnSection section = ZrnSection::None;
    int result = 0;
    std::string line;
    while (textfile::readLineWithoutLf(f, line)) {
        if (line.size() > 255)
            line.resize(255);
        const int number = std::atoi(line.c_str());
        if (number == 0) {
            if (line.find("INCH") != std::string::npos)
                section = ZrnSection::Inch;
            else if (line.find("METRIC") != std::string::npos)
                section = ZrnSection::Metric;
            continue;
        }
        if (line.find("OFF") != std::string::npos) {
            result = number;
            continue;
        }
        if (section != unit)
            continue;
        const double low = zrnNumberFrom(line, 4);
        const std::size_t dash = line.size() > 4 ? line.find('-', 4) : std::string::npos;
        const double high =
            dash != std::string::npos ? zrnNumberFrom(line, dash + 1) : zrnNumberFrom(line, 17);
        if (sRealToMilli(low) <= key && key <= sRealToMilli(high)) {
            result = number;
            break;
        }
    }
    if (std::ferror(f)) {
        const int err = errno;
        std::fclose(f);
        zrnSystemError(path, err);
        return -1;
    }
    std::fclose(f);
    return result;
}
