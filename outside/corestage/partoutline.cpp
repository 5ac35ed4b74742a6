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

// A result's contour (its edges of link kind 0) in lengths, repeated points dropped.
Ring contourOf(const Boundary& boundary, double lengthsPerUnit) {
    Ring ring;
    for (const auto& s : boundary.GetPolygon()->GetSegments()) {
        if (s->GetLinkKind() != 0)
            continue;
        const Point p{std::llround(s->GetX() * lengthsPerUnit),
                      std::llround(s->GetY() * lengthsPerUnit)};
        if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y)
            ring.push_back(p);
    }
    while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
        ring.pop_back();
    return ring;
}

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
    const double lengthsPerUnit = interpreter.metric ? 10 * kLengthPerUnit : kLengthPerUnit;
    outline = Outline{};
    for (const auto& e : piece.GetElements()) {
        auto* b = dynamic_cast<Boundary*>(e.get());
        if (b == nullptr || b->GetLayer() != 0)
            continue;
        Ring ring = contourOf(*b, lengthsPerUnit);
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
