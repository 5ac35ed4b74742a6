// The program-wide state of NcReplay, the command-line word table and the customer folders.
#include "replay/app/replaystate.h"

#include "platform/nstsettings/nstsettings.h"
#include "replay/sim/simkind.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The static is built on the first call, and every accessor below goes through this function, so
// they all see the one instance whatever the order of first use.
NcReplayState& stateObject() {
    static NcReplayState state;
    return state;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A missing or empty setting takes the fallback. Trailing separators go before the fixed part is
// added, so both "C:\KTV9R" and "C:\KTV9R\" give "c:\ktv9r\customer\".
std::string customerFolder(const char* setting, const char* fallback) {
    std::optional<std::string> root = NstRegi_getenv(setting);
    if (!root || root->empty())
        root = fallback;
    // A setting written with its backslash gets no second one.
    while (!root->empty() && (root->back() == '\\' || root->back() == '/'))
        root->pop_back();
    return lowerCase(*root + "\\CUSTOMER\\");
}

// Only the word's letter is folded, so `letter` must be passed in lower case: "/P" and "/p" both
// match 'p', while "/pq" matches nothing.
bool isSwitch(const std::string& word, char letter) {
    return word.size() == 2 && word[0] == '/' &&
           std::tolower(static_cast<unsigned char>(word[1])) == letter;
}

} // namespace

std::string NcReplayCommandLine::text(int slot) const {
    if (slot < 0 || slot >= kSlots)
        return std::string();
    const auto& s = slots[static_cast<std::size_t>(slot)];
    return std::string(s.data(), strnlen(s.data(), s.size()));
}

void NcReplayCommandLine::set(int slot, std::string_view value) {
    if (slot < 0 || slot >= kSlots)
        return;
    auto& s = slots[static_cast<std::size_t>(slot)];
    // Clearing the whole slot removes the tail of a longer earlier value, and mode() and family()
    // read '\0' from an empty slot.
    s.fill('\0');
    // At most 255 bytes are copied, so the last byte stays zero: a value of 300 characters keeps
    // its first 255.
    std::memcpy(s.data(), value.data(), std::min(value.size(), s.size() - 1));
    used = std::max(used, slot + 1);
}

int NcReplayCommandLine::fileKind() const {
    return std::atoi(text(4).c_str());
}

int NcReplayCommandLine::number() const {
    const std::string n = text(6);
    return n.empty() || n[0] == '/' ? 0 : std::atoi(n.c_str());
}

std::string NcReplayCommandLine::title() const {
    const std::string t = text(7);
    return !t.empty() && t[0] == '/' ? std::string() : t;
}

// A switch takes no slot, so the words behind it move up: "prog /p 0" puts "prog" in slot 1 and
// "0" in slot 2. A tenth word that is no switch survives only in the text of slot 0.
NcReplayCommandLine MakeCommandLine(const std::vector<std::string>& words) {
    NcReplayCommandLine cmd;
    std::string whole;
    int slot = 1;
    for (const std::string& w : words) {
        whole += (whole.empty() ? "" : " ") + w;
        if (isSwitch(w, 'p'))
            cmd.print = true;
        else if (isSwitch(w, 's'))
            cmd.printDialog = true;
        else if (isSwitch(w, 'a') || isSwitch(w, 'b'))
            cmd.batch = true;
        else if (slot < NcReplayCommandLine::kSlots)
            cmd.set(slot++, w);
    }
    cmd.set(0, whole);
    return cmd;
}

NcReplayState& ReplayState() {
    return stateObject();
}

ReplayHost& ReplayHostOf() {
    static ReplayHost none;
    ReplayHost* host = stateObject().host;
    return host ? *host : none;
}

// The four buffers are raw malloc pointers, so they must be freed before the assignment overwrites
// them; free accepts those still null. The installed host is dropped too, and the program head is
// cleared separately because it lives outside this state.
void ResetReplayState() {
    NcReplayState& s = stateObject();
    std::free(s.sim.records);
    std::free(s.sim.lineIndex);
    std::free(s.sim.errors);
    std::free(s.sim.lineRecords);
    s = NcReplayState{};
    SimProgramHead() = ProgramHeadFile{};
}

// 254 characters plus the blank make the 255 allowed. There is one message only: a second post
// replaces the first.
void PostReplayMessage(std::string_view text) {
    NcReplayState& s = stateObject();
    s.message = std::string(text.substr(0, 254)) + " ";
    s.messagePending = true;
}

void GetPunchCustomerFolder(std::string& folder, std::string& second) {
    folder = customerFolder("KTV9R", "C:\\KTV9R");
    second.clear();
}

void GetLaserCustomerFolder(std::string& folder, std::string& second) {
    folder = customerFolder("LASER", "C:\\LASER");
    second.clear();
}

std::string CustomerFolder(bool laser) {
    std::string folder, second;
    if (laser)
        GetLaserCustomerFolder(folder, second);
    else
        GetPunchCustomerFolder(folder, second);
    return folder;
}
