// The views and dialogs of the part-remover (KZ, mode 0) and stacking-cell (JRW, mode 2) modes in
// the test process, offscreen, on documents of the sample's unloading program UNLOAD-P (metric):
// the part list's grid (set-up, widths in the profile, the fill, row selection, double clicks,
// the rotation colours), the drawing of the JRW canvas, and the Transform and reference grid
// dialogs.
#include "unloadlayout/app/infoview.h"
#include "unloadlayout/app/jrwviews.h"
#include "unloadlayout/app/layoutdialogs.h"
#include "unloadlayout/app/mainframe.h"
#include "unloadlayout/app/structureview.h"
#include "unloadlayout/app/trayrizeroapp.h"
#include "unloadlayout/app/windowhost.h"

#include "datalib/nsformat.h"
#include "platform/draw/draw.h"
#include "ncshape/core/ncshapecore.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/trayrectenroll/trayrectenroll.h"
#include "platform/winpath/winpath.h"
#include "platform/ui/app.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/golden.h"
#include "testsupport/recordingsink.h"
#include "unloadlayout/core/jrwdoc.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The hints the document sends, with the row passed along (0: none).
class HintLog : public LayoutView {
  public:
    // Row 0 stands for a hint without an object. Since list rows count from 1, it can't be
    // mistaken for a part.
    struct Entry {
        int hint;
        int row;
        bool operator==(const Entry&) const = default;
    };
    void OnUpdate(LayoutView*, int hint, void* object) override {
        // The row is copied during the call, so an entry stays valid after the sender's variable
        // is gone.
        entries.push_back({hint, object ? *static_cast<const int*>(object) : 0});
    }
    std::vector<Entry> entries;
};

