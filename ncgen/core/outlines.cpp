// Rectangles, arcs and round holes: single hits, shear-proof cuts ("G66", "G67"), nibbling
// ("G68") and punching ("G78", "G29") statements, and the rough-out of a large round hole with
// rings of bolt-hole circles ("G26") before its contour.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"
#include "ncgen/core/tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kPi = 3.141592654;

// A point of a rectangle's own frame: x along its angle, y across it towards the side of its
// width.
void rectPoint(float& x, float& y, float bx, float by, double along, double across, double g,
               float width) {
    x = bx;
    y = by;
    polar_pt(x, y, along, g);
    polar_pt(x, y, across, width >= 0.0f ? g + 90.0 : g - 90.0);
}

// The angle of a shear-proof cut along a direction: item 15, else the direction for an
// auto-index tool.
ToolAngle cutAngle(const PunchFrame& f, double direction) {
    return f.patternAngle(direction);
}

struct Rect {
    const PunchFrame* f = nullptr;
    float bx = 0, by = 0;        // the corner B
    float d = 0, w = 0;          // length D along G and width F across (signed)
    float g = 0;                 // angle G, degrees
    float along = 0, across = 0; // the tool's sizes P and Q along and across G
    SrcItem extension;           // item 39: the D word of the cuts
};

void smallRectangle(const Rect& r) {
    const PunchFrame& f = *r.f;
    const float u = r.along / 2.0f;
    const float v = r.across / 2.0f;
    const float width = std::fabs(r.w);
    struct Hit {
        float x, y;
        bool wanted;
        bool wholeDegrees;
    };
    const Hit hits[] = {
        {u, v, true, false},
        {r.d - u, v, r.d > r.along, false},
        {r.d - u, width - v, r.d > r.along && width > r.across, true},
        {u, width - v, width > r.across, false},
    };
    bool first = true;
    for (const Hit& h : hits) {
        if (!h.wanted)
            continue;
        float x = 0, y = 0;
        rectPoint(x, y, r.bx, r.by, h.x, h.y, r.g, r.w);
        ToolAngle angle = f.patternAngle(r.g);
        // The third corner takes the angle cut to whole degrees first.
        if (!f.toolAngle.found && angle.given && h.wholeDegrees)
            angle.angle = gen_trunc(std::trunc(r.g) * 1000.0);
        if (first)
            frame_position(f, x, y, angle);
        first = false;
        put_xy(x, y);
        frame_tool_words(f, angle);
        put_block_c();
    }
}

// One shear-proof cut from an origin: "G72" and "G66" blocks.
void sideCut(const PunchFrame& f, float ox, float oy, float length, double angle, float p, float q,
             const SrcItem& d, bool position, ToolAngle toolAngle) {
    if (position) {
        float x = ox, y = oy;
        calc_g66_end(x, y, length, angle, p, q, d.found ? d.value * 0.001 : 0.0);
        frame_position(f, x, y, toolAngle);
    }
    put_g72(ox, oy);
    put_block_c();
    put_g66(length, angle, p, q, d.found, d.value);
}

void narrowRectangle(const Rect& r) {
    const PunchFrame& f = *r.f;
    float kx = 0, ky = 0;
    rectPoint(kx, ky, r.bx, r.by, r.d, std::fabs(r.w), r.g, r.w);
    float length = r.d, width = r.w, angle = r.g;
    float p = r.along, q = r.across;
    const bool atEqual = gen_job().variant->narrowAlongWidthAtEqual;
    if (1.5f * r.along > r.d || (atEqual && 1.5f * r.along == r.d)) {
        // The cut runs along the width.
        length = std::fabs(r.w);
        width = r.w >= 0.0f ? -r.d : r.d;
        angle = r.w >= 0.0f ? r.g + 90.0f : r.g - 90.0f;
        std::swap(p, q);
    }
    if (width < 0.0f) {
        p = -p;
        q = -q;
    }
    const ToolAngle toolAngle = cutAngle(f, angle);
    sideCut(f, r.bx, r.by, length, angle, p, q, r.extension, true, toolAngle);
    frame_tool_words(f, toolAngle);
    put_block_c();
    // The far side, back from the far corner, when the tool does not cover the width.
    if (std::fabs(width) > std::fabs(q)) {
        sideCut(f, kx, ky, length, angle + 180.0f, p, q, r.extension, false, {});
        frame_tool_words(f, toolAngle);
        put_block_c();
    }
}

