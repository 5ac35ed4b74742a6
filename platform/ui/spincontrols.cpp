// The up-down and trackbar controls, and the list box calls for lists of many lines.
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

// The cast gives nullptr for a control whose widget is of another class, so the list calls below
// do nothing on such a control. trackbarOf works the same way for sliders.
QListWidget* manyLinesList(const Control::Data* d) {
    return d && d->widget ? qobject_cast<QListWidget*>(d->widget.data()) : nullptr;
}

QSlider* trackbarOf(const Control::Data* d) {
    return d && d->widget ? qobject_cast<QSlider*>(d->widget.data()) : nullptr;
}

// The row size of a list of uniform rows: its first row carries the horizontal extent.
void applyExtent(QListWidget* l, int extent) {
    // An empty list has no row to carry the extent. Control keeps the value in its data, and
    // setItems applies it once there are lines.
    if (l->count() == 0)
        return;
    QListWidgetItem* first = l->item(0);
    const int height = l->fontMetrics().height() + 2;
    // With uniform sizes the view takes the first row's hint for all rows. An extent of 0 or less
    // sets an invalid size, which returns the row to its natural one.
    first->setSizeHint(extent > 0 ? QSize(extent, height) : QSize());
}

} // namespace

// The buttons keep the raw data pointer, so data must stay alive as long as they can be clicked.
QWidget* makeUpDown(QWidget* parent, Control::Data* data, bool stacked,
                    std::function<void()> changed) {
    auto* box = new QWidget(parent);
    QBoxLayout* row = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                              : static_cast<QBoxLayout*>(new QHBoxLayout(box));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The left (or down) arrow reports +1 and the right (or up) one -1, as the system's control
    // does with its default (inverted) range. A control taller than wide stacks its arrows.
    const std::pair<Qt::ArrowType, int> side[] = {{Qt::LeftArrow, 1}, {Qt::RightArrow, -1}};
    const std::pair<Qt::ArrowType, int> stack[] = {{Qt::UpArrow, -1}, {Qt::DownArrow, 1}};
    for (const auto& [arrow, delta] : stacked ? stack : side) {
        auto* b = new QToolButton(box);
        b->setArrowType(arrow);
        // A held arrow emits clicked repeatedly, and each repeat is reported as a step of its own.
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Marks the button with its direction so that spin() can find it.
        b->setProperty("nstDelta", delta);
        QObject::connect(b, &QToolButton::clicked, b, [data, delta, changed] {
            // The step is stored before the report, so that the handler can read it through
            // Control::delta().
            data->delta = delta;
            changed();
        });
        row->addWidget(b);
    }
    return box;
}

QWidget* makeTrackbar(QWidget* parent, std::function<void()> changed) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setTickPosition(QSlider::TicksBelow);
    // A click beside the thumb or a Page key moves by one position.
    s->setPageStep(1);
    // The end of a move: the thumb released, or a key or click that moved it while not dragged.
    QObject::connect(s, &QSlider::sliderReleased, s, [changed] { changed(); });
    // While the thumb is dragged, the intermediate values are not reported; sliderReleased then
    // reports the whole drag once.
    QObject::connect(s, &QSlider::valueChanged, s, [s, changed] {
        if (!s->isSliderDown())
            changed();
    });
    return s;
}

void setTrackbarRange(Control::Data* data, int low, int high) {
    if (QSlider* s = trackbarOf(data)) {
        // A narrower range can move the thumb, which would be reported like a user's move. With
        // the thumb at 8, a new range of 0 to 5 sets it to 5 silently.
        const QSignalBlocker quiet(s);
        s->setRange(low, high);
    }
}

void setTrackbarPos(Control::Data* data, int pos) {
    if (QSlider* s = trackbarOf(data)) {
        const QSignalBlocker quiet(s);
        // The slider limits a position outside its range to the nearest end.
        s->setValue(pos);
    }
}

int trackbarPos(const Control::Data* data) {
    const QSlider* s = trackbarOf(data);
    return s ? s->value() : 0;
}

void Control::setTickFrequency(int frequency) {
    if (QSlider* s = trackbarOf(d_))
        s->setTickInterval(frequency);
}

