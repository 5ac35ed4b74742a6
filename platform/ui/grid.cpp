// The grid control on a table view: cells, fixed header row and column, editing with before- and
// after-edit hooks, check-box cells, colours, selection and the grid's events.
#include "platform/ui/grid.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/gridtext/gridtext.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// One grid cell as stored. CheckState::None marks an ordinary text cell; either of the other two
// states makes it a check-box cell, which toggles and never opens an editor. back and fore mean
// something only while hasBack and hasFore are set, so a colour value of 0 can still be a real
// colour.
struct Cell {
    std::string text;
    CheckState check = CheckState::None;
    bool bold = false;
    bool hasBack = false;
    bool hasFore = false;
    draw::Color back = 0;
    draw::Color fore = 0;
};

// Settings that belong to a whole column. align counts only when alignSet is true; until then
// GridModel::alignment decides per cell from the text. widthGiven tells a width set by
// setColWidth, or by a resize the grid did not make itself, from the default. comboList holds
// entries split by '|', and a leading '|' allows free typing as well.
struct Column {
    int twips = 960;
    bool widthGiven = false;
    int textPixels = 0; // shown at least this wide (widenColToText), whatever its width
    bool hidden = false;
    bool alignSet = false;
    Align align = Align::Left;
    std::string comboList;
    std::string format;
};

// The locale is created on the first call and shared from then on. Parsing with it keeps '.' as
// the decimal point whatever locale the process runs under.
locale_t cLocaleGrid() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// True when strtod_l consumes the whole text apart from trailing blanks and tabs. "12.5 " and
// "1e3" pass; "12a" stops at the 'a', "1,234" stops at the comma, and both fail. Empty or
// all-blank text fails too, since nothing is consumed and end stays at the start.
bool looksNumeric(const std::string& text) {
    if (text.empty())
        return false;
    char* end = nullptr;
    strtod_l(text.c_str(), &end, cLocaleGrid());
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    return end && end != text.c_str() && *end == '\0';
}

class GridModel;
class GridView;
class GridDelegate;

} // namespace

// The state shared by the facade, the view, the model and the delegate, which all hold references
// to it. Row and column numbers here are grid numbers that include the fixed row and column; the
// model's indexes leave those out, so code crossing that border adds or subtracts fixedRows and
// fixedCols.
struct Grid::Impl {
    Grid* facade = nullptr;
    int id = 0;
    int rows = 2;
    int cols = 2;
    int fixedRows = 1;
    int fixedCols = 1;
    // Holds rows vectors of cols cells each, so cells[r][c] is valid exactly when inside(r, c) is
    // true. rows, cols, cells, columns and rowData must change together; resizeStore brings the
    // containers in line after a count has changed.
    std::vector<std::vector<Cell>> cells;
    std::vector<Column> columns;
    std::vector<std::string> rowData;
    SelectionMode selectionMode = SelectionMode::Cells;
    // Set when beforeMouseDown refuses a press, so that the matching release is swallowed too and
    // raises neither mouseUp nor clicked.
    bool pressCancelled = false;
    // The grid itself is sizing a column (not the user dragging its edge), and shows it wider
    // than its width for its texts (the width stays as it is).
    bool sizing = false;
    bool sizingWider = false;
    bool editable = false;
    // While false, changed() sends no notification and the cells are just stored; setRedraw(true)
    // then announces all of them at once.
    bool redraw = true;
    // The cell of the latest mouse event, or -1 when that was outside the cells. It is updated
    // before mouseDown, mouseUp, clicked and doubleClicked run, so those handlers can ask for it.
    int mouseRow = -1;
    int mouseCol = -1;
    // The cell where the button went down. A check box toggles on release when the release is over
    // this same cell.
    int pressRow = -1;
    int pressCol = -1;
    // The answer of beforeEdit for the edit being started. GridView::edit fills it and the
    // delegate's createEditor reads it afterwards, so it must stay unchanged between the two.
    EditRequest request;
    int editRow = -1;
    int editCol = -1;
    // Set when an editor's text has been stored and cleared when afterEdit is about to run. An
    // editor closed without a commit leaves it false, so no afterEdit follows.
    bool afterEditPending = false;
    GridModel* model = nullptr;
    // A QPointer because the view is created under a parent widget, which can delete it while the
    // Grid still exists. The model and the delegate are children of the view and go with it.
    QPointer<GridView> view;
    GridDelegate* delegate = nullptr;

    bool inside(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < cols; }
    // The text after the column's format is applied. It does not check the indexes, so the caller
    // must have made sure of inside(r, c).
    std::string shown(int r, int c) const {
        return gridtext::formatCell(columns[c].format, cells[r][c].text);
    }
    QFont boldFont() const;
    // Asks beforeMouseDown; true when the press is to be ignored.
    bool pressRefused(int button, int shift, QPoint p);
    bool dataCell(int r, int c) const {
        return r >= fixedRows && r < rows && c >= fixedCols && c < cols;
    }
    void resizeStore();
    void changed(int r, int c);
    void applyColumn(int c);
    void applyAllColumns();
    void toggleCheck(int r, int c);
    void runAfterEdit();
};

namespace {

// Presents the scrollable cells to Qt as the table body and the fixed row and column as its
// headers. With one fixed row and one fixed column, model index (0, 0) is grid cell (1, 1). It
// keeps no data of its own and reads Impl on each request, so changes to the store have to be
// announced through the notification methods below.
class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(Grid::Impl& g) : g_(g) {}

