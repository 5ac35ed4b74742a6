// fndivprt: the zone division of a pattern. The pattern's part locations are walked zone by zone;
// each zone's placements go into its location files, which FnPathOrder orders, and their programs
// into the zone's step files; the next zone's reposition offset follows from the leftmost part
// still waiting. Also the QVT bin table, the pattern count and the path-order call.
#include "postpro/zonepost/division.h"
#include "postpro/zonepost/kzunload.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zonepost {

DivisionState dv;

void ResetDivisionState() {
    for (FILE*& f : dv.locFile)
        if (f)
            std::fclose(f);
    for (FILE* f : {dv.fnloc, dv.tapFile, dv.macroFile})
        if (f)
            std::fclose(f);
    if (dv.partCount > 0)
        NsFreeParts(dv.partCount, dv.parts.data());
    fnFreeUnloaderSections();
    zp.steps.unloaderPunchDivision = 0;
    dv.~DivisionState();
    new (&dv) DivisionState();
}

bool fnHasHead(int head) {
    const int type = zp.run.machineType;
    return head == 0 ? type != 2 && type != 4 : type != 0;
}

bool fnDividesUnloaderLines() {
    const int type = zp.run.machineType;
    return zp.run.nestType == 2 && (zp.run.unloader == 2 || zp.run.kzMode) &&
           (type == 0 || type == 1 || type == 6);
}

} // namespace zonepost

using namespace zonepost;

