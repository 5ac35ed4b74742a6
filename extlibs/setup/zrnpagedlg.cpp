// Dialog 136, the ZRN page: its controls bound to the ZRN page's logic.
#include "extlibs/setup/setuppages.h"

#include "outside/nstgrowthdata/nstgrowthdata.h"

using namespace nstsetup;
using ui::ControlKind;

// Builds the ZRN page in code and passes values between its controls and the logic member, which
// holds the page's state and decides what is enabled. The constructor places the controls and
// connects the clicks; onInitDialog then has the logic fill its members before the lists and boxes
// show them. exchange is the one table that pairs controls with members, so a new control needs a
// line there as well as in the constructor. Leaving the page runs the logic's check on the
// exchanged values, and onOK stores them into the configuration.
CZRNPage::CZRNPage() : ConfPage(PageSlot::ZRN, 350, 236) {
    group("Machine Characteristics", 7, 5, 156, 150);
    const int valueX = 86;
    label("Table Size :", 12, 19, 74);
    add(ControlKind::DropList, kIdcTableSize, "", valueX, 17, 75, 80);
    label("Blade Size :", 12, 34, 74);
    add(ControlKind::DropList, kIdcBladeSize, "", valueX, 32, 75, 80);
    label("Slitting Length :", 12, 49, 74);
    edit(kIdcSlitting, valueX, 47);
    label("ZRN Holddown Width :", 12, 63, 74);
    edit(kIdcHolddown, valueX, 61);
    label("Thickness Detector :", 12, 77, 74);
    yesNo(kIdcZrnThicknessYes, kIdcZrnThicknessNo, valueX, 76);
    label("Unloader :", 12, 92, 74);
    add(ControlKind::DropList, kIdcZrnUnloader, "", valueX, 90, 50, 60);
    label("Min X Length to Unload :", 12, 106, 74, 16);
    edit(kIdcMinUnloadX, valueX, 106);
    label("Remnant Scrap :", 12, 123, 74);
    yesNo(kIdcRemnantScrapYes, kIdcRemnantScrapNo, valueX, 122);
    label("Max Y for M35/G15 Scrap :", 12, 136, 74, 16);
    edit(kIdcScrapMaxY, valueX, 137);
    label("Default Bin Number :", 170, 9, 74);
    edit(kIdcDefaultBin, 246, 7, 30);
    group("Clamp Locations", 168, 22, 155, 52);
    label("Left most :", 174, 34, 70);
    edit(kIdcClampLeft, 246, 32);
    label("Second from Right :", 174, 47, 70);
    edit(kIdcClampSecond, 246, 45);
    label("Right most :", 174, 60, 70);
    edit(kIdcClampRight, 246, 58);

    group("Nesting", 168, 77, 155, 110);
    label("Clamp Dead Zone X :", 174, 89, 70);
    edit(kIdcZrnDeadZoneX, 246, 87, 30);
    label("Y :", 278, 89, 10);
    edit(kIdcZrnDeadZoneY, 289, 87, 30);
    // Each row ties a caption to its Yes and No ids. exchange pairs the same ids with a logic
    // member, so a row changed here must be changed there too.
    const struct {
        const char* text;
        int yes, no;
    } pairs[] = {{"Nest Y Oversized Parts :", kIdcNestYOversizedYes, kIdcNestYOversizedNo},
                 {"Trim at Low Left Corner :", kIdcTrimLowLeftYes, kIdcTrimLowLeftNo},
                 {"Nest at Low Left Corner :", kIdcNestLowLeftYes, kIdcNestLowLeftNo},
                 {"Shift Parts :", kIdcShiftPartsYes, kIdcShiftPartsNo},
                 {"Punch Over Sheet Size :", kIdcPunchOverYes, kIdcPunchOverNo}};
    // Rows are 16 units apart: the captions run from y 104 to 168, inside the group that ends at
    // 187, with the buttons one unit higher.
    for (int i = 0; i < 5; ++i) {
        label(pairs[i].text, 174, 104 + i * 16, 84);
        yesNo(pairs[i].yes, pairs[i].no, 262, 103 + i * 16);
    }

    group("XW Machine", 7, 158, 156, 28);
    yesNo(kIdcXwMachineYes, kIdcXwMachineNo, 12, 170);
    add(ControlKind::PushButton, kIdcXwParameter, "XW Parameter", 90, 168, 68, 14);

    group("L Shear Scrap Size", 7, 190, 240, 42);
    const struct {
        const char* text;
        int id, x, y;
    } scraps[] = {{"Max X for M228 :", kIdcM228MaxX, 12, 202},
                  {"Max Y for M228 :", kIdcM228MaxY, 12, 216},
                  {"Max X for M229 :", kIdcM229MaxX, 128, 202},
                  {"Max Y for M229 :", kIdcM229MaxY, 128, 216}};
    // The edit box starts 64 units right of its caption, so the columns at 12 and 128 get their
    // boxes at 76 and 192.
    for (const auto& s : scraps) {
        label(s.text, s.x, s.y + 2, 62);
        edit(s.id, s.x + 64, s.y, 40);
    }
    add(ControlKind::PushButton, kIdcGrowthData, "Growth Compensation Values", 252, 192, 96, 14);

    // The logic works out the new enabling state first and updateEnabling shows it afterwards; in
    // the other order the controls would show the state from before the click.
    onClick(kIdcXwMachineYes, [this] {
        logic.xwMachineClicked(TheConfEdit(), true);
        updateEnabling();
    });
    onClick(kIdcXwMachineNo, [this] {
        logic.xwMachineClicked(TheConfEdit(), false);
        updateEnabling();
    });
    onClick(kIdcGrowthData, [] { NstGrowthData(nullptr); });
    onClick(kIdcXwParameter, [this] { xwParameters(); });
    watchAll();
}

