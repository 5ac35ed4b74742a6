// Cut order and repositioning: the cuts run from the far end of the sheet towards the clamps; a
// cut is taken only when no attached part lies beyond it, and the sheet is shifted on the table
// where the next cuts leave the table's reach or enter the clamp zone.
#include "postpro/shearpost/zrncut.h"

#include "platform/nstnotice/nstnotice.h"
#include "postpro/shearpost/zrn.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nstzrn {

namespace {

// The position counts from 1 in the plan's points and holds only until the next exchange, so
// order_cuts rebuilds the list for each position it fills.
struct CutCandidate {
    float x;
    float y;
    int position;
};

float releasedWidthPlan(const std::vector<PlacedPart>& parts, const CutPoint& p) {
    if (p.released == 0)
        return 0.0f;
    const PlacedPart& r = parts[p.released - 1];
    return r.x2 - r.x1;
}

// X plus the part's width less the blade (near) or the whole width (full), for a part at least
// as wide as the blade.
float nearReach(const std::vector<PlacedPart>& parts, const CutPoint& p, const CutSetting& s) {
    // A part at X 500 and 3000 wide with a 2540 blade gives 960, the X of its first slitting cut.
    // A trimming cut keeps its own X even when the blade length is 0.
    const float w = releasedWidthPlan(parts, p);
    return p.released != 0 && w >= s.bladeLength ? p.x + w - s.bladeLength : p.x;
}

float fullReach(const std::vector<PlacedPart>& parts, const CutPoint& p, const CutSetting& s) {
    const float w = releasedWidthPlan(parts, p);
    return p.released != 0 && w >= s.bladeLength ? p.x + w : p.x;
}

// Exchanges two positions (from 1); the parts' release points follow.
void exchangePoints(CutPlan& plan, std::vector<PlacedPart>& parts, int a, int b) {
    if (a == b)
        return;
    // Release points are indexes from 0 while positions count from 1, hence the minus one when
    // they are set again.
    std::swap(plan.points[a - 1], plan.points[b - 1]);
    if (plan.points[a - 1].released != 0)
        parts[plan.points[a - 1].released - 1].releasePoint = a - 1;
    if (plan.points[b - 1].released != 0)
        parts[plan.points[b - 1].released - 1].releasePoint = b - 1;
}

// Exchanges two placed parts (from 1); their release points name them again.
void exchangeParts(CutPlan& plan, std::vector<PlacedPart>& parts, int a, int b) {
    if (a == b)
        return;
    std::swap(parts[a - 1], parts[b - 1]);
    // After the swap each part has a new number, so the cut that releases it must carry that
    // number. A release point of -1 has no cut and is passed over.
    for (int q : {a, b}) {
        const int rp = parts[q - 1].releasePoint;
        if (rp >= 0 && rp < static_cast<int>(plan.points.size()))
            plan.points[rp].released = q;
    }
}

// A part blocks a cut when its far corner lies beyond the cut in both X and Y. For a cut at (1000,
// 500) a part ending at (1200, 600) blocks, one ending at (1000, 600) does not. An empty part
// range blocks nothing.
bool blockedCut(const std::vector<PlacedPart>& parts, const CutPoint& c, int firstPart, int lastPart) {
    for (int j = firstPart; j <= lastPart; ++j) {
        if (j == c.released)
            continue;
        const PlacedPart& pj = parts[j - 1];
        if (c.x < pj.x2 - 0.001f && c.y < pj.y2 - 0.001f)
            return true;
    }
    return false;
}

// Tells whether the earlier cuts leave a piece the blade can span from this candidate. The X and Y
// conditions may be met by two different earlier cuts. At position 1 there is none to compare
// with, so the result is false.
bool passesReach(const CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s, int pos,
                 const CutCandidate& c) {
    const CutPoint& cp = plan.points[c.position - 1];
    bool yFlag = false;
    bool xFlag = false;
    for (int q = pos - 1; q >= 1; --q) {
        const CutPoint& f = plan.points[q - 1];
        const float gapX = f.x - c.x;
        const float gapY = f.y - c.y;
        // An earlier cut farther out in X does not bound the piece in Y, so the span then runs to
        // the sheet's edge; X is handled the same way.
        const float spanY = gapX > 0.01f ? s.sheetWidth - c.y : gapY;
        const float spanX = gapY > 0.01f ? s.sheetLength - c.x : gapX;
        if (spanY <= s.bladeStepY + 0.1f)
            yFlag = true;
        // A part wider than the blade step also passes when the span equals its own width, its far
        // side being already free.
        if (spanX <= s.bladeStepX + 0.1f ||
            (cp.released != 0 && std::fabs(spanX - releasedWidthPlan(parts, cp)) < 0.01f))
            xFlag = true;
        if (xFlag && yFlag)
            return true;
    }
    return false;
}

[[noreturn]] void tooManyPlan(const char* text) {
    disp_error(text);
    zrn_exit(kExitFatal);
}

} // namespace

