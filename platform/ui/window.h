// Windows of the window programs, without a toolkit type in sight: timers and user messages (a
// view's WM_TIMER and WM_USER+n), and the base of every window (caption, visibility, enabling).
//
// Where the system "sends" a message the handler is called directly (sendMessage, re-entrantly as
// on the original); where it "posts", the call is queued (postMessage) and runs from the event
// loop, also from the nested loop of a modal dialog or message box. Timers run from every event
// loop as well; a timer whose handler is still running (it showed a box, say) skips its ticks
// until the handler returns, so a handler never runs inside itself.
#pragma once

#include "platform/nstexport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Menu;
class MenuPopup;
struct MenuItem;
class StatusBar;
struct StatusPane;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(const Rect& r) const {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
};

// The primary display's rectangle in pixels (a window whose corners lie outside it is off the
// display).
NST_EXPORT Rect screenRect();

// The first user message number (WM_USER); the system's messages are kUserMessage + n.
constexpr unsigned kUserMessage = 0x0400;

class NST_EXPORT MessageTarget {
  public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    // Starts timer `id` with a period in milliseconds; a timer of the same id is replaced.
    void setTimer(int id, int milliseconds);
    // Stops timer `id`; false when it was not running.
    bool killTimer(int id);
    bool hasTimer(int id) const;

    // Queues a message; onMessage runs from the event loop.
    void postMessage(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    // Calls onMessage at once and returns its result.
    std::intptr_t sendMessage(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

  protected:
    virtual void onTimer(int id);
    virtual std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam);

  private:
    friend struct TimerHost;
    void deliverTimer(int id);
    std::intptr_t deliverMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam);
    std::unique_ptr<struct TimerHost> timers_;
};

// The base of every window: a toolkit window behind it (see qtbridge.h).
class NST_EXPORT Window : public MessageTarget {
  public:
    ~Window() override;

    void setCaption(std::string_view text);
    std::string caption() const;
    // Shows or hides the window (a top-level window comes to the front).
    void show(bool visible = true);
    bool visible() const;
    void enable(bool enabled = true);
    bool enabled() const;
    // The client area in pixels.
    Rect clientRect() const;
    // A top-level window's rectangle on the screen (pixels), and moving and sizing it there.
    Rect windowRect() const;
    void setWindowRect(const Rect& r);
    // Raises a top-level window and gives it the focus (a second start's "activate").
    void activate();
    // Shows a top-level window minimised; minimized() while it is.
    void minimize();
    bool minimized() const;
    // Keeps a top-level window above all others, or lets it go back among them.
    void setTopmost(bool topmost);
    // Centres a top-level window on its screen.
    void centerWindow();

    // ---- menus and status bar (menu.h) ----
    // Puts a menu bar at the top of the window: the controls move down by its height and the
    // window grows by it.
    Menu& setMenu(const std::vector<MenuItem>& bar);
    Menu* menu() const;
    // Shows a pop-up menu at a point of the window (pixels) and returns when it closed; a chosen
    // command reaches onCommand then. Returns the command id, 0 when none was chosen.
    int trackPopupMenu(const MenuItem& popup, int x, int y);
    // Adds entries to the window's system menu (a separator, "&About ..."). The window system
    // owns that menu here, so the entries open as the window's context menu (a right click on
    // it); a chosen entry reaches onCommand like any menu command.
    void appendSystemMenu(const std::vector<MenuItem>& items);
    // The entries added so far (a separator is MenuItem::line()).
    const std::vector<MenuItem>& systemMenuItems() const;
    // The window's icon, by the program's icon resource id (0: none set). The id is kept for the
    // program and its tests; the toolkit draws a standard icon of the window system for it.
    void setIconId(int id);
    int iconId() const;
    // A keyboard accelerator of the window: the keys in their portable text form ("PgUp", "Ctrl+W")
    // send the command as its menu entry does (also while the entry is hidden or removed).
    void addAccelerator(std::string_view keys, int commandId);
    // Acts as the user pressing an accelerator's keys; false when the window has none for them.
    bool pressAccelerator(std::string_view keys);
    // Puts a status bar of panes at the bottom of the window, which grows by its height.
    StatusBar& createStatusBar(const std::vector<StatusPane>& panes);
    StatusBar* statusBar() const;

    // Called by the toolkit layer (and by tests acting as the user).
    virtual void dispatchCommand(int id);
    void dispatchInitMenuPopup(MenuPopup& popup);
    void dispatchMenuSelect(int id);
    void dispatchSize(int cx, int cy);

    struct Impl;
    Impl& impl() const { return *impl_; }

  protected:
    explicit Window(std::unique_ptr<Impl> impl);
    // A menu or sub-menu of the window is about to open: enable or disable its entries.
    virtual void onInitMenuPopup(MenuPopup& popup);
    // The highlighted menu command changed: 0 for a sub-menu or separator, kMenuClosed when the
    // menu closed. The default shows the prompt in the status bar's first pane.
    virtual void onMenuSelect(int id);
    // A command: a menu entry chosen (and, in hosts of controls, a button without a handler).
    virtual void onCommand(int id);
    // The window's client area changed its size (pixels).
    virtual void onSize(int cx, int cy);

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
