// The configuration pages' shared functions: thousandths, the call-mode lock, the "Active page"
// profile value and the library's questions.
#include "extlibs/setup/pagefuncs.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

namespace nstsetup {

namespace {

// Holds small helpers the configuration pages share: unit conversion, trimming, locking by call
// mode, the remembered page and questions to the user. The program name kept here selects the
// profile that ReadActivePage and WriteActivePage use, so SetHostProgramName has to run before
// them to have an effect.
std::string& hostProgram() {
    static std::string program = "Nesting";
    return program;
}

} // namespace

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // A non-blank character is known to exist, so the second search succeeds: " ab " gives 3 - 1
    // for the last and first positions, less one, 2 - 1 + 1 = 2 characters.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

double FromThousandths(std::int32_t n) {
    return n * 0.001;
}

std::int32_t ToThousandths(double value) {
    return sRealToMilli(value);
}

// Only ever disables, so it must run after the rules that enable; modes other than 1 and 2 change
// nothing.
void LockForCallMode(ControlEnables& enables, int callMode, const CallModeLock& lock) {
    if (callMode == 1)
        enables.disable(lock.mode1);
    else if (callMode == 2)
        enables.disable(lock.mode2);
}

void LockForCallMode(ControlEnables& enables, int callMode, std::initializer_list<int> ids) {
    LockForCallMode(enables, callMode, CallModeLock{ids, ids});
}

std::string HostProgramName() {
    return hostProgram();
}

void SetHostProgramName(std::string_view program) {
    // An empty name is ignored and the previous one stays.
    if (!program.empty())
        hostProgram() = std::string(program);
}

void WriteActivePage(std::string_view pageName) {
    nstsettings::writeProfileString(hostProgram(), "Configuration", "Active page", pageName);
}

std::string ReadActivePage() {
    return nstsettings::getProfileString(hostProgram(), "Configuration", "Active page", "System");
}

// Returns the answer of notice::show, which callers compare with ids such as kIdYes.
int AskString(int number, std::string_view text, bool okCancel, bool information) {
    notice::Message m;
    m.kind = notice::Kind::Question;
    m.number = number;
    m.text = std::string(text);
    m.buttons = okCancel ? notice::Buttons::OkCancel : notice::Buttons::YesNo;
    m.icon = information ? notice::Icon::Information : notice::Icon::Question;
    return notice::show(m);
}

} // namespace nstsetup