// Imitates a drag by the user. While the slider counts as held down, the change of value is not
// reported, so the handler runs once, on the release, even when pos equals the old position.
void Control::slideTo(int pos) {
    QSlider* s = trackbarOf(d_);
    if (!s || !s->isEnabled())
        return;
    s->setSliderDown(true);
    s->setValue(pos);
    s->setSliderDown(false); // reports the release
}

int Control::delta() const {
    return d_ ? d_->delta : 0;
}

// Clicks the matching arrow, so the report takes the same path as a user's click. Only the sign
// counts: spin(5) is one step of +1, and 0 goes the way of negative values, to -1.
void Control::spin(int delta) {
    if (!d_ || !d_->widget || d_->kind != ControlKind::UpDown || !d_->widget->isEnabled())
        return;
    for (QToolButton* b : d_->widget->findChildren<QToolButton*>())
        if (b->property("nstDelta").toInt() == (delta > 0 ? 1 : -1)) {
            b->click();
            return;
        }
}

void Control::setItems(const std::vector<std::string>& items) {
    QListWidget* l = manyLinesList(d_);
    if (!l)
        return;
    // Clearing and refilling change the current row and the selection; the blocked list does not
    // report that.
    const QSignalBlocker quiet(l);
    l->setUniformItemSizes(true);
    // Long lines scroll sideways over the horizontal extent instead of being shortened.
    l->setTextElideMode(Qt::ElideNone);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    l->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items)
        texts.push_back(toQString(item));
    l->addItems(texts);
    // clear() deleted the row that carried the extent, so it is set again on the new first row.
    applyExtent(l, d_->extent);
}

void Control::setItemText(int index, std::string_view text) {
    if (QListWidget* l = manyLinesList(d_))
        if (index >= 0 && index < l->count())
            l->item(index)->setText(toQString(text));
}

// The current row is separate from the selection; -1 means there is none.
int Control::caretIndex() const {
    QListWidget* l = manyLinesList(d_);
    return l ? l->currentRow() : -1;
}

void Control::setCaretIndex(int index) {
    // NoUpdate moves the current row and leaves the selected lines as they are.
    if (QListWidget* l = manyLinesList(d_))
        if (index >= 0 && index < l->count())
            l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

void Control::selectRange(int first, int last, bool selected) {
    QListWidget* l = manyLinesList(d_);
    if (!l || l->count() == 0)
        return;
    // The range is cut to the list: with 5 lines, -3 to 9 becomes 0 to 4, while 7 to 9 becomes 7
    // to 4 and does nothing.
    first = std::max(first, 0);
    last = std::min(last, l->count() - 1);
    if (first > last)
        return;
    // One range in a single call, which spares a selection change for each line. Lines outside the
    // range keep their state.
    const QItemSelection range(l->model()->index(first, 0), l->model()->index(last, 0));
    l->selectionModel()->select(range, selected ? QItemSelectionModel::Select
                                                : QItemSelectionModel::Deselect);
}

std::vector<int> Control::selectedItems() const {
    std::vector<int> items;
    QListWidget* l = manyLinesList(d_);
    if (!l)
        return items;
    for (const QModelIndex& index : l->selectionModel()->selectedRows())
        items.push_back(index.row());
    // The selection model promises no row order, so the result is sorted to give ascending
    // indexes.
    std::sort(items.begin(), items.end());
    return items;
}

void Control::setHorizontalExtent(int pixels) {
    if (!d_)
        return;
    // Stored even when there is no list or it is empty, so that a later setItems can use it.
    d_->extent = pixels;
    if (QListWidget* l = manyLinesList(d_))
        applyExtent(l, pixels);
}

int Control::horizontalExtent() const {
    return d_ ? d_->extent : 0;
}

// Measured in pixels with the control's own font, the same unit that setHorizontalExtent takes.
int Control::textWidth(std::string_view text) const {
    if (!d_ || !d_->widget)
        return 0;
    return QFontMetrics(d_->widget->font()).horizontalAdvance(toQString(text));
}

} // namespace ui
