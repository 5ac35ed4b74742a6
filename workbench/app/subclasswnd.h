// Hooks that watch the messages of windows the workbench does not own: any number of hooks on one
// window form a chain, newest first, and the window's procedure is replaced only once. One
// process-wide map leads from a window to the first hook of its chain.
//
// On this platform a window's procedure is the one of platform/ui/msghook.h: its commands,
// notifications, the owner's idle message of a modal loop and the destruction message reach the
// hooks as WM_COMMAND, WM_NOTIFY, WM_ENTERIDLE and WM_NCDESTROY.
#pragma once

#include "platform/ui/msghook.h"

#include <cstdint>
#include <map>

namespace ui {
class ControlHost;
}

class CSubclassWnd {
  public:
    CSubclassWnd() = default;
    virtual ~CSubclassWnd();
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // A window: the hook joins that window's chain; nullptr: the hook leaves its window's chain.
    // 1. A hook sits on one window at a time; detach before attaching elsewhere.
    int AttachTo(ui::Window* window);
    // Sees a message before the window: the default passes it to the next hook, or to the
    // window's previous procedure at the end of the chain.
    virtual std::intptr_t HandleMessage(unsigned message, std::intptr_t wParam,
                                        std::intptr_t lParam);

    static std::map<ui::Window*, CSubclassWnd*>& GetHookMap();
    static void AddHook(ui::Window* window, CSubclassWnd* hook);
    static void RemoveHook(CSubclassWnd* hook);
    static void RemoveAllHooks(ui::Window* window);
    static CSubclassWnd* FindHook(ui::Window* window);
    // The procedure of every hooked window.
    static std::intptr_t HookedWindowProc(ui::Window* window, unsigned message,
                                          std::intptr_t wParam, std::intptr_t lParam);

    ui::Window* m_hWnd = nullptr;           // the hooked window
    ui::WindowProc m_pOldWndProc = nullptr; // the window's previous procedure
    CSubclassWnd* m_pNext = nullptr;        // the next hook of the same window
};

// The pair of hooks that runs a dialog's enabling rules once after every burst of commands and
// notifications, when the modal loop of the dialog's chooser goes idle.
class DialogUpdateHooks {
  public:
    class CommandHook : public CSubclassWnd {
      public:
        std::intptr_t HandleMessage(unsigned message, std::intptr_t wParam,
                                    std::intptr_t lParam) override;
        DialogUpdateHooks* m_pOwner = nullptr;
    };
    class IdleHook : public CSubclassWnd {
      public:
        std::intptr_t HandleMessage(unsigned message, std::intptr_t wParam,
                                    std::intptr_t lParam) override;
        DialogUpdateHooks* m_pOwner = nullptr;
        ui::ControlHost* m_pTarget = nullptr;
        ui::Window* m_hOpenDialog = nullptr;
    };

    // The command hook goes on the dialog's own window, the idle hook on the owner of the chooser
    // the dialog lies in (its parent window).
    void AttachDialog(ui::ControlHost* dialog);

    // Members in this order: the idle hook goes first when the pair is destroyed.
    CommandHook m_commandHook;
    IdleHook m_idleHook;
    ui::ControlHost* m_pDialog = nullptr;
    int m_pending = 0;
};
