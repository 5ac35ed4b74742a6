// The division of a zone's placements into the step files: each placement's programs are read,
// moved to its place and each line handed to the step that fits it (single hits, blocks, trap
// lines, rear tools, tapping); the tapping lines of a zone are collected and distributed after
// the zone's parts.
#include "postpro/zonepost/division.h"
#include "postpro/zonepost/kzunload.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace zonepost;

namespace {

std::int32_t machineIntDivpart(std::size_t offset) {
    std::int32_t v;
    // Copied byte by byte because the offset need not be a multiple of four, which a direct read
    // of an integer could require.
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&zp.mach.machine) + offset, sizeof v);
    return v;
}

// Removes an item from a line; false when the line has none.
bool deleteItem(unsigned char* line, int code) {
    const int at = sFindSourceItem(line, code);
    if (at < 0)
        return false;
    // An item is a two-byte code and a four-byte value, except the text item with its fixed
    // length. Removing a value at byte 12 of a 40-byte line moves the 22 bytes behind it forward
    // and leaves a length of 34.
    const int size = code == kNsTextItem ? 2 + kNsTextItemLength : 6;
    const int length = line[0];
    std::memmove(line + at, line + at + size, static_cast<std::size_t>(length - at - size));
    line[0] = static_cast<unsigned char>(length - size);
    return true;
}

// Sets an item, appending it while the line has room for it (a line of at most 178 bytes).
void putItem(unsigned char* line, int code, std::int32_t value) {
    if (setItem(line, code, value))
        return;
    if (line[0] > kNsSourceLineMax - 6)
        return;
    // Code and value are written in the layout deleteItem expects, and the length byte grows by
    // the same 6 bytes.
    const std::int16_t c = static_cast<std::int16_t>(code);
    std::memcpy(line + line[0], &c, sizeof c);
    std::memcpy(line + line[0] + 2, &value, sizeof value);
    line[0] = static_cast<unsigned char>(line[0] + 6);
}

// Remembers which kind of line came last, because pattern 34 lines do not say where they belong
// and follow the line before them. Pattern 15 lines are used only while a block is open.
enum class BlockState { None, AfterTrap, InBlock };

const char* stepName(int step) {
    switch (step) {
    case REAR_BREAK_STEP:
        return "REAR_BREAK_STEP";
    case TRAP_BREAK_STEP:
        return "TRAP_BREAK_STEP";
    case DIV_BLOCK_STEP:
        return "DIV_BLOCK_STEP";
    default:
        return "SOURCE_BREAK_STEP";
    }
}

// Drops the lines of item 94 = 100 of a ZRN scrap-strip pattern's source when the pattern's own
// copy of the program ("<name before OSR><pattern>") can be read.
bool dropsScrapItems(const std::string& program, const cPloc& record) {
    if (!dv.scrapStripPattern || record.part >= 10000)
        return false;
    const std::size_t at = program.find("OSR");
    if (at == std::string::npos)
        return false;
    // A program ending in ABC.OSR with pattern number 12 gives ABC.12, the name that
    // fnPartProgramName builds for the parts above 10000.
    const std::string copy = program.substr(0, at) + std::to_string(zp.run.patNo);
    FILE* f = textfile::open(copy, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool isReservedTool(std::int32_t tool) {
    return sIsReservedToolNo(tool, zp.mach.machine) != 0;
}

// A tool of the rear turret: the 16-bit value at +38 of its tool record is above 199.
bool isRearTool(std::int32_t tool) {
    const int index = sFindIndexById(tool, zp.mach.tools, kNsToolTableSize);
    return index >= 0 && zp.mach.tools[index].order > 199;
}

// The part's SY2 section: with its unloader program, the last-hit data of its NC program and the
// pick angle of the placement; without one, an empty section and the run's no-last-hit flag.
bool appendKzSection(const cPloc& record, bool found) {
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return false;
    PartReleaseInfo info{};
    int angle = 0;
    if (found) {
        std::string program;
        if (!fnPartProgramName(record, 4, program) || !Load_PartReleaseInfo(program, info))
            return false;
        angle = fnPickAngle(record);
    } else {
        // Only the flag is set here. The empty section is still appended, so the part keeps its
        // place in the list.
        zp.run.noLastHit = 1;
    }
    return Append_SY2(part->head.number, info, found ? 1 : 0, angle, part->head.name_last, record.x,
                      record.y) != 0;
}

} // namespace

// At the top level the sequence stays where it is, and message 973 comes once per program, since
// fndivprt_normblk clears the mark at its start.
int fnRaiseSeqLevel(int level) {
    if (level < kSeqLevels - 1)
        return level + 1;
    if (!dv.shown973) {
        NsFMSError(973);
        dv.shown973 = 1;
    }
    return kSeqLevels - 1;
}

FILE* fnOpenProgram(const char* routine, const std::string& program, int& lineCount) {
    errno = 0;
    FILE* f = textfile::open(program, "rb");
    // When the open fails for want of file handles, or without giving a reason, one step file is
    // closed and the open tried once more. errno is cleared before each try so that an old value
    // is not mistaken for the cause.
    if (!f && (errno == 0 || errno == EMFILE || errno == ENFILE) && fnCloseOneStepFile()) {
        errno = 0;
        f = textfile::open(program, "rb");
    }
    if (!f) {
        zpSystemError(program, errnoOr(ENOENT));
        return nullptr;
    }
    NsSourceHead head;
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        zpMessage("%s : read error %s", routine, std::strerror(errnoOr(ENODATA)));
        std::fclose(f);
        return nullptr;
    }
    // Only programs with a single block are accepted, because the callers read the lines straight
    // through and use the first line count alone.
    if (head.block_count != 1) {
        zpMessage("%s - illegal number of used macros %d in %s", routine, head.block_count,
                  program.c_str());
        std::fclose(f);
        return nullptr;
    }
    lineCount = head.line_count[0];
    // The file stands at its first line, and the caller has to close it.
    return f;
}

