// The ZRN text: lines ended by CR LF, blocks of words without separators, at most 49 characters a
// block. Written through an ordinary stream with explicit line ends.
#include "postpro/shearpost/zrn.h"

#include "platform/nstnotice/nstnotice.h"

#include <cmath>
#include <cstdlib>

namespace nstzrn {

// The functions below share this one job state. A block grows word by word in zj.block and goes
// out through write_block, so a new block must not be started before the previous one is written.
// The last position, T and M kept here decide what later blocks may leave out.
ZrnJob zj;

namespace {

// The local static is initialised on the first call, so a handler can be installed even while
// other static objects are still being constructed.
ZrnExit& installedExit() {
    static ZrnExit exit = nullptr;
    return exit;
}

} // namespace

void ResetZrnJob() {
    // The stream is closed before the assignment below replaces the pointer to it. The installed
    // exit handler is not part of zj and survives the reset.
    if (zj.out)
        std::fclose(zj.out);
    zj = ZrnJob{};
}

// Returns the handler that was in place so that the caller can put it back; nullptr makes zrn_exit
// go straight to std::exit.
ZrnExit SetZrnExit(ZrnExit exit) {
    const ZrnExit previous = installedExit();
    installedExit() = exit;
    return previous;
}

void zrn_exit(int code) {
    // A handler that returns does not prevent the end of the process. To keep the process alive it
    // must leave another way, such as by throwing.
    if (installedExit())
        installedExit()(code);
    std::exit(code);
}

} // namespace nstzrn

using namespace nstzrn;

namespace {

constexpr float kInchPerMillimetre = 2.54f; // hundredths of a millimetre per thousandth of an inch

void writeLine(const std::string& text) {
    // Without an open stream the text is dropped silently, while the callers still clear the block
    // and update their memories.
    if (!zj.out)
        return;
    std::fwrite(text.data(), 1, text.size(), zj.out);
    std::fwrite("\r\n", 1, 2, zj.out);
}

// Steps 1 to 4 of the positioning blocks: the position memory, the notch clamp, the unit and the
// table size of G92.
void prepareAxes(int g, float& x, float& y) {
    if (g == 90 || g == 70 || g == 92 || g == 72 || g > 99) {
        // The memory is taken before the clamp and the unit change, so it holds the coordinates as
        // passed in. A value of 1000000 or more leaves that axis as it was.
        if (x < 1000000.0f)
            zj.lastX = x;
        if (y < 1000000.0f)
            zj.lastY = y;
    }
    // The clamp works in hundredths of a millimetre and must precede the inch division: -5 becomes
    // -700, which an inch machine then receives as -276 after rounding.
    if (zj.notch && (g == 90 || g == 70)) {
        if (x < 0.0f)
            x = -700.0f;
        if (y < 0.0f)
            y = -700.0f;
    }
    if (zj.inch) {
        x /= kInchPerMillimetre;
        y /= kInchPerMillimetre;
    }
    // For G92 the passed coordinates are replaced here, after they have gone into the position
    // memory. A tableLength of 12700 gives X1270 on a metric machine and X12700 on an inch
    // machine.
    if (g == 92) {
        // Metric: the table in hundredths of a millimetre; inch: in thousandths of an inch.
        x = zj.inch ? static_cast<float>(zj.tableLength) : zj.tableLength / 10.0f;
        y = zj.inch ? static_cast<float>(zj.tableWidth) : zj.tableWidth / 10.0f;
    }
}

void appendAxes(int g, float x, float y) {
    // A g of 1000 or more writes no G word, yet prepareAxes has still remembered its position
    // because it is above 99.
    if (g < 1000)
        append_word("G" + code_text(g));
    if (x <= 1000000.0f)
        append_word("X" + length_text(x));
    if (y <= 1000000.0f)
        append_word("Y" + length_text(y));
}

// The H and V words of the current unloading location: thousandths over 10 on a metric machine
// (hundredths of a millimetre), as they are on an inch machine.
void appendUnloadLocation() {
    const float h = zj.inch ? static_cast<float>(zj.unloadX) : zj.unloadX / 10.0f;
    const float v = zj.inch ? static_cast<float>(zj.unloadY) : zj.unloadY / 10.0f;
    append_word("H" + decimal_text(h, zj.inch));
    append_word("V" + decimal_text(v, zj.inch));
}

// Part types count from 1, so type 1 is element 0; a number outside the list gives nullptr. The
// pointer is valid only until the vector reallocates.
const PartType* partType(int type) {
    if (type < 1 || type > static_cast<int>(zj.partTypes.size()))
        return nullptr;
    return &zj.partTypes[static_cast<std::size_t>(type - 1)];
}

} // namespace

