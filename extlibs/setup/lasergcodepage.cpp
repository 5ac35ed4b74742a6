// The Laser G-code page's logic: loading, the enabling handlers, the edge-detection block, the
// checks before the page is left and the store.
#include "extlibs/setup/lasergcodepage.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"

#include <cstdlib>
#include <iterator>

namespace nstsetup {

// Holds the Laser G-code page's values apart from its window. init turns the edit's two records
// into list items, yes/no numbers and real lengths; the handlers keep the enabled states in step
// with the user's choices; killActive checks the values before the page is left; store puts them
// back into the records. init has to run first, since the other methods work on the members it
// fills. Disabling a control does not clear its value, so store writes the values of disabled
// controls too.
const char kStrDeviceNotChosen[] =
    "Improper setting of Loader or Unloader.\nPlease check the selection.";

namespace {

// These bits share their bytes with others, so store changes them one at a time instead of writing
// the whole byte.
constexpr std::uint8_t kLaserSeqBit = 0x01, kENumberBit = 0x02; // FNCONF.DAT byte 175
constexpr std::uint8_t kSameXyBit = 0x01, kG93OffsetBit = 0x02; // NSTSETUP.DAT byte 135

} // namespace

void LaserGcodePageLogic::init(const ConfEdit& e) {
    const NsSetupRecord& s = e.nstSetup;
    const NsFnConfRecord& f = e.fnConf;
    extension = ReadNcFileExtension();
    qyMachine = NsIsQyMachine(e.machineRecord.model, 8) != 0;
    clampTexts = ClampTexts(e);
    clamps = {FromThousandths(s.clamp1), FromThousandths(s.clamp2), FromThousandths(s.clamp3),
              FromThousandths(f.clamp4)};

    // The laser lists have two items, NO and YES. A record value of 2 has no item here, which
    // leaves the member negative until the user chooses; killActive refuses it.
    loader = ListItemOf(s.loader, std::size(kLaserDeviceItems));
    unloader = ListItemOf(s.unloader, std::size(kLaserDeviceItems));
    manipulator = YesNoFromByte(s.manipulator);
    manualUnload = YesNoFromByte(f.manual_unload);
    if (!manualUnload)
        enables.disable({kIdcSheetReturnX, kIdcSheetReturnY});
    sheetReturnX = FromThousandths(f.sheet_return_x);
    sheetReturnY = FromThousandths(f.sheet_return_y);

    g25 = YesNoFromByte(s.first_reposition);
    eliminateM00 = YesNoFromByte(s.eliminate_m00);
    optimization = YesNoFromByte(s.optimize);
    holdDownY = FromThousandths(s.hold_down_y);
    afterRepo = YesNoFromByte(f.reposition_after);
    // The record holds the opposite sense: window_nest_later 0 gives windowFirst 1, and store
    // turns it round again.
    windowFirst = f.window_nest_later ? 0 : 1;
    tooling.init(e, enables);

    arcIj = YesNoFromByte(f.arc_ij);
    cutCondition = YesNoFromByte(f.use_cut_condition);
    subProgram = ListItemOf(f.sub_program_mode, std::size(kSubProgramItems));
    subProgramSeq = YesNoFromByte(f.sub_program_seq);
    laserSeq = (f.laser_seq_flags & kLaserSeqBit) ? 1 : 0;
    eNumber = (f.laser_seq_flags & kENumberBit) ? 1 : 0;
    sameXy = (s.laser_code_flags & kSameXyBit) ? 1 : 0;
    // The two sequence pairs exclude each other: item 0 opens the laser sequence, another item the
    // sub-program sequence. subProgramChanged keeps the same rule.
    enables.enable({kIdcSubProgramSeqYes, kIdcSubProgramSeqNo}, subProgram != 0);
    enables.enable({kIdcLaserSeqYes, kIdcLaserSeqNo}, subProgram == 0);

    edgeDetect = YesNoFromByte(f.edge_detect);
    if (!edgeDetect)
        enables.disable(kIdcEdgeConfig);
    // The byte is read as signed, so 0xFF becomes -1; the mask in store turns -1 back into 0xFF.
    edgeMode = static_cast<std::int8_t>(f.edge_mode);
    // Kept in thousandths as the record has them, so values that the edge-detection dialog never
    // touched are stored back without any conversion.
    edgeValues = {f.edge_value1, f.edge_value2, f.edge_value3, f.edge_value4,
                  f.edge_value5, f.edge_value6, f.edge_value7};

    g93Offset = (s.laser_code_flags & kG93OffsetBit) ? 1 : 0;
    setupSheet = YesNoFromByte(s.setup_sheet_in_nc);
    layout = LaserPathLayout::fromCode(s.laser_path_layout);

    smallPartX = FromThousandths(f.small_part_x);
    smallPartY = FromThousandths(f.small_part_y);
    smallPartsFirst = YesNoFromByte(f.small_parts_first);
    if (!smallPartsFirst)
        enables.disable({kIdcSmallPartX, kIdcSmallPartY});
    shuttle = ListItemOf(f.shuttle_m707, std::size(kShuttleM707Items));

    // The shuttle control is for QY machines, and the hold-down and reposition controls are for
    // the others. A QY machine can still lose the shuttle below because of its devices.
    if (qyMachine)
        enables.disable({kIdcHoldDownY, kIdcBeforeRepo, kIdcAfterRepo, kIdcG25, kIdcG27});
    else
        enables.disable(kIdcShuttleM707);
    // Tests the record's byte, not the list item, so a value of 2 closes manual unloading as well.
    // It also overrides the step above: with manual unloading on but no unloader, the sheet return
    // lengths are still off.
    if (s.unloader != 1)
        enables.disable(
            {kIdcManualUnloadYes, kIdcManualUnloadNo, kIdcSheetReturnX, kIdcSheetReturnY});
    if (s.loader != 0 || s.unloader != 0 || s.manipulator != 0)
        enables.disable(kIdcShuttleM707);
    // Comes last so that no step above can reopen a locked control; the handlers end with it for
    // the same reason.
    lock(e);
}

// The tooling file controls and the extension stay as they are when the sheet was opened from the
// blank-sheet selection or the pattern choice; the handlers apply the lock again.
void LaserGcodePageLogic::lock(const ConfEdit& e) {
    LockForCallMode(enables, e.callMode, {kIdcNcExtension, kIdcTcfPick, kIdcTcfEdit, kIdcTcfList});
}

// The M707 shuttle exchange is for QY machines without loader, unloader or manipulator.
void LaserGcodePageLogic::enableShuttleWhenFree() {
    // This never disables, so the callers close the shuttle themselves when a device is chosen. A
    // loader or unloader without an item is negative, not 0, and keeps it closed.
    if (qyMachine && loader == 0 && unloader == 0 && !manipulator)
        enables.enable(kIdcShuttleM707);
}

// The member is set first because enableShuttleWhenFree reads it. manualUnload survives a change
// to NO, so going back to YES reopens the sheet return lengths if manual unloading was on.
void LaserGcodePageLogic::unloaderChanged(const ConfEdit& e, int item) {
    unloader = item;
    if (item == 1) {
        enables.enable({kIdcManualUnloadYes, kIdcManualUnloadNo});
        enables.enable({kIdcSheetReturnX, kIdcSheetReturnY}, manualUnload != 0);
        enables.disable(kIdcShuttleM707);
    } else {
        enables.disable(
            {kIdcManualUnloadYes, kIdcManualUnloadNo, kIdcSheetReturnX, kIdcSheetReturnY});
        enableShuttleWhenFree();
    }
    lock(e);
}

// Choosing NO is not enough to free the shuttle: on a QY machine with the unloader still at YES it
// stays closed.
void LaserGcodePageLogic::loaderChanged(const ConfEdit& e, int item) {
    loader = item;
    if (item == 1)
        enables.disable(kIdcShuttleM707);
    else
        enableShuttleWhenFree();
    lock(e);
}

void LaserGcodePageLogic::manipulatorClicked(const ConfEdit& e, bool yes) {
    manipulator = yes ? 1 : 0;
    if (yes)
        enables.disable(kIdcShuttleM707);
    else
        enableShuttleWhenFree();
    lock(e);
}

void LaserGcodePageLogic::manualUnloadClicked(const ConfEdit& e, bool yes) {
    manualUnload = yes ? 1 : 0;
    enables.enable({kIdcSheetReturnX, kIdcSheetReturnY}, yes);
    lock(e);
}

void LaserGcodePageLogic::subProgramChanged(const ConfEdit& e, int item) {
    subProgram = item;
    enables.enable({kIdcSubProgramSeqYes, kIdcSubProgramSeqNo}, item != 0);
    enables.enable({kIdcLaserSeqYes, kIdcLaserSeqNo}, item == 0);
    lock(e);
}

void LaserGcodePageLogic::edgeDetectClicked(const ConfEdit& e, bool yes) {
    edgeDetect = yes ? 1 : 0;
    enables.enable(kIdcEdgeConfig, yes);
    lock(e);
}

void LaserGcodePageLogic::smallPartsFirstClicked(const ConfEdit& e, bool checked) {
    smallPartsFirst = checked ? 1 : 0;
    enables.enable({kIdcSmallPartX, kIdcSmallPartY}, checked);
    lock(e);
}

// Taken from the members rather than the records, so the dialog starts from earlier choices that
// are not stored yet.
EdgeProbeRequest LaserGcodePageLogic::edgeProbeRequest() const {
    EdgeProbeRequest block{};
    block.mode = edgeMode;
    const std::string clamp1 = TrimBlanks(clampTexts[0]);
    const bool clampSet =
        !clamp1.empty() && ToThousandths(std::strtod(clamp1.c_str(), nullptr)) != 0;
    // Passes a mark, not the clamp's position: "12.5" gives 12500 thousandths and so 1.0, while a
    // blank text, "0" or a text without a number gives 0.0.
    block.clamp_x[0] = clampSet ? 1.0 : 0.0;
    block.edge_value1 = FromThousandths(edgeValues[0]);
    block.edge_value2 = FromThousandths(edgeValues[1]);
    block.edge_value3 = FromThousandths(edgeValues[2]);
    block.edge_value4 = FromThousandths(edgeValues[3]);
    block.edge_value5 = FromThousandths(edgeValues[4]);
    block.edge_value6 = FromThousandths(edgeValues[5]);
    block.edge_value7 = FromThousandths(edgeValues[6]);
    return block;
}

void LaserGcodePageLogic::configureEdgeDetection() {
    EdgeProbeRequest block = edgeProbeRequest();
    // Any result but 0 leaves the mode and lengths as they were, since the dialog worked on a
    // copy.
    if (NsEdgeProbeConfig(&block) != 0)
        return;
    edgeMode = block.mode;
    edgeValues = {ToThousandths(block.edge_value1), ToThousandths(block.edge_value2),
                  ToThousandths(block.edge_value3), ToThousandths(block.edge_value4),
                  ToThousandths(block.edge_value5), ToThousandths(block.edge_value6),
                  ToThousandths(block.edge_value7)};
}

// The first refusal ends the checks, so the user gets one problem at a time and the focus goes to
// its control. The clamp texts come before the rules, which look at the numbers alone. Nothing is
// written to the edit here.
PageCheck LaserGcodePageLogic::killActive(ConfEdit&) {
    if (PageCheck check = CheckClampTexts(clampTexts, clamps); !check.ok)
        return check;
    if (PageCheck check = CheckClampRules(clamps, qyMachine); !check.ok)
        return check;
    // A record's loader or unloader of the NCT page's lists (2 and up) shows no item here.
    if (loader < 0) {
        showBox(kStrDeviceNotChosen);
        return PageCheck::refuse(kIdcLoader);
    }
    if (unloader < 0) {
        showBox(kStrDeviceNotChosen);
        return PageCheck::refuse(kIdcUnloader);
    }
    // Negative items were refused above, so a value other than 0 means a chosen device. A
    // manipulator with the loader at YES is refused, with the focus on the manipulator.
    if (manipulator && (loader != 0 || unloader != 0)) {
        showBox(kStrManipulatorWithDevice);
        return PageCheck::refuse(kIdcManipulatorYes);
    }
    return CheckNcFileExtension(extension);
}

void LaserGcodePageLogic::store(ConfEdit& e) const {
    NsSetupRecord& s = e.nstSetup;
    NsFnConfRecord& f = e.fnConf;
    StoreClamps(e, clamps);
    // The record's own value is the fallback when the list shows no item: a loader byte of 2 with
    // no choice made stays 2.
    s.loader = ItemOr(loader, s.loader);
    s.unloader = ItemOr(unloader, s.unloader);
    s.manipulator = ByteFromYesNo(manipulator);
    f.manual_unload = ByteFromYesNo(manualUnload);
    f.sheet_return_x = ToThousandths(sheetReturnX);
    f.sheet_return_y = ToThousandths(sheetReturnY);
    s.first_reposition = ByteFromYesNo(g25);
    s.eliminate_m00 = ByteFromYesNo(eliminateM00);
    // A laser machine's optimization is the whole byte, 0 or 1.
    s.optimize = ByteFromYesNo(optimization);
    s.hold_down_y = ToThousandths(holdDownY);
    f.reposition_after = ByteFromYesNo(afterRepo);
    f.window_nest_later = windowFirst ? 0 : 1;
    f.edge_detect = ByteFromYesNo(edgeDetect);
    f.edge_mode = static_cast<std::uint8_t>(edgeMode & 0xff);
    f.edge_value1 = edgeValues[0];
    f.edge_value2 = edgeValues[1];
    f.edge_value3 = edgeValues[2];
    f.edge_value4 = edgeValues[3];
    f.edge_value5 = edgeValues[4];
    f.edge_value6 = edgeValues[5];
    f.edge_value7 = edgeValues[6];
    // The extension belongs to neither record; init reads it and store writes it through functions
    // of its own.
    WriteNcFileExtension(extension);
    // These settings have a second field that must carry the same value. init reads the first
    // alone, so a second one that differed is brought into line here.
    f.arc_ij = f.arc_ij_2 = ByteFromYesNo(arcIj);
    f.use_cut_condition = f.use_cut_condition_2 = ByteFromYesNo(cutCondition);
    f.sub_program_mode = f.sub_program_mode_2 = ItemOr(subProgram, f.sub_program_mode);
    f.sub_program_seq = f.sub_program_seq_2 = ByteFromYesNo(subProgramSeq);
    // Starts from the byte in the record so that its other bits survive: 0x06 with laserSeq 1 and
    // eNumber 0 becomes 0x07, then 0x05, and bit 0x04 is kept.
    std::uint8_t seqFlags = f.laser_seq_flags;
    seqFlags = WithBit(seqFlags, kLaserSeqBit, laserSeq);
    f.laser_seq_flags = WithBit(seqFlags, kENumberBit, eNumber);
    std::uint8_t codeFlags = s.laser_code_flags;
    codeFlags = WithBit(codeFlags, kSameXyBit, sameXy);
    s.laser_code_flags = WithBit(codeFlags, kG93OffsetBit, g93Offset);
    s.laser_path_layout = layout.code();
    f.small_parts_first = ByteFromYesNo(smallPartsFirst);
    f.small_part_x = ToThousandths(smallPartX);
    f.small_part_y = ToThousandths(smallPartY);
    f.shuttle_m707 = ItemOr(shuttle, f.shuttle_m707);
    s.setup_sheet_in_nc = ByteFromYesNo(setupSheet);
}

} // namespace nstsetup
