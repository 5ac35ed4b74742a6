// The canvas control with its persistent image, and the PDF printout.
#include "platform/ui/canvas.h"

#include "platform/ui/app.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"
#include "platform/winpath/winpath.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

namespace {

// Keeps a program's drawing in an image that outlives each repaint, shows it in a Qt widget, and
// offers the same drawing interface on off-screen bitmaps and PDF pages. Input reaches the widget,
// is turned into the program's own event types, goes first to a tracker if one is set and then to
// the Canvas callbacks. Drawing goes through dc() into the image, and a later paint event copies
// the image to the screen. The widget and the Canvas share one Impl, whose image, painter and
// context are replaced together whenever the drawing area changes size.
class CanvasWidget;

} // namespace

// State shared by the Canvas and its widget. The image, painter and context are declared in that
// order so that they are destroyed in reverse, the user before what it uses.
struct Canvas::Impl {
    Canvas* facade = nullptr;
    int id = 0;
    // Goes null by itself when Qt deletes the widget, which is why the Canvas methods test it
    // before use.
    QPointer<QWidget> widget;
    QImage image;
    // A painter stays open on the image between paints, so the program can draw at any time.
    QPainter painter;
    std::unique_ptr<QtPainter> context;
    // Indexed by kScrollHorz and kScrollVert; the bars are children of the widget, which deletes
    // them.
    QScrollBar* bars[2] = {nullptr, nullptr};
    bool barsShown = false;
    std::function<bool(const CanvasInput&)> tracker;
    Cursor cursor = Cursor::Arrow;
    // Set by invalidate() and cleared by whichever runs the program's paint first, the paint event
    // or updateNow().
    bool paintDue = false;

    // The image's size: the control less the scroll bars shown.
    QSize imageSize() const {
        if (!widget)
            return QSize(1, 1);
        int w = widget->width(), h = widget->height();
        if (barsShown) {
            w -= bars[kScrollVert]->sizeHint().width();
            h -= bars[kScrollHorz]->sizeHint().height();
        }
        // QImage cannot be painted on at zero size, so the result is at least 1 by 1. A 400 by 300
        // widget with bars 16 thick gives 384 by 284.
        return QSize(std::max(1, w), std::max(1, h));
    }
    // Lays the bars along the bottom and right edges, in the strips that imageSize() leaves free.
    // barsShown must therefore be up to date before this runs.
    void placeBars() {
        if (!bars[0])
            return;
        const QSize img = imageSize();
        bars[kScrollHorz]->setGeometry(0, img.height(), img.width(),
                                       widget->height() - img.height());
        bars[kScrollVert]->setGeometry(img.width(), 0, widget->width() - img.width(), img.height());
        bars[kScrollHorz]->setVisible(barsShown);
        bars[kScrollVert]->setVisible(barsShown);
    }

    // Replaces the drawing surface by a white one; the old picture is lost, and so is any
    // reference taken from dc() earlier. The painter has to end before its image is replaced, and
    // the context is made anew because it draws through that painter.
    void makeImage(int w, int h) {
        if (painter.isActive())
            painter.end();
        context.reset();
        image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
        image.fill(Qt::white);
        painter.begin(&image);
        context = std::make_unique<QtPainter>(painter);
    }
    // Offers the event to a tracker; true when it swallowed it.
    bool tracked(const CanvasInput& input) {
        if (!tracker)
            return false;
        // The tracker may end itself (releaseInput) while it runs.
        auto keep = tracker;
        // Calls the copy, so a tracker that clears or replaces itself does not destroy the
        // function being run. Values the function holds by copy and changes are therefore not kept
        // for the next event.
        return keep(input);
    }
};

struct Bitmap::Impl {
    QImage image;
    QPainter painter;
    std::unique_ptr<QtPainter> context;
};

namespace {

// Translates a press, release or double click, where button names the one button that changed; a
// move overwrites that field with a mask.
MouseEvent mouseEvent(const QMouseEvent* e) {
    MouseEvent m;
    m.button = buttonCode(e->button());
    m.shift = shiftState(e->modifiers());
    m.x = e->position().toPoint().x();
    m.y = e->position().toPoint().y();
    return m;
}

// The virtual-key code of a key event: the modifier keys themselves included.
int canvasKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    default:
        return virtualKey(e->key());
    }
}

