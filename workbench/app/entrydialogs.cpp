// The small entry dialogs and their launchers.
#include "workbench/app/entrydialogs.h"

#include "workbench/entry/entrydialogs.h"
#include "workbench/entry/partsfiles.h"

namespace workbench {

using ui::ControlKind;

// Asks the small questions of the entry windows, such as bin, rotation, quantity or folder, one
// modal dialog per question. A Run function builds its dialog on the stack, runs it and reads the
// answer from the dialog's members or its result once it has closed. Cancel gives 0, or -1 where
// the answer is a character code or a quantity. Constructors place the controls, and onInitDialog
// sets starting values after the base class has run. Common Line and Quantity Change start from
// answers kept in EntryDialogAnswers.
void FillListedNames(ui::Control list, const ListedNames& listed) {
    // All lines go in before the search for the starting one. With no lines there is nothing for
    // selected to index, so no selection is made.
    for (const std::string& line : listed.lines)
        list.addString(line);
    // The list sorts its lines itself: the starting line is found by its text.
    if (!listed.lines.empty())
        list.setCurSel(
            list.findStringExact(listed.lines[static_cast<std::size_t>(listed.selected)]));
}

// ---- Bin Size Select ---------------------------------------------------------------------------

CBinSizeDlg::CBinSizeDlg(int changeMode)
    : ui::Dialog("Bin Size Select", 230, 150), changeMode_(changeMode) {
    add(ControlKind::Static, kIdcBinPrompt, "", 7, 5, 160, 10);
    add(ControlKind::Static, ui::kIdStatic, "No.", 9, 18, 20, 9);
    add(ControlKind::Static, ui::kIdStatic, "X size", 37, 18, 40, 9);
    add(ControlKind::Static, ui::kIdStatic, "Y size", 107, 18, 40, 9);
    add(ControlKind::ListBox, kIdcEntryList, "", 7, 28, 170, 115);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 184, 7, 40, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 184, 25, 40, 14);
    // Keeps number in step with the chosen line, so OK needs no code of its own. The number is
    // taken from the text of the line, not from its position, and losing the selection leaves the
    // last number standing.
    onChanged(kIdcEntryList, [this] {
        const ui::Control list = item(kIdcEntryList);
        if (list.curSel() >= 0)
            number = BinNumberOfLine(list.itemText(list.curSel()));
    });
    // A double click chooses the line and acts as OK.
    onDoubleClicked(kIdcEntryList, [this] { onOK(); });
}

bool CBinSizeDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Only mode 1 shows the prompt; in other modes the field stays blank.
    item(kIdcBinPrompt).setText(changeMode_ == 1 ? "Change Bin number of highlighted parts" : "");
    ui::Control list = item(kIdcEntryList);
    list.setTabStops(BinListTabStops());
    ListBins([&](const std::string& line) { list.addString(line); });
    // No line is chosen until the user chooses one.
    list.setCurSel(-1);
    // Set after the selection is cleared, so OK without a chosen line answers "0".
    number = "0";
    return true;
}

int RunBinSizeDialog(std::string& out, int changeMode) {
    CBinSizeDlg dialog(changeMode);
    if (dialog.doModal() != ui::kIdOk) {
        // Cancel empties the caller's text instead of leaving the old one, so the return value is
        // needed to tell the two endings apart.
        out.clear();
        return 0;
    }
    out = dialog.number;
    return 1;
}

// ---- Common Line -------------------------------------------------------------------------------

CCommonLineDlg::CCommonLineDlg() : ui::Dialog("Common Line", 232, 84) {
    add(ControlKind::GroupBox, ui::kIdStatic, "Change common line cutting preference ", 7, 5, 166,
        72);
    // The group style on the first radio makes the four one group, in which marking one clears the
    // others.
    add(ControlKind::Radio, kIdcYes, "change to &Yes", 16, 18, 100, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcNo, "change to &No", 16, 32, 100, 10);
    add(ControlKind::Radio, kIdcXOnly, "change to &X only", 16, 46, 100, 10);
    add(ControlKind::Radio, kIdcYOnly, "change to Y &only", 16, 60, 100, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 180, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 180, 25, 45, 14);
}

