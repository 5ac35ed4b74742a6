// The arm panel (DlgArm, dialog 133): the modeless panel that shows the arm position of the
// suction-cup model and moves arm X, arm B and arm A in steps of 0.1 and 0.01 with its spins,
// within the arm limits; and the angle dialog (DlgWin, dialog 134 "Parts Rotation Angle Select").
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class Canvas;

// Control ids of dialog 133.
enum ArmPanelId : int {
    kIdcArmX = 1000,
    kIdcArmY = 1002,
    kIdcArmO = 1003,
    kIdcSpinXCoarse = 1006,
    kIdcSpinBCoarse = 1007,
    kIdcSpinACoarse = 1008,
    kIdcSpinXFine = 1009,
    kIdcSpinBFine = 1010,
    kIdcSpinAFine = 1011,
};

// The arms a spin moves.
enum class ArmSpin { X, B, A };

// One spin step on the process's arm values: `delta` 0 or less raises, above 0 lowers, by `step`
// (internal unit), shortened to end on its bound; a value at or beyond its bound refuses the step.
// The step taken (signed), 0 when refused.
double ArmSpinStep(ArmSpin arm, int delta, double step);

class DlgArm : public ui::Dialog {
  public:
    explicit DlgArm(Canvas& canvas);

    // Shows the panel modeless with the model's values.
    void Open();
    // The model's arm X, arm B Y and the opening, "%.2f" (millimetres for a metric program).
    void RefreshValues();

  protected:
    void onOK() override;

  private:
    void OnSpin(ArmSpin arm, double step, int delta);

    Canvas& canvas_;
};

// Control ids of dialog 134.
enum AngleDialogId : int {
    kIdcAngle0 = 1013,
    kIdcAngle90 = 1014,
    kIdcAngle180 = 1015,
    kIdcAngle270 = 1016,
    kIdcAngleStatus0 = 1021, // 1021 to 1024 beside the angles
    kIdcSaveToOriginal = 1025,
    kIdcProgramName = 1026,
};

class DlgWin : public ui::Dialog {
  public:
    // `choice` 1 to 4, `assigned` per angle, `lock` 1 disables Cancel and "&Save to Original
    // file"; `program` the opened program's path.
    DlgWin(int choice, const bool assigned[4], int lock, const std::string& program);

    int Choice() const { return choice_; }
    // "&Save to Original file": the question, then on Yes the save of a modified document and
    // the merge of the four angle files into the program.
    void OnSaveToOriginal();

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    int choice_;
    bool assigned_[4];
    int lock_;
    std::string program_;
};

// About (dialog 100): "Last Hit Assignment", "Version 2.3.0".
class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();
};
