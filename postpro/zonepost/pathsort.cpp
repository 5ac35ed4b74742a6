// The path sort of the step files: steps 1, 6 and 9 become 20, 23 and 24 through HitOrder (or
// ToolOrder), with the hit mapping before and after it, or as plain copies for the AI sort.
#include "postpro/zonepost/zonepost.h"

#include "datalib/nssource.h"
#include "datalib/nsspawn.h"
#include "platform/nstsettings/nstsettings.h"

#include <cerrno>
#include <cstring>
#include <string>

using namespace zonepost;

namespace {

// The work files of the hit mapping in FMS_TEMP.
struct MapperFiles {
    // gmt and src receive the mapper's tool and step output; original keeps the unmapped pattern
    // tool file, which mapAfter puts back.
    std::string dat, gmt, src, original;
};

// The AI sort merely copies the step files, so mapping is off with it and the paths in MapperFiles
// stay empty.
bool mapping() {
    return zp.run.aiMapping != 0 && zp.run.aiSort == 0;
}

int copyOrSay(const std::string& from, const std::string& to, const char* text) {
    if (NsCopyFile(from, to) == 0)
        return 0;
    zpMessage("%s", text);
    return -1;
}

// Hit mapping mode 1 before the sort: the mapped tool file and step file replace the originals.
int mapBefore(const MapperFiles& m, const std::string& source) {
    const char* mode = zp.mach.setup.ai_angle_sizes != 0 ? "11" : "1";
    const std::string tools = zp.run.patternToolFile;
    if (spawnlp_hide(0, "HITMAPPER.EXE", "HITMAPPER.EXE", mode, m.dat.c_str(), tools.c_str(),
                     source.c_str(), m.gmt.c_str(), m.src.c_str(), nullptr) == -1) {
        zpMessage("ZONEPOST - fail to execute HITMAPPER.EXE");
        return -1;
    }
    // The mapped tools go over the pattern tool file itself, because that is the path the sorter
    // is given next; tools and step file have to be replaced together.
    if (copyOrSay(m.gmt, tools, "ZONEPOST - fail to copy GMT after HITMAPPER #1") != 0)
        return -1;
    return copyOrSay(m.src, source, "ZONEPOST - fail to copy SRC after HITMAPPER #1");
}

// Hit mapping mode 2 after the sort: the sorted file mapped back, the pattern tool file restored.
int mapAfter(const MapperFiles& m, const std::string& destination) {
    const std::string tools = zp.run.patternToolFile;
    if (spawnlp_hide(0, "HITMAPPER.EXE", "HITMAPPER.EXE", "2", m.dat.c_str(), tools.c_str(),
                     destination.c_str(), m.src.c_str(), nullptr) == -1) {
        zpMessage("ZONEPOST - fail to execute HITMAPPER.EXE");
        return -1;
    }
    // Put back after the mapper has read the mapped tools and before the next combination, whose
    // mapBefore would otherwise map an already mapped tool file.
    if (copyOrSay(m.original, tools, "ZONEPOST - fail to copy GMT after HITMAPPER #2") != 0)
        return -1;
    return copyOrSay(m.src, destination, "ZONEPOST - fail to copy SRC after HITMAPPER #2");
}

// HitOrder must answer 1: any other code leaves a cut or stale sorted file behind.
int callHitOrder(const std::string& source, const std::string& destination, int sourceStep,
                 int destinationStep) {
    sSaveGlobal();
    const std::string step = std::to_string(destinationStep);
    const int code = spawnlp_hide(0, "hitorder", "hitorder", source.c_str(), destination.c_str(),
                                  zp.run.patternToolFile, step.c_str(), nullptr);
    if (code == 1)
        return 0;
    if (code == -1)
        zpMessage("sCallHitOrder - src_step=%d '%s'", sourceStep, "hitorder");
    else
        zpMessage("sCallHitOrder - src_step=%d '%s' ended with %d", sourceStep, "hitorder", code);
    return -1;
}

} // namespace