bool CCommonLineDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // CommonLineRadio gives an offset from kIdcYes, so the radio ids have to follow one another in
    // the same order: offset 1 must be kIdcNo.
    item(kIdcYes + CommonLineRadio(EntryDialogAnswers().commonLine)).setCheck(1);
    return true;
}

void CCommonLineDlg::onOK() {
    // Three states are enough: with none of them checked, the remaining radio, Y only, is the
    // answer.
    code = CommonLineCode(item(kIdcYes).check(), item(kIdcNo).check(), item(kIdcXOnly).check());
    endDialog(ui::kIdOk);
}

int RunCommonLineDialog() {
    CCommonLineDlg dialog;
    if (dialog.doModal() != ui::kIdOk)
        return 0;
    // Remembered only after OK, so a cancelled dialog leaves the radio that will be marked next
    // time as it was.
    EntryDialogAnswers().commonLine = dialog.code;
    return dialog.code;
}

// ---- Punch First -------------------------------------------------------------------------------

CPunchFirstDlg::CPunchFirstDlg() : ui::Dialog("Nesting", 186, 62) {
    add(ControlKind::Static, ui::kIdStatic, "Change cutting sequence of highlighted parts", 7, 9,
        172, 10);
    add(ControlKind::PushButton, kIdcPunchFirst, "&Punch First", 7, 38, 52, 14);
    add(ControlKind::PushButton, kIdcKeepOriginal, "Keep &Original", 67, 38, 52, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 127, 38, 52, 14);
    // The default button is hidden, leaving three visible choices. Should it end the dialog,
    // RunPunchFirstDialog treats its id like Cancel.
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 127, 20, 52, 14, ui::kStyleHidden);
    // The buttons end the dialog with their own ids (2 would be Cancel's).
    onClicked(kIdcPunchFirst, [this] { endDialog(kIdcPunchFirst); });
    onClicked(kIdcKeepOriginal, [this] { endDialog(kIdcKeepOriginal); });
}

int RunPunchFirstDialog() {
    CPunchFirstDlg dialog;
    switch (dialog.doModal()) {
    case kIdcPunchFirst:
        return kPunchFirst;
    case kIdcKeepOriginal:
        return kKeepOriginal;
    // Any id other than those of the two choices, Cancel's included, gives 0.
    default:
        return 0;
    }
}

// ---- HVS and quadrant --------------------------------------------------------------------------

namespace {

// Radios whose click stores their code at once; OK returns it.
template <std::size_t N>
void addCodeRadios(ui::Dialog& d, char& code, const std::array<const char*, N>& labels,
                   const std::array<int, N>& ids, const std::array<char, N>& codes) {
    // Entry i of the three arrays describes one radio, and the shared N makes arrays of different
    // lengths fail to compile. The handlers hold code by reference, so it must live as long as the
    // dialog; both callers pass the dialog's own member. The radio's own code is copied into its
    // handler.
    for (std::size_t i = 0; i < N; ++i) {
        d.add(ControlKind::Radio, ids[i], labels[i], 16, 22 + 13 * static_cast<int>(i), 110, 10,
              i == 0 ? static_cast<unsigned>(ui::kStyleGroup) : 0u);
        d.onClicked(ids[i], [&code, c = codes[i]] { code = c; });
    }
}

constexpr std::array<const char*, 4> kHvsLabels = {"Auto", "Horizontal", "Vertical", "Sectioning"};
// Same order as kHvsLabels and kHvsCodes; moving an entry in one array alone would store the wrong
// code for a label.
constexpr std::array<int, 4> kHvsIds = {kIdcHvsAuto, kIdcHvsHorizontal, kIdcHvsVertical,
                                        kIdcHvsSectioning};
constexpr std::array<const char*, 5> kQuadrantLabels = {
    "0: auto assign", "1: start from Bottom Left", "2: start from Bottom Right",
    "3: start from Top Left", "4: start from Top Right"};
// The five ids follow one another from kIdcQuadrant0, in the order of the labels.
constexpr std::array<int, 5> kQuadrantIds = {kIdcQuadrant0, kIdcQuadrant0 + 1, kIdcQuadrant0 + 2,
                                             kIdcQuadrant0 + 3, kIdcQuadrant0 + 4};

} // namespace

