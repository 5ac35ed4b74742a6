// The editor's main frame, its splash window, About and the profile's byte values.
#include "unloadlayout/app/mainframe.h"

#include "unloadlayout/app/canvasrules.h"
#include "unloadlayout/app/jrwviews.h"
#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/app/qvtviews.h"
#include "unloadlayout/app/structureview.h"
#include "unloadlayout/core/jrwdoc.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include "datalib/nsformat.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"

#include <cstring>

namespace {

const char kConfigSection[] = "Config";      // string 1000
const char kWindowPosEntry[] = "WindowPos";  // string 1001
const char kSplitSizeEntry[] = "SplitWndSz"; // string 1002
const char kSettingsSection[] = "Settings";
// The first column's width before the profile says otherwise.
constexpr int kDrawingColumnWidth = 240;
// Starting height of both right-hand panes, and of the first row until a saved split size replaces
// it.
constexpr int kPaneInitialHeight = 100;
// The status panes' widths: room for the longest part and cursor texts.
constexpr int kPartPaneWidth = 210;
constexpr int kCoordPaneWidth = 210;

std::string profileName() {
    return LayoutString(kIdsProfileName);
}

} // namespace

// ---- profile bytes ----

bool ReadProfileBytes(const char* section, const char* name, std::size_t size,
                      std::vector<std::uint8_t>& bytes) {
    // A missing entry reads as empty text and fails. Each byte takes two hex digits, so an odd
    // length fails too; a nonzero size must match exactly, while size 0 accepts any whole number
    // of bytes.
    const std::string text = nstsettings::getProfileString(profileName(), section, name, "");
    if (text.empty() || text.size() % 2 != 0 || (size != 0 && text.size() != size * 2))
        return false;
    std::vector<std::uint8_t> read;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        // Builds one byte from two digits, high one first, in either letter case: "1F" gives 1,
        // then 1 * 16 + 15 = 31.
        for (std::size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        read.push_back(static_cast<std::uint8_t>(value));
    }
    // The caller's vector is replaced only after the whole text has been decoded; on failure it
    // keeps its old content.
    bytes = std::move(read);
    return true;
}

bool WriteProfileBytes(const char* section, const char* name,
                       const std::vector<std::uint8_t>& bytes) {
    // Two digits for each byte, with a leading zero, as ReadProfileBytes splits the text into
    // pairs: 10 is written as "0A".
    std::string text;
    for (std::uint8_t b : bytes)
        text += NsFormat("%02X", b);
    return nstsettings::writeProfileString(profileName(), section, name, text);
}

// ---- the frame ----

std::vector<ui::MenuItem> CMainFrame::MenuBar() {
    using ui::MenuItem;
    return {
        MenuItem::subMenu("&File",
                          {MenuItem::command(kCmdFileSave, "&Save\tCtrl+S"), MenuItem::line(),
                           MenuItem::command(kCmdPrint, "&Print...\tCtrl+P"),
                           MenuItem::command(kCmdPrintPreview, "Print Pre&view"), MenuItem::line(),
                           MenuItem::command(kCmdAppExit, "E&xit")}),
        MenuItem::subMenu("&Edit", {MenuItem::command(kCmdDelete, "&Delete\tDel"),
                                    MenuItem::command(kCmdSelectAll, "Select &All")}),
        MenuItem::subMenu(
            "&View", {MenuItem::command(kCmdZoomAll, "Zoom &All\tCtrl+Z"),
                      MenuItem::command(kCmdZoomIn, "Zoom &In\tPageDown"),
                      MenuItem::command(kCmdZoomOut, "Zoom &Out\tPageUp"),
                      MenuItem::command(kCmdZoomLast, "Zoom &Last\tCtrl+L"),
                      MenuItem::command(kCmdZoomWindow, "Zoom &Window\tCtrl+W"), MenuItem::line(),
                      MenuItem::command(kCmdReferenceGrid, "Reference &Grid..."), MenuItem::line(),
                      MenuItem::command(kCmdViewToolBar, "&Toolbar"),
                      MenuItem::command(kCmdViewStatusBar, "&Status Bar")}),
        MenuItem::subMenu("&Help", {MenuItem::command(kCmdAppAbout, "&About TrayRizero...")}),
    };
}

