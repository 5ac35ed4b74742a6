// Window procedures for the programs that watch messages of windows they do not own (the
// window-subclassing hooks of the workbench's part open dialog).
//
// Every window has a message procedure, the window's own handling until one is set. The layer
// hands a window's messages to it as the system's window procedure received them:
// - WM_COMMAND: a button click, a menu command, a control's notification (wParam: the id in the
//   low word, the notification in the high word: 0 click, 1 change, 5 double click);
// - WM_NOTIFY: the notifications a chooser or control sends its host (sendWindowMessage);
// - WM_ENTERIDLE: the event loop of a modal dialog goes idle (wParam 0, lParam the dialog's
//   handle), sent to the dialog's owner;
// - WM_NCDESTROY: the window is being destroyed (its last message);
// - user messages sent with sendWindowMessage.
// A procedure passes a message on with callWindowProc(previous, ...); the default handling does
// what the window would have done.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/window.h"

#include <cstdint>

namespace ui {

constexpr unsigned kWmNcDestroy = 0x0082;
constexpr unsigned kWmNotify = 0x004E;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kWmEnterIdle = 0x0121;

// Notification codes in the high word of WM_COMMAND's wParam.
constexpr int kNotifyClicked = 0;
constexpr int kNotifyChanged = 1;
constexpr int kNotifyDoubleClicked = 5;

// A window's handle is its object.
using WindowProc = std::intptr_t (*)(Window* window, unsigned message, std::intptr_t wParam,
                                     std::intptr_t lParam);

// Replaces the window's procedure; returns the previous one (nullptr: the default handling).
NST_EXPORT WindowProc setWindowProc(Window& window, WindowProc proc);
NST_EXPORT WindowProc windowProc(const Window& window);
// Calls a procedure (nullptr: defaultWindowProc).
NST_EXPORT std::intptr_t callWindowProc(WindowProc proc, Window* window, unsigned message,
                                        std::intptr_t wParam, std::intptr_t lParam);
// The window's own handling: WM_COMMAND runs the click, change or double-click handling of the
// id; a user message runs the window's message handler; the others do nothing (0).
NST_EXPORT std::intptr_t defaultWindowProc(Window* window, unsigned message, std::intptr_t wParam,
                                           std::intptr_t lParam);
// Hands a message to the window's procedure.
NST_EXPORT std::intptr_t sendWindowMessage(Window& window, unsigned message, std::intptr_t wParam,
                                           std::intptr_t lParam);

// The window a modal dialog belongs to (nullptr: none), which gets its WM_ENTERIDLE; and the
// window a child window lies in (a panel inside a chooser).
NST_EXPORT void setOwnerWindow(Window& window, Window* owner);
NST_EXPORT Window* ownerWindow(const Window& window);
NST_EXPORT void setParentWindow(Window& window, Window* parent);
NST_EXPORT Window* parentWindow(const Window& window);

// What the modal loop of a dialog does when it goes idle: WM_ENTERIDLE to the dialog's owner
// (nothing without one). The layer calls it; tests call it to stand for an idle moment.
NST_EXPORT void enterIdle(Window& dialog);

} // namespace ui
