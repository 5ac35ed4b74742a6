// The Remnant Cut dialog CRemnantCutDlg, dialog 141 "Remnant Cut": modeless, owned by the G-code
// panel (which it disables while open). It takes the tool, the location, the tab sizes and where
// the code goes; every change rebuilds the preview the view draws with the location line; OK
// writes the block into the work copy and re-simulates. The pattern editors' hooks of the view
// and the panel are installed here too.
#pragma once

#include "platform/ui/dialog.h"

#include <functional>

class CGcodePanelDlg;
class CRovAvozView;

enum : int {
    kIdcRemnantStation = 1049,
    kIdcRemnantAngle = 1052,
    kIdcRemnantLocation = 1053,
    kIdcRemnantTop = 1054,
    kIdcRemnantBottom = 1056,
    kIdcRemnantInside = 1057,
    kIdcRemnantHowMany = 1058,
    kIdcRemnantAfter = 1059,
    kIdcRemnantPunch = 1060,
    kIdcRemnantLaser = 1061,
    kIdcRemnantLeft = 1062,
    kIdcRemnantRight = 1063,
    kIdcRemnantAuto = 1064,
    kIdcRemnantBefore = 1065,
    kIdcRemnantSizeX = 1066,
    kIdcRemnantSizeY = 1067,
    kIdcRemnantAiAngle = 1068,
    kIdcRemnantToolType = 1069,
    kIdcRemnantOk = 1070,
    kIdcRemnantSheetY = 1071,
};

class CRemnantCutDlg : public ui::ModelessDialog {
  public:
    // `repaint` redraws the view (the location line and the preview).
    CRemnantCutDlg(CGcodePanelDlg& panel, std::function<void()> repaint);

    // A click or drag in the view: the location (program units) and the preview at it.
    void SetLocation(double location);
    // The preview rebuilt at the location and the enabling set again.
    void Rebuild();
    // Called once the dialog is gone (the owner deletes it then).
    std::function<void()> closed;

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;
    void onDestroyed() override;

  private:
    void showTool();
    void onOkButton();
    void storeField(int id);

    CGcodePanelDlg& panel_;
    std::function<void()> repaint_;
    int quiet_ = 0;
};

// The dialog open now (null when closed).
CRemnantCutDlg* OpenRemnantCutDlg();

// Fills the view's gestures (slide, tab picks, the remnant location) and, with each new panel,
// its "&Add hit", "Re&mnant Cut" and tab-pick hooks.
void InstallPatternEditors(CRovAvozView& view);