int fnHasTrapHits(const std::string& program) {
    FILE* f = textfile::open(program, "rb");
    if (!f)
        return 0;
    NsSourceHead head;
    int found = 0;
    if (std::fread(&head, sizeof head, 1, f) == 1) {
        unsigned char line[kNsSourceLineMax];
        // Tests three bits, 24 to 26, of item 101, while the choice of step in fndivprt_normblk
        // looks at bit 24 alone. A file that cannot be opened counts as having no such hits.
        for (int i = 0; i < head.line_count[0] && !found && sReadSourceCode(line, f); ++i)
            found = (static_cast<std::uint32_t>(itemOf(line, 101)) & (7u << 24)) != 0;
    }
    std::fclose(f);
    return found;
}

// The step routine gets its target through these shared fields, so dv.level must already hold the
// level of this line. A result other than 0 means failure.
int fnBreakToStep(const unsigned char* line, int window, int step) {
    StepState& s = zp.steps;
    s.currentStep = static_cast<std::int16_t>(step);
    s.currentWindow = static_cast<std::int16_t>(window);
    s.currentLevel = static_cast<std::int16_t>(dv.level);
    return sBreakPattern(line);
}

int fnAdjustG70Y(unsigned char* line) {
    if (!hasItem(line, 2))
        return 0;
    const std::int32_t tool = itemOf(line, 37);
    if (tool == 0)
        return 0;
    const int group = tool >= 100 && tool <= 199 ? 0 : (tool >= 300 && tool <= 499 ? 2 : 1);
    const std::int32_t high = sRealToMilli(zp.mach.yHigh[group]);
    const std::int32_t low = sRealToMilli(zp.mach.yLow[group]);
    const std::int32_t y = itemOf(line, 2);
    // std::clamp needs a lower bound that is not above the upper one, and the inner minimum
    // ensures it. With limits of 0 and 1250000 a Y of 1300000 becomes 1250000. After a result of 1
    // the caller must divide the line again.
    const std::int32_t adjusted = std::clamp(y, std::min(low, high), high);
    if (adjusted == y)
        return 0;
    setItem(line, 2, adjusted);
    return 1;
}

int fndivprt_zone_ot(int head) {
    std::string path;
    fnLocZonePath(path, zp.zones.currentZone, head);
    FILE* f = textfile::open(path, "rb");
    // A missing file is an error here, and fnStoreLocZone creates none for a head without
    // placements, so this is to be called only for a head that stored something in the zone.
    if (!f) {
        zpMessage("fndivprt_zone_ot : open error %s", path.c_str());
        return 0;
    }
    std::int32_t count = 0;
    if (std::fread(&count, sizeof count, 1, f) != 1 || count < 0) {
        disp_error("fndivprt_zone_ot - read number error");
        std::fclose(f);
        return 0;
    }
    int result = 1;
    for (std::int32_t i = 0; i < count && result; ++i) {
        cPloc record;
        if (std::fread(&record, sizeof record, 1, f) != 1) {
            disp_error("fndivprt_zone_ot - read cfnloc error");
            result = 0;
            break;
        }
        // Part -1 has no entry and so no program to divide.
        if (record.part == -1)
            continue;
        // The part remover takes the KZ parts out of windows as well.
        if (!zp.run.aiSort && fnHasKzParts() && zp.mach.fnconf.window_nest_later &&
            record.part >= 1 && record.part <= static_cast<int>(zp.tmp.size()) &&
            zp.tmp[static_cast<std::size_t>(record.part - 1)].unloader != 0)
            record.window = 0;
        result = fndivprt_part(record, head);
    }
    std::fclose(f);
    if (head == 0 && dv.scrapStripPattern) {
        // The scrap punching comes after all the zone's parts and belongs to head 0 alone.
        const auto need = NstRegi_getenv("NEED_SCRAP_PUNCH");
        if (need && *need == "YES" && !fndivprt_scrap_punch())
            result = 0;
    }
    return result;
}

