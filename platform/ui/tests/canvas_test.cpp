// Tests of the canvas (drawing into the persistent image through the world mapping, XOR drawing
// that undoes itself, a redraw after a resize, what a paint shows), the painter behind the drawing
// context, and printing to PDF.
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Draws through the canvas, the painter and the PDF document, then checks what came out: pixels,
// sizes, callback arguments or file bytes. The canvas tests share a fixture that builds a fresh
// view for each test, and they reach the toolkit widgets below it to resize or scroll as a user
// would. The painter tests draw into an image of their own, and the PDF test reads its file back
// from a temporary installation.
const draw::Color kWhite = draw::rgb(255, 255, 255);
const draw::Color kBlack = draw::rgb(0, 0, 0);
const draw::Color kRed = draw::rgb(255, 0, 0);

class CanvasTest : public testing::Test {
  protected:
    // The application must exist before the first widget is made. The canvas pointer comes from
    // the view and is not deleted here. The view is shown because a child such as a scroll bar
    // counts as visible only when its parents are.
    void SetUp() override {
        uitest::ensureApplication();
        view = std::make_unique<ui::FormView>(200, 150);
        canvas = &view->addCanvas(1200, 0, 0, 200, 150);
        view->show();
    }
    std::unique_ptr<ui::FormView> view;
    ui::Canvas* canvas = nullptr;
};

TEST_F(CanvasTest, DrawsWorldShapesWithYUpwards) {
    ASSERT_GT(canvas->width(), 100);
    // A 100 x 50 sheet fills the canvas less a margin; world y grows upwards.
    canvas->mapping().fit(0, 0, 100, 50, 0, 0, canvas->width(), canvas->height(), 10);
    draw::Context& dc = canvas->dc();
    dc.setPen(kRed);
    // World y = 50 is the sheet's top edge, so the line from here to (100, 50) must run along the
    // top of the image.
    draw::Point a = canvas->mapping().toDevice(0, 50); // top-left corner of the sheet
    draw::Point b = canvas->mapping().toDevice(100, 50);
    dc.line(a.x, a.y, b.x, b.y);
    dc.setPen(kBlack);
    dc.setBrush(kBlack);
    draw::Point low = canvas->mapping().toDevice(10, 5);
    // The square reaches two pixels to each side of the point, so the pixel read later is still
    // inside it after the coordinates are cut to whole numbers.
    dc.rectangle(low.x - 2, low.y - 2, low.x + 2, low.y + 2);
    canvas->invalidate();
    EXPECT_EQ(canvas->pixel(static_cast<int>((a.x + b.x) / 2), static_cast<int>(a.y)), kRed);
    // The point near the bottom of the world is near the bottom of the image.
    EXPECT_GT(low.y, canvas->height() / 2);
    EXPECT_EQ(canvas->pixel(static_cast<int>(low.x), static_cast<int>(low.y)), kBlack);
    // This pixel lies in the 10-pixel margin, which nothing draws on, so it still has the blank
    // image's white.
    EXPECT_EQ(canvas->pixel(2, 2), kWhite);

    // A paint shows the image as it is.
    QImage shown = ui::widgetOf(*view)->grab().toImage();
    // The canvas was added at 0, 0 of the view, so its pixel coordinates also serve for the
    // grabbed picture of the view.
    EXPECT_EQ(shown.pixelColor(static_cast<int>(low.x), static_cast<int>(low.y)), QColor(0, 0, 0));
    uitest::screenshot(*view, "ui-canvas");
}

TEST_F(CanvasTest, XorDrawnTwiceRestoresThePicture) {
    canvas->clear(draw::rgb(0, 0, 128));
    draw::Context& dc = canvas->dc();
    dc.setRop(draw::Rop::Xor);
    dc.setPen(draw::rgb(255, 255, 255));
    dc.line(10, 20, 90, 20);
    // XOR with white inverts each channel: 0 becomes 255 and 128 becomes 127. The second line
    // inverts them again and brings back (0, 0, 128).
    EXPECT_EQ(canvas->pixel(50, 20), draw::rgb(255, 255, 127));
    dc.line(10, 20, 90, 20);
    EXPECT_EQ(canvas->pixel(50, 20), draw::rgb(0, 0, 128));
    dc.setRop(draw::Rop::Copy);
}