CHvsDlg::CHvsDlg() : ui::Dialog("Nesting", 186, 82) {
    add(ControlKind::Static, ui::kIdStatic, "Change HVS of highlighted tools", 7, 7, 120, 10);
    // The click handlers have already stored the answer when OK is pressed, so the dialog has no
    // onOK of its own.
    addCodeRadios(*this, code, kHvsLabels, kHvsIds, kHvsCodes);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 134, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 134, 25, 45, 14);
}

bool CHvsDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    item(kIdcHvsAuto).setCheck(1);
    // The starting code is set by hand next to the check mark, so OK without any click answers
    // with a blank for Auto.
    code = ' ';
    return true;
}

int RunHvsDialog() {
    CHvsDlg dialog;
    // The code is returned as a number, so the blank comes back as 32 and cannot be mistaken for
    // the -1 of Cancel.
    return dialog.doModal() == ui::kIdOk ? dialog.code : -1;
}

CQuadrantDlg::CQuadrantDlg() : ui::Dialog("Nesting", 186, 95) {
    add(ControlKind::Static, ui::kIdStatic, "Change quadrant of highlighted tools", 7, 7, 125, 10);
    addCodeRadios(*this, code, kQuadrantLabels, kQuadrantIds, kQuadrantCodes);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 134, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 134, 25, 45, 14);
}

bool CQuadrantDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    item(kIdcQuadrant0).setCheck(1);
    // The character, not the number: OK without a click makes RunQuadrantDialog return 48.
    code = '0';
    return true;
}

int RunQuadrantDialog() {
    CQuadrantDlg dialog;
    return dialog.doModal() == ui::kIdOk ? dialog.code : -1;
}

// ---- Rotation ----------------------------------------------------------------------------------

CRotationDlg::CRotationDlg() : ui::Dialog("Rotation ", 262, 70) {
    add(ControlKind::GroupBox, ui::kIdStatic, "Change Rotation preference of highlighted parts ", 7,
        5, 196, 58);
    add(ControlKind::Radio, kIdcYes, "change to Yes", 16, 18, 100, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcNo, "change to No", 16, 32, 100, 10);
    add(ControlKind::Radio, kIdcRotation180, "change to 180", 16, 46, 100, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 210, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 210, 25, 45, 14);
}

void CRotationDlg::exchange(ui::DataExchange& dx) {
    // Exchanges the position of the marked radio within the group that begins at kIdcYes: 0 for
    // Yes, 1 for No, 2 for 180.
    dx.radio(kIdcYes, choice);
}

int RunRotationDialog() {
    CRotationDlg dialog;
    if (dialog.doModal() != ui::kIdOk)
        return 0;
    // Positions 1 and 2 are tested by name; every other value of choice counts as Yes.
    return dialog.choice == 1 ? kRotationNo : dialog.choice == 2 ? kRotation180 : kRotationYes;
}

// ---- Quantity Change ---------------------------------------------------------------------------

CQuantityChangeDlg::CQuantityChangeDlg() : ui::Dialog("Quantity Change", 186, 62) {
    // The members are filled from the remembered answers in the constructor, ready for exchange to
    // put them into the controls.
    const EntryDialogMemory& memory = EntryDialogAnswers();
    mode = memory.quantityMode;
    quantity = memory.quantity;
    multiplier = memory.multiplier;
    add(ControlKind::GroupBox, ui::kIdStatic, "Quantity Change ", 7, 5, 120, 50);
    add(ControlKind::Radio, kIdcQuantityRadio, "Quantity:", 16, 19, 50, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcMultiplyRadio, "Multiply:", 16, 36, 50, 10);
    add(ControlKind::Edit, kIdcQuantity, "", 70, 17, 48, 13);
    add(ControlKind::Edit, kIdcMultiplier, "", 70, 34, 48, 13);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 134, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 134, 25, 45, 14);
    // A click changes mode at once and renews the enabling, so the matching edit field opens
    // without waiting for OK.
    onClicked(kIdcQuantityRadio, [this] {
        mode = 0;
        updateEnabling();
    });
    onClicked(kIdcMultiplyRadio, [this] {
        mode = 1;
        updateEnabling();
    });
}

