// What the source files of platform/ui share among themselves (not part of the interface).
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

#include <QFont>
#include <QPointer>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QButtonGroup;
class QMenu;

namespace ui {

struct Control::Data {
    QPointer<QWidget> widget;
    int id = 0;
    ControlKind kind = ControlKind::Static;
    unsigned style = 0;
    ControlHost* host = nullptr;
    Grid* grid = nullptr;
    Canvas* canvas = nullptr;
    QButtonGroup* radioGroup = nullptr;
    std::vector<int> tabStops; // list boxes: dialog units from the left edge
    int delta = 0;             // up-down controls: the change of the last press
    int extent = 0;            // list boxes: the horizontal extent in pixels
};

struct Window::Impl {
    explicit Impl(QWidget* w);
    virtual ~Impl();

    QPointer<QWidget> widget;
    // The window object while it lives (the toolkit's events reach it through here).
    Window* facade = nullptr;
    std::unique_ptr<Menu> menu;
    std::unique_ptr<StatusBar> statusBar;
    std::vector<MenuItem> systemMenu;
    int iconId = 0;
    QObject* events = nullptr;
    // Controls by id, in the order they were added.
    std::map<int, std::unique_ptr<Control::Data>> controls;
    std::vector<int> order;
    std::vector<std::unique_ptr<Control::Data>> labels; // kIdStatic controls
    // The last static text added while no control followed it yet: its mnemonic goes to the
    // next control added.
    QPointer<QWidget> pendingMnemonic;
    std::vector<std::unique_ptr<Grid>> grids;
    std::vector<std::unique_ptr<Canvas>> canvases;
    std::vector<QButtonGroup*> radioGroups;
    std::map<std::string, int> accelerators; // portable key text -> command
    // The message procedure (msghook.h; nullptr: the window's own handling), the flag that lets
    // the default handling through once, and the owner and parent windows.
    std::intptr_t (*proc)(Window*, unsigned, std::intptr_t, std::intptr_t) = nullptr;
    bool bypassProc = false;
    Window* owner = nullptr;
    Window* parent = nullptr;
    // True when the message procedure is to see the command (a procedure is set and the
    // default handling is not running it); clears the one-time pass.
    bool routeThroughProc() {
        if (!proc)
            return false;
        if (bypassProc) {
            bypassProc = false;
            return false;
        }
        return true;
    }
    // Dialog base units: the font's average character width and height in pixels.
    int baseX = 6;
    int baseY = 13;
    void measureFont();
    // Moves every control down by `dy` pixels (below a new menu bar).
    void shiftControls(int dy);
    // Grows the window by `dy` pixels of height, fixed-size windows too.
    void growBy(int dy);
};

// The widget of a menu bar and of a status bar (menu.cpp).
QWidget* menuBarWidget(const Menu& menu);
QWidget* statusBarWidget(const StatusBar& bar);
std::unique_ptr<Menu> makeMenuBar(Window& window, const std::vector<MenuItem>& bar);
std::unique_ptr<StatusBar> makeStatusBar(Window& window, const std::vector<StatusPane>& panes);
QMenu* makePopupMenu(Window& window, const MenuItem& popup, QWidget* parent);
// The command chosen in a pop-up menu made by makePopupMenu (0 none).
int chosenCommand(QWidget* trackedMenu);

// What the user may type into an edit field: at most `limit` characters (0 no limit), digits only
// when asked. Like the original's limit, it holds for typing only; the program's own texts are
// set whole.
class TypingValidator : public QValidator {
  public:
    TypingValidator(QObject* parent, int limit, bool digits)
        : QValidator(parent), limit(limit), digits(digits) {}
    State validate(QString& input, int&) const override {
        if (limit > 0 && input.size() > limit)
            return Invalid;
        if (digits)
            for (QChar c : input)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return Invalid;
        return Acceptable;
    }
    int limit;
    bool digits;
};

// Marks a widget as the window of a host of controls (hostOf finds it).
void setHostOf(QWidget* widget, ControlHost* host);

// The dialog font of every host: the system's dialog font where the machine has it, else the
// toolkit's nearest sans-serif face, 8 points.
QFont dialogFont();

std::unique_ptr<Grid> makeGrid(QWidget* parent, int id);
std::unique_ptr<Canvas> makeCanvas(QWidget* parent, int id);
QWidget* canvasWidget(const Canvas& canvas);

// The up-down and trackbar controls (spincontrols.cpp): their widgets, reporting through
// `changed`, and the trackbar's range and position behind Control's progress-bar calls.
QWidget* makeUpDown(QWidget* parent, Control::Data* data, bool stacked,
                    std::function<void()> changed);
QWidget* makeTrackbar(QWidget* parent, std::function<void()> changed);
void setTrackbarRange(Control::Data* data, int low, int high);
void setTrackbarPos(Control::Data* data, int pos);
int trackbarPos(const Control::Data* data);

// The toolbars' updates (frame.cpp). A command of a window ran (the frame it belongs to, taken
// before the command, nullptr for a window of no frame): that frame updates its toolbar at once
// when it still lives; after a window of no frame (a dialog) every frame updates once the loop
// goes idle.
class FrameWindow;
FrameWindow* frameOf(const Window& window);
void commandDone(FrameWindow* frame);
// Queues one toolbar update of every frame (coalesced) for when the loop handles its posted
// events: a change that no command of a frame made (a timer tick, a posted message, a control).
void updateToolBarsWhenIdle();

// Qt key and modifiers to the platform's virtual-key code and shift state.
int virtualKey(int qtKey);
int shiftState(Qt::KeyboardModifiers modifiers);
int buttonCode(Qt::MouseButton button);

} // namespace ui
