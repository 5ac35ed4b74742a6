// The M-code state machine.
#include "ncgen/core/mcodes.h"

#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "ncgen/core/textutil.h"
#include "ncgen/core/tools.h"

#include <algorithm>
#include <string>

namespace {

// Translates the bit flags of source items into M-code blocks, comparing them with states kept in
// GenJob so that most switches are written only when they change. put_mcodes runs the steps that
// come ahead of a statement and mcodes_after those that follow it, unless the variant supplies its
// own. Several steps share the tool M-code state, so their order decides whether a code is written
// again. The feed, material start and clamp blocks are written here too.
bool bit(std::int32_t value, int n) {
    return ((static_cast<std::uint32_t>(value) >> n) & 1u) != 0;
}

// "M" followed by a number, as its own block.
void mBlock(int number) {
    put_word_c("M", number, 0, 0.0, 1, kWordRaw);
    put_block_c();
}

// The on and off codes of a two-state switch, written only when the state changes.
void follow(int& state, bool wanted, const char* on, const char* off) {
    if (wanted && !state) {
        put_code_block(on);
        state = 1;
    } else if (!wanted && state) {
        put_code_block(off);
        state = 0;
    }
}

void dwellBlock(bool found75, std::int32_t value75) {
    if (found75 && value75 > 0)
        put_g04(value75);
}

// The tool M code state becomes `code`: "M13" when a code ends (or always between two codes on
// an F-VOXA controller), "M" with code + 500 for a code.
void switchToolMCode(int code) {
    GenJob& job = gen_job();
    // Example: going from 12 to 15 writes "M13" and "M515" on an F-VOXA controller, but only
    // "M515" elsewhere.
    if (job.toolMCode > 0 && (code == 0 || job.fvoxa))
        put_code_block("M13");
    if (code >= 1)
        mBlock(code + 500);
    job.toolMCode = code;
}

} // namespace

void mcodes_front(std::int32_t f) {
    GenJob& job = gen_job();
    follow(job.s1, bit(f, 0), "M08", "M09");
    if (bit(f, 17))
        put_code_block("M00");
    if (bit(f, 19))
        put_code_block("M01");

    // With both bits set the pair ends in the state it began with, so s2 is left alone: on gives
    // "M81" then "M80", off gives "M80" then "M81".
    if (bit(f, 26) && bit(f, 28)) {
        put_code_block(job.s2 ? "M81" : "M80");
        put_code_block(job.s2 ? "M80" : "M81");
    } else if (bit(f, 26) && !job.s2) {
        put_code_block("M80");
        job.s2 = 1;
    } else if (bit(f, 28) && job.s2) {
        put_code_block("M81");
        job.s2 = 0;
    }
}

// One state with two values and no off code. If both bits are set, the second block is tested last
// and the state ends as 'R'.
void mcodes_s3(std::int32_t f, const char* on30, const char* on31) {
    GenJob& job = gen_job();
    if (bit(f, 30) && job.s3 != 'S') {
        put_code_block(on30);
        job.s3 = 'S';
    }
    if (bit(f, 31) && job.s3 != 'R') {
        put_code_block(on31);
        job.s3 = 'R';
    }
}

void mcodes_s4(std::int32_t f) {
    GenJob& job = gen_job();
    // Only bit 8 keeps the state on. Bit 9 alone can start it, but the next call without bit 8
    // ends it.
    if (job.s4 && !bit(f, 8)) {
        put_code_block("M13");
        job.s4 = 0;
        // The "M13" written here ends the tool M code as well, so its state is cleared and
        // mcodes_tool_code will write the code afresh.
        job.toolMCode = 0;
    } else if (!job.s4 && (bit(f, 8) || bit(f, 9))) {
        put_code_block("M12");
        job.s4 = 1;
    }
}

const _tools& mcodes_tool() {
    std::int32_t v37 = 0;
    bool found37 = false;
    src_get_item(37, v37, found37);
    // The line's own item 37 wins over the current station.
    return station_record(found37 ? v37 : gen_job().curStation);
}

void mcodes_index_states(std::int32_t v211, const _tools& tool, bool withS8) {
    GenJob& job = gen_job();
    const bool wanted = job.argB != 0 ? tool.tool_flag == 'Y' : bit(v211, 8);
    follow(job.autoIndex, wanted, "M690", "M691");
    // The step sits in bits 16 to 23. Example: 196608 is 3 shifted up by 16, which gives step 3
    // and "M683". Zero and values above 5 leave the step unchanged.
    const int step = static_cast<int>((static_cast<std::uint32_t>(v211) >> 16) & 0xffu);
    if (step >= 1 && step <= 5 && step != job.indexStep) {
        mBlock(680 + step);
        job.indexStep = step;
    }
    follow(job.s5, bit(v211, 9), "M692", "M693");
    follow(job.s6, bit(v211, 10), "M694", "M695");
    if (withS8)
        follow(job.s8, bit(v211, 11), "M696", "M697");
    follow(job.s7, bit(v211, 12), "M120", "M121");
}

