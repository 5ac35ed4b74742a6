// The cut program of one pattern: the header blocks, the repositioning and cuts of every planned
// group, the slitting of parts longer than the blade, and the end sequence that takes the strip
// or the last part off the table. Lengths are hundredths of a millimetre here; the block writers
// turn them into the machine's unit.
#include "postpro/shearpost/zrncut.h"

#include "platform/nstnotice/nstnotice.h"
#include "postpro/shearpost/zrn.h"

#include <algorithm>
#include <cmath>

namespace nstzrn {

namespace {

// The L-shear's front-cut offset and end-sequence steps (hundredths of a millimetre).
constexpr float kLshearFront = 100000.0f;
constexpr float kLshearStrip = 65000.0f;

void mBlock(int m) {
    put_block(kNoCode, kNoLength, kNoLength, m);
}

void moveX(float x) {
    put_block(70, x, kNoLength, kNoCode);
}

void moveY(float y) {
    put_block(70, kNoLength, y, kNoCode);
}

// T word of an L-shear cut by the free length along Y.
int lshearTool(float freeY) {
    // Up to 150 mm gives 422, up to 500 mm 421, beyond that 420; a free length of 20000 (200 mm)
    // gives 421.
    return freeY <= 15000.0f ? 422 : freeY <= 50000.0f ? 421 : 420;
}

[[noreturn]] void scrapCutFails(const char* text) {
    disp_error(text);
    zrn_exit(kExitFatal);
}

// One call of the writer: the values it carries from block to block.
class CutProgram {
  public:
    // The plan, parts and setting are kept as references and must outlive the object. The table
    // width comes in thousandths of the machine unit: 60000 on an inch machine becomes 152400
    // hundredths of a millimetre.
    CutProgram(const CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s,
               float sheetLength, float sheetWidth)
        : plan_(plan), parts_(parts), s_(s), sheetL_(sheetLength), sheetW_(sheetWidth),
          tableL_(s.tableLength * 100.0f), tableW_(zj.tableWidth / 1000.0f * (zj.inch ? 25.4f : 1.0f) * 100.0f),
          edgeTrim_(plan.edgeTrim), bottomStart_(sheetLength * 100.0f), skipped_(plan.points.size(), false) {
        // Cuts at X 0 without an M code do not count, as they would pull the smallest X to zero
        // and the edge trim in position() would not find its cut.
        for (const CutPoint& p : plan.points)
            if (p.x > 0.001f || p.mcode != 0)
                minReleaseX_ = std::min(minReleaseX_, p.x);
    }

    // The order matters: the ending starts from the sheet shift, the bottom start and the last
    // position that the groups leave behind.
    void write(bool firstCall) {
        header(firstCall);
        const CutGroups& g = plan_.groups;
        for (int k = 1; k <= g.count(); ++k)
            group(k);
        ending();
    }

  private:
    const CutPoint& pt(int p) const { return plan_.points[static_cast<std::size_t>(p - 1)]; }
    // Null for a trimming cut and for a number outside the part list; callers treat both as a cut
    // that releases nothing.
    const PlacedPart* released(const CutPoint& c) const {
        return c.released > 0 && c.released <= static_cast<int>(parts_.size())
                   ? &parts_[static_cast<std::size_t>(c.released - 1)]
                   : nullptr;
    }
    const PartType* typeOf(const PlacedPart& p) const {
        return p.type >= 1 && p.type <= static_cast<int>(zj.partTypes.size())
                   ? &zj.partTypes[static_cast<std::size_t>(p.type - 1)]
                   : nullptr;
    }

