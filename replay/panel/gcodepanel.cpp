// The G-code panel's list and buttons.
#include "replay/panel/gcodepanel.h"

CGcodePanelDlg::CGcodePanelDlg() : ui::Dialog("G-Code", 220, 250) {
    add(ui::ControlKind::ListBox, kIdcGcodeList, "", 4, 4, 212, 210, ui::kStyleMultiSelect);
    add(ui::ControlKind::PushButton, kIdcGcodeInsert, "&Insert", 4, 220, 50, 14);
    add(ui::ControlKind::PushButton, kIdcGcodeDelete, "&Delete", 58, 220, 50, 14);
    add(ui::ControlKind::PushButton, kIdcGcodeEdit, "&Edit", 112, 220, 50, 14);
    add(ui::ControlKind::PushButton, kIdcGcodeFind, "&Find", 166, 220, 50, 14);
    onChanged(kIdcGcodeList, [this] { EnableEditButtons(); });
}

void CGcodePanelDlg::SetLines(const std::vector<std::string>& lines) {
    ui::Control l = list();
    l.resetContent();
    for (const std::string& line : lines)
        l.addString(line);
}

void CGcodePanelDlg::EnableEditButtons() {
    const std::size_t n = SelectedItems().size();
    item(kIdcGcodeInsert).enable(n == 1);
    item(kIdcGcodeDelete).enable(n >= 1);
    item(kIdcGcodeEdit).enable(n == 1);
    item(kIdcGcodeFind).enable(n == 1);
}

int CGcodePanelDlg::Count() const {
    return list().count();
}

void CGcodePanelDlg::SetTopIndex(int index) {
    top_ = index;
}

void CGcodePanelDlg::SetCurrent(int index) {
    ui::Control l = list();
    if (index < 0 || index >= l.count())
        return;
    for (int i : SelectedItems())
        l.setSelected(i, false);
    l.setSelected(index, true);
    l.setCurSel(index);
}

std::vector<int> CGcodePanelDlg::SelectedItems() const {
    std::vector<int> items;
    ui::Control l = list();
    for (int i = 0; i < l.count(); ++i)
        if (l.isSelected(i))
            items.push_back(i);
    return items;
}

void CGcodePanelDlg::ClearSelection(int first, int last) {
    ui::Control l = list();
    for (int i = std::max(0, first); i <= last && i < l.count(); ++i)
        l.setSelected(i, false);
}
