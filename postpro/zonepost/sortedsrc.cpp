// The sorted source: the pattern's source file in punching order, written one line behind so that
// laser-mode lines that cancel each other vanish and the kept-together flags of two neighbouring
// lines can be merged; its opening and closing lines and its head.
#include "postpro/zonepost/zonepost.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

using namespace zonepost;

namespace {

// Builds the sorted source through a single held line: sStoreSortedSrc writes the line held before
// and keeps the new one, so the file lags one line behind its callers. sCreateSortSrc must run
// first, as it resets zp.sorted, opens the file and reserves the head. The small store functions
// each build one line and pass it on, reading the laser mode and current tool from zp.sorted where
// they need them. sCloseSortSrc adds the closing lines, flushes the held line with an empty one
// and only then writes the counted lines into the head.
const char kLineLimitTextSortedsrc[] =
    "Number of G-code lines in one sheet reached the limit.\nPlease decrease the number of G-code "
    "by 1) use smaller blank sheet,\n2) decrease quantity of parts, or 3) nest with simple parts.";

// For these machine types sStoreSortedSrc inserts and cancels the pattern 48 mode lines; for other
// types lines pass without that step.
bool secondHeadMachine() {
    const int t = zp.run.machineType;
    return t == 1 || t == 3 || t == 5 || t == 6;
}

// Bit work is done on the unsigned form, because shifting or masking into the sign bit of a signed
// value is not portable.
std::uint32_t bits(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}

bool bitSet(std::int32_t v, int bit) {
    return (bits(v) >> bit) & 1u;
}

// For example, clearing bit 26 of 0x05000000 leaves 0x01000000, the other bits being untouched.
std::int32_t withBit(std::int32_t v, int bit, bool on) {
    const std::uint32_t mask = 1u << bit;
    return static_cast<std::int32_t>(on ? (bits(v) | mask) : (bits(v) & ~mask));
}

// Item 101 of both lines loses the stop bits the job does not keep.
void dropStopBits(unsigned char* line) {
    const int at = sFindSourceItem(line, 101);
    if (at < 0)
        return;
    std::uint32_t v = bits(nssource::itemValue(line, at));
    // With byte137 set bits 16 to 19 go, else only bits 17 and 19: 0x000f0001 becomes 0x00000001
    // or 0x00050001.
    v &= zp.run.byte137 ? ~0x000f0000u : ~0x000a0000u;
    nssource::setItemValue(line, at, static_cast<std::int32_t>(v));
}

// The kept-together flags of two neighbouring lines of one block: an opening after a closing of
// the same block is joined, else the marks are completed.
void mergeBlockFlags(unsigned char* pending, unsigned char* next) {
    const int pa = sFindSourceItem(pending, 101);
    const int na = sFindSourceItem(next, 101);
    if (pa < 0 || na < 0)
        return;
    // Two lines that both lack item 104 get the same fallback and so count as the same block.
    if (itemOf(pending, 104) != itemOf(next, 104))
        return;
    std::int32_t p = nssource::itemValue(pending, pa);
    std::int32_t n = nssource::itemValue(next, na);
    // Joining example: pending 0x09000000 (bits 24 and 27) and next 0x05000000 (bits 24 and 26)
    // both end as 0x01000000, so the end and the start between them disappear. If pending lacks
    // bit 24 it is given bit 25 instead.
    if (bitSet(n, 26)) {
        if (bitSet(p, 24)) {
            n = withBit(n, 26, false);
            p = withBit(p, 27, false);
        } else {
            p = withBit(p, 25, true);
        }
    }
    // This tests p as changed above, so a pair already joined is not treated again. With pending
    // 0x09000000 and next 0, the next line gets bit 28 and pending keeps bit 27.
    if (bitSet(p, 27)) {
        if (bitSet(n, 24)) {
            p = withBit(p, 27, false);
            n = withBit(n, 26, false);
        } else {
            n = withBit(n, 28, true);
        }
    }
    nssource::setItemValue(pending, pa, p);
    nssource::setItemValue(next, na, n);
}

int writeLine(const unsigned char* line, const char* failure) {
    if (sStoreSortedSrc(line) != 0) {
        disp_error(failure);
        return -1;
    }
    return 0;
}

// The thickness code of the sheet (NSARMAIN.TXT); below 0 when it cannot be read.
int thicknessCode() {
    return fnGetThicknessCode(zp.mach.head.thickness);
}

// Shares the code -7 with sCreateSortSrc, which calls it for types 2 and 4 only; there no
// laser-mode line is put before it, since those types are not in secondHeadMachine.
int writeLaserMcode(int mcode, const char* failure) {
    SourceLine line(316, 1);
    line.add(301, mcode);
    if (sStoreSortedSrc(line.data()) != 0) {
        disp_error(failure);
        return -7;
    }
    return 0;
}

} // namespace

