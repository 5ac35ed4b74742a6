// The window test helper: offscreen application, window driver, control checks, grid input and
// screenshots.
#include "platform/ui/uitest.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/qtbridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

// Qt and the font library keep caches for the life of the process that leak checking would report
// at exit; only those are suppressed, every leak of ours still fails the test. The sanitizer
// runtime finds the hook only in the dynamic symbol table, so it must not be hidden.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
    // The leak checker's runtime calls this by name for its options. The suppression file is given
    // from the source folder, so it is found whatever the working directory, and the list of
    // matched suppressions is kept out of the test output.
    return "suppressions=" NST_SOURCE_DIR "/testsupport/lsan.supp:print_suppressions=0";
}

namespace uitest {

namespace {

// A modal window left open this long after its step, with no step running, is taken as stuck:
// far above what a loaded machine needs to close a window after its step, below the suite's
// per-test limit.
constexpr int kStuckSeconds = 120;

// The masks combine: Shift and Ctrl together give both Qt modifiers. Bits other than these three
// are ignored.
Qt::KeyboardModifiers modifiers(int shift) {
    Qt::KeyboardModifiers m;
    if (shift & ui::kShiftMask)
        m |= Qt::ShiftModifier;
    if (shift & ui::kCtrlMask)
        m |= Qt::ControlModifier;
    if (shift & ui::kAltMask)
        m |= Qt::AltModifier;
    return m;
}

// Takes one button code, not a mask; anything that is not right or middle counts as left.
// heldButtons below is the one for masks.
Qt::MouseButton qtButton(int button) {
    switch (button) {
    case ui::kRightButton:
        return Qt::RightButton;
    case ui::kMiddleButton:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}

// A virtual-key code as a Qt key.
Qt::Key qtKey(int key) {
    // Qt gives capital letters, digits and the space their character codes, so the code can be
    // cast. Letters must be passed as capitals: 'A', not 'a'.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ui::kKeySpace)
        return static_cast<Qt::Key>(key);
    // Function keys are numbered in a row on both sides, so kKeyF1 + 4 becomes Key_F5. The check
    // covers 24 of them.
    if (key >= ui::kKeyF1 && key < ui::kKeyF1 + 24)
        return static_cast<Qt::Key>(Qt::Key_F1 + (key - ui::kKeyF1));
    switch (key) {
    case ui::kKeyBack:
        return Qt::Key_Backspace;
    case ui::kKeyTab:
        return Qt::Key_Tab;
    case ui::kKeyReturn:
        return Qt::Key_Return;
    case ui::kKeyEscape:
        return Qt::Key_Escape;
    case ui::kKeyPageUp:
        return Qt::Key_PageUp;
    case ui::kKeyPageDown:
        return Qt::Key_PageDown;
    case ui::kKeyEnd:
        return Qt::Key_End;
    case ui::kKeyHome:
        return Qt::Key_Home;
    case ui::kKeyLeft:
        return Qt::Key_Left;
    case ui::kKeyUp:
        return Qt::Key_Up;
    case ui::kKeyRight:
        return Qt::Key_Right;
    case ui::kKeyDown:
        return Qt::Key_Down;
    case ui::kKeyInsert:
        return Qt::Key_Insert;
    case ui::kKeyDelete:
        return Qt::Key_Delete;
    case 0x10:
        return Qt::Key_Shift;
    case 0x11:
        return Qt::Key_Control;
    default:
        // Fails the test instead of quietly sending a wrong key. The unknown key returned lets the
        // caller carry on.
        ADD_FAILURE() << "no key for the code " << key;
        return Qt::Key_unknown;
    }
}

// Turns a box's standard button into the answer code that tests ask for. A button without such a
// code gives 0.
int answerOf(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return notice::kIdOk;
    case QMessageBox::Cancel:
        return notice::kIdCancel;
    case QMessageBox::Abort:
        return notice::kIdAbort;
    case QMessageBox::Retry:
        return notice::kIdRetry;
    case QMessageBox::Ignore:
        return notice::kIdIgnore;
    case QMessageBox::Yes:
        return notice::kIdYes;
    case QMessageBox::No:
        return notice::kIdNo;
    default:
        return 0;
    }
}

// A pop-up menu that a window tracks (not the menus of a menu bar, nor sub-menus).
bool isTrackedMenu(QWidget* w) {
    // Null is fine here: the cast of a null pointer gives null. A menu without the property also
    // counts as not tracked.
    return qobject_cast<QMenu*>(w) && w->property("nstTracked").toBool();
}

// Tells the windows a test step may handle from child widgets, tool tips and drop-down lists.
// Tracked menus are asked for first, because their window type is a pop-up and the type check at
// the end would turn them away.
bool isDriven(QWidget* w) {
    if (!w || !w->isWindow())
        return false;
    if (isTrackedMenu(w))
        return true;
    Qt::WindowType t = w->windowType();
    return t == Qt::Dialog || t == Qt::Window || t == Qt::Sheet;
}

// Closes a window nobody drives: Cancel for dialogs and boxes.
void closeWindow(QWidget* w) {
    if (auto* menu = qobject_cast<QMenu*>(w)) {
        menu->close();
        return;
    }
    // Must come before the QDialog branch, since a message box is a dialog too.
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        // Clicking the escape button makes the box end with the answer of that button. Rejecting
        // is left for boxes that have none.
        if (QAbstractButton* b = box->escapeButton()) {
            b->click();
            return;
        }
        box->reject();
        return;
    }
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->reject();
        // A dialog may override reject() and stay open. Calling done() then ends it with the
        // Cancel code, so its modal loop can return.
        if (d->isVisible())
            d->done(ui::kIdCancel);
        return;
    }
    w->close();
}

} // namespace