// The toolbar's buttons are this editor's choice: save and print, the zooms, delete, About.
const std::vector<ui::ToolButton>& CMainFrame::ToolBar() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Entries with id 0 carry no command and stand between the groups.
    static const std::vector<ui::ToolButton> buttons = {
        {kCmdFileSave, "Save"},
        {kCmdPrint, "Print"},
        {0, ""},
        {kCmdZoomAll, "Zoom All"},
        {kCmdZoomIn, "Zoom In"},
        {kCmdZoomOut, "Zoom Out"},
        {kCmdZoomLast, "Zoom Last"},
        {kCmdZoomWindow, "Zoom Window"},
        {0, ""},
        {kCmdDelete, "Delete"},
        {0, ""},
        {kCmdAppAbout, "About"},
    };
    return buttons;
}

namespace {

// The prompts of the status bar (the string table's command texts).
void setFramePrompts() {
    // These texts have to be registered before the constructor fills the status panes, which it
    // does by loading them by id.
    ui::setString(ui::kIdsIdleMessage, "Ready");
    ui::setString(kCmdZoomLast, "Zoom last\nZoom Last");
    ui::setString(kCmdZoomAll, "Zoom all\nZoom All");
    ui::setString(kCmdZoomIn, "Zoom in\nZoom In");
    ui::setString(kCmdZoomOut, "Zoom out\nZoom Out");
    ui::setString(kCmdZoomWindow, "Zoom window, pick 2 point\nZoom Window");
    ui::setString(kCmdReferenceGrid, "Display reference grid line\nDisplay reference grid line");
    ui::setString(kCmdPopupDelete, "Delete current parts selection.\nDelete Selected Parts");
    ui::setString(kCmdDelete, "Delete current parts selection.\nDelete Selected Parts");
    ui::setString(kCmdPopupTransform, "Transform the selected parts\nTransform the selected parts");
    ui::setString(kCmdPopupSelectAll,
                  "Select the entire active layout\nSelect the entire active layout");
    ui::setString(kIdsPartLocationPane, "Part Location");
    ui::setString(kIdsCoordPane, "Coord");
}

} // namespace

// The outer splitter has one row and two columns, the inner one two rows and one column. The
// drawing goes on the left, with the structure view above the list on the right. The prompts come
// first and the panes last.
CMainFrame::CMainFrame(CTrayRizeroDoc& document)
    : ui::FrameWindow(CurrentLayoutRunMode().title, 900, 640), document_(document), outer_(1, 2),
      inner_(2, 1, true) {
    setFramePrompts();
    setMenu(MenuBar());
    setToolBar(ToolBar());
    // The first pane has no width of its own and is the stretching one; the part location and
    // cursor panes are fixed.
    createStatusBar({ui::StatusPane{0, true}, ui::StatusPane{kPartPaneWidth, false},
                     ui::StatusPane{kCoordPaneWidth, false}});
    statusBar()->setText(0, ui::loadString(ui::kIdsIdleMessage));
    statusBar()->setText(1, ui::loadString(kIdsPartLocationPane));
    statusBar()->setText(2, ui::loadString(kIdsCoordPane));
    // PageDown, PageUp and Ctrl+A; the menu's Ctrl+Z, Ctrl+L and Ctrl+W stay unbound.
    addAccelerator("PgDown", kCmdZoomIn);
    addAccelerator("PgUp", kCmdZoomOut);
    addAccelerator("Ctrl+A", kCmdSelectAll);
    OnCreateClient();
}