// Picks the first limit that is not below the sheet's Y size, the limit itself included. A metric
// sheet of 1000 passes 599, 749 and 899 and stops at 1099, index 3, giving 324; a sheet above 1525
// gets the last code, 327.
int sLmpPadMcode() {
    static const double kLimits[] = {599, 749, 899, 1099, 1274, 1449, 1525};
    const std::int32_t size = sRealToUnit(zp.run.sheetY);
    for (int i = 0; i < 7; ++i) {
        // The limits are in millimetres; for an inch job they are scaled, so 1099 becomes about
        // 43.27.
        const double limit = zp.run.inch ? kLimits[i] * 0.03937008 : kLimits[i];
        if (sRealToUnit(limit) >= size)
            return 321 + i;
    }
    return 327;
}

int sStoreClampReposition(std::int32_t first, std::int32_t second, std::int32_t value) {
    SourceLine line(11);
    line.add(1, first);
    line.add(3, second);
    line.add(87, value);
    if (sStoreSortedSrc(line.data()) != 0) {
        zpSystemError("sStoreClampReposition : write error", errno);
        return -1;
    }
    return 0;
}

// Order matters here: the head comes first, then the opening lines through sStoreSortedSrc, which
// needs the open file. On a failure the handle stays in zp.sortFile, where the next call or
// ResetZonePostState closes it.
int sCreateSortSrc() {
    SortedSource& out = zp.sorted;
    out = SortedSource{};
    const std::string path = zp.run.outputSource;
    if (zp.sortFile)
        std::fclose(zp.sortFile);
    zp.sortFile = textfile::open(path, "w+b");
    if (!zp.sortFile) {
        zpMessage("sCreateSortSrc : open error %s: %s", path.c_str(), std::strerror(errno));
        return -1;
    }
    // An empty head holds the place at the start of the file; sCloseSortSrc overwrites it once the
    // line counts are final.
    const NsSourceHead head{};
    if (std::fwrite(&head, sizeof head, 1, zp.sortFile) != 1) {
        zpMessage("sCreateSortSrc : write error %s: %s", path.c_str(), std::strerror(errno));
        return -2;
    }
    const MachineValues& m = zp.mach;
    const RunSettings& run = zp.run;
    const int type = run.machineType;
    if (m.machine.clamp_reposition != 0 && !NsNameEndsWithL(m.machine.model) &&
        sStoreClampReposition(m.setup.clamp1, m.setup.clamp2, 0) != 0)
        return -3;
    // In this case code 33 is held back until after the pattern 27 line, and the left-edge scrap
    // line may be added.
    const bool zrnScrap = run.nestType == 1 && m.setup.legacy_flags == 1;
    if ((run.byte99 != 0 || run.repoBack != 0) && type != 2 && type != 4) {
        if (run.byte139 != 0) {
            const int code = thicknessCode();
            if (code < 0)
                return -4;
            if (sStoreMcodeCmd(code, 1) != 0)
                return -5;
        }
        // The outer test lets this point be reached with repoBack alone, so repoBack is tested
        // again: code 33 is stored here only when byte99 is neither 0 nor 2 and repoBack is 0.
        if (!zrnScrap && run.byte99 != 2 && run.repoBack == 0 && sStoreMcodeCmd(33, 1) != 0)
            return -6;
    }
    if (type == 2 || type == 4) {
        if (run.repoBack != 0) {
            const int code = thicknessCode();
            if (code < 0)
                return -4;
            if (writeLaserMcode(code, " write error - laser material thickness M code") != 0 ||
                writeLaserMcode(sLmpPadMcode(), " write error - laser LMP pad group M code") != 0 ||
                writeLaserMcode(33, " write error a laser loader pattern") != 0)
                return -7;
        } else if (run.byte99 == 1) {
            if (writeLaserMcode(33, " write error a laser loader pattern") != 0)
                return -7;
        }
    } else {
        SourceLine start(27);
        start.add(1, m.machine.size_x);
        start.add(2, m.machine.size_y);
        if (sStoreSortedSrc(start.data()) != 0)
            return -7;
        if (run.byte99 == 1 && zrnScrap && sStoreMcodeCmd(33, 1) != 0)
            return -8;
    }
    // Items 5 and 6 are measured from items 1 and 2 to X 0 and to the sheet's Y edge. With x 500,
    // yp 200 and a sheet Y of 1000 units the line holds 500, 200, -500 and 800.
    if (zrnScrap && m.fnconf.left_edge_scrap != 0 && zp.zones.largestSingleX != 0) {
        const std::int32_t x = zp.zones.largestSingleX;
        const std::int32_t yp = zp.zones.zeroYSizeY;
        SourceLine scrap(4);
        scrap.add(1, x);
        scrap.add(2, yp);
        scrap.add(5, -x);
        scrap.add(6, sRealToUnit(run.sheetY) - yp);
        scrap.add(11, 0);
        scrap.add(15, 0);
        scrap.add(35, 'G');
        // A negative index means that no tool was chosen and must not reach the tool table; item
        // 37 is then 0.
        const int tool = run.largeScrapTool >= 0 ? m.tools[run.largeScrapTool].tool_no : 0;
        scrap.add(37, tool);
        scrap.add(211, 0);
        if (sStoreSortedSrc(scrap.data()) != 0)
            return -7;
    }
    out.currentTool = 0;
    return 0;
}