// put_auto_index_off uses the same off codes; the two selections must stay in step, or the switch
// would be ended with the wrong code.
void mcodes_auto_index_by_tool(const _tools& tool) {
    GenJob& job = gen_job();
    const char* on = job.kalder ? "M690"
                                : (job.mcodeFamily == 1   ? "M80"
                                   : job.mcodeFamily == 2 ? "M84"
                                                          : "M82");
    const char* off = job.kalder ? "M691"
                                 : (job.mcodeFamily == 1   ? "M81"
                                    : job.mcodeFamily == 2 ? "M85"
                                                           : "M83");
    follow(job.autoIndex, tool.tool_flag == 'Y', on, off);
}

void mcodes_tool_code(const _tools& tool, bool found211, std::int32_t v211, bool found212,
                      std::int32_t v212) {
    GenJob& job = gen_job();
    const int pattern = nssource::patternCode(job.line);
    const bool kalTool = job.kalder && tool_shape_is(tool, "SP") && tool_sp_name_is(tool, "KAL");
    // This case writes the code and ends it at once, without comparing it with the last one, so
    // each such line gets both blocks. Tool digits 512 give 12 and therefore "M512"; digits below
    // 500 are held at 0.
    if (kalTool && pattern == 2) {
        const int code = std::max(0, tool_mcode_digits(tool) - 500);
        mBlock(code + 500);
        put_code_block("M13");
        job.s4 = 0;
        job.toolMCode = 0;
        return;
    }
    if (job.argA == 0 && found211 && v211 >= 0) {
        // The top byte gives the last part of the code and the low three bits the hundreds.
        // Example: 201326594 holds 12 in the top byte and 2 in the low bits, giving 212, written
        // as "M712".
        const int code = static_cast<int>(static_cast<std::uint32_t>(v211) >> 24) +
                         100 * static_cast<int>(v211 & 7);
        if (code == job.toolMCode)
            return;
        switchToolMCode(code);
        // A value above 16777215 has a nonzero top byte, which supplies a second code. It is
        // reached only when the first code has changed.
        if (job.fvoxa && found212 && v212 > 16777215)
            mBlock(static_cast<int>(static_cast<std::uint32_t>(v212) >> 24) + 500);
        return;
    }
    if (!job.kalder)
        return;
    int code = std::max(0, tool_mcode_digits(tool) - 500);
    // Outside pattern 3 such a tool asks for no code, so one still running is ended below.
    if (kalTool && pattern != 3)
        code = 0;
    // These codes leave the running state untouched. Example: digits 650 give 150 and write
    // nothing, while 696 gives 196 and goes on.
    if ((code >= 100 && code <= 199 && code != 196) || code >= 500)
        return;
    if (code != job.toolMCode)
        switchToolMCode(code);
}

void put_mcodes(std::int32_t f, bool found211, std::int32_t v211, bool found212,
                std::int32_t v212) {
    GenJob& job = gen_job();
    // A variant with its own method replaces the whole sequence, not one step of it.
    if (job.variant->putMcodesBefore)
        return job.variant->putMcodesBefore(f, found211, v211, found212, v212);
    const bool family12 = job.mcodeFamily == 1 || job.mcodeFamily == 2;
    mcodes_front(f);
    mcodes_s3(f, family12 ? "M83" : "M85", family12 ? "M82" : "M84");
    // Has to precede mcodes_tool_code: when it ends s4 it also clears the tool code. With code 12
    // running, "M13" is followed by "M512" again.
    mcodes_s4(f);
    const _tools& tool = mcodes_tool();
    if (job.kalder && found211)
        mcodes_index_states(v211, tool, false);
    else
        mcodes_auto_index_by_tool(tool);
    mcodes_tool_code(tool, found211, v211, found212, v212);
}