    // A table has no child rows, so a valid parent gives 0. The count is read live from Impl,
    // which is why setRows must call beginRows before it changes g.rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(0, g_.rows - g_.fixedRows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(0, g_.cols - g_.fixedCols);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        int r = index.row() + g_.fixedRows, c = index.column() + g_.fixedCols;
        if (!g_.inside(r, c))
            return QVariant();
        const Cell& cell = g_.cells[r][c];
        switch (role) {
        case Qt::DisplayRole:
            // Painting uses the formatted text while EditRole returns the stored one, so an editor
            // starts from the raw value and the column's format never gets written back into the
            // cell.
            return toQString(g_.shown(r, c));
        case Qt::EditRole:
            return toQString(cell.text);
        case Qt::FontRole:
            return cell.bold ? QVariant(g_.boldFont()) : QVariant();
        case Qt::CheckStateRole:
            // An invalid value means that no check box is drawn. flags() does not offer
            // ItemIsUserCheckable, so the delegate will not toggle the box by itself; toggling
            // goes through Impl::toggleCheck, which asks beforeEdit first.
            if (cell.check == CheckState::None)
                return QVariant();
            return cell.check == CheckState::Checked ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            return cell.hasBack ? QVariant(toQColor(cell.back)) : QVariant();
        case Qt::ForegroundRole:
            return cell.hasFore ? QVariant(toQColor(cell.fore)) : QVariant();
        case Qt::TextAlignmentRole:
            // Alignment looks at the stored text, not the formatted one: a number stays
            // right-aligned even when its column's format adds other characters.
            return QVariant::fromValue(alignment(c, cell.text));
        default:
            return QVariant();
        }
    }

    // Titles come from grid row 0 for the horizontal header and grid column 0 for the vertical
    // one, which suffices because fixedRows and fixedCols are at most 1. The other coordinate is
    // the section plus the fixed count, so section 2 with one fixed column reads cell (0, 3).
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        int r = 0, c = 0;
        if (orientation == Qt::Horizontal) {
            if (g_.fixedRows == 0)
                return QVariant();
            c = section + g_.fixedCols;
        } else {
            if (g_.fixedCols == 0)
                return QVariant();
            r = section + g_.fixedRows;
        }
        if (!g_.inside(r, c))
            return QVariant();
        if (role == Qt::DisplayRole)
            return toQString(g_.shown(r, c));
        if (role == Qt::FontRole)
            return g_.cells[r][c].bold ? QVariant(g_.boldFont()) : QVariant();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (g_.editable)
            f |= Qt::ItemIsEditable;
        return f;
    }

    Qt::Alignment alignment(int c, const std::string& text) const {
        const Column& col = g_.columns[c];
        Qt::Alignment h = Qt::AlignLeft;
        if (col.alignSet)
            h = col.align == Align::Center  ? Qt::AlignHCenter
                : col.align == Align::Right ? Qt::AlignRight
                                            : Qt::AlignLeft;
        else if (looksNumeric(text))
            h = Qt::AlignRight; // numbers right, texts left, unless the column says otherwise
        return h | Qt::AlignVCenter;
    }

    // Model-level notifications, used by Grid::Impl.
    void cellChanged(int r, int c) {
        // A cell belongs to exactly one area, and each needs its own signal: the fixed row and
        // column are header sections, the rest is table body. The corner cell falls through all
        // three branches because the model has no index for it; Impl::changed repaints it instead.
        if (r < g_.fixedRows && c >= g_.fixedCols)
            Q_EMIT headerDataChanged(Qt::Horizontal, c - g_.fixedCols, c - g_.fixedCols);
        else if (c < g_.fixedCols && r >= g_.fixedRows)
            Q_EMIT headerDataChanged(Qt::Vertical, r - g_.fixedRows, r - g_.fixedRows);
        else if (r >= g_.fixedRows && c >= g_.fixedCols) {
            QModelIndex i = index(r - g_.fixedRows, c - g_.fixedCols);
            Q_EMIT dataChanged(i, i);
        }
    }
    void allChanged() {
        // The guards keep index ranges valid: with no rows or no columns, rowCount() - 1 or
        // columnCount() - 1 would be -1.
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        if (columnCount() > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    // The begin and end calls are protected in Qt's model class, so these wrappers open them to
    // Grid. They must come in pairs around the change to the store, with the same insert flag in
    // both.
    void beginRows(int first, int last, bool insert) {
        if (insert)
            beginInsertRows(QModelIndex(), first, last);
        else
            beginRemoveRows(QModelIndex(), first, last);
    }
    void endRows(bool insert) {
        if (insert)
            endInsertRows();
        else
            endRemoveRows();
    }
    void beginCols(int first, int last, bool insert) {
        if (insert)
            beginInsertColumns(QModelIndex(), first, last);
        else
            beginRemoveColumns(QModelIndex(), first, last);
    }
    void endCols(bool insert) {
        if (insert)
            endInsertColumns();
        else
            endRemoveColumns();
    }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

  private:
    Grid::Impl& g_;
};

// Creates the editor for a cell and moves text between it and the store. It relies on
// GridView::edit having filled g_.request just before, so that beforeEdit can choose the list and
// the length limit for each single edit.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(Grid::Impl& g, QObject* parent) : QStyledItemDelegate(parent), g_(g) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        const std::string& list = g_.request.comboList;
        if (!list.empty()) {
            auto* c = new QComboBox(parent);
            // "|Red|Blue" gives an editable box with the entries Red and Blue, while "Red|Blue"
            // allows just these two. The leading bar is cut off before the split, which would
            // otherwise add an empty first entry.
            bool typed = list[0] == '|';
            c->setEditable(typed);
            QStringList items = toQString(typed ? list.substr(1) : list).split(QLatin1Char('|'));
            c->addItems(items);
            if (typed && g_.request.maxLength > 0)
                c->lineEdit()->setValidator(
                    new TypingValidator(c->lineEdit(), g_.request.maxLength, false));
            return c;
        }
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (g_.request.maxLength > 0)
            e->setValidator(new TypingValidator(e, g_.request.maxLength, false));
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QString text = index.data(Qt::EditRole).toString();
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // Selects the entry that equals the cell's text. In a box that allows typing, a text
            // missing from the list is put into the edit field, so it is not lost when the editor
            // opens.
            int i = c->findText(text, Qt::MatchExactly);
            if (i >= 0)
                c->setCurrentIndex(i);
            else if (c->isEditable())
                c->setEditText(text);
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(text);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        QString text;
        if (auto* c = qobject_cast<QComboBox*>(editor))
            text = c->currentText();
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            text = e->text();
        // Back from the model index to grid numbers. The check covers a grid that has changed
        // since the editor was opened.
        int r = index.row() + g_.fixedRows, c = index.column() + g_.fixedCols;
        if (!g_.inside(r, c))
            return;
        g_.cells[r][c].text = fromQString(text);
        g_.changed(r, c);
        // afterEdit is not called here because the editor is still open. The cell is remembered,
        // and closeEditor calls the hook once the view has left the editing state.
        g_.editRow = r;
        g_.editCol = c;
        g_.afterEditPending = true;
    }

  private:
    Grid::Impl& g_;
};

