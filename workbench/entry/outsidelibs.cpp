// The installed outside libraries of the pre-nesting checks (common-line patterns, automatic
// tooling) and their stand-ins.
#include "workbench/entry/autocam.h"
#include "workbench/entry/commoncut.h"

#include "workbench/entry/entryinternal.h"

#include "outside/autocamlib/autocamlib.h"
#include "workbench/entry/partsdata.h"

namespace {

CommonCutLibrary*& commonCut() {
    static CommonCutLibrary* library = nullptr;
    return library;
}

AutoCamLibrary*& autoCam() {
    static AutoCamLibrary* library = nullptr;
    return library;
}

// The automatic tooling library as linked (outside/autocamlib).
class LinkedAutoCam : public AutoCamLibrary {
  public:
    int IsScrapCutToolingNeeded(const std::string& tcfPath) override {
        return ::IsScrapCutToolingNeeded(tcfPath.c_str());
    }
    int IsEndingCutToolingNeeded(const std::string& tcfPath, int& endingCutMode) override {
        return ::IsEndingCutToolingNeeded(tcfPath.c_str(), &endingCutMode);
    }
};

} // namespace

CommonCutLibrary* SetCommonCutLibrary(CommonCutLibrary* library) {
    CommonCutLibrary* previous = commonCut();
    commonCut() = library;
    return previous;
}

int GetZrnPatternID(std::string_view zcpPath, ZrnPatternTable& table, int& count) {
    table = ZrnPatternTable{};
    count = 0;
    if (!commonCut()) {
        entry::message("Error loading DLL ! \n3 GetZrnPatternID");
        return 0;
    }
    return commonCut()->GetZrnPatternID(std::string(zcpPath), table, count) == 0 ? 1 : 0;
}

int GetZrnPartInfo(std::string_view zcpPath, ZrnPartInfo& info) {
    info = ZrnPartInfo{};
    if (!commonCut()) {
        entry::message("Error loading DLL ! \n2 GetZrnPartInfo");
        return 0;
    }
    return commonCut()->GetZrnPartInfo(std::string(zcpPath), info) == 0 ? 1 : 0;
}

int GetZrnPatternGMT(std::string_view zcpPath, int pattern, std::string_view gmtPath) {
    if (!commonCut()) {
        entry::message("Error loading DLL ! \n5 GetZrnPatternGMT");
        return 0;
    }
    return commonCut()->GetZrnPatternGMT(std::string(zcpPath), pattern, std::string(gmtPath)) == 0
               ? 1
               : 0;
}

int PartHasPattern(int entryIndex, int pattern) {
    if (NsConfiguration().nest_type != 1 || pattern == 0)
        return 1;
    const PartsTable& table = CurrentParts();
    if (entryIndex < 0 || entryIndex >= table.count)
        return 0;
    const std::string zcp = std::string(nsfield::text(table[entryIndex].part_path)) + ".zcp";
    if (!entry::isReadable(zcp))
        return 0;
    ZrnPatternTable patterns;
    int count = 0;
    if (!GetZrnPatternID(zcp, patterns, count))
        return 0;
    if (count > 16)
        count = 16;
    for (int i = 0; i < count; ++i) {
        const int id = patterns.entries[i][0];
        if (id < 0 || id > 32) {
            entry::message("Pat_id[i].Pid < 0 || id > 32");
            return 0;
        }
        if (id == pattern)
            return 1;
    }
    return 0;
}

void FreeCommonCutLibrary() {
    if (commonCut())
        commonCut()->Release();
}

AutoCamLibrary* SetAutoCamLibrary(AutoCamLibrary* library) {
    AutoCamLibrary* previous = autoCam();
    autoCam() = library;
    return previous;
}

AutoCamLibrary& CurrentAutoCamLibrary() {
    static LinkedAutoCam linked;
    return autoCam() ? *autoCam() : linked;
}

void entry::resetOutsideLibraries() {
    commonCut() = nullptr;
    autoCam() = nullptr;
}