    void header(bool firstCall) {
        // The remnant flag turns on the edge trim tracking whatever the plan says.
        if (zj.remnant)
            edgeTrim_ = true;
        if (zj.thickness < 0.6f)
            mBlock(85);
        if (firstCall) {
            put_thickness_code();
            put_optional_m33();
        }
        if (!zj.lshear) {
            const float t = zj.thickness;
            int m;
            // The M code follows the thickness, with other limits for blade index 2: 2.0 gives 82
            // there and 81 otherwise. Above 3.5 on blade index 2 no block is written.
            if (zj.bladeIndex == 2)
                m = t <= 0.9f ? 80 : t <= 1.5f ? 81 : t <= 2.2f ? 82 : t <= 3.0f ? 83 : t <= 3.5f ? 84 : 0;
            else
                m = t <= 1.6f ? 80 : t <= 2.3f ? 81 : 82;
            if (m != 0)
                mBlock(m);
        }
        put_block(92, 183000.0f, 127000.0f, kNoCode);
        if (zj.unloadMode != 0) {
            // Each part type in use is defined once, in the order in which the parts first name
            // it.
            std::vector<int> seen;
            for (const PlacedPart& p : parts_)
                if (std::find(seen.begin(), seen.end(), p.type) == seen.end()) {
                    seen.push_back(p.type);
                    put_part_definition(p.type);
                }
        }
        // Comes before the groups because it sets moved_, which the first group takes off its own
        // shift.
        if (zj.lshear)
            lshearFrontCut();
    }

    // Joins the first group's shift to the front cut where it can. With a total repositioning of
    // 30000 and a first shift of 50000, v is 20000, corr_ -20000, the front offset 80000 and
    // moved_ 50000, so the first group has nothing left to shift.
    void lshearFrontCut() {
        if (zj.totalRepo[0] != 0) {
            repo_ = zj.totalRepo[0] / 10.0f * (zj.inch ? 25.4f : 1.0f);
            const float v = plan_.groups.shifts[0] * 100.0f - repo_;
            // These limits keep the front offset, corr_ + kLshearFront, between 0 and the table
            // length; a correction outside them is dropped and corr_ stays 0.
            if ((v > 0.0f && v <= kLshearFront + 0.1f && v <= zj.lshearA - 10000.0f) ||
                (v < 0.0f && -v <= tableL_ - kLshearFront + 0.1f)) {
                corr_ = -v;
                corrected_ = true;
            }
        }
        moveY(std::min(sheetW_ * 100.0f + 3000.0f, tableW_ - 4000.0f));
        moveX(moved_ + tableL_ - (corr_ + kLshearFront));
        moved_ = repo_ - corr_;
        put_block(106, -(corr_ + kLshearFront), kNoLength, 200);
    }

    void clampMove(bool xFirst, float x, float y) {
        // M86 / M87 around the first move after a repositioning on a table index 0 machine.
        if (xFirst) {
            if (clamp_)
                mBlock(86);
            moveX(x);
            if (clamp_)
                mBlock(87);
            moveY(y);
        } else {
            // When X does not grow, Y goes first, and the M86 / M87 pair is written only if Y
            // rises.
            const bool wrap = clamp_ && y > zj.lastY;
            if (wrap)
                mBlock(86);
            moveY(y);
            if (wrap)
                mBlock(87);
            moveX(x);
        }
    }

