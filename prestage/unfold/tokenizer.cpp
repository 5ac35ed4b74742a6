// Splitting a block into code and comment, the word table, and the values of words.
#include "prestage/unfold/unfoldsteps.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The C locale's letters, digits and punctuation: everything else (blanks, tabs, control
// characters, bytes above 127) is dropped from a block.
bool kept(unsigned char c) {
    return c > 0x20 && c < 0x7f;
}

bool numberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// The integer of a word as the statements compare G and M codes.
int codeOf(double value) {
    return UnfoldIntegerValue(UnfoldWord{true, false, value});
}

} // namespace

int UnfoldSplit(std::string_view line, std::string& code, std::string& comment) {
    UnfoldState& s = Unfold();
    code.clear();
    comment.clear();
    // A comment opened on an earlier line: its rest is dropped up to its ')'.
    bool dropping = s.openComment;
    bool collecting = false; // a comment opened on this line goes to the comment text
    bool deleted = false;    // after '/' with block delete on
    for (const char ch : line) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!kept(c))
            continue;
        if (dropping) {
            dropping = c != ')';
            continue;
        }
        if (collecting) {
            comment += ch;
            collecting = c != ')';
            continue;
        }
        if (c == '(') {
            comment += ch;
            collecting = true;
        } else if (c == '/') {
            deleted = deleted || s.setup.blockDelete;
        } else if (!deleted) {
            code += ch;
        }
    }
    s.openComment = dropping || collecting;
    return static_cast<int>(code.size());
}

void UnfoldTokenize(std::string_view code) {
    UnfoldState& s = Unfold();
    UnfoldWords& w = s.words;
    w = UnfoldWords{};
    std::string text(code);
    std::size_t at = 0;
    if (text.compare(0, 3, "ZRN") == 0) {
        w.zrn = true;
        at = 3;
    } else if (text.compare(0, 3, "TRM") == 0) {
        w.trm = true;
        at = 3;
    } else if (text.size() >= 2 && (text[0] == 'U' || text[0] == 'V') &&
               (text[1] == 'E' || text[1] == 'M' || text[1] == 'S')) {
        // "UM12" is U12 with the prefix 'M'.
        w.prefix = text[1];
        text.erase(1, 1);
    }
    bool m104 = false;
    int order = 0;
    // The hit-list build has no cutter compensation and no second M code after M104, and reads a
    // sub-program's P word as text only with the VO controller.
    const bool hitList = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    while (at < text.size()) {
        const char letter = text[at++];
        if (letter < 'A' || letter > 'Z') {
            // Anything between words is skipped, but a number without its letter ("X1,5": the
            // interpreter reads 0.15, the converter 0.01) is part of a word read otherwise.
            if (numberChar(letter)) {
                std::string stray(1, letter);
                while (at < text.size() && numberChar(text[at]) && stray.size() < 24)
                    stray += text[at++];
                UnfoldRefuseLine("the number " + stray + " stands without its letter.");
                return;
            }
            continue;
        }
        if (letter == 'O' && s.setup.vo)
            break;
        if (w.command == 0 && letter != 'N' && letter != 'O')
            w.command = letter;
        if (letter == 'P' && w.subCall && (!hitList || s.setup.vo)) {
            // The sub-program name: the VO controller's file name of up to 8 characters, whatever
            // they are; another controller's program number, its digits (an L word may follow).
            std::size_t n = 0;
            if (s.setup.vo)
                n = std::min<std::size_t>(8, text.size() - at);
            else
                while (n < 8 && at + n < text.size() &&
                       std::isdigit(static_cast<unsigned char>(text[at + n])))
                    ++n;
            std::memcpy(w.pName, text.data() + at, n);
            w.pName[n] = '\0';
            w.pText = true;
            at += n;
            continue;
        }
        char number[13];
        std::size_t n = 0;
        bool point = false;
        while (at < text.size() && n < 12 && numberChar(text[at])) {
            point = point || text[at] == '.';
            number[n++] = text[at++];
        }
        number[n] = '\0';
        UnfoldWord& word = w.word[letter - 'A'];
        char* end = nullptr;
        const double value = UnfoldCurrentBuild().doubleWords
                                 ? std::strtod(number, &end)
                                 : static_cast<double>(std::strtof(number, &end));
        // A word whose number is missing, malformed ("Q--5", "X1.2.3") or longer than 12
        // characters: the interpreter reads something else of it, so the program is refused.
        if (n == 0 || end != number + n || (at < text.size() && numberChar(text[at]))) {
            word.present = false;
            std::string shown(1, letter);
            shown += number;
            while (at < text.size() && numberChar(text[at]) && shown.size() < 24)
                shown += text[at++];
            UnfoldRefuseLine("the word " + shown + " has no number that can be read.");
            return;
        }
        // Below 2^23 a whole number is the same in 32 bits; only larger ones are read again.
        w.written[letter - 'A'] =
            std::fabs(value) < 8388608.0 ? value : std::strtod(number, nullptr);
        const int asCode = codeOf(value);
        if (letter == 'G' && !hitList && (asCode == 40 || asCode == 41 || asCode == 42)) {
            w.compCode = asCode;
            continue;
        }
        if (letter == 'G' && (asCode == 90 || asCode == 91)) {
            s.incremental = asCode == 91;
            continue;
        }
        if (letter == 'D' && w.compCode != 0) {
            w.compD = value;
            continue;
        }
        if (letter == 'M' && m104 && !hitList) {
            w.secondM = true;
            w.secondMCode = asCode;
            continue;
        }
        if (letter == 'M') {
            m104 = asCode == 104;
            w.subCall = w.subCall || asCode == 96 || asCode == 98;
        }
        if (letter == 'X')
            w.xIncremental = s.incremental;
        if (letter == 'Y')
            w.yIncremental = s.incremental;
        word.present = true;
        word.point = point;
        word.value = value;
        word.order = ++order;
    }
    // The compensation goes to its set-up when the block runs (the block frame).
    if (w.compCode == 40 && w.compD == 0.0)
        w.compD = -1.0;
}

