// The main frame CMainFrame of NcReplay: menus, the toolbar (which does not dock), the status bar
// of five panes, the view and the document; the window placement "WindowPos"; the settings written
// back when it goes; the Option menu; the outside text editor started on the work copy and
// watched every 300 ms (the view's timer 2).
#pragma once

#include "replay/app/replaystate.h"
#include "replay/app/rovavozdoc.h"
#include "replay/sim/rovavozview.h"

#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

#include "platform/winpath/winpath.h"

#include <string>

namespace process {
struct Child;
}

enum : int {
    kIdFileSave = 57603,
    kIdFileSaveAs = 57604,
    kIdFilePrintSetup = 57606,
    kIdAppAbout = 57664,
    kIdOtCheck = 32787,
    kIdLaserDirection = 32788,
    kIdEditorTimer = 2,
};

class CMainFrame : public ui::FrameWindow, public SimViewHost, public ReplayHost {
  public:
    CMainFrame();
    ~CMainFrame() override;

    CRovAvozView& view() { return view_; }
    CRovAvozDoc& document() { return doc_; }
    // The view's first update (the program simulated), which the toolbar follows; false when the
    // program is not to go on.
    bool FirstUpdate();

    // "WindowPos" of section "Settings" applied (fewer than ten values: nothing), then shown.
    void RestoreWindowPlacement();
    // "WindowPos" written as the placement writer writes it.
    void SaveWindowPlacement();

    // The outside text editor on a file: -1 when it cannot start, 0 when the watch cannot be set,
    // 1 started (the main window disabled until it ends).
    int StartEditor(const std::string& file) override;
    void RememberWorkTime(const std::string& path);
    bool WorkChanged(const std::string& path) const;
    void OnEditorTimer();
    bool editorRunning() const { return editor_ != nullptr; }

    // ---- SimViewHost ----
    void SetStatusText(int pane, const std::string& text) override;
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override;
    void Minimize() override { minimize(); }
    void Close() override { requestClose(); }
    void FirstTimeSteps() override;
    bool SingleSheetEdit() const override { return doc_.singleSheetEdit(); }
    ui::Rect FrameRect() const override { return windowRect(); }

    // ---- ReplayHost ----
    void MarkModified() override { doc_.SetModifiedFlag(true); }
    void Resimulate() override;
    // Dialog 140 on a display; without one the scripted answer.
    int ChooseAngle(const std::array<bool, 4>& hasData) override;
    void EnableUndoRedo(bool undo, bool redo) override;
    void SelectLine(int line) override;
    void StopStepTimer() override;

  protected:
    bool onClose() override;
    bool isCommandEnabled(int id) override;
    void onInitMenuPopup(ui::MenuPopup& popup) override;
    void onCommand(int id) override;

  private:
    void showAbout();
    CRovAvozDoc doc_;
    CRovAvozView view_;
    std::string title_;
    process::Child* editor_ = nullptr;
    winpath::FileTime workTime_;
    bool settingsWritten_ = false;
};

// The about dialog 100.
class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();
};
