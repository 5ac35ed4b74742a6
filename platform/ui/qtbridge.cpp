// Text and colour conversion, key codes, and the drawing context on a painter.
#include "platform/ui/qtbridge.h"

#include "platform/ui/uiprivate.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace ui {

namespace {

// Windows-1252 bytes 0x80-0x9F; the five bytes the code page leaves undefined keep the C1 control
// character of the same value, so that every byte comes back unchanged.
const char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Each byte gives exactly one character. Byte 0x80 becomes U+20AC through the table, while 0xE9
// lies outside the table's range and becomes U+00E9, its own value.
QString toQString(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char ch : bytes) {
        // A plain char may be signed; without the cast a byte such as 0x80 would be negative and
        // miss the range test.
        auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b <= 0x9F ? kHighControls[b - 0x80] : char16_t(b)));
    }
    return out;
}

// The inverse of toQString, one byte for each UTF-16 unit. A character outside the basic plane
// takes two units and so comes back as two question marks.
std::string fromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar qc : text) {
        char16_t u = qc.unicode();
        // In these two ranges the code page and Unicode share their values. What is left is
        // searched in the table: U+20AC is found at i = 0 and gives 0x80, U+0081 at i = 1 gives
        // 0x81, and a unit that is not found keeps the question mark.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (kHighControls[i] == u) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        out.push_back(byte);
    }
    return out;
}

QColor toQColor(draw::Color color) {
    return QColor(draw::red(color), draw::green(color), draw::blue(color));
}

// The alpha part of the colour is dropped.
draw::Color fromQColor(const QColor& color) {
    return draw::rgb(color.red(), color.green(), color.blue());
}

// Translates Qt's key codes to the key codes used by the window classes; 0 means the key has no
// counterpart here.
int virtualKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    // Both sets number the function keys consecutively, so the offset carries over: F5 gives
    // kKeyF1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return kKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return kKeyBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It is folded into Tab here, and the Shift is still
    // visible through shiftState.
    case Qt::Key_Backtab:
        return kKeyTab;
    case Qt::Key_Return:
    // Qt's Key_Enter is the one on the numeric keypad; both count as Return.
    case Qt::Key_Enter:
        return kKeyReturn;
    case Qt::Key_Escape:
        return kKeyEscape;
    case Qt::Key_Space:
        return kKeySpace;
    case Qt::Key_PageUp:
        return kKeyPageUp;
    case Qt::Key_PageDown:
        return kKeyPageDown;
    case Qt::Key_End:
        return kKeyEnd;
    case Qt::Key_Home:
        return kKeyHome;
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Down:
        return kKeyDown;
    case Qt::Key_Insert:
        return kKeyInsert;
    case Qt::Key_Delete:
        return kKeyDelete;
    default:
        return 0;
    }
}

// Several modifiers combine into one mask. Modifiers other than these three, such as Meta, are
// left out.
int shiftState(Qt::KeyboardModifiers modifiers) {
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= kShiftMask;
    if (modifiers & Qt::ControlModifier)
        s |= kCtrlMask;
    if (modifiers & Qt::AltModifier)
        s |= kAltMask;
    return s;
}

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return kLeftButton;
    case Qt::RightButton:
        return kRightButton;
    case Qt::MiddleButton:
        return kMiddleButton;
    default:
        return 0;
    }
}

// ---- QtPainter ----

QtPainter::QtPainter(QPainter& painter) : painter_(painter) {
    // Without antialiasing, lines and text are drawn in whole pixels of the exact colour. The
    // painter is held by reference and must outlive this object.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    applyPen();
    painter_.setBrush(Qt::NoBrush);
}

QtPainter::~QtPainter() = default;

