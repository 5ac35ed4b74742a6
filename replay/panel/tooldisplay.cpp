// The tool display's scan and the tool texts.
#include "replay/panel/tooldisplay.h"

#include "replay/app/replaystate.h"
#include "replay/panel/stepping.h"
#include "replay/sim/simkind.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Upper limit for both scans below, counted in the pieces that readLinePiece returns.
constexpr int kToolScanMaxLines = 999999;

// The type code is two characters without a closing zero, so it is compared character by character
// and not as a C string.
bool shapeIs(const _tools& t, const char* code) {
    return t.shape[0] == code[0] && t.shape[1] == code[1];
}

bool shapeIn(const _tools& t, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (shapeIs(t, c))
            return true;
    return false;
}

// The number after the first occurrence of a word letter, as atof reads it; false when absent.
bool wordValue(const std::string& line, char letter, double& value) {
    const std::size_t at = line.find(letter);
    if (at == std::string::npos)
        return false;
    value = std::atof(line.c_str() + at + 1);
    return true;
}

// Looks at the first G word alone: "G90G01X5" gives 90. A line without a G gives -1, which the
// scan tells apart from G0.
int firstGCode(const std::string& line) {
    const std::size_t g = line.find('G');
    return g == std::string::npos ? -1 : std::atoi(line.c_str() + g + 1);
}

// Only `a` is turned to upper case, so `b` has to be given in capitals.
bool equalsNoCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

} // namespace

ToolDisplayState& ToolDisplay() {
    static ToolDisplayState state;
    return state;
}

std::string ToolRecordText(const _tools& tool, ToolDisplayState& state, double& cWord) {
    std::string text(tool.shape, 2);
    char buffer[96];
    // The table holds sizes and angles in thousandths: 12500 is shown as 12.500.
    const double x = tool.size_x * 0.001, y = tool.size_y * 0.001, a = tool.angle * 0.001;
    const bool ai = tool.auto_index == 'A';
    if (shapeIn(tool, {"OB", "RE", "DD", "SD", "TR", "RC", "CR", "SP"})) {
        if (tool.angle != 0)
            std::snprintf(buffer, sizeof buffer, " %.3f x %.3f  %.3f ", x, y, a);
        else
            std::snprintf(buffer, sizeof buffer, " %.3f x %.3f ", x, y);
        text += buffer;
        if (ai)
            text += " (AI)";
        else
            cWord = 0;
    } else if (shapeIn(tool, {"RO", "SQ"})) {
        if (tool.angle != 0)
            std::snprintf(buffer, sizeof buffer, " %.3f  %.3f ", x, a);
        else
            std::snprintf(buffer, sizeof buffer, " %.3f ", x);
        text += buffer;
        if (ai)
            text += " (AI)";
    } else {
        text += " ";
    }
    // Set for a record of whatever type, so the flag follows the last tool text made.
    // finishToolScan may still raise it afterwards.
    state.patternLine = shapeIn(tool, {"RO", "SP", "CP"});
    return text;
}

std::string ToolTextOf(int tool, const _tools* table, int count, ToolDisplayState& state,
                       double& cWord) {
    // A number above 999 holds two numbers and a last digit that the search ignores: 1234567 gives
    // station 123 and second number 456. A smaller number is compared with the tool number
    // directly.
    const bool sevenDigits = tool > 999;
    const int station = tool / 10000;
    const int second = tool / 10 % 1000;
    for (int i = 0; i < count && i < kNsToolTableSize; ++i) {
        const _tools& t = table[i];
        if (t.tool_no == 0)
            return {};
        const bool match = sevenDigits
                               ? (t.other_tool == station || t.tool_no == station) &&
                                     t.extra == second
                               : t.tool_no == tool;
        if (match)
            return ToolRecordText(t, state, cWord);
    }
    return {};
}

