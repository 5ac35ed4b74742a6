// Dialogs by control id: a window holding controls that the code finds by the system's control
// ids (item(1192)), loads and stores record fields through a data exchange with range and length
// checks, and keeps its enabling rules in one function.
//
// Controls are placed as a dialog template places them, in dialog units: a horizontal unit is a
// quarter of the dialog font's average character width, a vertical unit an eighth of its height.
//
// The data exchange (exchange()) runs in both directions: updateData(false) loads the controls
// from the members, updateData(true) stores the controls into the members and applies the checks.
// A failed check shows the house message, puts the focus on the control (its text selected) and
// stops the exchange; updateData then returns false and the members exchanged after the failed
// control keep their values.
#pragma once

#include "platform/draw/draw.h"
#include "platform/nstexport.h"
#include "platform/ui/window.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Grid;
class Canvas;
class ControlHost;

// Dialog results and the ids of the OK and Cancel buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
// The id of labels nobody looks up; any number of controls may carry it.
constexpr int kIdStatic = -1;

enum class ControlKind {
    PushButton,
    DefPushButton, // the button Enter presses
    Static,
    Edit,
    CheckBox,
    Radio,
    GroupBox,
    DropList, // a combo box whose text is one of its items
    DropDown, // a combo box with an edit field
    ListBox,
    Grid,
    Canvas,
    Progress,
    Tab, // a row of tabs: its items are the tabs, its selection the tab shown
    UpDown,   // a pair of arrow buttons side by side; each press reports a change of -1 or +1
              // (onChanged with delta(), and onDelta); stacked when taller than wide
    Trackbar, // a slider over a range of whole numbers, reported when the thumb is released
};

// Style flags of a control.
enum : unsigned {
    kStyleGroup = 1u << 0, // starts a group (the first radio button of a group)
    kStyleDisabled = 1u << 1,
    kStyleHidden = 1u << 2,
    kStyleReadOnly = 1u << 3,
    kStyleMultiline = 1u << 4,
    kStyleRight = 1u << 5,  // right-aligned text
    kStyleCenter = 1u << 6, // centred text
    kStyleSorted = 1u << 7, // sorted list
    kStylePassword = 1u << 8,
    kStyleSunken = 1u << 9,       // a static text with a sunken frame
    kStyleDigits = 1u << 10,      // an edit field that takes digits only
    kStyleMultiSelect = 1u << 11, // a list box with several selected items
};

// A handle to one control of a host; an invalid handle (no such id) does nothing and reads empty.
class NST_EXPORT Control {
  public:
    Control() = default;
    bool valid() const { return d_ != nullptr; }
    explicit operator bool() const { return valid(); }
    int id() const;
    ControlKind kind() const;

    std::string text() const;
    void setText(std::string_view text);
    bool enabled() const;
    void enable(bool enabled = true);
    // Visible on the screen when its window is shown (hidden controls are not).
    bool visible() const;
    void show(bool visible = true);
    void setFocus();
    bool hasFocus() const;
    // The control's rectangle in pixels of its host's client area; moving it there.
    Rect rect() const;
    void setRect(const Rect& r);
    // The control's font (the dialog font until set).
    void setFont(const draw::Font& font);

    // Check boxes and radio buttons: 0 or 1.
    int check() const;
    void setCheck(int state);

    // Lists (combo boxes, list boxes and tab rows): items and the selection (-1 none).
    void resetContent();
    int addString(std::string_view text);
    int count() const;
    std::string itemText(int index) const;
    int curSel() const;
    void setCurSel(int index);
    int findStringExact(std::string_view text) const;
    // List boxes with several selected items.
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    // List boxes: tab stops in dialog units from the list's left edge; a tab in an item's text
    // moves what follows to the next stop. The stops set (none: tabs show as blanks).
    void setTabStops(const std::vector<int>& dlu);
    std::vector<int> tabStops() const;

    // Edit fields: the longest text the user can type (0 no limit), and selecting the whole text.
    void setLimitText(int count);
    void selectAll();

