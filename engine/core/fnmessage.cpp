// The engine's messages and its fatal-error exit.
#include "engine/core/fnmessage.h"

#include "engine/core/grid.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/process/process.h"

#include <cstring>
#include <string>

void disp_error(const char* text, int /*code*/) {
    disp_error(text);
}

void disp_system_error(std::string_view subject, int errorNumber, int code) {
    std::string text(subject);
    text += ": ";
    text += std::strerror(errorNumber);
    disp_error(text.c_str(), code);
}

void fnerror(const char* text, int /*code*/) {
    disp_error(text);
    disp_error("FATAL ERROR DETECTED !!!\nExiting Current Process at fnerror().");
    // The normal process exit: buffered output files are flushed and closed, nothing else runs.
    process::exitProcess(3);
}

namespace {
void (*fatal_close_files)() = nullptr;
thread_local bool fatal_throws = false;
} // namespace

void Set_fatal_throws(bool on) {
    fatal_throws = on;
}

void Set_fatal_close_files(void (*closeFiles)()) {
    fatal_close_files = closeFiles;
}

void Fatal_exit() {
    if (fatal_close_files != nullptr) {
        void (*closeFiles)() = fatal_close_files;
        fatal_close_files = nullptr; // a failure while closing must not come back here
        closeFiles();
    }
    if (fatal_throws)
        throw process::WorkerExit{3};
    process::exitProcess(3);
}
