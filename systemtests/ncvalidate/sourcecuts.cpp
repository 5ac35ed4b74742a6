// The validator's own reading of the laser patterns of a source file: the cuts each line asks
// for, the macros its calls repeat and the shapes its hole patterns repeat.
#include "systemtests/ncvalidate/cuts.h"

#include "datalib/nsformat.h"
#include "datalib/nssource.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace ncvalidate {
namespace {

// Macros calling macros: deeper than this is a loop.
constexpr int kMacroDepthSourcecuts = 8;
constexpr double kDegreeSourcecuts = M_PI / 180.0;
// The value of item 312 (Q) that stands for none.
constexpr std::int32_t kNoQSourcecuts = -9990000;

using LineBytes = std::vector<unsigned char>;

// One source line's items.
struct ItemsOf {
    const unsigned char* bytes;
    bool has(int code) const { return sFindSourceItem(bytes, code) >= 0; }
    std::optional<double> item(int code, double scale) const {
        const int at = sFindSourceItem(bytes, code);
        if (at < 0)
            return std::nullopt;
        return nssource::itemValue(bytes, at) / scale;
    }
    double value(int code, double scale, double otherwise = 0.0) const {
        return item(code, scale).value_or(otherwise);
    }
};

// The statement a shape pattern stands for.
int shapeStatementSourcecuts(int pattern) {
    switch (pattern) {
    case 303:
    case 304:
    case 305:
    case 306:
    case 307:
        return 108 + pattern - 300; // 111 ... 115
    case 335:
        return 116;
    default:
        return 0;
    }
}

// Where a block's frame lies on the sheet: its points mirrored, then moved by the offset.
struct Frame {
    double dx = 0.0, dy = 0.0;
    bool mirrorX = false, mirrorY = false;
    int line = 0;      // the main program's line that called the macro
    std::string macro; // "macro 2", empty in the main program

    void point(double& x, double& y) const {
        if (mirrorX)
            x = -x;
        if (mirrorY)
            y = -y;
        x += dx;
        y += dy;
    }
    double angle(double a) const {
        if (mirrorX && mirrorY)
            return a + 180.0;
        if (mirrorX)
            return -a - 180.0;
        return mirrorY ? -a : a;
    }
    // The frame of a macro called in this one at (x, y), mirrored as asked.
    Frame inner(double x, double y, bool mx, bool my, int macroNumber, int lineNumber) const {
        Frame f;
        point(x, y);
        f.dx = x;
        f.dy = y;
        f.mirrorX = mirrorX != mx;
        f.mirrorY = mirrorY != my;
        f.line = macro.empty() ? lineNumber : line;
        f.macro = NsFormat("macro %d", macroNumber);
        return f;
    }
};

class SourceCutReader {
  public:
    SourceCutReader(const std::string& path, double unitScale, std::vector<Cut>& cuts,
                    std::vector<std::string>* notRead)
        : path_(path), scale_(unitScale), cuts_(cuts), notRead_(notRead) {}

    bool load(std::string& error) {
        std::string bytes;
        if (!textfile::readAll(path_, bytes) || bytes.size() < sizeof(NsSourceHead)) {
            error = path_ + ": the source file cannot be read";
            return false;
        }
        NsSourceHead head{};
        std::memcpy(&head, bytes.data(), sizeof head);
        std::size_t at = sizeof head;
        // The main block first, then the macros in ascending number.
        for (int block = 0; block < 100; ++block) {
            std::vector<LineBytes>& lines = blocks_[block];
            for (int n = 1; n <= head.line_count[block]; ++n) {
                const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data() + at);
                if (at >= bytes.size() || raw[0] < kNsSourceLineMin ||
                    at + raw[0] > bytes.size()) {
                    error = block == 0
                                ? NsFormat("%s: line %d is broken", path_.c_str(), n)
                                : NsFormat("%s: line %d of macro %d is broken", path_.c_str(), n,
                                           block);
                    return false;
                }
                LineBytes line(kNsSourceLineMax + 1, 0);
                std::memcpy(line.data(), raw, raw[0]);
                lines.push_back(std::move(line));
                at += raw[0];
            }
        }
        return true;
    }