namespace {

ZoneDivision& installedDivision() {
    static ZoneDivision division = nullptr;
    return division;
}

const char kQvtBinName[] = "qvtbin.dat";

bool isScrapStripPattern() {
    return zp.run.nestType == 1 && zp.mach.setup.legacy_flags == 1;
}

bool qvtUnloader() {
    return zp.run.unloader == 2;
}

// Reads the next location record of the open source; 1 read, 0 at the end of its records, -1
// on a read error (after the message).
int readLocation(NsFnLocRecord& record, int& index) {
    if (index >= dv.fnlocCount)
        return 0;
    if (std::fread(&record, sizeof record, 1, dv.fnloc) != 1) {
        zpSystemError("cFnloc data read error", std::ferror(dv.fnloc) ? errno : ENODATA);
        return -1;
    }
    ++index;
    return 1;
}

// Positions the location source at the pattern's first record.
bool seekPattern(int& index) {
    if (std::fseek(dv.fnloc, dv.patternStart, SEEK_SET) != 0) {
        disp_error("Error seek to the first FNLOC of the pattern.");
        return false;
    }
    index = dv.patternIndex;
    return true;
}

// Step 2 in KZ mode: the SY2 counters, the array groups and the unloading locations (the layout
// editor's for pattern 1, those carried from the pattern before for the others).
bool loadKzLocations() {
    kz.sections = 0;
    kz.header = NsSy2Header{};
    std::memset(kz.groups, 0, sizeof kz.groups);
    kz.groupCount = 0;
    kz.nextGroup = 0;
    kz.patternCount = fnGetPatternCount();
    if (zp.run.aiSort)
        return true;
    return (zp.run.patNo == 1 ? Load_TrayRizeroInfo() : Load_KZULLocInfo()) != 0;
}

// Steps 1-5: the bins, the parts, the location source and the pattern's first record.
bool openPattern() {
    RunSettings& run = zp.run;
    dv.qvt.clear();
    if (qvtUnloader()) {
        // The pattern count raises the bin counts; nothing else reads it.
        dv.patternCount = fnGetPatternCount();
        if (!fnLoadQvtBin())
            return false;
    }
    if (run.kzMode && !loadKzLocations())
        return false;
    // The macros of an earlier pattern are not this pattern's: the macro file starts anew.
    std::string macros;
    NsMakeTempPath("fnmacro.src", macros);
    if (winpath::exists(macros))
        winpath::removeFile(macros);
    char text[1024] = {};
    NsGetMessageText(text, sizeof text, 966);
    dv.text966 = text;
    fnCloseAllStepFiles();
    std::memset(&zp.steps.counts, 0, sizeof zp.steps.counts);
    fnResetStepState();
    zp.steps.numSeqLevels = 1;

    dv.parts.assign(kNsMaxFnParts, cPart{});
    if (!NsLoad_FNPARTS(dv.partCount, dv.parts.data(), 0, kNsMaxFnParts)) {
        dv.partCount = 0;
        disp_error("fndivprt - Fail to read FNPARTS.DAT.");
        return false;
    }
    dv.variants.assign(kNsMaxFnParts, r_cPart{});
    if (!NsLoad_FNPARTSR(dv.variantCount, dv.variants.data(), kNsMaxFnParts))
        dv.variantCount = 0;

    dv.scrapStripPattern = isScrapStripPattern();
    if (dv.scrapStripPattern) {
        std::string path;
        NsMakeTempPath("FNLOC.FAK", path);
        dv.fnloc = textfile::open(path, "rb");
        std::int32_t count = -1;
        if (!dv.fnloc) {
            zpSystemError(path, errno);
            return false;
        }
        if (std::fread(&count, sizeof count, 1, dv.fnloc) != 1 || count < 0) {
            zpMessage("Number of FNLOC.FAK read error");
            return false;
        }
        dv.fnlocCount = count;
        dv.strips.clear();
    } else if (!NsOpen_r_FNLOC(dv.fnloc, dv.fnlocCount)) {
        dv.fnloc = nullptr;
        return false;
    }
    int index = 0;
    for (;;) {
        const long at = std::ftell(dv.fnloc);
        NsFnLocRecord r;
        if (index >= dv.fnlocCount || std::fread(&r, sizeof r, 1, dv.fnloc) != 1) {
            zpSystemError("fndivprt - cFnloc data read error 1.",
                          std::ferror(dv.fnloc) ? errno : ENODATA);
            return false;
        }
        if (r.pattern == run.patNo) {
            dv.patternStart = at;
            dv.patternIndex = index;
            return true;
        }
        ++index;
    }
}

// Step 8 in KZ mode: the parts of a record for the SY2 header, and whether the pattern holds
// parts the part remover takes (TK) and parts it leaves (JOINT).
void countKzParts(const NsFnLocRecord& r) {
    kz.header.pdnum += GetPartsInLocation(r, dv.parts.data(), dv.partCount);
    if (r.part < 1 || r.part > static_cast<int>(zp.tmp.size()))
        return;
    if (zp.tmp[static_cast<std::size_t>(r.part - 1)].unloader != 0)
        kz.header.tk = 1;
    else
        kz.header.joint = 1;
}

// Steps 7 and 8: the limits of the division and the first pass over the pattern's records.
bool prepareZones() {
    RunSettings& run = zp.run;
    const _machine& m = zp.mach.machine;
    dv.upperLimit = m.x_high[0];
    dv.lowerLimit = m.x_low[0];
    dv.sheetX = sRealToUnit(run.sheetX);
    dv.allowance = run.nestType == 1 ? (run.inch ? 1000 : 25400) : 0;
    dv.headOffset = 0;
    const std::int32_t travel = dv.upperLimit - dv.lowerLimit;
    if (run.machineType == 3 && travel != 0 &&
        std::abs(static_cast<double>(m.head_offset_x)) / travel >= 0.05)
        dv.headOffset = m.head_offset_x;
    dv.firstZoneOption = zp.mach.fnconf.reposition_after;

    int index = 0;
    if (!seekPattern(index))
        return false;
    std::int32_t right = 0;
    bool havePrevious = false;
    NsFnLocRecord previous{};
    NsFnLocRecord r;
    int got;
    while ((got = readLocation(r, index)) == 1 && r.pattern == run.patNo) {
        if (r.part > 10000)
            continue;
        if (run.kzMode)
            countKzParts(r);
        right = std::max(right, r.locX + r.extentX);
        if (dv.scrapStripPattern && havePrevious && previous.locY + previous.extentY < r.locY)
            dv.strips.push_back({previous.locX, previous.locY + previous.extentY, r.extentX});
        previous = r;
        havePrevious = true;
    }
    if (got < 0)
        return false;
    if (run.scrapRangeFlag) {
        if (run.scrapRange > right || run.scrapRangeForce)
            right = std::max(right, run.scrapRange);
        else
            run.scrapRangeFlag = 0;
    }
    dv.firstZoneUpper = dv.upperLimit;
    if (dv.firstZoneOption && right > dv.upperLimit && dv.upperLimit > 0) {
        const std::int32_t strokes = right / dv.upperLimit;
        dv.firstZoneUpper =
            right - dv.upperLimit * (right % dv.upperLimit == 0 ? strokes - 1 : strokes);
    }
    return true;
}

// Step 9.2: every record of the pattern in the current zone.
bool walkZone() {
    const RunSettings& run = zp.run;
    int index = 0;
    if (!seekPattern(index))
        return false;
    // The KZ arrays are numbered in the pattern's order in every zone.
    kz.nextGroup = 0;
    NsFnLocRecord r;
    int got;
    while ((got = readLocation(r, index)) == 1 && r.pattern == run.patNo) {
        r.reserved_68 = 0;
        if (zp.mach.fnconf.window_nest_later && !fnHasKzParts())
            r.windowFill = 0;
        int ok = 0;
        switch (r.type) {
        case 0:
            ok = fndivloc_part(r, r.shape, r.locX, r.locY);
            break;
        case 1:
            ok = fndivloc_combi(r);
            break;
        case 2:
        case 3:
            ok = dv.variantCount > 0 ? fndivloc_array_shape(r) : fndivloc_array(r);
            break;
        default:
            zpMessage("fndivprt - Invalid nesttype %d", r.type);
            return false;
        }
        if (!ok)
            return false;
        if (dv.scrapStripPattern && r.type == 0 && r.part > 0 && r.part < 10000) {
            zp.zones.largestSingleX = std::max(zp.zones.largestSingleX, r.locX);
            if (r.locY == 0)
                zp.zones.zeroYSizeY = r.extentY;
        }
    }
    if (got < 0)
        return false;
    if (run.scrapRangeFlag) {
        NsFnLocRecord scrap{};
        scrap.part = -1;
        scrap.pattern = run.patNo;
        scrap.locX = run.scrapRange;
        if (!fndivloc_part(scrap, 0, scrap.locX, 0))
            return false;
    }
    return true;
}

// The saved pickup order of a zone's location file: its name with "_P<pattern>Z<zone>.DAT" for
// the extension.
std::string savedOrderPath(const std::string& locationFile, int zone) {
    std::string path;
    NsReplaceExtension(path, locationFile, NsFormat("_P%dZ%d.DAT", zp.run.patNo, zone).c_str());
    return path;
}

// An AI sort run with KZ parts hands the zone's order to the layout editor's files: the location
// file saved as the zone's order file, the zone entry and the common block list, then the order
// edit of LeLayout.dat (exported once, before the first edit).
bool exchangeKzOrder(const std::string& locationFile, int zone, int head) {
    const std::string saved = savedOrderPath(locationFile, zone);
    if (NsCopyFile(locationFile, saved) != 0)
        return false;
    if (!SetZoneEntry(zone, dv.locCount[head], saved) || !WriteCommonBlockList(zp.run.patNo))
        return false;
    if (!kz.exported) {
        if (!LeExportDataToLE_C_NoRes()) {
            disp_error("Zonepost - LeExportDataToLE_C_NoRes() failed");
            return false;
        }
        kz.exported = 1;
    }
    int count = kz.orderedCount;
    if (!LeEditLayoutOrder_C_NoRes(saved.c_str(), zp.run.patNo, &count, zone))
        disp_error("Zonepost - Unable to edit KZ parts pickup order");
    kz.orderedCount = count;
    return true;
}

// Step 9.3: the order of the zone's location files. With KZ parts the part remover's pickup
// order of the first head is the one an AI sort run saved; the second head's parts are ordered
// as always.
bool orderZone(int zone) {
    const RunSettings& run = zp.run;
    const bool kzParts = fnHasKzParts() != 0;
    for (int head = 0; head < kHeads; ++head) {
        if (dv.locCount[head] <= 0)
            continue;
        std::string path;
        fnLocZonePath(path, zone, head);
        if (kzParts && head == 0 && !run.aiSort) {
            if (NsCopyFileQuietly(savedOrderPath(path, zone), path) != 0) {
                zpMessage("Fail to copy cPloc location file of zone %d", zone);
                return false;
            }
            continue;
        }
        if (!fnCallPathOrder(path))
            return false;
        if (kzParts && head == 0 && !exchangeKzOrder(path, zone, head))
            return false;
    }
    return true;
}

// Steps 9.3-9.5 for the zone's stored placements: ordered, divided, the step files closed.
bool divideZone() {
    const int zone = zp.zones.currentZone;
    const bool stored = dv.locCount[0] > 0 || dv.locCount[1] > 0;
    if (stored) {
        if (!fnCloseLocZones())
            return false;
        if (zp.run.nestType != 1 && !orderZone(zone))
            return false;
        for (int head = 0; head < kHeads; ++head)
            if (dv.locCount[head] > 0 && !fndivprt_zone_ot(head))
                return false;
    }
    std::vector<int> steps = {SOURCE_BREAK_STEP, DIV_BLOCK_STEP, kLaserStep, TRAP_BREAK_STEP,
                              REAR_BREAK_STEP};
    if (fnDividesUnloaderLines())
        steps.push_back(QVT_BREAK_STEP);
    for (int step : steps)
        for (int window = 0; window < kWindows; ++window)
            if (fnCloseWfile(zone, window, step) != 0)
                return false;
    if (dv.tapAny) {
        if (!fndivtap_store())
            return false;
        for (int step : {DIV_TAP_SNG_STEP, DIV_TAP_BLK_STEP})
            for (int window = 0; window < kWindows; ++window)
                if (fnCloseWfile(zone, window, step) != 0)
                    return false;
    }
    if (zp.run.debugLevel != 3)
        for (int head = 0; head < kHeads; ++head)
            if (dv.locCount[head] > 0) {
                std::string path;
                fnLocZonePath(path, zone, head);
                winpath::removeFile(path);
            }
    zp.zones.numZones = static_cast<std::int16_t>(zone);
    return true;
}

// Step 9.6: the next zone's reposition offset (thousandths) from the leftmost waiting parts.
std::int32_t nextOffset() {
    const MachineValues& m = zp.mach;
    const std::int32_t e = dv.headOffset;
    const std::int32_t w = dv.leftmost[0];
    const std::int32_t mm = dv.leftmost[1];
    std::int32_t offset;
    if (dv.remaining[1] == 0 || (dv.remaining[0] > 0 && w + e < mm)) {
        offset = w;
        if (dv.allowance + dv.sheetX < w + dv.upperLimit + e)
            offset = std::max(0, dv.allowance + dv.sheetX - dv.upperLimit - e);
    } else {
        offset = mm - e;
        if (dv.sheetX < mm + dv.upperLimit)
            offset = std::max(0, dv.sheetX - dv.upperLimit - e);
    }
    const double sheetX = zp.run.sheetX;
    double r = offset / 1000.0;
    if (r + m.repoMargin > sheetX)
        r = sheetX - m.repoMargin;
    if (m.numClamps > 0) {
        const double first = m.clamps[0];
        const double last = m.clamps[m.numClamps - 1];
        if (m.halfClampWidth + last + r > sheetX)
            r = sheetX - (m.halfClampWidth + last);
        if (first + r - m.halfClampWidth < 0.0)
            r = m.halfClampWidth - first;
    } else {
        const double lowest = m.repoMargin - (m.perToolReach ? m.maxReach : m.xStroke);
        if (r < lowest)
            r = lowest;
    }
    return sRealToUnit(r);
}

// Step 9: the zones.
bool divideZones() {
    std::int32_t offset = 0;
    dv.prevUpper[0] = dv.prevUpper[1] = 0;
    for (int zone = 1;; ++zone) {
        if (zone > kMaxZones) {
            zpMessage("fndivprt - The pattern needs more than %d zones.", kMaxZones);
            zp.run.incomplete = 1;
            return false;
        }
        zp.zones.currentZone = static_cast<std::int16_t>(zone);
        zp.zones.repoList[zone] = offset;
        dv.lower[0] = offset + dv.lowerLimit;
        dv.upper[0] = offset == 0 ? dv.firstZoneUpper : offset + dv.upperLimit;
        dv.lower[1] = dv.lower[0] + dv.headOffset;
        dv.upper[1] = dv.upper[0] + dv.headOffset;
        for (int head = 0; head < kHeads; ++head) {
            dv.locCount[head] = 0;
            dv.remaining[head] = 0;
            dv.leftmost[head] = 0;
        }
        dv.tapAny = 0;
        if (!walkZone() || !divideZone())
            return false;
        if (dv.remaining[0] == 0 && dv.remaining[1] == 0)
            return true;
        if (dv.upper[0] == dv.prevUpper[0] && dv.upper[1] == dv.prevUpper[1]) {
            disp_error(dv.text966.empty() ? "Message 966 not found" : dv.text966.c_str());
            zp.run.incomplete = 1;
            if (fnIsBatchRun())
                disp_error("Couldn't complete batch process.\nPlease discard existing output of "
                           "this MRP.");
            return false;
        }
        offset = nextOffset();
        dv.prevUpper[0] = dv.upper[0];
        dv.prevUpper[1] = dv.upper[1];
    }
}

// Step 10: what ends a division, in success or failure.
bool finishDivision(bool ok) {
    if (qvtUnloader() && !zp.run.aiSort && !fnSaveQvtBin())
        ok = false;
    if (zp.run.kzMode && !zp.run.aiSort) {
        if (!Save_KZULLocInfo())
            ok = false;
        fnFreeKzulLocations();
    }
    if (ok && zp.run.aiSort && fnHasKzParts() &&
        !WriteZoneList(zp.run.seqNo, zp.run.patNo, zp.zones.numZones))
        ok = false;
    if (ok && !fnCloseMacroSrc())
        ok = false;
    for (FILE*& f : dv.locFile)
        if (f) {
            std::fclose(f);
            f = nullptr;
        }
    if (dv.fnloc) {
        std::fclose(dv.fnloc);
        dv.fnloc = nullptr;
    }
    if (dv.tapFile) {
        std::fclose(dv.tapFile);
        dv.tapFile = nullptr;
    }
    fnFreeMacroLocs();
    // Machine type 5: the unloader punch's zones follow the punch zones, with the parts still read.
    if (ok && zp.run.machineType == 5 && !fndivupn())
        ok = false;
    fnFreeUnloaderSections();
    if (dv.partCount > 0)
        NsFreeParts(dv.partCount, dv.parts.data());
    dv.partCount = 0;
    if (!ok)
        zp.zones.numZones = 0;
    return ok;
}

} // namespace

