// Drawing of the simulation records, step drawing and the pick of a tool path.
#include "replay/sim/simdraw.h"

#include "platform/nstnotice/nstnotice.h"
#include "replay/sim/simkind.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Multiplied in to turn degrees into radians, and divided by to turn an atan2 result back into
// degrees.
constexpr double kDegToRad = 0.017453292464387725;
// DrawSimRecord leaves out a line, arc or circle when one of the device points it checks lies
// beyond this, on either side of zero.
constexpr int kDeviceLimit = 30000;
// A tighter bound for the chords of an arc: the first chord end beyond it stops the arc there.
constexpr int kArcLimit = 10000;

// Pens are indexes into the colour table of SimPenColor, so a value changed here must still match
// its entry there.
enum : int {
    kPenDarkRed = 4,
    kPenWhite = 7,
    kPenDarkGrey = 8,
    kPenBlue = 9,
    kPenClampSimDraw = 2,
    kPenRed = 12,
    kPenMagenta = 13,
    kPenLightGrey = 15,
};

// Both bounds are inclusive: with the default limit -30000 and 30000 pass and 30001 does not.
bool inDevice(int v, int limit = kDeviceLimit) {
    return v >= -limit && v <= limit;
}

// The pen a record is drawn in: its own, white as dark red; 16 or more is reported once per
// simulation and drawn in pen 0.
int recordPen(const SimDrawRecord& r) {
    int pen = r.pen;
    if (pen == kPenWhite)
        return kPenDarkRed;
    // Negative pens take the same path as those of 16 and above.
    if (pen < 0 || pen >= 16) {
        SimulationState& s = ReplayState().sim;
        // The flag is set before the message, so a draw started while the message is up would not
        // raise it again.
        if (!s.penErrorShown) {
            s.penErrorShown = true;
            disp_error("Internal Error:\ncolor >= 16\nin OnDrawImage");
        }
        return 0;
    }
    return pen;
}

void usePen(draw::Context& dc, int pen) {
    dc.setPen(SimPenColor(pen));
}

// The world size of one pixel.
double pixelSize(const SimMapping& m) {
    return m.unitsPerPixel;
}

// Draws an arrow head as two strokes that meet at the record's arrow point. The path itself is not
// drawn, and a path too short on screen gets no head.
void drawArrow(SimDrawTarget& t, const SimDrawRecord& r, bool small) {
    if (!ReplayState().settings.arrowReference)
        return;
    int sh, sv, eh, ev, th, tv;
    t.map.ToDevice(r.start_x, r.start_y, sh, sv);
    t.map.ToDevice(r.end_x, r.end_y, eh, ev);
    // The length is measured in pixels between the mapped ends, so zooming in can bring back heads
    // that were left out.
    const double d = std::hypot(eh - sh, ev - sv);
    double size = 7;
    if (small) {
        if (d < 20)
            return;
    } else {
        if (d < 50)
            return;
        // A path of 50 to under 100 pixels gets size 7, under 200 size 8, and longer ones 9.
        size = d < 100 ? 7 : d < 200 ? 8 : 9;
        const double px = pixelSize(t.map);
        if (px > 0.5)
            return;
        // The two enlargements add up: below 0.005 units per pixel, size 9 becomes 13.5 and then
        // 27.
        if (px < 0.01)
            size *= 1.5;
        if (px < 0.005)
            size *= 2;
    }
    t.map.ToDevice(r.arrow_x, r.arrow_y, th, tv);
    const double a = r.arrow_direction;
    // The added angles are 160 and 200 degrees, so the strokes lean back 20 degrees to either side
    // of the direction. Sine is subtracted because device y grows downwards. With direction 0 and
    // size 7 the stroke ends lie about 6.6 pixels behind the tip and 2.4 above or below it.
    const double b1x = th + size * std::cos(a + 2.792526803190927);
    const double b1y = tv - size * std::sin(a + 2.792526803190927);
    const double b2x = th + size * std::cos(a + 3.490658503988659);
    const double b2y = tv - size * std::sin(a + 3.490658503988659);
    t.dc.moveTo(static_cast<int>(b1x), static_cast<int>(b1y));
    t.dc.lineTo(th, tv);
    t.dc.lineTo(static_cast<int>(b2x), static_cast<int>(b2y));
}

