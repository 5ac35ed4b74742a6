// The validator of a run's NC programs.
#include "systemtests/ncvalidate/ncvalidate.h"

#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/interpreted.h"
#include "systemtests/ncvalidate/moves.h"
#include "systemtests/ncvalidate/recordfields.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/nesttable.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "engine/validate/nestvalidate.h"
#include "ncshape/core/ncshapecore.h"
#include "outside/corestage/corestage.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "prestage/unfold/unfold.h"

#include <polyclipping/clipper.hpp>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <optional>

namespace ncvalidate {

namespace {

constexpr double kTolerance = 0.01;

// The same tool for a hit: shape and sizes, and the outline turned to the same angle.
bool sameTool(const NsToolEntry& want, double wantAngle, const NsToolEntry& got, double gotAngle) {
    return want.shape == got.shape && std::fabs(want.size_x - got.size_x) < 0.001 &&
           std::fabs(want.size_y - got.size_y) < 0.001 &&
           SameTurn(want, want.angle + wantAngle, got.angle + gotAngle, 0.01);
}

std::string toolText(const NsToolEntry& t, double angle) {
    return NsFormat("tool %d (shape %d, %.3f x %.3f at %.3f)", t.tool_no, t.shape, t.size_x,
                    t.size_y, t.angle + angle);
}

// Hits by the cell of twice the tolerance they fall into; a search looks at the neighbouring
// cells too (cells as wide as the tolerance could leave a hit just the tolerance away two cells
// off, by the rounding of the division).
class HitIndex {
  public:
    explicit HitIndex(const std::vector<Hit>& hits) : hits_(hits) {
        for (std::size_t i = 0; i < hits.size(); ++i)
            cells_.emplace(key(hits[i].x, hits[i].y), i);
    }
    // The hits within the tolerance of (x, y).
    std::vector<std::size_t> near(double x, double y) const {
        std::vector<std::size_t> out;
        const auto [cx, cy] = key(x, y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto range = cells_.equal_range({cx + dx, cy + dy});
                for (auto it = range.first; it != range.second; ++it) {
                    const Hit& h = hits_[it->second];
                    // Within the tolerance in X and in Y: the interpreter's records hold 0.01
                    // mm, and two readings of one hit (a part's pattern and the program's single
                    // hits) may each round it by a unit.
                    if (std::fabs(h.x - x) <= kTolerance + 1e-9 &&
                        std::fabs(h.y - y) <= kTolerance + 1e-9)
                        out.push_back(it->second);
                }
            }
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    static std::pair<long long, long long> key(double x, double y) {
        return {std::llround(std::floor(x / (2 * kTolerance))),
                std::llround(std::floor(y / (2 * kTolerance)))};
    }
    const std::vector<Hit>& hits_;
    std::multimap<std::pair<long long, long long>, std::size_t> cells_;
};

struct FnlocEntry {
    std::int16_t pattern;
    aNestPart entry;
    std::int32_t x, y; // thousandths
};

bool readFnloc(std::vector<FnlocEntry>& out) {
    std::string path, bytes;
    NsMakeDataPath("FNLOC.DAT", path);
    if (!textfile::readAll(path, bytes) || bytes.size() < 4 || (bytes.size() - 4) % 124 != 0)
        return false;
    for (std::size_t i = 0; i < (bytes.size() - 4) / 124; ++i) {
        const char* r = bytes.data() + 4 + 124 * i;
        FnlocEntry f{};
        std::memcpy(&f.pattern, r, 2);
        std::memcpy(&f.entry, r + 4, 33);
        std::memcpy(&f.x, r + 76, 4);
        std::memcpy(&f.y, r + 80, 4);
        out.push_back(f);
    }
    return true;
}

// A part of the job: its program's hits in the program's frame, with the tools they name.
struct PartHits {
    std::vector<Hit> hits;
    ToolTable tools;
    std::map<int, ToolState> toolStates;
    std::vector<Move> moves;
    std::string label;
    std::shared_ptr<const PieceRings> piece; // rings, the program's frame
};

} // namespace

namespace {

// Whether a block repositions the clamps (G25, G27): its first G word, after a block number.
bool repositionBlock(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == 'N' || std::isdigit(static_cast<unsigned char>(line[i]))))
        ++i;
    if (line.substr(i, 3) != "G25" && line.substr(i, 3) != "G27")
        return false;
    return i + 3 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i + 3]));
}

} // namespace

bool ProgramHits(const std::string& program, ToolTable& tools, std::vector<Hit>& hits,
                 std::string& error) {
    if (!ReadTools(UnfoldToolFilePath(program), tools)) {
        error = UnfoldToolFilePath(program) + ": the machine/tool file cannot be read";
        return false;
    }
    // The converter reads part programs, whose repositioning among the punched hits it refuses:
    // an NC program's repositioning between its hits is the sheet's, and moves no hit, so the
    // program goes to it without those blocks (a copy and its tool file in FMS_TEMP).
    std::string text, gmtBytes, copy;
    if (!textfile::readAll(program, text) ||
        !textfile::readAll(UnfoldToolFilePath(program), gmtBytes)) {
        error = program + ": the program cannot be read";
        return false;
    }
    std::string kept;
    bool laserHead = false;
    for (const std::string_view line : textfile::splitLines(text)) {
        laserHead = line.rfind("M100", 0) == 0 || (laserHead && line.rfind("M101", 0) != 0);
        if (laserHead || !repositionBlock(line)) {
            kept.append(line);
            kept += "\r\n";
        }
    }
    NsMakeTempPath("NCVALID.GCD", copy);
    {
        textfile::Replacement out;
        const bool written = out.begin(copy, "wb") &&
                             std::fwrite(kept.data(), 1, kept.size(), out.file()) == kept.size() &&
                             out.commit();
        textfile::Replacement gmt;
        if (!written || !gmt.begin(UnfoldToolFilePath(copy), "wb") ||
            std::fwrite(gmtBytes.data(), 1, gmtBytes.size(), gmt.file()) != gmtBytes.size() ||
            !gmt.commit()) {
            error = copy + ": the program's copy cannot be written";
            return false;
        }
    }
    std::string source;
    NsMakeTempPath("NCVALID.SRC", source);
    if (UnfoldConvert(copy, source, -1) != 1) {
        error = program + ": the converter cannot read it";
        return false;
    }
    return ExpandSource(source, tools, hits, error);
}