int fndivprt_part(cPloc& record, int head) {
    const RunSettings& run = zp.run;
    // Both flags describe one placement, so they are cleared before each; otherwise a dead zone
    // hit could be reported for the next part.
    zp.zones.workChutePart = 0;
    zp.zones.workChuteDeadZoneHit = 0;
    const NsTmpRecord* tmp = fnTmpRecordOf(record.part, record.shape);
    dv.sequenceOption =
        (run.machineType == 1 || run.machineType == 6) && tmp && tmp->option_bits == 'O';
    std::int32_t marginL = 0, marginM = 0;
    fnPlacementMargins(record, marginL, marginM);
    // This must be the same sum as the width in fndivloc, because it decides whether the section
    // marks in the program count. With a different result a stored section would be read as a
    // whole part, or the other way round.
    const int wide = record.sizeX + marginL + marginM > dv.upperLimit ? 1 : 0;
    if (head == 0 && fnHasHead(0)) {
        std::string program;
        if (!fnPartProgramName(record, 0, program))
            return 0;
        // Set before any line is handed to a step, as the steps run while fndivprt_normblk is
        // still reading.
        zp.zones.workChutePart = static_cast<std::uint8_t>(fnHasTrapHits(program));
        if (!fndivprt_normblk(program, record, wide))
            return 0;
    }
    if (head == 1 && fnHasHead(1)) {
        std::string program;
        if (!fnPartProgramName(record, 1, program) || !fndivprt_laser(program, record, wide))
            return 0;
    }
    if (head == 0 && fnDividesUnloaderLines()) {
        std::string program;
        if (!fnPartProgramName(record, 3, program))
            return 0;
        FILE* f = textfile::open(program, "rb");
        const bool found = f != nullptr;
        if (f) {
            std::fclose(f);
            // A part without an unloader program is allowed. If the program exists, though, it
            // must yield at least one line: 0 ends the run with a message, and a negative count is
            // a failure.
            const int lines = fndivprt_qvt(program, record);
            if (lines < 0)
                return 0;
            if (lines == 0) {
                zpMessage("fndivprt_part - %s gives no unloading line.", program.c_str());
                return 0;
            }
        }
        if (run.kzMode && !run.aiSort && !appendKzSection(record, found))
            return 0;
    }
    return 1;
}

