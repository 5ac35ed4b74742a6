// The preview records of a part program from the interpreter library's primitives.
#include "outside/ncpeek/ncpeek.h"

#include "ncshape/ncshapelib.h"
#include "platform/winpath/winpath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ncpeek {

namespace {

// Turns a part program into a flat array of drawing records for the preview. FsCorvelTrace picks
// the file from the caller's words, lets a local interpreter analyse it, and walks blocks, shapes
// and primitives in order, with recordOf making one record from each primitive. The records are
// collected in a vector first and then copied into a malloc'ed buffer that the object holds until
// the next call frees it.
constexpr double kPi = 3.14159265358979323846;

// The direction of a point from the centre in [0, 2 pi).
double angleOf(double cx, double cy, double x, double y) {
    // atan2 gives -pi to pi, so the lower half is shifted by a full turn: a point straight below
    // the centre goes from -pi/2 to 3 pi/2.
    double a = std::atan2(y - cy, x - cx);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// The library exports no line class: a line's ends are its four doubles right after the
// primitive's base, in the order start x, start y, end x, end y.
struct PeekLineEnds {
    double sx, sy, ex, ey;
};
// This proves only that the sizes agree; the order of the four doubles is not checked by it.
static_assert(sizeof(drawPrim::Line) == sizeof(drawPrim::Prim) + sizeof(PeekLineEnds));

SimDrawRecord recordOf(const drawPrim::Prim& prim) {
    SimDrawRecord r;
    // Fields a kind does not use stay zero, such as the angles of a circle. A primitive of another
    // type matches no case and comes back with type 0.
    std::memset(&r, 0, sizeof r);
    switch (prim.Type()) {
    case drawPrim::LINE: {
        PeekLineEnds line;
        std::memcpy(&line, reinterpret_cast<const unsigned char*>(&prim) + sizeof(drawPrim::Prim),
                    sizeof line);
        r.type = kSimLine;
        r.start_x = line.sx;
        r.start_y = line.sy;
        r.end_x = line.ex;
        r.end_y = line.ey;
        break;
    }
    case drawPrim::ARC: {
        const auto& arc = static_cast<const drawPrim::CircArc&>(prim);
        r.type = kSimArc;
        r.centre_x = arc.cx;
        r.centre_y = arc.cy;
        r.radius = arc.r;
        r.start_x = arc.sx;
        r.start_y = arc.sy;
        r.end_x = arc.ex;
        r.end_y = arc.ey;
        r.start_angle = angleOf(arc.cx, arc.cy, arc.sx, arc.sy);
        // Each angle is brought into range by itself, so the end can be smaller than the start: an
        // arc from 270 through 0 to 90 degrees keeps 270 and 90.
        r.end_angle = angleOf(arc.cx, arc.cy, arc.ex, arc.ey);
        r.start_degrees = r.start_angle * 180.0 / kPi;
        r.end_degrees = r.end_angle * 180.0 / kPi;
        break;
    }
    case drawPrim::CIRCLE: {
        const auto& circle = static_cast<const drawPrim::Circ&>(prim);
        r.type = kSimCircle;
        r.centre_x = circle.cx;
        r.centre_y = circle.cy;
        r.radius = circle.r;
        break;
    }
    }
    return r;
}

} // namespace

int NcReplay::FsCorvelTrace() {
    // Clearing everything first means that each early return below leaves an empty result. The old
    // pointer must be null or come from malloc.
    std::free(records);
    records = nullptr;
    record_count = 0;
    record_alloc = 0;
    if (!words || word_count < 2 || !words[1])
        return 0;
    const bool laser = word_count >= 4 && words[3] && std::strcmp(words[3], "1") == 0;
    const std::string program = std::string(words[1]) + (laser ? ".LCD" : ".GCD");
    if (!winpath::exists(program))
        return 0;
    NcShapeLib interpreter;
    interpreter.Reset();
    if (interpreter.AnalyzeGCode(program.c_str()) != 1)
        return 0;
    std::vector<SimDrawRecord> out;
    for (const GCode* block : interpreter.GetGCodeList())
        for (const GCodePrims* shape : block->GetShapes())
            for (const drawPrim::Prim* prim : shape->GetPrimList())
                out.push_back(recordOf(*prim));
    if (out.empty())
        return 0;
    // The next call releases this buffer with free, so it must not come from new.
    records = static_cast<SimDrawRecord*>(std::malloc(out.size() * sizeof(SimDrawRecord)));
    if (!records)
        return 0;
    std::memcpy(static_cast<void*>(records), out.data(), out.size() * sizeof(SimDrawRecord));
    record_count = static_cast<std::int32_t>(out.size());
    record_alloc = record_count;
    return 1;
}

} // namespace ncpeek
