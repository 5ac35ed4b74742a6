// The part open dialog on the platform's file chooser and the open-dialog logic of the entry
// library.
#include "workbench/app/partopendlg.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/fileselect.h"
#include "workbench/entry/partopen.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/shellsettings.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"

#include "platform/ui/canvas.h"
#include "platform/ui/filepick.h"
#include "platform/ui/msghook.h"
#include "platform/winpath/winpath.h"

namespace workbench {

using ui::ControlKind;

namespace {

// Lets the user pick part files with a preview and an information text beside the list.
// AddPartsWithOpenDialog builds the dialog, DoModal hands the panel and its callbacks to the
// chooser, and accepted paths go to TakeOpenDialogSelection. Changes of file, folder or type lead
// to UpdatePreviewAndInfo, which writes the shared OpenDialogState(); the preview code and the
// check box work from that state. The drawing records live outside the dialog object and are freed
// before another preview and after the dialog ends.
const char* const kDrawingOpen = "Drawing window is open. \nPlease close drawing window first. ";

} // namespace

// Returns a reference to one static pointer, so the constructor, the destructor and
// AddPartsWithOpenDialog can set it as well as read it.
CMyOpenDlg*& CurrentOpenDialog() {
    static CMyOpenDlg* dialog = nullptr;
    return dialog;
}

CMyOpenDlg::CMyOpenDlg(bool, std::string defaultExtension, std::string fileName, std::string filter,
                       ui::Window* parent)
    : ui::FormView(330, 120), defaultExtension_(std::move(defaultExtension)),
      fileName_(std::move(fileName)), filter_(std::move(filter)), parent_(parent) {
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 270, 4, 50, 14, ui::kStyleHidden);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 270, 20, 50, 14, ui::kStyleHidden);
    // Hidden, but it must exist because enablingRules looks it up and switches it.
    add(ControlKind::PushButton, kIdcOpenSelectAll, "Select All", 270, 36, 50, 14,
        ui::kStyleHidden);
    add(ControlKind::Static, ui::kIdStatic, "Preview", 4, 2, 40, 8, ui::kStyleHidden);
    add(ControlKind::CheckBox, kIdcOpenPreview, "Preview", 4, 2, 50, 10);
    add(ControlKind::Edit, kIdcOpenPreviewPane, "", 4, 14, 160, 100,
        ui::kStyleMultiline | ui::kStyleReadOnly);
    ui::Canvas& canvas = addCanvas(kIdcOpenPreviewCanvas, 4, 14, 160, 100);
    canvas.onResize = [this](int, int) { DrawPreview(); };
    add(ControlKind::Static, ui::kIdStatic, "Information", 170, 2, 60, 8);
    add(ControlKind::Edit, kIdcOpenInfoPane, "", 170, 14, 156, 84,
        ui::kStyleMultiline | ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcOpenDisplay, "&Display", 170, 100, 50, 14);
    onClicked(kIdcOpenDisplay, [this] { OnDisplay(); });
    onClicked(kIdcOpenPreview, [this] { OnPreviewCheck(); });
    CurrentOpenDialog() = this;
}

CMyOpenDlg::~CMyOpenDlg() {
    // Clears the pointer only when it still names this dialog; otherwise a dialog opened later
    // would lose its registration.
    if (CurrentOpenDialog() == this)
        CurrentOpenDialog() = nullptr;
}

int CMyOpenDlg::DoModal() {
    ui::FilePickOptions options;
    options.title = title;
    options.filter = filter_;
    options.folder = initialFolder;
    options.name = fileName_;
    options.multiple = true;
    options.defaultExtension = defaultExtension_;
    options.panel = this;
    // The callbacks capture this, so the object must stay alive until FilePick returns.
    options.onInit = [this] { OnInitDialog(); };
    options.onFileNameChange = [this] { UpdatePreviewAndInfo(); };
    options.onFolderChange = [this] { UpdatePreviewAndInfo(); };
    options.onTypeChange = [this] { UpdatePreviewAndInfo(); };
    options.onFileNameOk = [this] { return OnFileNameOK(); };
    paths.clear();
    return ui::FilePick(options, paths) ? ui::kIdOk : ui::kIdCancel;
}

