// Message display (stand-in of the maker's message library).
//
// Every message the system shows goes through here, byte for byte, to the installed sink:
// - window programs install a message-box sink (platform/ui);
// - console programs and window programs without a display use the console sink: standard error
//   plus the run log (FMS_TEMP + "run.log", one line per message: time, program, text);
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
    int number = -1;      // message number (Numbered, Question) or library error code
    int value1 = 0;       // LibraryError values
    int value2 = 0;
    std::string text;     // the text as shown
    std::string name;     // the name given with the text (TextWithName, Numbered)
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

// The answer that closing the question gives (Cancel where there is one, else No, else OK).
NST_EXPORT int closingAnswer(Buttons buttons);

// The scripted answer of the "Answers" section for the message, if any; `answer` set when found.
NST_EXPORT bool scriptedAnswer(const Message& message, int& answer);

// The console sink: standard error and the run log; questions answered by scriptedAnswer, else
// by the closing answer (or the strict-answers exit).
NST_EXPORT int showOnConsole(const Message& message);

// Appends one line to the run log (time, program, text); false when FMS_TEMP is unknown.
NST_EXPORT bool appendRunLog(std::string_view text);

// Reads the text of a numbered message from a message file (host path given as Windows text):
// lines that begin with the number followed by the text; a trailing backslash continues the text
// on the next line; the two characters '\' 'n' stand for a line break. Returns the number when
// found, -1 when the number or the file is missing, -2 on a read error.
NST_EXPORT int lookupMessage(std::string_view fileText, int number, std::string& text);

} // namespace notice