void mcodes_after(std::int32_t f, bool found75, std::int32_t value75, bool m13Step) {
    GenJob& job = gen_job();
    if (m13Step && job.s4 && bit(f, 10)) {
        put_code_block("M13");
        job.s4 = 0;
        job.toolMCode = 0;
    }
    // Both bits make a pulse that returns to the state before it, so s2 is not changed. From the
    // off state the dwell falls between "M80" and "M81"; bit 7 replaces the pair with the dwell
    // followed by "M180".
    if (bit(f, 25) && bit(f, 27)) {
        if (job.s2) {
            put_code_block("M81");
            put_code_block("M80");
        } else {
            if (bit(f, 29))
                put_code_block("M692");
            if (bit(f, 7)) {
                dwellBlock(found75, value75);
                put_code_block("M180");
            } else {
                put_code_block("M80");
                dwellBlock(found75, value75);
                put_code_block("M81");
            }
        }
    } else if (bit(f, 25)) {
        if (bit(f, 29))
            put_code_block("M692");
        put_code_block("M80");
        job.s2 = 1;
        dwellBlock(found75, value75);
    } else if (bit(f, 27)) {
        // Written whenever its bit is set, even if s2 is already off.
        put_code_block("M81");
        job.s2 = 0;
    }
    if (bit(f, 16))
        put_code_block("M00");
    if (bit(f, 18))
        put_code_block("M01");
}

void put_mcodes_after_c(std::int32_t f, bool found75, std::int32_t value75) {
    GenJob& job = gen_job();
    if (job.variant->putMcodesAfter)
        return job.variant->putMcodesAfter(f, found75, value75);
    mcodes_after(f, found75, value75, true);
}

void put_feed(std::int32_t value102) {
    GenJob& job = gen_job();
    // Zero is taken as 1, so a missing feed and a feed of 1 share one state and no block is
    // written between them.
    const int feed = value102 == 0 ? 1 : value102;
    if (feed == job.feed)
        return;
    put_word_c("F", feed, 0, 0.0, 1, kWordRaw);
    put_block_c();
    job.feed = feed;
}

void put_feed_hi(std::int32_t value103) {
    // In plasma mode the punching statements take the plasma M-codes instead; only the dwell
    // keeps its feed word.
    if (gen_job().plasmaMode && current_pattern() != 34)
        return;
    // The feed is the upper 16 bits: 131072 gives 2, while 65535 and anything lower gives 1.
    put_feed(value103 > 65535 ? static_cast<std::int32_t>(value103 >> 16) : 1);
}

void put_kalder_start(bool thicknessGiven, std::int32_t thickness, bool codeGiven,
                      std::int32_t code) {
    GenJob& job = gen_job();
    double a = 0.0;
    // A given thickness is in thousandths, so 3000 becomes 3.0. Without it the job's thickness
    // serves if positive, and last a fixed value chosen by the metric flag.
    if (thicknessGiven)
        a = thickness * 0.001;
    else if (job.thickness > 0.0f)
        a = job.thickness;
    else
        a = job.metric ? 6.299 : 0.248;
    put_text("G06");
    if (!job.variant->startAOnlyPositive || a > 0.0)
        put_word_c("A", 0, 0, a, 0, kWordLength);
    if (job.lorka && job.variant->lorkaStart) {
        // LORKA machines take the material code as a C length word and no "M13".
        if (codeGiven)
            put_word_c("C", 0, 0, code * 0.001, 0, kWordLength);
        put_block_c();
        job.lastKind = 6;
        return;
    }
    int b = 0;
    // A code from the source line wins over the material name. Otherwise names starting with "AL"
    // give 2, with "SUS" 1, and all others 0.
    if (codeGiven)
        b = code;
    else if (ncgen::beginsNoCase(job.material, "AL"))
        b = 2;
    else if (ncgen::beginsNoCase(job.material, "SUS"))
        b = 1;
    put_word_c("B", b, 0, 0.0, 1, kWordRaw);
    put_block_c();
    put_code_block("M13");
    job.lastKind = 6;
}

void put_g05_clamps() {
    const GenJob& job = gen_job();
    put_text("G05");
    // The second clamp is written only together with the first; if the first is zero, "G05" stands
    // alone.
    if (job.clamps[0] != 0) {
        put_word_c("I", 0, 0, job.clamps[0] * 0.001, 0, kWordLength);
        if (job.clamps[1] != 0)
            put_word_c("J", 0, 0, job.clamps[1] * 0.001, 0, kWordLength);
    }
    put_block_c();
}

void put_auto_index_off() {
    GenJob& job = gen_job();
    if (!job.autoIndex)
        return;
    put_code_block(job.kalder             ? "M691"
                   : job.mcodeFamily == 1 ? "M81"
                   : job.mcodeFamily == 2 ? "M85"
                                          : "M83");
    // Clearing the state lets the next tool that needs auto-index switch it on again.
    job.autoIndex = 0;
}