    bool run(std::string& error) { return readBlock(0, Frame{}, 0, error); }

  private:
    // The interpreter's record unit in this source's unit: what its positions are rounded to.
    double recordUnit() const { return 10.0 / scale_; }
    // The longest lead the interpreter gives a shape without Q: 5 mm or 0.2 inch.
    double leadLimit() const { return scale_ > 1000.0 ? 0.2 : 5.0; }

    std::string where(const Frame& frame, int n) const {
        return frame.macro.empty() ? NsFormat("line %d", n)
                                   : NsFormat("line %d of %s", n, frame.macro.c_str());
    }

    // A cut of the block's frame put on the sheet, named by its line.
    void add(Cut cut, const Frame& frame, int n) {
        frame.point(cut.x0, cut.y0);
        if (cut.kind != CutKind::Shape) {
            frame.point(cut.x1, cut.y1);
        }
        if (cut.kind == CutKind::Arc) {
            frame.point(cut.cx, cut.cy);
            if (frame.mirrorX != frame.mirrorY)
                cut.ccw = !cut.ccw;
        }
        if (cut.kind == CutKind::Shape)
            cut.angle = frame.angle(cut.angle);
        if (!frame.macro.empty()) {
            cut.line = frame.line;
            cut.copy = NsFormat("%s line %d at (%.3f, %.3f)", frame.macro.c_str(), n, frame.dx,
                                frame.dy);
        } else {
            cut.line = n;
        }
        cuts_.push_back(std::move(cut));
    }

    // The size words of a shape as the interpreter records them: I, J, R or -C, the arc's R, H
    // and the lead Q, each absent word as the interpreter fills it in (J as I for a rectangle or
    // a slot; the lead half of I, all of I for a polygon, half of J for an arc slot, at most 5 mm
    // or 0.2 inch). A polygon's J is its number of sides, an arc slot's I its angle in degrees.
    std::vector<double> shapeSizes(int statement, const ItemsOf& line) const {
        const bool arcSlot = statement == 115 || statement == 116;
        const double i = arcSlot ? line.value(309, 1000.0) : line.value(309, scale_);
        std::optional<double> j =
            statement == 114 ? line.item(310, 1.0) : line.item(310, scale_);
        if (!j && statement != 113 && statement != 114)
            j = std::fabs(i);
        std::optional<double> q;
        if (line.has(312) && line.value(312, 1.0) != kNoQSourcecuts)
            q = line.value(312, scale_);
        if (!q) {
            const double from = statement == 114 ? std::fabs(i)
                                : arcSlot        ? std::fabs(j.value_or(0.0)) / 2
                                                 : std::fabs(i) / 2;
            q = std::min(from, leadLimit());
        }
        return {i,
                j.value_or(0.0),
                arcSlot ? 0.0 : line.value(313, scale_),
                arcSlot ? line.value(315, scale_) : 0.0,
                line.value(314, scale_),
                *q};
    }

    // The shape of a pattern at each of its positions (in the block's frame), turned by each
    // position's angle when the pattern turns its shapes or the shape's I is negative.
    bool repeat(const Frame& frame, int n, const std::vector<std::pair<double, double>>& at,
                const std::vector<double>& angles, bool turn, const std::vector<double>& slack,
                std::string& error) {
        if (!shape_) {
            error = NsFormat("%s: %s: a pattern of shapes with no shape before it", path_.c_str(),
                             where(frame, n).c_str());
            return false;
        }
        const bool turns = turn || (!shape_->sizes.empty() && shape_->sizes[0] < 0);
        for (std::size_t k = 0; k < at.size(); ++k) {
            Cut cut = *shape_;
            cut.x0 = at[k].first;
            cut.y0 = at[k].second;
            if (turns && k < angles.size())
                cut.angle += angles[k];
            cut.slack = k < slack.size() ? slack[k] : 0.0;
            add(cut, frame, n);
        }
        return true;
    }

