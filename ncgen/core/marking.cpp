// Marking ("G81" with its own check of the marking codes), the sheet thickness and material class
// ("G06" and "M13") and the feed mode ("G01" with F, or "G00").
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"

#include <string>

namespace {

// A length of the marking statement: thousandths written to 0.001.
void milliWord(const char* letter, std::int32_t value) {
    put_word_c(letter, 0, 0, value, 0, kWordMilli3);
}

// A marking code word: the letter, the code as an unsigned decimal number and a point.
void codeWord(const char* letter, std::int32_t code) {
    put_text(letter);
    // The cast makes a negative code print as a large number: -1 appears as 4294967295, and
    // marking_code_valid then rejects it.
    put_text(std::to_string(static_cast<std::uint32_t>(code)).c_str());
    put_text(".");
}

} // namespace

// Reads the code as four two-digit groups from the left. Each must be 0 to 10 or 99, and after a
// zero group only zero groups may follow. Example: 1029900 splits into 01, 02, 99, 00 and passes,
// while 1000200 splits into 01, 00, 02, 00 and fails. Zero itself passes.
bool marking_code_valid(std::int64_t code) {
    if (code < 0 || code >= 100000000)
        return false;
    bool zeroSeen = false;
    for (std::int64_t d : {1000000, 10000, 100, 1}) {
        const std::int64_t group = (code / d) % 100;
        if (group > 10 && group != 99)
            return false;
        if (group == 0)
            zeroSeen = true;
        else if (zeroSeen)
            return false;
    }
    return true;
}

// Writes the words it has even when some are missing or invalid, and gathers the faults so they
// can be appended to the same block.
void pt86_marking() {
    GenJob& job = gen_job();
    const PunchFrame f = frame_items();
    const SrcItem p = src_item(21);
    const SrcItem q = src_item(22);
    const SrcItem codeI = src_item(95);
    const SrcItem codeJ = src_item(96);
    const SrcItem codeK = src_item(97);
    // Feed and M-codes are handled before the "G81" text is started, since they write blocks of
    // their own.
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    job.block = "G81";
    job.lastKind = 81;
    // The combination machine lists every fault; a build with texts of its own names the first.
    static const char* const kFaults[8] = {
        "Missing X value in source file ", "Missing Y value in source file ",
        "Marking code not present (I) ",   "Invalid marking code (I) ",
        "Invalid marking code (J) ",       "Invalid marking code (K) ",
        "Missing P value in source file ", "Missing Q value in source file ",
    };
    const char* const* own = job.variant->markingTexts;
    std::string errors;
    // With the variant's own texts only the first fault is kept; otherwise the texts are joined in
    // the order found.
    auto fault = [&](int n) {
        if (!own)
            errors += kFaults[n];
        else if (errors.empty())
            errors = own[n];
    };
    bool xWritten = false;
    if (f.x.found) {
        const float x = item_length(f.x);
        if (x != job.curX) {
            milliWord("X", f.x.value);
            job.curX = x;
            xWritten = true;
        }
    } else {
        fault(0);
    }
    if (f.y.found) {
        const float y = item_length(f.y);
        // Y is also written when X was left out, so a marking at an unchanged position still
        // carries a coordinate. Example: a repeat at X 100, Y 50 writes only the Y word.
        if (y != job.curY || !xWritten) {
            job.curY = y;
            milliWord("Y", f.y.value);
        }
    } else {
        fault(1);
    }
    if (codeI.found) {
        codeWord("I", codeI.value);
        if (!marking_code_valid(codeI.value))
            fault(3);
    } else {
        fault(2);
    }
    // A zero J or K counts as not given and is not checked.
    if (codeJ.found && codeJ.value != 0) {
        codeWord("J", codeJ.value);
        if (!marking_code_valid(codeJ.value))
            fault(4);
    }
    if (codeK.found && codeK.value != 0) {
        codeWord("K", codeK.value);
        // A K code stands only after a J code.
        if (!marking_code_valid(codeK.value) || codeJ.value == 0)
            fault(5);
    }
    if (p.found)
        milliWord("P", p.value);
    else
        fault(6);
    if (q.found)
        milliWord("Q", q.value);
    else
        fault(7);
    tool_select(f.station.found, f.station.value);
    frame_tool_words(f, {});
    // The fault text must go out before put_block_c, which ends the block it belongs to.
    if (!errors.empty())
        put_text(((own ? " (" : "   (Error: ") + errors + ")").c_str());
    put_block_c();
    if (job.variant->markingMcodesAfter)
        put_mcodes_after_c(f.flags.value, false, 0);
}

void pt85_material() {
    GenJob& job = gen_job();
    const PunchFrame f = frame_items();
    const SrcItem thickness = src_item(83);
    const SrcItem material = src_item(20);
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    // The clamp block is limited to the time before pattern90 is set, which happens at the end of
    // this method.
    if (job.variant->lorkaG05At85 && job.lorka && !job.pattern90)
        put_g05_clamps();
    put_kalder_start(thickness.found, thickness.value, material.found, material.value);
    put_mcodes_after_c(f.flags.value, false, 0);
    // pt90_material tests this flag too, so on a variant with pattern90Once a later pattern 90
    // line writes nothing.
    job.pattern90 = true;
}

void pt90_material() {
    if (gen_job().variant->pattern90Once && gen_job().pattern90)
        return;
    const SrcItem thickness = src_item(83);
    // The material comes from item 93 here, where pt85_material takes item 20.
    const SrcItem material = src_item(93);
    put_kalder_start(thickness.found, thickness.value, material.found, material.value);
    gen_job().pattern90 = true;
}

void pt91_feed_mode() {
    GenJob& job = gen_job();
    const SrcItem mode = src_item(91);
    if (!mode.found)
        return;
    // Any letter other than 'S' or 'E' writes nothing and leaves lastKind as it was.
    const char letter = item_letter(mode);
    if (letter == 'S') {
        job.lastKind = 1;
        put_feed_mode_g01(src_item(92).value);
    } else if (letter == 'E') {
        job.lastKind = 0;
        put_code_block("G00");
    }
}
