// The hit-list build of the converter (GcdToHits): its reading of a part program (the "$" lines,
// the part's last hit, the program end), its block step (wheel-tool mode, the skipping contour
// mode, special-tool hits, its tool, M and F checks), its statement table and handlers, the
// emission step with the single hits, and its line rows.
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/gcdtohits.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "datalib/nstoolasin.h"
#include "platform/nstnotice/nstnotice.h"
#include "prestage/wheeltool/wheeltool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr double kPiHitlist = 3.14159265358979323846;

bool oneOfHitlist(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A text shorter than the prefix, the empty one included, gives false: compare then works on the
// shorter piece and reports a difference, so callers need no length check.
bool beginsWithHitlist(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void addHit(int code, std::int32_t value) {
    UnfoldAddItem(code, value);
}

// The part table's entry of a tool, null when the tool is not in it.
const NsToolEntry* partEntry(int tool) {
    const UnfoldSetup& setup = Unfold().setup;
    // The search gives a negative index for an unknown tool. The pointer returned goes into the
    // live setup table, so it describes the table as it stands, not a copy.
    const int at = sFindToolByNo(tool, setup.toolTable, kNsToolTableSize);
    return at < 0 ? nullptr : &setup.toolTable[at];
}

// ---- the block step ----------------------------------------------------------------------------

// T and C words with the part table's index flags.
void toolAndCHitlist(int statement) {
    // Sets the tool, then works out cState and cValue for the lines of this block. cState is 1 for
    // a C word taken in the block and -1 for an auto-index tool running on without one. It is 0
    // for a tool without auto index, for no tool, and for a tool missing from the table that comes
    // with T but no accepted C.
    UnfoldState& s = Unfold();
    const UnfoldWord* t = UnfoldPresent('T');
    const UnfoldWord* c = UnfoldPresent('C');
    // In these statements the T and C words are left alone: neither the tool nor the angle may
    // change, even when the letters are present.
    const bool take = !oneOfHitlist(statement, {10, 20, 21, 72, 75, 76, 93, 94, 98});
    bool changed = false;
    if (take && t) {
        const std::int16_t tool = static_cast<std::int16_t>(UnfoldIntegerValue(*t));
        if (tool != s.tool) {
            // Inside M12 mode the tool may still change until the first line is emitted, because
            // M12 sets m12Count to 0 and the emission step raises it. After that a different T is
            // error 144, except on KALDER-list machines. Repeating the current T passes, since it
            // is no change.
            if (s.m12 && s.m12Count > 0 && !s.setup.kalder) {
                UnfoldNumberedError(144);
                return;
            }
            // Tool 0 is not remembered, so previousTool stays the last real tool across a T0.
            if (s.tool != 0)
                s.previousTool = s.tool;
            s.tool = tool;
            changed = true;
        }
    }
    const double angle = take && c ? UnfoldAngleValue(*c) : 0.0;
    const NsToolEntry* entry = s.tool != 0 ? partEntry(s.tool) : nullptr;
    if (s.tool != 0 && entry && entry->auto_index) {
        if (take && c) {
            s.cState = 1;
            s.cValue = angle;
        } else {
            // Without a C word the angle carries over from block to block while the tool stays,
            // and goes back to 0 when another tool comes in.
            s.cState = -1;
            if (changed && s.tool != s.previousTool)
                s.cValue = 0.0;
        }
    } else if (s.tool != 0 && !entry) {
        // The table cannot tell whether this tool may turn, so its C word is accepted without
        // error 324. A block with neither T nor C leaves the earlier state as it was.
        if (take && c) {
            s.cState = 1;
            s.cValue = angle;
        } else if (t || c) {
            s.cState = 0;
        }
    } else {
        // No tool, or a table tool without auto index: the angle is cleared before a C word is
        // refused, so the refused value never reaches cValue.
        s.cState = 0;
        s.cValue = 0.0;
        if (take && c)
            UnfoldNumberedError(324);
    }
}

// The M check: M12 mode, the sub-program end.
void mCheckHitlist(int statement) {
    UnfoldState& s = Unfold();
    // Cleared first, because the two flag steps read mPresent and mCode later and would otherwise
    // act on the M code of an earlier block.
    s.mPresent = false;
    s.mCode = 0;
    const UnfoldWord* m = UnfoldPresent('M');
    if (!m)
        return;
    const int code = UnfoldIntegerValue(*m);
    s.mPresent = true;
    s.mCode = code;
    // For these statements the M code is recorded for the flag steps, but it neither starts nor
    // ends M12 mode, flushes the combining, nor ends a sub-program.
    if (oneOfHitlist(statement, {10, 15, 16, 20, 21, 25, 27, 50, 72, 75, 76, 92, 93, 94, 98}))
        return;
    // M13 has to be tested before the error: it is the one M code accepted while M12 mode is on,
    // except on KALDER-list machines. A second M12 inside the mode is therefore error 144 as well.
    if (code == 13) {
        s.m12 = false;
    } else if (s.m12 && !s.setup.kalder) {
        UnfoldNumberedError(144);
        return;
    }
    // Whatever the hit combining holds is written before the block's M code marks anything; M13
    // is the combining's own "further" step, offered after the statement.
    if (code != 13)
        UnfoldCombineFlush();
    if (code == 12) {
        s.m12 = true;
        // A zero count exempts the first line after M12 from the pitch check and from the ban on
        // tool changes, both of which ask for a count above zero.
        s.m12Count = 0;
    }
    if (code == 97) {
        if (s.subprogramDepth == 0)
            UnfoldNumberedError(325);
        else
            s.subprogramEnded = true;
    }
}

// A line the block step writes at once (without the emit step).
void writeAtOnce(int kind, std::int32_t p1 = 0) {
    // Fills kind, P1 and tool and goes straight to the block writer. The position, angle and line
    // numbers in the record stay as they were, m12Count is not raised, and the end point used by
    // the pitch check does not move. Use it for lines that carry no position.
    UnfoldRecord& r = Unfold().record;
    r.kind = static_cast<std::int16_t>(kind);
    for (std::int32_t& slot : r.p)
        slot = 0;
    r.p[1] = p1;
    r.tool = Unfold().tool;
    UnfoldBlockWriter();
}

// A single hit of a special tool: tool 800 + the code, without a tool angle.
void specialToolHit() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    UnfoldUpdatePosition();
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    s.pendingX = x;
    s.pendingY = y;
    // The stored code is the full M number, so M111 gives tool 911 and M116 gives 916. The tool
    // stays set after the hit. Tool, C state and pending point must all be in place before the
    // offer below, because the combining copies them when it holds a hit.
    s.tool = static_cast<std::int16_t>(800 + h.specialTool);
    s.cState = 0;
    s.cValue = 0.0;
    if (UnfoldCombineOffer(101))
        return;
    // The record is shared by all statements, so slots left over from an earlier one must be
    // cleared before P1 is filled.
    for (std::int32_t& slot : s.record.p)
        slot = 0;
    s.record.kind = 101;
    s.record.p[1] = UnfoldHalves(h.lastHitMark ? 1 : 0, 0);
    UnfoldEmit();
}

// ---- M-code flags ------------------------------------------------------------------------------

// The marks of the block's M code on the pending line: M00, M01, M80, M81 and M180 only under the
// pending line's own condition, M13 always; an M692-M693 pair marks the next M80 or M180 too.
void flagsBeforeHitlist() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    // Items 102 and 103: the F code in force before the statement (0 for item 102, 1 for item
    // 103 before any F code) in the high half, the last F code given in item 102's low half.
    UnfoldFlags& f = s.statementFlags;
    f.item102High = static_cast<std::uint16_t>(h.feedGiven ? h.feedBefore : 0);
    f.item103 = static_cast<std::uint16_t>(h.feedGiven ? h.feedBefore : 1);
    if (UnfoldPresent('F') || h.feedGiven)
        f.item102Low = static_cast<std::uint16_t>(s.feedIndex);
    if (!s.mPresent)
        return;
    // These marks go on the line already built and still pending, so this step has to run before
    // the statement's handler replaces that line. A line built under another condition is left
    // unmarked, except by M13.
    UnfoldFlags& p = s.pendingFlags;
    const bool match = s.condition == p.item104;
    switch (s.mCode) {
    case 0:
        if (match)
            p.line[1] |= 1;
        break;
    case 1:
        if (match)
            p.line[1] |= 4;
        break;
    case 13:
        p.line[2] |= 4;
        break;
    case 80:
    case 180:
        if (match) {
            p.line[0] |= s.mCode == 80 ? 2 : 2 | 8;
            if (s.mCode == 180)
                p.line[3] |= 0x80;
            // The mark of an M692-M693 pair is used up by the first M80 or M180 whose condition
            // matches. A mismatch leaves it waiting for a later one.
            if (h.sequenceMark) {
                p.line[0] |= 32;
                h.sequenceMark = false;
            }
        }
        break;
    case 81:
        if (match)
            p.line[0] |= 8;
        break;
    default:
        break;
    }
}

