// Timers and user messages of windows, and the window base.
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <algorithm>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimerEvent>

#include <map>
#include <set>

namespace ui {

namespace {

// A message queued by postMessage.
class PostedMessage : public QEvent {
  public:
    static QEvent::Type type() {
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    PostedMessage(unsigned m, std::intptr_t w, std::intptr_t l)
        : QEvent(type()), message(m), wParam(w), lParam(l) {}
    unsigned message;
    std::intptr_t wParam;
    std::intptr_t lParam;
};

// The window's own events that its object handles: a new size keeps a menu bar as wide as the
// window and reaches onSize.
class WindowEvents : public QObject {
  public:
    WindowEvents(QObject* parent, Window::Impl* im) : QObject(parent), im_(im) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == im_->widget && event->type() == QEvent::Resize && im_->facade) {
            QSize size = static_cast<QResizeEvent*>(event)->size();
            if (im_->menu)
                if (QWidget* bar = menuBarWidget(*im_->menu))
                    bar->setGeometry(0, 0, size.width(), bar->sizeHint().height());
            im_->facade->dispatchSize(size.width(), size.height());
        }
        return false;
    }

  private:
    Window::Impl* im_;
};

} // namespace

// The toolkit object that receives a target's timer ticks and posted messages.
struct TimerHost : public QObject {
    explicit TimerHost(MessageTarget& t) : target(t) {}
    MessageTarget& target;
    std::map<int, int> byId;      // our id -> toolkit timer id
    std::map<int, int> byToolkit; // toolkit timer id -> our id
    std::set<int> running;        // ids whose handler is running

    void timerEvent(QTimerEvent* e) override {
        auto it = byToolkit.find(e->timerId());
        if (it == byToolkit.end())
            return;
        int id = it->second;
        // A handler that shows a box runs a nested event loop; its own ticks wait until it
        // returns rather than running the handler inside itself.
        if (!running.insert(id).second)
            return;
        target.deliverTimer(id);
        running.erase(id);
        // The handler may have changed what the commands may do (a child program ended).
        updateToolBarsWhenIdle();
    }

    bool event(QEvent* e) override {
        if (e->type() == PostedMessage::type()) {
            auto* m = static_cast<PostedMessage*>(e);
            target.deliverMessage(m->message, m->wParam, m->lParam);
            updateToolBarsWhenIdle();
            return true;
        }
        return QObject::event(e);
    }
};

MessageTarget::MessageTarget() : timers_(std::make_unique<TimerHost>(*this)) {}

MessageTarget::~MessageTarget() = default;

void MessageTarget::setTimer(int id, int milliseconds) {
    killTimer(id);
    int t = timers_->startTimer(milliseconds < 0 ? 0 : milliseconds, Qt::PreciseTimer);
    if (t == 0)
        return;
    timers_->byId[id] = t;
    timers_->byToolkit[t] = id;
}

bool MessageTarget::killTimer(int id) {
    auto it = timers_->byId.find(id);
    if (it == timers_->byId.end())
        return false;
    timers_->QObject::killTimer(it->second);
    timers_->byToolkit.erase(it->second);
    timers_->byId.erase(it);
    return true;
}

bool MessageTarget::hasTimer(int id) const {
    return timers_->byId.count(id) != 0;
}

void MessageTarget::postMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    QCoreApplication::postEvent(timers_.get(), new PostedMessage(message, wParam, lParam));
}

std::intptr_t MessageTarget::sendMessage(unsigned message, std::intptr_t wParam,
                                         std::intptr_t lParam) {
    return deliverMessage(message, wParam, lParam);
}

void MessageTarget::onTimer(int) {}

std::intptr_t MessageTarget::onMessage(unsigned, std::intptr_t, std::intptr_t) {
    return 0;
}

void MessageTarget::deliverTimer(int id) {
    onTimer(id);
}

std::intptr_t MessageTarget::deliverMessage(unsigned message, std::intptr_t wParam,
                                            std::intptr_t lParam) {
    return onMessage(message, wParam, lParam);
}

// ---- Window ----

Window::Impl::Impl(QWidget* w) : widget(w) {
    if (widget) {
        widget->setFont(dialogFont());
        measureFont();
    }
}

