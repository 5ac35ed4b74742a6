// A part's outline from its interpreted part program, as the layout editor's documents build it
// (structures, simulation, piece check), or its blank when the program does not cut it free.
#include "outside/corestage/corestage.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "geometry/geometry.h"
#include "ncshape/ncshapelib.h"
#include "outside/corestage/room.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/partgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corestage {

namespace {

// The interpreter and the geometry's program-wide objects, made once per process.
struct OutlineReader {
    GeometryScope geometry;
    NcShapeLib interpreter;
};

OutlineReader& reader() {
    static OutlineReader instance;
    return instance;
}

// Keeps the texts the part geometry shows, so that a part that is not cut free costs one line.
class KeptTexts : public notice::Sink {
  public:
    KeptTexts() : previous_(notice::setSink(this)) {}
    ~KeptTexts() override { notice::setSink(previous_); }
    KeptTexts(const KeptTexts&) = delete;
    KeptTexts& operator=(const KeptTexts&) = delete;

    int show(const notice::Message& message) override {
        if (!text_.empty())
            text_ += "; ";
        text_ += message.text;
        return message.buttons == notice::Buttons::Ok ? notice::kIdOk
                                                      : notice::closingAnswer(message.buttons);
    }
    const std::string& text() const { return text_; }

  private:
    notice::Sink* previous_;
    std::string text_;
};

// A result's contour (its edges of link kind 0) in lengths, repeated points dropped, held to whole
// thousandths (the programs' own resolution).
Ring contourOf(const Boundary& boundary, double thousandthsPerUnit) {
    Ring ring;
    for (const auto& s : boundary.GetPolygon()->GetSegments()) {
        if (s->GetLinkKind() != 0)
            continue;
        const Point p{std::llround(s->GetX() * thousandthsPerUnit) * kLengthPerThousandth,
                      std::llround(s->GetY() * thousandthsPerUnit) * kLengthPerThousandth};
        if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y)
            ring.push_back(p);
    }
    while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
        ring.pop_back();
    return ring;
}

// The push of the simulation copies and the correction distance of the piece check.
constexpr double kSimulationPush = 0.0001;
constexpr double kPieceCorrection = 0.00001;

ProgramOutlineResult notCutFree(std::string& reason, const std::string& why) {
    reason = why;
    return ProgramOutlineResult::NotCutFree;
}

// A point of the model in lengths, held to whole thousandths as the piece's rings are.
Point lengthOf(double x, double y, double thousandthsPerUnit) {
    return Point{std::llround(x * thousandthsPerUnit) * kLengthPerThousandth,
                 std::llround(y * thousandthsPerUnit) * kLengthPerThousandth};
}

// The kerf a laser cut of no width is given, in millimetres: a beam cuts a tenth of a millimetre
// or more, and a line of no width would hold no area to unite with the piece.
constexpr double kLaserKerf = 0.1;
// How far beyond the piece a laser cut along its edge may stray, in millimetres, and still be
// taken as cutting that edge.
constexpr double kCutTolerance = 0.01;

// The ring of an element's outline (a path as wide as it cuts; a laser cut of no width as wide as
// the kerf), arcs flattened.
Ring footprintOf(Element& element, bool laserCut, double thousandthsPerUnit) {
    if (auto* path = dynamic_cast<Path*>(&element); path != nullptr && path->GetWidth() == 0) {
        // The model's unit is the centimetre of a metric program (10000 thousandths), else the
        // inch.
        const double unitsPerMillimetre = thousandthsPerUnit == 10000.0 ? 0.1 : 1.0 / 25.4;
        path->SetWidth(laserCut ? kLaserKerf * unitsPerMillimetre : 0.0001);
    }
    auto* shape = dynamic_cast<Shape*>(&element);
    if (shape == nullptr)
        return {};
    G_Polygon polygon;
    shape->ToPolygon(polygon, GetArcAccuracy());
    polygon.ConvertArcs(GetArcAccuracy());
    Ring ring;
    for (const auto& segment : polygon.GetSegments())
        ring.push_back(lengthOf(segment->GetX(), segment->GetY(), thousandthsPerUnit));
    return ring;
}

