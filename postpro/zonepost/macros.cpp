// Laser macros: a placed shape's laser program is kept once per sequence level as a macro of
// fnmacro.src (FMS_TEMP), each placement calling it; the macros are appended to the sorted source
// as its sections 1 to n.
#include "postpro/zonepost/division.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

using namespace zonepost;

namespace {

// Collects laser programs as numbered macros in one work file and stores call lines in their
// place. The file has no marks between macros, so the line counts in dv.macroHead alone tell where
// one ends. A number comes from new_macro_no, its lines go through fnStoreMacroSrc, and
// set_macro_no_loc ties it to a placement key and level for fnStoreMcallLoc. fnCloseMacroSrc must
// run before fnFlushMacros, since it is what puts the final counts into the file.
const char kMacroFile[] = "fnmacro.src";

std::string macroPath() {
    std::string path;
    NsMakeTempPath(kMacroFile, path);
    return path;
}

// Position and window stay out of the key, so placements of the same part, shape and section share
// one set of macros.
MacroKey keyOf(const cPloc& placement) {
    return {placement.part, placement.shape, placement.section};
}

bool createMacroFile() {
    const std::string path = macroPath();
    errno = 0;
    dv.macroFile = textfile::open(path, "w+b");
    // A shortage of file handles, or a failure that left errno 0, gets one more try if
    // fnCloseOneStepFile succeeds; other errors end here.
    if (!dv.macroFile && errno != EMFILE && errno != ENFILE && errno != 0) {
        zpSystemError(path, errno);
        return false;
    }
    if (!dv.macroFile && fnCloseOneStepFile())
        dv.macroFile = textfile::open(path, "w+b");
    // Written first to reserve the header's space: macro lines then start at sizeof(NsSourceHead),
    // the position new_macro_no hands out while no file is open.
    if (!dv.macroFile || std::fwrite(&dv.macroHead, sizeof dv.macroHead, 1, dv.macroFile) != 1) {
        zpSystemError(path, errno != 0 ? errno : EIO);
        if (dv.macroFile)
            std::fclose(dv.macroFile);
        dv.macroFile = nullptr;
        return false;
    }
    return true;
}

} // namespace

int fnUseMacros() {
    switch (zp.run.machineType) {
    case 1:
    case 3:
    case 5:
        return 1;
    case 2:
    case 4:
        return zp.mach.fnconf.sub_program_mode != 0 ? 1 : 0;
    default:
        return 0;
    }
}

// Gives the next number, from 1 up, and the offset where its lines will start, which
// reset_macro_no needs to take it back. With kMaxMacros numbers in use it returns 0 and counts
// nothing.
int new_macro_no(long& position) {
    NsSourceHead& head = dv.macroHead;
    if (head.block_count > kMaxMacros - 1) {
        position = 0;
        return 0;
    }
    // The file is written in order and a take-back moves back to where its macro began, so the
    // current position is the end of the kept macros (bytes beyond it are written over).
    position = dv.macroFile ? std::ftell(dv.macroFile) : static_cast<long>(sizeof(NsSourceHead));
    ++head.block_count;
    return head.block_count;
}

// Takes back the number given out last: the block count just drops by one, so numbers have to be
// undone in reverse order.
int reset_macro_no(int number, long position) {
    if (dv.macroFile && std::fseek(dv.macroFile, position, SEEK_SET) != 0) {
        zpSystemError("reset_macro_no : seek error", errno);
        return 0;
    }
    // Otherwise the next macro to get this number would add to the old count, and fnFlushMacros
    // would read past its lines.
    if (number >= 1 && number <= kMaxMacros)
        dv.macroHead.line_count[number] = 0;
    --dv.macroHead.block_count;
    return 1;
}

// Appends at the current file position. A macro's lines must be stored together and in number
// order, because fnFlushMacros reads straight through the file by the counts.
int fnStoreMacroSrc(const unsigned char* line, int number) {
    if (number < 1 || number > kMaxMacros)
        return 0;
    if (!dv.macroFile && !createMacroFile())
        return 0;
    if (!sWriteSourceCode(line, dv.macroFile)) {
        zpSystemError(kMacroFile, errno != 0 ? errno : EIO);
        return 0;
    }
    ++dv.macroHead.line_count[number];
    return 1;
}

int fnCloseMacroSrc() {
    if (!dv.macroFile)
        return 1;
    int result = 1;
    if (std::fseek(dv.macroFile, 0, SEEK_SET) != 0) {
        zpSystemError("fnCloseMacroSrc : seek error", errno);
        result = 0;
    } else if (std::fwrite(&dv.macroHead, sizeof dv.macroHead, 1, dv.macroFile) != 1) {
        zpSystemError("fnCloseMacroSrc : write error", errno);
        result = 0;
    }
    if (std::fclose(dv.macroFile) != 0 && result) {
        zpSystemError("fnCloseMacroSrc : close error", errno);
        result = 0;
    }
    dv.macroFile = nullptr;
    return result;
}

