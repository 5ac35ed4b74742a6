// The part-program and machine/tool file utilities of NcShapeLib: plain functions that read and
// edit a program (.GCD) and its machine/tool file (.GMT) without running the interpreter, the
// rotation list of the unloading layout editor and the conversion of foreign NC files. Messages
// in boxes captioned "NcShapeLib". Programs and machine/tool files are replaced whole through a
// temporary file beside them, so a failure leaves them as they were.
#include "ncshape/ncshapefiles.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "ncshape/core/ncshapecore.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/nctranslate.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kLineLimit = 999999;

void showBox(const std::string& text) {
    NcShowBox(text);
}

void showPath(const char* format, std::string_view path) {
    char text[600];
    std::snprintf(text, sizeof text, format, std::string(path).c_str());
    NcShowBox(text);
}

// The words of one program line as the utilities read them.
struct LineWords {
    bool use = false; // a line to look at (not a comment)
    std::string text; // the line with its comment cut
    int g = -1;       // the first G word (its next two characters), -1 without one
    bool hasX = false, hasY = false;
    double x = 0, y = 0;
    int m = -1; // the first M word, -1 without one
    int t = -1; // the first T word, -1 without one
};

// The program's lines, whole, without their line ends (at most 999999); false when the program
// cannot be read.
bool readProgram(std::string_view path, std::vector<std::string>& lines) {
    lines.clear();
    FILE* file = textfile::open(path, "r");
    if (!file)
        return false;
    std::string line;
    while (static_cast<int>(lines.size()) < kLineLimit && textfile::readLineWithoutLf(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);
    return true;
}

// The comment rules of the line scans; `inBlock` carries an open comment block.
LineWords scanLine(const std::string& raw, bool& inBlock) {
    LineWords w;
    int open = 0, close = 0;
    for (char c : raw)
        open += c == '(', close += c == ')';
    if (open == 0 && close > 0) {
        inBlock = false;
        return w;
    }
    if (inBlock)
        return w;
    std::string text = raw;
    const bool startsOpen = !raw.empty() && raw[0] == '(';
    if (open == 1 && close == 1 && startsOpen)
        return w;
    if (open >= 1 && close == 0 && startsOpen) {
        inBlock = true;
        return w;
    }
    if (open > 0)
        text = raw.substr(0, raw.find('('));
    w.use = true;
    w.text = text;
    auto after = [&](char letter) -> const char* {
        const std::size_t at = text.find(letter);
        return at == std::string::npos ? nullptr : text.c_str() + at + 1;
    };
    if (const char* g = after('G')) {
        char two[3] = {g[0], g[0] ? g[1] : '\0', '\0'};
        w.g = std::atoi(two);
    }
    if (const char* x = after('X'))
        w.hasX = true, w.x = std::atof(x);
    if (const char* y = after('Y'))
        w.hasY = true, w.y = std::atof(y);
    if (const char* m = after('M'))
        w.m = std::atoi(m);
    if (const char* t = after('T')) {
        int tool = 0;
        for (; std::isdigit(static_cast<unsigned char>(*t)); ++t)
            if (tool < 100000000) // held below the int range
                tool = tool * 10 + (*t - '0');
        w.t = tool;
    }
    return w;
}

// The line scan: `visit(index, words)` for each line that is no comment, from the first to `last`
// (or the end), stopping at a break line. True when a break line stopped it.
template <class Visit>
bool scanProgram(const std::vector<std::string>& lines, int last, Visit visit) {
    bool inBlock = false;
    const int end = std::min(last + 1, static_cast<int>(lines.size()));
    for (int i = 0; i < end; ++i) {
        const LineWords w = scanLine(lines[static_cast<std::size_t>(i)], inBlock);
        if (!w.use)
            continue;
        if (IsGcodeBreakLine(w.text.c_str()))
            return true;
        visit(i, w);
    }
    return false;
}

constexpr int kAllLines = kLineLimit;

std::string withExtension(std::string_view path, const char* extension) {
    std::string out;
    NsReplaceExtension(out, path, extension);
    return out;
}

bool readable(std::string_view path) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// A line's effect on the tool in force: "M100" alone puts the tool away, a T word takes it.
void applyToolWords(const std::string& line, const LineWords& w, int& tool) {
    if (line.size() == 4 && std::toupper(static_cast<unsigned char>(line[0])) == 'M' &&
        line.compare(1, 3, "100") == 0)
        tool = 0;
    else if (w.t >= 0)
        tool = w.t;
}

// The tool in force at a line; 0 at a break line.
int currentTool(int lineIndex, const std::vector<std::string>& lines) {
    int tool = 0;
    const bool stopped = scanProgram(lines, lineIndex, [&](int i, const LineWords& w) {
        applyToolWords(lines[static_cast<std::size_t>(i)], w, tool);
    });
    return stopped ? 0 : tool;
}

// The tool in force at every line in one pass (as currentTool answers line by line); the last
// entry, one past the lines, is the tool at the end of the program.
std::vector<int> toolsAtEveryLine(const std::vector<std::string>& lines) {
    std::vector<int> at(lines.size() + 1, 0);
    bool inBlock = false, stopped = false;
    int tool = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!stopped) {
            const LineWords w = scanLine(lines[i], inBlock);
            if (w.use && IsGcodeBreakLine(w.text.c_str()))
                stopped = true;
            else if (w.use)
                applyToolWords(lines[i], w, tool);
        }
        at[i] = stopped ? 0 : tool;
    }
    at[lines.size()] = stopped ? 0 : tool;
    return at;
}