namespace {

// A part of the job as the messages name it: "<part> [<work name>]", or the work name alone.
std::string partLabel(int index) {
    std::string name = nsfield::str(parts_list[index].part_name);
    name.erase(name.find_last_not_of(' ') + 1);
    std::string copy = nsfield::str(parts_list[index].program_name);
    copy.erase(0, copy.find_last_of("\\:") + 1);
    return name.empty() || name == copy ? copy : name + " [" + copy + "]";
}

using Rings = PieceRings;

// The material a copy of a part takes, as the preprocessor reads it: the outline its program cuts
// free, or its blank (not its room: the cuts may reach beyond the material). Its rings in the
// program's frame, the outer one first. False with `error`.
bool copyMaterial(const std::string& program, const std::string& toolFile, Rings& rings,
                  std::string& error) {
    {
        corestage::JobPart job;
        job.program = program;
        job.toolFile = toolFile;
        corestage::Outline piece;
        if (!corestage::PartPiece(job, corestage::ReadProgram(job.program), piece, error)) {
            if (error.empty())
                error = job.program + ": the interpreter cannot read it";
            return false;
        }
        auto unitRing = [](const corestage::Ring& ring) {
            std::vector<std::pair<double, double>> out;
            for (const corestage::Point& p : ring)
                out.emplace_back(p.x / corestage::kLengthPerUnit, p.y / corestage::kLengthPerUnit);
            return out;
        };
        rings.push_back(unitRing(piece.outer));
        for (const corestage::Ring& h : piece.holes)
            rings.push_back(unitRing(h));
    }
#ifdef __GLIBC__
    // The part check leaves its heap in small pieces that the lists of millions of cuts after it
    // (each one block of its own) cannot take: at the part cap half a gigabyte, given back here.
    malloc_trim(0);
#endif
    return true;
}

// The laser cuts of a part's program (`extension` .LCD on a laser machine, .gcd on a combination
// machine), and the material of a copy, in the program's frame.
struct PartCuts {
    std::vector<Cut> cuts;
    std::vector<Move> moves; // their next cuts count in `cuts`
    std::string label;
    std::shared_ptr<const Rings> piece;
};

std::optional<PartCuts> partCuts(int index, const char* extension, std::string& error) {
    PartCuts part;
    std::string base;
    NsMakeInpPath(nsfield::str(parts_list[index].program_name), base);
    part.label = partLabel(index);
    InterpretedProgram program;
    if (!InterpretProgram(base + extension, program, error))
        return std::nullopt;
    part.cuts = std::move(program.cuts);
    part.moves = std::move(program.moves);
    const bool laser = std::string_view(extension) == ".LCD";
    Rings piece;
    if (!copyMaterial(base + extension, base + (laser ? ".LMT" : ".gmt"), piece, error))
        return std::nullopt;
    part.piece = std::make_shared<const Rings>(std::move(piece));
    return part;
}

// The material of a copy on the sheet: its part's rings, turned and moved as its hits and cuts
// when they are asked for.
CopyPiece placedMaterial(const std::string& copy, const std::shared_ptr<const Rings>& piece,
                         double c, double s, double ox, double oy) {
    CopyPiece material;
    material.copy = copy;
    material.part = piece;
    material.cosine = c;
    material.sine = s;
    material.dx = ox;
    material.dy = oy;
    return material;
}

// The cuts of one copy: turned by its shape's turn about the program's zero point and moved into
// its box, as the hits of a copy are; its material joins `copies`.
void addCutCopy(const PartCuts& part, const aShape& shape, double boxX, double boxY,
                std::vector<Cut>& out, std::vector<CopyPiece>& copies) {
    const double turn = sRadToDegRounded(shape.value3);
    const double c = std::cos(turn * M_PI / 180.0), s = std::sin(turn * M_PI / 180.0);
    const double ox = boxX + shape.value1 / 10000.0, oy = boxY + shape.value2 / 10000.0;
    const std::string copy = NsFormat("%s at (%.3f, %.3f)", part.label.c_str(), boxX, boxY);
    copies.push_back(placedMaterial(copy, part.piece, c, s, ox, oy));
    const int copyIndex = static_cast<int>(copies.size()) - 1;
    auto place = [&](double& x, double& y) {
        const double px = x * c - y * s + ox, py = x * s + y * c + oy;
        x = px;
        y = py;
    };
    // One text of the copy for all its cuts.
    const Shared<std::string> label = copy;
    for (Cut cut : part.cuts) {
        place(cut.x0, cut.y0);
        place(cut.x1, cut.y1);
        place(cut.cx, cut.cy);
        if (cut.kind == CutKind::Shape)
            cut.angle += turn;
        cut.copy = label;
        cut.partLine = true;
        cut.copyIndex = copyIndex;
        out.push_back(std::move(cut));
    }
}

std::optional<PartHits> partHits(int index, std::string& error) {
    PartHits part;
    std::string base;
    NsMakeInpPath(nsfield::str(parts_list[index].program_name), base);
    part.label = partLabel(index);
    // The hits the part program asks for are the controller's: the interpreter's, not the
    // converter's source, so that a hit the converter loses is missing from the program and not
    // from what is asked for as well.
    InterpretedProgram program;
    if (!InterpretProgram(base + ".gcd", program, error))
        return std::nullopt;
    part.hits = std::move(program.hits);
    part.tools = std::move(program.tools);
    part.toolStates = std::move(program.toolStates);
    part.moves = std::move(program.moves);
    // The material the copy takes: the outline the program cuts free, or the blank, as the
    // preprocessor reads it (not its room: the footprints may reach beyond the material).
    Rings rings;
    if (!copyMaterial(base + ".gcd", base + ".gmt", rings, error))
        return std::nullopt;
    part.piece = std::make_shared<const Rings>(std::move(rings));
    return part;
}

// The expected hits of one copy: the part's hits turned by its shape's turn about the program's
// zero point, moved by the shape's offset in its box and by the box's corner on the sheet.
void addCopy(const PartHits& part, const aShape& shape, double boxX, double boxY,
             std::vector<ExpectedHit>& out, std::vector<CopyPiece>& copies) {
    const double turn = sRadToDegRounded(shape.value3);
    const double c = std::cos(turn * M_PI / 180.0), s = std::sin(turn * M_PI / 180.0);
    const double ox = boxX + shape.value1 / 10000.0, oy = boxY + shape.value2 / 10000.0;
    const std::string copy = NsFormat("%s at (%.3f, %.3f)", part.label.c_str(), boxX, boxY);
    copies.push_back(placedMaterial(copy, part.piece, c, s, ox, oy));
    const int copyIndex = static_cast<int>(copies.size()) - 1;
    for (const Hit& h : part.hits) {
        ExpectedHit e;
        e.hit = h;
        e.hit.x = h.x * c - h.y * s + ox;
        e.hit.y = h.x * s + h.y * c + oy;
        e.hit.angle = h.angle + turn;
        const auto tool = part.tools.find(h.tool);
        if (tool != part.tools.end())
            e.tool = tool->second;
        else
            e.tool.tool_no = static_cast<std::int16_t>(h.tool);
        if (const auto state = part.toolStates.find(h.tool); state != part.toolStates.end())
            e.state = state->second;
        e.copy = copy;
        e.copyIndex = copyIndex;
        out.push_back(e);
    }
}

// The moves of one copy, turned and moved as its hits and cuts; `cutsBefore` the expected cuts
// of the copies before it, where the copy's next cuts count from.
void addMoveCopy(const std::vector<Move>& moves, const std::string& label, const aShape& shape,
                 double boxX, double boxY, int copyIndex, int cutsBefore, std::vector<Move>& out) {
    const double turn = sRadToDegRounded(shape.value3);
    const double c = std::cos(turn * M_PI / 180.0), s = std::sin(turn * M_PI / 180.0);
    const double ox = boxX + shape.value1 / 10000.0, oy = boxY + shape.value2 / 10000.0;
    const std::string copy = NsFormat("%s at (%.3f, %.3f)", label.c_str(), boxX, boxY);
    auto place = [&](double& x, double& y) {
        const double px = x * c - y * s + ox, py = x * s + y * c + oy;
        x = px;
        y = py;
    };
    for (Move m : moves) {
        place(m.x, m.y);
        place(m.nextX, m.nextY);
        if (m.nextCut >= 0)
            m.nextCut += cutsBefore;
        m.copy = NsFormat("%s, part program line %d", copy.c_str(), m.line);
        m.copyIndex = copyIndex;
        out.push_back(std::move(m));
    }
}

// The repositioning the zone division put into the pattern's source (pattern 8, on a laser
// machine the hold-down move 312) beside the pattern's program: the sheet's own, which no part
// asks for. None when the source is gone.
std::vector<Move> divisionMoves(const std::string& patternName, bool laser, bool inch) {
    std::vector<Move> out;
    const NsSetupRecord& setup = NsConfiguration();
    std::string folder;
    if (setup.output_drive != 0)
        folder += setup.output_drive, folder += ':';
    folder += nsfield::text(setup.output_dir);
    std::string base, work;
    NsJoinPath(base, folder, patternName);
    if (laser)
        NsMakeLaserOutPath(base, work);
    else
        NsMakeOutPath(base, work);
    std::string bytes;
    NsSourceHead head{};
    if (!textfile::readAll(work + (laser ? ".LRC" : ".SRC"), bytes) || bytes.size() < sizeof head)
        return out;
    std::memcpy(&head, bytes.data(), sizeof head);
    std::size_t at = sizeof head;
    for (int n = 0; n < head.line_count[0] && at < bytes.size(); ++n) {
        const auto* line = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::size_t length = line[0];
        if (length < static_cast<std::size_t>(kNsSourceLineMin) || at + length > bytes.size())
            break;
        const int pattern = nssource::patternCode(line);
        if (pattern == 8 || pattern == 312) {
            unsigned char copy[kNsSourceLineMax + 1] = {};
            std::memcpy(copy, line, length);
            sDivideSrcLong(copy);
            const NsSourceItemTable& items = NsSourceItems();
            Move m;
            m.sheetOwn = true;
            if (pattern == 8) {
                m.cls = items.present[85] != 0 && items.value[85] == 'Y' ? 27 : 25;
                m.first = items.value[26] / 1000.0;
            } else {
                m.cls = items.present[363] != 0 && items.value[363] != 0 ? 27 : 25;
                m.first = items.value[322] / (inch ? 10000.0 : 1000.0);
            }
            m.copy = "the zone division";
            out.push_back(m);
        }
        at += length;
    }
    return out;
}

} // namespace