// Arrow, and a value without a case of its own, gives the plain arrow.
Qt::CursorShape cursorShape(Cursor c) {
    switch (c) {
    case Cursor::Move:
        return Qt::SizeAllCursor;
    case Cursor::Refused:
        return Qt::ForbiddenCursor;
    case Cursor::Pan:
        return Qt::ClosedHandCursor;
    case Cursor::Cross:
        return Qt::CrossCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The Qt side of a Canvas. Each mouse, wheel and key handler offers its event to the tracker and
// calls the matching callback only if the tracker did not swallow it. It refers to the Impl
// without owning it.
class CanvasWidget : public QWidget {
  public:
    CanvasWidget(Canvas::Impl& c, QWidget* parent) : QWidget(parent), c_(c) {
        // The widget paints its own pixels, so Qt does not erase the background before each paint,
        // which would flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, Qt sends moves only while a button is held.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (c_.paintDue) {
            // Cleared before the callback, so that an invalidate() made during onPaint stays due
            // and leads to another paint.
            c_.paintDue = false;
            if (c_.facade->onPaint)
                c_.facade->onPaint();
        }
        QPainter p(this);
        p.drawImage(0, 0, c_.image);
    }
    void resizeEvent(QResizeEvent*) override {
        c_.placeBars();
        const QSize img = c_.imageSize();
        // An unchanged size keeps the picture, since makeImage() would wipe it.
        if (c_.image.width() == img.width() && c_.image.height() == img.height())
            return;
        c_.makeImage(img.width(), img.height());
        if (c_.facade->onResize)
            c_.facade->onResize(img.width(), img.height());
        // Only shows the new image; it does not mark a paint as due, unlike invalidate().
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        const MouseEvent m = mouseEvent(e);
        if (c_.tracked({CanvasInput::MouseDown, m, {}}))
            return;
        if (c_.facade->onMouseDown)
            c_.facade->onMouseDown(m);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const MouseEvent m = mouseEvent(e);
        if (c_.tracked({CanvasInput::MouseUp, m, {}}))
            return;
        if (c_.facade->onMouseUp)
            c_.facade->onMouseUp(m);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        MouseEvent m = mouseEvent(e);
        // The buttons held during the move, as a mask.
        Qt::MouseButtons held = e->buttons();
        // With left and right held together, button is kLeftButton | kRightButton; with none held
        // it is 0.
        m.button = ((held & Qt::LeftButton) ? kLeftButton : 0) |
                   ((held & Qt::RightButton) ? kRightButton : 0) |
                   ((held & Qt::MiddleButton) ? kMiddleButton : 0);
        if (c_.tracked({CanvasInput::MouseMove, m, {}}))
            return;
        if (c_.facade->onMouseMove)
            c_.facade->onMouseMove(m);
    }
    // Qt sends the second press of a double click here instead of to mousePressEvent(), so
    // onMouseDown is not called for it.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const MouseEvent m = mouseEvent(e);
        if (c_.tracked({CanvasInput::DoubleClick, m, {}}))
            return;
        if (c_.facade->onDoubleClick)
            c_.facade->onDoubleClick(m);
    }
    void wheelEvent(QWheelEvent* e) override {
        MouseEvent m;
        m.shift = shiftState(e->modifiers());
        m.x = e->position().toPoint().x();
        m.y = e->position().toPoint().y();
        // In eighths of a degree, as Qt reports it: a usual wheel notch is 120, positive when
        // turned away from the user.
        m.wheelDelta = e->angleDelta().y();
        if (c_.tracked({CanvasInput::Wheel, m, {}}))
            return;
        if (c_.facade->onWheel)
            c_.facade->onWheel(m);
    }
    // The base class is not called, so the key event stays accepted and does not travel on to the
    // parent widget.
    void keyPressEvent(QKeyEvent* e) override {
        const KeyEvent k{canvasKey(e), shiftState(e->modifiers())};
        if (c_.tracked({CanvasInput::KeyDown, {}, k}))
            return;
        if (c_.facade->onKeyDown)
            c_.facade->onKeyDown(k);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        const KeyEvent k{canvasKey(e), shiftState(e->modifiers())};
        if (c_.tracked({CanvasInput::KeyUp, {}, k}))
            return;
        if (c_.facade->onKeyUp)
            c_.facade->onKeyUp(k);
    }
    bool event(QEvent* e) override {
        // Arrow keys and Tab are the canvas's own keys, not focus moves.
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                // Handled before QWidget::event(), which would use Tab to move the focus.
                keyPressEvent(k);
                return true;
            }
        }
        if (e->type() == QEvent::UngrabMouse) {
            // The tracker's answer is ignored here: a lost capture cannot be refused, so
            // onCaptureLost runs as well.
            c_.tracked({CanvasInput::CaptureLost, {}, {}});
            if (c_.facade->onCaptureLost)
                c_.facade->onCaptureLost();
        }
        return QWidget::event(e);
    }

  private:
    Canvas::Impl& c_;
};

} // namespace