// Writes lines (each followed by a line end) in place of the file, as text.
bool writeLines(std::string_view path, const std::vector<std::string>& lines) {
    textfile::Replacement out;
    if (!out.begin(path, "w"))
        return false;
    for (const std::string& l : lines)
        if (std::fputs(l.c_str(), out.file()) < 0 || std::fputc('\n', out.file()) == EOF) {
            out.abandon();
            return false;
        }
    return out.commit();
}

bool replaceBytes(std::string_view path, const std::string& bytes) {
    textfile::Replacement out;
    if (!out.begin(path, "wb")) {
        showPath("open error: %s", path);
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size() || !out.commit()) {
        out.abandon();
        showPath("write error (used tool) : %s", path);
        return false;
    }
    return true;
}

bool sameCode(const char* shape, const char* code) {
    return std::toupper(static_cast<unsigned char>(shape[0])) == code[0] &&
           std::toupper(static_cast<unsigned char>(shape[1])) == code[1];
}

// A special tool of the M50X kind: shape "SP" with M code 506 to 509.
bool isM50xTool(const _tools& t) {
    if (!sameCode(t.shape, "SP"))
        return false;
    const int m = std::atoi(std::string(t.numeric, strnlen(t.numeric, 3)).c_str());
    return m >= 506 && m <= 509;
}

// The tool description text: the shape code and its sizes in thousandths, " (AI)" after the
// sizes of an auto-index tool.
std::string toolText(const _tools& t) {
    char text[160];
    const double d1 = t.size_x / 1000.0, d2 = t.size_y / 1000.0, a = t.angle / 1000.0;
    std::string out(t.shape, 2);
    bool sizes = true;
    if (sameCode(t.shape, "OB") || sameCode(t.shape, "RE") || sameCode(t.shape, "DD") ||
        sameCode(t.shape, "SD") || sameCode(t.shape, "TR") || sameCode(t.shape, "RC") ||
        sameCode(t.shape, "CR") || sameCode(t.shape, "SP")) {
        if (t.angle != 0)
            std::snprintf(text, sizeof text, " %.3f x %.3f  %.3f ", d1, d2, a);
        else
            std::snprintf(text, sizeof text, " %.3f x %.3f ", d1, d2);
    } else if (sameCode(t.shape, "RO") || sameCode(t.shape, "SQ")) {
        if (t.angle != 0)
            std::snprintf(text, sizeof text, " %.3f  %.3f ", d1, a);
        else
            std::snprintf(text, sizeof text, " %.3f ", d1);
    } else {
        std::snprintf(text, sizeof text, " ");
        sizes = false;
    }
    out += text;
    if (sizes && t.auto_index == 'A')
        out += " (AI)";
    return out;
}

