// The workbench shell's profile entries and small path rules.
#include "workbench/entry/shellsettings.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"

#include "platform/nstsettings/nstsettings.h"

#include <cstdio>

// Keeps the shell's settings in the Nesting profile: the NC file extension, window placement, grid
// column widths and the input folder and file type of each mode. Values are read as text or
// numbers, checked, and replaced by defaults where they do not fit. The extension set, the mode
// inputs and the program folder also live in function-local statics shared by all callers.
// InitNcFileExtension has to run before NcFileExtension returns the profile's value.
const char* const kNestingProfile = "Nesting";

namespace {

std::string profile(const char* section, const std::string& name) {
    return nstsettings::getProfileString(kNestingProfile, section, name, "");
}

void writeProfile(const char* section, const std::string& name, const std::string& value) {
    nstsettings::writeProfileString(kNestingProfile, section, name, value);
}

NcFileExtensionSet& keptSet() {
    static NcFileExtensionSet set;
    return set;
}

} // namespace

// ---- NC file extension -------------------------------------------------------------------------

const NcFileExtensionSet& NcFileExtension() {
    return keptSet();
}

NcFileExtensionSet MakeNcFileExtensionSet(std::string_view value) {
    NcFileExtensionSet set;
    // Accepts a dot and at most three more characters. ".NC" gives "*.NC", "\*.NC" and "NC"; "NC"
    // or ".TAPE" leaves the set at its defaults.
    if (value.size() >= 1 && value.size() <= 4 && value[0] == '.') {
        set.extension = std::string(value);
        set.search = "*" + set.extension;
        set.folder = "\\*" + set.extension;
        set.bare = set.extension.substr(1);
    }
    return set;
}

void InitNcFileExtension() {
    keptSet() = MakeNcFileExtensionSet(profile("Configuration", "NC file extension"));
    // The entry settings hold their own copy of the extension, so both are set together to keep
    // them equal.
    WorkbenchEntrySettings().ncExtension = keptSet().extension;
}

// ---- window placement --------------------------------------------------------------------------

bool ParseWindowPos(std::string_view text, WindowPos& pos) {
    const std::string s(text);
    WindowPos p;
    int used = 0;
    const int n =
        std::sscanf(s.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &p.flags, &p.showCmd, &p.minX,
                    &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom, &used);
    // sscanf does not count %n, so 10 means that every number was read. On any other result pos
    // keeps what the caller had in it.
    if (n != 10)
        return false;
    // A window saved in one of these states would come back in it, so they are replaced: a stored
    // showCmd of 6 returns as kShowNormal.
    if (p.showCmd == 0 || p.showCmd == kShowMinimized || p.showCmd == 6 || p.showCmd == 7)
        p.showCmd = kShowNormal;
    pos = p;
    return true;
}

std::string FormatWindowPos(const WindowPos& p) {
    // The order of the fields must match the format in ParseWindowPos, or a saved placement would
    // be read back into the wrong members.
    return entry::formatC("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.minX, p.minY,
                          p.maxX, p.maxY, p.left, p.top, p.right, p.bottom);
}

bool ReadWindowPos(WindowPos& pos) {
    return ParseWindowPos(profile("Settings", "WindowPos"), pos);
}

void WriteWindowPos(const WindowPos& pos) {
    writeProfile("Settings", "WindowPos", FormatWindowPos(pos));
}

// ---- grid column widths ------------------------------------------------------------------------

namespace {
std::string columnName(std::size_t col) {
    return entry::formatC("C%02d", static_cast<int>(col));
}
} // namespace

MainGridWidths ReadMainGridWidths() {
    MainGridWidths widths{};
    bool anyZero = false;
    for (std::size_t col = 0; col < widths.size(); ++col) {
        // A missing entry reads as 0; the names run "C00", "C01" and so on.
        widths[col] = nstsettings::getProfileInt(kNestingProfile, "Main Grid", columnName(col), 0);
        anyZero = anyZero || widths[col] == 0;
    }
    // One zero width anywhere, or a first column under 200, sets only the first width to 0. The
    // other columns keep the values read.
    if (anyZero || widths[0] < 200)
        widths[0] = 0;
    return widths;
}

