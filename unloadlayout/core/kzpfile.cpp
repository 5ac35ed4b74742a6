// The part-removal parameter file: key lines, value lines, the upgrade of old versions and the
// conversion to inch.
#include "unloadlayout/core/kzpfile.h"

#include "datalib/nsformat.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

void kzpMessage(const char* text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::None);
}

// The line without its line end and without everything from the first "//" on.
void cutKzpComment(std::string& line) {
    textfile::dropLineEnd(line);
    const std::size_t comment = line.find("//");
    if (comment != std::string::npos)
        line.erase(comment);
}

bool hasPrintable(const std::string& line) {
    for (char c : line)
        if (std::isgraph(static_cast<unsigned char>(c)))
            return true;
    return false;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The keys whose first value goes straight into a length or the version, in the order a line is
// tested for them.
struct KzpValueKey {
    const char* key;
    double KzpRecord::*field;
};
constexpr KzpValueKey kKzpValueKeys[] = {
    {"Version:", &KzpRecord::version},
    {"Unit:", nullptr}, // truncated into the integer unit
    {"XStackingTable:", &KzpRecord::XStackingTable},
    {"YStackingTable:", &KzpRecord::YStackingTable},
    {"Xpickmin:", &KzpRecord::Xpickmin},
    {"Ymin:", &KzpRecord::Ymin},
    {"Ypickmax:", &KzpRecord::Ypickmax},
    {"MinArmOpening:", &KzpRecord::MinArmOpening},
    {"X_Wait:", &KzpRecord::X_Wait},
    {"YB_Home:", &KzpRecord::YB_Home},
    {"Xhome:", &KzpRecord::Xhome},
    {"Xstack:", &KzpRecord::Xstack},
    {"Xinit:", &KzpRecord::Xinit},
    {"YAinit:", &KzpRecord::YAinit},
    {"YBinit:", &KzpRecord::YBinit},
};

// The keys whose values are checked when the reading ends: the version, then the lengths the arm
// parameter editor sets. A file older than 1.10 gives the lengths in inch, and its X home and X
// stack are replaced by their defaults.
struct KzpRangedKey {
    const char* key;
    double KzpRecord::*field;
    bool olderFiles; // checked in a file older than 1.10 too
};
constexpr KzpRangedKey kKzpRangedKeys[] = {
    {"Version:", &KzpRecord::version, true},
    {"XStackingTable:", &KzpRecord::XStackingTable, true},
    {"YStackingTable:", &KzpRecord::YStackingTable, true},
    {"Xpickmin:", &KzpRecord::Xpickmin, true},
    {"Ymin:", &KzpRecord::Ymin, true},
    {"Ypickmax:", &KzpRecord::Ypickmax, true},
    {"MinArmOpening:", &KzpRecord::MinArmOpening, true},
    {"X_Wait:", &KzpRecord::X_Wait, true},
    {"YB_Home:", &KzpRecord::YB_Home, true},
    {"Xhome:", &KzpRecord::Xhome, false},
    {"Xstack:", &KzpRecord::Xstack, false},
};
static_assert(std::size(kKzpRangedKeys) == 11, "KzpKeysSeen keeps a value per ranged key");

// A count as the system reads it (the value plus 1e-6, truncated), held at a million.
int kzpCount(double value) {
    const double v = std::trunc(value + 0.000001);
    if (!(v > 0))
        return 0;
    return v > 1e6 ? 1000000 : static_cast<int>(v);
}

enum class KzpLine { Read, EndOfFile, Stop };

// The key of one line and its value lines. Stop: reading ends early (a count over its limit or no
// count, a missing value line, a value that is no number, an entry short of its values), with
// `damage` saying where.
KzpLine readKzpKey(FILE* f, const std::string& line, KzpRecord& record, KzpKeysSeen& seen,
                   KzpDamage& damage) {
    std::string values;
    double a = 0, b = 0, c = 0;
    int n = 0;
    const auto stop = [&](std::string_view key) {
        damage = KzpDamageAt(f, KzpValuesWhy(values, key));
        return KzpLine::Stop;
    };
    const auto overLimit = [&](const char* text) {
        kzpMessage(text);
        damage = KzpDamageAt(f, "the count " + values + " is above its limit");
        return KzpLine::Stop;
    };
    for (const KzpValueKey& k : kKzpValueKeys) {
        if (line.find(k.key) == std::string::npos)
            continue;
        if (!KzpReadValues(f, values, a, b, c))
            return stop(k.key);
        seen.noteValue(k.key, f, values);
        if (k.field)
            record.*k.field = a;
        else
            record.unit = NsTruncateToInt(a);
        return KzpLine::Read;
    }
    if (line.find("SuctionCup:") != std::string::npos) {
        int count = 0;
        if (!KzpReadValues(f, values, a, b, c))
            return stop("SuctionCup:");
        if (!KzpTableCount(f, values, a, "SuctionCup:", count, damage))
            return KzpLine::Stop;
        if (count > KzpRecord::kMaxSuctionCups)
            return overLimit("SuctionCup:\tnumber must be less than 32 in .KZP ");
        record.suctionCupCount = count;
        for (int i = 0; i < count; ++i) {
            if (!KzpReadValues(f, values, a, b, c, &n))
                return stop("SuctionCup:");
            if (!KzpEntryValues(f, values, n, 3, "SuctionCup:", damage))
                return KzpLine::Stop;
            record.suctionCups[static_cast<std::size_t>(i)] = {a, b, c};
        }
        return KzpLine::Read;
    }
    if (line.find("ArmShape:") != std::string::npos) {
        int count = 0;
        if (!KzpReadValues(f, values, a, b, c))
            return stop("ArmShape:");
        if (!KzpTableCount(f, values, a, "ArmShape:", count, damage))
            return KzpLine::Stop;
        if (count > KzpRecord::kMaxArmShapePoints)
            return overLimit("ArmShape:\tnumber must be less than 16 in .KZP ");
        record.armShapeCount = count;
        for (int i = 0; i < count; ++i) {
            if (!KzpReadValues(f, values, a, b, c, &n))
                return stop("ArmShape:");
            if (!KzpEntryValues(f, values, n, 2, "ArmShape:", damage))
                return KzpLine::Stop;
            record.armShape[static_cast<std::size_t>(i)] = {a, b};
        }
    }
    return KzpLine::Read;
}

// One number of a value line from `at` to the next comma or the line's end: blanks around a
// finite number and nothing else. False for anything else ("abc", "nan", an empty field).
bool kzpNumber(const std::string& line, std::size_t at, double& value) {
    const std::size_t end = std::min(line.find(',', at), line.size());
    const std::string field = line.substr(at, end - at);
    const char* start = field.c_str();
    char* stop = nullptr;
    value = std::strtod(start, &stop);
    if (stop == start || !std::isfinite(value))
        return false;
    for (; *stop != '\0'; ++stop)
        if (!std::isspace(static_cast<unsigned char>(*stop)))
            return false;
    return true;
}

// The version as a whole number of hundredths (1.10 gives 110); a version beyond the int range
// is held at its end.
int kzpVersionHundredths(double version) {
    return NsTruncateToInt(version * 100);
}

// The damage at the line that ends at the stream position `stands` (the lines read up to it).
KzpDamage kzpDamageBefore(FILE* file, long stands, std::string why) {
    KzpDamage damage;
    damage.why = std::move(why);
    std::string line;
    if (stands < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return damage;
    while (std::ftell(file) < stands && textfile::readLine(file, line))
        ++damage.line;
    return damage;
}

} // namespace

bool KzpLineHasKey(std::string_view line) {
    for (const KzpValueKey& k : kKzpValueKeys)
        if (line.find(k.key) != std::string_view::npos)
            return true;
    // "SuctionCup:" also finds "SuctionCup2:" and "SuctionCupGroup:" (the last-hit program's).
    for (const char* key : {"SuctionCup", "ArmShape:", "KzType:"})
        if (line.find(key) != std::string_view::npos)
            return true;
    return false;
}

bool KzpReadFile(std::string_view path, KzpRecord& record, KzpStatus* status, KzpDamage* damage) {
    KzpDamage found;
    const auto ended = [&](KzpStatus s) {
        if (status)
            *status = s;
        if (damage)
            *damage = found;
        return s == KzpStatus::Read;
    };
    std::unique_ptr<FILE, FileCloser> f(textfile::open(path, "r"));
    if (!f)
        return ended(KzpStatus::CannotOpen);
    std::string line;
    KzpKeysSeen seen;
    while (textfile::readLine(f.get(), line)) {
        cutKzpComment(line);
        seen.note(line);
        if (readKzpKey(f.get(), line, record, seen, found) == KzpLine::Stop)
            return ended(KzpStatus::Damaged);
    }
    if (seen.damaged(record, f.get(), found))
        return ended(KzpStatus::Damaged);
    KzpUpgradeRecord(record);
    KzpRecordToInch(record);
    return ended(KzpStatus::Read);
}

bool KzpReadValues(FILE* file, std::string& line, double& first, double& second, double& third,
                   int* count) {
    first = second = third = 0;
    line.clear();
    if (count)
        *count = 0;
    std::string read;
    while (textfile::readLine(file, read)) {
        cutKzpComment(read);
        if (!hasPrintable(read))
            continue;
        line = read;
        double* const values[] = {&first, &second, &third};
        std::size_t at = 0;
        int numbers = 0;
        for (double* value : values) {
            if (!kzpNumber(line, at, *value)) {
                first = second = third = 0;
                return false;
            }
            ++numbers;
            if (count)
                *count = numbers;
            at = line.find(',', at);
            if (at == std::string::npos)
                break;
            ++at;
        }
        return true;
    }
    return false;
}

void KzpKeysSeen::note(std::string_view line) {
    any = any || KzpLineHasKey(line);
    version = version || line.find("Version:") != std::string_view::npos;
    armShape = armShape || line.find("ArmShape:") != std::string_view::npos;
}

void KzpKeysSeen::noteValue(std::string_view key, FILE* file, const std::string& valueLine) {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (key == kKzpRangedKeys[i].key)
            values_[i] = Value{std::ftell(file), valueLine};
}

bool KzpKeysSeen::damaged(const KzpRecord& record, FILE* file, KzpDamage& damage) const {
    if (!any) {
        damage = KzpDamage{0, "it holds no key of a part-removal parameter file"};
        return true;
    }
    const int hundredths = kzpVersionHundredths(record.version);
    // The reader knows the millimetres of 1.10 and the inch of the versions before it; a later
    // version's values could mean anything.
    if (version && (hundredths > 110 || !(record.version > 0))) {
        damage = kzpDamageBefore(file, values_[0].end,
                                 "\"" + values_[0].text +
                                     "\" of \"Version:\" is no version this "
                                     "reader knows (1.10 or older)");
        return true;
    }
    if (version && hundredths >= 110 && !armShape) {
        damage = KzpDamageAt(file, "the file ends before its \"ArmShape:\" section: it is cut "
                                   "short");
        return true;
    }
    const bool inch = hundredths < 110;
    for (std::size_t i = 1; i < values_.size(); ++i) {
        const KzpRangedKey& k = kKzpRangedKeys[i];
        if (values_[i].end < 0 || (inch && !k.olderFiles))
            continue;
        const double value = record.*k.field;
        if (inch && std::fabs(value) < 0.0001)
            continue; // the upgrade gives it its default
        const double millimetres = inch ? value * 25.4 : value;
        if (millimetres >= kKzpLengthMin && millimetres <= kKzpLengthMax)
            continue;
        damage = kzpDamageBefore(
            file, values_[i].end,
            "\"" + values_[i].text + "\" of \"" + k.key + "\" is outside its range, " +
                (inch ? NsFormat("%g to %.2f inch", kKzpLengthMin, kKzpLengthMax / 25.4)
                      : NsFormat("%g to %g mm", kKzpLengthMin, kKzpLengthMax)));
        return true;
    }
    return false;
}

bool KzpTableCount(FILE* file, const std::string& valueLine, double value, std::string_view key,
                   int& count, KzpDamage& damage) {
    const double whole = std::trunc(value + 0.000001);
    if (!(value > -0.000001) || std::fabs(value - whole) > 0.000001) {
        damage = KzpDamageAt(file, "the count \"" + valueLine + "\" of \"" + std::string(key) +
                                       "\" is no whole number from 0 up");
        return false;
    }
    count = kzpCount(value);
    return true;
}

bool KzpEntryValues(FILE* file, const std::string& valueLine, int count, int takes,
                    std::string_view key, KzpDamage& damage) {
    if (count >= takes)
        return true;
    damage = KzpDamageAt(file, NsFormat("\"%s\" of \"%s\" holds %d value%s, not the %d each of "
                                        "its lines takes",
                                        valueLine.c_str(), std::string(key).c_str(), count,
                                        count == 1 ? "" : "s", takes));
    return false;
}

KzpDamage KzpDamageAt(FILE* file, std::string why) {
    // The lines read up to where the stream stands.
    return kzpDamageBefore(file, std::ftell(file), std::move(why));
}

std::string KzpDamageText(const KzpDamage& damage) {
    if (damage.line <= 0)
        return damage.why + ".";
    return "Line " + std::to_string(damage.line) + ": " + damage.why + ".";
}

std::string KzpValuesWhy(const std::string& valueLine, std::string_view key) {
    if (valueLine.empty())
        return "the file ends before the values of \"" + std::string(key) + "\": it is cut short";
    return "\"" + valueLine + "\" of \"" + std::string(key) + "\" is no number";
}

void KzpUpgradeRecord(KzpRecord& record) {
    if (kzpVersionHundredths(record.version) >= 110)
        return;
    record.version = 1.1;
    record.unit = 0;
    struct Row {
        double KzpRecord::*field;
        double fallback; // millimetres, for a value of (nearly) 0
        double nudge;    // against the truncation of the inch value
    };
    static constexpr Row rows[] = {
        {&KzpRecord::XStackingTable, 3400.0, 1e-12}, {&KzpRecord::YStackingTable, 1395.0, 1e-12},
        {&KzpRecord::Xpickmin, 90.0, 1e-12},         {&KzpRecord::Ymin, 3.0, 1e-12},
        {&KzpRecord::Ypickmax, 1229.0, 1e-12},       {&KzpRecord::MinArmOpening, 200.0, 1e-12},
        {&KzpRecord::X_Wait, 790.0, 1e-11},          {&KzpRecord::YB_Home, 1230.0, 1e-12},
    };
    for (const Row& row : rows) {
        double& v = record.*row.field;
        v = std::fabs(v) < 0.0001 ? row.fallback : KzpRoundValue(v * 25.4 + row.nudge);
    }
    record.Xhome = 6500.0;
    record.Xstack = 3286.0;
    record.Xinit = record.Xpickmin;
    record.YAinit = record.Ymin;
    record.YBinit = record.MinArmOpening + record.Ymin;
}

double KzpRoundValue(double value) {
    char text[512];
    std::snprintf(text, sizeof text, "%.8f", value);
    if (std::strchr(text, '.') == nullptr)
        return value;
    return std::atof(text) + 0.000000000000001;
}

void KzpRecordToInch(KzpRecord& record) {
    if (kzpVersionHundredths(record.version) <= 100)
        return;
    const double k = 1.0 / 25.4;
    record.XStackingTable *= k;
    record.YStackingTable *= k;
    record.Xhome *= k;
    record.Xstack *= k;
    record.Xpickmin = record.Xpickmin * k + 0.0005;
    record.Ymin = record.Ymin * k + 0.0005;
    record.MinArmOpening = record.MinArmOpening * k + 0.0005;
    record.Ypickmax = record.Ypickmax * k - 0.0005;
    record.X_Wait = record.X_Wait * k - 0.0005;
    record.YB_Home = record.YB_Home * k - 0.0005;
    record.Xinit = record.Xpickmin;
    record.YAinit = record.Ymin;
    record.YBinit = record.MinArmOpening + record.Ymin;
}