// Takes a line into the held place after writing the one held before. It may first store a mode
// line by calling itself through sStoreLaserModeSrc, and it returns 0 also for a mode line that it
// drops. Failures give -1 for the mode line and -2 for the file.
int sStoreSortedSrc(const unsigned char* line) {
    SortedSource& out = zp.sorted;
    if (!zp.sortFile) {
        zpSystemError("sStoreSortedSrc : write error", EBADF);
        return -2;
    }
    unsigned char next[kNsSourceLineMax] = {};
    // A length byte of 0 is the flush request of sCloseSortSrc: the held line is written and
    // nothing takes its place.
    const int length = line[0] <= kNsSourceLineMax ? line[0] : kNsSourceLineMax;
    std::memcpy(next, line, static_cast<std::size_t>(length));
    const bool empty = length == 0;
    const int pattern = empty ? 0 : nssource::patternCode(next);
    if (secondHeadMachine() && !empty) {
        if (pattern == 48) {
            const std::int32_t mode = itemOf(next, 62);
            if (mode == out.laserMode)
                return 0;
            // Two mode lines in a row cancel out. With mode 0, a held line for mode 1 and an
            // incoming line for mode 0, the held line is discarded, the new one is not stored and
            // the mode is 0 again.
            if (out.havePending && nssource::patternCode(out.pending) == 48) {
                out.havePending = 0;
                out.laserMode = static_cast<std::uint8_t>(mode);
                return 0;
            }
        } else if (pattern != 9) {
            // The two tests are not opposites: pattern 7, and pattern 15 during a parking move,
            // are neither laser nor punch and leave the mode alone. Pattern 316 in mode 0 first
            // brings in a line for mode 1; pattern 30 in mode 1 brings in one for mode 0.
            const bool laserLine = pattern > 299 || (pattern >= 40 && pattern <= 49) ||
                                   (pattern == 34 && out.laserDwell);
            const bool punchLine = pattern < 300 && !(pattern >= 40 && pattern <= 49) &&
                                   pattern != 7 && !(pattern == 15 && out.parkingMove) &&
                                   !(pattern == 34 && out.laserDwell);
            if (!out.laserMode && laserLine) {
                // The nested call ends after one level, as a pattern 48 line does not reach this
                // branch. Note that this function returns 1 for success.
                if (!sStoreLaserModeSrc(1))
                    return -1;
            } else if (out.laserMode && punchLine) {
                if (!sStoreLaserModeSrc(0))
                    return -1;
            }
        }
    }
    if (out.havePending) {
        dropStopBits(out.pending);
        if (!empty) {
            dropStopBits(next);
            // Both lines must be in memory here, as the merge may change either one; this is why
            // writing runs one line late.
            mergeBlockFlags(out.pending, next);
        }
        if (zp.run.byte137) {
            if (nssource::patternCode(out.pending) == 331 && hasItem(out.pending, 354) &&
                itemOf(out.pending, 354) == 0 && itemOf(out.pending, 355, 0) == 1)
                setItem(out.pending, 355, 0);
            const int at = sFindSourceItem(out.pending, 336);
            if (at >= 0)
                nssource::setItemValue(out.pending, at,
                                       withBit(nssource::itemValue(out.pending, at), 30, false));
        }
        if (!sWriteSourceCode(out.pending, zp.sortFile)) {
            zpSystemError("sStoreSortedSrc : write error", errno);
            return -2;
        }
        // The line is counted in the section that was current when it was stored, since
        // out.section may have moved on before it is written.
        std::uint16_t& count = out.sectionLines[out.pendingSection];
        if (count == kLineLimit) {
            disp_error(kLineLimitTextSortedsrc);
            fnExit(kExitError);
        }
        // The first line of a section makes the section count; the total becomes block_count in
        // the head.
        if (count == 0)
            ++out.sectionCount;
        ++count;
        out.havePending = 0;
    }
    if (empty)
        return 0;
    std::memcpy(out.pending, next, sizeof next);
    out.havePending = 1;
    out.pendingSection = out.section;
    // The mode follows the line as soon as it is held, not when it is written. Mode lines do not
    // set lineWritten, so that flag stays clear while nothing else has been stored.
    if (pattern == 48 && hasItem(next, 62))
        out.laserMode = static_cast<std::uint8_t>(itemOf(next, 62));
    else
        out.lineWritten = 1;
    return 0;
}

