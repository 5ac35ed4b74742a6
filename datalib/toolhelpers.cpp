// Tool helpers of the post-processor over the compact tool table: size at an angle, look-ups,
// the largest pitch of a tool, and the extension of the hit file.
#include "datalib/nsmachine.h"
#include "datalib/nssource.h"

#include <cstdlib>

namespace {

// Whether the tool stands turned a quarter at the angle: the angle plus the tool angle, in
// hundredths of a degree, at 90 or 270 degrees either way round.
bool quarterTurned(const NsToolEntry& tool, double angle) {
    const int a = std::abs(sRealToCenti(angle + tool.angle));
    return a == 9000 || a == 27000;
}

} // namespace

void sToolSizeAt(NsPoint& out, const NsToolEntry& tool, double angle) {
    if (tool.shape == 1 || tool.shape == 8) {
        out = {tool.size_x, tool.size_x};
    } else if (tool.shape == 5) {
        out = {0.0, 0.0};
    } else if (quarterTurned(tool, angle)) {
        out = {tool.size_y, tool.size_x};
    } else {
        out = {tool.size_x, tool.size_y};
    }
}

int sFindToolByNo(int tool, const NsToolEntry* entries, int count) {
    for (int i = 0; entries && i < count; ++i)
        if (entries[i].tool_no == tool)
            return i;
    return -1;
}

int sFindIndexById(int value, const _tools* records, int count) {
    for (int i = 0; records && i < count; ++i)
        if (records[i].tool_no == value)
            return i;
    return -1;
}

double sMaxPitchOfTool(const NsToolEntry& tool, double angle) {
    const double x = tool.size_x;
    const double y = tool.size_y;
    const bool turned = quarterTurned(tool, angle);
    const double across = turned ? y : x;
    double pitch;
    switch (tool.shape) {
    case 1:
    case 8:
        pitch = 0.25 * x;
        break;
    case 2:
    case 4:
        pitch = 0.95 * across;
        break;
    case 3:
        pitch = turned ? 0.25 * y : 0.95 * (x - y);
        break;
    case 5:
        pitch = 0.0;
        break;
    case 6:
    case 7:
    case 12:
        pitch = 0.25 * across;
        break;
    default:
        pitch = 0.95 * x;
        break;
    }
    const double floor = NsPostprocessorSettings().minPitch;
    return pitch < floor ? floor : pitch;
}

int sGetHitFileExt(std::string& out, int hitList) {
    if (hitList)
        out = "PRC";
    else if (NsCurMachineType() == kNsMachinePlasma)
        out = "TRC";
    else
        out = "LRC";
    return static_cast<int>(out.size()) + 1;
}
