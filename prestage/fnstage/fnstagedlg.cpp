// The progress dialog of the launcher and its About box.
#include "prestage/fnstage/fnstagedlg.h"

#include "platform/ui/menu.h"
#include "prestage/launcher/launcher.h"

namespace fnstage {

namespace {

// Called by FnStageSetProgress on the worker's thread. The message carries no value, so onMessage
// fetches the percentage on the dialog's own thread.
void sendProgress() {
    ui::ProgressFrame::sendFromWorker(kProgressMessage);
}

} // namespace

CAboutBox::CAboutBox() : ui::Dialog("About FnStage", 180, 62) {
    add(ui::ControlKind::Static, ui::kIdStatic, "FnStage", 40, 10, 119, 8);
    add(ui::ControlKind::Static, ui::kIdStatic, "Version 1.0", 40, 25, 119, 8);
    add(ui::ControlKind::DefPushButton, ui::kIdOk, "OK", 65, 41, 50, 14, ui::kStyleGroup);
}

CFnStageDlg::CFnStageDlg(int (*worker)())
    : ui::ProgressFrame("Nesting - Pre Processor", 206, 97,
                        worker != nullptr ? worker : Run_preprocessors) {
    add(ui::ControlKind::Static, 1000, "ANALYZING PARTS . . .", 10, 20, 186, 10, ui::kStyleCenter);
    add(ui::ControlKind::Progress, 1001, "", 10, 42, 186, 12);
    add(ui::ControlKind::PushButton, ui::kIdCancel, "Cancel", 78, 70, 50, 14, ui::kStyleHidden);
}

CFnStageDlg::~CFnStageDlg() {
    // The hook is global and outlives the dialog, so it is cleared here; otherwise a later
    // FnStageSetProgress would still send to a window that is gone.
    fnstage_progress_hook = nullptr;
}

bool CFnStageDlg::onInitDialog() {
    appendSystemMenu(
        {ui::MenuItem::line(), ui::MenuItem::command(kIdmAboutBox, "&About FnStage...")});
    // The range matches the percentages the worker reports, so onMessage can pass them to the bar
    // unscaled.
    item(1001).setRange(0, 100);
    item(1001).setPos(0);
    fnstage_progress_hook = sendProgress;
    return ui::ProgressFrame::onInitDialog();
}

void CFnStageDlg::onCommand(int id) {
    if (id == kIdmAboutBox) {
        CAboutBox about;
        about.doModal();
        return;
    }
    ui::ProgressFrame::onCommand(id);
}

std::intptr_t CFnStageDlg::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == kProgressMessage) {
        // Reads the percentage stored now, not the one at sending time: if 10 and 30 are both
        // reported before the first message is handled, both messages show 30.
        progress_ = FnStageProgress();
        item(1001).setPos(progress_);
        return 0;
    }
    return ui::ProgressFrame::onMessage(message, wParam, lParam);
}

} // namespace fnstage
