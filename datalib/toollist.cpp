// The fixed-column tool list file .UTL: written for the setup-data server from the tool records of
// a part machine/tool file, read back into tool records by the workbench.
#include "datalib/nsinternal.h"
#include "datalib/nslists.h"
#include "datalib/nssource.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The tool types of the list, 1-based: the type of a tool is the position of its shape code.
constexpr const char* kToolTypes[15] = {"RO", "SQ", "OB", "RE", "CP", "DD", "SD", "BR",
                                        "RC", "SP", "TP", "SE", "KI", "CR", "TR"};
constexpr int kTypeRO = 1, kTypeSQ = 2, kTypeBR = 8, kTypeSP = 10, kTypeTP = 11, kTypeSE = 12,
              kTypeCR = 14, kTypeTR = 15;

int toolType(const char (&shape)[2]) {
    for (int i = 0; i < 15; ++i)
        if (shape[0] == kToolTypes[i][0] && shape[1] == kToolTypes[i][1])
            return i + 1;
    return 0;
}

// Thousandths, rounded half away from zero by 0.00055 as the system rounds. A column of a list
// from elsewhere may hold any number: one beyond the int range gives the range's end, not-a-number
// gives 0 (sRealToMilli), where a plain conversion would be undefined.
std::int32_t toMilli(double value) {
    return sRealToMilli(value);
}

// The text of columns first..last (inclusive) of a line; what the line does not reach is empty.
std::string columnsToollist(const std::string& line, std::size_t first, std::size_t last) {
    if (first >= line.size())
        return {};
    return line.substr(first, last - first + 1);
}

long intColumn(const std::string& line, std::size_t first, std::size_t last) {
    return std::strtol(columnsToollist(line, first, last).c_str(), nullptr, 10);
}

double realColumn(const std::string& line, std::size_t first, std::size_t last) {
    return std::strtod(columnsToollist(line, first, last).c_str(), nullptr);
}

