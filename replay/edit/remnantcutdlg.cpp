// The Remnant Cut dialog and the pattern editors' hooks of the view and the panel.
#include "replay/edit/remnantcutdlg.h"

#include "replay/edit/patternedit.h"
#include "replay/edit/remnantcut.h"
#include "replay/panel/gcodepanel.h"
#include "replay/panel/tooldisplay.h"
#include "replay/sim/rovavozview.h"
#include "replay/sim/simkind.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The one owner of the dialog: empty means that none is open, and resetting it deletes the window
// object.
std::unique_ptr<CRemnantCutDlg>& openDialog() {
    static std::unique_ptr<CRemnantCutDlg> dialog;
    return dialog;
}

std::string remnantNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Null when no tool is chosen or the index lies outside the current program's tools; callers must
// test it.
const _tools* selectedToolRecord() {
    const int index = RemnantCut().selectedTool;
    const ProgramHeadFile& head = SimProgramHead();
    if (index < 0 || index >= head.toolCount || index >= kNsToolTableSize)
        return nullptr;
    return &head.tools[static_cast<std::size_t>(index)];
}

} // namespace

CRemnantCutDlg* OpenRemnantCutDlg() {
    return openDialog().get();
}

CRemnantCutDlg::CRemnantCutDlg(CGcodePanelDlg& panel, std::function<void()> repaint)
    : ui::ModelessDialog("Remnant Cut", 236, 196), panel_(panel), repaint_(std::move(repaint)) {
    using ui::ControlKind;
    add(ControlKind::GroupBox, ui::kIdStatic, "Tool", 6, 4, 224, 62);
    add(ControlKind::Radio, kIdcRemnantPunch, "Punch", 14, 15, 40, 10, ui::kStyleGroup);
    // Laser is shown but disabled, which leaves Punch as the one choice.
    add(ControlKind::Radio, kIdcRemnantLaser, "Laser", 58, 15, 40, 10, ui::kStyleDisabled);
    add(ControlKind::Static, ui::kIdStatic, "Station:", 110, 16, 30, 8);
    add(ControlKind::DropList, kIdcRemnantStation, "", 142, 14, 40, 120);
    add(ControlKind::Static, kIdcRemnantToolType, "", 186, 16, 40, 8);
    add(ControlKind::Static, ui::kIdStatic, "X size:", 14, 32, 26, 8);
    add(ControlKind::Edit, kIdcRemnantSizeX, "", 42, 30, 40, 12, ui::kStyleReadOnly);
    add(ControlKind::Static, ui::kIdStatic, "Y size:", 88, 32, 26, 8);
    add(ControlKind::Edit, kIdcRemnantSizeY, "", 116, 30, 40, 12, ui::kStyleReadOnly);
    add(ControlKind::Static, ui::kIdStatic, "Angle:", 162, 32, 24, 8);
    add(ControlKind::Edit, kIdcRemnantAngle, "", 188, 30, 36, 12, ui::kStyleReadOnly);
    add(ControlKind::Static, ui::kIdStatic, "AI Angle:", 14, 50, 32, 8);
    add(ControlKind::Edit, kIdcRemnantAiAngle, "", 48, 48, 40, 12);
    add(ControlKind::Radio, kIdcRemnantLeft, "Left side", 100, 50, 50, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcRemnantRight, "Right side", 156, 50, 60, 10);

    add(ControlKind::GroupBox, ui::kIdStatic, "Cut", 6, 70, 224, 62);
    add(ControlKind::Static, ui::kIdStatic, "Location:", 14, 82, 34, 8);
    add(ControlKind::Edit, kIdcRemnantLocation, "", 50, 80, 50, 12);
    add(ControlKind::Static, ui::kIdStatic, "Sheet Y size:", 110, 82, 46, 8);
    add(ControlKind::Static, kIdcRemnantSheetY, "", 158, 82, 60, 8);
    add(ControlKind::Static, ui::kIdStatic, "Top:", 14, 100, 20, 8);
    add(ControlKind::Edit, kIdcRemnantTop, "", 36, 98, 36, 12);
    add(ControlKind::Static, ui::kIdStatic, "Bottom:", 78, 100, 28, 8);
    add(ControlKind::Edit, kIdcRemnantBottom, "", 108, 98, 36, 12);
    add(ControlKind::Static, ui::kIdStatic, "Inside:", 150, 100, 26, 8);
    add(ControlKind::Edit, kIdcRemnantInside, "", 178, 98, 36, 12);
    add(ControlKind::Static, ui::kIdStatic, "How Many:", 14, 118, 38, 8);
    add(ControlKind::Edit, kIdcRemnantHowMany, "", 54, 116, 30, 12);

    add(ControlKind::GroupBox, ui::kIdStatic, "Code", 6, 136, 224, 34);
    add(ControlKind::Radio, kIdcRemnantAuto, "Auto", 14, 148, 34, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcRemnantBefore, "Before current line", 50, 148, 80, 10);
    add(ControlKind::Radio, kIdcRemnantAfter, "After current line", 134, 148, 80, 10);

    add(ControlKind::PushButton, kIdcRemnantOk, "OK", 120, 176, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 176, 176, 50, 14);

    // The tool's side changes the pieces, so both side buttons rebuild the preview.
    onClicked(kIdcRemnantLeft, [this] {
        RemnantCut().toolSide = 1;
        Rebuild();
    });
    onClicked(kIdcRemnantRight, [this] {
        RemnantCut().toolSide = 2;
        Rebuild();
    });
    // The placement is stored without a rebuild: it decides where the code goes and is read when
    // OK writes it.
    onClicked(kIdcRemnantAuto, [] { RemnantCut().codePlacement = 0; });
    onClicked(kIdcRemnantBefore, [] { RemnantCut().codePlacement = 1; });
    onClicked(kIdcRemnantAfter, [] { RemnantCut().codePlacement = 2; });
    onChanged(kIdcRemnantStation, [this] {
        // `quiet_` is above zero while the dialog fills its own controls, and such changes must
        // not count as the user's input.
        if (quiet_)
            return;
        RemnantCut().selectedTool = item(kIdcRemnantStation).curSel();
        showTool();
        Rebuild();
    });
    for (int id : {kIdcRemnantLocation, kIdcRemnantTop, kIdcRemnantBottom, kIdcRemnantInside,
                   kIdcRemnantHowMany, kIdcRemnantAiAngle})
        onChanged(id, [this, id] {
            if (quiet_)
                return;
            storeField(id);
            Rebuild();
        });
    onClicked(kIdcRemnantOk, [this] { onOkButton(); });
}

