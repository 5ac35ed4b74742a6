// What every page of the configuration sheet shares, without any window: the Yes/No pair of a
// record byte, lengths in thousandths with their range checks, the controls a page enables, the
// call-mode lock, the "Active page" profile value, a page check's refusal, and the library's
// questions and messages (through the notice sink, so that "Answers" can script them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace nstsetup {

// ---- values ----

// A Yes/No pair shows "Yes" for a nonzero byte and stores 1 for "Yes", 0 for "No".
inline int YesNoFromByte(std::uint8_t byte) {
    return byte != 0 ? 1 : 0;
}
inline std::uint8_t ByteFromYesNo(int yes) {
    return yes ? 1 : 0;
}

// The item a list of `count` items shows for a stored byte: -1 (none) for a value beyond the list.
inline int ListItemOf(int value, std::size_t count) {
    return value >= 0 && static_cast<std::size_t>(value) < count ? value : -1;
}
// A list's selected item as its byte; a list showing no item keeps the stored byte.
inline std::uint8_t ItemOr(int item, std::uint8_t kept) {
    return item >= 0 ? static_cast<std::uint8_t>(item) : kept;
}
// A flag byte with one bit set or cleared.
inline std::uint8_t WithBit(std::uint8_t byte, std::uint8_t bit, int on) {
    return on ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}
// A typed text without the blanks on both sides.
std::string TrimBlanks(const std::string& text);

// A length of a record (thousandths of the machine's unit) as the page shows it, and back
// (sRealToMilli: 0.00055 added away from zero, then truncated).
double FromThousandths(std::int32_t n);
std::int32_t ToThousandths(double value);

// The range of an edit box: the check a value must pass before the page may be left.
struct RealRange {
    double min;
    double max;
    bool contains(double v) const { return v >= min && v <= max; }
};
inline constexpr RealRange kLengthRange{0.0, 9999.0};

// ---- controls ----

// The enabled state of a page's controls by id; a control never named is enabled. The page's
// window applies it to its controls.
class ControlEnables {
  public:
    void enable(int id, bool on = true) { state_[id] = on; }
    void disable(int id) { state_[id] = false; }
    void enable(std::initializer_list<int> ids, bool on = true) {
        for (int id : ids)
            state_[id] = on;
    }
    void disable(std::initializer_list<int> ids) { enable(ids, false); }
    bool enabled(int id) const {
        auto it = state_.find(id);
        return it == state_.end() || it->second;
    }
    const std::map<int, bool>& states() const { return state_; }

  private:
    std::map<int, bool> state_;
};

// The controls a page locks when the sheet was opened from the blank-sheet selection (mode 1) or
// from the pattern choice (mode 2); other modes lock nothing.
struct CallModeLock {
    std::initializer_list<int> mode1;
    std::initializer_list<int> mode2;
};
void LockForCallMode(ControlEnables& enables, int callMode, const CallModeLock& lock);
// A page that locks the same controls in both modes.
void LockForCallMode(ControlEnables& enables, int callMode, std::initializer_list<int> ids);

// A page check's answer: accepted, or refused with the focus on a control.
struct PageCheck {
    bool ok = true;
    int focus = 0;
    static PageCheck accept() { return {}; }
    static PageCheck refuse(int focusId) { return {false, focusId}; }
};

// ---- the host program's profile ----

// The program whose profile the library writes (the host application's; "Nesting" when the host
// made none, as the workbench and its libraries are the library's only callers).
std::string HostProgramName();
void SetHostProgramName(std::string_view program);
// Each page writes its name as "Configuration" / "Active page" when it becomes active; the sheet
// opens on the page named there.
void WriteActivePage(std::string_view pageName);
std::string ReadActivePage();

// ---- messages ----

// (A text of the library in a message box: showBox of confcopy.h.)
// A question of the library's string table (the number lets "Answers" script it); returns the
// answer (notice::kIdYes...).
int AskString(int number, std::string_view text, bool okCancel, bool information = false);

} // namespace nstsetup
