// Cut points: each part is released by the cut at its lower-left corner; its other exposed
// corners, the sheet edges and long spans get trimming cuts no longer than a blade.
#include "postpro/shearpost/zrncut.h"

#include "platform/nstnotice/nstnotice.h"
#include "postpro/shearpost/zrn.h"

#include <algorithm>
#include <cmath>

namespace nstzrn {

namespace {

// The limit is not guarded by the tables themselves: stop in order instead of writing past it.
void addCutPoint(CutPlan& plan, float x, float y, int released, int owner, int mcode) {
    // Checked before the push, so the plan never holds more than kCutPointsMax points; zrn_exit
    // does not return.
    if (plan.points.size() >= static_cast<std::size_t>(kCutPointsMax)) {
        disp_error("ZRN post fatal error: more than 4020 cut points in a pattern!!");
        zrn_exit(kExitFatal);
    }
    plan.points.push_back(CutPoint{x, y, released, owner, mcode});
}

// Compares each part with all others to find the corners a neighbour covers. For a part 500 x 300
// at the origin with another of the same width on top, both upper corners are dropped, as they
// coincide with the lower corners of the part above. The lower-left corner is added in any case,
// because its cut releases the part.
void addCornerPoints(CutPlan& plan, std::vector<PlacedPart>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PlacedPart& a = parts[i];
        bool topRight = true;
        bool topLeft = true;
        bool bottomRight = true;
        for (std::size_t j = 0; j < parts.size(); ++j) {
            if (j == i)
                continue;
            const PlacedPart& b = parts[j];
            if (std::fabs(a.y2 - b.y1) <= 0.05f) { // b lies on top of a
                if (b.x1 <= a.x2 && a.x2 <= b.x2)
                    topRight = false;
                if (b.x1 <= a.x1 && a.x1 <= b.x2)
                    topLeft = false;
            }
            if (std::fabs(a.x2 - b.x1) <= 0.05f) { // b lies right of a
                if (b.y1 <= a.y2 && a.y2 <= b.y2)
                    topRight = false;
                // The upper end is exclusive here: a neighbour whose top just reaches this part's
                // bottom edge does not cover the corner.
                if (b.y1 <= a.y1 && a.y1 < b.y2)
                    bottomRight = false;
            }
        }
        const int owner = static_cast<int>(i) + 1;
        if (topRight)
            addCutPoint(plan, a.x2, a.y2, 0, owner, 0);
        if (topLeft)
            addCutPoint(plan, a.x1, a.y2, 0, owner, 0);
        if (bottomRight)
            addCutPoint(plan, a.x2, a.y1, 0, owner, 0);
        // Taken before the point is added, so it is the zero-based index of that point, whereas
        // owner and released count from 1, with 0 for none.
        parts[i].releasePoint = static_cast<int>(plan.points.size());
        addCutPoint(plan, a.x1, a.y1, owner, owner, a.mcode);
    }
}

void addEdgePoints(CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s) {
    // On a remnant just the first part counts. A strip to its left is cut at the height of its top
    // edge, a strip below it at its right edge; below 0.01 mm there is nothing to trim.
    if (s.remnant) {
        if (!parts.empty()) {
            if (parts[0].x1 >= 0.01f)
                addCutPoint(plan, 0.0f, parts[0].y2, 0, 0, 0);
            if (parts[0].y1 >= 0.01f)
                addCutPoint(plan, parts[0].x2, 0.0f, 0, 0, 0);
        }
        return;
    }
    float minX = 1000000.0f;
    float minY = 1000000.0f;
    // The lowest Y is taken from points at or above the clamp zone; the smallest X is taken from
    // all of them.
    for (const CutPoint& p : plan.points) {
        minX = std::min(minX, p.x);
        if (p.y >= s.clampY)
            minY = std::min(minY, p.y);
    }
    if (minX + 0.00001f < s.edgeThreshold || minY + 0.00001f <= s.edgeTrimWidthLimit ||
        s.sheetLength + 0.00001f < s.edgeTrimLengthLimit)
        plan.edgeTrim = true;
    if (!plan.edgeTrim)
        return;
    // An L-shear steps by its constant of 125000 hundredths of a millimetre.
    const float step = s.lshear ? 1250.0f : 254.0f;
    float y = s.sheetWidth;
    // Steps down the left edge from the top, then closes with a cut at the lowest Y. With a sheet
    // width of 1000, a step of 254 and a lowest Y of 300 the cuts lie at 746, 492 and 300.
    for (int n = 0; n < 10; ++n) {
        y -= step;
        if (y <= minY)
            break;
        addCutPoint(plan, 0.0f, y, 0, 0, 0);
    }
    addCutPoint(plan, 0.0f, minY, 0, 0, 0);
}

// True when another of the first n points lies both right of and above this one. Close to the
// right or top end of the sheet, within one blade step, a neighbour less than a step away is
// enough even when it is in line with the point.
bool isInnerPoint(const std::vector<CutPoint>& pts, std::size_t n, std::size_t i, const CutSetting& s) {
    const CutPoint& a = pts[i];
    for (std::size_t j = 0; j < n; ++j) {
        if (j == i)
            continue;
        const CutPoint& b = pts[j];
        if (a.x < b.x && a.y < b.y)
            return true;
        if (b.y - a.y < s.bladeStepY && s.sheetLength - a.x < s.bladeStepX && a.y < b.y &&
            a.x - b.x < 0.01f)
            return true;
        if (b.x - a.x < s.bladeStepX && s.sheetWidth - a.y < s.bladeStepY && a.x < b.x &&
            a.y - b.y < 0.01f)
            return true;
    }
    return false;
}

void addGridPoints(CutPlan& plan, const CutSetting& s) {
    // Fixed before the loop, so the points added below are not extended themselves.
    const std::size_t n = plan.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (isInnerPoint(plan.points, n, i, s))
            continue;
        // A copy, since adding points can move the vector's storage and leave a reference
        // dangling.
        const CutPoint a = plan.points[i];
        // The division is cut to whole steps: 1500 left over at a step of 900 gives one further
        // column. The pair 0, 0 is the point itself and is skipped below.
        const int na = static_cast<int>((s.sheetLength - a.x) / s.bladeStepX);
        const int nb = static_cast<int>((s.sheetWidth - a.y) / s.bladeStepY);
        if (na == 0 && nb == 0)
            continue;
        for (int p = 0; p <= na; ++p)
            for (int q = 0; q <= nb; ++q)
                if (p != 0 || q != 0)
                    addCutPoint(plan, a.x + p * s.bladeStepX, a.y + q * s.bladeStepY, 0, a.owner, 0);
    }
}