    // The clamp position before a repositioning step: below the cuts already made, or in the
    // widest gap of the cut outline within the table's reach.
    void reposition(int g, float t) {
        const int before = plan_.groups.bounds[static_cast<std::size_t>(g - 1)];
        // The near X on the table: after the step when the sheet goes forward, before it when the
        // sheet goes back. The Y starts at the lowest cut already made up to that X.
        float cx = t > 0.0f ? (moved_ + t) / 100.0f : moved_ / 100.0f;
        float cy = sheetW_;
        for (int p = 1; p <= before; ++p)
            if (pt(p).x <= cx)
                cy = std::min(cy, pt(p).y);
        if (before >= 1) {
            struct Pair {
                float x, y;
            };
            // The outline starts with the sheet's far corner. Each cut removes the corners beyond
            // it in both directions or level with it in one, leaving the steps of the remaining
            // sheet.
            std::vector<Pair> outline{{sheetL_, sheetW_}};
            for (int p = 1; p <= before; ++p) {
                const Pair q{std::max(pt(p).x, cx), pt(p).y};
                outline.erase(std::remove_if(outline.begin(), outline.end(),
                                             [&](const Pair& o) {
                                                 return o.y == q.y || o.x == q.x || (o.x > q.x && o.y > q.y);
                                             }),
                              outline.end());
                outline.push_back(q);
            }
            std::stable_sort(outline.begin(), outline.end(),
                             [](const Pair& a, const Pair& b) { return a.x < b.x; });
            // A backward step carries the clamp position along, so the usable reach shrinks by the
            // length of that step.
            const float reach = moved_ / 100.0f + s_.tableLength - 2.54f + (t < 0.0f ? t / 100.0f : 0.0f);
            float widest = 0.0f;
            const Pair* at = nullptr;
            for (std::size_t k = 0; k < outline.size() && outline[k].x <= reach; ++k) {
                const float next = k + 1 < outline.size() ? outline[k + 1].x : sheetL_;
                if (!at || next - outline[k].x > widest) {
                    widest = next - outline[k].x;
                    at = &outline[k];
                }
            }
            // Only a step at least 508 mm wide replaces the position found first; on equal widths
            // the one with the smaller X wins.
            if (at && widest >= 508.0f) {
                cx = at->x;
                cy = at->y;
            }
        }
        // On table index 0 the position lies 270 mm below the cut edge, otherwise 2 mm above it,
        // then is held between 50 mm and the table width less 41.3 mm.
        cy += zj.tableIndex == 0 ? -270.0f : 2.0f;
        cy = std::min(std::max(cy, 50.0f), tableW_ / 100.0f - 41.3f);
        const float x = cx * 100.0f;
        const float y = cy * 100.0f;
        clampMove(x > zj.lastX, x, y);
        // The first repositioning of the program is written with code 25, the later ones with 27.
        put_block(repoCode_, t, kNoLength, kNoCode);
        repoCode_ = 27;
        repositioned_ = true;
        // Set after the move, so it acts on the next one: a further step of the same shift or the
        // first cut of the group.
        if (zj.tableIndex == 0)
            clamp_ = true;
        moved_ += t;
    }

    void group(int g) {
        const CutGroups& groups = plan_.groups;
        clamp_ = false;
        float s = groups.shifts[static_cast<std::size_t>(g - 1)] * 100.0f;
        // The L-shear position follows the planned shifts, while the shift still to be written for
        // group 1 loses what the front cut has already moved.
        if (zj.lshear) {
            if (g == 1 && corrected_)
                lshearPos_ = repo_;
            else
                lshearPos_ += s;
            if (g == 1)
                s -= moved_;
        }
        if (std::fabs(s) >= 0.1f) {
            const float mag = std::fabs(s);
            // A shift longer than the table is split: 600000 on a table of 250000 gives two steps
            // of 250000 and a last one of 100000. The 0.1 keeps a rounding remainder from adding a
            // step.
            int k = static_cast<int>(mag / tableL_);
            if (k * tableL_ < mag - 0.1f)
                ++k;
            const float dir = s < 0.0f ? -1.0f : 1.0f;
            for (int step = 1; step <= k; ++step)
                reposition(g, step < k ? dir * tableL_ : s - dir * tableL_ * static_cast<float>(k - 1));
        }
        const int first = groups.bounds[static_cast<std::size_t>(g - 1)] + 1;
        const int last = groups.bounds[static_cast<std::size_t>(g)];
        for (int i = first; i <= last; ++i)
            position(i, first, last);
    }

