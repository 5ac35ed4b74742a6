// The views of the bin-sorting unloader mode (mode 1) in the test process, offscreen, on
// documents of the sample's unloading program UNLOAD-P (metric) and a pallet of six bins: the part
// list's bin column and double clicks, the drag of a placed part to another bin, the drawing on
// the screen and on paper, and the window's screenshot.
#include "unloadlayout/app/infoview.h"
#include "unloadlayout/app/mainframe.h"
#include "unloadlayout/app/qvtviews.h"
#include "unloadlayout/app/trayrizeroapp.h"
#include "unloadlayout/app/windowhost.h"

#include "ncshape/core/ncshapecore.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/draw/draw.h"
#include "platform/ui/uitest.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/recordingsink.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/qvtdoc.h"
#include "unloadlayout/core/runmode.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class QvtViews : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        ResetLayoutRunMode();
        NcResetKeptState();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
        // A pallet of 120 x 70 cm, bins 1-3 along y 15 cm and 4-6 along y 45 cm.
        inst->writeFile(data("Mqvt.set"), "1200.0, 700.0\n3, 2\n1, 200, 150\n2, 600, 150\n"
                                          "3, 1000, 150\n4, 200, 450\n5, 600, 450\n"
                                          "6, 1000, 450\n");
        // The part list's widths of an earlier window stay out of this one.
        nstsettings::writeProfileString(LayoutString(kIdsProfileName), "Grid", "Size", "");
        layout({});
    }
    void TearDown() override {
        windows.DestroyFrame();
        app.ExitInstance();
        ResetLayoutRunMode();
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    std::string data(const std::string& name) const { return inst->folder("FMS_DATA") + name; }

    // `count` parts of UNLOAD-P (numbers 1, 2, ...).
    void parts(int count, int quantity) {
        std::vector<fixtures::RvanePart> list;
        for (int i = 1; i <= count; ++i) {
            fixtures::RvanePart p;
            p.number = i;
            p.name = "UNLOAD-P";
            p.path = "C:\\KTV9R\\INP\\UNLOAD-P";
            p.quantity = quantity;
            p.total = quantity;
            list.push_back(p);
        }
        inst->writeFile(data("RVANE_PARTS.DAT"), fixtures::rvanePartsText(list));
    }
    // Placed pieces of part 1 on these bins (their corners somewhere on the pallet).
    void layout(const std::vector<int>& bins) {
        std::vector<fixtures::RvaneLayoutLine> lines;
        for (int bin : bins) {
            fixtures::RvaneLayoutLine l;
            l.name = "UNLOAD-P";
            l.path = "C:\\KTV9R\\INP\\UNLOAD-P";
            l.x = 150 * bin;
            l.y = 300;
            l.bin = bin;
            lines.push_back(l);
        }
        inst->writeFile(data("RVANE_LAYOUT.DAT"), fixtures::rvaneLayoutText(lines));
    }
    void open() {
        app.SetWindowHost(&windows);
        const std::vector<const char*> argv = {"TrayRizero", "1", "1", "1", "x"};
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()))
            << ::testing::PrintToString(sink.texts());
        frame = windows.GetFrame();
        ASSERT_NE(frame, nullptr);
        canvas = dynamic_cast<QvtCanvas*>(&frame->GetCanvas());
        ASSERT_NE(canvas, nullptr);
        info = dynamic_cast<QvtInfo*>(frame->GetPartList());
        ASSERT_NE(info, nullptr);
        QApplication::processEvents();
        canvas->UpdateWindow();
    }
    QvtDoc& doc() const { return static_cast<QvtDoc&>(*app.GetDocument()); }
    ui::Grid& grid() const { return info->Grid(); }
    std::vector<std::string> row(int r) const {
        std::vector<std::string> texts;
        for (int c = 0; c < grid().cols(); ++c)
            texts.push_back(grid().text(r, c));
        return texts;
    }
    std::vector<int> placedBins() const {
        std::vector<int> v;
        for (const Layout* item : doc().GetLayout().GetItems())
            v.push_back(item->field7);
        return v;
    }
    std::vector<bool> taken() const {
        std::vector<bool> v;
        for (const auto& bin : doc().GetBins().GetBins())
            v.push_back(bin->taken);
        return v;
    }
    // Device pixels of a world point.
    int dx(double x) const { return static_cast<int>(canvas->GetDriver()->WorldToDeviceX(x)); }
    int dy(double y) const { return static_cast<int>(canvas->GetDriver()->WorldToDeviceY(y)); }
    // Presses the left button on the middle of the item, moves to the world point and releases.
    void drag(const Layout* item, const Point& to) {
        const BoundingBox& b = item->GetBox();
        const Point from((b.GetMin().GetX() + b.GetMax().GetX()) / 2,
                         (b.GetMin().GetY() + b.GetMax().GetY()) / 2);
        ui::Canvas& s = canvas->Surface();
        uitest::mouseDown(s, ui::kLeftButton, dx(from.GetX()), dy(from.GetY()));
        uitest::mouseMove(s, dx(to.GetX()), dy(to.GetY()), ui::kLeftButton);
        uitest::mouseUp(s, ui::kLeftButton, dx(to.GetX()), dy(to.GetY()));
    }

    std::unique_ptr<testsupport::Installation> inst;
    testsupport::RecordingSink sink;
    CTrayRizeroApp app;
    TrayRizeroWindows windows;
    CMainFrame* frame = nullptr;
    QvtCanvas* canvas = nullptr;
    QvtInfo* info = nullptr;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

