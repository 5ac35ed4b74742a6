// The comparison of a laser program's cuts with the cuts asked for.
#include "systemtests/ncvalidate/cuts.h"

#include "datalib/nsformat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace ncvalidate {
namespace {

// How far a cut of the kind asked for may start from where it should and still count as moved.
constexpr double kMovedWithin = 5.0;

bool near(double ax, double ay, double bx, double by, double tolerance) {
    return std::fabs(ax - bx) <= tolerance && std::fabs(ay - by) <= tolerance;
}

// Both start where the cut asked for starts (its reference point for a shape), within the
// tolerance and the rounding the interpreter is allowed at a pattern's position.
bool sameStart(const Cut& a, const Cut& b, double tolerance) {
    return near(a.x0, a.y0, b.x0, b.y0, tolerance + std::max(a.slack, b.slack));
}

// The same cut: kind, points, direction and sizes within the tolerance.
bool sameCut(const Cut& a, const Cut& b, double tolerance) {
    if (a.kind != b.kind || !sameStart(a, b, tolerance))
        return false;
    switch (a.kind) {
    case CutKind::Line:
        return near(a.x1, a.y1, b.x1, b.y1, tolerance);
    case CutKind::Arc:
        return a.ccw == b.ccw && near(a.x1, a.y1, b.x1, b.y1, tolerance) &&
               near(a.cx, a.cy, b.cx, b.cy, tolerance);
    case CutKind::Shape:
        if (a.shapeClass != b.shapeClass || a.sizes.size() != b.sizes.size())
            return false;
        for (std::size_t i = 0; i < a.sizes.size(); ++i) {
            // A slot's and a double D's contour has no corner: their R (the third word) cuts
            // nothing different.
            if (i == 2 && (a.shapeClass == 112 || a.shapeClass == 113))
                continue;
            if (std::fabs(a.sizes[i] - b.sizes[i]) > tolerance)
                return false;
        }
        // Angles within half the hundredth of a degree the interpreter's records carry (a turn
        // one hundredth off is another turn), one turn being no turn.
        return std::fabs(std::remainder(a.angle - b.angle, 360.0)) <= 0.005;
    }
    return false;
}

bool onSheet(double x, double y, double sheetX, double sheetY, double tolerance) {
    return x >= -tolerance && y >= -tolerance && x <= sheetX + tolerance && y <= sheetY + tolerance;
}

// ---- the words the interpreter passes over

std::string valueText(double v) {
    return std::isnan(v) ? std::string("none") : NsFormat("%g", v);
}

std::string dwellsText(const std::vector<double>& dwells) {
    if (dwells.empty())
        return "none";
    std::string text;
    for (const double d : dwells)
        text += (text.empty() ? "" : ", ") + NsFormat("%g s", d);
    return text;
}

// Within half the last digit the words are written with.
bool sameValue(double want, double got, double within) {
    if (std::isnan(want) || std::isnan(got))
        return std::isnan(want) == std::isnan(got);
    return std::fabs(want - got) <= within + 1e-9;
}

bool sameDwells(const std::vector<double>& want, const std::vector<double>& got) {
    if (want.size() != got.size())
        return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!sameValue(want[i], got[i], 0.0005))
            return false;
    return true;
}

const char* sideText(int side) {
    return side > 0 ? "G41" : side < 0 ? "G42" : "G40";
}

