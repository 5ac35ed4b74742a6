// Hit combining of the hit-list build: the punch build's rules (combine.cpp) over the hit-list
// statements. The single hit is kind 101 and keeps the last-hit mark of its line, the linear
// statement is the G01 feed line of KALDER-list machines (its feed in thousandths), and the
// combined line (kind 102) carries library length values and a plain hundredths angle, like every
// other line of a hit list.
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"

#include <cmath>

namespace {

constexpr double kPiHitCombine = 3.14159265358979323846;

bool sameAngleHitCombine(double a, double b) {
    return sRealToCenti(a) == sRealToCenti(b);
}

// Item 11 of a line along `degrees` as the line builder finishes it (a rotated call turns it).
std::int64_t angleItemHitCombine(double degrees) {
    const UnfoldState& s = Unfold();
    std::int64_t v = sRealToCenti(degrees);
    if (s.rotation)
        v = (v + UnfoldAngleCode(s.rotationAngle)) % 36000;
    return v * 10;
}

// The pending line is a combined line along the held angle.
bool pendingAlongHeldAngleHitCombine() {
    const UnfoldState& s = Unfold();
    const UnfoldLine& line = s.pending;
    if (line.length < kNsSourceLineMin || nssource::patternCode(line.bytes) != 92)
        return false;
    const int at = sFindSourceItem(line.bytes, 11);
    return at >= 0 && nssource::itemValue(line.bytes, at) == angleItemHitCombine(s.heldAngle);
}

void holdLineHitCombine() {
    UnfoldState& s = Unfold();
    s.heldCount = s.holeCount;
    s.heldPitch = s.linePitch;
    s.heldAngle = s.lineAngle;
    s.heldLineX = s.currentX;
    s.heldLineY = s.currentY;
    s.combine |= kCombineLine;
}

// What an emit of a held statement changes, put back afterwards.
struct SavedHitCombine {
    UnfoldState& s = Unfold();
    UnfoldRecord record = s.record;
    double currentX = s.currentX, currentY = s.currentY, pendingX = s.pendingX,
           pendingY = s.pendingY, cValue = s.cValue;
    std::int16_t tool = s.tool, cState = s.cState;
    ~SavedHitCombine() {
        s.record = record;
        s.currentX = currentX;
        s.currentY = currentY;
        s.pendingX = pendingX;
        s.pendingY = pendingY;
        s.cValue = cValue;
        s.tool = tool;
        s.cState = cState;
    }
};

void useHeldToolHitCombine() {
    UnfoldState& s = Unfold();
    s.tool = s.heldTool;
    s.cState = s.heldCState;
    s.cValue = s.heldCValue;
}

void clearSlotsHitCombine(UnfoldRecord& r) {
    for (std::int32_t& slot : r.p)
        slot = 0;
}

} // namespace

