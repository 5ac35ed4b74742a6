// The last-hit program's reading of the part-removal parameter file.
#include "lastpunch/rewrite/kzpparams.h"

#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

KzpCounts gKzpCounts;
KzpParameters gKzpGlobal;

struct KzpFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void kzpLimitMessage(const char* text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::None);
}

// A count or cup number as the file gives it: the value plus 1e-6, truncated; never below 0.
int kzpWhole(double value) {
    const double v = std::trunc(value + 0.000001);
    if (!(v > 0))
        return 0;
    return v > 1e6 ? 1000000 : static_cast<int>(v);
}

// The keys whose first value goes into a length, the version or an integer, in the order a line
// is tested for them.
struct KzpScalarKey {
    const char* key;
    double KzpRecord::*real;
    std::int32_t KzpRecord::*whole;
    std::int32_t KzpParameters::*own;
};
constexpr KzpScalarKey kKzpScalarKeys[] = {
    {"Version:", &KzpRecord::version, nullptr, nullptr},
    {"Unit:", nullptr, &KzpRecord::unit, nullptr},
    {"XStackingTable:", &KzpRecord::XStackingTable, nullptr, nullptr},
    {"YStackingTable:", &KzpRecord::YStackingTable, nullptr, nullptr},
    {"Xpickmin:", &KzpRecord::Xpickmin, nullptr, nullptr},
    {"Ymin:", &KzpRecord::Ymin, nullptr, nullptr},
    {"Ypickmax:", &KzpRecord::Ypickmax, nullptr, nullptr},
    {"MinArmOpening:", &KzpRecord::MinArmOpening, nullptr, nullptr},
    {"X_Wait:", &KzpRecord::X_Wait, nullptr, nullptr},
    {"YB_Home:", &KzpRecord::YB_Home, nullptr, nullptr},
    {"Xhome:", &KzpRecord::Xhome, nullptr, nullptr},
    {"Xstack:", &KzpRecord::Xstack, nullptr, nullptr},
    {"Xinit:", &KzpRecord::Xinit, nullptr, nullptr},
    {"YAinit:", &KzpRecord::YAinit, nullptr, nullptr},
    {"YBinit:", &KzpRecord::YBinit, nullptr, nullptr},
    {"KzType:", nullptr, nullptr, &KzpParameters::kzType},
};

enum class KzpStep { Go, Stop };

// Reads a counted table: the count line, then one value line per entry of at least `takes`
// values. Stop at a count over the limit (with the message) or no whole number, a missing line, a
// value that is no number or an entry short of its values, with `damage` saying where.
KzpStep readKzpTable(FILE* f, const char* key, int limit, const char* overLimit, int takes,
                     std::int32_t& count,
                     const std::function<void(std::size_t, double, double, double)>& entry,
                     KzpDamage& damage) {
    std::string values;
    double a = 0, b = 0, c = 0;
    if (!KzpReadValues(f, values, a, b, c)) {
        damage = KzpDamageAt(f, KzpValuesWhy(values, key));
        return KzpStep::Stop;
    }
    int n = 0;
    if (!KzpTableCount(f, values, a, key, n, damage))
        return KzpStep::Stop;
    if (n > limit) {
        kzpLimitMessage(overLimit);
        damage = KzpDamageAt(f, "the count " + values + " is above its limit");
        return KzpStep::Stop;
    }
    count = n;
    for (int i = 0; i < n; ++i) {
        int read = 0;
        if (!KzpReadValues(f, values, a, b, c, &read)) {
            damage = KzpDamageAt(f, KzpValuesWhy(values, key));
            return KzpStep::Stop;
        }
        if (!KzpEntryValues(f, values, read, takes, key, damage))
            return KzpStep::Stop;
        entry(static_cast<std::size_t>(i), a, b, c);
    }
    return KzpStep::Go;
}

constexpr const char* kTooManyCups = "SuctionCup:\tnumber must be less than 32 in .KZP ";