TEST_F(CanvasTest, ResizeMakesABlankImageAndAsksForARedraw) {
    int redraws = 0;
    canvas->onResize = [&](int w, int h) {
        ++redraws;
        EXPECT_EQ(w, canvas->width());
        EXPECT_EQ(h, canvas->height());
        // Drawn inside the handler to prove the order: the red survives only if the new blank
        // image is in place before the handler is called.
        canvas->dc().fillRect(0, 0, 5, 5, kRed);
    };
    canvas->dc().fillRect(20, 20, 30, 30, kBlack);
    // The view's first child widget is the canvas's own. Resizing it directly delivers the resize
    // at once, so the count can be checked without running the event loop.
    QWidget* w = ui::widgetOf(*view)->findChildren<QWidget*>().front();
    w->resize(120, 80);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(canvas->width(), 120);
    // This point was inside the black square drawn before the resize, so white shows that the old
    // picture was not carried over.
    EXPECT_EQ(canvas->pixel(25, 25), kWhite);
    EXPECT_EQ(canvas->pixel(2, 2), kRed);
}

TEST(QtPainter, TextAlignmentAndBackground) {
    uitest::ensureApplication();
    QImage image(200, 60, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the white checked outside the text box has to be
    // filled in first.
    image.fill(Qt::white);
    QPainter p(&image);
    ui::QtPainter dc(p);
    dc.setFont({"DejaVu Sans", 20, false, false});
    dc.setTextColor(kBlack);
    dc.setTextBackground(true, kRed);
    dc.setTextAlign(draw::TextAlign::RightTop);
    // Measured after setFont, since the extent depends on the font and the sample points below are
    // computed from it.
    draw::Size size = dc.textExtent("Sheet");
    EXPECT_GT(size.cx, 20);
    dc.textOut(190, 5, "Sheet");
    // The painter has to finish before the image's pixels are read.
    p.end();
    // The box lies left of the point, below it, filled with the background.
    EXPECT_EQ(image.pixelColor(static_cast<int>(190 - size.cx) + 1, 6), QColor(255, 0, 0));
    // With RightTop the box runs from 190 - cx to 190. One pixel inside its left edge is red;
    // three pixels outside it, and x = 195 to the right of the point, stay white.
    EXPECT_EQ(image.pixelColor(static_cast<int>(190 - size.cx) - 3, 6), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(195, 6), QColor(255, 255, 255));
}

TEST(QtPainter, CentreBottomAlignmentPutsTheTextAboveAndAroundThePoint) {
    uitest::ensureApplication();
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ui::QtPainter dc(p);
    dc.setFont({"DejaVu Sans", 20, false, false});
    dc.setTextColor(kWhite);
    dc.setTextBackground(true, kRed);
    dc.setTextAlign(draw::TextAlign::CenterBottom);
    const draw::Size size = dc.textExtent("Bin 12");
    dc.textOut(100, 50, "Bin 12");
    p.end();
    // Half the width is cut to a whole number, so the samples keep one to three pixels away from
    // the box's edges to allow for rounding.
    const int half = static_cast<int>(size.cx / 2);
    EXPECT_EQ(image.pixelColor(100 - half + 1, 48), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(100 + half - 2, 48), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(100 - half - 3, 48), QColor(255, 255, 255));
    // The text's bottom is at y = 50, so 48 is inside the box and 52 below it. The last check
    // finds red near the top, at 50 - cy + 1.
    EXPECT_EQ(image.pixelColor(100, 52), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(100 - half + 1, 50 - static_cast<int>(size.cy) + 1),
              QColor(255, 0, 0));
}

TEST_F(CanvasTest, ScrollBarsTakeTheirStripAndReportTheUsersScrolls) {
    const int w = canvas->width(), h = canvas->height();
    std::vector<std::string> resized, scrolled;
    canvas->onResize = [&](int cx, int cy) {
        resized.push_back(std::to_string(cx) + "x" + std::to_string(cy));
    };
    // Each scroll is recorded as "bar code position", so one comparison at the end checks the
    // values, their order and that nothing extra arrived.
    canvas->onScroll = [&](int bar, int code, int pos) {
        scrolled.push_back(std::to_string(bar) + " " + std::to_string(code) + " " +
                           std::to_string(pos));
    };
    canvas->showScrollBars(true);
    EXPECT_TRUE(canvas->scrollBarsShown());
    EXPECT_LT(canvas->width(), w);
    EXPECT_LT(canvas->height(), h);
    // Both bars appear in one step, so the handler must hear of a single resize, not one for each
    // bar.
    ASSERT_EQ(resized.size(), 1u);
    canvas->setScrollRange(ui::kScrollHorz, -100, 100);
    canvas->setScrollPos(ui::kScrollHorz, 30);
    EXPECT_EQ(canvas->scrollPos(ui::kScrollHorz), 30);
    EXPECT_TRUE(scrolled.empty()); // the program's own changes are no scroll of the user

    // The user's clicks on the bar arrive as scroll codes.
    QWidget* cw = ui::widgetOf(*view)->findChild<QWidget*>();
    ASSERT_NE(cw, nullptr);
    QScrollBar* bar = nullptr;
    // The view holds bars of both directions, so the vertical one is picked by its orientation.
    for (QScrollBar* b : ui::widgetOf(*view)->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical)
            bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    canvas->scroll(ui::kScrollHorz, ui::kScrollThumbPosition, 40);
    // The single step and the page step on the vertical bar (1) arrive as codes 1 and 2 with
    // position 0; the direct call on the horizontal bar (0) passes its code 4 and position 40
    // through unchanged.
    EXPECT_EQ(scrolled, (std::vector<std::string>{"1 1 0", "1 2 0", "0 4 40"}));

    canvas->showScrollBars(false);
    // Hiding the bars gives their strip back, so the size returns to the one noted at the start.
    EXPECT_EQ(canvas->width(), w);
    EXPECT_EQ(canvas->height(), h);
}

TEST(PdfDocument, WritesPagesAtAWindowsPath) {
    uitest::ensureApplication();
    testsupport::Installation inst;
    std::string path = inst.folder("FMS_TEMP") + "NstPrint.pdf";
    ui::PdfDocument pdf;
    ASSERT_TRUE(pdf.begin(path, "Parts entry list", ui::Paper::A4));
    EXPECT_EQ(pdf.dotsPerInch(), 300);
    // A4 less 10 mm margins at 300 dots per inch (the page size is kept in whole points).
    EXPECT_NEAR(pdf.pageWidth(), (210 - 20) / 25.4 * 300, 5);
    EXPECT_NEAR(pdf.pageHeight(), (297 - 20) / 25.4 * 300, 5);
    pdf.dc().setFont({"DejaVu Sans", 50, false, false});
    pdf.dc().textOut(100, 100, "Page 1");
    pdf.dc().rectangle(0, 0, pdf.pageWidth(), pdf.pageHeight());
    ASSERT_TRUE(pdf.newPage());
    pdf.dc().textOut(100, 100, "Page 2");
    // The document is ended before the file is read, so that its closing parts are written.
    ASSERT_TRUE(pdf.end());
    std::string bytes = inst.readFile(path);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // The page tree of a PDF states its number of pages: the one that begin opened and the one
    // from newPage.
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);

    // A folder that does not exist.
    ui::PdfDocument none;
    // The failure is reported by begin's return value, before anything is drawn.
    EXPECT_FALSE(none.begin("C:\\NOWHERE\\X\\A.PDF", "x"));
}

} // namespace