// The statement bytes and values the block's M code sets for the next line.
void flagsAfterHitlist() {
    // Takes the M code out of the state at once, so that it acts once even when the function
    // returns early. The bits set here go to statementFlags, for lines built later. The pending
    // line got its own, different bits beforehand: M00, for instance, puts 1 on the line before it
    // and 2 on the lines after it.
    UnfoldState& s = Unfold();
    const bool present = s.mPresent;
    const int m = s.mCode;
    s.mPresent = false;
    s.mCode = 0;
    if (s.status != 0 || !present)
        return;
    const bool kalder = s.setup.kalder, lorka = GcdToHitsState().lorka;
    // KALDER-list machines accept every code from 500 up at this point. LORKA machines accept just
    // 681 to 686, and all others none, which gives error 10.
    if (m >= 500 && !kalder && (!lorka || (m >= 500 && m <= 680) || m >= 687)) {
        UnfoldNumberedError(10);
        return;
    }
    UnfoldFlags& f = s.statementFlags;
    auto clearToolValues = [&] {
        f.toolM = 0;
        f.hundreds = 0;
        f.m59x = 0;
    };
    switch (m) {
    case 0:
        f.line[1] |= 2;
        break;
    case 1:
        f.line[1] |= 8;
        break;
    case 8:
        f.line[3] |= 1;
        break;
    case 9:
        f.line[3] &= static_cast<std::uint8_t>(~1u);
        break;
    case 12:
        f.line[2] |= 3;
        if (kalder)
            clearToolValues();
        break;
    case 13:
        f.line[2] = 0;
        // When the combining takes M13 as a step of a held line, the tool values must survive,
        // because the combined line is still to be written. When it declines, or is not armed,
        // they are cleared as at the end of a normal run.
        if (!UnfoldCombineOffer(-13))
            clearToolValues();
        break;
    case 80:
        f.line[0] |= 1 | 4;
        break;
    case 81:
        f.line[0] = static_cast<std::uint8_t>((f.line[0] & ~1u) | 16);
        break;
    case 82:
        // Masking with 0x3f drops both top bits before one is set, so M82 and M83 replace each
        // other and never stand together.
        f.line[0] = static_cast<std::uint8_t>((f.line[0] & 0x3f) | 0x80);
        break;
    case 83:
        f.line[0] = static_cast<std::uint8_t>((f.line[0] & 0x3f) | 0x40);
        break;
    case 120:
        f.m69x |= 16;
        break;
    case 121:
        f.m69x &= static_cast<std::uint8_t>(~16u);
        break;
    case 690:
    case 692:
    case 694:
        // Each even code sets one bit and the next odd code clears it. For M692, (692 - 690) / 2
        // is 1, so it sets value 2, and M693 with (693 - 691) / 2 clears the same bit.
        f.m69x |= static_cast<std::uint8_t>(1u << ((m - 690) / 2));
        break;
    case 691:
    case 693:
    case 695:
        f.m69x &= static_cast<std::uint8_t>(~(1u << ((m - 691) / 2)));
        break;
    default:
        if ((m >= 500 && m <= 505) || (m >= 510 && m <= 575) || m == 696 ||
            (m >= 700 && m <= 999)) {
            // The code is split into two digits and a hundreds part counted from 500. M734 gives
            // toolM 34 and hundreds 2, and M696 gives 96 and 1. These codes also end any M12 marks
            // in line[2].
            f.toolM = static_cast<std::uint8_t>((m - 500) % 100);
            f.hundreds = static_cast<std::uint8_t>((m - 500) / 100);
            f.line[2] = 0;
        } else if (m >= 506 && m <= 509) {
            // The cast keeps the low byte of the sum: M506 gives 518, which is stored as 6, and
            // M509 gives 521, stored as 9.
            f.toolM = static_cast<std::uint8_t>(m + 12);
            f.line[2] = 0;
            // These codes arm the hit combining. It stays unarmed when G28 is split into single
            // hits, since the combining is built around a G28 line that is kept whole.
            if (!(s.setup.singleHits & kSingleHitG28))
                s.combine |= kCombineArmed;
        } else if (m >= 590 && m <= 592) {
            f.m59x = static_cast<std::uint16_t>(m);
        } else if (m >= 681 && m <= 686) {
            // Again only the low byte is kept: M681 gives 769, stored as 1, and M686 gives 6. The
            // value is thus never 0 after such a code, which is what UnfoldHitListWrites211 relies
            // on.
            f.m68x = static_cast<std::uint8_t>(m + 88);
        }
        break;
    }
}

// ---- statements
// ----------------------------------------------------------------------------------

void noEffectHitlist() {}

void metricHitlist() {
    Unfold().setup.inch = false;
}

void programEndHitlist() {
    UnfoldState& s = Unfold();
    // A program may not end inside a rotated call. The error leaves programEnd unset.
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    s.programEnd = true;
    UnfoldEndOfProgramStatement();
}

void coordinateReferenceHitlist() {
    UnfoldCoordinateReference();
}

// G00 and G01 of KALDER-list machines: the feed lines.
void rapidHitlist() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    if (!s.setup.kalder) {
        UnfoldNumberedError(10);
        return;
    }
    UnfoldUpdatePosition();
    // A closing feed line is written only while a G01 line is open, so several G00 blocks in a row
    // give one closing line and a program without G01 gives none. The position moves in either
    // case.
    if (h.pendingFeed) {
        s.pendingX = s.currentX;
        s.pendingY = s.currentY;
        s.record.kind = 0;
        UnfoldEmit();
        h.pendingFeed = false;
    }
}

void feedHitlist() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    if (!s.setup.kalder) {
        UnfoldNumberedError(10);
        return;
    }
    std::int32_t feed = 0;
    // An F with a decimal point is scaled to thousandths and one without is taken as already
    // scaled: F2.5 and F2500 both give 2500.
    if (const UnfoldWord* f = UnfoldPresent('F'))
        feed = f->point ? sRealToMilli(f->value) : static_cast<std::int32_t>(f->value);
    // The move happens whether or not the hit combining takes the line.
    UnfoldUpdatePosition();
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    // The record must be complete before the offer, because the combining copies it whole, with
    // the feed in P1. If the line is taken, pendingFeed stays as it was: a later flush sets it
    // when it writes the line, and a finished combined line leaves no feed for G00 to end.
    s.record.kind = 1;
    s.record.p[1] = feed;
    if (UnfoldCombineOffer(1))
        return;
    UnfoldEmit();
    h.pendingFeed = true;
}

// G04: a dwell kept for the pending line of a pattern, else a line of its own.
void dwellHitlist() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    double time = 0.0;
    // X without a point counts in hundredths, so X150 and X1.5 both mean 1.5. A missing X gives a
    // dwell of 0.
    if (const UnfoldWord* x = UnfoldPresent('X'))
        time = x->point ? x->value : x->value * 0.01;
    s.dwell = time;
    // This pattern list must match the one in UnfoldHitListLineItems, which adds the kept dwell to
    // the line. A pattern found here but not there would leave the dwell waiting for some later
    // line. A second G04 on the same pending line replaces the first.
    if (oneOfHitlist(h.lastPattern, {2, 3, 4, 6, 13, 16, 18, 19, 30, 31, 80, 81, 82}) &&
        s.pending.length >= kNsSourceLineMin) {
        h.keptDwell = time;
        return;
    }
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    s.record.kind = 4;
    UnfoldEmit();
}

