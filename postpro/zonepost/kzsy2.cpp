// The SY2 unloading file of the pattern: the header once per run, then one section per removed
// part with its unloading location (the least used one of its order number and angle) and the
// last-hit data read from the part-removal comment block of its NC program.
#include "postpro/zonepost/kzunload.h"

#include "datalib/nslists.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace zonepost;

namespace {

constexpr std::int32_t kReleaseM383 = 383;
constexpr std::int32_t kZevToolNumber = 200;
constexpr int kZevType = 2; // FNCONF.DAT +44: "ZE-V V2"

enum class KeyKind { Length, Integer, Hex };

struct ReleaseKey {
    const char* key;
    KeyKind kind;
    std::int32_t PartReleaseInfo::*field;
};

const ReleaseKey kReleaseKeys[] = {
    {"(KZ_PARTRELEASE_OFFSET_X", KeyKind::Length, &PartReleaseInfo::offsetX},
    {"(KZ_PARTRELEASE_OFFSET_Y", KeyKind::Length, &PartReleaseInfo::offsetY},
    {"(KZ_PARTRELEASE_T", KeyKind::Integer, &PartReleaseInfo::tool},
    {"(KZ_ARM_X", KeyKind::Length, &PartReleaseInfo::armX},
    {"(KZ_ARM_Y", KeyKind::Length, &PartReleaseInfo::armY},
    {"(KZ_ARM_O", KeyKind::Length, &PartReleaseInfo::armO},
    {"(KZ_ARM_IA", KeyKind::Hex, &PartReleaseInfo::cupsA},
    {"(KZ_ARM_IB", KeyKind::Hex, &PartReleaseInfo::cupsB},
    {"(KZ_M383_M384", KeyKind::Integer, &PartReleaseInfo::mcode},
};
constexpr int kReleaseKeyCount = sizeof kReleaseKeys / sizeof kReleaseKeys[0];

// The number right after a key; false when none follows it.
bool releaseValue(const char* text, KeyKind kind, std::int32_t& value) {
    char* end = nullptr;
    if (kind == KeyKind::Length) {
        const double v = std::strtod(text, &end);
        if (end == text)
            return false;
        // The block gives at most three decimals: rounded to thousandths, never cut short by
        // the binary fraction.
        value = sRealToMilli(v);
        return true;
    }
    const long v = std::strtol(text, &end, kind == KeyKind::Hex ? 16 : 10);
    if (end == text)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// "Output MM SY2" of "Option": an inch job's lengths in millimetres when not 0.
double outputFactor() {
    if (!zp.run.inch)
        return 1.0;
    std::string text;
    if (!NstGetRegistryCharStrValue("Option", "Output MM SY2", text))
        return 1.0;
    return std::strtol(text.c_str(), nullptr, 10) != 0 ? 25.4 : 1.0;
}

// The location of an order number and angle with the smallest use count (the first of equals).
KzulLocation* matchingLocation(int order, int angle) {
    KzulLocation* best = nullptr;
    for (KzulLocation& l : kz.locations)
        if (l.order == order && l.angle == angle && (!best || l.useCount < best->useCount))
            best = &l;
    return best;
}

void writeFailed(FILE* f) {
    disp_error("Zonepost - Write_SY2 - Fail to write file.");
    std::fclose(f);
}

} // namespace

int Load_PartReleaseInfo(const std::string& program, PartReleaseInfo& info) {
    info = PartReleaseInfo{};
    FILE* f = textfile::open(program, "r");
    if (!f) {
        wfcermsg("Load_PartReleaseInfo - Fail to open file", program.c_str());
        return 0;
    }
    bool found[kReleaseKeyCount] = {};
    std::string line;
    // Whole lines: a key is never split by a line buffer.
    while (textfile::readLine(f, line)) {
        textfile::dropLineEnd(line);
        for (int k = 0; k < kReleaseKeyCount; ++k) {
            const ReleaseKey& key = kReleaseKeys[k];
            const std::size_t at = line.find(key.key);
            if (at == std::string::npos)
                continue;
            std::int32_t value = 0;
            if (releaseValue(line.c_str() + at + std::strlen(key.key), key.kind, value)) {
                info.*key.field = value;
                found[k] = true;
            }
        }
    }
    std::fclose(f);
    // One KZ type releases with a fixed tool, the others with M383 unless the block says.
    if (zp.mach.fnconf.kz_type == kZevType) {
        info.tool = kZevToolNumber;
        found[2] = true;
    } else {
        info.mcode = kReleaseM383;
        found[8] = true;
    }
    for (bool f2 : found)
        if (!f2) {
            wfcermsg("Zonepost - Load_PartReleaseInfo - Missing last hit info in part NC program.",
                     program.c_str());
            return 0;
        }
    return 1;
}

int Header_SY2() {
    const std::string path = zp.run.sy2Path;
    FILE* f = textfile::open(path, "wt");
    if (!f) {
        wfcermsg("Header_SY2 - Fail to open SY2 file for KZ/KZUL:", path.c_str());
        return 0;
    }
    if (!NsWriteSy2Header(f, kz.header)) {
        writeFailed(f);
        return 0;
    }
    if (std::fclose(f) != 0) {
        disp_error("Zonepost - Write_SY2 - Fail to write file.");
        return 0;
    }
    return 1;
}

int Append_SY2(int order, const PartReleaseInfo& info, int cflg, int angle, int list,
               std::int32_t x, std::int32_t y) {
    const double factor = outputFactor();
    if (kz.sections == 0 && !Header_SY2())
        return 0;
    KzulLocation* location = nullptr;
    if (cflg == 1) {
        if (kz.locations.empty())
            disp_error("Append_SY2 - Number of KZUL unloading location data is 0");
        location = matchingLocation(order, angle);
        if (!location) {
            disp_error("Append_SY2 - Could not find matching part order number or angle in "
                       "KZUL_loc");
            return 0;
        }
    }
    const std::string path = zp.run.sy2Path;
    FILE* f = textfile::open(path, "a+t");
    if (!f) {
        wfcermsg("Append_SY2 - Fail to open SY2 file for KZ/KZUL:", path.c_str());
        return 0;
    }
    NsSy2Part p;
    if (!GetLongNameByOrder(order, list, p.name)) {
        std::fclose(f);
        return 0;
    }
    for (char& c : p.name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto length = [factor](std::int32_t thousandths) { return thousandths * 0.001 * factor; };
    const bool millimetres = !zp.run.inch || factor != 1.0;
    const double fty = millimetres ? 40.0 : 40.0 / 25.4;
    const NsFnConfRecord& conf = zp.mach.fnconf;
    p.number = kz.sections + 1;
    p.sizeX = location ? length(location->sizeX) : 0.0;
    p.sizeY = location ? length(location->sizeY) : 0.0;
    p.placedX = length(x);
    p.placedY = length(y);
    p.angle = angle;
    p.cflg = cflg;
    p.cutX = length(info.offsetX);
    p.cutY = length(info.offsetY);
    p.tool = info.tool;
    p.writeTool = conf.kz_type != kZevType;
    p.fty = info.tool / 100 == 1 ? fty : (info.tool / 100 == 3 ? -fty : 0.0);
    p.armX = length(info.armX);
    p.armY = conf.kz_type == kZevType ? length(info.armY + info.offsetY + y) : length(info.armY);
    p.armO = length(info.armO);
    p.cupsA = info.cupsA;
    p.cupsB = info.cupsB;
    p.rh1 = conf.kz_feed_rate == 1 ? 4097 : (conf.kz_feed_rate == 2 ? 8193 : 2049);
    p.rh2 = info.mcode == kReleaseM383 ? 1 : 3;
    p.ax = location ? length(location->x) : 0.0;
    p.ay = location ? length(location->y) : 0.0;
    p.thickness = length(zp.mach.head.thickness);
    if (!NsWriteSy2Part(f, p)) {
        writeFailed(f);
        return 0;
    }
    if (std::fclose(f) != 0) {
        disp_error("Zonepost - Write_SY2 - Fail to write file.");
        return 0;
    }
    ++kz.sections;
    if (location)
        location->useCount += kz.patternCount;
    return 1;
}