MainGridWidths WriteMainGridWidths(const MainGridWidths& kept, const MainGridWidths& current) {
    MainGridWidths widths = kept;
    for (std::size_t col = 0; col < widths.size(); ++col) {
        // A current width of 0 does not overwrite the kept one: kept 80 and current 0 writes 80
        // again. The returned widths are the ones written.
        if (current[col] != 0)
            widths[col] = current[col];
        nstsettings::writeProfileInt(kNestingProfile, "Main Grid", columnName(col), widths[col]);
    }
    return widths;
}

// ---- input folders and file types per mode ----------------------------------------------------

ModeInputs ReadModeInputs() {
    ModeInputs in;
    in.punchFolder = profile("Settings", "Punch Input Directory");
    in.laserFolder = profile("Settings", "Laser Input Directory");
    const std::string preview = profile("Settings", "Preview Status");
    // Without an entry the status stays at the default of ModeInputs.
    if (!preview.empty())
        in.previewStatus = entry::readInt(preview);
    auto type = [](const std::string& text, int max) {
        if (text.empty())
            return 0;
        const int n = entry::readInt(text);
        // A type outside the range falls back to 0: a stored 4 becomes 0 for punch, whose limit is
        // 3, but stays 4 for laser.
        return n >= 0 && n <= max ? n : 0;
    };
    in.punchType = type(profile("Settings", "Extension Punch Input"), 3);
    in.laserType = type(profile("Settings", "Extension Laser Input"), 6);
    return in;
}

ModeInputs& KeptModeInputs() {
    static ModeInputs inputs;
    return inputs;
}

void WriteModeInputs(ModeInputs in, int nestingMode, const std::string& currentFolder,
                     int currentType) {
    // Mode 1 is punch and every other value counts as laser. The inputs came by value, so the
    // caller's copy does not change, and the other mode's folder and type are written back as
    // passed in.
    if (nestingMode == 1) {
        in.punchFolder = currentFolder;
        in.punchType = currentType;
    } else {
        in.laserFolder = currentFolder;
        in.laserType = currentType;
    }
    writeProfile("Settings", "Punch Input Directory", in.punchFolder);
    writeProfile("Settings", "Laser Input Directory", in.laserFolder);
    writeProfile("Settings", "Extension Punch Input", entry::formatC("%d", in.punchType));
    writeProfile("Settings", "Extension Laser Input", entry::formatC("%d", in.laserType));
    writeProfile("Settings", "Preview Status", entry::formatC("%d", in.previewStatus));
}

// ---- paths -------------------------------------------------------------------------------------

std::string ProgramFolderOf(std::string_view exePath) {
    const std::size_t slash = exePath.rfind('\\');
    // A path without a backslash gets a message and one appended. Otherwise the last backslash is
    // kept: "C:\Prog\Nest.exe" gives "C:\Prog\".
    if (slash == std::string_view::npos) {
        entry::message("Internal Error\nExecBasePath");
        return std::string(exePath) + "\\";
    }
    return std::string(exePath.substr(0, slash + 1));
}

std::string& ProgramFolder() {
    static std::string folder;
    return folder;
}

int QuotePath(std::string& dst, std::string_view src) {
    // Text that already starts with a quote is taken as it is. The new string is complete before
    // dst is assigned, so src may view dst itself.
    if (!src.empty() && src[0] == '"')
        dst = std::string(src);
    else
        dst = "\"" + std::string(src) + "\"";
    // Counts the terminating zero as well: a path of 4 characters becomes 6 with its quotes and
    // returns 7.
    return static_cast<int>(dst.size()) + 1;
}