// The faults of what a cut made as asked stands under, each a clause after "the program": its
// compensation, its pierce, each word the part program gives (a feed, a set-up word or a cutting
// condition it has not given yet is not asked for), the shape's A, and the dwells before it. The
// dwells before the part's first laser statement may follow others in a program of many copies
// (the copy before it ends with its own). A cut read from a source knows none of them.
std::vector<std::pair<char, std::string>> recordFaults(const Cut& ec, const Cut& ac) {
    std::vector<std::pair<char, std::string>> faults;
    const PassedWords& e = *ec.passed;
    const PassedWords& a = *ac.passed;
    if (!e.known || !a.known)
        return faults;
    if (ec.side != ac.side)
        faults.emplace_back('G', NsFormat("cuts it under the compensation %s where %s is asked",
                                          sideText(ac.side), sideText(ec.side)));
    // The D word counts under a side only, and only where the part program gave one.
    if (ec.side != 0 && ec.side == ac.side && !std::isnan(e.compD) &&
        !sameValue(e.compD, a.compD, 0.0)) {
        const std::string made = std::isnan(a.compD) ? "" : " D" + valueText(a.compD);
        faults.emplace_back('d', NsFormat("cuts it under the compensation %s%s where %s D%s is "
                                          "asked",
                                          sideText(ac.side), made.c_str(), sideText(ec.side),
                                          valueText(e.compD).c_str()));
    }
    if (ec.pierce != ac.pierce)
        faults.emplace_back('I', ac.pierce ? std::string("pierces at its start where the part "
                                                         "runs on into it from the cut before")
                                           : std::string("runs on into it from the cut before "
                                                         "where the part pierces at its start"));
    if (!std::isnan(e.condition) && !sameValue(e.condition, a.condition, 0.0))
        faults.emplace_back('E', NsFormat("cuts it under the cutting condition E%s where E%s is "
                                          "asked",
                                          valueText(a.condition).c_str(),
                                          valueText(e.condition).c_str()));
    if (!std::isnan(e.feed) && !sameValue(e.feed, a.feed, 0.005))
        faults.emplace_back('F', NsFormat("cuts it under the feed F %s where F %s is asked",
                                          valueText(a.feed).c_str(), valueText(e.feed).c_str()));
    static const char kSetUp[5] = {'S', 'P', 'Q', 'R', 'L'};
    for (int i = 0; i < 5; ++i)
        if (!std::isnan(e.setUp[i]) && !sameValue(e.setUp[i], a.setUp[i], i == 3 ? 0.005 : 0.0))
            faults.emplace_back(kSetUp[i], NsFormat("cuts it under the laser set-up G24 %c %s "
                                                    "where %c %s is asked",
                                                    kSetUp[i], valueText(a.setUp[i]).c_str(),
                                                    kSetUp[i], valueText(e.setUp[i]).c_str()));
    if (!sameValue(e.a, a.a, 0.0))
        faults.emplace_back('A', NsFormat("cuts it under the shape's A %s where A %s is asked",
                                          valueText(a.a).c_str(), valueText(e.a).c_str()));
    const bool dwellsHold =
        sameDwells(e.dwells, a.dwells) ||
        (e.first && a.dwells.size() >= e.dwells.size() &&
         sameDwells(e.dwells, std::vector<double>(a.dwells.end() -
                                                      static_cast<std::ptrdiff_t>(e.dwells.size()),
                                                  a.dwells.end())));
    if (!dwellsHold)
        faults.emplace_back('D',
                            NsFormat("cuts it under the dwells %s before it where %s are "
                                     "asked",
                                     dwellsText(a.dwells).c_str(), dwellsText(e.dwells).c_str()));
    return faults;
}

// The actual cuts by the cell their start falls into: a search walks the neighbouring cells too,
// so that every cut starting within a cell's size of a point is seen, lowest index first. A
// search for free cuts passes over the taken ones, and drops a cell's leading taken cuts for
// good: many cuts at one place (a pattern whose shapes all fall on one point) cost no more than
// one each.
class CutIndex {
  public:
    CutIndex(const std::vector<Cut>& cuts, double cell) : cell_(cell) {
        for (std::size_t i = 0; i < cuts.size(); ++i)
            cells_[key(cellOf(cuts[i].x0), cellOf(cuts[i].y0))].cuts.push_back(i);
    }
    // Calls visit(i) for each cut near (x, y) until it returns false; with `taken`, only for the
    // cuts whose entry is 0.
    template <class Visit>
    void near(double x, double y, const std::vector<int>* taken, Visit visit) {
        struct Walk {
            const std::vector<std::size_t>* cuts;
            std::size_t at;
        };
        Walk walks[9];
        int count = 0;
        const long long cx = cellOf(x), cy = cellOf(y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find(key(cx + dx, cy + dy));
                if (it == cells_.end())
                    continue;
                Cell& c = it->second;
                if (taken)
                    while (c.firstFree < c.cuts.size() && (*taken)[c.cuts[c.firstFree]] != 0)
                        ++c.firstFree;
                walks[count++] = {&c.cuts, taken ? c.firstFree : 0};
            }
        for (;;) {
            int best = -1;
            for (int w = 0; w < count; ++w) {
                Walk& k = walks[w];
                while (taken && k.at < k.cuts->size() && (*taken)[(*k.cuts)[k.at]] != 0)
                    ++k.at;
                if (k.at < k.cuts->size() &&
                    (best < 0 || (*k.cuts)[k.at] < (*walks[best].cuts)[walks[best].at]))
                    best = w;
            }
            if (best < 0)
                return;
            Walk& next = walks[best];
            if (!visit((*next.cuts)[next.at++]))
                return;
        }
    }

  private:
    struct Cell {
        std::vector<std::size_t> cuts;
        std::size_t firstFree = 0;
    };
    long long cellOf(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
    static long long key(long long x, long long y) { return x * 1000003LL + y; }
    double cell_;
    std::unordered_map<long long, Cell> cells_;
};

// Far more cuts than asked for: a program whose pattern grew to thousands of shapes. Twice the
// cuts asked for (every cut doubled) is still compared cut by cut.
} // namespace