void ensureApplication() {
    // A platform chosen in the environment wins, for instance to watch the windows on a real
    // screen. It must be set before the toolkit starts, because Qt reads it when the application
    // object is made.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ensureToolkit();
}

namespace {

// A control's text as shown: "&" marks a mnemonic and is not drawn ("&&" draws one).
QString shownText(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the mark and copies the character after it: "&Open" gives "Open" and "R&&D" gives
        // "R&D". A single "&" at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

std::string describe(QWidget* w, const QString& text, const QSize& needed, const QSize& has) {
    return std::string(w->metaObject()->className()) + " \"" + ui::fromQString(text) + "\" needs " +
           std::to_string(needed.width()) + "x" + std::to_string(needed.height()) +
           " pixels, has " + std::to_string(has.width()) + "x" + std::to_string(has.height());
}

// A header's titles against its sections: the title between the section's two edge lines (the
// header draws a title centred and clips it, it does not shorten it). A column of a grid of ours
// whose width the program gave (the system's widths, in twips) keeps it whatever its title; the
// others, which keep the grid's own width, must show their titles.
void checkHeader(QTableView* view, QHeaderView* header, std::vector<std::string>& failures) {
    // Reports each title that is wider than its room. Without a view no grid is looked up, so
    // columns with a given width are checked as well.
    if (!header->isVisible() || !header->model())
        return;
    const Qt::Orientation o = header->orientation();
    const ui::Grid* grid = view ? ui::gridOf(view) : nullptr;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        if (grid) {
            // The row titles lie in the grid's fixed column 0, the column titles' columns after
            // the fixed ones.
            const int col = o == Qt::Horizontal ? i + grid->fixedCols() : 0;
            // With one fixed column, section 0 of the column header is grid column 1.
            if (grid->colWidthGiven(col))
                continue;
        }
        const QString text = header->model()->headerData(i, o, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // A font set by the model for this title wins over the header's own, as it does when the
        // title is drawn.
        const QVariant f = header->model()->headerData(i, o, Qt::FontRole);
        const QFontMetrics fm(f.isValid() ? f.value<QFont>() : header->font());
        // The 2 pixels stand for the section's edge lines.
        const int needed = fm.horizontalAdvance(text) + 2;
        // Sections of a row header are stacked downwards, so their size is a height; the room for
        // a row title is the width of the whole header.
        const int has = o == Qt::Horizontal ? header->sectionSize(i) : header->width();
        if (needed > has)
            failures.push_back("header title \"" + ui::fromQString(text) + "\" needs " +
                               std::to_string(needed) + " pixels, its " +
                               (o == Qt::Horizontal ? "column" : "row header") + " has " +
                               std::to_string(has));
    }
}

} // namespace

// Walks all widgets below the window, nested ones too, and returns one message for each text that
// does not fit. An empty list means everything fits or there was no window. Cells of tables are
// not measured here; checkGridTextsFit does that.
std::vector<std::string> checkTextsFit(QWidget* window) {
    std::vector<std::string> failures;
    if (!window)
        return failures;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Asks whether the widget would show if the window did, so a window that is not open yet
        // can be checked, and hidden pages are skipped.
        if (!w->isVisibleTo(window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Rich text is left out because font metrics would measure its markup as if it were
            // text.
            if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
                continue;
            // Blanks at the end take no room: a line never wraps for them.
            QString text = l->buddy() ? shownText(l->text()) : l->text();
            // A text of blanks alone becomes empty here and is skipped below.
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            if (text.isEmpty())
                continue;
            const QRect room =
                l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            // The text is laid out as the label would do it, wrapped at the room's width if it
            // wraps at all. The height is practically unlimited, so that the layout shows how much
            // the text wants.
            const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop;
            const QFontMetrics fm = l->fontMetrics();
            const QRect laid =
                fm.boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20), flags, text);
            // The lines the text takes, each as high as the font; the last line must show whole.
            const int lines =
                std::max(1, (laid.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
            // The last line needs no gap below it. With a spacing of 16, a font height of 14 and a
            // laid height of 30, (30 + 8) / 16 gives 2 lines, which need 16 + 14 = 30 pixels.
            const QSize needed(laid.width(), (lines - 1) * fm.lineSpacing() + fm.height());
            // One pixel too little in height is let pass, but none in width.
            if (needed.width() > room.width() || needed.height() > room.height() + 1)
                failures.push_back(describe(w, text, needed, room.size()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // The cast holds because both kinds tested above derive from QAbstractButton.
            const auto* b = static_cast<QAbstractButton*>(w);
            if (b->text().isEmpty())
                continue;
            // The text's room beside the box or circle, as the style lays the button out.
            QStyleOptionButton option;
            // Copies the widget's size, state and font into the option; the style needs them to
            // work out the room for the text.
            option.initFrom(w);
            option.text = b->text();
            const QRect room = w->style()->subElementRect(qobject_cast<QCheckBox*>(w)
                                                              ? QStyle::SE_CheckBoxContents
                                                              : QStyle::SE_RadioButtonContents,
                                                          &option, w);
            const QString text = shownText(b->text());
            // Measured as a single line, since these buttons do not wrap their text.
            const QSize needed(w->fontMetrics().horizontalAdvance(text), w->fontMetrics().height());
            if (needed.width() > room.width() || needed.height() > room.height() + 1)
                failures.push_back(describe(w, text, needed, room.size()));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty())
                continue;
            // The title is compared with the full width of the box, and its height is not checked,
            // hence the 0 in the message.
            const int needed = g->fontMetrics().horizontalAdvance(shownText(g->title()));
            if (needed > g->width())
                failures.push_back(describe(w, shownText(g->title()), QSize(needed, 0), g->size()));
        } else if (auto* t = qobject_cast<QTableView*>(w)) {
            checkHeader(t, t->horizontalHeader(), failures);
            checkHeader(t, t->verticalHeader(), failures);
        }
    }
    return failures;
}

std::vector<std::string> checkGridTextsFit(const ui::Grid& grid) {
    std::vector<std::string> failures;
    QTableView* view = ui::viewOf(grid);
    if (!view)
        return failures;
    // No view is passed, so columns whose width the program gave must show their titles here too,
    // unlike in checkTextsFit.
    checkHeader(nullptr, view->horizontalHeader(), failures);
    QAbstractItemModel* model = view->model();
    // The view's model holds only the cells after the fixed rows and columns. The message adds the
    // fixed counts back, so it names the cell as the grid's callers do.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // The room the item's text gets inside its cell: the column less its grid line and
            // the text margins the style keeps on either side (a longer text is shortened).
            const int margin =
                view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            // A column of 80 pixels with grid lines and a margin of 3 leaves 80 - 1 - 6 = 73.
            const int room = view->columnWidth(c) - (view->showGrid() ? 1 : 0) - 2 * margin;
            const QVariant f = index.data(Qt::FontRole);
            const QFont font = f.isValid() ? f.value<QFont>() : view->font();
            // Fractions of a pixel count: the style shortens a text a tenth of a pixel too wide.
            const int needed =
                static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
            // With a room of 73 a text of 73.1 pixels was rounded up to 74 and is reported.
            if (needed > room)
                failures.push_back("cell (" + std::to_string(r + grid.fixedRows()) + ", " +
                                   std::to_string(c + grid.fixedCols()) + ") \"" +
                                   ui::fromQString(text) + "\" needs " + std::to_string(needed) +
                                   " pixels, has " + std::to_string(room));
        }
    }
    return failures;
}

