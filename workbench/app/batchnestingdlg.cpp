// The Batch Nesting dialog.
#include "workbench/app/batchnestingdlg.h"

#include "workbench/app/batchviewerdlg.h"
#include "workbench/app/partfiledlg.h"
#include "workbench/chain/batch.h"
#include "workbench/entry/partsdata.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

namespace workbench {

namespace {

// Shows the batch list with its buttons and keeps the list box and the shared state of Batch() in
// step. fillList carries the state into the box, syncSelection carries selection and focus back,
// and the actions work on the state, not on the box. Whenever either side changes, the chain code
// decides which buttons are enabled. The two viewers need the batch folder and input folder of the
// chosen entry, so openViewer switches both for the duration of the call.
void message(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

} // namespace

CBatchNestingDlg::CBatchNestingDlg() : ui::Dialog("Batch Nesting", 330, 190) {
    using ui::ControlKind;
    add(ControlKind::ListBox, kIdcBatchList, "", 7, 7, 250, 176, ui::kStyleMultiSelect);
    struct Button {
        int id;
        const char* label;
    } const buttons[] = {
        {kIdcBatchFiles, "Files"}, {kIdcBatchDelete, "Delete"},   {kIdcBatchMrp, "MRP"},
        {kIdcBatchParts, "Parts"}, {kIdcBatchPattern, "Pattern"}, {kIdcBatchRun, "Run"},
    };
    int y = 7;
    // Six buttons 20 units apart, with tops from 7 to 107, which leaves them clear of the Close
    // button at 169.
    for (const Button& b : buttons) {
        add(ControlKind::PushButton, b.id, b.label, 266, y, 57, 14);
        y += 20;
    }
    add(ControlKind::DefPushButton, ui::kIdOk, "Close", 266, 169, 57, 14);

    onChanged(kIdcBatchList, [this] { selectionChanged(); });
    onClicked(kIdcBatchFiles, [this] {
        // A chooser set in chooseFiles takes the place of the dialog, so the files can be supplied
        // without showing it.
        TakeChosenMrpFiles(chooseFiles ? chooseFiles() : ShowMrpChooserDialog());
        fillList();
    });
    onClicked(kIdcBatchDelete, [this] {
        // Deletion goes by the flags in the batch state, so they have to match the list box first.
        syncSelection();
        DeleteSelectedBatchEntries();
        fillList();
    });
    onClicked(kIdcBatchMrp, [] {
        const BatchState& b = Batch();
        // The focus is -1 or out of range when no entry has it, and the click then does nothing.
        if (b.focused >= 0 && b.focused < static_cast<int>(b.list.size()))
            ShowMrpFileDialog(b.list[static_cast<std::size_t>(b.focused)] + ".mrp");
    });
    onClicked(kIdcBatchParts, [this] { openViewer(true); });
    onClicked(kIdcBatchPattern, [this] { openViewer(false); });
    onClicked(kIdcBatchRun, [this] {
        // The run may change the batch state, so the box is filled anew from it afterwards.
        OnBatchRun(nullptr);
        fillList();
    });
}

bool CBatchNestingDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    fillList();
    return true;
}

void CBatchNestingDlg::fillList() {
    ui::Control list = item(kIdcBatchList);
    const BatchState& b = Batch();
    list.resetContent();
    for (std::size_t i = 0; i < b.list.size(); ++i) {
        list.addString(b.list[i]);
        // The flags may be fewer than the entries; an entry without a flag counts as not selected.
        if (i < b.selected.size() && b.selected[i])
            list.setSelected(static_cast<int>(i), true);
    }
    showButtons(false);
}

// The batch state's selection and focus from the list.
void CBatchNestingDlg::syncSelection() {
    ui::Control list = item(kIdcBatchList);
    BatchState& b = Batch();
    // Sized anew to the list, so no flag of an earlier, longer list remains. The loop stops at the
    // shorter of box and list.
    b.selected.assign(b.list.size(), false);
    for (int i = 0; i < list.count() && i < static_cast<int>(b.list.size()); ++i)
        b.selected[static_cast<std::size_t>(i)] = list.isSelected(i);
    b.focused = list.curSel();
}

void CBatchNestingDlg::selectionChanged() {
    syncSelection();
    enableButtons(OnBatchListSelChange());
}

void CBatchNestingDlg::showButtons(bool resultsMissing) {
    enableButtons(UpdateBatchButtons(resultsMissing));
}

void CBatchNestingDlg::enableButtons(const BatchButtons& buttons) {
    item(kIdcBatchDelete).enable(buttons.remove);
    item(kIdcBatchMrp).enable(buttons.mrp);
    item(kIdcBatchParts).enable(buttons.parts);
    item(kIdcBatchPattern).enable(buttons.pattern);
    item(kIdcBatchRun).enable(buttons.run);
}

// "Parts" and "Pattern": the entry's batch folder and folder for the time of the viewer.
void CBatchNestingDlg::openViewer(bool parts) {
    const BatchState& b = Batch();
    if (b.focused < 0 || b.focused >= static_cast<int>(b.list.size()))
        return;
    // A copy, so that the name holds even if the calls below change the batch list.
    const std::string entry = b.list[static_cast<std::size_t>(b.focused)];
    // Splits folder from name at the last backslash: "C:\A\JOB1" has it at index 4, giving the
    // input folder "C:\A" and the name "JOB1".
    const std::size_t cut = entry.rfind('\\');
    if (cut == std::string::npos) {
        message("Internal Error !!!\nOnBatchParts1()");
        return;
    }
    std::string savedBatch;
    // If the folder cannot be read, the viewer still opens after the message, but the batch folder
    // is not set back at the end, as there is no old value.
    const bool haveSaved = NstRegistryGetBatchDir(savedBatch) != 0;
    if (!haveSaved)
        message("Internal Error !!!\nOnBatchParts1()\nNstRegistryGetBatchDir");
    // A reference to the shared setting: assigning to it changes the input folder for the whole
    // workbench, hence the copy on the next line.
    std::string& input = WorkbenchEntrySettings().inputFolder;
    const std::string savedInput = input;
    SelectBatchFolderForMrp(entry + ".mrp");
    input = entry.substr(0, cut);
    const std::string name = entry.substr(cut + 1);
    if (parts)
        ShowPartsStatus(name, entry + ".mrp");
    else
        ShowPatternList(name);
    // Both folders go back once the viewer has returned. A return added between the switch and
    // this point would leave the entry's folders in force.
    input = savedInput;
    if (haveSaved)
        NstRegistrySetBatchDir(savedBatch.c_str());
}

int RunBatchNestingDialog() {
    // The dialog is built inside the callback, so it exists only if and when
    // OpenBatchNestingDialog calls it.
    return OpenBatchNestingDialog([] {
        CBatchNestingDlg dialog;
        dialog.doModal();
    });
}

} // namespace workbench
