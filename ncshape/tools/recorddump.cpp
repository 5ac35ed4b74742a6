// Listing of command records.
#include "ncshape/tools/recorddump.h"

#include <cstdio>

namespace {

// Appends one field with its leading space, so calls can follow each other without separators. The
// number takes at most 20 characters, which leaves 41 for the name in the 64-byte buffer; snprintf
// would cut a longer one.
void add(std::string& out, const char* name, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, " %s=%lld", name, value);
    out += text;
}

// For fields with a fraction: 12.5 prints as 12.5000. Passed to add instead, the value would be
// converted to long long and print as 12.
void addReal(std::string& out, const char* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, " %s=%.4f", name, value);
    out += text;
}

// Shared by the classes 11 to 14 and 111 to 113. The field order here is the order on the line.
void addLaserShape(std::string& out, const CommandRecord& r) {
    const auto p = paramsOf<LaserShapeParams>(r);
    add(out, "cutState", p.cutState);
    add(out, "side", p.side);
    add(out, "i", p.i);
    add(out, "j", p.j);
    add(out, "k", p.k);
    add(out, "r", p.r);
    add(out, "h", p.h);
    add(out, "q", p.q);
}

// Like addLaserShape but for a layout that has no side; the struct differs, so the two cannot
// share one paramsOf call.
void addLaserCut(std::string& out, const CommandRecord& r) {
    const auto p = paramsOf<LaserCutParams>(r);
    add(out, "cutState", p.cutState);
    add(out, "i", p.i);
    add(out, "j", p.j);
    add(out, "k", p.k);
    add(out, "r", p.r);
    add(out, "h", p.h);
    add(out, "q", p.q);
}