    void position(int i, int first, int last) {
        const CutPoint& c = pt(i);
        const PlacedPart* part = released(c);
        const float x = c.x * 100.0f;
        const float y = c.y * 100.0f;
        const float w = part ? (part->x2 - part->x1) * 100.0f : 0.0f;
        const float h = part ? (part->y2 - part->y1) * 100.0f : 0.0f;
        float freeX = w;
        float freeY = h;
        // A trimming cut has no part to give its size, so its piece is measured to the nearest
        // earlier cut or the sheet edge. Skipped cuts are left out because they were not made.
        if (zj.lshear && !part) {
            float fx = sheetL_;
            float fy = sheetW_;
            for (int j = 1; j < i; ++j) {
                if (skipped_[static_cast<std::size_t>(j - 1)])
                    continue;
                if (pt(j).x < fx && pt(j).y <= c.y + 0.001f)
                    fx = pt(j).x;
                if (pt(j).y < fy && pt(j).x <= c.x + 0.001f)
                    fy = pt(j).y;
            }
            freeX = (fx - c.x) * 100.0f;
            freeY = (fy - c.y) * 100.0f;
        }
        // Drops a trimming cut when the cuts before and after it share its Y and one blade length
        // covers the gap. With cuts at 3000, 2000 and 1000 mm and a blade of 2540, the one at 2000
        // goes. Testing i != last also keeps i + 1 inside the group.
        if (i != first && i != last && !part && !released(pt(i + 1))) {
            const float ny = pt(i + 1).y * 100.0f;
            const float nx = pt(i + 1).x * 100.0f;
            if (std::fabs(ny - y) <= 0.1f && std::fabs(y - lastCutY_) <= 0.1f &&
                std::fabs(ny - lastCutY_) <= 0.1f && lastCutX_ - nx < s_.bladeLength * 100.0f) {
                skipped_[static_cast<std::size_t>(i - 1)] = true;
                return;
            }
        }
        // Not updated for a skipped cut, so a run of merges is measured from the last cut that was
        // kept.
        lastCutX_ = x;
        lastCutY_ = y;
        // At or above the level of a finished edge trim the strip is already off, so the cut is
        // left out.
        if (!(c.y < cutLevel_ - 0.001f))
            return;
        // The first cut after a repositioning puts M86 / M87 around its outward or upward moves.
        // When neither axis grows no pair is written, but the flag is still cleared.
        if (clamp_) {
            if (x > zj.lastX) {
                mBlock(86);
                moveX(x);
                if (zj.lastY < y)
                    moveY(y);
                mBlock(87);
            } else if (zj.lastY < y) {
                mBlock(86);
                moveY(y);
                mBlock(87);
            }
            clamp_ = false;
        }
        // Remembers the smallest X at which a cut came down to the lower edge; the ending removes
        // the strip from there. It must be read before cutPoint moves the coordinate past the
        // edge.
        if (y < 0.01f && x < bottomStart_)
            bottomStart_ = x;
        cutPoint(x, y, w, h, freeX, freeY, c, part);
        // A cut at X 0 lowers the level by itself. Otherwise, with the sheet unshifted and the cut
        // at the smallest release X, an extra cut 5 mm past X 0 takes off the edge, and the level
        // drops to its Y.
        if (edgeTrim_) {
            if (c.x <= 0.001f) {
                cutLevel_ = c.y;
            } else if (moved_ <= 0.1f && c.x - 0.001f <= minReleaseX_ &&
                       (!zj.remnant || parts_.empty() || c.y + 0.001f >= parts_.back().y2) &&
                       y < sheetW_ * 100.0f - 0.1f) {
                if (zj.lshear)
                    put_block_t(90, -500.0f, kNoLength, kNoCode, 3);
                else
                    put_block(90, -500.0f, kNoLength, 3);
                cutLevel_ = c.y;
            }
        }
    }

    // The smaller scrap limits are tested first, so a piece that fits both pairs gets 228.
    int scrapCode(float a, float b) const {
        if (a <= zj.lshearE && b <= zj.lshearF)
            return 228;
        if (a <= zj.lshearG && b <= zj.lshearH)
            return 229;
        return zj.m03Substitution ? 3050 : 3;
    }

