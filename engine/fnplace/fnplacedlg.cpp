// The progress dialog, the part-too-big question and the worker's messages to them.
#include "engine/fnplace/fnplacedlg.h"

#include "engine/core/nestrun.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace fnplace {

namespace {

// Shared between the dialog and the worker; each flag is written by one side only.
char progress_text[256];
// Filled by the worker before it posts the question and read by the dialog while the worker waits.
char part_name[256];
// 1 from the moment the worker asks until the dialog has stored its answer.
std::atomic<int> question_pending{0};
std::atomic<int> answer{0};

// The worker's "send": the dialog's thread shows the text and the worker waits until it has.
void progress(const char* text) {
    if (ui::ProgressFrame::published() == nullptr)
        return;
    std::snprintf(progress_text, sizeof progress_text, "%s", text);
    ui::ProgressFrame::sendFromWorker(kProgressMessage);
}

int part_too_big(const char* name) {
    ui::ProgressFrame* frame = ui::ProgressFrame::published();
    // With no frame to ask, the result is 0, the same as "Quit Nesting".
    if (frame == nullptr)
        return 0;
    std::snprintf(part_name, sizeof part_name, "%s", name);
    // Both values are set before the message is posted. Set afterwards, they could overwrite a
    // quick reply, and the worker would wait for good.
    question_pending = 1;
    answer = 0;
    frame->postMessage(kQuestionMessage);
    while (question_pending.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return answer.load();
}

} // namespace

// ---- dialog 129 ----

CPartTooBigDlg::CPartTooBigDlg(const std::string& partName)
    : ui::Dialog("Nesting - Part is Too Big", 230, 80), partName_(partName) {
    add(ui::ControlKind::Static, ui::kIdStatic,
        "This part is too big for any of selected blank sheets.", 10, 10, 210, 10);
    add(ui::ControlKind::Static, 1001, "Part :", 10, 28, 30, 10);
    add(ui::ControlKind::Edit, 1002, "", 42, 26, 178, 14, ui::kStyleReadOnly);
    add(ui::ControlKind::DefPushButton, ui::kIdOk, "&Skip This Part", 40, 56, 70, 14);
    // No handler in this class changes answer_ for this button, so it keeps its initial 0.
    add(ui::ControlKind::PushButton, ui::kIdCancel, "&Quit Nesting", 120, 56, 70, 14);
}

bool CPartTooBigDlg::onInitDialog() {
    item(1002).setText(partName_);
    return true;
}

void CPartTooBigDlg::onOK() {
    answer_ = 1;
    endDialog(ui::kIdOk);
}

// ---- dialog 102 ----

CFnPlaceDlg::CFnPlaceDlg(int (*worker)())
    : ui::ProgressFrame("Nesting - Pattern Generation", 200, 60, worker) {
    add(ui::ControlKind::Static, ui::kIdStatic, "Pattern generation in progress ...", 10, 10, 180,
        10, ui::kStyleCenter);
    // The text is a placeholder until the first kProgressMessage replaces it.
    add(ui::ControlKind::Static, 1000, "message", 10, 26, 180, 10, ui::kStyleCenter);
    add(ui::ControlKind::PushButton, ui::kIdCancel, "Cancel", 75, 40, 50, 14, ui::kStyleHidden);
}

std::string CFnPlaceDlg::shownText() const {
    return item(1000).text();
}

std::intptr_t CFnPlaceDlg::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case kProgressMessage:
        item(1000).setText(progress_text);
        return 0;
    case kQuestionMessage: {
        int result = 0;
        if (answerWithoutDialog_) {
            result = askPartTooBig(part_name);
        } else {
            // The modal dialog runs inside this message while the worker sleeps and polls; there
            // is no time limit on the reply.
            CPartTooBigDlg dlg(part_name);
            dlg.doModal();
            result = dlg.answer();
        }
        // Stored before the flag is cleared. The worker reads answer as soon as it sees 0 in
        // question_pending, so the other order could hand it the preset 0 instead of the reply.
        answer = result;
        question_pending = 0;
        return 0;
    }
    default:
        return ui::ProgressFrame::onMessage(message, wParam, lParam);
    }
}

void installWorkerHooks(CFnPlaceDlg&) {
    progress_hook = progress;
    part_too_big_hook = part_too_big;
}

void removeWorkerHooks() {
    progress_hook = nullptr;
    part_too_big_hook = nullptr;
}

} // namespace fnplace
