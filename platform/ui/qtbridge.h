// The toolkit side of platform/ui, for window code that needs Qt itself (a main window with menus,
// a test helper): text conversion, the widget behind a window or control, the window behind a
// widget, and the drawing context on a painter. Logic classes never include this header.
#pragma once

#include "platform/draw/draw.h"
#include "platform/nstexport.h"

#include <QColor>
#include <QString>

#include <string>
#include <string_view>

class QPainter;
class QTableView;
class QWidget;

namespace ui {

class Window;
class Control;
class ControlHost;
class Grid;
class Canvas;
class PropertySheet;
class MenuPopup;

// The system's 8-bit texts are Windows-1252; a character that code page lacks becomes '?'.
NST_EXPORT QString toQString(std::string_view bytes);
NST_EXPORT std::string fromQString(const QString& text);

// The face a program names ("Courier New", "Times New Roman") as the face installed here.
NST_EXPORT std::string hostFontFace(std::string_view face);

NST_EXPORT QColor toQColor(draw::Color color);
NST_EXPORT draw::Color fromQColor(const QColor& color);

NST_EXPORT QWidget* widgetOf(const Window& window);
NST_EXPORT QWidget* widgetOf(const Control& control);
NST_EXPORT QTableView* viewOf(const Grid& grid);
// The grid behind a table view of ours (nullptr for other widgets).
NST_EXPORT const Grid* gridOf(const QWidget* view);
// The widget behind a canvas.
NST_EXPORT QWidget* canvasWidgetOf(const Canvas& canvas);
// The host of controls behind a window of ours (nullptr for other widgets).
NST_EXPORT ControlHost* hostOf(const QWidget* widget);
// The property sheet behind a window of ours (nullptr for other widgets).
NST_EXPORT PropertySheet* sheetOf(const QWidget* widget);
// The menu behind a pop-up menu widget of one of our windows (invalid for other widgets).
NST_EXPORT MenuPopup popupOf(QWidget* widget);

// The drawing context on a painter (an image, a window, a PDF page). Device coordinates are the
// painter's own; the painter's transform is left as the identity.
class NST_EXPORT QtPainter : public draw::Context {
  public:
    explicit QtPainter(QPainter& painter);
    ~QtPainter() override;
    void setPen(draw::Color color, int width = 0,
                draw::PenStyle style = draw::PenStyle::Solid) override;
    void setBrush(draw::Color color) override;
    void setNullBrush() override;
    void setRop(draw::Rop rop) override;
    void setFont(const draw::Font& font) override;
    void setTextColor(draw::Color color) override;
    void setTextBackground(bool opaque, draw::Color color = draw::rgb(255, 255, 255)) override;
    void setTextAlign(draw::TextAlign align) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void rectangle(double left, double top, double right, double bottom) override;
    void fillRect(double left, double top, double right, double bottom, draw::Color color) override;
    void ellipse(double left, double top, double right, double bottom) override;
    void arc(double cx, double cy, double radius, double startDeg, double sweepDeg) override;
    void polyline(const std::vector<draw::Point>& points) override;
    void polygon(const std::vector<draw::Point>& points) override;
    void setPixel(double x, double y, draw::Color color) override;
    void textOut(double x, double y, std::string_view text) override;
    draw::Size textExtent(std::string_view text) override;

    QPainter& painter() { return painter_; }

  private:
    void applyPen();
    QPainter& painter_;
    double x_ = 0, y_ = 0;
    draw::Color penColor_ = 0;
    int penWidth_ = 0;
    draw::PenStyle penStyle_ = draw::PenStyle::Solid;
    draw::Color textColor_ = 0;
    bool textOpaque_ = false;
    draw::Color textBack_ = draw::rgb(255, 255, 255);
    draw::TextAlign align_ = draw::TextAlign::LeftTop;
};

} // namespace ui
