// Macros of the part program: definitions (U n ... V n) kept as stored lines in slots 1-89, groups
// 90-99 of macro numbers, calls (W n) replayed through the block frame; on machine kind 6 the
// definitions are only stored, calls become macro-call lines and the macros are written as blocks
// of their own at the program end.
#include "prestage/unfold/gcdtohits.h"
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"

#include "platform/nstnotice/nstnotice.h"

#include <cerrno>
#include <new>
#include <vector>

namespace {

bool kind6() {
    return Unfold().setup.kind == 6;
}

// The slot of a macro number as the program wrote it (machine kind 6 renumbers).
int slotOf(int n) {
    const UnfoldState& s = Unfold();
    if (!kind6() || n < 0 || n >= kUnfoldMacroSlots || s.macroMap[n] == 0)
        return n;
    return s.macroMap[n];
}

void freeSlot(int slot) {
    UnfoldState& s = Unfold();
    s.macroTextTotal -= s.macroText[slot];
    s.macroText[slot] = 0;
    s.macro[slot].clear();
    s.macro[slot].shrink_to_fit();
}

int firstFreeSlot(int from, int to) {
    const UnfoldState& s = Unfold();
    for (int slot = from; slot <= to; ++slot)
        if (s.macro[slot].empty() && slot != s.defining)
            return slot;
    return 0;
}

int firstFreeGroup() {
    const UnfoldState& s = Unfold();
    for (int g = 90; g <= 99; ++g)
        if (s.groupCount[g - 90] == 0 && g != s.groupRecording)
            return g;
    return 0;
}

// One macro-call line (pattern 7) of a macro slot at the origin.
void callLine(int slot) {
    UnfoldState& s = Unfold();
    for (std::int32_t& p : s.record.p)
        p = 0;
    s.record.kind = 103;
    s.record.p[1] = slot;
    s.pendingX = s.originX;
    s.pendingY = s.originY;
    UnfoldEmit();
}

// The members of a macro number: the macro itself, or the macros of a group in list order.
std::vector<int> members(int slot) {
    const UnfoldState& s = Unfold();
    if (slot < 90)
        return {slot};
    return std::vector<int>(s.group[slot - 90], s.group[slot - 90] + s.groupCount[slot - 90]);
}

// U n: opens a macro definition (below 90) or a group recording (90-99).
void openDefinition(int n) {
    UnfoldState& s = Unfold();
    const int kind = s.setup.kind;
    // The hit-list build allows up to 25 on a type-3 FENO machine.
    const int highest = UnfoldCurrentBuild().build == UnfoldBuild::HitList &&
                                s.setup.machineType == 3 && GcdToHitsState().feno
                            ? 25
                            : 5;
    if (n < 1 || n > 99 || (s.setup.machineType != 1 && !(n <= highest || n >= 90))) {
        UnfoldNumberedError(186);
        return;
    }
    if (n >= 90) {
        if (s.groupRecording != 0) {
            UnfoldNumberedError(321);
            return;
        }
        int g = n;
        if (kind == 6) {
            g = firstFreeGroup();
            if (g == 0) {
                UnfoldNumberedError(187);
                return;
            }
            s.macroMap[n] = g;
        }
        s.groupCount[g - 90] = 0;
        s.groupRecording = g;
        return;
    }
    if (s.defining != 0) {
        UnfoldNumberedError(321);
        return;
    }
    int slot = n;
    if (kind == 6) {
        // A number already in use goes to a free slot of its range, so earlier calls keep theirs.
        if (!s.macro[n].empty()) {
            slot = n <= 59 ? firstFreeSlot(1, 59) : firstFreeSlot(60, 89);
            if (slot == 0) {
                UnfoldNumberedError(187);
                return;
            }
        }
        s.macroMap[n] = slot;
    }
    if (s.groupRecording != 0) {
        int& count = s.groupCount[s.groupRecording - 90];
        if (count >= kUnfoldGroupSize) {
            UnfoldNumberedError(189);
            return;
        }
        s.group[s.groupRecording - 90][count++] = slot;
    }
    freeSlot(slot);
    s.defining = slot;
    // The hit-list build keeps the contour mode with the definition for its replay.
    UnfoldHitList().macroContour[slot] = UnfoldHitList().contour;
    // Macros from 60 on, and every macro of kinds 2, 3 and 6, are only stored; kinds 1, 4 and 5
    // store only while a multi-part layout is given.
    s.defineOnly = n > 59 || kind == 2 || kind == 3 || kind == 6 ||
                   ((kind == 1 || kind == 4 || kind == 5) && s.layoutGiven);
}

// V n: closes the definition or the group recording of that number.
void closeDefinition(int n) {
    UnfoldState& s = Unfold();
    const int m = slotOf(n);
    if (s.defining != 0 && m == s.defining) {
        s.defining = 0;
        s.defineOnly = false;
        // Machine kind 6: the macro runs here, as a call line.
        if (kind6() && n < 60 && !s.layoutGiven)
            callLine(m);
    } else if (s.groupRecording != 0 && m == s.groupRecording) {
        s.groupRecording = 0;
    } else {
        UnfoldNumberedError(185);
    }
}

// W n without a G word: runs the macro or group here (machine kind 6: writes its call lines).
void call(int n) {
    UnfoldState& s = Unfold();
    if (s.defineOnly)
        return;
    if (n < 1 || n > 99) {
        UnfoldNumberedError(186);
        return;
    }
    const int m = slotOf(n);
    if (m < 90 && s.macro[m].empty()) {
        UnfoldNumberedError(188);
        return;
    }
    if (s.callDepth >= kUnfoldCallDepth) {
        UnfoldNumberedError(189);
        return;
    }
    if ((s.setup.machineType == 2 || s.setup.machineType == 3) && s.callDepth > 0) {
        UnfoldNumberedError(323);
        return;
    }
    if (kind6() && s.block == 0 && s.nesting == 0) {
        for (int member : members(m)) {
            if (s.status != 0)
                break;
            callLine(member);
        }
        return;
    }
    UnfoldReplayMacro(m);
}

// What a macro written as a block starts from: the handlers' positions, parameters and calls.
void resetModalState() {
    UnfoldState& s = Unfold();
    s.currentX = s.currentY = s.pendingX = s.pendingY = 0.0;
    s.originX = s.originY = s.layoutX = s.layoutY = 0.0;
    s.offsetX = s.offsetY = s.referenceX = s.referenceY = 0.0;
    s.layoutBaseX = s.layoutBaseY = 0.0;
    s.mirror = s.rotation = false;
    s.circleRadius = s.circleStart = s.arcStep = 0.0;
    s.holeCount = 0;
    s.linePitch = s.lineAngle = 0.0;
    s.gridPitchX = s.gridPitchY = 0.0;
    s.gridCountX = s.gridCountY = 0;
    s.nibLength = s.nibSecond = s.toolP = s.toolQ = s.nibPitch = s.arcAngle = 0.0;
    s.nibD = s.d66 = s.adjustedPitch = 0.0;
    s.combine &= kCombineArmed;
}

} // namespace

