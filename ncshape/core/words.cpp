// Block words: the X/Y, C and T blocks, the positioning, pattern and special-tool scanners, the
// auto-index tool check and the positioning handlers.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kBlockLimitWords = 128;

char atWords(int i) {
    const std::string& b = gNc.block;
    return i >= 0 && i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : '\0';
}

int blockEnd() {
    // Text from character 128 on is not scanned.
    return std::min(static_cast<int>(gNc.block.size()), kBlockLimitWords);
}

bool oneOfWords(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Skips the comment that opens at the cursor: the cursor is left on its ")". False (the
// comment-open flag set) when the block ends first.
bool skipComment() {
    NcRunState& s = gNc;
    // The search starts one past the cursor, which stands on the "(".
    const std::size_t close = s.block.find(')', static_cast<std::size_t>(s.cursor) + 1);
    if (close == std::string::npos || static_cast<int>(close) >= kBlockLimitWords) {
        s.commentOpen = true;
        return false;
    }
    // Left on the ")" rather than after it, because the scanning loops step forward themselves.
    s.cursor = static_cast<int>(close);
    return true;
}

// The T word: with no "C" in the block the C angle becomes 0; the offset-clamp flag ends; a
// change of tool is refused inside the nibbling check once it has records. `takeTool` false
// reads the word without taking the tool.
void tWord(bool takeTool = true) {
    NcRunState& s = gNc;
    // The whole block is searched, so a C standing before the T word keeps its angle as well.
    if (s.block.find('C') == std::string::npos)
        s.cAngle = 0;
    s.offsetClamp = false;
    // Read even when the tool is not taken, so that the cursor moves past the number.
    const int t = NcReadInt();
    if (!takeTool || s.error)
        return;
    if (s.nibbleCheck && s.nibbleRecords > 0 && t != s.tool) {
        NcReportError(144);
        return;
    }
    s.tool = t;
}

// The auto-index state after a block's words: an auto-index tool takes the C word (state 1) or
// carries the angle over (state -1, restarting at 0 after a change of tool); any other tool has
// no C angle, and a C word for it is error 324.
void autoIndexState() {
    NcRunState& s = gNc;
    // For an auto-index tool, C45 in one block gives state 1, and a following block without C
    // gives state -1 with the angle still 45; if the tool differs from the previous one, the angle
    // restarts at 0.
    if (!NcIsAutoIndexTool(s.tool)) {
        s.cState = 0;
        s.cAngle = 0;
        if (s.cSeen)
            NcReportError(324);
    } else if (s.cSeen) {
        s.cState = 1;
    } else {
        s.cState = -1;
        // A previous tool of 0 means none has been used yet, so the first tool keeps the angle it
        // finds.
        if (s.previousTool != 0 && s.previousTool != s.tool)
            s.cAngle = 0;
    }
    s.previousTool = s.tool;
}

// A coordinate of an X/Y or C block: absolute from the local origin, incremental from the
// current position.
void blockCoordinate(char axis) {
    NcRunState& s = gNc;
    // With the origin at 10 and the position at 100, X25 goes to 35 in absolute mode and to 125 in
    // incremental mode. After a failed read the value is 1.0; the callers test the error before
    // they use the position.
    const float v = NcReadLength();
    if (axis == 'X')
        s.curX = v + (s.incremental ? s.curX : s.originX);
    else
        s.curY = v + (s.incremental ? s.curY : s.originY);
}

// The words after an X/Y block's first coordinate (`skipAxis`) or after a C block's angle
// (`cBlock`). Returns whether a coordinate was given.
bool restOfBlock(char skipAxis, bool cBlock) {
    NcRunState& s = gNc;
    bool coordinate = false;
    // The first step leaves the last character of the number already read; the readers below stop
    // on their last character for the same reason.
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        if (c == '(') {
            if (!skipComment())
                break;
        } else if (c == 'C' && !cBlock) {
            s.cAngle = NcReadAngle();
            s.cSeen = true;
        } else if (c == 'G') {
            // The mode changes for the coordinates that follow it: in "X10G91Y5" X is absolute and
            // Y incremental. Other G numbers are read and dropped.
            const int g = NcReadInt();
            if (g == 90)
                s.incremental = false;
            else if (g == 91)
                s.incremental = true;
        } else if (c == 'T') {
            tWord();
        } else if ((c == 'X' || c == 'Y') && c != skipAxis) {
            // A second word for the axis that opened the block is passed over. A C block passes
            // '\0' as `skipAxis` and so takes both axes.
            blockCoordinate(c);
            coordinate = true;
        }
    }
    return coordinate;
}

// Appends the record of the current position under a running mirror (the C angle of state 1
// turned with it when `mirrorC`), then takes the unmirrored position back.
void appendAtCurrent(bool mirrorC, bool append = true) {
    NcRunState& s = gNc;
    // The mirrored point goes into the record alone; incremental words must go on from the
    // unmirrored position.
    const float keepX = s.curX, keepY = s.curY;
    if (s.mirror) {
        if (mirrorC && s.cState == 1)
            s.cAngle = NcMirrorAngle(s.cAngle);
        NcMirrorPoint(s.curX, s.curY);
    }
    // Set even when nothing is appended, so the record position follows a silent move.
    s.recordX = s.curX;
    s.recordY = s.curY;
    if (append)
        NcAppendCommand();
    s.curX = keepX;
    s.curY = keepY;
    // Unmirrored as well; G34 builds its X move from this value.
    s.lastEndX = s.curX;
    s.lastEndY = s.curY;
}

// G93's coordinate: the local origin, measured from the G98 sheet offset when one is given.
void localOriginWord(char axis, float v) {
    NcRunState& s = gNc;
    const bool x = axis == 'X';
    float& origin = x ? s.originX : s.originY;
    float& base = x ? s.baseOriginX : s.baseOriginY;
    const float offset = x ? s.g98X : s.g98Y;
    if (!s.g98Given) {
        origin = v + (s.incremental ? origin : 0);
    } else if (!s.g75Run && !s.g76Run) {
        // With a sheet offset of 50, a word of 20 puts both the origin and the base at 70.
        origin = v + offset + (s.incremental ? origin : 0);
        base = origin;
    } else {
        // During a G75 or G76 run the origin moves with the part while the base stays with the
        // sheet: with a word of 20, a sheet offset of 50 and a part offset of 300, the origin is
        // 320 and the base 70.
        origin = v + (x ? s.partOffsetX : s.partOffsetY);
        base = v + offset + (s.incremental ? base : 0);
    }
    (x ? s.curX : s.curY) = origin;
}

// An X or Y word of the positioning scanner.
void positionWord(int code, char axis) {
    NcRunState& s = gNc;
    const float v = NcReadLength();
    if (s.error)
        return;
    const bool x = axis == 'X';
    float& cur = x ? s.curX : s.curY;
    float& origin = x ? s.originX : s.originY;
    switch (code) {
    case 16:
    case 90:
        // Reached when a G90 stands inside a G93 block: the value then becomes the origin as well
        // as the position.
        if (s.originSetting) {
            cur = v;
            origin = v;
        } else {
            cur = v + origin;
        }
        break;
    case 70:
    case 72:
    case 74:
        cur = v + (s.incremental ? cur : origin);
        break;
    case 91:
        if (s.originSetting) {
            // G91 inside G93 shifts the origin by the value: from 100, X25 gives an origin and a
            // position of 125.
            cur = v + origin;
            origin = cur;
        } else {
            cur = v + cur;
        }
        break;
    case 92:
        (x ? s.sheetRefX : s.sheetRefY) = v;
        // Taken as it stands: NcSheetReference has set the origin to 0 before the scan.
        cur = v;
        break;
    case 93:
        localOriginWord(axis, v);
        break;
    default:
        break;
    }
}

// A W word of the pattern and special-tool scanners: a stored-list call one level deeper.
void listCall() {
    NcRunState& s = gNc;
    const int list = NcReadInt();
    if (s.error)
        return;
    // Only the call is noted here, with the line it came from; the list's blocks are not run. The
    // level is raised before the checks, so it stays raised when one of them fails.
    ++s.callDepth;
    // The size test keeps a call nested too deeply from writing outside the level table before
    // error 122 stops it.
    if (s.callDepth < static_cast<int>(s.calls.size()))
        s.calls[static_cast<std::size_t>(s.callDepth)] = CallLevel{s.lineNo, list};
    if (list == 0)
        NcReportError(186);
    else if (list < 1 || list > 99 || s.lists[static_cast<std::size_t>(list)].empty())
        NcReportError(199);
    else if (s.callDepth > 3)
        NcReportError(122);
}

// A W word of the replay scanner: the list of the running mirror, else of the running rotation,
// else of the layout; a call one level deeper.
void replayCall() {
    NcRunState& s = gNc;
    const int list = NcReadInt();
    if (s.error)
        return;
    (s.mirror ? s.mirrorList : s.rotation ? s.rotationList : s.multiPartList) = list;
    // The level rises before the checks below, which report a missing number first, then an empty
    // list, then a depth over 3.
    ++s.callDepth;
    if (s.callDepth < static_cast<int>(s.calls.size()))
        s.calls[static_cast<std::size_t>(s.callDepth)] = CallLevel{s.lineNo, list};
    auto undefined = [&](int n) {
        // The range is tested before the index is used.
        return n < 1 || n > 99 || s.lists[static_cast<std::size_t>(n)].empty();
    };
    // Lists are numbered 1 to 99; any other number is refused like W0.
    if ((s.mirrorList == 0 && s.rotationList == 0 && s.multiPartList == 0) || list < 0 || list > 99)
        NcReportError(186);
    else if (s.mirror && undefined(s.mirrorList))
        NcReportError(199);
    else if ((s.g75Run || s.g76Run) && undefined(s.multiPartList))
        NcReportError(192);
    else if (s.callDepth > 3)
        NcReportError(122);
}

} // namespace