std::vector<std::string> CompareHits(const std::vector<ExpectedHit>& expected,
                                     const std::vector<Hit>& actual, const ToolTable& tools,
                                     double sheetX, double sheetY, std::vector<int>* matched,
                                     const std::map<int, ToolState>* states) {
    std::vector<std::string> faults;
    // A program that punches far more than asked gets its verdict at once (as for the cuts).
    if (FarMore(actual.size(), expected.size())) {
        faults.push_back(NsFormat("the program punches %zu hits where %zu are asked for: far more "
                                  "than asked, not compared one by one",
                                  actual.size(), expected.size()));
        if (matched)
            matched->assign(actual.size(), -1);
        return faults;
    }
    const HitIndex index(actual);
    std::vector<int> taken(actual.size(), 0);
    std::vector<int> pairedWith(actual.size(), -1);
    auto toolOf = [&](const Hit& h) {
        const auto it = tools.find(h.tool);
        NsToolEntry t{};
        if (it != tools.end())
            t = it->second;
        t.tool_no = static_cast<std::int16_t>(h.tool);
        return t;
    };
    // The shape, sizes and turn, and where both are known the rest of the tool state.
    auto sameHitTool = [&](const ExpectedHit& e, const Hit& a) {
        if (!sameTool(e.tool, e.hit.angle, toolOf(a), a.angle))
            return false;
        if (!e.state || !states)
            return true;
        const auto it = states->find(a.tool);
        return it == states->end() || SameToolState(*e.state, it->second);
    };
    std::vector<const ExpectedHit*> missing;
    for (const ExpectedHit& e : expected) {
        const std::vector<std::size_t> near = index.near(e.hit.x, e.hit.y);
        std::optional<std::size_t> good, other;
        for (std::size_t i : near) {
            if (taken[i] != 0)
                continue;
            if (sameHitTool(e, actual[i])) {
                good = i;
                break;
            }
            if (!other)
                other = i;
        }
        const int eIndex = static_cast<int>(&e - expected.data());
        if (good) {
            taken[*good] = 1;
            pairedWith[*good] = eIndex;
        } else if (other) {
            taken[*other] = 1;
            pairedWith[*other] = eIndex;
            const Hit& a = actual[*other];
            faults.push_back(
                NsFormat("hit at (%.3f, %.3f) of %s: %s, the part asks for %s%s", e.hit.x, e.hit.y,
                         e.copy.c_str(), toolText(toolOf(a), a.angle).c_str(),
                         toolText(e.tool, e.hit.angle).c_str(),
                         sameTool(e.tool, e.hit.angle, toolOf(a), a.angle)
                             ? " (another station, third or fourth size or special tool)"
                             : ""));
        } else {
            missing.push_back(&e);
        }
    }
    // A missing hit with a hit of its tool no one asks for close by was moved: the nearest such
    // hit within kMoved names where it went.
    constexpr double kMoved = 5.0;
    for (const ExpectedHit* e : missing) {
        std::optional<std::size_t> moved;
        double best = kMoved;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            const double d = std::hypot(actual[i].x - e->hit.x, actual[i].y - e->hit.y);
            if (taken[i] == 0 && d <= best && sameHitTool(*e, actual[i])) {
                best = d;
                moved = i;
            }
        }
        if (moved) {
            taken[*moved] = 2;
            pairedWith[*moved] = static_cast<int>(e - expected.data());
            faults.push_back(NsFormat("hit at (%.3f, %.3f) of %s moved to (%.3f, %.3f) "
                                      "(read-back line %d)",
                                      e->hit.x, e->hit.y, e->copy.c_str(), actual[*moved].x,
                                      actual[*moved].y, actual[*moved].line));
        } else {
            faults.push_back(NsFormat("missing hit at (%.3f, %.3f) of %s with %s", e->hit.x,
                                      e->hit.y, e->copy.c_str(),
                                      toolText(e->tool, e->hit.angle).c_str()));
        }
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const Hit& h = actual[i];
        if (h.x < -kTolerance || h.y < -kTolerance || h.x > sheetX + kTolerance ||
            h.y > sheetY + kTolerance)
            faults.push_back(
                NsFormat("hit at (%.3f, %.3f) (read-back line %d) is outside the sheet "
                         "%.3f x %.3f",
                         h.x, h.y, h.line, sheetX, sheetY));
        if (taken[i] != 0)
            continue;
        bool doubled = false;
        for (std::size_t j : index.near(h.x, h.y))
            doubled = doubled || (j != i && taken[j] == 1);
        faults.push_back(NsFormat(doubled ? "doubled hit at (%.3f, %.3f) (read-back line %d), %s"
                                          : "hit at (%.3f, %.3f) (read-back line %d), %s, where no "
                                            "part has one",
                                  h.x, h.y, h.line, toolText(toolOf(h), h.angle).c_str()));
    }
    if (matched)
        *matched = std::move(pairedWith);
    return faults;
}

