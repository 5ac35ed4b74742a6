// The Nesting page's logic: loading, the enabling rules of the nest type, the layout-editor
// questions and the shuttle-clamp note before the page is left, and the store.
#include "extlibs/setup/nestingpage.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "platform/nstnotice/nstnotice.h"

namespace nstsetup {

// Turns the records of a ConfEdit into plain page fields, decides which controls may be used, and
// turns the fields back into records. init loads the fields once, and setActive recomputes the
// enabling rules from the nest type and from the filler and shuttle-clamp fields, so it relies on
// init having run. The two click functions then adjust only the controls that depend on the filler
// switches. killActive judges the fields before the page is left, and store writes them to the
// records. The enables persist in the object between calls, so a later rule overrides an earlier
// one and the call-mode lock has to come last.
const char kStrSheetBottomTrim[] = "Sheet Bottom Trim :";
const char kStrShuttleClampLabel[] = "Shuttle Clamp Dead Zone Width :";
const char kStrShuttleClampSmaller[] =
    "Shuttle clamp dead zone width is smaller than the clamp dead zone x of your nesting machine "
    "paramter.\nThe larger value will be used in the nesting.";
const char kStrWireJointZero[] =
    "Max wire joint size is set to zero.  It may cause failure of connecting\nwire joint in part "
    "shape analysis by the Layout Editor.\nAccept anyway?";
const char kStrEntitiesZero[] =
    "Max number of entities to analyze is set to zero.  It will cause failure of part shape "
    "analysis by the Layout Editor.\nWe recommend 1000 for the number.\nContinue without change?";

namespace {

// The ids that LockForCallMode disables in call mode 1 and in call mode 2; the second list
// contains the whole first one. The wire joint, entity and grid analysis controls are in neither
// list, so no call mode locks them.
const CallModeLock kNestingLock{
    {kIdcFillerYes, kIdcFillerNo, kIdcRotation, kIdcPartGapX, kIdcPartGapY, kIdcUtilization,
     kIdcShare, kIdcTrapdoorMax, kIdcGridUnit, kIdcWindowMinHole},
    {kIdcFillerYes,   kIdcFillerNo,      kIdcRotation,       kIdcOneSheetYes,   kIdcOneSheetNo,
     kIdcPartGapX,    kIdcPartGapY,      kIdcDeadZoneYes,    kIdcDeadZoneNo,    kIdcBottomTrim,
     kIdcUtilization, kIdcShare,         kIdcTrapdoorMax,    kIdcGridUnit,      kIdcWindowMinHole,
     kIdcLongPartYes, kIdcLongPartNo,    kIdcLimitFillerYes, kIdcLimitFillerNo, kIdcRemnantX,
     kIdcRemnantY,    kIdcFillWindowYes, kIdcFillWindowNo,   kIdcKeepBottomYes, kIdcKeepBottomNo,
     kIdcCircularYes, kIdcCircularNo},
};

// Inverted sense: set bits mean no priority for long parts. Either bit alone already reads as
// "no", while store sets or clears both, so a record holding 0x01 comes back as 0x03.
constexpr std::uint8_t kLongPartBits = 0x03;
constexpr std::uint8_t kCircularBit = 0x04;

} // namespace

// Asks for the nest type on each call and keeps no copy, so setActive, fillerClicked and store
// each decide by the type in force at that moment.
bool NestingPageLogic::freeShape(const ConfEdit& e) const {
    const int type = e.effectiveNestType();
    return type == 2 || type == 3;
}

// Expects a freshly constructed object: the label is replaced only for a shuttle clamp of 1, and
// the enables are only ever reduced here, so leftovers of an earlier run would remain.
void NestingPageLogic::init(const ConfEdit& e) {
    const NsSetupRecord& s = e.nstSetup;
    const NsFnConfRecord& f = e.fnConf;
    // The QY list holds machine models, as the other users of the shuttle clamp read it.
    shuttleClamp = NsIsQyMachine(e.machineRecord.model, 8) ? e.machineRecord.shuttle_clamp : 0;

    filler = YesNoFromByte(s.nest_filler);
    // Taken over without a range check; showRotationItems shows no selection for an index beyond
    // the list.
    rotation = s.rotation_default;
    oneSheet = YesNoFromByte(s.one_sheet_size);
    partGapX = FromThousandths(s.part_gap_x);
    partGapY = FromThousandths(s.part_gap_y);
    deadZone = YesNoFromByte(s.nest_in_dead_zone);
    bottomTrim = FromThousandths(s.bottom_trim);
    // Any byte other than 'U' reads as Share, and store then writes it back as 'S'.
    utilization = s.common_cut_priority == 'U' ? 1 : 0;
    // With shape_options 0x04 the two low bits are clear, so the long part priority is 1 and
    // circular is 1; with 0x03 both are 0.
    longPartPriority = (f.shape_options & kLongPartBits) ? 0 : 1;
    circular = (f.shape_options & kCircularBit) ? 1 : 0;
    keepBottom = YesNoFromByte(f.keep_bottom);
    trapdoorMax = FromThousandths(f.trapdoor_max);
    gridUnit = FromThousandths(f.grid_unit);
    windowMinHole = FromThousandths(f.window_min_hole);
    fillWindow = YesNoFromByte(f.fill_window_first);
    limitFiller = YesNoFromByte(f.limit_filler);
    remnantX = FromThousandths(f.remnant_x_pct);
    remnantY = FromThousandths(f.remnant_y_pct);
    wireJoint = FromThousandths(f.wire_joint_max);
    maxEntities = f.max_entities;
    gridAnalysis = YesNoFromByte(f.grid_analysis);

    // With a shuttle clamp of 1 the bottom trim field holds the clamp's dead zone width, so only
    // its label changes; loading and storing still use bottom_trim.
    if (shuttleClamp == 1)
        bottomTrimLabel = kStrShuttleClampLabel;
    if (e.laserMachine())
        enables.disable({kIdcUtilization, kIdcShare});
    LockForCallMode(enables, e.callMode, kNestingLock);
}

// Run on each activation, because the nest type and the presence of the ZRN page are read anew
// here. It uses filler, limitFiller and rotation, which the caller must have brought up to date.
void NestingPageLogic::setActive(const ConfEdit& e) {
    const bool zrnShown = e.sheet && e.sheet->zrnPageAdded();
    // While the ZRN page is in the sheet these controls are off, and killActive skips its
    // questions about the wire joint and entity values for the same condition.
    enables.enable({kIdcDeadZoneYes, kIdcDeadZoneNo, kIdcBottomTrim, kIdcWireJoint, kIdcMaxEntities,
                    kIdcGridAnalysisYes, kIdcGridAnalysisNo},
                   !zrnShown);
    if (freeShape(e)) {
        enables.enable({kIdcTrapdoorMax, kIdcGridUnit, kIdcWindowMinHole});
        // Repeats the laser rule of init, since this branch would otherwise switch the two radios
        // back on for a laser machine.
        enables.enable({kIdcUtilization, kIdcShare}, !e.laserMachine());
        enables.enable({kIdcLongPartYes, kIdcLongPartNo, kIdcFillWindowYes, kIdcFillWindowNo,
                        kIdcCircularYes, kIdcCircularNo});
        enables.enable({kIdcLimitFillerYes, kIdcLimitFillerNo}, filler != 0);
        // The remnant limits need both switches: with filler 1 and limitFiller 0 the limit radios
        // are usable but the two remnant fields are not.
        enables.enable({kIdcRemnantX, kIdcRemnantY}, filler != 0 && limitFiller != 0);
        // Puts back the one entry the other branch removes. The size test keeps repeated
        // activations from adding it twice.
        if (rotationItems.size() < 3)
            rotationItems.push_back(kRotationItems[2]);
    } else {
        enables.disable({kIdcTrapdoorMax, kIdcGridUnit, kIdcWindowMinHole, kIdcUtilization,
                         kIdcShare, kIdcLongPartYes, kIdcLongPartNo, kIdcLimitFillerYes,
                         kIdcLimitFillerNo, kIdcRemnantX, kIdcRemnantY, kIdcFillWindowYes,
                         kIdcFillWindowNo, kIdcCircularYes, kIdcCircularNo});
        // "180 Only" exists only for nest types 2 and 3. The selection falls back to "No" before
        // the entry goes, otherwise index 2 would point past a list of two.
        if (rotation == 2)
            rotation = 0;
        if (rotationItems.size() > 2)
            rotationItems.erase(rotationItems.begin() + 2);
    }
    // Stands outside the branches because it follows a different split: types 2 and 3 always pass,
    // and of the remaining types only 1 turns the radios off.
    enables.enable({kIdcKeepBottomYes, kIdcKeepBottomNo}, e.effectiveNestType() != 1);
    // Must follow the ZRN rule above, which may just have enabled these radios.
    if (shuttleClamp == 1)
        enables.disable({kIdcDeadZoneYes, kIdcDeadZoneNo});
    // Last, because the rules above enable ids that a call mode locks, such as the trap door size
    // in mode 1.
    LockForCallMode(enables, e.callMode, kNestingLock);
}

// Does not apply the call-mode lock again; the filler radios are themselves locked in modes 1 and
// 2.
void NestingPageLogic::fillerClicked(const ConfEdit& e, bool yes) {
    filler = yes ? 1 : 0;
    if (yes) {
        // For other nest types setActive has already disabled the limit and remnant controls, and
        // they must stay so.
        if (!freeShape(e))
            return;
        enables.enable({kIdcLimitFillerYes, kIdcLimitFillerNo});
        // Depends on limitFiller being current, so the caller reads that radio first.
        enables.enable({kIdcRemnantX, kIdcRemnantY}, limitFiller != 0);
    } else {
        // limitFiller keeps its value while its radios are off, so choosing filler again restores
        // the remnant fields to their former state.
        enables.disable({kIdcLimitFillerYes, kIdcLimitFillerNo, kIdcRemnantX, kIdcRemnantY});
    }
}

// Checks neither nest type nor filler: the rules enable these radios only when both allow them.
void NestingPageLogic::limitFillerClicked(bool yes) {
    limitFiller = yes ? 1 : 0;
    enables.enable({kIdcRemnantX, kIdcRemnantY}, yes);
}

// Judges the fields, not the controls, so the dialog exchanges its data first. The first refusal
// ends the check and carries the id of the control concerned.
PageCheck NestingPageLogic::killActive(const ConfEdit& e) {
    if (!(e.sheet && e.sheet->zrnPageAdded())) {
        // Tested in the stored unit, so a tiny positive entry that converts to 0 thousandths is
        // questioned as well. Any answer but Yes keeps the user on the page.
        if (ToThousandths(wireJoint) == 0 &&
            AskString(1256, kStrWireJointZero, false) != notice::kIdYes)
            return PageCheck::refuse(kIdcWireJoint);
        if (maxEntities == 0 && AskString(1257, kStrEntitiesZero, false) != notice::kIdYes)
            return PageCheck::refuse(kIdcMaxEntities);
    }
    // Only a note, the page is still left. The entry is compared in thousandths: 2.5 becomes 2500
    // and brings up the note against a dead_zone_x of 3000, while an equal value does not.
    if (shuttleClamp == 1 && ToThousandths(bottomTrim) < e.machineRecord.dead_zone_x)
        showBox(kStrShuttleClampSmaller);
    return PageCheck::accept();
}

void NestingPageLogic::store(ConfEdit& e) const {
    NsSetupRecord& s = e.nstSetup;
    NsFnConfRecord& f = e.fnConf;
    s.nest_filler = ByteFromYesNo(filler);
    s.nest_filler_copy = s.nest_filler;
    // A drop list without a selection gives -1, which is stored as 0, "No".
    int rot = rotation < 0 ? 0 : rotation;
    // The nest type is tested again because setActive corrects rotation only when the page is
    // activated; a 2 left over under another type becomes 0 here.
    if (rot > 1 && !freeShape(e))
        rot = 0;
    s.rotation_default = static_cast<std::uint8_t>(rot);
    s.one_sheet_size = ByteFromYesNo(oneSheet);
    s.part_gap_x = ToThousandths(partGapX);
    s.part_gap_y = ToThousandths(partGapY);
    s.nest_in_dead_zone = ByteFromYesNo(deadZone);
    s.bottom_trim = ToThousandths(bottomTrim);
    s.common_cut_priority = utilization ? 'U' : 'S';

    // Starts from the record's own byte so that the bits this page does not handle survive. With
    // 0x09, long part priority 1 and circular 1, the result is 0x08 and then 0x0C.
    std::uint8_t options = f.shape_options;
    options = longPartPriority ? (options & ~kLongPartBits) : (options | kLongPartBits);
    options = circular ? (options | kCircularBit) : (options & ~kCircularBit);
    f.shape_options = options;
    f.keep_bottom = ByteFromYesNo(keepBottom);
    // This value and the next two are kept twice in the record. init reads only the first of each
    // pair, so a differing second one is overwritten here.
    f.trapdoor_max = f.trapdoor_max_2 = ToThousandths(trapdoorMax);
    f.grid_unit = f.grid_unit_2 = ToThousandths(gridUnit);
    f.window_min_hole = f.window_min_hole_2 = ToThousandths(windowMinHole);
    f.fill_window_first = ByteFromYesNo(fillWindow);
    f.limit_filler = ByteFromYesNo(limitFiller);
    f.remnant_x_pct = ToThousandths(remnantX);
    f.remnant_y_pct = ToThousandths(remnantY);
    f.wire_joint_max = ToThousandths(wireJoint);
    f.max_entities = maxEntities;
    f.grid_analysis = ByteFromYesNo(gridAnalysis);
}

} // namespace nstsetup