std::string CutOrigin(const Cut& expected) {
    if (expected.copy->empty())
        return NsFormat("source line %d", expected.line);
    if (expected.partLine)
        return NsFormat("%s, part program line %d", expected.copy->c_str(), expected.line);
    if (expected.line == 0)
        return *expected.copy;
    return NsFormat("%s, source line %d", expected.copy->c_str(), expected.line);
}

bool FarMore(std::size_t actual, std::size_t expected) {
    return actual > 2 * expected + 1000;
}

void ConditionsFromTables(std::vector<Cut>& expected) {
    // Cuts that held one record of their words hold one record of the words left (the originals
    // kept, so that no new record takes the place of one that was let go).
    std::unordered_map<const PassedWords*, std::pair<Shared<PassedWords>, Shared<PassedWords>>>
        left;
    for (Cut& c : expected) {
        auto [at, fresh] = left.try_emplace(&*c.passed, c.passed, c.passed);
        if (fresh) {
            PassedWords& w = at->second.second.edit();
            w.condition = PassedWords::kNone;
            w.feed = PassedWords::kNone;
            for (double& u : w.setUp)
                u = PassedWords::kNone;
        }
        c.passed = at->second.second;
    }
}

std::size_t CutCount(const std::vector<Cut>& cuts) {
    return static_cast<std::size_t>(
        std::count_if(cuts.begin(), cuts.end(), [](const Cut& c) { return c.beamOn; }));
}

std::string CutText(const Cut& cut) {
    switch (cut.kind) {
    case CutKind::Line:
        return NsFormat("line (%.3f, %.3f)-(%.3f, %.3f)", cut.x0, cut.y0, cut.x1, cut.y1);
    case CutKind::Arc:
        return NsFormat("%s arc (%.3f, %.3f)-(%.3f, %.3f) about (%.3f, %.3f)",
                        cut.ccw ? "counter-clockwise" : "clockwise", cut.x0, cut.y0, cut.x1, cut.y1,
                        cut.cx, cut.cy);
    case CutKind::Shape: {
        std::string text = NsFormat("shape %d at (%.3f, %.3f)", cut.shapeClass, cut.x0, cut.y0);
        for (const double size : cut.sizes)
            text += NsFormat(" %.3f", size);
        if (cut.angle != 0.0)
            text += NsFormat(" turned %.3f", cut.angle);
        return text;
    }
    }
    return {};
}