namespace {

// Ten-thousandths of the unit: the validator's integer frame for the polygon tests.
constexpr double kScale = 10000.0;

ClipperLib::IntPoint scaled(double x, double y) {
    return {std::llround(x * kScale), std::llround(y * kScale)};
}

// The outline of a hit's tool at (x, y), turned by `degrees`.
ClipperLib::Path footprintOf(const NsToolEntry& t, double x, double y, double degrees) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    auto at = [&](double u, double v) { return scaled(x + u * c - v * s, y + u * s + v * c); };
    const double w = t.size_x, h = t.size_y > 0 ? t.size_y : t.size_x;
    ClipperLib::Path path;
    auto arc = [&](double cu, double r, double from) {
        for (int i = 0; i <= 18; ++i) {
            const double b = (from + i * 10.0) * M_PI / 180.0;
            path.push_back(at(cu + r * std::cos(b), r * std::sin(b)));
        }
    };
    switch (t.shape) {
    case 1:
    case 8:
        arc(0.0, w / 2, 0.0);
        arc(0.0, w / 2, 180.0);
        break;
    case 3: { // obround: the straight part between two half circles of its width
        const double r = std::min(w, h) / 2, half = std::max(w, h) / 2 - r;
        const double turn = w >= h ? 0.0 : 90.0;
        const double ct = std::cos(turn * M_PI / 180.0), st = std::sin(turn * M_PI / 180.0);
        ClipperLib::Path local;
        for (int i = 0; i <= 18; ++i) {
            const double b = (-90.0 + i * 10.0) * M_PI / 180.0;
            local.push_back(scaled(half + r * std::cos(b), r * std::sin(b)));
        }
        for (int i = 0; i <= 18; ++i) {
            const double b = (90.0 + i * 10.0) * M_PI / 180.0;
            local.push_back(scaled(-half + r * std::cos(b), r * std::sin(b)));
        }
        for (const ClipperLib::IntPoint& p : local) {
            const double u = p.X / kScale, v = p.Y / kScale;
            path.push_back(at(u * ct - v * st, u * st + v * ct));
        }
        break;
    }
    default: // square, rectangle, and the box of any other shape
        path = {at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)};
        break;
    }
    return path;
}

