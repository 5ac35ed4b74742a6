// Menus, status bars and prompt strings of windows.
//
// A menu is built from a plain template (MenuItem): a menu bar on a window (Window::setMenu) or a
// pop-up menu shown at a point (Window::trackPopupMenu). Each time a menu or sub-menu opens, the
// window's onInitMenuPopup gets it and enables or disables its entries; while the user moves
// through a menu the window's onMenuSelect gets the highlighted command (0 for a sub-menu or a
// separator, kMenuClosed when the menu closes); a chosen entry reaches the window's onCommand, as
// a button's click does.
//
// A status bar (Window::createStatusBar) is a row of panes at the bottom of the window. While a
// menu is open its first pane shows the prompt string of the highlighted command, and the idle
// string (kIdsIdleMessage) once the menu closes: the window's default onMenuSelect does that.
//
// Prompt strings come from the program's string table (setString / loadString): the text of a
// command's id up to its first line break (what follows is the tool tip). Commands of the
// window's own system menu (0xF000-0xF1EF) take the string 0xEF00 + (id - 0xF000) / 16.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace ui {

// The string shown in a status bar while no menu is open ("Ready").
constexpr int kIdsIdleMessage = 57345;
// onMenuSelect's id when the menu closed.
constexpr int kMenuClosed = -1;

// The string table of the program.
NST_EXPORT void setString(int id, std::string_view text);
// The text of an id, empty when the table has none.
NST_EXPORT std::string loadString(int id);
// The prompt of a command id (see above); empty for 0 and ids without a string.
NST_EXPORT std::string menuPrompt(int commandId);
// The string id that holds a command's prompt: the id itself, or the system command's string.
NST_EXPORT int promptStringId(int commandId);

// One entry of a menu template: a command, a pop-up with its own entries, or a separator line.
struct NST_EXPORT MenuItem {
    int id = 0;
    std::string text;
    std::vector<MenuItem> items;
    bool popup = false;
    bool separator = false;

    static MenuItem command(int id, std::string text);
    static MenuItem subMenu(std::string text, std::vector<MenuItem> items);
    static MenuItem line();
};

// A menu or sub-menu as it opens (or as a test looks at it): its entries by position.
class NST_EXPORT MenuPopup {
  public:
    MenuPopup();
    ~MenuPopup();
    MenuPopup(const MenuPopup&);
    MenuPopup& operator=(const MenuPopup&);

    bool valid() const;
    int count() const;
    // The command id of an entry; 0 for a separator or a sub-menu.
    int id(int index) const;
    bool isSubMenu(int index) const;
    bool isSeparator(int index) const;
    std::string text(int index) const;
    MenuPopup subMenu(int index) const;
    bool enabled(int index) const;
    void enable(int index, bool on);
    // The check mark of an entry.
    bool checked(int index) const;
    void check(int index, bool on);
    // Removes the entry at a position (a command, separator or sub-menu).
    void remove(int index);
    // The position of a command id in this menu (-1 when it has none).
    int indexOf(int id) const;
    // The window's onInitMenuPopup for this menu, as opening it runs it.
    void update() const;
    // Chooses a command as the user does: runs the window's onCommand, unless the entry is
    // disabled (then false). Searches sub-menus too.
    bool choose(int id) const;

    struct Data;
    explicit MenuPopup(std::shared_ptr<Data> d);

  private:
    std::shared_ptr<Data> d_;
};

// The menu bar of a window.
class NST_EXPORT Menu {
  public:
    ~Menu();
    // The pop-ups of the bar, left to right.
    int count() const;
    std::string text(int index) const;
    MenuPopup popup(int index) const;
    // The pop-up of the bar (at any depth) that holds a command id.
    MenuPopup popupOf(int id) const;

    struct Impl;
    explicit Menu(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// A pane of a status bar: its width in pixels, or the rest of the bar.
struct StatusPane {
    int width = 0;
    bool stretch = false;
};

class NST_EXPORT StatusBar {
  public:
    ~StatusBar();
    int paneCount() const;
    void setText(int pane, std::string_view text);
    std::string text(int pane) const;
    int height() const;
    // The bar's rectangle in the window's client area.
    Rect rect() const;
    void setRect(const Rect& r);

    struct Impl;
    explicit StatusBar(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