bool NcIsAutoIndexTool(int tool) {
    const NcRunState& s = gNc;
    for (int i = 0; i < s.toolCount; ++i) {
        const _tools& t = s.tools[static_cast<std::size_t>(i)];
        // The first record with this number decides. A tool not in the table counts as having no
        // auto-index, so a C word for it ends in error 324.
        if (t.tool_no == tool)
            return t.auto_index == 'A';
    }
    return false;
}

void NcXYBlock() {
    NcRunState& s = gNc;
    const char axis = atWords(s.cursor);
    blockCoordinate(axis);
    if (s.error)
        return;
    restOfBlock(axis, false);
    if (s.error)
        return;
    // Must run before the record is appended: it sets the C state that decides whether a mirror
    // turns the angle.
    autoIndexState();
    appendAtCurrent(true);
}

void NcCBlock() {
    NcRunState& s = gNc;
    s.cAngle = NcReadAngle();
    s.cSeen = true;
    if (s.error)
        return;
    const bool coordinate = restOfBlock('\0', true);
    if (s.error)
        return;
    autoIndexState();
    // A C block without a coordinate appends no record; its angle stays for the blocks that
    // follow.
    if (coordinate)
        appendAtCurrent(true);
}

void NcTBlock() {
    NcRunState& s = gNc;
    // Coordinates in a T block are passed over. The record of the block is appended by the
    // tokenizer, not here.
    tWord();
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        if (c == '(') {
            if (!skipComment())
                break;
        } else if (c == 'C') {
            s.cAngle = NcReadAngle();
            s.cSeen = true;
        }
    }
    if (!s.error)
        autoIndexState();
}

