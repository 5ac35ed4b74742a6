// The line builder: the record's kind selects the pattern number and the items of the pending
// line; the tool trailer and the angle pass apply to every line.
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"

#include <cstring>

void UnfoldStartLine(int pattern) {
    UnfoldLine& line = Unfold().pending;
    line = UnfoldLine{};
    line.length = kNsSourceLineMin;
    nssource::setPatternCode(line.bytes, static_cast<std::int16_t>(pattern));
}

void UnfoldAddItem(int code, std::int32_t value) {
    UnfoldLine& line = Unfold().pending;
    if (line.length + 6 > kUnfoldLineRoom)
        return; // no row comes near the room of a line
    const std::int16_t c = static_cast<std::int16_t>(code);
    std::memcpy(line.bytes + line.length, &c, 2);
    std::memcpy(line.bytes + line.length + 2, &value, 4);
    line.length += 6;
}

void UnfoldAddTrailer() {
    const UnfoldRecord& r = Unfold().record;
    UnfoldAddItem(15, r.angle);
    UnfoldAddItem(37, r.tool);
}

void UnfoldFinishLine() {
    UnfoldState& s = Unfold();
    UnfoldLine& line = s.pending;
    // Angles in thousandths of a degree.
    for (int at = kNsSourceLineMin; at + 6 <= line.length; at += 6) {
        const int code = nssource::itemCode(line.bytes, at);
        if (code >= 11 && code <= 15)
            nssource::setItemValue(
                line.bytes, at,
                static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(nssource::itemValue(line.bytes, at)) * 10u));
    }
    line.bytes[0] = static_cast<unsigned char>(line.length);
    line.block = s.block;
}

void UnfoldBuildLine() {
    UnfoldState& s = Unfold();
    const UnfoldRecord& r = s.record;
    switch (r.kind) {
    case 50: // program end
        UnfoldStartLine(28);
        break;
    case 1001: // single hit
        UnfoldStartLine(2);
        UnfoldAddItem(1, r.x);
        UnfoldAddItem(2, r.y);
        UnfoldAddTrailer();
        s.pending.requestA = true;
        break;
    default:
        // A kind without a row leaves the pending line empty: nothing is written for it.
        s.pending = UnfoldLine{};
        return;
    }
    UnfoldFinishLine();
}
