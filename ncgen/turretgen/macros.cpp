// The turret generator's macro writing.
#include "ncgen/turretgen/macros.h"

#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/macros.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <string>

namespace {

int wrapped(int storage) {
    const int wrap = gen_job().family == 6 ? 99 : 5;
    return storage > wrap ? 1 : storage;
}

bool isCall(int pattern) {
    return pattern == 7 || pattern == 23 || pattern == 38;
}

struct Line {
    unsigned char bytes[kGenLineMax];
    int items;
};

Line currentLine() {
    const GenJob& job = gen_job();
    Line line{};
    std::memcpy(line.bytes, job.line, sizeof line.bytes);
    line.items = job.itemCount;
    return line;
}

// The inner-macro search from macro n's block: each call of a macro without a storage number
// takes the next storage number and leads into that macro's block. The last such line is kept
// (the macro to write now); false when there is none. A macro met twice would lead round for
// ever: the run ends naming it.
bool innerMacro(int n, Line& kept) {
    GenJob& job = gen_job();
    bool met[kGenBlocks] = {};
    met[n] = true;
    bool found = false;
    int block = n;
    macro_seek_block(n, ".SRC file seek error ... macro_ctl 1\n");
    for (int i = 0; i < job.blockLines[block]; ++i) {
        src_read();
        if (!isCall(current_pattern()))
            continue;
        const SrcItem called = src_item(29);
        if (!called.found || job.macros[called.value].storage != 0)
            continue;
        if (met[called.value])
            gen_fail(job.jobBase, (".SRC file data error ( macro " + std::to_string(called.value) +
                                   " calls itself )\n")
                                      .c_str());
        met[called.value] = true;
        job.storageCounter = wrapped(job.storageCounter + 1);
        kept = currentLine();
        found = true;
        block = called.value;
        i = -1;
        macro_seek_block(block, ".SRC file seek error ... macro_ctl 2\n");
    }
    return found;
}

// One storage: the storage start of the call (or inner call) line, the macro's lines with its
// cuts, the storage end; the totals and the macro's share.
void writeStorage(const Line& call, int m) {
    GenJob& job = gen_job();
    macro_restore_line(call.bytes, call.items);
    subprog_slot_assign(m);
    GenMacro& macro = job.macros[m];
    macro_restart_counters();
    job.macroTargetKept = false;
    macro_dispatch_in_phase('U');
    job.macroPhase = 'W';
    macro_seek_block(m, ".SRC file seek error ... macro_ctl 3\n");
    for (int i = 0; i < job.blockLines[m]; ++i) {
        src_read();
        put_block_tool_mark();
        pat_dispatch();
        if (!macro_memory_full())
            continue;
        macro_restore_line(call.bytes, call.items);
        job.totalSize += job.sizeCount;
        job.totalBlocks += job.blockCount;
        macro_restart_counters();
        macro.split = -1;
        if (i + 1 < job.blockLines[m]) {
            macro_remember_entry(macro);
            macro_dispatch_in_phase('T');
            macro_dispatch_in_phase('S');
            job.macroPhase = 'W';
        }
    }
    macro_remember_entry(macro);
    macro_restore_line(call.bytes, call.items);
    macro_dispatch_in_phase('V');
    job.macroPhase = 'W';
    const long netSize = job.sizeCount - macro_start_size();
    const long netBlocks = job.blockCount - 5;
    job.totalSize += netSize;
    job.totalBlocks += netBlocks;
    macro.size = -netSize;
    macro.blocks = -netBlocks;
}

} // namespace

void turret_macro_ctl(int n) {
    GenJob& job = gen_job();
    if (current_pattern() == 23 && src_item(25).value == 0) {
        // A layout without a corner places nothing: no macro is written for it.
        macro_dispatch_in_phase('U');
        job.macroPhase = 'W';
        return;
    }
    for (GenMacro& macro : job.macros) {
        if (macro.size < 0)
            macro.size = -macro.size;
        if (macro.blocks < 0)
            macro.blocks = -macro.blocks;
    }
    job.macroWriting = true;
    macro_open_working_file();
    const float savedX = job.curX;
    const float savedY = job.curY;
    job.curX = 0.0f;
    job.curY = 0.0f;
    const long afterCall = std::ftell(job.src);
    const Line call = currentLine();
    const int entryCounter = job.storageCounter;
    for (;;) {
        job.storageCounter = wrapped(entryCounter + 1);
        Line kept{};
        const bool inner = innerMacro(n, kept);
        const Line& line = inner ? kept : call;
        macro_restore_line(line.bytes, line.items);
        writeStorage(line, inner ? src_item(29).value : n);
        if (!inner)
            break;
    }
    if (std::fseek(job.src, afterCall, SEEK_SET) != 0)
        gen_fail(job.jobBase, ".SRC file seek error ... macro_ctl 4\n");
    job.curX = savedX;
    job.curY = savedY;
    macro_close_working_file();
    macro_restore_line(call.bytes, call.items);
    macro_dispatch_in_phase('R');
    job.macroPhase = 'W';
    turret_macro_merge();
}

void turret_macro_merge() {
    GenJob& job = gen_job();
    macro_erase_for_memory();
    mwk_copy();
    winpath::removeFile(job.mwkPath);
    macro_erase_split();
}