    // Pattern 308: a circle or an arc of shapes about a centre, as item 334 names it (0 the
    // circle; a line without it is a circle when its steps make a whole turn): 317 the count, 318
    // the step in thousandths of a degree. The program's words carry the angles in hundredths of
    // a degree, and a circle's step is the whole hundredths of a turn by the count (a circle of
    // no shapes cuts its one shape at the start): the positions are taken at those angles. An
    // arc's step of 0 (its P word 0) is read as the controller reads it: the count shares the
    // full turn.
    bool holeCircle(const ItemsOf& line, const Frame& frame, int n, std::string& error) {
        const double cx = line.value(330, scale_, patternX_);
        const double cy = line.value(331, scale_, patternY_);
        patternX_ = cx;
        patternY_ = cy;
        const double radius = line.value(315, scale_);
        const std::int64_t start = std::llround(line.value(316, 10.0));
        const std::int64_t count = static_cast<std::int64_t>(line.value(317, 1.0));
        const std::int64_t stepRaw = static_cast<std::int64_t>(line.value(318, 1.0));
        const bool whole = line.has(334) ? line.value(334, 1.0) == 0 : stepRaw * count == 360000;
        const std::int64_t step = whole                        ? (count != 0 ? 36000 / count : 0)
                                  : stepRaw == 0 && count != 0 ? std::llround(36000.0 / count)
                                                               : std::llround(stepRaw / 10.0);
        const std::int64_t shapes = std::max<std::int64_t>(whole ? std::llabs(count) : count, 1);
        std::vector<std::pair<double, double>> at;
        std::vector<double> angles;
        for (std::int64_t k = 0; k < shapes; ++k) {
            const double a = static_cast<double>(start + k * step) / 100.0;
            at.emplace_back(cx + std::fabs(radius) * std::cos(a * kDegreeSourcecuts),
                            cy + std::fabs(radius) * std::sin(a * kDegreeSourcecuts));
            angles.push_back(a);
        }
        x_ = cx;
        y_ = cy;
        // The interpreter places the shapes through a sine table of 1/16384 and its unit.
        const std::vector<double> slack(at.size(), std::fabs(radius) / 8192.0 + recordUnit());
        return repeat(frame, n, at, angles, radius < 0, slack, error);
    }

    // Pattern 309: a line of shapes, or a grid (rows first, or columns first by item 334, which
    // orders the cuts but not where they are).
    bool holeLine(const ItemsOf& line, const Frame& frame, int n, std::string& error) {
        const double x = line.value(307, scale_, x_), y = line.value(308, scale_, y_);
        const double g = line.value(311, 1000.0) * kDegreeSourcecuts;
        const bool grid = line.value(319, 1.0) > 1 || line.value(363, 1.0) != 0;
        const long columns = std::max(static_cast<long>(line.value(317, 1.0)), 1L);
        const long rows = grid ? std::max(static_cast<long>(line.value(319, 1.0)), 1L) : 1L;
        const double px = line.value(320, scale_), py = grid ? line.value(321, scale_) : 0.0;
        if (!grid) {
            patternX_ = x;
            patternY_ = y;
        }
        std::vector<std::pair<double, double>> at;
        std::vector<double> slack;
        for (long r = 0; r < rows; ++r)
            for (long c = 0; c < columns; ++c) {
                at.emplace_back(x + c * px * std::cos(g) - r * py * std::sin(g),
                                y + c * px * std::sin(g) + r * py * std::cos(g));
                slack.push_back(recordUnit() * static_cast<double>(c + r));
            }
        x_ = x;
        y_ = y;
        // The interpreter steps in whole units: up to one unit off per step.
        return repeat(frame, n, at, {}, false, slack, error);
    }