// The order matters: init sets the items and indexes, the lists need their items before an index
// can be selected, and updateData(false) then copies the members into the controls.
void CZRNPage::onInitDialog() {
    logic.init(TheConfEdit());
    fillList(kIdcTableSize, logic.tableItems, logic.tableIndex);
    fillList(kIdcBladeSize, logic.bladeItems, logic.bladeIndex);
    fillList(kIdcZrnUnloader, logic.unloaderItems, logic.unloaderIndex);
    updateData(false);
    updateEnabling();
}

void CZRNPage::exchange(ui::DataExchange& dx) {
    dx.listIndex(kIdcTableSize, logic.tableIndex);
    dx.listIndex(kIdcBladeSize, logic.bladeIndex);
    ExchangeReal(dx, kIdcSlitting, logic.slitting);
    ExchangeReal(dx, kIdcHolddown, logic.holddown);
    exchangeYesNo(dx, *this, kIdcZrnThicknessYes, kIdcZrnThicknessNo, logic.thicknessDetector);
    dx.listIndex(kIdcZrnUnloader, logic.unloaderIndex);
    ExchangeReal(dx, kIdcMinUnloadX, logic.minUnloadX);
    exchangeYesNo(dx, *this, kIdcRemnantScrapYes, kIdcRemnantScrapNo, logic.remnantScrap);
    ExchangeReal(dx, kIdcScrapMaxY, logic.scrapMaxY);
    dx.text(kIdcDefaultBin, logic.defaultBin);
    // Checks the bin number that the line above has just exchanged, so the two must stay together;
    // 0 and 50 are both accepted.
    dx.range(logic.defaultBin, 0, 50);
    ExchangeReal(dx, kIdcClampLeft, logic.clampLeft);
    ExchangeReal(dx, kIdcClampSecond, logic.clampSecond);
    ExchangeReal(dx, kIdcClampRight, logic.clampRight);
    ExchangeReal(dx, kIdcZrnDeadZoneX, logic.deadZoneX);
    ExchangeReal(dx, kIdcZrnDeadZoneY, logic.deadZoneY);
    exchangeYesNo(dx, *this, kIdcNestYOversizedYes, kIdcNestYOversizedNo, logic.nestYOversized);
    exchangeYesNo(dx, *this, kIdcTrimLowLeftYes, kIdcTrimLowLeftNo, logic.trimLowLeft);
    exchangeYesNo(dx, *this, kIdcNestLowLeftYes, kIdcNestLowLeftNo, logic.nestLowLeft);
    exchangeYesNo(dx, *this, kIdcShiftPartsYes, kIdcShiftPartsNo, logic.shiftParts);
    exchangeYesNo(dx, *this, kIdcPunchOverYes, kIdcPunchOverNo, logic.punchOverSheet);
    exchangeYesNo(dx, *this, kIdcXwMachineYes, kIdcXwMachineNo, logic.xwMachine);
    ExchangeReal(dx, kIdcM228MaxX, logic.m228MaxX);
    ExchangeReal(dx, kIdcM228MaxY, logic.m228MaxY);
    ExchangeReal(dx, kIdcM229MaxX, logic.m229MaxX);
    ExchangeReal(dx, kIdcM229MaxY, logic.m229MaxY);
}

void CZRNPage::enablingRules() {
    applyEnables(logic.enables);
}

// The dialog edits a local copy through the pointer, so ending it with anything but OK leaves the
// logic's parameters as they were.
void CZRNPage::xwParameters() {
    XwParams params = logic.xwParams(TheConfEdit());
    CShearParamDlg dialog(&params, this);
    if (dialog.doModal() == ui::kIdOk)
        logic.takeXwParams(params);
}

// The boxes are read first because killActive judges the members, not the controls. A failed
// exchange keeps the page active without asking the logic.
bool CZRNPage::onKillActive() {
    if (!updateData(true))
        return false;
    return !refused(logic.killActive(TheConfEdit()));
}

void CZRNPage::onOK() {
    // store writes from the members, so the controls are copied into them first.
    updateData(true);
    logic.store(TheConfEdit());
}
