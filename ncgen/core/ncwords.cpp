// NC words and blocks.
#include "ncgen/core/ncwords.h"

#include "ncgen/core/job.h"

#include "ncshape/core/ncarith.h"

#include <cstdio>
#include <cstring>

void write_or_fail(FILE* stream, const std::string& text, const std::string& path) {
    // A null stream drops the text without an error; only a short write on an open stream ends the
    // run.
    if (!stream)
        return;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
        gen_fail(path, " file write error\n");
}

long long round_half_away(double value, double half, double scale) {
    // The half moves the value away from zero on its own side, so the truncating cast rounds both
    // signs alike: 0.126 with 0.005 and 100 becomes 13.1 and then 13, and -0.126 gives -13.
    const double scaled = value >= 0.0 ? (value + half) * scale : (value - half) * scale;
    // Both limits are tested before the cast, because converting a double outside the range of
    // long long is undefined.
    if (scaled >= 9.0e18)
        return 9000000000000000000LL;
    if (scaled <= -9.0e18)
        return -9000000000000000000LL;
    return static_cast<long long>(scaled);
}

std::string printed(const char* format, double value) {
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string decimal_form(double value, int decimals) {
    std::string sign;
    if (value < 0.0) {
        sign = "-";
        value = -value;
    }
    std::string text = printed(decimals == 3 ? "%.3f" : "%.2f", value);
    // The loop stops at the decimal point, so "12.00" keeps it as "12.". A value of 0 would shrink
    // to a bare ".", which is why word_text returns "0" before it gets here.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.front() == '0')
        text.erase(0, 1);
    return sign + text;
}

std::string word_text(double value, int kind) {
    const GenJob& job = gen_job();
    if (kind < kWordLength || kind > kWordMilli3) {
        if (kind == kWordRaw && job.laserFeedFormat) {
            // With its point in both units: the controller reads a feed without one in
            // hundredths, so 3000 hundredths written "30" would be a feed of 0.3.
            const double feed = value * 0.01;
            std::string text = printed("%.2f", feed);
            while (!text.empty() && text.back() == '0')
                text.pop_back();
            return text;
        }
        return printed("%.0f", value);
    }
    int decimals = 2;
    switch (kind) {
    case kWordSource:
        value /= job.metric ? 1000.0 : 10000.0;
        decimals = (!job.metric || job.crv245) ? 3 : 2;
        break;
    case kWordLength:
        decimals = (!job.metric || job.crv245) ? 3 : 2;
        break;
    case kWordAngle:
        // Whole turns are taken off before rounding: 725 becomes 5, and 360 or -360 becomes 0.
        while (value >= 360.0)
            value -= 360.0;
        while (value <= -360.0)
            value += 360.0;
        break;
    case kWordMilli2:
        value *= 0.001;
        break;
    case kWordMilli3:
        value *= 0.001;
        decimals = 3;
        break;
    default:
        break;
    }
    const long long n = decimals == 3 ? round_half_away(value, 0.0005, 1000.0)
                                      : round_half_away(value, 0.005, 100.0);
    // Tested after rounding, so a tiny negative value such as -0.004 at two decimals is written
    // "0" and never "-0".
    if (n == 0)
        return "0";
    // Family 6 gets a decimal point, the others the bare count of the last digit: 12.5 at two
    // decimals gives n = 1250, written "12.5" or "1250".
    if (job.family == 6)
        return decimal_form(static_cast<double>(n) * (decimals == 3 ? 0.001 : 0.01), decimals);
    return printed("%.0f", static_cast<double>(n));
}

double source_word_value(double value) {
    const GenJob& job = gen_job();
    const bool three = !job.metric || job.crv245;
    const double v = value / (job.metric ? 1000.0 : 10000.0);
    // Must keep the same divisor, decimals and rounding as the kWordSource case of word_text, or
    // the number no longer matches the written word. In an inch job 12344 is 1.2344, n is 1234 and
    // the result 1.234.
    const long long n =
        three ? round_half_away(v, 0.0005, 1000.0) : round_half_away(v, 0.005, 100.0);
    return static_cast<double>(n) * (three ? 0.001 : 0.01);
}

bool radius_gives_centre(double sx, double sy, double ex, double ey, double cx, double cy,
                         double signedRadius, bool ccw) {
    // Each input passes through its written rounding first and is then narrowed to NcHeld, so the
    // test sees the numbers the words carry rather than the exact source values.
    const auto held = [](double source) { return double{NcHeld(source_word_value(source))}; };
    const bool metric = gen_job().metric;
    double x = 0, y = 0;
    if (!NcArcCentre(held(sx), held(sy), held(ex), held(ey), held(signedRadius), !ccw, metric, x,
                     y))
        return false;
    return NcRecordLength(NcHeld(x), metric) == NcRecordLength(held(cx), metric) &&
           NcRecordLength(NcHeld(y), metric) == NcRecordLength(held(cy), metric);
}

void check_word_range(const char* letter, double value, int kind) {
    if (kind < kWordLength || kind > kWordMilli3)
        return;
    const GenJob& job = gen_job();
    bool length = true;
    switch (kind) {
    case kWordSource:
        value /= job.metric ? 1000.0 : 10000.0;
        break;
    case kWordMilli2:
    case kWordMilli3:
        value *= 0.001;
        break;
    case kWordHundred:
    case kWordAngle:
        length = false;
        break;
    default:
        break;
    }
    const bool inchLength = length && !job.metric;
    // Compared in the last digit written: both limits are 9999999 of it.
    const double digits = inchLength ? 1000.0 : 100.0;
    // Example for a metric length: 99999.99 gives 9999999 and passes, 100000 gives 10000000 and
    // fails. Angles are tested as given, before word_text folds them.
    const long long n = round_half_away(value, 0.5 / digits, digits);
    if (n >= -9999999 && n <= 9999999)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "Pattern %d: %s%.*f is out of the range of its word (%s).",
                  static_cast<int>(nssource::patternCode(job.line)), letter, inchLength ? 3 : 2,
                  value, inchLength ? "9999.999" : "99999.99");
    gen_fail_text(text);
}

