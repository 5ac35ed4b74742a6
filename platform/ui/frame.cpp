// The main window: bars, one view, placement, close request, capture and the wait cursor.
#include "platform/ui/frame.h"

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace ui {

// Runs a program's main window on a Qt widget: a private widget class receives the system's events
// and passes close requests and toolbar refreshes to its FrameWindow through a back pointer.
// Toolbar state is pulled: every refresh path, direct, queued or timed, ends in updateToolBar,
// which asks isCommandEnabled about each button. The frames share one list of live frames, one
// input filter and one wait cursor count. Changes to the bars end in layoutBars, which places them
// and gives the view or client the rectangle that viewRect computes.
struct FrameAccess {
    static bool close(FrameWindow& frame) { return frame.onClose(); }
    static bool enabled(FrameWindow& frame, int id) { return frame.isCommandEnabled(id); }
};

namespace {

// Every frame alive (a program has one or two), for the idle update and the checks after a
// command that may have closed one.
std::vector<FrameWindow*>& liveFrames() {
    static std::vector<FrameWindow*> frames;
    return frames;
}

// Compares addresses without dereferencing, so it can be asked about a frame that a command has
// already destroyed.
bool frameAlive(const FrameWindow* frame) {
    const std::vector<FrameWindow*>& frames = liveFrames();
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// The queued toolbar update of a frame.
QEvent::Type toolBarUpdateEvent() {
    // Registered once and kept: each call of registerEventType hands out a new number, and the
    // sender and the receiver must agree on one.
    static const int t = QEvent::registerEventType();
    return static_cast<QEvent::Type>(t);
}

// The frame's widget: its close box asks the frame; shown or activated, and on the queued update,
// its toolbar follows the enabling rule.
class FrameWidget : public QWidget {
  public:
    FrameWindow* frame = nullptr;
    bool updateQueued = false;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == toolBarUpdateEvent()) {
            // Cleared before the update, so a change made while the buttons are being asked can
            // queue another pass.
            updateQueued = false;
            if (frame)
                frame->updateToolBar();
            return true;
        }
        // The base class handles the event first; the buttons then follow the state the window has
        // reached.
        const bool result = QWidget::event(event);
        if (frame && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
            frame->updateToolBar();
        return result;
    }
    void closeEvent(QCloseEvent* event) override {
        // Without a frame, once the destructor has cleared the pointer, nobody is asked and the
        // close is accepted.
        if (frame && !FrameAccess::close(*frame)) {
            event->ignore();
            return;
        }
        event->accept();
    }
};

// The user's input anywhere in the program: a click, a key or the wheel may change what the
// commands may do (a selection, a mode of a view), so the frames update once it is handled.
class InputWatch : public QObject {
  public:
    using QObject::QObject;
    // The filter runs before the target has handled the input, so the update is posted instead of
    // run here. It returns false in every case, so no input is swallowed.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Drop:
            updateToolBarsWhenIdle();
            break;
        default:
            break;
        }
        return false;
    }
};

void watchInput() {
    // The application owns the filter; the QPointer turns null when it is deleted, so a later
    // application object gets a filter of its own.
    static QPointer<InputWatch> watch;
    if (watch || !qApp)
        return;
    watch = new InputWatch(qApp);
    qApp->installEventFilter(watch);
}

int& waitCursors() {
    static int count = 0;
    return count;
}

} // namespace

// Climbs to the top-level widget, so a pane deep inside a frame finds it; a window whose top level
// is no frame, such as a dialog, gives nullptr.
FrameWindow* frameOf(const Window& window) {
    QWidget* w = widgetOf(window);
    auto* top = w ? dynamic_cast<FrameWidget*>(w->window()) : nullptr;
    return top ? top->frame : nullptr;
}

// Without a frame, all live frames get a queued update; with one, its buttons are current on
// return, unless the command destroyed it.
void commandDone(FrameWindow* frame) {
    if (!frame)
        updateToolBarsWhenIdle();
    else if (frameAlive(frame))
        frame->updateToolBar();
}

void updateToolBarsWhenIdle() {
    for (FrameWindow* frame : liveFrames()) {
        auto* w = static_cast<FrameWidget*>(widgetOf(*frame));
        // One pending event per frame is enough: ten key presses before the loop runs cost one
        // update.
        if (!w || w->updateQueued)
            continue;
        w->updateQueued = true;
        QCoreApplication::postEvent(w, new QEvent(toolBarUpdateEvent()));
    }
}