void CMyOpenDlg::OnInitDialog() {
    // The chooser stands for itself through this panel (msghook.h): the panel's owner gets the
    // idle message of its loop.
    ui::setOwnerWindow(*this, parent_);
    ui::setParentWindow(*this, this);
    hooks_.AttachDialog(this);
    // The box is set from the remembered state before the first update, because
    // UpdatePreviewAndInfo copies the box back into that state. In the other order the remembered
    // choice would be overwritten.
    item(kIdcOpenPreview).setCheck(OpenDialogState().preview ? 1 : 0);
    item(kIdcOpenPreviewCanvas).show(false);
    UpdatePreviewAndInfo();
}

bool CMyOpenDlg::OnFileNameOK() {
    if (DrawingWindowOpen()) {
        entry::message(kDrawingOpen);
        return false;
    }
    return true;
}

// Hides the canvas as well as setting the text, since the canvas lies over the edit and would
// cover it.
void CMyOpenDlg::showPreviewText(const std::string& text) {
    item(kIdcOpenPreviewCanvas).show(false);
    SetEditText(kIdcOpenPreviewPane, text, true);
}

// Shows s.currentFile, which the caller must have set, as a drawing or as text depending on
// s.preview. After a failed load DrawPreview still runs: without records it hides the canvas, so
// the "Not Available..." text stays visible.
void CMyOpenDlg::loadPreviewOrText() {
    PartOpenState& s = OpenDialogState();
    if (s.preview) {
        SetEditText(kIdcOpenPreviewPane, "", true);
        if (!LoadPreview(s.currentFile))
            showPreviewText("Not Available...");
        DrawPreview();
    } else {
        // Lowered first so that "PART.PRT" is matched by ".prt".
        const std::string l = entry::lower(s.currentFile);
        const bool cad = l.find(".krq") != std::string::npos || l.find(".prt") != std::string::npos;
        showPreviewText(cad ? "Not Available..." : ReadFileHead(s.currentFile));
        ShowProgramHead(s.currentFile);
    }
}

// Rebuilds the panel from the chooser's present selection. The old text, records and current file
// are dropped first, so the early return for an open drawing window leaves no earlier preview on
// show.
void CMyOpenDlg::UpdatePreviewAndInfo() {
    PartOpenState& s = OpenDialogState();
    s.preview = item(kIdcOpenPreview).check() == 1;
    showPreviewText("");
    FreeDrawingRecords();
    s.currentFile.clear();
    if (DrawingWindowOpen()) {
        entry::message(kDrawingOpen);
        return;
    }
    std::vector<OpenListItem> selected;
    for (const ui::FilePickItem& i : ui::filePickItems())
        if (i.selected)
            selected.push_back({i.text, i.folder});
    s.selectedFolder = ui::filePickFolder();
    s.selectedPath = ui::filePickPathName();
    s.fallbackInfo = KeptInfoText(SelectionInfoText(s.selectedFolder, selected));
    bool display = false;
    // One selected part file gives kOpenOnePart and two or more items give kOpenSeveral.
    // Everything else gives kOpenNone: no selection, a single folder, or a single file that
    // IsPartFileName refuses.
    if (selected.size() == 1 && !selected.front().folder && IsPartFileName(s.selectedPath)) {
        // Must be set before loadPreviewOrText, which takes the file from the state and not from
        // an argument.
        s.currentFile = s.selectedPath;
        loadPreviewOrText();
        s.selection = kOpenOnePart;
        display = true;
    } else if (selected.size() > 1) {
        showPreviewText("[Multiple selected]");
        s.selection = kOpenSeveral;
    } else {
        showPreviewText("[None selected]");
        s.selection = kOpenNone;
    }
    item(kIdcOpenDisplay).enable(display && !DrawingWindowOpen());
    ShowPartInfo(s.currentFile);
}

// Works from the selection and current file stored by the last UpdatePreviewAndInfo; the chooser's
// list is not read again.
void CMyOpenDlg::OnPreviewCheck() {
    PartOpenState& s = OpenDialogState();
    s.preview = item(kIdcOpenPreview).check() == 1;
    showPreviewText("");
    FreeDrawingRecords();
    if (s.selection == kOpenNone) {
        showPreviewText("[None selected]");
        return;
    }
    // Also empty when several items are selected, since UpdatePreviewAndInfo fills it for a single
    // part file only.
    if (s.currentFile.empty())
        return;
    loadPreviewOrText();
}

