// The batch result viewers as dialogs: one read-only grid dialog (control 1000) that shows a
// viewer document of results/batchviewers.h — the parts status (154), the pattern list (155) and
// the pattern parts (159) — with the buttons of each.
#pragma once

#include "workbench/results/batchviewers.h"

#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

#include <functional>
#include <string>
#include <vector>

namespace workbench {

// Control ids of the viewers.
enum : int {
    kIdcViewerGrid = 1000,
    kIdcPartsInfo = 1107,
    kIdcWarningInfo = 1108,
    kIdcErrorInfo = 1109,
    kIdcPartPath = 1151,
};

// One viewer: its caption, columns, initial row count, rows, and its buttons beside "Close"
// (each acts on the current data row, 1-based, when that row holds an entry).
struct ViewerLayout {
    std::string caption;
    std::vector<ViewerColumn> columns;
    int initialRows = 13;
    std::vector<ViewerRow> rows;
    struct Button {
        int id;
        const char* label;
        std::function<void(int row)> action;
    };
    std::vector<Button> buttons;
    // The MRP viewer's static text 1151 under the grid: the text of the current data row (empty
    // on a row without entry). Not set: no such text.
    std::function<std::string(int row)> rowNote = {};
};

class CBatchViewerDlg : public ui::Dialog {
  public:
    explicit CBatchViewerDlg(ViewerLayout layout);
    ui::Grid& grid() { return *grid_; }

  protected:
    bool onInitDialog() override;

  private:
    void fillGrid();
    void showNote(int row);
    ViewerLayout layout_;
    ui::Grid* grid_ = nullptr;
};

// The viewers of a batch file and of one of its patterns; 0 when the file cannot be read (the
// readers' messages), else the dialog's result.
int ShowPartsStatus(const std::string& name, const std::string& mrpPath);
// The MRP viewer (153): the file read into an empty table of its own; the workbench's regular
// table is put back when it closes.
int ShowMrpFileDialog(const std::string& mrpPath);
int ShowPatternList(const std::string& name);
int ShowPatternParts(int pattern);

// The layouts the dialogs are built from (after the documents were loaded).
ViewerLayout MrpViewerLayout(const std::string& mrpPath);
ViewerLayout PartsStatusLayout(const std::string& name);
ViewerLayout PatternListLayout(const std::string& name);
ViewerLayout PatternPartsLayout(const std::string& patternName);

} // namespace workbench