// Every key the line holds, in the table's order.
KzpStep readKzpLine(FILE* f, const std::string& line, KzpParameters& record, KzpKeysSeen& seen,
                    KzpDamage& damage) {
    std::string values;
    double a = 0, b = 0, c = 0;
    KzpRecord& base = record.base;
    for (const KzpScalarKey& k : kKzpScalarKeys) {
        if (line.find(k.key) == std::string::npos)
            continue;
        if (!KzpReadValues(f, values, a, b, c)) {
            damage = KzpDamageAt(f, KzpValuesWhy(values, k.key));
            return KzpStep::Stop;
        }
        seen.noteValue(k.key, f, values);
        if (k.real)
            base.*k.real = a;
        else if (k.whole)
            base.*k.whole = NsTruncateToInt(a);
        else
            record.*k.own = NsTruncateToInt(a);
    }
    // The counted tables: key, limit and its message, the count field, the entry's place.
    using Entry = std::function<void(std::size_t, double, double, double)>;
    struct Table {
        const char* key;
        int limit;
        const char* overLimit;
        int takes; // values of an entry line: a cup's x, y and radius, a point's x and y, a
                   // group's two cup numbers (the third 0 or left out for a group of two)
        std::int32_t& count;
        int KzpCounts::*kept;
        Entry entry;
    };
    const Table tables[] = {
        {"SuctionCup:", KzpRecord::kMaxSuctionCups, kTooManyCups, 3, base.suctionCupCount,
         &KzpCounts::suctionCups,
         [&](std::size_t i, double x, double y, double d) {
             base.suctionCups[i] = {x, y, d};
         }},
        {"SuctionCup2:", KzpRecord::kMaxSuctionCups, kTooManyCups, 3, base.suctionCupCount,
         &KzpCounts::suctionCups,
         [&](std::size_t i, double x, double y, double d) {
             record.suctionCups2[i] = {x, y, d};
         }},
        {"ArmShape:", KzpRecord::kMaxArmShapePoints,
         "ArmShape:\tnumber must be less than 16 in .KZP ", 2, base.armShapeCount,
         &KzpCounts::armShape,
         [&](std::size_t i, double x, double y, double) {
             base.armShape[i] = {x, y};
         }},
        {"SuctionCupGroup:", KzpParameters::kMaxGroups,
         "SuctionCupGroup:\tnumber must be less than 8 in .KZP ", 2, record.groupCount,
         &KzpCounts::groups,
         [&](std::size_t i, double x, double y, double z) {
             auto& g = record.groups[i];
             g = {};
             g[1] = kzpWhole(x);
             g[2] = kzpWhole(y);
             g[3] = kzpWhole(z);
             g[0] = g[3] != 0 ? 3 : 2;
         }},
    };
    for (const Table& t : tables) {
        if (line.find(t.key) == std::string::npos)
            continue;
        if (readKzpTable(f, t.key, t.limit, t.overLimit, t.takes, t.count, t.entry, damage) ==
            KzpStep::Stop)
            return KzpStep::Stop;
        gKzpCounts.*t.kept = t.count;
    }
    return KzpStep::Go;
}

} // namespace

const KzpCounts& CurrentKzpCounts() {
    return gKzpCounts;
}

const KzpParameters& GlobalKzpParameters() {
    return gKzpGlobal;
}

void ResetKzpParameters() {
    gKzpCounts = KzpCounts{};
    gKzpGlobal = KzpParameters{};
}

int ReadKzpParameters(const std::string& path, KzpParameters& record, KzpStatus* status,
                      KzpDamage* damage) {
    KzpDamage found;
    const auto ended = [&](KzpStatus s) {
        if (status)
            *status = s;
        if (damage)
            *damage = found;
        return s == KzpStatus::Read ? 1 : 0;
    };
    gKzpCounts = KzpCounts{};
    record = KzpParameters{};
    if (path.empty())
        return ended(KzpStatus::Read);
    std::unique_ptr<FILE, KzpFileCloser> f(textfile::open(path, "r"));
    if (!f)
        return ended(KzpStatus::CannotOpen);
    // A file read only in part, or one that names no key, would give limits in the wrong unit or
    // none at all: the reading fails, and the caller keeps nothing of it.
    std::string line;
    KzpKeysSeen seen;
    while (textfile::readLine(f.get(), line)) {
        textfile::dropLineEnd(line);
        if (const std::size_t comment = line.find("//"); comment != std::string::npos)
            line.erase(comment);
        seen.note(line);
        if (readKzpLine(f.get(), line, record, seen, found) == KzpStep::Stop)
            return ended(KzpStatus::Damaged);
    }
    if (seen.damaged(record.base, f.get(), found))
        return ended(KzpStatus::Damaged);
    KzpUpgradeRecord(record.base);
    gKzpGlobal = record;
    KzpRecordToInch(record.base);
    return ended(KzpStatus::Read);
}
