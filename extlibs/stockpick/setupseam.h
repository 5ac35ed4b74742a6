// The configuration sheet as the blank-sheet selection calls it. Until the sheet is built this is
// a stand-in that changes nothing (see outside/README.md).
#pragma once

namespace ui {
class Window;
}

// Runs the nesting configuration sheet (first page, mode 1: opened from the blank-sheet
// selection); 1 when the configuration was changed and written, 0 otherwise.
int DlgNstSetup(ui::Window* parent, unsigned firstPage, int mode);