void drawCircle(draw::Context& dc, int x, int y, int radius) {
    // Radii of 0 and 1 get small strokes in place of an arc, so a circle tiny at this zoom still
    // leaves a mark.
    if (radius == 0) {
        dc.line(x, y, x + 1, y);
    } else if (radius == 1) {
        dc.moveTo(x, y);
        dc.lineTo(x + 1, y);
        dc.lineTo(x, y + 1);
    } else {
        dc.arc(x, y, radius, 0, 360);
    }
}

bool samePoint(const SimDrawRecord& r) {
    return std::fabs(r.start_x - r.end_x) < 1e-6 && std::fabs(r.start_y - r.end_y) < 1e-6;
}

// Liang-Barsky: the part of a segment inside the device rectangle; false when none is.
bool clipToDevice(double& x0, double& y0, double& x1, double& y1, double w, double h) {
    // t0 and t1 bound the visible part as fractions of the segment. For w = 100 and x from -50 to
    // 150, the left edge gives t0 = 50/200 = 0.25 and the right edge t1 = 149/200 = 0.745, so the
    // clipped x runs from 0 to 99.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, w - 1 - x0, y0, h - 1 - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment is parallel to this edge: it is either wholly outside, or the edge does not
        // limit it. This also keeps the division below from dividing by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        // The segment would enter after it has left, so no part of it is inside.
        if (t0 > t1)
            return false;
    }
    // The start is kept because x0 and y0 are overwritten before the end point is computed from
    // them.
    const double ox = x0, oy = y0;
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
    return true;
}

// The records of line index entry k drawn in a pen (-1: each in its own), limited to the hits
// shown so far when `limited`.
void drawLine(SimDrawTarget& t, int k, int pen, bool limited) {
    const SimulationState& s = ReplayState().sim;
    const SteppingState& st = ReplayState().step;
    // k counts from 0 while the step line counts from 1, so callers pass the step line minus one.
    if (k < 0 || k >= s.lineCount)
        return;
    const SimLineIndexEntry& e = s.lineIndex[k];
    // A hit index of 0 lets one hit through, 1 lets two through, and so on.
    int hitsLeft = st.hitIndex + 1;
    for (int i = 0; i < e.record_count; ++i) {
        const int index = e.first_record + i;
        if (index < 0 || index >= s.recordCount)
            break;
        const SimDrawRecord& r = s.records[index];
        DrawSimRecord(t, pen >= 0 ? pen : recordPen(r), index, s.records);
        // The test follows the drawing, so the record that ends the last allowed hit is still
        // shown.
        if (limited && r.substep == kSimHitEnd && --hitsLeft <= 0)
            break;
    }
}

// Whether line index entry k carries a shear cut: its line record of kind 101 with an M code in
// the 400s, on a shear program simulated by the punch simulator.
const SimLineRecord* shearCut(int k) {
    const SimulationState& s = ReplayState().sim;
    if (s.kind != kSimKindPunch || !s.lineRecords || !s.zrnPrepared || k < 0 || k >= s.lineCount)
        return nullptr;
    // A line index entry may have no usable line record; an index outside the allocation counts as
    // no cut.
    const int lr = s.lineIndex[k].line_record;
    if (lr < 0 || lr >= s.lineRecordAlloc)
        return nullptr;
    const SimLineRecord& rec = s.lineRecords[lr];
    if (rec.kind != kSimLineSingle || rec.m_code < 400 || rec.m_code > 499)
        return nullptr;
    return &s.lineRecords[lr];
}