struct PieceArea {
    ClipperLib::Paths material;             // shrunk by the tolerance
    std::vector<ClipperLib::IntRect> boxes; // of each of its paths
    ClipperLib::IntRect box{};
};

constexpr ClipperLib::IntRect kEmptyBox{LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN};

void growBox(ClipperLib::IntRect& box, const ClipperLib::Path& path) {
    for (const ClipperLib::IntPoint& q : path) {
        box.left = std::min(box.left, q.X);
        box.top = std::min(box.top, q.Y);
        box.right = std::max(box.right, q.X);
        box.bottom = std::max(box.bottom, q.Y);
    }
}

bool boxesApart(const ClipperLib::IntRect& a, const ClipperLib::IntRect& b) {
    return a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom;
}

PieceArea shrunkPiece(const CopyPiece& copy) {
    ClipperLib::Paths rings;
    const PieceRings placed = copy.Placed();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        ClipperLib::Path path;
        for (const auto& [x, y] : placed[i])
            path.push_back(scaled(x, y));
        // The outer ring counter-clockwise, the holes clockwise, as the offset wants them.
        if (ClipperLib::Orientation(path) != (i == 0))
            ClipperLib::ReversePath(path);
        rings.push_back(std::move(path));
    }
    PieceArea out;
    ClipperLib::ClipperOffset shrink;
    shrink.AddPaths(rings, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    shrink.Execute(out.material, -kTolerance * kScale);
    out.box = kEmptyBox;
    for (const ClipperLib::Path& p : out.material) {
        out.boxes.push_back(kEmptyBox);
        growBox(out.boxes.back(), p);
        growBox(out.box, p);
    }
    return out;
}

// The shrunk material of the copies of a pattern, made for a copy when a footprint or a cut first
// comes near it, and kept for the few copies looked at last: the program goes copy by copy, and
// a copy of a quarter of a million holes takes some 70 MB shrunk.
class CopyAreas {
  public:
    explicit CopyAreas(const std::vector<CopyPiece>& copies) : copies_(copies) {
        // A copy's material lies within its outer ring, placed.
        for (const CopyPiece& c : copies) {
            ClipperLib::IntRect bound = kEmptyBox;
            const PieceRings& rings = c.part ? *c.part : c.rings;
            if (!rings.empty())
                for (const auto& [x, y] : rings.front())
                    growBox(bound, {c.part ? scaled(x * c.cosine - y * c.sine + c.dx,
                                                    x * c.sine + y * c.cosine + c.dy)
                                           : scaled(x, y)});
            bounds_.push_back(bound);
        }
    }
    // The copy's shrunk material when its box meets `box`, else null; valid until the next call.
    const PieceArea* Near(std::size_t k, const ClipperLib::IntRect& box) {
        if (boxesApart(box, bounds_[k]))
            return nullptr;
        auto it = std::find_if(kept_.begin(), kept_.end(),
                               [k](const auto& entry) { return entry.first == k; });
        if (it == kept_.end()) {
            kept_.emplace_front(k, shrunkPiece(copies_[k]));
            if (kept_.size() > kKept)
                kept_.pop_back();
            it = kept_.begin();
        } else if (it != kept_.begin()) {
            kept_.splice(kept_.begin(), kept_, it);
            it = kept_.begin();
        }
        return boxesApart(box, it->second.box) ? nullptr : &it->second;
    }
    // The paths of a copy's material whose boxes meet `box` into the clip: the others add nothing
    // to the winding there.
    static void AddNear(ClipperLib::Clipper& clipper, const PieceArea& area,
                        const ClipperLib::IntRect& box) {
        for (std::size_t r = 0; r < area.material.size(); ++r)
            if (!boxesApart(box, area.boxes[r]))
                clipper.AddPath(area.material[r], ClipperLib::ptClip, true);
    }

  private:
    static constexpr std::size_t kKept = 4;
    const std::vector<CopyPiece>& copies_;
    std::vector<ClipperLib::IntRect> bounds_;
    std::list<std::pair<std::size_t, PieceArea>> kept_;
};

} // namespace

PieceRings CopyPiece::Placed() const {
    if (!part)
        return rings;
    PieceRings placed;
    placed.reserve(part->size());
    for (const auto& ring : *part) {
        std::vector<std::pair<double, double>> one;
        one.reserve(ring.size());
        for (const auto& [x, y] : ring)
            one.emplace_back(x * cosine - y * sine + dx, x * sine + y * cosine + dy);
        placed.push_back(std::move(one));
    }
    return placed;
}