// Item 101 is added with value 0 so that the stop-bit and block-flag steps of sStoreSortedSrc find
// it on this line too.
int sStoreMcodeCmd(int mcode, int skip) {
    SourceLine line(9, skip);
    line.add(31, mcode);
    line.add(101, 0);
    if (sStoreSortedSrc(line.data()) != 0) {
        zpSystemError("sStoreMcodeCmd : write error", errno);
        return -1;
    }
    return 0;
}

// Returns 1 for success and 0 for failure, the reverse of the other store functions.
int sStoreLaserModeSrc(int mode) {
    SourceLine line(48);
    line.add(62, mode);
    if (sStoreSortedSrc(line.data()) != 0) {
        disp_error("sStoreLaserModeSrc : laser mode write error");
        return 0;
    }
    return 1;
}

// The tool items go in only outside laser mode and once a tool is known; sCreateSortSrc sets the
// tool to 0, so moves before the first tool carry none.
int sStoreMoveCmd(std::int32_t x, std::int32_t y) {
    SourceLine line(15);
    line.add(1, x);
    line.add(2, y);
    if (!zp.sorted.laserMode && zp.sorted.currentTool != 0) {
        line.add(15, 0);
        line.add(37, zp.sorted.currentTool);
    }
    line.add(44, zp.mach.perToolReach ? 'Y' : 'N');
    if (sStoreSortedSrc(line.data()) != 0) {
        zpSystemError("sStoreMoveCmd : write error", errno);
        return -1;
    }
    return 0;
}