// May overwrite the file head that loadPreviewOrText has just shown, so it has to run after it.
// Result 0 empties the pane, 1 puts in the program's text, and other results leave the pane as it
// is.
void CMyOpenDlg::ShowProgramHead(const std::string& path) {
    std::string text;
    const int r = ProgramHeadText(path, text);
    if (r == 0)
        SetEditText(kIdcOpenPreviewPane, "", true);
    else if (r == 1)
        SetEditText(kIdcOpenPreviewPane, text, true);
}

void CMyOpenDlg::ShowPartInfo(const std::string& path) {
    std::string text;
    PartInfoText(path, text);
    SetEditText(kIdcOpenInfoPane, text, true);
}

void CMyOpenDlg::SetEditText(int id, const std::string& text, bool replace) {
    ui::Control edit = item(id);
    if (!edit)
        return;
    // The limit holds for one call: of a 2000 character text the last 977 are dropped. When
    // appending, the text already in the edit is not counted.
    const std::string piece = text.substr(0, std::min<std::size_t>(text.size(), 1023));
    edit.setText(replace ? piece : edit.text() + piece);
}

// Can be called at any time, also from a resize before a file is chosen. Without records it hides
// the canvas, so the edit's text shows through.
void CMyOpenDlg::DrawPreview() {
    ui::Canvas* c = canvas(kIdcOpenPreviewCanvas);
    if (!c)
        return;
    const PartOpenState& s = OpenDialogState();
    if (!s.records || s.recordCount <= 0) {
        item(kIdcOpenPreviewCanvas).show(false);
        return;
    }
    c->clear(draw::rgb(255, 255, 255));
    c->dc().setPen(draw::rgb(0, 0, 0));
    const ui::Rect pane = item(kIdcOpenPreviewPane).rect();
    ::DrawPreview(c->dc(), pane.width(), pane.height());
    // Shown only once the drawing is done, because loadPreviewOrText may have been entered with
    // the canvas hidden.
    item(kIdcOpenPreviewCanvas).show(true);
    c->invalidate();
}

void CMyOpenDlg::EnableDisplayButtons() {
    item(kIdcOpenDisplay).enable(true);
    // The chooser's own buttons are switched together with "&Display"; DisableDisplayButtons does
    // the reverse for both.
    ui::filePickEnableButtons(true);
}

void CMyOpenDlg::DisableDisplayButtons() {
    item(kIdcOpenDisplay).enable(false);
    ui::filePickEnableButtons(false);
}

void CMyOpenDlg::OnDisplay() {
    // The viewer gets the path held in ViewerRequest(), read only after PrepareDisplayRequest has
    // accepted the chooser's path.
    if (PrepareDisplayRequest(ui::filePickPathName()))
        StartPreviewViewer(ViewerRequest().path);
}

// Looks at the whole list, not just the selected items, and stops at the first part file.
void CMyOpenDlg::enablingRules() {
    bool any = false;
    for (const ui::FilePickItem& i : ui::filePickItems())
        if (IsPartFileName(i.text)) {
            any = true;
            break;
        }
    item(kIdcOpenSelectAll).enable(any);
}

void CMyOpenDlg::onSize(int, int) {
    DrawPreview();
}

int AddPartsWithOpenDialog() {
    if (DrawingWindowOpen()) {
        entry::message(kDrawingOpen);
        return 0;
    }
    EntrySettings& settings = WorkbenchEntrySettings();
    std::string defaultExtension;
    // PartOpenFilter also fills defaultExtension, so it must run before the dialog is constructed
    // with it.
    const std::string filter =
        PartOpenFilter(PartFileType(), GetNestingMode(), settings.ncExtension, defaultExtension);
    RestoreInputDirectory();
    int result = 0;
    {
        // The dialog belongs to the parts-entry view's window.
        CMyOpenDlg dialog(true, defaultExtension, "", filter,
                          dynamic_cast<ui::Window*>(CurrentEntryView()));
        dialog.title = "Select";
        dialog.initialFolder = settings.inputFolder;
        const int answer = dialog.DoModal();
        // The dialog object lives on to the end of the block, so it is unregistered here, before
        // the message below; its destructor then finds nothing to clear.
        CurrentOpenDialog() = nullptr;
        if (DrawingWindowOpen())
            entry::message("Drawing window is still open. \nPlease close drawing window. ");
        if (answer == ui::kIdOk)
            result = TakeOpenDialogSelection(dialog.paths);
    }
    // The records of the last preview outlive the dialog object, so they are freed here after OK
    // and Cancel alike.
    FreeDrawingRecords();
    return result;
}

} // namespace workbench
