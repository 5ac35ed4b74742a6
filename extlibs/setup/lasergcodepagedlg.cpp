// Dialog 146, the Laser G-code page: its controls bound to the Laser G-code page's logic.
#include "extlibs/setup/setuppages.h"

using namespace nstsetup;
using ui::ControlKind;

// Lays out the page in three columns, wires its controls and moves values between them and
// `logic`, which holds the page's state. Opening the page loads `logic` from the shared ConfEdit
// and then shows it; exchange() is the single mapping used in both directions. Handlers for
// choices that affect other controls pass the new choice to `logic` and then call
// updateEnabling(), so that changed enabling reaches the controls. Leaving the page reads and
// checks the values; onOK() reads them again and stores them in ConfEdit.
CLaserGcode::CLaserGcode() : MachinePage(PageSlot::LaserGcode, 582, 300) {
    const unsigned disabled = ui::kStyleDisabled;
    // First column: clamps, machine, manual unloading, input part files, tooling, VOXA-F, the
    // reposition zone.
    int x = 7;
    // The boxes of this column are placed by hand, two units apart: clampGroup() is 66 high, so it
    // ends at 70 and the next box starts at 72. The last one ends at 274 + 24 = 298 on a page 300
    // high, so a box that grows has to take its room from the others.
    clampGroup(x, 4, 172);
    group("Machine Characteristics", x, 72, 172, 54);
    label("Loader :", x + 8, 86, 60);
    add(ControlKind::DropList, kIdcLoader, "", x + 100, 84, 60, 60);
    label("Unloader :", x + 8, 100, 60);
    add(ControlKind::DropList, kIdcUnloader, "", x + 100, 98, 60, 60);
    yesNoRow("Manipulator (XQ-L/UL) :", kIdcManipulatorYes, kIdcManipulatorNo, x + 8, 112, 96);
    group("Manual Unloading Option", x, 128, 172, 54);
    yesNoRow("Enable :", kIdcManualUnloadYes, kIdcManualUnloadNo, x + 8, 140, 40);
    label("Preferred Sheet Return X :", x + 8, 155, 92);
    edit(kIdcSheetReturnX, x + 102, 153, 50);
    label("Y :", x + 88, 169, 12);
    edit(kIdcSheetReturnY, x + 102, 167, 50);
    group("Input Part File", x, 184, 172, 28);
    label("QM540 NC File Extension :", x + 8, 198, 96);
    edit(kIdcNcExtension, x + 106, 196, 28);
    // With true the box and its list button are visible; the path edit and its two buttons are
    // created hidden either way.
    toolingFileGroup(x, 214, 172, true);
    group("Setup for VOXA-F Controller", x, 246, 172, 26);
    yesNoRow("Setup Sheet in NC File :", kIdcLaserSetupSheetYes, kIdcLaserSetupSheetNo, x + 8, 258,
             96);
    group("Overlapping Reposition Zone", x, 274, 172, 24);
    // kStyleGroup starts a new radio group, so these two exclude each other and not the radios
    // above. Before comes first on the screen, yet exchange() passes After as the yes side.
    add(ControlKind::Radio, kIdcBeforeRepo, "Process Before Repo.", x + 8, 285, 80, 10,
        ui::kStyleGroup);
    add(ControlKind::Radio, kIdcAfterRepo, "Process After Repo.", x + 90, 285, 78, 10);

    // Second column: the switches of the G-code generation.
    x = 184;
    group("G-code Generation", x, 4, 216, 228);
    // Radios placed by hand line up with those of yesNoRow(), which puts its first one at x +
    // labelWidth + 2: 184 + 8 + 150 + 2 = 344, the same as x + 10 + labelWidth here.
    const int labelWidth = 150;
    label("First Repositioning :", x + 8, 17, labelWidth);
    add(ControlKind::Radio, kIdcG25, "G25", x + 10 + labelWidth, 16, 28, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcG27, "G27", x + 40 + labelWidth, 16, 26, 10);
    // This pair and the Optimization pair are created disabled but still take part in exchange(),
    // so their values are shown and read back.
    label("Eliminate M00 :", x + 8, 30, labelWidth);
    add(ControlKind::Radio, kIdcEliminateM00Yes, "Yes", x + 10 + labelWidth, 29, 28, 10,
        ui::kStyleGroup | disabled);
    add(ControlKind::Radio, kIdcEliminateM00No, "No", x + 40 + labelWidth, 29, 26, 10, disabled);
    label("Optimization :", x + 8, 43, labelWidth);
    add(ControlKind::Radio, kIdcOptimizeYes, "Yes", x + 10 + labelWidth, 42, 28, 10,
        ui::kStyleGroup | disabled);
    add(ControlKind::Radio, kIdcOptimizeNo, "No", x + 40 + labelWidth, 42, 26, 10, disabled);
    label("Hold Down Location Y :", x + 8, 57, labelWidth);
    edit(kIdcHoldDownY, x + 10 + labelWidth, 55, 50);
    yesNoRow("I/J for Arc Cutting :", kIdcArcIjYes, kIdcArcIjNo, x + 8, 69, labelWidth);
    yesNoRow("Use Cutting Condition from Input Parts :", kIdcCutConditionYes, kIdcCutConditionNo,
             x + 8, 82, labelWidth);
    label("Generate Sub Program/Macro :", x + 8, 97, 100);
    add(ControlKind::DropList, kIdcSubProgram, "", x + 130, 95, 80, 60);
    yesNoRow("Put Sub Program/Macro Sequence :", kIdcSubProgramSeqYes, kIdcSubProgramSeqNo, x + 8,
             110, labelWidth);
    yesNoRow("Put Laser Path Sequence Number :", kIdcLaserSeqYes, kIdcLaserSeqNo, x + 8, 123,
             labelWidth);
    yesNoRow("E Number before Every Laser Path :", kIdcENumberYes, kIdcENumberNo, x + 8, 136,
             labelWidth);
    yesNoRow("Eliminate Same X or Y :", kIdcSameXyYes, kIdcSameXyNo, x + 8, 149, labelWidth);
    // Wide enough for its colon; the "&Config..." button still follows the radio buttons.
    yesNoRow("Generate Edge Detection Code :", kIdcEdgeDetectYes, kIdcEdgeDetectNo, x + 8, 162,
             104);
    add(ControlKind::PushButton, kIdcEdgeConfig, "&Config...", x + 168, 161, 42, 12);
    yesNoRow("G93 Y Offset for Ternvik w/ Rotary Head :", kIdcG93OffsetYes, kIdcG93OffsetNo, x + 8,
             176, labelWidth);
    yesNoRow("Process Window Nest Parts First :", kIdcWindowFirstYes, kIdcWindowFirstNo, x + 8, 189,
             labelWidth);
    label("Output M707 Shuttle Exchange :", x + 8, 205, 110);
    add(ControlKind::DropList, kIdcShuttleM707, "", x + 130, 203, 80, 60);

    // Third column: the laser path and the small parts.
    x = 405;
    laserPathGroup(x, 4, 170);
    add(ControlKind::CheckBox, kIdcSmallPartsFirst, "Process Small Parts First", x + 4, 92, 110,
        10);
    label("If Part Size is Smaller than :", x + 4, 106, 110);
    label("X", x + 8, 120, 8);
    edit(kIdcSmallPartX, x + 18, 118, 50);
    label("Y", x + 78, 120, 8);
    edit(kIdcSmallPartY, x + 88, 118, 50);

    // The handlers below capture the object behind this reference, so it has to live as long as
    // they do.
    ConfEdit& e = TheConfEdit();
    // `logic` is only as fresh as the last exchange, so the controls this rule depends on are read
    // first. The new unloader goes in as an argument, which leaves the former one in
    // logic.unloader until unloaderChanged() runs.
    onChange(kIdcUnloader, [this, &e] {
        logic.loader = item(kIdcLoader).curSel();
        logic.manipulator = item(kIdcManipulatorYes).check();
        logic.manualUnload = item(kIdcManualUnloadYes).check();
        logic.unloaderChanged(e, item(kIdcUnloader).curSel());
        updateEnabling();
    });
    onChange(kIdcLoader, [this, &e] {
        logic.unloader = item(kIdcUnloader).curSel();
        logic.manipulator = item(kIdcManipulatorYes).check();
        logic.loaderChanged(e, item(kIdcLoader).curSel());
        updateEnabling();
    });
    // Each pass wires one radio of three pairs. `yes` is captured by value, so a handler still
    // knows its side after the loop has ended.
    for (bool yes : {true, false}) {
        onClick(yes ? kIdcManipulatorYes : kIdcManipulatorNo, [this, &e, yes] {
            logic.loader = item(kIdcLoader).curSel();
            logic.unloader = item(kIdcUnloader).curSel();
            logic.manipulatorClicked(e, yes);
            updateEnabling();
        });
        onClick(yes ? kIdcManualUnloadYes : kIdcManualUnloadNo, [this, &e, yes] {
            logic.manualUnloadClicked(e, yes);
            updateEnabling();
        });
        onClick(yes ? kIdcEdgeDetectYes : kIdcEdgeDetectNo, [this, &e, yes] {
            logic.edgeDetectClicked(e, yes);
            updateEnabling();
        });
    }
    onChange(kIdcSubProgram, [this, &e] {
        logic.subProgramChanged(e, item(kIdcSubProgram).curSel());
        updateEnabling();
    });
    onClick(kIdcSmallPartsFirst, [this, &e] {
        logic.smallPartsFirstClicked(e, item(kIdcSmallPartsFirst).check() != 0);
        updateEnabling();
    });
    // The whole page is read first, so that the edge detection set-up starts from what is on the
    // screen; if that fails, configureEdgeDetection() is not called.
    onClick(kIdcEdgeConfig, [this] {
        if (!updateData(true))
            return;
        logic.configureEdgeDetection();
    });
    // This hands over references to members of `logic`, which the tooling handlers use after the
    // constructor has returned; 1 is the laser argument for the tooling editor.
    watchToolingFile(logic.tooling, logic.enables, 1);
    watchAll();
}

