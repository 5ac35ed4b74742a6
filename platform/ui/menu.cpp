// Menus, status bars and the string table on Qt: menu templates become menus whose opening,
// highlighting and choosing reach the window's handlers.
#include "platform/ui/menu.h"

#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <map>
#include <mutex>

namespace ui {

// Copies of a MenuPopup share this handle, which watches the Qt menu without owning it. The
// QPointer turns null when Qt deletes the menu, so a MenuPopup kept too long becomes invalid
// instead of dangling.
struct MenuPopup::Data {
    explicit Data(QMenu* m) : menu(m) {}
    QPointer<QMenu> menu;
};

namespace {

constexpr int kSystemFirst = 0xF000;
constexpr int kSystemLast = 0xF1EF;
constexpr int kSystemStrings = 0xEF00;
const char* const kImplProperty = "nstWindowImpl";

// A static inside a function is built on first use, so setString also works when called from the
// start-up code of another source file.
std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

// Call this only with tableMutex held; the map has no locking of its own.
std::map<int, std::string>& table() {
    static std::map<int, std::string> t;
    return t;
}

// Gives 0 for whatever is not a plain command: null, a separator, an entry that opens a submenu,
// or an action without data. Callers can therefore treat 0 as "no command".
int actionId(const QAction* a) {
    if (!a || a->isSeparator() || a->menu())
        return 0;
    QVariant v = a->data();
    return v.isValid() ? v.toInt() : 0;
}

// Reads back the pointer that wire stores on a menu. Null means the menu was not built from a
// template here, which popupOf uses to turn away foreign menus.
Window::Impl* windowOf(const QMenu* menu) {
    if (!menu)
        return nullptr;
    QVariant v = menu->property(kImplProperty);
    return v.isValid() ? static_cast<Window::Impl*>(v.value<void*>()) : nullptr;
}

// A chosen command of a tracked pop-up, kept until the pop-up has closed.
struct Chosen {
    int id = 0;
};

void fill(Window::Impl* im, QMenu* menu, const std::vector<MenuItem>& items,
          const std::shared_ptr<Chosen>& chosen);

// The opening runs onInitMenuPopup, hovering onMenuSelect, the closing of the last open menu
// onMenuSelect(kMenuClosed).
void wire(Window::Impl* im, QMenu* menu) {
    // The lambdas below hold im as a plain pointer, so it must outlive the menu. Each tests the
    // facade when it runs, because it may be gone by then.
    menu->setProperty(kImplProperty, QVariant::fromValue(static_cast<void*>(im)));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [im, menu] {
        if (!im->facade)
            return;
        MenuPopup popup(std::make_shared<MenuPopup::Data>(menu));
        im->facade->dispatchInitMenuPopup(popup);
    });
    QObject::connect(menu, &QMenu::hovered, menu, [im](QAction* a) {
        if (im->facade)
            im->facade->dispatchMenuSelect(actionId(a));
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [im, menu] {
        // While aboutToHide runs, this menu still counts as open, and moving along the bar closes
        // one menu just before the next opens. Waiting for the next turn of the event loop lets
        // activePopupWidget tell whether any menu is left. With the menu as context, the timer is
        // dropped if the menu is deleted first.
        QTimer::singleShot(0, menu, [im] {
            if (im->facade && !QApplication::activePopupWidget())
                im->facade->dispatchMenuSelect(kMenuClosed);
        });
    });
}

// Builds the entries in template order and calls itself for submenus, handing the same record down
// so that a choice at any depth lands in one place. The separator flag is tested first and wins
// over the popup flag.
void fill(Window::Impl* im, QMenu* menu, const std::vector<MenuItem>& items,
          const std::shared_ptr<Chosen>& chosen) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.popup) {
            QMenu* sub = menu->addMenu(toQString(item.text));
            wire(im, sub);
            fill(im, sub, item.items, chosen);
        } else {
            QAction* a = menu->addAction(toQString(item.text));
            a->setData(item.id);
            const int id = item.id;
            // With a record, the choice is only noted and the window hears nothing yet; without
            // one, as under a menu bar, the command goes straight to the window. The lambda's copy
            // of the shared pointer keeps the record alive as long as the connection.
            QObject::connect(a, &QAction::triggered, menu, [im, id, chosen] {
                if (chosen)
                    chosen->id = id;
                else if (im->facade)
                    im->facade->dispatchCommand(id);
            });
        }
    }
}