// The box of a shape's primitives as a ring: the footprint of a shape whose primitives do not
// join into an outline.
Ring primitiveBox(const GCodePrims& shape, double thousandthsPerUnit) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (drawPrim::Prim* prim : shape.GetPrimList()) {
        double a = 0, b = 0, c = 0, d = 0;
        prim->CalcBoundingBox(a, b, c, d);
        x0 = first ? a : std::min(x0, a);
        y0 = first ? b : std::min(y0, b);
        x1 = first ? c : std::max(x1, c);
        y1 = first ? d : std::max(y1, d);
        first = false;
    }
    if (first)
        return {};
    const Point lo = lengthOf(x0, y0, thousandthsPerUnit),
                hi = lengthOf(x1, y1, thousandthsPerUnit);
    return {lo, Point{hi.x, lo.y}, hi, Point{lo.x, hi.y}};
}

// A block's text without its line end and trailing blanks.
std::string blockText(const char* text) {
    std::string s = text;
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s;
}

// The lines and arcs a block cuts with the beam (a laser line or arc, classes 1 to 3), appended
// to `steps` with the block's number; false for any other block with a shape, which ends the run
// of cuts before it.
bool appendCutSteps(const GCode& block, int number, double thousandthsPerUnit, bool runsOn,
                    std::vector<CutStep>& steps, std::vector<int>& blocks) {
    const int cls = block.GetPatternType();
    if (cls < 1 || cls > 3 || block.beamOff)
        return false;
    for (const GCodePrims* shape : block.GetShapes()) {
        for (drawPrim::Prim* prim : shape->GetPrimList()) {
            CutStep step;
            if (prim->Type() == drawPrim::LINE) {
                // The line kind is not exported: its four coordinates follow the base, in member
                // order (start, end).
                double c[4];
                std::memcpy(c, reinterpret_cast<const char*>(prim) + sizeof(drawPrim::Prim),
                            sizeof c);
                step.from = lengthOf(c[0], c[1], thousandthsPerUnit);
                step.to = lengthOf(c[2], c[3], thousandthsPerUnit);
            } else if (prim->Type() == drawPrim::ARC) {
                // Counter-clockwise from its start to its end: a G02 is stored reversed.
                const auto* arc = static_cast<const drawPrim::CircArc*>(prim);
                const Point s = lengthOf(arc->sx, arc->sy, thousandthsPerUnit);
                const Point e = lengthOf(arc->ex, arc->ey, thousandthsPerUnit);
                step.arc = true;
                step.clockwise = cls == 2;
                step.from = step.clockwise ? e : s;
                step.to = step.clockwise ? s : e;
                step.centre = lengthOf(arc->cx, arc->cy, thousandthsPerUnit);
            } else {
                return false;
            }
            step.runsOn = runsOn;
            runsOn = true;
            steps.push_back(step);
            blocks.push_back(number);
        }
    }
    return true;
}

// What the reading of a program finds beside its outline: the footprint of every punched or cut
// shape (the shapes the part geometry simulates: all but a special tool's drawing), the stations
// of the blocks that punch or cut, whether any block is more than a comment, and the laser
// contours its cuts leave open.
void readBlocks(const NcShapeLib& interpreter, double thousandthsPerUnit, ProgramReading& out) {
    int number = 0;
    std::vector<CutStep> steps;
    std::vector<int> stepBlocks;
    std::vector<const char*> texts; // of the blocks, by number - 1
    bool cutBefore = false;
    for (GCode* block : interpreter.GetGCodeList()) {
        ++number;
        const char* text = block->GetGCodesString() ? block->GetGCodesString() : "";
        texts.push_back(text);
        const char* first = text + std::strspn(text, " \t\r\n");
        if (*first != '\0' && *first != '(')
            out.blocks = true;
        if (!block->HasShape())
            continue;
        cutBefore =
            appendCutSteps(*block, number, thousandthsPerUnit, cutBefore, steps, stepBlocks);
        const bool laserCut = block->IsLaserCut() != 0;
        const bool special = block->tool != nullptr && block->tool->type == Tool::SP;
        if (block->tool != nullptr && block->tool->station != 0 &&
            std::find(out.stations.begin(), out.stations.end(), block->tool->station) ==
                out.stations.end())
            out.stations.push_back(block->tool->station);
        for (const GCodePrims* shape : block->GetShapes()) {
            if (!laserCut && special && !shape->selected)
                continue; // the special tool's drawing beside its check outline
            Element* element = nullptr;
            Footprint footprint;
            footprint.block = number;
            footprint.laserCut = laserCut;
            footprint.text = blockText(text);
            if (BuildShapeElement(*shape, laserCut, element) == 1 && element != nullptr) {
                std::unique_ptr<Element> owned(element);
                footprint.ring = footprintOf(*owned, laserCut, thousandthsPerUnit);
            } else {
                footprint.ring = primitiveBox(*shape, thousandthsPerUnit);
            }
            if (footprint.ring.size() >= 3)
                out.footprints.push_back(std::move(footprint));
        }
    }
    for (const ContourGap& gap : ContourGaps(steps)) {
        const int block = stepBlocks[gap.first];
        out.openContours.push_back(
            OpenContour{block, blockText(texts[static_cast<size_t>(block - 1)]), gap});
    }
}

