// Dialog 129, the System page: its controls bound to the System page's logic.
#include "extlibs/setup/setuppages.h"

#include "platform/ui/folderpick.h"

using namespace nstsetup;
using ui::ControlKind;

namespace {

// The nest type radios in their template order and the nest types they stand for.
constexpr int kNestTypeIds[] = {kIdcShape, kIdcRect, kIdcZrn, kIdcCombi};
// Position i here belongs to position i of kNestTypeIds, so both tables must be changed together.
// The radios' order is not the numeric order of the types: the third radio, ZRN at index 2, stands
// for type 1.
constexpr int kNestTypeValues[] = {2, 0, 1, 3};

// Turns a nest type into its radio's position, for example type 2 into 0 because Shape comes
// first. A type outside the table, such as the -1 for "none", gives -1. The way back is done in
// exchange by indexing the table.
int nestTypeRadioIndex(int type) {
    // The count of four is also written out in the constructor's click loop and in the range check
    // of exchange, so a further nest type needs all three places changed.
    for (int i = 0; i < 4; ++i)
        if (kNestTypeValues[i] == type)
            return i;
    return -1;
}

} // namespace

// Places the controls first and binds the handlers afterwards. The handlers pass the user's action
// to logic and then bring the window up to date: updateEnabling where enabled states may differ,
// refresh where the folder texts may differ.
CSystemPage::CSystemPage() : ConfPage(PageSlot::System, 350, 236) {
    group("Nest Type", 7, 5, 168, 30);
    // The group style starts the radio group. exchange addresses the four radios through this
    // first id, so Shape must stay first and the others must follow in table order.
    add(ControlKind::Radio, kIdcShape, "Shape", 14, 18, 34, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcRect, "Rect", 52, 18, 30, 10);
    add(ControlKind::Radio, kIdcZrn, "ZRN", 86, 18, 30, 10);
    // Hidden and disabled, yet still the fourth button of the group: a record with type 3 needs a
    // position to map to, and without the button the tables would be longer than the group.
    add(ControlKind::Radio, kIdcCombi, "Combi", 120, 18, 32, 10,
        ui::kStyleHidden | ui::kStyleDisabled);

    group("General", 7, 38, 168, 66);
    const struct {
        const char* text;
        int yes, no;
    } rows[] = {{"Time Study :", kIdcTimeStudyYes, kIdcTimeStudyNo},
                {"Generate O Number :", kIdcONumberYes, kIdcONumberNo},
                {"Generate FMS Schedule :", kIdcScheduleYes, kIdcScheduleNo},
                {"Generate Bypass ZRN Code :", kIdcBypassYes, kIdcBypassNo}};
    for (int i = 0; i < 4; ++i) {
        // The rows lie at 50, 63, 76 and 89. The label sits one unit lower than its buttons so
        // that the texts line up.
        const int y = 50 + i * 13;
        label(rows[i].text, 13, y + 1, 100);
        yesNo(rows[i].yes, rows[i].no, 115, y);
    }

    group("Line Control File Version (LIN file version)", 181, 5, 142, 30);
    // The three lists of this column start after the widest label, "Export File Type : ".
    label("File Version :", 187, 19, 56);
    add(ControlKind::DropList, kIdcLinVersion, "", 245, 17, 60, 60);
    group("Export Schedule (addition to LIN file)", 181, 38, 142, 30);
    label("Export File Type : ", 187, 52, 56);
    add(ControlKind::DropList, kIdcExportType, "", 245, 50, 73, 60);
    group("Output Data Conversion", 181, 71, 142, 30);
    label("Material Name :", 187, 85, 56);
    add(ControlKind::DropList, kIdcExportMaterial, "", 245, 83, 73, 60);

    group("Nesting Output File Location", 7, 108, 316, 30);
    label("NC Program :", 13, 122, 56);
    add(ControlKind::Edit, kIdcOutputFolder, "", 70, 120, 222, 12, ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcOutputPick, "...", 297, 120, 20, 12);
    group("FMS Schedule", 7, 141, 316, 44);
    label("Line Control :", 13, 155, 56);
    add(ControlKind::Edit, kIdcScheduleFolder, "", 70, 153, 222, 12, ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcSchedulePick, "...", 297, 153, 20, 12);
    label("Parts Status :", 13, 169, 56);
    add(ControlKind::Edit, kIdcBatchFolder, "", 70, 167, 222, 12, ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcBatchPick, "...", 297, 167, 20, 12);
    add(ControlKind::PushButton, kIdcResetFolders, "&Reset", 267, 190, 56, 14);

    // The template's controls without a visible function.
    const unsigned hidden = ui::kStyleHidden | ui::kStyleDisabled;
    add(ControlKind::GroupBox, ui::kIdStatic, "Combi Nest", 7, 190, 250, 26, ui::kStyleHidden);
    add(ControlKind::Static, ui::kIdStatic, "Laser Machine Parameter :", 13, 202, 90, 8,
        ui::kStyleHidden);
    // Has to exist although it is hidden, because exchange transfers its text to and from
    // combiPar. The same holds for the four folder edits made below.
    add(ControlKind::DropList, kIdcCombiPar, "", 105, 200, 80, 60, hidden);
    add(ControlKind::GroupBox, ui::kIdStatic, "Mchine Configuration", 7, 216, 150, 18,
        ui::kStyleHidden);
    add(ControlKind::Static, ui::kIdStatic, "Kalder L shear :", 13, 223, 60, 8, ui::kStyleHidden);
    add(ControlKind::Radio, kIdcLShearYes, "Yes", 80, 222, 28, 10, hidden | ui::kStyleGroup);
    add(ControlKind::Radio, kIdcLShearNo, "No", 110, 222, 26, 10, hidden);
    const struct {
        const char* text;
        int edit, choice;
    } folders[] = {{"Input Drive :", kIdcInputDrive, kIdcChoice1},
                   {"Output Drive :", kIdcOutputDrive, kIdcChoice2},
                   {"Input Directory :", kIdcInputDir, kIdcChoiceInput},
                   {"Output Directory :", kIdcOutputDir, kIdcChoiceOutput}};
    for (int i = 0; i < 4; ++i) {
        const int y = 190 + i * 11;
        add(ControlKind::Static, ui::kIdStatic, folders[i].text, 165, y, 60, 8, ui::kStyleHidden);
        add(ControlKind::Edit, folders[i].edit, "", 190, y, 40, 10, ui::kStyleHidden);
        add(ControlKind::PushButton, folders[i].choice, "Choice", 232, y, 28, 10, ui::kStyleHidden);
    }

    for (int i = 0; i < 4; ++i) {
        // A copy made for this pass of the loop; the handler captures it by value and so keeps its
        // own nest type after the loop has ended.
        const int type = kNestTypeValues[i];
        onClick(kNestTypeIds[i], [this, type] {
            logic.chooseNestType(TheConfEdit(), type);
            updateEnabling();
        });
    }
    for (int button : {kIdcOutputPick, kIdcSchedulePick, kIdcBatchPick})
        onClick(button, [this, button] { pickFolder(button); });
    onClick(kIdcResetFolders, [this] {
        logic.resetFolders(TheConfEdit());
        refresh();
    });
    for (int button : {kIdcScheduleYes, kIdcScheduleNo})
        onClick(button, [this, button] {
            // Between two exchanges logic does not follow the controls, so the current selection
            // is fetched first. Otherwise setFmsSchedule would work with the export type of the
            // last exchange.
            logic.exportType = item(kIdcExportType).curSel();
            logic.setFmsSchedule(TheConfEdit(), button == kIdcScheduleYes);
            refresh();
            updateEnabling();
        });
    onChange(kIdcExportType, [this] {
        logic.exportTypeChanged(item(kIdcExportType).curSel());
        updateEnabling();
    });
    for (int button : {kIdcChoice1, kIdcChoice2, kIdcChoiceInput, kIdcChoiceOutput})
        onClick(button, [this, button] {
            // Fetches just the two drives that were typed in, then writes the two directories
            // back. A full exchange is avoided, so the other controls and their fields in logic
            // are left alone.
            logic.inputDrive = item(kIdcInputDrive).text();
            logic.outputDrive = item(kIdcOutputDrive).text();
            logic.choice(button);
            item(kIdcInputDir).setText(logic.inputDir);
            item(kIdcOutputDir).setText(logic.outputDir);
        });
    watchAll();
}

