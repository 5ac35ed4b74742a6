// The configuration sweep of the engine: its options, their combinations and the records one
// combination writes.
#include "engine/bench/configsweep.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace configsweep {

namespace {

// Each enumerator is an index into both Options() and a Combination, so this order must match the
// rows of Options(). An option added or moved in one place only would make Apply read the level of
// its neighbour.
enum : size_t {
    kLongPart,
    kCircular,
    kLimitFiller,
    kWindowFirst,
    kTrueShapeFill,
    kSpacing,
    kNestType,
    kZrnCorner,
    kRun,
    kPreselect,
    kNoCompaction,
};

// These are positions in the level lists of "nest type" and "run", so reordering those lists
// changes what the constants select.
constexpr int kNestShape = 0, kNestZrn = 2;
constexpr int kRunBatch = 1, kRunVariable = 2;

// The corner switch may be on only in a ZRN nest; elsewhere it would list the same run twice. Of
// the six pairs of nest type and corner level four remain, which cuts the full product from 4608
// combinations to 3072.
bool valid(const Combination& c) {
    return c[kNestType] == kNestZrn || c[kZrnCorner] == 0;
}

// Depth-first recursion over the options, with c as the one scratch vector that every depth
// overwrites. The last option changes fastest, so the first result is all zeros and the second
// differs only in "no compaction". This order gives the combinations their numbers, so changing it
// renumbers them.
void all(Combination& c, size_t at, std::vector<Combination>& out) {
    if (at == c.size()) {
        if (valid(c))
            out.push_back(c);
        return;
    }
    for (size_t level = 0; level < Options()[at].levels.size(); ++level) {
        c[at] = static_cast<int>(level);
        all(c, at + 1, out);
    }
}

using Pair = std::tuple<size_t, int, size_t, int>;

// With i below j a pair of options has a single form, so equal pairs from different combinations
// compare equal in the set. Eleven options give 55 pairs.
std::vector<Pair> pairs_of(const Combination& c) {
    std::vector<Pair> out;
    for (size_t i = 0; i < c.size(); ++i)
        for (size_t j = i + 1; j < c.size(); ++j)
            out.emplace_back(i, c[i], j, c[j]);
    return out;
}

bool write_zeros(const char* name, size_t size, std::string& error) {
    std::string path;
    NsMakeTempPath(name, path);
    FILE* f = textfile::open(path, "wb");
    const std::string zeros(size, '\0');
    // The null test comes first, so fwrite is not reached without an open file; a short write
    // counts as a failure too.
    const bool ok = f != nullptr && std::fwrite(zeros.data(), 1, size, f) == size;
    if (f != nullptr && std::fclose(f) != 0)
        return false;
    if (!ok)
        error = "cannot write " + path;
    return ok;
}

// The longest stock sheet of the run (selected, or of the run's material in a batch run).
bool longest_sheet(const NsNstPrHead& head, bool batch, NsStockRecord& out, std::string& error) {
    FILE* f = nullptr;
    int count = 0;
    if (!NsOpen_r_STOCKENROLL(f, count)) {
        error = "STOCKENROLL.DAT cannot be read";
        return false;
    }
    bool found = false;
    // A record that cannot be read ends the scan, and the sheets found up to there still count.
    for (int i = 0; i < count; ++i) {
        NsStockRecord r{};
        if (!NsRead_STOCKENROLL(r, f))
            break;
        // A batch run goes by the material and exact thickness in the head and ignores the
        // selected flag; an interactive run needs the flag. Both need at least one sheet in stock.
        const bool qualifies = batch ? nsfield::text(r.material) == nsfield::text(head.material) &&
                                           r.thickness == head.thickness && r.quantity >= 1
                                     : r.selected != 0 && r.quantity >= 1;
        // The strict comparison keeps the first of several equally long sheets. When nothing
        // qualifies, out stays as the caller passed it.
        if (qualifies && (!found || r.sheet_x > out.sheet_x)) {
            out = r;
            found = true;
        }
    }
    NsClose_STOCKENROLL(f);
    if (!found)
        error = "no stock sheet qualifies for the run";
    return found;
}

} // namespace