// Mode 'F' at a slant: four shear-proof sides, the two along G first and last in the corners,
// the two across between them, kept clear of the corners by m.
void fourSides(const Rect& r) {
    const GenJob& job = gen_job();
    const PunchFrame& f = *r.f;
    const float t = job.thickness;
    float m = 0.0f;
    if (r.across > r.across / 2.0f + t)
        m = r.across / 2.0f + t;
    else if (r.across > t)
        m = t;
    // Offsets across run towards G + 90 with the width's sign.
    const float mm = r.w >= 0.0f ? m : -m;
    const float sign = r.w >= 0.0f ? 1.0f : -1.0f;
    const float pAlong = sign * r.along, qAlong = sign * r.across;
    struct Side {
        float along, across; // origin in the rectangle's frame (across towards G + 90)
        double direction;
        float length;
        float p, q;
    };
    const Side sides[] = {
        {r.d, r.w, r.g + 180.0, r.d, pAlong, qAlong},
        {0.0f, r.w - mm, r.g + 270.0, r.w - 2.0f * mm, r.across, r.along},
        {0.0f, 0.0f, r.g, r.d, pAlong, qAlong},
        {r.d, mm, r.g + 90.0, r.w - 2.0f * mm, r.across, r.along},
    };
    bool first = true;
    for (const Side& s : sides) {
        float x = 0, y = 0;
        rectPoint(x, y, r.bx, r.by, s.along, s.across, r.g, 1.0f);
        const ToolAngle angle = cutAngle(f, s.direction);
        sideCut(f, x, y, s.length, s.direction, s.p, s.q, SrcItem{}, first, angle);
        first = false;
        frame_tool_words(f, angle);
        put_block_c();
    }
}

// Mode 'F' along the axes: one "G67" from the corner with the largest coordinates.
void squareCut(const Rect& r) {
    const PunchFrame& f = *r.f;
    const int v = std::abs(gen_trunc(r.g)) % 360;
    int quadrant = 3;
    if (v < 45 || v > 315)
        quadrant = 0;
    else if (v < 135)
        quadrant = 1;
    else if (v < 225)
        quadrant = 2;
    float ox = r.bx, oy = r.by;
    float i = -r.d, j = -r.w;
    switch (quadrant) {
    case 0:
        ox += r.d;
        oy += r.w;
        break;
    case 1:
        oy += r.d;
        i = -r.w;
        j = -r.d;
        break;
    case 3:
        ox += r.w;
        i = -r.w;
        j = -r.d;
        break;
    default:
        break;
    }
    float p = r.along, q = r.across;
    if ((quadrant == 1 || quadrant == 3) && frame_tool_is_ai())
        std::swap(p, q);
    float x = ox, y = oy;
    calc_g67_end(x, y, i, j, p, q);
    const ToolAngle angle{true, quadrant * 90000};
    frame_position(f, x, y, angle);
    put_g72(ox, oy);
    put_block_c();
    put_g67(i, j, p, q);
    frame_tool_words(f, angle);
    put_block_c();
}