    // A macro called from this block: its cuts in a frame at (x, y), mirrored as asked; the
    // current position afterwards where the macro left it.
    bool call(int macro, double x, double y, bool mx, bool my, const Frame& frame, int n,
              int depth, std::string& error) {
        if (macro < 1 || macro > 99 || blocks_[macro].empty()) {
            error = NsFormat("%s: %s calls macro %d, which has no lines", path_.c_str(),
                             where(frame, n).c_str(), macro);
            return false;
        }
        if (depth >= kMacroDepthSourcecuts) {
            error = NsFormat("%s: %s: macros call each other deeper than %d", path_.c_str(),
                             where(frame, n).c_str(), kMacroDepthSourcecuts);
            return false;
        }
        const Frame inner = frame.inner(x, y, mx, my, macro, n);
        // A macro's moves start from its own zero point.
        x_ = 0.0;
        y_ = 0.0;
        if (!readBlock(macro, inner, depth + 1, error))
            return false;
        double ex = mx ? -x_ : x_, ey = my ? -y_ : y_;
        x_ = x + ex;
        y_ = y + ey;
        return true;
    }

    // Pattern 23: the macro at every place of a layout (no call with corner 0).
    bool layout(const ItemsOf& line, int macro, const Frame& frame, int n, int depth,
                std::string& error) {
        if (line.value(25, 1.0) == 0)
            return true;
        const long countX = std::max(static_cast<long>(line.value(17, 1.0)), 1L);
        const long countY = std::max(static_cast<long>(line.value(18, 1.0)), 1L);
        const double x = line.value(23, 1000.0), y = line.value(24, 1000.0);
        const double px = line.value(21, 1000.0), py = line.value(22, 1000.0);
        for (long j = 0; j < countY; ++j)
            for (long i = 0; i < countX; ++i)
                if (!call(macro, x + i * px, y + j * py, false, false, frame, n, depth, error))
                    return false;
        return true;
    }

    // Pattern 38: the macro in each quadrant asked for, mirrored into it about the call point.
    bool symmetric(const ItemsOf& line, int macro, const Frame& frame, int n, int depth,
                   std::string& error) {
        const double x = line.value(23, 1000.0), y = line.value(24, 1000.0);
        for (int quadrant = 1; quadrant <= 4; ++quadrant) {
            if (line.value(39 + quadrant, 1.0) == 0)
                continue;
            const bool mx = quadrant == 2 || quadrant == 4, my = quadrant == 3 || quadrant == 4;
            if (!call(macro, x, y, mx, my, frame, n, depth, error))
                return false;
        }
        return true;
    }