// Runs the whole program in the test process on a temporary copy of the sample. A test first
// writes its list files with parts(), layout() and rotationTable(), then calls open(), which reads
// them. To start again within one test, destroy the frame, call ExitInstance() and reset the run
// mode. The suite names further down are aliases of this one class.
class JrwWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt needs its application object before a widget can be made.
        uitest::ensureApplication();
        ResetLayoutRunMode();
        NcResetKeptState();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
        // Writes a layout without pieces, so a test that does not set one starts with an empty
        // table.
        layout({});
    }
    void TearDown() override {
        // The order matters: the log leaves the document while the document still exists, the
        // frame with its views goes next, and the application that holds the document comes last.
        if (log_)
            doc().RemoveView(log_.get());
        windows.DestroyFrame();
        app.ExitInstance();
        // The source outlives a test, so a lambda set by one would still answer in the next.
        SetTrayRectEnrollSource(nullptr);
        ResetLayoutRunMode();
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    std::string data(const std::string& name) const { return inst->folder("FMS_DATA") + name; }

    // The parts of a list all refer to the one program UNLOAD-P and differ by number, so a test
    // can ask for as many as it likes without writing programs.
    static fixtures::RvanePart part(int number, int quantity = 4) {
        fixtures::RvanePart p;
        p.number = number;
        p.name = "UNLOAD-P";
        p.path = "C:\\KTV9R\\INP\\UNLOAD-P";
        p.quantity = quantity;
        p.total = quantity;
        return p;
    }
    void parts(const std::vector<fixtures::RvanePart>& list) {
        inst->writeFile(data("RVANE_PARTS.DAT"), fixtures::rvanePartsText(list));
    }
    void parts(int count, int quantity = 4) {
        std::vector<fixtures::RvanePart> list;
        // Numbers start at 1 and so equal the grid row of the part, below the header in row 0.
        for (int i = 1; i <= count; ++i)
            list.push_back(part(i, quantity));
        parts(list);
    }
    // Placed pieces of part `number` at these lower-left corners (mm).
    void layout(const std::vector<std::pair<int, double>>& pieces) {
        std::vector<fixtures::RvaneLayoutLine> lines;
        // The second value of a pair is x; y is fixed at 400 mm and the size at 120 x 80 mm.
        // Pieces 500 mm apart, as the tests place them, therefore don't overlap.
        for (const auto& [number, x] : pieces) {
            fixtures::RvaneLayoutLine l;
            l.number = number;
            l.name = "UNLOAD-P";
            l.path = "C:\\KTV9R\\INP\\UNLOAD-P";
            l.x = x;
            l.y = 400;
            l.sizeX = 120;
            l.sizeY = 80;
            lines.push_back(l);
        }
        inst->writeFile(data("RVANE_LAYOUT.DAT"), fixtures::rvaneLayoutText(lines));
    }
    // The rotation table: UNLOAD-P with `count` pieces at 0 degrees.
    void rotationTable(int count) {
        // One record: the name, then ten counts, of which the first is for 0 degrees and the
        // others stay 0.
        std::string list = "1\t// number of parts data\nUNLOAD-P\t// name\n";
        for (int k = 0; k < 10; ++k)
            list += std::to_string(k == 0 ? count : 0) + "\n";
        inst->writeFile(inst->folder("FMS_TEMP") + "UL_PartsAngleList.dat", list);
    }

    // The interactive start in a mode ("0" KZ, "2" JRW), metric.
    void open(const char* mode, const char* unit = "1") {
        app.SetWindowHost(&windows);
        // The unit comes first, "1" for metric and "0" for inch, then the mode.
        const std::vector<const char*> argv = {"TrayRizero", unit, mode, "1",
                                               "C:\\KTV9R\\PERM\\M1.KZP"};
        // The window host has to be set before this call, which creates the frame through it. A
        // failing ASSERT leaves open() but not the test that called it.
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        frame = windows.GetFrame();
        ASSERT_NE(frame, nullptr);
        canvas = &frame->GetCanvas();
        ASSERT_NE(frame->GetJrwInfo(), nullptr);
        // Handles the pending events and then paints, so that the canvas has its size and its
        // scale before a test clicks on it or reads values the drawing computes.
        QApplication::processEvents();
        canvas->UpdateWindow();
    }
    // Valid between open() and ExitInstance(). The cast holds for the modes opened here, "0" and
    // "2", which both use this document class.
    JrwDoc& doc() const { return static_cast<JrwDoc&>(*app.GetDocument()); }
    JrwInfo& info() const { return *frame->GetJrwInfo(); }
    ui::Grid& grid() const { return info().Grid(); }
    std::vector<std::string> row(int r) const {
        std::vector<std::string> texts;
        for (int c = 0; c < grid().cols(); ++c)
            texts.push_back(grid().text(r, c));
        return texts;
    }
    std::vector<int> widths() const {
        std::vector<int> w;
        for (int c = 0; c < grid().cols(); ++c)
            w.push_back(grid().colWidth(c));
        return w;
    }
    HintLog& hints() {
        // The log joins at the first call, after open(), so the hints of the start are not in it.
        // Later calls return the same log, and TearDown removes it from the document.
        if (!log_) {
            log_ = std::make_unique<HintLog>();
            doc().AddView(log_.get());
        }
        return *log_;
    }
    // The colour set on a cell (-1: the grid's own).
    long long colour(int r, int c) const {
        // The wider type keeps -1 apart from a colour value.
        const auto set = grid().cellForeColor(r, c);
        return set ? static_cast<long long>(*set) : -1;
    }
    void clickItem(const Layout* l) {
        WndDriver& d = *canvas->GetDriver();
        // Takes the middle of the item's box and converts it to pixels with the canvas's current
        // scale, so the canvas must have been painted. Press and release fall on the same point,
        // which makes a click and not a drag.
        const BoundingBox& b = l->GetBox();
        const int x = static_cast<int>(d.WorldToDeviceX((b.GetMin().GetX() + b.GetMax().GetX()) / 2));
        const int y = static_cast<int>(d.WorldToDeviceY((b.GetMin().GetY() + b.GetMax().GetY()) / 2));
        uitest::mouseDown(canvas->Surface(), ui::kLeftButton, x, y);
        uitest::mouseUp(canvas->Surface(), ui::kLeftButton, x, y);
    }
    // The grid's own column width (a fresh grid's).
    static int ownWidth() {
        // The last of five columns is read because the stacking mode gives no default for its
        // fifth column and leaves it as the grid made it.
        ui::FormView form(100, 60);
        ui::Grid& g = form.addGrid(1, 0, 0, 100, 60);
        g.setCols(5);
        return g.colWidth(4);
    }
    // The widths as the grid keeps them (whole pixels of 15 twips, a smallest width).
    static std::vector<int> asGrid(const std::vector<int>& twips) {
        // Each width is set and read back, so expected values pass through the same rounding and
        // lower limit as those in the program's grid. Comparing raw twips would fail wherever the
        // grid rounds.
        ui::FormView form(100, 60);
        ui::Grid& g = form.addGrid(1, 0, 0, 100, 60);
        g.setFixedCols(0);
        g.setCols(static_cast<int>(twips.size()));
        std::vector<int> kept;
        for (int c = 0; c < g.cols(); ++c) {
            g.setColWidth(c, twips[static_cast<std::size_t>(c)]);
            kept.push_back(g.colWidth(c));
        }
        return kept;
    }

    std::unique_ptr<testsupport::Installation> inst;
    testsupport::RecordingSink sink;
    CTrayRizeroApp app;
    TrayRizeroWindows windows;
    // Both pointers belong to the window host. open() sets them anew, and they must not be used
    // after DestroyFrame().
    CMainFrame* frame = nullptr;
    Canvas* canvas = nullptr;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
    std::unique_ptr<HintLog> log_;
};

// ---- the grid's set-up ----

using InfoView = JrwWindow;

