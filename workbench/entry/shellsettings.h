// The workbench shell's settings without its windows: the profile entries of the main frame (the
// window placement, the entry grid's column widths, the input folders and file types per mode),
// the NC file extension set, the program folder and the path quoting of command lines.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The profile's program name ("Nesting\<section>" of the per-user settings).
extern const char* const kNestingProfile;

// ---- NC file extension -------------------------------------------------------------------------

struct NcFileExtensionSet {
    std::string extension = ".NC"; // with its dot
    std::string search = "*.NC";   // "*" + extension
    std::string folder = "\\*.NC"; // "\*" + extension
    std::string bare = "NC";       // without the dot
};
// The set kept by the last InitNcFileExtension.
const NcFileExtensionSet& NcFileExtension();
// The set for a profile value: a dot and one to three characters give their set; anything else
// the ".NC" set.
NcFileExtensionSet MakeNcFileExtensionSet(std::string_view value);
// Reads "Configuration"/"NC file extension" and keeps its set (also as the entry settings' NC
// extension).
void InitNcFileExtension();

// ---- window placement --------------------------------------------------------------------------

// "Settings"/"WindowPos": flags, show command, minimised x, y, maximised x, y, normal rectangle.
struct WindowPos {
    unsigned flags = 0;
    unsigned showCmd = 1;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};
constexpr unsigned kShowNormal = 1;
constexpr unsigned kShowMinimized = 2;
constexpr unsigned kShowMaximized = 3;
// The ten numbers of a saved placement; false (the placement is left alone) for a text that does
// not hold all ten. A minimised show command (2, 6, 7) or 0 comes back as normal.
bool ParseWindowPos(std::string_view text, WindowPos& pos);
std::string FormatWindowPos(const WindowPos& pos);
bool ReadWindowPos(WindowPos& pos);
void WriteWindowPos(const WindowPos& pos);

// ---- grid column widths ------------------------------------------------------------------------

using MainGridWidths = std::array<int, 17>;
// "Main Grid"/"C00".."C16" (twips); width 0 is 0 (the grid's defaults) when any width is 0 or
// width 0 is below 200.
MainGridWidths ReadMainGridWidths();
// The kept widths with each nonzero current width in their place, all 17 written; the widths
// written.
MainGridWidths WriteMainGridWidths(const MainGridWidths& kept, const MainGridWidths& current);

// ---- input folders and file types per mode ----------------------------------------------------

struct ModeInputs {
    std::string punchFolder;
    std::string laserFolder;
    int punchType = 0; // 0-3
    int laserType = 0; // 0-6
    int previewStatus = 0;
};
// The profile's values (folders kept when not empty; types out of range give 0).
ModeInputs ReadModeInputs();
// The per-mode values kept for the program's life (read by the first update, written at close).
ModeInputs& KeptModeInputs();
// The current folder and type go to the current mode's entries (1 punch, else laser); all five
// written.
void WriteModeInputs(ModeInputs inputs, int nestingMode, const std::string& currentFolder,
                     int currentType);

// ---- paths -------------------------------------------------------------------------------------

// The program folder of an executable's path (Windows text): the text up to and with its last
// backslash; without one "Internal Error\nExecBasePath" and the text followed by a backslash.
std::string ProgramFolderOf(std::string_view exePath);
// The program folder kept at start-up.
std::string& ProgramFolder();
// `src` in double quotes unless it begins with one; the length of the result plus 1.
int QuotePath(std::string& dst, std::string_view src);
