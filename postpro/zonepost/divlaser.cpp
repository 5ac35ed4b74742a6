// The second head's program of a placement (laser, or the offset head of machine type 3) into
// the laser step, level by level as macros where the machine keeps them; the .MIT companion
// lines; the unloader lines of the QVT bin unloader with their bins; the scrap punch hits of a
// ZRN scrap-strip pattern.
#include "postpro/zonepost/division.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace zonepost;

namespace {

// Where the lines of the placement being divided go when they are stored directly.
struct LaserTarget {
    const cPloc* record = nullptr;
    std::int32_t dx = 0; // the location the lines are moved by
    std::int32_t dy = 0;
};
LaserTarget target;

// A line moved to the placement and stored in the laser step (clamp class 0). The laser items
// of patterns 300 and above move as the laser shift moves them; a punch line of the second head
// (machine type 3) moves as a punch line does.
int storeDirect(const unsigned char* source, const char* routine) {
    unsigned char line[kNsSourceLineMax];
    std::memcpy(line, source, source[0]);
    if (nssource::patternCode(line) >= 300)
        sShiftSourceCodeExt(line, target.dx, target.dy);
    else
        sShiftSourceCode(line, target.dx, target.dy);
    errno = 0;
    if (fnStoreSrc(line, zp.zones.currentZone, 0, target.record->window, kLaserStep, dv.level) !=
        0) {
        zpMessage("%s : write error %s", routine, std::strerror(errnoOr(EIO)));
        return 0;
    }
    return 1;
}

// One sequence level's run of lines: a macro when it has more than one line.
struct LevelRun {
    int number = 0; // 0: no macro, the lines are stored directly
    long position = 0;
    int lines = 0;
};

void startRunDivlaser(LevelRun& run, bool macros) {
    run = LevelRun{};
    if (macros)
        run.number = new_macro_no(run.position);
}

int addLine(LevelRun& run, const unsigned char* line, const char* routine) {
    if (run.number <= 0)
        return storeDirect(line, routine);
    if (!fnStoreMacroSrc(line, run.number))
        return 0;
    std::memcpy(dv.lastMacroLine, line, line[0]);
    ++run.lines;
    return 1;
}

int closeRun(LevelRun& run) {
    if (run.number <= 0)
        return 1;
    const cPloc& r = *target.record;
    if (run.lines > 1)
        return set_macro_no_loc(r, 1, run.number, dv.level) &&
               fnStoreMcallSrc(run.number, r.x, r.y, zp.zones.currentZone, r.window, kLaserStep,
                               dv.level);
    if (run.lines == 1) {
        const int number = run.number;
        run.number = 0;
        if (!storeDirect(dv.lastMacroLine, "fndivprt_laser") ||
            !set_macro_no_loc(r, 1, 0, dv.level))
            return 0;
        return reset_macro_no(number, run.position);
    }
    return reset_macro_no(run.number, run.position);
}

// A section mark of the second head's program: its length and X.
bool laserMark(const unsigned char* line, std::int32_t& length, std::int32_t& at) {
    const int pattern = nssource::patternCode(line);
    if (pattern != 8 && pattern != 312)
        return false;
    length = pattern == 8 ? itemOf(line, 26) : itemOf(line, 322);
    at = pattern == 8 ? itemOf(line, 1) : itemOf(line, 307);
    if (pattern == 312 && zp.run.inch) {
        length /= 10;
        at /= 10;
    }
    return true;
}

using Line = std::vector<unsigned char>;

// The lines of the placement's program (its section for a wide part), without the patterns the
// laser step never takes. False after a read error.
bool sectionLines(FILE* f, int lineCount, const cPloc& record, bool wide, bool absolute,
                  std::vector<Line>& out) {
    std::vector<Line> pending;
    std::int32_t total = 0;
    std::int32_t lastEnd = 0;
    bool done = false;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lineCount && !done; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivprt_laser", std::strerror(errnoOr(ENODATA)));
            return false;
        }
        const int pattern = nssource::patternCode(line);
        if (pattern == 28)
            break;
        if (pattern == 5 || pattern == 15 || pattern == 27 || pattern == 317)
            continue;
        std::int32_t length = 0, at = 0;
        if (laserMark(line, length, at)) {
            if (!wide)
                continue;
            if (absolute) {
                // The section ends at the mark that carries its X.
                if (at == record.section) {
                    out = std::move(pending);
                    return true;
                }
                if (at > record.section)
                    return true;
                pending.clear();
                lastEnd = at + length;
            } else {
                total += length;
                done = total > record.section;
            }
            continue;
        }
        if (wide && !absolute && total != record.section)
            continue;
        Line copy(line, line + line[0]);
        (absolute && wide ? pending : out).push_back(std::move(copy));
    }
    if (absolute && wide && lastEnd == record.section)
        out = std::move(pending);
    return true;
}