// Fills the area of earlier shear cuts in light grey. The loop stops at n - 2, so the last shown
// line is left out; OnDrawImage marks the current line's cut with drawShearBlade instead.
void drawShearFootprints(SimDrawTarget& t, int n) {
    const ShearSetupHead& z = ReplayState().prepare.shear;
    for (int k = 0; k <= n - 2; ++k) {
        const SimLineRecord* cut = shearCut(k);
        if (!cut)
            continue;
        // Shear positions are held in thousandths of a sheet unit: 48000 becomes 48.0.
        double px = cut->ref_x * 0.001, py = cut->ref_y * 0.001;
        // The area runs from the cut's reference point to the sheet's far corner; without a sheet
        // size a 120 by 48 sheet is assumed.
        double qx = z.sheetX ? z.sheetX * 0.001 : 120.0, qy = z.sheetX ? z.sheetY * 0.001 : 48.0;
        // A slit takes a strip 0.5 high at the far end of the blade. With ref_x 10000, bladeX
        // 50000 and slitX 8000 it runs from x = 52 to x = 60.
        if (cut->slit) {
            px = (cut->ref_x + (z.bladeX - z.slitX)) * 0.001;
            qx = px + z.slitX * 0.001;
            qy = py + 0.5;
        }
        int l, b, r, tp;
        t.map.ToDevice(px, py, l, b);
        t.map.ToDevice(qx, qy, r, tp);
        // Device y grows downwards, so the sheet's upper edge has the smaller value. A reference
        // point beyond the far corner fills nothing.
        if (r >= l && b >= tp)
            t.dc.fillRect(l, tp, r, b, SimPenColor(kPenLightGrey));
    }
}

// Draws three clamp rectangles, shifted by how far the axes of the current line's record stand
// from their reference values.
void drawClamps(SimDrawTarget& t) {
    SimulationState& s = ReplayState().sim;
    const int L = ReplayState().step.line;
    const auto& b = s.reference;
    // The positions of the nearest line at or before the current one that has records.
    int r = -1;
    for (int k = std::min(L - 1, s.lineCount - 1); k >= 0 && r < 0; --k)
        if (s.lineIndex[k].record_count > 0)
            r = s.lineIndex[k].first_record;
    if (r < 0 || r >= s.recordCount) {
        // No line up to here has a usable record, so the first record's axes are overwritten with
        // the reference values. The offsets below then become zero and the clamps appear at their
        // reference positions.
        if (s.recordCount < 1)
            return;
        for (int i = 0; i < 4; ++i)
            s.records[0].axis[i] = b[static_cast<std::size_t>(i)];
        r = 0;
    }
    const SimDrawRecord& rec = s.records[r];
    // With b[0] = 10000 and axis[0] = 12000, A is -2000, so an edge at b[4] = 5000 is drawn at 7.0
    // instead of 5.0: the clamp follows the axis.
    const double A = b[0] - rec.axis[0], B = b[1] - rec.axis[1];
    const double C = b[2] - rec.axis[2], D = b[3] - rec.axis[3];
    usePen(t.dc, kPenClampSimDraw);
    // Indexes into the reference values for the two y edges of a clamp; the x edges, b[4] and
    // b[5], are shared by all three.
    const std::pair<int, int> pairs[3] = {{2, 3}, {6, 7}, {10, 11}};
    for (const auto& [pi, qi] : pairs) {
        const double p = b[static_cast<std::size_t>(pi)], q = b[static_cast<std::size_t>(qi)];
        const double x1 = (b[4] - A) * 0.001, x2 = (b[5] - B) * 0.001;
        const double y1 = (q - D) * 0.001, y2 = (p - C) * 0.001;
        int h1, v1, h2, v2, h3, v3, h4, v4;
        t.map.ToDevice(x1, y1, h1, v1);
        t.map.ToDevice(x1, y2, h2, v2);
        t.map.ToDevice(x2, y2, h3, v3);
        t.map.ToDevice(x2, y1, h4, v4);
        t.dc.polyline({{double(h1), double(v1)},
                       {double(h2), double(v2)},
                       {double(h3), double(v3)},
                       {double(h4), double(v4)},
                       {double(h1), double(v1)}});
    }
}

