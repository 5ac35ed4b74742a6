// Child program start helpers: every program of the system that starts another one goes through
// them.
//
// A helper builds the command line the system counts: the program name, then for each argument a
// blank and the argument, a name or argument that holds a blank put in double quotes (NsQuoteArg).
// The line holds at most 1535 characters and its terminator; an argument that would make it reach
// 1536, or an argument to be quoted longer than 297 characters, shows the message box "Fatal
// error: Command string overflow at spawnlp_hide()" (the helper's own name), caption "ORVANE",
// error icon, and the helper returns its failure result without starting anything.
//
// The child itself gets an argument vector through the platform's process start, never a command
// line: an argument the helper (or the caller) put in quotes arrives without that one pair of
// quotes; a double quote anywhere else makes the start fail. Programs are found only in the
// program folder (the current folder). The process handle is a process::Child*, owned by the
// caller, who releases it with process::close.
#pragma once

#include "platform/process/process.h"

#include <string>
#include <string_view>
#include <vector>

// The command line holds at most this many characters (plus its terminator).
constexpr int kNsCommandLineMax = 1535;
// The longest argument that is put in quotes.
constexpr int kNsQuotedArgumentMax = 297;

// Starts the program and waits without a time limit for its end: its exit code; -1 when it could
// not be started or waited for. `mode` and `arg0` (the program name again, in the manner of the
// run-time's spawn calls) are not used; arguments 1.. follow, ended by a null pointer.
int spawnlp_hide(int mode, const char* program, const char* arg0, ...) __attribute__((sentinel));
// Start the program with arguments 1.. (ended by a null pointer) and return its handle; nullptr
// when it cannot be started. spawnlp_win_hide starts it detached from the caller's console (the
// same on this platform: children inherit standard output and error).
process::Child* spawnlp_win_hide(const char* program, ...) __attribute__((sentinel));
process::Child* spawnlp_win(const char* program, ...) __attribute__((sentinel));
// spawnlp_win with the arguments in a vector, for callers that build them (a name of its own, so
// that spawnlp_win stays one function that callers can pass around).
process::Child* spawnvp_win(const char* program, const std::vector<std::string>& args);

// Starts the user's text editor on a file and returns the child without waiting (as spawnlp_win
// does; the caller polls or waits for it). The editor is the settings value "Editor" of section
// "Option", split at blanks into words with no shell in between: the first word is a host program
// path or a name along the host's PATH, the others its leading arguments; the file, a Windows path
// turned into its host path (it need not exist yet), comes last. Without the value: "No text
// editor is set: settings value \"Editor\" of section \"Option\"." and nullptr; a file without a
// host path or an editor that does not start: "<name>: <system error text>" and nullptr.
process::Child* NsStartTextEditor(std::string_view path);

// 0 while the child runs (the platform reports 259 for a running child), 1 when it has ended (its
// exit code stored), -1 without a child.
int NsPollProcessExit(process::Child* child, int& exitCode);

// flag 1: puts double quotes round the text in place (a leading quote unless it already begins
// with one, a trailing one unless it already ends with one); flag 0: removes one leading and one
// trailing double quote when present.
void NsQuoteArg(std::string& text, int flag);