// Builds the Canvas, its widget and both scroll bars, and wires the bars to scroll(). The parent
// owns the widget, the caller owns the Canvas.
std::unique_ptr<Canvas> makeCanvas(QWidget* parent, int id) {
    auto impl = std::make_unique<Canvas::Impl>();
    impl->id = id;
    // Stays valid after the move below, because moving the unique_ptr leaves the Impl at its
    // address.
    Canvas::Impl& c = *impl;
    auto canvas = std::make_unique<Canvas>(std::move(impl));
    // Set before the widget exists, since the event handlers use facade without testing it.
    c.facade = canvas.get();
    auto* w = new CanvasWidget(c, parent);
    c.widget = w;
    for (int bar : {kScrollHorz, kScrollVert}) {
        auto* b = new QScrollBar(bar == kScrollHorz ? Qt::Horizontal : Qt::Vertical, w);
        b->setVisible(false);
        b->setSingleStep(1);
        c.bars[bar] = b;
        Canvas* facade = canvas.get();
        QObject::connect(b, &QAbstractSlider::actionTriggered, w, [facade, b, bar](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                facade->scroll(bar, kScrollLineUp);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                facade->scroll(bar, kScrollLineDown);
                break;
            case QAbstractSlider::SliderPageStepSub:
                facade->scroll(bar, kScrollPageUp);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                facade->scroll(bar, kScrollPageDown);
                break;
            case QAbstractSlider::SliderMove:
                // Qt sends this signal before value() follows the thumb, so the new position is
                // read from sliderPosition().
                facade->scroll(bar, kScrollThumbTrack, b->sliderPosition());
                break;
            default:
                break;
            }
        });
        // Letting go of the thumb reports its final place, after the track calls made during the
        // drag.
        QObject::connect(b, &QAbstractSlider::sliderReleased, w, [facade, b, bar] {
            facade->scroll(bar, kScrollThumbPosition, b->sliderPosition());
        });
    }
    // Gives dc() a surface at once, before the first resize event arrives.
    c.makeImage(w->width(), w->height());
    return canvas;
}

QWidget* canvasWidget(const Canvas& canvas) {
    return canvas.impl().widget.data();
}

QWidget* canvasWidgetOf(const Canvas& canvas) {
    return canvas.impl().widget.data();
}

Canvas::Canvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The context goes first because it uses the painter, and the painter ends while its image still
// exists.
Canvas::~Canvas() {
    impl_->context.reset();
    if (impl_->painter.isActive())
        impl_->painter.end();
}

int Canvas::id() const {
    return impl_->id;
}

int Canvas::width() const {
    return impl_->image.width();
}

int Canvas::height() const {
    return impl_->image.height();
}

// The reference holds until the image is remade by a resize or by showing or hiding the bars;
// fetch it again after that.
draw::Context& Canvas::dc() {
    return *impl_->context;
}

void Canvas::clear(draw::Color color) {
    QPainter::CompositionMode mode = impl_->painter.compositionMode();
    // Source mode overwrites the pixels; under a mode left by earlier drawing, such as an
    // exclusive-or, the fill would mix with the old picture.
    impl_->painter.setCompositionMode(QPainter::CompositionMode_Source);
    impl_->painter.fillRect(impl_->image.rect(), toQColor(color));
    impl_->painter.setCompositionMode(mode);
}

// Several calls before the next paint event lead to one onPaint, as the flag is merely set again
// and Qt merges the updates.
void Canvas::invalidate() {
    impl_->paintDue = true;
    if (impl_->widget)
        impl_->widget->update();
}

// A point outside the image gives 0, which a caller cannot tell from a pixel whose colour is 0.
draw::Color Canvas::pixel(int x, int y) const {
    if (!impl_->image.valid(x, y))
        return 0;
    return fromQColor(QColor(impl_->image.pixel(x, y)));
}

