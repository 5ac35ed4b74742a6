// A part program shown in the simulator from the run control (the viewer of chain mode 105).
#pragma once

#include <string>

// Shows the G-code file in the simulator through the chain unless a drawing program is open
// ("Drawing window is open. \nPlease close drawing window first. "); 1.
int ShowGcodeFile(const std::string& path);

// Starts the viewer of chain mode 105 on the file. Not built yet: says "The G-code viewer is not
// available here." and gives 0.
int StartGcodeViewer(const std::string& path);