    // Steps 5 and 6 of a cut: the cut block itself.
    void cutBlock(float x, float y, int m, float freeX, float freeY, const PlacedPart* part) {
        if (!zj.lshear) {
            if (zj.unloadMode == 0 || !part) {
                // The sorting blocks must precede the cut that releases the part. An unknown part
                // type writes none, and the cut still follows.
                if (part && zj.sortCodes) {
                    if (const PartType* t = typeOf(*part)) {
                        if (t->sortCode != 0)
                            mBlock(t->sortCode);
                        if (t->extraM13)
                            mBlock(13);
                    }
                }
                put_block(90, x, y, m);
            } else {
                put_unload_cut(x, y, 408, part->type);
            }
            return;
        }
        // The tool follows the free length along Y. The M word is the part's own, or for a
        // trimming cut it is chosen from the size of the scrap.
        const int t = lshearTool(freeY);
        const int mm = part ? m : scrapCode(freeX, freeY);
        if (zj.unloadMode == 0 || !part)
            put_block_t(90, x, y, t, mm);
        else
            put_unload_cut(x, y, t, part->type);
    }

    void cutPoint(float x, float y, float w, float h, float freeX, float freeY, const CutPoint& c,
                  const PlacedPart* part) {
        // A point on the far edge of the sheet has nothing to separate and writes no block.
        if (!(x < sheetL_ * 100.0f - 0.1f && y < sheetW_ * 100.0f - 0.1f))
            return;
        // A cut on the near edge is placed 5 mm past it, in X and in Y alike.
        if (x < 0.01f)
            x = -500.0f;
        if (y < 0.01f)
            y = -500.0f;
        const int m = part ? c.mcode : 3;
        // Going outwards X moves before Y, going back Y moves first. On an unchanged Y no separate
        // move is written.
        if (zj.lastY != y) {
            if (x > zj.lastX)
                moveX(x);
            else if (x < zj.lastX)
                moveY(y);
        }
        if (w > s_.bladeLength * 100.0f) {
            slit(x, y, w, h, m, part);
            return;
        }
        cutBlock(x, y, m, freeX, freeY, part);
    }

    // A part longer than the blade: cut along X in slitting steps from its far end, between M14
    // and M15, shifting the sheet when its far end lies beyond the table; then its own cut.
    void slit(float x, float y, float w, float h, int m, const PlacedPart* part) {
        // The step is kept in thousandths of the machine unit: 24000 on an inch machine becomes
        // 60960.
        float step = zj.slittingStep / 1000.0f * 100.0f;
        if (zj.inch)
            step *= 25.4f;
        const float bl = s_.bladeLength * 100.0f;
        // At the sheet's edge x is already -500, so the far end is the width alone.
        const float e = x >= 0.0f ? x + w : w;
        bool shiftOpen = false;
        float rep = 0.0f;
        // The first slitting cut stands one blade before the far end. If that is past the table,
        // the sheet is shifted by just the excess, which puts the cut at the table's end. The
        // shift is undone below, so moved_ does not count it.
        if (bl + tableL_ + moved_ + 0.1f < e) {
            rep = e - tableL_ - bl - moved_;
            moveX(moved_ + tableL_);
            moveY(std::max(zj.tableIndex == 0 ? y + h - 27000.0f : y + 200.0f, 5000.0f));
            put_block(27, rep, kNoLength, kNoCode);
            if (zj.tableIndex == 0) {
                if (zj.lastX < e - bl) {
                    mBlock(86);
                    moveX(e - bl);
                    if (zj.lastY < y)
                        moveY(y);
                    mBlock(87);
                } else if (zj.lastY < y) {
                    mBlock(86);
                    moveY(y);
                    mBlock(87);
                }
            }
            shiftOpen = true;
        }
        // Slitting cuts before the part's own cut. A width of 500000 with a blade of 254000 and a
        // step of 60960 leaves 246000, four steps and a rest, so five cuts.
        int n = static_cast<int>((w - bl) / step);
        if ((w - bl) - 0.1f > n * step)
            ++n;
        float xc = e - bl;
        // The L-shear gets M14 as a block of its own; otherwise the code rides on the first
        // slitting cut.
        if (zj.lshear)
            mBlock(14);
        for (int k = 1; k <= n; ++k) {
            if (zj.lshear)
                put_block_t(90, xc, y, 423, kNoTMcode);
            else
                put_block(90, xc, y, k == 1 ? 14 : kNoCode);
            // The last slitting cut stands one full step before x, so the odd remainder falls
            // between the last two. In the example above they stand 63120 and 60960 from x.
            const float next = k == n ? x : (k == n - 1 ? step + x : xc - step);
            // The next cut would lie behind the zero of the shifted table, so the sheet goes back
            // first, and only once.
            if (shiftOpen && next < rep + moved_) {
                moveX(std::min(xc, moved_ + tableL_));
                put_block(27, -rep, kNoLength, kNoCode);
                shiftOpen = false;
            }
            // Y drops 1 mm below the cut line before X travels to the next cut.
            moveY(y - 100.0f);
            moveX(next);
            xc = next;
        }
        mBlock(15);
        cutBlock(x, y, m, w, h, part);
    }

