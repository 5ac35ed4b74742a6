// Child program start helpers: the command line as the system counts it, the start through the
// platform's process layer with an argument vector, waiting and polling.
#include "datalib/nsspawn.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool hasBlank(const std::string& text) {
    return text.find(' ') != std::string::npos;
}

void showOverflow(const char* helper) {
    std::string text = "Fatal error: Command string overflow at ";
    text += helper;
    notice::messageBox(text, "ORVANE", notice::Buttons::Ok, notice::Icon::Error);
}

// The program name and the arguments as the child gets them, after the command line the system
// would build was checked against its bound. False after the overflow message.
bool prepare(const char* helper, const char* program, const std::vector<const char*>& args,
             std::string& name, std::vector<std::string>& argv) {
    // A null program fails without a message; the overflow message is kept for lines that are too
    // long.
    if (!program)
        return false;
    // This line is built only to be measured. The child is started from name and argv, so whatever
    // changes how arguments are quoted has to change both.
    std::string line = program;
    if (hasBlank(line))
        NsQuoteArg(line, 1);
    if (line.size() > static_cast<std::size_t>(kNsCommandLineMax)) {
        showOverflow(helper);
        return false;
    }
    for (const char* arg : args) {
        std::string a = arg;
        if (hasBlank(a)) {
            // The work buffer of a quoted argument holds 297 characters, the quotes and the end.
            if (a.size() > static_cast<std::size_t>(kNsQuotedArgumentMax)) {
                showOverflow(helper);
                return false;
            }
            // The quotes stay in the argument the child is given and count towards the length of
            // the line: the three characters a b become five.
            NsQuoteArg(a, 1);
        }
        // The 1 is the blank between the arguments. A line of 10 characters and an argument of 5
        // make 16, and that sum is compared with the bound before anything is appended.
        if (line.size() + 1 + a.size() > static_cast<std::size_t>(kNsCommandLineMax)) {
            showOverflow(helper);
            return false;
        }
        line += ' ';
        line += a;
        // The move comes last, because the text of the argument is still needed for the line
        // above. After a later overflow argv is left half filled; startChild then drops it.
        argv.push_back(std::move(a));
    }
    // The quotes were needed only for counting: the program name is handed over bare, even when
    // the caller passed it quoted. It is not repeated in argv, which holds the arguments alone.
    name = program;
    NsQuoteArg(name, 0);
    return true;
}

// Gathers the arguments up to the null pointer that must end every call; without it va_arg would
// read beyond the arguments passed. If the first one is null already, the list is empty. The
// strings are not copied here, and afterwards the caller may only call va_end on its ap.
std::vector<const char*> collect(const char* first, va_list ap) {
    std::vector<const char*> args;
    for (const char* a = first; a; a = va_arg(ap, const char*))
        args.push_back(a);
    return args;
}

process::Child* startChild(const char* helper, const char* program,
                           const std::vector<const char*>& args) {
    std::string name;
    std::vector<std::string> argv;
    if (!prepare(helper, program, args, name, argv))
        return nullptr;
    return process::start(name, argv);
}

} // namespace

// Runs the program to its end and returns its exit code, or -1 if it was not started.
int spawnlp_hide(int /*mode*/, const char* program, const char* arg0, ...) {
    std::vector<const char*> args;
    if (arg0) {
        va_list ap;
        va_start(ap, arg0);
        // By the convention of the spawn family arg0 is the program's own name, so the arguments
        // proper begin behind it. With a null arg0 nothing further is read, since that null
        // already ends the list.
        args = collect(va_arg(ap, const char*), ap);
        va_end(ap);
    }
    process::Child* child = startChild("spawnlp_hide()", program, args);
    if (!child)
        return -1;
    const int code = process::wait(child);
    process::close(child);
    return code;
}

// Here the first value behind program is a real argument, not a repeated program name as in
// spawnlp_hide. It returns at once with the running child, or null, and the caller can follow it
// with NsPollProcessExit.
process::Child* spawnlp_win_hide(const char* program, ...) {
    va_list ap;
    va_start(ap, program);
    const std::vector<const char*> args = collect(va_arg(ap, const char*), ap);
    va_end(ap);
    return startChild("spawnlp_win_hide()", program, args);
}

process::Child* spawnlp_win(const char* program, ...) {
    va_list ap;
    va_start(ap, program);
    const std::vector<const char*> args = collect(va_arg(ap, const char*), ap);
    va_end(ap);
    return startChild("spawnlp_win()", program, args);
}

// The pointers refer to the strings in args, which outlive this call; startChild copies them
// before it starts the program.
process::Child* spawnvp_win(const char* program, const std::vector<std::string>& args) {
    std::vector<const char*> pointers;
    for (const std::string& a : args)
        pointers.push_back(a.c_str());
    return startChild("spawnlp_win()", program, pointers);
}

process::Child* NsStartTextEditor(std::string_view path) {
    std::string command;
    std::vector<std::string> words;
    if (NstGetRegistryCharStrValue("Option", "Editor", command)) {
        std::size_t at = 0;
        while ((at = command.find_first_not_of(" \t", at)) != std::string::npos) {
            const std::size_t end = command.find_first_of(" \t", at);
            // Each word ends at the next blank or tab, and the last one takes the rest of the
            // value. The setting "edit -n" gives the words edit and -n. After the last word at
            // becomes npos, and the next search ends the loop.
            words.push_back(command.substr(at, end == std::string::npos ? end : end - at));
            at = end;
        }
    }
    // Catches both a missing setting and one made up of blanks; the code below relies on a first
    // word being there.
    if (words.empty()) {
        disp_error("No text editor is set: settings value \"Editor\" of section \"Option\".");
        return nullptr;
    }
    // The editor is started as a host program through startHost, so it needs the host's form of
    // the path instead of the Windows one.
    const std::optional<std::string> file = winpath::toHost(path, winpath::Resolve::Create);
    if (!file) {
        const std::string text = std::string(path) + ": " + std::strerror(errno);
        disp_error(text.c_str());
        return nullptr;
    }
    // The words behind the program come first as its options, and the file is the last argument.
    std::vector<std::string> args(words.begin() + 1, words.end());
    args.push_back(*file);
    process::Child* child = process::startHost(words.front(), args);
    if (!child) {
        const std::string text = words.front() + ": " + std::strerror(errno);
        disp_error(text.c_str());
    }
    return child;
}

// Returns -1 without a child, 0 while it runs and 1 once it has ended. exitCode is written only in
// the last case, and the child is not closed here.
int NsPollProcessExit(process::Child* child, int& exitCode) {
    if (!child)
        return -1;
    const int status = process::poll(child);
    if (status == process::kStillActive)
        return 0;
    exitCode = status;
    return 1;
}

// Flag 1 adds the quotes that are missing, so a text already quoted is not quoted twice; flag 0
// takes off one quote at each end. Any other flag leaves the text as it is.
void NsQuoteArg(std::string& text, int flag) {
    if (flag == 1) {
        if (text.empty() || text.front() != '"')
            text.insert(text.begin(), '"');
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        // An empty text thus becomes a pair of quotes.
        if (text.size() < 2 || text.back() != '"')
            text += '"';
        return;
    }
    if (flag == 0) {
        if (!text.empty() && text.front() == '"')
            text.erase(text.begin());
        if (!text.empty() && text.back() == '"')
            text.pop_back();
    }
}