// The table view behind a Grid. It turns Qt's mouse, key and edit events into the facade's hooks,
// giving the hooks the chance to refuse a press or an edit before Qt acts on it.
class GridView : public QTableView {
  public:
    GridView(Grid::Impl& g, QWidget* parent) : QTableView(parent), g_(g) {
        // A header's mouse events arrive at its viewport, not at the header itself, so the filter
        // has to sit there for eventFilter to see them.
        horizontalHeader()->viewport()->installEventFilter(this);
        verticalHeader()->viewport()->installEventFilter(this);
        // The corner is cell (0, 0) of the grid: it shows that cell's text as a header.
        corner_ = findChild<QAbstractButton*>();
        if (corner_)
            corner_->installEventFilter(this);
    }

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    const Grid* grid() const { return g_.facade; }

    // Stores and closes an open editor. commitData reaches the delegate's setModelData, and the
    // virtual closeEditor then runs afterEdit, so the hook has finished when this returns. The
    // order matters: closing first would discard the typed text.
    void finish() {
        if (state() != QAbstractItemView::EditingState)
            return;
        // The open editor is the focus widget inside the viewport.
        QWidget* editor = nullptr;
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                editor = w;
                break;
            }
        if (!editor)
            return;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        if (!index.isValid())
            return false;
        // Decides whether this trigger would really open an editor, so that beforeEdit is not
        // asked for nothing. AllEditTriggers stands for a direct call to edit. For a key press,
        // the key must also yield a printable character without Ctrl or Alt.
        bool wouldEdit = trigger == AllEditTriggers || (editTriggers() & trigger);
        if (trigger == AnyKeyPressed) {
            auto* ke = static_cast<QKeyEvent*>(event);
            wouldEdit = wouldEdit && ke && !ke->text().isEmpty() && ke->text()[0].isPrint() &&
                        !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        }
        // Nothing new would be opened here, so the base class handles the event as usual and
        // beforeEdit is not called.
        if (!wouldEdit || state() == EditingState)
            return QTableView::edit(index, trigger, event);
        int r = index.row() + g_.fixedRows, c = index.column() + g_.fixedCols;
        // Check-box cells toggle instead of opening an editor.
        if (!g_.editable || g_.cells[r][c].check != CheckState::None)
            return false;
        // Starts from a fresh request so that nothing is carried over from an earlier edit. The
        // column's list is the default, which beforeEdit may replace for this cell or refuse
        // altogether by setting cancel.
        g_.request = EditRequest();
        g_.request.comboList = g_.columns[c].comboList;
        if (g_.facade->beforeEdit)
            g_.facade->beforeEdit(r, c, g_.request);
        if (g_.request.cancel)
            return false;
        return QTableView::edit(index, trigger, event);
    }

    // The base class goes first, so afterEdit runs with the editor closed and may itself change
    // the grid or start another edit.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTableView::closeEditor(editor, hint);
        g_.runAfterEdit();
    }

    void keyPressEvent(QKeyEvent* e) override {
        int key = virtualKey(e->key());
        if (key != 0 && g_.facade->keyDown) {
            // The handler may destroy the grid's view, for instance by closing its dialog. The
            // QPointer turns null then, and nothing of this object may be touched any more.
            QPointer<GridView> alive(this);
            g_.facade->keyDown(key, shiftState(e->modifiers()));
            if (!alive)
                return;
            // A handler that sets the key to 0 has used it up, so neither the check box nor the
            // table gets to see it.
            if (key == 0) {
                e->accept();
                return;
            }
        }
        // Space toggles a check-box cell and is accepted even when toggleCheck declines, so on
        // such a cell it never reaches the table's own key handling.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
            QModelIndex i = currentIndex();
            if (i.isValid()) {
                int r = i.row() + g_.fixedRows, c = i.column() + g_.fixedCols;
                if (g_.cells[r][c].check != CheckState::None) {
                    g_.toggleCheck(r, c);
                    e->accept();
                    return;
                }
            }
        }
        QTableView::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        g_.pressCancelled = false;
        // Asked before anything else, so that a refused press moves neither the current cell nor
        // the selection and leaves mouseRow and mouseCol as they were.
        if (g_.pressRefused(buttonCode(e->button()), shiftState(e->modifiers()),
                            e->position().toPoint())) {
            g_.pressCancelled = true;
            e->accept();
            return;
        }
        track(e->position().toPoint());
        g_.pressRow = g_.mouseRow;
        g_.pressCol = g_.mouseCol;
        QPoint p = e->position().toPoint();
        // The selection is updated before mouseDown runs, so the handler sees the new current
        // cell. The position was copied beforehand for that call.
        QTableView::mousePressEvent(e);
        if (g_.facade->mouseDown)
            g_.facade->mouseDown(buttonCode(e->button()), shiftState(e->modifiers()), p.x(), p.y());
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (g_.pressCancelled) {
            g_.pressCancelled = false;
            e->accept();
            return;
        }
        QPoint p = e->position().toPoint();
        track(p);
        QTableView::mouseReleaseEvent(e);
        int r = g_.mouseRow, c = g_.mouseCol;
        // Compared before the pressed cell is reset. Once it is -1, a later release without a new
        // press matches no data cell and so toggles nothing.
        bool sameCell = r == g_.pressRow && c == g_.pressCol;
        g_.pressRow = g_.pressCol = -1;
        if (g_.facade->mouseUp)
            g_.facade->mouseUp(buttonCode(e->button()), shiftState(e->modifiers()), p.x(), p.y());
        // Toggles on release of the left button over the cell where it was pressed, except with
        // Shift held, which extends the selection. It comes after mouseUp and before clicked, so a
        // clicked handler already reads the new check state.
        if (e->button() == Qt::LeftButton && sameCell && g_.dataCell(r, c) &&
            g_.cells[r][c].check != CheckState::None && !(e->modifiers() & Qt::ShiftModifier))
            g_.toggleCheck(r, c);
        if (g_.facade->clicked)
            g_.facade->clicked();
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (g_.pressRefused(buttonCode(e->button()), shiftState(e->modifiers()),
                            e->position().toPoint())) {
            g_.pressCancelled = true;
            e->accept();
            return;
        }
        track(e->position().toPoint());
        QTableView::mouseDoubleClickEvent(e);
        if (g_.facade->doubleClicked)
            g_.facade->doubleClicked();
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        track(e->position().toPoint());
        QTableView::mouseMoveEvent(e);
    }

    void wheelEvent(QWheelEvent* e) override {
        if (!g_.facade->mouseWheel) {
            QTableView::wheelEvent(e);
            return;
        }
        // A notch is 120; finer wheels add up to whole notches.
        wheelRest_ += e->angleDelta().y();
        const int notches = wheelRest_ / 120;
        wheelRest_ -= notches * 120;
        if (notches != 0)
            g_.facade->mouseWheel(notches, shiftState(e->modifiers()));
        e->accept();
    }

    // Clicks on the fixed row and column report their cell as the grid's mouse row and column.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The button's own painting is replaced entirely; returning true keeps it from drawing
        // over the title.
        if (watched == corner_ && event->type() == QEvent::Paint) {
            paintCorner();
            return true;
        }
        bool horizontal = watched == horizontalHeader()->viewport();
        bool vertical = watched == verticalHeader()->viewport();
        if (!horizontal && !vertical)
            return QTableView::eventFilter(watched, event);
        QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
            t != QEvent::MouseButtonDblClick)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        QPoint local = me->position().toPoint();
        auto* header = horizontal ? horizontalHeader() : verticalHeader();
        int section = header->logicalIndexAt(horizontal ? local.x() : local.y());
        // A press on a header has a fixed row or column of 0, and the other number comes from the
        // section under the pointer. Beyond the last section logicalIndexAt gives -1, which is
        // passed on as -1 rather than shifted by the fixed count.
        if (horizontal) {
            g_.mouseRow = 0;
            g_.mouseCol = section < 0 ? -1 : section + g_.fixedCols;
        } else {
            g_.mouseCol = 0;
            g_.mouseRow = section < 0 ? -1 : section + g_.fixedRows;
        }
        // The event's position is relative to the header's viewport; the hooks get it relative to
        // the view.
        QPoint p = static_cast<QWidget*>(watched)->mapTo(this, local);
        int button = buttonCode(me->button()), shift = shiftState(me->modifiers());
        // Press and double click both ask beforeMouseDown, since either may act on the cell. A
        // release asks nothing and just follows the decision made for its press.
        if (t != QEvent::MouseButtonRelease) {
            g_.pressCancelled = false;
            if (g_.pressRefused(button, shift, p)) {
                g_.pressCancelled = true;
                return true;
            }
        } else if (g_.pressCancelled) {
            g_.pressCancelled = false;
            return true;
        }
        if (t == QEvent::MouseButtonPress) {
            if (g_.facade->mouseDown)
                g_.facade->mouseDown(button, shift, p.x(), p.y());
        } else if (t == QEvent::MouseButtonRelease) {
            if (g_.facade->mouseUp)
                g_.facade->mouseUp(button, shift, p.x(), p.y());
            if (g_.facade->clicked)
                g_.facade->clicked();
        } else if (g_.facade->doubleClicked) {
            g_.facade->doubleClicked();
        }
        // The row-number column selects its row as usual; the header row selects nothing.
        return horizontal;
    }

  private:
    int wheelRest_ = 0;

    void paintCorner() {
        QStyleOptionHeader option;
        // Takes font, palette and direction from the button; the state and the colour group are
        // then overridden so that the disabled button does not look greyed out.
        option.initFrom(corner_);
        // The corner button is disabled (it selects nothing) but shows its text as a header.
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        option.rect = corner_->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        if (g_.fixedRows > 0 && g_.fixedCols > 0)
            option.text = toQString(g_.cells[0][0].text);
        option.textAlignment = Qt::AlignCenter;
        QPainter painter(corner_);
        corner_->style()->drawControl(QStyle::CE_Header, &option, &painter, corner_);
    }

    // Translates a viewport position into grid numbers. The fixed row and column are not part of
    // the viewport, so their clicks are handled in eventFilter instead.
    void track(QPoint p) {
        QModelIndex i = indexAt(p);
        if (i.isValid()) {
            g_.mouseRow = i.row() + g_.fixedRows;
            g_.mouseCol = i.column() + g_.fixedCols;
        } else {
            g_.mouseRow = g_.mouseCol = -1;
        }
    }

    Grid::Impl& g_;
    QAbstractButton* corner_ = nullptr;
};

} // namespace

