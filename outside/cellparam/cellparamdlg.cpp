// The JRW cell parameter stand-in's dialog.
#include "outside/cellparam/cellparamdlg.h"

namespace cellparam {

using ui::ControlKind;

namespace {

// The largest value a field takes (a cell is metres long, its load tonnes).
constexpr double kLargestValue = 100000.0;

} // namespace

CCellParamDlg::CCellParamDlg(const JrwParameters& parameters, int metric, int editable)
    : ui::Dialog("JRW Parameters", 220, 190), parameters_(parameters), metric_(metric ? 1 : 0),
      editable_(editable), values_(ValuesOf(parameters, metric)) {
    const char* length = metric_ ? "mm" : "inch";
    // Without editing the fields are read-only, so their values still show.
    const unsigned edit = editable_ ? 0u : ui::kStyleReadOnly;
    add(ControlKind::Static, kIdcCellUnit, metric_ ? "Unit: Metric" : "Unit: Inch", 7, 7, 120, 9);
    struct Row {
        int id;
        const char* label;
        const char* unit;
    };
    const Row rows[] = {
        {kIdcCellTableX, "Table &X:", length},
        {kIdcCellTableY, "Table &Y:", length},
        {kIdcCellStackHeight, "Max. stack &height:", length},
        {kIdcCellPalletLoad, "Max. pallet &load:", metric_ ? "kg" : "lb"},
    };
    // Each row is 18 units high: the rows start at 22, 40, 58 and 76 and leave y at 94. The
    // material list then runs from 107 to 169, inside the dialog's height of 190. Another row
    // would push everything below it down by 18.
    int y = 22;
    for (const Row& row : rows) {
        add(ControlKind::Static, ui::kIdStatic, row.label, 7, y + 2, 72, 9);
        add(ControlKind::Edit, row.id, "", 82, y, 70, 13, edit);
        add(ControlKind::Static, ui::kIdStatic, row.unit, 156, y + 2, 24, 9);
        y += 18;
    }
    add(ControlKind::Static, ui::kIdStatic, "Materials (specific gravity):", 7, y + 2, 120, 9);
    add(ControlKind::ListBox, kIdcCellMaterials, "", 7, y + 13, 145, 62);
    // When the values are only shown, Save is disabled and Cancel remains to close the dialog.
    add(ControlKind::DefPushButton, ui::kIdOk, "&Save", 163, y + 13, 50, 14,
        editable_ ? 0u : ui::kStyleDisabled);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 163, y + 31, 50, 14);
}

bool CCellParamDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::Control list = item(kIdcCellMaterials);
    // The tab stop places the second column; it works with the tab character put between name and
    // gravity below.
    list.setTabStops({80});
    for (const std::string& line : parameters_.materials) {
        // "SPCC, 7.85": the name and its gravity in two columns.
        std::string shown = line;
        const std::size_t comma = shown.find(',');
        // A line without a comma is listed as it stands, in the first column.
        if (comma != std::string::npos) {
            // Skips the blanks after the comma. When nothing follows, as in "SPCC,", the result is
            // npos, and substr(npos) would throw, so the second column is left empty instead.
            const std::size_t value = shown.find_first_not_of(" \t", comma + 1);
            shown = shown.substr(0, comma) + "\t" +
                    (value == std::string::npos ? std::string() : shown.substr(value));
        }
        list.addString(shown);
    }
    item(kIdcCellTableX).setFocus();
    // False, after the MFC convention, says that the focus has been set here and should not be
    // moved to the first control.
    return false;
}

// Runs in both directions: saving reads the fields into values_, otherwise values_ fills the
// fields. CellParam fetches the result through values() after OK.
void CCellParamDlg::exchange(ui::DataExchange& dx) {
    for (const auto& [id, value] :
         {std::pair<int, double*>{kIdcCellTableX, &values_.tableX},
          std::pair<int, double*>{kIdcCellTableY, &values_.tableY},
          std::pair<int, double*>{kIdcCellStackHeight, &values_.stackHeight},
          std::pair<int, double*>{kIdcCellPalletLoad, &values_.palletLoad}}) {
        if (dx.saving()) {
            dx.text(id, *value);
            // The lower bound keeps out zero and negative entries. The range is applied on saving
            // only, so a value from the file that lies outside it is still displayed.
            dx.range(*value, 0.001, kLargestValue);
        } else {
            std::string text = FormatValue(*value);
            dx.text(id, text);
        }
    }
}

} // namespace cellparam
