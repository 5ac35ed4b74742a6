// The arm panel, the angle dialog and About.
#include "lastpunch/view/dlgarm.h"

#include "lastpunch/doc/anglefiles.h"
#include "lastpunch/doc/partdoc.h"
#include "lastpunch/doc/prhost.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/view/canvas.h"

#include "datalib/nsformat.h"

namespace {

// A step up to `bound`: shortened to end on it, refused at or beyond it.
double stepUpTo(double value, double step, double bound) {
    if (value >= bound)
        return 0;
    // Returns the distance taken rather than the new value: from 9.95 with step 0.1 and bound 10
    // it is 0.05.
    return std::min(value + step, bound) - value;
}

// The mirror of stepUpTo; the result is zero or negative, so callers add it in both directions.
// From 0.05 with step 0.1 and bound 0 it is -0.05.
double stepDownTo(double value, double step, double bound) {
    if (value <= bound)
        return 0;
    return std::max(value - step, bound) - value;
}

} // namespace

// Moves one arm value in the process state, checking it against its limits, and returns the signed
// distance moved. The cup model is not touched here, so the caller must move it by the returned
// amount, as OnSpin does.
double ArmSpinStep(ArmSpin arm, int delta, double step) {
    ProcessState& st = CurrentProcessState();
    const SuctionCupState& cs = CurrentSuctionCupState();
    // The sign is reversed: a negative or zero delta raises the value, a positive one lowers it.
    const bool up = delta <= 0;
    double taken = 0;
    switch (arm) {
    case ArmSpin::X:
        taken = up ? stepUpTo(st.armX, step, cs.xMax) : stepDownTo(st.armX, step, cs.xMin);
        st.armX += taken;
        break;
    case ArmSpin::B:
        if (up) {
            // For type 7 arm B is also held by arm A: once the opening reaches yMax the step is
            // refused. With yMax 50 and A at 10, B may step up only while it is below 60.
            if (st.deviceType == 7 && !(cs.yMax + st.armYA > st.armYB))
                return 0;
            taken = stepUpTo(st.armYB, step, cs.yMax + cs.toolOffset);
        } else {
            taken = stepDownTo(st.armYB, step, st.armYA + cs.minOpening);
        }
        st.armYB += taken;
        break;
    case ArmSpin::A:
        if (up) {
            taken = stepUpTo(st.armYA, step, st.armYB - cs.minOpening);
        } else if (st.deviceType == 7) {
            // Here the step is taken whole or not at all; the other branches shorten it to end on
            // the limit.
            taken = st.armYA <= st.armYB - cs.yMax ? 0 : -step;
        } else {
            taken = stepDownTo(st.armYA, step, cs.yMin + cs.toolOffset);
        }
        st.armYA += taken;
        break;
    }
    return taken;
}

// ---- DlgArm -----------------------------------------------------------------------------------

DlgArm::DlgArm(Canvas& canvas) : ui::Dialog("", 120, 92), canvas_(canvas) {
    using ui::ControlKind;
    // The edits are disabled, so the values change through the spins or the arm drag, not by
    // typing. Each row has a coarse and a fine spin. Those beside Y move arm B and those beside O
    // move arm A, since O shows the opening between the arms.
    add(ControlKind::Static, ui::kIdStatic, "X", 7, 9, 10, 8);
    add(ControlKind::Edit, kIdcArmX, "", 20, 7, 44, 12, ui::kStyleDisabled | ui::kStyleRight);
    add(ControlKind::UpDown, kIdcSpinXCoarse, "Spin1", 68, 5, 11, 16);
    add(ControlKind::UpDown, kIdcSpinXFine, "Spin1", 82, 5, 11, 16);
    add(ControlKind::Static, ui::kIdStatic, "Y", 7, 29, 10, 8);
    add(ControlKind::Edit, kIdcArmY, "", 20, 27, 44, 12, ui::kStyleDisabled | ui::kStyleRight);
    add(ControlKind::Static, ui::kIdStatic, "B", 96, 29, 8, 8);
    add(ControlKind::UpDown, kIdcSpinBCoarse, "Spin2", 68, 25, 11, 16);
    add(ControlKind::UpDown, kIdcSpinBFine, "Spin2", 82, 25, 11, 16);
    add(ControlKind::Static, ui::kIdStatic, "O", 7, 49, 10, 8);
    add(ControlKind::Edit, kIdcArmO, "", 20, 47, 44, 12, ui::kStyleDisabled | ui::kStyleRight);
    add(ControlKind::Static, ui::kIdStatic, "A", 96, 49, 8, 8);
    add(ControlKind::UpDown, kIdcSpinACoarse, "Spin3", 68, 45, 11, 16);
    add(ControlKind::UpDown, kIdcSpinAFine, "Spin3", 82, 45, 11, 16);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 35, 70, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 65, 70, 50, 14, ui::kStyleHidden);
    // Steps are in stored units: with metric display, where values are multiplied by 10, the
    // coarse step of 0.1 shows as 1.00 and the fine one as 0.10.
    onDelta(kIdcSpinXCoarse, [this](int d) { OnSpin(ArmSpin::X, 0.1, d); });
    onDelta(kIdcSpinXFine, [this](int d) { OnSpin(ArmSpin::X, 0.01, d); });
    onDelta(kIdcSpinBCoarse, [this](int d) { OnSpin(ArmSpin::B, 0.1, d); });
    onDelta(kIdcSpinBFine, [this](int d) { OnSpin(ArmSpin::B, 0.01, d); });
    onDelta(kIdcSpinACoarse, [this](int d) { OnSpin(ArmSpin::A, 0.1, d); });
    onDelta(kIdcSpinAFine, [this](int d) { OnSpin(ArmSpin::A, 0.01, d); });
}