ZoneDivision SetZoneDivision(ZoneDivision division) {
    const ZoneDivision previous = installedDivision();
    installedDivision() = division;
    return previous;
}

int fndivprt() {
    if (installedDivision())
        return installedDivision()();
    const RunSettings& run = zp.run;
    ResetDivisionState();
    bool ok = openPattern();
    ok = ok && GenCommonLineSRC(dv.fnloc, dv.patternStart, run.patNo);
    ok = ok && prepareZones();
    ok = ok && divideZones();
    return finishDivision(ok) ? 1 : 0;
}

int fnGetPatternCount() {
    NsPtrnRecord record;
    return NsRead_NSTPTRN(zp.run.patNo, record) ? record.sheet_count : 0;
}

int fnLoadQvtBin() {
    dv.qvt.clear();
    std::string path;
    NsMakeDataPath(kQvtBinName, path);
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 1;
    std::int16_t count = 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    const bool counted = std::fread(&count, sizeof count, 1, f) == 1;
    if (!counted || count < 0 || count > kQvtRecordsMax ||
        size < static_cast<long>(sizeof count + sizeof(QvtBinRecord) * count)) {
        zpMessage("fnLoadQvtBin - %s is broken: %d records, %ld bytes (at most %d records).",
                  path.c_str(), counted ? count : -1, size, kQvtRecordsMax);
        std::fclose(f);
        return 0;
    }
    dv.qvt.resize(static_cast<std::size_t>(count));
    const bool ok = count == 0 ||
                    std::fread(dv.qvt.data(), sizeof(QvtBinRecord), static_cast<std::size_t>(count),
                               f) == static_cast<std::size_t>(count);
    std::fclose(f);
    if (!ok) {
        zpSystemError(path, ENODATA);
        dv.qvt.clear();
        return 0;
    }
    return 1;
}