std::vector<std::string> HitsIntoOtherCopies(const std::vector<CopyPiece>& copies,
                                             const std::vector<ExpectedHit>& expected,
                                             const std::vector<Hit>& actual, const ToolTable& tools,
                                             const std::vector<int>& matched) {
    std::vector<std::string> faults;
    CopyAreas areas(copies);
    for (std::size_t i = 0; i < actual.size() && i < matched.size(); ++i) {
        if (matched[i] < 0)
            continue;
        const ExpectedHit& e = expected[static_cast<std::size_t>(matched[i])];
        const Hit& h = actual[i];
        const auto tool = tools.find(h.tool);
        if (tool == tools.end())
            continue;
        const ClipperLib::Path footprint =
            footprintOf(tool->second, h.x, h.y, tool->second.angle + h.angle);
        ClipperLib::IntRect box = kEmptyBox;
        growBox(box, footprint);
        for (std::size_t k = 0; k < copies.size(); ++k) {
            if (static_cast<int>(k) == e.copyIndex)
                continue;
            const PieceArea* p = areas.Near(k, box);
            if (p == nullptr)
                continue;
            ClipperLib::Clipper clipper;
            clipper.AddPath(footprint, ClipperLib::ptSubject, true);
            CopyAreas::AddNear(clipper, *p, box);
            ClipperLib::Paths inside;
            clipper.Execute(ClipperLib::ctIntersection, inside, ClipperLib::pftNonZero,
                            ClipperLib::pftNonZero);
            double area = 0.0;
            for (const ClipperLib::Path& q : inside)
                area += std::fabs(ClipperLib::Area(q));
            if (area <= 0.0)
                continue;
            faults.push_back(NsFormat("hit at (%.3f, %.3f) of %s (read-back line %d), %s, "
                                      "reaches into %s",
                                      h.x, h.y, e.copy.c_str(), h.line,
                                      toolText(tool->second, h.angle).c_str(),
                                      copies[k].copy.c_str()));
        }
    }
    return faults;
}

namespace {

// The path of a line or an arc as a polyline in the validator's integer frame; an arc in steps
// whose chord strays no more than a tenth of the tolerance from it.
ClipperLib::Path cutPath(const Cut& cut) {
    ClipperLib::Path path{scaled(cut.x0, cut.y0)};
    if (cut.kind == CutKind::Arc) {
        const double r = std::hypot(cut.x0 - cut.cx, cut.y0 - cut.cy);
        const double a0 = std::atan2(cut.y0 - cut.cy, cut.x0 - cut.cx);
        double sweep = std::atan2(cut.y1 - cut.cy, cut.x1 - cut.cx) - a0;
        // Counter-clockwise sweeps run up to a whole turn (an arc back to its start is a circle).
        if (cut.ccw && sweep <= 1e-12)
            sweep += 2 * M_PI;
        if (!cut.ccw && sweep >= -1e-12)
            sweep -= 2 * M_PI;
        const double sagitta = kTolerance / 10;
        const double step = r > sagitta ? 2 * std::acos(1 - sagitta / r) : M_PI / 2;
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step)), 1, 3600);
        for (int i = 1; i < n; ++i) {
            const double a = a0 + sweep * i / n;
            path.push_back(scaled(cut.cx + r * std::cos(a), cut.cy + r * std::sin(a)));
        }
    }
    path.push_back(scaled(cut.x1, cut.y1));
    return path;
}

} // namespace

namespace {

// The copy an expected cut belongs to, with its part program's line where it has one.
std::string copyOf(const Cut* e) {
    if (e == nullptr)
        return "no part";
    return e->partLine ? CutOrigin(*e) : *e->copy;
}

} // namespace

std::vector<std::string> CutsIntoOtherCopies(const std::vector<CopyPiece>& copies,
                                             const std::vector<Cut>& expected,
                                             const std::vector<Cut>& actual,
                                             const std::vector<int>& matched) {
    std::vector<std::string> faults;
    CopyAreas areas(copies);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const Cut& a = actual[i];
        if (!a.beamOn || a.kind == CutKind::Shape)
            continue;
        const int paired = i < matched.size() ? matched[i] : -1;
        const Cut* e = paired >= 0 ? &expected[static_cast<std::size_t>(paired)] : nullptr;
        const ClipperLib::Path path = cutPath(a);
        ClipperLib::IntRect box = kEmptyBox;
        growBox(box, path);
        for (std::size_t k = 0; k < copies.size(); ++k) {
            if (e != nullptr && static_cast<int>(k) == e->copyIndex)
                continue;
            const PieceArea* p = areas.Near(k, box);
            if (p == nullptr)
                continue;
            ClipperLib::Clipper clipper;
            clipper.AddPath(path, ClipperLib::ptSubject, false);
            CopyAreas::AddNear(clipper, *p, box);
            ClipperLib::PolyTree tree;
            clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                            ClipperLib::pftNonZero);
            ClipperLib::Paths inside;
            ClipperLib::OpenPathsFromPolyTree(tree, inside);
            double length = 0.0;
            for (const ClipperLib::Path& q : inside)
                for (std::size_t j = 1; j < q.size(); ++j)
                    length += std::hypot(static_cast<double>(q[j].X - q[j - 1].X),
                                         static_cast<double>(q[j].Y - q[j - 1].Y));
            if (length <= 0.0)
                continue;
            faults.push_back(NsFormat("%s (program line %d) of %s cuts %.3f into %s",
                                      CutText(a).c_str(), a.line, copyOf(e).c_str(),
                                      length / kScale, copies[k].copy.c_str()));
        }
    }
    return faults;
}

bool Report::ok() const {
    if (!unjudged.empty() || !faults.empty())
        return false;
    for (const ProgramResult& p : programs)
        if (!p.faults.empty())
            return false;
    return true;
}

std::string Report::describe() const {
    std::string out;
    for (const ProgramResult& p : programs) {
        const std::string cuts =
            p.actualCuts + p.expectedCuts > 0 ? NsFormat("  %zu cuts", p.actualCuts) : "";
        out +=
            NsFormat("%-9s %s  sheet %.1f x %.1f  sheets %d  yield %.3f %%  %zu hits%s  %s\n",
                     p.name.c_str(), p.program.c_str(), p.sheetX, p.sheetY, p.sheets,
                     p.yield / 1000.0, p.actual, cuts.c_str(),
                     p.faults.empty() ? "sound" : NsFormat("%zu faults", p.faults.size()).c_str());
    }
    return out;
}

std::string Report::faultText(std::size_t perProgram) const {
    std::string out;
    for (const std::string& f : faults)
        out += f + "\n";
    for (const ProgramResult& p : programs) {
        for (std::size_t i = 0; i < p.faults.size() && i < perProgram; ++i)
            out += p.name + ": " + p.faults[i] + "\n";
        if (p.faults.size() > perProgram)
            out += NsFormat("%s: ... and %zu more\n", p.name.c_str(), p.faults.size() - perProgram);
    }
    return out;
}