void DlgArm::Open() {
    RefreshValues();
    show(true);
}

void DlgArm::RefreshValues() {
    const ProcessState& st = CurrentProcessState();
    // Only the display is scaled; the state keeps its own unit. A stored 2.5 shows as 25.00 in
    // metric mode and 2.50 otherwise.
    const double k = CurrentApp().m_bMetric ? 10.0 : 1.0;
    item(kIdcArmX).setText(NsFormat("%.2f", st.armX * k));
    item(kIdcArmY).setText(NsFormat("%.2f", st.armYB * k));
    item(kIdcArmO).setText(NsFormat("%.2f", (st.armYB - st.armYA) * k));
}

void DlgArm::OnSpin(ArmSpin arm, double step, int delta) {
    const double taken = ArmSpinStep(arm, delta, step);
    // Zero means the arm is at a limit: the state is unchanged, so nothing needs moving or
    // repainting.
    if (taken == 0)
        return;
    // The state already holds the new value, so the model gets the distance actually taken, not
    // the requested step, or the two would drift apart.
    if (SuctionCup* cups = canvas_.Logic().GetCups())
        cups->MoveArms(arm == ArmSpin::X ? taken : 0, arm == ArmSpin::A ? taken : 0,
                       arm == ArmSpin::B ? taken : 0);
    RefreshValues();
    canvas_.Invalidate(nullptr);
}

void DlgArm::onOK() {
    // The canvas's panel-close handling is its "Assign last hit" command; then the panel goes
    // without a data exchange.
    canvas_.RunCommand(kCmdAssignLastHit);
    // Comes last: the canvas owns this panel, so nothing here should use the dialog after the
    // call.
    canvas_.CloseArmPanel();
}

// ---- DlgWin -----------------------------------------------------------------------------------

DlgWin::DlgWin(int choice, const bool assigned[4], int lock, const std::string& program)
    : ui::Dialog("Parts Rotation Angle Select", 190, 120), choice_(choice), lock_(lock),
      program_(program) {
    for (int k = 0; k < 4; ++k)
        assigned_[k] = assigned[k];
    using ui::ControlKind;
    add(ControlKind::Static, kIdcProgramName, "", 10, 8, 170, 10);
    add(ControlKind::GroupBox, ui::kIdStatic, "Angle", 8, 22, 80, 70);
    add(ControlKind::Static, ui::kIdStatic, "Last Hit status:", 96, 26, 86, 10);
    const char* names[4] = {"0 degree", "90 degrees", "180 degrees", "270 degrees"};
    // The radio buttons one after the other: one group.
    for (int k = 0; k < 4; ++k)
        add(ControlKind::Radio, kIdcAngle0 + k, names[k], 16, 36 + 14 * k, 66, 10,
            k == 0 ? ui::kStyleGroup : 0u);
    for (int k = 0; k < 4; ++k)
        add(ControlKind::Static, kIdcAngleStatus0 + k, "", 96, 37 + 14 * k, 86, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 8, 100, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 70, 100, 50, 14, ui::kStyleHidden);
    add(ControlKind::PushButton, kIdcSaveToOriginal, "&Save to Original file", 8, 100, 100, 14,
        ui::kStyleHidden);
    onClicked(kIdcSaveToOriginal, [this] { OnSaveToOriginal(); });
}

bool DlgWin::onInitDialog() {
    ui::Dialog::onInitDialog();
    // choice_ counts from 1: 2 checks 90 degrees, and 1 or any value outside 2 to 4 checks 0
    // degrees.
    const int checked = choice_ == 2 ? kIdcAngle90
                        : choice_ == 3 ? kIdcAngle180
                        : choice_ == 4 ? kIdcAngle270
                                       : kIdcAngle0;
    item(checked).setCheck(1);
    for (int k = 0; k < 4; ++k)
        if (assigned_[k])
            item(kIdcAngleStatus0 + k).setText("--- Assigned ---");
    std::string shown = program_;
    // Up to 30 characters the text stays whole; a longer one is cut to what follows the last
    // backslash, or stays whole without one.
    if (shown.size() > 30) {
        const std::size_t slash = shown.rfind('\\');
        if (slash != std::string::npos)
            shown = shown.substr(slash + 1);
    }
    item(kIdcProgramName).setText(shown);
    if (lock_ == 1) {
        item(ui::kIdCancel).enable(false);
        item(kIdcSaveToOriginal).enable(false);
    }
    return true;
}

void DlgWin::onOK() {
    // Writes the choice back in the numbering onInitDialog reads: the 180 degree button, index 2,
    // gives 3. With no button checked choice_ keeps its value.
    for (int k = 0; k < 4; ++k)
        if (item(kIdcAngle0 + k).check() == 1)
            choice_ = k + 1;
    endDialog(ui::kIdOk);
}

void DlgWin::OnSaveToOriginal() {
    const ProcessState& st = CurrentProcessState();
    if (PrAsk(NsFormat("%s \nRotation angle data (0,90,180,270) will be added. ",
                       st.programPath.c_str()),
              notice::Buttons::YesNo) != notice::kIdYes)
        return;
    if (CPartReleaseDoc* doc = CurrentDocument()) {
        if (doc->IsModified() && !doc->DoSave("", false))
            doc->SetModifiedFlag(false);
        doc->SetModifiedFlag(false);
    }
    MergeAngleFiles(st.programPath);
}

// ---- About ------------------------------------------------------------------------------------

CAboutDlg::CAboutDlg() : ui::Dialog("About Last Hit Assignment", 180, 62) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Last Hit Assignment", 40, 10, 119, 8);
    add(ControlKind::Static, ui::kIdStatic, "Version 2.3.0", 40, 25, 119, 8);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 122, 41, 50, 14);
}
