// The laser contours of a part program and the gap each leaves.
#include "outside/corestage/contours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corestage {

namespace {

constexpr double kFullTurn = 2.0 * M_PI;

// A point about the run's first point, in lengths.
struct Xy {
    double x = 0, y = 0;
};

Xy about(Point p, Point origin) {
    return {static_cast<double>(p.x - origin.x), static_cast<double>(p.y - origin.y)};
}

Point pointOf(Xy p, Point origin) {
    return {origin.x + std::llround(p.x), origin.y + std::llround(p.y)};
}

double distance(Xy a, Xy b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The counter-clockwise turn from angle a to angle b, in [0, 2 pi).
double turnFrom(double a, double b) {
    double d = std::fmod(b - a, kFullTurn);
    if (d < 0)
        d += kFullTurn;
    return d;
}

// Half the integral of x dy - y dx along a line and along an arc about `c` of radius r from
// angle a turning by s (counter-clockwise positive): summed round a loop, its signed area.
double lineTerm(Xy a, Xy b) {
    return 0.5 * (a.x * b.y - b.x * a.y);
}
double arcTerm(Xy c, double r, double a, double s) {
    const double b = a + s;
    return 0.5 * (r * r * s + r * c.x * (std::sin(b) - std::sin(a)) -
                  r * c.y * (std::cos(b) - std::cos(a)));
}

// One step about the run's first point.
struct Step {
    Xy from, to, centre;
    bool arc = false;
    double radius = 0, angle = 0, turn = 0; // an arc's start angle and its signed turn
};

Step stepOf(const CutStep& cut, Point origin) {
    Step s;
    s.from = about(cut.from, origin);
    s.to = about(cut.to, origin);
    s.arc = cut.arc;
    if (!cut.arc)
        return s;
    s.centre = about(cut.centre, origin);
    s.radius = distance(s.from, s.centre);
    s.angle = std::atan2(s.from.y - s.centre.y, s.from.x - s.centre.x);
    const double end = std::atan2(s.to.y - s.centre.y, s.to.x - s.centre.x);
    const bool whole = cut.from.x == cut.to.x && cut.from.y == cut.to.y;
    const double ccw = whole ? kFullTurn : turnFrom(s.angle, end);
    const double cw = whole ? kFullTurn : turnFrom(end, s.angle);
    s.turn = cut.clockwise ? -cw : ccw;
    return s;
}

double termOf(const Step& s) {
    return s.arc ? arcTerm(s.centre, s.radius, s.angle, s.turn) : lineTerm(s.from, s.to);
}

// A point of a step and the term of the step from there to its end.
struct OnStep {
    Xy at;
    double rest = 0;
};

// The point of a step nearest to p.
OnStep nearestOn(const Step& s, Xy p) {
    if (!s.arc) {
        const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const Xy at{s.from.x + t * dx, s.from.y + t * dy};
        return {at, lineTerm(at, s.to)};
    }
    const double whole = std::fabs(s.turn);
    const double toward = std::atan2(p.y - s.centre.y, p.x - s.centre.x);
    double along = s.turn >= 0 ? turnFrom(s.angle, toward) : turnFrom(toward, s.angle);
    if (along > whole) // beyond the arc: the nearer of its ends
        along = distance(p, s.from) <= distance(p, s.to) ? 0.0 : whole;
    const double sign = s.turn >= 0 ? 1.0 : -1.0;
    const double angle = s.angle + sign * along;
    const Xy at{s.centre.x + s.radius * std::cos(angle), s.centre.y + s.radius * std::sin(angle)};
    return {at, arcTerm(s.centre, s.radius, angle, sign * (whole - along))};
}

// Whether the steps [first, last) are one straight cut: lines, each on in the first's direction.
bool straight(const std::vector<CutStep>& cuts, std::size_t first, std::size_t last) {
    Length dx0 = 0, dy0 = 0;
    for (std::size_t i = first; i < last; ++i) {
        const CutStep& c = cuts[i];
        if (c.arc)
            return false;
        const Length dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
        if (dx == 0 && dy == 0)
            continue;
        if (dx0 == 0 && dy0 == 0) {
            dx0 = dx;
            dy0 = dy;
        } else if (static_cast<double>(dx0) * static_cast<double>(dy) !=
                       static_cast<double>(dy0) * static_cast<double>(dx) ||
                   dx0 * dx + dy0 * dy <= 0) {
            return false;
        }
    }
    return true;
}

// Within one thousandth: the interpreter gives every point in whole thousandths or coarser.
bool samePoint(Point a, Point b) {
    return std::llabs(a.x - b.x) <= kLengthPerThousandth &&
           std::llabs(a.y - b.y) <= kLengthPerThousandth;
}

// The gap of the run [first, last), when it is a contour that does not close.
void gapOfRun(const std::vector<CutStep>& cuts, std::size_t first, std::size_t last,
              std::vector<ContourGap>& gaps) {
    if (straight(cuts, first, last))
        return;
    const Point origin = cuts[first].from;
    const std::size_t n = last - first;
    std::vector<Step> steps;
    steps.reserve(n);
    // points[k]: where step k starts (points[n]: where the run ends); sums[k]: the terms of the
    // steps before k.
    std::vector<Xy> points{Xy{}};
    std::vector<double> sums{0.0};
    for (std::size_t i = first; i < last; ++i) {
        steps.push_back(stepOf(cuts[i], origin));
        points.push_back(steps.back().to);
        sums.push_back(sums.back() + termOf(steps.back()));
    }
    double width = distance(points[n], points[0]);
    Xy end = points[n], start = points[0];
    auto closer = [&](Xy e, Xy s) {
        const double d = distance(e, s);
        if (d < width) {
            width = d;
            end = e;
            start = s;
        }
    };
    if (n >= 2 && !steps[0].arc)
        closer(points[n], points[1]); // the end of the lead-in
    // The end, or the start of a straight last step (a lead-out), back on a point of a step
    // before it round a loop: the loop must enclose more than the square of the gap, so that a
    // short last step does not close on the step it ran on from.
    const std::size_t lastEnd = n >= 2 && !steps[n - 1].arc ? n - 1 : n;
    for (std::size_t m = lastEnd; m <= n; ++m) {
        const Xy e = points[m];
        for (std::size_t j = 0; j < m; ++j) {
            const OnStep candidates[] = {{points[j], termOf(steps[j])}, nearestOn(steps[j], e)};
            for (const OnStep& q : candidates) {
                const double d = distance(e, q.at);
                if (d >= width)
                    continue;
                const double area = q.rest + (sums[m] - sums[j + 1]) + lineTerm(e, q.at);
                if (std::fabs(area) > std::max(d * d, 1.0))
                    closer(e, q.at);
            }
        }
    }
    const Length rounded = std::llround(width);
    if (rounded == 0)
        return;
    gaps.push_back(ContourGap{first, pointOf(end, origin), pointOf(start, origin), rounded});
}

} // namespace

std::vector<ContourGap> ContourGaps(const std::vector<CutStep>& steps) {
    std::vector<ContourGap> gaps;
    for (std::size_t first = 0; first < steps.size();) {
        std::size_t last = first + 1;
        while (last < steps.size() && steps[last].runsOn &&
               samePoint(steps[last].from, steps[last - 1].to))
            ++last;
        gapOfRun(steps, first, last, gaps);
        first = last;
    }
    return gaps;
}

} // namespace corestage
