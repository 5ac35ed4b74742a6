// The common load of the exports: configuration, current machine, FNCONF.DAT, the temporary folder
// and the nest tables, and the export driver.
#include "extlibs/arrangelink/lecore.h"
#include "extlibs/arrangelink/lerecords.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <cmath>
#include <cstring>

namespace {

void fail(const char* text) {
    disp_error(text);
}

// The sheet table from the patterns of a conditional batch run.
int loadSheetsFromPatterns(LeNestData& d) {
    std::vector<NsPtrnRecord> patterns;
    if (!arrangelink::readPatterns(patterns))
        return 0;
    // Each pattern gives one sheet, in pattern order and without merging equal ones, so sheet i of
    // the table belongs to pattern i. Fields not set here stay 0.
    for (const NsPtrnRecord& p : patterns) {
        LeSheet s{};
        std::memcpy(s.material, p.material, sizeof p.material);
        s.thickness = p.thickness;
        s.sheet_x = p.sheet_x;
        s.sheet_y = p.sheet_y;
        s.trim = p.trim;
        s.quantity = p.sheet_count;
        s.selected = 1;
        // This appends, so the table has to be empty beforehand. LeLoadNestData sees to that by
        // releasing first; a second load without a release would list each sheet twice.
        d.sheets.push_back(s);
    }
    return 1;
}

int loadParts(LeNestData& d) {
    if (!arrangelink::readPartTable(d.parts))
        return 0;
    // Halved because every part has a turned twin in the second half: 1200 records give 600 parts,
    // with the twins from index 600 on. An odd count rounds down.
    d.partCount = static_cast<int>(d.parts.size()) / 2;
    return 1;
}

// A real of FNPARTSR.DAT that is not a finite number would turn into a position no sheet has.
bool finiteRecord(const r_cPart& r) {
    // Viewing the record as an array of doubles holds only while r_cPart consists of doubles
    // alone; a member of another type would be tested as part of a bogus real.
    double values[sizeof(r_cPart) / sizeof(double)];
    std::memcpy(values, &r, sizeof values);
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

int loadFreeShapeTables(LeNestData& d) {
    // Both tables get their full size up front because the loaders fill plain arrays. Their size()
    // therefore says nothing about the records read; go by fnPartCount and fnExtentCount.
    d.fnParts.assign(kLeMaxFnParts, cPart{});
    d.fnExtents.assign(kLeMaxFnParts, r_cPart{});
    d.fnPartCount = 0;
    d.fnExtentCount = 0;
    int count = 0;
    if (!NsLoad_FNPARTS(count, d.fnParts.data(), 0, kLeMaxFnParts)) {
        fail("Fail to read Fnparts.dat");
        return 0;
    }
    // Set before the next step can fail, since LeReleaseNestData frees the shapes only when this
    // count is above 0.
    d.fnPartCount = count;
    int extents = 0;
    if (!NsLoad_FNPARTSR(extents, d.fnExtents.data(), kLeMaxFnParts)) {
        LeReleaseNestData();
        fail("Fail to read FnpartsR.dat");
        return 0;
    }
    for (int i = 0; i < extents; ++i) {
        if (!finiteRecord(d.fnExtents[i])) {
            LeReleaseNestData();
            disp_error(
                NsFormat("Fatal error: FNPARTSR.DAT holds a value that is not a number (part %d)",
                         i + 1)
                    .c_str());
            return 0;
        }
    }
    // Published only after all records passed the check, so a nonzero count means finite extents.
    d.fnExtentCount = extents;
    return 1;
}

} // namespace

LeNestData& LeData() {
    // One instance per process, built on the first call. All exports and imports share it, so two
    // of them must not overlap.
    static LeNestData data;
    return data;
}

void LeReleaseNestData() {
    LeNestData& d = LeData();
    // The shapes go before the vector is cleared, as NsFreeParts needs the records that own them.
    // Zeroing the count afterwards makes a repeated call harmless. Settings such as nestType and
    // tempFolder keep their values.
    if (d.fnPartCount > 0)
        NsFreeParts(d.fnPartCount, d.fnParts.data());
    d.fnPartCount = 0;
    d.fnExtentCount = 0;
    d.fnParts.clear();
    d.fnExtents.clear();
    d.sheets.clear();
    d.parts.clear();
    d.partCount = 0;
}

// Needs nestType already set, as it decides whether the shape tables are read. A failure can leave
// the earlier tables filled; the drivers release them.
int LeLoadNestTables() {
    LeNestData& d = LeData();
    const bool conditionalBatch =
        NsIsBatchNesting() != 0 && NsConfiguration().batch_conditional != 0;
    if (!(conditionalBatch ? loadSheetsFromPatterns(d) : arrangelink::readStock(d.sheets)))
        return 0;
    if (!loadParts(d))
        return 0;
    if (d.nestType == 2 || d.nestType == 3)
        return loadFreeShapeTables(d);
    return 1;
}

int LeLoadNestData() {
    LeReleaseNestData();
    LeNestData& d = LeData();
    // A library never ends its host: a configuration that cannot be read is reported and the
    // export answers 0.
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration())
        return 0;
    if (!NsReadCurMachine()) {
        // The data library's pending error is this same failure: it is shown once, in these words.
        NsLibraryError().value = 0;
        fail("Fatal error: Fail to read NST.PR");
        return 0;
    }
    NsGetCurMachineKind();
    d.nestType = NsCurNestType();
    d.machineKind = NsCurMachineType();
    if (!Read_FNCONF(d.fnconf)) {
        fail("Fatal error: Fail to read FNCONF.DAT");
        return 0;
    }
    if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", d.tempFolder)) {
        fail("Fatal error: Fail to get FMS_TEMP path from registry");
        return 0;
    }
    return LeLoadNestTables();
}

int LeExportAll() {
    LeData().sheets.clear();
    const int ok = LeLoadNestData() && LeWriteConfig() && CreateBlankSheet() && LeWriteParts() &&
                   LeWriteLayout();
    LeReleaseNestData();
    return ok ? 1 : 0;
}

bool LeIsShapeNest() {
    return LeData().nestType == 2 || LeData().nestType == 3;
}

bool LeIsLaserKind(int machineKind) {
    return machineKind == kNsMachineLaser || machineKind == kNsMachineFS;
}

bool LeIsShuttleClampQy() {
    const _machine& m = NsCurMachineRecord();
    return m.shuttle_clamp == 1 && NsIsQyMachine(m.model, 8) != 0;
}

std::int32_t LeFnConfValue(std::int32_t first, std::int32_t second) {
    // Only the first letter of the unit counts, and anything but 'E' is taken as metric.
    return NsCurMachineRecord().unit[0] == 'E' ? first : second;
}

bool LeSheetEligible(const LeSheet& sheet) {
    const NsNstPrHead& head = NsCurMachineHead();
    // The comparison covers the full width of the field, so a material name that fills it without
    // a closing zero is still compared correctly. Thickness must match exactly, with no tolerance.
    return std::strncmp(sheet.material, head.material, sizeof sheet.material) == 0 &&
           sheet.thickness == head.thickness;
}

bool LeSheetCounts(const LeSheet& sheet) {
    return NsIsBatchNesting() ? LeSheetEligible(sheet) : sheet.selected != 0;
}

int LeCommonLineFlag(const cPart& part) {
    return part.arrayX.spare != 0 ? 1 : 0;
}
