// Macros and the working file.
#include "ncgen/core/macros.h"

#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <string>

namespace {

// Turns a macro's first call into NC text by writing the macro's source lines to a working file,
// measuring them, and merging that file into the output. macro_ctl drives it: it picks a storage
// number, macro_write_lines produces the text, macro_account books its size, and macro_merge
// erases older macros and copies the text across. The steps share one GenJob, above all its
// current line, its phase letter and its running totals. Reading macro lines replaces the current
// line, so the call line is saved first and restored before anything dispatches it or reads its
// items.
int macroNumberOfCallLine() {
    std::int32_t value = 0;
    bool found = false;
    src_get_item(29, value, found);
    if (found)
        return value;
    src_get_item(325, value, found);
    return found && value >= 1 && value <= 99 ? value : 0;
}

} // namespace

// The phase stays set after the return, so callers put 'W' back themselves once their sequence
// ends. The line dispatched is whatever is current, so the call line must have been restored
// before.
void macro_dispatch_in_phase(char phase) {
    gen_job().macroPhase = phase;
    put_block_tool_mark();
    pat_dispatch();
}

// "U" k and "V" k: an empty storage erases what the controller held under that number.
namespace {

void eraseStorage(int k) {
    put_text("U");
    put_word_c("", k, 0, 0.0, 1, kWordRaw);
    put_block_c();
    put_text("V");
    put_word_c("", k, 0, 0.0, 1, kWordRaw);
    put_block_c();
}

void eraseMacro(int m) {
    GenJob& job = gen_job();
    GenMacro& macro = job.macros[m];
    // The storage word has to be read before the record is reset, because outside family 6 it
    // comes from the record itself.
    eraseStorage(macro_storage_word(m));
    job.totalSize -= macro.size;
    job.totalBlocks -= macro.blocks;
    macro = GenMacro{};
}

} // namespace

MacroLine macro_current_line() {
    const GenJob& job = gen_job();
    MacroLine line{};
    std::memcpy(line.bytes, job.line, sizeof line.bytes);
    line.items = job.itemCount;
    return line;
}

void macro_restore_line(const MacroLine& line) {
    GenJob& job = gen_job();
    std::memcpy(job.line, line.bytes, sizeof job.line);
    job.itemCount = line.items;
    // The skip flag is not part of the snapshot; it is derived again from the line's second byte.
    job.skip = job.line[1] != 0;
}

int macro_next_storage(int counter) {
    const GenJob& job = gen_job();
    // Corvel is tested first, so a family 6 Corvel machine also wraps at 89: 88 gives 89, and 89
    // gives 1.
    const int wrap = job.corvel ? 89 : (job.family == 6 ? 99 : 5);
    return counter + 1 > wrap ? 1 : counter + 1;
}

void macro_remember_entry(GenMacro& macro) {
    const GenJob& job = gen_job();
    // Without a kept target the entry fields keep their earlier values; the end position is taken
    // either way.
    if (job.macroTargetKept) {
        macro.entryX = job.macroTargetX;
        macro.entryY = job.macroTargetY;
        macro.entryStation = job.macroTargetStation;
    }
    macro.endX = job.curX;
    macro.endY = job.curY;
}

void macro_seek_block(int n, const char* failure) {
    GenJob& job = gen_job();
    if (std::fseek(job.src, job.blockOffset[n], SEEK_SET) != 0)
        gen_source_fail(failure);
}

bool macro_memory_full() {
    const GenJob& job = gen_job();
    // Exactly reaching the capacity does not count as full, while the fiftieth block does. The
    // test runs after a line is written, so a storage can exceed the capacity by that line's text.
    return (!job.variant->macroBlocksOnly && job.sizeCount > job.machine.macro_capacity) ||
           (job.family == 3000 && job.blockCount >= 50);
}

void macro_restart_counters() {
    GenJob& job = gen_job();
    job.sizeCount = macro_start_size();
    job.blockCount = 5;
}