std::vector<std::string> CompareCuts(const std::vector<Cut>& expected,
                                     const std::vector<Cut>& actual, double tolerance,
                                     double sheetX, double sheetY, std::vector<int>* matched) {
    std::vector<std::string> faults;
    // A program that cuts far more than asked gets its verdict at once, not after comparing each
    // of its cuts with every other at the same place.
    const std::size_t cutting = CutCount(actual), asked = CutCount(expected);
    if (FarMore(cutting, asked)) {
        faults.push_back(NsFormat("the program makes %zu cuts where %zu are asked for: far more "
                                  "than asked, not compared one by one",
                                  cutting, asked));
        return faults;
    }
    // The cells are as wide as the farthest a cut may start from where it should and still be
    // looked at (moved, or a pattern's position with its slack).
    double cell = kMovedWithin;
    for (const Cut& e : expected)
        cell = std::max(cell, tolerance + e.slack);
    CutIndex index(actual, cell);
    // 0 free, 1 the cut asked for, 2 paired as a faulty one.
    std::vector<int> taken(actual.size(), 0);
    std::vector<int> pairedWith(actual.size(), -1);
    auto pair = [&](std::size_t i, const Cut& e, int how) {
        taken[i] = how;
        pairedWith[i] = static_cast<int>(&e - expected.data());
    };
    // The first free actual cut near e's start that `fits`, or -1.
    auto find = [&](const Cut& e, auto fits) {
        std::ptrdiff_t found = -1;
        index.near(e.x0, e.y0, &taken, [&](std::size_t i) {
            if (fits(actual[i]))
                found = static_cast<std::ptrdiff_t>(i);
            return found < 0;
        });
        return found;
    };
    auto same = [&](const Cut& e, bool beamOn) {
        return [&e, beamOn, tolerance](const Cut& a) {
            return a.beamOn == beamOn && sameCut(e, a, tolerance);
        };
    };
    // Each cut asked for pairs first with the same cut under the beam, so that no faulty pairing
    // takes the cut another one asks for.
    std::vector<const Cut*> unpaired;
    for (const Cut& e : expected) {
        if (!e.beamOn)
            continue;
        if (const std::ptrdiff_t good = find(e, same(e, true)); good >= 0)
            pair(static_cast<std::size_t>(good), e, 1);
        else
            unpaired.push_back(&e);
    }
    // A move the part makes without the beam is travel: nothing needs to stand there, but the
    // same move cut under the beam is a cut the part does not ask for.
    for (const Cut& e : expected) {
        if (e.beamOn)
            continue;
        if (const std::ptrdiff_t cut = find(e, same(e, true)); cut >= 0) {
            pair(static_cast<std::size_t>(cut), e, 2);
            faults.push_back(NsFormat("%s of %s is a move without the beam: the program cuts it "
                                      "(program line %d)",
                                      CutText(e).c_str(), CutOrigin(e).c_str(), actual[cut].line));
        }
    }
    // A cut asked for that the program makes with the beam off, or another cut where it starts.
    std::vector<const Cut*> missing;
    for (const Cut* e : unpaired) {
        if (const std::ptrdiff_t off = find(*e, same(*e, false)); off >= 0) {
            pair(static_cast<std::size_t>(off), *e, 2);
            faults.push_back(NsFormat("%s of %s cut with the beam off (program line %d)",
                                      CutText(*e).c_str(), CutOrigin(*e).c_str(),
                                      actual[off].line));
        } else if (const std::ptrdiff_t other = find(
                       *e, [&](const Cut& a) { return a.beamOn && sameStart(*e, a, tolerance); });
                   other >= 0) {
            pair(static_cast<std::size_t>(other), *e, 2);
            faults.push_back(NsFormat("%s of %s: the program cuts %s (program line %d)",
                                      CutText(*e).c_str(), CutOrigin(*e).c_str(),
                                      CutText(actual[other]).c_str(), actual[other].line));
        } else {
            missing.push_back(e);
        }
    }
    // A missing cut with an unasked cut of its kind starting close by was moved there.
    for (const Cut* e : missing) {
        std::ptrdiff_t moved = -1;
        double best = kMovedWithin;
        index.near(e->x0, e->y0, &taken, [&](std::size_t i) {
            const double d = std::hypot(actual[i].x0 - e->x0, actual[i].y0 - e->y0);
            if (actual[i].beamOn && actual[i].kind == e->kind && d <= best) {
                best = d;
                moved = static_cast<std::ptrdiff_t>(i);
            }
            return best > 0.0;
        });
        if (moved >= 0) {
            pair(static_cast<std::size_t>(moved), *e, 2);
            faults.push_back(NsFormat("%s of %s moved: the program cuts %s (program line %d)",
                                      CutText(*e).c_str(), CutOrigin(*e).c_str(),
                                      CutText(actual[moved]).c_str(), actual[moved].line));
        } else {
            faults.push_back(
                NsFormat("missing %s of %s", CutText(*e).c_str(), CutOrigin(*e).c_str()));
        }
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const Cut& a = actual[i];
        const bool endsOn =
            a.kind == CutKind::Shape || onSheet(a.x1, a.y1, sheetX, sheetY, tolerance);
        if (a.beamOn && (!onSheet(a.x0, a.y0, sheetX, sheetY, tolerance) || !endsOn)) {
            // Without a sheet size only the sheet's zero point bounds it.
            const bool sized = sheetX < std::numeric_limits<double>::max();
            faults.push_back(
                sized ? NsFormat("%s (program line %d) is outside the sheet %.3f x %.3f",
                                 CutText(a).c_str(), a.line, sheetX, sheetY)
                      : NsFormat("%s (program line %d) is outside the sheet (below its zero point)",
                                 CutText(a).c_str(), a.line));
        }
        // Moves with the beam off that nobody asked for are travel, not cuts.
        if (taken[i] != 0 || !a.beamOn)
            continue;
        bool doubled = false;
        index.near(a.x0, a.y0, nullptr, [&](std::size_t j) {
            doubled = j != i && taken[j] == 1 && sameCut(a, actual[j], tolerance);
            return !doubled;
        });
        faults.push_back(NsFormat(doubled ? "doubled %s (program line %d)"
                                          : "%s (program line %d) where no part asks for a cut",
                                  CutText(a).c_str(), a.line));
    }
    // A cut made as asked, under another compensation, pierce or words than the part program's:
    // once per statement of each side and word (a pattern's shapes stand under one statement's
    // words).
    std::set<std::tuple<std::string, int, int, char>> named;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (taken[i] != 1)
            continue;
        const Cut& e = expected[static_cast<std::size_t>(pairedWith[i])];
        for (const auto& [word, text] : recordFaults(e, actual[i]))
            if (named.insert({*e.copy, e.line, actual[i].line, word}).second)
                faults.push_back(NsFormat("%s of %s: the program %s (program line %d)",
                                          CutText(e).c_str(), CutOrigin(e).c_str(), text.c_str(),
                                          actual[i].line));
    }
    if (matched)
        *matched = std::move(pairedWith);
    return faults;
}

} // namespace ncvalidate
