// Macro calls, symmetric calls, multiple-part layouts and the sub-program call. The macro writer
// hands one call line to these handlers several times, each time in another macro phase
// (job.macroPhase): 'U'/'V' start and end a storage, 'S'/'T' the storages of a cut macro, 'P'/'Q'
// a macro written as plain text, 'R' keeps the position only, 'W' calls a stored macro.
//
// While the laser head of an FS controller is selected (the laser table), the move to a call
// point is the laser rapid move's clamp detour, and the end of a storage cancels the cutter
// compensation (and raises the head for a symmetric call).
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/macros.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The items of a call line.
struct CallItems {
    PunchFrame frame;
    SrcItem macro;             // 29
    std::int32_t x = 0, y = 0; // 23, 24: offset or origin (thousandths)
};

CallItems callItems() {
    CallItems c;
    c.frame = frame_items();
    c.macro = src_item(29);
    c.x = src_item(23).value;
    c.y = src_item(24).value;
    return c;
}

void feedAndMcodesBefore(const CallItems& c) {
    if (c.frame.feed.found)
        put_feed_hi(c.frame.feed.value);
    frame_mcodes(c.frame);
}

void mcodesAfter(const CallItems& c) {
    put_mcodes_after_c(c.frame.flags.value, c.frame.dwell.found, c.frame.dwell.value);
}

void wordBlock(const char* letter, int value) {
    put_text(letter);
    put_word_c("", value, 0, 0.0, 1, kWordRaw);
    put_block_c();
}

void g93Block(std::int32_t x, std::int32_t y) {
    put_g93(x, y);
    put_block_c();
}

// The positioning before a stored macro's text runs: to its entry point, with the tool that
// stands there (the laser head: around the clamps); the position afterwards is where the text
// ends.
void positionAtCall(const GenMacro& macro, double x, double y, double entryX, double entryY,
                    double endX, double endY) {
    GenJob& job = gen_job();
    if (job.laserTable) {
        laser_rapid_detour(to_units_int(x + entryX), to_units_int(y + entryY));
    } else {
        const int station = job.curStation;
        job.curStation = macro.entryStation;
        put_position_punch(x + entryX, y + entryY, false, 0, false, 0);
        job.curStation = station;
    }
    job.curX = static_cast<float>(x + endX);
    job.curY = static_cast<float>(y + endY);
}

// The end of a storage with the laser head selected: no compensation stays on, and nothing is
// left for the next rapid move.
void laserStorageEnd() {
    laser_cancel_comp();
    gen_job().laser.pendingMark = false;
}

// The pattern of the next source line, read ahead and put back; false at the end of the file.
bool nextLinePattern(int& pattern) {
    FILE* src = gen_job().src;
    if (!src)
        return false;
    const long at = std::ftell(src);
    unsigned char head[4];
    const bool read = at >= 0 && std::fread(head, 1, sizeof head, src) == sizeof head;
    if (at >= 0)
        std::fseek(src, at, SEEK_SET);
    if (!read)
        return false;
    std::int16_t code = 0;
    std::memcpy(&code, head + 2, sizeof code);
    pattern = code;
    return true;
}

const GenMacro& macroOf(const CallItems& c) {
    return gen_job().macros[c.macro.value];
}

// The quadrants a symmetric call asks for: items 40-43 that are present and not 0 (a converted
// mirrored call carries all four, 1 for its own quadrant and 0 for the others).
void wantedQuadrants(bool (&quadrant)[4]) {
    for (int q = 0; q < 4; ++q) {
        const SrcItem item = src_item(40 + q);
        quadrant[q] = item.found && item.value != 0;
    }
}

// The block of a layout's call, with the error text of a corner outside 0-4.
void callBlock(std::int32_t corner) {
    if (corner < 0 || corner > 4)
        put_text(" (ERR: Q# must be 1,2,3,4 only)");
    put_block_c();
}

// Several parts are called by the controller's layout walk ("G75"/"G76"), a single one by "W".
bool layoutOfSeveralParts(std::int32_t countX, std::int32_t countY) {
    return countX > 1 || countY > 1;
}

} // namespace