// Searches depth first, so with duplicate ids the first in menu order wins, entries of an earlier
// submenu included. An id of 0 is refused because separators report 0 and would match.
QAction* findAction(const QMenu* menu, int id) {
    if (!menu || id == 0)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = findAction(a->menu(), id))
                return inner;
        } else if (actionId(a) == id) {
            return a;
        }
    }
    return nullptr;
}

// Gives null for an index out of range, which lets the MenuPopup methods below answer with 0,
// false or an empty text instead of checking the range themselves.
QAction* actionAt(const QMenu* menu, int index) {
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    return index >= 0 && index < actions.size() ? actions[index] : nullptr;
}

} // namespace

// ---- string table ----

void setString(int id, std::string_view text) {
    std::lock_guard<std::mutex> lock(tableMutex());
    table()[id] = std::string(text);
}

std::string loadString(int id) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(id);
    // The text is copied while the lock is still held, so the caller's string is unaffected by a
    // later setString. An unknown id gives an empty string.
    return it == table().end() ? std::string() : it->second;
}

// System commands share one string per block of 16 ids: 0xF020 to 0xF02F all give 0xEF00 + 0x20 /
// 16 = 0xEF02. The last id, 0xF1EF, gives 0xEF1E. Other ids are their own string number.
int promptStringId(int commandId) {
    if (commandId >= kSystemFirst && commandId <= kSystemLast)
        return kSystemStrings + (commandId - kSystemFirst) / 16;
    return commandId;
}