// G06: A and C of LORKA machines in a line at once; on KALDER-list machines A and B.
void g06Hitlist() {
    UnfoldState& s = Unfold();
    const GcdToHitsRun& run = GcdToHitsState();
    UnfoldRecord& r = s.record;
    if (run.lorka) {
        const UnfoldWord* a = UnfoldPresent('A');
        const UnfoldWord* c = UnfoldPresent('C');
        // P1 and P3 record whether A and C were written at all. The row leaves out the item of a
        // missing word, while a word given as 0 still gets its item. The separate kind 2006 keeps
        // this row apart from the KALDER-list row of kind 6, which writes both values, 0 for a
        // missing one.
        r.p[1] = a != nullptr;
        r.p[2] = a ? UnfoldLibraryLength(UnfoldLengthValue(*a)) : 0;
        r.p[3] = c != nullptr;
        r.p[4] = c ? UnfoldLibraryLength(UnfoldLengthValue(*c)) : 0;
        r.kind = 2006;
        r.tool = s.tool;
        UnfoldBlockWriter();
        return;
    }
    if (!s.setup.kalder) {
        UnfoldNumberedError(10);
        return;
    }
    const UnfoldWord* a = UnfoldPresent('A');
    const UnfoldWord* b = UnfoldPresent('B');
    r.p[1] = a ? UnfoldLibraryLength(UnfoldLengthValue(*a)) : 0;
    r.p[2] = b ? UnfoldIntegerValue(*b) : 0;
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    UnfoldEmit();
}

// G25, G27: a length along the last positioning, in any mode.
void g25Hitlist() {
    UnfoldState& s = Unfold();
    double length = 0.0;
    UnfoldReadLength('X', length);
    s.record.p[1] = UnfoldLibraryLength(length);
    const UnfoldLine& pending = s.pending;
    if (pending.length >= kNsSourceLineMin && nssource::patternCode(pending.bytes) == 15) {
        const int at1 = sFindSourceItem(pending.bytes, 1), at2 = sFindSourceItem(pending.bytes, 2),
                  at37 = sFindSourceItem(pending.bytes, 37);
        // The merge needs a pending line of pattern 15 at the same point with the same tool. Whole
        // library units are compared, not doubles, so rounding cannot make equal points differ.
        // The index tests come first because a missing item gives a negative index that must not
        // be read.
        s.mergeRequest =
            at1 >= 0 && at2 >= 0 && at37 >= 0 &&
            nssource::itemValue(pending.bytes, at1) == UnfoldLibraryLength(s.currentX) &&
            nssource::itemValue(pending.bytes, at2) == UnfoldLibraryLength(s.currentY) &&
            nssource::itemValue(pending.bytes, at37) == s.tool;
    }
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    UnfoldEmit();
}

void g34Hitlist() {
    UnfoldState& s = Unfold();
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    UnfoldEmit();
}

// G70, G74: the position and its line, in every mode.
void positionHitlist() {
    UnfoldState& s = Unfold();
    // Remembered for a later G25 or G27, whose line tells by Y or N in item 44 whether the last
    // positioning was a G74.
    UnfoldHitList().last74 = s.statement == 74;
    UnfoldUpdatePosition();
    // The mirror works on copies. currentX and currentY stay as programmed, so that later
    // incremental moves start from the unmirrored point.
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    s.pendingX = x;
    s.pendingY = y;
    UnfoldEmit();
}

// G22: line nibbling to an end point, run as G79.
void g22Hitlist() {
    UnfoldState& s = Unfold();
    double endX = s.currentX, endY = s.currentY;
    if (const UnfoldWord* x = UnfoldPresent('X')) {
        const double v = UnfoldLengthValue(*x);
        endX = s.words.xIncremental ? s.currentX + v : v;
    }
    if (const UnfoldWord* y = UnfoldPresent('Y')) {
        const double v = UnfoldLengthValue(*y);
        endY = s.words.yIncremental ? s.currentY + v : v;
    }
    double j = 0.0;
    UnfoldReadLength('J', j);
    // J shortens the run: from 0, 0 to X30 Y40 with J5 the distance is 50 and the nibbled length
    // 45, along about 53.13 degrees.
    const double dx = endX - s.currentX, dy = endY - s.currentY;
    s.nibLength = UnfoldHypotenuse(dx, dy) - j;
    s.lineAngle = UnfoldDirection(dx, dy);
    UnfoldReadLength('P', s.toolP);
    UnfoldReadLength('Q', s.nibPitch);
    s.nibD = 0.0;
    // The G79 handler reads its own words: give it the ones G22 stands for.
    UnfoldWords saved = s.words;
    s.words.word['X' - 'A'] = UnfoldWord{};
    s.words.word['Y' - 'A'] = UnfoldWord{};
    s.words.word['D' - 'A'] = UnfoldWord{};
    s.words.word['I' - 'A'] = UnfoldWord{true, true, s.nibLength};
    s.words.word['J' - 'A'] = UnfoldWord{true, true, s.lineAngle};
    s.statement = 79;
    s.record.kind = 79;
    UnfoldNibbleLine();
    s.words = saved;
}

// G36, G37: a grid of 2 x 2 holes is written as its single hits.
void gridHitlist() {
    UnfoldState& s = Unfold();
    std::int16_t countX = s.gridCountX, countY = s.gridCountY;
    if (const UnfoldWord* p = UnfoldPresent('P'))
        countX = static_cast<std::int16_t>(UnfoldIntegerValue(*p));
    if (const UnfoldWord* k = UnfoldPresent('K'))
        countY = static_cast<std::int16_t>(UnfoldIntegerValue(*k));
    // The counts are steps, not holes, so 1 by 1 means four holes. Setting the single-hit bit for
    // this one call makes the emission step break the grid up. The setting must be put back
    // afterwards, or every later grid would be split as well.
    const unsigned bit = s.statement == 36 ? kSingleHitG36 : kSingleHitG37;
    const unsigned before = s.setup.singleHits;
    if (countX == 1 && countY == 1)
        s.setup.singleHits |= bit;
    UnfoldGridOfHoles();
    s.setup.singleHits = before;
}

// A code list word of G81 as written, truncated toward zero. The 32-bit word would turn a list
// above 16777216 (one that begins with 99) into other codes, so the checks read the digits.
long long markingListHitlist(char letter) {
    const double v = Unfold().words.written[letter - 'A'];
    // Written as a negated comparison so that a value that is not a number is refused too. The
    // limit lies below the largest long long, which keeps the conversion at the end defined.
    if (!(std::fabs(v) < 9.0e18))
        return v < 0 ? -1 : 100000000; // refused as a list
    return static_cast<long long>(v);
}

// G81: the marking codes of I (J and K continue a full list) and the values P and Q, at X and Y;
// like every length of a hit list, P and Q are library length values.
void markingHitlist() {
    UnfoldMarkingStatement(
        [](char letter) -> long long {
            return UnfoldPresent(letter) ? markingListHitlist(letter) : 0;
        },
        UnfoldLibraryLength);
}

void wheelStatementHitlist() {
    UnfoldState& s = Unfold();
    // The mode is switched on and off by the wheel-tool M codes in the statement step. Outside it
    // the statement sets an error status and writes nothing.
    if (!UnfoldHitList().wheel) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "\nFound Wheel Tool G code while Wheel Tool M code is not specified. G code: "
                      "%d.",
                      s.statement);
        disp_error(message);
        s.status = 1;
        return;
    }
    writeAtOnce(s.statement);
}

void wheelMoveHitlist() {
    UnfoldState& s = Unfold();
    UnfoldUpdatePosition();
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    s.pendingX = x;
    s.pendingY = y;
    UnfoldEmit();
}

std::int32_t wheelFeed() {
    const UnfoldState& s = Unfold();
    const UnfoldWord* f = UnfoldPresent('F');
    // The -1 means no F word, and the rows then leave item 305 out. A metric F25 gives 2500. In
    // inch programs the value goes to thousandths instead, so F25 gives 25000.
    if (!f)
        return -1;
    const double value = f->point ? f->value / 10.0 : f->value;
    if (s.setup.inch)
        return sRealToMilli(value);
    return static_cast<std::int32_t>(value) * 100;
}

