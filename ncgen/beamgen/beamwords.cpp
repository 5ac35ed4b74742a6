// The laser build's words, blocks, rapid move and laser steps.
#include "ncgen/beamgen/beamwords.h"

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/core/job.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/source.h"

namespace {

// A length rounded to 10^-decimals, its trailing zeros removed; the point and a leading zero
// stay: 2 "2.", 0.75 "0.75", -0.0012 "-0.0012", 0 "0.".
std::string beamLengthForm(double value, int decimals) {
    const double scale = decimals == 4 ? 10000.0 : 1000.0;
    const long long n = round_half_away(value, 0.5 / scale, scale);
    std::string text = printed(decimals == 4 ? "%.4f" : "%.3f",
                               static_cast<double>(n < 0 ? -n : n) / scale);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    return n < 0 ? "-" + text : text;
}

// Hundredths: on family 6 "%.2f" without trailing zeros and without a leading zero when a digit
// follows the point (0.5 ".5", 0 "0."); on the other families the whole number of hundredths.
std::string beamHundredths(double value) {
    const long long n = round_half_away(value, 0.005, 100.0);
    if (gen_job().family != 6)
        return printed("%.0f", static_cast<double>(n));
    std::string text = printed("%.2f", static_cast<double>(n < 0 ? -n : n) / 100.0);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (text.size() > 2 && text[0] == '0')
        text.erase(0, 1);
    return n < 0 ? "-" + text : text;
}

bool bit(std::int32_t flags, int n) {
    return (static_cast<std::uint32_t>(flags) >> n) & 1u;
}

} // namespace

std::string beam_word_text(double value, int kind) {
    const GenJob& job = gen_job();
    const char digits = beam_state().digits;
    switch (kind) {
    case kWordSource:
        value /= job.metric ? 1000.0 : 10000.0;
        [[fallthrough]];
    case kWordLength:
    case kWordMilli3: {
        // Kind 6 comes in thousandths.
        const bool milli = kind == kWordMilli3;
        const double length = milli ? value * 0.001 : value;
        if (!job.metric && digits == '4')
            return beamLengthForm(length, 4);
        if (job.metric && digits == '3')
            return beamLengthForm(length, 3);
        if (job.metric && !milli)
            return beamHundredths(length);
        return printed("%.0f", static_cast<double>(round_half_away(length, 0.0005, 1000.0)));
    }
    case kWordAngle:
        while (value >= 360.0)
            value -= 360.0;
        while (value <= -360.0)
            value += 360.0;
        return beamHundredths(value);
    case kWordHundred:
        return beamHundredths(value);
    case kWordMilli2:
        return beamHundredths(value * 0.001);
    default:
        return printed("%.0f", value);
    }
}

void beam_put_word(const char* letter, int intA, int intB, double realX, int source, int kind) {
    const double value = source == 1 ? intA : (source == 2 ? intB : realX);
    check_word_range(letter, value, kind);
    GenJob& job = gen_job();
    job.block += letter;
    job.block += beam_word_text(value, kind);
}

double beam_length(std::int32_t value) {
    return gen_job().metric ? value * 0.001 : value * 0.0001;
}

bool beam_is_shape(int pattern) {
    return (pattern >= 303 && pattern <= 309) || pattern == 335 || pattern == 339;
}

int beam_rapid(std::int32_t x, std::int32_t y) {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    const double rx = beam_length(x), ry = beam_length(y);
    if (b.clampAvoidance)
        laser_rapid_detour(x, y);
    const std::int32_t cx = to_units_int(job.curX), cy = to_units_int(job.curY);
    if (cx != x || cy != y || b.headAfterPattern) {
        if (!beam_is_shape(current_pattern())) {
            // Words equal to the position may be left out, but not right after a shape, whose
            // statement moved the head in a way the controller does not carry on from.
            const bool omit =
                b.omitUnchanged && !beam_is_shape(b.lastCutting) && !b.headAfterPattern;
            put_text("G00");
            if (!(omit && x == cx))
                put_word_c("X", 0, 0, rx, 0, kWordLength);
            if (!(omit && y == cy))
                put_word_c("Y", 0, 0, ry, 0, kWordLength);
            put_block_c();
        }
        // A shape statement carries its own point.
        b.headAfterPattern = false;
    }
    job.curX = static_cast<float>(rx);
    job.curY = static_cast<float>(ry);
    return cx != x || cy != y ? 1 : 0;
}

void beam_rapid_move(std::int32_t x, std::int32_t y) {
    (void)beam_rapid(x, y);
}

void beam_mcodes_before(std::int32_t flags) {
    BeamState& b = beam_state();
    if (!b.m80 && bit(flags, 27)) {
        put_code_block("M80");
        b.m80 = true;
    }
    if (b.m80 && bit(flags, 29)) {
        put_code_block("M81");
        b.m80 = false;
    }
    if (!b.m00Latch && flags < 0)
        put_code_block("M00");
    b.m00Latch = false;
}

void beam_mcodes_after(std::int32_t flags) {
    BeamState& b = beam_state();
    if (!b.m80 && bit(flags, 26)) {
        put_code_block("M80");
        b.m80 = true;
    }
    if (b.m80 && bit(flags, 28)) {
        put_code_block("M81");
        b.m80 = false;
    }
    if (bit(flags, 30)) {
        put_code_block("M00");
        b.m00Latch = true;
    }
}

void beam_e_word() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (job.conditionSwitch == 1)
        return;
    if (l.condition < 1 || l.condition > 10)
        l.condition = l.tb2DefaultCondition + 1;
    // A condition still 0 or less (a default of -1 or less) gives the block E2.
    const int i = l.condition > 0 ? l.condition - 1 : 1;
    if (i == l.lastE)
        return;
    put_text("E");
    put_word_c("", i + 1, 0, 0.0, 1, kWordRaw);
    put_block_c();
    l.lastE = i;
}
