// Dialog 135, the Laser page: its controls bound to the Laser page's logic.
#include "extlibs/setup/setuppages.h"

using namespace nstsetup;
using ui::ControlKind;

// Shows the laser switches and the path layout, and keeps further controls of the template hidden.
// Values flow from ConfEdit through `logic` to the controls on opening, and back the same way in
// onOK(). The hidden sub-program list takes part in this, while the other hidden radios are not
// exchanged.
CLaserPage::CLaserPage() : MachinePage(PageSlot::Laser, 350, 236) {
    group("G-code Generation", 7, 5, 220, 40);
    yesNoRow("I/J for Arc Cutting :", kIdcArcIjYes, kIdcArcIjNo, 15, 17, 140);
    yesNoRow("Use Cutting Condition from Input Parts :", kIdcCutConditionYes, kIdcCutConditionNo,
             15, 30, 140);
    laserPathGroup(7, 50, 170);

    // The template's controls without a visible function.
    const unsigned hidden = ui::kStyleHidden | ui::kStyleDisabled;
    add(ControlKind::Static, ui::kIdStatic, "Generate Subprogram/Macro for Laser :", 7, 140, 140, 8,
        ui::kStyleHidden);
    add(ControlKind::DropList, kIdcSubProgram, "", 150, 138, 80, 60, hidden);
    add(ControlKind::Static, ui::kIdStatic, "Put Macro Sequence in G-code :", 7, 156, 140, 8,
        ui::kStyleHidden);
    add(ControlKind::Radio, kIdcSubProgramSeqYes, "Yes", 150, 155, 28, 10,
        hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcSubProgramSeqNo, "No", 180, 155, 26, 10, hidden);
    add(ControlKind::Static, ui::kIdStatic, "Variable Parameters :", 7, 170, 140, 8,
        ui::kStyleHidden);
    add(ControlKind::Radio, kIdcVariableParamsYes, "Yes", 150, 169, 28, 10,
        hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcVariableParamsNo, "No", 180, 169, 26, 10, hidden);
    watchAll();
}

void CLaserPage::onInitDialog() {
    logic = LaserPageLogic{};
    logic.init(TheConfEdit());
    // The list is filled although it is hidden: exchange() selects the loaded mode in it and later
    // reads the index back for store().
    fillList(kIdcSubProgram, {std::begin(kSubProgramItems), std::end(kSubProgramItems)}, -1);
    updateData(false);
    updateEnabling();
}

void CLaserPage::exchange(ui::DataExchange& dx) {
    exchangeYesNo(dx, *this, kIdcArcIjYes, kIdcArcIjNo, logic.arcIj);
    exchangeYesNo(dx, *this, kIdcCutConditionYes, kIdcCutConditionNo, logic.cutCondition);
    // The shared helper keeps the corner, grid and direction mapping the same as on the Laser
    // G-code page.
    exchangeLaserPath(dx, logic.layout);
    dx.listIndex(kIdcSubProgram, logic.subProgram);
}

void CLaserPage::onOK() {
    // The controls are read before store(), which sees only the fields of `logic`.
    updateData(true);
    logic.store(TheConfEdit());
}
