// The canvas control with its persistent image, and the PDF printout.
#include "platform/ui/canvas.h"

#include "platform/ui/app.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uiprivate.h"
#include "platform/winpath/winpath.h"

#include <QImage>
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

class CanvasWidget;

} // namespace

struct Canvas::Impl {
    Canvas* facade = nullptr;
    int id = 0;
    QPointer<QWidget> widget;
    QImage image;
    // A painter stays open on the image between paints, so the program can draw at any time.
    QPainter painter;
    std::unique_ptr<QtPainter> context;
    QScrollBar* bars[2] = {nullptr, nullptr};
    bool barsShown = false;

    // The image's size: the control less the scroll bars shown.
    QSize imageSize() const {
        if (!widget)
            return QSize(1, 1);
        int w = widget->width(), h = widget->height();
        if (barsShown) {
            w -= bars[kScrollVert]->sizeHint().width();
            h -= bars[kScrollHorz]->sizeHint().height();
        }
        return QSize(std::max(1, w), std::max(1, h));
    }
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

    void makeImage(int w, int h) {
        if (painter.isActive())
            painter.end();
        context.reset();
        image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
        image.fill(Qt::white);
        painter.begin(&image);
        context = std::make_unique<QtPainter>(painter);
    }
};

namespace {

MouseEvent mouseEvent(const QMouseEvent* e) {
    MouseEvent m;
    m.button = buttonCode(e->button());
    m.shift = shiftState(e->modifiers());
    m.x = e->position().toPoint().x();
    m.y = e->position().toPoint().y();
    return m;
}

class CanvasWidget : public QWidget {
  public:
    CanvasWidget(Canvas::Impl& c, QWidget* parent) : QWidget(parent), c_(c) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, c_.image);
    }
    void resizeEvent(QResizeEvent*) override {
        c_.placeBars();
        const QSize img = c_.imageSize();
        if (c_.image.width() == img.width() && c_.image.height() == img.height())
            return;
        c_.makeImage(img.width(), img.height());
        if (c_.facade->onResize)
            c_.facade->onResize(img.width(), img.height());
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (c_.facade->onMouseDown)
            c_.facade->onMouseDown(mouseEvent(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (c_.facade->onMouseUp)
            c_.facade->onMouseUp(mouseEvent(e));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (c_.facade->onMouseMove) {
            MouseEvent m = mouseEvent(e);
            // The buttons held during the move, as a mask.
            Qt::MouseButtons held = e->buttons();
            m.button = ((held & Qt::LeftButton) ? kLeftButton : 0) |
                       ((held & Qt::RightButton) ? kRightButton : 0) |
                       ((held & Qt::MiddleButton) ? kMiddleButton : 0);
            c_.facade->onMouseMove(m);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (c_.facade->onDoubleClick)
            c_.facade->onDoubleClick(mouseEvent(e));
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!c_.facade->onWheel)
            return;
        MouseEvent m;
        m.shift = shiftState(e->modifiers());
        m.x = e->position().toPoint().x();
        m.y = e->position().toPoint().y();
        m.wheelDelta = e->angleDelta().y();
        c_.facade->onWheel(m);
    }

  private:
    Canvas::Impl& c_;
};

} // namespace

std::unique_ptr<Canvas> makeCanvas(QWidget* parent, int id) {
    auto impl = std::make_unique<Canvas::Impl>();
    impl->id = id;
    Canvas::Impl& c = *impl;
    auto canvas = std::make_unique<Canvas>(std::move(impl));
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
                facade->scroll(bar, kScrollThumbTrack, b->sliderPosition());
                break;
            default:
                break;
            }
        });
        QObject::connect(b, &QAbstractSlider::sliderReleased, w, [facade, b, bar] {
            facade->scroll(bar, kScrollThumbPosition, b->sliderPosition());
        });
    }
    c.makeImage(w->width(), w->height());
    return canvas;
}

QWidget* canvasWidget(const Canvas& canvas) {
    return canvas.impl().widget.data();
}

Canvas::Canvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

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

draw::Context& Canvas::dc() {
    return *impl_->context;
}

void Canvas::clear(draw::Color color) {
    QPainter::CompositionMode mode = impl_->painter.compositionMode();
    impl_->painter.setCompositionMode(QPainter::CompositionMode_Source);
    impl_->painter.fillRect(impl_->image.rect(), toQColor(color));
    impl_->painter.setCompositionMode(mode);
}

void Canvas::invalidate() {
    if (impl_->widget)
        impl_->widget->update();
}

draw::Color Canvas::pixel(int x, int y) const {
    if (!impl_->image.valid(x, y))
        return 0;
    return fromQColor(QColor(impl_->image.pixel(x, y)));
}

bool Canvas::saveImage(const std::string& hostPath) const {
    return impl_->image.save(QString::fromStdString(hostPath), "PNG");
}

void Canvas::showScrollBars(bool on) {
    Impl& c = *impl_;
    if (c.barsShown == on)
        return;
    c.barsShown = on;
    if (c.widget)
        c.placeBars();
    const QSize img = c.imageSize();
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
        impl_->bars[bar]->setPageStep(std::max(1, (max - min) / 10));
    }
}

void Canvas::setScrollPos(int bar, int pos) {
    if (bar == kScrollHorz || bar == kScrollVert) {
        QSignalBlocker block(impl_->bars[bar]);
        impl_->bars[bar]->setValue(pos);
    }
}

int Canvas::scrollPos(int bar) const {
    return bar == kScrollHorz || bar == kScrollVert ? impl_->bars[bar]->value() : 0;
}

void Canvas::scroll(int bar, int code, int pos) {
    if (onScroll)
        onScroll(bar, code, pos);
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

bool PdfDocument::begin(std::string_view path, std::string_view title, Paper paper, bool landscape,
                        int dotsPerInch) {
    end();
    std::optional<std::string> host = winpath::toHost(path, winpath::Resolve::Create);
    if (!host)
        return false;
    ensureToolkit();
    impl_->dpi = dotsPerInch > 0 ? dotsPerInch : 300;
    impl_->writer = std::make_unique<QPdfWriter>(QString::fromStdString(*host));
    impl_->writer->setTitle(toQString(title));
    impl_->writer->setCreator(QStringLiteral("Velmor"));
    impl_->writer->setResolution(impl_->dpi);
    QPageLayout layout(QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    impl_->writer->setPageLayout(layout);
    if (!impl_->painter.begin(impl_->writer.get())) {
        impl_->writer.reset();
        return false;
    }
    impl_->context = std::make_unique<QtPainter>(impl_->painter);
    return true;
}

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
    nowhere.clear();
    return impl_->context ? static_cast<draw::Context&>(*impl_->context) : nowhere;
}

bool PdfDocument::newPage() {
    return impl_->writer && impl_->writer->newPage();
}

bool PdfDocument::end() {
    if (!impl_->writer)
        return false;
    impl_->context.reset();
    bool ok = impl_->painter.end();
    impl_->writer.reset();
    return ok;
}

} // namespace ui
