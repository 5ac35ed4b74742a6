// The two dialogs of the drawing side. Transform (DlgPopTransform, modeless, from the canvas's
// popup menu) moves the selected items so that the lower-left corner of their box goes to typed
// coordinates and follows the selection while it stays open. Option Reference Grid (DlgRefGrid,
// modal) switches the reference grid and rectangles, sets the grid pitches (live, with a repaint
// per change) and opens the outside rectangle registration. The dialogs show millimetres in
// metric mode (the editor holds centimetres) and inch in inch mode.
#pragma once

#include "platform/ui/dialog.h"

// Control ids of the two forms.
enum LayoutDialogControl : int {
    kIdcTransformX = 1018,
    kIdcTransformY = 1019,
    kIdcTransformApply = 1024,
    kIdcGridFlag = 1017,
    kIdcPitchX = 1018,
    kIdcPitchY = 1019,
    kIdcPitchXUnit = 1020,
    kIdcPitchYUnit = 1021,
    kIdcRectFlag = 1022,
    kIdcRectRegister = 1023,
};

inline constexpr char kInvalidUnloadLocation[] = "Invalid Unload Location ";

class DlgPopTransform : public ui::ModelessDialog {
  public:
    DlgPopTransform();
    // Clears the program's open Transform dialog.
    ~DlgPopTransform() override;

    double GetX() const { return x_; }
    double GetY() const { return y_; }
    // Shows the selection's corner (or 0 and 0 without a selection) and enables the buttons.
    void Refresh();
    // Moves the selection to the typed corner unless the canvas refuses the move.
    void OnApply();

  protected:
    // Placed at the popup menu's point, 1 pixel right and 20 down.
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;
    void onOK() override;
    void onCancel() override;
    void onDestroyed() override;

  private:
    // Loads the fields without counting it as the user's edit.
    void LoadFields();
    double x_ = 0;
    double y_ = 0;
    bool loading_ = false;
};

// The program's Transform dialog: opens it modeless (false when it is open already), refreshes
// it (false when none is open), whether it is open, and closes it (the canvas goes).
bool OpenTransformDialog();
bool RefreshTransformDialog();
DlgPopTransform* TransformDialog();
void CloseTransformDialog();
// The position last shown and the "applied" flag of the program.
double TransformShownX();
double TransformShownY();
int TransformApplied();

class DlgRefGrid : public ui::Dialog {
  public:
    DlgRefGrid();

    int gridFlag = 0;
    double pitchY = 0;
    double pitchX = 0;
    int rectFlag = 0;

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;

  private:
    void OnPitchChanged(int id);
    bool loading_ = false;
};

// Runs the reference grid dialog on the program's settings: OK keeps what it shows (metric
// pitches from millimetres to centimetres of three decimals), Cancel puts the settings back.
// Repaints the drawing view at the end.
void RunReferenceGridDialog();