struct FrameWindow::FrameImpl {
    QToolBar* toolBar = nullptr;
    // Command id to button. The actions belong to the toolbar, so the map must be emptied whenever
    // the bar is deleted. Separators have no entry.
    std::map<int, QAction*> actions;
    QTimer* updates = nullptr;
};

namespace {
std::unique_ptr<Window::Impl> frameImpl(int width, int height) {
    // Qt needs its application object before the first widget, and this runs as the base class is
    // being initialised, ahead of the constructor's body.
    ensureToolkit();
    auto* w = new FrameWidget();
    w->resize(width, height);
    return std::make_unique<Window::Impl>(w);
}
} // namespace

FrameWindow::FrameWindow(std::string_view caption, int width, int height)
    : Window(frameImpl(width, height)), frame_(std::make_unique<FrameImpl>()) {
    static_cast<FrameWidget*>(widgetOf(*this))->frame = this;
    setCaption(caption);
    frame_->updates = new QTimer(widgetOf(*this));
    frame_->updates->setInterval(500);
    // The widget is both the timer's parent and the connection's context, so the ticks end with
    // the widget.
    QObject::connect(frame_->updates, &QTimer::timeout, widgetOf(*this),
                     [this] { updateToolBar(); });
    frame_->updates->start();
    liveFrames().push_back(this);
    watchInput();
}

FrameWindow::~FrameWindow() {
    // Leaving the list comes first, so that no update reaches a frame being torn down. The
    // widget's back pointer is cleared because the base class part, destroyed later, still has to
    // do with the widget.
    std::vector<FrameWindow*>& frames = liveFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (QWidget* w = widgetOf(*this))
        static_cast<FrameWidget*>(w)->frame = nullptr;
    if (hasCapture())
        releaseMouse();
}

void FrameWindow::setView(ControlHost& view) {
    // Only the address is kept; the caller's object must outlive its use here.
    view_ = &view;
    QWidget* v = widgetOf(view);
    v->setParent(widgetOf(*this));
    // Qt hides a widget when its parent changes, so it has to be shown again.
    v->show();
    layoutBars();
}

void FrameWindow::setClient(Window& client) {
    client_ = &client;
    QWidget* v = widgetOf(client);
    v->setParent(widgetOf(*this));
    v->show();
    layoutBars();
}

// Takes the height of each bar not hidden off the widget's. With a height of 600, a menu of 22, a
// toolbar of 30 and a status bar of 20, the view spans 52 to 580. In a window too low for its
// bars, the bottom is held at the top, so the height is 0 and not negative. isHidden is used
// because isVisible is false for every bar until the window itself is shown.
Rect FrameWindow::viewRect() const {
    const QWidget* w = widgetOf(*this);
    int top = 0;
    if (Menu* m = menu())
        if (QWidget* bar = menuBarWidget(*m))
            top += !bar->isHidden() ? bar->sizeHint().height() : 0;
    if (frame_->toolBar && !frame_->toolBar->isHidden())
        top += frame_->toolBar->sizeHint().height();
    int bottom = w->height();
    if (StatusBar* s = statusBar())
        if (QWidget* bar = statusBarWidget(*s); bar && !bar->isHidden())
            bottom -= bar->sizeHint().height();
    return Rect{0, top, w->width(), std::max(top, bottom)};
}

void FrameWindow::layoutBars() {
    QWidget* w = widgetOf(*this);
    int top = 0;
    if (Menu* m = menu())
        if (QWidget* bar = menuBarWidget(*m))
            top += !bar->isHidden() ? bar->sizeHint().height() : 0;
    if (frame_->toolBar) {
        const int h = frame_->toolBar->sizeHint().height();
        frame_->toolBar->setGeometry(0, top, w->width(), h);
    }
    if (StatusBar* s = statusBar())
        if (QWidget* bar = statusBarWidget(*s)) {
            const int h = bar->sizeHint().height();
            bar->setGeometry(0, w->height() - h, w->width(), h);
        }
    const Rect r = viewRect();
    if (view_)
        widgetOf(*view_)->setGeometry(r.left, r.top, r.width(), r.height());
    if (client_)
        widgetOf(*client_)->setGeometry(r.left, r.top, r.width(), r.height());
}

// The sizes passed in are not needed: the layout reads them from the widget.
void FrameWindow::onSize(int, int) {
    layoutBars();
}

