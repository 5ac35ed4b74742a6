// Test helper for windows: the offscreen application of a test binary, a driver that hands every
// window that opens (dialog, property sheet, message box) to the next queued step, control checks
// by id, grid edits as the user makes them, and screenshots under <build>/screenshots/.
//
//   uitest::Driver driver;
//   driver.then([](uitest::Opened& w) {        // the dialog that opens first
//       w.screenshot("blank-sheet-selection");
//       w.click(1001);                         // "Select &All"
//       w.click(ui::kIdOk);
//   });
//   driver.answer(notice::kIdYes);              // then a message box: press Yes
//   int result = NstMatSl(nullptr);
//
// A window that opens with no step queued fails the test and is closed (Cancel); a modal window
// left open by its step for 30 seconds fails the test and is closed, so a test never hangs.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/propsheet.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace uitest {

// The toolkit application of a test binary, made once, offscreen.
void ensureApplication();

// Saves a picture of a window as <build>/screenshots/<name>.png; returns the host path, empty on
// failure. Every text the picture shows cut (checkTextsFit) and every bar it shows covered
// (checkBarsUncovered) fails the test.
std::string screenshot(const ui::Window& window, std::string_view name);
std::string screenshot(QWidget* widget, std::string_view name);

// The texts of a window that its controls show cut, one line each (empty: all fit): every visible
// static text (its words wrapped as it wraps them), check box, radio button and group box title
// measured with its own font against its control, and every title of a grid's header row and
// column against its column or row, unless the program gave that column its width (the system's
// widths stand, as the system gives them).
std::vector<std::string> checkTextsFit(QWidget* window);

// The cells of a grid whose texts show cut, one line each (empty: all show whole): every title
// and every cell text of the grid measured against the room its column gives the text.
std::vector<std::string> checkGridTextsFit(const ui::Grid& grid);

// The bars of a main window (menu bar, toolbars, status bar) that do not show whole, one line each
// (empty: all show): each visible bar has at least the height it asks for and no other child of
// the window overlaps it.
std::vector<std::string> checkBarsUncovered(QWidget* window);

// A control a dialog must have: its id and, where given, its label.
struct ExpectedControl {
    int id;
    std::optional<std::string> label;
};
// Each control exists, is visible, lies inside the window and carries its label; the failures,
// one line each (empty: all right).
std::vector<std::string> checkControls(const ui::ControlHost& host,
                                       const std::vector<ExpectedControl>& expected);
// Labels without an id (static texts and group box titles): each text is shown by a visible label
// inside the window; the failures.
std::vector<std::string> checkLabels(QWidget* window, const std::vector<std::string>& texts);

// A window that opened, as a step sees it.
class Opened {
  public:
    explicit Opened(QWidget* window);
    QWidget* window() const { return window_; }
    std::string caption() const;
    // A host of controls (dialog, form) or nullptr.
    ui::ControlHost* host() const;
    ui::PropertySheet* sheet() const;
    bool isMessageBox() const;
    // A pop-up menu that a window tracks: its entries (the window enabled them as it opened).
    ui::MenuPopup popupMenu() const;
    // Chooses a command of the pop-up menu (also in its sub-menus) and closes the menu; the
    // command then reaches the window. False (a test failure) when it is missing or disabled.
    bool chooseMenuCommand(int id) const;
    // The text of a message box.
    std::string text() const;

    ui::Control item(int id) const;
    ui::Grid* grid(int id) const;
    void click(int id) const;
    void setText(int id, std::string_view text) const;
    // Presses the message box's button of an answer (notice::kIdYes...).
    bool press(int answer) const;
    // Closes the window as its close box does.
    void close() const;
    // Presses a key on the window (a virtual-key code: ui::kKeyEscape, ui::kKeyReturn...).
    void pressKey(int key) const;
    bool visible() const;
    std::string screenshot(std::string_view name) const;

  private:
    QWidget* window_;
};

// A window the test holds already (a modeless dialog, a frame), to be driven as a step drives
// the windows that open.
Opened opened(const ui::Window& window);

class Driver {
  public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The step for the next window that opens.
    void then(std::function<void(Opened&)> step);
    // The next window is a message box: its text is kept, and the button of `answer` pressed.
    void answer(int answer);
    std::size_t pending() const { return steps_.size(); }
    // Texts of the message boxes answered, in order.
    const std::vector<std::string>& boxTexts() const { return boxTexts_; }
    // Captions of every window handed to a step, in order.
    const std::vector<std::string>& captions() const { return captions_; }

  private:
    friend class DriverFilter;
    void opened(QWidget* window);
    std::deque<std::function<void(Opened&)>> steps_;
    std::vector<std::string> boxTexts_;
    std::vector<std::string> captions_;
    std::unique_ptr<class DriverFilter> filter_;
};

// Edits a grid cell as the user does: makes it current, presses F2, types the text and Enter
// (a list cell takes the item with that text). False when the edit was refused before it began.
bool editCell(ui::Grid& grid, int row, int col, std::string_view text);
// Presses a key on the grid: a virtual-key code ('A'..'Z', '0'..'9', ui::kKeySpace, ui::kKeyF1 + n,
// ui::kKeyDelete...) and a shift state (ui::kShiftMask...).
void pressKey(ui::Grid& grid, int key, int shift = 0);
// Clicks (or double-clicks) a cell with a mouse button (ui::kLeftButton...); row 0 is the header
// row, column 0 the row-number column.
void clickCell(ui::Grid& grid, int row, int col, int button = ui::kLeftButton, int shift = 0);
// Row 0 double-clicks the header row's title of the column.
void doubleClickCell(ui::Grid& grid, int row, int col);
// Turns the mouse wheel over the grid's cells by whole notches (away from the user: positive).
void wheelGrid(ui::Grid& grid, int notches);

// Mouse and keys on a canvas as the user gives them (a move carries the buttons held, as a mask).
void mouseDown(ui::Canvas& canvas, int button, int x, int y, int shift = 0);
void mouseUp(ui::Canvas& canvas, int button, int x, int y, int shift = 0);
void mouseMove(ui::Canvas& canvas, int x, int y, int held = 0, int shift = 0);
void wheel(ui::Canvas& canvas, int delta, int x, int y);
void keyDown(ui::Canvas& canvas, int key, int shift = 0);
void keyUp(ui::Canvas& canvas, int key, int shift = 0);
void pressKey(ui::Canvas& canvas, int key, int shift = 0);

} // namespace uitest
