// Step files: one temporary source file per step, zone, clamp class, window and sequence level;
// the held-back line of each break step that marks the first and last line of a file; the
// unloader M-code brackets of machine type 5; the block concatenation into step 5.
#include "postpro/zonepost/zonepost.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstring>

using namespace zonepost;

namespace {

// Stores source lines in temporary files and keeps, for each combination, a handle, a writing flag
// and a line count in zp. A stored line is first held per step, so that its successor can show
// whether it ends its file, and sOutputPrevSrc writes it later. fnCloseWfile writes the last held
// line and the final head, and must run before fnOpenRfile reads the file. When descriptors run
// out a file open for writing may be closed early; its count remains, which tells later calls to
// reopen it. fnCatZoneBlocks uses these same paths to read two steps and write a third.
const char kLineLimitText[] =
    "Number of G-code lines in one sheet reached the limit.\nPlease decrease the number of G-code "
    "by 1) use smaller blank sheet,\n2) decrease quantity of parts, or 3) nest with simple parts.";

// Steps 7 and 11 share a prefix and therefore a file name, while steps that merely share a table,
// such as 1 and 20, have files of their own.
const char* stepPrefix(int step) {
    switch (step) {
    case 1:
        return "FSR";
    case 2:
        return "FDB";
    case 3:
        return "FDL";
    case 4:
        return "FTR";
    case 5:
        return "FBL";
    case 6:
        return "FRE";
    case 7:
    case 11:
        return "FUP";
    case 9:
        return "FTS";
    case 10:
        return "FTB";
    case 20:
        return "FPS";
    case 23:
        return "FRP";
    case 24:
        return "FTP";
    default:
        return nullptr;
    }
}

bool validCombination(int zone, int clamp, int window, int seqlvl) {
    return zone >= 1 && zone <= kMaxZones && clamp >= 0 && clamp < kClampClasses && window >= 0 &&
           window < kWindows && seqlvl >= 0 && seqlvl < kSeqLevels;
}

// An open failure that closing a step file may cure: the process (or the system) ran out of file
// descriptors.
bool outOfDescriptors(int err) {
    return err == EMFILE || err == ENFILE;
}

// Retries once, and only if a file could be closed. The closed file is not lost: its line count
// stays above 0, so the next write opens it again and appends.
FILE* openStepFile(const std::string& path, const char* mode) {
    FILE* f = textfile::open(path, mode);
    if (!f && outOfDescriptors(errno) && fnCloseOneStepFile())
        f = textfile::open(path, mode);
    return f;
}

void setBit(std::int32_t& value, int bit, bool on) {
    const std::uint32_t mask = 1u << bit;
    std::uint32_t v = static_cast<std::uint32_t>(value);
    v = on ? (v | mask) : (v & ~mask);
    value = static_cast<std::int32_t>(v);
}

bool bitOf(std::int32_t value, int bit) {
    return (static_cast<std::uint32_t>(value) >> bit) & 1u;
}

// Marks a line as the last of its file (item 101: bit 8 -> bit 10, bit 24 -> bit 27) or the first
// (bit 8 -> bit 9, bit 24 -> bit 26).
void markLine(unsigned char* line, bool last) {
    const int at = sFindSourceItem(line, 101);
    if (at < 0)
        return;
    std::int32_t v = nssource::itemValue(line, at);
    // With bits 8 and 24 set, 0x01000100 becomes 0x09000500 as the last line or 0x05000300 as the
    // first. A line with neither bit is left as it is.
    if (bitOf(v, 8))
        setBit(v, last ? 10 : 9, true);
    if (bitOf(v, 24))
        setBit(v, last ? 27 : 26, true);
    nssource::setItemValue(line, at, v);
}

// Writes one line into an open step file, counting it; false on a write error. The line limit
// ends the run at once after its message, as the close and the sorted source do: every store
// above would otherwise add a write error of its own with a system error text that means nothing.
bool writeCounted(FILE* f, StepFileCount& count, const unsigned char* line) {
    // Tested before writing, so the count stops at the limit and still fits the head's 16-bit
    // field in closeWritten.
    if (count.lineCount >= kLineLimit) {
        disp_error(kLineLimitText);
        fnExit(kExitError);
    }
    if (!sWriteSourceCode(line, f))
        return false;
    ++count.lineCount;
    return true;
}

// The start and end codes of machine type 5 around a held-back line of step 3 or 4.
struct BracketCodes {
    bool start = false;
    // The parameters end up in the top byte of the flag item, so they stand for bits 24 and up: 16
    // is bit 28 and 2 is bit 25.
    int startParameter = 0;
    bool end = false;
    int endParameter = 0;
};

// The start-code decision: for step 4 bits 26 and 28 of item 101, for step 3 bits 27 and 29 of
// item 336.
void decideStartCode(unsigned char* line, int step, BracketCodes& codes) {
    // The open or closed state is kept in zp.steps.bracketOpen, which outlives the line and is
    // shared by steps 3 and 4, so the result depends on the lines written before.
    const int item = step == 4 ? 101 : 336;
    const int openBit = step == 4 ? 26 : 27;
    const int closeBit = step == 4 ? 28 : 29;
    const int both = step == 4 ? 16 : 32;
    const int at = sFindSourceItem(line, item);
    if (at < 0)
        return;
    std::int32_t v = nssource::itemValue(line, at);
    const bool open = bitOf(v, openBit);
    const bool close = bitOf(v, closeBit);
    std::uint8_t& bracket = zp.steps.bracketOpen;
    // When the bracket is already open, the close bit moves from the line to the code line: for
    // step 4, 16 in the top byte is bit 28 again, and for step 3, 32 is bit 29. Otherwise the line
    // keeps both bits and the parameter is 0.
    if (open && close) {
        codes.start = true;
        if (bracket) {
            setBit(v, closeBit, false);
            codes.startParameter = both;
        } else {
            codes.startParameter = 0;
        }
    } else if (open) {
        // An open bit inside an open bracket writes no second start code.
        if (!bracket) {
            bracket = 1;
            codes.start = true;
            codes.startParameter = 0;
        }
    } else if (close) {
        bracket = 0;
    }
    nssource::setItemValue(line, at, v);
}

// The end-code decision: for step 4 bits 25 and 27 of item 101, for step 3 bits 26 and 28 of
// item 336.
void decideEndCode(unsigned char* line, int step, BracketCodes& codes) {
    const int item = step == 4 ? 101 : 336;
    const int endBit = step == 4 ? 25 : 26;
    const int closeBit = step == 4 ? 27 : 28;
    const int openParameter = step == 4 ? 2 : 4;
    const int closedParameter = step == 4 ? 10 : 20;
    const int at = sFindSourceItem(line, item);
    if (at < 0)
        return;
    std::int32_t v = nssource::itemValue(line, at);
    const bool end = bitOf(v, endBit);
    const bool close = bitOf(v, closeBit);
    std::uint8_t& bracket = zp.steps.bracketOpen;
    // The bits taken from the line are carried by the end code. For step 4 with the bracket open,
    // bit 25 goes and the parameter is 2; with it closed, bits 25 and 27 go and the parameter is
    // 10, which is 2 plus 8.
    if (end && close) {
        codes.end = true;
        if (bracket) {
            setBit(v, endBit, false);
            codes.endParameter = openParameter;
        } else {
            setBit(v, endBit, false);
            setBit(v, closeBit, false);
            codes.endParameter = closedParameter;
        }
    } else if (end) {
        // Within an open bracket a lone end bit stays on the line and gives no code.
        if (!bracket) {
            setBit(v, endBit, false);
            codes.end = true;
            codes.endParameter = openParameter;
            // Step 3 opens the bracket with its end code; step 4 leaves it closed.
            if (step == 3)
                bracket = 1;
        }
    } else if (close) {
        bracket = 0;
    }
    nssource::setItemValue(line, at, v);
}

// The step's unloader M-code line with the parameter in the top byte of its flag item.
void mcodeLine(int step, int parameter, unsigned char* out) {
    const unsigned char* base = step == 4 ? zp.steps.mcodeLine4 : zp.steps.mcodeLine3;
    // The copy has a fixed size of 16 bytes, the size of the buffers in sOutputPrevSrc; a longer
    // template line would need both changed.
    std::memcpy(out, base, 16);
    const int item = step == 4 ? 101 : 336;
    const int at = sFindSourceItem(out, item);
    if (at >= 0) {
        std::uint32_t v = static_cast<std::uint32_t>(nssource::itemValue(out, at));
        // The lower 24 bits of the template are kept. Parameter 16 puts 0x10000000 into the item,
        // which is bit 28.
        v = (v & 0x00ffffffu) | (static_cast<std::uint32_t>(parameter & 0xff) << 24);
        nssource::setItemValue(out, at, static_cast<std::int32_t>(v));
    }
}

// Closes a file written for the step tables: the head gets 1 (or 0) and the line count. Returns
// the codes of fnCloseWfileInfo.
int closeWritten(FILE*& file, StepFileCount& count) {
    // A missing handle is normal for a combination without lines but an error for one with lines;
    // fnCloseWfile reopens such files before it calls this.
    if (!file) {
        if (count.lineCount > 0) {
            disp_error("fnCloseWfileInfo : file was not opened yet.");
            return -2;
        }
        return 0;
    }
    if (count.lineCount > kLineLimit) {
        disp_error(kLineLimitText);
        fnExit(kExitError);
    }
    NsSourceHead head{};
    // A step file has one section at most, so its whole count goes into line_count[0], where
    // fnOpenRfile looks for it.
    head.block_count = count.lineCount > 0 ? 1 : 0;
    head.line_count[0] = static_cast<std::uint16_t>(count.lineCount);
    int result = 0;
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        zpSystemError("fnCloseWfileInfo : seek error", errno);
        result = -3;
    } else if (std::fwrite(&head, sizeof head, 1, file) != 1) {
        zpSystemError("fnCloseWfileInfo : header write error", errno);
        result = -4;
    }
    // A failed close can mean that buffered lines were not written, so it counts as an error
    // unless one is already recorded.
    if (std::fclose(file) != 0 && result == 0) {
        zpSystemError("fnCloseWfileInfo : close error", errno);
        result = -5;
    }
    file = nullptr;
    return result;
}

