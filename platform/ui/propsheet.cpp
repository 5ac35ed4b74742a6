// The property sheet: tabs over a stack of pages, pages added and removed while it runs, and the
// page checks that keep a page until its controls are right.
#include "platform/ui/propsheet.h"

#include "platform/ui/app.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// The widget property under which a sheet keeps its own address as a void pointer. The constructor
// writes it and sheetOf reads it back to get from a bare widget to its PropertySheet.
const char* kSheetProperty = "nstPropertySheet";

class SheetWidget : public QDialog {
  public:
    // Builds the fixed parts: the tab bar over the stack, with the buttons below. The buttons and
    // tabs are connected in the PropertySheet constructor, since what they do lives there.
    explicit SheetWidget(PropertySheet* f) : facade(f) {
        setModal(true);
        tabs = new QTabBar(this);
        tabs->setExpanding(false);
        tabs->setDrawBase(true);
        stack = new QStackedWidget(this);
        stack->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        ok->setDefault(true);
        // Dialog push buttons are auto-default in Qt, so a focused Cancel would otherwise take
        // over the Enter key from OK.
        cancel->setAutoDefault(false);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        // The dialog follows its layout's size hint and cannot be resized by the user, so it
        // adapts by itself when pages come or go.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->setSpacing(0);
        layout->addWidget(tabs);
        layout->addWidget(stack);
        layout->addSpacing(8);
        layout->addLayout(buttons);
    }
    PropertySheet* facade;
    QTabBar* tabs;
    QStackedWidget* stack;
    QPushButton* ok;
    QPushButton* cancel;
    // True while the sheet itself changes the tab bar. The currentChanged handler returns at once
    // then, so such a change is not taken for a click that has to ask the pages.
    bool reverting = false;

    // Esc and the window's close button both end here and take the same way as the Cancel button,
    // so the pages' onCancel runs. pressCancel ends the dialog with done() and not reject(), so
    // this does not call itself again. The facade is null once the sheet's destructor has begun.
    void reject() override {
        if (facade)
            facade->pressCancel();
        else
            QDialog::reject();
    }
    // The event is ignored so that Qt does not hide the window by itself; whether it closes is
    // left to reject().
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        reject();
    }
};

SheetWidget* sheetWidget(const PropertySheet& s) {
    return static_cast<SheetWidget*>(widgetOf(s));
}

// The toolkit must be up before the first QWidget is constructed, hence the call ahead of the
// allocation here and in sheetImpl.
std::unique_ptr<Window::Impl> pageImpl() {
    ensureToolkit();
    return std::make_unique<Window::Impl>(new QWidget());
}

std::unique_ptr<Window::Impl> sheetImpl(PropertySheet* facade) {
    ensureToolkit();
    return std::make_unique<Window::Impl>(new SheetWidget(facade));
}

} // namespace

PropertySheet* sheetOf(const QWidget* widget) {
    if (!widget)
        return nullptr;
    QVariant v = widget->property(kSheetProperty);
    return v.isValid() ? static_cast<PropertySheet*>(v.value<void*>()) : nullptr;
}

// ---- PropertyPage ----

PropertyPage::PropertyPage(std::string_view title, int width, int height)
    : ControlHost(pageImpl()), title_(title), width_(width), height_(height) {
    widgetOf(*this)->setFixedSize(dluToPixelsX(width), dluToPixelsY(height));
}

// The sheet holds a plain pointer to the page, so a page that dies first must take itself out.
// removePage calls none of the dying page's virtual handlers.
PropertyPage::~PropertyPage() {
    if (sheet_)
        sheet_->removePage(*this);
}

void PropertyPage::onInitDialog() {
    updateData(false);
    updateEnabling();
}

bool PropertyPage::onSetActive() {
    return true;
}

bool PropertyPage::onKillActive() {
    return updateData(true);
}

void PropertyPage::onOK() {}

void PropertyPage::onCancel() {}

// ---- PropertySheet ----

PropertySheet::PropertySheet(std::string_view caption) : Window(sheetImpl(this)) {
    SheetWidget* w = sheetWidget(*this);
    w->setWindowTitle(toQString(caption));
    w->setProperty(kSheetProperty, QVariant::fromValue(static_cast<void*>(this)));
    QObject::connect(w->ok, &QPushButton::clicked, w, [this] { pressOk(); });
    QObject::connect(w->cancel, &QPushButton::clicked, w, [this] { pressCancel(); });
    // The tab bar has already switched when this signal arrives. With page 0 active, a click on
    // tab 2 asks setActivePage(2); if that returns false, the bar is set back to 0 with reverting
    // on, so the correction raises no second request.
    QObject::connect(w->tabs, &QTabBar::currentChanged, w, [this](int index) {
        SheetWidget* sw = sheetWidget(*this);
        if (sw->reverting || index == active_)
            return;
        if (!setActivePage(index)) {
            // The page refused: its tab comes back, and the focus to the control it named.
            sw->reverting = true;
            sw->tabs->setCurrentIndex(active_);
            sw->reverting = false;
            if (PropertyPage* p = activePage())
                p->item(p->failedControl()).setFocus();
        }
    });
}

PropertySheet::~PropertySheet() {
    if (SheetWidget* w = sheetWidget(*this)) {
        w->facade = nullptr;
        w->disconnect();
        w->tabs->disconnect();
        w->ok->disconnect();
        w->cancel->disconnect();
        // The pages keep their own windows.
        while (w->stack->count() > 0) {
            // Removing a widget shifts the others down, so index 0 is taken each time. The stack
            // stays the parent after removeWidget, and Qt deletes children with their parent, so
            // the parent must be cleared too.
            QWidget* pw = w->stack->widget(0);
            w->stack->removeWidget(pw);
            pw->setParent(nullptr);
        }
    }
    // Without this a page that outlives the sheet would call removePage on a destroyed object from
    // its destructor.
    for (PropertyPage* p : pages_)
        p->sheet_ = nullptr;
}