std::string Report::verdict() const {
    std::size_t hits = 0, cuts = 0, count = faults.size();
    for (const ProgramResult& p : programs) {
        hits += p.actual;
        cuts += p.actualCuts + p.expectedCuts > 0 ? p.actualCuts : 0;
        count += p.faults.size();
    }
    const std::string head = NsFormat("%zu program%s, %zu hits, ", programs.size(),
                                      programs.size() == 1 ? "" : "s", hits) +
                             (cuts > 0 ? NsFormat("%zu cuts, ", cuts) : std::string());
    if (count == 0)
        return head + "no fault\n";
    return head + NsFormat("%zu fault%s\n", count, count == 1 ? "" : "s");
}

namespace {

// Why the run cannot be judged when the work copies of all its part programs are gone.
// The Nesting command clears them before it checks its job, and one that then nests nothing
// leaves the run's nest as it was: every hit of its programs would be a fault.
std::string workCopiesGone(const char* extension) {
    std::vector<std::string> gone;
    for (int i = 0; i < part_count; ++i) {
        std::string base;
        NsMakeInpPath(nsfield::str(parts_list[i].program_name), base);
        if (!winpath::exists(base + extension))
            gone.push_back(base + extension);
    }
    if (gone.empty() || gone.size() < static_cast<std::size_t>(part_count))
        return {};
    return NsFormat("the work copies of the run's %d part programs are gone (%s%s): a nesting run "
                    "clears them before it checks its job, so the run's NC programs cannot be "
                    "judged.",
                    part_count, gone.front().c_str(),
                    gone.size() > 1 ? NsFormat(" and %zu more", gone.size() - 1).c_str() : "");
}

} // namespace

