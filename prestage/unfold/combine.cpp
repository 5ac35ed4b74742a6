// Hit combining: once armed, a single hit followed by a linear move and line punching along the
// same angle is held back, so that the run can become one line-punching pattern from the hit;
// anything that does not fit writes what was held as the statements it came from.
// The hit-list build runs the same rules over its own statements: the single hit is kind 101 and
// keeps the last-hit mark of its line, the linear statement is the G01 feed line (its feed in
// thousandths), and its lines carry library length values and a plain hundredths angle, every
// slot they do not use cleared, like every other line of a hit list.
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nssource.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool sameAngle(double a, double b) {
    return sRealToCenti(a) == sRealToCenti(b);
}

bool hitListBuild() {
    return UnfoldCurrentBuild().build == UnfoldBuild::HitList;
}

// Item 11 of a line along `degrees` as the line builder finishes it: the hit-list build turns it
// by a rotated call's angle.
std::int64_t angleItem(double degrees) {
    const UnfoldState& s = Unfold();
    if (!hitListBuild())
        return 10 * UnfoldAngleCode(degrees);
    std::int64_t v = sRealToCenti(degrees);
    if (s.rotation)
        v = (v + UnfoldAngleCode(s.rotationAngle)) % 36000;
    return v * 10;
}

// A held statement's record as this build writes it: the hit list's lines clear every slot first.
UnfoldRecord& freshRecord(int kind) {
    UnfoldRecord& r = Unfold().record;
    if (hitListBuild())
        for (std::int32_t& slot : r.p)
            slot = 0;
    r.kind = kind;
    return r;
}

// The pending line is a line-punching pattern along the held angle.
bool pendingAlongHeldAngle() {
    const UnfoldState& s = Unfold();
    const UnfoldLine& line = s.pending;
    if (line.length < kNsSourceLineMin || nssource::patternCode(line.bytes) != 92)
        return false;
    const int at = sFindSourceItem(line.bytes, 11);
    return at >= 0 && nssource::itemValue(line.bytes, at) == angleItem(s.heldAngle);
}

void holdLine() {
    UnfoldState& s = Unfold();
    s.heldCount = s.holeCount;
    s.heldPitch = s.linePitch;
    s.heldAngle = s.lineAngle;
    s.heldLineX = s.currentX;
    s.heldLineY = s.currentY;
    s.combine |= kCombineLine;
}