bool NcPositionScan(int code) {
    NcRunState& s = gNc;
    // Says whether this scan itself met a coordinate. One read by a nested G word does not count,
    // so in "G90G91X10" the G91 handles the move and the outer G90 adds no second record.
    bool xy = false;
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        switch (c) {
        case '(':
            if (!skipComment())
                s.cursor = blockEnd();
            break;
        case 'C':
            // For other codes the C word is not read: its digits match no case and the loop passes
            // over them.
            if (oneOfWords(code, {70, 74, 90, 91})) {
                s.cAngle = NcReadAngle();
                s.cSeen = true;
            }
            break;
        case 'G':
            if (oneOfWords(code, {34, 70, 72, 74, 90, 91, 93}))
                NcDispatchG();
            break;
        case 'T':
            // Codes outside this set read the tool number but keep the present tool.
            tWord(oneOfWords(code, {70, 74, 90, 91}));
            break;
        case 'X':
        case 'Y':
            positionWord(code, c);
            xy = true;
            break;
        default:
            break;
        }
    }
    if (!s.error)
        autoIndexState();
    return xy;
}

int NcPatternScan(int code) {
    NcRunState& s = gNc;
    // Words absent from the block keep the value they had before the scan; nothing is cleared
    // here.
    PatternWords& w = s.words;
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        switch (c) {
        case '(':
            if (!skipComment())
                s.cursor = blockEnd();
            break;
        case 'C':
            s.cAngle = NcReadAngle();
            s.cSeen = true;
            break;
        case 'D':
            if (code == 66)
                w.endDistance = NcReadLength();
            else if (code == 78 || code == 79)
                NcReadLength();
            break;
        case 'I':
            if (oneOfWords(code, {5, 36, 37}))
                w.first = NcReadLength();
            else if (oneOfWords(code, {26, 29, 68, 78}))
                w.radius = NcReadLength();
            else if (code == 28)
                w.spacing = NcReadLength();
            else if (oneOfWords(code, {66, 67, 69, 79}))
                w.length = NcReadLength();
            break;
        case 'X':
            w.first = NcReadLength();
            break;
        case 'J':
            if (oneOfWords(code, {5, 36, 37}))
                w.second = NcReadLength();
            else if (code == 22)
                w.endDistance = NcReadLength();
            else if (oneOfWords(code, {26, 29, 68, 78}))
                w.startAngle = NcReadAngle();
            else if (oneOfWords(code, {28, 66, 69, 79}))
                w.angle = NcReadAngle();
            else if (code == 67)
                w.yLength = NcReadLength();
            break;
        case 'Y':
            w.second = NcReadLength();
            break;
        case 'K':
            if (oneOfWords(code, {5, 26, 28, 29}))
                w.count = NcReadInt();
            else if (oneOfWords(code, {36, 37}))
                w.kCount = NcReadInt();
            else if (code == 66) {
                w.acrossWidth = NcReadLength();
                // Records that K was given, which the value alone cannot tell from a K left out.
                w.kSeen = true;
            } else if (oneOfWords(code, {68, 78}))
                w.arcAngle = std::clamp(NcReadAngle(), -360.0f, 360.0f);
            // Held to one full turn either way: K400 with a point, "K400.", becomes 360.
            break;
        case 'P':
            if (oneOfWords(code, {22, 68, 69, 78, 79}))
                w.toolWidth = NcReadLength();
            else if (code == 29)
                w.angleStep = NcReadAngle();
            else if (oneOfWords(code, {36, 37}))
                w.pCount = NcReadInt();
            else if (oneOfWords(code, {66, 67}))
                w.toolX = NcReadLength();
            break;
        case 'Q':
            if (oneOfWords(code, {22, 68, 69, 78, 79}))
                w.pitch = NcReadLength();
            else if (oneOfWords(code, {36, 37}))
                w.gridAngle = NcReadAngle();
            else if (oneOfWords(code, {66, 67}))
                w.toolY = NcReadLength();
            break;
        case 'T':
            tWord();
            break;
        case 'W':
            listCall();
            break;
        default:
            break;
        }
    }
    if (s.error)
        return -1;
    // Checked after the loop because the T word may follow the C word. The result is 1 for an
    // auto-index tool, 0 for another and -1 after an error.
    const bool ai = NcIsAutoIndexTool(s.tool);
    if (!ai && s.cSeen) {
        s.cState = 0;
        s.cAngle = 0;
        NcReportError(324);
        NcShowBox("Invalid AITool in gcode " + s.block);
        return -1;
    }
    autoIndexState();
    return ai ? 1 : 0;
}