// Answers -1 when macros are off, the key is unknown or the level lies beyond those stored; a
// stored 0 is returned as it is, and fnHasMacroLoc takes it as no macro.
int get_macro_no_loc(const cPloc& placement, int /*entry*/, int level) {
    if (!fnUseMacros())
        return -1;
    const auto it = dv.macros.find(keyOf(placement));
    if (it == dv.macros.end() || level < 0 || level >= it->second.levels)
        return -1;
    return it->second.numbers[level];
}

int set_macro_no_loc(const cPloc& placement, int /*entry*/, int number, int level) {
    if (level < 0 || level >= kSeqLevels) {
        zpMessage("set_macro_no_loc - invalid seqlvl %d\n", level);
        return 0;
    }
    MacroEntry& entry = dv.macros[keyOf(placement)];
    entry.numbers[level] = static_cast<std::int16_t>(number);
    if (entry.levels < level + 1)
        entry.levels = static_cast<std::int16_t>(level + 1);
    return 1;
}

int fnHasMacroLoc(const cPloc& placement) {
    const auto it = dv.macros.find(keyOf(placement));
    if (it == dv.macros.end())
        return 0;
    for (int level = 0; level < it->second.levels; ++level)
        if (it->second.numbers[level] == 0)
            return 0;
    return 1;
}

int fnStoreMcallLoc(const cPloc& placement) {
    const auto it = dv.macros.find(keyOf(placement));
    if (it == dv.macros.end())
        return 0;
    for (int level = 0; level < it->second.levels; ++level) {
        const int number = it->second.numbers[level];
        if (number == 0)
            return 0;
        // A negative number is passed over without a call, while 0 ends in failure even if calls
        // of lower levels are already stored.
        if (number > 0 && !fnStoreMcallSrc(number, placement.x, placement.y, zp.zones.currentZone,
                                           placement.window, kLaserStep, level))
            return 0;
    }
    return 1;
}

int fnStoreMcallSrc(int number, std::int32_t x, std::int32_t y, int zone, int window, int step,
                    int level) {
    const int type = zp.run.machineType;
    SourceLine line(type == 2 ? 310 : (type == 4 ? 336 : 7));
    if (type == 2 || type == 4) {
        // For types 2 and 4 an inch position gets one more decimal digit: 1250 goes out as 12500,
        // a metric 1250 unchanged.
        const std::int32_t scale = zp.run.inch ? 10 : 1;
        line.add(307, x * scale);
        line.add(308, y * scale);
        line.add(325, number);
    } else {
        line.add(23, x);
        line.add(24, y);
        line.add(29, number);
    }
    if (fnStoreSrc(line.data(), zone, 0, window, step, level) != 0) {
        zpSystemError("fnStoreMcallSrc : write error", errno != 0 ? errno : EIO);
        return 0;
    }
    return 1;
}

void fnFreeMacroLocs() {
    dv.macros.clear();
}

int fnFlushMacros() {
    if (!fnUseMacros())
        return 1;
    FILE* f = textfile::open(macroPath(), "rb");
    if (!f)
        return 1;
    NsSourceHead head;
    int result = 1;
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        zpSystemError("fnFlushMacros : read error", errno != 0 ? errno : ENODATA);
        std::fclose(f);
        return 0;
    }
    SortedSource& out = zp.sorted;
    unsigned char line[kNsSourceLineMax];
    const unsigned char flush[1] = {0};
    // The second bound keeps n inside line_count whatever block count the file holds.
    for (int n = 1; n <= head.block_count && n <= kMaxMacros; ++n) {
        out.section = static_cast<std::int16_t>(n);
        out.laserMode = 1;
        for (int i = 0; i < head.line_count[n]; ++i) {
            errno = 0;
            if (!sReadSourceCode(line, f)) {
                zpSystemError("fnFlushMacros : read error", errno != 0 ? errno : ENODATA);
                result = 0;
                break;
            }
            const int pattern = nssource::patternCode(line);
            if (pattern == 48)
                continue;
            // The flag covers this one store call and is cleared right after it, so it can't reach
            // the next line.
            const bool dwell = pattern == 34 && zp.run.machineType == 3;
            out.laserDwell = dwell ? 1 : 0;
            const int written = sStoreSortedSrc(line);
            out.laserDwell = 0;
            if (written != 0) {
                disp_error("fnFlushMacros : write error");
                result = 0;
                break;
            }
        }
        if (sStoreSortedSrc(flush) != 0) {
            disp_error("fnFlushMacros : flush write error");
            result = 0;
            break;
        }
    }
    std::fclose(f);
    return result;
}