int fnSaveQvtBin() {
    std::string path;
    NsMakeDataPath(kQvtBinName, path);
    FILE* f = textfile::open(path, "r+b");
    if (!f)
        return 1;
    const std::int16_t count = static_cast<std::int16_t>(dv.qvt.size());
    bool ok = std::fwrite(&count, sizeof count, 1, f) == 1 &&
              (count == 0 ||
               std::fwrite(dv.qvt.data(), sizeof(QvtBinRecord), dv.qvt.size(), f) == dv.qvt.size());
    const int err = errno;
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok)
        zpSystemError(path, err);
    return ok ? 1 : 0;
}

int fnCallPathOrder(const std::string& path) {
    const int v = zp.mach.setup.laser_path_layout;
    const int unloader = zp.run.unloader;
    const bool pickup = (unloader == 2 || unloader == 4 || unloader == 5) &&
                        zp.mach.fnconf.auto_pickup_sequence == 1;
    const std::string corner = std::to_string(v % 10);
    const std::string keepGrid = v % 20 > 9 ? "1" : "0";
    const std::string order = pickup ? "1" : "0";
    const std::string vertical = v >= 20 ? "1" : "0";
    errno = 0;
    const int code = spawnlp_hide(0, "fnpathorder", "fnpathorder", path.c_str(), corner.c_str(),
                                  keepGrid.c_str(), order.c_str(), vertical.c_str(), nullptr);
    if (code == -1 && errno != 0) {
        zpSystemError("fnpathorder", errno);
        return 0;
    }
    if (code != 1) {
        zpMessage("fndivprt - fnpathorder ended with %d for %s", code, path.c_str());
        return 0;
    }
    return 1;
}