// Chooses the views by the document's actual type, then places them in the splitters. Canvas and
// list must match the document, as the lists are built on the concrete document class.
void CMainFrame::OnCreateClient() {
    // The part-remover and stacking-cell modes draw and list on the JRW document, the bin-sorting
    // mode on its bins; a document of neither gets a plain canvas and an empty list pane.
    if (auto* jrw = dynamic_cast<JrwDoc*>(&document_)) {
        canvas_ = std::make_unique<JrwCanvas>(document_);
        auto info = std::make_unique<JrwInfo>(*jrw);
        // info_ owns the list view. jrwInfo_ and partList_ are plain pointers to the same object,
        // taken before the move empties the local pointer.
        jrwInfo_ = info.get();
        partList_ = info.get();
        info_ = std::move(info);
    } else if (auto* qvt = dynamic_cast<QvtDoc*>(&document_)) {
        canvas_ = std::make_unique<QvtCanvas>(*qvt);
        auto info = std::make_unique<QvtInfo>(*qvt);
        partList_ = info.get();
        info_ = std::move(info);
    } else {
        canvas_ = std::make_unique<Canvas>(document_);
        info_ = std::make_unique<ui::FormView>(100, 60);
    }
    canvas_->SetFrame(this);
    structure_ = std::make_unique<GCodeStructureView>(document_);
    // The frame owns the views and the splitters are handed references to them, so a view must not
    // be replaced while its pane still refers to it.
    outer_.setPane(0, 0, *canvas_, kDrawingColumnWidth, 0);
    inner_.setPane(0, 0, *structure_, 0, kPaneInitialHeight);
    inner_.setPane(1, 0, *info_, 0, kPaneInitialHeight);
    // The inner splitter itself is the right-hand pane of the outer one.
    outer_.setPane(0, 1, inner_);
    inner_.setRowInfo(0, kPaneInitialHeight, 0);
    outer_.setColumnInfo(0, kDrawingColumnWidth, 0);
    setClient(outer_);
    // The outer layout comes first, because it sets the space in which the inner splitter divides
    // its rows.
    outer_.recalcLayout();
    inner_.recalcLayout();
}

void CMainFrame::InitialUpdate() {
    // The panes take their sizes once the frame is laid out.
    ui::pumpMessages();
    // With a document of neither known kind partList_ is null, and only the canvas gets its
    // initial update.
    canvas_->OnInitialUpdate();
    if (partList_)
        partList_->OnInitialUpdate();
}

// Stores the reference grid settings on each destruction. This is separate from OnDestroy, which
// stores the window geometry and skips batch runs.
CMainFrame::~CMainFrame() {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    const std::string program = profileName();
    nstsettings::writeProfileString(program, kSettingsSection, "DrawReferenceGridFlag",
                                    NsFormat("%d", run.referenceGridFlag));
    // The text keeps six decimals, so a pitch of 2.5000001 is stored as 2.500000.
    nstsettings::writeProfileString(program, kSettingsSection, "DrawReferenceGridPitchX",
                                    NsFormat("%f", run.tables.gridPitchX + 0.00000000001));
    nstsettings::writeProfileString(program, kSettingsSection, "DrawReferenceGridPitchY",
                                    NsFormat("%f", run.tables.gridPitchY + 0.00000000001));
    nstsettings::writeProfileString(program, kSettingsSection, "DrawReferenceRectFlag",
                                    NsFormat("%d", run.referenceRectFlag));
    // The panes go before the splitters that hold them.
    canvas_.reset();
    structure_.reset();
    // Both pointers refer to the object info_ owns, so they are cleared before it is destroyed.
    jrwInfo_ = nullptr;
    partList_ = nullptr;
    info_.reset();
}

// Reads back what OnDestroy wrote. The two records are independent: if one is missing or malformed
// the other still applies, and the defaults from OnCreateClient or the constructor stay in force.
void CMainFrame::RestorePlacement() {
    std::vector<std::uint8_t> bytes;
    // Eight bytes are two 32-bit integers, column width then row height, in the machine's own byte
    // order. On a little-endian machine a width of 240 begins the text with F0000000.
    if (ReadProfileBytes(kConfigSection, kSplitSizeEntry, 8, bytes)) {
        std::int32_t sizes[2];
        std::memcpy(sizes, bytes.data(), sizeof sizes);
        outer_.setColumnInfo(0, sizes[0], 0);
        inner_.setRowInfo(0, sizes[1], 0);
    }
    showToolBar(true);
    showStatusBar(true);
    // The length must equal the record's size, so a change to the structure's size makes entries
    // saved earlier be ignored, and the window then opens through show().
    if (ReadProfileBytes(kConfigSection, kWindowPosEntry, sizeof(WindowPlacementRecord), bytes)) {
        WindowPlacementRecord record;
        std::memcpy(&record, bytes.data(), sizeof record);
        ui::Placement p;
        // A window kept minimised (or without a show state) opens normal.
        p.maximized = record.showCmd == kShowMaximized;
        p.normal = ui::Rect{record.left, record.top, record.right, record.bottom};
        setPlacement(p);
    } else {
        show();
    }
    // The column and row sizes set above, and any new frame size, take effect in the panes here.
    outer_.recalcLayout();
    inner_.recalcLayout();
}