// The parameters of a class without a layout of its own: the bytes, when any is set.
void addRaw(std::string& out, const CommandRecord& r) {
    // When all bytes are zero nothing is appended, not even the name, so a missing params= means
    // zero bytes and not an unknown class.
    bool any = false;
    for (unsigned char b : r.params)
        any = any || b != 0;
    if (!any)
        return;
    out += " params=";
    char hex[4];
    for (unsigned char b : r.params) {
        // The bytes are unsigned, so each gives exactly two digits, 10 as 0a, and the four-byte
        // buffer has room for them and the terminator. No separator is put between bytes.
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
}

void addParams(std::string& out, const CommandRecord& r) {
    // The class number alone decides which struct the parameters are read as. Nothing in the
    // record confirms the choice, so a class listed under the wrong case would print plausible
    // names with meaningless values.
    switch (r.cls) {
    case 0:
    case 1: {
        const auto p = paramsOf<LaserMoveParams>(r);
        add(out, "cutState", p.cutState);
        add(out, "endX", p.endX);
        add(out, "endY", p.endY);
        break;
    }
    case 2:
    case 3: {
        const auto p = paramsOf<LaserArcParams>(r);
        add(out, "cutState", p.cutState);
        add(out, "pointX", p.pointX);
        add(out, "pointY", p.pointY);
        add(out, "centreX", p.centreX);
        add(out, "centreY", p.centreY);
        break;
    }
    case 5: {
        const auto p = paramsOf<ClampParams>(r);
        add(out, "firstX", p.firstX);
        add(out, "secondX", p.secondX);
        break;
    }
    case 11:
    case 12:
    case 13:
    case 14:
    case 111:
    case 112:
    case 113:
        addLaserShape(out, r);
        break;
    case 114:
    case 115:
    case 116:
        addLaserCut(out, r);
        break;
    case 22:
    case 69:
    case 79: {
        const auto p = paramsOf<LineHitsParams>(r);
        addReal(out, "pitch", p.pitch);
        add(out, "angle", p.angle);
        add(out, "hits", p.hits);
        break;
    }
    case 25:
    case 27:
        // Named wordX because the header of the same line already has an x.
        add(out, "wordX", paramsOf<RepositionParams>(r).x);
        break;
    case 26:
    case 126: {
        const auto p = paramsOf<BoltCircleParams>(r);
        add(out, "radius", p.radius);
        add(out, "startAngle", p.startAngle);
        add(out, "holes", p.holes);
        break;
    }
    case 28:
    case 128: {
        const auto p = paramsOf<HoleLineParams>(r);
        add(out, "spacing", p.spacing);
        add(out, "angle", p.angle);
        add(out, "holes", p.holes);
        break;
    }
    case 29:
    case 129: {
        const auto p = paramsOf<HoleArcParams>(r);
        add(out, "radius", p.radius);
        add(out, "startAngle", p.startAngle);
        add(out, "angleStep", p.angleStep);
        add(out, "holes", p.holes);
        break;
    }
    case 36:
    case 37:
    case 136:
    case 137: {
        const auto p = paramsOf<GridParams>(r);
        // Here the angle is printed as a real and the pitches as integers; the nibbling grid of
        // class 67 prints its pitches as reals too. Choose add or addReal by field, not by name.
        addReal(out, "angle", p.angle);
        add(out, "pitchX", p.pitchX);
        add(out, "countP", p.countP);
        add(out, "pitchY", p.pitchY);
        add(out, "countK", p.countK);
        break;
    }
    case 66: {
        const auto p = paramsOf<ShearProofParams>(r);
        add(out, "angle", p.angle);
        add(out, "stepsAlong", p.stepsAlong);
        add(out, "stepsAcross", p.stepsAcross);
        addReal(out, "pitchAlong", p.pitchAlong);
        addReal(out, "pitchAcross", p.pitchAcross);
        break;
    }
    case 67: {
        const auto p = paramsOf<SquareNibbleParams>(r);
        addReal(out, "angle", p.angle);
        addReal(out, "pitchX", p.pitchX);
        add(out, "stepsX", p.stepsX);
        addReal(out, "pitchY", p.pitchY);
        add(out, "stepsY", p.stepsY);
        break;
    }
    case 68:
    case 78: {
        const auto p = paramsOf<ArcNibbleParams>(r);
        add(out, "radius", p.radius);
        add(out, "startAngle", p.startAngle);
        addReal(out, "angleStep", p.angleStep);
        add(out, "steps", p.steps);
        break;
    }
    case 98: {
        const auto p = paramsOf<LayoutParams>(r);
        add(out, "pitchX", p.pitchX);
        add(out, "countP", p.countP);
        add(out, "pitchY", p.pitchY);
        add(out, "countK", p.countK);
        break;
    }
    case 103:
        add(out, "mode", paramsOf<MarkingParams>(r).mode);
        break;
    default:
        // Classes without a case end here, 101 among them, so a new class shows its raw bytes
        // until it is given a layout above.
        addRaw(out, r);
        break;
    }
}

} // namespace

// Gives the line without a newline; NcStoreText adds that. The header fields come first and are
// the same for each class, the parameters last because their number varies.
std::string NcRecordText(const CommandRecord& r) {
    std::string out = "cls=" + std::to_string(r.cls);
    add(out, "skip", r.skip);
    add(out, "x", r.x);
    add(out, "y", r.y);
    add(out, "tool", r.tool);
    // Taken as 16 unsigned bits so that a set top bit does not turn the printed number negative.
    const std::uint16_t index = static_cast<std::uint16_t>(r.index);
    // The clamp flag shares the word with the offset number, so it is masked out and shown as a
    // suffix: offset 3 with the flag prints index=3+clamp.
    out += " index=" + std::to_string(index & ~kOffsetClampBit);
    if (index & kOffsetClampBit)
        out += "+clamp";
    add(out, "cAngle", r.cAngle);
    add(out, "errorNo", r.errorNo);
    add(out, "line", r.line);
    add(out, "storedLine", r.storedLine);
    addParams(out, r);
    return out;
}

std::string NcStoreText(const CommandStore& store) {
    std::string out;
    // Indexes count from 0, so the first line starts with "0: cls=". An empty store gives an empty
    // string.
    for (int i = 0; i < store.size(); ++i)
        out += std::to_string(i) + ": " + NcRecordText(store.at(i)) + "\n";
    return out;
}
