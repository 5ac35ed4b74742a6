// The engine's messages: a text with the small numeric code the engine gives beside it, the
// system's error text of a file, and the fatal-error exit of the raster and geometry code
// (fnerror, declared with the grid).
#pragma once

#include <string_view>

// Shows the text through the outside message library. The code names the place of the report in
// the engine; the message library shows the text alone.
void disp_error(const char* text, int code);

// Shows the subject (a path or an operation's name) followed by ": " and the system's error text
// of `errorNumber` (errno of the failed call), with the code as above.
void disp_system_error(std::string_view subject, int errorNumber, int code);

// The engine's one way out of an unrecoverable error once its message is shown: runs the
// close-files routine when the program has installed one, then ends with exit code 3.
[[noreturn]] void Fatal_exit();
// On the worker thread of the program Fatal_exit throws process::WorkerExit{3} after closing the
// files, so that the worker ends with exit code 3 (the thread's top catches it); elsewhere it
// ends the process with 3.
void Set_fatal_throws(bool on);
// Installs the routine Fatal_exit runs first (nullptr: none).
void Set_fatal_close_files(void (*closeFiles)());
