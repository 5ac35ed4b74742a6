// The head as the controller holds it beside the converter's position model, read through the
// controller's arithmetic (ncarith.h): its point in single precision, a running mirror turning it
// as the controller turns it, and what a generator writes for a point of the source.
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"
#include "ncshape/core/ncarith.h"

#include <algorithm>
#include <cmath>
#include <set>

void UnfoldHeldHead(float& x, float& y) {
    const UnfoldState& s = Unfold();
    // The single-precision sums hold while the position is what they were summed to; a head
    // worked out past the resolution stands its offset from the position.
    x = s.singleOfX == s.currentX ? s.singleX : NcHeld(s.currentX + s.headOffX);
    y = s.singleOfY == s.currentY ? s.singleY : NcHeld(s.currentY + s.headOffY);
}

void UnfoldHeldMirroredHead(float& x, float& y) {
    UnfoldHeldHead(x, y);
    const UnfoldState& s = Unfold();
    if (!s.mirror)
        return;
    NcHeldMirror(s.mirrorType, NcHeld(s.originX) + NcHeld(s.mirrorWidth) / 2,
                 NcHeld(s.originY) + NcHeld(s.mirrorHeight) / 2, x, y);
}

void UnfoldHeldRotation(float& x, float& y) {
    const UnfoldState& s = Unfold();
    if (!s.rotation)
        return;
    NcHeldRotation(x, y, NcHeld(s.rotationOriginX), NcHeld(s.rotationOriginY),
                   NcHeld(s.rotationCentreX), NcHeld(s.rotationCentreY), NcHeld(s.rotationAngle));
}

double UnfoldHeldTurn(double degrees) {
    const UnfoldState& s = Unfold();
    return s.rotation ? degrees + NcHeld(s.rotationAngle) : degrees;
}

std::int32_t UnfoldTurnedAngleItem(double degrees) {
    const UnfoldState& s = Unfold();
    // The line builder adds the call's turn to the angle items.
    return NcRecordAngle(UnfoldHeldTurn(degrees)) -
           (s.rotation ? UnfoldAngleCode(s.rotationAngle) : 0);
}

namespace {

// Where the line gives the head of a pattern that starts from it, and where the generated
// program's head may stand then: after a pattern a generator writes as one, it starts the next
// pattern from where its own pattern left its head when that lies within 0.002 of the line's point
// (read at its thousandths); else it writes a G72 there. Near that margin either may be.
struct WrittenHeads {
    double lineX = 0, lineY = 0; // the line's point (mirrored)
    int count = 0;
    float x[2] = {}, y[2] = {};
};

WrittenHeads writtenHeads() {
    const UnfoldState& s = Unfold();
    WrittenHeads w;
    double exactX = s.currentX, exactY = s.currentY;
    UnfoldMirrorPoint(exactX, exactY);
    float hx, hy;
    UnfoldHeldMirroredHead(hx, hy);
    const double recordedX = UnfoldAsRecorded(hx), recordedY = UnfoldAsRecorded(hy);
    // The written head when a G72 puts it at the line's point.
    const auto atLine = [&w](double x, double y) {
        w.lineX = x;
        w.lineY = y;
        w.x[w.count] = NcHeld(UnfoldWrittenLength(x));
        w.y[w.count] = NcHeld(UnfoldWrittenLength(y));
        ++w.count;
    };
    if (!s.chainable) {
        atLine(recordedX, recordedY);
        return w;
    }
    float gx = hx, gy = hy;
    if (s.writtenHeadKnown) {
        gx = s.writtenHeadX;
        gy = s.writtenHeadY;
    }
    // How far the generator's head stands from a point of the line on either axis, against its
    // margin, to within what its own arithmetic may differ by.
    constexpr double kMargin = 0.002, kDoubt = 0.0001;
    const auto apart = [&](double x, double y) {
        return std::max(std::fabs(gx - sRealToMilli(x) / 1000.0),
                        std::fabs(gy - sRealToMilli(y) / 1000.0));
    };
    const auto chainFrom = [&](double x, double y) {
        w.lineX = x;
        w.lineY = y;
        w.x[w.count] = gx;
        w.y[w.count] = gy;
        ++w.count;
    };
    // Where it surely chains, the line keeps the head past the resolution.
    if (apart(exactX, exactY) <= kMargin - kDoubt) {
        chainFrom(exactX, exactY);
        return w;
    }
    const double d = apart(recordedX, recordedY);
    if (d <= kMargin + kDoubt)
        chainFrom(recordedX, recordedY);
    if (d > kMargin - kDoubt)
        atLine(recordedX, recordedY);
    return w;
}

} // namespace