void macro_check_call(bool storing) {
    GenJob& job = gen_job();
    const int pattern = current_pattern();
    const SrcItem macro = src_item(29);
    if ((pattern != 23 && pattern != 38) || !macro.found)
        return;
    const int mode = macro_storage_mode();
    char text[300];
    if (pattern == 38) {
        // The interpreter runs the blocks it stores at the origin in force, unmirrored: no
        // quadrant's call makes up for that cut.
        if (!storing || macro_stored_without_running())
            return;
        std::snprintf(text, sizeof text,
                      "%s: macro %d cannot be stored by its symmetric call on a controller of "
                      "storage mode %d (storing it cuts it unmirrored)\n",
                      src_line_place().c_str(), static_cast<int>(macro.value), mode);
        gen_fail(job.srcPath, text);
    }
    const std::int32_t countX = src_item(17).value;
    const std::int32_t countY = src_item(18).value;
    if (src_item(25).value == 0 || !layoutOfSeveralParts(countX, countY))
        return;
    // How the interpreter's layout call walks the parts by storage mode: 0 refuses it, 1 does
    // nothing, 2 leaves out the start part (a "W" before the call cuts it), 3 and 5-9 walk every
    // part, 4 at most two by two. Modes 2, 3 and 4 (a layout's G98 comes first) store without
    // running, the others cut the macro where the layout starts as they store it.
    const char* reason = nullptr;
    switch (mode) {
    case 0:
        reason = "it takes no layout call";
        break;
    case 1:
        reason = "its layout call cuts no part";
        break;
    case 2:
    case 3:
        return;
    case 4:
        if (countX <= 2 && countY <= 2)
            return;
        reason = "its layout call cuts at most 2 x 2 parts";
        break;
    default:
        if (!storing)
            return;
        reason = "storing the macro cuts the first part, and the layout call cuts it again";
        break;
    }
    std::snprintf(text, sizeof text,
                  "%s: macro %d cannot be cut once at each of the %ld x %ld parts of its layout "
                  "on a controller of storage mode %d (%s)\n",
                  src_line_place().c_str(), static_cast<int>(macro.value),
                  static_cast<long>(countX), static_cast<long>(countY), mode, reason);
    gen_fail(job.srcPath, text);
}

void pt07_macro_call() {
    GenJob& job = gen_job();
    const CallItems c = callItems();
    if (!c.macro.found)
        return;
    const char phase = job.macroPhase;
    const int n = macro_storage_word(c.macro.value);
    if (phase == 'W' || phase == 'R') {
        const GenMacro& macro = macroOf(c);
        positionAtCall(macro, c.x * 0.001, c.y * 0.001, macro.entryX, macro.entryY, macro.endX,
                       macro.endY);
        if (phase == 'R')
            return;
    }
    if (phase == 'P' || phase == 'S' || phase == 'U' || phase == 'W') {
        feedAndMcodesBefore(c);
        if (job.multipleX != 0 || job.multipleY != 0)
            put_g98_clear();
        if (phase != 'S')
            g93Block(c.x, c.y);
    }
    if (phase == 'V' || phase == 'T')
        put_auto_index_off();
    if (phase == 'V' && job.laserTable)
        laserStorageEnd();
    if (phase == 'S' || phase == 'U')
        wordBlock("U", n);
    else if (phase == 'T' || phase == 'V')
        wordBlock("V", n);
    else if (phase == 'W')
        wordBlock("W", n);
    // A controller that runs a macro while it stores it has cut it once already.
    if ((phase == 'T' || phase == 'V') && macro_stored_without_running())
        wordBlock("W", n);
    switch (phase) {
    case 'V':
        if (job.laserTable)
            g93Block(0, 0);
        mcodesAfter(c);
        break;
    case 'T':
        mcodesAfter(c);
        break;
    case 'W':
    case 'Q': {
        if (phase == 'W')
            macro_size_settled(c.macro.value);
        // A run of calls keeps its offset until the last of them.
        int next = 0;
        if (!nextLinePattern(next) || next != 7)
            g93Block(0, 0);
        mcodesAfter(c);
        break;
    }
    default:
        break;
    }
    job.curStation = 0;
}