int fndivprt_normblk(const std::string& program, const cPloc& record, int wide) {
    const RunSettings& run = zp.run;
    const bool dropScrap = dropsScrapItems(program, record);
    int lineCount = 0;
    FILE* f = fnOpenProgram("fndivprt_normblk", program, lineCount);
    if (!f)
        return 0;
    dv.level = 0;
    dv.shown973 = 0;
    BlockState state = BlockState::None;
    std::int32_t total = 0;
    int result = 1;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lineCount; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivprt_normblk", std::strerror(errnoOr(ENODATA)));
            result = 0;
            break;
        }
        const int pattern = nssource::patternCode(line);
        if (pattern == 28)
            break;
        if (pattern == 27 || pattern < 0)
            continue;
        // Outside a block a pattern 15 line is dropped; the state is set by an earlier line with a
        // block number.
        if (pattern == 15 && state != BlockState::InBlock)
            continue;
        if (itemOf(line, 371) == 1 && hasItem(line, 371))
            continue;
        if (dropScrap && hasItem(line, 94) && itemOf(line, 94) == 100)
            continue;
        if (pattern == 8 || pattern == 312) {
            if (!wide)
                continue;
            std::int32_t length = pattern == 8 ? itemOf(line, 26) : itemOf(line, 322);
            if (pattern == 312 && run.inch)
                length /= 10;
            // With marks of 500 and 300 and a stored section of 500, the first mark brings the sum
            // to 500 and the lines below it are used; the second brings it to 800 and ends the
            // reading. Section 0 uses the lines above the first mark.
            total += length;
            if (total > record.section)
                break;
            continue;
        }
        if (wide && total != record.section)
            continue;
        if (pattern == 48 && dv.sequenceOption) {
            // Only a value whose lower 16 bits are 0 raises the level. Without the option, pattern
            // 48 lines go on to the test below like any other.
            if (hasItem(line, 62) && (itemOf(line, 62) & 0xffff) == 0)
                dv.level = fnRaiseSeqLevel(dv.level);
            continue;
        }
        if (!sIsShiftablePattern(pattern) && pattern != 34)
            continue;
        // Holds the highest level in use plus one and never falls. It is raised only when a line
        // gets this far, so a level without lines adds nothing.
        zp.steps.numSeqLevels =
            std::max<std::int16_t>(zp.steps.numSeqLevels, static_cast<std::int16_t>(dv.level + 1));
        sShiftSourceCode(line, record.x, record.y);
        // The divided items are a copy of the line as it was, so the line is divided again after
        // the shift, after the Y adjustment and after item 99 is removed.
        sDivideSourceCode(line);
        // A damaged line (its message shown) would move or lose hits: the pattern stops.
        if (NsSourceItems().illegal != 0) {
            result = 0;
            break;
        }
        if (!run.aiSort && pattern == 15 && fnAdjustG70Y(line)) {
            sDivideSourceCode(line);
            if (!dv.shownG70) {
                disp_error("G70 Y value in a U-V block was adjusted due to the machine travel "
                           "limit.\nPlease verify the output program.");
                dv.shownG70 = 1;
            }
        }
        const std::int32_t tool = itemOf(line, 37);
        if (isReservedTool(tool)) {
            // The farthest X of the tapping lines is kept, because fndivtap_store works out the
            // zone's tapping position from it.
            dv.tapMaxX = std::max(dv.tapMaxX, itemOf(line, 1));
            if (!fndivtap_tmp(line, record.window, dv.level)) {
                result = 0;
                break;
            }
            continue;
        }
        if (record.arrayFlags != 0 && hasItem(line, 99)) {
            // The line stays if it shares at least one bit with the element's position. For an
            // element with flags 91, a line with 8 is used and one with 4 is dropped. The item has
            // then done its work and is removed.
            if ((itemOf(line, 99) & record.arrayFlags) == 0)
                continue;
            deleteItem(line, 99);
            sDivideSourceCode(line);
        }
        const std::int32_t block = itemOf(line, 104);
        const bool trapBit = (static_cast<std::uint32_t>(itemOf(line, 101)) >> 24) & 1u;
        int step;
        // The order decides when several conditions hold: a rear tool goes before a block, and a
        // block before the trap bit. A rear tool line leaves the state alone, so pattern 34 lines
        // after it still follow the earlier line.
        if (isRearTool(tool)) {
            step = REAR_BREAK_STEP;
        } else if (block != 0) {
            step = DIV_BLOCK_STEP;
            state = BlockState::InBlock;
        } else if (trapBit) {
            step = TRAP_BREAK_STEP;
            state = BlockState::AfterTrap;
        } else if (pattern != 34) {
            step = SOURCE_BREAK_STEP;
            state = BlockState::None;
        } else {
            step = state == BlockState::AfterTrap
                       ? TRAP_BREAK_STEP
                       : (state == BlockState::InBlock ? DIV_BLOCK_STEP : SOURCE_BREAK_STEP);
        }
        errno = 0;
        if (fnBreakToStep(line, record.window, step) != 0) {
            const int err = errnoOr(EIO);
            if (zp.zones.workChuteDeadZoneHit) {
                disp_error("Work chute part is in the clamp dead zone.\nCannot continue the "
                           "process.");
                // The dead zone has its own message and marks the run as incomplete. A failure of
                // the source step in a run already marked so gives no further message.
                zp.run.incomplete = 1;
            } else if (step != SOURCE_BREAK_STEP || !zp.run.incomplete) {
                char text[160];
                std::snprintf(text, sizeof text, "%s : %s write error", "fndivprt_normblk",
                              stepName(step));
                zpSystemError(text, err);
            }
            result = 0;
            break;
        }
    }
    std::fclose(f);
    return result;
}

// ---- tapping
// -------------------------------------------------------------------------------------