// 401-403: a wheel-tool cut from the position to the block's point, along a line or an arc.
void wheelCutHitlist() {
    UnfoldState& s = Unfold();
    const int code = s.statement;
    // The start must be read before the position update overwrites it. It becomes the pending
    // point, which the rows write as items 307 and 308, while the end point travels in P1 and P2.
    double sx = s.currentX, sy = s.currentY;
    UnfoldMirrorPoint(sx, sy);
    UnfoldUpdatePosition();
    double ex = s.currentX, ey = s.currentY;
    UnfoldMirrorPoint(ex, ey);
    UnfoldRecord& r = s.record;
    r.p[1] = UnfoldLibraryLength(ex);
    r.p[2] = UnfoldLibraryLength(ey);
    if (code == 401) {
        r.p[4] = wheelFeed();
    } else {
        double cx = 0.0, cy = 0.0;
        int fromIJ = 0;
        if (const UnfoldWord* rw = UnfoldPresent('R')) {
            const double radius = UnfoldLengthValue(*rw);
            const double mx = (sx + ex) / 2.0, my = (sy + ey) / 2.0;
            const double half = UnfoldHypotenuse(ex - sx, ey - sy) / 2.0;
            const double e = UnfoldDirection(ex - mx, ey - my);
            // The centre lies on the perpendicular through the middle of the chord. For a chord of
            // 12 from 0, 0 to 12, 0 and R10, half is 6 and the offset 8, so 402 puts the centre at
            // 6, -8 and 403 at 6, 8. A radius within 0.001 of half the chord counts as a half
            // circle. One that is too short also falls back to the chord's middle instead of
            // giving the root a negative number.
            const double h = std::fabs(std::fabs(radius) - half) < 0.001
                                 ? 0.0
                                 : std::sqrt(std::max(0.0, radius * radius - half * half));
            // A negative radius picks the centre on the other side of the chord, which gives the
            // longer of the two arcs.
            const bool right = (code == 402 && radius > 0) || (code == 403 && radius < 0);
            UnfoldPolar(cx, cy, h, right ? e - 90.0 : e + 90.0, mx, my);
        } else {
            double i = 0.0, j = 0.0;
            UnfoldReadLength('I', i);
            UnfoldReadLength('J', j);
            cx = sx + i;
            cy = sy + j;
            fromIJ = 1;
        }
        r.p[3] = UnfoldLibraryLength(cx);
        r.p[4] = UnfoldLibraryLength(cy);
        r.p[5] = fromIJ;
        r.p[6] = wheelFeed();
    }
    s.pendingX = sx;
    s.pendingY = sy;
    UnfoldEmit();
}

void wheelStopHitlist() {
    writeAtOnce(404);
}

struct HitListTable {
    // Codes not assigned in the constructor keep a null handler, among them 2 and 3, which are
    // cuts only in wheel-tool mode, as 402 and 403. The array must reach beyond 404, the highest
    // index used.
    UnfoldHandler handler[kUnfoldStatementCodes] = {};
    HitListTable() {
        handler[0] = rapidHitlist;
        handler[1] = feedHitlist;
        handler[4] = dwellHitlist;
        handler[6] = g06Hitlist;
        for (int code : {5, 10, 15, 20})
            handler[code] = noEffectHitlist;
        handler[16] = UnfoldPositionWithValues;
        handler[21] = metricHitlist;
        handler[22] = g22Hitlist;
        handler[25] = handler[27] = g25Hitlist;
        handler[26] = UnfoldCircleOfHoles;
        handler[28] = UnfoldLineOfHoles;
        handler[29] = UnfoldArcOfHoles;
        handler[36] = handler[37] = gridHitlist;
        handler[34] = g34Hitlist;
        handler[50] = programEndHitlist;
        handler[66] = UnfoldOverlapLine;
        handler[67] = UnfoldOverlapRectangle;
        handler[68] = handler[78] = UnfoldNibbleArc;
        handler[69] = handler[79] = UnfoldNibbleLine;
        handler[70] = handler[74] = positionHitlist;
        handler[72] = UnfoldOriginMove;
        handler[73] = UnfoldMirroredCall;
        handler[75] = handler[76] = UnfoldLayoutCall;
        handler[77] = UnfoldRotatedCall;
        handler[98] = UnfoldLayout;
        handler[81] = markingHitlist;
        handler[92] = coordinateReferenceHitlist;
        handler[93] = UnfoldOriginOffset;
        handler[170] = handler[171] = handler[172] = wheelStatementHitlist;
        handler[400] = wheelMoveHitlist;
        handler[401] = handler[402] = handler[403] = wheelCutHitlist;
        handler[404] = wheelStopHitlist;
    }
};

// ---- slot merge
// ----------------------------------------------------------------------------------

// Two plain hits of one rectangular or square tool closer than half its length become one slot.
bool slotMerge() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    // The last hit is known only from UnfoldHitListPlainHit. Tool and angle must be the same, and
    // the angle is compared exactly, so any turn of the tool between the hits prevents the slot.
    if (!h.lastHit.valid || h.lastHit.tool != s.tool || h.lastHit.angle != s.cValue)
        return false;
    const NsToolEntry* t = partEntry(s.tool);
    if (!t)
        return false;
    const double dx = s.pendingX - h.lastHit.x, dy = s.pendingY - h.lastHit.y;
    const double r = UnfoldHypotenuse(dx, dy);
    if (!(r < t->size_x / 2.0))
        return false;
    // Two hits on the same point have no direction, so 0 is used.
    const double v = r == 0.0 ? 0.0 : UnfoldDirection(dx, dy);
    const double toolAngle = t->auto_index ? t->angle + s.cValue : 0.0;
    const long long diff = sRealToMilli(toolAngle - v);
    // The hits must lie along the tool: shape 4 in either sense of its length, shape 2 along
    // either of its axes. With the tool at 0, a step towards 90 degrees gives -90000, which passes
    // for shape 2 and fails for shape 4. Rounding to thousandths of a degree absorbs small errors
    // in the direction.
    if (!((t->shape == 4 && diff % 180000 == 0) || (t->shape == 2 && diff % 90000 == 0)))
        return false;
    // The pending line must still be the last hit's single hit.
    const UnfoldLine& pending = s.pending;
    if (pending.length < kNsSourceLineMin || nssource::patternCode(pending.bytes) != 2)
        return false;
    const int at1 = sFindSourceItem(pending.bytes, 1), at2 = sFindSourceItem(pending.bytes, 2),
              at37 = sFindSourceItem(pending.bytes, 37);
    if (at1 < 0 || at2 < 0 || at37 < 0 ||
        nssource::itemValue(pending.bytes, at1) != UnfoldLibraryLength(h.lastHit.x) ||
        nssource::itemValue(pending.bytes, at2) != UnfoldLibraryLength(h.lastHit.y) ||
        nssource::itemValue(pending.bytes, at37) != s.tool)
        return false;
    // A 20 by 5 tool at 100, 50 followed by a hit at 108, 50 has r 8 and v 0. The corner is then
    // 90, 47.5 and the length 8 + 20 = 28, so the slot runs to X118, which is the area the two
    // hits cover together.
    const double first = t->size_x;
    const double second = t->shape == 4 ? t->size_y : t->size_x;
    // The start corner: the last hit moved back by half of each size, turned by v.
    const double a = v * kPiHitlist / 180.0;
    const double ox = -first / 2.0, oy = -second / 2.0;
    const double cornerX = h.lastHit.x + ox * std::cos(a) - oy * std::sin(a);
    const double cornerY = h.lastHit.y + ox * std::sin(a) + oy * std::cos(a);
    int d = 0;
    // A comment beginning with D right after its bracket supplies item 39: (D12 gives 12. Other
    // comments, or a D without digits, give 0.
    if (const std::string& c = h.comment;
        c.size() >= 2 && c[0] == '(' && std::toupper(static_cast<unsigned char>(c[1])) == 'D')
        d = std::atoi(c.c_str() + 2);
    UnfoldRecord& rec = s.record;
    for (std::int32_t& slot : rec.p)
        slot = 0;
    rec.kind = 966;
    rec.p[1] = UnfoldLibraryLength(cornerX);
    rec.p[2] = UnfoldLibraryLength(cornerY);
    const double length = r + first;
    rec.p[3] = UnfoldLibraryLength(cornerX + length * std::cos(a));
    rec.p[4] = UnfoldLibraryLength(cornerY + length * std::sin(a));
    rec.p[5] = UnfoldLibraryLength(first);
    rec.p[6] = UnfoldLibraryLength(second);
    rec.p[7] = d;
    s.mergeRequest = true;
    // The emission writes from the pending point, so the corner is put there for the call and the
    // second hit's point restored after it.
    const double px = s.pendingX, py = s.pendingY;
    s.pendingX = cornerX;
    s.pendingY = cornerY;
    UnfoldEmit();
    s.pendingX = px;
    s.pendingY = py;
    // A third hit must not merge with a slot. It becomes a plain hit of its own and can pair up
    // with the fourth.
    h.lastHit.valid = false;
    return true;
}

