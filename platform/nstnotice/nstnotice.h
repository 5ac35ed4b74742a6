// Message display (stand-in of the maker's message library).
//
// Every message the system shows goes through here, byte for byte, to the installed sink:
// - window programs install a message-box sink (platform/ui);
// - console programs and window programs without a display use the console sink: standard error
//   plus the run log (FMS_TEMP + "run.log", one entry per message: time, program, text, its
//   further lines indented);
// - tests install a recording sink (testsupport).
// A question nobody can answer is answered from the settings section "Answers" (keyed by the
// message number for numbered messages, by the exact text otherwise) or else with the answer that
// closing the question gives; the answer is logged. Under NST_STRICT_ANSWERS=1 (set by the test
// process runner) an unscripted question ends the program with kUnscriptedQuestionExit.
#pragma once

#include "platform/nstexport.h"

#include <string>
#include <string_view>

// ---- the operations the system calls ----

NST_EXPORT void disp_error(const char* text);
NST_EXPORT void wfcermsg(const char* text, const char* name);
// A numbered error of the data library (code and two values); returns `value1`.
NST_EXPORT int NsDispErrorSub(int code, int value1, int value2);
// A numbered message of the message file NSTERROR.MSG (then WFDERROR.MSG) in FMS_BIN, with a name
// appended on its own line when given; number -1 shows `name` itself. Returns the number.
NST_EXPORT int NsFMSError(int number, const char* name = nullptr);
// A Yes/No question; returns kIdYes or kIdNo.
NST_EXPORT int NstAskYesNo(const char* text, const char* caption = nullptr, int number = -1);

// ---- the message box model shared by every sink ----

namespace notice {

// Answers (the platform's values).
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6,
              kIdNo = 7;

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Error, Warning, Information, Question };
enum class Kind { Text, TextWithName, Numbered, LibraryError, Question, Box };

constexpr int kUnscriptedQuestionExit = 87;

struct Message {
    Kind kind = Kind::Text;
    int number = -1; // message number (Numbered, Question) or library error code
    int value1 = 0;  // LibraryError values
    int value2 = 0;
    std::string text; // the text as shown
    std::string name; // the name given with the text (TextWithName, Numbered)
    std::string caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

class NST_EXPORT Sink {
  public:
    virtual ~Sink() = default;
    // Shows the message and returns the answer (kIdOk for a plain message).
    virtual int show(const Message& message) = 0;
};

// Installs a sink (nullptr: the console sink); returns the previous one.
NST_EXPORT Sink* setSink(Sink* sink);
NST_EXPORT Sink* sink();

// Shows any message box; the one entry that every wrapper above uses.
NST_EXPORT int show(const Message& message);

// A general message box (text, caption, buttons, icon), for helpers such as the process start's
// overflow message and the window programs' own texts.
NST_EXPORT int messageBox(std::string_view text, std::string_view caption, Buttons buttons,
                          Icon icon);

// The answer that closing the question gives (Cancel where there is one, else No, else OK; Abort
// for Abort/Retry/Ignore, a box that cannot be closed).
NST_EXPORT int closingAnswer(Buttons buttons);

// The scripted answer of the "Answers" section (per-user layer first) for the message, if any;
// `answer` set when found. The key is the message number for numbered messages and questions
// (number 0 or above), then the exact text (line breaks escaped as the settings files escape
// them). Values: Yes, No, OK, Cancel, Retry, Abort, Ignore (without case) or a number.
NST_EXPORT bool scriptedAnswer(const Message& message, int& answer);

// The console sink: standard error and the run log; questions answered by scriptedAnswer, else
// by the closing answer (or the strict-answers exit).
NST_EXPORT int showOnConsole(const Message& message);

// A line for the person at the console beside a message (where a file lies on this host, which
// step makes it): standard error and the run log only, never a box and never a recorded message.
NST_EXPORT void note(std::string_view text);

// Appends one entry to the run log FMS_TEMP + "run.log" ("YYYY-MM-DD hh:mm:ss program text", each
// further line of the text on a line of its own after a tab); false when FMS_TEMP is unknown or
// the log cannot be written.
NST_EXPORT bool appendRunLog(std::string_view text);

// Reads the text of a numbered message from a message file (path as Windows text): the first line
// whose leading number (read as a decimal integer, after white space and an optional sign) equals
// `number`; its text begins at column 5, the sixth character of the line, whatever stands before
// it. In the text "\n" stands for a line break and "\\" for one backslash; a backslash before any
// other character stays with that character. A text whose last character (after this) is a
// backslash continues with the next line from its first character, the backslash dropped; a file
// that ends right after a continued line ends the text. A line end is a trailing LF, then a CR
// before it; lines are read whole. Returns the number when found, -1 when the number is not above
// 0 (the file is then not opened) or it or the file is missing, -2 on a read error; `text` is set
// only when found. Callers with a fixed buffer cut the text to their capacity.
NST_EXPORT int lookupMessage(std::string_view fileText, int number, std::string& text);

// Opens the installation (nstsettings::openInstallation); on failure shows the error through the
// sink and returns false. Console programs then end with -1.
NST_EXPORT bool requireInstallation();

} // namespace notice