void macro_open_working_file() {
    GenJob& job = gen_job();
    job.mwk = textfile::open(job.mwkPath, "wt");
    if (!job.mwk)
        gen_fail(job.mwkPath, " file open error ... macro_ctl\n");
    // The text-mode stream would hand every block to the file at once.
    static char mwkBuffer[1 << 16];
    // Buffering has to be set before the first write, and the buffer is static because it must
    // outlive the stream.
    std::setvbuf(job.mwk, mwkBuffer, _IOFBF, sizeof mwkBuffer);
}

void macro_close_working_file() {
    GenJob& job = gen_job();
    FILE* mwk = job.mwk;
    job.mwk = nullptr;
    // Closing flushes the buffer, so a write that failed late shows up here. The stream pointer is
    // already cleared, and the writing flag drops before the run can end.
    const bool closed = std::fclose(mwk) == 0;
    job.macroWriting = false;
    if (!closed)
        gen_fail(job.mwkPath, " file write error\n");
}

long macro_start_size() {
    const GenJob& job = gen_job();
    return job.family == 6 || job.variant->macroStartSize80 ? 80 : 10;
}

int macro_storage_word(int m) {
    const GenJob& job = gen_job();
    if (job.family == 6 && !job.corvel)
        return m;
    return m >= 1 && m < kGenBlocks ? job.macros[m].storage : 0;
}

bool macro_stored_without_running() {
    const int mode = macro_storage_mode();
    // In mode 4 the answer can change during a run, as it depends on whether "G98" has been
    // written yet.
    return mode == 2 || mode == 3 || (mode == 4 && gen_job().g98Written);
}

int macro_storage_mode() {
    const char mode = gen_job().head.multi_part_kind;
    return mode >= '0' && mode <= '9' ? mode - '0' : 0;
}

void macro_size_settled(int m) {
    GenJob& job = gen_job();
    if (m >= 1 && m < kGenBlocks && job.macros[m].size < 0)
        job.macros[m].size = -job.macros[m].size;
}

void subprog_slot_assign(int n) {
    GenJob& job = gen_job();
    for (int m = 1; m < kGenBlocks; ++m) {
        GenMacro& other = job.macros[m];
        if (m == n || other.storage != job.storageCounter)
            continue;
        // macro_ctl makes all sizes and blocks positive before this runs, so subtracting them
        // lowers the totals. Example: when the counter wraps from 5 to 1, the macro that held
        // storage 1 drops out of the totals here.
        job.totalSize -= other.size;
        job.totalBlocks -= other.blocks;
        other.storage = 0;
        other.size = 0;
        other.blocks = 0;
    }
    job.macros[n].storage = job.storageCounter;
}

void macro_write_lines(int block, GenMacro& macro, const MacroLine& call, bool storable, bool laser,
                       const char* seekFailure) {
    GenJob& job = gen_job();
    macro_seek_block(block, seekFailure);
    for (int i = 0; i < job.blockLines[block]; ++i) {
        src_read();
        const int pattern = current_pattern();
        if (laser && !job.macroLaserSeen) {
            // Patterns 330 and 331 count only until the first line of pattern 301 to 305 has been
            // seen.
            if ((pattern == 330 || pattern == 331) && !job.fs)
                job.conditionSwitch = 1;
            if (pattern >= 301 && pattern <= 305)
                job.macroLaserSeen = true;
        }
        put_block_tool_mark();
        pat_dispatch();
        if (!macro_memory_full())
            continue;
        if (!storable) {
            // The text keeps being written; only the mark and the restarted counters change, and
            // macro_ctl later takes the totals back.
            macro.storage = -1;
            macro_restart_counters();
            continue;
        }
        // Phases 'T' and 'S' dispatch the current line, so the call line must be in place. The
        // file position does not move, so the next src_read still continues with the macro.
        macro_restore_line(call);
        // A finished part is booked with its gross size, starting share included. Example:
        // starting at 80 and filling up at 1010 adds 1010, and the next part starts at 80 again.
        job.totalSize += job.sizeCount;
        job.totalBlocks += job.blockCount;
        macro_restart_counters();
        macro.split = -1;
        // When the last line fills the storage, no further one is opened.
        if (i + 1 < job.blockLines[block]) {
            macro_remember_entry(macro);
            macro_dispatch_in_phase('T');
            macro_dispatch_in_phase('S');
            job.macroPhase = 'W';
        }
    }
    macro_remember_entry(macro);
    macro_restore_line(call);
}

