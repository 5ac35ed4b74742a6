// The angle choice dialog.
#include "replay/panel/anglechoicedlg.h"

#include "replay/app/replaystate.h"

CAngleChoiceDlg::CAngleChoiceDlg(const std::array<bool, 4>& hasData)
    : ui::Dialog("Gcode Drawing", 170, 100), hasData_(hasData) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, kAngleChoiceText, 10, 8, 150, 10);
    // The group style on the first button joins the four into one group, so their order here gives
    // the choice its values 0 to 3.
    add(ControlKind::Radio, kIdcAngle0, "0 degree", 20, 24, 80, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcAngle90, "90 degrees", 20, 36, 80, 10);
    add(ControlKind::Radio, kIdcAngle180, "180 degrees", 20, 48, 80, 10);
    add(ControlKind::Radio, kIdcAngle270, "270 degrees", 20, 60, 80, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 54, 78, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 110, 78, 50, 14);
    // The initial choice comes in degrees and is kept as an index: 180 becomes 2, and angle()
    // turns it back into 180.
    choice_ = InitialAngleChoice(hasData) / 90;
}

int CAngleChoiceDlg::angle() const {
    return choice_ * 90;
}

void CAngleChoiceDlg::exchange(ui::DataExchange& dx) {
    dx.radio(kIdcAngle0, choice_);
}

void CAngleChoiceDlg::enablingRules() {
    // The order must match hasData_, where index k stands for k times 90 degrees.
    const int ids[4] = {kIdcAngle0, kIdcAngle90, kIdcAngle180, kIdcAngle270};
    for (int k = 0; k < 4; ++k)
        item(ids[k]).enable(hasData_[static_cast<std::size_t>(k)]);
}