std::vector<std::string> checkBarsUncovered(QWidget* window) {
    std::vector<std::string> failures;
    if (!window)
        return failures;
    std::vector<QWidget*> children;
    // Direct children that are windows of their own, such as a floating toolbar, lie outside the
    // layout and are left out.
    for (QObject* o : window->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(window))
            children.push_back(w);
    for (QWidget* bar : children) {
        const char* kind = qobject_cast<QMenuBar*>(bar)     ? "menu bar"
                           : qobject_cast<QToolBar*>(bar)   ? "toolbar"
                           : qobject_cast<QStatusBar*>(bar) ? "status bar"
                                                            : nullptr;
        if (!kind)
            continue;
        const QRect at = bar->geometry();
        // A bar lower than its size hint was squeezed, which cuts its contents even where nothing
        // overlaps it.
        if (at.height() < bar->sizeHint().height())
            failures.push_back(std::string("the ") + kind + " is " + std::to_string(at.height()) +
                               " pixels high, not " + std::to_string(bar->sizeHint().height()));
        // Bars are compared with each other too, so two overlapping bars give two messages, one
        // from each side. Rectangles that merely touch do not count.
        for (QWidget* other : children)
            if (other != bar && other->geometry().intersects(at))
                failures.push_back(std::string("the ") + kind + " at (" + std::to_string(at.x()) +
                                   "," + std::to_string(at.y()) + " " + std::to_string(at.width()) +
                                   "x" + std::to_string(at.height()) + ") is overlapped by a " +
                                   other->metaObject()->className() + " at (" +
                                   std::to_string(other->x()) + "," + std::to_string(other->y()) +
                                   " " + std::to_string(other->width()) + "x" +
                                   std::to_string(other->height()) + ")");
    }
    return failures;
}