TEST_F(InfoView, HeaderColumnsAndDefaultWidthsByMode) {
    parts(1);
    open("0");
    EXPECT_EQ(grid().cols(), 3);
    // A header row and at least 50 rows for parts, even for a single part.
    EXPECT_EQ(grid().rows(), 51);
    EXPECT_EQ(row(0), (std::vector<std::string>{"No.", "Qnty", "Name"}));
    EXPECT_EQ(widths(), asGrid({500, 800, 1000}));
    // The view stores its column widths as it goes, so this line writes the three widths that are
    // cleared below.
    windows.DestroyFrame();
    app.ExitInstance();

    // The stacking cell: five columns; a profile without "Grid"/"Size" gives the defaults (the
    // KZ run above stored its three widths: remove them).
    ResetLayoutRunMode();
    nstsettings::writeProfileString(LayoutString(kIdsProfileName), "Grid", "Size", "");
    open("2");
    EXPECT_EQ(grid().cols(), 5);
    EXPECT_EQ(row(0),
              (std::vector<std::string>{"No", "Name", "Nested", "Qnty", "Max Nest-Qnty"}));
    // The four given widths apply to the first four columns; the fifth keeps the grid's own.
    EXPECT_EQ(widths(), asGrid({600, 1500, 700, 500, ownWidth()}));
}

TEST_F(InfoView, StoredWidthsComeBackAndAnotherColumnCountKeepsTheGridsOwn) {
    parts(1);
    // Three widths stored (a KZ grid's): a five-column grid keeps its own widths.
    WriteProfileBytes("Grid", "Size", std::vector<std::uint8_t>(12, 0x11));
    // Twelve bytes hold three 32-bit widths where five columns need twenty, so the stored value is
    // not used, not even for the first three columns.
    open("2");
    const int own = ownWidth();
    EXPECT_EQ(widths(), (std::vector<int>{own, own, own, own, own}));
    // Widths changed, saved as the view goes, read by the next view.
    const std::vector<int> changed = asGrid({300, 2000, 900, 450, 1200});
    for (int c = 0; c < 5; ++c)
        grid().setColWidth(c, changed[static_cast<std::size_t>(c)]);
    // Destroying the frame is what saves the widths; the document stays open for the second view
    // below.
    windows.DestroyFrame();
    std::vector<std::uint8_t> bytes;
    // Five widths of four bytes each make the 20 bytes asked for. They are copied out with memcpy
    // because a byte buffer may not be read directly as integers.
    ASSERT_TRUE(ReadProfileBytes("Grid", "Size", 20, bytes));
    std::int32_t stored[5];
    std::memcpy(stored, bytes.data(), sizeof stored);
    EXPECT_EQ(std::vector<int>(stored, stored + 5), changed);
    // A new view on the same document. It reads the profile in OnInitialUpdate, so the widths can
    // be compared only after that call.
    JrwInfo again(doc());
    again.OnInitialUpdate();
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(again.Grid().colWidth(c), changed[static_cast<std::size_t>(c)]);
}

TEST_F(InfoView, TheGridFollowsTheSizeButNotAZeroHeight) {
    parts(1);
    open("0");
    // The grid keeps a margin of 10 at the left, right and top and 5 at the bottom: 300 - 20 = 280
    // and 200 - 15 = 185.
    info().dispatchSize(300, 200);
    const ui::Rect r = info().item(kInfoGridId).rect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.width(), 280);
    EXPECT_EQ(r.height(), 185);
    // A window reports height 0 when it is minimised, for instance. The grid then keeps its last
    // size rather than take one of 0 - 15.
    info().dispatchSize(300, 0);
    const ui::Rect kept = info().item(kInfoGridId).rect();
    EXPECT_EQ(kept.width(), 280);
    EXPECT_EQ(kept.height(), 185);
}

TEST_F(InfoView, ARowSelectedSelectsItsPartOnceAndShowsItsProgram) {
    parts(2);
    open("0");
    HintLog& log = hints();
    // Grid row 2 is part index 1, as row 0 is the header.
    uitest::clickCell(grid(), 2, 1);
    EXPECT_EQ(doc().GetSelectedIndex(), 1);
    // The whole list is compared, so a second hint for the same click would fail the test.
    EXPECT_EQ(log.entries, (std::vector<HintLog::Entry>{{kHintPartSelected, 2}}));
    EXPECT_EQ(frame->GetStructureView().GetDriver().GetDrawFlag(), 1);
    // The selected row again (another cell of it), an empty row: no hint.
    log.entries.clear();
    uitest::clickCell(grid(), 2, 2);
    // The list has two parts, so row 7 is empty; clicking it leaves the selection with part 2.
    uitest::clickCell(grid(), 7, 1);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(doc().GetSelectedIndex(), 1);
    // Printing from the list prints the drawing.
    const std::string pdf = canvas->PrintFilePath();
    // The command goes to the list's view, yet the file appears at the canvas's print path.
    info().dispatchCommand(kCmdPrint);
    EXPECT_TRUE(winpath::exists(pdf));
}

// ---- the part list of the JRW document ----

using JrwViews = JrwWindow;

