// The two wheel-tool M-code lists of the data folder and their classifiers.
#include "prestage/wheeltool/wheelinternal.h"
#include "prestage/wheeltool/wheeltool.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <array>
#include <cctype>
#include <climits>

namespace wheeltool {

// Loads two M-code lists from the FMS_DATA folder and answers from them whether a code is a
// wheel-tool code and whether a code closes a wheel-tool block. The first query of a list reads
// its file, with the helpers here building the path and taking the number from each line; later
// queries search the process-wide table, even if the load failed. The two lists load independently
// of each other. A changed file is noticed only after NsResetWheelToolLists.
bool readPiece(FILE* stream, std::string& piece) {
    return textfile::readLinePiece(stream, piece, 255);
}

// Skips leading blanks, takes one optional sign and the digits after it, and ignores the rest:
// "120,WHEEL" gives 120, "+9 air" gives 9, and text without digits gives 0.
int leadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Once value has passed INT_MAX further digits are dropped, so a long run of digits cannot
    // overflow the long long; the value is then already big enough for the clamping below.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::optional<std::string> settingPath(const char* setting, std::string_view name) {
    // An empty folder would name files of the current folder: taken as missing.
    std::optional<std::string> folder = NstRegi_getenv(setting);
    if (!folder || folder->empty())
        return std::nullopt;
    std::string path = *folder;
    if (path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return path;
}

} // namespace wheeltool

namespace {

constexpr int kNotLoaded = -1;
// The wheel list stops at 20 codes although its array, the same type as the other list's, has room
// for 100.
constexpr int kWheelCodeLimit = 20;
constexpr int kKeepOpenCodeLimit = 100;

// A list loaded once per process: the count stays kNotLoaded until the first call, then holds
// what was read, whatever the outcome.
struct CodeList {
    int count = kNotLoaded;
    std::array<int, kKeepOpenCodeLimit> codes{};

    // A count of kNotLoaded is negative, so the loop does not run and an unloaded list holds
    // nothing.
    bool holds(int code) const {
        for (int i = 0; i < count; ++i)
            if (codes[static_cast<std::size_t>(i)] == code)
                return true;
        return false;
    }
};

CodeList wheelCodes;
CodeList keepOpenCodes;

// An empty line is not ignored: the keep-open list stores it as code 0.
bool ignoredLine(std::string_view line) {
    return line.substr(0, 8) == "*VERSION" || line.substr(0, 2) == "//";
}

// Fills the wheel-code list; a missing list file means no wheel tools. False after a message.
bool loadWheelCodes() {
    // Set before anything can fail, so a failed load counts as loaded and empty and is neither
    // retried nor reported again.
    wheelCodes.count = 0;
    const std::optional<std::string> path = wheeltool::settingPath("FMS_DATA", "McodeList.dat");
    if (!path) {
        disp_error("NsIsWheelTool - Cannot find FMS_DATA in registry");
        return false;
    }
    FILE* stream = textfile::open(*path, "rt");
    if (!stream)
        return true;
    std::string line;
    while (wheeltool::readPiece(stream, line)) {
        if (ignoredLine(line))
            continue;
        const std::size_t comma = line.find(',');
        // Compares the five characters right after the first comma: "-7,WHEELS" passes, "122,
        // WHEEL" and "124,PUNCH,WHEEL" do not.
        if (comma == std::string::npos || line.compare(comma + 1, 5, "WHEEL") != 0)
            continue;
        // Tested before storing: 20 codes load silently, a 21st brings the message and ends the
        // reading with the first 20 kept.
        if (wheelCodes.count == kWheelCodeLimit) {
            disp_error("NsIsWheelTool - Number of wheel tool M code exceeded the limit.");
            break;
        }
        wheelCodes.codes[static_cast<std::size_t>(wheelCodes.count++)] =
            wheeltool::leadingInt(line);
    }
    std::fclose(stream);
    return true;
}

// Fills the list of codes that leave a wheel-tool block open. False after a message.
bool loadKeepOpenCodes() {
    keepOpenCodes.count = 0;
    const std::optional<std::string> path =
        wheeltool::settingPath("FMS_DATA", "WheelToolMcodeNotCancel.dat");
    if (!path) {
        disp_error("NsIsWheelToolCancel - Cannot find FMS_DATA in registry");
        return false;
    }
    FILE* stream = textfile::open(*path, "rt");
    if (!stream) {
        wfcermsg(
            "Missing system file.\nPlease install WheelToolMcodeNotCancel.dat file.\nFile path",
            path->c_str());
        return false;
    }
    std::string line;
    while (wheeltool::readPiece(stream, line)) {
        if (ignoredLine(line))
            continue;
        if (keepOpenCodes.count == kKeepOpenCodeLimit) {
            disp_error("NsIsWheelTool - Number of M code in WheelToolMcodeNotCancel.dat exceeded "
                       "the limit.");
            break;
        }
        keepOpenCodes.codes[static_cast<std::size_t>(keepOpenCodes.count++)] =
            wheeltool::leadingInt(line);
    }
    std::fclose(stream);
    return true;
}

} // namespace

int NsIsWheelTool(int mcode) {
    if (wheelCodes.count == kNotLoaded && !loadWheelCodes())
        return 0;
    return wheelCodes.holds(mcode) ? 1 : 0;
}

// Listed codes keep the block open, so the answer is inverted. After a failed load the first call
// returns 0, but later calls search the empty list and return 1.
int NsIsWheelToolCancel(int mcode) {
    if (keepOpenCodes.count == kNotLoaded && !loadKeepOpenCodes())
        return 0;
    return keepOpenCodes.holds(mcode) ? 0 : 1;
}

// Old codes stay in the arrays but are out of reach, because the next load starts counting from 0.
void NsResetWheelToolLists() {
    wheelCodes.count = kNotLoaded;
    keepOpenCodes.count = kNotLoaded;
}
