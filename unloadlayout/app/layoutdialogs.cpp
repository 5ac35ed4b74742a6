// The Transform and reference grid dialogs of the drawing side.
#include "unloadlayout/app/layoutdialogs.h"

#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/machineparams.h"
#include "unloadlayout/core/runmode.h"

#include "outside/trayrectenroll/trayrectenroll.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The program's Transform dialog, the position it shows and whether its last Apply moved.
struct TransformState {
    DlgPopTransform* dialog = nullptr;
    // Untruncated and in the display unit, unlike the edit fields, which get three decimals.
    // OnApply measures the move from these values.
    double shownX = 0;
    double shownY = 0;
    // 1 after an Apply that moved, back to 0 on the next edit. It keeps OK from running Apply a
    // second time, and it outlives the dialog because this state is global.
    int applied = 0;
};
TransformState g_transform;

// The pop-up point's offset of the dialog (pixels).
constexpr int kTransformOffsetX = 1;
constexpr int kTransformOffsetY = 20;

// Cuts toward zero instead of rounding: 12.3456 becomes 12345.6, then 12345, then 12.345, and
// -1.2345 becomes -1.234.
double truncateTo3(double v) {
    return std::trunc(v * 1000.0) / 1000.0;
}

void repaintCanvas() {
    if (Canvas* canvas = Canvas::Instance())
        canvas->Repaint();
}

} // namespace

// ---- Transform ----

DlgPopTransform::DlgPopTransform() : ui::ModelessDialog("Transform", 130, 66) {
    using ui::ControlKind;
    add(ControlKind::GroupBox, ui::kIdStatic, "Move To", 7, 5, 70, 52);
    add(ControlKind::Static, ui::kIdStatic, "X", 14, 21, 10, 8);
    add(ControlKind::Edit, kIdcTransformX, "", 26, 19, 44, 12);
    add(ControlKind::Static, ui::kIdStatic, "Y", 14, 38, 10, 8);
    add(ControlKind::Edit, kIdcTransformY, "", 26, 36, 44, 12);
    add(ControlKind::PushButton, kIdcTransformApply, "&Apply", 84, 8, 40, 14);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 84, 26, 40, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Close", 84, 44, 40, 14);
    onClicked(kIdcTransformApply, [this] { OnApply(); });
    // LoadFields writes the edits too, so both change handlers leave while loading_ is set.
    // Without that test each Refresh would clear the applied flag and OK would apply again.
    onChanged(kIdcTransformX, [this] {
        if (loading_)
            return;
        item(kIdcTransformApply).enable(true);
        g_transform.applied = 0;
    });
    onChanged(kIdcTransformY, [this] {
        if (loading_)
            return;
        item(kIdcTransformApply).enable(true);
        item(ui::kIdOk).enable(true);
        g_transform.applied = 0;
    });
}

// Runs for a dialog that deletes itself as well as for CloseTransformDialog. The comparison leaves
// the global pointer alone when it belongs to another instance.
DlgPopTransform::~DlgPopTransform() {
    if (g_transform.dialog == this)
        g_transform.dialog = nullptr;
}

bool DlgPopTransform::onInitDialog() {
    LoadFields();
    // Without a canvas the dialog keeps its default position. With a pop-up point of (100, 50) it
    // goes to (101, 70).
    if (Canvas* canvas = Canvas::Instance()) {
        int x = 0, y = 0;
        canvas->GetPopupPoint(x, y);
        moveTo(x + kTransformOffsetX, y + kTransformOffsetY);
    }
    return true;
}

void DlgPopTransform::exchange(ui::DataExchange& dx) {
    // The limits apply to the numbers as displayed, so the largest target is 9999 millimetres in
    // metric mode and 9999 inches in inch mode.
    dx.text(kIdcTransformX, x_);
    dx.range(x_, 0.0, 9999.0);
    dx.text(kIdcTransformY, y_);
    dx.range(y_, 0.0, 9999.0);
}

void DlgPopTransform::LoadFields() {
    loading_ = true;
    updateData(false);
    loading_ = false;
}

// Reads the position afresh from the selection's extents, so it must run after anything that moves
// or changes the selection. Text typed but not applied is overwritten.
void DlgPopTransform::Refresh() {
    Canvas* canvas = Canvas::Instance();
    const bool selected = canvas && canvas->GetSelection().GetCount() > 0;
    if (selected) {
        Point low, high;
        canvas->GetSelection().GetExtents(low, high);
        double x = low.GetX(), y = low.GetY();
        // The extents are in centimetres here. The tiny addend keeps a product such as
        // 25.399999999 from being cut to 25.399 by truncateTo3; it comes out as 25.4.
        if (CurrentLayoutRunMode().metric) {
            x = x * 10 + 0.0000001;
            y = y * 10 + 0.0000001;
        }
        g_transform.shownX = x;
        g_transform.shownY = y;
        x_ = truncateTo3(x);
        y_ = truncateTo3(y);
    } else {
        g_transform.shownX = g_transform.shownY = 0;
        x_ = y_ = 0;
    }
    LoadFields();
    // After an Apply that moved, Apply waits for the next edit.
    item(kIdcTransformApply).enable(selected && g_transform.applied == 0);
    item(ui::kIdOk).enable(selected);
}