// Points into the arrays of zp and owns nothing; a change through a slot is seen by every other
// user of the same combination.
struct Slot {
    FILE** file;
    std::uint8_t* writing;
    StepFileCount* count;
};

// Zones count from 1 and the array from 0. There is no range check here, so callers validate the
// table and the combination first.
Slot slotOf(int table, int zone, int clamp, int window, int seqlvl) {
    return {&zp.stepFile[table][seqlvl][window][zone - 1][clamp],
            &zp.stepFileWriting[table][seqlvl][window][zone - 1][clamp],
            &zp.steps.counts[table][seqlvl][window][zone - 1][clamp]};
}

// Whether a line takes part in the concatenation: shiftable patterns and pattern 34.
bool concatenated(const unsigned char* line) {
    const int pattern = nssource::patternCode(line);
    return sIsShiftablePattern(pattern) || pattern == 34;
}

// The building combination of the concatenation.
struct CatTarget {
    int zone;
    int clamp;
    int window;
    int level;
};

// Lines go through the held line of the target step, so the last one reaches the file only at
// fnCloseWfile.
int storeCat(const unsigned char* line, const CatTarget& t) {
    return fnStoreSrc(line, t.zone, t.clamp, t.window, kBlockCatStep, t.level);
}

// A block line of id N: the same id, or the same thousands digit and last two digits.
bool blockIdMatches(int id, int wanted) {
    // The hundreds digit is ignored: 3112 matches 3012, as both have thousands digit 3 and last
    // digits 12, but 4012 does not.
    return id == wanted || (id / 1000 == wanted / 1000 && id % 100 == wanted % 100);
}

