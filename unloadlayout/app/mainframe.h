// The editor's main frame (CMainFrame): toolbar, the status bar with the part-location and cursor
// panes, and the static splitters (the drawing view on the left; the program structure above the
// part list on the right); its placement and splitter sizes and the reference settings in the
// profile. Beside it the splash window shown while a layout opens (CSplashWnd with its picture
// button CBigIcon), the rubber-band tracker of the drawing view (Tracker) and About (CAboutDlg).
#pragma once

#include "geometry/primitives.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/splitter.h"
#include "unloadlayout/app/tracker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTrayRizeroDoc;
class Canvas;
class GCodeStructureView;
class JrwInfo;
class CUL_InfoView;

// The frame's own commands and strings.
enum FrameCommand : int {
    kCmdFileSave = 32778,
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdViewToolBar = 59392,
    kCmdViewStatusBar = 59393,
};
constexpr int kIdsPartLocationPane = 61448;
constexpr int kIdsCoordPane = 59142;

// The frame's Windows window-placement record as the profile keeps it ("Config"/"WindowPos").
#pragma pack(push, 1)
struct WindowPlacementRecord {
    std::int32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 1;
    std::int32_t minX = -1;
    std::int32_t minY = -1;
    std::int32_t maxX = -1;
    std::int32_t maxY = -1;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
#pragma pack(pop)
static_assert(sizeof(WindowPlacementRecord) == 44);
static_assert(offsetof(WindowPlacementRecord, showCmd) == 8);
static_assert(offsetof(WindowPlacementRecord, minX) == 12);
static_assert(offsetof(WindowPlacementRecord, maxX) == 20);
static_assert(offsetof(WindowPlacementRecord, left) == 28);
static_assert(offsetof(WindowPlacementRecord, bottom) == 40);

// Show states of the record.
constexpr std::uint32_t kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3;

// Byte values of the profile, kept as hex text; a value of another length than `size` (0: any
// length), or one that is no hex text, counts as missing.
bool ReadProfileBytes(const char* section, const char* name, std::size_t size,
                      std::vector<std::uint8_t>& bytes);
bool WriteProfileBytes(const char* section, const char* name,
                       const std::vector<std::uint8_t>& bytes);

class CMainFrame : public ui::FrameWindow {
  public:
    // The frame with its bars and panes on the document (created hidden).
    explicit CMainFrame(CTrayRizeroDoc& document);
    // Writes the four reference settings into the profile.
    ~CMainFrame() override;

    // Splitter sizes and window placement from the profile; shows the frame.
    void RestorePlacement();
    // The views' first update (the canvas's initial fit), once the frame is laid out.
    void InitialUpdate();
    // Saves window placement and splitter sizes (not in a batch run).
    void OnDestroy();
    // The status panes: the part location and, unless partOnly, the cursor (a cursor of -998 or
    // less on both axes stands for the last one shown).
    void ShowCoordinates(const Point& cursor, bool partOnly);

    Canvas& GetCanvas() const { return *canvas_; }
    GCodeStructureView& GetStructureView() const { return *structure_; }
    ui::FormView& GetInfoView() const { return *info_; }
    // The part list of the part-remover and stacking-cell modes; null in the bin-sorting mode.
    JrwInfo* GetJrwInfo() const { return jrwInfo_; }
    // The part list of the mode (null for a document of no mode).
    CUL_InfoView* GetPartList() const { return partList_; }
    ui::Splitter& GetOuterSplitter() { return outer_; }
    ui::Splitter& GetInnerSplitter() { return inner_; }
    CTrayRizeroDoc& GetDocument() const { return document_; }

    // The frame's menu (resource 128) and toolbar buttons.
    static std::vector<ui::MenuItem> MenuBar();
    static const std::vector<ui::ToolButton>& ToolBar();

  protected:
    bool onClose() override;
    bool isCommandEnabled(int id) override;
    void onInitMenuPopup(ui::MenuPopup& popup) override;
    void onCommand(int id) override;

  private:
    void OnCreateClient();

    CTrayRizeroDoc& document_;
    ui::Splitter outer_;
    ui::Splitter inner_;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<GCodeStructureView> structure_;
    std::unique_ptr<ui::FormView> info_;
    JrwInfo* jrwInfo_ = nullptr;
    CUL_InfoView* partList_ = nullptr;
    Point lastCursor_;
    bool saved_ = false;
};

// The splash window (form 154): the version, what the program does while it opens, the picture.
class CBigIcon;
class CSplashWnd : public ui::Dialog {
  public:
    CSplashWnd();
    ~CSplashWnd() override;
    // Centres the dialog and makes control 1006 the picture button.
    bool OnInitDialog();
    CBigIcon& GetIcon() const { return *icon_; }

  private:
    std::unique_ptr<CBigIcon> icon_;
};

// The picture button of the splash: bitmap 155 with a black frame and a dark grey shadow.
class CBigIcon {
  public:
    explicit CBigIcon(ui::Canvas& button);
    // Loads the picture and sizes the button to it plus 5 pixels each way, keeping its place.
    void SizeToContent(ui::ControlHost& host, int id);
    void DrawItem();
    const ui::Bitmap& GetBitmap() const { return *bitmap_; }

  private:
    ui::Canvas& button_;
    std::unique_ptr<ui::Bitmap> bitmap_;
};

// About TrayRizero (form 100).
class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();
};