void CRemnantCutDlg::storeField(int id) {
    // The text as typed, read up to 255 characters.
    std::string text = item(id).text();
    if (text.size() > 255)
        text.resize(255);
    RemnantCutValues& v = RemnantCut();
    // Text that is no number reads as 0, so clearing Location sets it to 0, which also disables
    // OK. The default case is the AI angle, the one remaining field that is sent here.
    switch (id) {
    case kIdcRemnantLocation:
        v.location = std::atof(text.c_str());
        break;
    case kIdcRemnantTop:
        v.top = std::atof(text.c_str());
        break;
    case kIdcRemnantBottom:
        v.bottom = std::atof(text.c_str());
        break;
    case kIdcRemnantInside:
        v.inside = std::atof(text.c_str());
        break;
    case kIdcRemnantHowMany:
        v.howMany = std::atoi(text.c_str());
        break;
    default:
        v.aiAngle = std::atof(text.c_str());
        break;
    }
}

bool CRemnantCutDlg::onInitDialog() {
    RemnantCutValues& v = RemnantCut();
    // Raised until the controls are filled, so that their change handlers neither store
    // half-filled fields nor rebuild the preview.
    ++quiet_;
    item(kIdcRemnantPunch).setCheck(1);
    // Any side other than 2 shows as Left, which agrees with 0 being treated as 1.
    item(kIdcRemnantRight).setCheck(v.toolSide == 2 ? 1 : 0);
    item(kIdcRemnantLeft).setCheck(v.toolSide == 2 ? 0 : 1);
    item(kIdcRemnantAuto).setCheck(v.codePlacement == 0);
    item(kIdcRemnantBefore).setCheck(v.codePlacement == 1);
    item(kIdcRemnantAfter).setCheck(v.codePlacement == 2);

    ui::Control combo = item(kIdcRemnantStation);
    const ProgramHeadFile& head = SimProgramHead();
    // The rows follow the tool table from its first record without gaps, so a row number can serve
    // directly as `selectedTool`.
    for (int i = 0; i < head.toolCount && i < 99; ++i) {
        const _tools& t = head.tools[static_cast<std::size_t>(i)];
        if (t.tool_no == 0)
            break;
        char text[16];
        std::snprintf(text, sizeof text, "%3d", t.tool_no);
        combo.addString(text);
    }
    // A tool chosen earlier is kept, as the values outlive the dialog; the current line's tool is
    // just the first suggestion.
    if (v.selectedTool < 0 && ToolDisplay().tool != 0) {
        // The current line's tool, by the number text the tool display stored.
        const std::string& code = ToolDisplay().toolCode;
        for (int i = 0; i < combo.count() && !code.empty(); ++i) {
            std::string text = combo.itemText(i);
            // The padding from "%3d" goes, so "  5" becomes "5".
            text.erase(0, text.find_first_not_of(' '));
            std::string number = code;
            // Leading zeros go but one character always stays: "005" becomes "5" and "000" becomes
            // "0". The loop condition keeps an empty code away from here, where size() - 1 would
            // wrap around.
            number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
            if (text.rfind(number, 0) == 0) {
                v.selectedTool = i;
                v.aiAngle = ToolDisplay().autoIndexAngle;
                break;
            }
        }
    }
    // The kept index may come from a program with more tools: index 8 with 6 rows means no
    // selection.
    if (v.selectedTool >= combo.count())
        v.selectedTool = -1;
    if (v.selectedTool >= 0) {
        combo.setCurSel(v.selectedTool);
        showTool();
    }
    // The program head holds thousandths, so 1250000 gives 1250. A sheet size that is already set
    // stays, while the label below shows the head's value in either case.
    if (std::fabs(v.sheetY) < 0.000001)
        v.sheetY = head.head.sheet_y * 0.001;
    item(kIdcRemnantSheetY).setText(remnantNumber(head.head.sheet_y * 0.001 + 0.0000001));
    updateData(false);
    --quiet_;
    updateEnabling();
    return true;
}

