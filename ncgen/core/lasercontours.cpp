// The laser head selection (pattern 48) and the laser contours of table A: the rapid move to a
// pierce point (300, also in table B), the cut line "G01" (301), the cut arc "G02"/"G03" (302)
// and the controller's shape cuts "G11", "G12", "G13" (303-305).
//
// With explicit conditions (condition-number switch on) a contour carries its cutting values from
// its own items; with automatic conditions the condition comes from the flag word (item 336) or
// the size of the cut, and "G31" and "G24" go out before the cut as the source's set-up lines
// (patterns 330, 331, 333) left them.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/source.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPiLasercontours = 3.141592654;
constexpr std::int32_t kNoEItem = -9990000;

bool explicitConditions() {
    return gen_job().conditionSwitch != 0;
}

void sourceWordLasercontours(const char* letter, double value) {
    put_word_c(letter, 0, 0, value, 0, kWordSource);
}

void intWordLasercontours(const char* letter, std::int32_t value) {
    put_word_c(letter, value, 0, 0.0, 1, kWordRaw);
}

// A cutting value in hundredths in the laser feed form.
void feedWordLasercontours(std::int32_t hundredths) {
    GenJob& job = gen_job();
    job.laserFeedFormat = true;
    intWordLasercontours("F", hundredths);
    job.laserFeedFormat = false;
}

std::int32_t currentSourceX() {
    return to_units_int(gen_job().curX);
}

std::int32_t currentSourceY() {
    return to_units_int(gen_job().curY);
}

// The direction of a point from the centre in [0, 2 pi); 0 for the centre itself.
double directionLasercontours(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0)
        a += 2.0 * std::acos(-1.0);
    return a;
}

// The piercing pair of the "G31" set-up differs from the one the last "G31" carried.
bool pairDiffers() {
    const GenLaser& l = gen_job().laser;
    for (int i = 0; i < 2; ++i) {
        const LaserValue& now = l.pierceValues[2 + i];
        const LaserValue& last = l.lastG31Pair[i];
        if (now.given != last.given || (now.given && now.value != last.value))
            return true;
    }
    return false;
}

// The X and Y words of a point the line gives (an item that is absent is not written); the head
// stands there afterwards.
void pointWords(const SrcItem& x, const SrcItem& y) {
    GenJob& job = gen_job();
    if (x.found) {
        sourceWordLasercontours("X", x.value);
        job.curX = static_cast<float>(src_to_units(x.value));
    }
    if (y.found) {
        sourceWordLasercontours("Y", y.value);
        job.curY = static_cast<float>(src_to_units(y.value));
    }
}

// A "G24" pending from pattern 330 goes out before the cut (automatic conditions).
void pendingG24(bool first) {
    GenLaser& l = gen_job().laser;
    if (explicitConditions() || !l.g24Pending)
        return;
    put_g24(l.edgeFlag, first);
    l.lastG24LowByte = l.flagLowByte;
    l.g24Pending = false;
}

// The "G32" that pattern 333 left for the next contour.
void pendingG32() {
    GenLaser& l = gen_job().laser;
    if (!l.g32Pending)
        return;
    put_text("G32");
    if (l.g32P >= 0)
        sourceWordLasercontours("P", l.g32P);
    if (l.g32L >= 0)
        intWordLasercontours("L", l.g32L);
    put_block_c();
    l.g32Open = true;
    l.g32Pending = false;
}

