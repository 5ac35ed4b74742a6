// The part-removal parameter file: key lines, value lines, the upgrade of old versions and the
// conversion to inch.
#include "unloadlayout/core/kzpfile.h"

#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// A count value as the file gives it (a real read back to an integer); never below 0.
int kzpCount(double value) {
    const double v = std::trunc(value + 0.000001);
    if (!(v > 0))
        return 0;
    return v > 1e6 ? 1000000 : static_cast<int>(v);
}

enum class KzpLine { Read, EndOfFile, Stop };

// The key of one line and its value lines. Stop: reading ends early (a count over its limit, a
// missing value line or a value that is no number), with `damage` saying where.
KzpLine readKzpKey(FILE* f, const std::string& line, KzpRecord& record, KzpDamage& damage) {
    std::string values;
    double a = 0, b = 0, c = 0;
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
        if (k.field)
            record.*k.field = a;
        else
            record.unit = NsTruncateToInt(a);
        return KzpLine::Read;
    }
    if (line.find("SuctionCup:") != std::string::npos) {
        if (!KzpReadValues(f, values, a, b, c))
            return stop("SuctionCup:");
        const int count = kzpCount(a);
        if (count > KzpRecord::kMaxSuctionCups)
            return overLimit("SuctionCup:\tnumber must be less than 32 in .KZP ");
        record.suctionCupCount = count;
        for (int i = 0; i < count; ++i) {
            if (!KzpReadValues(f, values, a, b, c))
                return stop("SuctionCup:");
            record.suctionCups[static_cast<std::size_t>(i)] = {a, b, c};
        }
        return KzpLine::Read;
    }
    if (line.find("ArmShape:") != std::string::npos) {
        if (!KzpReadValues(f, values, a, b, c))
            return stop("ArmShape:");
        const int count = kzpCount(a);
        if (count > KzpRecord::kMaxArmShapePoints)
            return overLimit("ArmShape:\tnumber must be less than 16 in .KZP ");
        record.armShapeCount = count;
        for (int i = 0; i < count; ++i) {
            if (!KzpReadValues(f, values, a, b, c))
                return stop("ArmShape:");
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
        if (readKzpKey(f.get(), line, record, found) == KzpLine::Stop)
            return ended(KzpStatus::Damaged);
    }
    if (seen.damaged(record.version, f.get(), found))
        return ended(KzpStatus::Damaged);
    KzpUpgradeRecord(record);
    KzpRecordToInch(record);
    return ended(KzpStatus::Read);
}

bool KzpReadValues(FILE* file, std::string& line, double& first, double& second, double& third) {
    first = second = third = 0;
    line.clear();
    std::string read;
    while (textfile::readLine(file, read)) {
        cutKzpComment(read);
        if (!hasPrintable(read))
            continue;
        line = read;
        double* const values[] = {&first, &second, &third};
        std::size_t at = 0;
        for (double* value : values) {
            if (!kzpNumber(line, at, *value)) {
                first = second = third = 0;
                return false;
            }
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

bool KzpKeysSeen::damaged(double readVersion, FILE* file, KzpDamage& damage) const {
    if (!any) {
        damage = KzpDamage{0, "it holds no key of a part-removal parameter file"};
        return true;
    }
    if (version && kzpVersionHundredths(readVersion) >= 110 && !armShape) {
        damage = KzpDamageAt(file, "the file ends before its \"ArmShape:\" section: it is cut "
                                   "short");
        return true;
    }
    return false;
}

KzpDamage KzpDamageAt(FILE* file, std::string why) {
    // The lines read up to where the stream stands.
    KzpDamage damage;
    damage.why = std::move(why);
    const long stands = std::ftell(file);
    std::string line;
    if (stands < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return damage;
    while (std::ftell(file) < stands && textfile::readLine(file, line))
        ++damage.line;
    return damage;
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
