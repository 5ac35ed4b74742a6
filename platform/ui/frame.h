// The main window of a program: a menu bar (Window::setMenu), a toolbar of command buttons, a
// status bar of panes, and one view (a form of controls) filling the rest; its placement on the
// screen, the close request the program may refuse, mouse capture and the wait cursor.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class ControlHost;

// A button of a toolbar: a command id and its text; id 0 is a gap between groups.
struct ToolButton {
    int id = 0;
    std::string text;
};

// Where a main window stands: shown minimised or maximised, and its normal rectangle (pixels of
// the screen).
struct Placement {
    bool minimized = false;
    bool maximized = false;
    Rect normal;
};

class NST_EXPORT FrameWindow : public Window {
  public:
    // Caption and size in pixels.
    FrameWindow(std::string_view caption, int width, int height);
    ~FrameWindow() override;

    // The view shown between the toolbar and the status bar (it becomes the frame's child).
    void setView(ControlHost& view);
    ControlHost* view() const { return view_; }
    // A window of another kind (a splitter of panes) in the view's place.
    void setClient(Window& client);
    Window* client() const { return client_; }
    // The rectangle the view fills (pixels of the frame's client area).
    Rect viewRect() const;

    // A toolbar under the menu bar; each button sends its command as the menu does, with the
    // command's prompt as its tip.
    //
    // The buttons follow isCommandEnabled at these moments, so that what a user sees (and what a
    // test reads right after an action) is current without waiting for anything:
    // - at once, at the end of every command the frame dispatches (its menus, toolbar,
    //   accelerators and pop-up menus, a WM_COMMAND through its procedure, dispatchCommand called
    //   by the program or a test), and of every command of a window inside the frame (its view,
    //   its panes: a button, a pop-up menu of theirs);
    // - at once when the frame is shown or activated, and when the toolbar is set;
    // - at once when the program calls updateToolBar(): a program calls it where its document or
    //   mode changes outside a command (an open during its start, the first update of its view);
    // - queued, once, when the event loop next handles its posted events (the loop going idle):
    //   after a click, a key or the wheel in any window of the program, after each timer tick and
    //   posted message a window handles, and after a command or a control notification in a
    //   dialog; a test that drives such a change flushes the queue (ui::pumpMessages) before it
    //   reads a button;
    // - and twice a second while the frame lives, a safety net for a change none of these sees.
    void setToolBar(const std::vector<ToolButton>& buttons);
    bool toolBarVisible() const;
    void showToolBar(bool visible);
    bool statusBarVisible() const;
    void showStatusBar(bool visible);
    // Enables each toolbar button by isCommandEnabled now.
    void updateToolBar();
    // The toolbar's button of a command (for tests): whether it exists and is enabled.
    bool hasToolButton(int id) const;
    bool toolButtonEnabled(int id) const;
    // Presses a toolbar button as the user does (nothing when it is disabled).
    void pressToolButton(int id);

    Placement placement() const;
    // Applies a placement: the normal rectangle, then shown normal or maximised (never minimised:
    // a minimised placement is shown normal).
    void setPlacement(const Placement& placement);

    // Runs the command (onCommand) and brings the toolbar up to date before it returns. Final:
    // a frame of a program handles its commands in onCommand and cannot skip the update.
    void dispatchCommand(int id) final;

    // The close request as the close box makes it: onClose decides.
    void requestClose();
    bool closed() const { return closed_; }

    // Mouse capture for the frame (a long operation keeps the clicks from other windows).
    void captureMouse();
    void releaseMouse();
    bool hasCapture() const;
    // The wait cursor over the whole program, counted (each on needs an off).
    static void setWaitCursor(bool on);
    static bool waitCursorShown();

    struct FrameImpl;

  protected:
    // The close request: true lets the window close (the program ends with its last window).
    virtual bool onClose() { return true; }
    // Whether a command may run now (toolbar buttons; menus use onInitMenuPopup).
    virtual bool isCommandEnabled(int) { return true; }
    void onSize(int cx, int cy) override;

  private:
    friend struct FrameAccess;
    void layoutBars();
    ControlHost* view_ = nullptr;
    Window* client_ = nullptr;
    std::unique_ptr<FrameImpl> frame_;
    bool closed_ = false;
};

} // namespace ui
