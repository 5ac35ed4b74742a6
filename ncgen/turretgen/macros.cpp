// The turret generator's macro writing.
#include "ncgen/turretgen/macros.h"

#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/macros.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"
#include "platform/winpath/winpath.h"

#include <string>

namespace {

bool isCall(int pattern) {
    return pattern == 7 || pattern == 23 || pattern == 38;
}

// The inner-macro search from macro n's block: each call of a macro without a storage number
// takes the next storage number and leads into that macro's block. The last such line is kept
// (the macro to write now); false when there is none. A macro met twice would lead round for
// ever: the run ends naming it.
bool innerMacro(int n, MacroLine& kept) {
    GenJob& job = gen_job();
    bool met[kGenBlocks] = {};
    met[n] = true;
    bool found = false;
    int block = n;
    macro_seek_block(n, " file seek error ... macro_ctl 1\n");
    for (int i = 0; i < job.blockLines[block]; ++i) {
        src_read();
        if (!isCall(current_pattern()))
            continue;
        const SrcItem called = src_item(29);
        if (!called.found || job.macros[called.value].storage != 0)
            continue;
        if (met[called.value])
            gen_source_fail(
                (" file data error ( macro " + std::to_string(called.value) + " calls itself )\n")
                    .c_str());
        met[called.value] = true;
        // This line stores the macro it calls.
        macro_check_call(true);
        job.storageCounter = macro_next_storage(job.storageCounter);
        kept = macro_current_line();
        found = true;
        block = called.value;
        i = -1;
        macro_seek_block(block, " file seek error ... macro_ctl 2\n");
    }
    return found;
}

// One storage: the storage start of the call (or inner call) line, the macro's lines with its
// cuts, the storage end; the totals and the macro's share.
void writeStorage(const MacroLine& call, int m) {
    GenJob& job = gen_job();
    macro_restore_line(call);
    subprog_slot_assign(m);
    GenMacro& macro = job.macros[m];
    macro_restart_counters();
    job.macroTargetKept = false;
    macro_dispatch_in_phase('U');
    job.macroPhase = 'W';
    macro_write_lines(m, macro, call, true, false, " file seek error ... macro_ctl 3\n");
    macro_dispatch_in_phase('V');
    job.macroPhase = 'W';
    macro_account(macro);
}

} // namespace

// Called by the core's macro_ctl, which has already settled the stored sizes and passed over a
// layout without a corner.
void turret_macro_ctl(int n) {
    GenJob& job = gen_job();
    job.macroWriting = true;
    macro_open_working_file();
    const float savedX = job.curX;
    const float savedY = job.curY;
    job.curX = 0.0f;
    job.curY = 0.0f;
    const long afterCall = std::ftell(job.src);
    const MacroLine call = macro_current_line();
    // The call line stores macro n; the inner calls are checked as the search meets them.
    macro_check_call(true);
    const int entryCounter = job.storageCounter;
    for (;;) {
        job.storageCounter = macro_next_storage(entryCounter);
        MacroLine kept{};
        const bool inner = innerMacro(n, kept);
        const MacroLine& line = inner ? kept : call;
        macro_restore_line(line);
        writeStorage(line, inner ? src_item(29).value : n);
        if (!inner)
            break;
    }
    if (std::fseek(job.src, afterCall, SEEK_SET) != 0)
        gen_source_fail(" file seek error ... macro_ctl 4\n");
    job.curX = savedX;
    job.curY = savedY;
    macro_close_working_file();
    macro_restore_line(call);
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