// Turns the typed target into a relative move, tests it with the canvas and then carries it out. A
// field that fails the exchange ends it before anything is changed.
void DlgPopTransform::OnApply() {
    if (!updateData(true))
        return;
    // The difference is still in the display unit: with 25.4 shown and 30 typed it is 4.6 mm,
    // which the metric branch turns into 0.46 cm for the canvas.
    double sx = x_ - g_transform.shownX, sy = y_ - g_transform.shownY;
    if (CurrentLayoutRunMode().metric) {
        sx *= 0.1;
        sy *= 0.1;
    }
    Canvas* canvas = Canvas::Instance();
    if (!canvas)
        return;
    // The members go back to the last shown position before either LoadFields call, so a refused
    // target does not stay in the fields.
    x_ = g_transform.shownX;
    y_ = g_transform.shownY;
    if (canvas->IsMoveBlocked(sx, sy)) {
        LayoutMessage(kInvalidUnloadLocation);
        LoadFields();
    } else {
        LoadFields();
        canvas->OffsetSelection(sx, sy);
        item(kIdcTransformApply).enable(false);
        g_transform.applied = 1;
    }
    // Reads the corner again after the move. The applied flag has to be set before this call, as
    // Refresh decides from it whether Apply is enabled.
    Refresh();
}

void DlgPopTransform::onOK() {
    // The dialog closes also when the Apply it runs was refused.
    if (g_transform.applied == 0)
        OnApply();
    destroyWindow();
}

void DlgPopTransform::onCancel() {
    destroyWindow();
}

// The dialog owns itself once its window goes, so it must be created with new, as
// OpenTransformDialog does. The destructor clears the global pointer, which lets the dialog be
// opened again.
void DlgPopTransform::onDestroyed() {
    delete this;
}

bool OpenTransformDialog() {
    if (g_transform.dialog)
        return false;
    g_transform.dialog = new DlgPopTransform();
    g_transform.dialog->create();
    // Refresh sets fields and buttons, so it comes after create. It replaces the zeros that
    // onInitDialog loaded.
    g_transform.dialog->Refresh();
    return true;
}

// Tests isOpen as well as the pointer, since the object can exist without an open window.
bool RefreshTransformDialog() {
    if (!g_transform.dialog || !g_transform.dialog->isOpen())
        return false;
    g_transform.dialog->Refresh();
    return true;
}

DlgPopTransform* TransformDialog() {
    return g_transform.dialog;
}

void CloseTransformDialog() {
    delete g_transform.dialog;
    g_transform.dialog = nullptr;
}

double TransformShownX() {
    return g_transform.shownX;
}

double TransformShownY() {
    return g_transform.shownY;
}

int TransformApplied() {
    return g_transform.applied;
}

// ---- Reference grid ----

DlgRefGrid::DlgRefGrid() : ui::Dialog("Option Reference Grid", 186, 110) {
    using ui::ControlKind;
    add(ControlKind::CheckBox, kIdcGridFlag, "Display reference grid line", 10, 8, 120, 10);
    add(ControlKind::Static, ui::kIdStatic, "Pitch X", 20, 26, 34, 8);
    add(ControlKind::Edit, kIdcPitchX, "", 56, 24, 50, 12);
    add(ControlKind::Static, kIdcPitchXUnit, "inch", 110, 26, 24, 8);
    add(ControlKind::Static, ui::kIdStatic, "Pitch Y", 20, 44, 34, 8);
    add(ControlKind::Edit, kIdcPitchY, "", 56, 42, 50, 12);
    add(ControlKind::Static, kIdcPitchYUnit, "inch", 110, 44, 24, 8);
    add(ControlKind::CheckBox, kIdcRectFlag, "Display reference rectangle", 10, 64, 120, 10);
    add(ControlKind::PushButton, kIdcRectRegister, "&Rect Reg...", 20, 80, 60, 14);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 136, 8, 42, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 136, 26, 42, 14);

    // The handlers below keep a reference to the program's run mode, not a copy. They change the
    // live settings at once, and RunReferenceGridDialog is what undoes them on Cancel.
    LayoutRunMode& run = CurrentLayoutRunMode();
    onClicked(kIdcGridFlag, [this, &run] {
        run.referenceGridFlag = item(kIdcGridFlag).check();
        item(kIdcPitchX).enable(run.referenceGridFlag != 0);
        item(kIdcPitchY).enable(run.referenceGridFlag != 0);
        repaintCanvas();
    });
    onClicked(kIdcRectFlag, [this, &run] {
        run.referenceRectFlag = item(kIdcRectFlag).check();
        item(kIdcRectRegister).enable(run.referenceRectFlag != 0);
        repaintCanvas();
    });
    // The registration is told the unit, 1 for metric and 0 for inch. Only a result of 1 makes the
    // rectangles be read again and drawn.
    onClicked(kIdcRectRegister, [&run] {
        if (StartToolEnrollDlg_Unit(run.metric ? 1 : 0) == 1) {
            ReadReferenceRects();
            repaintCanvas();
        }
    });
    onChanged(kIdcPitchX, [this] { OnPitchChanged(kIdcPitchX); });
    onChanged(kIdcPitchY, [this] { OnPitchChanged(kIdcPitchY); });
}