const std::vector<Option>& Options() {
    // Built once on the first call, so the returned reference stays valid. Level 0 has to stay the
    // default, because Describe leaves it out and AllCombinations starts from it.
    static const std::vector<Option> options = {
        {"long-part priority", {"on", "off"}},
        {"circular parts", {"off", "on"}},
        {"limit filler parts", {"off", "on"}},
        {"fill window first", {"off", "on"}},
        {"true-shape fill", {"on", "off"}},
        {"part spacing", {"as set", "none"}},
        {"nest type", {"Shape", "Rect", "ZRN"}},
        {"nest Y oversized parts", {"off", "on"}},
        {"run", {"interactive", "batch", "batch, variable sheet"}},
        {"sheet pre-selection", {"off", "on"}},
        {"no compaction", {"off", "on"}},
    };
    return options;
}

std::vector<Combination> AllCombinations() {
    std::vector<Combination> out;
    Combination c(Options().size(), 0);
    all(c, 0, out);
    return out;
}

std::vector<Combination> PairwiseCombinations() {
    const std::vector<Combination> candidates = AllCombinations();
    // Pairs are collected from valid combinations only. An impossible pair, such as the corner
    // switch on with a Shape nest, is therefore not waited for, and each round finds a candidate
    // that covers at least one remaining pair, so the loop ends.
    std::set<Pair> uncovered;
    for (const Combination& c : candidates)
        for (const Pair& p : pairs_of(c))
            uncovered.insert(p);
    std::vector<Combination> out;
    while (!uncovered.empty()) {
        size_t best = 0, bestCount = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            size_t n = 0;
            for (const Pair& p : pairs_of(candidates[i]))
                n += uncovered.count(p);
            // A tie goes to the earliest candidate, which makes the set repeatable. In the first
            // round all candidates cover 55 new pairs, so the all-defaults combination is taken
            // first.
            if (n > bestCount) {
                best = i;
                bestCount = n;
            }
        }
        for (const Pair& p : pairs_of(candidates[best]))
            uncovered.erase(p);
        out.push_back(candidates[best]);
    }
    return out;
}

// Spacing at level 1 and run at level 1 give "part spacing=none, run=batch"; all zeros give
// "defaults".
std::string Describe(const Combination& c) {
    std::string out;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i] == 0)
            continue;
        if (!out.empty())
            out += ", ";
        out += Options()[i].name;
        out += '=';
        out += Options()[i].levels[static_cast<size_t>(c[i])];
    }
    return out.empty() ? "defaults" : out;
}

bool ReadBase(BaseRecords& base, std::string& error) {
    if (!NsRead_NSTSETUP() || !Read_FNCONF(base.fnconf) || !NsReadCurMachine()) {
        error = "the configuration records cannot be read";
        return false;
    }
    // Copies of the library's shared records, taken after both reads succeeded. Apply later
    // overwrites the shared ones, so the copies must be made before the first combination.
    base.setup = NsConfiguration();
    base.head = NsCurMachineHead();
    return true;
}

