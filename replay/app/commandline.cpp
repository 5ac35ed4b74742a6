// The command line, the program file lookups and the profile settings of NcReplay.
#include "replay/app/commandline.h"

#include "replay/app/prepare.h"

#include "platform/nstsettings/nstsettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Joins the arguments into one line, cuts that line into words and switches, tries extensions
// until a readable program file turns up, and moves the settings between the profile and the
// replay state. The words and the switches share one NcReplayCommandLine but are filled by
// separate calls, which may come in either order because neither overwrites the other's part.
// CommandFileName cuts the line afresh and needs no earlier call.
const char* const kReplayParameterError =
    "Parameter Error !!\nMore than 7 arg.  or Over 256 char.  or \" is not mach\n%s";
const char* const kReplayProfile = "G-code Drawing";

namespace {

constexpr int kScanLimit = 256;
const char* const kSettings = "Settings";

int profileInt(const char* name, int fallback) {
    return nstsettings::getProfileInt(kReplayProfile, kSettings, name, fallback);
}

void writeInt(const char* name, int value) {
    nstsettings::writeProfileInt(kReplayProfile, kSettings, name, value);
}

// The order of the list decides when several files exist. Extensions are appended, never
// exchanged, so each must bring its own dot, and an empty one tests the bare name.
std::string firstReadable(const std::string& base, const std::vector<std::string>& extensions) {
    for (const std::string& ext : extensions)
        if (IsReadable(base + ext))
            return base + ext;
    return std::string();
}

bool isSwitchWord(const std::string& word) {
    return word.size() == 2 && word[0] == '/' &&
           std::strchr("psab", std::tolower(static_cast<unsigned char>(word[1]))) != nullptr;
}

} // namespace

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) {
        if (!line.empty())
            line += ' ';
        // An empty argument must leave a pair of quotes behind, or it would vanish between two
        // blanks and shift the later words by one slot.
        if (a.empty() || a.find(' ') != std::string::npos)
            line += '"' + a + '"';
        else
            line += a;
    }
    return line;
}

bool TokenizeCommandLine(const std::string& line, NcReplayCommandLine& cmd) {
    char buffer[512] = {};
    // At most 511 bytes are copied, so the zeroed buffer keeps its terminator even for a longer
    // line.
    std::memcpy(buffer, line.data(), std::min<std::size_t>(line.size(), sizeof buffer - 1));
    NcReplayCommandLine out;
    out.set(0, line);
    int slot = 1;
    int i = 0;
    while (i < kScanLimit && buffer[i]) {
        if (buffer[i] == ' ') {
            ++i;
            continue;
        }
        int from = i, to = i;
        if (buffer[i] == '"') {
            // Blanks separate words but are not required after a closing quote: "a b"c gives the
            // words a b and c. A quote inside an unquoted word is an ordinary character.
            if (slot >= 9)
                return false;
            int j = i + 1;
            while (j < kScanLimit && buffer[j] && buffer[j] != '"')
                ++j;
            if (j >= kScanLimit || buffer[j] != '"')
                return false;
            from = i + 1;
            to = j;
            i = j + 1;
        } else {
            if (slot > 9)
                return false;
            int j = i;
            while (j < kScanLimit && buffer[j] && buffer[j] != ' ')
                ++j;
            if (j >= kScanLimit)
                return false;
            to = j;
            i = j;
        }
        out.set(slot++, std::string(buffer + from, static_cast<std::size_t>(to - from)));
    }
    // The new table replaces the caller's as a whole, so switches already read are carried over
    // first. On the failing returns above, cmd is still untouched.
    out.print = cmd.print;
    out.printDialog = cmd.printDialog;
    out.batch = cmd.batch;
    cmd = out;
    return true;
}

void ReadCommandSwitches(const std::string& line, NcReplayCommandLine& cmd) {
    auto has = [&](char c) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            if (line[i] == '/' && std::tolower(static_cast<unsigned char>(line[i + 1])) == c)
                return true;
        return false;
    };
    cmd.print = has('p');
    cmd.printDialog = has('s');
    cmd.batch = has('a') || has('b');
}