void macro_account(GenMacro& macro) {
    GenJob& job = gen_job();
    // Example: a start size of 10 and a final count of 250 give a net 240. The totals grow by 240
    // and the macro keeps -240, which shields it from macro_erase_for_memory during this call.
    const long netSize = job.sizeCount - macro_start_size();
    const long netBlocks = job.blockCount - 5;
    job.totalSize += netSize;
    job.totalBlocks += netBlocks;
    macro.size = -netSize;
    macro.blocks = -netBlocks;
}

void macro_ctl(int n) {
    GenJob& job = gen_job();
    const int callPattern = current_pattern();
    if (callPattern == 23) {
        std::int32_t corner = 0;
        bool found = false;
        src_get_item(25, corner, found);
        if (corner == 0) {
            // A layout without a corner places nothing: no macro is written for it.
            macro_dispatch_in_phase('U');
            job.macroPhase = 'W';
            return;
        }
    }
    // Macros written by an earlier call become ordinary ones here, open to erasing. This has to
    // come before subprog_slot_assign subtracts their sizes, and it also holds for a variant's own
    // macroCtl.
    for (GenMacro& macro : job.macros) {
        if (macro.size < 0)
            macro.size = -macro.size;
        if (macro.blocks < 0)
            macro.blocks = -macro.blocks;
    }
    if (job.variant->macroCtl)
        return job.variant->macroCtl(n);

    job.macroWriting = true;
    macro_open_working_file();
    // A macro written with the laser head selected starts without an explicit condition.
    if (job.laserTable)
        job.laser.lastExplicitE = -1;

    const float savedX = job.curX;
    const float savedY = job.curY;
    // The position just after the call line is taken before any seek, so that reading can resume
    // there.
    const long afterCall = std::ftell(job.src);
    const MacroLine call = macro_current_line();
    job.storageCounter = macro_next_storage(job.storageCounter);

    // A macro that switches to the laser head cannot be kept in the punch controller's memory.
    bool storable = callPattern == 38 || !job.laserTable;
    // This first pass only looks for pattern 48; macro_write_lines seeks to the block again to
    // write it.
    macro_seek_block(n, " file seek error ... macro_ctl 1\n");
    if (callPattern != 38) {
        for (int i = 0; i < job.blockLines[n]; ++i) {
            src_read();
            if (current_pattern() == 48)
                storable = false;
        }
    }

    // The scan has replaced the current line, and the macro number is read from the call line's
    // items.
    macro_restore_line(call);
    int m = macroNumberOfCallLine();
    if (m == 0)
        m = n;
    subprog_slot_assign(m);
    GenMacro& macro = job.macros[m];

    // Taken after the slot is assigned, so a later rollback keeps the release of the storage's
    // former holder.
    const long keptSize = job.totalSize;
    const long keptBlocks = job.totalBlocks;
    macro_restart_counters();
    job.counting = true;
    job.macroPhase = 'W';
    job.macroTargetKept = false;
    macro_write_lines(n, macro, call, storable, true, " file seek error ... macro_ctl 3\n");
    job.counting = false;
    job.macroPhase = 'W';

    if (macro.storage == -1) {
        job.totalSize = keptSize;
        job.totalBlocks = keptBlocks;
    } else {
        macro_account(macro);
    }

    if (std::fseek(job.src, afterCall, SEEK_SET) != 0)
        gen_source_fail(" file seek error ... macro_ctl 4\n");
    // Only a stored macro gets the old position back; inline text leaves the position where its
    // last line ended.
    if (macro.storage != -1) {
        job.curX = savedX;
        job.curY = savedY;
        // Stored, not written as plain text: its call must cut each part once.
        macro_check_call(true);
    }

    // The file must be closed first, because macro_merge opens it again by path for reading.
    macro_close_working_file();
    macro_dispatch_in_phase('R');
    macro_merge();
    job.macroPhase = 'W';
}