namespace {

// What the scan carries from one line to the next.
struct ToolScanCarry {
    bool inComment = false;
    bool ended = false;    // a program end line was read: the scan stopped there
    bool lastHasK = false; // the last line taken holds a K word
    bool absolute = true;
    int motionKind = 0;
    int tool = 0;
    double cWord = 0;
    double originX = 0, originY = 0;
};

// One line of the program (its line end still on) through the scan.
void scanToolLine(std::string& line, ToolScanCarry& c) {
    textfile::dropLineEnd(line);
    const std::size_t opens = std::count(line.begin(), line.end(), '(');
    const std::size_t closes = std::count(line.begin(), line.end(), ')');
    const bool startsComment = !line.empty() && line[0] == '(';
    // An opening bracket at the start of a line without a closing one begins a comment over
    // several lines. Lines skipped as comment leave the carry as it was, so the motion kind is
    // then still that of the last line taken.
    if (opens > 0 && closes == 0 && startsComment) {
        c.inComment = true;
        return;
    }
    // The line that closes the comment is skipped too; scanning goes on with the next one.
    if (closes > 0 && opens == 0) {
        c.inComment = false;
        return;
    }
    if (c.inComment || (startsComment && opens == 1 && closes == 1))
        return;
    // Code before an unclosed bracket still counts: "G90X10(A" is scanned as "G90X10". As the
    // bracket does not start the line, no comment over several lines begins.
    if (opens > 0 && !(opens == 1 && closes == 1))
        line.erase(line.find('('));
    c.lastHasK = line.find('K') != std::string::npos;
    // Tested before the words are taken, so an end line changes neither the tool nor the motion
    // kind in the carry; finishToolScan reports no tool for it.
    if (IsProgramEndLine(line)) {
        c.ended = true;
        return;
    }
    if (line.find("G90") != std::string::npos)
        c.absolute = true;
    if (line.find("G91") != std::string::npos)
        c.absolute = false;
    // wordValue leaves its target alone when the letter is absent, so a G93 with just an X word
    // keeps the earlier Y origin.
    if (line.find("G93") != std::string::npos) {
        wordValue(line, 'X', c.originX);
        wordValue(line, 'Y', c.originY);
    }
    // A G or M word ends the C value, and a C word on the same line then sets it again. After
    // "G90X10C45" a line "X20" keeps 45, while "G90X30" goes back to 0. The clearing has to come
    // before the C word is read.
    if (line.find_first_of("GM") != std::string::npos)
        c.cWord = 0;
    wordValue(line, 'C', c.cWord);
    const int g = firstGCode(line);
    const bool xy = line.find_first_of("XY") != std::string::npos;
    // "G90X10" and a plain "X10" are moves; "G90" alone and "G91X10" give 0. The kind is set anew
    // for each line taken, unlike the tool, which stays in force until the next T word or M100.
    if (g == 28)
        c.motionKind = 28;
    else if (g == 66)
        c.motionKind = 66;
    else if ((g == 90 && xy) || (g < 0 && xy))
        c.motionKind = 1;
    else
        c.motionKind = 0;
    // The line has to be M100 and nothing else to dismount the tool. Otherwise the digits after
    // the first T count: "T205" gives 205, and a T without digits gives 0.
    if (equalsNoCase(line, "M100")) {
        c.tool = 0;
    } else if (const std::size_t t = line.find('T'); t != std::string::npos) {
        std::size_t end = t + 1;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
            ++end;
        const std::string digits = line.substr(t + 1, end - t - 1);
        c.tool = std::atoi(digits.c_str());
    }
}

// The display of the scan's state at its line: the tool number, 0 when none.
int finishToolScan(const ToolScanCarry& c, const _tools* table, int count,
                   ToolDisplayState& state) {
    state.absolute = c.absolute;
    state.originX = c.originX;
    state.originY = c.originY;
    // The coordinate mode and the origin are handed over before this test, so they are valid at
    // the program end as well.
    if (c.ended) {
        state.motionKind = 0;
        return 0;
    }
    state.motionKind = c.motionKind;
    double cWord = c.cWord;
    const int tool = c.tool;
    if (tool > 0) {
        char head[16];
        std::snprintf(head, sizeof head, tool > 999 ? "T%07d" : "T%03d", tool);
        // ToolTextOf may clear the local C value and sets the pattern-line flag. The angle, the
        // "(AI)" test and the G66 test below depend on this and have to stay after it.
        state.text = std::string(head) + " " + ToolTextOf(tool, table, count, state, cWord);
        std::snprintf(head, sizeof head, tool > 999 ? "%07d" : "%03d", tool);
        state.toolCode = head;
    }
    state.tool = tool;
    state.autoIndexAngle = static_cast<int>(cWord);
    state.autoIndex = state.text.find("(AI)") != std::string::npos;
    if (state.motionKind == 66 && c.lastHasK)
        state.patternLine = true;
    return tool;
}

// The scan's state after each line of the work copy of one simulation (up to its end line), made
// once so that a step does not read the program from its first line again.
struct ToolLineStates {
    std::string workCopy;
    long long run = 0;
    std::vector<ToolScanCarry> lines;
};

ToolLineStates& toolLineStates() {
    static ToolLineStates states;
    return states;
}

} // namespace