std::string screenshot(QWidget* widget, std::string_view name) {
    if (!widget)
        return {};
    // A cut text fails the test but the picture is still taken, so the fault can be looked at.
    for (const std::string& cut : checkTextsFit(widget))
        ADD_FAILURE() << "screenshot " << name << ": a text is cut: " << cut;
    for (const std::string& covered : checkBarsUncovered(widget))
        ADD_FAILURE() << "screenshot " << name << ": " << covered;
    std::filesystem::path folder = std::filesystem::path(NST_BUILD_DIR) / "screenshots";
    std::error_code ec;
    // An error goes into ec instead of being thrown. If the folder cannot be made, the save below
    // fails and the path returned is empty.
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / (std::string(name) + ".png")).string();
    QPixmap picture = widget->grab();
    return picture.save(QString::fromStdString(path), "PNG") ? path : std::string();
}

std::string screenshot(const ui::Window& window, std::string_view name) {
    return screenshot(ui::widgetOf(window), name);
}

// Returns one message per fault, so a test sees everything wrong with a window at once. A missing
// control gives a single message, as nothing else about it can be checked.
std::vector<std::string> checkControls(const ui::ControlHost& host,
                                       const std::vector<ExpectedControl>& expected) {
    std::vector<std::string> failures;
    ui::Rect inside = host.clientRect();
    for (const ExpectedControl& e : expected) {
        std::string id = std::to_string(e.id);
        ui::Control c = host.item(e.id);
        if (!c) {
            failures.push_back("control " + id + " is missing");
            continue;
        }
        if (!c.visible())
            failures.push_back("control " + id + " is not visible");
        ui::Rect r = c.rect();
        // An empty rectangle is a fault of its own, since a control without size could lie inside
        // the window and still not be seen.
        if (r.width() <= 0 || r.height() <= 0 || !inside.contains(r))
            failures.push_back("control " + id + " (" + std::to_string(r.left) + "," +
                               std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
                               std::to_string(r.height()) + ") does not lie inside the window");
        // The text is compared only where the caller gave a label.
        if (e.label && c.text() != *e.label)
            failures.push_back("control " + id + " says \"" + c.text() + "\", not \"" + *e.label +
                               "\"");
    }
    return failures;
}