// What an emit of a held statement changes, put back afterwards.
struct Saved {
    UnfoldState& s = Unfold();
    UnfoldRecord record = s.record;
    double currentX = s.currentX, currentY = s.currentY, pendingX = s.pendingX,
           pendingY = s.pendingY, cValue = s.cValue;
    std::int16_t tool = s.tool, cState = s.cState;
    ~Saved() {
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

void useHeldTool() {
    UnfoldState& s = Unfold();
    s.tool = s.heldTool;
    s.cState = s.heldCState;
    s.cValue = s.heldCValue;
}

} // namespace

int UnfoldCombineOffer(int kind) {
    UnfoldState& s = Unfold();
    if (!(s.combine & kCombineArmed))
        return 0;
    const bool hitList = hitListBuild();
    // The hit list's single hit is its own kind; the punch build's plain hit 1001.
    const int hitKind = hitList ? 101 : 1001;
    const unsigned held = s.combine & ~kCombineArmed;
    if (kind == hitKind) {
        if (held == 0) {
            s.heldX = s.pendingX;
            s.heldY = s.pendingY;
            s.heldTool = s.tool;
            s.heldCState = s.cState;
            s.heldCValue = s.cValue;
            if (hitList)
                UnfoldHitList().heldLastHitMark = UnfoldHitList().lastHitMark;
            s.combine |= kCombineHit;
            return 1;
        }
        UnfoldCombineFlush();
        return 0;
    }
    switch (kind) {
    case 1:
        if (held == kCombineHit) {
            s.heldLinear = s.record;
            s.heldLinearX = s.pendingX;
            s.heldLinearY = s.pendingY;
            if (hitList) {
                // The G01 handler has filled the record (its feed in P1) and the pending start.
                s.heldFeed = s.record.p[1];
            } else {
                const UnfoldWord* f = UnfoldPresent('F');
                s.heldFeed = f ? UnfoldIntegerValue(*f) : 0;
            }
            s.combine |= kCombineLinear;
            return 1;
        }
        break;
    case 28:
        // A line whose pitch or angle lies past the resolution a line carries is no line to
        // combine: it goes its own way, where the controller punches its holes.
        if (!UnfoldWordAtResolution(s.linePitch, false) ||
            !UnfoldWordAtResolution(s.lineAngle, true))
            break;
        if (held & kCombineLine) {
            if ((held & kCombineFurther) && sameAngle(s.lineAngle, s.heldAngle) &&
                s.holeCount == 1) {
                const Saved saved;
                if (held & kCombineHit) {
                    // One line-punching pattern from the hit over the held line and this hole.
                    useHeldTool();
                    s.currentX = s.pendingX = s.heldX;
                    s.currentY = s.pendingY = s.heldY;
                    UnfoldRecord& r = freshRecord(102);
                    r.p[1] = UnfoldLibraryLength((s.heldCount + 1) * s.heldPitch);
                    r.p[2] = hitList ? sRealToCenti(s.heldAngle) : UnfoldAngleCode(s.heldAngle);
                    r.p[3] = UnfoldLibraryLength(s.heldPitch);
                    r.p[4] = s.heldFeed;
                    s.combine = kCombineArmed;
                    UnfoldEmit();
                } else {
                    // The pending line-punching pattern starts one step further on.
                    const double a = s.heldAngle * kPi / 180.0;
                    // A source line's coordinates; the hit list's in library lengths.
                    const auto value = hitList ? UnfoldLibraryLength : UnfoldCoordinate;
                    UnfoldLine& line = s.pending;
                    const int x = sFindSourceItem(line.bytes, 1);
                    const int y = sFindSourceItem(line.bytes, 2);
                    if (x >= 0 && y >= 0) {
                        nssource::setItemValue(line.bytes, x,
                                               nssource::itemValue(line.bytes, x) +
                                                   value(s.heldPitch * std::cos(a)));
                        nssource::setItemValue(line.bytes, y,
                                               nssource::itemValue(line.bytes, y) +
                                                   value(s.heldPitch * std::sin(a)));
                    }
                    s.combine = kCombineArmed;
                }
                return 1;
            }
            break;
        }
        if ((held & kCombineHit) || (held == 0 && pendingAlongHeldAngle())) {
            holdLine();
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
    UnfoldCombineFlush();
    return 0;
}

void UnfoldCombineFlush() {
    UnfoldState& s = Unfold();
    const bool hitList = hitListBuild();
    const unsigned held = s.combine & ~kCombineArmed;
    s.combine &= kCombineArmed;
    if (held == 0)
        return;
    const Saved saved;
    if (held & kCombineHit) {
        useHeldTool();
        s.pendingX = s.heldX;
        s.pendingY = s.heldY;
        if (hitList) {
            // Its plain-hit line, with the last-hit mark of the line it came from.
            freshRecord(101).p[1] = UnfoldHalves(UnfoldHitList().heldLastHitMark ? 1 : 0, 0);
        } else {
            s.record.kind = 1001;
        }
        UnfoldEmit();
    }
    if (held & kCombineLinear) {
        s.record = s.heldLinear;
        s.pendingX = s.heldLinearX;
        s.pendingY = s.heldLinearY;
        UnfoldEmit();
        // The hit list's G01 line: its G00 then ends the feed as usual.
        if (hitList)
            UnfoldHitList().pendingFeed = true;
    }
    if (held & kCombineLine) {
        // From the held hit as a merge of its line, else from where the linear move ended.
        const bool fromHit = (held & kCombineHit) && !(held & kCombineLinear);
        s.currentX = fromHit ? s.heldX : s.heldLineX;
        s.currentY = fromHit ? s.heldY : s.heldLineY;
        s.mergeRequest = fromHit && UnfoldMergesWithPendingHit();
        const double a = s.heldAngle * kPi / 180.0;
        const double step = s.mergeRequest ? 0.0 : s.heldPitch;
        s.pendingX = s.currentX + step * std::cos(a);
        s.pendingY = s.currentY + step * std::sin(a);
        UnfoldRecord& r = freshRecord(28);
        r.p[1] = UnfoldLibraryLength(s.heldPitch);
        r.p[2] = sRealToCenti(s.heldAngle);
        r.p[3] = UnfoldHalves(s.heldCount, 0);
        UnfoldEmit();
    }
}