// Copies the lines of block `id` (begin, middle or end block) from the step 2 file; for a middle
// block also the pattern 30 lines of the tool without a block id. 0, -1 seek, -2 read, -3 store.
int catBlock(FILE* blocks, const StepFileCount& count, int id, int tool, const CatTarget& t) {
    // No handle means that the step has no lines for this combination, which is not an error.
    if (!blocks)
        return 0;
    // Reading starts behind the head on each call, so one call finds the lines of its block
    // wherever they stand in the file.
    if (std::fseek(blocks, sizeof(NsSourceHead), SEEK_SET) != 0)
        return -1;
    unsigned char line[kNsSourceLineMax];
    bool previousInBlock = false;
    for (int i = 0; i < count.lineCount; ++i) {
        if (sReadSourceCode(line, blocks) == 0)
            return -2;
        const int pattern = nssource::patternCode(line);
        if (pattern == 28)
            break;
        if (!concatenated(line))
            continue;
        // The divided items are in a shared table, so the block id is taken out before a store or
        // another division can change it.
        sDivideSrcLong(line);
        const NsSourceItemTable& items = NsSourceItems();
        const int blockId = items.present[104] ? items.value[104] : 0;
        bool belongs;
        // A pattern 34 line goes with the line before it, whatever its own id. Lines skipped above
        // do not alter previousInBlock, so they do not break this link.
        if (pattern == 34 && previousInBlock)
            belongs = true;
        else if (blockId != 0)
            belongs = blockIdMatches(blockId, id);
        else
            belongs = tool >= 0 && pattern == 30 && items.value[37] % 100 == tool;
        previousInBlock = belongs;
        if (belongs && storeCat(line, t) != 0)
            return -3;
    }
    return 0;
}