// True for a point at or beyond the right or top edge of the owner's part. Points without an owner
// have no part to compare with.
bool liesOutside(const std::vector<PlacedPart>& parts, int owner, const CutPoint& p) {
    if (owner == 0)
        return true;
    const PlacedPart& o = parts[owner - 1];
    return o.x2 <= p.x || o.y2 <= p.y;
}

// A third point whose owner lies between the point's line and the far point's owner, under the
// far point's X: the far point does not end the span then.
bool spanHidden(const std::vector<PlacedPart>& parts, const std::vector<CutPoint>& pts, std::size_t n,
                std::size_t i, std::size_t j) {
    const CutPoint& a = pts[i];
    const CutPoint& b = pts[j];
    // The far point must have an owner, or the index would be -1; the caller tests that first.
    const PlacedPart& jo = parts[b.owner - 1];
    for (std::size_t k = 0; k < n; ++k) {
        if (k == i || k == j || pts[k].owner == 0)
            continue;
        const PlacedPart& ko = parts[pts[k].owner - 1];
        if (ko.y2 <= a.y + 0.001f && ko.y1 >= jo.y2 - 0.001f && ko.x1 <= b.x + 0.001f &&
            ko.x2 >= b.x - 0.001f)
            return true;
    }
    return false;
}

void splitPoint(CutPlan& plan, const std::vector<PlacedPart>& parts, std::size_t n, std::size_t i,
                const CutSetting& s) {
    // Copied because the loops below add points, which may move the vector.
    const CutPoint a = plan.points[i];
    const int o = a.owner;
    float spanX = s.sheetLength - a.x;
    for (std::size_t j = 0; j < n; ++j) {
        const CutPoint& b = plan.points[j];
        if (j == i || !liesOutside(parts, o, b))
            continue;
        // The far point ends the span when it is to the right, not above this point and less than
        // one blade step below it. The nearest such point wins; without one the span runs to the
        // sheet's end.
        if (b.x > a.x + 0.01f && b.y <= a.y + 0.01f && a.y - b.y < s.bladeStepY &&
            (b.owner == 0 || !spanHidden(parts, plan.points, n, i, j)))
            spanX = std::min(spanX, b.x - a.x);
    }
    // The extra cuts are laid back from the far end, so the last one ends exactly there. From X 0
    // with a span of 2000 and a step of 900, m is 3 and the points lie at 200 and 1100. Taking off
    // 0.1 keeps a span of exactly one step from getting another cut.
    int m = static_cast<int>((spanX - 0.1f) / s.bladeStepX + 1.0f);
    for (int k = 2; k <= m; ++k)
        addCutPoint(plan, a.x + spanX - (m - k + 1) * s.bladeStepX, a.y, 0, o, 0);

    float spanY = s.sheetWidth - a.y;
    for (std::size_t j = 0; j < n; ++j) {
        const CutPoint& b = plan.points[j];
        if (j == i || !liesOutside(parts, o, b))
            continue;
        // The part's extent along X, the direction the far X is measured in.
        float farX = b.x;
        if (b.released != 0) {
            const PlacedPart& r = parts[b.released - 1];
            // Moves the far X from the lower-left corner to the right edge of a part at least as
            // wide as the blade length.
            if (r.x2 - r.x1 >= s.bladeLength)
                farX += r.x2 - r.x1;
        }
        if (b.y > a.y + 0.01f && a.x - farX < s.bladeStepX && b.x <= a.x + 0.01f)
            spanY = std::min(spanY, b.y - a.y);
    }
    // Upwards the cuts are counted from the point itself, not from the far end: a span of 1400
    // with a step of 900 gives one more cut, 900 above.
    m = static_cast<int>((spanY - 0.1f) / s.bladeStepY + 1.0f);
    for (int k = 1; k <= m - 1; ++k)
        addCutPoint(plan, a.x, a.y + k * s.bladeStepY, 0, o, 0);
}

