// BeamGen's stored macros.
#include "ncgen/beamgen/beammacros.h"

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/macros.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"
#include "platform/winpath/winpath.h"

#include <cstdio>

namespace {

// "G93" with an offset in thousandths; numbered "N0001 G93" when the N-number switch asks for
// it and neither offset is 0.
void beamG93(std::int32_t x, std::int32_t y) {
    BeamState& b = beam_state();
    if (b.nNumberSwitch == 1 && x != 0 && y != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "N%04d ", ++b.nNumber);
        put_text(number);
    }
    put_g93(x, y);
    put_block_c();
}

void beamWordBlock(const char* letter, int k) {
    put_text(letter);
    put_word_c("", k, 0, 0.0, 1, kWordRaw);
    put_block_c();
}

// Stored macros are erased by family 3000's block limit only; then the storage words of the
// call line around the working file's text.
void beamMacroMerge(int n) {
    GenJob& job = gen_job();
    macro_erase_for_memory();
    const bool inlineMacro = job.macros[n].storage == -1;
    macro_dispatch_in_phase(inlineMacro ? 'P' : 'U');
    mwk_copy();
    if (inlineMacro)
        job.macros[n].storage = 0;
    macro_dispatch_in_phase(inlineMacro ? 'Q' : 'V');
    winpath::removeFile(job.mwkPath);
    macro_erase_split();
}

} // namespace

int beam_macro_number() {
    const SrcItem n = src_item(325);
    return n.found && n.value >= 1 && n.value < kGenBlocks ? n.value : 0;
}

void beam_macro_ctl(int n) {
    GenJob& job = gen_job();
    const BeamState& b = beam_state();
    const int callPattern = current_pattern();
    for (GenMacro& macro : job.macros) {
        if (macro.size < 0)
            macro.size = -macro.size;
        if (macro.blocks < 0)
            macro.blocks = -macro.blocks;
    }
    job.macroWriting = true;
    macro_open_working_file();

    // The macro's text is written from (0, 0): its moves are relative to the call point.
    const float savedX = job.curX;
    const float savedY = job.curY;
    job.curX = 0.0f;
    job.curY = 0.0f;
    const long afterCall = std::ftell(job.src);
    const MacroLine call = macro_current_line();
    job.storageCounter = macro_next_storage(job.storageCounter);

    // A macro that the laser head is on for, or that switches heads, is not stored.
    bool storable = callPattern == 38 || !b.m100;
    macro_seek_block(n, " file seek error ... macro_ctl 1\n");
    if (callPattern != 38) {
        for (int i = 0; i < job.blockLines[n]; ++i) {
            src_read();
            if (current_pattern() == 48)
                storable = false;
        }
    }
    macro_restore_line(call);
    subprog_slot_assign(n);
    GenMacro& macro = job.macros[n];

    const long keptSize = job.totalSize;
    const long keptBlocks = job.totalBlocks;
    macro_restart_counters();
    job.counting = true;
    job.macroPhase = 'W';
    job.macroTargetKept = false;
    // The laser build's controller is an FS controller: a condition line in a macro does not
    // switch the conditions to explicit ones.
    macro_write_lines(n, macro, call, storable, false, " file seek error ... macro_ctl 3\n");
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
    if (macro.storage != -1) {
        job.curX = savedX;
        job.curY = savedY;
    }
    macro_close_working_file();
    macro_dispatch_in_phase('R');
    beamMacroMerge(n);
    job.macroPhase = 'W';
}

void beam_macro_statement() {
    GenJob& job = gen_job();
    const int n = beam_macro_number();
    const char phase = job.macroPhase;
    if (n == 0 || phase == 'R')
        return;
    std::int32_t x = src_item(307).value, y = src_item(308).value;
    if (!job.metric) {
        // Ten-thousandths of an inch to thousandths.
        x /= 10;
        y /= 10;
    }
    const int k = macro_storage_word(n);
    if (phase == 'P' || phase == 'U' || phase == 'W')
        beamG93(x, y);
    else if (phase == 'S')
        put_block_c();
    // A part that leaves its side on ends its stored lines without it: each call starts as the
    // part program starts, with no side.
    if ((phase == 'V' || phase == 'T') && beam_state().sideWritten != 0) {
        put_text("G00G40");
        put_block_c();
        beam_state().sideWritten = 0;
    }
    if (phase != 'P' && phase != 'Q') {
        const char letter[2] = {phase == 'S' ? 'U' : phase == 'T' ? 'V' : phase, '\0'};
        beamWordBlock(letter, k);
    }
    if (phase == 'W')
        macro_size_settled(n);
    // The stored macro runs at once where the controller only stored it, and always when the
    // rewrite makes the storages sub-programs: the call is then the macro's one cut.
    if ((phase == 'V' || phase == 'T') &&
        (beam_state().rewriteSwitch == 1 || macro_stored_without_running()))
        beamWordBlock("W", k);
    if (phase == 'V' || phase == 'W' || phase == 'Q')
        beamG93(0, 0);
    else if (phase == 'T')
        put_block_c();
}

bool beam_calls_macro(int pattern) {
    return pattern == 7 || pattern == 23 || pattern == 38 || pattern == 336;
}