void CQuantityChangeDlg::exchange(ui::DataExchange& dx) {
    dx.radio(kIdcQuantityRadio, mode);
    dx.text(kIdcQuantity, quantity);
    // Each range check follows the exchange that fills its value. Both fields are checked
    // whichever radio is marked, so a bad number in the disabled one counts too.
    dx.range(quantity, 0, kQuantityMax);
    dx.text(kIdcMultiplier, multiplier);
    dx.range(multiplier, 0, kQuantityMax);
}

void CQuantityChangeDlg::enablingRules() {
    // Only the field of the marked radio can be edited: mode 0 opens the quantity, mode 1 the
    // multiplier.
    item(kIdcQuantity).enable(mode == 0);
    item(kIdcMultiplier).enable(mode == 1);
}

void CQuantityChangeDlg::onOK() {
    // The fields are read first, and AcceptQuantityChange is asked only if that succeeded. A
    // refusal by either leaves the dialog open.
    if (!updateData(true) || !AcceptQuantityChange(mode, quantity, multiplier))
        return;
    endDialog(ui::kIdOk);
}

int RunQuantityChangeDialog() {
    CQuantityChangeDlg dialog;
    // Cancel is -1 because 0 lies within the range that exchange allows for a quantity.
    return dialog.doModal() == ui::kIdOk ? dialog.quantity : -1;
}

// ---- Select Directory --------------------------------------------------------------------------

CSelectDirectoryDlg::CSelectDirectoryDlg(std::string start)
    : ui::Dialog("Select Directory", 186, 130), folder(std::move(start)) {
    add(ControlKind::Static, kIdcChosenFolder, "", 7, 7, 120, 10, ui::kStyleSunken);
    // Sorted by the list box itself, which is why FillListedNames looks for the starting folder by
    // its text and not by its index.
    add(ControlKind::ListBox, kIdcEntryList, "", 7, 21, 120, 102, ui::kStyleSorted);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 134, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 134, 25, 45, 14);
    // The sunken text above the list repeats the chosen line; the folder member is not touched
    // until OK.
    onChanged(kIdcEntryList, [this] {
        const ui::Control list = item(kIdcEntryList);
        item(kIdcChosenFolder).setText(list.itemText(list.curSel()));
    });
    onDoubleClicked(kIdcEntryList, [this] { onOK(); });
}

bool CSelectDirectoryDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    FillListedNames(item(kIdcEntryList),
                    StartFolderListDialog(folder, "Current directory does not exist. "));
    return true;
}

void CSelectDirectoryDlg::onOK() {
    const ui::Control list = item(kIdcEntryList);
    // Read from the list at this moment, so a double click, which comes here as well, takes the
    // line it has just chosen.
    folder = list.itemText(list.curSel());
    endDialog(ui::kIdOk);
}

int RunSelectDirectoryDialog(std::string& folder) {
    // The dialog works on its own copy, so after Cancel the caller's folder is unchanged.
    CSelectDirectoryDlg dialog(folder);
    if (dialog.doModal() != ui::kIdOk)
        return 0;
    folder = dialog.folder;
    return 1;
}

// ---- G-code listing ----------------------------------------------------------------------------

CProgramListDlg::CProgramListDlg(std::string path)
    : ui::Dialog("G-code", 300, 200), path_(std::move(path)) {
    add(ControlKind::Static, ui::kIdStatic, "File Name:", 7, 9, 40, 10);
    add(ControlKind::Edit, kIdcListingFile, "", 50, 7, 190, 13, ui::kStyleReadOnly);
    add(ControlKind::ListBox, kIdcEntryList, "", 7, 26, 286, 167);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 248, 7, 45, 14);
    // Lies hidden on the same spot as OK, so the user sees a single button.
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 248, 7, 45, 14, ui::kStyleHidden);
}

bool CProgramListDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    std::string shown;
    std::vector<std::string> lines;
    // Fills both the name to show and the lines. The list has no sorted style, unlike the folder
    // list, so the program lines keep the order in which they were read.
    ReadProgramListing(path_, shown, lines);
    item(kIdcListingFile).setText(shown);
    ui::Control list = item(kIdcEntryList);
    for (const std::string& line : lines)
        list.addString(line);
    return true;
}

int ShowProgramListing(const std::string& path) {
    CProgramListDlg dialog(path);
    // The listing asks nothing, so the dialog's result is dropped and the answer is 1 however it
    // was closed.
    dialog.doModal();
    return 1;
}

} // namespace workbench
