// Message display: the wrappers the system calls, the sinks, scripted answers and the run log.
#include "platform/nstnotice/nstnotice.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/log/log.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <vector>

namespace notice {
namespace {

std::atomic<Sink*>& installedSink() {
    static std::atomic<Sink*> s{nullptr};
    return s;
}

bool isQuestion(const Message& m) {
    return m.kind == Kind::Question || m.buttons != Buttons::Ok;
}

struct AnswerName {
    const char* name;
    int id;
};
const AnswerName kAnswerNames[] = {{"OK", kIdOk},       {"Cancel", kIdCancel}, {"Abort", kIdAbort},
                                   {"Retry", kIdRetry}, {"Ignore", kIdIgnore}, {"Yes", kIdYes},
                                   {"No", kIdNo}};

std::string answerName(int answer) {
    for (const AnswerName& a : kAnswerNames)
        if (a.id == answer)
            return a.name;
    return std::to_string(answer);
}

bool parseAnswer(const std::string& value, int& answer) {
    for (const AnswerName& a : kAnswerNames)
        if (strcasecmp(value.c_str(), a.name) == 0) {
            answer = a.id;
            return true;
        }
    if (value.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(value.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < -1000000 || n > 1000000)
        return false;
    answer = static_cast<int>(n);
    return true;
}

std::string programName() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "program";
}

// The text with its line breaks shown as `lineBreak` (and carriage returns as "\r").
std::string withLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += lineBreak;
        else if (c == '\r')
            out += "\\r";
        else
            out.push_back(c);
    }
    return out;
}

// The text on one line: line breaks shown as "\n".
std::string oneLine(std::string_view text) {
    return withLineBreaks(text, "\\n");
}

// The text of a run-log entry: each line of a message on a line of its own, the lines after the
// first indented by a tab, so that only the first begins with the time. A literal "\n" in the
// log would keep a person from reading the message.
std::string logEntry(std::string_view text) {
    return withLineBreaks(text, "\n\t");
}

void toStderr(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The text of a message file line after its escapes: "\n" a line break, "\\" one backslash; a
// backslash before any other character stays with that character.
std::string unescapeMessage(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'n') {
                out.push_back('\n');
                ++i;
                continue;
            }
            if (text[i + 1] == '\\') {
                out.push_back('\\');
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The text of a message file line: it begins at column 5 (the sixth character), whatever the
// number before it looks like.
std::string_view messageColumn(std::string_view line) {
    const std::size_t kTextColumn = 5;
    return kTextColumn < line.size() ? line.substr(kTextColumn) : std::string_view();
}

// The number a message line begins with, read as the C run-time reads a decimal integer: leading
// white space, an optional sign, then digits. False when the line holds no number there.
bool leadingNumber(std::string_view line, long& value) {
    std::size_t pos = 0;
    while (pos < line.size() && (line[pos] == ' ' || (line[pos] >= '\t' && line[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < line.size() && (line[pos] == '+' || line[pos] == '-'))
        negative = line[pos++] == '-';
    const std::size_t digits = pos;
    value = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        // Beyond any message number; kept from overflowing.
        if (value <= 1000000000L)
            value = value * 10 + (line[pos] - '0');
        ++pos;
    }
    if (negative)
        value = -value;
    return pos > digits;
}

std::string formatted(const char* format, int a, int b = 0, int c = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

Sink* setSink(Sink* s) {
    return installedSink().exchange(s);
}

Sink* sink() {
    return installedSink().load();
}

int show(const Message& message) {
    if (Sink* s = sink())
        return s->show(message);
    return showOnConsole(message);
}

int messageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon) {
    Message m;
    m.kind = Kind::Box;
    m.text = std::string(text);
    m.caption = std::string(caption);
    m.buttons = buttons;
    m.icon = icon;
    return show(m);
}

int closingAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel:
        return kIdCancel;
    case Buttons::YesNo:
        return kIdNo;
    case Buttons::AbortRetryIgnore:
        // This box cannot be closed; Abort is the answer that stops what was asked about.
        return kIdAbort;
    case Buttons::Ok:
        break;
    }
    return kIdOk;
}

bool scriptedAnswer(const Message& message, int& answer) {
    std::vector<std::string> keys;
    if (message.number >= 0 && message.kind != Kind::LibraryError)
        keys.push_back(std::to_string(message.number));
    keys.push_back(message.text);
    for (const std::string& key : keys) {
        std::string value;
        if (!NstGetRegistryCharStrValue("Answers", key.c_str(), value))
            continue;
        if (parseAnswer(value, answer))
            return true;
        nstlog::warn("Answers: \"" + oneLine(key) + "\" has an answer that means nothing: \"" +
                     oneLine(value) + "\"");
    }
    return false;
}

int showOnConsole(const Message& message) {
    toStderr(message.text);
    appendRunLog(message.text);
    if (!isQuestion(message))
        return kIdOk;

    int answer = 0;
    const char* how = "scripted";
    if (!scriptedAnswer(message, answer)) {
        const char* strict = std::getenv("NST_STRICT_ANSWERS");
        if (strict && std::strcmp(strict, "1") == 0) {
            std::string line = "unscripted question, the program ends with " +
                               std::to_string(kUnscriptedQuestionExit);
            toStderr(line);
            appendRunLog(line);
            process::exitProcess(kUnscriptedQuestionExit);
        }
        answer = closingAnswer(message.buttons);
        how = "closing";
    }
    std::string line = "answer: " + answerName(answer) + " (" + how + ")";
    toStderr(line);
    appendRunLog(line);
    return answer;
}

void note(std::string_view text) {
    toStderr(text);
    appendRunLog(text);
}

bool appendRunLog(std::string_view text) {
    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", folder) || folder.empty())
        return false;
    if (folder.back() != '\\' && folder.back() != '/')
        folder.push_back('\\');

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + " " + programName() + " " + logEntry(text) + "\n";

    FILE* f = textfile::open(folder + "run.log", "ab");
    if (!f)
        return false;
    // One write per line, so that lines of programs running side by side do not mix.
    std::setvbuf(f, nullptr, _IOFBF, line.size() + 1);
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (std::fclose(f) != 0)
        ok = false;
    return ok;
}

int lookupMessage(std::string_view fileText, int number, std::string& text) {
    if (number <= 0)
        return -1;
    FILE* f = textfile::open(fileText, "rb");
    if (!f)
        return -1;
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return -2;

    const std::vector<std::string_view> lines = textfile::splitLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        long value = 0;
        if (!leadingNumber(lines[i], value) || value != number)
            continue;

        std::string result;
        std::string piece = unescapeMessage(messageColumn(lines[i]));
        while (!piece.empty() && piece.back() == '\\') {
            piece.pop_back();
            result += piece;
            if (++i >= lines.size()) {
                // The file ends right after a continued line: the text ends there.
                piece.clear();
                break;
            }
            piece = unescapeMessage(lines[i]);
        }
        result += piece;
        text = result;
        return number;
    }
    return -1;
}

bool requireInstallation() {
    std::string error;
    if (nstsettings::openInstallation(error)) {
        // From here on the platform layer's warnings (a name found twice, a child killed by a
        // signal) go to the run log as well as to standard error.
        nstlog::setSink([](std::string_view line) {
            std::string text = "warning: ";
            text.append(line);
            std::fprintf(stderr, "%s\n", text.c_str());
            appendRunLog(text);
        });
        return true;
    }
    Message m;
    m.kind = Kind::Text;
    m.text = error;
    m.icon = Icon::Error;
    show(m);
    return false;
}

} // namespace notice