std::vector<std::string> checkLabels(QWidget* window, const std::vector<std::string>& texts) {
    // Labels and the titles of group boxes, each with its widget.
    std::vector<std::pair<QWidget*, std::string>> shown;
    // The texts are taken as set, with any "&" in them, so the expected ones must be written the
    // same way.
    for (QLabel* l : window->findChildren<QLabel*>())
        shown.emplace_back(l, ui::fromQString(l->text()));
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        shown.emplace_back(g, ui::fromQString(g->title()));
    std::vector<std::string> failures;
    for (const std::string& text : texts) {
        bool found = false;
        // Goes on after a match: when two labels carry the same text, each must be visible and
        // inside the window.
        for (const auto& [w, label] : shown) {
            if (label != text)
                continue;
            found = true;
            // Unlike checkTextsFit this asks for real visibility, so the window must be open.
            if (!w->isVisible())
                failures.push_back("label \"" + text + "\" is not visible");
            // A label may sit inside a group box or page, so its place is first turned into the
            // window's coordinates.
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            if (w->width() <= 0 || w->height() <= 0 || !window->rect().contains(at))
                failures.push_back("label \"" + text + "\" does not lie inside the window");
        }
        if (!found)
            failures.push_back("no label \"" + text + "\"");
    }
    return failures;
}

// ---- Opened ----

Opened::Opened(QWidget* window) : window_(window) {}

Opened opened(const ui::Window& window) {
    return Opened(ui::widgetOf(window));
}

std::string Opened::caption() const {
    return ui::fromQString(window_->windowTitle());
}

ui::ControlHost* Opened::host() const {
    return ui::hostOf(window_);
}

ui::PropertySheet* Opened::sheet() const {
    return ui::sheetOf(window_);
}

ui::MenuPopup Opened::popupMenu() const {
    return ui::popupOf(window_);
}

// Closes the menu whether or not the command was found, so the loop that tracks it ends in both
// cases. A window that is not a menu is left open.
bool Opened::chooseMenuCommand(int id) const {
    ui::MenuPopup popup = popupMenu();
    if (!popup.valid()) {
        ADD_FAILURE() << "window \"" << caption() << "\" is not a pop-up menu";
        return false;
    }
    bool chosen = popup.choose(id);
    if (!chosen)
        ADD_FAILURE() << "the pop-up menu has no enabled command " << id;
    closeWindow(window_);
    return chosen;
}

bool Opened::isMessageBox() const {
    return qobject_cast<QMessageBox*>(window_) != nullptr;
}

std::string Opened::text() const {
    if (auto* box = qobject_cast<QMessageBox*>(window_))
        return ui::fromQString(box->text());
    return {};
}

// Looks among the window's own controls first. A property sheet has none by id, so its active page
// is asked instead; to reach a control of another page, make that page active first.
ui::Control Opened::item(int id) const {
    ui::ControlHost* h = host();
    if (!h) {
        if (ui::PropertySheet* s = sheet())
            if (ui::PropertyPage* p = s->activePage())
                return p->item(id);
        ADD_FAILURE() << "window \"" << caption() << "\" holds no controls by id";
        return ui::Control();
    }
    ui::Control c = h->item(id);
    if (!c)
        ADD_FAILURE() << "window \"" << caption() << "\" has no control " << id;
    return c;
}

ui::Grid* Opened::grid(int id) const {
    ui::ControlHost* h = host();
    ui::Grid* g = h ? h->grid(id) : nullptr;
    if (!g)
        ADD_FAILURE() << "window \"" << caption() << "\" has no grid " << id;
    return g;
}

void Opened::click(int id) const {
    ui::Control c = item(id);
    // A disabled control fails the test, because a user could not click it, but the click is still
    // passed on.
    if (c && !c.enabled())
        ADD_FAILURE() << "control " << id << " of \"" << caption() << "\" is disabled";
    c.click();
}

void Opened::setText(int id, std::string_view text) const {
    item(id).setText(text);
}