void pt38_symmetry() {
    GenJob& job = gen_job();
    const CallItems c = callItems();
    if (!c.macro.found)
        return;
    const int n = macro_storage_word(c.macro.value);
    bool quadrant[4];
    wantedQuadrants(quadrant);
    char phase = job.macroPhase;
    if (phase == 'W' || phase == 'R' || phase == 'T') {
        for (int q = 0; q < 4; ++q) {
            if (!quadrant[q])
                continue;
            // Quadrant 2 mirrors X, 3 mirrors Y, 4 both.
            const double sx = (q == 1 || q == 3) ? -1.0 : 1.0;
            const double sy = (q == 2 || q == 3) ? -1.0 : 1.0;
            const GenMacro& macro = macroOf(c);
            positionAtCall(macro, c.x * 0.001, c.y * 0.001, sx * macro.entryX, sy * macro.entryY,
                           sx * macro.endX, sy * macro.endY);
            break;
        }
        if (phase == 'R')
            return;
    }
    if (phase == 'S')
        phase = job.macroPhase = 'U';
    if (phase == 'T')
        phase = job.macroPhase = 'V';
    if (phase == 'U' || phase == 'W')
        feedAndMcodesBefore(c);
    if (phase == 'V') {
        put_auto_index_off();
        GenLaser& l = job.laser;
        if (job.laserTable) {
            if (!l.headRaised && l.raiseHeight != 0) {
                laser_z_block(l.raiseHeight);
                l.headRaised = true;
            }
            laserStorageEnd();
        }
    }
    if (phase == 'U' || phase == 'V')
        wordBlock(phase == 'U' ? "U" : "V", n);
    if (phase == 'V' || phase == 'W') {
        // An open layout's G98 offset would move the call point: the layout ends first.
        if (job.multipleX != 0 || job.multipleY != 0) {
            put_g98_clear();
            job.multiplePart = false;
        }
        g93Block(c.x, c.y);
        // Each quadrant from the call point: the controller's mirrored call leaves the origin
        // where it found it.
        bool written = false;
        for (int q = 0; q < 4; ++q) {
            if (!quadrant[q])
                continue;
            put_g73(q + 1, n);
            put_block_c();
            written = true;
        }
        if (written) {
            g93Block(0, 0);
            if (phase == 'W')
                macro_size_settled(c.macro.value);
        }
        mcodesAfter(c);
    }
    job.curStation = 0;
}