// While one lives, the simulation's union gives its largest result (the piece) whole and every
// other result as its outer ring: only that ring of a leftover becomes an outline (contourOf), and
// the pieces that fall out of a field of overlapping cuts (some millions for a ring of a few
// thousand holes each over its neighbours) are never made.
class PieceWholeOnly {
  public:
    PieceWholeOnly() : previous_(CurrentBoolSettings().GetOuterRingsBeyondLargest()) {
        CurrentBoolSettings().SetOuterRingsBeyondLargest(true);
    }
    ~PieceWholeOnly() { CurrentBoolSettings().SetOuterRingsBeyondLargest(previous_); }
    PieceWholeOnly(const PieceWholeOnly&) = delete;
    PieceWholeOnly& operator=(const PieceWholeOnly&) = delete;

  private:
    bool previous_;
};

// The true outline of the program the interpreter has just read.
ProgramOutlineResult readOutline(NcShapeLib& interpreter, const std::string& program,
                                 double thousandthsPerUnit, Outline& outline, std::string& reason) {
    KeptTexts texts;
    Structure outlines(interpreter.FileName() ? interpreter.FileName() : program);
    // The layout documents' block structures serve their drawing: only the simulation's copies
    // of the outlines are made.
    if (BuildSimulationCopies(interpreter, outlines) != 0)
        return notCutFree(reason,
                          texts.text().empty() ? "nothing is punched or cut" : texts.text());
    StructureLibrary library;
    {
        const PieceWholeOnly pieceWholeOnly;
        if (!SimulatePart(library, outlines))
            return notCutFree(reason, texts.text());
    }

    // The piece is the largest result with link edges (the results come largest first); every
    // other result may be a hole of it.
    Structure piece, leftovers;
    std::vector<Element*> results;
    for (const auto& e : outlines.GetElements())
        results.push_back(e.get());
    for (Element* e : results) {
        auto* b = dynamic_cast<Boundary*>(e);
        if (b == nullptr)
            continue;
        const bool first = piece.IsEmpty() && b->GetPolygon()->GetState() != 0;
        // Only a result's outer ring becomes an outline (contourOf): the rings inside a leftover
        // (the pieces that fall out of a field of overlapping cuts, a hundred thousand of them)
        // go before the piece check grows each of them.
        if (!first && b->GetPolygon()->GetState() != 0)
            KeepOuterRing(*b->GetPolygon());
        (first ? piece : leftovers).AddTail(outlines.Unlink(e).release());
    }
    const int checked = CheckPiece(piece, leftovers);
    if (checked != 1) {
        return notCutFree(reason, checked == 0 ? "the cut contour is no outline"
                                               : "the cut contour holds more than one part");
    }

    // The correction's results stand on layer 0 before the operands: the outer ring, then the
    // holes.
    outline = Outline{};
    for (const auto& e : piece.GetElements()) {
        auto* b = dynamic_cast<Boundary*>(e.get());
        if (b == nullptr || b->GetLayer() != 0)
            continue;
        // The simulation pushed every punched outline 0.0001 outwards, into the part, and the
        // correction gave 0.00001 back: the outer ring goes out by the rest, onto the program's
        // own numbers (else the part is a micrometre small and its shape offsets a micrometre off).
        if (outline.outer.empty())
            b->OffsetOutline(kSimulationPush - kPieceCorrection);
        Ring ring = contourOf(*b, thousandthsPerUnit);
        if (ring.size() < 3)
            continue;
        if (outline.outer.empty())
            outline.outer = std::move(ring);
        else
            outline.holes.push_back(std::move(ring));
    }
    if (outline.outer.empty())
        return notCutFree(reason, "the cut contour is no outline");
    return ProgramOutlineResult::Outline;
}

} // namespace