void NcReplayScan(int code) {
    NcRunState& s = gNc;
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        switch (c) {
        case '(':
            if (!skipComment())
                s.cursor = blockEnd();
            break;
        case 'D':
            // Read and dropped, so the distance has no effect on a replay.
            NcReadLength();
            break;
        case 'I':
            s.pitchI = NcReadLength();
            break;
        case 'J':
            if (code == 77)
                s.rotationAngle = NcReadAngle();
            else
                s.pitchJ = NcReadLength();
            break;
        case 'K':
            // Counts are read as integers and kept as floats.
            s.countK = static_cast<float>(NcReadInt());
            break;
        case 'P':
            s.countP = static_cast<float>(NcReadInt());
            break;
        case 'Q':
            (s.mirror ? s.mirrorType : s.startCorner) = NcReadInt();
            break;
        case 'X':
        case 'Y': {
            const bool x = c == 'X';
            // Read before the code is looked at; for codes other than 73, 77 and 98 the value is
            // dropped.
            const float v = NcReadLength();
            if (code == 73) {
                (x ? s.mirrorExtentX : s.mirrorExtentY) = v;
            } else if (code == 77) {
                float& centre = x ? s.centreX : s.centreY;
                // In incremental mode the centre moves on from the former one if that was set;
                // otherwise it is measured from the local origin. With the origin at 10, X25 gives
                // 35.
                centre = v + (s.incremental && s.centreSet ? centre : x ? s.originX : s.originY);
                (x ? s.centreXFollows : s.centreYFollows) = false;
            } else if (code == 98) {
                (x ? s.g98X : s.g98Y) = v;
                s.g98Given = true;
            }
            break;
        }
        case 'W':
            replayCall();
            break;
        default:
            break;
        }
    }
}