// ---- rows
// ----------------------------------------------------------------------------------------

std::int32_t currentLibrary(double v) {
    return UnfoldLibraryLength(v);
}

// The hit-list build's own rows: 1 built, 0 a kind of the punch rows.
int hitListRow(UnfoldRecord& r, bool& trailer) {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    const std::int32_t* p = r.p;
    bool requestA = false;
    trailer = false;
    // Rows that start at the current position need it rotated here. The r.x and r.y used by the
    // other rows were already rotated by UnfoldBuildHitListLine.
    double cx = s.currentX, cy = s.currentY;
    UnfoldRotatePoint(cx, cy);
    switch (r.kind) {
    case 0:
    case 1:
        UnfoldStartLine(91);
        addHit(91, r.kind == 0 ? 'E' : 'S');
        if (r.kind == 1)
            addHit(92, p[1]);
        break;
    case 4:
        UnfoldStartLine(34);
        // The dwell is rounded to hundredths and written in thousandths: 1.5 becomes 150 and then
        // 1500.
        addHit(27, static_cast<std::int32_t>(10 * sRealToCenti(s.dwell)));
        requestA = true;
        break;
    case 6:
        UnfoldStartLine(90);
        addHit(83, p[1]);
        addHit(93, p[2]);
        break;
    case 25:
    case 27:
        UnfoldStartLine(8);
        addHit(1, r.x);
        addHit(2, r.y);
        addHit(26, p[1]);
        addHit(44, h.last74 ? 'Y' : 'N');
        addHit(85, r.kind == 27 ? 'Y' : 'N');
        requestA = true;
        break;
    case 28: {
        const int count = UnfoldLow(p[3]);
        const double a = p[2] * 0.01 * kPiHitlist / 180.0;
        // P1 is in thousandths and P2 in hundredths of a degree. With count 4 and P1 25000 at
        // angle 0, a start at X100 ends at X200. The angle in P2 is not yet rotated, so the end
        // point is built first and turned as a whole.
        double endX = s.currentX + count * p[1] * 0.001 * std::cos(a);
        double endY = s.currentY + count * p[1] * 0.001 * std::sin(a);
        UnfoldRotatePoint(endX, endY);
        UnfoldStartLine(18);
        addHit(1, currentLibrary(cx));
        addHit(2, currentLibrary(cy));
        addHit(3, currentLibrary(endX));
        addHit(4, currentLibrary(endY));
        addHit(16, count);
        addHit(30, s.mergeRequest ? 'Y' : 'N');
        trailer = requestA = true;
        break;
    }
    case 34:
        UnfoldStartLine(5);
        break;
    case 36:
    case 37:
        UnfoldStartLine(31);
        addHit(1, currentLibrary(cx));
        addHit(2, currentLibrary(cy));
        addHit(11, 0);
        addHit(17, UnfoldLow(p[2]));
        addHit(18, UnfoldLow(p[4]));
        addHit(21, p[1]);
        addHit(22, p[3]);
        addHit(34, r.kind == 36 ? 'H' : 'V');
        addHit(30, s.mergeRequest ? 'Y' : 'N');
        trailer = requestA = true;
        break;
    case 81:
        UnfoldStartLine(86);
        addHit(1, r.x);
        addHit(2, r.y);
        addHit(95, p[1]);
        addHit(96, p[2]);
        addHit(97, p[3]);
        addHit(21, p[4]);
        addHit(22, p[5]);
        trailer = requestA = true;
        break;
    case 101:
        UnfoldStartLine(2);
        addHit(1, r.x);
        addHit(2, r.y);
        if (UnfoldLow(p[1]) == 1)
            addHit(371, 1);
        trailer = requestA = true;
        break;
    case 102: {
        // Items 81 and 82: the two sizes of the tool's record (bytes 6 and 10).
        const _tools* t = UnfoldToolRecord(r.tool);
        UnfoldStartLine(92);
        addHit(1, currentLibrary(cx));
        addHit(2, currentLibrary(cy));
        addHit(5, p[1]);
        addHit(11, p[2]);
        addHit(19, p[3]);
        // A tool without a record still gets its line, with both sizes 0.
        addHit(81, t ? t->size_x : 0);
        addHit(82, t ? t->size_y : 0);
        addHit(92, p[4]);
        trailer = requestA = true;
        break;
    }
    case 170:
    case 171:
    case 172:
        UnfoldStartLine(170);
        addHit(354, r.kind - 170);
        requestA = true;
        break;
    case 400:
        UnfoldStartLine(200);
        addHit(1, r.x);
        addHit(2, r.y);
        trailer = requestA = true;
        break;
    case 401:
        UnfoldStartLine(201);
        addHit(307, r.x);
        addHit(308, r.y);
        addHit(328, p[1]);
        addHit(329, p[2]);
        // A negative value means the block had no F word, so the item is left out rather than
        // written as -1.
        if (p[4] >= 0)
            addHit(305, p[4]);
        trailer = requestA = true;
        break;
    case 402:
    case 403:
        UnfoldStartLine(202);
        addHit(307, r.x);
        addHit(308, r.y);
        addHit(328, p[1]);
        addHit(329, p[2]);
        addHit(330, p[3]);
        addHit(331, p[4]);
        addHit(332, r.kind == 403);
        if (p[6] >= 0)
            addHit(305, p[6]);
        addHit(355, p[5]);
        trailer = requestA = true;
        break;
    case 404:
        UnfoldStartLine(203);
        requestA = true;
        break;
    case 692:
        UnfoldStartLine(192);
        requestA = true;
        break;
    case 966:
        UnfoldStartLine(3);
        addHit(1, p[1]);
        addHit(2, p[2]);
        addHit(3, p[3]);
        addHit(4, p[4]);
        addHit(81, p[5]);
        addHit(82, p[6]);
        addHit(19, std::abs(p[5]));
        addHit(36, 'L');
        addHit(39, p[7]);
        trailer = requestA = true;
        break;
    case 1100:
    case 1101:
        UnfoldStartLine(48);
        addHit(62, r.kind == 1100);
        break;
    case 2006:
        UnfoldStartLine(85);
        if (p[1])
            addHit(83, p[2]);
        if (p[3])
            addHit(20, p[4]);
        requestA = true;
        break;
    default:
        // Leaves before the request flags below are touched, since for these kinds the caller
        // turns to UnfoldPunchRow.
        return 0;
    }
    s.pending.requestA = requestA;
    s.pending.requestB = false;
    return 1;
}

// ---- single hits
// ---------------------------------------------------------------------------------

double cosCenti(double a) {
    // The factor is pi / 18000, for angles in hundredths of a degree. The cosine of 9000 comes out
    // as a tiny remainder instead of 0, which roundProduct then removes.
    return std::cos(a * 0.00017453292777777778);
}
double sinCenti(double a) {
    return std::sin(a * 0.00017453292777777778);
}

