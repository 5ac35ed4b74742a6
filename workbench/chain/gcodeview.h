// A part file shown in the viewer of chain mode 105 from the workbench: the Drawing command of the
// entry grid and the viewer's starter.
#pragma once

#include <string>

// Shows the file in the viewer through the chain unless a drawing program is open ("Drawing
// window is open. \nPlease close drawing window first. "); 1.
int ShowGcodeFile(const std::string& path);

// Starts the viewer of chain mode 105 on the file (NcReplay, or CadGlance for the CAD drawing of
// the part GcodeViewerPart describes). Refused while a viewer or drawing program runs: "Another
// drawing window is open. \nPlease close previous drawing window before open new one. \n%s " (the
// file), 0; else 1.
int StartGcodeViewer(const std::string& path);

// "&Drawing": the entry at grid row `row` of the current table (1 = the first line; beyond the
// entries nothing happens, 0) shown with the viewer: its part path, in double quotes when it holds
// a blank, lower-cased, with the entry's drawing data. 1 when handed to the viewer.
int ShowEntryDrawing(int row);
