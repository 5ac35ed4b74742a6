// The laser contours of a part's cuts and the gap each leaves: closed holes and outlines with
// their lead-ins, lead-outs and overcuts, micro-joints, contours left open, and the straight cuts
// that are no contours.
#include "outside/corestage/contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using corestage::ContourGap;
using corestage::CutStep;
using corestage::kLengthPerUnit;
using corestage::Length;
using corestage::Point;

Point at(double x, double y) {
    return {std::llround(x * kLengthPerUnit), std::llround(y * kLengthPerUnit)};
}

// Cuts as a program makes them, in millimetres: a pierce starts a run, each line or arc runs on
// from where the head stands.
class Cuts {
  public:
    Cuts& pierce(double x, double y) {
        head_ = at(x, y);
        pierced_ = true;
        return *this;
    }
    Cuts& line(double x, double y) {
        CutStep s;
        s.from = head_;
        s.to = head_ = at(x, y);
        return add(s);
    }
    Cuts& arc(double x, double y, double cx, double cy, bool clockwise = false) {
        CutStep s;
        s.arc = true;
        s.clockwise = clockwise;
        s.from = head_;
        s.to = head_ = at(x, y);
        s.centre = at(cx, cy);
        return add(s);
    }
    const std::vector<CutStep>& steps() const { return steps_; }

  private:
    Cuts& add(CutStep s) {
        s.runsOn = !pierced_;
        pierced_ = false;
        steps_.push_back(s);
        return *this;
    }
    std::vector<CutStep> steps_;
    Point head_;
    bool pierced_ = true;
};

struct Gap {
    std::size_t first;
    double width, endX, endY, startX, startY; // millimetres
};

// The corner hole D6.5 of a plate pierced at its centre, cut counter-clockwise from its lead-in,
// up to (x, y) on its circle.
Cuts hole(double x, double y) {
    return Cuts().pierce(15, 15).line(18.25, 15).arc(x, y, 15, 15);
}

// The outline of a 200 x 120 plate from a lead-in 2 mm below, clockwise from the middle of its
// bottom edge, through `corners` of its four and then to (x, y).
Cuts outline(int corners, double x, double y) {
    Cuts c;
    c.pierce(100, -2).line(100, 0);
    const double points[4][2] = {{0, 0}, {0, 120}, {200, 120}, {200, 0}};
    for (int i = 0; i < corners; ++i)
        c.line(points[i][0], points[i][1]);
    return c.line(x, y);
}

TEST(ContourGaps, OfClosedOpenAndStraightCuts) {
    const double joint = 0.5 / 3.25; // a micro-joint of 0.5 mm along the hole's circle
    const struct {
        const char* what;
        Cuts cuts;
        std::vector<Gap> gaps;
    } cases[] = {
        {"a hole closed on its lead-in", hole(18.25, 15), {}},
        {"the hole as three quarters of its circle",
         hole(15, 11.75),
         {{0, 3.25, 15, 11.75, 15, 15}}},
        {"the hole with a micro-joint of 0.5 before its lead-in",
         hole(15 + 3.25 * std::cos(joint), 15 - 3.25 * std::sin(joint)),
         {{0, 0.498, 18.212, 14.502, 18.212, 15}}},
        {"the hole cut clockwise, closed",
         Cuts().pierce(15, 15).line(18.25, 15).arc(18.25, 15, 15, 15, true),
         {}},
        {"the hole cut clockwise to a quarter of its circle",
         Cuts().pierce(15, 15).line(18.25, 15).arc(15, 11.75, 15, 15, true),
         {{0, 3.25, 15, 11.75, 15, 15}}},
        {"a circle cut from its own edge", Cuts().pierce(10, 0).arc(10, 0, 0, 0), {}},
        {"an arc alone, half a circle",
         Cuts().pierce(10, 0).arc(-10, 0, 0, 0),
         {{0, 20, -10, 0, 10, 0}}},
        {"the outline closed on its lead-in", outline(4, 100, 0), {}},
        {"the outline with an overcut of 2 mm past its start", outline(4, 100, 0).line(98, 0), {}},
        {"the outline with a lead-out of 3 mm", outline(4, 100, 0).line(100, 3), {}},
        {"the outline without its closing line", outline(3, 200, 0), {{0, 100, 200, 0, 100, 0}}},
        {"the outline with two of its four edges",
         outline(1, 0, 120),
         {{0, 156.205, 0, 120, 100, 0}}},
        {"the outline 0.8 mm short of its lead-in",
         outline(4, 100.8, 0),
         {{0, 0.8, 100.8, 0, 100, 0}}},
        // The last step is short: it ends 0.5 from the step it ran on from, which closes nothing.
        {"an open outline ending in a step of 0.5",
         Cuts().pierce(100, -2).line(100, 0).line(0, 0).line(0, 50).line(0.5, 50),
         {{0, 111.357, 0.5, 50, 100, 0}}},
        {"a square pierced on its corner, closed there",
         Cuts().pierce(0, 0).line(100, 0).line(100, 100).line(0, 100).line(0, 0),
         {}},
        // Pierced again for the last edge: the three edges are a contour of their own, the last
        // a straight cut.
        {"the square's last edge cut from a new pierce",
         Cuts().pierce(0, 0).line(100, 0).line(100, 100).line(0, 100).pierce(0, 100).line(0, 0),
         {{0, 100, 0, 100, 0, 0}}},
        {"a slit", Cuts().pierce(10, 10).line(50, 10), {}},
        {"a slit cut in three steps along one line",
         Cuts().pierce(10, 10).line(20, 20).line(30, 30).line(50, 50),
         {}},
        {"a slit cut there and back", Cuts().pierce(10, 10).line(50, 10).line(10, 10), {}},
        {"a bent cut", Cuts().pierce(10, 10).line(50, 10).line(50, 30), {{0, 20, 50, 30, 50, 10}}},
        // Each run on its own: the second hole is left open, the third closed.
        {"three holes, the second left open",
         hole(18.25, 15)
             .pierce(50, 15)
             .line(53.25, 15)
             .arc(50, 11.75, 50, 15)
             .pierce(80, 15)
             .line(83.25, 15)
             .arc(83.25, 15, 80, 15),
         {{2, 3.25, 50, 11.75, 50, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ContourGap> gaps = corestage::ContourGaps(c.cuts.steps());
        ASSERT_EQ(gaps.size(), c.gaps.size());
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            const Gap& want = c.gaps[i];
            const ContourGap& got = gaps[i];
            auto mm = [](Length l) { return static_cast<double>(l) / kLengthPerUnit; };
            EXPECT_EQ(got.first, want.first);
            EXPECT_NEAR(mm(got.width), want.width, 0.001);
            EXPECT_NEAR(mm(got.end.x), want.endX, 0.001);
            EXPECT_NEAR(mm(got.end.y), want.endY, 0.001);
            EXPECT_NEAR(mm(got.start.x), want.startX, 0.001);
            EXPECT_NEAR(mm(got.start.y), want.startY, 0.001);
        }
    }
}

} // namespace
