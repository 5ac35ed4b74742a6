// Child programs: start, wait, poll, replace; the process exit helper.
//
// Children are started with an argument vector, never through a shell, by bare name from the
// program folder (the current folder), found without regard to ASCII case or a ".EXE" ending; a
// name with a folder part is refused. Children inherit standard output and error and the
// environment. Every child is reaped through its pidfd, in this module only.
//
// Exit status: the low 8 bits read as a signed value (255 is -1, 254 is -2); a child killed by a
// signal gives -1 (the signal is logged); a child that could not be started gives -1. Polling
// gives 259 while the child runs.
//
// A run: a process that holds the installation's run lock (nestrun, the Nesting program, or a
// step of theirs) makes every program of the program folder it starts a step of its run. The step
// inherits the lock's descriptor (named by NST_RUN_LOCK in its environment), so the lock stays
// held until the last step ends; it ends with the process that started it (PR_SET_PDEATHSIG,
// SIGKILL); and SIGTERM, SIGHUP and SIGINT that stop the starting process are passed on to its
// running steps first, the process ending after them. Programs started by startHost (the user's
// editor) are no steps: they get neither.
//
// Signals: a child starts with every signal this process ignores still ignored (nohup's hang-up,
// a script's background start's interrupt), but SIGCHLD, and every other at its default action.
#pragma once

#include "platform/nstexport.h"

#include <string>
#include <string_view>
#include <vector>

namespace process {

constexpr int kStillActive = 259;

// A started child. Owned by the caller; close() releases it (a child still running is reaped in
// the background once it ends).
struct Child;

// Turns an argument as the system passes it into the text the child receives: one pair of
// surrounding double quotes is removed; a double quote anywhere else is refused (false).
NST_EXPORT bool prepareArgument(std::string_view text, std::string& out);

// The host path of a program of the program folder; empty (errno ENOENT) when there is none.
NST_EXPORT std::string findProgram(std::string_view name);

// Starts a program with arguments 1..n (each passed through prepareArgument). nullptr with errno
// set when the name is not found, an argument is refused (EINVAL) or the start fails.
NST_EXPORT Child* start(std::string_view program, const std::vector<std::string>& args);

// Starts a program that lives outside the program folder (the user's text editor, named by a
// setting): a host path (a name holding '/'), or a bare name looked up along the host's PATH.
// Arguments as for start(). nullptr with errno set when the program is not found or not
// executable, an argument is refused (EINVAL) or the start fails.
NST_EXPORT Child* startHost(std::string_view program, const std::vector<std::string>& args);

// Waits for the child to end and returns its exit status (see above).
NST_EXPORT int wait(Child* child);

// The exit status when the child has ended, kStillActive while it runs.
NST_EXPORT int poll(Child* child);

// The child's process id (for logs and tests).
NST_EXPORT int pid(const Child* child);

// Releases the handle.
NST_EXPORT void close(Child* child);

// start + wait + close; -1 when the child could not be started.
NST_EXPORT int run(std::string_view program, const std::vector<std::string>& args);

// Replaces the calling process with a program of the program folder (exec). Returns only on
// failure, with errno set.
NST_EXPORT void replace(std::string_view program, const std::vector<std::string>& args);

// The descriptor of the run lock this process holds, -1 outside a run. A program started as a
// step of a run finds its inherited descriptor here from its start.
NST_EXPORT int runLock();

// Makes this process a run holding the lock on `fd` (the open folder its lock stands on), or,
// with -1, leaves the run; the descriptor stays the caller's.
NST_EXPORT void setRunLock(int fd);

// The signed 8-bit exit status of a wait status.
NST_EXPORT int exitStatus(int waitStatus);

// The options of a program that has none of its own but --help: --help or -h prints `usage` to
// standard output and gives 0; any other word that begins with '-' is refused ("<program>: unknown
// option <word>" and the usage on standard error) and gives 2; -1 to go on.
NST_EXPORT int takeUsageOptions(int argc, char** argv, const char* program, const char* usage);

// The one way a process ends other than returning from main: flushes every C stream and calls
// _exit, so no static destructor runs while another thread lives.
[[noreturn]] NST_EXPORT void exitProcess(int code);

// Thrown by a worker thread's fatal exit; caught at the top of the thread, which then ends with
// `code` as its exit code.
struct WorkerExit {
    int code;
};

} // namespace process