void addBladeSplits(CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s) {
    const std::size_t n = plan.points.size(); // the far points are always taken from these
    std::size_t from = 0;
    std::size_t to = n;
    // Each round splits the points added by the round before, until none are new. Points that
    // release a part are not split, and the limit in addCutPoint bounds the growth.
    while (from < to) {
        for (std::size_t i = from; i < to; ++i)
            if (plan.points[i].released == 0)
                splitPoint(plan, parts, n, i, s);
        from = to;
        to = plan.points.size();
    }
}

} // namespace

// The order of the steps matters: the edge cuts take their lowest values from the corner points,
// the grid extends both, and the splits work on everything before them. The parts are changed too,
// as each gets the index of its release point.
CutPlan make_cut_points(std::vector<PlacedPart>& parts, const CutSetting& s) {
    CutPlan plan;
    plan.edgeTrim = s.edgeTrimSwitch;
    if (s.remnant && !parts.empty() && parts[0].x2 < s.clampX && parts[0].y1 < s.clampY) {
        plan.remnantInClampZone = true;
        // Negative here, as the part ends before the clamp limit: 150 against 200 gives -50.
        plan.remnantOffset = parts[0].x2 - s.clampX;
    }
    addCornerPoints(plan, parts);
    addEdgePoints(plan, parts, s);
    addGridPoints(plan, s);
    addBladeSplits(plan, parts, s);
    // This sets a flag only; the points beyond the table stay in the plan.
    for (const CutPoint& p : plan.points)
        if (p.x > s.tableLength)
            plan.outOfTable = true;
    return plan;
}

} // namespace nstzrn
