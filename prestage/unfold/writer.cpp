// Emit, numbered errors and the block writer: one source line stays pending until the next record
// arrives; the head is written last. Circle hits at one centre stay lines of their own, even where
// touching holes go the whole way round: as a round hole they would be roughed out and nibbled
// round, other hits than the part's, and cut as wide as the holes' outer edges where the holes
// leave scallops between them.
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"

#include <cerrno>
#include <cstring>

namespace {

// A write or seek failure: nothing more is written.
void writeFailed() {
    UnfoldState& s = Unfold();
    s.fileErrno = errno ? errno : EIO;
    s.status = -1;
    s.headWritten = true;
}

bool writeAt(long position, const void* data, std::size_t size) {
    FILE* f = Unfold().source;
    if (!f || (position >= 0 && std::fseek(f, position, SEEK_SET) != 0) ||
        std::fwrite(data, 1, size, f) != size) {
        writeFailed();
        return false;
    }
    return true;
}

void addItem(unsigned char* line, int& length, int code, std::int32_t value) {
    if (length + 6 > kUnfoldLineRoom)
        return;
    const std::int16_t c = static_cast<std::int16_t>(code);
    std::memcpy(line + length, &c, 2);
    std::memcpy(line + length + 2, &value, 4);
    length += 6;
}

std::int32_t packed(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// The flag items of a line, from the flag bytes it carries (0 where the item is left out).
struct FlagItems {
    std::int32_t v101, v102, v103, v104, v211, v336;
};
FlagItems flagItems(const UnfoldFlags& f) {
    FlagItems out;
    out.v101 = packed(std::uint32_t(f.line[0]) << 24 | std::uint32_t(f.line[1]) << 16 |
                      std::uint32_t(f.line[2]) << 8 | f.line[3]);
    out.v102 = packed(std::uint32_t(f.item102High) << 16 | f.item102Low);
    out.v103 = packed(std::uint32_t(f.item103) << 16);
    out.v104 = f.item104;
    out.v211 = packed(std::uint32_t(f.toolM) << 24 | std::uint32_t(f.m68x) << 16 |
                      std::uint32_t(f.m69x) << 8 | f.hundreds);
    out.v336 = packed(std::uint32_t(f.m00 & 3) << 30 | std::uint32_t(f.m80 & 15) << 26 |
                      std::uint32_t(f.lFlag & 3) << 24 | std::uint32_t(f.path) << 16);
    return out;
}

// Writes the pending line at the current position of the file.
void writePending() {
    UnfoldState& s = Unfold();
    UnfoldLine& pending = s.pending;
    if (pending.length < kNsSourceLineMin)
        return; // a statement that builds no line
    const int pattern = nssource::patternCode(pending.bytes);
    if (pattern == 28 && !s.programEnd)
        return;
    const bool hitList = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    if (hitList)
        UnfoldHitListLineItems(pending, true);
    // The flag items the line asked for.
    const FlagItems flags = flagItems(s.pendingFlags);
    if (pending.requestA) {
        if (flags.v101 != 0)
            addItem(pending.bytes, pending.length, 101, flags.v101);
        if (flags.v102 != 0)
            addItem(pending.bytes, pending.length, 102, flags.v102);
        if (flags.v103 != 0)
            addItem(pending.bytes, pending.length, 103, flags.v103);
        if (flags.v104 != 0)
            addItem(pending.bytes, pending.length, 104, flags.v104);
        if (!hitList || UnfoldHitListWrites211())
            addItem(pending.bytes, pending.length, 211, flags.v211);
    }
    if (pending.requestB)
        addItem(pending.bytes, pending.length, 336, flags.v336);
    pending.bytes[0] = static_cast<unsigned char>(pending.length);
    if (hitList)
        UnfoldHitListLineItems(pending, false);

    // The ZRN sheet offset moves the lines of the main program.
    unsigned char line[kUnfoldLineRoom];
    std::memcpy(line, pending.bytes, sizeof line);
    if (pending.block == 0 && s.zrnGiven && (s.zrnX != 0 || s.zrnY != 0)) {
        if (pattern == 7 || pattern == 23 || pattern == 38) {
            for (const auto& [code, offset] : {std::pair{23, s.zrnX}, std::pair{24, s.zrnY}}) {
                const int at = sFindSourceItem(line, code);
                if (at >= 0)
                    nssource::setItemValue(
                        line, at,
                        static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(nssource::itemValue(line, at)) -
                            static_cast<std::uint32_t>(offset)));
            }
        } else {
            sShiftSourceCode(line, -s.zrnX, -s.zrnY);
        }
    }

    // A machine of kind 5 writes every line after its first layout line into block 1.
    const int block = s.setup.kind == 5 && s.kind5SecondBlock ? 1 : pending.block;
    // The head counts a block's lines in 16 bits: a line beyond that would be lost to every
    // reader, so the part is refused at the line that makes it, and nothing more is written.
    if (s.lineCount[block] == UINT16_MAX) {
        const int programLine = s.lineNo;
        s.lineNo = pending.programLine;
        UnfoldRefuseLine("its source would get more than 65535 lines in block " +
                         std::to_string(block) + (block == 0 ? " (the main program)" : "") +
                         " here, the most a block of a source holds.");
        s.lineNo = programLine;
        s.headWritten = true;
        return;
    }
    if (!writeAt(-1, line, line[0]))
        return;
    ++s.lineCount[block];
    if (s.setup.kind == 5 && pattern == 23)
        s.kind5SecondBlock = true;
}

// The program end: the last pending line and the head.
void writeEnd() {
    UnfoldState& s = Unfold();
    if (s.setup.kind == 6)
        UnfoldWriteMacroBlocks();
    if (s.headWritten)
        return;
    // Kind 5 leaves the end line out.
    if (s.setup.kind != 5)
        writePending();
    if (s.headWritten)
        return;
    NsSourceHead head{};
    int blocks = 0;
    for (int b = 0; b < 100; ++b) {
        head.line_count[b] = s.lineCount[b];
        blocks += s.lineCount[b] != 0;
    }
    head.block_count = static_cast<std::int16_t>(blocks);
    if (s.zrnGiven) {
        head.zrn_flag = 1;
        head.zrn_h = s.zrnH;
        head.zrn_v = s.zrnV;
    }
    if (s.trmGiven) {
        head.trm_flag = 1;
        head.trm_a = s.trmA;
        head.trm_b = s.trmB;
        head.trm_c = s.trmC;
        head.trm_d = s.trmD;
    }
    if (writeAt(0, &head, sizeof head))
        s.headWritten = true;
}

// The statement bytes go with the line just built: they replace the pending line's bytes, or on a
// merged hit are ORed into them. Afterwards statement byte 1 keeps only its lasting bits (M80 open,
// M82/M83) and byte 3 its M12 mode; the contour values go into a line that carries item 336 and
// start again from 0.
void takeStatementFlags(bool merge) {
    UnfoldState& s = Unfold();
    UnfoldFlags& p = s.pendingFlags;
    UnfoldFlags& f = s.statementFlags;
    const bool contourItem = s.pending.requestB;
    const std::uint8_t previousM80 = p.m80;
    UnfoldFlags taken = f;
    if (!contourItem)
        taken.m00 = taken.m80 = taken.lFlag = taken.path = 0;
    else if ((previousM80 & 5) == 5)
        taken.m80 = 0;
    if (!merge) {
        p = taken;
    } else {
        for (int i = 0; i < 4; ++i)
            p.line[i] |= taken.line[i];
        p.item102High |= taken.item102High;
        p.item102Low |= taken.item102Low;
        p.item103 |= taken.item103;
        p.item104 |= taken.item104;
        p.toolM |= taken.toolM;
        p.m68x |= taken.m68x;
        p.m69x |= taken.m69x;
        p.hundreds |= taken.hundreds;
        p.m59x |= taken.m59x;
        p.m00 |= taken.m00;
        p.m80 |= taken.m80;
        p.lFlag |= taken.lFlag;
        p.path |= taken.path;
    }
    f.line[0] &= 0xc1;
    f.line[2] &= static_cast<std::uint8_t>(~6u);
    // The hit-list build keeps M00 and M01 for the next line built, not only the next block.
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        f.line[1] = 0;
    if (contourItem)
        f.m00 = f.m80 = f.lFlag = f.path = 0;
}

} // namespace

