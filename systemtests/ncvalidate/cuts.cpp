// The comparison of a laser program's cuts with the cuts asked for.
#include "systemtests/ncvalidate/cuts.h"

#include "datalib/nsformat.h"
#include "datalib/nssource.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

namespace ncvalidate {
namespace {

// How far a cut of the kind asked for may start from where it should and still count as moved.
constexpr double kMovedWithin = 5.0;

bool near(double ax, double ay, double bx, double by, double tolerance) {
    return std::fabs(ax - bx) <= tolerance && std::fabs(ay - by) <= tolerance;
}

// Both start where the cut asked for starts (its reference point for a shape).
bool sameStart(const Cut& a, const Cut& b, double tolerance) {
    return near(a.x0, a.y0, b.x0, b.y0, tolerance);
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
        for (std::size_t i = 0; i < a.sizes.size(); ++i)
            if (std::fabs(a.sizes[i] - b.sizes[i]) > tolerance)
                return false;
        // Angles within a thousandth of a degree, one turn being no turn.
        return std::fabs(std::remainder(a.angle - b.angle, 360.0)) <= 0.001;
    }
    return false;
}

bool onSheet(double x, double y, double sheetX, double sheetY, double tolerance) {
    return x >= -tolerance && y >= -tolerance && x <= sheetX + tolerance && y <= sheetY + tolerance;
}

std::string where(const Cut& expected) {
    return expected.copy.empty()
               ? NsFormat("source line %d", expected.line)
               : NsFormat("%s, source line %d", expected.copy.c_str(), expected.line);
}

// One source line's items.
struct SourceLine {
    const unsigned char* bytes;
    std::optional<double> item(int code, double scale) const {
        const int at = sFindSourceItem(bytes, code);
        if (at < 0)
            return std::nullopt;
        return nssource::itemValue(bytes, at) / scale;
    }
};

// The statement a shape pattern stands for.
int shapeStatement(int pattern) {
    switch (pattern) {
    case 303:
    case 304:
    case 305:
    case 306:
    case 307:
        return 108 + pattern - 300; // 111 ... 115
    case 335:
        return 116;
    case 339:
        return 117;
    default:
        return 0;
    }
}

} // namespace