void FrameWindow::setToolBar(const std::vector<ToolButton>& buttons) {
    delete frame_->toolBar;
    // The old actions died with the old bar, so their pointers go before anything can look them
    // up.
    frame_->actions.clear();
    auto* bar = new QToolBar(widgetOf(*this));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    for (const ToolButton& b : buttons) {
        if (b.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(toQString(b.text));
        const std::string tip = menuPrompt(b.id);
        if (!tip.empty())
            a->setStatusTip(toQString(tip));
        // The command's string holds the prompt, a newline and the tip: "Open a file\nOpen" gives
        // "Open". Without a newline the button's own text is the tip.
        const std::string tool = loadString(b.id);
        const std::size_t nl = tool.find('\n');
        a->setToolTip(toQString(nl == std::string::npos ? b.text : tool.substr(nl + 1)));
        // Copied because b refers to the caller's vector, which may be gone when the button is
        // pressed.
        const int id = b.id;
        QObject::connect(a, &QAction::triggered, bar, [this, id] { dispatchCommand(id); });
        frame_->actions[id] = a;
    }
    frame_->toolBar = bar;
    // Shown before the layout, since a new widget counts as hidden and viewRect would leave no
    // room for it.
    bar->show();
    layoutBars();
    updateToolBar();
}

bool FrameWindow::toolBarVisible() const {
    return frame_->toolBar && !frame_->toolBar->isHidden();
}

void FrameWindow::showToolBar(bool visible) {
    if (frame_->toolBar)
        frame_->toolBar->setVisible(visible);
    layoutBars();
}

bool FrameWindow::statusBarVisible() const {
    StatusBar* s = statusBar();
    QWidget* bar = s ? statusBarWidget(*s) : nullptr;
    return bar && !bar->isHidden();
}

void FrameWindow::showStatusBar(bool visible) {
    if (StatusBar* s = statusBar())
        if (QWidget* bar = statusBarWidget(*s))
            bar->setVisible(visible);
    layoutBars();
}

// isCommandEnabled runs here for each button, also on every timer tick, so an override should be
// quick and change nothing.
void FrameWindow::updateToolBar() {
    for (auto& [id, action] : frame_->actions)
        action->setEnabled(FrameAccess::enabled(*this, id));
}

bool FrameWindow::hasToolButton(int id) const {
    return frame_->actions.count(id) != 0;
}

bool FrameWindow::toolButtonEnabled(int id) const {
    auto it = frame_->actions.find(id);
    return it != frame_->actions.end() && it->second->isEnabled();
}

void FrameWindow::dispatchCommand(int id) {
    // The command may destroy this frame, so no member may be touched after this call without a
    // check.
    Window::dispatchCommand(id);
}

void FrameWindow::pressToolButton(int id) {
    // Refreshed first, so the press is judged by the present state and not by that of the last
    // update.
    updateToolBar();
    auto it = frame_->actions.find(id);
    if (it != frame_->actions.end() && it->second->isEnabled())
        it->second->trigger();
}

Placement FrameWindow::placement() const {
    const QWidget* w = widgetOf(*this);
    Placement p;
    p.minimized = w->isMinimized();
    p.maximized = w->isMaximized();
    const QRect r = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    // Right and bottom come from the width and height because QRect's own edges are inclusive:
    // left 100 and width 640 give 740 here, where r.right() is 739.
    p.normal = Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return p;
}

void FrameWindow::setPlacement(const Placement& p) {
    QWidget* w = widgetOf(*this);
    // An empty rectangle keeps the present geometry. The rectangle is set before maximising, so
    // that it is the one the window returns to when restored.
    if (p.normal.width() > 0 && p.normal.height() > 0)
        w->setGeometry(p.normal.left, p.normal.top, p.normal.width(), p.normal.height());
    if (p.maximized)
        w->showMaximized();
    else
        w->showNormal();
}

void FrameWindow::requestClose() {
    // close() sends the close event, which asks onClose, and returns false when that refused; the
    // frame then stays open and unmarked.
    if (widgetOf(*this)->close())
        closed_ = true;
}

void FrameWindow::captureMouse() {
    widgetOf(*this)->grabMouse();
}

void FrameWindow::releaseMouse() {
    widgetOf(*this)->releaseMouse();
}

bool FrameWindow::hasCapture() const {
    return QWidget::mouseGrabber() == widgetOf(*this);
}

void FrameWindow::setWaitCursor(bool on) {
    if (on) {
        // Only the first on sets the cursor and only the last off restores it: on, on, off leaves
        // it shown, and the next off removes it. An off with the count at 0 does nothing.
        if (waitCursors()++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitCursors() > 0) {
        if (--waitCursors() == 0)
            QApplication::restoreOverrideCursor();
    }
}

bool FrameWindow::waitCursorShown() {
    return waitCursors() > 0;
}

} // namespace ui
