// The controls the machine pages share: the clamp group, the laser path group and the tooling file
// controls, each built, exchanged and handled one way on every page.
#include "extlibs/setup/setuppages.h"

#include "platform/ui/filepick.h"

using namespace nstsetup;
using ui::ControlKind;

namespace {

// The corner radios in their template order: upper left, upper right, lower left, lower right.
constexpr int kCornerIds[] = {kIdcCornerUpLeft, kIdcCornerUpRight, kIdcCornerLowLeft,
                              kIdcCornerLowRight};

} // namespace

// Builds and exchanges the control groups that several machine pages use, so that a page supplies
// only a position and its own data. The build methods run in a page's constructor, and the
// exchange methods run from its exchange() in both directions. Clamp edits and corner radios are
// matched to their data by array position, so the order of the id tables matters. The tooling
// handlers work on the page's objects by reference and on the shared ConfEdit.
void MachinePage::yesNoRow(std::string_view text, int yesId, int noId, int x, int y,
                           int labelWidth) {
    label(text, x, y + 1, labelWidth);
    yesNo(yesId, noId, x + labelWidth + 2, y);
}

void MachinePage::clampGroup(int x, int y, int width) {
    group("Clamp Locations", x, y, width, 66);
    const char* labels[] = {"Clamp 1 :", "Clamp 2 :", "Clamp 3 :", "Clamp 4 :"};
    // Rows are 13 units apart, which puts the edits at y + 12, 25, 38 and 51 inside the 66 high
    // box.
    for (int i = 0; i < 4; ++i) {
        label(labels[i], x + 8, y + 14 + i * 13, 40);
        edit(kClampIds[i], x + 50, y + 12 + i * 13, 50);
    }
}

void MachinePage::exchangeClamps(ui::DataExchange& dx, std::array<std::string, 4>& texts) {
    for (int i = 0; i < 4; ++i) {
        dx.text(kClampIds[i], texts[static_cast<std::size_t>(i)]);
        dx.maxChars(texts[static_cast<std::size_t>(i)], kClampTextLimit);
    }
}

void MachinePage::laserPathGroup(int x, int y, int width) {
    group("Path", x, y, width, 82);
    label("Start Corner :", x + 8, y + 22, 52);
    // The sheet: the corner radios sit on its corners.
    add(ControlKind::Static, ui::kIdStatic, "", x + 70, y + 13, 44, 26, ui::kStyleSunken);
    // The entries follow the order of kCornerIds. Each 10 by 10 radio is centred within one unit
    // of a sheet corner: the first has its centre at x + 69, y + 14, next to the corner at x + 70,
    // y + 13.
    const int corners[][2] = {
        {x + 64, y + 9}, {x + 110, y + 9}, {x + 64, y + 33}, {x + 110, y + 33}};
    for (int i = 0; i < 4; ++i)
        add(ControlKind::Radio, kCornerIds[i], "", corners[i][0], corners[i][1], 10, 10,
            i == 0 ? ui::kStyleGroup : 0u);
    label("Keep Grid (tight grid) :", x + 8, y + 51, 84);
    add(ControlKind::Radio, kIdcKeepGridYes, "Yes", x + 94, y + 50, 28, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcKeepGridNo, "No", x + 124, y + 50, 26, 10);
    label("Grid Direction :", x + 8, y + 65, 60);
    add(ControlKind::Radio, kIdcGridHorizontal, "Horizontal", x + 70, y + 64, 50, 10,
        ui::kStyleGroup);
    add(ControlKind::Radio, kIdcGridVertical, "Vertical", x + 122, y + 64, 40, 10);
}

void MachinePage::exchangeLaserPath(ui::DataExchange& dx, LaserPathLayout& layout) {
    // The layout holds a control id, while the radio group works with a position, so the id is
    // translated first: 1319, lower left, becomes 2. An id that is not in the table leaves -1, no
    // radio checked.
    int corner = -1;
    for (int i = 0; i < 4; ++i)
        if (kCornerIds[i] == layout.corner)
            corner = i;
    dx.radio(kIdcCornerUpLeft, corner);
    // Only saving may change the layout. Position 2 turns back into 1319, and no selection becomes
    // 0, which code() stores as upper right.
    if (dx.saving())
        layout.corner = corner >= 0 ? kCornerIds[corner] : 0;
    exchangeYesNo(dx, *this, kIdcKeepGridYes, kIdcKeepGridNo, layout.keepGrid);
    // Vertical is the yes side although Horizontal stands first in the group.
    exchangeYesNo(dx, *this, kIdcGridVertical, kIdcGridHorizontal, layout.vertical);
}

void MachinePage::toolingFileGroup(int x, int y, int width, bool listShown) {
    const unsigned hidden = ui::kStyleHidden | ui::kStyleDisabled;
    add(ControlKind::GroupBox, ui::kIdStatic, "DXF Auto Tool Fit", x, y, width, 30,
        listShown ? 0u : ui::kStyleHidden);
    add(ControlKind::Static, ui::kIdStatic, "ATF Setup :", x + 8, y + 14, 40, 8, ui::kStyleHidden);
    add(ControlKind::Edit, kIdcTcfPath, "", x + 50, y + 12, 60, 12, hidden | ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcTcfPick, "...", x + 112, y + 12, 14, 12, hidden);
    add(ControlKind::PushButton, kIdcTcfEdit, "&Edit...", x + 128, y + 12, 34, 12, hidden);
    // This button covers part of the place of the path edit, so the two must not be visible
    // together; without listShown the whole group is hidden.
    add(ControlKind::PushButton, kIdcTcfList, "Edit &TCF File List...", x + 8, y + 12, 90, 14,
        listShown ? 0u : hidden);
}

// `tooling` and `enables` are captured by reference and must outlive the handlers, while `laser`
// is copied.
void MachinePage::watchToolingFile(ToolingFileControls& tooling, ControlEnables& enables,
                                   int laser) {
    onClick(kIdcTcfPick, [this, &tooling, &enables] {
        ui::FilePickOptions options;
        options.title = kStrTcfPickTitle;
        options.filter = kTcfPickFilter;
        options.defaultExtension = kTcfPickExtension;
        options.folder = ToolingFileControls::pickFolder(TheConfEdit());
        std::vector<std::string> paths;
        if (ui::FilePick(options, paths) != 1 || paths.empty())
            return;
        // The chosen path goes into ConfEdit at once, without waiting for onOK(). The edit and the
        // enabling are then refreshed by hand, since chosen() changes only data.
        tooling.chosen(TheConfEdit(), paths.front(), enables);
        item(kIdcTcfPath).setText(tooling.text);
        updateEnabling();
    });
    onClick(kIdcTcfEdit, [laser] { ToolingFileControls::edit(TheConfEdit(), laser); });
    onClick(kIdcTcfList, [] { ToolingFileControls::editList(TheConfEdit()); });
}