void CRemnantCutDlg::exchange(ui::DataExchange& dx) {
    RemnantCutValues& v = RemnantCut();
    // These limits apply to the exchange alone; storeField() puts typed values into the same
    // variables without them. Top and Bottom may be negative, down to -100.
    dx.text(kIdcRemnantLocation, v.location);
    dx.range(v.location, 0.0, 9999.0);
    dx.text(kIdcRemnantTop, v.top);
    dx.range(v.top, -100.0, 9999.0);
    dx.text(kIdcRemnantBottom, v.bottom);
    dx.range(v.bottom, -100.0, 9999.0);
    dx.text(kIdcRemnantInside, v.inside);
    dx.range(v.inside, 0.0, 999.0);
    dx.text(kIdcRemnantHowMany, v.howMany);
    dx.range(v.howMany, 0, 99);
    dx.text(kIdcRemnantAiAngle, v.aiAngle);
    dx.range(v.aiAngle, -360.0, 360.0);
}

void CRemnantCutDlg::enablingRules() {
    const _tools* tool = selectedToolRecord();
    // Tools without auto index have a fixed angle, so the field opens only for 'A'.
    item(kIdcRemnantAiAngle).enable(tool && tool->auto_index == 'A');
    // A location of 0 stands for not yet set, and without a tool no piece can be made.
    item(kIdcRemnantOk).enable(tool && RemnantCut().location != 0);
}

void CRemnantCutDlg::showTool() {
    const _tools* tool = selectedToolRecord();
    // With no tool the texts of the previous one stay in place.
    if (!tool)
        return;
    // Sizes and angle are stored in thousandths: 25400 shows as 25.400.
    item(kIdcRemnantSizeX).setText(remnantNumber(tool->size_x * 0.001));
    item(kIdcRemnantSizeY).setText(remnantNumber(tool->size_y * 0.001));
    item(kIdcRemnantAngle).setText(remnantNumber(tool->angle * 0.001));
    char text[32];
    // An empty shape character is replaced by a blank, since a zero byte would end the text there.
    std::snprintf(text, sizeof text, "%c%c %s", tool->shape[0] ? tool->shape[0] : ' ',
                  tool->shape[1] ? tool->shape[1] : ' ', tool->auto_index == 'A' ? "AI" : "");
    item(kIdcRemnantToolType).setText(text);
}

// The common last step after a value has changed: the pieces are made first, then the buttons
// follow the new values, and the repaint shows the new preview list.
void CRemnantCutDlg::Rebuild() {
    BuildRemnantCutPreview(RemnantCut().location);
    updateEnabling();
    if (repaint_)
        repaint_();
}

void CRemnantCutDlg::SetLocation(double location) {
    // The view's way in, used when the cut is moved with the mouse. The full value is stored and
    // only the field is rounded: 12.34567 stays so while the text reads 12.346. Without `quiet_`
    // the change handler would read the rounded text back and rebuild a second time.
    RemnantCut().location = location;
    ++quiet_;
    item(kIdcRemnantLocation).setText(remnantNumber(location));
    --quiet_;
    Rebuild();
}

