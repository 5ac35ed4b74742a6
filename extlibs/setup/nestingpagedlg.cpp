// Dialog 130, the Nesting page: its controls bound to the Nesting page's logic.
#include "extlibs/setup/setuppages.h"

#include <climits>

using namespace nstsetup;
using ui::ControlKind;

// Builds the page's controls and carries values between them and a NestingPageLogic, which holds
// the fields and the rules. onInitDialog loads a new logic object and shows it, and pageActivated
// refreshes the rules from the current state of the controls. Clicks on the filler radios go to
// the logic first and then to updateEnabling, so the enables change before they are applied.
// Leaving the page reads the controls back and lets the logic refuse, and onOK stores the fields
// in the shared ConfEdit.
CNestingPage::CNestingPage() : ConfPage(PageSlot::Nesting, 350, 236) {
    struct PairRow {
        const char* text;
        int yes, no;
    };
    // Places one label with its Yes/No pair per row. y is a by-value parameter moved on 13 units a
    // row, so three rows starting at 121 land at 121, 134 and 147, and the caller has to place
    // whatever follows itself.
    auto pairRows = [this](const std::vector<PairRow>& rows, int x, int y, int labelWidth) {
        for (const PairRow& r : rows) {
            label(r.text, x, y + 1, labelWidth);
            yesNo(r.yes, r.no, x + labelWidth + 2, y);
            y += 13;
        }
    };
    pairRows({{"Nest Filler Parts :", kIdcFillerYes, kIdcFillerNo}}, 7, 7, 92);
    label("Rotation Default :", 7, 22, 92);
    // The left edge of 101 matches the Yes/No pairs, which start at 7 + 92 + 2.
    add(ControlKind::DropList, kIdcRotation, "", 101, 20, 56, 60);
    pairRows({{"Nest One Sheet Size :", kIdcOneSheetYes, kIdcOneSheetNo}}, 7, 35, 92);
    label("Parts Distance X :", 7, 51, 92);
    edit(kIdcPartGapX, 101, 49, 34);
    label("Y :", 138, 51, 12);
    edit(kIdcPartGapY, 151, 49, 34);
    pairRows({{"Nest in Dead Zone :", kIdcDeadZoneYes, kIdcDeadZoneNo}}, 7, 65, 92);
    add(ControlKind::Static, kIdcBottomTrimLabel, kStrSheetBottomTrim, 7, 80, 120, 8);
    edit(kIdcBottomTrim, 130, 78, 40);
    group("Nest Priority for Common Line Cut", 7, 93, 180, 24);
    // The group style opens a new radio group, so Utilization and Share exclude each other without
    // affecting the Yes/No pairs above.
    add(ControlKind::Radio, kIdcUtilization, "Utilization", 14, 104, 60, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcShare, "Share", 80, 104, 50, 10);
    pairRows({{"Priority on Long Part and Array :", kIdcLongPartYes, kIdcLongPartNo},
              {"Enable Circular Parts Logic :", kIdcCircularYes, kIdcCircularNo},
              {"Keep Parts at Bottom :", kIdcKeepBottomYes, kIdcKeepBottomNo}},
             7, 121, 120);
    label("Max Rotatable Parts Size for Trap Door :", 7, 162, 140);
    edit(kIdcTrapdoorMax, 148, 160, 38);
    label("Grid Unit :", 7, 176, 140);
    edit(kIdcGridUnit, 148, 174, 38);
    label("Min Hole Size for Window Nest :", 7, 190, 140);
    edit(kIdcWindowMinHole, 148, 188, 38);

    pairRows({{"Fill Window First :", kIdcFillWindowYes, kIdcFillWindowNo},
              {"Limit Filler Parts on Sheet :", kIdcLimitFillerYes, kIdcLimitFillerNo}},
             195, 7, 90);
    label("If Remnant X is Smaller than", 195, 36, 100);
    edit(kIdcRemnantX, 195, 46, 34);
    label("% of Sheet", 232, 48, 40);
    label("If Remnant Y is Smaller than", 195, 60, 100);
    edit(kIdcRemnantY, 195, 70, 34);
    label("% of Sheet", 232, 72, 40);
    group("Layout Editor", 193, 86, 130, 78);
    group("Wire Joint", 197, 96, 122, 64);
    label("Max Wire Joint Size :", 201, 108, 76);
    edit(kIdcWireJoint, 278, 106, 36);
    label("Max Number of Entities to Analyze :", 201, 122, 76, 16);
    edit(kIdcMaxEntities, 278, 122, 36);
    label("Include Grid Pattern for Analysis :", 201, 140, 76, 16);
    yesNo(kIdcGridAnalysisYes, kIdcGridAnalysisNo, 258, 146);

    // The template's controls without a function.
    const unsigned hidden = ui::kStyleHidden | ui::kStyleDisabled;
    // Each hidden pair opens its own group as well, so its radios do not join the group before it.
    add(ControlKind::Radio, kIdcUnusedYes, "Yes", 195, 170, 28, 10, hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcUnusedNo, "No", 225, 170, 26, 10, hidden);
    add(ControlKind::GroupBox, ui::kIdStatic, "Parts in Utilization Ratio", 193, 168, 130, 26,
        ui::kStyleHidden);
    add(ControlKind::Radio, kIdcRegularOnly, "Regular Parts Only", 197, 180, 70, 10,
        hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcRegularFiller, "Regular && Filler", 268, 180, 54, 10, hidden);
    add(ControlKind::GroupBox, ui::kIdStatic, "Unit", 193, 198, 130, 24, ui::kStyleHidden);
    add(ControlKind::Radio, kIdcUnitInch, "inch", 197, 208, 40, 10, hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcUnitMm, "mm", 240, 208, 40, 10, hidden);

    // limitFiller is read from its radio first, because fillerClicked uses it to decide on the
    // remnant fields and the field may be older than the control. Choosing No needs no such read,
    // since it disables all the dependent controls.
    onClick(kIdcFillerYes, [this] {
        logic.limitFiller = item(kIdcLimitFillerYes).check();
        logic.fillerClicked(TheConfEdit(), true);
        updateEnabling();
    });
    onClick(kIdcFillerNo, [this] {
        logic.fillerClicked(TheConfEdit(), false);
        updateEnabling();
    });
    onClick(kIdcLimitFillerYes, [this] {
        logic.limitFillerClicked(true);
        updateEnabling();
    });
    onClick(kIdcLimitFillerNo, [this] {
        logic.limitFillerClicked(false);
        updateEnabling();
    });
    onClick(kIdcUnitInch, [] {});
    onClick(kIdcUnitMm, [] {});
    watchAll();
}