    // List boxes of many lines: the whole content at once (the rows all one height, so a list of
    // 100,000 lines fills and scrolls fast), the caret item (the current item, selected or not;
    // -1 none), a range of items selected or cleared at once, the selected items in order, and
    // the width the list scrolls over horizontally (pixels).
    void setItems(const std::vector<std::string>& items);
    void setItemText(int index, std::string_view text);
    int caretIndex() const;
    void setCaretIndex(int index);
    void selectRange(int first, int last, bool selected);
    std::vector<int> selectedItems() const;
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const;
    // The width in pixels of a text in the control's font (a list's widest entry).
    int textWidth(std::string_view text) const;

    // Progress bars and trackbars.
    void setRange(int low, int high);
    void setPos(int pos);
    int pos() const;
    // Trackbars: a tick mark every `frequency` positions.
    void setTickFrequency(int frequency);
    // Acts as the user dragging the thumb to a position and releasing it.
    void slideTo(int pos);

    // Up-down controls: the change the last press reported (+1 the left or down arrow, -1 the
    // right or up one, as the system's control with its default range reports them); acts as the
    // user pressing an arrow with a change (nothing while the control is disabled).
    int delta() const;
    void spin(int delta);

    // Acts as the user's click on a button, check box or radio button (also for programs that
    // send a button its click).
    void click();

    struct Data;
    explicit Control(Data* d) : d_(d) {}
    Data* data() const { return d_; }

  private:
    Data* d_ = nullptr;
};

// Load or store of the controls of a host; see the file's comment.
class NST_EXPORT DataExchange {
  public:
    DataExchange(ControlHost& host, bool saving) : host_(host), saving_(saving) {}
    bool saving() const { return saving_; }
    bool failed() const { return failed_; }

    // Edit fields and static texts. Numbers are shown as "%d" and "%.15g" and read as the C
    // run-time reads them (blanks around the number are allowed, nothing else).
    void text(int id, std::string& value);
    void text(int id, int& value);
    void text(int id, double& value);
    // Check box: 0 or 1.
    void check(int id, int& value);
    // Radio group starting at `firstId`: the index of the checked button, -1 for none.
    void radio(int firstId, int& value);
    // Combo box or list box: the selected index, or the text (a drop list selects the item that
    // equals it; an edit combo takes it as typed).
    void listIndex(int id, int& index);
    void listText(int id, std::string& value);

    // Checks on the value exchanged last (when storing); on loading, maxChars limits the edit
    // field instead.
    void range(int value, int min, int max);
    void range(double value, double min, double max);
    void maxChars(const std::string& value, int count);
    // A check of the dialog's own: shows `text` (if any) and fails on the control exchanged last.
    void fail(std::string_view text = {});

  private:
    bool skip() const { return failed_; }
    void failOn(int id, std::string_view text);
    ControlHost& host_;
    bool saving_;
    bool failed_ = false;
    int lastId_ = 0;
};

// The house wording of the checks (the framework's texts).
NST_EXPORT std::string integerMessage();
NST_EXPORT std::string numberMessage();
NST_EXPORT std::string integerRangeMessage(int min, int max);
NST_EXPORT std::string numberRangeMessage(double min, double max);
NST_EXPORT std::string maxCharsMessage(int count);

// A window that holds controls by id: dialogs, form views and property pages.
class NST_EXPORT ControlHost : public Window {
  public:
    ~ControlHost() override;

    // Adds a control (dialog units). Adding an id twice replaces nothing: the second is refused
    // (an invalid handle). Controls with kIdStatic are made but never found by item().
    Control add(ControlKind kind, int id, std::string_view text, int x, int y, int width,
                int height, unsigned style = 0);
    Grid& addGrid(int id, int x, int y, int width, int height);
    Canvas& addCanvas(int id, int x, int y, int width, int height);

    Control item(int id) const;
    Grid* grid(int id) const;
    Canvas* canvas(int id) const;
    // Every control id in the order the controls were added.
    std::vector<int> controlIds() const;

    // Runs exchange() in one direction; false when a check failed (see the file's comment).
    bool updateData(bool save);
    // The id of the control whose check failed last (0 none), which then holds the focus.
    int failedControl() const { return failedControl_; }
    // Applies the enabling rules (enablingRules()) now.
    void updateEnabling();