// Only the part before the first newline is the prompt: "Saves the list\nSave" gives "Saves the
// list". A text without a newline is returned whole.
std::string menuPrompt(int commandId) {
    if (commandId <= 0)
        return {};
    std::string text = loadString(promptStringId(commandId));
    std::size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

// ---- templates ----

MenuItem MenuItem::command(int id, std::string text) {
    MenuItem m;
    m.id = id;
    m.text = std::move(text);
    return m;
}

MenuItem MenuItem::subMenu(std::string text, std::vector<MenuItem> items) {
    MenuItem m;
    m.text = std::move(text);
    m.items = std::move(items);
    // The flag, not the presence of items, makes this a submenu, so one with an empty list still
    // becomes a menu that can be filled when it opens.
    m.popup = true;
    return m;
}

MenuItem MenuItem::line() {
    MenuItem m;
    m.separator = true;
    return m;
}

// ---- MenuPopup ----

MenuPopup::MenuPopup() = default;
MenuPopup::~MenuPopup() = default;
MenuPopup::MenuPopup(const MenuPopup&) = default;
MenuPopup& MenuPopup::operator=(const MenuPopup&) = default;
MenuPopup::MenuPopup(std::shared_ptr<Data> d) : d_(std::move(d)) {}

bool MenuPopup::valid() const {
    return d_ && d_->menu;
}

int MenuPopup::count() const {
    // Separators and submenus count too, so indexes here are positions in the menu, not numbers of
    // commands.
    return valid() ? static_cast<int>(d_->menu->actions().size()) : 0;
}

int MenuPopup::id(int index) const {
    return valid() ? actionId(actionAt(d_->menu, index)) : 0;
}

bool MenuPopup::isSubMenu(int index) const {
    QAction* a = valid() ? actionAt(d_->menu, index) : nullptr;
    return a && a->menu();
}

bool MenuPopup::isSeparator(int index) const {
    QAction* a = valid() ? actionAt(d_->menu, index) : nullptr;
    return a && a->isSeparator();
}

std::string MenuPopup::text(int index) const {
    QAction* a = valid() ? actionAt(d_->menu, index) : nullptr;
    return a ? fromQString(a->text()) : std::string();
}

MenuPopup MenuPopup::subMenu(int index) const {
    QAction* a = valid() ? actionAt(d_->menu, index) : nullptr;
    if (!a || !a->menu())
        return MenuPopup();
    return MenuPopup(std::make_shared<Data>(a->menu()));
}

bool MenuPopup::enabled(int index) const {
    QAction* a = valid() ? actionAt(d_->menu, index) : nullptr;
    return a && a->isEnabled();
}

void MenuPopup::enable(int index, bool on) {
    if (QAction* a = valid() ? actionAt(d_->menu, index) : nullptr)
        a->setEnabled(on);
}

bool MenuPopup::checked(int index) const {
    QAction* a = valid() ? actionAt(d_->menu, index) : nullptr;
    return a && a->isChecked();
}

void MenuPopup::check(int index, bool on) {
    if (QAction* a = valid() ? actionAt(d_->menu, index) : nullptr) {
        // Qt ignores setChecked on an action that is not checkable, so this must come first.
        // Unchecking leaves the entry checkable.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void MenuPopup::remove(int index) {
    if (QAction* a = valid() ? actionAt(d_->menu, index) : nullptr) {
        // removeAction only detaches the entry; deletion waits for the event loop, so a handler
        // still running on the action can finish. Later entries move up one index at once, so
        // remove several from the end backwards.
        d_->menu->removeAction(a);
        a->deleteLater();
    }
}

// Looks at this menu's own entries only and does not enter submenus, unlike choose.
int MenuPopup::indexOf(int id) const {
    for (int i = 0; i < count(); ++i)
        if (this->id(i) == id)
            return i;
    return -1;
}

void MenuPopup::update() const {
    if (!valid())
        return;
    // Emitting the signal by hand runs the handler connected in wire, so the window can bring the
    // entries up to date without the menu being shown.
    Q_EMIT d_->menu->aboutToShow();
}

// Finds the command in submenus too and triggers it as a click would, so its handler has run when
// this returns. The enabled state is taken as it stands; call update first if the window sets it
// on opening.
bool MenuPopup::choose(int id) const {
    QAction* a = valid() ? findAction(d_->menu, id) : nullptr;
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// ---- Menu (the bar) ----

struct Menu::Impl {
    QPointer<QMenuBar> bar;
};

Menu::Menu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the implementation needs its full type. The bar itself is not
// deleted with the Menu; it belongs to its parent widget.
Menu::~Menu() = default;

int Menu::count() const {
    return impl_->bar ? static_cast<int>(impl_->bar->actions().size()) : 0;
}

std::string Menu::text(int index) const {
    if (!impl_->bar)
        return {};
    const QList<QAction*> actions = impl_->bar->actions();
    return index >= 0 && index < actions.size() ? fromQString(actions[index]->text())
                                                : std::string();
}

// A command placed directly on the bar has no menu and gives an invalid MenuPopup, as does an
// index out of range.
MenuPopup Menu::popup(int index) const {
    if (!impl_->bar)
        return MenuPopup();
    const QList<QAction*> actions = impl_->bar->actions();
    if (index < 0 || index >= actions.size() || !actions[index]->menu())
        return MenuPopup();
    return MenuPopup(std::make_shared<MenuPopup::Data>(actions[index]->menu()));
}

MenuPopup Menu::popupOf(int id) const {
    // The innermost pop-up whose own entries hold the id.
    std::function<QMenu*(QMenu*)> search = [&](QMenu* m) -> QMenu* {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                if (QMenu* inner = search(a->menu()))
                    return inner;
            } else if (actionId(a) == id) {
                return m;
            }
        }
        return nullptr;
    };
    if (!impl_->bar)
        return MenuPopup();
    for (QAction* a : impl_->bar->actions())
        if (a->menu())
            if (QMenu* m = search(a->menu()))
                return MenuPopup(std::make_shared<MenuPopup::Data>(m));
    return MenuPopup();
}

QWidget* menuBarWidget(const Menu& menu) {
    return menu.impl().bar.data();
}

std::unique_ptr<Menu> makeMenuBar(Window& window, const std::vector<MenuItem>& bar) {
    Window::Impl* im = &window.impl();
    auto* menuBar = new QMenuBar(im->widget);
    // Keeps the bar a widget inside the window, even on desktops that would move it to a shared
    // bar at the top of the screen.
    menuBar->setNativeMenuBar(false);
    for (const MenuItem& item : bar) {
        if (item.popup) {
            QMenu* m = menuBar->addMenu(toQString(item.text));
            wire(im, m);
            fill(im, m, item.items, nullptr);
        } else if (!item.separator) {
            // Separators at bar level are dropped and take no index: with File, a separator and
            // Help, Help is at index 1.
            QAction* a = menuBar->addAction(toQString(item.text));
            a->setData(item.id);
            const int id = item.id;
            QObject::connect(a, &QAction::triggered, menuBar, [im, id] {
                if (im->facade)
                    im->facade->dispatchCommand(id);
            });
        }
    }
    auto impl = std::make_unique<Menu::Impl>();
    impl->bar = menuBar;
    return std::make_unique<Menu>(std::move(impl));
}

// Only the items of the template are used, not its own text or id. Passing a record to fill makes
// a choice wait there until chosenCommand fetches it, instead of being dispatched during the
// click.
QMenu* makePopupMenu(Window& window, const MenuItem& popup, QWidget* parent) {
    Window::Impl* im = &window.impl();
    auto* menu = new QMenu(parent);
    auto chosen = std::make_shared<Chosen>();
    wire(im, menu);
    fill(im, menu, popup.items, chosen);
    menu->setProperty("nstTracked", true);
    // The chosen command, read once the menu closed.
    menu->setProperty("nstChosen", QVariant::fromValue(static_cast<void*>(chosen.get())));
    return menu;
}

MenuPopup popupOf(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu || !windowOf(menu))
        return MenuPopup();
    return MenuPopup(std::make_shared<MenuPopup::Data>(menu));
}