void NcSpecialToolScan(int code) {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const bool grid = code == 136 || code == 137;
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        switch (c) {
        case '(':
            if (!skipComment())
                s.cursor = blockEnd();
            break;
        case 'I':
            if (code == 126 || code == 129)
                w.radius = NcReadLength();
            else if (code == 128)
                w.spacing = NcReadLength();
            else if (grid)
                w.first = NcReadLength();
            break;
        case 'J':
            if (code == 126 || code == 128)
                w.angle = NcReadAngle();
            else if (code == 129)
                w.startAngle = NcReadAngle();
            else if (grid)
                w.second = NcReadLength();
            break;
        case 'K':
            if (oneOfWords(code, {126, 128, 129}))
                w.count = NcReadInt();
            else if (grid)
                w.kCount = NcReadInt();
            break;
        case 'P':
            if (code == 129)
                w.angleStep = NcReadAngle();
            else if (grid)
                w.pCount = NcReadInt();
            break;
        case 'Q':
            if (grid)
                w.gridAngle = NcReadAngle();
            break;
        case 'X': {
            // Stored with the origin added and regardless of incremental mode, whereas
            // NcPatternScan keeps its X and Y as written.
            const float v = NcReadLength() + s.originX;
            (grid ? w.spX : w.first) = v;
            break;
        }
        case 'Y': {
            const float v = NcReadLength() + s.originY;
            (grid ? w.spY : w.second) = v;
            break;
        }
        case 'W':
            listCall();
            break;
        default:
            break;
        }
    }
}

// ---- positioning handlers -------------------------------------------------------------------

int NcAbsoluteIncremental(int code) {
    NcRunState& s = gNc;
    s.incremental = code == 91;
    // A block without a coordinate just switches the mode, and a T or C word in it still takes
    // effect.
    if (!NcPositionScan(code) || s.error)
        return 0;
    // Set after the scan, because a nested G word changes the command class.
    s.commandClass = 101;
    // The position moves in either case; inside a pattern reference or while the origin is being
    // set, no record is made of it.
    appendAtCurrent(true, !s.noRecord && !s.originSetting);
    return 1;
}