void wideRectangle(const Rect& r) {
    const GenJob& job = gen_job();
    const PunchFrame& f = *r.f;
    const ToolAngle angle = cutAngle(f, r.g);
    const float sign = r.w >= 0.0f ? 1.0f : -1.0f;
    if (job.family == 6) {
        float x = r.bx, y = r.by;
        calc_rect_corner(x, y, r.d, r.g, sign * r.along, r.across);
        frame_position(f, x, y, angle);
        put_g72(r.bx, r.by);
        put_block_c();
        put_g66_offset(r.d, r.g, r.along, r.across, r.w);
        frame_tool_words(f, angle);
        put_block_c();
        return;
    }
    // Families 200 and 3000: the first side, then passes across the width, back and forth.
    const float p = sign * r.along, q = sign * r.across;
    sideCut(f, r.bx, r.by, r.d, r.g, p, q, r.extension, true, angle);
    frame_tool_words(f, angle);
    put_block_c();
    const double base = 0.95 * r.across;
    const double rest = std::fabs(r.w) - r.across;
    if (!(base > 0.0) || !(rest > 0.0))
        return;
    const int passes = gen_trunc(rest / base) + 1;
    const double across = r.w >= 0.0f ? r.g + 90.0 : r.g - 90.0;
    for (int i = 1; i <= passes; ++i) {
        const double offset = i == passes ? rest : i * (rest / passes);
        float x = r.bx, y = r.by;
        polar_pt(x, y, offset, across);
        const bool odd = i % 2 == 1;
        if (odd)
            polar_pt(x, y, r.d, r.g);
        sideCut(f, x, y, r.d, odd ? r.g + 180.0f : r.g, odd ? -p : p, odd ? -q : q, r.extension,
                false, {});
        put_block_c();
    }
}

} // namespace

void pt04_rectangle() {
    PunchFrame f = frame_items();
    const SrcItem lengthItem = src_item(5);
    const SrcItem widthItem = src_item(6);
    const SrcItem angleItem = src_item(11);
    const SrcItem mode = src_item(35);
    Rect r;
    r.f = &f;
    r.extension = src_item(39);
    frame_begin(f);
    r.bx = f.refX;
    r.by = f.refY;
    r.d = item_length(lengthItem);
    r.w = item_length(widthItem);
    r.g = item_length(angleItem);
    if (r.d < 0.0f) {
        r.d = -r.d;
        r.w = -r.w;
        r.g += 180.0f;
    }
    while (r.g >= 360.0f)
        r.g -= 360.0f;
    const float m = item_length(r.extension);
    if (2.0f * m >= r.d) {
        polar_pt(r.bx, r.by, r.d / 2.0, r.g);
        r.d = 0.0f;
    } else {
        polar_pt(r.bx, r.by, m, r.g + 180.0);
        r.d += 2.0f * m;
    }
    tool_size_dir(frame_tool_orientation(f), r.g, f.toolAngle.found, r.along, r.across);
    const float width = std::fabs(r.w);
    if (1.5f * r.along > r.d && 1.5f * r.across > width)
        smallRectangle(r);
    else if (r.d <= 1.5f * r.along || width <= 1.5f * r.across)
        narrowRectangle(r);
    else if (item_letter(mode) == 'F' && gen_trunc(r.g * 1000.0) % 90000 != 0)
        fourSides(r);
    else if (item_letter(mode) == 'F')
        squareCut(r);
    else
        wideRectangle(r);
    frame_end(f);
}

// Family 3000's punching along an arc: a hole arc of `count` hits `step` apart from `start` on the
// circle of radius `rt` (after the caller's positioning), then the hit at the arc's end.
void holeArcAndEnd(PunchFrame& f, ToolAngle angle, float rt, float start, double step, int count,
                   float sweep) {
    put_g29(rt, start, step, count);
    frame_tool_words(f, angle);
    put_block_c();
    float x = f.refX, y = f.refY;
    polar_pt(x, y, rt, start + sweep);
    put_xy(x, y);
    put_block_c();
}

