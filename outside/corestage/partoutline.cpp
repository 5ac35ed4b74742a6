// A part's outline from its interpreted part program, as the layout editor's documents build it
// (structures, simulation, piece check), or its blank when the program does not cut it free.
#include "outside/corestage/corestage.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "geometry/geometry.h"
#include "ncshape/ncshapelib.h"
#include "outside/nstnotice/nstnotice.h"
#include "unloadlayout/core/partgeometry.h"

#include <cmath>
#include <memory>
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

} // namespace

ProgramOutlineResult ReadProgramOutline(const std::string& program, Outline& outline,
                                        std::string& reason) {
    OutlineReader& r = reader();
    NcShapeLib& interpreter = r.interpreter;
    interpreter.Reset();
    interpreter.CheckSpTool();
    interpreter.Simplify();
    if (interpreter.AnalyzeGCode(program.c_str()) != 1)
        return ProgramOutlineResult::Broken;

    KeptTexts texts;
    StructureLibrary library;
    Structure outlines(interpreter.FileName() ? interpreter.FileName() : program);
    if (BuildPartGeometry(interpreter, library, outlines) != 0)
        return notCutFree(reason,
                          texts.text().empty() ? "nothing is punched or cut" : texts.text());
    if (!SimulatePart(library, outlines))
        return notCutFree(reason, texts.text());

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
        Structure& target = piece.IsEmpty() && b->GetPolygon()->GetState() != 0 ? piece : leftovers;
        target.AddTail(outlines.Unlink(e).release());
    }
    const int checked = CheckPiece(piece, leftovers);
    if (checked != 1) {
        return notCutFree(reason, checked == 0 ? "the cut contour is no outline"
                                               : "the cut contour holds more than one part");
    }

    // The correction's results stand on layer 0 before the operands: the outer ring, then the
    // holes. The model's unit is the centimetre of a metric program, else the inch.
    const double thousandthsPerUnit = interpreter.metric ? 10000.0 : 1000.0;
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

bool PartOutline(const JobPart& part, Outline& outline, std::string& error) {
    std::string reason;
    switch (ReadProgramOutline(part.program, outline, reason)) {
    case ProgramOutlineResult::Outline:
        return true;
    case ProgramOutlineResult::Broken:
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
    notice::note("CoreStage: " + nsfield::str(part.record.work_name) + " (" +
                 nsfield::str(part.record.part_name) + "): " + reason + "; nested as its blank.");
    const Length x = static_cast<Length>(head.sheet_x) * kLengthPerThousandth;
    const Length y = static_cast<Length>(head.sheet_y) * kLengthPerThousandth;
    outline = Outline{};
    outline.outer = {Point{0, 0}, Point{x, 0}, Point{x, y}, Point{0, y}};
    return true;
}

} // namespace corestage