bool Apply(const Combination& c, const BaseRecords& base, std::string& error) {
    // Work starts from copies of the base, so nothing of an earlier combination carries over into
    // this one.
    NsSetupRecord s = base.setup;
    NsFnConfRecord f = base.fnconf;
    NsNstPrHead h = base.head;

    // Only the low three bits are replaced. Long-part priority "off" sets the lower two and
    // circular parts "on" the third: a base of 9 with circular parts alone becomes 8 + 4 = 12.
    f.shape_options = static_cast<uint8_t>((f.shape_options & ~7) | (c[kLongPart] != 0 ? 3 : 0) |
                                           (c[kCircular] != 0 ? 4 : 0));
    f.limit_filler = static_cast<uint8_t>(c[kLimitFiller]);
    if (c[kLimitFiller] != 0 && f.remnant_x_pct == 0 && f.remnant_y_pct == 0)
        f.remnant_x_pct = f.remnant_y_pct = 25000; // 25 % of the sheet
    f.fill_window_first = static_cast<uint8_t>(c[kWindowFirst]);
    // The true-shape fill is left out for the laser-side part remover only.
    if (c[kTrueShapeFill] != 0) {
        s.unloader = 4;
        f.kz_type = 2;
    } else if ((s.unloader == 4 || s.unloader == 5) && f.kz_type == 2) {
        // The base itself may hold the pair that leaves the fill out. Clearing one half of it is
        // enough to turn the fill on, and the job's unloader stays as it was.
        f.kz_type = 0;
    }
    if (c[kSpacing] != 0)
        f.gap_a = f.gap_b = 0;
    // The record numbers the nest types differently from the levels: Shape 0 becomes 2, Rect 1
    // becomes 0 and ZRN 2 becomes 1.
    s.nest_type = static_cast<uint8_t>(c[kNestType] == kNestShape ? 2 : c[kNestType] == 1 ? 0 : 1);
    s.nest_y_oversized = static_cast<uint8_t>(c[kZrnCorner]);
    const bool batch = c[kRun] == kRunBatch || c[kRun] == kRunVariable;
    h.batch = batch ? 1 : 0;
    s.batch_conditional = c[kRun] == kRunVariable ? 1 : 0;
    s.batch_min_ratio = 0;
    s.one_sheet_size = static_cast<uint8_t>(c[kPreselect]);
    s.engine_value_3 = static_cast<uint8_t>(c[kNoCompaction]);

    // The sheet is looked up before anything is written, so a run without a qualifying sheet
    // leaves the configuration on disk unchanged.
    NsStockRecord sheet{};
    if (!longest_sheet(h, batch, sheet, error))
        return false;
    if (c[kNestType] == kNestZrn) {
        // Clamps and dead zone in proportion to the sheet, the blade as wide as the sheet. The
        // second clamp stands 60 mm beyond the third, which puts the placement's x limit at
        // 100 mm: parts of the jobs reach over it, and the corner part has candidates.
        s.zrn_clamp_left = sheet.sheet_x / 24;
        // For a sheet 2400000 long the clamps come to 100000, 200000 and 260000, and the dead zone
        // is 480000 long.
        s.zrn_clamp_right = sheet.sheet_x / 12;
        s.zrn_clamp_second = sheet.sheet_x / 12 + 60000;
        s.zrn_dead_zone_x = sheet.sheet_x / 5;
        s.zrn_dead_zone_y = sheet.sheet_y / 10;
        s.zrn_holddown_width = 0;
        s.blade_y = sheet.sheet_y;
    }
    if (c[kRun] == kRunVariable) {
        // Lengths from half the longest sheet up to all of it in five steps; the variable-sheet
        // ratio is high enough that the first length is seldom good enough.
        s.primary_x = sheet.sheet_x / 2;
        s.primary_y = sheet.sheet_y;
        s.batch_trimming = sheet.trim;
        // With a sheet of 2400000 the first length is 1200000, followed by 1440000 to 2400000 in
        // steps of 240000, which are the five steps.
        s.batch_min_x = sheet.sheet_x * 6 / 10;
        s.batch_max_x = sheet.sheet_x;
        s.batch_increment = sheet.sheet_x / 10;
        s.primary_min_ratio = 80000;
    }

    // The machine record of NST.PR is written back as it is on disk.
    if (!NsReadCurMachine()) {
        error = "NST.PR cannot be read";
        return false;
    }
    // The writers below take these shared records, so they are set first, and only after the
    // re-read above, which loads the machine's data anew.
    NsConfiguration() = s;
    NsCurMachineHead() = h;
    if (!NsWrite_NSTSETUP() || !Write_FNCONF(f) || !NsWriteCurMachine()) {
        error = "the configuration records cannot be written";
        return false;
    }
    if (batch &&
        (!write_zeros("BATPART.ERR", 2400, error) || !write_zeros("BATPTRN.ERR", 5994, error)))
        return false;
    return true;
}

int ExpectedExit(const Combination& c) {
    return c[kRun] == 0 ? 1 : 5;
}

} // namespace configsweep
