// The part-too-big question as a program without a window asks it, and the start of FnPlace that
// decides between its window host and a run without one. No window library is linked here.
#pragma once

#include <string>

namespace fnplace {

// The part-too-big question: the message box text a display-less run answers.
std::string partTooBigText(const std::string& partName);

// Asks the question through the message sink, as a console program asks: 1 "Skip This Part"
// (OK), 0 "Quit Nesting".
int askPartTooBig(const std::string& partName);

// True when the program gets a window: the window layer runs on a display unless the platform
// named (QT_QPA_PLATFORM) is "offscreen" or "minimal", or none is named and neither DISPLAY nor
// WAYLAND_DISPLAY is set (then it chooses offscreen itself).
bool windowWanted();

// Our own options, taken before anything else: --help or -h prints the usage and gives 0;
// --verbose sets print_step_area_calls; any other dash word (the system passes words such as
// "/TELM") is refused with the usage and gives 2. -1 to go on.
int takeOwnOptions(int argc, char** argv);

// Keeps the whole command line for the engine, without our own options (only "/TELM", without
// regard to case, means anything).
void keepCommandLine(int argc, char** argv);

} // namespace fnplace
