// Common-line sources of a pattern: every common-line group of the pattern gets its source from
// the common-line library, and the groups longer than the X travel are listed in NSTSRLST.DAT for
// PunchSplit; the list is saved before and restored after.
#include "postpro/zonepost/division.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/dynlib/dynlib.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

using namespace zonepost;

namespace {

// The common-line library's entry: the ZCP path, the 28-byte request and the output source, all
// Windows path text; 0 when the source was written.
using GetZrnPatternSrcFn = int (*)(const char* zcpPath, ZrnPatternRequest* request,
                                   const char* output);

// The library of the run: loaded at most once and released at the end.
dynlib::Library* commonCutLib = nullptr;
// Set and cleared together with commonCutLib, because fnGetZrnPatternSrc tests only the library
// pointer before it calls through this one.
GetZrnPatternSrcFn getZrnPatternSrc = nullptr;

bool sameTextIgnoringCase(const char* a, const std::string& b) {
    return strcasecmp(a, b.c_str()) == 0;
}

// Whether the list (open for update) already holds a record of the path; -1 after a read error.
int listHolds(FILE* list, int records, const std::string& path) {
    // The caller's last append leaves the stream at its end, and an update stream needs a seek
    // between writing and reading. A failed seek gives -2, which stops makeSources at once, while
    // -1 lets it go on.
    if (std::fseek(list, 0, SEEK_SET) != 0) {
        zpSystemError("GenCommonLineSRC - list file seek error", errno);
        return -2;
    }
    // Exactly `records` entries are expected, so running out of data earlier counts as a read
    // error and not as "not held".
    for (int i = 0; i < records; ++i) {
        NsSrcListRecord r;
        if (std::fread(&r, sizeof r, 1, list) != 1) {
            zpSystemError("GenCommonLineSRC - list file read error", errnoOr(ENODATA));
            return -1;
        }
        if (sameTextIgnoringCase(nsfield::str(r.source_path).c_str(), path))
            return 1;
    }
    return 0;
}

// Step 3: the pattern's records; `records` counts the list records written. False on failure.
bool makeSources(FILE* fnloc, int pattern, FILE* list, int& records) {
    records = 0;
    bool result = true;
    // Starts wherever the caller has positioned the location file, which must be the pattern's
    // first record.
    for (;;) {
        NsFnLocRecord r;
        if (std::fread(&r, sizeof r, 1, fnloc) != 1) {
            if (std::ferror(fnloc)) {
                zpSystemError("GenCommonLineSRC - file read error", errno);
                return false;
            }
            break;
        }
        // The first record of another pattern ends the walk, so the records of one pattern must
        // lie together in the file.
        if (r.pattern != pattern)
            break;
        if (r.part >= 10000 || r.clGroup == 0)
            continue;
        const cPart* part = fnPartOf(r.part);
        std::string name;
        if (!part || !fnPartFileName(*part, name))
            return false;
        std::string source;
        MakeZcsName(source, name, r.clGroup, r.clCount1, r.clCount2, 1);
        // An existing source skips the rest of the loop too: it is neither generated again nor put
        // on the list.
        if (winpath::exists(source))
            continue;
        ZrnPatternRequest request{};
        SetCommonLineToolSize(r.clGroup, r.clCount1, r.clCount2, request);
        request.value1 = r.clValue[0];
        request.value2 = r.clValue[1];
        std::string zcp;
        NsMakeInpPathExt(nsfield::text(part->head.name), "ZCP", zcp);
        if (fnGetZrnPatternSrc(zcp, request, source) != 0) {
            disp_error("GenCommonLineSRC - fail to generate SRC file");
            return false;
        }
        if (!NsUpdateZcpSrcTool(source, zcp)) {
            disp_error("GenCommonLineSRC - fail to update tool number in SRC file");
            return false;
        }
        // For nest type 1 the group's margins count towards its size. An extentX of 9000 with
        // margins 0 and 2 of 300 each gives 9600, and that sum is what the travel test below sees.
        const bool zrn = zp.run.nestType == 1;
        const std::int32_t extentX = r.extentX + (zrn ? r.clMargin[0] + r.clMargin[2] : 0);
        const std::int32_t extentY = r.extentY + (zrn ? r.clMargin[3] + r.clMargin[1] : 0);
        // A group exactly as long as the upper X limit still fits and stays off the list.
        if (extentX <= zp.mach.machine.x_high[0])
            continue;
        const int held = listHolds(list, records, source);
        // After a read error the remaining groups still get their sources, but the pattern is
        // reported as failed.
        if (held == -1) {
            result = false;
            continue;
        }
        if (held == -2)
            return false;
        if (held == 1)
            continue;
        NsSrcListRecord entry;
        if (!NsMakeSrcListRecord(entry, source, 'B')) {
            zpMessage("GenCommonLineSRC - the path %s does not fit the list", source.c_str());
            return false;
        }
        entry.extent_x = extentX;
        entry.extent_y = extentY;
        // The search has moved the stream, so it goes back to the end, which also allows the
        // switch from reading to writing.
        if (std::fseek(list, 0, SEEK_END) != 0) {
            zpSystemError("GenCommonLineSRC - list file seek error", errno);
            return false;
        }
        if (std::fwrite(&entry, sizeof entry, 1, list) != 1) {
            zpSystemError("GenCommonLineSRC - list file write error", errnoOr(EIO));
            return false;
        }
        // Raised only after a complete write, since listHolds reads this many records and the
        // caller starts punchsplit only when it is above zero.
        ++records;
    }
    return result;
}

} // namespace

