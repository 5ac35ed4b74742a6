// The laser line (301) and arc (302) of an FS controller's laser table: the head brought to the
// start, the condition chosen by the length or radius of the cut and written as an "E" block,
// the beam switched on, a stop block "G00" at a sharp corner between two cuts, the compensation
// words, and the machine functions of the flag word after the cut.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951;
constexpr double kHalfTurn = 3.141592654;

// An angle in degrees brought into [0, 360]; 360 itself stays.
double foldDegrees(double a) {
    while (a > 360.0)
        a -= 360.0;
    while (a < 0.0)
        a += 360.0;
    return a;
}

// The direction of a point from the centre in [0, 2 pi); 0 for the centre itself.
double pathAngle(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0)
        a += 2.0 * std::acos(-1.0);
    return a;
}

// The direction of travel on an arc at a point (dx, dy) from its centre: the radius turned a
// quarter towards the arc's sense; straight along the quarter when the point is the centre.
double arcTangent(bool ccw, double dx, double dy) {
    const double quarter = ccw ? 90.0 : -90.0;
    if (dx == 0.0 && dy == 0.0)
        return foldDegrees(quarter);
    return foldDegrees(quarter + std::atan2(dy, dx) * kDegreesPerRadian);
}

// The stop block at a corner sharper than the .TB2's corner angle allows, only between two cuts
// of this table (any other line in between disables the test).
void cornerStop(double direction) {
    const GenJob& job = gen_job();
    if (job.previousPattern != 301 && job.previousPattern != 302)
        return;
    const double turn = foldDegrees(direction - job.laser.previousDirection);
    double limit = job.laser.cornerAngle * 0.001;
    if (limit > 180.0)
        limit -= 180.0;
    const double o = 180.0 - limit;
    if (o - 0.001 < turn && turn < 360.0 - o + 0.001)
        laser_code_block("G00");
}

std::int32_t currentX() {
    return to_units_int(gen_job().curX);
}

std::int32_t currentY() {
    return to_units_int(gen_job().curY);
}

// The end point's words: only the coordinates the line gives, each becoming the current one.
void endWords(const SrcItem& x, const SrcItem& y) {
    GenJob& job = gen_job();
    if (x.found) {
        put_word_c("X", 0, 0, x.value, 0, kWordSource);
        job.curX = static_cast<float>(src_to_units(x.value));
    }
    if (y.found) {
        put_word_c("Y", 0, 0, y.value, 0, kWordSource);
        job.curY = static_cast<float>(src_to_units(y.value));
    }
}

// The condition chosen, written and the beam on: the steps before every cut of this table.
void conditionAndBeam(int shape, std::int32_t size) {
    GenJob& job = gen_job();
    if (job.conditionSwitch == 0)
        find_cond_by_size(shape, size);
    job.laser.eSuppressed = false;
    put_e_word();
    // A line the source moves along without the beam is moved along without it.
    if (!job.laser.cutting && !job.laser.sourceBeamOff)
        put_m103();
}

// After the cut: the condition it was cut with becomes the default one, and the flag word's
// machine functions follow.
void afterCut(const SrcItem& flags) {
    GenLaser& l = gen_job().laser;
    l.defaultCondition = l.condition;
    if (flags.found)
        laser_flags_fs(flags.value);
}

} // namespace

void put_source_feed() {
    GenJob& job = gen_job();
    const SrcItem feed = src_item(305);
    if (job.conditionSwitch == 0 || !feed.found)
        return;
    job.laserFeedFormat = true;
    put_word_c("F", feed.value, 0, 0.0, 1, kWordRaw);
    job.laserFeedFormat = false;
}

void pt301_fs_line() {
    GenLaser& l = gen_job().laser;
    const SrcItem x0 = src_item(307), y0 = src_item(308), x1 = src_item(328), y1 = src_item(329);
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    const std::int32_t sx = x0.found ? x0.value : currentX();
    const std::int32_t sy = y0.found ? y0.value : currentY();
    const std::int32_t ex = x1.found ? x1.value : sx;
    const std::int32_t ey = y1.found ? y1.value : sy;
    laser_rapid(sx, sy);
    const double dx = static_cast<double>(ex) - sx;
    const double dy = static_cast<double>(ey) - sy;
    conditionAndBeam(4, gen_trunc(std::sqrt(dx * dx + dy * dy)));
    // A line of no length has no direction: it counts as going along X.
    const double direction =
        dx == 0.0 && dy == 0.0 ? 0.0 : foldDegrees(std::atan2(dy, dx) * kDegreesPerRadian);
    cornerStop(direction);
    l.previousDirection = direction;
    put_comp_words();
    put_text("G01");
    endWords(x1, y1);
    put_source_feed();
    put_block_c();
    afterCut(flags);
}

void pt302_fs_arc() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const SrcItem x0 = src_item(307), y0 = src_item(308), x1 = src_item(328), y1 = src_item(329);
    const SrcItem cx = src_item(330), cy = src_item(331);
    const bool ccw = src_item(332).value != 0;
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    const std::int32_t sx = x0.found ? x0.value : currentX();
    const std::int32_t sy = y0.found ? y0.value : currentY();
    const std::int32_t ex = x1.found ? x1.value : sx;
    const std::int32_t ey = y1.found ? y1.value : sy;

    // The radius: the mean of the two radii plus half a unit; negative beyond a half circle.
    const double xe = static_cast<double>(ex) - cx.value, ye = static_cast<double>(ey) - cy.value;
    const double xs = static_cast<double>(sx) - cx.value, ys = static_cast<double>(sy) - cy.value;
    src_check_arc_radii(std::hypot(xs, ys), std::hypot(xe, ye));
    const std::int32_t radius = gen_trunc((std::hypot(xe, ye) + std::hypot(xs, ys) + 1.0) * 0.5);
    const double g = pathAngle(xe, ye);
    const double w = pathAngle(xs, ys);
    const double twoPi = 2.0 * std::acos(-1.0);
    const double swept = ccw ? (g > w ? g : g + twoPi) - w : (w > g ? w : w + twoPi) - g;
    const std::int32_t signedRadius = swept > kHalfTurn ? -radius : radius;

    laser_rapid(sx, sy);
    conditionAndBeam(5, radius);
    cornerStop(arcTangent(ccw, xs, ys));
    l.previousDirection = arcTangent(ccw, xe, ye);
    put_comp_words();
    put_text(ccw ? "G03" : "G02");
    endWords(x1, y1);
    if ((sx == ex && sy == ey) || job.cuttingSwitch == 1) {
        // A full circle (or the cutting switch) takes the centre form.
        if (cx.found)
            put_word_c("I", 0, 0, static_cast<double>(cx.value) - sx, 0, kWordSource);
        if (cy.found)
            put_word_c("J", 0, 0, static_cast<double>(cy.value) - sy, 0, kWordSource);
    } else {
        put_word_c("R", 0, 0, signedRadius, 0, kWordSource);
    }
    put_source_feed();
    put_block_c();
    afterCut(flags);
}
