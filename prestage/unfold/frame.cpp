// The block frame as far as it stands today (a seam: the statement handlers replace it): a block
// is split and tokenized, the head statements end there, a T word takes the tool, X and Y words
// without a G word punch one hit, G50 ends the program, and any other G code is refused as
// unsupported.
#include "prestage/unfold/unfoldsteps.h"

#include "outside/nstnotice/nstnotice.h"

#include <cstdio>

namespace {

// A plain hit: the position moves by the X and Y words, and one single-hit record is emitted.
void plainHit() {
    UnfoldState& s = Unfold();
    if (const UnfoldWord* x = UnfoldPresent('X')) {
        const double v = UnfoldLengthValue(*x);
        s.currentX = s.words.xIncremental ? s.currentX + v : v;
    }
    if (const UnfoldWord* y = UnfoldPresent('Y')) {
        const double v = UnfoldLengthValue(*y);
        s.currentY = s.words.yIncremental ? s.currentY + v : v;
    }
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    s.record.kind = 1001;
    UnfoldEmit();
}

} // namespace

int UnfoldBlock(std::string_view text, int lineNo) {
    UnfoldState& s = Unfold();
    s.lineNo = lineNo;
    std::string code, comment;
    if (UnfoldSplit(text, code, comment) == 0)
        return s.status;
    UnfoldTokenize(code);
    if (s.words.zrn || s.words.trm)
        return s.status;
    if (const UnfoldWord* t = UnfoldPresent('T'))
        s.tool = static_cast<std::int16_t>(UnfoldIntegerValue(*t));
    if (const UnfoldWord* g = UnfoldPresent('G')) {
        const int statement = static_cast<std::int16_t>(UnfoldIntegerValue(*g));
        s.record.kind = static_cast<std::int16_t>(statement);
        if (statement == 50) {
            s.programEnd = true;
            UnfoldEndOfProgram();
        } else {
            char message[64];
            std::snprintf(message, sizeof message, "\nUnsupported G-code %d", statement);
            disp_error(message);
            s.status = 1;
        }
        return s.status;
    }
    if (UnfoldPresent('X') || UnfoldPresent('Y'))
        plainHit();
    return s.status;
}

void UnfoldEndOfProgram() {
    UnfoldState& s = Unfold();
    s.record.kind = 50;
    UnfoldEmit();
}

void UnfoldWriteMacroBlocks() {}

void UnfoldCompensationSetUp(int, double) {}