    void ending() {
        // The lowest cut in millimetres that is not below the clamp limit. Without one the large
        // start value stays and stands for a strip too wide to trim.
        float minY = 1000000.0f;
        for (const CutPoint& p : plan_.points) {
            if (p.y >= s_.clampY)
                minY = std::min(minY, p.y);
        }
        if (zj.passFlag) {
            moveY(tableW_ - (repositioned_ ? 200.0f : 0.0f));
            moveX(tableL_ + moved_);
            mBlock(0);
            mBlock(0);
            put_block(92, 183000.0f, 127000.0f, kNoCode);
        } else if (zj.remnant || minY > zj.edgeTrimWidthLimit) {
            if (!zj.lshear && zj.unloadMode == 0)
                lastCutEnd(minY);
            else
                unloadEnd();
        } else if (!zj.lshear) {
            bottomStripEnd(minY);
        } else {
            lshearEnd(minY);
        }
    }

    // Cuts off the bottom strip from bottomStart_ down to the table's reach b. With bottomStart_
    // 400000, b 250000, step 60000 and moved_ 0 the cuts fall at 340000, 280000 and 250000 after
    // shifts of 90000, -60000 and -30000, which add up to 0.
    void bottomStripEnd(float minY) {
        const float b = (zj.tableIndex == 0 ? s_.tableLength - 3.8f : s_.tableLength) * 100.0f;
        const float step = zj.bladeKeptX * 100.0f;
        float d = bottomStart_ - b;
        if (!zj.remnant && bottomStart_ > b) {
            const float e = d - step - moved_;
            int n = static_cast<int>(d / step);
            if (n * step < d - 0.1f)
                ++n;
            if (zj.lastY < minY * 100.0f)
                moveY(minY * 100.0f);
            // Within one step of the table's reach a single cut does it, and no shift is written.
            if (step + b >= bottomStart_)
                n = 1;
            float yr = 0.0f;
            if (n != 1) {
                yr = std::max(minY * 100.0f + (zj.tableIndex == 0 ? -27000.0f : 200.0f), 5000.0f);
                if (zj.lastY < 20000.0f)
                    moveY(20000.0f);
                moveX(b);
                moveY(yr);
                put_block(27, e, kNoLength, kNoCode);
            }
            float xk = bottomStart_;
            for (int k = 1; k <= n; ++k) {
                xk = std::max(xk - step, b);
                if (zj.lastY < 20000.0f)
                    moveY(20000.0f);
                moveX(xk);
                put_block(90, kNoLength, -700.0f, 3);
                if (k < n) {
                    d -= step;
                    moveY(20000.0f);
                    moveX(xk - step);
                    moveY(yr);
                    // The last shift is only what remains of d, so the final cut at b finds the
                    // sheet back in place.
                    put_block(27, k == n - 1 ? -d : -step, kNoLength, kNoCode);
                }
            }
        }
        if (zj.remnant)
            moveX(b);
        if (bottomStart_ <= b) {
            if (zj.lastY < 20000.0f)
                moveY(20000.0f);
            moveX(b);
        }
        // On table index 0 the end position lies 45 mm below the last remnant part or the lowest
        // cut, and not below 0.
        float y;
        if (zj.tableIndex != 0)
            y = -762.0f;
        else if (zj.remnant && !parts_.empty())
            y = std::max(parts_.back().y2 * 100.0f - 4500.0f, 0.0f);
        else
            y = std::max(minY * 100.0f - 4500.0f, 0.0f);
        moveY(y);
        mBlock(35);
        put_block(50, kNoLength, kNoLength, kNoCode);
    }