// Writes the window geometry at most once; saved_ makes a second call do nothing. It reads the
// splitters, so it must run while they are still laid out.
void CMainFrame::OnDestroy() {
    if (CurrentLayoutRunMode().batch || saved_)
        return;
    saved_ = true;
    const ui::Placement p = placement();
    WindowPlacementRecord record;
    // Minimised is tested first, so a window that reports both states is stored as minimised and
    // opens normal next time.
    record.showCmd = p.minimized ? kShowMinimized : p.maximized ? kShowMaximized : kShowNormal;
    record.left = p.normal.left;
    record.top = p.normal.top;
    record.right = p.normal.right;
    record.bottom = p.normal.bottom;
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    WriteProfileBytes(kConfigSection, kWindowPosEntry, bytes);
    // The minimum sizes are fetched only because the calls return them. They are not stored, and
    // RestorePlacement sets them to 0.
    int min = 0;
    std::int32_t sizes[2] = {0, 0};
    int width = 0, height = 0;
    outer_.getColumnInfo(0, width, min);
    inner_.getRowInfo(0, height, min);
    sizes[0] = width;
    sizes[1] = height;
    // Shrinks the buffer from the placement record to the eight bytes that RestorePlacement
    // requires.
    bytes.assign(sizeof sizes, 0);
    std::memcpy(bytes.data(), sizes, sizeof sizes);
    WriteProfileBytes(kConfigSection, kSplitSizeEntry, bytes);
}

// Formats the part location and cursor texts in the current unit and mode. With partOnly the
// cursor pane keeps its text.
void CMainFrame::ShowCoordinates(const Point& cursor, bool partOnly) {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    Point shown = cursor;
    // Both coordinates at -998 or below mean that no position is given, and the last one is used
    // again: (-999, -999) repeats it, while (-999, 5) is shown as it is.
    if (cursor.GetX() <= -998 && cursor.GetY() <= -998)
        shown = lastCursor_;
    const CoordinateTexts texts = FormatCoordinates(shown, run.partLocation, run.metric, run.mode);
    if (ui::StatusBar* bar = statusBar()) {
        bar->setText(1, texts.part);
        if (!partOnly)
            bar->setText(2, texts.cursor);
    }
    // Stores the position shown, not the argument, so a call without a position does not overwrite
    // the remembered one.
    lastCursor_ = shown;
}

// The order matters: a refusal from SaveModified must leave everything as it was, and the geometry
// is stored before the document is closed.
bool CMainFrame::onClose() {
    if (!document_.SaveModified())
        return false;
    OnDestroy();
    document_.OnCloseDocument();
    return true;
}

// Save is answered by the document, and all other ids by the canvas, including Exit, About and the
// bar switches. Before the canvas exists and after it is destroyed nothing is enabled.
bool CMainFrame::isCommandEnabled(int id) {
    if (!canvas_)
        return false;
    if (id == kCmdFileSave)
        return document_.IsCommandEnabled(id);
    return canvas_->IsCommandEnabled(id);
}

void CMainFrame::onInitMenuPopup(ui::MenuPopup& popup) {
    // Entries whose id is 0 have no command behind them and are left as they are.
    for (int i = 0; i < popup.count(); ++i)
        if (const int id = popup.id(i))
            popup.enable(i, isCommandEnabled(id));
}

void CMainFrame::onCommand(int id) {
    switch (id) {
    case kCmdFileSave:
        // Asked again here, because onInitMenuPopup sets only the entries of a popup and the
        // command can also come from the toolbar.
        if (document_.IsCommandEnabled(id))
            document_.OnFileSave();
        break;
    case kCmdAppExit:
        // Only asks for the close; onClose can still refuse it when the document is not to be
        // left.
        requestClose();
        break;
    case kCmdAppAbout: {
        CAboutDlg about;
        about.doModal();
        break;
    }
    case kCmdViewToolBar:
        showToolBar(!toolBarVisible());
        break;
    case kCmdViewStatusBar:
        showStatusBar(!statusBarVisible());
        break;
    // Commands not named above go to the canvas, so a new frame command needs its own case here.
    default:
        // The views' commands act on the drawing view.
        canvas_->RunCommand(id);
        break;
    }
}

// ---- splash and About ----

namespace {

constexpr int kSplashIconId = 1006;
// The picture of the splash (bitmap 155): a stacking table with parts laid out on it.
constexpr int kSplashBitmapWidth = 96;
constexpr int kSplashBitmapHeight = 64;

} // namespace