ProgramReading ReadProgram(const std::string& program, const std::string& name,
                           const NcShapeLib::PositionBound& bound) {
    ProgramReading out;
    OutlineReader& r = reader();
    NcShapeLib& interpreter = r.interpreter;
    interpreter.Reset();
    interpreter.CheckSpTool();
    interpreter.Simplify();
    interpreter.SetPositionBound(bound);
    interpreter.NameProgram(name.c_str());
    const int analysed = interpreter.AnalyzeGCode(program.c_str());
    interpreter.NameProgram(nullptr);
    if (analysed != 1) {
        out.result = ProgramOutlineResult::Broken;
        if (interpreter.BoundLine() > 0) {
            out.result = ProgramOutlineResult::PastBound;
            out.boundLine = interpreter.BoundLine();
            out.boundText = interpreter.BoundText();
            out.boundByCount = interpreter.BoundByCount();
        }
        return out;
    }
    // The model's unit is the centimetre of a metric program, else the inch.
    out.metric = interpreter.metric;
    const double thousandthsPerUnit = interpreter.metric ? 10000.0 : 1000.0;
    // The footprints are read after the outline, so that they are not held through the
    // simulation beside its copies.
    out.result = readOutline(interpreter, program, thousandthsPerUnit, out.outline, out.reason);
    readBlocks(interpreter, thousandthsPerUnit, out);
    return out;
}

ProgramOutlineResult ReadProgramOutline(const std::string& program, Outline& outline,
                                        std::string& reason) {
    ProgramReading reading = ReadProgram(program);
    outline = std::move(reading.outline);
    reason = std::move(reading.reason);
    return reading.result;
}

bool PartPiece(const JobPart& part, const ProgramReading& reading, Outline& piece,
               std::string& error) {
    switch (reading.result) {
    case ProgramOutlineResult::Outline:
        piece = reading.outline;
        return true;
    case ProgramOutlineResult::Broken:
    case ProgramOutlineResult::PastBound:
        error.clear();
        return false;
    case ProgramOutlineResult::NotCutFree:
        break;
    }
    NsGmtHead head{};
    if (NsReadGmtFile(part.toolFile, &head, nullptr, nullptr, nullptr) != 0) {
        NsLibraryError() = NsErrorRecord{};
        error = part.toolFile + ": the machine/tool file cannot be read.";
        return false;
    }
    if (head.sheet_x <= 0 || head.sheet_y <= 0) {
        error = part.toolFile + ": the machine/tool file gives no blank size.";
        return false;
    }
    const Length x = static_cast<Length>(head.sheet_x) * kLengthPerThousandth;
    const Length y = static_cast<Length>(head.sheet_y) * kLengthPerThousandth;
    piece = Outline{};
    piece.outer = {Point{0, 0}, Point{x, 0}, Point{x, y}, Point{0, y}};
    return true;
}