int NcOffsetClamp() {
    NcRunState& s = gNc;
    // Set before the scan, so a T word in the same block ends it again.
    s.offsetClamp = true;
    s.incremental = false;
    // Code 16 reads its coordinates as G90 does, from the local origin.
    if (!NcPositionScan(16) || s.error)
        return 0;
    s.commandClass = 16;
    appendAtCurrent(false, !s.noRecord && !s.originSetting);
    return 1;
}

int NcPositionMark(int code) {
    NcRunState& s = gNc;
    // Keeps a nested G90 or G91 from adding a record of its own; the mark is appended below, even
    // without a coordinate.
    s.noRecord = true;
    NcPositionScan(code);
    if (s.error)
        return 0;
    s.commandClass = code;
    appendAtCurrent(false);
    return 1;
}

int NcPatternReference() {
    // The scan moves the current position without a record; the tokenizer clears the flag after
    // the block.
    gNc.noRecord = true;
    return NcPositionScan(72) ? 1 : 0;
}

int NcSheetReference() {
    NcRunState& s = gNc;
    if (s.rotation) {
        NcReportError(10);
        return 0;
    }
    s.g92Given = true;
    // The origin goes to 0 even when the block gives no coordinate.
    s.originX = 0;
    s.originY = 0;
    return NcPositionScan(92) ? 1 : 0;
}

int NcLocalOrigin() {
    NcRunState& s = gNc;
    // Tells a G90 or G91 inside the block to set the origin too. It must be cleared before
    // returning, or later moves would shift the origin and leave no records.
    s.originSetting = true;
    const bool xy = NcPositionScan(93);
    // A running rotation keeps its centre; otherwise the centre follows the new origin until a G77
    // word sets it.
    if (!s.rotation) {
        s.centreXFollows = true;
        s.centreYFollows = true;
    }
    s.originSetting = false;
    return xy ? 1 : 0;
}

int NcClampPositions() {
    NcRunState& s = gNc;
    // The first G05 of a program is passed over without reading its words.
    if (!s.firstG05Passed) {
        s.firstG05Passed = true;
        return 0;
    }
    // Kept because a W word in the scan raises the level.
    const int depth = s.callDepth;
    NcPatternScan(5);
    if (s.error)
        return 0;
    s.recordX = s.curX;
    s.recordY = s.curY;
    s.commandClass = 5;
    if (CommandRecord* r = NcAppendCommand()) {
        setParams(*r, ClampParams{NcLengthUnits(s.words.first), NcLengthUnits(s.words.second)});
        // A clamp block after G92 without its K count: warned, as an error record is marked.
        if (s.g92Given && s.words.count == 0) {
            // Written into the record directly rather than reported, so the run's error stays
            // clear and the program goes on.
            r->errorNo = 183;
            r->tool = static_cast<std::int16_t>(s.tool);
            r->line = s.lineNo;
            r->storedLine =
                s.callDepth > 0
                    ? s.calls[static_cast<std::size_t>(std::min(s.callDepth, 4))].callerLine
                    : 0;
        }
    }
    s.lastEndX = s.curX;
    s.lastEndY = s.curY;
    // A W word has nothing to replay here: the call level it opened ends with the block.
    if (!s.error)
        s.callDepth = depth;
    return 1;
}

int NcReposition(int code) {
    NcRunState& s = gNc;
    // Without an X word the distance is 0. The value is taken as written, with no origin or
    // incremental mode applied, and the current position does not change.
    float x = 0;
    for (++s.cursor; s.cursor < blockEnd() && !s.error; ++s.cursor) {
        const char c = atWords(s.cursor);
        if (c == '(') {
            if (!skipComment())
                break;
        } else if (c == 'X') {
            x = NcReadLength();
        }
    }
    if (s.error)
        return 0;
    s.recordX = s.curX;
    s.recordY = s.curY;
    s.commandClass = code;
    if (CommandRecord* r = NcAppendCommand())
        setParams(*r, RepositionParams{NcLengthUnits(x)});
    return 1;
}