// The sorted lines of tool T from the step 20 cursor (T = 0: every line left). 0, -1 read, -2
// store.
int fnCatSpecTool(FILE* sorted, StepFileCount& count, int tool, const CatTarget& t) {
    if (!sorted)
        return 0;
    unsigned char line[kNsSourceLineMax];
    // linesLeft and the file position together form the cursor. Both carry over between calls, so
    // successive calls work through the sorted file once.
    while (count.linesLeft > 0) {
        const long position = std::ftell(sorted);
        if (sReadSourceCode(line, sorted) == 0)
            return std::feof(sorted) ? 0 : -1;
        --count.linesLeft;
        if (nssource::patternCode(line) == 28) {
            disp_error("fnCatSpecTool - never get END !?");
            count.linesLeft = 0;
            return 0;
        }
        if (!concatenated(line))
            continue;
        sDivideSrcLong(line);
        // The first line of another tool is put back by restoring the position and the count, and
        // the next call starts with it. Only the run of lines at the cursor is taken, so lines of
        // this tool further on wait for a later call.
        if (tool != 0 && NsSourceItems().value[37] % 100 != tool) {
            std::fseek(sorted, position, SEEK_SET);
            ++count.linesLeft;
            return 0;
        }
        if (storeCat(line, t) != 0) {
            disp_error("fnCatSpecTool : store error");
            return -2;
        }
    }
    return 0;
}

bool inList(const std::vector<int>& list, int tool) {
    for (int t : list)
        if (t == tool)
            return true;
    return false;
}

// The list ends at the first 0 or at its full size. The argument must already be reduced to two
// digits, as the entries are reduced here.
bool inPatternTools(int tool) {
    for (int i = 0; i < kPatternToolsMax && zp.mach.patternTools[i] != 0; ++i)
        if (zp.mach.patternTools[i] % 100 == tool)
            return true;
    return false;
}

// The next middle block of a tool neither in the pattern tool list nor remembered: its tool
// number, 0 when none, negative on a read error.
int fnGetRemMidBlk(FILE* blocks, const StepFileCount& count, const std::vector<int>& remembered) {
    if (!blocks)
        return 0;
    // The search starts from the top each time; tools already handled are passed over by the two
    // lists, not by the file position.
    if (std::fseek(blocks, sizeof(NsSourceHead), SEEK_SET) != 0)
        return -1;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < count.lineCount; ++i) {
        const long position = std::ftell(blocks);
        if (sReadSourceCode(line, blocks) == 0)
            return -2;
        if (nssource::patternCode(line) == 28)
            break;
        if (!concatenated(line))
            continue;
        sDivideSrcLong(line);
        const NsSourceItemTable& items = NsSourceItems();
        const int id = items.present[104] ? items.value[104] : 0;
        // Block 3012 gives tool 12, and a pattern 30 line without a block id gives the last two
        // digits of item 37. Lines of other blocks keep -1 and are passed over.
        int tool = -1;
        if (id != 0 && id / 1000 == 3)
            tool = id % 100;
        else if (id == 0 && nssource::patternCode(line) == 30)
            tool = items.value[37] % 100;
        if (tool <= 0 || inPatternTools(tool) || inList(remembered, tool))
            continue;
        std::fseek(blocks, position, SEEK_SET);
        return tool;
    }
    return 0;
}

// The middle block of a tool; its failure shown with its status.
int fnCatSpecMidBlk(FILE* blocks, const StepFileCount& blockCount, int tool, const CatTarget& t) {
    // Tool 12 asks for block 3012, and through blockIdMatches also for 3112 and the like.
    const int r = catBlock(blocks, blockCount, 3000 + tool, tool, t);
    if (r != 0)
        zpMessage("fnCatSpecMidBlk : Error status %d", r);
    return r;
}

int fnCatMiddleBlock(FILE* sorted, StepFileCount& sortedCount, FILE* blocks,
                     const StepFileCount& blockCount, const CatTarget& t) {
    // Holds the tools whose middle blocks are done. A tool found in the search below is added
    // after its copy, and without that the search would return it again and the loop would not
    // end.
    std::vector<int> remembered;
    for (int i = 0; i < kPatternToolsMax && zp.mach.patternTools[i] != 0; ++i) {
        const int tool = zp.mach.patternTools[i] % 100;
        // For each tool the sorted lines come first and its middle block after them; the order of
        // the pattern tools decides the order of the output.
        if (fnCatSpecTool(sorted, sortedCount, tool, t) != 0)
            return -1;
        if (fnCatSpecMidBlk(blocks, blockCount, tool, t) != 0)
            return -2;
        remembered.push_back(tool);
    }
    for (;;) {
        const int tool = fnGetRemMidBlk(blocks, blockCount, remembered);
        if (tool < 0) {
            zpMessage("fnGetRemMidBlk : Error status %d", tool);
            return -2;
        }
        if (tool == 0)
            break;
        if (remembered.size() >= 98)
            return -3;
        if (fnCatSpecTool(sorted, sortedCount, tool, t) != 0)
            return -1;
        if (fnCatSpecMidBlk(blocks, blockCount, tool, t) != 0)
            return -2;
        remembered.push_back(tool);
    }
    // Tool 0 matches without comparison, so the sorted lines whose tool had no turn at the cursor
    // are still copied at the end.
    if (fnCatSpecTool(sorted, sortedCount, 0, t) != 0)
        return -4;
    return 0;
}

} // namespace

