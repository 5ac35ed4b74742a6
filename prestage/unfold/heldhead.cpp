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

// After a pattern a generator writes as one, it starts the next pattern from where its own
// pattern left its head (`gx`, `gy`) when that lies within 0.002 of the line's point (`x`, `y`,
// where the converter follows the head).
bool chainsFrom(double x, double y, float& gx, float& gy) {
    const UnfoldState& s = Unfold();
    if (s.writtenHeadKnown) {
        gx = s.writtenHeadX;
        gy = s.writtenHeadY;
    } else {
        UnfoldHeldMirroredHead(gx, gy);
    }
    return std::fabs(gx - x) <= 0.002 && std::fabs(gy - y) <= 0.002;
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
    const UnfoldState& s = Unfold();
    double cx = s.currentX, cy = s.currentY;
    UnfoldMirrorPoint(cx, cy);
    float gx = 0.0f, gy = 0.0f;
    if (!s.chainable || !chainsFrom(cx, cy, gx, gy)) {
        // A generated program puts its head there itself: where the controller records it.
        float hx, hy;
        UnfoldHeldMirroredHead(hx, hy);
        cx = UnfoldAsRecorded(hx);
        cy = UnfoldAsRecorded(hy);
    }
    x = cx;
    y = cy;
}

void UnfoldWrittenHead(float& x, float& y) {
    const UnfoldState& s = Unfold();
    double rx, ry;
    UnfoldHeadReference(rx, ry);
    if (s.chainable && chainsFrom(rx, ry, x, y))
        return;
    x = NcHeld(UnfoldWrittenLength(rx));
    y = NcHeld(UnfoldWrittenLength(ry));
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
    if (UnfoldHitsMoveTooFar(hits)) {
        UnfoldRefuseLine(why);
        return;
    }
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

double UnfoldWrittenLength(double v) {
    // The line holds thousandths; a generator writes them to 0.01 mm (0.001 inch), half away.
    const double thousandths = sRealToMilli(v);
    if (!Unfold().setup.inch)
        return std::trunc((thousandths + (thousandths < 0 ? -5.0 : 5.0)) / 10.0) / 100.0;
    return thousandths / 1000.0;
}