using notice::Kind;
using notice::Message;

void disp_error(const char* text) {
    Message m;
    m.kind = Kind::Text;
    m.text = text ? text : "";
    m.icon = notice::Icon::Error;
    notice::show(m);
}

void wfcermsg(const char* text, const char* name) {
    Message m;
    m.kind = Kind::TextWithName;
    m.name = name ? name : "";
    m.text = text ? text : "";
    m.text += '\n';
    m.text += m.name;
    m.icon = notice::Icon::Error;
    notice::show(m);
}

int NsDispErrorSub(int code, int value1, int value2) {
    Message m;
    m.kind = Kind::LibraryError;
    m.number = code;
    m.value1 = value1;
    m.value2 = value2;
    m.text = notice::formatted("Data library error %d (%d, %d)", code, value1, value2);
    m.icon = notice::Icon::Error;
    notice::show(m);
    return value1;
}

int NsFMSError(int number, const char* name) {
    Message m;
    m.kind = Kind::Numbered;
    m.number = number;
    m.name = name ? name : "";
    m.icon = notice::Icon::Error;
    if (number == -1) {
        m.text = m.name;
    } else {
        std::string folder;
        bool found = false;
        if (NstGetRegistryCharStrValue("File Path", "FMS_BIN", folder)) {
            for (const char* file : {"NSTERROR.MSG", "WFDERROR.MSG"}) {
                if (notice::lookupMessage(folder + file, number, m.text) == number) {
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            m.text = notice::formatted("Message %d not found", number);
        if (!m.name.empty()) {
            m.text += '\n';
            m.text += m.name;
        }
    }
    notice::show(m);
    return number;
}

int NstAskYesNo(const char* text, const char* caption, int number) {
    Message m;
    m.kind = Kind::Question;
    m.number = number;
    m.text = text ? text : "";
    m.caption = caption ? caption : "";
    m.buttons = notice::Buttons::YesNo;
    m.icon = notice::Icon::Question;
    return notice::show(m) == notice::kIdYes ? notice::kIdYes : notice::kIdNo;
}
