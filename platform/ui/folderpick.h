// The folder chooser: the user picks a folder, starting at a given one.
#pragma once

#include "platform/nstexport.h"

#include <string>

namespace ui {

// Shows the folder chooser at `start` (Windows text; a folder that does not exist starts at the
// data root). 1 with the chosen folder as Windows text (no trailing backslash but on a drive's
// root), 0 when the user cancelled or chose a folder no drive of the installation holds.
NST_EXPORT int FolderPick(const std::string& start, std::string& folder);
// The same under the caller's caption.
NST_EXPORT int FolderPick(const std::string& start, std::string& folder,
                          const std::string& caption);

// The caption of the folder chooser when the caller gives none.
NST_EXPORT const char* folderPickCaption();

} // namespace ui
