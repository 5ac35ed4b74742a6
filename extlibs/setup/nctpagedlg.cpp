// Dialog 133, the NCT page: its controls bound to the NCT page's logic.
#include "extlibs/setup/setuppages.h"

#include "platform/ui/filepick.h"

using namespace nstsetup;
using ui::ControlKind;

namespace {

// Builds the page's controls, connects them to the logic object and carries values between the
// two. The constructor lays out three columns and registers handlers, which pass a click to the
// logic and then refresh the enabling. When the dialog opens, the logic is loaded first, then the
// lists are filled, and only then are the values shown. exchange() serves both directions, so one
// binding per control covers showing and reading. Leaving the page reads the controls and lets the
// logic check them, and OK reads them again and stores them in the shared ConfEdit.
constexpr int kNctSizeIds[] = {kIdcSizeA, kIdcSizeB, kIdcSizeC, kIdcSizeE};

} // namespace

// Positions are absolute, with x as the left edge of the current column: 7, then 180, then 357.
// Moving a column means changing one number, but the rows inside it have fixed heights and must be
// shifted by hand.
CNCTPage::CNCTPage() : MachinePage(PageSlot::NCT, 564, 326) {
    // First column: clamps, machine, tool assignment, the tool sort by AI angle.
    int x = 7;
    clampGroup(x, 4, 168);
    group("Machine Characteristics", x, 72, 168, 80);
    label("Loader :", x + 8, 86, 60);
    add(ControlKind::DropList, kIdcLoader, "", x + 94, 84, 66, 60);
    label("Unloader :", x + 8, 100, 60);
    add(ControlKind::DropList, kIdcUnloader, "", x + 94, 98, 66, 80);
    yesNoRow("Manipulator (XQ-L/UL) :", kIdcManipulatorYes, kIdcManipulatorNo, x + 8, 113, 92);
    yesNoRow("Thickness Detector :", kIdcThicknessDetectorYes, kIdcThicknessDetectorNo, x + 8, 126,
             92);
    yesNoRow("WKT :", kIdcWktYes, kIdcWktNo, x + 8, 139, 92);

    group("Tool Assign", x, 154, 168, 104);
    yesNoRow("Auto Tool Assign :", kIdcAutoToolAssignYes, kIdcAutoToolAssignNo, x + 8, 166, 100);
    yesNoRow("Filler Tool Assign :", kIdcFillerToolAssignYes, kIdcFillerToolAssignNo, x + 8, 179,
             100);
    yesNoRow("Bypass Second Confirmation :", kIdcBypassConfirmYes, kIdcBypassConfirmNo, x + 8, 192,
             100);
    yesNoRow("Across Station Size :", kIdcAcrossStationYes, kIdcAcrossStationNo, x + 8, 205, 100);
    label("Auto Tool Priority :", x + 8, 220, 70);
    add(ControlKind::DropList, kIdcAutoToolPriority, "", x + 80, 218, 80, 80);
    label("Air Blow Yes/No :", x + 8, 233, 70);
    add(ControlKind::DropList, kIdcToolConflict, "", x + 8, 243, 152, 90);

    group("Tool Sort by AI Angle", x, 260, 168, 54);
    yesNoRow("Enable :", kIdcAiAngleSortYes, kIdcAiAngleSortNo, x + 8, 272, 40);
    // The captions must keep the order of kNctSizeIds, since both are read with the same index;
    // the logic's sizes and their bit masks follow that order too.
    const char* sizes[] = {"A size Tools", "B size Tools", "C size Tools", "E size Tools"};
    // Fills a grid of two columns and two rows. Index 3 lands at x + 8 + 76 and y 285 + 12 = 297,
    // so the E size sits at the bottom right.
    for (int i = 0; i < 4; ++i)
        add(ControlKind::CheckBox, kNctSizeIds[i], sizes[i], x + 8 + (i % 2) * 76,
            285 + (i / 2) * 12, 70, 10);

    // Second column: G-code generation with the path sort, reposition zone, station, window nest
    // parts, manual unloading.
    x = 180;
    group("G-code Generation", x, 4, 172, 150);
    label("First Repositioning :", x + 8, 17, 84);
    // The group style on the first radio button starts a new group, so that G25 and G27 exclude
    // each other without affecting other pairs. The second button must follow directly and without
    // that style.
    add(ControlKind::Radio, kIdcG25, "G25", x + 96, 16, 28, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcG27, "G27", x + 126, 16, 28, 10);
    yesNoRow("Eliminate M00, M01 :", kIdcEliminateM00Yes, kIdcEliminateM00No, x + 8, 29, 86);
    label("Hold Down Location Y :", x + 8, 44, 84);
    edit(kIdcHoldDownY, x + 96, 42, 50);
    group("Path Sort", x + 4, 57, 164, 94);
    yesNoRow("Optimization :", kIdcOptimizeYes, kIdcOptimizeNo, x + 10, 69, 84);
    group("Advanced - Tools with H or V Direction", x + 8, 82, 156, 66);
    add(ControlKind::CheckBox, kIdcLinearParting, "Linear Parting Path", x + 14, 94, 100, 10);
    label("Deviation Distance of Linear Parting Path :", x + 14, 106, 148);
    // "Tool Width" starts the pair here, yet "Use This" is the one that counts as 1 in the logic;
    // exchange() names them in the opposite order for that reason.
    add(ControlKind::Radio, kIdcToolWidth, "Tool Width", x + 14, 117, 50, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcUseThis, "Use This :", x + 66, 117, 48, 10);
    edit(kIdcDeviation, x + 116, 116, 42);
    add(ControlKind::CheckBox, kIdcOneDirection, "One Direction Path", x + 14, 132, 100, 10);

    group("Overlapping Reposition Zone", x, 156, 172, 26);
    add(ControlKind::Radio, kIdcBeforeRepo, "Process Before Repo.", x + 8, 168, 80, 10,
        ui::kStyleGroup);
    add(ControlKind::Radio, kIdcAfterRepo, "Process After Repo.", x + 90, 168, 78, 10);
    group("ZVL/Corvel", x, 184, 172, 28);
    label("Locate This Station During Laser Cut :", x + 8, 198, 134);
    // A narrow field for up to three characters; exchange() applies that limit.
    edit(kIdcLaserStation, x + 142, 196, 24);
    yesNoRow("Process Window Nest Parts First :", kIdcWindowFirstYes, kIdcWindowFirstNo, x + 2, 216,
             110);
    group("Manual Unloading Option", x, 230, 172, 54);
    yesNoRow("Enable :", kIdcManualUnloadYes, kIdcManualUnloadNo, x + 8, 242, 40);
    label("Preferred Sheet Return X :", x + 8, 257, 92);
    edit(kIdcSheetReturnX, x + 102, 255, 50);
    label("Y :", x + 88, 271, 12);
    edit(kIdcSheetReturnY, x + 102, 269, 50);

    // The template's controls the page never shows (their handlers still work).
    const unsigned hidden = ui::kStyleHidden | ui::kStyleDisabled;
    // From here to the third column, the controls share the area from y 288 downwards and overlap
    // one another, so none can simply be made visible without a new layout. They must still exist,
    // because handlers and the exchange refer to some of their ids.
    toolingFileGroup(x, 288, 172, false);
    add(ControlKind::GroupBox, ui::kIdStatic, "Optimization", x, 288, 172, 30, ui::kStyleHidden);
    add(ControlKind::Static, ui::kIdStatic, "Linear Parting Path :", x + 8, 300, 70, 8,
        ui::kStyleHidden);
    // This pair is both hidden and disabled, while the captions around it are only hidden, as they
    // take no input.
    add(ControlKind::Radio, kIdcLinearPartingYes, "Yes", x + 80, 299, 28, 10,
        hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcLinearPartingNo, "No", x + 110, 299, 26, 10, hidden);
    add(ControlKind::Static, ui::kIdStatic, "Striker Group :", x + 8, 310, 70, 8, ui::kStyleHidden);
    add(ControlKind::Radio, kIdcStrikerGroupYes, "Yes", x + 80, 309, 28, 10,
        hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcStrikerGroupNo, "No", x + 110, 309, 26, 10, hidden);

    // Third column: WKT, KZ and QVT, the input part files, the M-codes, VOXA-F.
    x = 357;
    group("WKT Tool Change Generation", x, 4, 200, 56);
    yesNoRow("Original Only :", kIdcOriginalOnlyYes, kIdcOriginalOnlyNo, x + 8, 16, 104);
    yesNoRow("Assign Global Tool Priority :", kIdcGlobalPriorityYes, kIdcGlobalPriorityNo, x + 8,
             29, 104);
    label("Storage Database :", x + 8, 44, 66);
    // Read-only, because the name is derived from the chosen file's path. It changes when the page
    // is filled or through the "..." button, never by typing.
    add(ControlKind::Edit, kIdcStorageName, "", x + 76, 42, 94, 12, ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcStoragePick, "...", x + 174, 42, 18, 12);

    group("KZ and QVT", x, 64, 200, 112);
    yesNoRow("Automatically Change Pickup Sequence :", kIdcPickupSequenceYes, kIdcPickupSequenceNo,
             x + 8, 76, 132);
    const struct {
        const char* text;
        int id;
    } lists[] = {{"Unload Sheet to :", kIdcUnloadSheetTo},
                 {"KZ Feed Rate :", kIdcKzFeedRate},
                 {"Corner Hits Feed Rate :", kIdcCornerFeedRate},
                 {"KZ Type :", kIdcKzType}};
    // Rows are 14 units apart, with each list 2 units above its label: index 3, the KZ type, has
    // its label at y 134 and its list at y 132. A fifth entry would run into the MRP row at 147.
    for (int i = 0; i < 4; ++i) {
        label(lists[i].text, x + 8, 92 + i * 14, 80);
        add(ControlKind::DropList, lists[i].id, "", x + 88, 90 + i * 14, 104, 80);
    }
    yesNoRow("Create Layout with MRP :", kIdcLayoutWithMrpYes, kIdcLayoutWithMrpNo, x + 8, 147,
             132);
    label("Min Part Size for QVT :", x + 8, 162, 80);
    edit(kIdcQvtMinPart, x + 88, 160, 50);

    group("Input Part File", x, 180, 200, 28);
    label("QM540 NC File Extension :", x + 8, 194, 96);
    edit(kIdcNcExtension, x + 106, 192, 28);

    group("ZV/Kalder M-Code", x, 212, 200, 82);
    group("Press M-code", x + 4, 222, 192, 40);
    yesNoRow("Take from Machine If Same Tool :", kIdcMcodeFromMachineYes, kIdcMcodeFromMachineNo,
             x + 10, 234, 124);
    yesNoRow("Overwrite M-code in Input G-code :", kIdcPressOverwriteYes, kIdcPressOverwriteNo,
             x + 10, 247, 124);
    group("Air Blow M-code", x + 4, 264, 192, 27);
    yesNoRow("Overwrite M-code in Input G-code :", kIdcAirblowOverwriteYes, kIdcAirblowOverwriteNo,
             x + 10, 276, 124);

    group("Setup for VOXA-F Controller", x, 296, 200, 26);
    yesNoRow("Setup Sheet in NC File :", kIdcNctSetupSheetYes, kIdcNctSetupSheetNo, x + 8, 308,
             104);

    // The enabling handlers: each takes what it reads of the other controls first.
    ConfEdit& e = TheConfEdit();
    // The Yes and No handlers pass their answer as a constant instead of reading the button. They
    // hold the page and the object behind TheConfEdit() by reference, so both must outlive the
    // handlers. The logic changes only its enabling state, and updateEnabling() is what brings it
    // to the controls.
    onClick(kIdcAutoToolAssignYes, [this, &e] {
        logic.autoToolAssignClicked(e, true);
        updateEnabling();
    });
    onClick(kIdcAutoToolAssignNo, [this, &e] {
        logic.autoToolAssignClicked(e, false);
        updateEnabling();
    });
    onClick(kIdcAiAngleSortYes, [this, &e] {
        logic.aiAngleSortClicked(e, true);
        updateEnabling();
    });
    onClick(kIdcAiAngleSortNo, [this, &e] {
        logic.aiAngleSortClicked(e, false);
        updateEnabling();
    });
    onClick(kIdcWktYes, [this, &e] {
        logic.wktClicked(e, true);
        updateEnabling();
    });
    onClick(kIdcWktNo, [this, &e] {
        logic.wktClicked(e, false);
        updateEnabling();
    });
    // The KZ type and the manual unloading choice are read before the call, because
    // unloaderChanged() bases its enabling on these members, which otherwise hold only what the
    // last exchange or handler left in them.
    onChange(kIdcUnloader, [this, &e] {
        logic.kzType = item(kIdcKzType).curSel();
        logic.manualUnload = item(kIdcManualUnloadYes).check();
        logic.unloaderChanged(e, item(kIdcUnloader).curSel());
        updateEnabling();
    });
    onChange(kIdcKzType, [this, &e] {
        logic.kzTypeChanged(e, item(kIdcKzType).curSel());
        updateEnabling();
    });
    // Linear parting and "Use This" are refreshed first, since switching optimization on reopens
    // the nested controls according to them. A box ticked since the last exchange would otherwise
    // be missed.
    const auto optimization = [this, &e](bool yes) {
        logic.linearParting = item(kIdcLinearParting).check();
        logic.useThis = item(kIdcUseThis).check();
        logic.optimizationClicked(e, yes);
        updateEnabling();
    };
    onClick(kIdcOptimizeYes, [optimization] { optimization(true); });
    onClick(kIdcOptimizeNo, [optimization] { optimization(false); });
    // Takes the state as a parameter instead of reading the check box, so that the check box and
    // the hidden Yes/No pair can share it.
    const auto linearParting = [this, &e](bool checked) {
        logic.useThis = item(kIdcUseThis).check();
        logic.linearPartingClicked(e, checked);
        updateEnabling();
    };
    onClick(kIdcLinearParting,
            [this, linearParting] { linearParting(item(kIdcLinearParting).check() != 0); });
    // The hidden pair acts as the check box does.
    onClick(kIdcLinearPartingYes, [linearParting] { linearParting(true); });
    onClick(kIdcLinearPartingNo, [linearParting] { linearParting(false); });
    // Choosing the tool width closes the distance field but leaves its value in place, so a return
    // to "Use This" finds it again.
    onClick(kIdcToolWidth, [this, &e] {
        logic.deviationChoice(e, false);
        updateEnabling();
    });
    onClick(kIdcUseThis, [this, &e] {
        logic.deviationChoice(e, true);
        updateEnabling();
    });
    onClick(kIdcManualUnloadYes, [this, &e] {
        logic.manualUnloadClicked(e, true);
        updateEnabling();
    });
    onClick(kIdcManualUnloadNo, [this, &e] {
        logic.manualUnloadClicked(e, false);
        updateEnabling();
    });
    onClick(kIdcStoragePick, [this] { pickStorage(); });
    // Passes members of logic, so their addresses must stay the same. They do, because
    // onInitDialog() assigns a new value to logic instead of creating another object.
    watchToolingFile(logic.tooling, logic.enables, 0);
    watchAll();
}