    // Event map: a button's click, a change of an edit field's text, a list's selection or a
    // check box; a list's double click. One handler per id and event.
    void onClicked(int id, std::function<void()> handler);
    void onChanged(int id, std::function<void()> handler);
    void onDoubleClicked(int id, std::function<void()> handler);
    // An up-down control's arrow: the position delta, -1 for the up arrow, +1 for the down arrow.
    void onDelta(int id, std::function<void(int delta)> handler);

    // Dialog units to pixels of this host's font.
    int dluToPixelsX(int dlu) const;
    int dluToPixelsY(int dlu) const;

    // Called by the toolkit layer when a control reports an event; menu commands go the way of
    // button clicks.
    void dispatchCommand(int id) override;
    void dispatchClicked(int id);
    void dispatchChanged(int id);
    void dispatchDoubleClicked(int id);
    void dispatchDelta(int id, int delta);
    void setFailedControl(int id) { failedControl_ = id; }

  protected:
    ControlHost(std::unique_ptr<Window::Impl> impl);
    // Loads and stores the record fields: DataExchange calls in control order.
    virtual void exchange(DataExchange& dx);
    // The enabling rules of the window, in one place.
    virtual void enablingRules();
    // A button click or menu command without a handler of its own (commands by id).
    void onCommand(int id) override;

  private:
    std::map<int, std::function<void()>> clicked_, changed_, doubleClicked_;
    std::map<int, std::function<void(int)>> delta_;
    int failedControl_ = 0;
};

// A modal dialog.
class NST_EXPORT Dialog : public ControlHost {
  public:
    // Caption and size in dialog units.
    Dialog(std::string_view caption, int width, int height);
    ~Dialog() override;

    // Runs the dialog modally; returns the code given to endDialog (kIdOk, kIdCancel...).
    int doModal();
    void endDialog(int result);
    bool running() const { return running_; }
    // Lets the user size the dialog, down to a smallest width and height (pixels).
    void setResizable(int minWidth, int minHeight);

  protected:
    // Called once before the dialog shows: default loads the controls and applies the enabling
    // rules. Return false to leave the focus where onInitDialog put it.
    virtual bool onInitDialog();
    // OK (button 1, Enter on the default button): stores and checks, then ends with kIdOk.
    virtual void onOK();
    // Cancel (button 2, Escape, the window's close box): ends with kIdCancel.
    virtual void onCancel();
    void onCommand(int id) override;

  private:
    friend struct DialogAccess;
    bool running_ = false;
    bool endedEarly_ = false;
    int earlyResult_ = kIdCancel;
};

// A modeless dialog: created and shown while the program's other windows go on working, refreshed
// by its owner at any time, and taken down with destroyWindow(). Its window goes at once; the
// object is the owner's to delete, which it does from onDestroyed(): that runs from the event
// loop after the handler that closed the dialog has returned, so a dialog may close itself from
// its own buttons.
class NST_EXPORT ModelessDialog : public ControlHost {
  public:
    // Caption and size in dialog units.
    ModelessDialog(std::string_view caption, int width, int height);
    ~ModelessDialog() override;

    // Initialises the dialog (onInitDialog) and shows it; false when it is already shown or was
    // destroyed.
    bool create();
    // Shown and not destroyed.
    bool isOpen() const;
    // Hides the window and queues onDestroyed.
    void destroyWindow();
    // The window's frame in screen pixels, and moving it there keeping its size.
    Rect windowRect() const;
    void moveTo(int x, int y);

  protected:
    // Called once as the dialog is created: default loads the controls and applies the enabling
    // rules.
    virtual bool onInitDialog();
    // OK (button 1, Enter on the default button): stores and checks, then destroys the window.
    virtual void onOK();
    // Cancel (button 2, Escape, the window's close box): destroys the window.
    virtual void onCancel();
    // The window is gone: the owner may delete the object now.
    virtual void onDestroyed() {}
    void onCommand(int id) override;

  private:
    friend struct ModelessAccess;
    bool created_ = false;
    bool destroyed_ = false;
};

// A form view: a child window of controls placed in a main window (or shown on its own).
class NST_EXPORT FormView : public ControlHost {
  public:
    FormView(int width, int height);
    ~FormView() override;
    // Loads the controls and applies the enabling rules (the view's first update).
    virtual void onInitialUpdate();
};

} // namespace ui
