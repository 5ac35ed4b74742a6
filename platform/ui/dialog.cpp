// Controls by id, the data exchange with its checks, dialogs and form views.
#include "platform/ui/app.h"
#include "platform/ui/msghook.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTextOption>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// Puts numbered controls on dialogs and form views and moves their values to and from program
// variables. ControlHost::add() builds a Qt widget for each control, scales its place from dialog
// units and keeps the Control::Data that the light Control handles point to. Widget signals come
// back as dispatch calls, which go to a window procedure, a handler registered for the id, or
// onCommand(). updateData() runs exchange() in one direction, and a failed check records the
// control, shows a message and keeps OK from closing the dialog. Dialog and ModelessDialog share
// that path but differ in how they open and end.
const char* kHostProperty = "nstControlHost";

// An item of a sorted list box: the system's list box sorts without regard to case.
class NoCaseListItem : public QListWidgetItem {
  public:
    using QListWidgetItem::QListWidgetItem;
    // QListWidget sorts by this operator, so addString() must create items of this class for a
    // sorted list; plain items would sort by Qt's own comparison.
    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

// Finds the field a text limit or a selection applies to: a single-line edit itself, or the edit
// part of an editable combo box. Multi-line edits and drop lists give null.
QLineEdit* lineEdit(const Control::Data* d) {
    if (!d || !d->widget)
        return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(d->widget.data()))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(d->widget.data()))
        return c->lineEdit();
    return nullptr;
}

QComboBox* combo(const Control::Data* d) {
    return d && d->widget ? qobject_cast<QComboBox*>(d->widget.data()) : nullptr;
}

QTabBar* tabs(const Control::Data* d) {
    return d && d->widget ? qobject_cast<QTabBar*>(d->widget.data()) : nullptr;
}

QListWidget* list(const Control::Data* d) {
    return d && d->widget ? qobject_cast<QListWidget*>(d->widget.data()) : nullptr;
}

QAbstractButton* button(const Control::Data* d) {
    return d && d->widget ? qobject_cast<QAbstractButton*>(d->widget.data()) : nullptr;
}

// Draws a list box's items with their tabs on the list's stops (pixels from the item's left).
class TabStopDelegate : public QStyledItemDelegate {
  public:
    TabStopDelegate(QObject* parent, QList<qreal> stops)
        : QStyledItemDelegate(parent), stops_(std::move(stops)) {}

    // The style first draws the item with its text emptied, which gives background, selection and
    // focus marks; the text is then drawn over it with the tab stops, which the style's own text
    // drawing does not take.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        painter->setFont(opt.font);
        // The text no longer goes through the style, so the colour of a selected item has to be
        // chosen here or it would keep the normal text colour.
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        // The layout counts tab positions from the left of the text area. With the text starting 3
        // pixels into the item, a stop at 60 is handed over as 57, so columns line up with the
        // list's edge.
        layout.setTabArray(shifted(area.left() - option.rect.left()));
        painter->drawText(area, text, layout);
        painter->restore();
    }

    // The base hint measures the text without these stops, so a text with tabs gets its width from
    // the last stop it reaches; otherwise the list's scroll range would not fit the columns.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics(option.font);
        // The width up to the last tab's stop, then the rest of the text.
        const qsizetype lastTab = text.lastIndexOf(QLatin1Char('\t'));
        if (lastTab >= 0) {
            const qsizetype tabs = text.count(QLatin1Char('\t'));
            // With stops 40 and 100, a text with two tabs ends its last column at 100 plus its own
            // width plus 8. With more tabs than stops the last stop is used. The list must not be
            // empty here, which setTabStops() sees to by installing this delegate only when there
            // are stops.
            const qreal stop = tabs <= stops_.size() ? stops_[tabs - 1] : stops_.back();
            size.setWidth(static_cast<int>(stop) +
                          metrics.horizontalAdvance(text.mid(lastTab + 1)) + 8);
        }
        return size;
    }

  private:
    // The stops are counted from the list's edge; the text starts a margin to the right of it.
    QList<qreal> shifted(int margin) const {
        // A stop that falls inside the margin becomes 1, so that every position stays positive.
        QList<qreal> out;
        for (qreal stop : stops_)
            out.push_back(std::max<qreal>(1, stop - margin));
        return out;
    }
    QList<qreal> stops_;
};