void CRemnantCutDlg::onOkButton() {
    int start = 0;
    // On 0 a message has been shown and the dialog stays open with its values.
    if (!RemnantCutWrite(start))
        return;
    panel_.ShowToolAt(start - 1);
    panel_.SelectLine(start);
    panel_.ResimulateAfterEdit();
    // Closing comes last because it leads to onDestroyed(), whose `closed` call deletes this
    // object; no member may be used after it.
    onCancel();
}

void CRemnantCutDlg::onDestroyed() {
    // The pieces belong to the open dialog, so they leave the preview before the repaint.
    ReplayState().sim.preview.clear();
    if (repaint_)
        repaint_();
    panel_.enable(true);
    // The owner deletes this object in the call: the call works on its own copy.
    const std::function<void()> done = closed;
    if (done)
        done();
}

// ---- the hooks of the view and the panel ----------------------------------------------------

void InstallPatternEditors(CRovAvozView& view) {
    SimViewGestures& g = view.gestures();
    // The point is passed on unscaled, since PickPattern() does the millimetre conversion itself.
    g.slideStart = [](double x, double y) { return PickPattern(x, y) == 1; };
    g.slideMove = [&view](double x, double y) {
        // DragPattern() expects program units, unlike the pick: in a millimetre program a sheet
        // point of 12.7 becomes 127.
        if (!ReplayState().sim.inch)
            x *= 10, y *= 10;
        double dx, dy;
        // dx and dy have no value until DragPattern() accepts the step, so the order of this
        // condition matters.
        if (DragPattern(x, y, dx, dy) && PreviewPatternShift(dx, dy))
            view.Redraw();
    };
    g.slideEnd = [&view](bool moved) {
        // A successful ApplySlide() has already removed the preview and had the program
        // re-simulated. A click without movement or a refused edit still has to clear it here.
        if (moved && ApplySlide())
            return;
        ClearPatternPreview();
        view.Redraw();
    };
    g.tabPick = [](int mode, double x, double y) { TabPick(mode, x, y); };
    // The mode is read at button-up, so the edit follows the mode in force then.
    g.tabApply = [] { TabApply(ReplayState().step.mode); };
    g.panelGoing = [&view] {
        // The dialog goes with its owner, at once and without its closing steps.
        SimViewGestures& gs = view.gestures();
        // remnantPosition holds a plain pointer to the dialog, so the view must drop it before the
        // dialog is deleted.
        gs.remnantLocation = nullptr;
        gs.remnantPosition = nullptr;
        openDialog().reset();
        // Done by hand because onDestroyed(), which otherwise empties the list, does not run on
        // this path.
        ReplayState().sim.preview.clear();
        // This hook refers to the panel that is going away and must not outlive it.
        PatternHooks().enableNinetyAndAddHit = nullptr;
        ClearTabPick();
    };
    view.panelReady = [&view](CGcodePanelDlg& panel) {
        // Picks made with an earlier panel must not pair up with a new one.
        ClearTabPick();
        PatternHooks().enableNinetyAndAddHit = [&panel](bool on) {
            panel.item(kIdcNinety).enable(on);
            panel.item(kIdcAddHit).enable(on);
        };
        panel.clearTabPick = [] { ClearTabPick(); };
        panel.addHit = [] { AddHitAfterCurrent(); };
        panel.remnantCut = [&view, &panel] {
            // A second press while the dialog is open does nothing, so the running one keeps its
            // values and its link to the view.
            if (openDialog())
                return;
            auto repaint = [&view] { view.Redraw(); };
            openDialog() = std::make_unique<CRemnantCutDlg>(panel, repaint);
            CRemnantCutDlg* dialog = openDialog().get();
            SimViewGestures& gestures = view.gestures();
            // While these two are set, the view can read the cut's location and move it; they are
            // taken back on both ways the dialog can go.
            gestures.remnantLocation = [] { return RemnantCut().location; };
            gestures.remnantPosition = [dialog](double x) { dialog->SetLocation(x); };
            // Set before create(), so that the clean-up is in place however early the window
            // closes.
            dialog->closed = [&view] {
                SimViewGestures& gs = view.gestures();
                gs.remnantLocation = nullptr;
                gs.remnantPosition = nullptr;
                // The object goes after the event that closed it has been handled.
                openDialog().reset();
                view.Redraw();
            };
            dialog->create();
            // Shows the pieces for the values kept from last time at once, without waiting for a
            // change in a field.
            dialog->Rebuild();
        };
    };
}
