// The G-code edit dialogs.
#include "replay/edit/gcodeeditdlgs.h"

#include "replay/app/replaystate.h"
#include "replay/edit/findreplace.h"
#include "replay/edit/workcopy.h"
#include "replay/panel/gcodepanel.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <vector>

namespace {

// Three dialogs that change lines of the work copy at the request of the G-code panel. Edit and
// Insert act on the current step line through EditWorkLine and close only when it succeeds;
// Replace stays open, searches the panel's list and changes both the list items and the work copy.
// The texts pass through the shared EditBuffers, so a search outlives its dialog. List items count
// from 0 and work lines from 1, which is why an index gets 1 added on its way to a line function.
constexpr int kEditTextLimit = 254;

std::string listItemOf(int line, const std::string& text) {
    char head[16];
    std::snprintf(head, sizeof head, "%04d:  ", line);
    return head + text;
}

} // namespace

// One set of buffers is made at the first call and shared by the dialogs, so references to it stay
// valid after a dialog has closed.
GcodeEditBuffers& EditBuffers() {
    static GcodeEditBuffers buffers;
    return buffers;
}

// ---- Edit G-code (134) ----

CEditGcodeDlg::CEditGcodeDlg(CGcodePanelDlg& panel)
    : ui::Dialog("Edit G-code", 240, 62), panel_(panel) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "G-code:", 7, 7, 60, 8);
    add(ControlKind::Edit, kIdcGcodeText, "", 7, 18, 226, 12);
    add(ControlKind::DefPushButton, ui::kIdOk, "&Replace", 129, 40, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 183, 40, 50, 14);
    add(ControlKind::PushButton, kIdcDeleteLines, "&Delete Line(s)", 7, 40, 56, 14,
        ui::kStyleHidden);
    add(ControlKind::PushButton, kIdcDeleteSelected, "Delete &Selected", 67, 40, 56, 14,
        ui::kStyleHidden);
    // These three hidden buttons lie exactly on Delete Line(s), Delete Selected and Replace, so
    // only one button of each pair can sensibly be shown.
    add(ControlKind::PushButton, kIdcInsertPrevious, "Insert &Previous", 7, 40, 56, 14,
        ui::kStyleHidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, kIdcInsertNext, "Insert &Next", 67, 40, 56, 14,
        ui::kStyleHidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, kIdcEditReplaceHidden, "&Replace", 129, 40, 50, 14,
        ui::kStyleHidden | ui::kStyleDisabled);
    item(kIdcGcodeText).setLimitText(kEditTextLimit);
    onClicked(kIdcDeleteLines, [this] { deleteSelected(); });
    onClicked(kIdcDeleteSelected, [this] { deleteSelected(); });
}

// The text buffer describes a single line, so with no line or several lines selected the field
// stays empty and Replace is disabled.
bool CEditGcodeDlg::onInitDialog() {
    const bool one = panel_.SelectedItems().size() == 1;
    item(ui::kIdOk).enable(one);
    item(kIdcGcodeText).enable(one);
    item(kIdcGcodeText).setText(one ? EditBuffers().currentLine : std::string());
    return true;
}

void CEditGcodeDlg::onOK() {
    // Keeps one text from being written when the selection was not a single line.
    if (!item(ui::kIdOk).enabled())
        return;
    std::string text = item(kIdcGcodeText).text();
    if (text.size() > kEditTextLimit)
        text.resize(kEditTextLimit);
    EditBuffers().currentLine = text;
    // When the write fails the dialog stays open with the typed text still in its field.
    if (EditWorkLine(ReplayState().step.line, text, kReplaceLine, 0))
        endDialog(ui::kIdOk);
}

// Closes with OK even when nothing is selected; a failed deletion leaves the dialog open and the
// selection as it was.
void CEditGcodeDlg::deleteSelected() {
    const std::vector<int> selected = panel_.SelectedItems();
    if (!selected.empty()) {
        if (!DeleteWorkLines(static_cast<int>(selected.size()), selected.data()))
            return;
        panel_.SelectLine(selected.front() + 1);
    }
    endDialog(ui::kIdOk);
}

int RunEditGcodeDialog(CGcodePanelDlg& panel) {
    // The line must be read before the dialog opens, because onInitDialog fills the field from
    // this buffer.
    if (ReadWorkLine(ReplayState().step.line, EditBuffers().currentLine) != 1)
        return ui::kIdCancel;
    CEditGcodeDlg dialog(panel);
    return dialog.doModal();
}

// ---- Insert G-code (136) ----