void CNCTPage::onInitDialog() {
    // Clears what an earlier opening of the page left, above all disabled controls, which init()
    // would in many cases not enable again.
    logic = NctPageLogic{};
    logic.init(TheConfEdit());
    // The lists must have their entries before updateData(false) selects one by index. Their order
    // gives the stored meaning of each index, so entries may not be reordered.
    fillList(kIdcLoader, {std::begin(kNctLoaderItems), std::end(kNctLoaderItems)}, -1);
    fillList(kIdcUnloader, {std::begin(kNctUnloaderItems), std::end(kNctUnloaderItems)}, -1);
    fillList(kIdcAutoToolPriority,
             {std::begin(kAutoToolPriorityItems), std::end(kAutoToolPriorityItems)}, -1);
    fillList(kIdcToolConflict, {std::begin(kToolConflictItems), std::end(kToolConflictItems)}, -1);
    fillList(kIdcUnloadSheetTo, {std::begin(kUnloadSheetToItems), std::end(kUnloadSheetToItems)},
             -1);
    fillList(kIdcKzFeedRate, {std::begin(kKzFeedRateItems), std::end(kKzFeedRateItems)}, -1);
    fillList(kIdcCornerFeedRate, {std::begin(kCornerFeedRateItems), std::end(kCornerFeedRateItems)},
             -1);
    fillList(kIdcKzType, {std::begin(kKzTypeItems), std::end(kKzTypeItems)}, -1);
    // Shows the loaded values first and the enabling after them; from here on the handlers keep
    // the enabling current.
    updateData(false);
    updateEnabling();
}