// Marks the blade of a shear cut with two red strokes from its reference point, one along x and
// one along y. A line without a cut draws nothing.
void drawShearBlade(SimDrawTarget& t, int k) {
    const SimLineRecord* cut = shearCut(k);
    if (!cut)
        return;
    NcReplayState& st = ReplayState();
    const ShearSetupHead& z = st.prepare.shear;
    double px = cut->ref_x * 0.001, py = cut->ref_y * 0.001;
    // A slit is handled as code 423 whatever its own M code is.
    const int code = cut->slit ? 423 : cut->m_code;
    double hLen, vLen;
    if (code == 421) {
        hLen = z.bladeX * 0.001, vLen = z.bladeYM * 0.001;
    } else if (code == 422) {
        hLen = z.bladeX * 0.001, vLen = z.bladeYS * 0.001;
    } else if (code == 423) {
        px += (z.bladeX - z.slitX) * 0.001;
        hLen = z.slitX * 0.001, vLen = 0;
    } else {
        hLen = z.bladeX * 0.001, vLen = z.bladeY * 0.001;
    }
    // Without a blade length the strokes are 5 units long, so the cut stays visible. The message
    // appears once, and not at all if the setup was read.
    if (z.bladeX == 0) {
        hLen = vLen = 5.0;
        if (!st.sim.zmsMessageShown && !z.read) {
            st.sim.zmsMessageShown = true;
            disp_error(".ZMS File Not Found !");
        }
    }
    usePen(t.dc, kPenRed);
    int h0, v0, h1, v1, h2, v2;
    t.map.ToDevice(px, py, h0, v0);
    t.map.ToDevice(px + hLen, py, h1, v1);
    t.map.ToDevice(px, py + vLen, h2, v2);
    t.dc.line(h0, v0, h1, v1);
    t.dc.line(h0, v0, h2, v2);
    // A slit normally has no y length, so its x stroke is doubled one pixel higher to make it
    // stand out.
    if (code == 423)
        t.dc.line(h0, v0 - 1, h1, v1 - 1);
}

void drawPreview(SimDrawTarget& t) {
    // The index passed to DrawSimRecord counts within the preview list, not within the
    // simulation's records. A single record is not drawn.
    const std::vector<SimDrawRecord>& p = ReplayState().sim.preview;
    if (p.size() <= 1)
        return;
    for (int i = 0; i < static_cast<int>(p.size()); ++i)
        DrawSimRecord(t, kPenRed, i, p.data());
}

void drawErrorNote(SimDrawTarget& t) {
    const SimulationState& s = ReplayState().sim;
    if (s.errorCount <= 0)
        return;
    char text[48];
    std::snprintf(text, sizeof text, "%d Error(s) found", s.errorCount);
    t.dc.setTextAlign(draw::TextAlign::LeftTop);
    t.dc.textOut(1, 1, text);
}

void scrollPanelTo(SimDrawTarget& t, int L) {
    const SimulationState& s = ReplayState().sim;
    if (!t.panel || L < 1 || L > s.lineCount)
        return;
    t.panel->SetTopIndex(std::max(s.lineIndex[L - 1].line - 6, 0));
}

} // namespace

draw::Color SimPenColor(int pen) {
    static const draw::Color table[16] = {
        draw::rgb(0, 0, 0),      draw::rgb(0, 0, 128),     draw::rgb(0, 128, 0),
        draw::rgb(0, 128, 128),  draw::rgb(128, 0, 0),     draw::rgb(128, 0, 128),
        draw::rgb(128, 128, 0),  draw::rgb(255, 255, 255), draw::rgb(128, 128, 128),
        draw::rgb(0, 0, 255),    draw::rgb(0, 255, 0),     draw::rgb(0, 255, 255),
        draw::rgb(255, 0, 0),    draw::rgb(255, 0, 255),   draw::rgb(255, 255, 0),
        draw::rgb(192, 192, 192)};
    // A pen outside the table gives black, so callers may pass an unchecked value.
    return pen >= 0 && pen < 16 ? table[pen] : table[0];
}