// The C locale for reading numbers, whatever the process's locale.
locale_t cLocale() {
    // Created at the first call and kept for the life of the process, so callers must not free it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// An integer as the framework reads an edit field: blanks, a number, blanks; a text that gives 0
// without starting with the digit 0 is not a number.
bool parseInteger(const std::string& text, int& value) {
    // Returns false and leaves `value` alone on failure. " 42 " gives 42 and "007" gives 7, since
    // base 10 is fixed; "12 abc" fails on the rest after the number.
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    char first = *p;
    char* end = nullptr;
    errno = 0;
    long long n = strtoll_l(p, &end, 10, cLocale());
    // strtoll reports overflow of long long through errno, which is why errno is cleared before
    // the call; the two comparisons catch numbers that fit long long but not int, such as
    // 3000000000.
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return false;
    // strtoll gives 0 when it finds no digits, so an empty field would otherwise read as 0. The
    // test looks at the first character only, so "-0" is refused too.
    if (n == 0 && first != '0')
        return false;
    while (isBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    value = static_cast<int>(n);
    return true;
}

// The counterpart of parseInteger() for reals, with the same rule for zero: "0.5" and ".5" are
// read, but ".0" is refused because it gives 0 without starting with the digit 0.
bool parseNumber(const std::string& text, double& value) {
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    char first = *p;
    char* end = nullptr;
    double d = strtod_l(p, &end, cLocale());
    // strtod also accepts words such as "inf" and "nan" and gives infinity on overflow ("1e999");
    // none of these may reach the program's variable.
    if (!std::isfinite(d))
        return false;
    if (d == 0.0 && first != '0')
        return false;
    while (isBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    value = d;
    return true;
}

std::string formatReal(double v) {
    char buffer[64];
    // Fifteen significant digits keep binary rounding out of the field: 0.1 shows as 0.1 where
    // seventeen digits would show 0.10000000000000001, and 2.0 shows as 2. A value that needs more
    // digits loses them when it is read back.
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// Replaces the first "%1" and the first "%2"; a mark that does not occur is skipped. The second is
// looked for after the first value is in, so a value that itself held "%2" would be hit; the
// callers pass numbers only.
std::string replaceArgs(std::string text, const std::string& a1, const std::string& a2 = {}) {
    auto put = [&](const char* mark, const std::string& value) {
        std::size_t pos = text.find(mark);
        if (pos != std::string::npos)
            text.replace(pos, 2, value);
    };
    put("%1", a1);
    put("%2", a2);
    return text;
}

// The dialog widget: Escape and the close box are Cancel, as on the original.
class DialogWidget : public QDialog {
  public:
    explicit DialogWidget(Dialog* f) : facade(f) {}
    Dialog* facade;
    void reject() override;
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event stops Qt from closing the window itself; whether it closes is left to
        // onCancel(), which a derived dialog may override to stay open.
        e->ignore();
        reject();
    }
};

} // namespace

// What the dialog widget may call on its facade.
struct DialogAccess {
    static void cancel(Dialog& d) { d.onCancel(); }
};

void DialogWidget::reject() {
    // Once ~Dialog has cleared `facade`, a late Escape or close falls back to Qt's own handling
    // instead of calling into a destroyed object.
    if (facade)
        DialogAccess::cancel(*facade);
    else
        QDialog::reject();
}

void setHostOf(QWidget* widget, ControlHost* host) {
    // The pointer is stored without ownership. ~ControlHost stores null here, after which hostOf()
    // finds a valid property that holds null and so still returns null.
    widget->setProperty(kHostProperty, QVariant::fromValue(static_cast<void*>(host)));
}

ControlHost* hostOf(const QWidget* widget) {
    // Looks at this widget alone and does not climb to its parents, so a control's own widget
    // gives null unless it is itself a host.
    if (!widget)
        return nullptr;
    QVariant v = widget->property(kHostProperty);
    return v.isValid() ? static_cast<ControlHost*>(v.value<void*>()) : nullptr;
}

QFont dialogFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    // The hint steers Qt to another sans serif face where the named one is not installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

QWidget* widgetOf(const Control& control) {
    return control.data() ? control.data()->widget.data() : nullptr;
}

// ---- Control ----

int Control::id() const {
    // A Control is a handle on Control::Data and may be empty. Each method checks for that and
    // then does nothing or returns a neutral value, so the result of item() can be used without a
    // test.
    return d_ ? d_->id : 0;
}

ControlKind Control::kind() const {
    return d_ ? d_->kind : ControlKind::Static;
}

std::string Control::text() const {
    if (!d_ || !d_->widget)
        return {};
    QWidget* w = d_->widget;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return fromQString(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return fromQString(g->title());
    if (auto* l = qobject_cast<QLabel*>(w))
        return fromQString(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return fromQString(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return fromQString(e->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return fromQString(c->currentText());
    // Kinds without a single text of their own, such as list boxes and tabs, give an empty string;
    // their entries are read with itemText().
    return {};
}

void Control::setText(std::string_view text) {
    if (!d_ || !d_->widget)
        return;
    QWidget* w = d_->widget;
    QString t = toQString(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(t);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo box takes any text. A drop list can only show one of its items,
        // matched with case; when there is none, findText() gives -1 and the selection is cleared.
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

bool Control::enabled() const {
    return d_ && d_->widget && d_->widget->isEnabled();
}

void Control::enable(bool enabled) {
    if (d_ && d_->widget)
        d_->widget->setEnabled(enabled);
}

bool Control::visible() const {
    // Asks whether the control would show once its window does, so the answer is already right in
    // onInitDialog(), before the window is on the screen.
    return d_ && d_->widget && d_->widget->isVisibleTo(d_->widget->window());
}

void Control::show(bool visible) {
    if (d_ && d_->widget)
        d_->widget->setVisible(visible);
}

void Control::setFocus() {
    if (d_ && d_->widget)
        d_->widget->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const {
    if (!d_ || !d_->widget)
        return false;
    // Takes the window's own focus widget, which Qt remembers even while the window is inactive.
    // The ancestor test counts an inner widget, such as the edit part of a combo box, as the
    // control.
    QWidget* focus = d_->widget->window()->focusWidget();
    return focus && (focus == d_->widget || d_->widget->isAncestorOf(focus));
}

Rect Control::rect() const {
    if (!d_ || !d_->widget || !d_->host)
        return {};
    QWidget* hostWidget = widgetOf(*d_->host);
    // Mapped to the host so that the result is in the host's pixels. Right and bottom lie one past
    // the last pixel, so their difference from left and top is the width and height.
    QPoint topLeft = d_->widget->mapTo(hostWidget, QPoint(0, 0));
    return Rect{topLeft.x(), topLeft.y(), topLeft.x() + d_->widget->width(),
                topLeft.y() + d_->widget->height()};
}

void Control::setRect(const Rect& r) {
    if (d_ && d_->widget)
        d_->widget->setGeometry(r.left, r.top, r.width(), r.height());
}

void Control::setFont(const draw::Font& font) {
    if (!d_ || !d_->widget)
        return;
    QFont f(toQString(font.face));
    f.setStyleHint(font.face.find("Roman") != std::string::npos ? QFont::Serif : QFont::SansSerif);
    // The height is taken as pixels, not points; Qt refuses a pixel size of 0 or less, hence the
    // lower bound of 1.
    f.setPixelSize(std::max(1, font.height));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    d_->widget->setFont(f);
}

int Control::check() const {
    auto* b = button(d_);
    return b && b->isChecked() ? 1 : 0;
}

void Control::setCheck(int state) {
    // Checking by program emits no clicked signal, so loading data into a check box does not run
    // its command handler.
    if (auto* b = button(d_))
        b->setChecked(state != 0);
}

void Control::resetContent() {
    if (auto* t = tabs(d_)) {
        // Removing the current tab makes Qt emit currentChanged, which add() connects to
        // dispatchChanged(); the blocker keeps a refill by the program from looking like a user's
        // change.
        const QSignalBlocker quiet(t);
        while (t->count() > 0)
            t->removeTab(0);
    } else if (auto* c = combo(d_))
        c->clear();
    else if (auto* l = list(d_))
        l->clear();
}

// Returns the index at which the text ended up, or -1 for a control that holds no entries. In a
// sorted control that index need not be the last, and entries after it move up by one.
int Control::addString(std::string_view text) {
    QString t = toQString(text);
    if (auto* tab = tabs(d_)) {
        // Qt makes the first tab added the current one and would report it as a change.
        const QSignalBlocker quiet(tab);
        return tab->addTab(t);
    }
    if (auto* c = combo(d_)) {
        int index = c->count();
        if (d_->style & kStyleSorted) {
            index = 0;
            // The new text goes behind entries that are equal without regard to case: "b" added to
            // A, B, c gets index 2. This relies on all earlier entries having been added in sorted
            // order.
            while (index < c->count() && c->itemText(index).compare(t, Qt::CaseInsensitive) <= 0)
                ++index;
        }
        // A drop list keeps no selection until one is chosen, as the original's combo box.
        int current = c->currentIndex();
        c->insertItem(index, t);
        // Qt selects the first item put into an empty combo box, so the lack of a selection has to
        // be restored after the insert.
        if (current < 0)
            c->setCurrentIndex(-1);
        return index;
    }
    if (auto* l = list(d_)) {
        if (l->isSortingEnabled())
            l->addItem(new NoCaseListItem(t));
        else
            l->addItem(t);
        if (l->isSortingEnabled()) {
            // The list has already moved the new item to its sorted place, so it is looked up by
            // text. With duplicates this gives the first equal entry, which need not be the item
            // just added.
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->text() == t)
                    return i;
        }
        return l->count() - 1;
    }
    return -1;
}

int Control::count() const {
    if (auto* t = tabs(d_))
        return t->count();
    if (auto* c = combo(d_))
        return c->count();
    if (auto* l = list(d_))
        return l->count();
    return 0;
}

std::string Control::itemText(int index) const {
    if (auto* t = tabs(d_))
        return index >= 0 && index < t->count() ? fromQString(t->tabText(index)) : std::string();
    if (auto* c = combo(d_))
        return index >= 0 && index < c->count() ? fromQString(c->itemText(index)) : std::string();
    if (auto* l = list(d_))
        return index >= 0 && index < l->count() ? fromQString(l->item(index)->text())
                                                : std::string();
    return {};
}

int Control::curSel() const {
    if (auto* t = tabs(d_))
        return t->currentIndex();
    if (auto* c = combo(d_))
        return c->currentIndex();
    // Qt keeps a current row even when nothing is selected, so the current item counts only when
    // it is selected too. In a multi-select list, query the other rows with isSelected().
    if (auto* l = list(d_))
        return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
    return -1;
}

void Control::setCurSel(int index) {
    if (auto* t = tabs(d_)) {
        // The program's own choice of tab is no user's change: no event.
        const QSignalBlocker quiet(t);
        t->setCurrentIndex(index);
    } else if (auto* c = combo(d_)) {
        // Any index outside the entries means no selection. The change handler does not run, since
        // add() listens to a signal that only a user's choice emits.
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    } else if (auto* l = list(d_)) {
        if (index >= 0 && index < l->count()) {
            // Unlike for tabs, signals are not blocked here: a selection that really changes
            // reaches dispatchChanged(), also when the program makes it.
            l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        } else {
            l->clearSelection();
            l->setCurrentRow(-1);
        }
    }
}

int Control::findStringExact(std::string_view text) const {
    // Compares whole texts without regard to case and returns the first match, so "ab" finds "AB"
    // but not "abc". DataExchange::listText() is stricter and compares with case.
    QString t = toQString(text);
    for (int i = 0; i < count(); ++i)
        if (toQString(itemText(i)).compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Control::isSelected(int index) const {
    if (auto* l = list(d_))
        return index >= 0 && index < l->count() && l->item(index)->isSelected();
    // The test for a negative index matters: without it, asking for -1 would be true whenever
    // nothing is selected.
    return index >= 0 && index == curSel();
}

void Control::setSelected(int index, bool selected) {
    if (auto* l = list(d_)) {
        if (index >= 0 && index < l->count())
            l->item(index)->setSelected(selected);
    }
}

void Control::setTabStops(const std::vector<int>& dlu) {
    QListWidget* l = list(d_);
    if (!l || !d_->host)
        return;
    // The units as given are kept for tabStops(), while the delegate works in pixels.
    d_->tabStops = dlu;
    QList<qreal> stops;
    for (int stop : dlu)
        stops.push_back(d_->host->dluToPixelsX(stop));
    // An empty list goes back to a plain delegate; TabStopDelegate reads its last stop and needs
    // at least one.
    if (stops.isEmpty()) {
        l->setItemDelegate(new QStyledItemDelegate(l));
        return;
    }
    l->setItemDelegate(new TabStopDelegate(l, stops));
}

std::vector<int> Control::tabStops() const {
    return d_ ? d_->tabStops : std::vector<int>{};
}

void Control::setLimitText(int count) {
    QLineEdit* e = lineEdit(d_);
    if (!e)
        return;
    // An edit field from add() already carries a TypingValidator, which may be restricted to
    // digits; changing its limit in place keeps that setting. A fresh one is made only where there
    // is none, as in the edit part of a combo box. A count below 1 becomes 0, the value add()
    // starts with.
    if (auto* v = dynamic_cast<TypingValidator*>(const_cast<QValidator*>(e->validator())))
        v->limit = count > 0 ? count : 0;
    else
        e->setValidator(new TypingValidator(e, count > 0 ? count : 0, false));
}

void Control::selectAll() {
    if (auto* e = lineEdit(d_))
        e->selectAll();
    else if (d_ && d_->widget)
        if (auto* p = qobject_cast<QPlainTextEdit*>(d_->widget.data()))
            p->selectAll();
}

void Control::setRange(int low, int high) {
    if (d_ && d_->widget)
        if (auto* p = qobject_cast<QProgressBar*>(d_->widget.data()))
            p->setRange(low, high);
    setTrackbarRange(d_, low, high);
}

void Control::setPos(int pos) {
    if (d_ && d_->widget)
        if (auto* p = qobject_cast<QProgressBar*>(d_->widget.data()))
            p->setValue(pos);
    setTrackbarPos(d_, pos);
}

int Control::pos() const {
    if (d_ && d_->widget)
        if (auto* p = qobject_cast<QProgressBar*>(d_->widget.data()))
            return p->value();
    return trackbarPos(d_);
}

void Control::click() {
    if (auto* b = button(d_)) {
        // Behaves as the user would: a disabled or hidden button cannot be pressed. An accepted
        // click takes the normal route through dispatchClicked().
        if (b->isEnabled() && b->isVisibleTo(b->window()))
            b->click();
    }
}

// ---- house wording of the checks ----

std::string integerMessage() {
    return "Please enter an integer.";
}

std::string numberMessage() {
    return "Please enter a number.";
}

std::string integerRangeMessage(int min, int max) {
    return replaceArgs("Please enter an integer between %1 and %2.", std::to_string(min),
                       std::to_string(max));
}

std::string numberRangeMessage(double min, double max) {
    return replaceArgs("Please enter a number between %1 and %2.", formatReal(min),
                       formatReal(max));
}

std::string maxCharsMessage(int count) {
    return replaceArgs("Please enter no more than %1 characters.", std::to_string(count));
}

// ---- DataExchange ----

void DataExchange::failOn(int id, std::string_view text) {
    // The common end of every failed check. The message comes before the focus change, so that the
    // focus is on the faulty field, with its text selected for retyping, once the box is closed.
    // An empty text fails without a box.
    failed_ = true;
    host_.setFailedControl(id);
    if (!text.empty())
        messageBox(text, notice::Buttons::Ok, notice::Icon::Warning);
    Control c = host_.item(id);
    c.setFocus();
    c.selectAll();
}

void DataExchange::fail(std::string_view text) {
    if (skip())
        return;
    // For checks the program makes itself inside exchange(): the failure is put on the control of
    // the latest exchange call.
    failOn(lastId_, text);
}

void DataExchange::text(int id, std::string& value) {
    if (skip())
        return;
    // Each exchange call notes its control here, because range(), maxChars() and fail() take no id
    // and refer to the latest one. A check must therefore directly follow the exchange it belongs
    // to.
    lastId_ = id;
    Control c = host_.item(id);
    if (saving_)
        value = c.text();
    else
        c.setText(value);
}

void DataExchange::text(int id, int& value) {
    if (skip())
        return;
    lastId_ = id;
    Control c = host_.item(id);
    if (!saving_) {
        c.setText(std::to_string(value));
        return;
    }
    // Read into a local first, so a text that is no integer leaves the program's variable as it
    // was.
    int v = 0;
    if (!parseInteger(c.text(), v)) {
        failOn(id, integerMessage());
        return;
    }
    value = v;
}

void DataExchange::text(int id, double& value) {
    if (skip())
        return;
    lastId_ = id;
    Control c = host_.item(id);
    if (!saving_) {
        c.setText(formatReal(value));
        return;
    }
    // As for integers, the variable changes only when the whole field is a number.
    double v = 0;
    if (!parseNumber(c.text(), v)) {
        failOn(id, numberMessage());
        return;
    }
    value = v;
}

void DataExchange::check(int id, int& value) {
    if (skip())
        return;
    lastId_ = id;
    Control c = host_.item(id);
    if (saving_)
        value = c.check();
    else
        c.setCheck(value);
}

void DataExchange::radio(int firstId, int& value) {
    if (skip())
        return;
    lastId_ = firstId;
    // The group: the first button and the radio buttons after it up to the next group start.
    std::vector<int> ids = host_.controlIds();
    std::vector<Control> group;
    bool in = false;
    for (int id : ids) {
        Control c = host_.item(id);
        if (id == firstId) {
            in = true;
        } else if (in && (c.kind() != ControlKind::Radio || (c.data()->style & kStyleGroup))) {
            break;
        }
        if (in)
            group.push_back(c);
    }
    if (saving_) {
        // The value is the position in the group, not an id: with buttons 20, 21, 22 and 21
        // checked it is 1. It is -1 when none is checked.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i].check()) {
                value = static_cast<int>(i);
                break;
            }
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        // An exclusive group cannot uncheck its checked button by itself.
        QButtonGroup* g = group[i].data()->radioGroup;
        bool exclusive = g && g->exclusive();
        if (g)
            g->setExclusive(false);
        // Every button is set, so a value of -1, or one past the group, leaves all of them
        // unchecked. That needs the exclusive mode off for the moment; it is put back after each
        // button.
        group[i].setCheck(static_cast<int>(i) == value ? 1 : 0);
        if (g)
            g->setExclusive(exclusive);
    }
}

void DataExchange::listIndex(int id, int& index) {
    if (skip())
        return;
    lastId_ = id;
    Control c = host_.item(id);
    if (saving_)
        index = c.curSel();
    else
        c.setCurSel(index);
}

void DataExchange::listText(int id, std::string& value) {
    if (skip())
        return;
    lastId_ = id;
    Control c = host_.item(id);
    if (saving_) {
        // A list box has no text of its own, so its selected entry is read; without a selection
        // itemText() gets -1 and gives an empty string.
        value = c.kind() == ControlKind::ListBox ? c.itemText(c.curSel()) : c.text();
        return;
    }
    // An editable combo box shows the value even if it is not among its entries. The other kinds
    // need an entry equal to it, case included, and otherwise lose their selection.
    if (c.kind() == ControlKind::DropDown) {
        c.setText(value);
        return;
    }
    int found = -1;
    for (int i = 0; i < c.count(); ++i)
        if (c.itemText(i) == value) {
            found = i;
            break;
        }
    c.setCurSel(found);
}

void DataExchange::range(int value, int min, int max) {
    if (skip() || !saving_)
        return;
    // Both ends are allowed: with 1 and 10, the values 1 and 10 pass and 11 fails. The check runs
    // only when saving, after text() has stored the value, and a failure does not put the old one
    // back.
    if (value < min || value > max)
        failOn(lastId_, integerRangeMessage(min, max));
}

void DataExchange::range(double value, double min, double max) {
    if (skip() || !saving_)
        return;
    if (value < min || value > max)
        failOn(lastId_, numberRangeMessage(min, max));
}

void DataExchange::maxChars(const std::string& value, int count) {
    if (skip())
        return;
    // Works in both directions: loading gives the field its typing limit, saving checks the length
    // of what was read.
    if (!saving_) {
        host_.item(lastId_).setLimitText(count);
        return;
    }
    if (static_cast<int>(value.size()) > count)
        failOn(lastId_, maxCharsMessage(count));
}

// ---- ControlHost ----

ControlHost::ControlHost(std::unique_ptr<Window::Impl> impl) : Window(std::move(impl)) {
    // Marks the widget with its host, so that hostOf() can get from a bare Qt widget back to this
    // object.
    setHostOf(widgetOf(*this), this);
}

ControlHost::~ControlHost() {
    // The widgets may still report events while they go; nothing of the derived window is left to
    // receive them.
    clicked_.clear();
    changed_.clear();
    doubleClicked_.clear();
    if (QWidget* w = widgetOf(*this))
        setHostOf(w, nullptr);
    for (auto& entry : impl().controls)
        if (entry.second->widget)
            entry.second->widget->disconnect();
    for (auto& g : impl().grids) {
        g->beforeEdit = nullptr;
        g->afterEdit = nullptr;
        g->keyDown = nullptr;
        g->beforeMouseDown = nullptr;
        g->mouseDown = g->mouseUp = nullptr;
        g->cellChanged = g->selectionChanged = g->clicked = g->doubleClicked = nullptr;
    }
    for (auto& c : impl().canvases) {
        c->onResize = nullptr;
        c->onMouseDown = c->onMouseUp = c->onMouseMove = c->onDoubleClick = c->onWheel = nullptr;
    }
}

int ControlHost::dluToPixelsX(int dlu) const {
    // A horizontal unit is a quarter of the base width, and adding 2 rounds to the nearest pixel:
    // with a base of 6, 7 units are (42 + 2) / 4 = 11 pixels.
    return (dlu * impl().baseX + 2) / 4;
}

int ControlHost::dluToPixelsY(int dlu) const {
    // A vertical unit is an eighth of the base height, rounded by adding 4: with a base of 13, 14
    // units are (182 + 4) / 8 = 23 pixels.
    return (dlu * impl().baseY + 4) / 8;
}

// Creates the widget, connects its signals to the dispatch methods, places it and files its data
// under the id. The order of calls matters: it decides radio groups, which control a label's
// mnemonic reaches, and the order of controlIds(). Position and size are in dialog units.
Control ControlHost::add(ControlKind kind, int id, std::string_view text, int x, int y, int width,
                         int height, unsigned style) {
    Window::Impl& im = impl();
    // An id may be used once; a second use gives an empty handle and creates nothing. kIdStatic is
    // exempt, since many labels may share it.
    if (id != kIdStatic && im.controls.count(id) != 0)
        return Control();
    QWidget* parent = im.widget;
    QString t = toQString(text);
    // The data lives on the heap and only its owner changes below, so its address stays good for
    // the handles and for the up-down's callback, which captures it before the data is filed.
    auto d = std::make_unique<Control::Data>();
    d->id = id;
    d->kind = kind;
    d->style = style;
    d->host = this;
    QWidget* w = nullptr;
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton(t, parent);
        b->setAutoDefault(kind == ControlKind::DefPushButton);
        b->setDefault(kind == ControlKind::DefPushButton);
        // The button is also the connection's context object, so the connection ends with it.
        QObject::connect(b, &QPushButton::clicked, b, [this, id] { dispatchClicked(id); });
        w = b;
        break;
    }
    case ControlKind::Static: {
        auto* l = new QLabel(t, parent);
        l->setTextFormat(Qt::PlainText);
        // As a static text does: "&" marks the mnemonic (underlined, the "&" not shown; "&&"
        // shows one "&"), which moves the focus to the next control. A label shows its
        // mnemonic only with a buddy: itself until the next control is added.
        l->setBuddy(l);
        im.pendingMnemonic = l;
        l->setWordWrap(true);
        Qt::Alignment h = (style & kStyleRight)    ? Qt::AlignRight
                          : (style & kStyleCenter) ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
        l->setAlignment(h | Qt::AlignTop);
        if (style & kStyleSunken)
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w = l;
        break;
    }
    case ControlKind::Edit: {
        if (style & kStyleMultiline) {
            auto* e = new QPlainTextEdit(t, parent);
            e->setReadOnly(style & kStyleReadOnly);
            QObject::connect(e, &QPlainTextEdit::textChanged, e,
                             [this, id] { dispatchChanged(id); });
            w = e;
        } else {
            auto* e = new QLineEdit(t, parent);
            e->setReadOnly(style & kStyleReadOnly);
            if (style & kStylePassword)
                e->setEchoMode(QLineEdit::Password);
            if (style & kStyleRight)
                e->setAlignment(Qt::AlignRight);
            e->setValidator(new TypingValidator(e, 0, style & kStyleDigits));
            // textChanged comes for changes by program too, so loading the field through setText()
            // runs the change handler when the text differs.
            QObject::connect(e, &QLineEdit::textChanged, e, [this, id] { dispatchChanged(id); });
            w = e;
        }
        break;
    }
    case ControlKind::CheckBox: {
        auto* c = new QCheckBox(t, parent);
        QObject::connect(c, &QCheckBox::clicked, c, [this, id] { dispatchClicked(id); });
        w = c;
        break;
    }
    case ControlKind::Radio: {
        auto* r = new QRadioButton(t, parent);
        // Qt's automatic exclusion would tie together all radio buttons of one parent; it is off
        // so that the QButtonGroup alone decides which ones exclude each other.
        r->setAutoExclusive(false);
        // Radio buttons of one group exclude each other; a group starts with kStyleGroup or
        // after any other control.
        bool startsGroup = (style & kStyleGroup) || im.order.empty() ||
                           im.controls.at(im.order.back())->kind != ControlKind::Radio;
        // `order` holds no control added with kIdStatic, so a label between two radio buttons does
        // not split their group. DataExchange::radio() finds the end of a group by the same rule,
        // and the two must stay in step.
        if (startsGroup || im.radioGroups.empty()) {
            auto* g = new QButtonGroup(parent);
            g->setExclusive(true);
            im.radioGroups.push_back(g);
        }
        im.radioGroups.back()->addButton(r);
        d->radioGroup = im.radioGroups.back();
        QObject::connect(r, &QRadioButton::clicked, r, [this, id] { dispatchClicked(id); });
        w = r;
        break;
    }
    case ControlKind::GroupBox: {
        auto* g = new QGroupBox(t, parent);
        w = g;
        break;
    }
    case ControlKind::DropList:
    case ControlKind::DropDown: {
        auto* c = new QComboBox(parent);
        c->setEditable(kind == ControlKind::DropDown);
        c->setInsertPolicy(QComboBox::NoInsert);
        // activated comes only from the user's choice, so filling the box or calling setCurSel()
        // runs no change handler.
        QObject::connect(c, &QComboBox::activated, c, [this, id] { dispatchChanged(id); });
        w = c;
        break;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        l->setSortingEnabled(style & kStyleSorted);
        l->setSelectionMode((style & kStyleMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::itemSelectionChanged, l,
                         [this, id] { dispatchChanged(id); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                         [this, id] { dispatchDoubleClicked(id); });
        w = l;
        break;
    }
    case ControlKind::Tab: {
        auto* t = new QTabBar(parent);
        t->setExpanding(false);
        t->setDrawBase(true);
        QObject::connect(t, &QTabBar::currentChanged, t, [this, id] { dispatchChanged(id); });
        w = t;
        break;
    }
    case ControlKind::UpDown:
        // A control taller than wide is built with the third argument true. Each step reports its
        // delta first and the change second, so a delta handler has run by the time the change
        // handler does.
        w = makeUpDown(parent, d.get(), height > width, [this, id, data = d.get()] {
            dispatchDelta(id, data->delta);
            dispatchChanged(id);
        });
        break;
    case ControlKind::Trackbar:
        w = makeTrackbar(parent, [this, id] { dispatchChanged(id); });
        break;
    case ControlKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setTextVisible(false);
        w = p;
        break;
    }
    case ControlKind::Grid: {
        // The host's `grids` list owns the grid; the control's data keeps a plain pointer to it,
        // and the grid's view serves as the control's widget. Canvases below are kept the same
        // way.
        im.grids.push_back(makeGrid(parent, id));
        d->grid = im.grids.back().get();
        w = viewOf(*d->grid);
        break;
    }
    case ControlKind::Canvas: {
        im.canvases.push_back(makeCanvas(parent, id));
        d->canvas = im.canvases.back().get();
        w = canvasWidget(*d->canvas);
        break;
    }
    }
    int px = dluToPixelsX(x), py = dluToPixelsY(y);
    int pw = dluToPixelsX(width), ph = dluToPixelsY(height);
    if (kind == ControlKind::DropList || kind == ControlKind::DropDown) {
        // The template's height of a combo box includes its open list; the closed box is one
        // line high.
        ph = std::min(ph, w->sizeHint().height());
    }
    w->setGeometry(px, py, pw, ph);
    // A group box is put behind its siblings; otherwise one added after the controls it frames
    // would cover them and take their mouse clicks.
    if (kind == ControlKind::GroupBox)
        w->lower();
    // The latest label hands its mnemonic to the first control that is neither a label nor a group
    // box. Clearing the pointer afterwards keeps a later control from taking it over.
    if (kind != ControlKind::Static && kind != ControlKind::GroupBox && im.pendingMnemonic) {
        if (auto* label = qobject_cast<QLabel*>(im.pendingMnemonic.data()))
            label->setBuddy(w);
        im.pendingMnemonic = nullptr;
    }
    if (style & kStyleDisabled)
        w->setEnabled(false);
    // The explicit true matters when the window is already showing: Qt does not show a child added
    // to a visible parent by itself.
    if (style & kStyleHidden)
        w->setVisible(false);
    else
        w->setVisible(true);
    d->widget = w;
    Control handle(d.get());
    // Such controls share one id, so they are kept only for ownership: item() does not find them
    // and controlIds() does not list them. The returned handle is the one way to change them
    // later.
    if (id == kIdStatic) {
        im.labels.push_back(std::move(d));
        return handle;
    }
    im.order.push_back(id);
    im.controls[id] = std::move(d);
    return handle;
}

Grid& ControlHost::addGrid(int id, int x, int y, int width, int height) {
    Control c = add(ControlKind::Grid, id, "", x, y, width, height);
    return *c.data()->grid;
}

Canvas& ControlHost::addCanvas(int id, int x, int y, int width, int height) {
    Control c = add(ControlKind::Canvas, id, "", x, y, width, height);
    return *c.data()->canvas;
}

Control ControlHost::item(int id) const {
    auto it = impl().controls.find(id);
    // An unknown id gives an empty handle, so exchange() may name a control that this window does
    // not have; the calls on it then have no effect.
    return it == impl().controls.end() ? Control() : Control(it->second.get());
}

Grid* ControlHost::grid(int id) const {
    auto it = impl().controls.find(id);
    return it == impl().controls.end() ? nullptr : it->second->grid;
}

Canvas* ControlHost::canvas(int id) const {
    auto it = impl().controls.find(id);
    return it == impl().controls.end() ? nullptr : it->second->canvas;
}

std::vector<int> ControlHost::controlIds() const {
    return impl().order;
}

// Runs exchange() once: true reads the controls into variables, false fills the controls. The
// result is false when a check failed, and failedControl_ then holds the control's id, having been
// reset to 0 first.
bool ControlHost::updateData(bool save) {
    DataExchange dx(*this, save);
    failedControl_ = 0;
    exchange(dx);
    return !dx.failed();
}

void ControlHost::updateEnabling() {
    enablingRules();
}

void ControlHost::onClicked(int id, std::function<void()> handler) {
    // One handler per id; a later call replaces the earlier one. The control need not exist yet.
    clicked_[id] = std::move(handler);
}

void ControlHost::onChanged(int id, std::function<void()> handler) {
    changed_[id] = std::move(handler);
}

void ControlHost::onDoubleClicked(int id, std::function<void()> handler) {
    doubleClicked_[id] = std::move(handler);
}

void ControlHost::onDelta(int id, std::function<void(int)> handler) {
    delta_[id] = std::move(handler);
}

void ControlHost::dispatchDelta(int id, int delta) {
    auto it = delta_.find(id);
    if (it != delta_.end() && it->second) {
        // Called through a copy, so the handler may replace its own registration while it runs.
        std::function<void(int)> handler = it->second;
        handler(delta);
    }
}

void ControlHost::dispatchCommand(int id) {
    // Takes the same route as a click but without the test for an enabled, visible button that
    // Control::click() makes.
    dispatchClicked(id);
}

void ControlHost::dispatchClicked(int id) {
    // Taken before the command: the command may close this window.
    FrameWindow* frame = frameOf(*this);
    // Exactly one receiver gets the click: the window procedure if routing goes through it, else
    // the handler for the id, else onCommand(). A handler registered for kIdOk or kIdCancel
    // therefore replaces the dialog's onOK() or onCancel() for that button.
    if (impl().routeThroughProc()) {
        impl().proc(this, 0x0111 /* WM_COMMAND */, id, 0);
    } else if (auto it = clicked_.find(id); it != clicked_.end() && it->second) {
        // The handler may replace itself; call a copy.
        std::function<void()> handler = it->second;
        handler();
    } else {
        onCommand(id);
    }
    commandDone(frame);
}

// A control's notification is no command: it may come while the window is being destroyed, so
// the frames update only once the loop goes idle.
void ControlHost::dispatchChanged(int id) {
    if (impl().routeThroughProc()) {
        // The notification code sits above the low 16 bits and the id in them: id 100 is sent as
        // 65536 + 100 = 65636. This holds only for ids below 65536. dispatchClicked() sends the
        // bare id, which means code 0.
        impl().proc(this, 0x0111 /* WM_COMMAND */, (1 << 16) | id, 0);
    } else if (auto it = changed_.find(id); it != changed_.end() && it->second) {
        std::function<void()> handler = it->second;
        handler();
    }
    updateToolBarsWhenIdle();
}

void ControlHost::dispatchDoubleClicked(int id) {
    if (impl().routeThroughProc()) {
        // Built like the message in dispatchChanged(), with 5 as the code: id 100 is sent as
        // 327680 + 100 = 327780.
        impl().proc(this, 0x0111 /* WM_COMMAND */, (5 << 16) | id, 0);
    } else if (auto it = doubleClicked_.find(id); it != doubleClicked_.end() && it->second) {
        std::function<void()> handler = it->second;
        handler();
    }
    updateToolBarsWhenIdle();
}

void ControlHost::exchange(DataExchange&) {}

void ControlHost::enablingRules() {}

void ControlHost::onCommand(int) {}

// ---- Dialog ----

namespace {

std::unique_ptr<Window::Impl> dialogImpl(Dialog* facade) {
    // Qt needs its application object before the first widget is made, so this has to come first.
    // It runs while the Dialog's base is still being built, and the facade pointer is only stored,
    // not used.
    ensureToolkit();
    auto* w = new DialogWidget(facade);
    w->setModal(true);
    return std::make_unique<Window::Impl>(w);
}

} // namespace

Dialog::Dialog(std::string_view caption, int width, int height) : ControlHost(dialogImpl(this)) {
    QWidget* w = widgetOf(*this);
    w->setWindowTitle(toQString(caption));
    // The unit conversion reads the window's base sizes, so it has to wait until the ControlHost
    // base exists. The size stays fixed unless setResizable() is called.
    w->setFixedSize(dluToPixelsX(width), dluToPixelsY(height));
}

Dialog::~Dialog() {
    // Runs before ~ControlHost, so the widget cannot call onCancel() on a Dialog whose own part is
    // already gone.
    if (auto* w = static_cast<DialogWidget*>(widgetOf(*this)))
        w->facade = nullptr;
}

// Fills the controls, sets the focus and blocks until endDialog(), whose argument it returns. The
// results are reset at the start, so a second run of the same object does not see the first one's.
int Dialog::doModal() {
    auto* w = static_cast<DialogWidget*>(widgetOf(*this));
    running_ = true;
    w->setResult(0);
    endedEarly_ = false;
    // onInitDialog() runs before the window is visible; false from it means it has set the focus
    // itself. If it calls endDialog(), the loop below is never entered and the recorded result is
    // returned.
    bool defaultFocus = onInitDialog();
    if (endedEarly_) {
        // The dialog ended while it opened (a failure at its start).
        running_ = false;
        return earlyResult_;
    }
    if (defaultFocus) {
        // The first control that takes the focus, as the original gives it.
        for (int id : controlIds()) {
            Control c = item(id);
            QWidget* cw = widgetOf(c);
            // isHidden() asks for the control's own state. isVisible() would be false for every
            // control here, because the dialog is not on the screen yet.
            if (cw && cw->isEnabled() && !cw->isHidden() && (cw->focusPolicy() & Qt::TabFocus)) {
                cw->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    // The loop going idle is the owner's WM_ENTERIDLE.
    QMetaObject::Connection idle;
    if (impl().owner)
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            idle = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, w,
                                    [this] { enterIdle(*this); });
    int result = w->exec();
    QObject::disconnect(idle);
    running_ = false;
    return result;
}

void Dialog::setResizable(int minWidth, int minHeight) {
    QWidget* w = widgetOf(*this);
    // Sizes are in pixels here, not in dialog units as in the constructor. Raising the maximum to
    // Qt's largest size lifts the fixed size set there.
    w->setMinimumSize(minWidth, minHeight);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    static_cast<QDialog*>(w)->setSizeGripEnabled(false);
}

void Dialog::endDialog(int result) {
    auto* w = static_cast<DialogWidget*>(widgetOf(*this));
    // Before exec() there is no loop to leave, so the result is only noted and doModal() picks it
    // up. Afterwards done() hides the window and makes exec() return the result.
    if (!w->isVisible()) {
        endedEarly_ = true;
        earlyResult_ = result;
        return;
    }
    w->done(result);
}

bool Dialog::onInitDialog() {
    // Loading comes first, so that the enabling rules see the controls with their values.
    updateData(false);
    updateEnabling();
    return true;
}

void Dialog::onOK() {
    // When a check fails the dialog stays open, and failOn() has already moved the focus to the
    // faulty control.
    if (updateData(true))
        endDialog(kIdOk);
}

void Dialog::onCancel() {
    endDialog(kIdCancel);
}

void Dialog::onCommand(int id) {
    if (id == kIdOk)
        onOK();
    else if (id == kIdCancel)
        onCancel();
}

// ---- ModelessDialog ----

struct ModelessAccess {
    static void cancel(ModelessDialog& d) { d.onCancel(); }
};

namespace {

// The modeless dialog's widget: Escape and the close box are Cancel; it never blocks.
class ModelessWidget : public QDialog {
  public:
    explicit ModelessWidget(ModelessDialog* f) : facade(f) {}
    ModelessDialog* facade;
    void reject() override {
        if (facade)
            ModelessAccess::cancel(*facade);
        else
            QDialog::reject();
    }
    void closeEvent(QCloseEvent* e) override {
        // As in DialogWidget, the window does not close on its own account; onCancel() decides.
        e->ignore();
        reject();
    }
};

std::unique_ptr<Window::Impl> modelessImpl(ModelessDialog* facade) {
    ensureToolkit();
    auto* w = new ModelessWidget(facade);
    w->setModal(false);
    return std::make_unique<Window::Impl>(w);
}

} // namespace

ModelessDialog::ModelessDialog(std::string_view caption, int width, int height)
    : ControlHost(modelessImpl(this)) {
    QWidget* w = widgetOf(*this);
    w->setWindowTitle(toQString(caption));
    w->setFixedSize(dluToPixelsX(width), dluToPixelsY(height));
}

ModelessDialog::~ModelessDialog() {
    // Cuts the way back from the widget before the rest of the object is destroyed.
    if (auto* w = static_cast<ModelessWidget*>(widgetOf(*this)))
        w->facade = nullptr;
}

bool ModelessDialog::create() {
    // An object can be opened once: a second call fails, and so does one after destroyWindow().
    if (created_ || destroyed_)
        return false;
    created_ = true;
    // The result is not used, so unlike in doModal() no control is given the focus here.
    onInitDialog();
    QWidget* w = widgetOf(*this);
    w->show();
    w->raise();
    return true;
}

bool ModelessDialog::isOpen() const {
    return created_ && !destroyed_;
}

void ModelessDialog::destroyWindow() {
    if (destroyed_)
        return;
    // Set before anything else, so that isOpen() is false at once and a second call, from Cancel
    // inside a close handler say, returns without a second onDestroyed().
    destroyed_ = true;
    QWidget* w = widgetOf(*this);
    // The window disappears immediately, while onDestroyed() waits for the event loop. The widget
    // is the timer's context, so the call is dropped if the widget goes first.
    w->hide();
    // The object goes once the handler that closed the window has returned.
    QTimer::singleShot(0, w, [this] { onDestroyed(); });
}

Rect ModelessDialog::windowRect() const {
    // Includes title bar and border. The sums give edges one past the last pixel, where QRect's
    // own right() and bottom() would be one less.
    const QRect r = widgetOf(*this)->frameGeometry();
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void ModelessDialog::moveTo(int x, int y) {
    // For a top-level window Qt's move() places the frame's corner, so the left and top from
    // windowRect() can be passed back unchanged.
    widgetOf(*this)->move(x, y);
}

bool ModelessDialog::onInitDialog() {
    updateData(false);
    updateEnabling();
    return true;
}

void ModelessDialog::onOK() {
    // Closes only when every check passed; otherwise the window stays with the faulty control
    // focused.
    if (updateData(true))
        destroyWindow();
}

void ModelessDialog::onCancel() {
    destroyWindow();
}

void ModelessDialog::onCommand(int id) {
    // Reached only when no handler is registered for the id and no window procedure takes the
    // commands.
    if (id == kIdOk)
        onOK();
    else if (id == kIdCancel)
        onCancel();
}

// ---- FormView ----

namespace {

std::unique_ptr<Window::Impl> formImpl() {
    ensureToolkit();
    return std::make_unique<Window::Impl>(new QWidget());
}

} // namespace

FormView::FormView(int width, int height) : ControlHost(formImpl()) {
    // An initial size only, not a fixed one, so a window that holds the view can still resize it.
    widgetOf(*this)->resize(dluToPixelsX(width), dluToPixelsY(height));
}

FormView::~FormView() = default;

void FormView::onInitialUpdate() {
    // Not done in the constructor, because exchange() and enablingRules() are virtual and the
    // derived view's versions cannot be reached until it is fully built.
    updateData(false);
    updateEnabling();
}

} // namespace ui