bool Opened::press(int answer) const {
    auto* box = qobject_cast<QMessageBox*>(window_);
    if (!box) {
        ADD_FAILURE() << "window \"" << caption() << "\" is not a message box";
        return false;
    }
    for (QAbstractButton* b : box->buttons()) {
        // Buttons are found by their answer code rather than their text, so the wording or
        // language of the box does not matter.
        if (answerOf(box->standardButton(b)) == answer) {
            b->click();
            return true;
        }
    }
    ADD_FAILURE() << "message box \"" << text() << "\" has no button for answer " << answer;
    // Without a matching button the box is closed anyway; otherwise its modal loop would keep the
    // test waiting until the watchdog steps in.
    closeWindow(window_);
    return false;
}

void Opened::close() const {
    closeWindow(window_);
}

void Opened::pressKey(int key) const {
    QTest::keyClick(window_, qtKey(key));
}

bool Opened::visible() const {
    return window_->isVisible();
}

std::string Opened::screenshot(std::string_view name) const {
    return uitest::screenshot(window_, name);
}

// ---- Driver ----

class DriverFilter : public QObject {
  public:
    // Installed on the application, this filter notices modal windows and tracked menus as they
    // open and hands them to the driver. A timer looks once a second for a window that no step
    // deals with.
    explicit DriverFilter(Driver& d) : driver(d) {
        watchdog.setInterval(1000);
        QObject::connect(&watchdog, &QTimer::timeout, this, [this] { check(); });
        watchdog.start();
        lastActivity = std::chrono::steady_clock::now();
    }
    Driver& driver;
    QTimer watchdog;
    std::chrono::steady_clock::time_point lastActivity;
    int stepsRunning = 0; // a step waits for what it needs itself: no watch while one runs

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Windows that are not modal are left to the test, which still has control after
            // opening them.
            if (isDriven(w) && (w->isModal() || isTrackedMenu(w))) {
                // The window may be closed and deleted before the queued step runs; the guard then
                // reads null.
                QPointer<QWidget> guard(w);
                // The step runs from the window's own event loop, once it is up.
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard && guard->isVisible())
                        driver.opened(guard);
                });
            }
        }
        // The filter only watches. Returning true would keep the show event from the window.
        return false;
    }

    // Restarts the clock whenever no modal window or tracked menu is open or a step is at work, so
    // only time spent waiting without purpose is counted.
    void check() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && isTrackedMenu(QApplication::activePopupWidget()))
            modal = QApplication::activePopupWidget();
        if (!modal || stepsRunning > 0) {
            lastActivity = std::chrono::steady_clock::now();
            return;
        }
        auto idle = std::chrono::steady_clock::now() - lastActivity;
        if (idle > std::chrono::seconds(kStuckSeconds)) {
            ADD_FAILURE() << "window \"" << ui::fromQString(modal->windowTitle())
                          << "\" stayed open with nothing to drive it";
            // Closing the window lets the blocked call return, so the test ends with a failure
            // instead of hanging.
            closeWindow(modal);
            // A modal window may lie beneath the one just closed; it gets its own full waiting
            // time.
            lastActivity = std::chrono::steady_clock::now();
        }
    }
};

Driver::Driver() {
    // Comes first, because the filter's timer and the installation below need a running
    // application.
    ensureApplication();
    filter_ = std::make_unique<DriverFilter>(*this);
    qApp->installEventFilter(filter_.get());
}

Driver::~Driver() {
    qApp->removeEventFilter(filter_.get());
    // A step left over means that a window the test expected did not open.
    if (!steps_.empty())
        ADD_FAILURE() << steps_.size() << " window step(s) never ran";
}

void Driver::then(std::function<void(Opened&)> step) {
    // Steps are used up in the order they were added, one for each window that opens.
    steps_.push_back(std::move(step));
}

void Driver::answer(int answer) {
    // The step refers to this driver and runs from its queue, so it cannot outlive it.
    then([this, answer](Opened& w) {
        if (!w.isMessageBox()) {
            ADD_FAILURE() << "expected a message box, \"" << w.caption() << "\" opened";
            // Closes the wrong window, as the code that opened it would otherwise go on waiting.
            w.close();
            return;
        }
        // Kept before the button is pressed, while the box and its text are sure to be there.
        boxTexts_.push_back(w.text());
        w.press(answer);
    });
}