std::string code_text(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string integer_text(int n) {
    return std::to_string(n);
}

std::string length_text(float v) {
    // Rounds halves away from zero: 12.5 gives 13 and -12.5 gives -13.
    return std::to_string(std::lround(static_cast<double>(v)));
}

std::string decimal_text(float v, bool inch) {
    char text[64];
    // The fixed width pads with leading blanks, which the loop below removes because words carry
    // no separators. A value of 1234 becomes 12.34 in metric and 1.234 in inch.
    std::snprintf(text, sizeof text, inch ? "%9.3f" : "%9.2f",
                  static_cast<double>(v) / (inch ? 1000.0 : 100.0));
    std::string out;
    for (const char* c = text; *c; ++c)
        if (*c != ' ')
            out += *c;
    return out;
}

void append_word(const std::string& word) {
    // The length is tested before the word is added, so the block never exceeds kBlockMax. It is
    // emptied before zrn_exit, so a handler that throws leaves no half-built block behind.
    if (zj.block.size() + word.size() > static_cast<std::size_t>(kBlockMax)) {
        disp_error("ZRN post fatal error: String buffer overflow!!");
        zj.block.clear();
        zrn_exit(kExitFatal);
    }
    zj.block += word;
}

void write_block() {
    writeLine(zj.block);
    zj.block.clear();
}

void put_opening(const std::string& oText) {
    writeLine(" ");
    if (!oText.empty())
        writeLine(oText.substr(0, 5));
}

// The M word is written even when it repeats, and lastM is not updated, so an M sent here does not
// count as the previous one for put_block_t.
void put_block(int g, float x, float y, int m) {
    prepareAxes(g, x, y);
    zj.block.clear();
    appendAxes(g, x, y);
    if (m < kNoCode)
        append_word("M" + code_text(m));
    write_block();
}

void put_block_t(int g, float x, float y, int t, int m) {
    prepareAxes(g, x, y);
    zj.block.clear();
    appendAxes(g, x, y);
    if (t < kNoCode && t != zj.lastT) {
        append_word("T" + code_text(t));
        zj.lastT = t;
    }
    if (m < kNoTMcode) {
        // The substitution comes before the comparison so that lastM holds 3050. A second M3 then
        // compares equal and is left out, except on G10, which repeats its M word.
        if (zj.m03Substitution && m == 3)
            m = 3050;
        if (m != zj.lastM || g == 10)
            append_word("M" + code_text(m));
        zj.lastM = m;
    }
    write_block();
}

void put_cycle_g105(float i, float j, float p, float q, int k, float x) {
    if (zj.inch) {
        i /= kInchPerMillimetre;
        j /= kInchPerMillimetre;
        p /= kInchPerMillimetre;
        q /= kInchPerMillimetre;
        x /= kInchPerMillimetre;
    }
    zj.block.clear();
    append_word("G105");
    append_word("I" + decimal_text(i, zj.inch));
    append_word("J" + decimal_text(j, zj.inch));
    append_word("P" + decimal_text(p, zj.inch));
    append_word("Q" + decimal_text(q, zj.inch));
    // The K word takes the last decimal digit only: 12 is written as K2.
    append_word("K" + std::to_string(k % 10));
    append_word("X" + decimal_text(x, zj.inch));
    write_block();
}

void put_part_definition(int type) {
    const PartType* part = partType(type);
    if (!part)
        return;
    // Spacing is part of the size given to the machine: 100 mm plus a spacing of 5 mm gives 10500
    // hundredths, written as A105.00.
    float a = (zj.spacingX + part->sizeX) * 100.0f;
    float b = (zj.spacingY + part->sizeY) * 100.0f;
    float t = zj.thickness * 100.0f;
    if (zj.inch) {
        a /= kInchPerMillimetre;
        b /= kInchPerMillimetre;
        t /= kInchPerMillimetre;
    }
    zj.block.clear();
    append_word("G49");
    append_word("S" + integer_text(type));
    append_word("A" + decimal_text(a, zj.inch));
    append_word("B" + decimal_text(b, zj.inch));
    append_word("Q" + integer_text(part->mcode - 1));
    append_word("T" + decimal_text(t, zj.inch));
    write_block();
}

void put_unload_cut(float x, float y, int t, int type) {
    // This call must precede appendUnloadLocation, which reads the location from zj as it stands
    // then. An unknown type skips the call, but the block is still written with the current
    // location.
    if (const PartType* part = partType(type))
        zrn_next_unload_location(part->orderNumber);
    if (zj.inch) {
        x /= kInchPerMillimetre;
        y /= kInchPerMillimetre;
    }
    zj.block.clear();
    append_word("G48");
    append_word("X" + decimal_text(x, zj.inch));
    append_word("Y" + decimal_text(y, zj.inch));
    appendUnloadLocation();
    append_word("T" + integer_text(t));
    append_word("S" + integer_text(type));
    write_block();
}

void put_unload_move(int type) {
    if (const PartType* part = partType(type))
        zrn_next_unload_location(part->orderNumber);
    zj.block.clear();
    append_word("G10");
    appendUnloadLocation();
    append_word("S" + integer_text(type));
    write_block();
}

void put_thickness_code() {
    if (zj.thicknessCodeText.empty() || zj.thicknessCodeText == "0")
        return;
    // The code's first two characters; a one-digit code is written alone.
    zj.block.clear();
    append_word("/M" + zj.thicknessCodeText.substr(0, 2));
    write_block();
}

void put_optional_m33() {
    zj.block.clear();
    append_word("/M33");
    write_block();
}