int UnfoldNumberedError(int n) {
    UnfoldState& s = Unfold();
    // The first error stops the conversion; a later one of the same block changes nothing.
    if (s.status == 0) {
        s.record.error = static_cast<std::int16_t>(n);
        s.record.line1 = static_cast<std::int16_t>(s.lineNo);
        s.record.line2 = static_cast<std::int16_t>(s.replaying ? s.replayLineNo : 0);
        s.record.kind = 50;
        s.record.tool = s.tool;
        s.status = 1;
    }
    return 1;
}

int UnfoldEmit() {
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        return UnfoldHitListEmit();
    UnfoldState& s = Unfold();
    UnfoldRecord& r = s.record;
    if (s.status != 0)
        r.kind = 50; // the line after an error is the program end
    r.x = UnfoldCoordinate(s.pendingX);
    r.y = UnfoldCoordinate(s.pendingY);
    r.tool = s.tool;
    r.cState = s.cState;
    r.angle = UnfoldTurnCode(s.cValue);
    if (s.status == 0) {
        // After an error the record keeps the error's line numbers for the report.
        r.line1 = static_cast<std::int16_t>(s.lineNo);
        r.line2 = static_cast<std::int16_t>(s.replaying ? s.replayLineNo : 0);
    }
    UnfoldBlockWriter();
    switch (r.kind) {
    case 26:
    case 28:
    case 29:
    case 36:
    case 37:
    case 68:
    case 69:
    case 78:
    case 79:
        s.chainable = true;
        break;
    default:
        s.chainable = false;
        break;
    }
    s.writtenHeadKnown = false;
    if (s.m12)
        ++s.m12Count;
    return s.status;
}

int UnfoldBlockWriter() {
    UnfoldState& s = Unfold();
    if (s.headWritten)
        return s.status;
    void (*build)() = s.buildLine ? s.buildLine : UnfoldBuildLine;
    if (s.firstCall) {
        s.firstCall = false;
        // A head of zero bytes until the real one is known.
        static const unsigned char kZeroHead[sizeof(NsSourceHead)] = {};
        if (!writeAt(0, kZeroHead, sizeof kZeroHead))
            return s.status;
        build();
        s.pending.programLine = s.lineNo;
        takeStatementFlags(false);
    } else if (s.mergeRequest) {
        // The statement only changes the pending hit: its line replaces the hit's.
        build();
        s.pending.programLine = s.lineNo;
        takeStatementFlags(true);
        s.mergeRequest = false;
        return s.status;
    } else {
        writePending();
        if (s.headWritten)
            return s.status;
        build();
        s.pending.programLine = s.lineNo;
        takeStatementFlags(false);
    }
    if (s.pending.length >= kNsSourceLineMin && nssource::patternCode(s.pending.bytes) == 28) {
        // A program end met inside a macro written as a block is no end of the file.
        if (s.writingMacros)
            s.pending = UnfoldLine{};
        else
            writeEnd();
    }
    return s.status;
}