// Built from the view's current font on each call, so bold cells follow setFont without any
// further step.
QFont Grid::Impl::boldFont() const {
    QFont f = view ? view->font() : QFont();
    f.setBold(true);
    return f;
}

bool Grid::Impl::pressRefused(int button, int shift, QPoint p) {
    if (!facade->beforeMouseDown)
        return false;
    bool cancel = false;
    facade->beforeMouseDown(button, shift, p.x(), p.y(), cancel);
    return cancel;
}

// Brings the containers to rows by cols. Existing cells keep their contents, new ones get the
// defaults, and those beyond the new size are dropped. It sends no model notification, so callers
// wrap it in the matching begin and end calls.
void Grid::Impl::resizeStore() {
    rowData.resize(static_cast<std::size_t>(rows));
    cells.resize(static_cast<std::size_t>(rows));
    for (auto& row : cells)
        row.resize(static_cast<std::size_t>(cols));
    columns.resize(static_cast<std::size_t>(cols));
}

// Announces one changed cell. The corner has no model index, so its button is repainted directly;
// an update of the view would not reach it through the model.
void Grid::Impl::changed(int r, int c) {
    if (!redraw)
        return;
    model->cellChanged(r, c);
    if (r < fixedRows && c < fixedCols && view)
        if (auto* corner = view->findChild<QAbstractButton*>())
            corner->update();
}

// Passes one column's width and visibility on to the view. Column 0 is the vertical header when
// fixedCols is 1; the others are sections of the horizontal header, numbered from the first
// scrollable column.
void Grid::Impl::applyColumn(int c) {
    if (!view || c < 0 || c >= cols)
        return;
    const Column& col = columns[c];
    // The division drops part pixels, and a width of 0 still shows one pixel; hiding is a matter
    // of col.hidden. px is worked out before setColumnHidden because showing a section again sends
    // sectionResized, whose handler can write to this column's twips.
    const int widthPx = std::max(1, col.twips / kTwipsPerPixel);
    const int px = std::max(widthPx, col.textPixels);
    if (c < fixedCols) {
        view->verticalHeader()->setFixedWidth(px);
        view->verticalHeader()->setVisible(!col.hidden);
        return;
    }
    int section = c - fixedCols;
    // The two flags tell the sectionResized handler in makeGrid where the resize comes from. With
    // sizing the width is not counted as given by the user; with sizingWider the stored width is
    // left alone, as the extra pixels belong to the text and not to the column.
    sizing = true;
    sizingWider = px > widthPx;
    view->setColumnHidden(section, col.hidden);
    if (!col.hidden)
        view->setColumnWidth(section, px);
    sizing = sizingWider = false;
}