// Reads one line without its line end (LF, then a CR before it); false at the end of the file.
bool readLineToollist(FILE* stream, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(stream)) != EOF) {
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (c == EOF && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void readToolLine(const std::string& line, _tools& tool) {
    std::memset(&tool, 0, sizeof tool);
    tool.tool_no = static_cast<std::int16_t>(intColumn(line, 7, 14));
    const long stationIndex = intColumn(line, 15, 18);
    const long type = intColumn(line, 19, 22);
    std::int32_t sizeX = toMilli(realColumn(line, 23, 30));
    std::int32_t sizeY = toMilli(realColumn(line, 31, 38));
    const std::int32_t size3 = toMilli(realColumn(line, 39, 46));
    const std::int32_t angle = toMilli(realColumn(line, 47, 54));
    const std::string name = columnsToollist(line, 55, 60);
    const long flag = intColumn(line, 65, 68);
    const long numeric = intColumn(line, 69, 72);
    const long autoIndex = intColumn(line, 90, 91);
    const long extra = intColumn(line, 120, 127);
    const std::int32_t size4 = toMilli(realColumn(line, 154, 161));

    char station = static_cast<char>('A' - 1 + stationIndex);
    if (autoIndex == 1)
        station = station == 'L' ? 'A' : static_cast<char>(station - 5);
    tool.station = station;
    if (type >= 1 && type <= 15) {
        std::memcpy(tool.shape, kToolTypes[type - 1], 2);
    } else {
        disp_error("NsReadUtlFile() - invalid tool type detected");
        std::memcpy(tool.shape, "  ", 2); // two blanks: no tool mounted
    }
    if (type == kTypeCR)
        sizeY = sizeX;
    tool.size_x = sizeX;
    tool.size_y = sizeY;
    tool.size3 = size3;
    tool.angle = angle;
    tool.size4 = size4;
    if (type == kTypeBR || type == kTypeSP || type == kTypeTP || type == kTypeSE || type == kTypeTR)
        nsfield::setText(tool.sp_short_name, name.substr(0, name.find(' ')),
                         nsfield::Terminator::Optional);
    tool.tool_flag = flag == 1 ? 'Y' : 'N';
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", numeric);
    std::memcpy(tool.numeric, digits, std::min<std::size_t>(std::strlen(digits), 3));
    tool.auto_index = autoIndex == 1 ? 'A' : ' ';
    tool.extra = static_cast<std::int16_t>(extra);
}

} // namespace

int NsReadUtlFile(std::string_view path, int& count, _tools* tools, int capacity) {
    count = 0;
    FILE* stream = textfile::open(path, "r");
    if (!stream) {
        const std::string text = "Fail to open .UTL file for reading: " + std::string(path);
        disp_error(text.c_str());
        return 0;
    }
    std::string line;
    while (readLineToollist(stream, line)) {
        if (std::strtol(line.c_str(), nullptr, 10) != 5)
            continue;
        if (count >= capacity) {
            // The caller's table is full: the rest of the list is not read.
            char text[128];
            std::snprintf(text, sizeof text,
                          "NsReadUtlFile() - more than %d tools, the rest is not read: ", capacity);
            disp_error((text + std::string(path)).c_str());
            break;
        }
        readToolLine(line, tools[count]);
        ++count;
    }
    std::fclose(stream);
    return 1;
}

int NsGenerateUtlFile(std::string_view name, const NsGmtHead& head, const _tools* tools,
                      std::string_view spToolPath, int capacity) {
    std::string path;
    NsMakeTempPath(std::string(name) + ".UTL", path);
    textfile::Replacement file;
    if (!file.begin(path, "w")) {
        const std::string text = "Fail to open .UTL file for writing: " + path;
        disp_error(text.c_str());
        return 0;
    }
    const bool carryExtra = std::strncmp(head.version, "ver", 3) == 0;
    // Psp flag of the special-tool lookup: the machine's .PSP file or a part's .GSP file.
    const std::string spPath(spToolPath);
    bool psp = spPath.size() >= 4;
    for (std::size_t i = 0; psp && i < 4; ++i)
        psp = std::toupper(static_cast<unsigned char>(spPath[spPath.size() - 4 + i])) == ".PSP"[i];
    int toolCount = head.tool_count;
    if (toolCount > capacity) // never read past the caller's table
        toolCount = capacity;
    bool ok = true;
    for (int i = 0; ok && i < toolCount; ++i) {
        const _tools tool = tools[i];
        int type = toolType(tool.shape);
        if (type == 0)
            disp_error("NsGenerateUtlFile() - invalid tool type detected");
        const bool autoIndex = tool.auto_index == 'A';
        int stationIndex = tool.station - ('A' - 1);
        if (autoIndex)
            stationIndex = tool.station == 'A' ? 12 : stationIndex + 5;
        const std::int32_t sizeX = tool.size_x;
        std::int32_t sizeY = tool.size_y;
        if (type == kTypeRO || type == kTypeSQ)
            sizeY = sizeX;
        if (type == kTypeCR) {
            if (tool.size_x != tool.size_y)
                disp_error("Invalid CR tool size (X not = Y) for QM540G is detected.");
            sizeY = tool.size3;
        }
        std::string spName(nsfield::text(tool.sp_short_name));
        if (type == kTypeSP) {
            std::string found;
            if (NsFindSpToolInGsp(spPath, tool.tool_no, psp ? 1 : 0, found) == 1)
                spName = found;
            if (spName.size() > 6) {
                disp_error("SP tool file name is too long for QM540G.  It will be truncated to 6 "
                           "characters.");
                spName.resize(6);
            }
        }
        int numeric = 0;
        if (tool.numeric[0] != '\0' && tool.numeric[0] != ' ')
            numeric = std::atoi(std::string(tool.numeric, ::strnlen(tool.numeric, 3)).c_str());
        double angle = tool.angle * 0.001;
        if (type == kTypeTR)
            angle -= 90.0;
        const int extra = carryExtra ? tool.extra : 0;
        const int written = std::fprintf(
            file.file(),
            "%2d%4d%c%8d%4d%4d%8.3f%8.3f%8.3f%8.3f%-6.6s%4d%4d%4d%4d%-4.4s%c%8.3f%2d%2d%2d%2d%4d%2d"
            "%8.3f%6s%2d%8d%2d%8d%10s%-6.6s%8.3f\n",
            5, 0, ' ', static_cast<int>(tool.tool_no), stationIndex, type, sizeX * 0.001,
            sizeY * 0.001, tool.size3 * 0.001, angle, spName.c_str(), 0,
            tool.tool_flag == 'Y' ? 1 : 0, numeric, 0, "", ' ', 0.0, autoIndex ? 1 : 0, 0, 0, 0, 0,
            0, 0.0, "", 0, extra, 0, 0, "", "", tool.size4 * 0.001);
        ok = written >= 0;
    }
    if (!ok || !file.commit()) {
        file.abandon();
        const std::string text = "Fail to write file " + path;
        disp_error(text.c_str());
        return 0;
    }
    return 1;
}