void macro_merge() {
    GenJob& job = gen_job();
    // Older storages are erased ahead of the opening statement, so their "U" and "V" blocks come
    // before the new text.
    macro_erase_for_memory();
    const int called = macroNumberOfCallLine();
    const bool inline_ = called != 0 && job.macros[called].storage == -1;
    macro_dispatch_in_phase(inline_ ? 'P' : 'U');
    mwk_copy();
    // The -1 mark serves this one merge; it is cleared before phase 'Q' is dispatched.
    if (inline_)
        job.macros[called].storage = 0;
    macro_dispatch_in_phase(inline_ ? 'Q' : 'V');
    winpath::removeFile(job.mwkPath);
    macro_erase_split();
}

void macro_erase_for_memory() {
    GenJob& job = gen_job();
    const long limit = job.machine.macro_capacity;
    int m = 1;
    while (!job.variant->macroBlocksOnly && job.totalSize > limit) {
        // Sizes of zero or below are passed over, which leaves out erased macros and the one
        // written by this call. The index never goes back, so lower-numbered macros are erased
        // first.
        while (m < kGenBlocks && job.macros[m].size <= 0)
            ++m;
        if (m >= kGenBlocks)
            break;
        eraseMacro(m);
        if (job.totalSize < 0 || job.totalBlocks < 0)
            break;
    }
    // Running out of macros or falling below zero means the totals no longer match the records, so
    // counting restarts at zero.
    if (!job.variant->macroBlocksOnly &&
        (m >= kGenBlocks || job.totalSize < 0 || job.totalBlocks < 0)) {
        job.totalSize = 0;
        job.totalBlocks = 0;
    }
    if (job.family == 3000) {
        m = 1;
        while (job.totalBlocks > 50) {
            while (m < kGenBlocks && job.macros[m].blocks <= 0)
                ++m;
            if (m >= kGenBlocks)
                break;
            GenMacro& macro = job.macros[m];
            eraseStorage(macro.storage);
            job.totalSize -= macro.size;
            job.totalBlocks -= macro.blocks;
            macro = GenMacro{};
        }
        if (m >= kGenBlocks || job.totalSize < 0 || job.totalBlocks < 0) {
            job.totalSize = 0;
            job.totalBlocks = 0;
        }
    }
}

void macro_erase_split() {
    GenJob& job = gen_job();
    for (int k = 1; k < kGenBlocks; ++k) {
        if (job.macros[k].split != -1)
            continue;
        eraseStorage(macro_storage_word(k));
        job.macros[k] = GenMacro{};
        // Any split macro resets both totals, whatever the other records hold.
        job.totalSize = 0;
        job.totalBlocks = 0;
    }
}

void mwk_copy() {
    GenJob& job = gen_job();
    FILE* mwk = textfile::open(job.mwkPath, "rt");
    if (!mwk)
        gen_fail(job.mwkPath, " file open error ... mwk_copy_delete\n");
    // A text-mode stream would read byte by byte from the file.
    static char readBuffer[1 << 16];
    std::setvbuf(mwk, readBuffer, _IOFBF, sizeof readBuffer);
    std::string line;
    while (textfile::readLine(mwk, line))
        print_text(line.c_str());
    std::fclose(mwk);
}