// The rotation list's lines.
bool nextLine(FILE* f, std::string& line) {
    if (!textfile::readLineWithoutLf(f, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

bool IsGcodeBreakLine(const char* line) {
    if (std::strchr(line, '%'))
        return true;
    const char* g = std::strchr(line, 'G');
    if (!g)
        return false;
    const int code = std::atoi(g + 1);
    return code == 10 || code == 50;
}

int GetToolTextByNumber(int tool, std::string& text) {
    text.clear();
    const _tools* table = NsCurToolTable();
    for (int i = 0; i < kNsToolTableSize && table[i].tool_no != 0; ++i)
        if (table[i].tool_no == tool) {
            text = toolText(table[i]);
            return 1;
        }
    return 0;
}

int GetToolTextByCode(int station, int lastFour, std::string& text) {
    text.clear();
    // The code's fifth to seventh digits: its seventh is not used.
    const int second = lastFour / 10;
    const _tools* table = NsCurToolTable();
    for (int i = 0; i < kNsToolTableSize && table[i].tool_no != 0; ++i)
        if ((table[i].other_tool == station || table[i].tool_no == station) &&
            table[i].extra == second) {
            text = toolText(table[i]);
            return 1;
        }
    return 0;
}

void GetCustomerPath_Temp(std::string& out) {
    const std::optional<std::string> temp = NstRegi_getenv("FMS_TEMP");
    out = temp ? *temp : "C:\\KTV9R\\FMS\\TEMP\\";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

int GetMestingMode() {
    int mode = 0;
    return NstRegistryGetNestingMode(mode) ? mode : 0;
}

int Update_Gmt_UsedTool_by_Angle(const char* gmtPath, int angle) {
    return NsTurnToolAngles(gmtPath, angle, showBox);
}

int Add_Dummy_UsedTool_GMT(const char* gmtPath) {
    NcToolFile file;
    if (!NcReadToolFile(gmtPath, file, showBox))
        return 0;
    const std::size_t count = file.tools.size();
    if (count > 97) {
        for (const _tools& t : file.tools)
            if (sameCode(t.shape, "RO"))
                return t.tool_no;
        return file.tools.front().tool_no;
    }
    _tools dummy{};
    dummy.tool_no = 299;
    dummy.key = 'K';
    dummy.station = 'A';
    std::memcpy(dummy.shape, "SQ", 2);
    dummy.size_x = 2;
    dummy.size_y = 2;
    dummy.tool_flag = 'N';
    dummy.letter_56 = 'N';
    file.tools.push_back(dummy);
    return replaceBytes(gmtPath, NcToolFileBytes(file, count)) ? 299 : 0;
}

int CetCurrentTool(int line, const char* gcdPath) {
    std::vector<std::string> lines;
    if (!readable(withExtension(gcdPath, ".gmt")) || !readProgram(gcdPath, lines))
        return 0;
    return currentTool(line, lines);
}

int Check_in_M50X_mode(int line, const char* gcdPath) {
    const std::string gmt = withExtension(gcdPath, ".gmt");
    if (!readable(gmt))
        return 0;
    NcToolFile file;
    std::vector<std::string> lines;
    if (!NcReadToolFile(gmt, file, showBox) || !readProgram(gcdPath, lines))
        return 0;
    const int tool = currentTool(line, lines);
    for (const _tools& t : file.tools)
        if (t.tool_no == tool && isM50xTool(t))
            return 1;
    return 0;
}

int ReadToolsInForce(const char* gcdPath, const std::vector<int>& lines, std::vector<int>& tools,
                     std::vector<int>& m50x) {
    tools.assign(lines.size(), 0);
    m50x.assign(lines.size(), 0);
    const std::string gmt = withExtension(gcdPath, ".gmt");
    std::vector<std::string> text;
    if (!readable(gmt) || !readProgram(gcdPath, text))
        return 0;
    const std::vector<int> at = toolsAtEveryLine(text);
    auto toolAt = [&](int line) {
        if (line < 0)
            return 0;
        return at[std::min(static_cast<std::size_t>(line), text.size())];
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        tools[i] = toolAt(lines[i]);
    NcToolFile file;
    if (!NcReadToolFile(gmt, file, showBox))
        return 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const _tools& t : file.tools)
            if (t.tool_no == tools[i] && isM50xTool(t)) {
                m50x[i] = 1;
                break;
            }
    return 1;
}

int Add_Dummy_Tool_GCD(const char* gcdPath, const char* outPath, double* hitX, double* hitY,
                       double* lastX, double* lastY) {
    std::vector<std::string> lines;
    if (!readProgram(gcdPath, lines)) {
        NcFileMessage("Fail to open file ", gcdPath);
        return 0;
    }
    int g = -1, g92Line = -1;
    double prevX = *lastX, prevY = *lastY, candX = 0, candY = 0;
    scanProgram(lines, kAllLines, [&](int i, const LineWords& w) {
        if (w.g >= 0)
            g = w.g;
        if (w.g == 92 && g92Line < 0)
            g92Line = i;
        if (g == 0 || g == 1 || g == 2 || g == 3 || g == 41) {
            if (w.hasX)
                *lastX = w.x;
            if (w.hasY)
                *lastY = w.y;
            if (g == 1 && (w.hasX || w.hasY) && std::hypot(*lastX - prevX, *lastY - prevY) > 0.1)
                candX = (prevX + *lastX) / 2, candY = (prevY + *lastY) / 2;
        }
        if (w.m == 104)
            *hitX = candX, *hitY = candY;
        prevX = *lastX, prevY = *lastY;
    });
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        out.push_back(lines[static_cast<std::size_t>(i)]);
        if (i == g92Line) {
            char hit[120];
            std::snprintf(hit, sizeof hit, "G90X%.3fY%.3fT299", candX, candY);
            out.push_back(hit);
        }
    }
    return writeLines(outPath, out) ? 1 : -1;
}

int Add_Last_Laser_GCD(const char* gcdPath) {
    std::vector<std::string> lines;
    if (!readProgram(gcdPath, lines)) {
        NcFileMessage("Fail to open file ", gcdPath);
        return 0;
    }
    int marked = -1;
    scanProgram(lines, kAllLines, [&](int i, const LineWords& w) {
        if (w.g == 1 || w.g == 2 || w.g == 3 || w.hasX || w.hasY)
            marked = i;
    });
    if (marked >= 0)
        lines[static_cast<std::size_t>(marked)] += "(LAST)";
    return writeLines(gcdPath, lines) ? 1 : -1;
}

int Check_Last_LaserCut(const char* gcdPath) {
    std::vector<std::string> lines;
    if (!readProgram(gcdPath, lines)) {
        NcFileMessage("Fail to open file ", gcdPath);
        return 0;
    }
    int lastCut = -1;
    double x = 0, keptX = 0;
    scanProgram(lines, kAllLines, [&](int, const LineWords& w) {
        if (w.g == 1 || w.g == 2 || w.g == 3)
            lastCut = w.g, keptX = x;
        if (w.hasX)
            x = w.x;
    });
    return lastCut == 1 && std::fabs(x - keptX) < 0.0001 ? 1 : 0;
}

int Read_UL_PartsAngleList(UL_PartsAngleList* list, int* count, int capacity) {
    *count = 0;
    std::string folder;
    GetCustomerPath_Temp(folder);
    FILE* f = textfile::open(folder + "UL_PartsAngleList.dat", "r");
    if (!f)
        return 0;
    std::string line;
    const int parts = nextLine(f, line) ? std::atoi(line.c_str()) : 0;
    int n = 0;
    while (n < parts && n < capacity && nextLine(f, line)) {
        const std::size_t end = line.find_first_of("\t\n/");
        UL_PartsAngleList& part = list[n];
        part.name = strdup(line.substr(0, end).c_str());
        for (int k = 0; k < 10; ++k)
            part.angle[k] = nextLine(f, line) ? std::atoi(line.c_str()) : 0;
        ++n;
    }
    std::fclose(f);
    *count = n;
    return n;
}

int NC_2_GCDGMT_Conversion(const char* ncPath, const char* gcdPath, const char* gmtPath,
                           const char* gspPath, int) {
    if (GetMestingMode() == 0)
        return 0;
    // A configuration that cannot be read fails the conversion; it never ends the host program.
    NsLoadFilePaths();
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration() || !NsReadCurMachine())
        return 0;
    std::string temp;
    NsMakeTempPath("", temp);
    char text1[256] = {}, text2[256] = {};
    int dynamicToolChange = 0;
    if (NcTranslate_C(ncPath, temp.c_str(), NsCurMachineName().c_str(), 1, text1, text2,
                      &dynamicToolChange, 0, 0) != 1)
        return 0;
    std::string folder, name;
    NsSplitPath(folder, name, ncPath);
    std::string base;
    NsMakeTempPath(name, base);
    const std::string gcd = withExtension(base, ".GCD"), gmt = withExtension(base, ".GMT"),
                      gsp = withExtension(base, ".GSP");
    if (!winpath::exists(gcd) || !winpath::exists(gmt))
        return 0;
    if (NsCopyFile(gcd, gcdPath) != 0 || NsCopyFile(gmt, gmtPath) != 0)
        return 0;
    if (winpath::exists(gsp) && NsCopyFile(gsp, gspPath) != 0)
        return 0;
    winpath::removeFile(gcd);
    winpath::removeFile(gmt);
    winpath::removeFile(gsp);
    return 1;
}
