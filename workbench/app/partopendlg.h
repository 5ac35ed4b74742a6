// The part open dialog of "&Add Parts...": the platform's file chooser with the panel of
// template 178 under its list (the "Preview" box, the preview pane, the information pane and
// "&Display"). Its logic is workbench/entry/partopen.h.
//
// The preview pane is edit 1168; its drawing shows on a canvas laid over it (1178) while the pane
// holds a drawing, and the edit shows through otherwise.
#pragma once

#include "workbench/app/subclasswnd.h"

#include "platform/ui/dialog.h"

#include <string>
#include <vector>

namespace workbench {

enum : int {
    kIdcOpenSelectAll = 1167,
    kIdcOpenPreviewPane = 1168,
    kIdcOpenInfoPane = 1169,
    kIdcOpenDisplay = 1170,
    kIdcOpenPreview = 1172,
    kIdcOpenPreviewCanvas = 1178,
};

class CMyOpenDlg : public ui::FormView {
  public:
    // The system's arguments (open flag, default extension, file name, flags, filter, parent);
    // the title is "Select Part File" until the caller sets another. Becomes the current open
    // dialog.
    CMyOpenDlg(bool openFlag, std::string defaultExtension, std::string fileName,
               std::string filter, ui::Window* parent);
    ~CMyOpenDlg() override;

    // Runs the chooser with the panel: ui::kIdOk with the chosen files in `paths`, else
    // ui::kIdCancel.
    int DoModal();

    std::string title = "Select Part File";
    std::string initialFolder;
    std::vector<std::string> paths;

    // The chooser's notifications and the panel's buttons.
    void OnInitDialog();
    bool OnFileNameOK();
    void UpdatePreviewAndInfo();
    void OnPreviewCheck();
    void OnDisplay();
    // Draws the drawing records into the preview pane (nothing without records).
    void DrawPreview();
    void EnableDisplayButtons();
    void DisableDisplayButtons();

    void ShowProgramHead(const std::string& path);
    void ShowPartInfo(const std::string& path);
    // Puts a text into an edit: the whole text (replace) or at the caret after the previous one;
    // at most 1023 characters of it.
    void SetEditText(int id, const std::string& text, bool replace);

  protected:
    // "Select All" (hidden) is enabled while the list shows a part file.
    void enablingRules() override;
    void onSize(int cx, int cy) override;

  private:
    void showPreviewText(const std::string& text);
    void loadPreviewOrText();

    std::string defaultExtension_;
    std::string fileName_;
    std::string filter_;
    ui::Window* parent_;
    DialogUpdateHooks hooks_;
};

// The dialog that is open (nullptr: none); the viewer channel redraws its preview through it.
CMyOpenDlg*& CurrentOpenDialog();

// "&Add Parts...": 1 when files were chosen (the folder list holds them), 0 otherwise.
int AddPartsWithOpenDialog();

} // namespace workbench