int fndivtap_tmp(unsigned char* line, int window, int level) {
    // Window and level are written into the line itself, because it is read back only after the
    // zone's parts, when the current values belong to another program.
    putItem(line, 71, window);
    putItem(line, 72, level);
    if (!dv.tapFile) {
        char name[32];
        std::snprintf(name, sizeof name, "TAPTMP%02d.SRC", zp.zones.currentZone);
        std::string path;
        NsMakeTempPath(name, path);
        errno = 0;
        dv.tapFile = textfile::open(path, "w+b");
        if (!dv.tapFile && (errno == 0 || errno == EMFILE || errno == ENFILE) &&
            fnCloseOneStepFile())
            dv.tapFile = textfile::open(path, "w+b");
        // An empty head holds the place at the front of the file; fndivtap_closetmp writes the
        // real line count over it.
        const NsSourceHead head{};
        if (!dv.tapFile || std::fwrite(&head, sizeof head, 1, dv.tapFile) != 1) {
            zpSystemError(path, errnoOr(EIO));
            if (dv.tapFile)
                std::fclose(dv.tapFile);
            dv.tapFile = nullptr;
            return 0;
        }
        dv.tapCount = 0;
    }
    if (!sWriteSourceCode(line, dv.tapFile)) {
        zpSystemError("TAPTMP", errnoOr(EIO));
        return 0;
    }
    ++dv.tapCount;
    dv.tapAny = 1;
    return 1;
}

int fndivtap_closetmp() {
    // No file means the zone had no tapping lines, which is a success.
    if (!dv.tapFile)
        return 1;
    int result = 1;
    NsSourceHead head{};
    head.block_count = 1;
    head.line_count[0] = static_cast<std::uint16_t>(dv.tapCount);
    if (std::fseek(dv.tapFile, 0, SEEK_SET) != 0) {
        zpSystemError("fndivtap_closetmp : seek error", errno);
        result = 0;
    } else if (std::fwrite(&head, sizeof head, 1, dv.tapFile) != 1) {
        zpSystemError("fndivtap_closetmp : write error", errno);
        result = 0;
    }
    // Closed and forgotten even after an error, so that the next zone starts a file of its own.
    std::fclose(dv.tapFile);
    dv.tapFile = nullptr;
    dv.tapCount = 0;
    return result;
}

int fndivtap_store() {
    const int zone = zp.zones.currentZone;
    // Computed in 64 bits so the subtractions cannot overflow. With a farthest X of 900000, a
    // machine value of 50000 and an upper limit of 800000, the position moves 50000 beyond the
    // zone's own; a negative result adds nothing.
    const std::int64_t beyond =
        static_cast<std::int64_t>(dv.tapMaxX) - machineIntDivpart(150) - dv.upper[0];
    zp.zones.repoTap[zone] =
        zp.zones.repoList[zone] + static_cast<std::int32_t>(std::max<std::int64_t>(beyond, 0));
    int result = 1;
    // Skips the head, which is still the empty one at this point; the number of lines comes from
    // dv.tapCount instead.
    if (dv.tapFile && std::fseek(dv.tapFile, sizeof(NsSourceHead), SEEK_SET) != 0) {
        disp_error("fndivtap_store : seek error");
        result = 0;
    }
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; result && dv.tapFile && i < dv.tapCount; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, dv.tapFile)) {
            zpMessage("%s : read error %s", "fndivtap_store", std::strerror(errnoOr(ENODATA)));
            result = 0;
            break;
        }
        sDivideSourceCode(line);
        if (NsSourceItems().illegal != 0) {
            result = 0;
            break;
        }
        // The level comes from the file and is kept within the valid range before it is used as
        // the current level.
        dv.level = std::clamp<std::int32_t>(itemOf(line, 72), 0, kSeqLevels - 1);
        const int window = itemOf(line, 71) != 0 ? 1 : 0;
        const int step = itemOf(line, 104) != 0 ? DIV_TAP_BLK_STEP : DIV_TAP_SNG_STEP;
        errno = 0;
        if (fnBreakToStep(line, window, step) != 0) {
            char text[160];
            std::snprintf(text, sizeof text, "%s : %s write error", "fndivtap_store",
                          step == DIV_TAP_BLK_STEP ? "DIV_TAP_BLK_STEP" : "DIV_TAP_SNG_STEP");
            zpSystemError(text, errnoOr(EIO));
            result = 0;
        }
    }
    // Runs after a failure as well, so the temporary file does not stay open into the next zone.
    if (!fndivtap_closetmp())
        result = 0;
    return result;
}