bool ExpandSourceCuts(const std::string& sourcePath, double unitScale, std::vector<Cut>& cuts,
                      std::string& error) {
    std::string bytes;
    if (!textfile::readAll(sourcePath, bytes) || bytes.size() < sizeof(NsSourceHead)) {
        error = sourcePath + ": the source file cannot be read";
        return false;
    }
    NsSourceHead head{};
    std::memcpy(&head, bytes.data(), sizeof head);
    double x = 0.0, y = 0.0; // the current position
    std::size_t at = sizeof head;
    for (int n = 1; n <= head.line_count[0]; ++n) {
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        if (at >= bytes.size() || raw[0] < kNsSourceLineMin || at + raw[0] > bytes.size()) {
            error = NsFormat("%s: line %d is broken", sourcePath.c_str(), n);
            return false;
        }
        unsigned char copy[kNsSourceLineMax + 1] = {};
        std::memcpy(copy, raw, raw[0]);
        at += raw[0];
        const SourceLine line{copy};
        const int pattern = nssource::patternCode(copy);
        Cut cut;
        cut.line = n;
        cut.x0 = line.item(307, unitScale).value_or(x);
        cut.y0 = line.item(308, unitScale).value_or(y);
        switch (pattern) {
        case 300:
        case 314:
        case 321:
            x = cut.x0;
            y = cut.y0;
            continue;
        case 301:
        case 302:
            cut.kind = pattern == 301 ? CutKind::Line : CutKind::Arc;
            cut.x1 = line.item(328, unitScale).value_or(cut.x0);
            cut.y1 = line.item(329, unitScale).value_or(cut.y0);
            if (pattern == 302) {
                cut.cx = line.item(330, unitScale).value_or(cut.x0);
                cut.cy = line.item(331, unitScale).value_or(cut.y0);
                cut.ccw = line.item(332, 1.0).value_or(0.0) != 0.0;
            }
            x = cut.x1;
            y = cut.y1;
            cuts.push_back(cut);
            continue;
        case 308:
        case 309:
        case 7:
        case 23:
        case 38:
        case 336:
            error =
                NsFormat("%s: line %d: pattern %d is not read yet", sourcePath.c_str(), n, pattern);
            return false;
        default:
            break;
        }
        if (const int statement = shapeStatement(pattern)) {
            // The size words I, J, R or C, H, Q as the lines hold them; K is the turn.
            cut.kind = CutKind::Shape;
            cut.shapeClass = statement;
            for (const int code : {309, 310, 313, 315, 314, 312}) {
                const std::optional<double> v = line.item(code, unitScale);
                cut.sizes.push_back(v ? *v : 0.0);
            }
            cut.angle = line.item(311, 1000.0).value_or(0.0);
            x = cut.x0;
            y = cut.y0;
            cuts.push_back(cut);
        }
    }
    return true;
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
                                     double sheetX, double sheetY) {
    std::vector<std::string> faults;
    // 0 free, 1 the cut asked for, 2 paired as a faulty one.
    std::vector<int> taken(actual.size(), 0);
    std::vector<const Cut*> missing;
    for (const Cut& e : expected) {
        std::ptrdiff_t good = -1, beamOff = -1, other = -1;
        for (std::size_t i = 0; i < actual.size() && good < 0; ++i) {
            if (taken[i] != 0)
                continue;
            const Cut& a = actual[i];
            if (sameCut(e, a, tolerance)) {
                if (a.beamOn)
                    good = static_cast<std::ptrdiff_t>(i);
                else if (beamOff < 0)
                    beamOff = static_cast<std::ptrdiff_t>(i);
            } else if (other < 0 && a.beamOn && sameStart(e, a, tolerance)) {
                other = static_cast<std::ptrdiff_t>(i);
            }
        }
        if (good >= 0) {
            taken[good] = 1;
        } else if (beamOff >= 0) {
            taken[beamOff] = 2;
            faults.push_back(NsFormat("%s of %s cut with the beam off (program line %d)",
                                      CutText(e).c_str(), where(e).c_str(), actual[beamOff].line));
        } else if (other >= 0) {
            taken[other] = 2;
            faults.push_back(NsFormat("%s of %s: the program cuts %s (program line %d)",
                                      CutText(e).c_str(), where(e).c_str(),
                                      CutText(actual[other]).c_str(), actual[other].line));
        } else {
            missing.push_back(&e);
        }
    }
    // A missing cut with an unasked cut of its kind starting close by was moved there.
    for (const Cut* e : missing) {
        std::ptrdiff_t moved = -1;
        double best = kMovedWithin;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            const double d = std::hypot(actual[i].x0 - e->x0, actual[i].y0 - e->y0);
            if (taken[i] == 0 && actual[i].kind == e->kind && d <= best) {
                best = d;
                moved = static_cast<std::ptrdiff_t>(i);
            }
        }
        if (moved >= 0) {
            taken[moved] = 2;
            faults.push_back(NsFormat("%s of %s moved: the program cuts %s (program line %d)",
                                      CutText(*e).c_str(), where(*e).c_str(),
                                      CutText(actual[moved]).c_str(), actual[moved].line));
        } else {
            faults.push_back(NsFormat("missing %s of %s", CutText(*e).c_str(), where(*e).c_str()));
        }
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const Cut& a = actual[i];
        const bool endsOn =
            a.kind == CutKind::Shape || onSheet(a.x1, a.y1, sheetX, sheetY, tolerance);
        if (a.beamOn && (!onSheet(a.x0, a.y0, sheetX, sheetY, tolerance) || !endsOn))
            faults.push_back(NsFormat("%s (program line %d) is outside the sheet %.3f x %.3f",
                                      CutText(a).c_str(), a.line, sheetX, sheetY));
        // Moves with the beam off that nobody asked for are travel, not cuts.
        if (taken[i] != 0 || !a.beamOn)
            continue;
        bool doubled = false;
        for (std::size_t j = 0; j < actual.size() && !doubled; ++j)
            doubled = j != i && taken[j] == 1 && sameCut(a, actual[j], tolerance);
        faults.push_back(NsFormat(doubled ? "doubled %s (program line %d)"
                                          : "%s (program line %d) where no part asks for a cut",
                                  CutText(a).c_str(), a.line));
    }
    return faults;
}

} // namespace ncvalidate