double UnfoldHeldMirrorAngle(double degrees) {
    const UnfoldState& s = Unfold();
    return s.mirror ? NcHeldMirrorAngle(s.mirrorType, NcHeld(degrees)) : degrees;
}

// The controller holds a point in single precision: a point that close to a rounding tie rounds
// one way at the part's zero point and may round the other where the part is written at its
// place on the sheet (farther from the zero point, where single precision is coarser: up to 0.012
// of a step on a sheet of 4 m, 0.008 on one of 250 inches). A wider margin would take lines that
// merely pass near a tie off the pattern, and a pattern that goes on from where they leave the
// head could then only start at a point the generators round.
bool UnfoldNearTie(double v) {
    const double units = v * (Unfold().setup.inch ? 1000.0 : 100.0);
    return std::fabs(units - std::floor(units) - 0.5) < 0.015;
}

void UnfoldHeadReference(double& x, double& y) {
    const WrittenHeads w = writtenHeads();
    x = w.lineX;
    y = w.lineY;
}

int UnfoldWrittenHeads(float x[2], float y[2]) {
    const WrittenHeads w = writtenHeads();
    for (int i = 0; i < w.count; ++i) {
        x[i] = w.x[i];
        y[i] = w.y[i];
    }
    return w.count;
}

void UnfoldWrittenHead(float& x, float& y) {
    float xs[2] = {}, ys[2] = {};
    UnfoldWrittenHeads(xs, ys);
    x = xs[0];
    y = ys[0];
}

void UnfoldWrittenHeadAfter(float x, float y) {
    UnfoldState& s = Unfold();
    if (s.rotation)
        return;
    s.writtenHeadKnown = true;
    s.writtenHeadX = x;
    s.writtenHeadY = y;
}

bool UnfoldHitsMoveTooFar(const std::vector<std::pair<double, double>>& hits) {
    const UnfoldState& s = Unfold();
    if (!s.m12 || s.setup.kalder)
        return false;
    // From where the last hit or pattern left the head (from the second record after M12 on),
    // then from hit to hit, on either axis.
    const double largest = s.setup.maxPitch * 0.001;
    bool measured = s.m12Records > 0 && s.headEndKnown;
    double x = s.headEndX, y = s.headEndY;
    for (const auto& [hx, hy] : hits) {
        if (measured && std::max(std::fabs(hx - x), std::fabs(hy - y)) > largest)
            return true;
        measured = true;
        x = hx;
        y = hy;
    }
    return false;
}

void UnfoldHitsOneByOne(const std::vector<std::pair<double, double>>& hits, const char* why) {
    if (UnfoldHitsMoveTooFar(hits))
        UnfoldRefuseLine(why);
    else
        UnfoldPunchOneByOne(hits);
}

void UnfoldPunchOneByOne(const std::vector<std::pair<double, double>>& hits) {
    // What the hit combining holds is punched before them.
    UnfoldCombineFlush();
    UnfoldState& s = Unfold();
    std::set<std::pair<double, double>> punched;
    for (const auto& [x, y] : hits) {
        if (!punched.insert({x, y}).second)
            continue;
        s.pendingX = x;
        s.pendingY = y;
        s.pendingPlaced = true;
        s.record.kind = 1001;
        const int status = UnfoldEmit();
        s.pendingPlaced = false;
        if (status != 0)
            break;
    }
}

bool UnfoldWordAtResolution(double v, bool angle) {
    const double unit = angle || !Unfold().setup.inch ? 0.01 : 0.001;
    return NcHeld(v) == NcHeld(std::round(v / unit) * unit);
}

double UnfoldWrittenLength(double v) {
    // The line holds thousandths; a generator writes them to 0.01 mm (0.001 inch), half away.
    const double thousandths = sRealToMilli(v);
    if (!Unfold().setup.inch)
        return std::trunc((thousandths + (thousandths < 0 ? -5.0 : 5.0)) / 10.0) / 100.0;
    return thousandths / 1000.0;
}
