// Start-up of window programs: platform choice, locale, installation, message sink, single
// instance; and the message boxes.
#include "platform/ui/app.h"

#include "outside/nstsettings/nstsettings.h"
#include "platform/instance/instance.h"
#include "platform/log/log.h"
#include "platform/ui/qtbridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <mutex>

namespace ui {

namespace {

Application* gApplication = nullptr;

std::mutex& captionMutex() {
    static std::mutex m;
    return m;
}

std::string& caption() {
    static std::string c;
    return c;
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Without a display, and when nobody named a platform, the program runs offscreen.
void choosePlatform() {
    if (!envSet("QT_QPA_PLATFORM") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The toolkit set the user's locale while starting; numbers are read and written in the C locale.
void resetNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

bool onDisplay() {
    QString name = QGuiApplication::platformName();
    return !name.isEmpty() && name != QLatin1String("offscreen") &&
           name != QLatin1String("minimal");
}

MessageBoxSink& boxSink() {
    static MessageBoxSink sink;
    return sink;
}

} // namespace

struct Application::Impl {
    std::unique_ptr<QApplication> app;
    instance::Lock lock;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onActivate;
};

void ensureToolkit() {
    if (QCoreApplication::instance())
        return;
    choosePlatform();
    // Lives as long as the process: a library's dialog may run at any time.
    static int argc = 1;
    static char name[] = "velmor";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    resetNumericLocale();
}

Application::Application(int& argc, char** argv, std::string_view program)
    : impl_(std::make_unique<Impl>()), program_(program) {
    gApplication = this;
    if (!QCoreApplication::instance()) {
        choosePlatform();
        impl_->app = std::make_unique<QApplication>(argc, argv);
    }
    resetNumericLocale();
    QCoreApplication::setApplicationName(toQString(program));
    if (messageCaption().empty())
        setMessageCaption(program);
    // On a display every message is a box; without one the console sink answers (NstNotice).
    if (onDisplay() && notice::sink() == nullptr)
        notice::setSink(&boxSink());
    if (!notice::requireInstallation())
        status_ = -1;
}

Application::~Application() {
    impl_->notifier.reset();
    impl_->lock.release();
    if (notice::sink() == &boxSink())
        notice::setSink(nullptr);
    impl_->app.reset();
    if (gApplication == this)
        gApplication = nullptr;
}

bool Application::singleInstance(std::function<void()> onActivate) {
    switch (impl_->lock.acquire(program_, nstsettings::installationRoot())) {
    case instance::Lock::Result::Activated:
        return false;
    case instance::Lock::Result::Failed:
        nstlog::warn("single-instance lock of " + program_ + " not available; running anyway");
        return true;
    case instance::Lock::Result::Acquired:
        break;
    }
    impl_->onActivate = std::move(onActivate);
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->lock.fd(), QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [this] {
        if (impl_->lock.takeRequest() && impl_->onActivate)
            impl_->onActivate();
    });
    return true;
}

bool Application::hasDisplay() const {
    return onDisplay();
}

int Application::exec() {
    return QApplication::exec();
}

void Application::quit(int code) {
    QCoreApplication::exit(code);
}

Application* Application::instance() {
    return gApplication;
}

std::string Application::profileString(std::string_view section, std::string_view name,
                                       std::string_view fallback) const {
    return nstsettings::getProfileString(program_, section, name, fallback);
}

int Application::profileInt(std::string_view section, std::string_view name, int fallback) const {
    return nstsettings::getProfileInt(program_, section, name, fallback);
}

bool Application::writeProfileString(std::string_view section, std::string_view name,
                                     std::string_view value) const {
    return nstsettings::writeProfileString(program_, section, name, value);
}

bool Application::writeProfileInt(std::string_view section, std::string_view name,
                                  int value) const {
    return nstsettings::writeProfileInt(program_, section, name, value);
}

void setMessageCaption(std::string_view text) {
    std::lock_guard<std::mutex> lock(captionMutex());
    caption().assign(text);
}

std::string messageCaption() {
    std::lock_guard<std::mutex> lock(captionMutex());
    return caption();
}

int messageBox(std::string_view text, notice::Buttons buttons, notice::Icon icon) {
    return notice::messageBox(text, messageCaption(), buttons, icon);
}

int messageBox(std::string_view text, std::string_view caption, notice::Buttons buttons,
               notice::Icon icon) {
    return notice::messageBox(text, caption, buttons, icon);
}

namespace {
std::atomic<int> gBeeps{0};
}

void beep(int /*hertz*/, int /*milliseconds*/) {
    // The bell has no pitch or length of its own here; the beep still counts.
    ++gBeeps;
    if (QCoreApplication::instance() && onDisplay())
        QApplication::beep();
}

int beepCount() {
    return gBeeps.load();
}

void pumpMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int MessageBoxSink::show(const notice::Message& message) {
    ensureToolkit();
    using notice::Buttons;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(toQString(message.caption.empty() ? messageCaption() : message.caption));
    box.setText(toQString(message.text));
    box.setTextFormat(Qt::PlainText);
    switch (message.icon) {
    case notice::Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case notice::Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case notice::Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case notice::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case notice::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Choice> choices;
    Buttons buttons = message.kind == notice::Kind::Question && message.buttons == Buttons::Ok
                          ? Buttons::YesNo
                          : message.buttons;
    switch (buttons) {
    case Buttons::Ok:
        choices = {{QMessageBox::Ok, notice::kIdOk}};
        break;
    case Buttons::OkCancel:
        choices = {{QMessageBox::Ok, notice::kIdOk}, {QMessageBox::Cancel, notice::kIdCancel}};
        break;
    case Buttons::YesNo:
        choices = {{QMessageBox::Yes, notice::kIdYes}, {QMessageBox::No, notice::kIdNo}};
        break;
    case Buttons::YesNoCancel:
        choices = {{QMessageBox::Yes, notice::kIdYes},
                   {QMessageBox::No, notice::kIdNo},
                   {QMessageBox::Cancel, notice::kIdCancel}};
        break;
    case Buttons::RetryCancel:
        choices = {{QMessageBox::Retry, notice::kIdRetry},
                   {QMessageBox::Cancel, notice::kIdCancel}};
        break;
    case Buttons::AbortRetryIgnore:
        choices = {{QMessageBox::Abort, notice::kIdAbort},
                   {QMessageBox::Retry, notice::kIdRetry},
                   {QMessageBox::Ignore, notice::kIdIgnore}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices)
        set |= c.button;
    box.setStandardButtons(set);
    box.setDefaultButton(choices.front().button);
    // Closing the box gives the closing answer, as a console program's question does.
    int closing = notice::closingAnswer(buttons);
    for (const Choice& c : choices)
        if (c.answer == closing)
            box.setEscapeButton(c.button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices)
        if (clicked && clicked == box.button(c.button))
            return c.answer;
    return closing;
}

} // namespace ui
