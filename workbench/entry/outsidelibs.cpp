// The installed outside libraries of the pre-nesting checks (common-line patterns, automatic
// tooling) and their stand-ins.
#include "workbench/entry/autocam.h"
#include "workbench/entry/commoncut.h"

#include "workbench/entry/entryinternal.h"

#include "outside/autocamlib/autocamlib.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/entry/partsdata.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/dynlib/dynlib.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <optional>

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

namespace {

// The library file as the view's first update formed it ("<Zcp_bin>\\CommonCutLib.dll"), or from
// the setting now when the view has not formed it.
std::string libraryFileOutsideLibs() {
    std::string path = CommonCutLibraryPath();
    if (path.empty()) {
        std::string folder;
        if (!NstGetRegistryCharStrValue("File Path", "Zcp_bin", folder))
            folder = "c:\\ktv9r\\zcp\\bin";
        path = folder + "\\CommonCutLib.dll";
    }
    return path;
}

dynlib::Library*& loadedLibrary() {
    static dynlib::Library* library = nullptr;
    return library;
}

int& loadCount() {
    static int count = 0;
    return count;
}

// Steps 1-3 of every call: the library's folder made current, the library loaded when none is
// (by its absolute path only: what the current folder holds never decides the code that runs),
// the function looked up. nullptr after the function's "Error loading DLL ! ..." message; a load
// that failed is tried again at the next call.
void* boundFunction(const char* name, const char* failure) {
    const std::string file = libraryFileOutsideLibs();
    const std::size_t slash = file.rfind('\\');
    if (slash != std::string::npos)
        winpath::setCurrentFolder(file.substr(0, slash));
    if (!loadedLibrary()) {
        std::string error;
        if (const std::optional<std::string> host = winpath::toHost(file);
            host && !host->empty() && host->front() == '/') {
            loadedLibrary() = dynlib::open(*host, error);
            if (loadedLibrary())
                ++loadCount();
        }
    }
    void* function = nullptr;
    if (loadedLibrary()) {
        std::string error;
        function = dynlib::symbol(loadedLibrary(), name, error);
    }
    if (!function)
        entry::message(failure);
    return function;
}

using GetZrnPatternIdFn = int (*)(const char*, std::int32_t (*)[9], int*);
using GetZrnPartInfoFn = int (*)(const char*, unsigned char*);
using GetZrnPatternSrcFn = int (*)(const char*, std::int32_t*, const char*);
using GetZrnPatternGmtFn = int (*)(const char*, int, const char*);

} // namespace

int GetZrnPatternID(std::string_view zcpPath, ZrnPatternTable& table, int& count) {
    table = ZrnPatternTable{};
    count = 0;
    if (commonCut())
        return commonCut()->GetZrnPatternID(std::string(zcpPath), table, count) == 0 ? 1 : 0;
    auto fn = reinterpret_cast<GetZrnPatternIdFn>(
        boundFunction("GetZrnPatternID", "Error loading DLL ! \n3 GetZrnPatternID"));
    if (!fn)
        return 0;
    return fn(std::string(zcpPath).c_str(), table.entries, &count) == 0 ? 1 : 0;
}

int GetZrnPartInfo(std::string_view zcpPath, ZrnPartInfo& info) {
    info = ZrnPartInfo{};
    if (commonCut())
        return commonCut()->GetZrnPartInfo(std::string(zcpPath), info) == 0 ? 1 : 0;
    auto fn = reinterpret_cast<GetZrnPartInfoFn>(
        boundFunction("GetZrnPartInfo", "Error loading DLL ! \n2 GetZrnPartInfo"));
    if (!fn)
        return 0;
    return fn(std::string(zcpPath).c_str(), info.bytes) == 0 ? 1 : 0;
}

int GetZrnPatternSRC(std::string_view zcpPath, const std::int32_t description[7],
                     std::string_view srcPath) {
    auto fn = reinterpret_cast<GetZrnPatternSrcFn>(
        boundFunction("GetZrnPatternSRC", "Error loading DLL ! \n4 GetZrnPatternSRC"));
    if (!fn)
        return 0;
    // The library may write into the description: it gets a copy.
    std::int32_t copy[7];
    std::memcpy(copy, description, sizeof copy);
    return fn(std::string(zcpPath).c_str(), copy, std::string(srcPath).c_str()) == 0 ? 1 : 0;
}

int GetZrnPatternGMT(std::string_view zcpPath, int pattern, std::string_view gmtPath) {
    if (commonCut())
        return commonCut()->GetZrnPatternGMT(std::string(zcpPath), pattern, std::string(gmtPath)) ==
                       0
                   ? 1
                   : 0;
    auto fn = reinterpret_cast<GetZrnPatternGmtFn>(
        boundFunction("GetZrnPatternGMT", "Error loading DLL ! \n5 GetZrnPatternGMT"));
    if (!fn)
        return 0;
    return fn(std::string(zcpPath).c_str(), pattern, std::string(gmtPath).c_str()) == 0 ? 1 : 0;
}

int CommonCutLibraryLoads() {
    return loadCount();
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
    dynlib::close(loadedLibrary());
    loadedLibrary() = nullptr;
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
    dynlib::close(loadedLibrary());
    loadedLibrary() = nullptr;
    loadCount() = 0;
    autoCam() = nullptr;
}
