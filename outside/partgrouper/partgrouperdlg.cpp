// The nesting-group stand-in's dialog.
#include "outside/partgrouper/partgrouperdlg.h"

#include "datalib/nsformat.h"

namespace partgrouper {

using ui::ControlKind;

// Shows the lines in a multi-select list whose selection is the storage group. The constructor
// places the controls and connects the handlers, onInitDialog fills them, and showCounts refreshes
// the counts after a change. List items follow the order of lines_, so a selected index is also a
// table line's index. onOK copies the selection and the path into members, where the caller reads
// them after doModal.
std::string CountsText(int storage, int nesting) {
    return NsFormat("Storage: %d   Nesting: %d", storage, nesting);
}

CPartGrouperDlg::CPartGrouperDlg(std::vector<GroupLine> lines, std::string storagePath)
    : ui::Dialog("Nesting Group", 260, 236), lines_(std::move(lines)),
      path_(std::move(storagePath)) {
    add(ControlKind::Static, ui::kIdStatic, "Select the parts of the &storage group:", 7, 7, 180,
        9);
    add(ControlKind::ListBox, kIdcGroupParts, "", 7, 18, 190, 150, ui::kStyleMultiSelect);
    add(ControlKind::PushButton, kIdcGroupAll, "Select &All", 203, 18, 50, 14);
    add(ControlKind::PushButton, kIdcGroupNone, "&Clear", 203, 36, 50, 14);
    add(ControlKind::Static, kIdcGroupCounts, "", 7, 172, 190, 9);
    add(ControlKind::Static, ui::kIdStatic, "Storage &database:", 7, 190, 64, 9);
    add(ControlKind::Edit, kIdcGroupStorage, "", 72, 188, 181, 13);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 149, 214, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 203, 214, 50, 14);
    onChanged(kIdcGroupParts, [this] { showCounts(); });
    onClicked(kIdcGroupAll, [this] {
        ui::Control list = item(kIdcGroupParts);
        // An empty list would otherwise give a range ending at -1.
        if (list.count() > 0)
            list.selectRange(0, list.count() - 1, true);
        showCounts();
    });
    onClicked(kIdcGroupNone, [this] {
        ui::Control list = item(kIdcGroupParts);
        if (list.count() > 0)
            list.selectRange(0, list.count() - 1, false);
        showCounts();
    });
}

bool CPartGrouperDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::Control list = item(kIdcGroupParts);
    list.setTabStops({110, 160});
    std::vector<std::string> items;
    // Tabs separate the three columns, which the two tab stops above align.
    for (const GroupLine& line : lines_)
        items.push_back(line.file + "\t" + line.part + "\t" + std::to_string(line.quantity));
    list.setItems(items);
    item(kIdcGroupStorage).setText(path_);
    item(kIdcGroupStorage).setLimitText(255);
    showCounts();
    list.setFocus();
    return false;
}

void CPartGrouperDlg::showCounts() {
    // Whatever is not selected counts as nesting: 2 of 5 lines selected show 2 and 3.
    const int storage = static_cast<int>(item(kIdcGroupParts).selectedItems().size());
    item(kIdcGroupCounts).setText(CountsText(storage, static_cast<int>(lines_.size()) - storage));
}

void CPartGrouperDlg::onOK() {
    // Taken before endDialog, while the controls can still be read.
    chosen_ = item(kIdcGroupParts).selectedItems();
    std::string path = item(kIdcGroupStorage).text();
    // Only blanks at the ends are dropped; those inside a path stay, and a path of blanks alone
    // becomes empty.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!path.empty() && blank(path.back()))
        path.pop_back();
    std::size_t start = 0;
    while (start < path.size() && blank(path[start]))
        ++start;
    path_ = path.substr(start);
    endDialog(ui::kIdOk);
}

} // namespace partgrouper
