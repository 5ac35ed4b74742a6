// The compact tool table of the layout post-processor, built from the machine's tool records.
#include "datalib/nsinternal.h"
#include "datalib/nslists.h"

#include <cstring>
#include <string>

namespace {

// The compact shape code numbers; 0 for any other code.
int compactShape(const char (&shape)[2]) {
    static constexpr const char* kCodes[12] = {"RO", "SQ", "OB", "RE", "CP", "DD",
                                               "SD", "BR", "RC", "TR", "CR", "SP"};
    for (int i = 0; i < 12; ++i)
        if (shape[0] == kCodes[i][0] && shape[1] == kCodes[i][1])
            return i + 1;
    return 0;
}

constexpr int kShapeRO = 1, kShapeSQ = 2, kShapeBR = 8, kShapeSP = 12;

// The square size of an SP tool without sizes, by its station letter "A" to "F" (any other
// letter counts as "F").
float defaultSpSize(char station, bool inch) {
    static constexpr float kInch[6] = {0.5f, 1.25f, 2.0f, 3.5f, 4.5f, 6.0f};
    static constexpr float kMillimetre[6] = {12.7f, 31.75f, 50.8f, 88.9f, 114.3f, 152.4f};
    const int index = (station >= 'A' && station <= 'F') ? station - 'A' : 5;
    return inch ? kInch[index] : kMillimetre[index];
}

} // namespace

void sBuildToolTable(NsToolEntry* entries, const _machine& machine, const _tools* tools,
                     int count) {
    if (count <= 0)
        return;
    std::memset(entries, 0, sizeof(NsToolEntry) * count);
    const bool inch = machine.unit[0] == 'E';
    const std::string_view special1 = nsfield::text(machine.sp_tool_name1);
    const std::string_view special2 = nsfield::text(machine.sp_tool_name2);
    for (int i = 0; i < count; ++i) {
        const _tools tool = tools[i];
        if (tool.tool_no == 0)
            continue;
        NsToolEntry& entry = entries[i];
        entry.tool_no = tool.tool_no;
        entry.station = tool.station;
        if (tool.shape[0] == '\0' || tool.shape[0] == ' ')
            continue; // no shape code: number and letter only
        const int shape = compactShape(tool.shape);
        entry.shape = static_cast<std::uint8_t>(shape);
        entry.auto_index = tool.auto_index == 'A' ? 1 : 0;
        const std::int32_t sizeX = tool.size_x;
        const std::int32_t sizeY = tool.size_y;
        const std::int32_t angle = tool.angle;
        entry.size_x = static_cast<float>(sizeX * 0.001);
        entry.size_y = (shape == kShapeRO || shape == kShapeSQ || shape == kShapeBR || sizeY == 0)
                           ? entry.size_x
                           : static_cast<float>(sizeY * 0.001);
        entry.angle = static_cast<float>(angle * 0.001);
        entry.saved_station = '0';
        if (shape != kShapeSP)
            continue;
        std::string fullName;
        const std::string shortName(nsfield::text(tool.sp_short_name));
        NsGetSpToolName(shortName.c_str(), fullName);
        const bool first = !fullName.empty() && fullName == special1;
        const bool second = !first && !fullName.empty() && fullName == special2;
        if (first || second) {
            // The machine's named special tools stand at stations "G" and "H"; a shear tool
            // ("SHR...") keeps its own letter for the rotated dead zone.
            if (fullName.compare(0, 3, "SHR") == 0)
                entry.saved_station = tool.station;
            entry.station = first ? 'G' : 'H';
        }
        if (sizeX == 0 || sizeY == 0) {
            const float size = defaultSpSize(tool.station, inch);
            entry.size_x = size;
            entry.size_y = size;
        }
    }
}