TEST_F(JrwViews, TheFillByModeAndPartCount) {
    struct Case {
        const char* mode;
        int parts;
        int rows;
        std::vector<std::string> first;
    };
    // Ten parts stay within the 50 rows that are there at least, and 60 parts make 61 rows with
    // the header. The KZ list adds the rotation to the name, and the stacking list starts with 0
    // nested.
    const Case cases[] = {
        {"0", 10, 51, {"1", "4", "UNLOAD-P (0)"}},
        {"2", 60, 61, {"1", "UNLOAD-P", "0", "4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ResetLayoutRunMode();
        parts(c.parts);
        open(c.mode);
        EXPECT_EQ(grid().rows(), c.rows);
        std::vector<std::string> first = row(1);
        // The capacity is computed from the part and the machine's stack height, so it is blanked
        // here and compared with the document's own result.
        if (c.first.size() == 5)
            first[4] = ""; // the stack capacity is checked below
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(grid().text(c.parts, 0), std::to_string(c.parts));
        // Rows below the last part have to be empty, not merely uncounted.
        for (int r = c.parts + 1; r < grid().rows(); ++r)
            for (int col = 0; col < grid().cols(); ++col)
                ASSERT_EQ(grid().text(r, col), "") << r;
        if (c.first.size() == 5) {
            EXPECT_EQ(grid().text(1, 4),
                      std::to_string(doc().GetJrwPart(0)->StackCapacity(
                          doc().GetMachineParameters().maxStackHeight)));
        }
        // Without rotation records no cell is coloured.
        for (int r = 1; r <= c.parts; ++r)
            for (int col = 0; col < grid().cols(); ++col)
                ASSERT_EQ(colour(r, col), -1);
        // The first part's row is the current one after the fill.
        EXPECT_EQ(grid().row(), 1);
        windows.DestroyFrame();
        app.ExitInstance();
    }
}

TEST_F(JrwViews, ADoubleClickPlacesAStackAndTheNestedCountFollows) {
    // Quantity 7, a stack capacity of 3 (50.8 cm of stack over parts of 15).
    fixtures::RvanePart p = part(1, 7);
    // Set before the list is written, as the capacity is worked out from this value.
    p.thickness = 15;
    parts({p});
    open("2");
    ASSERT_EQ(grid().text(1, 4), "3");
    // The header row and an empty row: nothing placed.
    uitest::doubleClickCell(grid(), 0, 1);
    uitest::doubleClickCell(grid(), 5, 1);
    EXPECT_EQ(doc().GetLayout().GetCount(), 0);
    EXPECT_EQ(grid().text(1, 2), "0");
    std::vector<std::string> nested;
    // Each double click places one stack of up to three: 3, 6, then the last single piece makes 7.
    // The fourth click finds nothing left, so the count stays at 7.
    for (int i = 0; i < 4; ++i) {
        uitest::doubleClickCell(grid(), 1, 1);
        nested.push_back(grid().text(1, 2));
    }
    EXPECT_EQ(nested, (std::vector<std::string>{"3", "6", "7", "7"}));
    // The layout holds one item per stack, so seven pieces make three items.
    EXPECT_EQ(doc().GetLayout().GetCount(), 3);
}

TEST_F(JrwViews, RotationRowsAreRedUntilAPieceIsPlacedThenBlue) {
    // The table has to be there before the start; without its records the cells keep the grid's
    // own colour.
    rotationTable(2);
    parts(1);
    open("0");
    ASSERT_TRUE(doc().HasRotationTable());
    EXPECT_EQ(colour(1, 1), kRowRed);
    EXPECT_EQ(colour(1, 2), kRowRed);
    // The number column stays uncoloured; quantity and name carry the colour.
    EXPECT_EQ(colour(1, 0), -1);
    uitest::doubleClickCell(grid(), 1, 1);
    ASSERT_EQ(doc().GetLayout().GetCount(), 1);
    // One piece of the two is enough to turn the row blue; the colour does not wait for the full
    // count.
    EXPECT_EQ(colour(1, 1), kRowBlue);
    EXPECT_EQ(colour(1, 2), kRowBlue);
    // The selected row is drawn in the selection colour, which therefore has to follow the row's
    // own.
    EXPECT_EQ(grid().selectedForeColor(), kRowBlue);
    // Deleting the piece on the canvas recolours the rows.
    canvas->SelectAll();
    canvas->DeleteSelection();
    // With the last piece gone the row returns to red, although the deletion came from the canvas
    // and not from the list.
    EXPECT_EQ(colour(1, 1), kRowRed);
    EXPECT_EQ(colour(1, 2), kRowRed);
}

TEST_F(JrwViews, APartPickedOnTheCanvasSelectsItsRow) {
    rotationTable(2);
    parts(2);
    layout({{2, 1000}});
    open("0");
    ASSERT_EQ(doc().GetLayout().GetCount(), 1);
    HintLog& log = hints();
    // The piece belongs to part 2, so row 2 has to become current in place of row 1, where the
    // list starts.
    clickItem(doc().GetLayout().GetAt(0));
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(doc().GetSelectedIndex(), 1);
    // The list answers the pick (92) with the part's selection (8) as the views get it.
    EXPECT_NE(std::find(log.entries.begin(), log.entries.end(),
                        HintLog::Entry{kHintPartNumber, 2}),
              log.entries.end());
    EXPECT_NE(std::find(log.entries.begin(), log.entries.end(),
                        HintLog::Entry{kHintPartSelected, 2}),
              log.entries.end());
    // Part 2 already has a placed piece, so its row is selected in blue.
    EXPECT_EQ(grid().selectedForeColor(), kRowBlue);
}

// ---- the drawing ----

std::string joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& c : calls)
        text += c + "\n";
    return text;
}