// Selection in place: positions before pos are final, and parts firstPart to nextPart - 1 are
// already released. The parts released by the range must lie within firstPart..lastPart on entry.
void order_cuts(CutPlan& plan, std::vector<PlacedPart>& parts, const CutSetting& s, int first, int last,
                int firstPart, int lastPart, int mode) {
    int nextPart = firstPart;
    std::vector<CutCandidate> cands;
    for (int pos = first; pos <= last; ++pos) {
        cands.clear();
        for (int q = last; q >= pos; --q) {
            const CutPoint& c = plan.points[q - 1];
            // A part already released is gone from the sheet: only the attached ones block a cut.
            if ((c.x >= 0.01f || c.y >= 0.01f) && !blockedCut(parts, c, nextPart, lastPart)) {
                if (cands.size() >= static_cast<std::size_t>(kCutCandidatesMax))
                    tooManyPlan("ZRN post fatal error: more than 1000 cut candidates!!");
                cands.push_back(CutCandidate{c.x, c.y, q});
            }
        }
        // Only blocked cuts or points at the origin are left; they stay in their present order.
        if (cands.empty())
            return;
        std::stable_sort(cands.begin(), cands.end(), [mode](const CutCandidate& a, const CutCandidate& b) {
            if (mode == 1)
                return a.x != b.x ? a.x > b.x : a.y > b.y;
            return a.y != b.y ? a.y > b.y : a.x > b.x;
        });
        // When no candidate passes the reach test, the first one in sort order is taken, so a
        // position is still filled.
        const CutCandidate* chosen = &cands.front();
        for (const CutCandidate& c : cands)
            if (passesReach(plan, parts, s, pos, c)) {
                chosen = &c;
                break;
            }
        exchangePoints(plan, parts, chosen->position, pos);
        const int released = plan.points[pos - 1].released;
        if (released != 0) {
            exchangeParts(plan, parts, released, nextPart);
            ++nextPart;
        }
    }
}