    void lastCutEnd(float minY) {
        if (zj.lastCutMode != 1) {
            put_block(50, kNoLength, kNoLength, kNoCode);
            return;
        }
        float x0 = parts_.empty() ? 0.0f : parts_.back().x2 * 100.0f;
        const float y0 = parts_.empty() ? 0.0f : parts_.back().y2 * 100.0f;
        // The end of the piece: the last part plus the spacing for a remnant, the full sheet
        // length otherwise.
        x0 = zj.remnant ? x0 + zj.spacingX * 100.0f : sheetL_ * 100.0f;
        // A piece that ends short of the length limit is pulled back until its end stands at that
        // limit. The shift is negative, and with a single group it takes code 25 instead of 27.
        if (x0 - moved_ < zj.edgeTrimLengthLimit * 100.0f) {
            if (zj.tableIndex != 0) {
                bottomStripEnd(minY);
                return;
            }
            moveY(121920.0f);
            moveX(moved_ + 508.0f);
            moveY(std::max((zj.remnant ? y0 : minY * 100.0f) - 27000.0f, 5000.0f));
            put_block(plan_.groups.count() == 1 ? 25 : 27, x0 - zj.edgeTrimLengthLimit * 100.0f - moved_,
                      kNoLength, kNoCode);
        }
        moveY(126500.0f);
        put_block(10, x0, kNoLength, kNoCode);
    }

    void unloadEnd() {
        const PlacedPart* lastPart = parts_.empty() ? nullptr : &parts_.back();
        const PartType* t = lastPart ? typeOf(*lastPart) : nullptr;
        int m = zj.lshear ? 3050 : 3;
        // For a remnant the last part's type gives the M code; with no part or an unknown type the
        // default stays.
        if (zj.remnant)
            m = t ? t->mcode : m;
        if (zj.unloadMode != 0 && zj.remnant && lastPart)
            put_unload_move(lastPart->type);
        else
            put_block_t(10, kNoLength, kNoLength, kNoCode, m);
    }