TEST_F(JrwViews, TheDrawingOnTheScreenAndOnPaper) {
    // Each folder of cases holds a setup and the drawing calls expected for it. A missing file
    // fails at the check for completeness instead of passing unnoticed.
    for (const auto& c : testsupport::golden::cases(NST_SOURCE_DIR
                                                    "/unloadlayout/tests/golden-drawing",
                                                    {"setup.txt", "expected.txt"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::golden::complete(c));
        std::vector<testsupport::golden::Setting> settings;
        std::string error;
        ASSERT_TRUE(testsupport::golden::readSettings(c.file("setup.txt"), settings, error))
            << error;
        // A setup that does not mention printing is drawn as on the screen.
        bool printing = false;
        for (const auto& setting : settings)
            if (setting.key == "printing")
                printing = setting.value == "yes";
        ResetLayoutRunMode();
        parts(1);
        layout({{1, 1000}, {1, 1500}});
        open("0");
        LayoutRunMode& run = CurrentLayoutRunMode();
        // Grid and rectangles are switched on, and the second piece is selected, so that the
        // recorded calls include these parts of the drawing as well.
        run.referenceGridFlag = 1;
        run.referenceRectFlag = 1;
        run.tables.gridPitchX = 100;
        run.tables.gridPitchY = 50;
        canvas->Select(doc().GetLayout().GetAt(1), 0);
        WndDriver& driver = *canvas->GetDriver();
        // A fixed time, since the current one would change the recorded text from run to run. In
        // std::tm the years count from 1900 and the months from 0.
        driver.SetClock([] {
            std::tm t{};
            t.tm_year = 126;
            t.tm_mon = 11;
            t.tm_mday = 15;
            t.tm_hour = 9;
            t.tm_min = 30;
            return t;
        });
        draw::Recorder recorder;
        // The recorder takes the place of the real surface and notes each call as text. The flag
        // tells the driver whether it draws for paper.
        driver.SetDC(&recorder, printing);
        canvas->OnDraw(driver);
        // The recorder is a local of this pass, so the driver must let go of it before the pass
        // ends.
        driver.SetDC(nullptr);
        EXPECT_TRUE(testsupport::golden::matches(c, "expected.txt", joined(recorder.calls())));
        windows.DestroyFrame();
        app.ExitInstance();
    }
}

TEST_F(JrwViews, ASaveAfterDrawingWritesTheArrowTheDriverComputed) {
    parts(1);
    layout({{1, 1000}});
    open("0");
    const BoundingBox& table = doc().GetTableBox();
    const double X = table.GetMax().GetX(), Y = table.GetMax().GetY();
    // open() has already painted the canvas, and that is when the arrow's points are computed.
    // They lie relative to the table: 0.5625 of its width and 1.125 of its height, so above its
    // upper edge.
    const Point& first = CurrentLayoutRunMode().tables.unloadingArrowPoints[0];
    EXPECT_DOUBLE_EQ(first.GetX(), 0.5625 * X);
    EXPECT_DOUBLE_EQ(first.GetY(), 1.125 * Y);
    doc().SetModifiedFlag();
    ASSERT_EQ(doc().WriteLayoutFile(), 0);
    const std::string view = inst->readFile(data("RVANE_VIEW.DAT"));
    // The saved line gives the point's number and the coordinates with three decimals, built here
    // from the same factors.
    EXPECT_NE(view.find(NsFormat("1, %.3f, %.3f", 0.5625 * X, 1.125 * Y)),
              std::string::npos)
        << view;
    // The canvas wrote the placed outline.
    EXPECT_NE(view.find("\n(4)"), std::string::npos) << view;
}

TEST_F(JrwViews, Screenshots) {
    const struct {
        const char* mode;
        const char* name;
    } shots[] = {{"0", "trayrizero-main-kz"}, {"2", "trayrizero-main-jrw"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        ResetLayoutRunMode();
        // Each shot shows its own mode's widths, not those an earlier window stored.
        nstsettings::writeProfileString(LayoutString(kIdsProfileName), "Grid", "Size", "");
        parts(3);
        layout({{1, 1000}, {2, 1500}});
        open(shot.mode);
        CurrentLayoutRunMode().referenceGridFlag = 1;
        // The grid flag is set after open() has painted, so without another paint the picture
        // would lack the grid lines.
        canvas->Repaint();
        canvas->UpdateWindow();
        EXPECT_EQ(uitest::checkControls(info(), {{kInfoGridId, std::nullopt}}),
                  std::vector<std::string>{});
        // Every title and part name shows whole, also where the system gives a width.
        EXPECT_EQ(uitest::checkGridTextsFit(grid()), std::vector<std::string>{});
        EXPECT_FALSE(uitest::screenshot(*frame, shot.name).empty());
        windows.DestroyFrame();
        app.ExitInstance();
    }
}

// ---- Transform ----

using TransformDialog = JrwWindow;

TEST_F(TransformDialog, OpensOnceAtThePopupPointAndShowsAnEmptySelectionAsZero) {
    parts(1);
    layout({{1, 1000}, {1, 1500}});
    open("0");
    canvas->Select(doc().GetLayout().GetAt(0), 0);
    {
        // Hides the fixture's member of the same name inside this block. The step is queued before
        // the menu opens because ShowPopupMenu does not return until the menu is done.
        uitest::Driver windows;
        windows.then([](uitest::Opened& w) { w.chooseMenuCommand(kCmdPopupTransform); });
        canvas->ShowPopupMenu(30, 40);
    }
    // The leading :: is needed: without it the name means the suite's alias in this namespace, not
    // the program's function.
    DlgPopTransform* dialog = ::TransformDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->visible());
    int px = 0, py = 0;
    canvas->GetPopupPoint(px, py);
    // The window opens just beside the point of the click, 1 to the right and 20 down.
    EXPECT_EQ(dialog->windowRect().left, px + 1);
    EXPECT_EQ(dialog->windowRect().top, py + 20);
    // A second request does nothing; the popup no longer offers it.
    EXPECT_FALSE(OpenTransformDialog());
    EXPECT_EQ(::TransformDialog(), dialog);
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdPopupTransform));
    // Millimetres in metric mode.
    EXPECT_EQ(dialog->item(kIdcTransformX).text(), "1000");
    EXPECT_EQ(dialog->item(kIdcTransformY).text(), "400");
    EXPECT_TRUE(dialog->item(kIdcTransformApply).enabled());

    // The selection emptied on the canvas: 0 and 0, Apply and OK off.
    canvas->Select(nullptr, 0);
    RefreshTransformDialog();
    EXPECT_EQ(dialog->item(kIdcTransformX).text(), "0");
    EXPECT_EQ(dialog->item(kIdcTransformY).text(), "0");
    // With nothing selected there is nothing to move, so neither button may be pressed; Close
    // remains.
    EXPECT_FALSE(dialog->item(kIdcTransformApply).enabled());
    EXPECT_FALSE(dialog->item(ui::kIdOk).enabled());
    EXPECT_EQ(TransformShownX(), 0);

    // Selects a piece again so that the controls are checked and pictured with real values.
    canvas->Select(doc().GetLayout().GetAt(1), 0);
    RefreshTransformDialog();
    EXPECT_EQ(uitest::checkControls(*dialog, {{kIdcTransformX, std::nullopt},
                                              {kIdcTransformY, std::nullopt},
                                              {kIdcTransformApply, "&Apply"},
                                              {ui::kIdOk, "OK"},
                                              {ui::kIdCancel, "Close"}}),
              std::vector<std::string>{});
    EXPECT_EQ(uitest::checkLabels(ui::widgetOf(*dialog), {"Move To", "X", "Y"}),
              std::vector<std::string>{});
    EXPECT_FALSE(uitest::screenshot(*dialog, "trayrizero-transform").empty());
    // Close: the window and the object go, the program's dialog with them.
    uitest::opened(*dialog).click(ui::kIdCancel);
    // The window is removed through the message queue, so the queue has to run before the pointer
    // is checked.
    ui::pumpMessages();
    EXPECT_EQ(::TransformDialog(), nullptr);
    EXPECT_FALSE(RefreshTransformDialog());
}