// Steps with the same table also share handle, writing flag and count: 1 and 20, 6 and 23, 7 and
// 11, 9 and 24. Files of such a pair cannot be open together through these slots, and a count set
// for one is seen for the other. Step 8 has no table.
int fnStepTable(int step) {
    switch (step) {
    case 1:
    case 20:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
    case 23:
        return 5;
    case 7:
    case 11:
        return 6;
    case 9:
    case 24:
        return 7;
    case 10:
        return 8;
    default:
        return -1;
    }
}

// Step 4, zone 3, class 1, window 0 and level 2 give FTR03102.SRC. For kZoneTempStep only the zone
// goes into the name, as in FNTMP03.SRC. On an illegal step the path is left unchanged.
int fnGetTmpSrcPath(std::string& path, int zone, int clamp, int window, int step, int seqlvl) {
    char name[32];
    if (step == kZoneTempStep) {
        std::snprintf(name, sizeof name, "FNTMP%02d.SRC", zone);
    } else if (const char* prefix = stepPrefix(step)) {
        std::snprintf(name, sizeof name, "%s%02d%1d%1d%1d.SRC", prefix, zone, clamp, window,
                      seqlvl);
    } else {
        zpMessage("fnGetTmpSrcPath : illegal step no %d", step);
        return -2;
    }
    NsMakeTempPath(name, path);
    return 0;
}

// Returns the live record, not a copy, so later writes and opens change what the caller sees. An
// illegal step shows a message, while a combination out of range gives null silently.
StepFileCount* fnGetFileInfo(int zone, int clamp, int window, int step, int seqlvl) {
    const int table = fnStepTable(step);
    if (table < 0) {
        zpMessage("fnGetFileInfo : illegal step no %d", step);
        return nullptr;
    }
    if (!validCombination(zone, clamp, window, seqlvl))
        return nullptr;
    return slotOf(table, zone, clamp, window, seqlvl).count;
}

FILE*& fnStepFile(int zone, int clamp, int window, int step, int seqlvl) {
    static FILE* none = nullptr;
    const int table = fnStepTable(step);
    if (table < 0 || !validCombination(zone, clamp, window, seqlvl)) {
        // Callers get a reference and may assign to it, so the shared dummy is cleared before it
        // is handed out again.
        none = nullptr;
        return none;
    }
    return *slotOf(table, zone, clamp, window, seqlvl).file;
}

// Sets the current step, window and level that sStoreSourceCode reads. Only the step is put back
// afterwards; window and level keep the values of this call.
int fnStoreSrc(const unsigned char* line, int zone, int clamp, int window, int step, int seqlvl) {
    if (step < 1 || step > kMaxBreakStep || step == 8) {
        zpMessage("fnStoreSrc - Invalid break step no. %d", step);
        return -1;
    }
    StepState& s = zp.steps;
    const std::int16_t savedStep = s.currentStep;
    s.currentStep = static_cast<std::int16_t>(step);
    s.currentWindow = static_cast<std::int16_t>(window);
    s.currentLevel = static_cast<std::int16_t>(seqlvl);
    // Cleared first and saved right after the call, so that the message reports an error of this
    // store and not an older one.
    errno = 0;
    const int r = sStoreSourceCode(line, zone, clamp);
    const int err = errno;
    s.currentStep = savedStep;
    if (r != 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "fnStoreSrc : write error. zone=%d clamp=%d win=%d step=%d seqlvl=%d", zone,
                      clamp, window, step, seqlvl);
        zpSystemError(text, err);
        return -3;
    }
    return 0;
}

// Keeps the line in the step's single held place and writes the one held before. An error met
// while writing therefore concerns the previous line, and the new one is then not taken over.
int sStoreSourceCode(const unsigned char* line, int zone, int clamp) {
    StepState& s = zp.steps;
    const int step = s.currentStep;
    if (step < 1 || step > kMaxBreakStep || step == 8) {
        zpMessage("sStoreSourceCode - Invalid break step no. %d", step);
        return -1;
    }
    if (!validCombination(zone, clamp, s.currentWindow, s.currentLevel)) {
        zpMessage("sStoreSourceCode - Invalid zone %d clamp %d", zone, clamp);
        return -1;
    }
    HeldLine& held = s.held[step];
    unsigned char incoming[kNsSourceLineMax];
    std::memcpy(incoming, line, line[0] <= kNsSourceLineMax ? line[0] : kNsSourceLineMax);
    if (!held.firstLine) {
        // A change of zone, class, window or level makes the held line the last of its file and
        // the new one the first of its own. After fnCloseWfile the held zone is 0, so the next
        // line also differs and gets the first mark. With unloaderPunchDivision set no marks are
        // made here.
        if (!s.unloaderPunchDivision &&
            (held.zone != zone || held.clamp != clamp || held.window != s.currentWindow ||
             held.level != s.currentLevel)) {
            markLine(held.line, true);
            markLine(incoming, false);
        }
        if (sOutputPrevSrc() != 0)
            return -1;
    }
    std::memcpy(held.line, incoming, incoming[0]);
    held.zone = static_cast<std::int16_t>(zone);
    held.clamp = static_cast<std::int16_t>(clamp);
    held.window = s.currentWindow;
    held.level = s.currentLevel;
    held.firstLine = 0;
    s.lastZone[step] = static_cast<std::int16_t>(zone);
    s.lastClass[step] = static_cast<std::int16_t>(clamp);
    return 0;
}