void Grid::Impl::applyAllColumns() {
    // With no fixed column, applyColumn never touches the vertical header, so it has to be hidden
    // here. The horizontal header has no column of its own and is set here in both cases.
    if (fixedCols == 0)
        view->verticalHeader()->setVisible(false);
    if (fixedRows == 0)
        view->horizontalHeader()->setVisible(false);
    else
        view->horizontalHeader()->setVisible(true);
    for (int c = 0; c < cols; ++c)
        applyColumn(c);
}

// Turns a check box over, with the same hooks as a text edit. No editor is involved, so afterEdit
// is called directly instead of through afterEditPending.
void Grid::Impl::toggleCheck(int r, int c) {
    if (!editable || !dataCell(r, c) || cells[r][c].check == CheckState::None)
        return;
    request = EditRequest();
    if (facade->beforeEdit)
        facade->beforeEdit(r, c, request);
    // Checked again because beforeEdit may have removed the cell or taken its check box away. For
    // the same reason the reference to the cell is taken after this point.
    if (request.cancel || !inside(r, c) || cells[r][c].check == CheckState::None)
        return;
    Cell& cell = cells[r][c];
    cell.check = cell.check == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked;
    changed(r, c);
    if (facade->afterEdit)
        facade->afterEdit(r, c);
}

void Grid::Impl::runAfterEdit() {
    if (!afterEditPending)
        return;
    // Cleared before the call, so a handler that finishes or starts another edit does not get this
    // one reported twice.
    afterEditPending = false;
    if (facade->afterEdit)
        facade->afterEdit(editRow, editCol);
}

// Builds the grid in a fixed order: store, facade, view, then model and delegate. The view, model
// and delegate refer to Impl, whose address stays the same when the unique_ptr moves into the
// Grid. The view belongs to its Qt parent, not to the returned Grid.
std::unique_ptr<Grid> makeGrid(QWidget* parent, int id) {
    auto impl = std::make_unique<Grid::Impl>();
    impl->id = id;
    impl->resizeStore();
    Grid::Impl& g = *impl;
    auto grid = std::make_unique<Grid>(std::move(impl));
    g.facade = grid.get();
    auto* view = new GridView(g, parent);
    g.view = view;
    g.model = new GridModel(g);
    g.model->setParent(view);
    g.delegate = new GridDelegate(g, view);
    view->setModel(g.model);
    view->setItemDelegate(g.delegate);
    // Keeps Qt's corner button from selecting the whole table.
    view->setCornerButtonEnabled(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // Scrolling by item makes the scroll bar's value a row number, which setTopRow relies on.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setWordWrap(false);
    // Tab moves to the next control of the dialog, as the original grid does by default.
    view->setTabKeyNavigation(false);
    // Done before sectionResized is connected, so setting up the default widths does not run the
    // handler below.
    g.applyAllColumns();
    // Widths the user drags are kept in twips.
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view,
                     [&g](int section, int, int newSize) {
                         int c = section + g.fixedCols;
                         // Hiding a section reports a size of 0, which must not overwrite the
                         // column's width. A resize made by applyColumn can still store its
                         // whole-pixel width here, but does not mark it as given.
                         if (c < g.cols && newSize > 0 && !g.sizingWider) {
                             g.columns[c].twips = newSize * kTwipsPerPixel;
                             if (!g.sizing)
                                 g.columns[c].widthGiven = true;
                         }
                     });
    // The selection model exists only after setModel, so these connections have to come later.
    // Using the view as context object lets them end with the view.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [&g] {
        if (g.facade->cellChanged)
            g.facade->cellChanged();
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [&g] {
        if (g.facade->selectionChanged)
            g.facade->selectionChanged();
    });
    return grid;
}

QTableView* viewOf(const Grid& grid) {
    return grid.impl().view.data();
}

// GridView does not declare Q_OBJECT, so qobject_cast cannot be used for it. Any other widget, or
// a null pointer, gives null.
const Grid* gridOf(const QWidget* view) {
    const auto* v = dynamic_cast<const GridView*>(view);
    return v ? v->grid() : nullptr;
}

