// The last-hit program's main frame (CMainFrame): menu 128, toolbar 128, the three status panes
// (message, mouse position, unit), the canvas as its view, the placement kept for the profile;
// and everything the application and the document ask of the window program (the file prompts,
// the angle dialog, the frame around NcReplay, the view's updates, the title).
#pragma once

#include "lastpunch/doc/prhost.h"
#include "lastpunch/view/canvas.h"

#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

#include <memory>
#include <string>
#include <vector>

class CPartReleaseApp;

// The frame's own commands.
enum FrameCommandId : int {
    kCmdFileNew = 32776,
    kCmdPartsRotation = 32779,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdPrintSetup = 57606,
    kCmdRecentFile1 = 57616, // 57616 to 57623
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdViewToolBar = 59392,
    kCmdViewStatusBar = 59393,
};
constexpr int kIdsCoordPane = 59142;
constexpr int kIdsUnitPane = 59143;

class CMainFrame : public ui::FrameWindow, public CanvasFrame, public PartReleaseHost {
  public:
    // The frame with its bars, panes and canvas on the application's document (created hidden);
    // `person`: a person answers the questions (a window on a display).
    CMainFrame(CPartReleaseApp& app, bool person);
    ~CMainFrame() override;

    // The stored placement when its corners lie on the display (maximised when it was); shows
    // the frame and runs the view's first update.
    void ShowFirst();
    // The menu bar again (the recent files follow the list).
    void RefreshMenu();

    Canvas& GetCanvas() const { return *canvas_; }
    static std::vector<ui::MenuItem> MenuBar();
    static const std::vector<ui::ToolButton>& ToolBar();

    // ---- CanvasFrame ----
    void SetStatusText(const std::string& text) override;
    void SetCoordinateText(double x, double y, int metric) override;

    // ---- PartReleaseHost ----
    bool PromptFile(const FilePrompt& prompt, std::string& path) override;
    int ChooseAngleDialog(int currentIndex, const bool hasBlock[4], int mode) override;
    void HideMainWindow() override { show(false); }
    void ShowMainWindow() override { show(true); }
    void ActivateMainWindow() override { activate(); }
    void RefreshMainWindow() override;
    void SetWindowTitle(const std::string& title) override { setCaption(title); }
    void UpdateViews(int hint, const BoundingBox* box, Element* element) override;
    SuctionCup* GetCupModel() override;
    void DeleteCupModel() override;
    void ForgetArmShownAtClick() override;
    void CloseArmPanel() override;
    void BeginWaitCursor() override { ui::FrameWindow::setWaitCursor(true); }
    void EndWaitCursor() override { ui::FrameWindow::setWaitCursor(false); }
    void SetUnitText(int metric) override;
    bool PersonAnswers() const override { return person_; }

    // The enable state of a command (menus and toolbar).
    bool CommandEnabled(int id) const;

  protected:
    bool onClose() override;
    bool isCommandEnabled(int id) override { return CommandEnabled(id); }
    void onInitMenuPopup(ui::MenuPopup& popup) override;
    void onCommand(int id) override;

  private:
    // The placement into the application's profile fields.
    void KeepPlacement();

    CPartReleaseApp& app_;
    bool person_;
    std::unique_ptr<Canvas> canvas_;
    std::vector<std::string> menuRecent_; // the recent files the menu shows
};