namespace {

std::string millimetres(Length length) {
    return NsFormat("%.3f", static_cast<double>(length) / kLengthPerUnit);
}

// Whether a program file holds anything but blanks and line ends.
bool holdsText(const std::string& program) {
    std::string bytes;
    if (!textfile::readAll(program, bytes))
        return false;
    return bytes.find_first_not_of(" \t\r\n\x1a") != std::string::npos;
}

// A tool station of the program that the current machine's turret (NST.PR) does not carry, or 0.
int stationNotCarried(const ProgramReading& reading) {
    const _tools* turret = NsCurToolTable();
    for (int station : reading.stations) {
        bool carried = false;
        for (int i = 0; i < kNsToolTableSize && !carried; ++i)
            carried = turret[i].tool_no == station;
        if (!carried)
            return station;
    }
    return 0;
}

// A footprint the room is made of, with its box (its ring goes into the room).
struct CountedFootprint {
    const Footprint* footprint;
    Box box;
};

// The room must fit the largest sheet the machine takes (its table, NST.PR), turned a quarter
// when the part may turn; a room that does not while its piece does is made so by hits far out:
// false with `error` naming the block that reaches farthest beyond the piece.
bool roomFitsTheMachine(const JobPart& part, const Outline& piece, const Outline& room,
                        const std::vector<CountedFootprint>& footprints, std::string& error) {
    const _machine& machine = NsCurMachineRecord();
    if (machine.size_x <= 0 || machine.size_y <= 0)
        return true;
    const Length sheetX = static_cast<Length>(machine.size_x) * kLengthPerThousandth;
    const Length sheetY = static_cast<Length>(machine.size_y) * kLengthPerThousandth;
    const bool turns = ShapeCountFor(part.record.orientation, part.record.rotation) >= 4;
    auto fits = [&](const Box& b) {
        const Length w = b.x1 - b.x0, h = b.y1 - b.y0;
        return (w <= sheetX && h <= sheetY) || (turns && h <= sheetX && w <= sheetY);
    };
    const Box pieceBox = OutlineBox(piece);
    if (fits(OutlineBox(room)) || !fits(pieceBox))
        return true;
    const Footprint* farthest = nullptr;
    Length beyond = 0;
    for (const CountedFootprint& f : footprints) {
        const Box& b = f.box;
        const Length d = std::max(
            {pieceBox.x0 - b.x0, pieceBox.y0 - b.y0, b.x1 - pieceBox.x1, b.y1 - pieceBox.y1});
        if (farthest == nullptr || d > beyond) {
            farthest = f.footprint;
            beyond = d;
        }
    }
    if (farthest == nullptr)
        return true;
    error = JobPartLabel(part) + ": line " + std::to_string(farthest->block) + " \"" +
            farthest->text + "\" " + (farthest->laserCut ? "cuts " : "punches ") +
            millimetres(beyond) + " beyond the part, farther out than a sheet of " +
            millimetres(sheetX) + " x " + millimetres(sheetY) + " allows.";
    return false;
}

// The widest laser cut whose box lies wholly apart from the piece's (grown by `margin`), or null.
// Every cut of a part the laser cuts free meets its outline (a lead-in, a cut astray, reaches in
// from outside): a cut apart from it means the cuts close only an inner outline, a hole's slug,
// while the contour round the part is left open.
const Footprint* cutApartFromPiece(const Outline& piece, const std::vector<Footprint>& footprints,
                                   Length margin) {
    Box p = OutlineBox(piece);
    p.x0 -= margin;
    p.y0 -= margin;
    p.x1 += margin;
    p.y1 += margin;
    const Footprint* widest = nullptr;
    Length widestSide = 0;
    for (const Footprint& f : footprints) {
        if (!f.laserCut)
            continue;
        Outline one;
        one.outer = f.ring;
        const Box b = OutlineBox(one);
        if (b.x1 >= p.x0 && b.x0 <= p.x1 && b.y1 >= p.y0 && b.y0 <= p.y1)
            continue;
        const Length side = std::max(b.x1 - b.x0, b.y1 - b.y0);
        if (widest == nullptr || side > widestSide) {
            widest = &f;
            widestSide = side;
        }
    }
    return widest;
}

// The first laser contour whose gap is wider than the largest wire joint and than the least
// input of the program's unit (0.01 mm, 0.001 inch), or null. The joint is converted into the
// program's unit when the machine's differs.
const OpenContour* openPastJoint(const ProgramReading& reading, const WireJoint& joint) {
    double largest = static_cast<double>(joint.largest);
    if (joint.inch && reading.metric)
        largest *= 25.4;
    else if (!joint.inch && !reading.metric)
        largest /= 25.4;
    const Length leastInput = (reading.metric ? 10 : 1) * kLengthPerThousandth;
    const double allowed = std::max(largest, static_cast<double>(leastInput));
    for (const OpenContour& open : reading.openContours)
        if (static_cast<double>(open.gap.width) > allowed)
            return &open;
    return nullptr;
}

} // namespace