// Draws one record from whichever array is passed in; the simulation's records, the background and
// the preview all come through here. The caller chooses the pen.
void DrawSimRecord(SimDrawTarget& t, int pen, int index, const SimDrawRecord* records) {
    const SimDrawRecord& r = records[index];
    // The hidden mark counts only for a prepared shear program; otherwise the record is drawn
    // regardless.
    if (ReplayState().sim.zrnPrepared && r.hidden != 0)
        return;
    usePen(t.dc, pen);
    draw::Context& dc = t.dc;
    const SimMapping& m = t.map;
    int x0, y0, x1, y1;
    switch (r.type) {
    case kSimPoint:
        m.ToDevice(r.start_x, r.start_y, x0, y0);
        dc.line(x0, y0, x0 + 1, y0 + 1);
        break;
    case kSimLine:
        m.ToDevice(r.start_x, r.start_y, x0, y0);
        m.ToDevice(r.end_x, r.end_y, x1, y1);
        if (inDevice(x0) && inDevice(y0) && inDevice(x1) && inDevice(y1))
            dc.line(x0, y0, x1, y1);
        break;
    case kSimArc: {
        // Tested before the sweep is worked out, since equal start and end angles would give a
        // sweep of zero and no circle.
        if (samePoint(r)) {
            // An arc that ends where it starts is a full circle.
            int cx, cy;
            m.ToDevice(r.centre_x, r.centre_y, cx, cy);
            if (inDevice(cx) && inDevice(cy))
                drawCircle(dc, cx, cy, static_cast<int>(std::fabs(r.radius) / pixelSize(m)));
            break;
        }
        int cx, cy;
        m.ToDevice(r.start_x, r.start_y, x0, y0);
        m.ToDevice(r.end_x, r.end_y, x1, y1);
        m.ToDevice(r.centre_x, r.centre_y, cx, cy);
        if (!(inDevice(x0) && inDevice(y0) && inDevice(x1) && inDevice(y1) && inDevice(cx) &&
              inDevice(cy)))
            break;
        double sweep = r.end_degrees - r.start_degrees;
        // An arc across zero degrees, say from 350 to 10, gives -340 and is corrected to 20.
        if (sweep < 0)
            sweep += 360;
        // Uses about one chord per 10 degrees: a 90 degree sweep gives 10 chords of 9 degrees, or
        // 20 when the ends are more than 50 pixels apart.
        int n = static_cast<int>(sweep * 0.1 + 1);
        if (std::hypot(x1 - x0, y1 - y0) > 50)
            n *= 2;
        const double step = sweep / n;
        double angle = r.start_degrees;
        dc.moveTo(x0, y0);
        for (int i = 1; i <= n; ++i) {
            int h, v;
            // The last chord ends on the mapped end point rather than a computed one, so rounding
            // leaves no gap to the next path.
            if (i == n) {
                h = x1, v = y1;
            } else {
                angle += step;
                m.ToDevice(r.centre_x + r.radius * std::cos(angle * kDegToRad),
                           r.centre_y + r.radius * std::sin(angle * kDegToRad), h, v);
            }
            if (!inDevice(h, kArcLimit) || !inDevice(v, kArcLimit))
                break;
            dc.lineTo(h, v);
        }
        break;
    }
    case kSimCircle: {
        int cx, cy;
        m.ToDevice(r.centre_x, r.centre_y, cx, cy);
        if (inDevice(cx) && inDevice(cy))
            drawCircle(dc, cx, cy, static_cast<int>(std::fabs(r.radius) / pixelSize(m)));
        break;
    }
    case kSimText:
        m.ToDevice(r.start_x, r.start_y, x0, y0);
        dc.setTextAlign(draw::TextAlign::LeftTop);
        dc.textOut(x0 + 1, y0 - 14, SimRecordText(r));
        break;
    case kSimArrow:
        drawArrow(t, r, false);
        break;
    case kSimSmallArrow:
        drawArrow(t, r, true);
        break;
    default:
        break;
    }
}

