// Dialog 148, the XW parameters: its controls bound to the dialog's logic.
#include "extlibs/setup/setuppages.h"

using namespace nstsetup;
using ui::ControlKind;

// Lays out the XW parameter dialog and carries its values between the controls and the dialog's
// logic, which is built from the caller's XwParams. The constructor adds the controls and the two
// list handlers, onInitDialog fills the lists, and exchange moves values both ways. Picking
// another machine refreshes the read-only limits at once, while the other edits reach the logic
// when the dialog saves. The caller's record is handed to the logic's ok() on OK, after the
// controls have been read, and the dialog closes if that check accepts.
CShearParamDlg::CShearParamDlg(XwParams* params, ui::Window*)
    : ui::Dialog("XW Parameter", 250, 218), logic(*params), params_(params) {
    add(ControlKind::GroupBox, ui::kIdStatic, "Machine Characteristics", 7, 5, 236, 130);
    // The label sits 2 units below the row's top, which centres its height of 8 beside an edit 12
    // high.
    const auto row = [this](const char* text, int y) {
        add(ControlKind::Static, ui::kIdStatic, text, 13, y + 2, 90, 8);
    };
    row("Machine Type :", 17);
    add(ControlKind::DropList, kIdcXwMachineType, "", 105, 17, 90, 80);
    const struct {
        const char* text;
        int id;
    } edits[] = {{"Sort Bin Number :", kIdcXwSortBin},
                 {"Max. Chop Size :", kIdcXwMaxChop},
                 {"Chop Size :", kIdcXwChop},
                 {"Min. Supported Size :", kIdcXwMinSupported},
                 {"Max. Scrap Size for Box :", kIdcXwBoxScrap}};
    // Rows step by 14 from 32, so the fifth is at 88 and the dead zone row below continues the
    // same pitch at 102.
    for (int i = 0; i < 5; ++i) {
        row(edits[i].text, 32 + i * 14);
        add(ControlKind::Edit, edits[i].id, "", 105, 32 + i * 14, 40, 12);
    }
    row("Min. Clamp Dead Zone :", 102);
    add(ControlKind::Edit, kIdcXwMinDeadZone, "", 105, 102, 40, 12, ui::kStyleReadOnly);
    add(ControlKind::GroupBox, ui::kIdStatic, "Thickness Range", 152, 30, 86, 58);
    const struct {
        const char* text;
        int min, max;
    } ranges[] = {{"M80 :", kIdcXwM80Min, kIdcXwM80Max},
                  {"M81 :", kIdcXwM81Min, kIdcXwM81Max},
                  {"M82 :", kIdcXwM82Min, kIdcXwM82Max}};
    for (int i = 0; i < 3; ++i) {
        const int y = 42 + i * 14;
        add(ControlKind::Static, ui::kIdStatic, ranges[i].text, 157, y + 2, 20, 8);
        add(ControlKind::Edit, ranges[i].min, "", 178, y, 24, 12, ui::kStyleReadOnly);
        add(ControlKind::Static, ui::kIdStatic, "~", 204, y + 2, 6, 8);
        add(ControlKind::Edit, ranges[i].max, "", 211, y, 24, 12, ui::kStyleReadOnly);
    }
    add(ControlKind::GroupBox, ui::kIdStatic, "Scrap Punch Option", 7, 138, 236, 56);
    add(ControlKind::Static, ui::kIdStatic, "Right Side Scrap Punch Generation :", 13, 151, 120, 8);
    add(ControlKind::DropList, kIdcXwRightScrap, "", 135, 149, 100, 60);
    add(ControlKind::Static, ui::kIdStatic, "Max Hits to Punch Out (each part) :", 13, 165, 120, 8);
    add(ControlKind::Edit, kIdcXwMaxHits, "", 135, 163, 40, 12);
    add(ControlKind::Static, ui::kIdStatic, "Add Scrap Punch on Left Edge :", 13, 179, 120, 8);
    // The group style starts a new radio group here; "No" goes without it and so belongs to the
    // same pair.
    add(ControlKind::Radio, kIdcXwLeftEdgeYes, "Yes", 135, 178, 28, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcXwLeftEdgeNo, "No", 165, 178, 26, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 136, 199, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 193, 199, 50, 14);

    // Sends just the machine's seven read-only texts to the screen. A full exchange here would
    // overwrite lengths already typed but not yet saved into the logic.
    onChanged(kIdcXwMachineType, [this] {
        logic.machineChanged(item(kIdcXwMachineType).curSel());
        ui::DataExchange dx(*this, false);
        dx.text(kIdcXwMinDeadZone, logic.minDeadZone);
        dx.text(kIdcXwM80Min, logic.m80Min);
        dx.text(kIdcXwM80Max, logic.m80Max);
        dx.text(kIdcXwM81Min, logic.m81Min);
        dx.text(kIdcXwM81Max, logic.m81Max);
        dx.text(kIdcXwM82Min, logic.m82Min);
        dx.text(kIdcXwM82Max, logic.m82Max);
    });
    // The logic decides which controls the scrap mode allows; they follow once its enables are
    // applied again.
    onChanged(kIdcXwRightScrap, [this] {
        logic.rightScrapChanged(item(kIdcXwRightScrap).curSel());
        updateEnabling();
    });
}

