// The progress dialog beside one worker thread; see progressframe.h.
#include "platform/ui/progressframe.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/process/process.h"

#include <chrono>

namespace ui {

namespace {

// Our own messages of the frame, above the programs' WM_USER+n.
constexpr unsigned kWorkerEndMessage = kUserMessage + 0x7F00; // the worker ended (no display)
// lParam points to the SendRequest that holds the real message.
constexpr unsigned kSendMessage = kUserMessage + 0x7F01;      // a worker's send
constexpr int kPollTimer = 1;

std::atomic<ProgressFrame*> published_frame{nullptr};
// Not atomic: onInitDialog writes it before starting the worker, which then only reads it.
std::thread::id ui_thread;

// A message the worker waits for until the dialog's thread has handled it.
struct SendRequest {
    unsigned message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::intptr_t result = 0;
    // Set last by the dialog's thread; once it is 1 the worker may read the result and let the
    // request go.
    std::atomic<int> done{0};
};

} // namespace

// Messages shown by the worker go to the sink of the dialog's thread through a send.
class ProgressFrame::NoticeRelay : public notice::Sink {
  public:
    // Takes the place of the current sink and keeps it, both to show messages through it and to
    // put it back on destruction.
    NoticeRelay() : previous_(notice::setSink(this)) {}
    ~NoticeRelay() override { notice::setSink(previous_); }
    int show(const notice::Message& message) override {
        // On the dialog's own thread a send would wait for itself forever, so the message is shown
        // directly there, as it is when no frame is published.
        if (std::this_thread::get_id() == ui_thread || published() == nullptr)
            return showHere(message);
        return static_cast<int>(
            sendFromWorker(kNoticeMessage, 0, reinterpret_cast<std::intptr_t>(&message)));
    }
    int showHere(const notice::Message& message) {
        return previous_ != nullptr ? previous_->show(message) : notice::showOnConsole(message);
    }
    static constexpr unsigned kNoticeMessage = kUserMessage + 0x7F02;

  private:
    notice::Sink* previous_;
};

ProgressFrame::ProgressFrame(std::string_view caption, int width, int height,
                             std::function<int()> worker)
    : Dialog(caption, width, height), worker_(std::move(worker)), workerState_(0) {}

ProgressFrame::~ProgressFrame() {
    // A std::thread must not be destroyed while joinable. The join also comes before the relay is
    // deleted, since the worker may still show messages through it.
    if (thread_.joinable())
        thread_.join();
    if (published_frame.load() == this)
        published_frame = nullptr;
    delete relay_;
}

ProgressFrame* ProgressFrame::published() {
    return published_frame.load();
}

std::intptr_t ProgressFrame::sendFromWorker(unsigned message, std::intptr_t wParam,
                                            std::intptr_t lParam) {
    ProgressFrame* frame = published_frame.load();
    if (frame == nullptr)
        return 0;
    SendRequest request;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    // The request lives on this stack, which is valid only because the loop below waits until it
    // is handled. Call this from the worker; the dialog's thread would block the very queue it
    // waits for.
    frame->postMessage(kSendMessage, 0, reinterpret_cast<std::intptr_t>(&request));
    while (request.done.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return request.result;
}

bool ProgressFrame::onInitDialog() {
    Dialog::onInitDialog();
    published_frame = nullptr;
    ui_thread = std::this_thread::get_id();
    if (relay_ == nullptr)
        relay_ = new NoticeRelay;
    exitCode_ = kWorkerRunning;
    // Set before the thread starts; afterwards it could overwrite the code of a worker that ends
    // at once.
    workerState_ = process::kStillActive;
    thread_ = std::thread([this] {
        int code = 0;
        try {
            code = worker_();
        } catch (const process::WorkerExit& e) {
            // A WorkerExit thrown deep inside the worker counts as its return value.
            code = e.code;
        }
        // Stored before the end message is posted, because endWithWorkerCode reads it.
        workerState_ = code;
        if (endWithWorker_)
            postMessage(kWorkerEndMessage);
    });
    // The other way to notice the end: the timer looks at workerState_ every pollMs_ until it
    // holds an exit code.
    if (!endWithWorker_)
        setTimer(kPollTimer, pollMs_);
    // Published only now: progress the worker reported before is not shown.
    published_frame = this;
    return true;
}

void ProgressFrame::onCancel() {
    // Esc and the close box do nothing while the worker runs.
    if (exitCode_ != kWorkerRunning)
        endDialog(exitCode_);
}

void ProgressFrame::onTimer(int id) {
    if (id != kPollTimer || workerState_.load() == process::kStillActive)
        return;
    killTimer(kPollTimer);
    endWithWorkerCode();
}

void ProgressFrame::endWithWorkerCode() {
    // From here exitCode_ no longer says running, so a further end message is ignored and onCancel
    // may close the dialog.
    exitCode_ = workerState_.load();
    if (thread_.joinable())
        thread_.join();
    published_frame = nullptr;
    // Only after the join, when the worker can no longer use the relay; deleting it restores the
    // earlier sink.
    delete relay_;
    relay_ = nullptr;
    endDialog(exitCode_);
}

std::intptr_t ProgressFrame::onMessage(unsigned message, std::intptr_t wParam,
                                       std::intptr_t lParam) {
    switch (message) {
    case kWorkerEndMessage:
        if (exitCode_ == kWorkerRunning)
            endWithWorkerCode();
        return 0;
    case kSendMessage: {
        auto* request = reinterpret_cast<SendRequest*>(lParam);
        request->result = sendMessage(request->message, request->wParam, request->lParam);
        // Releases the worker, whose request may vanish at once, so the result is written first
        // and the request is not touched again.
        request->done = 1;
        return 0;
    }
    case NoticeRelay::kNoticeMessage:
        return relay_ != nullptr
                   ? relay_->showHere(*reinterpret_cast<const notice::Message*>(lParam))
                   : notice::showOnConsole(*reinterpret_cast<const notice::Message*>(lParam));
    default:
        return Dialog::onMessage(message, wParam, lParam);
    }
}

} // namespace ui