// Moves a line's X items by dx and Y items by dy, times 10 for every pattern but 2 and 15 (the
// unloader programs keep their laser items in ten-thousandths).
void shiftScaled(unsigned char* line, std::int32_t dx, std::int32_t dy) {
    const int pattern = nssource::patternCode(line);
    const std::int32_t factor = pattern == 2 || pattern == 15 ? 1 : 10;
    for (int code : {1, 3, 307, 328, 330}) {
        const int at = sFindSourceItem(line, code);
        if (at >= 0)
            nssource::setItemValue(line, at, nssource::itemValue(line, at) + dx * factor);
    }
    for (int code : {2, 4, 308, 329, 331}) {
        const int at = sFindSourceItem(line, code);
        if (at >= 0)
            nssource::setItemValue(line, at, nssource::itemValue(line, at) + dy * factor);
    }
}

// Gives a QVT line of pattern 9 (items 31 and 399) its bin: among the part's bin entries the one
// with the fewest parts so far, whose count grows by the sheets of the pattern.
void allotBin(unsigned char* line, const cPloc& record) {
    if (nssource::patternCode(line) != 9 || line[0] < 16 || nssource::itemCode(line, 4) != 31 ||
        nssource::itemCode(line, 10) != 399)
        return;
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return;
    for (QvtBinRecord& bins : dv.qvt) {
        if (bins.part != part->head.number)
            continue;
        int best = -1;
        for (int k = 0; k < kQvtBinEntries && bins.entries[k].mark > 0; ++k)
            if (bins.entries[k].bin > 0 &&
                (best < 0 || bins.entries[k].count < bins.entries[best].count))
                best = k;
        if (best < 0)
            best = 0;
        const std::int16_t code = static_cast<std::int16_t>(300 + bins.entries[best].bin);
        std::memcpy(line + 10, &code, sizeof code);
        bins.entries[best].count =
            static_cast<std::int16_t>(bins.entries[best].count + dv.patternCount);
        return;
    }
}

} // namespace

int fndivprt_laser(const std::string& program, const cPloc& record, int wide) {
    const RunSettings& run = zp.run;
    const int type = run.machineType;
    const bool absolute = type == 1 || type == 2 || type == 4 || type == 5 || type == 6;
    target.record = &record;
    target.dx = record.x;
    target.dy = record.y;
    if (run.inch && absolute) {
        target.dx *= 10;
        target.dy *= 10;
    }
    const bool macros = fnUseMacros() != 0;
    if (macros && fnHasMacroLoc(record))
        return fnStoreMcallLoc(record);
    int lineCount = 0;
    FILE* f = fnOpenProgram("fndivprt_laser", program, lineCount);
    if (!f)
        return 0;
    std::vector<Line> lines;
    const bool read = sectionLines(f, lineCount, record, wide != 0, absolute, lines);
    std::fclose(f);
    if (!read)
        return 0;
    dv.level = 0;
    dv.shown973 = 0;
    LevelRun levelRun;
    startRunDivlaser(levelRun, macros);
    for (const Line& l : lines) {
        const unsigned char* line = l.data();
        const int pattern = nssource::patternCode(line);
        if (pattern == 48 && dv.sequenceOption && hasItem(line, 62) &&
            (itemOf(line, 62) & 0xffff) == 0) {
            if (!closeRun(levelRun))
                return 0;
            dv.level = fnRaiseSeqLevel(dv.level);
            startRunDivlaser(levelRun, macros);
            continue;
        }
        if (pattern == 48 && (type == 1 || type == 6))
            continue;
        if (!addLine(levelRun, line, "fndivprt_laser"))
            return 0;
    }
    if (run.mit) {
        std::string mit;
        if (!fnPartProgramName(record, 2, mit))
            return 0;
        const int added = fndivprt_mit(mit, record, levelRun.number);
        if (added < 0)
            return 0;
        if (levelRun.number > 0)
            levelRun.lines += added;
    }
    if (!closeRun(levelRun))
        return 0;
    zp.steps.numSeqLevels =
        std::max<std::int16_t>(zp.steps.numSeqLevels, static_cast<std::int16_t>(dv.level + 1));
    return 1;
}

int fndivprt_mit(const std::string& program, const cPloc& record, int macroNo) {
    // Not every part has a companion: without the file there is nothing to add.
    FILE* probe = textfile::open(program, "rb");
    if (!probe)
        return 0;
    std::fclose(probe);
    int lineCount = 0;
    FILE* f = fnOpenProgram("fndivprt_mit", program, lineCount);
    if (!f)
        return -1;
    if (!target.record)
        target.record = &record;
    int handled = 0;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lineCount; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivprt_mit", std::strerror(errnoOr(ENODATA)));
            handled = -1;
            break;
        }
        if (nssource::patternCode(line) == 28)
            break;
        int ok;
        if (macroNo > 0) {
            ok = fnStoreMacroSrc(line, macroNo);
            if (ok)
                std::memcpy(dv.lastMacroLine, line, line[0]);
        } else {
            ok = storeDirect(line, "fndivprt_mit");
        }
        if (!ok) {
            handled = -1;
            break;
        }
        ++handled;
    }
    std::fclose(f);
    return handled;
}