CInsertGcodeDlg::CInsertGcodeDlg(CGcodePanelDlg& panel)
    : ui::Dialog("Insert G-code ", 240, 84), panel_(panel) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "G-code:", 7, 7, 60, 8);
    add(ControlKind::Edit, kIdcGcodeText, "", 7, 18, 226, 12);
    add(ControlKind::GroupBox, ui::kIdStatic, "Insert location", 7, 36, 116, 28);
    add(ControlKind::Radio, kIdcPositionPrevious, "previous", 15, 48, 48, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcPositionNext, "next", 67, 48, 48, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "Insert", 129, 64, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 183, 64, 50, 14);
    item(kIdcGcodeText).setLimitText(kEditTextLimit);
    onClicked(kIdcPositionPrevious, [this] { after_ = false; });
    onClicked(kIdcPositionNext, [this] { after_ = true; });
}

bool CInsertGcodeDlg::onInitDialog() {
    EditBuffers().insert.clear();
    item(kIdcGcodeText).setText("");
    item(kIdcPositionPrevious).setCheck(1);
    item(kIdcPositionNext).setCheck(0);
    // onOK looks at after_ and not at the radio buttons, so it has to agree with the button
    // checked above.
    after_ = false;
    return true;
}

void CInsertGcodeDlg::onOK() {
    std::string text = item(kIdcGcodeText).text();
    if (text.size() > kEditTextLimit)
        text.resize(kEditTextLimit);
    EditBuffers().insert = text;
    if (EditWorkLine(ReplayState().step.line, text, after_ ? kInsertAfter : kInsertBefore, 0))
        endDialog(ui::kIdOk);
}

int RunInsertGcodeDialog(CGcodePanelDlg& panel) {
    CInsertGcodeDlg dialog(panel);
    return dialog.doModal();
}

// ---- Replace G-code (135) ----

CReplaceGcodeDlg::CReplaceGcodeDlg(CGcodePanelDlg& panel)
    : ui::Dialog("Replace G-code ", 256, 76), panel_(panel) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Fi&nd what:", 7, 9, 52, 8);
    add(ControlKind::Edit, kIdcGcodeText, "", 62, 7, 126, 12);
    add(ControlKind::Static, ui::kIdStatic, "Re&place with:", 7, 27, 52, 8);
    add(ControlKind::Edit, kIdcReplaceWith, "", 62, 25, 126, 12);
    add(ControlKind::DefPushButton, ui::kIdOk, "&Find Next", 196, 6, 54, 14);
    add(ControlKind::PushButton, kIdcReplaceOne, "&Replace", 196, 23, 54, 14);
    add(ControlKind::PushButton, kIdcReplaceAll, "Replace &All", 196, 40, 54, 14);
    add(ControlKind::PushButton, kIdcReplaceClose, "&Close", 196, 57, 54, 14);
    add(ControlKind::PushButton, kIdcFindNextHidden, "&Find Next", 196, 6, 54, 14,
        ui::kStyleHidden);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 196, 57, 54, 14, ui::kStyleHidden);
    item(kIdcGcodeText).setLimitText(kEditTextLimit);
    item(kIdcReplaceWith).setLimitText(kEditTextLimit);
    // Stores the search text at each change, so it is kept even if the dialog is closed without a
    // search.
    onChanged(kIdcGcodeText, [this] {
        EditBuffers().search = EditText(item(kIdcGcodeText).text());
        const bool any = !EditBuffers().search.empty();
        for (int id : {int(ui::kIdOk), int(kIdcReplaceOne), int(kIdcReplaceAll)})
            item(id).enable(any);
    });
    onClicked(kIdcFindNextHidden, [this] { FindNext(); });
    onClicked(kIdcReplaceOne, [this] { Replace(); });
    onClicked(kIdcReplaceAll, [this] { ReplaceAll(); });
    onClicked(kIdcReplaceClose, [this] { endDialog(ui::kIdCancel); });
}

bool CReplaceGcodeDlg::onInitDialog() {
    const std::string search = EditBuffers().search;
    item(kIdcGcodeText).setText(search);
    const bool any = !search.empty();
    for (int id : {int(ui::kIdOk), int(kIdcReplaceOne), int(kIdcReplaceAll)})
        item(id).enable(any);
    return true;
}

void CReplaceGcodeDlg::onOK() {
    if (item(ui::kIdOk).enabled())
        FindNext();
}