// Tool 0 is replaced by 201. The current tool changes only after the line has been stored.
int sStoreTnoCmd(int tool) {
    if (tool == 0)
        tool = 201;
    SourceLine line(2);
    line.add(37, tool);
    if (sStoreSortedSrc(line.data()) != 0) {
        zpSystemError("sStoreTnoCmd : write error", errno);
        return -1;
    }
    if (!sIsReservedToolNo(tool, zp.mach.machine))
        zp.sorted.currentTool = tool;
    return 0;
}

// Chooses the closing lines by machine type and unloader, then flushes, writes the head and
// closes. Once the head stage is reached the handle is closed and cleared even if a write fails.
int sCloseSortSrc() {
    const RunSettings& run = zp.run;
    const int type = run.machineType;
    const std::int32_t sheetX = sRealToUnit(run.sheetX);
    const char* unloaderFailure = "sCloseSortSrc : write error a laser unloader pattern";
    const char* endFailure = "sCloseSortSrc : write error a END pattern";
    if (type == 2 || type == 4) {
        if ((type == 2 && run.unloader == 1) ||
            (type == 4 && (run.unloader == 1 || run.repoBack != 0))) {
            SourceLine unload(type == 2 ? 340 : 29);
            unload.add(type == 2 ? 301 : 26, sheetX);
            if (writeLine(unload.data(), unloaderFailure) != 0)
                return -2;
        }
        SourceLine end(317);
        end.add(326, 5);
        if (writeLine(end.data(), endFailure) != 0)
            return -2;
    } else {
        const double shortSheet = run.inch ? 62.992 : 1600.0;
        // A plain pattern 28 end serves unloaders 0 and 4, and unloader 5 with repoBack on a sheet
        // shorter than 1600 mm or 62.992 inches.
        if (run.unloader == 0 || run.unloader == 4 ||
            (run.unloader == 5 && run.repoBack != 0 && run.sheetX < shortSheet)) {
            SourceLine end(28);
            if (writeLine(end.data(), endFailure) != 0)
                return -2;
        } else if (type == 5) {
            SourceLine end(33);
            end.add(26, sheetX);
            end.add(31, 380);
            if (writeLine(end.data(), endFailure) != 0)
                return -2;
        } else {
            SourceLine end(29);
            end.add(26, sheetX);
            if (run.unloader == 5) {
                const int unload = zp.mach.fnconf.unload_sheet_to;
                // Value 0 gives 58; value 1 gives 58, or 59 when noLastHit is set; other values
                // give 59.
                const bool other =
                    (unload != 0 && unload != 1) || (unload == 1 && run.noLastHit);
                end.add(31, other ? 59 : 58);
            } else if (run.mit) {
                end.add(31, run.sheetX < (run.inch ? 47.244 : 1200.0) ? 302 : 301);
            }
            if (writeLine(end.data(), endFailure) != 0)
                return -2;
        }
    }
    if (type == 5 && run.unloader == 1 && sStoreMcodeCmd(30, 0) != 0)
        return -3;
    // This has to come before the flush: a line stored after it would stay held and be missing
    // from both the file and the counts.
    if (!fnFlushMacros())
        return -4;
    const unsigned char flush[1] = {0};
    if (sStoreSortedSrc(flush) != 0) {
        disp_error("sCloseSortSrc : flush write error");
        return -5;
    }
    // The counts are complete only now, because the flush above may have added the last held line.
    NsSourceHead head{};
    head.block_count = zp.sorted.sectionCount;
    for (int k = 0; k < 100; ++k)
        head.line_count[k] = zp.sorted.sectionLines[k];
    head.zrn_flag = run.inch ? 0 : 1;
    int result = 0;
    if (std::fseek(zp.sortFile, 0, SEEK_SET) != 0) {
        zpSystemError("sCloseSortSrc : seek error", errno);
        result = -6;
    } else if (std::fwrite(&head, sizeof head, 1, zp.sortFile) != 1) {
        zpSystemError("sCloseSortSrc : write error", errno);
        result = -7;
    }
    // Closing writes out buffered data and can fail by itself; an earlier error keeps its own
    // code.
    if (std::fclose(zp.sortFile) != 0 && result == 0) {
        zpSystemError("sCloseSortSrc : write error", errno);
        result = -7;
    }
    zp.sortFile = nullptr;
    return result;
}