// round(n, t): n t to the nearest whole number, halves away from zero.
long long roundProduct(long long n, double t) {
    const double v = static_cast<double>(n) * t;
    return static_cast<long long>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

double realOf(const std::int32_t* slot) {
    // A double fills two neighbouring 32-bit slots, so a real at P3 also takes P4 and the next
    // value starts at P5. It is copied out because the slots need not be aligned for a double.
    double v;
    std::memcpy(&v, slot, sizeof v);
    return v;
}

// One hit of MakeSingleHits: its emission step; false when it failed.
bool emitHit(long long x, long long y, long long offset, long long base) {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    s.pendingX = static_cast<double>(x) * 0.001;
    s.pendingY = static_cast<double>(y) * 0.001;
    // Kind 101 has no single-hit bit, so the emission step writes it directly and does not come
    // back into MakeSingleHits. The call overwrites the shared record and cValue. For that reason
    // the caller works from its own copy and restores the angle at the end.
    s.record.kind = 101;
    for (std::int32_t& slot : s.record.p)
        slot = 0;
    s.cValue = static_cast<double>(offset + base) * 0.01;
    h.emittedHits.push_back({x, y, offset + base});
    const int status = UnfoldHitListEmit();
    h.previousEndX = s.pendingX;
    h.previousEndY = s.pendingY;
    return status == 0;
}

void hitsOfCircle(const UnfoldRecord& r, long long base, long long radius, long long a0,
                  long long step, int n, bool atLeastOne) {
    // A negative count means the other direction, which the caller's negative step already
    // expresses, so only its size matters here.
    const int count = std::max(std::abs(n), atLeastOne ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const long long a = a0 + i * step;
        // The tool turns with the circle only when the block gave a C word. With a step of 9000
        // the four hits then add 0, 9000, 18000 and 27000 to the base angle; otherwise all keep
        // the base angle.
        const long long offset = i == 0 || r.cState != 1 ? 0 : a - a0;
        if (!emitHit(r.x + roundProduct(radius, cosCenti(static_cast<double>(a))),
                     r.y + roundProduct(radius, sinCenti(static_cast<double>(a))), offset, base))
            return;
    }
}

} // namespace

UnfoldHitListState& UnfoldHitList() {
    static UnfoldHitListState state;
    return state;
}

const UnfoldHandler* UnfoldHitListStatements() {
    static const HitListTable table;
    return table.handler;
}

void UnfoldHitListMainPass(UnfoldLineReader& reader) {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    const GcdToHitsRun& run = GcdToHitsState();
    // Wheel mode, contour mode, feed codes and the last hit start afresh, so nothing carries over
    // from a program read before.
    h = UnfoldHitListState{};
    std::string piece, code, comment;
    while (reader.next(piece)) {
        // Skipped ahead of the line counter, so these lines do not shift the line numbers written
        // to the list.
        if (!piece.empty() && piece[0] == '$')
            continue;
        h.lastHitMark = false;
        bool lastLine = false;
        if (run.unloaderFile) {
            const std::size_t open = piece.find('(');
            // Six characters are needed from the bracket on, one more than is compared, as in
            // (LAST). Only the first bracket of the line is looked at, and upper or lower case
            // makes no difference.
            if (open != std::string::npos && piece.size() - open >= 6) {
                static const char kLast[] = "(LAST";
                lastLine = true;
                for (std::size_t i = 0; i < 5; ++i)
                    lastLine =
                        lastLine &&
                        std::toupper(static_cast<unsigned char>(piece[open + i])) == kLast[i];
            }
        }
        if (lastLine && !run.keepLastHit) {
            // The part's last hit stays unwritten; its tool and position still count.
            const bool openComment = s.openComment;
            UnfoldSplit(piece, code, comment);
            UnfoldTokenize(code);
            // A comment opened on the dropped line does not stay open, or it would swallow the
            // blocks that follow. One that was open before stays open unless this line closes it.
            s.openComment = openComment && s.openComment;
            if (const UnfoldWord* t = UnfoldPresent('T'))
                s.tool = static_cast<std::int16_t>(UnfoldIntegerValue(*t));
            UnfoldUpdatePosition();
            continue;
        }
        h.lastHitMark = lastLine;
        ++s.lineNo;
        if (UnfoldBlock(piece, s.lineNo) != 0)
            break;
        // Tested after the block has run, so the end statement itself still takes effect. The raw
        // text must begin with the word, and the same text inside an open comment does not end the
        // program.
        if ((beginsWithHitlist(piece, "G50") || beginsWithHitlist(piece, "G10") ||
             beginsWithHitlist(piece, "%")) &&
            !s.openComment)
            break;
    }
}

void UnfoldHitListStatementStep(int statement, bool hasG, const std::string& comment) {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    const GcdToHitsRun& run = GcdToHitsState();
    h.comment = comment;
    const UnfoldWord* mw = UnfoldPresent('M');
    const int m = mw ? UnfoldIntegerValue(*mw) : -1;
    if (mw) {
        // The cancel list only matters while a wheel tool is on.
        if (m > 500 && NsIsWheelTool(m) == 1)
            h.wheel = true;
        else if (h.wheel && NsIsWheelToolCancel(m) == 1)
            h.wheel = false;
    }
    const bool xy = UnfoldPresent('X') || UnfoldPresent('Y');
    // In wheel-tool mode ordinary codes are turned into the 400 range: G01 to G03 become 401 to
    // 403, and G00 becomes 400 with a position or 404 without one. A bare X or Y repeats the last
    // cut, or positions if the last was a move. This must happen before the checks below, which go
    // by the translated code.
    if (h.wheel) {
        if (!hasG && xy) {
            statement = h.lastWheel >= 401 && h.lastWheel <= 403 ? h.lastWheel : 400;
            hasG = true;
        } else if (hasG && statement == 0) {
            statement = xy ? 400 : 404;
        } else if (hasG && statement >= 1 && statement <= 3) {
            statement += 400;
        }
        // A stop, 404, is not remembered, so a bare position after it carries on with the last
        // cut.
        if (statement >= 400 && statement <= 403)
            h.lastWheel = statement;
    }
    s.statement = statement;
    if (!h.contour) {
        // The T and C letters of these statements are not read as tool and angle; the C of G06,
        // for one, is a length.
        if (!oneOfHitlist(statement, {4, 6, 25, 27, 92}))
            toolAndCHitlist(statement);
        if (s.status != 0)
            return;
    }
    mCheckHitlist(statement);
    if (s.status != 0)
        return;
    const int feedBefore = s.feedIndex;
    const bool feedGivenBefore = h.feedGiven;
    // In the excluded statements F is not a feed code. Everywhere else it must not exceed 4,
    // otherwise the block fails with error 11.
    if (!h.contour && !oneOfHitlist(statement, {1, 2, 3, 15, 16, 401, 402, 403}))
        if (const UnfoldWord* f = UnfoldPresent('F')) {
            const int feed = UnfoldIntegerValue(*f);
            if (feed > 4) {
                UnfoldNumberedError(11);
                return;
            }
            s.feedIndex = feed;
            h.feedGiven = true;
        }
    h.feedBefore = feedBefore;
    const bool feedGivenNow = h.feedGiven;
    // Put back for a moment so that flagsBeforeHitlist sees whether a feed code was in force
    // before this block. The new state returns right after that call.
    h.feedGiven = feedGivenBefore;
    if (mw) {
        switch (m) {
        case 78:
        case 79:
            // Blocks with one of these M codes end here: their statement is not run and sets no
            // flags. M78 and M100 start the skipping mode, M79 and M101 end it.
            h.contour = m == 78;
            return;
        case 100:
        case 101:
            writeAtOnce(m == 100 ? 1100 : 1101);
            h.contour = m == 100;
            return;
        case 96:
            UnfoldSubprogram();
            return;
        default:
            break;
        }
    }
    if (h.contour && !(hasG && oneOfHitlist(statement, {25, 27, 93})))
        return;
    if (run.specialToolM && !h.contour) {
        if (m >= 110 && m <= 116)
            h.specialTool = m;
        // M110 itself switches the special tool off, since it is not above 110. With M111 to M116
        // in force, any block with X or Y that gets this far becomes one hit, with or without a G
        // code, until another of these codes comes.
        if (h.specialTool > 110 && xy) {
            specialToolHit();
            return;
        }
    }
    // An M692 block directly followed by an M693 block marks the next M80 or M180, or in
    // wheel-tool mode writes its own line before the next statement.
    const bool pair = m == 693 && h.lastM692;
    h.lastM692 = m == 692;
    if (pair && !h.wheel)
        h.sequenceMark = true;
    if (pair && h.wheel)
        h.pending692 = true;
    // The order matters: first the marks on the line already pending, then the statement, which
    // may replace that line, and last the flags for lines to come. With the steps swapped, an M
    // code would mark the wrong neighbour.
    flagsBeforeHitlist();
    h.feedGiven = feedGivenNow;
    if (h.pending692 && (hasG || xy)) {
        h.pending692 = false;
        writeAtOnce(692);
    }
    if (hasG) {
        UnfoldDispatch();
    } else if (xy) {
        UnfoldHitListPlainHit();
    }
    flagsAfterHitlist();
}