// Lines and arcs.
void laserContour(bool arc) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    l.edgeFlag = 1;
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    const SrcItem x0 = src_item(307), y0 = src_item(308), x1 = src_item(328), y1 = src_item(329);
    const std::int32_t sx = x0.found ? x0.value : currentSourceX();
    const std::int32_t sy = y0.found ? y0.value : currentSourceY();
    const std::int32_t ex = x1.found ? x1.value : sx;
    const std::int32_t ey = y1.found ? y1.value : sy;
    const SrcItem cx = src_item(330), cy = src_item(331);
    const bool ccw = src_item(332).value != 0;

    // The arc's radius form: the mean of its two radii plus half a unit, negative beyond a half
    // circle.
    double radius = 0.0;
    std::int32_t signedRadius = 0;
    if (arc) {
        const double xe = static_cast<double>(ex) - cx.value,
                     ye = static_cast<double>(ey) - cy.value;
        const double xs = static_cast<double>(sx) - cx.value,
                     ys = static_cast<double>(sy) - cy.value;
        src_check_arc_radii(std::hypot(xs, ys), std::hypot(xe, ye));
        radius = (std::hypot(xe, ye) + std::hypot(xs, ys) + 1.0) * 0.5;
        const double g = directionLasercontours(xe, ye);
        const double w = directionLasercontours(xs, ys);
        const double twoPi = 2.0 * std::acos(-1.0);
        const double swept = ccw ? (g > w ? g : g + twoPi) - w : (w > g ? w : w + twoPi) - g;
        signedRadius = gen_trunc(radius);
        if (swept > kPiLasercontours)
            signedRadius = -signedRadius;
    }

    // The cutting values: the line's own with explicit conditions, else the condition by size.
    static const int kValueItems[4] = {305, 303, 350, 351}; // F S P Q
    SrcItem values[4];
    bool explicitValues = false;
    if (explicitConditions()) {
        for (int i = 0; i < 4; ++i) {
            values[i] = src_item(kValueItems[i]);
            explicitValues = explicitValues || values[i].found;
        }
        l.condition = 0;
        l.flagLowByte = 0;
    } else if (l.condition == 0) {
        const double size =
            arc ? radius : std::hypot(static_cast<double>(ex) - sx, static_cast<double>(ey) - sy);
        find_cond_by_size(arc ? 5 : 4, gen_trunc(size));
    }

    laser_rapid(sx, sy);
    if (flags.found)
        laser_flags_before(flags.value);
    if (l.rapidWritten || l.flagLowByte != 0)
        pendingG24(true);
    pendingG32();
    if (!explicitConditions() && (!l.cutting || pairDiffers())) {
        put_g31(1);
        l.cutting = true;
    }
    put_queued_comp_words();
    put_text(arc ? (ccw ? "G03" : "G02") : "G01");
    pointWords(x1, y1);
    if (arc) {
        if ((sx == ex && sy == ey) || job.cuttingSwitch == 1) {
            if (cx.found)
                sourceWordLasercontours("I", static_cast<double>(cx.value) - sx);
            if (cy.found)
                sourceWordLasercontours("J", static_cast<double>(cy.value) - sy);
        } else {
            sourceWordLasercontours("R", signedRadius);
        }
    }
    if (!l.cutValuesWritten || l.condition != l.cutValuesCondition || explicitValues) {
        for (int i = 0; i < 4; ++i)
            if (values[i].found)
                l.cutValues[i] = {true, values[i].value};
        put_cut_values();
        l.cutValuesWritten = true;
        l.cutValuesCondition = l.condition;
    }
    put_block_c();
    l.rapidWritten = false;
    if (flags.found)
        laser_flags_after(flags.value);
}

// Shape cuts "G11", "G12", "G13".
void laserShape(int pattern) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const bool own = explicitConditions();
    // P S F Q of the statement (read only with explicit conditions).
    static const int kOwnItems[4] = {302, 303, 305, 306};
    SrcItem values[4];
    if (own)
        for (int i = 0; i < 4; ++i)
            values[i] = src_item(kOwnItems[i]);

    const SrcItem offsetItem = src_item(304);
    std::int32_t offset = offsetItem.found ? offsetItem.value : 0;
    int code = l.compCode;
    if (l.queuedCode != 0) {
        l.compCode = l.queuedCode;
        code = l.queuedCode;
        l.queuedCode = 0;
        if (l.queuedOffsetGiven) {
            l.compOffset = l.queuedOffset;
            offset = l.queuedOffset;
            l.queuedOffsetGiven = false;
        }
    } else if (!offsetItem.found) {
        offset = l.compOffset;
    }

    l.edgeFlag = 0;
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    const SrcItem xItem = src_item(307), yItem = src_item(308);
    const std::int32_t x = xItem.found ? xItem.value : currentSourceX();
    const std::int32_t y = yItem.found ? yItem.value : currentSourceY();
    const SrcItem i309 = src_item(309), j310 = src_item(310), k311 = src_item(311);
    const SrcItem e312 = src_item(312), r313 = src_item(313), h314 = src_item(314);
    const SrcItem l349 = src_item(349);
    // A double D whose flats lie a diameter apart is a circle, and the controller takes no "G13"
    // with J equal to I: it is cut as the circle "G12" (J left to be I), with a circle's
    // condition.
    if (pattern == 305 && i309.found && j310.found && j310.value == i309.value)
        pattern = 304;
    if (!own && l.condition == 0) {
        const int row = pattern == 303 ? (r313.found ? 2 : 1) : pattern == 304 ? 0 : 3;
        find_cond_by_size(row, j310.value);
    }

    laser_rapid(x, y);
    if (flags.found)
        laser_flags_before(flags.value);
    const bool oneL = l349.found && l349.value == 1;
    if (!l.cutting || pairDiffers() || oneL) {
        if (!own) {
            put_g31(oneL ? 2 : 3);
            l.cutting = true;
        }
        if (oneL ? !l.g24Written : l.flagLowByte != 0)
            pendingG24(false);
    }
    pendingG32();

    if (code != 0) {
        intWordLasercontours("G", code);
        l.compActive = code != 40;
        l.sideWritten = code == 40 ? 0 : code;
    }
    put_text(pattern == 303 ? "G11" : pattern == 304 ? "G12" : "G13");
    if (i309.found)
        sourceWordLasercontours("I", i309.value);
    if (j310.found && (pattern == 305 || j310.value != i309.value))
        sourceWordLasercontours("J", j310.value);
    // The controller refuses a shape cut without its angle K or its lead E: an absent angle is
    // 0, an absent lead the controller's own default, half of I held to 5 mm (0.2 inch).
    put_word_c("K", 0, 0, k311.value, 0, kWordMilli2);
    if (e312.found && e312.value != kNoEItem)
        sourceWordLasercontours("E", e312.value);
    else
        sourceWordLasercontours("E", std::min(std::fabs(static_cast<double>(i309.value)) / 2,
                                              job.metric ? 5000.0 : 2000.0));
    if (r313.found && pattern == 303)
        sourceWordLasercontours("R", std::fabs(static_cast<double>(r313.value)));
    if (h314.found)
        sourceWordLasercontours("H", h314.value);
    if (l349.found)
        intWordLasercontours("L", l349.value);
    // S F P Q: the statement's own, else with automatic conditions the current condition's.
    const auto value = [&](int own_, int current) -> LaserValue {
        if (values[own_].found)
            return {true, values[own_].value};
        const LaserValue& c = l.cutValues[current];
        if (!own && c.given && c.value >= 0)
            return c;
        return {};
    };
    const LaserValue s = value(1, 1);
    if (s.given)
        intWordLasercontours("S", s.value);
    if (values[2].found) {
        // A shape cut's item 305 is brought to the feed word's hundredths; a line's goes out as
        // it stands.
        feedWordLasercontours(values[2].value / (job.metric ? 10 : 100));
    } else if (const LaserValue f = value(2, 0); f.given) {
        feedWordLasercontours(f.value);
    }
    const LaserValue p = value(0, 2);
    if (p.given)
        intWordLasercontours("P", p.value);
    const LaserValue q = value(3, 3);
    if (q.given)
        intWordLasercontours("Q", q.value);
    if (offset != 0)
        intWordLasercontours("D", offset);
    put_block_c();
    l.rapidWritten = false;
    if (flags.found)
        laser_flags_after(flags.value);
}

} // namespace