// Writes the held line of the current step to the file it belongs to, which may differ from the
// file of the line now arriving. Opening is put off until here, so a combination without lines
// gets no file.
int sOutputPrevSrc() {
    StepState& s = zp.steps;
    const int step = s.currentStep;
    if (step < 1 || step > kMaxBreakStep)
        return 0;
    HeldLine& held = s.held[step];
    // Zone 0 marks an empty place, since real zones start at 1.
    if (held.zone == 0)
        return 0;
    const int table = fnStepTable(step);
    if (table < 0)
        return 0;
    Slot slot = slotOf(table, held.zone, held.clamp, held.window, held.level);
    FILE*& file = *slot.file;
    if (!file) {
        std::string path;
        fnGetTmpSrcPath(path, held.zone, held.clamp, held.window, step, held.level);
        // Lines counted without an open handle mean that the file was closed earlier. It must then
        // be opened with r+b and extended at its end, as w+b would erase what it holds.
        const bool existing = slot.count->lineCount > 0;
        file = openStepFile(path, existing ? "r+b" : "w+b");
        if (!file) {
            zpMessage("sOutputPrevSrc : file open error, %s", std::strerror(errno));
            return -1;
        }
        *slot.writing = 1;
        // A new file starts with an empty head; closeWritten fills in the count later.
        if (!existing) {
            const NsSourceHead head{};
            if (std::fwrite(&head, sizeof head, 1, file) != 1) {
                zpMessage("sOutputPrevSrc : header write error, %s", std::strerror(errno));
                return -2;
            }
        } else if (std::fseek(file, 0, SEEK_END) != 0) {
            zpMessage("sOutputPrevSrc : seek to EOF error, %s", std::strerror(errno));
            return -3;
        }
    }
    BracketCodes codes;
    const bool bracketed =
        zp.run.machineType == 5 && (step == 4 || step == 3) && zp.steps.unloaderMcode != 0;
    // The decisions run even without an unloader M-code, because they also change the line's bits
    // and the bracket state. The start comes first: on a step 4 line with bits 26 and 25 it opens
    // the bracket, so the lone end bit then gives no code.
    if (zp.run.machineType == 5 && (step == 4 || step == 3)) {
        decideStartCode(held.line, step, codes);
        decideEndCode(held.line, step, codes);
    }
    // The codes enclose the held line, one before and one after, and each counts as a line of the
    // file.
    if (bracketed && codes.start) {
        unsigned char code[16];
        mcodeLine(step, codes.startParameter, code);
        if (!writeCounted(file, *slot.count, code)) {
            disp_error("sOutputPrevSrc : M-code write error 1");
            return -4;
        }
    }
    if (!writeCounted(file, *slot.count, held.line)) {
        disp_error("sOutputPrevSrc : previous-source write error");
        return -5;
    }
    if (bracketed && codes.end) {
        unsigned char code[16];
        mcodeLine(step, codes.endParameter, code);
        if (!writeCounted(file, *slot.count, code)) {
            disp_error("sOutputPrevSrc : M-code write error 2");
            return -6;
        }
    }
    // The place is freed only after the writes succeed; after a failure the line is still held.
    held.zone = 0;
    return 0;
}

// Writes the step's held line, then completes the files of this zone and window over the clamp
// classes and the levels in use. Until it has run, the heads do not hold the final counts.
int fnCloseWfile(int zone, int window, int step) {
    const int table = fnStepTable(step);
    if (table < 0 || zone < 1 || zone > kMaxZones || window < 0 || window >= kWindows)
        return -1;
    StepState& s = zp.steps;
    // Steps beyond the held-line array are left out. The held line may belong to another zone or
    // window; it is then written to its own file, which this call leaves open.
    if (step >= 1 && step <= kMaxBreakStep) {
        const std::int16_t savedStep = s.currentStep;
        s.currentStep = static_cast<std::int16_t>(step);
        const int r = sOutputPrevSrc();
        s.currentStep = savedStep;
        if (r != 0)
            return r;
    }
    for (int clamp = 0; clamp < kClampClasses; ++clamp)
        for (int level = 0; level < s.numSeqLevels && level < kSeqLevels; ++level) {
            Slot slot = slotOf(table, zone, clamp, window, level);
            if (!*slot.file && slot.count->lineCount > 0) {
                // Closed earlier to free a descriptor: reopen it so that its head is rewritten.
                std::string path;
                fnGetTmpSrcPath(path, zone, clamp, window, step, level);
                *slot.file = openStepFile(path, "r+b");
                if (!*slot.file) {
                    zpMessage("fnCloseWfile : open error %s", path.c_str());
                    return -2;
                }
            }
            if (!*slot.file)
                continue;
            *slot.writing = 0;
            if (closeWritten(*slot.file, *slot.count) != 0)
                return -3;
        }
    return 0;
}