void UnfoldHitListPlainHit() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    UnfoldUpdatePosition();
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    s.pendingX = x;
    s.pendingY = y;
    // The combining is asked before the slot merge, and lastHit is set only when both decline. A
    // hit taken by the combining therefore leaves an older lastHit behind, which slotMerge catches
    // by comparing it with the pending line.
    if (UnfoldCombineOffer(101))
        return;
    if (slotMerge())
        return;
    h.lastHit = {true, x, y, s.tool, s.cValue, s.cState};
    for (std::int32_t& slot : s.record.p)
        slot = 0;
    s.record.kind = 101;
    s.record.p[1] = UnfoldHalves(h.lastHitMark ? 1 : 0, 0);
    UnfoldEmit();
}

int UnfoldHitListEmit() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    UnfoldRecord& r = s.record;
    if (s.m12 && s.m12Count > 0 && s.status == 0) {
        const double dx = s.pendingX - h.previousEndX, dy = s.pendingY - h.previousEndY;
        const double d = UnfoldHypotenuse(dx, dy);
        const double a = d == 0.0 ? 0.0 : UnfoldDirection(dx, dy) * kPiHitlist / 180.0;
        // The larger of the X and Y distances counts, not the direct one: with a limit of 5000,
        // that is 5.0, a step of 4 by 4 passes although it is 5.66 long. The small addition keeps
        // a step of exactly the limit from failing through rounding.
        const double along = std::max(std::fabs(d * std::cos(a)), std::fabs(d * std::sin(a)));
        if (along > s.setup.maxPitch * 0.001 + 0.00001 && !s.setup.kalder)
            UnfoldNumberedError(147);
    }
    // Once the status is set, the statement's own line is not built: the record turns into kind 50
    // and keeps the line numbers of the last good one.
    if (s.status != 0)
        r.kind = 50;
    r.x = UnfoldLibraryLength(s.pendingX);
    r.y = UnfoldLibraryLength(s.pendingY);
    r.tool = s.tool;
    r.cState = s.cState;
    r.angle = sRealToCenti(s.cValue);
    if (s.status == 0) {
        r.line1 = static_cast<std::int16_t>(s.lineNo);
        r.line2 = static_cast<std::int16_t>(s.replaying ? s.replayLineNo : 0);
    }
    unsigned bit = 0;
    switch (r.kind) {
    case 28:
        bit = kSingleHitG28;
        break;
    case 29:
        bit = kSingleHitG29;
        break;
    case 26:
        bit = kSingleHitG26;
        break;
    case 36:
        bit = kSingleHitG36;
        break;
    case 37:
        bit = kSingleHitG37;
        break;
    case 66:
        bit = kSingleHitG66;
        break;
    case 67:
        bit = kSingleHitG67;
        break;
    case 68:
        bit = kSingleHitG68;
        break;
    case 69:
        bit = kSingleHitG69;
        break;
    case 78:
        bit = kSingleHitG78;
        break;
    case 79:
        bit = kSingleHitG79;
        break;
    default:
        break;
    }
    // The copy is needed because every single hit is emitted through this same function and
    // overwrites the shared record while the pattern is still being read.
    if (bit != 0 && (s.setup.singleHits & bit)) {
        // The record's start point in thousandths of the unit.
        UnfoldRecord copy = r;
        copy.x = sRealToMilli(s.pendingX);
        copy.y = sRealToMilli(s.pendingY);
        MakeSingleHits(copy);
    } else {
        UnfoldBlockWriter();
        h.previousEndX = s.pendingX;
        h.previousEndY = s.pendingY;
    }
    // When a pattern is split, its hits have been counted already and the pattern adds one more.
    // The checks only ask whether the count is above zero.
    if (s.m12)
        ++s.m12Count;
    return s.status;
}

void UnfoldBuildHitListLine() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    UnfoldRecord& r = s.record;
    // Only the record gets the rotated point. pendingX and pendingY stay unrotated, as the pitch
    // check and the next statement expect.
    if (s.rotation) {
        double x = s.pendingX, y = s.pendingY;
        UnfoldRotatePoint(x, y);
        r.x = UnfoldLibraryLength(x);
        r.y = UnfoldLibraryLength(y);
    }
    bool trailer = false;
    if (!hitListRow(r, trailer) && !UnfoldPunchRow(r, trailer)) {
        // Neither row builder knows the kind, so no line is left pending and lastPattern keeps its
        // old value.
        s.pending = UnfoldLine{};
        return;
    }
    const int pattern = nssource::patternCode(s.pending.bytes);
    // A line with a trailer needs a tool. Pattern 15 is let through without one, and a run that
    // has already failed gets no second error.
    if (trailer && r.tool == 0 && pattern != 15 && s.status == 0)
        UnfoldNumberedError(307);
    if (trailer)
        UnfoldAddTrailer();
    UnfoldFinishLine();
    h.lastPattern = pattern;
}

void UnfoldHitListLineItems(UnfoldLine& line, bool beforeRequests) {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    auto add = [&line](int code, std::int32_t value) {
        // An item takes six bytes, two for the code and four for the value. One that no longer
        // fits is left out, never written in part.
        if (line.length + 6 > kUnfoldLineRoom)
            return;
        const std::int16_t c = static_cast<std::int16_t>(code);
        std::memcpy(line.bytes + line.length, &c, 2);
        std::memcpy(line.bytes + line.length + 2, &value, 4);
        line.length += 6;
    };
    if (beforeRequests) {
        const int pattern = nssource::patternCode(line.bytes);
        if (h.keptDwell > 0.0 &&
            oneOfHitlist(pattern, {2, 3, 4, 6, 13, 16, 18, 19, 30, 31, 80, 81, 82})) {
            // A dwell of 1.5 becomes 1500. Clearing it afterwards makes sure that one G04 marks
            // one line.
            add(75, static_cast<std::int32_t>(10 * sRealToCenti(h.keptDwell)));
            h.keptDwell = 0.0;
        }
        return;
    }
    // The value goes into the top byte: M590 leaves 590 % 500 = 90, shifted up by 24 bits. The
    // shift is done unsigned so that it cannot run into the sign.
    if (line.requestA && s.setup.kalder && s.pendingFlags.m59x != 0)
        add(212,
            static_cast<std::int32_t>(static_cast<std::uint32_t>(s.pendingFlags.m59x % 500) << 24));
    // The first byte holds the line's length and must include the items just added, because the
    // search below is given the bytes alone.
    line.bytes[0] = static_cast<unsigned char>(line.length);
    if (sFindSourceItem(line.bytes, 37) >= 0)
        GcdToHitsAssignTool(line.bytes);
}

bool UnfoldHitListWrites211() {
    const UnfoldState& s = Unfold();
    return s.setup.kalder || (GcdToHitsState().lorka && s.pendingFlags.m68x != 0);
}