TEST_F(TransformDialog, TheCornerShownInTheDialogsUnit) {
    // At most three decimals are shown and trailing zeros are dropped: 2.71828 inch gives "2.718".
    // Metric positions are held in centimetres and shown in millimetres, so 12.3456 becomes
    // 123.456 and 1.5 becomes 15.
    const struct {
        const char* unit;
        Point corner; // in the editor's unit
        const char* x;
        const char* y;
    } cases[] = {
        {"0", Point(2.71828, 0.5), "2.718", "0.5"},
        {"1", Point(12.3456, 1.5), "123.456", "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        ResetLayoutRunMode();
        parts(1);
        layout({{1, 1000}});
        open("0", c.unit);
        Layout* item = doc().GetLayout().GetAt(0);
        // The piece is moved directly to get a corner with more decimals than the dialog shows.
        item->MoveTo(c.corner, canvas);
        canvas->Select(item, 0);
        ASSERT_TRUE(OpenTransformDialog());
        EXPECT_EQ(::TransformDialog()->item(kIdcTransformX).text(), c.x);
        EXPECT_EQ(::TransformDialog()->item(kIdcTransformY).text(), c.y);
        // The frame takes the open dialog with it, so the next pass can open its own.
        windows.DestroyFrame();
        EXPECT_EQ(::TransformDialog(), nullptr);
        app.ExitInstance();
    }
}

TEST_F(TransformDialog, ApplyMovesUnlessTheCanvasRefusesAndCloseAppliesNothing) {
    parts(1);
    layout({{1, 1000}});
    open("0");
    Layout* item = doc().GetLayout().GetAt(0);
    canvas->Select(item, 0);
    ASSERT_TRUE(OpenTransformDialog());
    // This reference and the wrapper below are valid until the dialog closes; the last step
    // fetches new ones.
    DlgPopTransform& dialog = *::TransformDialog();
    uitest::Opened w = uitest::opened(dialog);

    // Far below the arm's reach: refused, the fields back at the corner.
    w.setText(kIdcTransformX, "1000");
    w.setText(kIdcTransformY, "0");
    EXPECT_TRUE(dialog.item(kIdcTransformApply).enabled());
    w.click(kIdcTransformApply);
    // The refusal is seen in four places: the message, the field back at 400, the piece still at
    // 40 cm, and the applied mark still 0.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kInvalidUnloadLocation});
    EXPECT_EQ(dialog.item(kIdcTransformY).text(), "400");
    EXPECT_NEAR(item->GetPosition().GetY(), 40, 1e-6);
    EXPECT_EQ(TransformApplied(), 0);

    // Within reach: the selection moves (mm typed, cm held), Apply waits for the next edit.
    w.setText(kIdcTransformX, "1100");
    w.setText(kIdcTransformY, "450");
    w.click(kIdcTransformApply);
    // 1100 mm typed are 110 cm in the document.
    EXPECT_NEAR(item->GetPosition().GetX(), 110, 1e-6);
    EXPECT_NEAR(item->GetPosition().GetY(), 45, 1e-6);
    EXPECT_EQ(dialog.item(kIdcTransformX).text(), "1100");
    // Apply goes off once the fields agree with the piece, and an edit switches it on again.
    EXPECT_FALSE(dialog.item(kIdcTransformApply).enabled());
    EXPECT_EQ(TransformApplied(), 1);
    EXPECT_TRUE(doc().IsModified());

    // Close after an edit: nothing applied.
    w.setText(kIdcTransformX, "1200");
    // Typing alone sets the applied mark back from 1 to 0, before a button is pressed.
    EXPECT_EQ(TransformApplied(), 0);
    w.click(ui::kIdCancel);
    ui::pumpMessages();
    EXPECT_EQ(::TransformDialog(), nullptr);
    // The 1200 typed before closing is dropped and the piece stays where Apply put it.
    EXPECT_NEAR(item->GetPosition().GetX(), 110, 1e-6);

    // OK applies what was typed and closes.
    ASSERT_TRUE(OpenTransformDialog());
    uitest::Opened again = uitest::opened(*::TransformDialog());
    // The y field is left as the new dialog filled it; x goes from 110 to 105 cm.
    again.setText(kIdcTransformX, "1050");
    again.click(ui::kIdOk);
    ui::pumpMessages();
    EXPECT_EQ(::TransformDialog(), nullptr);
    EXPECT_NEAR(item->GetPosition().GetX(), 105, 1e-6);
}

// ---- Reference grid ----

using RefGridDialog = JrwWindow;

TEST_F(RefGridDialog, MetricPitchesLiveAndOnOk) {
    parts(1);
    open("0");
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.referenceGridFlag = 1;
    // 2.5 cm is shown as 25 mm.
    run.tables.gridPitchX = 2.5;
    run.tables.gridPitchY = 2.5;
    // The dialog runs until it is closed, so its steps are queued first and carried out inside
    // RunReferenceGridDialog(). Results needed afterwards, such as the live pitch, are copied into
    // variables outside the lambda.
    uitest::Driver driver;
    double live = -1;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcPitchX).text(), "25");
        EXPECT_EQ(w.item(kIdcPitchXUnit).text(), "mm");
        EXPECT_EQ(w.item(kIdcPitchYUnit).text(), "mm");
        EXPECT_EQ(uitest::checkControls(*w.host(),
                                        {{kIdcGridFlag, "Display reference grid line"},
                                         {kIdcPitchX, std::nullopt},
                                         {kIdcPitchY, std::nullopt},
                                         {kIdcPitchXUnit, "mm"},
                                         {kIdcPitchYUnit, "mm"},
                                         {kIdcRectFlag, "Display reference rectangle"},
                                         {kIdcRectRegister, "&Rect Reg..."},
                                         {ui::kIdOk, "OK"},
                                         {ui::kIdCancel, "Cancel"}}),
                  std::vector<std::string>{});
        w.screenshot("trayrizero-refgrid");
        w.setText(kIdcPitchY, "7");
        // Taken while the dialog is open, since OK stores a slightly different value at the end.
        live = run.tables.gridPitchY;
        // 1200 makes the live pitch 0; OK refuses it.
        w.setText(kIdcPitchX, "1200");
        EXPECT_EQ(run.tables.gridPitchX, 0);
        // OK with 1200 brings the range message and leaves the dialog open, so the entry can be
        // corrected and confirmed below.
        w.click(ui::kIdOk);
        EXPECT_TRUE(w.visible());
        w.setText(kIdcPitchX, "25");
        w.click(ui::kIdOk);
    });
    RunReferenceGridDialog();
    // Typing and OK convert differently: 7 mm is 0.69999993 while typing and 0.7000001 after OK.
    // That is why the live value has a factor of its own here.
    EXPECT_DOUBLE_EQ(live, 7 * 0.09999999000000101);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{ui::numberRangeMessage(0, 1000)});
    EXPECT_DOUBLE_EQ(run.tables.gridPitchX, 2.5000001);
    EXPECT_DOUBLE_EQ(run.tables.gridPitchY, 0.7000001);
}