void pt48_head_select() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const SrcItem head = src_item(62);
    if (!head.found || head.value > 1)
        return;
    if (head.value == 1) {
        job.laserSection = true;
        laser_part_begins();
        if (job.laserTable)
            return;
        if (job.autoIndex) {
            put_auto_index_off();
            job.curStation = 0;
        }
        l.lastE = kNoEWord;
        l.lastExplicitE = -1;
        // The head's "M100" switches the beam on.
        l.sourceBeamOff = false;
        laser_code_block("M100");
        job.laserTable = job.fs;
        return;
    }
    // Back to punching (0), or only the laser states closed (negative).
    laser_close_for_move();
    l.pendingMark = false;
    if (head.value < 0)
        return;
    job.laserSection = false;
    if (job.laserTable && !job.laserShutterPending) {
        laser_code_block("M104");
        job.laserShutterPending = true;
    }
    laser_code_block("M101");
    l.lastE = kNoEWord;
    l.lastExplicitE = -1;
    job.laserTable = false;
}

void pt300_rapid() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    // A feed the part program gives off its lines and arcs: with the source's conditions on the FS
    // laser table, a block of its own for the controller to cut what follows under it.
    const SrcItem feed = src_item(305);
    if (feed.found && !src_item(307).found && !src_item(308).found) {
        if (job.fs && job.laserTable)
            put_source_feed();
        put_block_c();
        return;
    }
    const SrcItem flags = src_item(336);
    if (flags.found) {
        set_cond_from_flags(flags.value);
        laser_flags_before(flags.value);
    }
    const SrcItem xItem = src_item(307), yItem = src_item(308);
    if ((xItem.found || yItem.found) && l.cutting && !explicitConditions())
        laser_close_cut();
    const std::int32_t x = xItem.found ? xItem.value : currentSourceX();
    const std::int32_t y = yItem.found ? yItem.value : currentSourceY();
    laser_rapid_detour(x, y);
    laser_side_switch_off();
    put_text("G00");
    put_comp_words();
    if (l.headAfterPattern) {
        // The controller is not where the generator counts: both words go out.
        pointWords({x, true}, {y, true});
        l.headAfterPattern = false;
    } else {
        pointWords(xItem, yItem);
    }
    put_block_c();
    l.rapidWritten = true;
    if (flags.found)
        laser_flags_after(flags.value);
}

void pt301_line() {
    laserContour(false);
}

void pt302_arc() {
    laserContour(true);
}

void pt303_g11() {
    laserShape(303);
}

void pt304_g12() {
    laserShape(304);
}

void pt305_g13() {
    laserShape(305);
}
