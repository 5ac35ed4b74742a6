// The laser build's own statements: the marking statement G81 and the kept words of the shape
// statements G111-G116.
#include "prestage/unfold/unfoldsteps.h"

#include <cmath>
#include <initializer_list>

namespace {

// The words a shape statement keeps from one statement to the next.
const char* keptLetters(int code) {
    switch (code) {
    case 111:
    case 114:
        return "IJQKRCHMA";
    case 115:
    case 116:
        return "IJQKRHMA";
    default:
        return ""; // G112, G113: nothing is kept
    }
}

// A word's value truncated toward zero, in the double precision of the laser build's words.
long long truncated(const UnfoldWord& w) {
    if (!(std::fabs(w.value) < 9.0e18))
        return w.value < 0 ? -1 : 100000000; // refused below as a list
    return static_cast<long long>(w.value);
}

} // namespace

int UnfoldMarkingCodes(long long v, int& count) {
    if (v < 0)
        return 4;
    if (v >= 100000000)
        return 3;
    const long long groups[4] = {v / 1000000 % 100, v / 10000 % 100, v / 100 % 100, v % 100};
    bool empty = false;
    for (const long long g : groups) {
        if (!(g <= 10 || g == 99))
            return 4;
        if (g == 0) {
            empty = true;
            continue;
        }
        if (empty)
            return 4;
        ++count;
    }
    return 0;
}

void UnfoldMarkingStatement(long long (*codeList)(char letter), std::int32_t (*length)(double)) {
    UnfoldState& s = Unfold();
    std::int32_t* p = s.record.p;
    // X and Y place the marking; the position does not move.
    double x = s.currentX, y = s.currentY;
    UnfoldReadLength('X', x);
    UnfoldReadLength('Y', y);
    if (s.status != 0)
        return;
    if (!UnfoldPresent('I')) {
        UnfoldNumberedError(5);
        return;
    }
    int count = 0;
    const long long codes = codeList('I');
    if (const int error = UnfoldMarkingCodes(codes, count)) {
        UnfoldNumberedError(error);
        return;
    }
    p[1] = static_cast<std::int32_t>(codes);
    // J continues the list of I when I is full, K that of J.
    struct More {
        char letter;
        int needed;
        int slot;
    };
    for (const More m : {More{'J', 4, 2}, More{'K', 8, 3}}) {
        const long long more = codeList(m.letter);
        if (more == 0)
            continue;
        if (count != m.needed) {
            UnfoldNumberedError(4);
            return;
        }
        if (const int error = UnfoldMarkingCodes(more, count)) {
            UnfoldNumberedError(error);
            return;
        }
        p[m.slot] = static_cast<std::int32_t>(more);
    }
    const UnfoldWord* pw = UnfoldPresent('P');
    const UnfoldWord* qw = UnfoldPresent('Q');
    if (!pw || !qw) {
        UnfoldNumberedError(5);
        return;
    }
    p[4] = length(UnfoldLengthValue(*pw));
    p[5] = length(UnfoldLengthValue(*qw));
    if (s.status != 0)
        return;
    s.pendingX = x;
    s.pendingY = y;
    UnfoldEmit();
}

void UnfoldLaserMarking() {
    UnfoldMarkingStatement(
        [](char letter) -> long long {
            const UnfoldWord* w = UnfoldPresent(letter);
            return w ? truncated(*w) : 0;
        },
        UnfoldCoordinate);
}

UnfoldWords UnfoldModalShapeWords(int code) {
    UnfoldState& s = Unfold();
    const UnfoldWords held = s.words;
    const char* letters = keptLetters(code);
    // The controller repeats its last shape for a block without I (the block's other shape words
    // are not read); I gives a new shape from the block's own words.
    if (code != s.lastShape || UnfoldPresent('I') != nullptr) {
        // The kept words start again from this block's.
        for (UnfoldWord& w : s.shapeWords)
            w = UnfoldWord{};
        for (const char* l = letters; *l; ++l)
            s.shapeWords[*l - 'A'] = s.words.word[*l - 'A'];
    } else {
        // No word of its own: the statement repeats the kept ones.
        for (const char* l = letters; *l; ++l)
            s.words.word[*l - 'A'] = s.shapeWords[*l - 'A'];
    }
    s.lastShape = code;
    return held;
}