// Passes the program's exit code on: sCallHitOrder accepts 1 alone. Just a failed start (-1) gets
// a message here.
int sCallToolOrder(const std::string& input, const std::string& output, const char* toolFile) {
    const int code =
        spawnlp_hide(0, "TOOLORDER", "TOOLORDER", input.c_str(), output.c_str(), toolFile, nullptr);
    if (code == -1)
        zpSystemError("TOOLORDER", errno != 0 ? errno : ENOENT);
    return code;
}

// Sorts each step file that has lines and resumes at the position saved in zp.steps. Returns 0
// when the walk is done, -1 at the first failure.
int sCallHitOrder(int sourceStep, int destinationStep, int pathSortFlag) {
    StepState& s = zp.steps;
    MapperFiles m;
    if (mapping()) {
        std::string temp;
        if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", temp)) {
            zpMessage("ZONEPOST - Cannot find FMS_TEMP in the registry");
            return -1;
        }
        m = {temp + "HITMAPPER.DAT", temp + "HITMAPPER.GMT", temp + "HITMAPPER.SRC",
             temp + "HITMAPPERORG.GMT"};
        // Kept once before the walk, since mapBefore overwrites the pattern tool file for each
        // combination.
        if (copyOrSay(zp.run.patternToolFile, m.original, "ZONEPOST - fail to copy GMT to keep") !=
            0)
            return -1;
    }
    s.currentStep = static_cast<std::int16_t>(destinationStep);
    const int levels = std::min<int>(s.numSeqLevels, kSeqLevels);
    if (s.sortLevel >= levels)
        return 0;
    // One position per combination, levels outermost and zones innermost, from the saved one on.
    const int total = levels * kWindows * kClampClasses * kMaxZones;
    // Packs the saved position into one index that the loop takes apart again. If kMaxZones were
    // 10, level 0, window 0, clamp 1 and zone 3 would give 12, and 12 % 10 + 1 is zone 3, 12 / 10
    // clamp 1.
    int at = ((s.sortLevel * kWindows + s.sortWindow) * kClampClasses + s.sortClamp) * kMaxZones +
             (s.sortZone - 1);
    for (; at < total; ++at) {
        const int zone = at % kMaxZones + 1;
        const int clamp = at / kMaxZones % kClampClasses;
        const int window = at / (kMaxZones * kClampClasses) % kWindows;
        const int level = at / (kMaxZones * kClampClasses * kWindows);
        // Saved before the work starts, so after a failure the state names the combination that
        // failed and another call begins with it again.
        s.sortZone = static_cast<std::int16_t>(zone);
        s.sortClamp = static_cast<std::int16_t>(clamp);
        s.sortWindow = static_cast<std::int16_t>(window);
        s.sortLevel = static_cast<std::int16_t>(level);
        const StepFileCount* count = fnGetFileInfo(zone, clamp, window, sourceStep, level);
        if (!count || count->lineCount <= 0)
            continue;
        std::string from;
        std::string to;
        fnGetTmpSrcPath(from, zone, clamp, window, sourceStep, level);
        fnGetTmpSrcPath(to, zone, clamp, window, destinationStep, level);
        if (mapping() && mapBefore(m, from) != 0)
            return -1;
        // No sorter runs here: the destination step gets the lines in their source order.
        if (zp.run.aiSort != 0) {
            if (copyOrSay(from, to, "ZONEPOST - fail to copy SRC for AI sort") != 0)
                return -1;
            continue;
        }
        if (pathSortFlag != 0) {
            if (callHitOrder(from, to, sourceStep, destinationStep) != 0)
                return -1;
        } else if (sCallToolOrder(from, to, zp.run.patternToolFile) != 1) {
            return -1;
        }
        if (mapping() && mapAfter(m, to) != 0)
            return -1;
    }
    // A level past the last marks the walk as finished, and a further call returns at once. The
    // sort position must be set back before another pair of steps can be sorted.
    s.sortLevel = static_cast<std::int16_t>(levels);
    return 0;
}