// Runs in both directions: updateData(false) shows the members and updateData(true) reads the
// controls into them. A member bound here is overwritten by every read, so a value set in the
// logic alone must be shown before the next one.
void CNCTPage::exchange(ui::DataExchange& dx) {
    exchangeClamps(dx, logic.clampTexts);
    dx.listIndex(kIdcLoader, logic.loader);
    dx.listIndex(kIdcUnloader, logic.unloaderItem);
    // The first id of a pair stands for 1 and the second for 0. Swapping them would silently
    // invert the setting on both showing and reading.
    exchangeYesNo(dx, *this, kIdcManipulatorYes, kIdcManipulatorNo, logic.manipulator);
    exchangeYesNo(dx, *this, kIdcThicknessDetectorYes, kIdcThicknessDetectorNo,
                  logic.thicknessDetector);
    exchangeYesNo(dx, *this, kIdcWktYes, kIdcWktNo, logic.wkt);
    exchangeYesNo(dx, *this, kIdcAutoToolAssignYes, kIdcAutoToolAssignNo, logic.autoToolAssign);
    exchangeYesNo(dx, *this, kIdcFillerToolAssignYes, kIdcFillerToolAssignNo,
                  logic.fillerToolAssign);
    exchangeYesNo(dx, *this, kIdcBypassConfirmYes, kIdcBypassConfirmNo, logic.bypassConfirmation);
    exchangeYesNo(dx, *this, kIdcAcrossStationYes, kIdcAcrossStationNo, logic.acrossStation);
    dx.listIndex(kIdcAutoToolPriority, logic.autoToolPriority);
    dx.listIndex(kIdcToolConflict, logic.toolConflict);
    exchangeYesNo(dx, *this, kIdcAiAngleSortYes, kIdcAiAngleSortNo, logic.aiAngleSort);
    for (std::size_t i = 0; i < logic.sizes.size(); ++i)
        dx.check(kNctSizeIds[i], logic.sizes[i]);

    // Here the pair is not labelled Yes and No: G25 stands for 1 in g25, and G27 for 0.
    exchangeYesNo(dx, *this, kIdcG25, kIdcG27, logic.g25);
    exchangeYesNo(dx, *this, kIdcEliminateM00Yes, kIdcEliminateM00No, logic.eliminateM00);
    ExchangeReal(dx, kIdcHoldDownY, logic.holdDownY);
    exchangeYesNo(dx, *this, kIdcOptimizeYes, kIdcOptimizeNo, logic.optimization);
    dx.check(kIdcLinearParting, logic.linearParting);
    // "Use This" comes first so that useThis is 1 when it is chosen, although "Tool Width" stands
    // first on the page.
    exchangeYesNo(dx, *this, kIdcUseThis, kIdcToolWidth, logic.useThis);
    ExchangeReal(dx, kIdcDeviation, logic.deviation, kLongLengthRange);
    dx.check(kIdcOneDirection, logic.oneDirection);
    // Also opposite to the order on the page: afterRepo is 1 for "Process After Repo.", the second
    // button.
    exchangeYesNo(dx, *this, kIdcAfterRepo, kIdcBeforeRepo, logic.afterRepo);
    // Exchanged as text, not as a number, so that an empty field and wrong characters both reach
    // killActive(), which decides what they mean.
    dx.text(kIdcLaserStation, logic.stationText);
    dx.maxChars(logic.stationText, kStationTextLimit);
    exchangeYesNo(dx, *this, kIdcWindowFirstYes, kIdcWindowFirstNo, logic.windowFirst);
    exchangeYesNo(dx, *this, kIdcManualUnloadYes, kIdcManualUnloadNo, logic.manualUnload);
    ExchangeReal(dx, kIdcSheetReturnX, logic.sheetReturnX, kLongLengthRange);
    ExchangeReal(dx, kIdcSheetReturnY, logic.sheetReturnY, kLongLengthRange);
    dx.text(kIdcTcfPath, logic.tooling.text);

    exchangeYesNo(dx, *this, kIdcOriginalOnlyYes, kIdcOriginalOnlyNo, logic.originalOnly);
    exchangeYesNo(dx, *this, kIdcGlobalPriorityYes, kIdcGlobalPriorityNo, logic.globalToolPriority);
    // The name goes to the control only. Reading it back is pointless, as the logic derives it
    // from the full path, and that path is what gets stored.
    if (!dx.saving())
        dx.text(kIdcStorageName, logic.storageName);
    exchangeYesNo(dx, *this, kIdcPickupSequenceYes, kIdcPickupSequenceNo, logic.pickupSequence);
    dx.listIndex(kIdcUnloadSheetTo, logic.unloadSheetTo);
    dx.listIndex(kIdcKzFeedRate, logic.kzFeedRate);
    dx.listIndex(kIdcCornerFeedRate, logic.cornerFeedRate);
    dx.listIndex(kIdcKzType, logic.kzType);
    exchangeYesNo(dx, *this, kIdcLayoutWithMrpYes, kIdcLayoutWithMrpNo, logic.layoutWithMrp);
    ExchangeReal(dx, kIdcQvtMinPart, logic.qvtMinPart);
    dx.text(kIdcNcExtension, logic.extension);
    dx.maxChars(logic.extension, kNcExtensionLimit);
    exchangeYesNo(dx, *this, kIdcMcodeFromMachineYes, kIdcMcodeFromMachineNo,
                  logic.mcodeFromMachine);
    exchangeYesNo(dx, *this, kIdcPressOverwriteYes, kIdcPressOverwriteNo, logic.pressOverwrite);
    exchangeYesNo(dx, *this, kIdcAirblowOverwriteYes, kIdcAirblowOverwriteNo,
                  logic.airblowOverwrite);
    exchangeYesNo(dx, *this, kIdcNctSetupSheetYes, kIdcNctSetupSheetNo, logic.setupSheet);
}