// Builds the painter's pen anew from the three stored pen fields, so it has to run after any of
// them changes. A Null pen draws no outline, whatever its colour and width.
void QtPainter::applyPen() {
    if (penStyle_ == draw::PenStyle::Null) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    Qt::PenStyle style = Qt::SolidLine;
    switch (penStyle_) {
    case draw::PenStyle::Dash:
        style = Qt::DashLine;
        break;
    case draw::PenStyle::Dot:
        style = Qt::DotLine;
        break;
    case draw::PenStyle::DashDot:
        style = Qt::DashDotLine;
        break;
    default:
        break;
    }
    // Flat caps keep a wide line from reaching past its end points, and the miter join keeps the
    // corners of wide rectangles sharp.
    QPen pen(toQColor(penColor_), penWidth_, style, Qt::FlatCap, Qt::MiterJoin);
    // Width 0 and 1 are one device pixel, as on the original.
    pen.setCosmetic(penWidth_ <= 1);
    painter_.setPen(pen);
}

void QtPainter::setPen(draw::Color color, int width, draw::PenStyle style) {
    penColor_ = color;
    // A negative width is treated as 0, the thinnest line.
    penWidth_ = width < 0 ? 0 : width;
    penStyle_ = style;
    applyPen();
}

void QtPainter::setBrush(draw::Color color) {
    painter_.setBrush(toQColor(color));
}

void QtPainter::setNullBrush() {
    painter_.setBrush(Qt::NoBrush);
}

// The mode stays on the painter and applies to all later drawing, fills and text included, until
// the next call. Xor drawn twice with the same colour restores what was there before.
void QtPainter::setRop(draw::Rop rop) {
    // Raster operations work on images (the raster engine); a PDF page draws them as copies.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case draw::Rop::Copy:
        break;
    case draw::Rop::Xor:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case draw::Rop::NotXor:
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case draw::Rop::Not:
        mode = QPainter::RasterOp_NotDestination;
        break;
    }
    // The engine is asked only for a raster mode. An engine without that feature gets the plain
    // copy mode instead.
    if (mode != QPainter::CompositionMode_SourceOver &&
        !painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        mode = QPainter::CompositionMode_SourceOver;
    painter_.setCompositionMode(mode);
}

std::string hostFontFace(std::string_view face) {
    // The faces the programs name for printing, as the metric-compatible faces this machine has.
    if (face == "Courier New")
        return "Liberation Mono";
    if (face == "Times New Roman")
        return "Liberation Serif";
    // Other faces pass through unchanged. The comparison is exact, including upper and lower case.
    return std::string(face);
}

void QtPainter::setFont(const draw::Font& font) {
    QFont f(toQString(hostFontFace(font.face)));
    // The hint follows the face the program asked for, not the replacement, and guides Qt's choice
    // when the replacement face is not installed.
    f.setStyleHint(font.face == "Courier New"       ? QFont::TypeWriter
                   : font.face == "Times New Roman" ? QFont::Serif
                                                    : QFont::SansSerif);
    // Qt accepts only pixel sizes above 0, so a height of 0 or less becomes 1.
    f.setPixelSize(font.height > 0 ? font.height : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    painter_.setFont(f);
}

void QtPainter::setTextColor(draw::Color color) {
    // Only stored here, because the painter has a single pen for lines and text; textOut puts the
    // colour in place while it draws.
    textColor_ = color;
}

void QtPainter::setTextBackground(bool opaque, draw::Color color) {
    textOpaque_ = opaque;
    textBack_ = color;
}

void QtPainter::setTextAlign(draw::TextAlign align) {
    align_ = align;
}

void QtPainter::moveTo(double x, double y) {
    x_ = x;
    y_ = y;
}

// The end point becomes the next start, so one moveTo followed by several lineTo calls draws a
// connected line.
void QtPainter::lineTo(double x, double y) {
    painter_.drawLine(QPointF(x_, y_), QPointF(x, y));
    x_ = x;
    y_ = y;
}

void QtPainter::rectangle(double l, double t, double r, double b) {
    // normalized() lets the corners come in any order. The outline uses the current pen and the
    // inside the current brush.
    painter_.drawRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
}

// Uses neither pen nor brush. Without an outline the right and bottom edges stay outside: from 10
// to 20 it covers pixels 10 to 19.
void QtPainter::fillRect(double l, double t, double r, double b, draw::Color color) {
    painter_.fillRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized(), toQColor(color));
}

