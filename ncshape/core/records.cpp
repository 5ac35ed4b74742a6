// Appending command records: the common header, the program end and the laser-shape repeat.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>

namespace {

// The record's `index`: the C state (-1 stored as 2), bit 15 while the offset-clamp flag is on.
std::int16_t indexWord(const NcRunState& s) {
    std::uint16_t index = static_cast<std::uint16_t>(s.cState == -1 ? 2 : s.cState);
    if (s.offsetClamp)
        index |= kOffsetClampBit;
    return static_cast<std::int16_t>(index);
}

// Whether a stored-list call on the stack was issued from line 0.
bool callFromLineZero(const NcRunState& s) {
    for (int d = 1; d <= s.callDepth && d < static_cast<int>(s.calls.size()); ++d)
        if (s.calls[static_cast<std::size_t>(d)].callerLine == 0)
            return true;
    return false;
}

// The nibbling check: the move from where the previous block left the tool to the record
// position may not be longer than the machine's pitch along either axis.
bool nibbleMoveTooLong(const NcRunState& s) {
    const double dx = double{s.recordX} - s.lastEndX;
    const double dy = double{s.recordY} - s.lastEndY;
    return NcMoveLargerPart(dx, dy) > s.maxPitch;
}

} // namespace

CommandRecord* NcAppendCommand() {
    NcRunState& s = gNc;
    if (s.error)
        return nullptr;
    if (!s.store.roomForRecord()) {
        NcReportError(339);
        return nullptr;
    }
    if (s.nibbleCheck && s.nibbleRecords > 0 && nibbleMoveTooLong(s)) {
        NcReportError(147);
        return nullptr;
    }
    float cAngle = s.cAngle;
    if (s.rotation) {
        NcRotateRecordPosition();
        if (s.cState == 1)
            cAngle += s.rotationAngle;
    }
    CommandRecord& r = s.store.append();
    if (s.commandClass == 103) {
        MarkingParams p{};
        p.mode = static_cast<std::int16_t>(s.markingNo);
        setParams(r, p);
    }
    r.cls = static_cast<std::int16_t>(s.commandClass);
    r.x = NcLengthUnits(s.recordX);
    r.y = NcLengthUnits(s.recordY);
    r.tool = static_cast<std::int16_t>(s.laserHead ? -2 : s.tool);
    r.index = indexWord(s);
    r.cAngle = NcAngleUnits(cAngle) % 36000;
    r.errorNo = static_cast<std::int16_t>(s.pendingWarning);
    s.pendingWarning = 0;
    if (callFromLineZero(s))
        r.errorNo = -1;
    if (s.callDepth > 0) {
        r.line = s.calls[static_cast<std::size_t>(std::min(s.callDepth, 4))].callerLine;
        r.storedLine = s.lineNo;
    } else {
        r.line = s.lineNo;
    }
    s.previousCommand = s.commandClass;
    if (s.nibbleCheck)
        ++s.nibbleRecords;
    return &r;
}

void NcEndOfProgram() {
    NcRunState& s = gNc;
    s.curX = s.sheetRefX;
    s.curY = s.sheetRefY;
    s.originX = 0;
    s.originY = 0;
    s.commandClass = 50;
    if (s.error)
        return;
    // Nothing follows an end record, so it may take the last place.
    if (!s.store.roomForError()) {
        NcReportError(339);
        return;
    }
    s.store.append().cls = 50;
}

void NcRepeatLastRecord() {
    NcRunState& s = gNc;
    if (s.store.empty())
        return;
    const CommandRecord before = s.store.last();
    CommandRecord* r = NcAppendCommand();
    if (!r)
        return;
    r->cls = before.cls;
    std::copy(std::begin(before.params), std::end(before.params), std::begin(r->params));
}