Report ValidateRunPrograms() {
    Report report;
    if (const std::string loaded = nestvalidate::LoadNestedJob(); !loaded.empty()) {
        report.faults.push_back(loaded);
        return report;
    }
    // Laser machines cut .LCD programs (no hits); a combination machine's .GCD programs punch and
    // cut with the laser head; the others only punch.
    NsGetCurMachineKind();
    const int machineType = NsCurMachineType();
    const bool laserOnly = machineType == kNsMachineLaser || machineType == kNsMachineFS;
    const bool combination = machineType == kNsMachineCorvel || machineType == kNsMachineFSCorvel;
    const char* const partExtension = laserOnly ? ".LCD" : ".gcd";

    if (std::string gone = workCopiesGone(partExtension); !gone.empty()) {
        report.unjudged = std::move(gone);
        return report;
    }
    std::map<int, int> byFnparts; // FNPARTS position -> part index
    for (int i = 0; i < part_count; ++i)
        byFnparts[fnparts_number[i]] = i;
    std::vector<NsPtrnRecord> patterns;
    {
        FILE* f = nullptr;
        int count = 0;
        if (!NsOpen_r_NSTPTRN(f, count)) {
            report.faults.push_back("NSTPTRN.DAT cannot be read");
            return report;
        }
        patterns.resize(static_cast<std::size_t>(count));
        for (NsPtrnRecord& r : patterns)
            if (!NsRead_NSTPTRN(r, f)) {
                NsClose_NSTPTRN(f);
                report.faults.push_back("NSTPTRN.DAT cannot be read");
                return report;
            }
        NsClose_NSTPTRN(f);
    }
    std::vector<FnlocEntry> fnloc;
    if (!readFnloc(fnloc)) {
        report.faults.push_back("FNLOC.DAT cannot be read");
        return report;
    }

    std::map<int, std::optional<PartHits>> parts; // by part index, read once
    std::map<int, std::optional<PartCuts>> partsCut;
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const NsPtrnRecord& p = patterns[k];
        if (p.present == 0)
            continue;
        ProgramResult result;
        result.number = static_cast<int>(k + 1);
        result.name = nsfield::str(p.pattern_name);
        result.sheetX = p.sheet_x / 1000.0;
        result.sheetY = p.sheet_y / 1000.0;
        result.sheets = p.sheet_count;
        result.yield = p.gross_yield;
        std::string folder, outName;
        if (!NsFindRealOutput(result.name.c_str(), &folder, outName)) {
            NsLibraryError() = NsErrorRecord{};
            result.faults.push_back("RealOutput.dat does not name its output");
            report.programs.push_back(result);
            continue;
        }
        std::string base;
        NsJoinPath(base, folder, outName);
        result.program = base + (laserOnly ? ".LCD" : ".GCD");
        static const char* const kLaserFiles[] = {".LCD", ".LMT", ".SCH"};
        static const char* const kPunchFiles[] = {".GCD", ".GMT", ".SCH"};
        const char* const* files = laserOnly ? kLaserFiles : kPunchFiles;
        for (int i = 0; i < 3; ++i)
            if (!winpath::exists(base + files[i]))
                result.faults.push_back(base + files[i] + " is missing");
        if (!result.faults.empty()) {
            report.programs.push_back(result);
            continue;
        }

        std::vector<ExpectedHit> expected;
        std::vector<CopyPiece> copies, cutCopies;
        std::vector<Cut> expectedCuts;
        std::vector<Move> expectedMoves;
        // The copies whose cuts are asked for: their cuts are made once the program's are read,
        // so that a sheet of many copies of a part of many cuts does not hold both lists while
        // the interpreter runs the program as well.
        struct CutCopyAt {
            const PartCuts* part;
            const aShape* shape;
            double x, y;
        };
        std::vector<CutCopyAt> cutCopiesAt;
        std::size_t askedCuts = 0, madeCuts = 0;
        for (const FnlocEntry& f : fnloc) {
            if (f.pattern != result.number)
                continue;
            const auto it = byFnparts.find(f.entry.part - 1);
            if (it == byFnparts.end()) {
                result.faults.push_back(
                    NsFormat("FNLOC.DAT names FNPARTS part %d, not in the job", f.entry.part));
                continue;
            }
            const int index = it->second;
            auto cached = parts.end();
            if (!laserOnly) {
                cached = parts.find(index);
                if (cached == parts.end()) {
                    std::string error;
                    cached = parts.emplace(index, partHits(index, error)).first;
                    if (!cached->second)
                        report.faults.push_back(error);
                }
                if (!cached->second)
                    continue;
            }
            auto cut = partsCut.end();
            if (laserOnly || combination) {
                cut = partsCut.find(index);
                if (cut == partsCut.end()) {
                    std::string error;
                    cut = partsCut.emplace(index, partCuts(index, partExtension, error)).first;
                    if (!cut->second)
                        report.faults.push_back(error);
                }
                if (!cut->second)
                    continue;
            }
            const aPart& part = Fparts[static_cast<std::size_t>(index)];
            auto copyAt = [&](std::int16_t shape, double x, double y) {
                if (shape < 0 || shape >= part.shape_count) {
                    result.faults.push_back(NsFormat("FNLOC.DAT lays out shape %d of %s", shape,
                                                     partLabel(index).c_str()));
                    return;
                }
                const int cutsBefore = static_cast<int>(madeCuts);
                if (cached != parts.end())
                    addCopy(*cached->second, part.shape(shape), x, y, expected, copies);
                if (cut != partsCut.end()) {
                    cutCopiesAt.push_back({&*cut->second, &part.shape(shape), x, y});
                    askedCuts += CutCount(cut->second->cuts);
                    madeCuts += cut->second->cuts.size();
                }
                // The laser head's reading holds the moves where it is read (its cuts count them).
                const bool cutMoves = cut != partsCut.end();
                addMoveCopy(cutMoves ? cut->second->moves : cached->second->moves, partLabel(index),
                            part.shape(shape), x, y,
                            static_cast<int>(cutMoves ? cutCopiesAt.size() : copies.size()) - 1,
                            cutsBefore, expectedMoves);
            };
            const double x = f.x / 1000.0, y = f.y / 1000.0;
            if (f.entry.type == 0) {
                copyAt(f.entry.shape, x, y);
            } else if (f.entry.type == 1) {
                for (const aPlacement& m : part.combi.place)
                    copyAt(m.shape, x + m.x * grid_unit, y + m.y * grid_unit);
            } else {
                Fpartsr[static_cast<std::size_t>(index)].expand_array(
                    f.entry.type, x, y, f.entry.array, part,
                    [&](std::int16_t shape, double rx, double ry) { copyAt(shape, rx, ry); });
            }
        }

        // What is asked of the program bounds its reading: a program that makes far more stops
        // being read there. One reading gives its cuts, hits and moves; the cuts asked for are
        // made after it.
        const Asked asked{askedCuts, expected.size()};
        InterpretedProgram program;
        std::string error;
        const bool read = InterpretProgram(result.program, program, error, &asked);
        expectedCuts.reserve(madeCuts);
        for (const CutCopyAt& c : cutCopiesAt)
            addCutCopy(*c.part, *c.shape, c.x, c.y, expectedCuts, cutCopies);
        if (!read)
            result.faults.push_back(error);
        Pairing pairing;
        if (read && (laserOnly || combination)) {
            const bool inch = program.inch;
            const bool tables = MachineConditionsFromTables(inch);
            if (tables)
                ConditionsFromTables(expectedCuts);
            const std::vector<std::string> faults =
                CompareCuts(expectedCuts, program.cuts, inch ? 0.001 : 0.01, result.sheetX,
                            result.sheetY, &pairing.cuts);
            result.faults.insert(result.faults.end(), faults.begin(), faults.end());
            if (tables) {
                const std::vector<std::string> conditions = ConditionFaults(
                    program.cuts, ReadConditionRule(result.program), &expectedCuts, &pairing.cuts);
                result.faults.insert(result.faults.end(), conditions.begin(), conditions.end());
            }
            const std::vector<std::string> into =
                CutsIntoOtherCopies(cutCopies, expectedCuts, program.cuts, pairing.cuts);
            result.faults.insert(result.faults.end(), into.begin(), into.end());
        }
        if (laserOnly || combination) {
            result.expectedCuts = CutCount(expectedCuts);
            result.actualCuts = CutCount(program.cuts);
        }
        std::vector<Hit> actual;
        if (read && !laserOnly) {
            actual = program.hits;
            const std::vector<std::string> faults =
                CompareHits(expected, actual, program.tools, result.sheetX, result.sheetY,
                            &pairing.hits, &program.toolStates);
            result.faults.insert(result.faults.end(), faults.begin(), faults.end());
            const std::vector<std::string> into =
                HitsIntoOtherCopies(copies, expected, actual, program.tools, pairing.hits);
            result.faults.insert(result.faults.end(), into.begin(), into.end());
        }
        if (read) {
            // The repositioning of the zone division stands in the pattern's source beside it.
            for (Move& m : divisionMoves(result.name, laserOnly, program.inch))
                expectedMoves.push_back(std::move(m));
            std::vector<Hit> expectedHits;
            ExpectedMoves askedMoves;
            for (const ExpectedHit& e : expected) {
                expectedHits.push_back(e.hit);
                askedMoves.hitCopies.push_back(e.copyIndex);
            }
            askedMoves.moves = &expectedMoves;
            askedMoves.cuts = &expectedCuts;
            askedMoves.hits = &expectedHits;
            const std::vector<std::string> faults =
                CompareMoves(askedMoves, program.moves, program.cuts, program.hits, pairing,
                             program.inch ? 0.001 : 0.01);
            result.faults.insert(result.faults.end(), faults.begin(), faults.end());
        }
        result.expected = expected.size();
        result.actual = actual.size();
        report.programs.push_back(result);
    }
    if (report.programs.empty())
        report.faults.push_back("no pattern is marked for output");
    return report;
}

} // namespace ncvalidate