// Names are read after init(), and both lists are filled before the base class takes over, so that
// a selection by index finds its items.
bool CShearParamDlg::onInitDialog() {
    logic.init();
    ui::Control machines = item(kIdcXwMachineType);
    for (const std::string& name : logic.machineNames)
        machines.addString(name);
    ui::Control right = item(kIdcXwRightScrap);
    for (const char* text : kRightScrapItems)
        right.addString(text);
    return ui::Dialog::onInitDialog();
}

void CShearParamDlg::exchange(ui::DataExchange& dx) {
    dx.listIndex(kIdcXwMachineType, logic.machineIndex);
    dx.text(kIdcXwSortBin, logic.sortBin);
    // The check works on the number the line before has just exchanged, so the two must stay in
    // this order.
    dx.range(logic.sortBin, 0, 9999);
    const struct {
        int id;
        double* value;
    } lengths[] = {{kIdcXwMaxChop, &logic.maxChop},
                   {kIdcXwChop, &logic.chopSize},
                   {kIdcXwMinSupported, &logic.minSupported},
                   {kIdcXwBoxScrap, &logic.boxScrapMax}};
    // The table holds pointers into the logic, so saving writes straight to its fields.
    for (const auto& l : lengths)
        ExchangeReal(dx, l.id, *l.value);
    if (!dx.saving()) {
        // The machine's limits are shown, never taken back.
        dx.text(kIdcXwM80Min, logic.m80Min);
        dx.text(kIdcXwM80Max, logic.m80Max);
        dx.text(kIdcXwM81Min, logic.m81Min);
        dx.text(kIdcXwM81Max, logic.m81Max);
        dx.text(kIdcXwM82Min, logic.m82Min);
        dx.text(kIdcXwM82Max, logic.m82Max);
        dx.text(kIdcXwMinDeadZone, logic.minDeadZone);
    }
    dx.listIndex(kIdcXwRightScrap, logic.rightScrapMode);
    dx.text(kIdcXwMaxHits, logic.scrapHitsMax);
    dx.range(logic.scrapHitsMax, 0, 99999);
    // "Yes" alone carries the value; "No" is set as its opposite when showing, and is not read
    // when saving.
    dx.check(kIdcXwLeftEdgeYes, logic.leftEdgeScrap);
    if (!dx.saving())
        item(kIdcXwLeftEdgeNo).setCheck(logic.leftEdgeScrap ? 0 : 1);
}

// States holds just the ids the logic has named; a control it never named is left as it is.
void CShearParamDlg::enablingRules() {
    for (const auto& [id, on] : logic.enables.states())
        item(id).enable(on);
}

// A failed exchange or a refused check leaves the dialog open; a refusal also marks the control at
// fault and moves the focus there.
void CShearParamDlg::onOK() {
    if (!updateData(true))
        return;
    const PageCheck check = logic.ok(*params_);
    if (!check.ok) {
        setFailedControl(check.focus);
        item(check.focus).setFocus();
        return;
    }
    endDialog(ui::kIdOk);
}