TEST_F(RefGridDialog, CancelPutsTheSettingsBackAndTheBoxesSwitchTheirControls) {
    parts(1);
    open("0", "0");
    LayoutRunMode& run = CurrentLayoutRunMode();
    // Grid off and rectangle on at the start: one click on each box reverses both, so Cancel has
    // two flags to restore as well as two pitches.
    run.referenceGridFlag = 0;
    run.referenceRectFlag = 1;
    run.tables.gridPitchX = 1.5;
    run.tables.gridPitchY = 2;
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        // Inch: the pitches as they are; the grid off disables them.
        EXPECT_EQ(w.item(kIdcPitchX).text(), "1.5");
        EXPECT_EQ(w.item(kIdcPitchXUnit).text(), "inch");
        EXPECT_FALSE(w.item(kIdcPitchX).enabled());
        EXPECT_FALSE(w.item(kIdcPitchY).enabled());
        w.click(kIdcGridFlag);
        // The boxes act on the settings at once, not at OK, which is why Cancel has something to
        // put back.
        EXPECT_EQ(run.referenceGridFlag, 1);
        EXPECT_TRUE(w.item(kIdcPitchX).enabled());
        w.click(kIdcRectFlag);
        EXPECT_EQ(run.referenceRectFlag, 0);
        // The registration button depends on the rectangle box, as the pitch fields depend on the
        // grid box.
        EXPECT_FALSE(w.item(kIdcRectRegister).enabled());
        w.setText(kIdcPitchX, "3");
        EXPECT_EQ(run.tables.gridPitchX, 3);
        w.setText(kIdcPitchY, "abc");
        // Text that is no number counts as 0 while typing, without a message.
        EXPECT_EQ(run.tables.gridPitchY, 0);
        w.click(ui::kIdCancel);
    });
    RunReferenceGridDialog();
    EXPECT_EQ(run.referenceGridFlag, 0);
    EXPECT_EQ(run.referenceRectFlag, 1);
    // Exact comparison is right here: the old values are put back as they were, without a
    // conversion in between.
    EXPECT_EQ(run.tables.gridPitchX, 1.5);
    EXPECT_EQ(run.tables.gridPitchY, 2);
}