void CSystemPage::onInitDialog() {
    // Starts from default values so that nothing of an earlier showing of the page survives. init
    // must follow at once, since it fills the values that updateData shows below.
    logic = SystemPageLogic{};
    logic.init(TheConfEdit());
    // The item order carries meaning: linIndex is the position in this list, so index 1 is version
    // "2" and index 2 is version "5". The lists must be filled before updateData, which selects
    // items by index.
    fillList(kIdcLinVersion, {std::begin(kLinVersionItems), std::end(kLinVersionItems)}, 0);
    fillList(kIdcExportType, {std::begin(kExportTypeItems), std::end(kExportTypeItems)}, 0);
    fillList(kIdcExportMaterial, {std::begin(kExportMaterialItems), std::end(kExportMaterialItems)},
             0);
    updateData(false);
    updateEnabling();
}

// Runs in both directions: updateData(false) shows the fields of logic, updateData(true) reads the
// controls into them.
void CSystemPage::exchange(ui::DataExchange& dx) {
    int radio = nestTypeRadioIndex(logic.nestType);
    dx.radio(kIdcShape, radio);
    // When loading, nestType must stay as it is, even if no radio stands for it. When saving, the
    // position is checked before it indexes the table, so an unchecked group ends as -1.
    if (dx.saving())
        logic.nestType = radio >= 0 && radio < 4 ? kNestTypeValues[radio] : -1;
    exchangeYesNo(dx, *this, kIdcTimeStudyYes, kIdcTimeStudyNo, logic.timeStudy);
    exchangeYesNo(dx, *this, kIdcONumberYes, kIdcONumberNo, logic.oNumber);
    exchangeYesNo(dx, *this, kIdcScheduleYes, kIdcScheduleNo, logic.fmsSchedule);
    exchangeYesNo(dx, *this, kIdcBypassYes, kIdcBypassNo, logic.bypassZrn);
    dx.listIndex(kIdcLinVersion, logic.linIndex);
    dx.listIndex(kIdcExportType, logic.exportType);
    dx.listIndex(kIdcExportMaterial, logic.exportMaterial);
    dx.listText(kIdcCombiPar, logic.combiPar);
    dx.text(kIdcInputDir, logic.inputDir);
    dx.text(kIdcInputDrive, logic.inputDrive);
    dx.text(kIdcOutputDir, logic.outputDir);
    dx.text(kIdcOutputDrive, logic.outputDrive);
    dx.text(kIdcOutputFolder, logic.outputShown);
    dx.text(kIdcScheduleFolder, logic.scheduleShown);
    dx.text(kIdcBatchFolder, logic.batchShown);
}