// Draws the picture once into a bitmap that DrawItem then copies at each paint. The button is held
// by reference and must outlive this object.
CBigIcon::CBigIcon(ui::Canvas& button) : button_(button) {
    bitmap_ = std::make_unique<ui::Bitmap>(kSplashBitmapWidth, kSplashBitmapHeight);
    draw::Context& dc = bitmap_->dc();
    dc.fillRect(0, 0, kSplashBitmapWidth, kSplashBitmapHeight, draw::rgb(0, 0, 0));
    // Without a brush the rectangles are outlines, so the black background stays visible inside
    // them. The fill therefore has to come first.
    dc.setNullBrush();
    dc.setPen(draw::rgb(255, 255, 255));
    dc.rectangle(4, 4, kSplashBitmapWidth - 4, kSplashBitmapHeight - 4);
    dc.setPen(draw::rgb(0, 255, 0));
    dc.rectangle(10, 36, 40, 54);
    dc.rectangle(46, 36, 66, 54);
    dc.rectangle(10, 12, 30, 30);
    dc.setPen(draw::rgb(255, 0, 0));
    dc.rectangle(72, 12, 88, 54);
}

// Keeps the control's top left corner and fits its size to the picture: 96 + 5 = 101 wide and 64 +
// 5 = 69 high. The extra 5 pixels leave room for the border and the offset of 2 used in DrawItem.
void CBigIcon::SizeToContent(ui::ControlHost& host, int id) {
    ui::Control c = host.item(id);
    ui::Rect r = c.rect();
    r.right = r.left + bitmap_->width() + 5;
    r.bottom = r.top + bitmap_->height() + 5;
    c.setRect(r);
}

void CBigIcon::DrawItem() {
    const int w = button_.width(), h = button_.height();
    draw::Context& dc = button_.dc();
    button_.clear(draw::rgb(240, 240, 240));
    dc.setNullBrush();
    dc.setPen(draw::rgb(0, 0, 0));
    dc.rectangle(0, 0, w - 1, h - 1);
    dc.setPen(draw::rgb(128, 128, 128));
    // The grey lines run along the right and bottom edges and start one pixel in, which gives the
    // black frame a shadow. The bitmap is copied last, inside the frame.
    dc.line(w - 1, 1, w - 1, h);
    dc.line(1, h - 1, w, h - 1);
    button_.drawBitmap(*bitmap_, 2, 2);
}

CSplashWnd::CSplashWnd() : ui::Dialog("TrayRizero", 200, 76) {
    add(ui::ControlKind::Static, ui::kIdStatic, "Unloader Version 3.0.0", 80, 14, 110, 10);
    add(ui::ControlKind::Static, ui::kIdStatic, "Analyzing gcode geometric data. ", 80, 34, 110,
        10);
    ui::Canvas& button = addCanvas(kSplashIconId, 8, 8, 60, 40);
    // The icon has to exist before OnInitDialog, which uses it to size the control, and before the
    // first paint, which calls it.
    icon_ = std::make_unique<CBigIcon>(button);
    button.onPaint = [this] { icon_->DrawItem(); };
    // The frame is drawn from the control's current size, so a resize needs the whole picture
    // painted again.
    button.onResize = [&button](int, int) { button.invalidate(); };
    // Called directly, so the splash is centred and its icon sized by the time the constructor
    // returns.
    OnInitDialog();
}

CSplashWnd::~CSplashWnd() = default;

bool CSplashWnd::OnInitDialog() {
    centerWindow();
    icon_->SizeToContent(*this, kSplashIconId);
    // Requests a paint at the size just set by SizeToContent.
    canvas(kSplashIconId)->invalidate();
    return true;
}

// A fixed text with an OK button; onCommand creates a new one on the stack each time and runs it
// modal.
CAboutDlg::CAboutDlg() : ui::Dialog("About TrayRizero", 200, 66) {
    add(ui::ControlKind::Static, ui::kIdStatic, "TrayRizero, the unloading layout editor", 10, 10,
        180, 10);
    add(ui::ControlKind::Static, ui::kIdStatic, "Unloader Version 3.0.0", 10, 24, 180, 10);
    add(ui::ControlKind::DefPushButton, ui::kIdOk, "OK", 140, 44, 50, 14, ui::kStyleGroup);
}