int UnfoldHitListCombineOffer(int kind) {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    if (!(s.combine & kCombineArmed))
        return 0;
    const unsigned held = s.combine & ~kCombineArmed;
    switch (kind) {
    case 101:
        if (held == 0) {
            s.heldX = s.pendingX;
            s.heldY = s.pendingY;
            s.heldTool = s.tool;
            s.heldCState = s.cState;
            s.heldCValue = s.cValue;
            h.heldLastHitMark = h.lastHitMark;
            s.combine |= kCombineHit;
            return 1;
        }
        break;
    case 1:
        if (held == kCombineHit) {
            // The G01 handler has filled the record (its feed in P1) and the pending start.
            s.heldLinear = s.record;
            s.heldLinearX = s.pendingX;
            s.heldLinearY = s.pendingY;
            s.heldFeed = s.record.p[1];
            s.combine |= kCombineLinear;
            return 1;
        }
        break;
    case 28:
        if (held & kCombineLine) {
            if ((held & kCombineFurther) && sameAngleHitCombine(s.lineAngle, s.heldAngle) &&
                s.holeCount == 1) {
                const SavedHitCombine saved;
                if (held & kCombineHit) {
                    // One combined line from the held hit over the held line and this hole.
                    useHeldToolHitCombine();
                    s.currentX = s.pendingX = s.heldX;
                    s.currentY = s.pendingY = s.heldY;
                    UnfoldRecord& r = s.record;
                    clearSlotsHitCombine(r);
                    r.kind = 102;
                    r.p[1] = UnfoldLibraryLength((s.heldCount + 1) * s.heldPitch);
                    r.p[2] = sRealToCenti(s.heldAngle);
                    r.p[3] = UnfoldLibraryLength(s.heldPitch);
                    r.p[4] = s.heldFeed;
                    s.combine = kCombineArmed;
                    UnfoldEmit();
                } else {
                    // The pending combined line starts one step further on.
                    const double a = s.heldAngle * kPiHitCombine / 180.0;
                    UnfoldLine& line = s.pending;
                    const int x = sFindSourceItem(line.bytes, 1);
                    const int y = sFindSourceItem(line.bytes, 2);
                    if (x >= 0 && y >= 0) {
                        nssource::setItemValue(line.bytes, x,
                                               nssource::itemValue(line.bytes, x) +
                                                   UnfoldLibraryLength(s.heldPitch * std::cos(a)));
                        nssource::setItemValue(line.bytes, y,
                                               nssource::itemValue(line.bytes, y) +
                                                   UnfoldLibraryLength(s.heldPitch * std::sin(a)));
                    }
                    s.combine = kCombineArmed;
                }
                return 1;
            }
            break;
        }
        if ((held & kCombineHit) || (held == 0 && pendingAlongHeldAngleHitCombine())) {
            holdLineHitCombine();
            return 1;
        }
        break;
    case -13:
        if (held & kCombineLine) {
            s.combine |= kCombineFurther;
            return 1;
        }
        break;
    default:
        break;
    }
    UnfoldHitListCombineFlush();
    return 0;
}

void UnfoldHitListCombineFlush() {
    UnfoldState& s = Unfold();
    UnfoldHitListState& h = UnfoldHitList();
    const unsigned held = s.combine & ~kCombineArmed;
    s.combine &= kCombineArmed;
    if (held == 0)
        return;
    const SavedHitCombine saved;
    if (held & kCombineHit) {
        // The hit as its plain-hit line, with the last-hit mark of the line it came from.
        useHeldToolHitCombine();
        s.pendingX = s.heldX;
        s.pendingY = s.heldY;
        clearSlotsHitCombine(s.record);
        s.record.kind = 101;
        s.record.p[1] = UnfoldHalves(h.heldLastHitMark ? 1 : 0, 0);
        UnfoldEmit();
    }
    if (held & kCombineLinear) {
        // The G01 line it would have been; its G00 then ends the feed as usual.
        s.record = s.heldLinear;
        s.pendingX = s.heldLinearX;
        s.pendingY = s.heldLinearY;
        UnfoldEmit();
        h.pendingFeed = true;
    }
    if (held & kCombineLine) {
        // From the held hit as a merge of its line, else from where the linear move ended.
        const bool fromHit = (held & kCombineHit) && !(held & kCombineLinear);
        s.currentX = fromHit ? s.heldX : s.heldLineX;
        s.currentY = fromHit ? s.heldY : s.heldLineY;
        s.mergeRequest = fromHit && UnfoldMergesWithPendingHit();
        const double a = s.heldAngle * kPiHitCombine / 180.0;
        const double step = s.mergeRequest ? 0.0 : s.heldPitch;
        s.pendingX = s.currentX + step * std::cos(a);
        s.pendingY = s.currentY + step * std::sin(a);
        UnfoldRecord& r = s.record;
        clearSlotsHitCombine(r);
        r.kind = 28;
        r.p[1] = UnfoldLibraryLength(s.heldPitch);
        r.p[2] = sRealToCenti(s.heldAngle);
        r.p[3] = UnfoldHalves(s.heldCount, 0);
        UnfoldEmit();
    }
}