int fndivprt_qvt(const std::string& program, const cPloc& record) {
    FILE* f = textfile::open(program, "rb");
    if (!f) {
        const int err = errnoOr(ENOENT);
        disp_error(("ZONEPOST - cannot open/read file " + program).c_str());
        zpSystemError(program, err);
        return -1;
    }
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    if (size == 0)
        return 1;
    int lineCount = 0;
    f = fnOpenProgram("fndivprt_qvt", program, lineCount);
    if (!f)
        return -1;
    int stored = 0;
    std::int32_t hitX = record.x, hitY = record.y;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lineCount; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivprt_qvt", std::strerror(errnoOr(ENODATA)));
            stored = -1;
            break;
        }
        const int pattern = nssource::patternCode(line);
        if (pattern == 28)
            break;
        // A hit of the array's last row only: the part's flags must say so.
        if (pattern == 2 && record.arrayFlags != 0 && hasItem(line, 99) && itemOf(line, 99) == 32 &&
            (record.arrayFlags & 32) == 0)
            continue;
        shiftScaled(line, record.x, record.y);
        allotBin(line, record);
        errno = 0;
        if (zp.run.kzMode && zp.mach.fnconf.kz_type != 2) {
            // The part remover's corner and last hits are punched as hits of the zone. Its pick
            // (pattern 5, in the laser's finer unit) is no hit: it is judged where the hits
            // stand, the placement's corner before the program's first hit.
            sDivideSourceCode(line);
            NsSourceItemTable& items = NsSourceItems();
            if (pattern == 5) {
                items.value[1] = hitX;
                items.value[2] = hitY;
                items.real[1] = hitX * 0.001;
                items.real[2] = hitY * 0.001;
            } else if (items.present[1] && items.present[2]) {
                hitX = items.value[1];
                hitY = items.value[2];
            }
            dv.level = 0;
            zp.zones.deadZoneHitStep11 = 0;
            if (fnBreakToStep(line, record.window, QVT_BREAK_STEP) != 0) {
                if (zp.zones.deadZoneHitStep11) {
                    disp_error("KZ-UL corner hit or last hit is in the clamp dead zone.\nCannot "
                               "continue the process.");
                    zp.run.incomplete = 1;
                } else {
                    zpSystemError("fndivprt_qvt : QVT_BREAK_STEP write error", errnoOr(EIO));
                }
                stored = -1;
                break;
            }
        } else if (fnStoreSrc(line, zp.zones.currentZone, 0, record.window, QVT_BREAK_STEP, 0) !=
                   0) {
            zpMessage("%s : write error %s", "fndivprt_qvt", std::strerror(errnoOr(EIO)));
            stored = -1;
            break;
        }
        ++stored;
    }
    std::fclose(f);
    // This unloader kind takes a program without lines as done.
    if (stored == 0 && zp.mach.fnconf.kz_type == 2)
        stored = 1;
    return stored;
}

int fndivprt_scrap_punch() {
    const auto setting = NstRegi_getenv("PITCH_SCRAP");
    const std::int32_t pitch = setting ? sRealToMilli(std::atof(setting->c_str())) : 0;
    if (pitch <= 0) {
        // A pitch of 0 would punch forever: refused like a missing one.
        disp_error("Zonepost fatal error - PITCH_SCRAP for ZRN XW is not set.");
        return 0;
    }
    const int toolIndex = zp.run.scrapPunchTool;
    if (toolIndex < 0 || toolIndex >= kNsToolTableSize) {
        disp_error("Zonepost fatal error - ZRN XW has no square or rectangle tool for the scrap "
                   "punch.");
        return 0;
    }
    const _tools& tool = zp.mach.tools[toolIndex];
    int result = 1;
    dv.level = 0;
    for (const ScrapStrip& strip : dv.strips) {
        if (strip.x + strip.length <= dv.prevUpper[0])
            continue;
        const std::int32_t hits = strip.length / pitch;
        for (std::int32_t i = 1; i <= hits; ++i) {
            const std::int32_t x = strip.x + i * pitch;
            if (x <= dv.prevUpper[0] || x > dv.upper[0])
                continue;
            SourceLine line(2);
            line.add(1, x);
            line.add(2, strip.y + tool.size_y / 2);
            line.add(15, 0);
            line.add(37, tool.tool_no);
            line.add(211, 0);
            sDivideSourceCode(line.data());
            errno = 0;
            if (fnBreakToStep(line.data(), 0, SOURCE_BREAK_STEP) != 0) {
                zpSystemError("fndivprt_scrap_punch : SOURCE_BREAK_STEP write error", errnoOr(EIO));
                result = 0;
                break;
            }
        }
    }
    return result;
}
