// TurretGen's word, block and M-code layer.
#include "ncgen/turretgen/layer.h"

#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "ncgen/turretgen/plasma.h"

namespace {

// In plasma mode the punching statements take the plasma M-codes of item 201 (only when it is
// there) in place of the punching ones.
void plasmaCodes(void (*codes)(std::int32_t)) {
    std::int32_t value = 0;
    bool found = false;
    src_get_item(201, value, found);
    if (found)
        codes(value);
}

} // namespace

std::string turret_word_text(double value, int kind) {
    if (kind < kWordLength || kind > kWordAngle)
        return printed("%.0f", value);
    const GenJob& job = gen_job();
    if (kind == kWordAngle) {
        while (value >= 360.0)
            value -= 360.0;
        while (value <= -360.0)
            value += 360.0;
    }
    const bool thousandths = kind == kWordLength && !job.metric;
    const long long n =
        thousandths ? round_half_away(value, 0.0005, 1000.0) : round_half_away(value, 0.005, 100.0);
    if (n == 0)
        return "0";
    if (job.family != 6)
        return printed("%.0f", static_cast<double>(n));
    const int decimals = thousandths ? 3 : 2;
    return decimal_form(static_cast<double>(n) * (thousandths ? 0.001 : 0.01), decimals);
}

void turret_put_word(const char* letter, int intA, int intB, double realX, int source, int kind) {
    const double value = source == 1 ? intA : (source == 2 ? intB : realX);
    // The turret build scales only lengths, hundredths and angles; the others it writes raw.
    if (kind >= kWordLength && kind <= kWordAngle)
        check_word_range(letter, value, kind);
    GenJob& job = gen_job();
    job.block += letter;
    job.block += turret_word_text(value, kind);
}

void turret_put_block() {
    GenJob& job = gen_job();
    std::string block;
    block.swap(job.block);
    // The skip mark goes in front of every block of a block-delete line, as in the core.
    if (job.skip)
        block.insert(0, "/");
    if (block.size() >= 2 && block.size() <= 4 && block[0] == 'M' &&
        block.substr(0, 4) == job.lastBlock && !job.unloaderMode2)
        return;
    const bool percent = !block.empty() && block[0] == '%';
    if (((job.plasmaPostOnly && job.plasmaMode) || block.size() < 2) && !percent)
        return;
    if (write_block(block))
        return;
    // The storage start ("U") and end ("V") switch the counting; they, and skipped blocks, count
    // as empty; comments do not count.
    std::string counted;
    bool asEmpty = true;
    if (block.find('U') != std::string::npos) {
        job.counting = true;
    } else if (block.find('V') != std::string::npos) {
        job.counting = false;
    } else if (block.find('/') == std::string::npos) {
        counted = block.substr(0, block.find_first_of(" ("));
        asEmpty = false;
    }
    count_block(counted);
    job.lastBlock = asEmpty ? std::string() : block.substr(0, 4);
}

void turret_put_mcodes_before(std::int32_t f, bool found211, std::int32_t v211, bool found212,
                              std::int32_t v212) {
    GenJob& job = gen_job();
    if (job.plasmaMode) {
        plasmaCodes(plasma_mcodes_before);
        return;
    }
    mcodes_front(f);
    // M83 and M82 on every machine (no M85/M84 here).
    mcodes_s3(f, "M83", "M82");
    mcodes_s4(f);
    const _tools& tool = mcodes_tool();
    if (job.kalder && found211)
        mcodes_index_states(v211, tool, true);
    else
        mcodes_auto_index_by_tool(tool);
    mcodes_tool_code(tool, found211, v211, found212, v212);
    if (job.lorka && found211) {
        const int step = static_cast<int>((static_cast<std::uint32_t>(v211) >> 16) & 0xfu);
        if (step >= 1 && step <= 6 && step != job.lorkaStep) {
            put_word_c("M68", step, 0, 0.0, 1, kWordRaw);
            put_block_c();
            job.lorkaStep = step;
        }
    }
}

void turret_put_mcodes_after(std::int32_t f, bool found75, std::int32_t value75) {
    if (gen_job().plasmaMode) {
        plasmaCodes(plasma_mcodes_after);
        return;
    }
    mcodes_after(f, found75, value75, !gen_job().kalder);
}