bool PartOutline(const JobPart& part, const WireJoint& joint, Outline& outline,
                 std::string& error) {
    // No statement may spread its hits or shapes wider than the largest sheet the machine takes
    // (its table, turned a quarter when the part may turn: the room could not fit either), nor
    // make more than a part may have; the interpreter stops before their shapes are made.
    const _machine& machine = NsCurMachineRecord();
    NcShapeLib::PositionBound bound;
    bound.count = kMostPositions;
    bound.width = machine.size_x > 0 && machine.size_y > 0 ? machine.size_x / 1000.0 : 0.0;
    bound.height = machine.size_x > 0 && machine.size_y > 0 ? machine.size_y / 1000.0 : 0.0;
    bound.turned = ShapeCountFor(part.record.orientation, part.record.rotation) >= 4;
    ProgramReading reading = ReadProgram(part.program, JobPartLabel(part), bound);
    if (reading.result == ProgramOutlineResult::PastBound) {
        const std::string line = JobPartLabel(part) + ": line " +
                                 std::to_string(reading.boundLine) + " \"" + reading.boundText +
                                 "\" ";
        error = reading.boundByCount
                    ? line + "takes the part past " + std::to_string(kMostPositions) +
                          " hits and shapes, more than a part may have."
                    : line + "spreads its hits or shapes wider than a sheet of " +
                          millimetres(static_cast<Length>(machine.size_x) * kLengthPerThousandth) +
                          " x " +
                          millimetres(static_cast<Length>(machine.size_y) * kLengthPerThousandth) +
                          " holds.";
        return false;
    }
    if (reading.result == ProgramOutlineResult::Broken) {
        error.clear();
        return false;
    }
    // A program the interpreter reads as nothing but comments (its line ends lost, a damaged
    // file) would be nested as its blank while the converter makes something else of it.
    if (!reading.blocks && holdsText(part.program)) {
        error = JobPartLabel(part) + ": the interpreter finds no block in " + part.program + ".";
        return false;
    }
    if (!part.laser) {
        if (const int station = stationNotCarried(reading); station != 0) {
            error = JobPartLabel(part) + ": the program punches with tool T" +
                    std::to_string(station) + ", which the machine does not carry.";
            return false;
        }
    }
    Outline piece;
    if (!PartPiece(part, reading, piece, error))
        return false;
    // A laser cut counts where it reaches beyond the piece (a lead-in, a cut gone astray); along
    // the piece's edge its kerf would only widen the room by half its width.
    const double unitsPerMillimetre = reading.metric ? 1.0 : 1.0 / 25.4;
    const auto cutMargin = static_cast<Length>(
        std::llround((kLaserKerf / 2 + kCutTolerance) * unitsPerMillimetre * kLengthPerUnit));
    // A contour left open is no tab when the cuts still close a hole: the hole's slug would be
    // nested as the part while the part is never cut free.
    if (reading.result == ProgramOutlineResult::Outline) {
        if (const Footprint* apart = cutApartFromPiece(piece, reading.footprints, cutMargin)) {
            const Box b = OutlineBox(piece);
            error = JobPartLabel(part) + ": line " + std::to_string(apart->block) + " \"" +
                    apart->text + "\" cuts apart from the largest outline the cuts close (" +
                    millimetres(b.x1 - b.x0) + " x " + millimetres(b.y1 - b.y0) + " at " +
                    millimetres(b.x0) + ", " + millimetres(b.y0) +
                    "): they close no outline round the part, which would never be cut free.";
            return false;
        }
    }
    // A gap wider than a wire joint is no tab: the piece it would bridge (the part, a hole's
    // slug) is never cut free, whatever the simulation made of the cuts.
    if (const OpenContour* open = openPastJoint(reading, joint)) {
        const ContourGap& gap = open->gap;
        error = JobPartLabel(part) + ": the contour cut from line " + std::to_string(open->block) +
                " \"" + open->text + "\" is left open: its end at " + millimetres(gap.end.x) +
                ", " + millimetres(gap.end.y) + " stands " + millimetres(gap.width) + " from " +
                millimetres(gap.start.x) + ", " + millimetres(gap.start.y) +
                ", wider than the largest wire joint (" + millimetres(joint.largest) +
                (joint.inch ? " inch" : " mm") + "), so what it cuts would never come free.";
        return false;
    }
    if (reading.result == ProgramOutlineResult::NotCutFree)
        notice::note("CoreStage: " + JobPartLabel(part) + ": " + reading.reason +
                     "; nested as its blank.");
    // The rings go into the room; the footprints keep their lines for the message.
    std::vector<Ring> rings;
    std::vector<CountedFootprint> counted;
    std::optional<GrownPiece> grown;
    for (Footprint& f : reading.footprints) {
        if (f.laserCut && !grown)
            grown.emplace(piece, cutMargin);
        if (f.laserCut && !grown->ReachesBeyond(f.ring))
            continue;
        Outline one;
        one.outer = std::move(f.ring);
        counted.push_back(CountedFootprint{&f, OutlineBox(one)});
        rings.push_back(std::move(one.outer));
    }
    outline = PartRoom(piece, std::move(rings));
    return roomFitsTheMachine(part, piece, outline, counted, error);
}

} // namespace corestage