// Refills the list and selects the current entry. An index the list does not hold, such as 2 with
// two entries, becomes -1 for no selection. The size is cast to int so that a rotation of -1
// compares as negative and passes through unchanged.
void CNestingPage::showRotationItems() {
    fillList(kIdcRotation, logic.rotationItems,
             logic.rotation < static_cast<int>(logic.rotationItems.size()) ? logic.rotation : -1);
}

void CNestingPage::onInitDialog() {
    // A new object drops the label, list entries and enables of an earlier showing, which init
    // would not reset.
    logic = NestingPageLogic{};
    logic.init(TheConfEdit());
    item(kIdcBottomTrimLabel).setText(logic.bottomTrimLabel);
    item(kIdcUnitInch).setCheck(1);
    // The list is filled before the exchange below, which selects by index and needs the entries
    // to be there.
    showRotationItems();
    updateData(false);
    updateEnabling();
}

// Reads back only the three values that setActive works with, as the user may have changed them
// since the last exchange. The other fields wait for onKillActive or onOK.
void CNestingPage::pageActivated() {
    logic.filler = item(kIdcFillerYes).check();
    logic.limitFiller = item(kIdcLimitFillerYes).check();
    logic.rotation = item(kIdcRotation).curSel();
    logic.setActive(TheConfEdit());
    // setActive may have added or removed "180 Only" and reset the rotation, so list and selection
    // are rebuilt together.
    showRotationItems();
    updateEnabling();
}

// Serves both directions, as dx decides whether fields go to controls or come back. A new field
// needs its line here as well as in the logic's init and store.
void CNestingPage::exchange(ui::DataExchange& dx) {
    exchangeYesNo(dx, *this, kIdcFillerYes, kIdcFillerNo, logic.filler);
    dx.listIndex(kIdcRotation, logic.rotation);
    exchangeYesNo(dx, *this, kIdcOneSheetYes, kIdcOneSheetNo, logic.oneSheet);
    ExchangeReal(dx, kIdcPartGapX, logic.partGapX);
    ExchangeReal(dx, kIdcPartGapY, logic.partGapY);
    exchangeYesNo(dx, *this, kIdcDeadZoneYes, kIdcDeadZoneNo, logic.deadZone);
    ExchangeReal(dx, kIdcBottomTrim, logic.bottomTrim);
    // Utilization takes the place of Yes and Share that of No, so the field is 1 or 0 as store
    // expects.
    exchangeYesNo(dx, *this, kIdcUtilization, kIdcShare, logic.utilization);
    exchangeYesNo(dx, *this, kIdcLongPartYes, kIdcLongPartNo, logic.longPartPriority);
    exchangeYesNo(dx, *this, kIdcCircularYes, kIdcCircularNo, logic.circular);
    exchangeYesNo(dx, *this, kIdcKeepBottomYes, kIdcKeepBottomNo, logic.keepBottom);
    ExchangeReal(dx, kIdcTrapdoorMax, logic.trapdoorMax);
    ExchangeReal(dx, kIdcGridUnit, logic.gridUnit, kGridUnitRange);
    ExchangeReal(dx, kIdcWindowMinHole, logic.windowMinHole);
    exchangeYesNo(dx, *this, kIdcFillWindowYes, kIdcFillWindowNo, logic.fillWindow);
    exchangeYesNo(dx, *this, kIdcLimitFillerYes, kIdcLimitFillerNo, logic.limitFiller);
    ExchangeReal(dx, kIdcRemnantX, logic.remnantX);
    ExchangeReal(dx, kIdcRemnantY, logic.remnantY);
    ExchangeReal(dx, kIdcWireJoint, logic.wireJoint);
    dx.text(kIdcMaxEntities, logic.maxEntities);
    // Follows the text exchange so that it checks the number just read. Zero is within the range;
    // killActive asks about it instead.
    dx.range(logic.maxEntities, 0, INT_MAX);
    exchangeYesNo(dx, *this, kIdcGridAnalysisYes, kIdcGridAnalysisNo, logic.gridAnalysis);
}

void CNestingPage::enablingRules() {
    applyEnables(logic.enables);
}

// The exchange comes first and a failure ends the attempt, so the logic never asks its questions
// about fields that were only partly read.
bool CNestingPage::onKillActive() {
    if (!updateData(true))
        return false;
    // The logic's verdict is turned round: the page may be left only when nothing was refused.
    return !refused(logic.killActive(TheConfEdit()));
}

void CNestingPage::onOK() {
    // store works from the fields and not from the controls, so they are refreshed first.
    updateData(true);
    logic.store(TheConfEdit());
}