void QtPainter::ellipse(double l, double t, double r, double b) {
    painter_.drawEllipse(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
}

// Qt takes angles in sixteenths of a degree, counted counterclockwise from three o'clock for
// positive values. A sweep of 90 degrees becomes 1440; finer fractions are rounded to the nearest
// sixteenth.
void QtPainter::arc(double cx, double cy, double radius, double startDeg, double sweepDeg) {
    QRectF box(cx - radius, cy - radius, 2 * radius, 2 * radius);
    painter_.drawArc(box, static_cast<int>(std::lround(startDeg * 16)),
                     static_cast<int>(std::lround(sweepDeg * 16)));
}

void QtPainter::polyline(const std::vector<draw::Point>& points) {
    QPolygonF poly;
    for (const draw::Point& p : points)
        poly << QPointF(p.x, p.y);
    painter_.drawPolyline(poly);
}

// Unlike polyline, this joins the last point to the first and fills the inside with the current
// brush.
void QtPainter::polygon(const std::vector<draw::Point>& points) {
    QPolygonF poly;
    for (const draw::Point& p : points)
        poly << QPointF(p.x, p.y);
    painter_.drawPolygon(poly);
}

void QtPainter::setPixel(double x, double y, draw::Color color) {
    // A filled square of one unit, so the current pen's width and style have no influence.
    painter_.fillRect(QRectF(x, y, 1, 1), toQColor(color));
}

// Turns the reference point into the left edge and baseline that drawText expects, from the
// metrics of the painter's current font. The position of moveTo is neither used nor changed.
void QtPainter::textOut(double x, double y, std::string_view text) {
    QString t = toQString(text);
    QFontMetricsF fm(painter_.font());
    double w = fm.horizontalAdvance(t);
    double ascent = fm.ascent(), descent = fm.descent();
    // Left edge and baseline of the text from the alignment of the point.
    double left = x, baseline = y + ascent;
    switch (align_) {
    case draw::TextAlign::LeftTop:
        break;
    case draw::TextAlign::LeftBaseline:
        baseline = y;
        break;
    case draw::TextAlign::LeftBottom:
        baseline = y - descent;
        break;
    case draw::TextAlign::CenterTop:
        left = x - w / 2;
        break;
    case draw::TextAlign::CenterBaseline:
        left = x - w / 2;
        baseline = y;
        break;
    case draw::TextAlign::RightTop:
        left = x - w;
        break;
    case draw::TextAlign::RightBaseline:
        left = x - w;
        baseline = y;
        break;
    case draw::TextAlign::RightBottom:
        left = x - w;
        baseline = y - descent;
        break;
    // Centres the box from ascent to descent on y. With ascent 12, descent 3 and y = 100 the
    // baseline is 104.5, so the text reaches from 92.5 to 107.5.
    case draw::TextAlign::Center:
        left = x - w / 2;
        baseline = y + (ascent - descent) / 2;
        break;
    case draw::TextAlign::CenterBottom:
        left = x - w / 2;
        baseline = y - descent;
        break;
    }
    // The background has to be painted before the text. It covers the advance width and the full
    // height from ascent to descent, not just the visible shapes.
    if (textOpaque_)
        painter_.fillRect(QRectF(left, baseline - ascent, w, ascent + descent),
                          toQColor(textBack_));
    // Qt draws text in the pen's colour, so the line pen is set aside and put back; otherwise the
    // next line would come out in the text colour.
    QPen saved = painter_.pen();
    painter_.setPen(toQColor(textColor_));
    painter_.drawText(QPointF(left, baseline), t);
    painter_.setPen(saved);
}

// The height is ascent plus descent, the same box that textOut fills behind opaque text.
draw::Size QtPainter::textExtent(std::string_view text) {
    QFontMetricsF fm(painter_.font());
    return draw::Size{fm.horizontalAdvance(toQString(text)), fm.height()};
}

} // namespace ui