// Gives 0 when the menu closed without a choice, and for null or a widget that makePopupMenu did
// not build.
int chosenCommand(QWidget* trackedMenu) {
    QVariant v = trackedMenu ? trackedMenu->property("nstChosen") : QVariant();
    return v.isValid() ? static_cast<Chosen*>(v.value<void*>())->id : 0;
}

// ---- StatusBar ----

struct StatusBar::Impl {
    QPointer<QStatusBar> bar;
    // In template order, which is the numbering setText and text use, whatever the order on
    // screen.
    std::vector<QPointer<QLabel>> panes;
};

StatusBar::StatusBar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StatusBar::~StatusBar() = default;

int StatusBar::paneCount() const {
    return static_cast<int>(impl_->panes.size());
}

void StatusBar::setText(int pane, std::string_view text) {
    if (pane >= 0 && pane < paneCount() && impl_->panes[pane])
        impl_->panes[pane]->setText(toQString(text));
}

std::string StatusBar::text(int pane) const {
    if (pane >= 0 && pane < paneCount() && impl_->panes[pane])
        return fromQString(impl_->panes[pane]->text());
    return {};
}

int StatusBar::height() const {
    return impl_->bar ? impl_->bar->height() : 0;
}

Rect StatusBar::rect() const {
    if (!impl_->bar)
        return {};
    QRect g = impl_->bar->geometry();
    // The right and bottom edges are exclusive, one past the last pixel: left 0 and width 800 give
    // right 800, where QRect::right() would give 799.
    return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void StatusBar::setRect(const Rect& r) {
    if (impl_->bar)
        impl_->bar->setGeometry(r.left, r.top, r.width(), r.height());
}

QWidget* statusBarWidget(const StatusBar& bar) {
    return bar.impl().bar.data();
}

std::unique_ptr<StatusBar> makeStatusBar(Window& window, const std::vector<StatusPane>& panes) {
    QWidget* parent = window.impl().widget;
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    auto impl = std::make_unique<StatusBar::Impl>();
    impl->bar = bar;
    for (const StatusPane& p : panes) {
        auto* label = new QLabel(bar);
        // Without this QLabel guesses the format, and a text that looks like markup would be
        // rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        if (p.stretch) {
            // Stretching panes share the free width on the left, while fixed ones are added as
            // permanent widgets and stand at the right end. A fixed pane listed first therefore
            // still appears after the stretching ones.
            bar->addWidget(label, 1);
        } else {
            label->setFixedWidth(p.width);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            bar->addPermanentWidget(label);
        }
        impl->panes.push_back(label);
    }
    // Gives the bar its natural size now, so height() is usable before any layout has placed it.
    bar->adjustSize();
    return std::make_unique<StatusBar>(std::move(impl));
}

} // namespace ui