// Writes PNG whatever the file's extension. A paint still pending is not run first; updateNow()
// does that.
bool Canvas::saveImage(const std::string& hostPath) const {
    return impl_->image.save(QString::fromStdString(hostPath), "PNG");
}

void Canvas::setCapture() {
    if (impl_->widget)
        impl_->widget->grabMouse();
}

void Canvas::releaseCapture() {
    if (impl_->widget && hasCapture())
        impl_->widget->releaseMouse();
}

bool Canvas::hasCapture() const {
    return impl_->widget && QWidget::mouseGrabber() == impl_->widget.data();
}

bool Canvas::captureHeldElsewhere() const {
    QWidget* grabber = QWidget::mouseGrabber();
    return grabber && grabber != impl_->widget.data();
}

void Canvas::releaseAnyCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

// Replaces an earlier tracker. This is separate from setCapture(), which directs the mouse to the
// widget but leaves the callbacks in place.
void Canvas::grabInput(std::function<bool(const CanvasInput&)> tracker) {
    impl_->tracker = std::move(tracker);
}

void Canvas::releaseInput() {
    impl_->tracker = nullptr;
}

bool Canvas::inputGrabbed() const {
    return static_cast<bool>(impl_->tracker);
}

void Canvas::setCursor(Cursor cursor) {
    impl_->cursor = cursor;
    if (impl_->widget)
        impl_->widget->setCursor(cursorShape(cursor));
}

Cursor Canvas::cursor() const {
    return impl_->cursor;
}

void Canvas::toScreen(int& x, int& y) const {
    if (!impl_->widget)
        return;
    const QPoint p = impl_->widget->mapToGlobal(QPoint(x, y));
    x = p.x();
    y = p.y();
}

void Canvas::drawBitmap(const Bitmap& bitmap, int x, int y, draw::Rop rop) {
    QPainter& p = impl_->painter;
    const QPainter::CompositionMode mode = p.compositionMode();
    // Drawing the same bitmap twice at one place with Xor restores the picture: 3C with 0F gives
    // 33, and 33 with 0F gives 3C again. Black bitmap pixels change nothing. Other operations
    // simply cover the pixels.
    p.setCompositionMode(rop == draw::Rop::Xor ? QPainter::RasterOp_SourceXorDestination
                                               : QPainter::CompositionMode_SourceOver);
    p.drawImage(x, y, bitmap.impl().image);
    p.setCompositionMode(mode);
    showImage();
}

void Canvas::showImage() {
    if (impl_->widget)
        impl_->widget->update();
}

bool Canvas::paintPending() const {
    return impl_->paintDue;
}

// Brings the image up to date without waiting for the event loop. The paint event that
// invalidate() requested still comes, finds nothing due and just copies the image to the screen.
void Canvas::updateNow() {
    if (impl_->paintDue) {
        impl_->paintDue = false;
        if (onPaint)
            onPaint();
    }
}

void Canvas::showScrollBars(bool on) {
    Impl& c = *impl_;
    if (c.barsShown == on)
        return;
    // Set first, because placeBars() and imageSize() both read it.
    c.barsShown = on;
    if (c.widget)
        c.placeBars();
    const QSize img = c.imageSize();
    // The widget keeps its size when the bars appear or go, so no resize event comes and the image
    // is remade here.
    if (img != c.image.size()) {
        c.makeImage(img.width(), img.height());
        if (onResize)
            onResize(img.width(), img.height());
        invalidate();
    }
}

bool Canvas::scrollBarsShown() const {
    return impl_->barsShown;
}

void Canvas::setScrollRange(int bar, int min, int max) {
    if (bar == kScrollHorz || bar == kScrollVert) {
        QSignalBlocker block(impl_->bars[bar]);
        impl_->bars[bar]->setRange(min, max);
        // A page is a tenth of the range, at least 1: 0 to 500 gives 50, 0 to 5 gives 1. This
        // overwrites an earlier setScrollPage(), so set the range first.
        impl_->bars[bar]->setPageStep(std::max(1, (max - min) / 10));
    }
}

void Canvas::setScrollPos(int bar, int pos) {
    if (bar == kScrollHorz || bar == kScrollVert) {
        QSignalBlocker block(impl_->bars[bar]);
        // Qt limits the value to the current range: 600 in a range of 0 to 500 becomes 500. The
        // range therefore has to be set before the position.
        impl_->bars[bar]->setValue(pos);
    }
}