Grid::Grid(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Grid::~Grid() {
    // The view may outlive the facade for a moment; it must not call back.
    if (impl_->view) {
        // The handlers connected in makeGrid have the view as their receiver, so disconnecting by
        // receiver removes them before the hooks are cleared.
        impl_->view->selectionModel()->disconnect(impl_->view);
        impl_->view->horizontalHeader()->disconnect(impl_->view);
    }
    beforeEdit = nullptr;
    afterEdit = nullptr;
    keyDown = nullptr;
    beforeMouseDown = nullptr;
    mouseDown = mouseUp = nullptr;
    cellChanged = selectionChanged = clicked = doubleClicked = nullptr;
}

int Grid::id() const {
    return impl_->id;
}

void Grid::setRows(int rows) {
    Impl& g = *impl_;
    // The fixed row cannot be cut off, so the count never drops below fixedRows.
    rows = std::max(rows, g.fixedRows);
    if (rows == g.rows)
        return;
    bool insert = rows > g.rows;
    // Model rows added or removed at the end. Going from 2 to 5 rows with one fixed row inserts
    // model rows 1 to 3; going back from 5 to 2 removes the same range. beginRows must see the old
    // count, and endRows the new one.
    int first = (insert ? g.rows : rows) - g.fixedRows;
    int last = (insert ? rows : g.rows) - g.fixedRows - 1;
    g.model->beginRows(first, last, insert);
    g.rows = rows;
    g.resizeStore();
    g.model->endRows(insert);
}

void Grid::removeRow(int row) {
    Impl& g = *impl_;
    if (row < g.fixedRows || row >= g.rows)
        return;
    if (g.editRow >= 0)
        finishEdit();
    // Removes the row's cells and its row data together, so the data of the rows below stays with
    // them. A fixed row was ruled out above and can never be removed.
    g.model->beginRows(row - g.fixedRows, row - g.fixedRows, false);
    g.cells.erase(g.cells.begin() + row);
    g.rowData.erase(g.rowData.begin() + row);
    --g.rows;
    g.model->endRows(false);
}

int Grid::rows() const {
    return impl_->rows;
}

void Grid::setCols(int cols) {
    Impl& g = *impl_;
    cols = std::max(cols, g.fixedCols);
    if (cols == g.cols)
        return;
    bool insert = cols > g.cols;
    int first = (insert ? g.cols : cols) - g.fixedCols;
    int last = (insert ? cols : g.cols) - g.fixedCols - 1;
    g.model->beginCols(first, last, insert);
    // Columns from the old count upward are new and still have Qt's default width, so applyColumn
    // runs for them after the insertion. When the count shrinks, the loop does nothing.
    int before = g.cols;
    g.cols = cols;
    g.resizeStore();
    g.model->endCols(insert);
    for (int c = before; c < cols; ++c)
        g.applyColumn(c);
}

int Grid::cols() const {
    return impl_->cols;
}

void Grid::setFixedRows(int count) {
    Impl& g = *impl_;
    // At most one fixed row: Qt's header stands for it, and headerData reads row 0 alone.
    count = std::clamp(count, 0, 1);
    if (count == g.fixedRows)
        return;
    // A full reset is needed because every model row now stands for another grid row: grid row 1
    // is model row 0 with a fixed row and model row 1 without. The reset also drops the current
    // cell and the selection.
    g.model->beginReset();
    g.fixedRows = count;
    g.rows = std::max(g.rows, count);
    g.resizeStore();
    g.model->endReset();
    g.applyAllColumns();
}

int Grid::fixedRows() const {
    return impl_->fixedRows;
}

void Grid::setFixedCols(int count) {
    Impl& g = *impl_;
    count = std::clamp(count, 0, 1);
    if (count == g.fixedCols)
        return;
    // As with the fixed row, all model columns shift. Column widths are applied again afterwards
    // because column 0 moves between the vertical header and the first section.
    g.model->beginReset();
    g.fixedCols = count;
    g.cols = std::max(g.cols, count);
    g.resizeStore();
    g.model->endReset();
    g.applyAllColumns();
}

int Grid::fixedCols() const {
    return impl_->fixedCols;
}

// Sets the column count, alignments and titles from one string. "<Name|^Qty|>Price" gives three
// columns aligned left, centred and right, titled Name, Qty and Price. A part without a mark
// leaves its column's alignment as it was, and an empty string still gives one column.
void Grid::setFormatString(std::string_view format) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = format.find('|', start);
        parts.emplace_back(format.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    setCols(static_cast<int>(parts.size()));
    Impl& g = *impl_;
    for (std::size_t c = 0; c < parts.size(); ++c) {
        std::string text = parts[c];
        if (!text.empty() && (text[0] == '<' || text[0] == '^' || text[0] == '>')) {
            g.columns[c].alignSet = true;
            g.columns[c].align = text[0] == '<'   ? Align::Left
                                 : text[0] == '^' ? Align::Center
                                                  : Align::Right;
            text.erase(0, 1);
        }
        if (g.fixedRows > 0)
            setText(0, static_cast<int>(c), text);
    }
}

std::string Grid::text(int row, int col) const {
    const Impl& g = *impl_;
    return g.inside(row, col) ? g.cells[row][col].text : std::string();
}

void Grid::setText(int row, int col, std::string_view text) {
    Impl& g = *impl_;
    if (!g.inside(row, col))
        return;
    g.cells[row][col].text.assign(text);
    g.changed(row, col);
}

// Reads the number at the start of the stored text, ignoring the column's format. "1.5 kg" gives
// 1.5, "12,5" gives 12, and text without a leading number or a cell outside the grid gives 0.
double Grid::value(int row, int col) const {
    std::string t = text(row, col);
    return strtod_l(t.c_str(), nullptr, cLocaleGrid());
}

CheckState Grid::checked(int row, int col) const {
    const Impl& g = *impl_;
    return g.inside(row, col) ? g.cells[row][col].check : CheckState::None;
}

void Grid::setChecked(int row, int col, CheckState state) {
    Impl& g = *impl_;
    if (!g.inside(row, col))
        return;
    g.cells[row][col].check = state;
    g.changed(row, col);
}

void Grid::setCellSetting(CellSetting setting, int row, int col, int row2, int col2, bool flag) {
    Impl& g = *impl_;
    // The corners may come in either order and are clamped to the grid. With 5 rows, row 7 and
    // row2 2 give rows 2 to 4. A range entirely outside ends up with its start after its end, and
    // the loops do nothing.
    int r1 = std::max(0, std::min(row, row2)), r2 = std::min(g.rows - 1, std::max(row, row2));
    int c1 = std::max(0, std::min(col, col2)), c2 = std::min(g.cols - 1, std::max(col, col2));
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            switch (setting) {
            case CellSetting::Checked:
                // A false flag gives an empty check box, not an ordinary cell; setChecked with
                // CheckState::None turns it back.
                g.cells[r][c].check = flag ? CheckState::Checked : CheckState::Unchecked;
                break;
            }
            g.changed(r, c);
        }
}

void Grid::setCellBackColor(int row, int col, draw::Color color) {
    Impl& g = *impl_;
    if (!g.inside(row, col))
        return;
    g.cells[row][col].hasBack = true;
    g.cells[row][col].back = color;
    g.changed(row, col);
}

void Grid::setCellForeColor(int row, int col, draw::Color color) {
    Impl& g = *impl_;
    if (!g.inside(row, col))
        return;
    g.cells[row][col].hasFore = true;
    g.cells[row][col].fore = color;
    g.changed(row, col);
}

// No value means that the cell has no colour of its own and is drawn in the view's text colour.
std::optional<draw::Color> Grid::cellForeColor(int row, int col) const {
    const Impl& g = *impl_;
    if (!g.inside(row, col) || !g.cells[row][col].hasFore)
        return std::nullopt;
    return g.cells[row][col].fore;
}

draw::Color Grid::selectedForeColor() const {
    return fromQColor(impl_->view->palette().color(QPalette::HighlightedText));
}

void Grid::setSelectedForeColor(draw::Color color) {
    QPalette p = impl_->view->palette();
    p.setColor(QPalette::HighlightedText, toQColor(color));
    impl_->view->setPalette(p);
}

void Grid::clearCellColors() {
    for (auto& row : impl_->cells)
        for (Cell& cell : row)
            cell.hasBack = cell.hasFore = false;
    if (impl_->redraw)
        impl_->model->allChanged();
}

int Grid::colWidth(int col) const {
    const Impl& g = *impl_;
    return col >= 0 && col < g.cols ? g.columns[col].twips : 0;
}