void MakeSingleHits(const UnfoldRecord& record) {
    UnfoldState& s = Unfold();
    const double savedAngle = s.cValue;
    // A second copy, so that the function also works when it is handed the shared record itself,
    // which the hits overwrite.
    const UnfoldRecord r = record;
    const long long base = r.cState != 0 ? r.angle : 0;
    const std::int32_t* p = r.p;
    // Nibbling of these two kinds has to stand between M12 and M13. The pair is supplied here
    // unless the program is already in the mode; a second M12 would be an error.
    const bool wrap = (r.kind == 68 || r.kind == 69) && !s.m12;
    if (wrap)
        UnfoldBlock("M12", s.lineNo);
    switch (r.kind) {
    case 26: {
        const int n = UnfoldLow(p[3]);
        // A circle without a count has no step: its first hole only.
        const long long step = n == 0 ? 0 : 36000 / n;
        hitsOfCircle(r, base, p[1], p[2], step, n, true);
        break;
    }
    case 29:
        hitsOfCircle(r, base, p[1], p[2], p[3], std::max<int>(UnfoldLow(p[4]), 1), true);
        break;
    case 68:
    case 78:
        hitsOfCircle(r, base, p[1], p[2], static_cast<long long>(realOf(&p[3])),
                     std::max<int>(UnfoldLow(p[5]), 1), true);
        break;
    case 28: {
        const int n = std::max<int>(UnfoldLow(p[3]), 1);
        const double c = cosCenti(p[2]), sn = sinCenti(p[2]);
        for (int i = 0; i < n; ++i)
            if (!emitHit(r.x + roundProduct(static_cast<long long>(i) * p[1], c),
                         r.y + roundProduct(static_cast<long long>(i) * p[1], sn), 0, base))
                break;
        break;
    }
    case 69:
    case 79: {
        const double pitch = realOf(&p[1]);
        const int n = std::max<int>(UnfoldLow(p[4]), 1);
        const double c = cosCenti(p[3]), sn = sinCenti(p[3]);
        for (int i = 0; i < n; ++i) {
            // The pitch may have a fraction, which is dropped only after multiplying: 333.4 gives
            // 0, 333, 666 and 1000.
            const long long d = static_cast<long long>(i * pitch);
            if (!emitHit(r.x + roundProduct(d, c), r.y + roundProduct(d, sn), 0, base))
                break;
        }
        break;
    }
    case 36:
    case 37: {
        const bool rows = r.kind == 36;
        // Along: the step within a row (column); across: from row to row.
        long long along = rows ? p[1] : p[3];
        const long long across = rows ? p[3] : p[1];
        const int perRow = rows ? UnfoldLow(p[2]) : UnfoldLow(p[4]);
        const int rowCount = rows ? UnfoldLow(p[4]) : UnfoldLow(p[2]);
        long long a = rows ? r.x : r.y; // position along the row
        long long lastA = a;
        bool ok = true;
        for (int row = 0; ok && row < rowCount; ++row) {
            const long long b = (rows ? r.y : r.x) + row * across;
            if (row > 0)
                a = lastA;
            // The first hole of the first row lies one step before the start and is not hit here.
            // With 4 holes per row and a step of 10 from 0, the first row hits 0, 10 and 20, and
            // the second comes back over 20, 10, 0 and -10.
            const int hits = row == 0 ? perRow - 1 : perRow;
            for (int i = 0; ok && i < hits; ++i) {
                ok = rows ? emitHit(a, b, 0, base) : emitHit(b, a, 0, base);
                lastA = a;
                a += along;
            }
            along = -along;
        }
        break;
    }
    case 66: {
        const int perRow = UnfoldLow(p[2]);
        const int rowCount = UnfoldHigh(p[2]);
        const double pitch = std::fabs(realOf(&p[3]));
        const double rowStep = realOf(&p[5]);
        // The sign of the row step decides on which side the next row lies, a quarter turn from
        // the row direction. Rows run alternately forth and back: with three hits at pitch 10000
        // along 0 and a row step of 5000, the second row starts at 20000, 5000 and returns.
        const long long side = p[1] + (rowStep > 0 ? 9000 : -9000);
        long long sx = r.x, sy = r.y;
        bool ok = true;
        for (int row = 0; ok && row < rowCount; ++row) {
            const long long b = p[1] + (row % 2 ? 18000 : 0);
            long long lx = sx, ly = sy;
            const int hits = std::max(perRow, 1);
            for (int j = 0; ok && j < hits; ++j) {
                const long long d = static_cast<long long>(j * pitch);
                lx = sx + roundProduct(d, cosCenti(b));
                ly = sy + roundProduct(d, sinCenti(b));
                ok = emitHit(lx, ly, 0, base);
            }
            // The next row starts from this row's last hit (the start, for a row of one hit).
            const long long q = static_cast<long long>(std::fabs(rowStep));
            sx = lx + roundProduct(q, cosCenti(side));
            sy = ly + roundProduct(q, sinCenti(side));
        }
        break;
    }
    case 67: {
        long long c = static_cast<long long>(realOf(&p[1]));
        long long d = static_cast<long long>(realOf(&p[5]));
        const int a = UnfoldLow(p[3]), b = UnfoldLow(p[7]);
        // The longer side goes first. Each side makes one hit fewer than its count and leaves its
        // end corner to the next. With counts 3 and 2 and steps of 10, the hits are 0,0 then 10,0
        // then 20,0 then 20,10 then 10,10 then 0,10, six in all, without hitting a corner twice.
        bool alongX =
            static_cast<long long>(a) * std::llabs(c) >= static_cast<long long>(b) * std::llabs(d);
        long long x = r.x, y = r.y;
        bool ok = true;
        for (int side = 0; ok && side < 4; ++side) {
            const int hits = alongX ? a - 1 : b - 1;
            for (int i = 0; ok && i < hits; ++i) {
                ok = emitHit(x, y, 0, base);
                if (alongX)
                    x += c;
                else
                    y += d;
            }
            if (alongX)
                c = -c;
            else
                d = -d;
            alongX = !alongX;
        }
        break;
    }
    case 86:
    case 101:
        emitHit(r.x, r.y, 0, base);
        break;
    default: {
        // An unknown kind is reported and gives no hit, but the status is not set, so the build
        // goes on.
        char message[80];
        std::snprintf(message, sizeof message, "\nMakeSingleHits: Illegal pattern type %d\n",
                      r.kind);
        disp_error(message);
        break;
    }
    }
    if (wrap)
        UnfoldBlock("M13", s.lineNo);
    // The hits changed cValue one after the other. Without this, the next statement would inherit
    // the angle of the last hit.
    s.cValue = savedAngle;
}

void GcdToHitsAssignTool(unsigned char* line) {
    const GcdToHitsRun& run = GcdToHitsState();
    const int at37 = sFindSourceItem(line, 37);
    if (at37 < 0)
        return;
    const int at15 = sFindSourceItem(line, 15);
    const int programmed = nssource::itemValue(line, at37);
    const std::int32_t lineAngle = at15 >= 0 ? nssource::itemValue(line, at15) : 0;
    int tool = programmed;
    // The first record that fits the tool and the line's angle decides, even when its new tool is
    // 0, which leaves the tool as programmed. Alternative tools by rotation apply only to records
    // for any angle; a record for one angle uses its new tool in every rotation.
    for (const NsToolAsinRecord& e : NsToolAsinCurrentRecords()) {
        if (e.tool_no != programmed ||
            (e.angle_key != kNsToolAsinAnyAngle && e.angle_key != lineAngle))
            continue;
        if (e.new_tool != 0) {
            if (e.angle_key != kNsToolAsinAnyAngle || run.rotationIndex == 0)
                tool = e.new_tool;
            else if (run.rotationIndex >= 1 && run.rotationIndex <= 3)
                tool = e.alt_tool[run.rotationIndex - 1] != 0 ? e.alt_tool[run.rotationIndex - 1]
                                                              : e.new_tool;
        }
        break;
    }
    if (tool != programmed)
        nssource::setItemValue(line, at37, tool);
    const int entry = sFindToolByNo(tool, run.startTable, kNsToolTableSize);
    // A tool that is not in the start table, or cannot turn there, gets angle 0, whatever the
    // program asked for.
    if (entry < 0 || !run.startTable[entry].auto_index) {
        if (at15 >= 0)
            nssource::setItemValue(line, at15, 0);
        return;
    }
    long long angle = lineAngle;
    const int count = std::clamp(run.gmtToolCount, 0, kNsToolTableSize);
    // Looked up by the programmed number, not by the replacement. The tool's own angle takes the
    // place of the line's angle, and entries marked A add both: 45000 plus a line angle of 30000,
    // less a start-table angle of 45 degrees, gives 30000.
    const int gmt = sFindIndexById(programmed, run.gmtTools, count);
    if (gmt >= 0)
        angle = run.gmtTools[gmt].angle + (run.gmtTools[gmt].auto_index == 'A' ? lineAngle : 0);
    angle -= sRealToMilli(run.startTable[entry].angle);
    for (const NonAiToAiPair& pair : run.nonAiToAi)
        if (pair.tool == programmed) {
            // Only the first pair for the tool counts. The sheet rotation adds a quarter turn per
            // step, so index 2 adds 180000, in thousandths of a degree like the rest of the sum.
            angle += pair.offset;
            if (run.rotationIndex >= 1 && run.rotationIndex <= 3)
                angle += 90000LL * run.rotationIndex;
            break;
        }
    if (at15 >= 0)
        nssource::setItemValue(line, at15, static_cast<std::int32_t>(angle));
}