// Also returns 0 when the combination has no lines; no file is opened then and the handle is left
// as it was, so callers must be ready for a null one.
int fnOpenRfile(int zone, int clamp, int window, int step, int seqlvl) {
    const int table = fnStepTable(step);
    if (table < 0 || !validCombination(zone, clamp, window, seqlvl))
        return -1;
    Slot slot = slotOf(table, zone, clamp, window, seqlvl);
    if (slot.count->lineCount <= 0)
        return 0;
    std::string path;
    fnGetTmpSrcPath(path, zone, clamp, window, step, seqlvl);
    FILE*& file = *slot.file;
    // A handle left over, even from another step of the same table, is closed so that it does not
    // leak.
    if (file)
        std::fclose(file);
    file = openStepFile(path, "rb");
    *slot.writing = 0;
    if (!file) {
        zpMessage("fnOpenRfile : open error %s", path.c_str());
        return -2;
    }
    NsSourceHead head;
    if (std::fread(&head, sizeof head, 1, file) != 1) {
        zpMessage("fnOpenRfile : read error %s", path.c_str());
        std::fclose(file);
        file = nullptr;
        return -3;
    }
    // From here on the count of the file replaces the one in memory, and linesLeft starts the
    // cursor that fnCatSpecTool moves.
    slot.count->lineCount = head.line_count[0];
    slot.count->linesLeft = head.line_count[0];
    return 0;
}

// Only the handle and the writing flag are cleared; the counts stay, so the file can be opened
// again or deleted later.
int fnCloseRfileInfo(int zone, int clamp, int window, int step, int seqlvl) {
    const int table = fnStepTable(step);
    if (table < 0 || !validCombination(zone, clamp, window, seqlvl)) {
        disp_error("fnCloseRfileInfo : fileinfo NULL pointer.");
        return -1;
    }
    Slot slot = slotOf(table, zone, clamp, window, seqlvl);
    if (*slot.file)
        std::fclose(*slot.file);
    *slot.file = nullptr;
    *slot.writing = 0;
    return 0;
}

// Debug level 3 keeps the files on disk. Only combinations with a line count are visited, and the
// counts themselves are not cleared.
int fnDelTmpSrc(int step) {
    if (zp.run.debugLevel == 3)
        return 0;
    const int table = fnStepTable(step);
    if (table < 0)
        return -1;
    int result = 0;
    for (int zone = 1; zone <= kMaxZones; ++zone)
        for (int clamp = 0; clamp < kClampClasses; ++clamp)
            for (int window = 0; window < kWindows; ++window)
                for (int level = 0; level < zp.steps.numSeqLevels && level < kSeqLevels; ++level) {
                    Slot slot = slotOf(table, zone, clamp, window, level);
                    if (slot.count->lineCount <= 0)
                        continue;
                    // The handle goes first, because Windows normally refuses to remove a file
                    // that is still open.
                    if (*slot.file) {
                        std::fclose(*slot.file);
                        *slot.file = nullptr;
                    }
                    std::string path;
                    fnGetTmpSrcPath(path, zone, clamp, window, step, level);
                    if (winpath::removeFile(path)) {
                        result = 0;
                    } else {
                        const int err = errno;
                        zpSystemError("fnDelTmpSrc : fname=" + path, err);
                        result = -1;
                    }
                }
    return result;
}

// Held lines are dropped here, not written, so fnCloseWfile must have run for the lines that are
// still wanted.
void fnResetStepState() {
    for (HeldLine& held : zp.steps.held) {
        held.zone = 0;
        held.firstLine = 1;
    }
}