// A punched arc (G78) as the part program gives it: its radius, tool width and pitch words (items
// 76, 84 and 77), which step it as the controller punches one, at the arc's centre. Family 3000
// punches the same hits as a hole arc and an end hit.
void punchedArc(PunchFrame& f, float start, float sweep) {
    GenJob& job = gen_job();
    const float i = item_length(src_item(76));
    const float w = item_length(src_item(84));
    const float q = item_length(src_item(77));
    const ToolAngle angle = f.itemAngle();
    const float rt = i + w / 2.0f; // the tool centre's radius
    float x = f.refX, y = f.refY;
    polar_pt(x, y, rt, start);
    frame_position(f, x, y, angle);
    put_g72_from_head(f.refX, f.refY);
    put_block_c();
    if (job.family != 3000) {
        put_g78(i, start, sweep, w, q, q > job.thickness ? job.thickness : q - 0.001f);
        frame_tool_words(f, angle);
        put_block_c();
    } else {
        const double arc = i * std::fabs(sweep) * kPi / 180.0;
        const int steps = q > 0.0f ? std::max(gen_trunc(std::ceil(arc / q)), 1) : 1;
        holeArcAndEnd(f, angle, rt, start, sweep / steps, steps, sweep);
    }
    frame_end(f);
}

void pt13_arc() {
    const GenJob& job = gen_job();
    PunchFrame f = frame_items();
    const SrcItem side = src_item(8);
    const SrcItem radiusItem = src_item(9);
    const SrcItem startItem = src_item(12);
    const SrcItem sweepItem = src_item(14);
    const SrcItem pitchItem = pitch_item(19);
    frame_begin(f);
    const float r = item_length(radiusItem);
    const float a = item_length(startItem);
    const float b = item_length(sweepItem);
    // A punched arc, or the statement of an arc of angle 0 (its one hit where the tool stands at
    // the start, the head left at the radius I), from the part program's words.
    if (src_item(76).found && (std::fabs(b) >= 0.01f || b == 0.0f))
        return punchedArc(f, a, b);
    const _tools& tool = frame_tool();
    const float s1 = static_cast<float>(tool.size_x * 0.001);
    const float s2 = tool.size_y != 0 ? static_cast<float>(tool.size_y * 0.001) : s1;
    float p = tool_clearance(pitchItem.found, pitchItem.value, s1, s2);
    // A pitch longer than the arc stays as the part gave it: the controller nibbles such an arc
    // in one step, where a pitch just below the arc's length would take two.
    const char letter = item_letter(side);
    const float offset = letter == 'I' ? -s2 : (letter == 'O' ? s2 : 0.0f);
    const double k = r != 0.0f ? p * 360.0 / (2.0 * kPi * r) : 0.0;
    int n = 1;
    if (k != 0.0 && gen_trunc(std::fabs(b) / k) > 1)
        n = gen_trunc(std::fabs(b) / k);
    const float rt = r + offset / 2.0f; // the tool centre's radius
    const ToolAngle angle = f.itemAngle();
    if (std::fabs(b) < 0.01f) {
        float x = f.refX, y = f.refY;
        polar_pt(x, y, rt, a);
        frame_position(f, x, y, angle);
        put_xy(x, y);
        frame_tool_words(f, angle);
        put_block_c();
        x = f.refX;
        y = f.refY;
        polar_pt(x, y, rt, a + b);
        put_xy(x, y);
        if (!job.block.empty())
            frame_tool_words(f, {angle.given, gen_trunc(static_cast<double>(angle.angle) +
                                                        gen_trunc(b * 1000.0))});
        put_block_c();
    } else if (p > job.maxPitch ||
               (frame_tool_is_ai() && f.toolAngle.found && std::fabs(b) / n > job.maxAngleStep)) {
        if (job.family != 3000) {
            float x = f.refX, y = f.refY;
            calc_arc_pt(x, y, r, a, offset);
            frame_position(f, x, y, angle);
            put_g72_from_head(f.refX, f.refY);
            put_block_c();
            put_g78(r, a, b, offset, p, p > job.thickness ? job.thickness : p - 0.001f);
            frame_tool_words(f, angle);
            put_block_c();
        } else if (rt != 0.0f) {
            const double k2 = p * 360.0 / (2.0 * kPi * rt);
            int d = k2 != 0.0 ? gen_trunc(std::fabs(b) / k2) : 0;
            double step = 0.0;
            if (k2 != 0.0 && d > 1)
                step = b / d;
            else
                d = 1;
            float x = f.refX, y = f.refY;
            polar_pt(x, y, rt, a);
            frame_position(f, x, y, angle);
            put_g72(f.refX, f.refY);
            put_block_c();
            holeArcAndEnd(f, angle, rt, a, step, d, b);
        }
    } else {
        float x = f.refX, y = f.refY;
        calc_arc_pt(x, y, r, a, offset);
        frame_position(f, x, y, angle);
        put_g72_from_head(f.refX, f.refY);
        put_block_c();
        put_g68(r, a, b, offset, p);
        frame_tool_words(f, angle);
        put_block_c();
    }
    frame_end(f);
}

