// The main frame of the workbench (CMainFrame, frame 128): the workbench menu from the command
// table, the toolbar, the status bar of four panes, the parts-entry view, the saved settings and
// the refusal to close while a drawing program runs. The document (CKWBDoc) holds no data.
#pragma once

#include "workbench/app/kwbview.h"
#include "workbench/entry/shellsettings.h"

#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

#include <string>

namespace workbench {

// The document: no data (the job lives in the view's tables and the parts files); no COM.
class CKWBDoc {
  public:
    bool OnNewDocument() {
        title_.clear();
        return true;
    }
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    const std::string& title() const { return title_; }

  private:
    bool modified_ = false;
    std::string title_;
};

class CMainFrame : public ui::FrameWindow {
  public:
    CMainFrame();
    ~CMainFrame() override;

    CKWBView& view() { return view_; }
    CKWBDoc& document() { return doc_; }

    // Pane 0 of the status bar.
    void ShowStatusText(const std::string& text);
    // The wait cursor with the mouse captured, and the queue emptied; the capture released.
    void BeginLongOperation();
    void EndLongOperation();
    // The kept column widths (as read at creation; 0 in width 0: the defaults).
    const MainGridWidths& keptWidths() const { return widths_; }

    // The saved placement applied (a minimised one opens normal; none: the default size), then
    // shown.
    void RestoreWindowPlacement();

  protected:
    bool onClose() override;
    bool isCommandEnabled(int id) override;
    void onInitMenuPopup(ui::MenuPopup& popup) override;
    void onCommand(int id) override;
    void onSize(int cx, int cy) override;

  private:
    void runCommand(int id);

    CKWBDoc doc_;
    CKWBView view_;
    MainGridWidths widths_{};
};

// The command ids of the toolbar, left to right (0 a gap).
extern const std::vector<ui::ToolButton> kToolBar;

} // namespace workbench