std::string CommandFileName(const std::string& line) {
    NcReplayCommandLine words;
    if (!TokenizeCommandLine(line, words))
        return std::string();
    // Slot 0 holds the whole line and is passed over. A line that cannot be cut gives the same
    // empty answer as one without a file name.
    for (int i = 1; i < NcReplayCommandLine::kSlots; ++i) {
        const std::string w = words.text(i);
        if (!w.empty() && !isSwitchWord(w))
            return w;
    }
    return std::string();
}

std::string FindPrintFile(const std::string& name, const std::string& ncExtension) {
    // With both part.gcd and part.lcd readable, printing takes part.gcd while FindDocumentFile
    // takes part.lcd.
    return firstReadable(name, {".gcd", ".lcd", ".zrn", ncExtension});
}

std::string FindDocumentFile(const std::string& base, const std::string& ncExtension) {
    return firstReadable(base, {".lcd", ".gcd", ".zrn", ncExtension, ".dxf"});
}

void ReadReplaySettings() {
    ReplaySettings& s = ReplayState().settings;
    s.speed = profileInt("Speed", 600);
    // A speed out of range falls back to the default instead of the nearer limit: 1500 becomes
    // 600, not 1000.
    if (s.speed < 200 || s.speed > 1000)
        s.speed = 600;
    const char* names[6] = {"PrintReference",  "PrintReference2", "PrintReference3",
                            "PrintReference4", "PrintReference5", "PrintReference6"};
    for (int i = 0; i < 6; ++i) {
        const int v = profileInt(names[i], 0);
        // Other values than 0 and 1 are ignored.
        s.printReference[static_cast<std::size_t>(i)] = v == 0 || v == 1 ? v : 0;
    }
    s.printReference5dot = profileInt("PrintReference5dot", 0);
    // Both offsets count only while PrintReference5 is on, and the image offset is cut toward
    // zero: 12 gives a blank offset of 12 and an image offset of 4 (from 4.8).
    s.blankOffset = s.printReference[4] ? s.printReference5dot : 0;
    s.imageOffset = s.printReference[4] ? static_cast<int>(0.4 * s.printReference5dot) : 0;
    s.arrowReference = profileInt("ArrowReference", 0);
    ReplayState().sim.overTravelCheck = profileInt("OTReference", 0) != 0;
    s.tabRemoverTrim = std::atof(
        nstsettings::getProfileString(kReplayProfile, kSettings, "TabRemoverTrim", "0.0").c_str());
    const std::string pos =
        nstsettings::getProfileString(kReplayProfile, kSettings, "SubWinPos", "");
    // Only four readable numbers make the position count as read.
    s.subWinPosRead = std::sscanf(pos.c_str(), "%d %d %d %d", &s.subWinPos[0], &s.subWinPos[1],
                                  &s.subWinPos[2], &s.subWinPos[3]) == 4;
}

void WriteReplaySettings() {
    const ReplaySettings& s = ReplayState().settings;
    writeInt("Speed", s.speed);
    const char* names[6] = {"PrintReference",  "PrintReference2", "PrintReference3",
                            "PrintReference4", "PrintReference5", "PrintReference6"};
    for (int i = 0; i < 6; ++i)
        writeInt(names[i], s.printReference[static_cast<std::size_t>(i)]);
    // The stored number is written even while PrintReference5 is off, so it survives until the
    // option is switched on again. The two offsets are derived on reading and not saved.
    writeInt("PrintReference5dot", s.printReference5dot);
    writeInt("ArrowReference", s.arrowReference);
    writeInt("OTReference", ReplayState().sim.overTravelCheck ? 1 : 0);
    char text[64];
    // Three decimals are kept, so 0.12345 comes back as 0.123.
    std::snprintf(text, sizeof text, "%.3f", s.tabRemoverTrim);
    nstsettings::writeProfileString(kReplayProfile, kSettings, "TabRemoverTrim", text);
    std::snprintf(text, sizeof text, "%d %d %d %d", s.subWinPos[0], s.subWinPos[1], s.subWinPos[2],
                  s.subWinPos[3]);
    nstsettings::writeProfileString(kReplayProfile, kSettings, "SubWinPos", text);
}