// Draws the whole record array whatever the step line is; the step line only moves the panel, and
// only while the run timer is on.
void DrawAllRecords(SimDrawTarget& t) {
    const SimulationState& s = ReplayState().sim;
    const SteppingState& st = ReplayState().step;
    const int L = st.line;
    if (L >= 1 && L <= s.lineCount && t.panel && st.runTimer) {
        scrollPanelTo(t, L);
        t.panel->SetCurrent(s.lineIndex[L - 1].line - 1);
    }
    // Without a device size, the mapping's last pixel plus one serves as the width or height.
    const double w = t.deviceWidth > 0 ? t.deviceWidth : t.map.right + 1;
    const double h = t.deviceHeight > 0 ? t.deviceHeight : t.map.bottom + 1;
    for (int i = 0; i < s.recordCount; ++i) {
        const SimDrawRecord& r = s.records[i];
        const int pen = recordPen(r);
        usePen(t.dc, pen);
        switch (r.type) {
        case kSimLine: {
            // Lines are clipped to the picture, so a far end point never bends them.
            double x0 = t.map.DeviceX(r.start_x), y0 = t.map.DeviceY(r.start_y);
            double x1 = t.map.DeviceX(r.end_x), y1 = t.map.DeviceY(r.end_y);
            if (clipToDevice(x0, y0, x1, y1, w, h))
                t.dc.line(std::round(x0), std::round(y0), std::round(x1), std::round(y1));
            break;
        }
        case kSimArc: {
            int sx, sy, ex, ey, cx, cy;
            t.map.ToDevice(r.start_x, r.start_y, sx, sy);
            t.map.ToDevice(r.end_x, r.end_y, ex, ey);
            t.map.ToDevice(r.centre_x, r.centre_y, cx, cy);
            // The radius and angles are taken from the mapped points, not from the record's own
            // radius and angles.
            const double radius = std::hypot(sx - cx, sy - cy);
            if (radius < 0.5) {
                t.dc.setPixel(cx, cy, SimPenColor(pen));
                break;
            }
            // The y difference is negated because device y grows downwards, which keeps the angles
            // counterclockwise as on the sheet.
            const double a0 = std::atan2(-(sy - cy), sx - cx) / kDegToRad;
            const double a1 = std::atan2(-(ey - cy), ex - cx) / kDegToRad;
            double sweep = a1 - a0;
            // Here a zero sweep also becomes 360, so an arc whose ends fall on the same pixel is
            // drawn as a full circle.
            if (sweep <= 0)
                sweep += 360;
            t.dc.arc(cx, cy, radius, a0, sweep);
            break;
        }
        case kSimCircle: {
            int cx, cy, rx, ry;
            t.map.ToDevice(r.centre_x, r.centre_y, cx, cy);
            t.map.ToDevice(r.centre_x + r.radius, r.centre_y, rx, ry);
            drawCircle(t.dc, cx, cy, rx - cx);
            break;
        }
        case kSimArrow:
        case kSimSmallArrow:
        case kSimPoint:
        case kSimText:
            DrawSimRecord(t, pen, i, s.records);
            break;
        default:
            break;
        }
    }
    drawErrorNote(t);
}