TEST_F(RefGridDialog, TheBinModeOffersNothing) {
    // No document is opened; the run mode alone decides what the dialog offers.
    CurrentLayoutRunMode().mode = kModeQvt;
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        for (int id : {kIdcPitchX, kIdcPitchY, kIdcGridFlag, kIdcRectFlag, kIdcRectRegister})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        // OK still closes the dialog although the five controls are disabled.
        w.click(ui::kIdOk);
    });
    RunReferenceGridDialog();
}

TEST_F(RefGridDialog, RectangleRegistrationReadsTheRectanglesAgainOnlyWhenItChangedThem) {
    parts(1);
    open("0");
    LayoutRunMode& run = CurrentLayoutRunMode();
    ASSERT_EQ(run.tables.referenceRectCount, 2);
    // Written after the start, when two rectangles were already loaded. The file now holds three,
    // so the count shows whether it has been read again.
    inst->writeFile(data("UL_ReferenceRect.dat"),
                    "1.00\n0\n3\n// (1)\n1\n1\n10\n10\n// (2)\n20\n1\n10\n10\n"
                    "// (3)\n40\n1\n10\n10\n");
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        w.click(kIdcRectRegister); // the stand-in: its message, nothing changed
        w.click(ui::kIdOk);
    });
    RunReferenceGridDialog();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kTrayRectEnrollNotAvailable});
    // The registration reported no change, so the new file is not read and the count stays at 2.
    EXPECT_EQ(run.tables.referenceRectCount, 2);

    // Static, so that the lambda can use it without a capture and stays convertible to a plain
    // function pointer.
    static int metricAsked = -1;
    SetTrayRectEnrollSource([](int metric) {
        metricAsked = metric;
        // 1 reports that the rectangles were changed, which makes the dialog read the file again.
        return 1;
    });
    driver.then([](uitest::Opened& w) {
        w.click(kIdcRectRegister);
        w.click(ui::kIdOk);
    });
    RunReferenceGridDialog();
    // The run was started in metric, and the source is told so.
    EXPECT_EQ(metricAsked, 1);
    EXPECT_EQ(run.tables.referenceRectCount, 3);
}

} // namespace
