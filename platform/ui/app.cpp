// Start-up of window programs: platform choice, locale, installation, message sink, single
// instance; and the message boxes.
#include "platform/ui/app.h"

#include "platform/nstsettings/nstsettings.h"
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
#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

// Whether an X server answers at DISPLAY ("[host]:N[.S]"): its local socket, or its TCP port
// for a host name (as over a forwarded connection), tried for at most two seconds.
bool displayReachable(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    const int number = std::atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // The abstract socket first (what the server listens on), then the file.
        for (bool abstract : {true, false}) {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path + (abstract ? 1 : 0), path.data(), path.size());
            const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                            path.size() + (abstract ? 1 : 0));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0;
            ::close(fd);
            if (ok)
                return true;
        }
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            ok = ::poll(&p, 1, 2000) == 1 &&
                 ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

// The toolkit wants a private run-time folder and warns on every start without one: the one it
// would take itself, made private to this user.
void provideRuntimeFolder() {
    if (envSet("XDG_RUNTIME_DIR"))
        return;
    const std::string folder = "/tmp/runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0777) == 0700)
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

// Without a display, and when nobody named a platform, the program runs offscreen; so it does
// when DISPLAY names a display that does not answer (the toolkit would abort on it).
void choosePlatform() {
    provideRuntimeFolder();
    if (envSet("QT_QPA_PLATFORM") || envSet("WAYLAND_DISPLAY"))
        return;
    if (!envSet("DISPLAY") || !displayReachable(std::getenv("DISPLAY")))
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
    case instance::Lock::Result::Held:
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
    if (QCoreApplication::instance()) {
        // Called from inside an event handler (a timer step, a posted message), the event loop
        // does not hand over what other threads posted meanwhile: deliver those first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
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