bool DlgRefGrid::onInitDialog() {
    // Filling the pitch fields must not reach OnPitchChanged, which would write the displayed,
    // shortened pitches into the settings before the user has edited anything.
    loading_ = true;
    updateData(false);
    loading_ = false;
    const LayoutRunMode& run = CurrentLayoutRunMode();
    // In this mode the flags, pitches and registration are all disabled, leaving OK and Cancel.
    if (run.mode == kModeQvt) {
        for (int id : {kIdcPitchX, kIdcPitchY, kIdcGridFlag, kIdcRectFlag, kIdcRectRegister})
            item(id).enable(false);
    } else {
        item(kIdcPitchX).enable(gridFlag != 0);
        item(kIdcPitchY).enable(gridFlag != 0);
        if (run.metric) {
            item(kIdcPitchXUnit).setText("mm");
            item(kIdcPitchYUnit).setText("mm");
        }
    }
    return true;
}

void DlgRefGrid::exchange(ui::DataExchange& dx) {
    dx.check(kIdcGridFlag, gridFlag);
    dx.text(kIdcPitchY, pitchY);
    dx.range(pitchY, 0.0, 1000.0);
    dx.text(kIdcPitchX, pitchX);
    dx.range(pitchX, 0.0, 1000.0);
    dx.check(kIdcRectFlag, rectFlag);
}

void DlgRefGrid::OnPitchChanged(int id) {
    if (loading_)
        return;
    LayoutRunMode& run = CurrentLayoutRunMode();
    // At most 15 characters, read as a real; below 0, no number, or 1001 and more: pitch 0.
    const std::string text = item(id).text().substr(0, 15);
    char* end = nullptr;
    // Reads a leading number and ignores what follows, so "12abc" gives 12. The negated comparison
    // below also turns a NaN into 0. In metric mode 25 mm becomes about 2.49999975 cm.
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(value >= 0) || value >= 1001)
        value = 0;
    else if (run.metric)
        value *= 0.09999999000000101;
    (id == kIdcPitchX ? run.tables.gridPitchX : run.tables.gridPitchY) = value;
    repaintCanvas();
}

void RunReferenceGridDialog() {
    LayoutRunMode& run = CurrentLayoutRunMode();
    // These copies are taken before the dialog exists, because its handlers overwrite the live
    // settings while it is open. They both fill the dialog and serve as the values Cancel
    // restores.
    const int gridFlag = run.referenceGridFlag;
    const int rectFlag = run.referenceRectFlag;
    const double pitchX = run.tables.gridPitchX;
    const double pitchY = run.tables.gridPitchY;

    DlgRefGrid dialog;
    dialog.gridFlag = gridFlag;
    dialog.rectFlag = rectFlag;
    if (run.metric) {
        // Whole millimetres.
        dialog.pitchX = std::trunc(pitchX * 10 + 0.000001);
        dialog.pitchY = std::trunc(pitchY * 10 + 0.000001);
    } else {
        dialog.pitchX = pitchX;
        dialog.pitchY = pitchY;
    }
    // OK takes the values from the dialog's fields, replacing what the live handlers stored, so
    // the final pitches come from the conversion below and not from OnPitchChanged.
    if (dialog.doModal() == ui::kIdOk) {
        run.referenceGridFlag = dialog.gridFlag;
        run.referenceRectFlag = dialog.rectFlag;
        // 25 mm gives 2500.000001, cut to 2500, then 2.5 plus the small addend: 2.5000001 cm.
        // Opened again, that is multiplied to 25.000001 and shows as 25, so the value survives
        // repeated OKs.
        if (run.metric) {
            // Centimetres to three decimals.
            run.tables.gridPitchX =
                std::trunc(dialog.pitchX * 0.1 * 1000 + 0.000001) * 0.001 + 0.0000001;
            run.tables.gridPitchY =
                std::trunc(dialog.pitchY * 0.1 * 1000 + 0.000001) * 0.001 + 0.0000001;
        } else {
            run.tables.gridPitchX = dialog.pitchX;
            run.tables.gridPitchY = dialog.pitchY;
        }
    } else {
        // Flags and pitches go back to the copies. Reference rectangles read after a registration
        // are not part of them and stay as read.
        run.referenceGridFlag = gridFlag;
        run.referenceRectFlag = rectFlag;
        run.tables.gridPitchX = pitchX;
        run.tables.gridPitchY = pitchY;
    }
    repaintCanvas();
}