// Draws the picture for the current step in layers, later ones on top: shear areas, clamps,
// background, the lines up to n, the highlighted line or selection, then the remnant line and the
// error note.
void OnDrawImage(SimDrawTarget& t) {
    if (t.printing)
        return;
    NcReplayState& state = ReplayState();
    SimulationState& s = state.sim;
    SteppingState& st = state.step;
    if (s.subPrograms == 1) {
        DrawAllRecords(t);
        return;
    }
    t.dc.setFont(draw::Font());
    t.dc.setTextColor(SimPenColor(5));
    t.dc.setTextBackground(false);

    int n = s.lineCount;
    // A pending jump is taken over once and cleared, so the next draw leaves the step line alone.
    if (st.jump && st.line >= 0) {
        st.line = st.jump + 1;
        st.jump = 0;
    }
    const int L = st.line;
    if (L >= 0) {
        // Only mode 0 cuts the picture off at the current line; the other modes show all lines.
        if (s.lineCount >= L && st.mode == 0)
            n = L;
        if (t.panel && L >= 1 && L <= s.lineCount) {
            scrollPanelTo(t, L);
            if (st.runTimer || t.panel->AskedRedraw())
                t.panel->SetCurrent(L - 1);
            t.panel->ShowToolAt(s.lineIndex[L - 1].line - 1);
        }
    }
    if (st.mode == 0 && L >= 1)
        drawShearFootprints(t, n);
    if (L > 0 && st.otDisplay)
        drawClamps(t);
    for (const SimDrawRecord& r : s.background)
        if (r.background == 0) {
            const int index = static_cast<int>(&r - s.background.data());
            DrawSimRecord(t, L < 1 ? recordPen(r) : kPenDarkGrey, index, s.background.data());
        }

    const bool editMode = st.mode >= 1 && st.mode <= 5;
    for (int k = 0; k < n && k < s.lineCount; ++k) {
        // While the run timer is on, the last shown line may be partly done, so it is limited to
        // the hits reached.
        const bool last = k == n - 1 && st.runTimer;
        if (last && st.oneHit && st.hitCount <= 0)
            continue;
        drawLine(t, k, editMode ? kPenLightGrey : -1, last && st.hitCount > 0);
    }

    if (!t.remnantOpen && L > 1) {
        if (t.panel)
            t.panel->EnableAddHit(false);
        // Without a panel the current line stands in for the selection.
        const std::vector<int> selected =
            t.panel ? t.panel->SelectedItems() : std::vector<int>{L - 1};
        // With at most one row selected the step line is highlighted; with several, the selected
        // rows are, and the step line gets no highlight of its own.
        if (selected.size() <= 1) {
            if (t.panel)
                t.panel->SetTabButtonsForLine(L);
            int pen = kPenRed;
            if (st.mode == 2 || st.mode == 4 || st.mode == 5)
                pen = kPenMagenta;
            else if (st.mode == 3 && !st.patternLine)
                pen = kPenBlue;
            // In one-hit stepping with no hit made yet, the highlight is held back just as the
            // loop above skips the line.
            const bool hidden = st.oneHit && st.runTimer && st.hitCount == 0;
            if (!hidden)
                drawLine(t, L - 1, pen, st.hitCount > 0 && st.runTimer);
            // The reference line counts from 1, and 0 means there is none.
            if (st.referenceLine > 0)
                drawLine(t, st.referenceLine - 1, kPenBlue, false);
        } else {
            for (int item : selected)
                drawLine(t, item, kPenRed, false);
        }
        if (st.mode == 3)
            drawPreview(t);
        drawShearBlade(t, L - 1);
    }

    if (t.remnantOpen && t.remnantLocation != 0) {
        double ly = state.prepare.head.machineLength;
        double loc = t.remnantLocation;
        // Both lengths are scaled alike, so the line keeps its place relative to the sheet. It
        // overshoots the machine length by a tenth at either end: a length of 50 runs from -5 to
        // 55.
        if (!s.inch)
            ly *= 0.1, loc *= 0.1;
        int h0, v0, h1, v1;
        t.map.ToDevice(loc, -0.1 * ly, h0, v0);
        t.map.ToDevice(loc, 1.1 * ly, h1, v1);
        usePen(t.dc, kPenClampSimDraw);
        t.dc.polyline({{double(h0), double(v0)}, {double(h1), double(v1)}});
        drawPreview(t);
    }
    drawErrorNote(t);
}