int UnfoldStoreMacroLine(const std::string& whole, int lineNo) {
    UnfoldState& s = Unfold();
    const int length = static_cast<int>(whole.size());
    const bool hitList = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    // The hit-list build sets no limit on the stored text.
    if (!hitList && s.macroTextTotal + length > s.setup.macroTextLimit) {
        UnfoldNumberedError(187);
        return s.status;
    }
    try {
        s.macro[s.defining].push_back(UnfoldStoredLine{whole, lineNo});
    } catch (const std::bad_alloc&) {
        for (int slot = 0; slot < kUnfoldMacroSlots; ++slot)
            freeSlot(slot);
        s.fileErrno = ENOMEM;
        s.status = -1;
        if (hitList)
            disp_error("Fatal : memory allocation failed.");
        return s.status;
    }
    s.macroText[s.defining] += length;
    s.macroTextTotal += length;
    return s.status;
}

int UnfoldMacroStatement() {
    if (const UnfoldWord* u = UnfoldPresent('U'))
        openDefinition(UnfoldIntegerValue(*u));
    else if (const UnfoldWord* v = UnfoldPresent('V'))
        closeDefinition(UnfoldIntegerValue(*v));
    else if (const UnfoldWord* w = UnfoldPresent('W'))
        call(UnfoldIntegerValue(*w));
    return Unfold().status;
}

int UnfoldReplayMacro(int slot) {
    UnfoldState& s = Unfold();
    UnfoldEnterCall();
    for (int member : members(slot))
        UnfoldReplayMacroLines(member);
    --s.callDepth;
    return s.status;
}

void UnfoldEnterCall() {
    UnfoldState& s = Unfold();
    s.callLine[s.callDepth] = s.nesting > 0 ? s.replayLineNo : s.lineNo;
    ++s.callDepth;
}

int UnfoldReplayMacroLines(int slot) {
    UnfoldState& s = Unfold();
    // A copy: a line of the macro may redefine it while it runs.
    const std::vector<UnfoldStoredLine> lines = s.macro[slot];
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        UnfoldHitList().contour = UnfoldHitList().macroContour[slot];
    for (const UnfoldStoredLine& line : lines) {
        if (s.status != 0)
            break;
        UnfoldReplayKept(line);
    }
    // A contour the macro opened ends with it: its M101 was stored as a blank line.
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        UnfoldHitList().contour = UnfoldHitList().macroContour[slot];
    return s.status;
}

std::vector<int> UnfoldMacroMembers(int slot) {
    return members(slot);
}

int UnfoldMacroSlot(int n) {
    return slotOf(n);
}

void UnfoldWriteMacroBlocks() {
    UnfoldState& s = Unfold();
    if (s.writingMacros)
        return;
    s.writingMacros = true;
    // A definition left open at the end stores nothing more.
    s.defining = s.groupRecording = 0;
    s.defineOnly = false;
    for (int slot = 1; slot < 90 && s.status == 0; ++slot) {
        if (s.macro[slot].empty())
            continue;
        resetModalState();
        s.block = slot;
        UnfoldReplayMacro(slot);
    }
    s.block = 0;
    s.writingMacros = false;
}