    void lshearEnd(float minY) {
        const float a = zj.lshearA, b = zj.lshearB, c = zj.lshearC, d = zj.lshearD;
        const int t = lshearTool(minY * 100.0f);
        const int m = scrapCode(kLshearStrip, minY * 100.0f);
        const float yp = std::max(4000.0f, minY * 100.0f);
        if (zj.lastY < yp - 0.1f)
            moveY(yp);
        float q;
        // If the span from c to d plus 170 mm fits in one strip, no cycle is needed. Otherwise the
        // cycle block is written, and q is set 250 mm past c.
        if ((d - c) + 17000.0f - 0.1f <= kLshearStrip) {
            q = lshearPos_ + d;
        } else {
            const float base = corr_ + kLshearFront;
            put_cycle_g105(a + base, b + base, c + base, c + base + 25000.0f, 1, bottomStart_);
            q = lshearPos_ + c + 25000.0f;
        }
        if (kLshearStrip < q - (lshearPos_ + c) + 17000.0f - 0.1f)
            scrapCutFails("Cannot complete ZRN scrap cut - Maximum X for M229 scrap is too small.");
        // Shifts the sheet so that the first strip cut, 650 mm before bottomStart_, stands at the
        // table's end. Both moved_ and q follow each shift from here on.
        const float f = bottomStart_ - tableL_ - kLshearStrip - moved_;
        if (f > 0.1f) {
            moveX(f + moved_);
            moveY(yp);
            put_block(27, f, kNoLength, kNoCode);
            moved_ += f;
            q += f;
        }
        // Strip cuts of 650 mm each, the last placed at 65000. A start of 300000 gives four:
        // 235000, 170000, 105000 and 65000. A start of 65000 or less gives none.
        int n = static_cast<int>((bottomStart_ - kLshearStrip) / kLshearStrip);
        if (n * kLshearStrip < bottomStart_ - kLshearStrip - 0.1f)
            ++n;
        bool frontDone = false;
        float xk = bottomStart_;
        for (int k = 1; k <= n; ++k) {
            xk = k == n ? kLshearStrip : xk - kLshearStrip;
            if (!frontDone) {
                // The distance of this cut past the table's end once the sheet is at its final
                // shift. While it exceeds the front offset, the sheet goes back one strip at a
                // time as q requires.
                const float u = xk - (tableL_ - (lshearPos_ + c - 10000.0f));
                if (u > corr_ + kLshearFront + 0.1f && xk <= q + 7000.0f) {
                    moveY(yp);
                    moveX(xk);
                    put_block(27, -kLshearStrip, kNoLength, kNoCode);
                    moved_ -= kLshearStrip;
                    q -= kLshearStrip;
                }
                // Now the sheet can take its final shift. The 106 block carries the remaining
                // distance, and frontDone keeps the later cuts from shifting again.
                if (u <= corr_ + kLshearFront + 0.1f) {
                    const float rr = -(moved_ + lshearPos_ + c - 10000.0f);
                    moveY(yp);
                    moveX(std::min(xk, moved_ + tableL_ + rr));
                    put_block(27, rr, kNoLength, kNoCode);
                    moved_ += rr;
                    q += rr;
                    const float gap = xk - (moved_ + tableL_);
                    if (gap > corr_ + kLshearFront + 0.1f)
                        scrapCutFails("Cannot complete ZRN scrap cut - G106 X > offset.");
                    put_block(106, gap, kNoLength, kNoCode);
                    frontDone = true;
                }
            }
            moveX(xk);
            put_block_t(90, kNoLength, -700.0f, t, m);
        }
        put_block(15, kNoLength, kNoLength, kNoCode);
    }

    const CutPlan& plan_;
    const std::vector<PlacedPart>& parts_;
    const CutSetting& s_;
    // The sheet sizes stay in millimetres while the table sizes below are in hundredths, so
    // comparing them needs the factor 100.
    float sheetL_;
    float sheetW_;
    float tableL_;
    float tableW_;
    // Sum of the sheet shifts so far; the sheet positions in reach run from moved_ to moved_ +
    // tableL_.
    float moved_ = 0.0f;
    int repoCode_ = 25;
    bool repositioned_ = false;
    bool clamp_ = false;
    bool edgeTrim_;
    // Starts far above the sheet so that no cut is dropped before the first edge trim.
    float cutLevel_ = 10000000.0f;
    float bottomStart_;
    float minReleaseX_ = 10000000.0f;
    // No cut yet: nothing to merge with.
    float lastCutX_ = 10000000.0f;
    float lastCutY_ = 10000000.0f;
    // Indexed from 0, so position p is entry p - 1.
    std::vector<bool> skipped_;
    float lshearPos_ = 0.0f;
    float corr_ = 0.0f;
    bool corrected_ = false;
    float repo_ = 0.0f; // the total repositioning, hundredths
};

} // namespace

// A new object for each call, so no shift or cut level carries over from the pattern before; the
// last position in zj is shared and does not start anew here.
void write_cut_program(const CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s,
                       float sheetLength, float sheetWidth, bool firstCall) {
    CutProgram program(plan, parts, s, sheetLength, sheetWidth);
    program.write(firstCall);
}

} // namespace nstzrn