// Drops the folder from the part name and builds the file name from the rest: "C:\jobs\AB12" with
// kind 3, counts 2 and 5 and a nonzero flag ends in "AB12-C03-002X005.ZCS". The extension is added
// last, so cutting an overlong name to the buffer cannot lose it.
void MakeZcsName(std::string& out, const std::string& partName, int kind, int nx, int ny,
                 int flag) {
    std::string name = partName;
    const std::size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    char text[400];
    std::snprintf(text, sizeof text, "%s-C%02d-%03dX%03d", name.c_str(), kind, nx, ny);
    NsMakeTempPath(text, out);
    if (flag)
        out += ".ZCS";
}

// Places the two counts in the four slots by kind, with 1 in the others. For nx 3 and ny 2, kinds
// 1 and 4 give 3,1,1,2, kinds 2 and 6 give 1,2,3,1, and the rest keep 3,2,1,1.
void SetCommonLineToolSize(int kind, int nx, int ny, ZrnPatternRequest& request) {
    request.kind = static_cast<std::int16_t>(kind);
    int counts[4] = {nx, ny, 1, 1};
    if (kind == 1 || kind == 4) {
        counts[0] = nx, counts[1] = 1, counts[2] = 1, counts[3] = ny;
    } else if (kind == 2 || kind == 6) {
        counts[0] = 1, counts[1] = ny, counts[2] = nx, counts[3] = 1;
    }
    for (int k = 0; k < 4; ++k)
        request.counts[k] = counts[k];
}

// `offset` is the pattern's first record. The stream is left where the walk stopped, so a later
// reader has to seek again, as prepareZones does.
int GenCommonLineSRC(FILE* fnloc, long offset, int pattern) {
    if (std::fseek(fnloc, offset, SEEK_SET) != 0) {
        zpSystemError("GenCommonLineSRC - FNLOC file seek error", errno);
        return 0;
    }
    std::string listPath;
    NsMakeSrcListPath(listPath);
    std::string savePath;
    NsMakeTempPath("NSTSRLST_SAVE.DAT", savePath);
    // Must succeed before the list is opened below, because that open empties it and the copy is
    // then the only source for the restore.
    if (NsCopyFile(listPath, savePath) != 0) {
        disp_error("GenCommonLineSRC - fail to save NSTSRLST.DAT");
        return 0;
    }
    int result = 1;
    int written = 0;
    FILE* list = textfile::open(listPath, "w+b");
    if (!list) {
        zpSystemError("GenCommonLineSRC - file open error", errno);
        result = 0;
    } else {
        if (!makeSources(fnloc, pattern, list, written))
            result = 0;
        // Closed before punchsplit starts, so that the buffered records are in the file it works
        // on.
        std::fclose(list);
    }
    if (list && written > 0) {
        const int code = spawnlp_hide(0, "punchsplit.exe", "punchsplit.exe", nullptr);
        if (code == -1) {
            disp_error("GenCommonLineSRC - fail to execute punchsplit.exe");
            result = 0;
        } else if (code != 1) {
            // Here 1 is the success code of punchsplit; 0 counts as a failure like any other
            // value.
            disp_error("GenCommonLineSRC - error return from punchsplit.exe");
            result = 0;
        }
    }
    // Reached after failures as well, so the previous list comes back whatever happened above. A
    // failed restore turns even a good result into 0.
    if (NsCopyFile(savePath, listPath) != 0) {
        disp_error("GenCommonLineSRC - fail to restore NSTSRLST.DAT");
        return 0;
    }
    return result;
}

int fnLoadCommonCutLib() {
    if (commonCutLib)
        return 1;
    const auto folder = NstRegi_getenv("ZCP_BIN");
    if (!folder || folder->empty()) {
        disp_error("Fatal error:Fail to get ZCP_BIN from registry");
        return 0;
    }
    // The library is taken by its absolute path in the ZCP_BIN folder, never through the current
    // folder, which stays as it is.
    std::string path;
    NsJoinPath(path, *folder, "CommonCutLib.dll");
    std::string error;
    dynlib::Library* library = nullptr;
    // A path with no host form leaves `library` null and ends in the same message as a failed
    // load.
    if (const auto host = winpath::toHost(path))
        library = dynlib::open(*host, error);
    if (!library) {
        disp_error("Fatal error:Fail to load CommonCutLib library");
        return 0;
    }
    getZrnPatternSrc =
        reinterpret_cast<GetZrnPatternSrcFn>(dynlib::symbol(library, "GetZrnPatternSRC", error));
    // The library is closed again and commonCutLib is still null here, so a later call starts the
    // load afresh.
    if (!getZrnPatternSrc) {
        dynlib::close(library);
        disp_error("Fatal error:Fail to load CommonCutLib function address");
        return 0;
    }
    // Assigned only once the entry is found, so a non-null library means the function pointer can
    // be called.
    commonCutLib = library;
    return 1;
}

// Loads the library on first use. A failed load gives -1, which the caller treats like any other
// nonzero result of the library.
int fnGetZrnPatternSrc(const std::string& zcpPath, const ZrnPatternRequest& request,
                       const std::string& output) {
    if (!commonCutLib && !fnLoadCommonCutLib())
        return -1;
    // The entry takes a pointer it may write through, so it gets a copy and the caller's request
    // stays unchanged.
    ZrnPatternRequest copy = request;
    return getZrnPatternSrc(zcpPath.c_str(), &copy, output.c_str());
}

void fnResetCommonCutLib() {
    // Forgotten, not closed: a run starts without one.
    commonCutLib = nullptr;
    getZrnPatternSrc = nullptr;
}

void fnFreeCommonCutLib() {
    dynlib::close(commonCutLib);
    // Both pointers are cleared so that a later request loads the library again and does not call
    // into a closed one.
    commonCutLib = nullptr;
    getZrnPatternSrc = nullptr;
}