// Finds the line nearest to a sheet point, redraws the lines and marks the winner in red. Lines
// whose bounding box misses the point are not measured. The panel and the step line follow the
// pick unless the step line is -1.
void PickToolPath(SimDrawTarget& t, double x, double y) {
    NcReplayState& state = ReplayState();
    const SimulationState& s = state.sim;
    SteppingState& st = state.step;
    // Four pixels in sheet units, so the margin for thin paths looks the same at any zoom.
    const double w = 4 * pixelSize(t.map);
    int winner = -1;
    double best = 100000;
    // Entry 0 is passed over, so it can neither be picked nor redrawn here.
    for (int k = 1; k < s.lineCount; ++k) {
        const SimLineIndexEntry& e = s.lineIndex[k];
        // The box starts inside out, so a line without lines, arcs or circles contains no point
        // and cannot win.
        double minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
        auto take = [&](double px, double py) {
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        };
        // The 20-degree samples of an arc, the last on its end angle.
        auto arcSamples = [](const SimDrawRecord& r, auto&& visit) {
            double sweep = r.end_angle - r.start_angle;
            if (r.end_angle <= r.start_angle)
                sweep += 2 * 3.14159265358979;
            // The factor gives one step per 20 degrees, and 2 is added for the two ends. A quarter
            // circle gives 4 + 2 = 6 samples, at 0, 20, 40, 60, 80 and 90 degrees from its start.
            const int count = static_cast<int>(sweep * 2.864788975654116) + 2;
            for (int i = 0; i < count; ++i) {
                const double a =
                    i == count - 1 ? r.end_angle : r.start_angle + i * 0.3490658503988659;
                visit(r.centre_x + r.radius * std::cos(a), r.centre_y + r.radius * std::sin(a));
            }
        };
        auto recordsOf = [&](auto&& visit) {
            for (int i = 0; i < e.record_count; ++i) {
                const int index = e.first_record + i;
                if (index >= 0 && index < s.recordCount)
                    visit(s.records[index]);
            }
        };
        recordsOf([&](const SimDrawRecord& r) {
            if (r.type == kSimLine) {
                take(r.start_x, r.start_y);
                take(r.end_x, r.end_y);
            } else if (r.type == kSimArc) {
                arcSamples(r, take);
            } else if (r.type == kSimCircle) {
                take(r.centre_x - r.radius, r.centre_y - r.radius);
                take(r.centre_x + r.radius, r.centre_y + r.radius);
            }
        });
        // A vertical or horizontal path has a box with almost no width or height; widening it by
        // four pixels on both sides makes it possible to hit.
        if (maxX - minX < 0.01)
            minX -= w, maxX += w;
        if (maxY - minY < 0.01)
            minY -= w, maxY += w;
        if (x >= minX && x <= maxX && y >= minY && y <= maxY) {
            recordsOf([&](const SimDrawRecord& r) {
                double d = 100000;
                // The distance is taken to the nearer end point, not to the segment, so a click on
                // the middle of a long line may pick a shorter neighbour whose box also holds the
                // point.
                if (r.type == kSimLine)
                    d = std::min(std::hypot(r.start_x - x, r.start_y - y),
                                 std::hypot(r.end_x - x, r.end_y - y));
                else if (r.type == kSimArc)
                    arcSamples(r, [&](double px, double py) {
                        d = std::min(d, std::hypot(px - x, py - y));
                    });
                else if (r.type == kSimCircle)
                    d = std::hypot(r.centre_x - x, r.centre_y - y);
                // The strict comparison lets the earlier line win when two are equally near.
                if (d < best) {
                    best = d;
                    winner = k;
                }
            });
        }
        // Redrawing the line in its normal pen, or light grey in modes 1 to 3, paints over an
        // earlier red highlight.
        drawLine(t, k, st.mode >= 1 && st.mode <= 3 ? kPenLightGrey : -1, false);
    }
    if (winner >= 0) {
        // Drawn after the loop so that no other line covers the highlight.
        drawLine(t, winner, kPenRed, false);
        if (st.line != -1 && t.panel) {
            // The old selection is cleared before the picked row is set, or both would stay
            // selected. With more than nine rows selected the whole list is cleared, otherwise the
            // range from the first to the last selected row.
            const std::vector<int> selected = t.panel->SelectedItems();
            if (!selected.empty())
                t.panel->ClearSelection(selected.size() > 9 ? 0 : selected.front(),
                                        selected.size() > 9 ? t.panel->Count() - 1
                                                            : selected.back());
            if (!t.panel->SelectedItems().empty())
                disp_error("Error SelItemRange !!");
            t.panel->SetCurrent(s.lineIndex[winner].line - 1);
        }
        if (st.line != -1)
            st.line = winner + 1;
    }
    drawErrorNote(t);
}