void Grid::setColWidth(int col, int twips) {
    Impl& g = *impl_;
    if (col < 0 || col >= g.cols)
        return;
    g.columns[col].twips = std::max(0, twips);
    // Set here explicitly, since the resize that applyColumn makes is marked as the grid's own and
    // does not count as a given width. A minimum from widenColToText still applies to what is
    // shown.
    g.columns[col].widthGiven = true;
    g.applyColumn(col);
}

bool Grid::colWidthGiven(int col) const {
    const Impl& g = *impl_;
    return col >= 0 && col < g.cols && g.columns[col].widthGiven;
}

// Sets the least width at which no text of the column, titles included, is cut off, while colWidth
// keeps its value. It measures the texts as they are now, so it has to be called again after they
// change; the minimum then may also shrink, down to none for an empty column.
void Grid::widenColToText(int col) {
    Impl& g = *impl_;
    if (!g.view || col < 0 || col >= g.cols)
        return;
    const QStyle* style = g.view->style();
    // A cell's text lies between the margins of its focus frame, a title between the header's;
    // one more pixel for the grid line.
    const int cellMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g.view) + 1;
    const int titleMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g.view);
    int px = 0;
    for (int r = 0; r < g.rows; ++r) {
        const std::string shown = g.shown(r, col);
        if (shown.empty())
            continue;
        // The fixed rows are the column titles, the fixed columns the row titles.
        const bool title = r < g.fixedRows || col < g.fixedCols;
        // Each text is measured in the font it is drawn with; a bold cell would come out too
        // narrow in the plain one.
        const QFont font = g.cells[r][col].bold ? g.boldFont()
                           : r < g.fixedRows    ? g.view->horizontalHeader()->font()
                           : title              ? g.view->verticalHeader()->font()
                                                : g.view->font();
        // Fractions of a pixel count: a text a tenth of a pixel too wide is shortened.
        const int text =
            static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(toQString(shown))));
        // A text 40.1 pixels wide counts as 41. With a cell margin of 3 that makes 41 + 6 + 1 = 48
        // pixels, and the widest row decides.
        px = std::max(px, text + 2 * (title ? titleMargin : cellMargin) + 1);
    }
    if (px == g.columns[col].textPixels)
        return;
    g.columns[col].textPixels = px;
    g.applyColumn(col);
}

bool Grid::colHidden(int col) const {
    const Impl& g = *impl_;
    return col >= 0 && col < g.cols && g.columns[col].hidden;
}

void Grid::setColHidden(int col, bool hidden) {
    Impl& g = *impl_;
    if (col < 0 || col >= g.cols)
        return;
    g.columns[col].hidden = hidden;
    g.applyColumn(col);
}

void Grid::setColAlignment(int col, Align align) {
    Impl& g = *impl_;
    if (col < 0 || col >= g.cols)
        return;
    g.columns[col].alignSet = true;
    g.columns[col].align = align;
    if (g.redraw)
        g.model->allChanged();
}

// The list is copied into the request when an edit starts, so a change takes effect from the next
// edit and not in an editor already open.
void Grid::setColComboList(int col, std::string_view list) {
    Impl& g = *impl_;
    if (col >= 0 && col < g.cols)
        g.columns[col].comboList.assign(list);
}

std::string Grid::colComboList(int col) const {
    const Impl& g = *impl_;
    return col >= 0 && col < g.cols ? g.columns[col].comboList : std::string();
}

void Grid::setFont(std::string_view face, int pointSize) {
    QFont f(toQString(face));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(pointSize);
    impl_->view->setFont(f);
    // Row height depends on the font and does not follow it by itself; the extra 4 pixels match
    // those in makeGrid.
    impl_->view->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
}

int Grid::row() const {
    QModelIndex i = impl_->view->currentIndex();
    return i.isValid() ? i.row() + impl_->fixedRows : -1;
}

int Grid::col() const {
    QModelIndex i = impl_->view->currentIndex();
    return i.isValid() ? i.column() + impl_->fixedCols : -1;
}

void Grid::select(int row, int col) {
    select(row, col, row, col);
}

// Makes (row, col) the current cell and selects the block up to (row2, col2). A start in the fixed
// area or outside the grid is ignored; the far corner is clamped instead, so a very large row2
// selects down to the last row.
void Grid::select(int row, int col, int row2, int col2) {
    Impl& g = *impl_;
    if (!g.dataCell(row, col))
        return;
    row2 = std::clamp(row2, g.fixedRows, g.rows - 1);
    col2 = std::clamp(col2, g.fixedCols, g.cols - 1);
    QModelIndex current = g.model->index(row - g.fixedRows, col - g.fixedCols);
    QModelIndex other = g.model->index(row2 - g.fixedRows, col2 - g.fixedCols);
    QItemSelectionModel* sm = g.view->selectionModel();
    // NoUpdate leaves the selection alone, so it changes once, in the next call. The cellChanged
    // hook therefore runs while the old selection is still in place.
    sm->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    sm->select(QItemSelection(current, other), QItemSelectionModel::ClearAndSelect);
    g.view->scrollTo(current);
}

// The row at the other end of the selected block from the current cell. After select(5, 1, 3, 1)
// the current row is 5, the block covers rows 3 to 5, and the result is 3. Without a selected
// block around the current cell it is the current row, or -1 if there is none.
int Grid::rowSel() const {
    const Impl& g = *impl_;
    int r = row();
    QModelIndex current = g.view->currentIndex();
    for (const QItemSelectionRange& range : g.view->selectionModel()->selection())
        if (range.contains(current))
            return (current.row() == range.top() ? range.bottom() : range.top()) + g.fixedRows;
    return r;
}

int Grid::colSel() const {
    const Impl& g = *impl_;
    int c = col();
    QModelIndex current = g.view->currentIndex();
    for (const QItemSelectionRange& range : g.view->selectionModel()->selection())
        if (range.contains(current))
            return (current.column() == range.left() ? range.right() : range.left()) + g.fixedCols;
    return c;
}

bool Grid::isRowSelected(int row) const {
    const Impl& g = *impl_;
    if (row < g.fixedRows || row >= g.rows)
        return false;
    // One selected cell is enough for the row to count as selected.
    return g.view->selectionModel()->rowIntersectsSelection(row - g.fixedRows, QModelIndex());
}