// ---- word values ------------------------------------------------------------------------------

const UnfoldWord* UnfoldPresent(char letter) {
    if (letter < 'A' || letter > 'Z')
        return nullptr;
    const UnfoldWord& word = Unfold().words.word[letter - 'A'];
    return word.present ? &word : nullptr;
}

double UnfoldLengthValue(const UnfoldWord& word) {
    const bool inch = Unfold().setup.inch;
    // Least input increments 0.001 inch and 0.01 mm.
    const double value = word.point ? word.value : word.value / (inch ? 1000.0 : 100.0);
    // The limits are compared as the 32-bit values the words are, so that the largest value
    // written (99999.99) is still accepted.
    const float limit = inch ? 9999.999f : 99999.99f;
    if (std::fabs(static_cast<float>(value)) > limit)
        UnfoldNumberedError(3);
    return value;
}

double UnfoldAngleValue(const UnfoldWord& word) {
    const double value = word.point ? word.value : word.value * 0.01;
    if (std::fabs(static_cast<float>(value)) > 99999.99f)
        UnfoldNumberedError(3);
    return value;
}

int UnfoldIntegerValue(const UnfoldWord& word) {
    // A word beyond the int range (a long run of digits) is held to its end.
    if (!(word.value < 2147483648.0f))
        return INT_MAX;
    if (!(word.value >= -2147483648.0f))
        return INT_MIN;
    return static_cast<int>(word.value);
}

bool UnfoldReadLength(char letter, double& into) {
    const UnfoldWord* w = UnfoldPresent(letter);
    if (!w)
        return false;
    into = UnfoldLengthValue(*w);
    return true;
}

bool UnfoldReadOneWord(char a, char b, double& into) {
    const UnfoldWord* wa = UnfoldPresent(a);
    const UnfoldWord* wb = UnfoldPresent(b);
    const bool bFirst = wa && wb && wb->order < wa->order;
    const bool first = UnfoldReadLength(bFirst ? b : a, into);
    return UnfoldReadLength(bFirst ? a : b, into) || first;
}

bool UnfoldReadAngle(char letter, double& into) {
    const UnfoldWord* w = UnfoldPresent(letter);
    if (!w)
        return false;
    into = UnfoldAngleValue(*w);
    return true;
}

bool UnfoldReadCount(char letter, std::int16_t& into) {
    const UnfoldWord* w = UnfoldPresent(letter);
    if (!w)
        return false;
    // Counts are kept in 16 bits.
    into = static_cast<std::int16_t>(UnfoldIntegerValue(*w));
    return true;
}