void Canvas::setScrollPage(int bar, int page) {
    if (bar == kScrollHorz || bar == kScrollVert) {
        QSignalBlocker block(impl_->bars[bar]);
        impl_->bars[bar]->setPageStep(std::max(1, page));
    }
}

int Canvas::scrollPage(int bar) const {
    return bar == kScrollHorz || bar == kScrollVert ? impl_->bars[bar]->pageStep() : 0;
}

int Canvas::scrollPos(int bar) const {
    return bar == kScrollHorz || bar == kScrollVert ? impl_->bars[bar]->value() : 0;
}

// Passes the request to the program and does not move the bar itself.
void Canvas::scroll(int bar, int code, int pos) {
    if (onScroll)
        onScroll(bar, code, pos);
}

// ---- Bitmap ----

Bitmap::Bitmap(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    impl_->image.fill(Qt::black);
    impl_->painter.begin(&impl_->image);
    impl_->context = std::make_unique<QtPainter>(impl_->painter);
}

Bitmap::~Bitmap() {
    impl_->context.reset();
    if (impl_->painter.isActive())
        impl_->painter.end();
}

int Bitmap::width() const {
    return impl_->image.width();
}

int Bitmap::height() const {
    return impl_->image.height();
}

draw::Context& Bitmap::dc() {
    return *impl_->context;
}

draw::Color Bitmap::pixel(int x, int y) const {
    if (!impl_->image.valid(x, y))
        return 0;
    return fromQColor(QColor(impl_->image.pixel(x, y)));
}

// ---- PdfDocument ----

struct PdfDocument::Impl {
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    std::unique_ptr<QtPainter> context;
    int dpi = 300;
};

PdfDocument::PdfDocument() : impl_(std::make_unique<Impl>()) {}

PdfDocument::~PdfDocument() {
    end();
}

// Starts a document, finishing one still open, so an object can be used repeatedly. On failure no
// writer remains and the page sizes read 0.
bool PdfDocument::begin(std::string_view path, std::string_view title, Paper paper, bool landscape,
                        int dotsPerInch) {
    end();
    std::optional<std::string> host = winpath::toHost(path, winpath::Resolve::Create);
    if (!host)
        return false;
    ensureToolkit();
    // Zero or a negative resolution falls back to 300.
    impl_->dpi = dotsPerInch > 0 ? dotsPerInch : 300;
    impl_->writer = std::make_unique<QPdfWriter>(QString::fromStdString(*host));
    impl_->writer->setTitle(toQString(title));
    impl_->writer->setCreator(QStringLiteral("Velmor"));
    impl_->writer->setResolution(impl_->dpi);
    QPageLayout layout(QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The layout must be in place before the painter begins, since that starts the first page.
    impl_->writer->setPageLayout(layout);
    if (!impl_->painter.begin(impl_->writer.get())) {
        impl_->writer.reset();
        return false;
    }
    impl_->context = std::make_unique<QtPainter>(impl_->painter);
    return true;
}

// The printable width in dots, inside the margins: A4 upright is 210 - 20 = 190 mm, about 2244
// dots at 300 per inch.
int PdfDocument::pageWidth() const {
    return impl_->writer ? impl_->writer->width() : 0;
}

int PdfDocument::pageHeight() const {
    return impl_->writer ? impl_->writer->height() : 0;
}

int PdfDocument::dotsPerInch() const {
    return impl_->dpi;
}

draw::Context& PdfDocument::dc() {
    // Drawing on a document that was not begun goes nowhere.
    static draw::Recorder nowhere;
    // The recorder is shared by all documents; emptying it on each call keeps discarded drawing
    // from piling up.
    nowhere.clear();
    return impl_->context ? static_cast<draw::Context&>(*impl_->context) : nowhere;
}

bool PdfDocument::newPage() {
    return impl_->writer && impl_->writer->newPage();
}

// Returns false when nothing is open, so a second call does no harm. Ending the painter completes
// the PDF, so the writer it draws on must go last.
bool PdfDocument::end() {
    if (!impl_->writer)
        return false;
    impl_->context.reset();
    bool ok = impl_->painter.end();
    impl_->writer.reset();
    return ok;
}

} // namespace ui