void CSystemPage::enablingRules() {
    applyEnables(logic.enables);
}

// Writes the three folder texts alone. updateData(false) would also put the older values of logic
// over switches and lists the user has changed since the last exchange.
void CSystemPage::refresh() {
    item(kIdcOutputFolder).setText(logic.outputShown);
    item(kIdcScheduleFolder).setText(logic.scheduleShown);
    item(kIdcBatchFolder).setText(logic.batchShown);
}

void CSystemPage::pickFolder(int button) {
    std::string chosen;
    // The chooser gets the folder that belongs to the button. A result other than 1 counts as no
    // choice, and then neither logic nor the texts change.
    if (ui::FolderPick(logic.folderOf(TheConfEdit(), button), chosen) != 1)
        return;
    logic.chooseFolder(TheConfEdit(), button, chosen);
    refresh();
}

bool CSystemPage::onKillActive() {
    // The checks of killActive look at the fields of logic, not at the controls, so the controls
    // must be read first. If reading fails, the checks are not run.
    if (!updateData(true))
        return false;
    return !refused(logic.killActive(TheConfEdit()));
}

void CSystemPage::onOK() {
    // Reads the controls again so that store, which takes its values from logic, writes what the
    // page holds at this moment.
    updateData(true);
    logic.store(TheConfEdit());
}