void pt30_circle() {
    const GenJob& job = gen_job();
    PunchFrame f = frame_items();
    const SrcItem side = src_item(8);
    const SrcItem diameter = src_item(10);
    const SrcItem pitchItem = pitch_item(19);
    frame_begin(f);
    const float r = static_cast<float>(diameter.value * 0.0005);
    const _tools& tool = frame_tool();
    const float s1 = static_cast<float>(tool.size_x * 0.001);
    const float s2 = tool.size_y != 0 ? static_cast<float>(tool.size_y * 0.001) : s1;
    const float p = tool_clearance(pitchItem.found, pitchItem.value, s1, s2);
    const char letter = item_letter(side);
    const float offset = letter == 'I' ? -s2 : (letter == 'O' ? s2 : 0.0f);
    const float limit = offset / 2.0f + r - 0.2f * s1;
    const float firstRing = 0.45f * s1;
    float start = 0.0f;
    if (firstRing >= limit) {
        // The tool nearly fills the hole: one hit in the centre.
        frame_position(f, f.refX, f.refY, {});
        put_xy(f.refX, f.refY);
        frame_tool_words(f, {});
        put_block_c();
        put_g72(f.refX, f.refY);
        put_block_c();
        start = 45.0f;
    } else {
        float x = f.refX, y = f.refY;
        polar_pt(x, y, firstRing, 0.0);
        frame_position(f, x, y, {});
        put_g72(f.refX, f.refY);
        put_block_c();
        put_g26(firstRing, 0.0, 6);
        frame_tool_words(f, {});
        put_block_c();
        if (1.1f * s1 < limit) {
            put_g26(1.1f * s1, 0.0, 8);
            put_block_c();
        }
        if (s1 > 0.0f) {
            std::int64_t count = 16;
            for (double ring = 1.65 * s1; ring < limit; ring += 0.735 * s1, count += 8) {
                put_g26(ring, 0.0, gen_trunc(static_cast<double>(count)));
                put_block_c();
            }
        }
    }
    // The angle step of the contour; an auto-index tool steps by whole divisions of the circle.
    double h = job.maxAngleStep;
    if (frame_tool_is_ai()) {
        const double k = r != 0.0f ? p * 360.0 / (2.0 * kPi * r) : 0.0;
        // Without a step (no radius or no pitch) the machine's largest step stands.
        if (k != 0.0) {
            int divisions = gen_trunc(360.0 / k);
            if (divisions < 1)
                divisions = 1;
            h = 360.0 / divisions;
        }
    }
    const bool punched = job.thickness > job.unitStep || p < job.thickness || p > job.maxPitch ||
                         h > job.maxAngleStep;
    if (!punched) {
        put_g68(r, start, 360.0, offset, p);
        put_block_c();
    } else if (job.family != 3000) {
        put_g78(r, start, 360.0, offset, p, job.thickness);
        put_block_c();
    } else if (r != 0.0f) {
        const float radius = r + offset;
        const double k = radius != 0.0f ? p * 360.0 / (2.0 * kPi * radius) : 0.0;
        int n = 2;
        const double count = static_cast<double>(gen_trunc(360.0 / k)) + 1.0;
        if (k != 0.0 && count > 0.0)
            n = gen_trunc(count);
        put_g29(radius, start, 360.0 / n, n);
        put_block_c();
    }
    frame_end(f);
}