void pt23_multi_part() {
    GenJob& job = gen_job();
    const CallItems c = callItems();
    if (!c.macro.found)
        return;
    const int m = c.macro.value;
    const int n = macro_storage_word(m);
    const std::int32_t countX = src_item(17).value;
    const std::int32_t countY = src_item(18).value;
    const std::int32_t pitchX = src_item(21).value;
    const std::int32_t pitchY = src_item(22).value;
    const char direction = item_letter(src_item(34));
    char phase = job.macroPhase;
    if (phase == 'W')
        macro_check_call(false);
    if (phase == 'R' || phase == 'T' || phase == 'W') {
        job.curX = 0.0f;
        job.curY = 0.0f;
        if (phase == 'R')
            return;
    }
    std::int32_t q = src_item(25).value;
    // A single row or column has no far side across it.
    if (job.variant->layoutCornerAdjust && direction == 'H' && countY == 1 && (q == 3 || q == 4))
        q -= 2;
    if (job.variant->layoutCornerAdjust && direction == 'V' && countX == 1 && (q == 2 || q == 4))
        q -= 1;
    const bool farX = q == 2 || q == 4;
    const bool farY = q == 3 || q == 4;

    if (phase == 'P' || phase == 'U' || phase == 'W') {
        feedAndMcodesBefore(c);
        if (phase == 'P') {
            job.partOffsetX = c.x - job.multipleX + (farX ? pitchX * (countX - 1) : 0);
            job.partOffsetY = c.y - job.multipleY + (farY ? pitchY * (countY - 1) : 0);
            if (job.partOffsetX != 0 || job.partOffsetY != 0)
                g93Block(job.partOffsetX, job.partOffsetY);
        } else if (!(job.multiplePart && job.multipleX == c.x && job.multipleY == c.y &&
                     job.multiplePitchX == pitchX && job.multiplePitchY == pitchY &&
                     job.multipleCountX == countX && job.multipleCountY == countY)) {
            put_g98(c.x, c.y, pitchX, pitchY, countX, countY);
            put_block_c();
            job.multiplePart = true;
            job.multipleX = c.x;
            job.multipleY = c.y;
            job.multiplePitchX = pitchX;
            job.multiplePitchY = pitchY;
            job.multipleCountX = countX;
            job.multipleCountY = countY;
        }
    }
    if (phase == 'S')
        phase = job.macroPhase = 'U';
    if (phase == 'T')
        phase = job.macroPhase = 'V';
    if (q == 0) {
        job.multiplePart = false;
        if (phase == 'U')
            job.macros[m].storage = 0;
        job.curStation = 0;
        return;
    }
    if (phase == 'P') {
        job.curStation = 0;
        return;
    }
    if (phase == 'V') {
        put_auto_index_off();
        if (job.variant->layoutM500 && job.toolMCode != 500) {
            put_code_block("M500");
            job.toolMCode = 500;
        }
    }
    if (phase == 'U' || phase == 'V') {
        wordBlock(phase == 'U' ? "U" : "V", n);
        if (phase == 'U') {
            job.curStation = 0;
            return;
        }
    }
    if (phase == 'Q') {
        // The parts after the first, row by row (or column by column), turning at each end.
        const bool columns = direction == 'V';
        const std::int32_t stepAlong =
            columns ? (farY ? -pitchY : pitchY) : (farX ? -pitchX : pitchX);
        const std::int32_t stepAcross =
            columns ? (farX ? -pitchX : pitchX) : (farY ? -pitchY : pitchY);
        const std::int32_t lines = columns ? countX : countY;
        const std::int32_t parts = columns ? countY : countX;
        std::int32_t along = columns ? job.partOffsetY : job.partOffsetX;
        std::int32_t across = columns ? job.partOffsetX : job.partOffsetY;
        std::int32_t step = stepAlong;
        for (std::int32_t line = 0; line < lines; ++line) {
            if (line > 0)
                across += stepAcross;
            for (std::int32_t part = 0; part < parts; ++part) {
                if (line == 0 && part == 0)
                    continue;
                if (part > 0)
                    along += step;
                job.partOffsetX = columns ? across : along;
                job.partOffsetY = columns ? along : across;
                g93Block(job.partOffsetX, job.partOffsetY);
                mwk_copy();
            }
            step = -step;
        }
        g93Block(0, 0);
        mcodesAfter(c);
        job.curStation = 0;
        return;
    }
    if (phase == 'V' || phase == 'W') {
        if (layoutOfSeveralParts(countX, countY)) {
            // Storage mode 2 walks the layout without its start part: a call cuts it first.
            if (macro_storage_mode() == 2)
                wordBlock("W", n);
            const bool rows = job.variant->layoutRowsUnlessV ? direction != 'V' : direction == 'H';
            if (!rows)
                put_g76(n, q);
            else
                put_g75(n, q);
            callBlock(q);
        } else if (phase == 'W' || macro_stored_without_running()) {
            // A controller that ran the blocks as it stored them has cut the single part.
            put_text("W");
            put_word_c("", n, 0, 0.0, 1, kWordRaw);
            callBlock(q);
        }
        if (phase == 'W')
            macro_size_settled(m);
        mcodesAfter(c);
    }
    job.curStation = 0;
}

void pt10_subprog_call() {
    const CallItems c = callItems();
    const SrcItem program = src_item(32);
    if (!program.found)
        return;
    feedAndMcodesBefore(c);
    char text[32];
    std::snprintf(text, sizeof text, "M96P%04ld", static_cast<long>(program.value));
    put_code_block(text);
    mcodesAfter(c);
}