Window::Impl::~Impl() {
    // The widgets go first: while they are destroyed their views may still report to the grid
    // and canvas objects (whose callbacks the host has cleared).
    delete widget.data();
    grids.clear();
    canvases.clear();
}

void Window::Impl::measureFont() {
    QFontMetrics fm(widget->font());
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded, as dialog units are measured.
    baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    baseY = fm.height();
    if (baseX <= 0)
        baseX = 6;
    if (baseY <= 0)
        baseY = 13;
}

void Window::Impl::shiftControls(int dy) {
    for (auto& entry : controls)
        if (QWidget* w = entry.second->widget)
            w->move(w->x(), w->y() + dy);
    for (auto& label : labels)
        if (QWidget* w = label->widget)
            w->move(w->x(), w->y() + dy);
}

void Window::Impl::growBy(int dy) {
    QWidget* w = widget;
    const QSize size(w->width(), w->height() + dy);
    if (w->minimumSize() == w->maximumSize()) {
        w->setFixedSize(size);
    } else {
        w->setMinimumHeight(std::min(w->minimumHeight() + dy, size.height()));
        w->resize(size);
    }
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->facade = this;
    if (impl_->widget) {
        impl_->events = new WindowEvents(impl_->widget, impl_.get());
        impl_->widget->installEventFilter(impl_->events);
    }
}

Window::~Window() {
    // The last message of the window: hooks on it detach themselves.
    if (impl_->proc)
        impl_->proc(this, 0x0082 /* WM_NCDESTROY */, 0, 0);
    impl_->facade = nullptr;
}

void Window::setCaption(std::string_view text) {
    impl_->widget->setWindowTitle(toQString(text));
}

std::string Window::caption() const {
    return fromQString(impl_->widget->windowTitle());
}

void Window::show(bool visible) {
    if (!visible) {
        impl_->widget->hide();
        return;
    }
    impl_->widget->show();
    if (impl_->widget->isWindow())
        impl_->widget->raise();
}

bool Window::visible() const {
    return impl_->widget->isVisible();
}

void Window::enable(bool enabled) {
    impl_->widget->setEnabled(enabled);
}

bool Window::enabled() const {
    return impl_->widget->isEnabled();
}

Rect Window::clientRect() const {
    QRect r = impl_->widget->rect();
    return Rect{0, 0, r.width(), r.height()};
}