TEST_F(QvtViews, TheListShowsEachPartsBinAndADoubleClickTakesTheNextFreeBin) {
    parts(2, 3);
    open();
    EXPECT_EQ(grid().cols(), 4);
    EXPECT_EQ(row(0), (std::vector<std::string>{"No", "Name", "Qnty", "Bin No"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"1", "UNLOAD-P", "3", ""}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"2", "UNLOAD-P", "3", ""}));
    EXPECT_EQ(grid().row(), 1);

    // The header row and an empty row place nothing.
    uitest::doubleClickCell(grid(), 0, 1);
    uitest::doubleClickCell(grid(), 5, 1);
    EXPECT_EQ(doc().GetLayout().GetCount(), 0);
    std::vector<std::string> column;
    for (int i = 0; i < 4; ++i) {
        uitest::doubleClickCell(grid(), 1, 1);
        column.push_back(grid().text(1, 3));
    }
    // Quantity 3: the fourth double click does nothing.
    EXPECT_EQ(column, (std::vector<std::string>{"1", "M", "M", "M"}));
    EXPECT_EQ(placedBins(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(doc().GetPart(0)->placedCount, 3);
    uitest::doubleClickCell(grid(), 2, 1);
    EXPECT_EQ(grid().text(2, 3), "4");

    // Two of part 1 deleted on the canvas: the column shows the one left.
    canvas->Select(doc().GetLayout().GetAt(0), 0);
    canvas->Select(doc().GetLayout().GetAt(2), 1);
    canvas->DeleteSelection();
    EXPECT_EQ(grid().text(1, 3), "2");
    EXPECT_EQ(taken(), (std::vector<bool>{false, true, false, true, false, false}));
    EXPECT_EQ(doc().GetPart(0)->placedCount, 1);
    // The next placement takes the lowest free bin.
    uitest::doubleClickCell(grid(), 2, 1);
    EXPECT_EQ(grid().text(2, 3), "M");
    EXPECT_EQ(doc().GetLayout().GetItems().back()->field7, 1);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(QvtViews, APartOfSeveralInOneProgramIsPlacedOnce) {
    parts(1, 3);
    open();
    doc().GetPart(0)->partInPart = 1;
    uitest::doubleClickCell(grid(), 1, 1);
    uitest::doubleClickCell(grid(), 1, 1);
    EXPECT_EQ(placedBins(), std::vector<int>{1});
    EXPECT_EQ(grid().text(1, 3), "1");
}

TEST_F(QvtViews, ADraggedPartSnapsOntoAFreeBinWithinFiveUnits) {
    parts(1, 3);
    layout({4});
    open();
    ASSERT_EQ(placedBins(), std::vector<int>{4});
    Layout* item = doc().GetLayout().GetAt(0);
    const QvtPart& part = *doc().GetQvtPart(0);
    ASSERT_EQ(taken(), (std::vector<bool>{false, false, false, true, false, false}));
    // The drag offset puts bin 4's centre under the pointer: a move there shows bin 4 as its own.
    const Point bin2 = doc().GetBin(2)->centre;

    // 6 units right of bin 2: no bin; the part stays.
    const Point before = item->GetPosition();
    drag(item, Point(bin2.GetX() + 6, bin2.GetY()));
    EXPECT_EQ(item->field7, 4);
    EXPECT_TRUE(item->GetPosition() == before);
    EXPECT_FALSE(canvas->IsDragging());
    EXPECT_FALSE(doc().IsModified());

    // Its own bin is taken: refused.
    drag(item, doc().GetBin(4)->centre);
    EXPECT_EQ(item->field7, 4);
    EXPECT_TRUE(item->GetPosition() == before);

    // 4 units right of bin 2: snapped onto bin 2, bin 4 freed.
    drag(item, Point(bin2.GetX() + 4, bin2.GetY()));
    EXPECT_EQ(item->field7, 2);
    const Point snapped = QvtDoc::BinPlacement(part, bin2);
    EXPECT_NEAR(item->GetPosition().GetX(), snapped.GetX(), 1e-9);
    EXPECT_NEAR(item->GetPosition().GetY(), snapped.GetY(), 1e-9);
    EXPECT_EQ(taken(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(grid().text(1, 3), "2");
    EXPECT_TRUE(doc().IsModified());
    EXPECT_FALSE(canvas->Surface().hasCapture());

    // A taken bin refuses: a second piece on bin 1, the first dragged onto it.
    uitest::doubleClickCell(grid(), 1, 1);
    ASSERT_EQ(placedBins(), (std::vector<int>{2, 1}));
    drag(item, doc().GetBin(1)->centre);
    EXPECT_EQ(item->field7, 2);
    EXPECT_NEAR(item->GetPosition().GetX(), snapped.GetX(), 1e-9);
    EXPECT_EQ(grid().text(1, 3), "M");
}

TEST_F(QvtViews, PickingAPartOnTheCanvasSelectsItsRow) {
    parts(2, 1);
    open();
    uitest::doubleClickCell(grid(), 2, 1);
    ASSERT_EQ(doc().GetLayout().GetCount(), 1);
    const BoundingBox& b = doc().GetLayout().GetAt(0)->GetBox();
    const int x = dx((b.GetMin().GetX() + b.GetMax().GetX()) / 2);
    const int y = dy((b.GetMin().GetY() + b.GetMax().GetY()) / 2);
    uitest::mouseDown(canvas->Surface(), ui::kLeftButton, x, y);
    uitest::mouseUp(canvas->Surface(), ui::kLeftButton, x, y);
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(doc().GetSelectedIndex(), 1);
    EXPECT_TRUE(canvas->IsSelected(doc().GetLayout().GetAt(0)));
}

TEST_F(QvtViews, TheBinNumbersOnTheScreenAndOnPaper) {
    parts(1, 1);
    open();
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing ? "paper" : "screen");
        draw::Recorder rec;
        WndDriver& driver = *canvas->GetDriver();
        driver.SetDC(&rec, printing);
        rec.clear();
        canvas->OnDraw(driver);
        driver.SetDC(nullptr);
        const std::vector<std::string> calls = rec.calls();
        const auto has = [&](const std::string& call) {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        };
        EXPECT_EQ(has("textcolor #ffff00"), !printing);
        EXPECT_EQ(has("textcolor #000000"), printing);
        EXPECT_EQ(has("textbackground #000000"), !printing);
        EXPECT_TRUE(has("textalign center-bottom"));
        EXPECT_EQ(std::any_of(calls.begin(), calls.end(),
                              [](const std::string& c) { return c.rfind("fill ", 0) == 0; }),
                  !printing);
        // Each bin's number at its centre, in file order.
        std::vector<std::string> texts;
        for (const std::string& c : calls)
            if (c.rfind("text ", 0) == 0)
                texts.push_back(c.substr(c.rfind(' ') + 1));
        EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    }
    canvas->Repaint();
}

TEST_F(QvtViews, Screenshot) {
    parts(3, 2);
    open();
    for (int r : {1, 1, 2, 3})
        uitest::doubleClickCell(grid(), r, 1);
    ASSERT_EQ(placedBins(), (std::vector<int>{1, 2, 3, 4}));
    canvas->Repaint();
    canvas->UpdateWindow();
    EXPECT_EQ(uitest::checkControls(*info, {{kInfoGridId, std::nullopt}}),
              std::vector<std::string>{});
    EXPECT_EQ(row(0).back(), "Bin No");
    EXPECT_EQ(uitest::checkGridTextsFit(grid()), std::vector<std::string>{});
    EXPECT_FALSE(uitest::screenshot(*frame, "trayrizero-main-qvt").empty());
}

} // namespace
