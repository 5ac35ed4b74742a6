// The NCT page's logic: loading with the enabling by the stored unloader, the enabling handlers,
// the storage database, the checks before the page is left and the store.
#include "extlibs/setup/nctpage.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "platform/nstsettings/nstsettings.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <strings.h>

namespace nstsetup {

// Moves the page's values between the setup records and plain members, and decides which controls
// are enabled. init() fills the members from both records, the stored extension and the storage
// database setting. The handlers then change a member and the enabling that depends on it, ending
// with lock() so that the call mode has the last word. killActive() checks the members in a fixed
// order and stops at the first refusal, and store() writes them back. store() does no checks of
// its own, so killActive() has to run first on freshly read values.
const char kStrUnloaderNeedsShape[] =
    "Specified Unloader type cannot be used for the current Nest type.\nKZ or QVT unloader is "
    "supported by the \"Shape\" nesting only.\nIf you wish to use KZ or QVT unloader, please go to "
    "the System page and reset the Nest Type to \"Shape\".";
const char kStrStorageTitle[] = "WKT Storage Database";
const char kStrStorageSettingFailed[] =
    "Fail to access registory data of WKT storage database name.";
// Shown for a path that StorageNameOf rejects, and also when WKT is on and no database is chosen
// at all.
const char kStrStorageName[] = "Illegal name of WKT storage file.";
const char kStrStationInvalid[] = "Station number is invalid.";

namespace {

// The section and name together form the key of the setting. init() reads and store() writes
// through the same pair, so a change to either loses sight of values saved earlier.
constexpr char kStorageSettingSection[] = "WKT File Path";
constexpr char kStorageSettingName[] = "Storage Database";

// The order matches the sizes array and the dialog's check boxes, so the index links all three.
// 0x08 belongs to none of the four: sizes A and E together give 0x01 + 0x10 = 0x11.
constexpr std::uint8_t kAiAngleSizeBits[4] = {0x01, 0x02, 0x04, 0x10}; // A, B, C, E
// Masks within the one optimize byte. A stored 0x07 means optimization, linear parting and "Use
// This" on, with one direction off.
constexpr std::uint8_t kOptimizeBit = 0x01, kLinearPartingBit = 0x02, kUseThisBit = 0x04,
                       kOneDirectionBit = 0x08;

// An empty text passes, because the loop finds nothing to reject; killActive() then takes it as
// station 0. A sign or an inner blank fails. The characters are read as unsigned because
// std::isdigit is undefined for negative values other than EOF.
bool stationTextIsNumber(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isdigit(c))
            return false;
    return true;
}

} // namespace

// Closes the gap that the stored values have at 3: a stored 5 becomes item 4, while 0 to 2 pass
// through unchanged.
int UnloaderItemOf(int value) {
    return value >= 4 ? value - 1 : value;
}

// The way back for the list's items: item 3 gives 4 and item 4 gives 5. No selection (-1) stays
// -1, which is why store() tests for it before casting to a byte.
int UnloaderValueOf(int item) {
    return item >= 3 ? item + 1 : item;
}

// The extension is taken from the first dot, not the last. "C:\db\Main.STG" gives "Main", but
// "C:\db\Main.old.stg" is refused because ".old.stg" is compared with ".stg". The name is cleared
// first, so a refusal never leaves an earlier name behind.
bool StorageNameOf(const std::string& path, std::string& name) {
    name.clear();
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return false;
    const std::string file = path.substr(slash + 1);
    const std::size_t dot = file.find('.');
    if (dot == std::string::npos || strcasecmp(file.c_str() + dot, ".stg") != 0)
        return false;
    name = file.substr(0, dot);
    return true;
}