Rect Window::windowRect() const {
    const QRect r = impl_->widget->window()->frameGeometry();
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void Window::setWindowRect(const Rect& r) {
    QWidget* w = impl_->widget->window();
    // The frame's borders and caption are the window system's: the client gets the rest.
    const QRect frame = w->frameGeometry(), client = w->geometry();
    w->move(r.left, r.top);
    w->resize(std::max(1, r.width() - (frame.width() - client.width())),
              std::max(1, r.height() - (frame.height() - client.height())));
}

void Window::activate() {
    QWidget* w = impl_->widget->window();
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

void Window::minimize() {
    QWidget* w = impl_->widget->window();
    w->showMinimized();
}

bool Window::minimized() const {
    return impl_->widget->window()->isMinimized();
}

void Window::setTopmost(bool topmost) {
    QWidget* w = impl_->widget->window();
    // Changing a shown window's flags hides it; it is shown again as it was.
    const bool wasVisible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (wasVisible)
        w->show();
}

Rect screenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Rect{0, 0, 0, 0};
    const QRect g = screen->geometry();
    return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void Window::centerWindow() {
    QWidget* w = impl_->widget->window();
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    w->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

Menu& Window::setMenu(const std::vector<MenuItem>& bar) {
    if (impl_->menu)
        if (QWidget* old = menuBarWidget(*impl_->menu)) {
            const int h = old->height();
            delete old;
            impl_->shiftControls(-h);
            impl_->growBy(-h);
        }
    impl_->menu = makeMenuBar(*this, bar);
    QWidget* w = menuBarWidget(*impl_->menu);
    const int h = w->sizeHint().height();
    // Shown before the window grows: the growth lays a frame's bars out, and a bar still hidden
    // would count for nothing there (the toolbar would go under the menu bar).
    w->setGeometry(0, 0, impl_->widget->width(), h);
    w->show();
    impl_->shiftControls(h);
    impl_->growBy(h);
    return *impl_->menu;
}

Menu* Window::menu() const {
    return impl_->menu.get();
}

int Window::trackPopupMenu(const MenuItem& popup, int x, int y) {
    QPointer<QMenu> menu = makePopupMenu(*this, popup, impl_->widget);
    menu->exec(impl_->widget->mapToGlobal(QPoint(x, y)));
    const int id = menu ? chosenCommand(menu) : 0;
    delete menu.data();
    // As on the original, the command follows once the menu is gone.
    if (id != 0)
        dispatchCommand(id);
    return id;
}

void Window::appendSystemMenu(const std::vector<MenuItem>& items) {
    QWidget* w = impl_->widget;
    if (impl_->systemMenu.empty()) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, w, [this](const QPoint& at) {
            trackPopupMenu(MenuItem::subMenu("", impl_->systemMenu), at.x(), at.y());
        });
    }
    impl_->systemMenu.insert(impl_->systemMenu.end(), items.begin(), items.end());
}

const std::vector<MenuItem>& Window::systemMenuItems() const {
    return impl_->systemMenu;
}

void Window::setIconId(int id) {
    impl_->iconId = id;
    if (QWidget* w = impl_->widget)
        w->setWindowIcon(w->style()->standardIcon(QStyle::SP_ComputerIcon));
}

int Window::iconId() const {
    return impl_->iconId;
}

StatusBar& Window::createStatusBar(const std::vector<StatusPane>& panes) {
    impl_->statusBar = makeStatusBar(*this, panes);
    QWidget* bar = statusBarWidget(*impl_->statusBar);
    const int h = bar->sizeHint().height();
    const int top = impl_->widget->height();
    impl_->growBy(h);
    bar->setGeometry(0, top, impl_->widget->width(), h);
    bar->show();
    return *impl_->statusBar;
}

StatusBar* Window::statusBar() const {
    return impl_->statusBar.get();
}

void Window::addAccelerator(std::string_view keys, int commandId) {
    const QKeySequence sequence =
        QKeySequence::fromString(toQString(keys), QKeySequence::PortableText);
    const std::string key = fromQString(sequence.toString(QKeySequence::PortableText));
    impl_->accelerators[key] = commandId;
    auto* shortcut = new QShortcut(sequence, impl_->widget);
    shortcut->setContext(Qt::WindowShortcut);
    Impl* im = impl_.get();
    QObject::connect(shortcut, &QShortcut::activated, impl_->widget, [im, commandId] {
        if (im->facade)
            im->facade->dispatchCommand(commandId);
    });
}

bool Window::pressAccelerator(std::string_view keys) {
    const QKeySequence sequence =
        QKeySequence::fromString(toQString(keys), QKeySequence::PortableText);
    auto it = impl_->accelerators.find(fromQString(sequence.toString(QKeySequence::PortableText)));
    if (it == impl_->accelerators.end())
        return false;
    dispatchCommand(it->second);
    return true;
}

void Window::dispatchCommand(int id) {
    // Taken before the command: the command may close this window.
    FrameWindow* frame = frameOf(*this);
    if (impl_->routeThroughProc())
        impl_->proc(this, 0x0111 /* WM_COMMAND */, id, 0);
    else
        onCommand(id);
    commandDone(frame);
}

void Window::dispatchInitMenuPopup(MenuPopup& popup) {
    onInitMenuPopup(popup);
}

void Window::dispatchMenuSelect(int id) {
    onMenuSelect(id);
}

void Window::dispatchSize(int cx, int cy) {
    onSize(cx, cy);
}

void Window::onInitMenuPopup(MenuPopup&) {}

void Window::onMenuSelect(int id) {
    if (!impl_->statusBar)
        return;
    impl_->statusBar->setText(0, id == kMenuClosed ? loadString(kIdsIdleMessage) : menuPrompt(id));
}

void Window::onCommand(int) {}

void Window::onSize(int, int) {}

QWidget* widgetOf(const Window& window) {
    return window.impl().widget.data();
}

} // namespace ui