int ScanToolOfLine(const std::string& workCopy, int item, const _tools* table, int count,
                   int simulatorKind, ToolDisplayState& state) {
    state = ToolDisplayState{};
    if (simulatorKind >= kSimKindLaser && simulatorKind <= kSimKindPlasma)
        return 0;
    std::FILE* f = textfile::open(workCopy, "r");
    if (!f) {
        disp_error("Open Error");
        return 0;
    }
    ToolScanCarry carry;
    std::string line;
    // `item` is tested first, so nothing behind the wanted line is read. A negative `item` reads
    // nothing and gives the state before the program.
    for (int n = 0; n <= item && n < kToolScanMaxLines && !carry.ended &&
                    textfile::readLinePiece(f, line, 254);
         ++n)
        scanToolLine(line, carry);
    std::fclose(f);
    return finishToolScan(carry, table, count, state);
}

int ToolOfLineFromStates(const std::string& workCopy, long long run, int item,
                         const _tools* table, int count, int simulatorKind,
                         ToolDisplayState& state) {
    if (run == 0)
        return ScanToolOfLine(workCopy, item, table, count, simulatorKind, state);
    state = ToolDisplayState{};
    if (simulatorKind >= kSimKindLaser && simulatorKind <= kSimKindPlasma)
        return 0;
    ToolLineStates& states = toolLineStates();
    // A changed path or run number makes the states anew. When the file cannot be opened, the old
    // states and their key stay as they were, so the next call tries again.
    if (states.run != run || states.workCopy != workCopy) {
        std::FILE* f = textfile::open(workCopy, "r");
        if (!f) {
            disp_error("Open Error");
            return 0;
        }
        states.lines.clear();
        ToolScanCarry carry;
        std::string line;
        for (int n = 0; n < kToolScanMaxLines && !carry.ended &&
                        textfile::readLinePiece(f, line, 254);
             ++n) {
            scanToolLine(line, carry);
            states.lines.push_back(carry);
        }
        std::fclose(f);
        states.workCopy = workCopy;
        states.run = run;
    }
    // An item past the end takes the last state, as ScanToolOfLine does when it runs out of lines:
    // with 10 states, item 25 uses index 9. A negative item or an empty program keeps the
    // defaults.
    ToolScanCarry carry;
    if (item >= 0 && !states.lines.empty())
        carry = states.lines[std::min<std::size_t>(static_cast<std::size_t>(item),
                                                    states.lines.size() - 1)];
    return finishToolScan(carry, table, count, state);
}

int ShowToolOfLine(int item) {
    NcReplayState& st = ReplayState();
    const ProgramHeadFile& head = SimProgramHead();
    ToolDisplayState& state = ToolDisplay();
    const int tool = ToolOfLineFromStates(st.work.workCopy, st.sim.run, item, head.tools.data(),
                                          kNsToolTableSize, st.sim.kind, state);
    // The stepping state gets its own copy of three results, so a change to the display state
    // elsewhere does not reach it until the next call.
    st.step.currentTool = tool;
    st.step.motionKind = state.motionKind;
    st.step.patternLine = state.patternLine ? 1 : 0;
    return tool;
}

bool GetToolGeometry(int tool, double& angle, double& sizeX, double& sizeY) {
    const ProgramHeadFile& head = SimProgramHead();
    for (int i = 0; i < head.toolCount && i < kNsToolTableSize; ++i) {
        const _tools& t = head.tools[i];
        if (t.tool_no == 0)
            break;
        if (t.tool_no != tool)
            continue;
        // Thousandths of a degree to radians: 90000 gives about 1.5708. The three outputs are set
        // only when the tool is found.
        angle = t.angle * 0.000017453292519943296;
        sizeX = t.size_x * 0.001;
        sizeY = shapeIs(t, "RO") || shapeIs(t, "SQ") ? sizeX : t.size_y * 0.001;
        return true;
    }
    return false;
}