    bool readBlock(int block, const Frame& frame, int depth, std::string& error) {
        const std::vector<LineBytes>& lines = blocks_[block];
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const int n = static_cast<int>(k) + 1;
            const ItemsOf line{lines[k].data()};
            const int pattern = nssource::patternCode(line.bytes);
            Cut cut;
            cut.x0 = line.value(307, scale_, x_);
            cut.y0 = line.value(308, scale_, y_);
            // The macro of a call: item 29, else item 325.
            const int macro = static_cast<int>(
                line.item(29, 1.0).value_or(line.value(325, 1.0)));
            switch (pattern) {
            case 28:
                // The end: the program stops here, whatever lines the file holds after it.
                return true;
            case 300:
            case 314:
            case 321:
            // The hold-down move goes to its point first, and a move with an M code to its X
            // and Y; the hold-down's own X travel (item 322) is a repositioning of the clamps,
            // which the interpreter does not take as a move of the head over the sheet.
            case 312:
            case 315:
                x_ = cut.x0;
                y_ = cut.y0;
                continue;
            case 301:
            case 302:
                cut.kind = pattern == 301 ? CutKind::Line : CutKind::Arc;
                cut.x1 = line.value(328, scale_, cut.x0);
                cut.y1 = line.value(329, scale_, cut.y0);
                if (pattern == 302) {
                    cut.cx = line.value(330, scale_, cut.x0);
                    cut.cy = line.value(331, scale_, cut.y0);
                    cut.ccw = line.value(332, 1.0) != 0.0;
                }
                x_ = cut.x1;
                y_ = cut.y1;
                cut.beamOn = beam_;
                add(cut, frame, n);
                continue;
            case 331:
                // The beam switched by M103 or M104 (item 352 1; a shape's own frame has 0).
                if (line.value(352, 1.0) == 1 && line.has(354))
                    beam_ = line.value(354, 1.0) != 0;
                continue;
            case 316:
                // The other M codes that switch the beam on, as the interpreter reads them.
                if (const double m = line.value(301, 1.0); m == 134 || m == 135)
                    beam_ = true;
                continue;
            case 48:
                // The laser head selected (M100) with its beam on.
                if (line.value(62, 1.0) == 1)
                    beam_ = true;
                continue;
            case 308:
                if (!holeCircle(line, frame, n, error))
                    return false;
                continue;
            case 309:
                if (!holeLine(line, frame, n, error))
                    return false;
                continue;
            case 339:
                // The interpreter does not read G117: said, not compared.
                if (notRead_)
                    notRead_->push_back(
                        NsFormat("source %s: G117 is not read by the interpreter",
                                 where(frame, n).c_str()));
                x_ = cut.x0;
                y_ = cut.y0;
                continue;
            case 336:
                if (line.has(325) &&
                    !call(static_cast<int>(line.value(325, 1.0)), line.value(307, scale_),
                          line.value(308, scale_), false, false, frame, n, depth, error))
                    return false;
                continue;
            case 7:
                if (macro >= 1 && macro <= 99 &&
                    !call(macro, line.value(23, 1000.0), line.value(24, 1000.0), false, false,
                          frame, n, depth, error))
                    return false;
                continue;
            case 23:
                if (macro >= 1 && macro <= 99 && !layout(line, macro, frame, n, depth, error))
                    return false;
                continue;
            case 38:
                if (macro >= 1 && macro <= 99 && !symmetric(line, macro, frame, n, depth, error))
                    return false;
                continue;
            default:
                break;
            }
            if (const int statement = shapeStatementSourcecuts(pattern)) {
                cut.kind = CutKind::Shape;
                cut.shapeClass = statement;
                cut.sizes = shapeSizes(statement, line);
                cut.angle = line.value(311, 1000.0);
                x_ = cut.x0;
                y_ = cut.y0;
                if (!line.has(309) && shape_ && shape_->shapeClass == statement) {
                    // Without its size words a shape repeats the one before at its point.
                    Cut again = *shape_;
                    again.x0 = cut.x0;
                    again.y0 = cut.y0;
                    again.slack = 0.0;
                    add(again, frame, n);
                    continue;
                }
                shape_ = cut;
                // Without X the statement only defines the shape for the patterns after it.
                if (line.has(307))
                    add(cut, frame, n);
            }
        }
        return true;
    }

    std::string path_;
    double scale_;
    std::vector<Cut>& cuts_;
    std::vector<std::string>* notRead_;
    std::map<int, std::vector<LineBytes>> blocks_;
    double x_ = 0.0, y_ = 0.0;  // the current position, in the frame of the block being read
    // The point of the last hole circle, arc or line: a hole circle or arc without its own takes
    // it, as the controller keeps the words of its patterns.
    double patternX_ = 0.0, patternY_ = 0.0;
    std::optional<Cut> shape_; // the shape a pattern repeats, in the frame it was read in
    bool beam_ = true;         // lines and arcs cut; off: they are moves without the beam
};

} // namespace

bool ExpandSourceCuts(const std::string& sourcePath, double unitScale, std::vector<Cut>& cuts,
                      std::string& error, std::vector<std::string>* notRead) {
    SourceCutReader reader(sourcePath, unitScale, cuts, notRead);
    return reader.load(error) && reader.run(error);
}

} // namespace ncvalidate
