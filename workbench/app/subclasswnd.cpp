// The hook chains of windows and the dialog update pair.
#include "workbench/app/subclasswnd.h"

#include "platform/ui/dialog.h"

// Puts hooks in front of a window's procedure and takes them out again, then uses two of them to
// update a dialog's enabling. HookedWindowProc looks up the newest hook in the shared map; each
// hook passes the message along m_pNext, and the last one calls the saved procedure. The map and
// the links hold plain pointers, so a hook must leave its chain before it dies, which this
// destructor sees to.
CSubclassWnd::~CSubclassWnd() {
    if (m_hWnd)
        AttachTo(nullptr);
}

int CSubclassWnd::AttachTo(ui::Window* window) {
    if (window) {
        AddHook(window, this);
    } else {
        // RemoveHook finds the chain through m_hWnd, so that pointer is cleared only afterwards.
        RemoveHook(this);
        m_pOldWndProc = nullptr;
    }
    m_hWnd = window;
    return 1;
}

std::intptr_t CSubclassWnd::HandleMessage(unsigned message, std::intptr_t wParam,
                                          std::intptr_t lParam) {
    if (m_pNext)
        return m_pNext->HandleMessage(message, wParam, lParam);
    return ui::callWindowProc(m_pOldWndProc, m_hWnd, message, wParam, lParam);
}

std::map<ui::Window*, CSubclassWnd*>& CSubclassWnd::GetHookMap() {
    static std::map<ui::Window*, CSubclassWnd*> map;
    return map;
}

void CSubclassWnd::AddHook(ui::Window* window, CSubclassWnd* hook) {
    std::map<ui::Window*, CSubclassWnd*>& map = GetHookMap();
    auto it = map.find(window);
    CSubclassWnd* first = it == map.end() ? nullptr : it->second;
    hook->m_pNext = first;
    map[window] = hook;
    // A later hook copies the saved procedure. Asking the window again would return
    // HookedWindowProc itself, and the end of the chain would call its own start. After A and then
    // B attach, the order is B, A, saved procedure.
    if (first)
        hook->m_pOldWndProc = first->m_pOldWndProc;
    else
        hook->m_pOldWndProc = ui::setWindowProc(*window, &CSubclassWnd::HookedWindowProc);
}

void CSubclassWnd::RemoveHook(CSubclassWnd* hook) {
    std::map<ui::Window*, CSubclassWnd*>& map = GetHookMap();
    auto it = map.find(hook->m_hWnd);
    // A hook without a window, or whose window has no chain, is left as it is.
    if (!hook->m_hWnd || it == map.end())
        return;
    if (it->second == hook) {
        if (hook->m_pNext) {
            it->second = hook->m_pNext;
        } else {
            map.erase(it);
            // The last hook is gone, so the window gets its own procedure back.
            ui::setWindowProc(*hook->m_hWnd, hook->m_pOldWndProc);
        }
    } else {
        // A hook further down is unlinked from its predecessor; the map entry and the window's
        // procedure stay.
        for (CSubclassWnd* p = it->second; p; p = p->m_pNext)
            if (p->m_pNext == hook) {
                p->m_pNext = hook->m_pNext;
                break;
            }
    }
    hook->m_pNext = nullptr;
}

void CSubclassWnd::RemoveAllHooks(ui::Window* window) {
    // Each detach takes the first hook off the map, so the loop ends when the chain is empty.
    while (CSubclassWnd* hook = FindHook(window))
        hook->AttachTo(nullptr);
}

CSubclassWnd* CSubclassWnd::FindHook(ui::Window* window) {
    std::map<ui::Window*, CSubclassWnd*>& map = GetHookMap();
    auto it = map.find(window);
    return it == map.end() ? nullptr : it->second;
}

std::intptr_t CSubclassWnd::HookedWindowProc(ui::Window* window, unsigned message,
                                             std::intptr_t wParam, std::intptr_t lParam) {
    CSubclassWnd* hook = FindHook(window);
    if (!hook)
        return ui::defaultWindowProc(window, message, wParam, lParam);
    if (message == ui::kWmNcDestroy) {
        // The window goes: every hook lets go of it before it sees its last message.
        const ui::WindowProc previous = hook->m_pOldWndProc;
        // Detaching clears m_pOldWndProc in each hook, which is why it was copied beforehand.
        RemoveAllHooks(window);
        return ui::callWindowProc(previous, window, message, wParam, lParam);
    }
    return hook->HandleMessage(message, wParam, lParam);
}

// ---- dialog update pair
// --------------------------------------------------------------------------

std::intptr_t DialogUpdateHooks::CommandHook::HandleMessage(unsigned message, std::intptr_t wParam,
                                                            std::intptr_t lParam) {
    if (message == ui::kWmCommand || message == ui::kWmNotify)
        m_pOwner->m_pending = 1;
    return CSubclassWnd::HandleMessage(message, wParam, lParam);
}

std::intptr_t DialogUpdateHooks::IdleHook::HandleMessage(unsigned message, std::intptr_t wParam,
                                                         std::intptr_t lParam) {
    // The owner can get idle messages for other dialogs too; lParam names the idle one and has to
    // be the chooser.
    if (message == ui::kWmEnterIdle && lParam == reinterpret_cast<std::intptr_t>(m_hOpenDialog) &&
        m_pOwner->m_pending) {
        if (m_pTarget)
            m_pTarget->updateEnabling();
        // Cleared after the update, so commands the update itself raises don't ask for another.
        // Three commands before one idle message give one update.
        m_pOwner->m_pending = 0;
    }
    return CSubclassWnd::HandleMessage(message, wParam, lParam);
}

void DialogUpdateHooks::AttachDialog(ui::ControlHost* dialog) {
    m_pDialog = dialog;
    // Set before attaching, because HandleMessage uses the owner without checking it.
    m_commandHook.m_pOwner = this;
    m_commandHook.AttachTo(dialog);
    ui::Window* openDialog = ui::parentWindow(*dialog);
    ui::Window* owner = openDialog ? ui::ownerWindow(*openDialog) : nullptr;
    m_idleHook.m_pOwner = this;
    m_idleHook.m_pTarget = dialog;
    m_idleHook.m_hOpenDialog = openDialog;
    // With no owner window the idle hook stays unattached, and pending updates are not run.
    if (owner)
        m_idleHook.AttachTo(owner);
}