// Searches from the caret to the end of the list without wrapping round. With the caret on item 4
// the search begins at item 4 when nothing was found yet, and at item 5 after a find, so the same
// item is not reported twice. A failed search leaves the selection and the found flag unchanged.
bool CReplaceGcodeDlg::FindNext(bool report) {
    GcodeEditBuffers& b = EditBuffers();
    b.search = EditText(item(kIdcGcodeText).text());
    ui::Control list = panel_.list();
    int start = list.caretIndex();
    if (start < 0)
        start = 0;
    else if (b.found)
        ++start;
    const int n = list.count();
    for (int i = start; i < n; ++i) {
        if (!ItemMatchesForFind(list.itemText(i), b.search))
            continue;
        panel_.ClearSelection(0, n - 1);
        panel_.SelectLine(i + 1);
        // Set after the selecting, since a selection in the panel's list clears this flag.
        b.found = true;
        panel_.DrawCurrent();
        return true;
    }
    if (report)
        disp_error("Cannot find !! ");
    return false;
}

// The list text and the work line are replaced separately: the line is read afresh from the work
// copy, so what is written back never comes from the displayed item.
bool CReplaceGcodeDlg::replaceItem(int index) {
    const GcodeEditBuffers& b = EditBuffers();
    ui::Control list = panel_.list();
    std::string line = ItemLineText(list.itemText(index));
    ReplaceEveryOccurrence(line, b.search, b.replacement);
    list.setItemText(index, listItemOf(index + 1, line));
    std::string work;
    if (ReadWorkLine(index + 1, work) != 1)
        return false;
    ReplaceEveryOccurrence(work, b.search, b.replacement);
    return EditWorkLine(index + 1, work, kReplaceLine, 0) == 1;
}

void CReplaceGcodeDlg::Replace() {
    GcodeEditBuffers& b = EditBuffers();
    // The first press only finds, so the operator sees the line before a second press changes it.
    if (!b.found) {
        FindNext();
        return;
    }
    b.search = EditText(item(kIdcGcodeText).text());
    b.replacement = EditText(item(kIdcReplaceWith).text());
    ui::Control list = panel_.list();
    const int index = list.caretIndex();
    // Tested again because the search field or the caret may have changed since the find.
    if (index < 0 || list.itemText(index).find(b.search) == std::string::npos) {
        disp_error("Cannot find !! ");
        return;
    }
    if (!replaceItem(index))
        return;
    // The found flag is still set, so FindNext goes on behind this item: after item 4 it starts at
    // item 5, and a replacement that contains the search text is not hit again.
    panel_.SetCurrent(index);
    // The search runs silently here so that its message comes only after the new simulation.
    const bool more = FindNext(false);
    panel_.ResimulateAfterEdit();
    if (!more)
        disp_error("Cannot find !! ");
}

void CReplaceGcodeDlg::ReplaceAll() {
    GcodeEditBuffers& b = EditBuffers();
    // Both fields are read here, so the method also works when called directly with the fields
    // just filled.
    b.search = EditText(item(kIdcGcodeText).text());
    b.replacement = EditText(item(kIdcReplaceWith).text());
    ui::Control list = panel_.list();
    const int remembered = list.caretIndex();
    // Every matching item's line is replaced as Replace does it, in one rewrite of the work copy
    // whose undo copy takes back only the last line.
    std::vector<int> lines;
    const int n = list.count();
    for (int i = 0; i < n; ++i) {
        // The test for an empty search is needed because an empty text would match every item.
        if (b.search.empty() || list.itemText(i).find(b.search) == std::string::npos)
            continue;
        std::string line = ItemLineText(list.itemText(i));
        ReplaceEveryOccurrence(line, b.search, b.replacement);
        list.setItemText(i, listItemOf(i + 1, line));
        lines.push_back(i + 1);
    }
    if (remembered >= 0)
        panel_.SetCurrent(remembered);
    if (lines.empty()) {
        disp_error("Cannot find !! ");
        return;
    }
    // The function given here runs on the texts of the work copy, not on the list items already
    // changed above. A count of 0 ends the method without a new simulation or a closing message.
    const int count = ReplaceWorkLines(
        lines, [&b](std::string& text) { ReplaceEveryOccurrence(text, b.search, b.replacement); });
    if (count == 0)
        return;
    panel_.ResimulateAfterEdit();
    char text[64];
    std::snprintf(text, sizeof text, "%d strings replaced ", count);
    disp_error(text);
}

int RunReplaceGcodeDialog(CGcodePanelDlg& panel) {
    CReplaceGcodeDlg dialog(panel);
    dialog.doModal();
    // The dialog's own result is dropped, since its replacements have already been simulated.
    return ui::kIdCancel;
}