void CLaserGcode::onInitDialog() {
    // Assigning in place clears any earlier state but keeps the addresses that watchToolingFile()
    // captured in the constructor.
    logic = LaserGcodePageLogic{};
    logic.init(TheConfEdit());
    // The lists get their items before updateData(false), because exchange() selects an item by
    // its index.
    fillList(kIdcLoader, {std::begin(kLaserDeviceItems), std::end(kLaserDeviceItems)}, -1);
    fillList(kIdcUnloader, {std::begin(kLaserDeviceItems), std::end(kLaserDeviceItems)}, -1);
    fillList(kIdcSubProgram, {std::begin(kSubProgramItems), std::end(kSubProgramItems)}, -1);
    fillList(kIdcShuttleM707, {std::begin(kShuttleM707Items), std::end(kShuttleM707Items)}, -1);
    updateData(false);
    updateEnabling();
}

// The yes radio comes before the no radio in each exchangeYesNo() call; swapping them would invert
// the setting both on the screen and in `logic`.
void CLaserGcode::exchange(ui::DataExchange& dx) {
    exchangeClamps(dx, logic.clampTexts);
    dx.listIndex(kIdcLoader, logic.loader);
    dx.listIndex(kIdcUnloader, logic.unloader);
    exchangeYesNo(dx, *this, kIdcManipulatorYes, kIdcManipulatorNo, logic.manipulator);
    exchangeYesNo(dx, *this, kIdcManualUnloadYes, kIdcManualUnloadNo, logic.manualUnload);
    // The return position uses the range 0 to 10000, as the small-part sizes do; the hold-down
    // location is passed without that range.
    ExchangeReal(dx, kIdcSheetReturnX, logic.sheetReturnX, kLongLengthRange);
    ExchangeReal(dx, kIdcSheetReturnY, logic.sheetReturnY, kLongLengthRange);
    dx.text(kIdcNcExtension, logic.extension);
    dx.maxChars(logic.extension, kNcExtensionLimit);
    dx.text(kIdcTcfPath, logic.tooling.text);
    exchangeYesNo(dx, *this, kIdcLaserSetupSheetYes, kIdcLaserSetupSheetNo, logic.setupSheet);
    exchangeYesNo(dx, *this, kIdcAfterRepo, kIdcBeforeRepo, logic.afterRepo);

    // G25 takes the yes side here, so logic.g25 tells G25 from G27 without a second field.
    exchangeYesNo(dx, *this, kIdcG25, kIdcG27, logic.g25);
    exchangeYesNo(dx, *this, kIdcEliminateM00Yes, kIdcEliminateM00No, logic.eliminateM00);
    exchangeYesNo(dx, *this, kIdcOptimizeYes, kIdcOptimizeNo, logic.optimization);
    ExchangeReal(dx, kIdcHoldDownY, logic.holdDownY);
    exchangeYesNo(dx, *this, kIdcArcIjYes, kIdcArcIjNo, logic.arcIj);
    exchangeYesNo(dx, *this, kIdcCutConditionYes, kIdcCutConditionNo, logic.cutCondition);
    dx.listIndex(kIdcSubProgram, logic.subProgram);
    exchangeYesNo(dx, *this, kIdcSubProgramSeqYes, kIdcSubProgramSeqNo, logic.subProgramSeq);
    exchangeYesNo(dx, *this, kIdcLaserSeqYes, kIdcLaserSeqNo, logic.laserSeq);
    exchangeYesNo(dx, *this, kIdcENumberYes, kIdcENumberNo, logic.eNumber);
    exchangeYesNo(dx, *this, kIdcSameXyYes, kIdcSameXyNo, logic.sameXy);
    exchangeYesNo(dx, *this, kIdcEdgeDetectYes, kIdcEdgeDetectNo, logic.edgeDetect);
    exchangeYesNo(dx, *this, kIdcG93OffsetYes, kIdcG93OffsetNo, logic.g93Offset);
    exchangeYesNo(dx, *this, kIdcWindowFirstYes, kIdcWindowFirstNo, logic.windowFirst);
    dx.listIndex(kIdcShuttleM707, logic.shuttle);

    exchangeLaserPath(dx, logic.layout);
    dx.check(kIdcSmallPartsFirst, logic.smallPartsFirst);
    ExchangeReal(dx, kIdcSmallPartX, logic.smallPartX, kLongLengthRange);
    ExchangeReal(dx, kIdcSmallPartY, logic.smallPartY, kLongLengthRange);
}

// The rules are kept as data in logic.enables, which the handlers change; this step carries them
// to the controls.
void CLaserGcode::enablingRules() {
    applyEnables(logic.enables);
}

// The checks need current values, so the controls are read first and a failed read ends the
// attempt before killActive() runs.
bool CLaserGcode::onKillActive() {
    if (!updateData(true))
        return false;
    return !refused(logic.killActive(TheConfEdit()));
}

// Reading again makes store() write what the controls hold now; the page's checks belong to
// onKillActive() and are not repeated here.
void CLaserGcode::onOK() {
    updateData(true);
    logic.store(TheConfEdit());
}