void Driver::opened(QWidget* window) {
    filter_->lastActivity = std::chrono::steady_clock::now();
    Opened o(window);
    // Noted for unexpected windows as well, so the list shows every window the driver was handed,
    // in order.
    captions_.push_back(o.caption());
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected window \"" << o.caption() << "\""
                      << (o.isMessageBox() ? ": " + o.text() : std::string());
        o.close();
        return;
    }
    // Taken off the queue before it runs: a step may open another modal window, whose loop calls
    // this method again, and that window must get the next step.
    std::function<void(Opened&)> step = std::move(steps_.front());
    steps_.pop_front();
    // A count rather than a flag, because steps nest. With a second window opened from the first
    // step it reaches 2, and the watch stays off until the outer step is done.
    ++filter_->stepsRunning;
    step(o);
    --filter_->stepsRunning;
    filter_->lastActivity = std::chrono::steady_clock::now();
}

// ---- grid input ----

namespace {

// Grid rows and columns count the fixed ones, the model's do not: with one fixed row, grid row 3
// is model row 2.
QModelIndex modelIndex(ui::Grid& grid, int row, int col) {
    QTableView* view = ui::viewOf(grid);
    return view->model()->index(row - grid.fixedRows(), col - grid.fixedCols());
}

// The view places an open editor directly on its viewport. Hidden children are passed over, as
// they may be editors already closed and waiting to be deleted.
QWidget* openEditor(QTableView* view) {
    for (QWidget* w : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// Edits a cell as a user would: select it, press F2, enter the text and press Enter. False means
// that no editor opened, for example in a cell that cannot be edited; true does not promise that
// the text was accepted.
bool editCell(ui::Grid& grid, int row, int col, std::string_view text) {
    QTableView* view = ui::viewOf(grid);
    grid.select(row, col);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    if (!grid.editing())
        return false;
    QWidget* editor = openEditor(view);
    if (!editor)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // An entry of the list is chosen when it matches exactly. Otherwise the text is typed if
        // the box allows it; if not, the present choice stays and is confirmed.
        int i = combo->findText(ui::toQString(text), Qt::MatchExactly);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(ui::toQString(text));
        QTest::keyClick(combo, Qt::Key_Return);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // With the old text selected, the first key typed replaces it. Typing key by key also lets
        // the field's limits on input apply.
        edit->selectAll();
        QTest::keyClicks(edit, ui::toQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The editor takes Enter by a queued commit: let it run rather than leave it for a later
    // event loop, where it would find its editor gone.
    QApplication::processEvents();
    // Ends an edit that Enter left open, so that no editor is still there for the test's next
    // action.
    if (grid.editing())
        grid.finishEdit();
    return true;
}

void pressKey(ui::Grid& grid, int key, int shift) {
    QTableView* view = ui::viewOf(grid);
    view->setFocus();
    QTest::keyClick(view, qtKey(key), modifiers(shift));
}

void clickCell(ui::Grid& grid, int row, int col, int button, int shift) {
    QTableView* view = ui::viewOf(grid);
    Qt::MouseButton b = qtButton(button);
    Qt::KeyboardModifiers m = modifiers(shift);
    // The fixed cells are drawn by the view's headers, not by its cell area, so a click on one
    // must go to the header's viewport. Whichever fixed row is named, the column's one header
    // section is clicked.
    if (row < grid.fixedRows() && col >= grid.fixedCols()) {
        QHeaderView* h = view->horizontalHeader();
        int section = col - grid.fixedCols();
        // Aims at the middle of the section: one that starts at 120 and is 80 wide is clicked at x
        // = 160. The position takes the scrolling into account.
        QPoint p(h->sectionViewportPosition(section) + h->sectionSize(section) / 2,
                 h->height() / 2);
        QTest::mouseClick(h->viewport(), b, m, p);
        return;
    }
    if (col < grid.fixedCols() && row >= grid.fixedRows()) {
        QHeaderView* h = view->verticalHeader();
        int section = row - grid.fixedRows();
        QPoint p(h->width() / 2, h->sectionViewportPosition(section) + h->sectionSize(section) / 2);
        QTest::mouseClick(h->viewport(), b, m, p);
        return;
    }
    // The cell is clicked where it lies now; nothing is scrolled, so the test must bring it into
    // view first.
    QRect r = view->visualRect(modelIndex(grid, row, col));
    QTest::mouseClick(view->viewport(), b, m, r.center());
}

void wheelGrid(ui::Grid& grid, int notches) {
    QTableView* view = ui::viewOf(grid);
    // The view lays its rows out (and sets its scroll range) from the event loop.
    QApplication::processEvents();
    const QPoint at = view->viewport()->rect().center();
    // Qt counts 120 for one notch of a common wheel, so 3 notches send 360. Positive values turn
    // the wheel away from the user, which scrolls up.
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

void doubleClickCell(ui::Grid& grid, int row, int col) {
    QTableView* view = ui::viewOf(grid);
    if (row < grid.fixedRows() && col >= grid.fixedCols()) {
        // The header row: on its section, as clickCell does.
        QHeaderView* h = view->horizontalHeader();
        int section = col - grid.fixedCols();
        QPoint p(h->sectionViewportPosition(section) + h->sectionSize(section) / 2,
                 h->height() / 2);
        // The header gets the same sequence as a cell: a full click, then the double click.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        return;
    }
    QRect r = view->visualRect(modelIndex(grid, row, col));
    // A double click as the platform delivers it: press, release, double click, release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// ---- canvases ----

namespace {

QWidget* canvasTarget(ui::Canvas& canvas) {
    QWidget* w = ui::canvasWidgetOf(canvas);
    // Notes a failure but lets the test go on, which is why each caller checks for null before it
    // sends anything.
    EXPECT_NE(w, nullptr);
    return w;
}

// Unlike qtButton this takes a mask, so several buttons can be held at once, and 0 means none.
Qt::MouseButtons heldButtons(int mask) {
    Qt::MouseButtons b;
    if (mask & ui::kLeftButton)
        b |= Qt::LeftButton;
    if (mask & ui::kRightButton)
        b |= Qt::RightButton;
    if (mask & ui::kMiddleButton)
        b |= Qt::MiddleButton;
    return b;
}

void sendMouse(ui::Canvas& canvas, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               int x, int y, int shift) {
    QWidget* w = canvasTarget(canvas);
    if (!w)
        return;
    const QPointF at(x, y);
    // The event is built by hand so that the changed button and the held ones can be set apart
    // from each other. It is sent rather than posted: the canvas's handlers have run when the call
    // returns.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, modifiers(shift));
    QApplication::sendEvent(w, &e);
}

} // namespace

void mouseDown(ui::Canvas& canvas, int button, int x, int y, int shift) {
    // In Qt a press already counts its own button among the held ones.
    sendMouse(canvas, QEvent::MouseButtonPress, qtButton(button), heldButtons(button), x, y, shift);
}

void mouseUp(ui::Canvas& canvas, int button, int x, int y, int shift) {
    // After a release the button is no longer held, so the held set is empty here.
    sendMouse(canvas, QEvent::MouseButtonRelease, qtButton(button), Qt::NoButton, x, y, shift);
}

void mouseMove(ui::Canvas& canvas, int x, int y, int held, int shift) {
    // No button changes during a move, so a drag is told by the held mask alone; pass the button
    // to make it one.
    sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, heldButtons(held), x, y, shift);
}

void wheel(ui::Canvas& canvas, int delta, int x, int y) {
    QWidget* w = canvasTarget(canvas);
    if (!w)
        return;
    const QPointF at(x, y);
    // The delta goes out as given, without the factor of 120 that wheelGrid applies, so parts of a
    // notch can be sent.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void keyDown(ui::Canvas& canvas, int key, int shift) {
    QWidget* w = canvasTarget(canvas);
    if (!w)
        return;
    // Goes straight to the canvas's widget, so the canvas needs no keyboard focus for the test.
    // The event carries the key and modifiers but no typed text.
    QKeyEvent e(QEvent::KeyPress, qtKey(key), modifiers(shift));
    QApplication::sendEvent(w, &e);
}

void keyUp(ui::Canvas& canvas, int key, int shift) {
    QWidget* w = canvasTarget(canvas);
    if (!w)
        return;
    QKeyEvent e(QEvent::KeyRelease, qtKey(key), modifiers(shift));
    QApplication::sendEvent(w, &e);
}

void pressKey(ui::Canvas& canvas, int key, int shift) {
    // The shift state goes with both halves, as if the modifier were held until after the release.
    // Use keyDown and keyUp apart to test a key that stays down.
    keyDown(canvas, key, shift);
    keyUp(canvas, key, shift);
}

} // namespace uitest