// Applies the state the logic has already worked out; the rules themselves belong in NctPageLogic,
// not here.
void CNCTPage::enablingRules() {
    applyEnables(logic.enables);
}

void CNCTPage::pickStorage() {
    ui::FilePickOptions options;
    options.title = kStrStorageTitle;
    options.filter = kStorageFilter;
    options.defaultExtension = kStorageExtension;
    options.folder = logic.storageFolder();
    std::vector<std::string> paths;
    // Cancelling, or a result without a path, leaves the earlier database and its displayed name
    // untouched.
    if (ui::FilePick(options, paths) != 1 || paths.empty())
        return;
    // Only the first path is used. If its name is refused, the logic shows the message and empties
    // the name, so the next line clears the field.
    logic.storageChosen(paths.front());
    // Sets this one control directly. A full updateData(false) would also overwrite entries the
    // user has made elsewhere on the page but which have not been read yet.
    item(kIdcStorageName).setText(logic.storageName);
}

bool CNCTPage::onKillActive() {
    // The checks work on the members, so they make sense only after a successful read; if the read
    // fails, the page stays active and no further check runs.
    if (!updateData(true))
        return false;
    // The method answers true when the page may be left, hence the negation of refused().
    return !refused(logic.killActive(TheConfEdit()));
}

void CNCTPage::onOK() {
    // Brings the members up to date with the controls, but the station number is not among them:
    // only its text is read here. The number that store() writes comes from killActive(), which
    // runs before OK.
    updateData(true);
    logic.store(TheConfEdit());
}