void put_word_c(const char* letter, int intA, int intB, double realX, int source, int kind) {
    // A variant's own writer replaces everything below, the range check included.
    if (const auto own = gen_job().variant->putWord)
        return own(letter, intA, intB, realX, source, kind);
    const double value = source == 1 ? intA : (source == 2 ? intB : realX);
    check_word_range(letter, value, kind);
    GenJob& job = gen_job();
    job.block += letter;
    job.block += word_text(value, kind);
}

void put_text(const char* text) {
    gen_job().block += text;
}

void put_block_c() {
    GenJob& job = gen_job();
    if (job.variant->putBlock)
        return job.variant->putBlock();
    std::string block;
    // The buffer is emptied before any early return below, so a dropped block cannot run into the
    // next one. The variant's writer above returns before this swap.
    block.swap(job.block);
    // The mark goes in before the tests below: an empty skipped block is just "/" and is dropped,
    // and "/M13" no longer starts with M, so it is not suppressed as a repeat.
    if (job.skip)
        block.insert(0, "/");
    if (block.size() <= 1 && block != "%")
        return;
    // The length limit of 4 matches the 4 characters kept in lastBlock; a longer block could never
    // be compared in full.
    if (block.size() >= 2 && block.size() <= 4 && block[0] == 'M' && block == job.lastBlock) {
        const int pattern = nssource::patternCode(job.line);
        if (pattern != 316 && (!job.unloaderMode2 || job.variant->repeatedMAlwaysDropped))
            return;
    }
    if (write_block(block))
        return;
    // Counting: a skipped block counts as empty; comments do not count.
    std::string counted;
    // "M13 (TEXT)" counts as "M13", and a block that starts with "(" counts as empty text. A slash
    // anywhere in the block also leaves it empty.
    if (block.find('/') == std::string::npos) {
        std::size_t cut = block.find(' ');
        if (cut == std::string::npos)
            cut = block.find('(');
        counted = block.substr(0, cut);
    }
    count_block(counted);
    // write_block sets lastBlock only for the NC text, so the macro path sets it here, from the
    // counted part.
    job.lastBlock = counted.substr(0, 4);
}

bool write_block(const std::string& block) {
    GenJob& job = gen_job();
    if (!job.macroWriting) {
        write_or_fail(job.nc, block + "\n", job.ncPath);
        job.lastBlock = block.substr(0, 4);
        return true;
    }
    write_or_fail(job.mwk, block + "\n", job.mwkPath);
    return false;
}

void count_block(const std::string& counted) {
    GenJob& job = gen_job();
    if (!job.counting)
        return;
    // An empty counted text still adds one block. For "G04X150" the size grows by 9 on family 6
    // and by 2, for G and X, elsewhere.
    ++job.blockCount;
    if (job.family == 6) {
        job.sizeCount += static_cast<long>(counted.size()) + 2;
    } else {
        for (char c : counted)
            if (c >= 'A' && c <= 'Z')
                ++job.sizeCount;
    }
}

void put_line() {
    GenJob& job = gen_job();
    std::string text;
    // Leaves lastBlock alone, so the next M block is still compared with the block before this
    // line.
    text.swap(job.block);
    text += '\n';
    write_or_fail(job.nc, text, job.ncPath);
}

void print_text(const char* text) {
    GenJob& job = gen_job();
    write_or_fail(job.nc, text, job.ncPath);
}

void put_g04(int dwell) {
    put_text("G04");
    // A dwell of 1500 is 1.5 seconds, written "X1.5" on family 6 and "X150" elsewhere.
    put_word_c("X", 0, 0, dwell * 0.001, 0, kWordHundred);
    put_block_c();
}

void put_code_block(const char* code) {
    GenJob& job = gen_job();
    // Assigns rather than appends, so words still pending in the buffer are lost; end their block
    // first. The code then goes through the repeat suppression like any other block.
    job.block = code;
    put_block_c();
}
