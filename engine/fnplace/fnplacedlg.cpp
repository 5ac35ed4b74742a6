// The progress dialog, the part-too-big question and the worker's messages to them.
#include "engine/fnplace/fnplacedlg.h"

#include "engine/core/nestrun.h"
#include "outside/nstnotice/nstnotice.h"
#include "platform/process/process.h"

#include <chrono>
#include <cstring>
#include <mutex>

namespace fnplace {

namespace {

// Shared between the dialog and the worker; each flag is written by one side only.
CFnPlaceDlg* published = nullptr;
char progress_text[256];
char part_name[256];
std::atomic<int> question_pending{0};
std::atomic<int> answer{0};
std::atomic<int> progress_shown{0};
std::thread::id ui_thread;

// A message box the worker asks the dialog's thread to show.
struct NoticeRequest {
    const notice::Message* message;
    int answer = 0;
    std::atomic<int> done{0};
};

notice::Sink* previous_sink = nullptr;

class WorkerSink : public notice::Sink {
  public:
    int show(const notice::Message& message) override {
        if (std::this_thread::get_id() == ui_thread || published == nullptr)
            return previous_sink != nullptr ? previous_sink->show(message)
                                            : notice::showOnConsole(message);
        NoticeRequest request{&message};
        published->postMessage(kNoticeMessage, 0, reinterpret_cast<std::intptr_t>(&request));
        while (request.done.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return request.answer;
    }
};
WorkerSink worker_sink;

// The worker's "send": the message is queued for the dialog's thread and the worker waits until
// the handler has run.
void progress(const char* text) {
    if (published == nullptr)
        return;
    std::snprintf(progress_text, sizeof progress_text, "%s", text);
    progress_shown = 0;
    published->postMessage(kProgressMessage);
    while (progress_shown.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int part_too_big(const char* name) {
    if (published == nullptr)
        return 0;
    std::snprintf(part_name, sizeof part_name, "%s", name);
    question_pending = 1;
    answer = 0;
    published->postMessage(kQuestionMessage);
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
    : ui::Dialog("Nesting - Pattern Generation", 200, 60), worker_(worker), workerState_(0) {
    add(ui::ControlKind::Static, ui::kIdStatic, "Pattern generation in progress ...", 10, 10, 180,
        10, ui::kStyleCenter);
    add(ui::ControlKind::Static, 1000, "message", 10, 26, 180, 10, ui::kStyleCenter);
    add(ui::ControlKind::PushButton, ui::kIdCancel, "Cancel", 75, 40, 50, 14, ui::kStyleHidden);
}

CFnPlaceDlg::~CFnPlaceDlg() {
    if (thread_.joinable())
        thread_.join();
}

std::string CFnPlaceDlg::shownText() const {
    return item(1000).text();
}

bool CFnPlaceDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    published = nullptr;
    exitCode_ = kRunning;
    workerState_ = process::kStillActive;
    thread_ = std::thread([this] {
        int code = kExitFatal;
        try {
            code = worker_();
        } catch (const process::WorkerExit& e) {
            code = e.code;
        }
        workerState_ = code;
        if (endWithWorker_)
            postMessage(kWorkerEndMessage);
    });
    if (!endWithWorker_)
        setTimer(kTimerId, pollMs_);
    published = this;
    return true;
}

void CFnPlaceDlg::onCancel() {
    // Cancel does nothing; a close request is ignored while the worker runs.
    if (exitCode_ != kRunning)
        endDialog(exitCode_);
}

void CFnPlaceDlg::onTimer(int id) {
    if (id != kTimerId)
        return;
    if (workerState_.load() == process::kStillActive)
        return;
    killTimer(kTimerId);
    endWithWorkerCode();
}

void CFnPlaceDlg::endWithWorkerCode() {
    exitCode_ = workerState_.load();
    if (thread_.joinable())
        thread_.join();
    published = nullptr;
    endDialog(exitCode_);
}

std::intptr_t CFnPlaceDlg::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case kProgressMessage:
        item(1000).setText(progress_text);
        progress_shown = 1;
        return 0;
    case kQuestionMessage: {
        int result = 0;
        if (answerWithoutDialog_) {
            result = askPartTooBig(part_name);
        } else {
            CPartTooBigDlg dlg(part_name);
            dlg.doModal();
            result = dlg.answer();
        }
        answer = result;
        question_pending = 0;
        return 0;
    }
    case kWorkerEndMessage:
        if (exitCode_ == kRunning)
            endWithWorkerCode();
        return 0;
    case kNoticeMessage: {
        auto* request = reinterpret_cast<NoticeRequest*>(lParam);
        request->answer = previous_sink != nullptr ? previous_sink->show(*request->message)
                                                   : notice::showOnConsole(*request->message);
        request->done = 1;
        return 0;
    }
    default:
        return ui::Dialog::onMessage(message, wParam, lParam);
    }
}

void installWorkerHooks(CFnPlaceDlg&) {
    ui_thread = std::this_thread::get_id();
    progress_hook = progress;
    part_too_big_hook = part_too_big;
    previous_sink = notice::setSink(&worker_sink);
    if (previous_sink == &worker_sink)
        previous_sink = nullptr;
}

void removeWorkerHooks() {
    progress_hook = nullptr;
    part_too_big_hook = nullptr;
    notice::setSink(previous_sink);
    previous_sink = nullptr;
}

} // namespace fnplace