// Returns 1 after closing one file and 0 if there was none to close. The head is not rewritten
// here; fnCloseWfile reopens the file for that, led by its line count.
int fnCloseOneStepFile() {
    // The steps that the division writes, then the concatenation's and the unloaders'. Only
    // files open for writing are closed: a file being read is in use by its reader.
    static const int kOrder[] = {9, 10, 6, 4, 3, 2, 1, 5, 11};
    // Only files of the current zone are candidates; without a valid current zone nothing is
    // closed and the caller's failed open stands.
    const int zone = zp.zones.currentZone;
    if (zone < 1 || zone > kMaxZones)
        return 0;
    for (int step : kOrder) {
        const int table = fnStepTable(step);
        for (int window = 0; window < kWindows; ++window)
            for (int clamp = 0; clamp < kClampClasses; ++clamp)
                for (int level = 0; level < kSeqLevels; ++level) {
                    Slot slot = slotOf(table, zone, clamp, window, level);
                    if (*slot.file && *slot.writing) {
                        std::fclose(*slot.file);
                        *slot.file = nullptr;
                        *slot.writing = 0;
                        return 1;
                    }
                }
    }
    return 0;
}

// Covers the complete arrays, regardless of the zones and levels in use, and writes neither held
// lines nor heads.
void fnCloseAllStepFiles() {
    for (int t = 0; t < kStepTables; ++t)
        for (int l = 0; l < kSeqLevels; ++l)
            for (int w = 0; w < kWindows; ++w)
                for (int z = 0; z < kMaxZones; ++z)
                    for (int c = 0; c < kClampClasses; ++c) {
                        FILE*& f = zp.stepFile[t][l][w][z][c];
                        if (f)
                            std::fclose(f);
                        f = nullptr;
                        zp.stepFileWriting[t][l][w][z][c] = 0;
                    }
}

// Builds for each combination the begin blocks, the tools with their middle blocks and then the
// end blocks. Both input steps must have been closed with fnCloseWfile before, since their counts
// are read from the heads. Machine types 2 and 4 skip this.
int fnCatZoneBlocks() {
    if (zp.run.machineType == 2 || zp.run.machineType == 4)
        return 0;
    zp.steps.currentStep = kBlockCatStep;
    for (int zone = 1; zone <= zp.zones.numZones && zone <= kMaxZones; ++zone) {
        for (int window = 0; window < kWindows; ++window) {
            for (int level = 0; level < zp.steps.numSeqLevels && level < kSeqLevels; ++level)
                for (int clamp = 0; clamp < kClampClasses; ++clamp) {
                    if (fnOpenRfile(zone, clamp, window, kSortedStep, level) != 0)
                        return -1;
                    // If the second file cannot be opened the first one is closed here, as the
                    // common close further down is not reached.
                    if (fnOpenRfile(zone, clamp, window, DIV_BLOCK_STEP, level) != 0) {
                        fnCloseRfileInfo(zone, clamp, window, kSortedStep, level);
                        return -2;
                    }
                    const int sortedTable = fnStepTable(kSortedStep);
                    const int blockTable = fnStepTable(DIV_BLOCK_STEP);
                    Slot sorted = slotOf(sortedTable, zone, clamp, window, level);
                    Slot blocks = slotOf(blockTable, zone, clamp, window, level);
                    const CatTarget t{zone, clamp, window, level};
                    int result = 0;
                    // The ids run in ascending order and each takes a full pass over the file, so
                    // the blocks come out as 1001 to 1005 however they were stored.
                    for (int id = 1001; id <= 1005 && result == 0; ++id) {
                        const int r = catBlock(*blocks.file, *blocks.count, id, -1, t);
                        if (r != 0) {
                            zpMessage("fnCatSpecBegEndBlk : Error status %d", r);
                            disp_error(
                                "fnCatBeginBlock : The begin-block concatenate unsuccessful");
                            result = -3;
                        }
                    }
                    if (result == 0) {
                        const int r = fnCatMiddleBlock(*sorted.file, *sorted.count, *blocks.file,
                                                       *blocks.count, t);
                        if (r != 0) {
                            zpMessage("fnCatMiddleBlock : The middle-block concatenate "
                                      "unsuccessful %d",
                                      r);
                            result = r;
                        }
                    }
                    // Skipped when an earlier stage has failed, because result is then no longer
                    // 0.
                    for (int id = 4001; id <= 4005 && result == 0; ++id) {
                        const int r = catBlock(*blocks.file, *blocks.count, id, -1, t);
                        if (r != 0) {
                            zpMessage("fnCatSpecBegEndBlk : Error status %d", r);
                            disp_error("fnCatEndBlock : The end-block concatenate unsuccessful");
                            result = -5;
                        }
                    }
                    // Both inputs are closed before the result is looked at, so a failed
                    // concatenation does not leave them open.
                    fnCloseRfileInfo(zone, clamp, window, kSortedStep, level);
                    fnCloseRfileInfo(zone, clamp, window, DIV_BLOCK_STEP, level);
                    if (result != 0)
                        return result;
                }
            // Comes after the classes and levels of the window: it writes the last held line and
            // the heads of the new files together.
            if (fnCloseWfile(zone, window, kBlockCatStep) != 0)
                return -6;
        }
    }
    return 0;
}