void Grid::setRowSelected(int row, bool selected) {
    Impl& g = *impl_;
    if (row < g.fixedRows || row >= g.rows || g.cols <= g.fixedCols)
        return;
    // The Rows flag extends this one index to the whole row, so at least one scrollable column
    // must exist to provide it. Other rows keep their state.
    QModelIndex i = g.model->index(row - g.fixedRows, 0);
    g.view->selectionModel()->select(
        i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
               QItemSelectionModel::Rows);
}

std::vector<int> Grid::selectedRows() const {
    std::vector<int> out;
    for (int r = impl_->fixedRows; r < impl_->rows; ++r)
        if (isRowSelected(r))
            out.push_back(r);
    return out;
}

int Grid::topRow() const {
    int r = impl_->view->rowAt(0);
    // rowAt gives -1 when there is no row at the top, which is then reported as the first
    // scrollable row.
    return (r < 0 ? 0 : r) + impl_->fixedRows;
}

void Grid::setTopRow(int row) {
    Impl& g = *impl_;
    // The scroll bar limits the value to its own range, so a row near the end may not come all the
    // way to the top.
    g.view->verticalScrollBar()->setValue(std::max(0, row - g.fixedRows));
}

void Grid::setColFormat(int col, std::string_view format) {
    Impl& g = *impl_;
    if (col < 0 || col >= g.cols)
        return;
    g.columns[col].format.assign(format);
    if (g.redraw)
        g.model->allChanged();
}

std::string Grid::colFormat(int col) const {
    const Impl& g = *impl_;
    return col >= 0 && col < g.cols ? g.columns[col].format : std::string();
}

std::string Grid::shownText(int row, int col) const {
    const Impl& g = *impl_;
    return g.inside(row, col) ? g.shown(row, col) : std::string();
}

void Grid::setCellBold(int row, int col, bool bold) {
    Impl& g = *impl_;
    if (!g.inside(row, col))
        return;
    g.cells[row][col].bold = bold;
    g.changed(row, col);
}

bool Grid::cellBold(int row, int col) const {
    const Impl& g = *impl_;
    return g.inside(row, col) && g.cells[row][col].bold;
}

void Grid::setRowData(int row, std::string_view data) {
    Impl& g = *impl_;
    if (row >= 0 && row < g.rows)
        g.rowData[row].assign(data);
}

std::string Grid::rowData(int row) const {
    const Impl& g = *impl_;
    return row >= 0 && row < g.rows ? g.rowData[row] : std::string();
}

// Empties the scrollable cells, with their check boxes, colours and bold, and the data of their
// rows. Titles in the fixed row and column, column settings and the row count remain.
void Grid::clearScrollable() {
    Impl& g = *impl_;
    for (int r = g.fixedRows; r < g.rows; ++r) {
        for (int c = g.fixedCols; c < g.cols; ++c)
            g.cells[r][c] = Cell();
        g.rowData[r].clear();
    }
    if (g.redraw)
        g.model->allChanged();
}

void Grid::sort(SortOrder order, int row, int col, int row2, int col2) {
    Impl& g = *impl_;
    // The range never reaches into the fixed row, so titles stay on top. The key columns, in
    // contrast, may include the fixed column.
    int r1 = std::max(g.fixedRows, std::min(row, row2));
    int r2 = std::min(g.rows - 1, std::max(row, row2));
    int c1 = std::max(0, std::min(col, col2)), c2 = std::min(g.cols - 1, std::max(col, col2));
    if (r1 >= r2 || c1 > c2)
        return;
    // Compares the stored texts, not the formatted ones, in the columns c1 to c2. The same order
    // is then applied to the rows and to their data, so each row keeps its own. Selection and
    // current cell stay at their positions and do not move with the rows.
    const std::vector<std::size_t> place = gridtext::sortRows(
        r1, r2, c1, c2, [&g](int r, int c) { return g.cells[r][c].text; },
        order == SortOrder::GenericAscending);
    gridtext::applyOrder(g.cells, r1, place);
    gridtext::applyOrder(g.rowData, r1, place);
    if (g.redraw)
        g.model->allChanged();
}

void Grid::setSelectionMode(SelectionMode mode) {
    Impl& g = *impl_;
    g.selectionMode = mode;
    g.view->setSelectionBehavior(mode == SelectionMode::ListBox ? QAbstractItemView::SelectRows
                                                                : QAbstractItemView::SelectItems);
}

SelectionMode Grid::selectionMode() const {
    return impl_->selectionMode;
}

void Grid::setEditable(bool editable) {
    impl_->editable = editable;
}

bool Grid::editable() const {
    return impl_->editable;
}

// Switches off notifications and painting during a large fill. Single changes made meanwhile are
// not recorded, so switching on again announces the whole grid. Calls do not nest: the first
// setRedraw(true) ends the pause.
void Grid::setRedraw(bool on) {
    Impl& g = *impl_;
    if (on == g.redraw)
        return;
    g.redraw = on;
    g.view->setUpdatesEnabled(on);
    if (on) {
        g.model->allChanged();
        g.view->viewport()->update();
    }
}

bool Grid::redraw() const {
    return impl_->redraw;
}

void Grid::finishEdit() {
    if (impl_->view)
        static_cast<GridView*>(impl_->view.data())->finish();
}

bool Grid::editing() const {
    return impl_->view && static_cast<GridView*>(impl_->view.data())->isEditing();
}

int Grid::mouseRow() const {
    return impl_->mouseRow;
}

int Grid::mouseCol() const {
    return impl_->mouseCol;
}

// nameFormat goes to snprintf with the column number as its single argument, so it must hold
// exactly one int conversion: "Col%d" gives Col0, Col1 and so on. Names are cut at 63 characters.
std::vector<int> readColumnWidths(std::string_view program, std::string_view section,
                                  const char* nameFormat, int cols) {
    std::vector<int> widths;
    for (int c = 0; c < cols; ++c) {
        char name[64];
        std::snprintf(name, sizeof name, nameFormat, c);
        widths.push_back(nstsettings::getProfileInt(program, section, name, 0));
    }
    return widths;
}

bool writeColumnWidths(std::string_view program, std::string_view section, const char* nameFormat,
                       const std::vector<int>& widths) {
    bool ok = true;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        char name[64];
        std::snprintf(name, sizeof name, nameFormat, static_cast<int>(c));
        // The write stands before "&& ok" so that it is made even after an earlier one has failed;
        // the result is true when all of them succeeded.
        ok = nstsettings::writeProfileInt(program, section, name, widths[c]) && ok;
    }
    return ok;
}

} // namespace ui