// Walks the cuts while summing the shifts in offset, the sheet X that lies at the table's zero. A
// new group opens at a cut that the present offset cannot serve.
void plan_groups(CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s) {
    CutGroups& g = plan.groups;
    const int n = static_cast<int>(plan.points.size());
    const int partCount = static_cast<int>(parts.size());
    const float table = s.tableLength;
    g.bounds = {0};
    g.shifts = {0.0f};
    g.releasedParts = {0};
    float offset = 0.0f;
    if (plan.outOfTable)
        g.shifts[0] = offset = s.sheetLength - table;

    const auto pt = [&](int p) -> const CutPoint& { return plan.points[p - 1]; };
    int last = n;
    int partsBefore = partCount;
    // Searches from the end for the last cut that needs a shifted sheet: beyond the table or in
    // the clamp zone. The cuts after it can run at offset 0. For a remnant all positions are
    // examined.
    if (!s.remnant) {
        last = n == 0 ? 0 : 1; // a pattern without points has no position to reach
        int passed = 0;
        for (int p = n; p >= 1; --p) {
            const CutPoint& c = pt(p);
            if (nearReach(parts, c, s) > table || (c.x < s.clampX && c.y < s.clampY)) {
                last = p;
                break;
            }
            if (c.released != 0)
                ++passed;
        }
        partsBefore = partCount - passed;
    }

    const auto openGroup = [&](int i, float shift) {
        if (g.count() + 1 > kCutGroupsMax)
            tooManyPlan("ZRN post fatal error: more than 100 repositioning groups!!");
        int released = 0;
        for (int p = 1; p < i; ++p)
            if (pt(p).released != 0)
                ++released;
        g.bounds.push_back(i - 1);
        g.shifts.push_back(shift);
        g.releasedParts.push_back(released);
        offset += shift;
    };

    // Here far is the largest X still to be cut up to last; a wide part counts with its first
    // slitting cut if that fits on the table together with its own X.
    for (int i = 1; i <= last; ++i) {
        const float x = pt(i).x;
        const float y = pt(i).y;
        float far = 0.0f;
        for (int k = i; k <= last; ++k) {
            const float xk = pt(k).x;
            const float reach = fullReach(parts, pt(k), s) - s.bladeLength;
            far = std::max(far, reach > xk && reach - xk <= table ? reach : xk);
        }
        const float r = nearReach(parts, pt(i), s);
        // The cut lies behind the table's zero, so the sheet goes back. With offset 2000, table
        // 2500, x 1500 and far 3000 the shift is -1500 and the new offset 500.
        if (x < offset - 0.1f) {
            openGroup(i, far - x > table ? x - offset : std::max(far - (offset + table), -offset));
        } else if (y < s.clampY && x < offset + s.clampX - 0.1f) {
            // First try to bring the farthest remaining cut to the table's end. If this cut would
            // still be in the clamp zone, it is itself put at the table's end.
            float sh = far - (offset + table);
            const float repo = plan.outOfTable ? 0.0f : s.totalRepositioning;
            if (plan.outOfTable) {
                if (x < offset + s.clampX + sh)
                    sh = x - (offset + table);
            } else if (x < repo + s.clampX + offset + sh) {
                sh = x - (repo + offset + table);
            }
            // Limits the backward shift: the offset may not fall below the remnant's offset less
            // the program's repositioning, or below 0 without a remnant in the clamp zone.
            if (plan.remnantInClampZone) {
                if (offset + sh < plan.remnantOffset - repo)
                    sh = (plan.remnantOffset - repo) - offset;
            } else if (offset + sh < 0.0f) {
                sh = -offset;
            }
            openGroup(i, sh);
        } else if (x > offset + table) {
            openGroup(i, far - (offset + table));
        } else if (std::fabs(x - offset) >= 0.001f && r - x <= table && r > offset + table) {
            openGroup(i, s.repositionOption == 1 ? r - (offset + table) : x - offset);
        }
    }
    // A closing group takes the sheet back to offset 0 for the cuts after last.
    if (offset >= 0.01f) {
        if (g.count() + 1 > kCutGroupsMax)
            tooManyPlan("ZRN post fatal error: more than 100 repositioning groups!!");
        g.bounds.push_back(last);
        g.shifts.push_back(-offset);
        g.releasedParts.push_back(partsBefore);
    }
    // The final entry only closes the last group; count() leaves it out.
    g.bounds.push_back(n);
    g.shifts.push_back(0.0f);
    g.releasedParts.push_back(partCount);
}

// Groups are ranges of positions, so the overall order must stand before they are planned. The
// second ordering then moves cuts only inside their own group.
void plan_cuts(CutPlan& plan, std::vector<PlacedPart>& parts, const CutSetting& s) {
    const int n = static_cast<int>(plan.points.size());
    order_cuts(plan, parts, s, 1, n, 1, static_cast<int>(parts.size()), 1);
    plan_groups(plan, parts, s);
    CutGroups& g = plan.groups;
    for (int k = 1; k <= g.count(); ++k)
        order_cuts(plan, parts, s, g.bound(k) + 1, g.bound(k + 1), g.released(k) + 1, g.released(k + 1), 0);
    // Taken off after the ordering: the last point keeps its place in the plan, but no group cuts
    // it.
    if (s.remnant)
        g.bound(g.count() + 1) -= 1;
}

} // namespace nstzrn
