// Window procedures, owners and parents of windows, and the idle message of modal loops.
#include "platform/ui/msghook.h"

#include "platform/ui/dialog.h"
#include "platform/ui/uiprivate.h"

namespace ui {

// Hooks chain through the returned value: the new procedure keeps it and hands it to
// callWindowProc for messages it does not handle itself. Nothing else of the window changes.
WindowProc setWindowProc(Window& window, WindowProc proc) {
    WindowProc previous = window.impl().proc;
    window.impl().proc = proc;
    return previous;
}

WindowProc windowProc(const Window& window) {
    return window.impl().proc;
}

std::intptr_t callWindowProc(WindowProc proc, Window* window, unsigned message,
                             std::intptr_t wParam, std::intptr_t lParam) {
    if (proc)
        return proc(window, message, wParam, lParam);
    return defaultWindowProc(window, message, wParam, lParam);
}

std::intptr_t defaultWindowProc(Window* window, unsigned message, std::intptr_t wParam,
                                std::intptr_t lParam) {
    if (!window)
        return 0;
    if (message == kWmCommand) {
        // wParam packs both values: 0x000103E9 gives id 1001 and code 1, so a control host runs
        // its change handling for 1001.
        const int id = static_cast<int>(wParam & 0xFFFF);
        const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
        // The dispatch below would hand the command to the procedure again: let it through once.
        window->impl().bypassProc = window->impl().proc != nullptr;
        // Only a control host tells the codes apart, and there a code other than 1 or 5 counts as
        // a click. Another kind of window gets the plain command whatever the code.
        auto* host = dynamic_cast<ControlHost*>(window);
        if (host && code == kNotifyChanged)
            host->dispatchChanged(id);
        else if (host && code == kNotifyDoubleClicked)
            host->dispatchDoubleClicked(id);
        else if (host)
            host->dispatchClicked(id);
        else
            window->dispatchCommand(id);
        window->impl().bypassProc = false;
        return 0;
    }
    // Goes to the window's handler directly; sendWindowMessage here would call a set procedure
    // again, which passes the message back to this function without end.
    if (message >= kUserMessage)
        return window->sendMessage(message, wParam, lParam);
    return 0;
}

std::intptr_t sendWindowMessage(Window& window, unsigned message, std::intptr_t wParam,
                                std::intptr_t lParam) {
    return callWindowProc(window.impl().proc, &window, message, wParam, lParam);
}

void setOwnerWindow(Window& window, Window* owner) {
    window.impl().owner = owner;
}

Window* ownerWindow(const Window& window) {
    return window.impl().owner;
}

void setParentWindow(Window& window, Window* parent) {
    window.impl().parent = parent;
}

Window* parentWindow(const Window& window) {
    return window.impl().parent;
}

void enterIdle(Window& dialog) {
    // Sent through the owner's procedure, so a hook set on the owner sees it; the default handling
    // just returns 0.
    if (Window* owner = dialog.impl().owner)
        sendWindowMessage(*owner, kWmEnterIdle, 0, reinterpret_cast<std::intptr_t>(&dialog));
}

} // namespace ui
