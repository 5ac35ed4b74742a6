// Dialog 135: the G-code of a pattern, line by line.
#include "datamanager/dialogs/gcodelist.h"

#include "datamanager/main/planutil.h"
#include "datamanager/main/smalldialogs.h"

namespace nstplan {

// Shows the lines of one NC text in a list box: the constructor keeps the path, and onInitDialog()
// shows it in capitals and lets ReadGcodeListLines() collect the lines from the path as it was
// given.
CGcodeListDlg::CGcodeListDlg(std::string path)
    : ui::Dialog("Nesting Data Manager - G-code ", 300, 220), path_(std::move(path)) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "File Name:", 10, 10, 40, 10);
    add(ControlKind::Edit, kIdcPath, "", 52, 8, 238, 13, ui::kStyleReadOnly);
    add(ControlKind::ListBox, kIdcLines, "", 10, 28, 280, 164);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 125, 200, 50, 14);
}

bool CGcodeListDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    item(kIdcPath).setText(Upper(path_));
    // Without a path nothing is read and the list stays empty.
    if (!path_.empty()) {
        ui::Control list = item(kIdcLines);
        list.resetContent();
        std::vector<std::string> lines;
        ReadGcodeListLines(path_, lines);
        for (const std::string& line : lines)
            list.addString(line);
    }
    return true;
}

} // namespace nstplan