void PropertySheet::addPage(PropertyPage& page) {
    if (pageIndex(page) >= 0)
        return;
    // A page belongs to one sheet at a time: it leaves its former sheet before it joins this one.
    if (page.sheet_)
        page.sheet_->removePage(page);
    pages_.push_back(&page);
    page.sheet_ = this;
    SheetWidget* w = sheetWidget(*this);
    // The first tab added to an empty bar becomes current and emits currentChanged, which must not
    // count as a page change.
    w->reverting = true;
    w->stack->addWidget(widgetOf(page));
    w->tabs->addTab(toQString(page.title()));
    w->reverting = false;
    if (running_ && active_ >= 0)
        w->tabs->setCurrentIndex(active_);
}

void PropertySheet::removePage(PropertyPage& page) {
    int index = pageIndex(page);
    if (index < 0)
        return;
    SheetWidget* w = sheetWidget(*this);
    w->reverting = true;
    pages_.erase(pages_.begin() + index);
    page.sheet_ = nullptr;
    w->tabs->removeTab(index);
    QWidget* pw = widgetOf(page);
    if (pw) {
        w->stack->removeWidget(pw);
        pw->setParent(nullptr);
    }
    // If the page is added again, its first showing runs onInitDialog afresh.
    page.created_ = false;
    w->reverting = false;
    if (!running_) {
        if (start_ >= pageCount())
            start_ = 0;
        return;
    }
    // Pages behind the removed one move down by one. With page 2 active, removing page 0 makes the
    // same page number 1.
    if (index < active_) {
        --active_;
    } else if (index == active_) {
        // The neighbour takes over: the page after it, else the one before.
        active_ = -1;
        if (!pages_.empty())
            showPage(std::min(index, pageCount() - 1));
    }
    if (active_ >= 0) {
        w->reverting = true;
        w->tabs->setCurrentIndex(active_);
        w->reverting = false;
    }
}

// An index out of range gives nullptr, so activePage() is null while active_ is -1.
PropertyPage* PropertySheet::page(int index) const {
    return index >= 0 && index < pageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PropertySheet::pageIndex(const PropertyPage& page) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == &page)
            return static_cast<int>(i);
    return -1;
}

// Switches without asking any page; the permission checks are in setActivePage. created_ is set
// before onInitDialog, so created() is already true inside that handler.
void PropertySheet::showPage(int index) {
    PropertyPage* p = page(index);
    if (!p)
        return;
    SheetWidget* w = sheetWidget(*this);
    bool first = !p->created_;
    if (first) {
        p->created_ = true;
        p->onInitDialog();
    } else {
        // A page shown again shows its members as they are now.
        p->updateData(false);
    }
    active_ = index;
    w->stack->setCurrentWidget(widgetOf(*p));
    w->reverting = true;
    w->tabs->setCurrentIndex(index);
    w->reverting = false;
}

// Before doModal this only notes the start page. While running, the old page is asked first and
// stays untouched in place if it refuses. The new page is asked only after it is shown, so its
// onSetActive finds it loaded and active; a refusal shows the previous page again, reloaded from
// its members.
bool PropertySheet::setActivePage(int index) {
    PropertyPage* next = page(index);
    if (!next)
        return false;
    if (!running_) {
        start_ = index;
        return true;
    }
    if (index == active_)
        return true;
    int previous = active_;
    if (PropertyPage* current = activePage())
        if (!current->onKillActive())
            return false;
    showPage(index);
    if (!next->onSetActive()) {
        showPage(previous);
        return false;
    }
    return true;
}

void PropertySheet::onInitDialog() {}

int PropertySheet::doModal() {
    SheetWidget* w = sheetWidget(*this);
    running_ = true;
    result_ = kIdCancel;
    active_ = -1;
    if (!pages_.empty()) {
        int start = start_ >= 0 && start_ < pageCount() ? start_ : 0;
        showPage(start);
        pages_[static_cast<std::size_t>(start)]->onSetActive();
    }
    onInitDialog();
    w->exec();
    running_ = false;
    // The next doModal treats each page as not yet shown and runs its onInitDialog again.
    for (PropertyPage* p : pages_)
        p->created_ = false;
    return result_;
}

// Only the active page is checked here; a page left through setActivePage was checked at that
// moment. A failed check leaves the sheet open and no onOK has run yet.
void PropertySheet::pressOk() {
    if (!running_)
        return;
    if (PropertyPage* current = activePage()) {
        if (!current->onKillActive()) {
            current->item(current->failedControl()).setFocus();
            return;
        }
    }
    // The loop runs over a copy of the list, so a handler that adds or removes pages does not
    // invalidate the iteration.
    for (PropertyPage* p : std::vector<PropertyPage*>(pages_))
        if (p->created_)
            p->onOK();
    result_ = kIdOk;
    sheetWidget(*this)->done(kIdOk);
}

void PropertySheet::pressCancel() {
    if (!running_)
        return;
    for (PropertyPage* p : std::vector<PropertyPage*>(pages_))
        if (p->created_)
            p->onCancel();
    result_ = kIdCancel;
    sheetWidget(*this)->done(kIdCancel);
}

} // namespace ui