// Many of the steps here only disable controls, so the method needs a freshly made object; the
// dialog assigns a new one just before the call. Later steps may narrow what earlier ones allowed,
// so their order matters.
void NctPageLogic::init(ConfEdit& e) {
    const NsSetupRecord& s = e.nstSetup;
    const NsFnConfRecord& f = e.fnConf;
    extension = ReadNcFileExtension();
    clampTexts = ClampTexts(e);
    clamps = {FromThousandths(s.clamp1), FromThousandths(s.clamp2), FromThousandths(s.clamp3),
              FromThousandths(f.clamp4)};

    autoToolAssign = YesNoFromByte(s.auto_tool_assign);
    fillerToolAssign = YesNoFromByte(s.filler_tool_assign);
    // Filler assignment and the confirmation bypass can be chosen only while auto tool assign is
    // off; autoToolAssignClicked() keeps the same rule.
    if (autoToolAssign)
        enables.disable({kIdcFillerToolAssignYes, kIdcFillerToolAssignNo, kIdcBypassConfirmYes,
                         kIdcBypassConfirmNo});
    acrossStation = YesNoFromByte(s.across_station);
    bypassConfirmation = YesNoFromByte(s.bypass_confirmation);

    loader = ListItemOf(s.loader, std::size(kNctLoaderItems));
    unloaderItem = ListItemOf(UnloaderItemOf(s.unloader), std::size(kNctUnloaderItems));
    // The tests below use the stored value, not the list item: KZ and KZ-UL are 4 and 5 here but 3
    // and 4 in unloaderChanged(). Both places must state the same rules in their own numbering.
    const int u = s.unloader;
    const bool kz = u == 4 || u == 5;
    enables.enable(kIdcQvtMinPart, u == 2);
    enables.enable({kIdcPickupSequenceYes, kIdcPickupSequenceNo}, u == 2 || kz);
    enables.enable(kIdcUnloadSheetTo, u == 5);
    enables.enable(
        {kIdcKzFeedRate, kIdcCornerFeedRate, kIdcKzType, kIdcLayoutWithMrpYes, kIdcLayoutWithMrpNo},
        kz);
    // Must follow the enabling for KZ above, which would otherwise switch the corner feed rate on
    // again. KZ type 2 is the list's last entry, "ZE-V V2".
    if (f.kz_type == 2)
        enables.disable(kIdcCornerFeedRate);

    manipulator = YesNoFromByte(s.manipulator);
    thicknessDetector = YesNoFromByte(s.thickness_detector);
    wkt = YesNoFromByte(s.wkt_tool_change);
    if (!wkt)
        enables.disable({kIdcOriginalOnlyYes, kIdcOriginalOnlyNo, kIdcGlobalPriorityYes,
                         kIdcGlobalPriorityNo, kIdcStoragePick});
    g25 = YesNoFromByte(s.first_reposition);
    eliminateM00 = YesNoFromByte(s.eliminate_m00);

    optimization = (s.optimize & kOptimizeBit) ? 1 : 0;
    linearParting = (s.optimize & kLinearPartingBit) ? 1 : 0;
    useThis = (s.optimize & kUseThisBit) ? 1 : 0;
    oneDirection = (s.optimize & kOneDirectionBit) ? 1 : 0;
    // The three tests form a chain: optimization governs linear parting, which governs the
    // deviation choice, which governs the distance. With optimization on and linear parting off,
    // the check box stays usable but the choice and distance below it do not.
    if (!optimization)
        enables.disable(
            {kIdcLinearParting, kIdcToolWidth, kIdcUseThis, kIdcDeviation, kIdcOneDirection});
    if (!linearParting)
        enables.disable({kIdcToolWidth, kIdcUseThis, kIdcDeviation});
    if (!useThis)
        enables.disable(kIdcDeviation);
    deviation = FromThousandths(s.parting_deviation);

    autoToolPriority = ListItemOf(s.auto_tool_priority, std::size(kAutoToolPriorityItems));
    holdDownY = FromThousandths(s.hold_down_y);
    toolConflict = ListItemOf(f.tool_conflict, std::size(kToolConflictItems));
    afterRepo = YesNoFromByte(f.reposition_after);
    stationNumber = f.laser_station;
    // Station 0 means none and shows as an empty field. killActive() turns an empty field back
    // into 0, so the value survives an unchanged page.
    stationText = stationNumber ? std::to_string(stationNumber) : std::string();
    // The record keeps the opposite sense ("later"), so the value is inverted here and again in
    // store().
    windowFirst = f.window_nest_later ? 0 : 1;
    tooling.init(e, enables);

    aiAngleSort = YesNoFromByte(s.ai_angle_sort);
    if (!aiAngleSort)
        enables.disable({kIdcSizeA, kIdcSizeB, kIdcSizeC, kIdcSizeE});
    for (std::size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = (s.ai_angle_sizes & kAiAngleSizeBits[i]) ? 1 : 0;
    manualUnload = YesNoFromByte(f.manual_unload);
    // This is one of two conditions on the sheet return fields. The unloader test near the end of
    // the method is the other, and either can disable them.
    if (!manualUnload)
        enables.disable({kIdcSheetReturnX, kIdcSheetReturnY});
    sheetReturnX = FromThousandths(f.sheet_return_x);
    sheetReturnY = FromThousandths(f.sheet_return_y);
    originalOnly = YesNoFromByte(s.original_only);
    globalToolPriority = YesNoFromByte(s.global_tool_priority);

    storageName.clear();
    // The two failures differ in what they leave behind. An unreadable setting empties the path,
    // whereas an illegal name keeps the path and leaves just the shown name empty.
    if (!NstGetRegistryCharStrValue(kStorageSettingSection, kStorageSettingName, storagePath)) {
        showBox(kStrStorageSettingFailed);
        storagePath.clear();
    } else if (!StorageNameOf(storagePath, storageName)) {
        showBox(kStrStorageName);
    }

    qvtMinPart = FromThousandths(f.qvt_min_part);
    pickupSequence = YesNoFromByte(f.auto_pickup_sequence);
    unloadSheetTo = ListItemOf(f.unload_sheet_to, std::size(kUnloadSheetToItems));
    kzFeedRate = ListItemOf(f.kz_feed_rate, std::size(kKzFeedRateItems));
    cornerFeedRate = ListItemOf(f.corner_feed_rate, std::size(kCornerFeedRateItems));
    kzType = ListItemOf(f.kz_type, std::size(kKzTypeItems));
    layoutWithMrp = YesNoFromByte(f.kz_layout_with_mrp);
    mcodeFromMachine = s.mcode_from_part ? 0 : 1;
    pressOverwrite = YesNoFromByte(f.press_mcode_overwrite);
    airblowOverwrite = YesNoFromByte(f.airblow_mcode_overwrite);
    // Only a stored 1 counts as yes; any other value shows as no.
    setupSheet = s.setup_sheet_in_nc == 1 ? 1 : 0;

    // The station field is usable on machine type 6 alone, the same type for which killActive()
    // parses its text.
    if (e.machineType != 6)
        enables.disable(kIdcLaserStation);
    // Manual unloading goes with unloader "YES" (1) only, so any other unloader disables both the
    // choice and the return position.
    if (s.unloader != 1)
        enables.disable(
            {kIdcManualUnloadYes, kIdcManualUnloadNo, kIdcSheetReturnX, kIdcSheetReturnY});
    // Comes after the enabling above, since an enable() that ran later could open a control that
    // the call mode closes.
    lock(e);
    e.nctPageReady = 1;
}

// What the page locks when opened from the blank-sheet selection or the pattern choice; the
// handlers apply it again, so that they never unlock it.
void NctPageLogic::lock(const ConfEdit& e) {
    // A control that a handler can enable and that must stay closed in these call modes has to be
    // in this list. The path sort, sheet return, pickup sequence and KZ feed rate controls are not
    // listed, so their state comes from init() and the handlers.
    LockForCallMode(enables, e.callMode,
                    {kIdcAutoToolAssignYes,
                     kIdcAutoToolAssignNo,
                     kIdcFillerToolAssignYes,
                     kIdcFillerToolAssignNo,
                     kIdcAcrossStationYes,
                     kIdcAcrossStationNo,
                     kIdcBypassConfirmYes,
                     kIdcBypassConfirmNo,
                     kIdcUnloader,
                     kIdcAutoToolPriority,
                     kIdcWktYes,
                     kIdcWktNo,
                     kIdcOriginalOnlyYes,
                     kIdcOriginalOnlyNo,
                     kIdcGlobalPriorityYes,
                     kIdcGlobalPriorityNo,
                     kIdcStoragePick,
                     kIdcQvtMinPart,
                     kIdcNcExtension,
                     kIdcMcodeFromMachineYes,
                     kIdcMcodeFromMachineNo,
                     kIdcToolConflict,
                     kIdcTcfPick,
                     kIdcTcfEdit,
                     kIdcTcfList,
                     kIdcCornerFeedRate,
                     kIdcKzType,
                     kIdcLayoutWithMrpYes,
                     kIdcLayoutWithMrpNo});
}

// The filler and bypass values are kept while their controls are disabled, so switching back to
// "No" brings the earlier choices back into use.
void NctPageLogic::autoToolAssignClicked(const ConfEdit& e, bool yes) {
    autoToolAssign = yes ? 1 : 0;
    enables.enable({kIdcFillerToolAssignYes, kIdcFillerToolAssignNo, kIdcBypassConfirmYes,
                    kIdcBypassConfirmNo},
                   !yes);
    lock(e);
}

void NctPageLogic::aiAngleSortClicked(const ConfEdit& e, bool yes) {
    aiAngleSort = yes ? 1 : 0;
    enables.enable({kIdcSizeA, kIdcSizeB, kIdcSizeC, kIdcSizeE}, yes);
    lock(e);
}

// WKT also decides whether a storage database is required: killActive() asks for one only while
// wkt is set.
void NctPageLogic::wktClicked(const ConfEdit& e, bool yes) {
    wkt = yes ? 1 : 0;
    enables.enable({kIdcOriginalOnlyYes, kIdcOriginalOnlyNo, kIdcGlobalPriorityYes,
                    kIdcGlobalPriorityNo, kIdcStoragePick},
                   yes);
    lock(e);
}

// Takes a list item, so KZ and KZ-UL are 3 and 4. It also reads kzType and manualUnload, which the
// caller must refresh from the controls beforehand.
void NctPageLogic::unloaderChanged(const ConfEdit& e, int item) {
    unloaderItem = item;
    const bool kz = item == 3 || item == 4;
    enables.enable(kIdcQvtMinPart, item == 2);
    enables.enable({kIdcPickupSequenceYes, kIdcPickupSequenceNo}, item == 2 || kz);
    enables.enable(kIdcUnloadSheetTo, item == 4);
    enables.enable({kIdcKzFeedRate, kIdcKzType, kIdcLayoutWithMrpYes, kIdcLayoutWithMrpNo}, kz);
    // Both conditions are tested in one call, so moving to KZ with type 2 selected leaves the
    // corner feed rate disabled.
    enables.enable(kIdcCornerFeedRate, kz && kzType != 2);
    enables.enable({kIdcManualUnloadYes, kIdcManualUnloadNo}, item == 1);
    // The return position needs the "YES" unloader and manual unloading together. Going from "YES"
    // to "QVT" and back restores the fields only if manual unloading is still on.
    enables.enable({kIdcSheetReturnX, kIdcSheetReturnY}, item == 1 && manualUnload);
    lock(e);
}

// The unloader is not tested here, because the KZ type list is itself enabled only for the KZ
// unloaders.
void NctPageLogic::kzTypeChanged(const ConfEdit& e, int item) {
    kzType = item;
    enables.enable(kIdcCornerFeedRate, item != 2);
    lock(e);
}

void NctPageLogic::optimizationClicked(const ConfEdit& e, bool yes) {
    optimization = yes ? 1 : 0;
    if (yes) {
        enables.enable({kIdcLinearParting, kIdcOneDirection});
        // Switching optimization back on restores the nested controls according to the choices
        // still held. With linear parting off they are left alone, as they are already disabled.
        if (linearParting) {
            enables.enable({kIdcToolWidth, kIdcUseThis});
            enables.enable(kIdcDeviation, useThis != 0);
        }
    } else {
        enables.disable(
            {kIdcLinearParting, kIdcToolWidth, kIdcUseThis, kIdcDeviation, kIdcOneDirection});
    }
    lock(e);
}

void NctPageLogic::linearPartingClicked(const ConfEdit& e, bool checked) {
    linearParting = checked ? 1 : 0;
    enables.enable({kIdcToolWidth, kIdcUseThis}, checked);
    // The distance needs both linear parting and "Use This"; ticking the box with "Tool Width"
    // chosen opens the choice but not the distance.
    enables.enable(kIdcDeviation, checked && useThis);
    lock(e);
}

void NctPageLogic::deviationChoice(const ConfEdit& e, bool useThisChosen) {
    useThis = useThisChosen ? 1 : 0;
    enables.enable(kIdcDeviation, useThisChosen);
    lock(e);
}

void NctPageLogic::manualUnloadClicked(const ConfEdit& e, bool yes) {
    manualUnload = yes ? 1 : 0;
    enables.enable({kIdcSheetReturnX, kIdcSheetReturnY}, yes);
    lock(e);
}

// Gives the folder without its final backslash: "D:\wkt\a.stg" yields "D:\wkt". A path without a
// backslash, including an empty one, yields the current folder.
std::string NctPageLogic::storageFolder() const {
    const std::size_t slash = storagePath.rfind('\\');
    return slash == std::string::npos ? std::string(".\\") : storagePath.substr(0, slash);
}

// The path is kept even when its name is refused; only the displayed name becomes empty.
void NctPageLogic::storageChosen(const std::string& path) {
    storagePath = path;
    if (!StorageNameOf(storagePath, storageName))
        showBox(kStrStorageName);
}

PageCheck NctPageLogic::killActive(ConfEdit& e) {
    // Set before any check, so the shared value follows the list's selection even when the page
    // then refuses to be left.
    e.nctUnloader = UnloaderValueOf(unloaderItem);
    // Texts come before rules, because the rule check below works on the numbers in clamps and
    // never sees the texts.
    if (PageCheck check = CheckClampTexts(clampTexts, clamps); !check.ok)
        return check;
    // The all-zero question is asked on every machine of this page.
    if (PageCheck check = CheckClampRules(clamps, false); !check.ok)
        return check;
    // Items 2 to 4 are QVT, KZ and KZ-UL. They pass only with nest type 2, the one the message
    // calls "Shape".
    if ((unloaderItem == 2 || unloaderItem == 3 || unloaderItem == 4) &&
        e.effectiveNestType() != 2) {
        showBox(kStrUnloaderNeedsShape);
        return PageCheck::refuse(kIdcUnloader);
    }
    // The KZ and KZ-UL unloaders may go with the manipulator.
    if (manipulator && (loader != 0 || unloaderItem == 1 || unloaderItem == 2)) {
        // Reached when the manipulator is combined with a loader, or with the "YES" or "QVT"
        // unloader. The focus goes to the manipulator rather than to the other device.
        showBox(kStrManipulatorWithDevice);
        return PageCheck::refuse(kIdcManipulatorYes);
    }
    if (PageCheck check = CheckNcFileExtension(extension); !check.ok)
        return check;
    // The storage database is needed only for WKT tool changes: without it a sheet with WKT off
    // can still be saved.
    if (wkt && storagePath.empty()) {
        showBox(kStrStorageName);
        return PageCheck::refuse(kIdcStoragePick);
    }
    // On other machine types the text is not parsed, and stationNumber keeps the record's value
    // from init(), which store() writes back unchanged.
    if (e.machineType == 6) {
        const std::string text = TrimBlanks(stationText);
        if (!stationTextIsNumber(text)) {
            showBox(kStrStationInvalid);
            return PageCheck::refuse(kIdcLaserStation);
        }
        // Only digits are left here, so " 12 " becomes 12 and "007" becomes 7. The dialog limits
        // the text to three characters, which keeps the result at 999 or less.
        stationNumber = text.empty() ? 0 : std::atoi(text.c_str());
    }
    return PageCheck::accept();
}

void NctPageLogic::store(ConfEdit& e) const {
    NsSetupRecord& s = e.nstSetup;
    NsFnConfRecord& f = e.fnConf;
    StoreClamps(e, clamps);
    s.auto_tool_assign = ByteFromYesNo(autoToolAssign);
    s.filler_tool_assign = ByteFromYesNo(fillerToolAssign);
    s.across_station = ByteFromYesNo(acrossStation);
    s.bypass_confirmation = ByteFromYesNo(bypassConfirmation);
    s.loader = ItemOr(loader, s.loader);
    // Without a selection (-1) the stored unloader is kept. Otherwise the item is turned back into
    // the stored numbering, so KZ-UL, item 4, is saved as 5.
    s.unloader =
        unloaderItem >= 0 ? static_cast<std::uint8_t>(UnloaderValueOf(unloaderItem)) : s.unloader;
    s.manipulator = ByteFromYesNo(manipulator);
    s.thickness_detector = ByteFromYesNo(thicknessDetector);
    s.wkt_tool_change = ByteFromYesNo(wkt);
    s.first_reposition = ByteFromYesNo(g25);
    s.eliminate_m00 = ByteFromYesNo(eliminateM00);
    // Starts from the stored byte so that bits other than the four on this page are carried over.
    std::uint8_t optimize = s.optimize;
    optimize = WithBit(optimize, kOptimizeBit, optimization);
    optimize = WithBit(optimize, kLinearPartingBit, linearParting);
    optimize = WithBit(optimize, kUseThisBit, useThis);
    optimize = WithBit(optimize, kOneDirectionBit, oneDirection);
    s.optimize = optimize;
    s.parting_deviation = ToThousandths(deviation);
    s.auto_tool_priority = ItemOr(autoToolPriority, s.auto_tool_priority);
    s.hold_down_y = ToThousandths(holdDownY);
    f.tool_conflict = ItemOr(toolConflict, f.tool_conflict);
    f.reposition_after = ByteFromYesNo(afterRepo);
    f.window_nest_later = windowFirst ? 0 : 1;
    f.laser_station = static_cast<std::int16_t>(stationNumber);
    s.ai_angle_sort = ByteFromYesNo(aiAngleSort);
    // Starts from zero, unlike the optimize byte above, so the stored sizes are replaced as a
    // whole by the four check boxes.
    std::uint8_t sizeBits = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        sizeBits = WithBit(sizeBits, kAiAngleSizeBits[i], sizes[i]);
    s.ai_angle_sizes = sizeBits;
    f.manual_unload = ByteFromYesNo(manualUnload);
    f.sheet_return_x = ToThousandths(sheetReturnX);
    f.sheet_return_y = ToThousandths(sheetReturnY);
    s.original_only = ByteFromYesNo(originalOnly);
    s.global_tool_priority = ByteFromYesNo(globalToolPriority);
    // Without a chosen database the setting stays as it is.
    if (!storagePath.empty() &&
        !NstSetRegistryCharStrValue(kStorageSettingSection, kStorageSettingName,
                                    storagePath.c_str()))
        showBox(kStrStorageSettingFailed);
    // Both fields receive the same value, though init() reads only the first; writing one alone
    // would let them drift apart.
    f.qvt_min_part = f.qvt_min_part_2 = ToThousandths(qvtMinPart);
    f.auto_pickup_sequence = ByteFromYesNo(pickupSequence);
    f.unload_sheet_to = ItemOr(unloadSheetTo, f.unload_sheet_to);
    f.kz_feed_rate = ItemOr(kzFeedRate, f.kz_feed_rate);
    f.corner_feed_rate = ItemOr(cornerFeedRate, f.corner_feed_rate);
    f.kz_type = ItemOr(kzType, f.kz_type);
    f.kz_layout_with_mrp = ByteFromYesNo(layoutWithMrp);
    // The extension does not go into either record but through its own function, the counterpart
    // of the read at the start of init().
    WriteNcFileExtension(extension);
    // Stored inverted, as init() reads it: "take from machine" on means mcode_from_part is 0.
    s.mcode_from_part = mcodeFromMachine ? 0 : 1;
    f.press_mcode_overwrite = ByteFromYesNo(pressOverwrite);
    f.airblow_mcode_overwrite = ByteFromYesNo(airblowOverwrite);
    s.setup_sheet_in_nc = ByteFromYesNo(setupSheet);
}

} // namespace nstsetup
