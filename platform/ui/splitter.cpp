// The static splitter on the toolkit's splitter widget.
#include "platform/ui/splitter.h"

#include "platform/ui/app.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QFrame>
#include <QSplitter>

#include <algorithm>

namespace ui {

namespace {

// Builds a one-directional splitter on a QSplitter, which holds the child widgets and the live
// sizes, while the Splitter keeps a window pointer, an ideal size and a minimum for each pane. All
// three vectors share one index: the column when there is more than one column, otherwise the row.
// setPane fills a slot and inserts the widget. The info setters only store numbers, and nothing
// moves until recalcLayout passes the ideal sizes to the toolkit.
std::unique_ptr<Window::Impl> splitterImpl(int rows, int cols, bool border) {
    ensureToolkit();
    auto* s = new QSplitter(cols > 1 ? Qt::Horizontal : Qt::Vertical);
    s->setChildrenCollapsible(true);
    s->setHandleWidth(4);
    if (border) {
        s->setFrameShape(QFrame::StyledPanel);
        s->setFrameShadow(QFrame::Sunken);
    }
    (void)rows;
    return std::make_unique<Window::Impl>(s);
}

// The cast holds because the constructor passes only splitterImpl's QSplitter to the Window base.
QSplitter* splitterOf(const Splitter& s) {
    return static_cast<QSplitter*>(widgetOf(s));
}

} // namespace

Splitter::Splitter(int rows, int cols, bool border)
    : Window(splitterImpl(rows, cols, border)), rows_(std::max(1, rows)), cols_(std::max(1, cols)) {
    // A 1 x 3 splitter gets three slots. Counts below 1 were raised to 1, so there is always at
    // least one slot.
    const int n = std::max(rows_, cols_);
    panes_.assign(static_cast<std::size_t>(n), nullptr);
    ideal_.assign(static_cast<std::size_t>(n), 0);
    min_.assign(static_cast<std::size_t>(n), 0);
}

Splitter::~Splitter() = default;

void Splitter::setPane(int row, int col, Window& pane, int width, int height) {
    const int i = index(row, col);
    if (i < 0 || i >= static_cast<int>(panes_.size()))
        return;
    QSplitter* s = splitterOf(*this);
    QWidget* w = widgetOf(pane);
    w->setMinimumSize(0, 0);
    // Panes are kept in their index order whatever the order they come in.
    int at = 0;
    // Counts the filled slots before this one, since empty slots have no widget. With panes 0 and
    // 2 in place, pane 1 goes in at position 1, between them.
    for (int k = 0; k < i; ++k)
        at += panes_[static_cast<std::size_t>(k)] ? 1 : 0;
    s->insertWidget(at, w);
    // A widget that was explicitly hidden before would otherwise stay hidden in the splitter.
    w->show();
    panes_[static_cast<std::size_t>(i)] = &pane;
    ideal_[static_cast<std::size_t>(i)] = cols_ > 1 ? width : height;
    // The last pane takes what the splitter gains; the others keep their size.
    for (int k = 0; k < s->count(); ++k)
        s->setStretchFactor(k, k == s->count() - 1 ? 1 : 0);
}

// Null means either an index out of range or a pane not set yet.
Window* Splitter::pane(int row, int col) const {
    const int i = index(row, col);
    return i >= 0 && i < static_cast<int>(panes_.size()) ? panes_[static_cast<std::size_t>(i)]
                                                         : nullptr;
}

void Splitter::setInfo(int i, int ideal, int min) {
    if (i < 0 || i >= static_cast<int>(ideal_.size()))
        return;
    ideal_[static_cast<std::size_t>(i)] = std::max(0, ideal);
    min_[static_cast<std::size_t>(i)] = std::max(0, min);
}

// Reports the live size, including what the user dragged, not the stored ideal. The outputs are
// zeroed first, so a bad index still leaves them defined.
void Splitter::getInfo(int i, int& current, int& min) const {
    current = 0;
    min = 0;
    if (i < 0 || i >= static_cast<int>(ideal_.size()))
        return;
    const QList<int> sizes = splitterOf(*this)->sizes();
    current = i < sizes.size() ? sizes[i] : 0;
    min = min_[static_cast<std::size_t>(i)];
}

void Splitter::setColumnInfo(int col, int ideal, int min) {
    if (cols_ > 1)
        setInfo(col, ideal, min);
}

void Splitter::getColumnInfo(int col, int& current, int& min) const {
    if (cols_ > 1)
        getInfo(col, current, min);
    else
        current = min = 0;
}

void Splitter::setRowInfo(int row, int ideal, int min) {
    if (rows_ > 1)
        setInfo(row, ideal, min);
}

void Splitter::getRowInfo(int row, int& current, int& min) const {
    if (rows_ > 1)
        getInfo(row, current, min);
    else
        current = min = 0;
}

// The last pane gets the remainder, not its ideal size. With a width of 400, three panes, 4-pixel
// handles and ideals of 100 and 120, it gets 400 - 8 - 220 = 172, and never less than 0.
void Splitter::recalcLayout() {
    QSplitter* s = splitterOf(*this);
    const int total = cols_ > 1 ? s->width() : s->height();
    const int handles = s->handleWidth() * std::max(0, s->count() - 1);
    QList<int> sizes;
    int used = 0;
    for (int k = 0; k + 1 < s->count(); ++k) {
        const int size = ideal_[static_cast<std::size_t>(k)];
        sizes.append(size);
        used += size;
    }
    if (s->count() > 0)
        sizes.append(std::max(0, total - handles - used));
    s->setSizes(sizes);
}

// Empty because QSplitter resizes its own children by their stretch factors; calling recalcLayout
// here would undo the user's dragging.
void Splitter::onSize(int, int) {}

} // namespace ui
