// The G-code panel CGcodePanelDlg, dialog 130 "G-Code": the modeless panel the view opens for
// "S&tep Start" and destroys for "Step &Cancel". It lists the program's lines, steps through them
// (by line, hit, error, or running on the view's timer 1), switches the view's modes, shows the
// tool of the current line and starts the edits; every edit ends with ResimulateAfterEdit.
#pragma once

#include "replay/panel/stepping.h"
#include "replay/sim/simdraw.h"

#include "platform/ui/dialog.h"

#include <functional>
#include <string>
#include <vector>

enum : int {
    kIdcGcodeList = 1000,
    kIdcRunBackward = 1001,
    kIdcLineBack = 1002,
    kIdcPause = 1003,
    kIdcLineForward = 1004,
    kIdcRunForward = 1005,
    kIdcSpeedMinus = 1006,
    kIdcSpeedPlus = 1007,
    kIdcSpeed = 1008,
    kIdcModeStep = 1009,
    kIdcModeSelect = 1010,
    kIdcSpin1 = 1011,
    kIdcSpin2 = 1012,
    kIdcErrorLabel = 1013,
    kIdcGcodeInsert = 1020,
    kIdcGcodeFind = 1025,
    kIdcGcodeEdit = 1028,
    kIdcOtCheck = 1030,
    kIdcGcodeUndo = 1031,
    kIdcGcodeRedo = 1032,
    kIdcToolText = 1037,
    kIdcModeTabL = 1038,
    kIdcModeSlide = 1039,
    kIdcGcodeDelete = 1041,
    kIdcOverlap = 1042,
    kIdcModeTabT = 1043,
    kIdcNinety = 1044,
    kIdcAddHit = 1045,
    kIdcModeTabLine = 1046,
    kIdcTextEditor = 1047,
    kIdcRemnantCut = 1048,
    kIdcOneHit = 1074,
    kIdcOneHitBack = 1075,
    kIdcOneHitForward = 1076,
    kIdcSpin3 = 1077,
    kIdcToolChange = 1078,
};

// What the panel asks of the view and the frame.
class GcodePanelHost : public StepTimer {
  public:
    // The view invalidated (repainted at the next paint), with or without erasing.
    virtual void RepaintView(bool erase) = 0;
    // The step drawing now; `panelRedraw` marks the panel's own request (its list then selects
    // the current line).
    virtual void DrawView(bool panelRedraw) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // The view simulates the work copy again and fills the panel's list anew.
    virtual void SimulateAgain() = 0;
    virtual void MarkModified() = 0;
    // The main frame's window rectangle (screen pixels).
    virtual ui::Rect FrameRect() const = 0;
    // The view allows the tool change for this program.
    virtual bool ToolChangeAllowed() const = 0;
    // Starts the outside text editor on a file (the frame's child-process launcher).
    virtual int StartEditor(const std::string& file) = 0;
    // The panel closed itself (Escape, the close box): the view lets it go.
    virtual void PanelClosed() = 0;
};

// The panel's state that outlives one opening: the panel rectangle when it last closed.
struct GcodePanelMemory {
    ui::Rect rect{}; // top 0: none yet
    bool saved = false;
};
GcodePanelMemory& PanelMemory();

class CGcodePanelDlg : public ui::Dialog, public SimPanelList {
  public:
    explicit CGcodePanelDlg(GcodePanelHost* host = nullptr);

    ui::Control list() const { return item(kIdcGcodeList); }
    // Fills the list: each line "%04d:  %s", the horizontal extent of the widest text.
    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;
    // "&Insert" with exactly one selected item, "&Delete" with at least one, "&Edit" and "&Find"
    // with exactly one.
    void EnableEditButtons();

    // The opening (after show): steps 1 to 5; `errorsOnly` repeats step 1 only.
    void OpenSteps(bool errorsOnly = false);
    // The view's timer 1.
    void OnStepTimer();
    // After any change of the work copy: simulate again, refill the list, the error spin again.
    void ResimulateAfterEdit();
    // Stops a run (the timer killed, H and h cleared).
    void StopRun();
    // Escape or the close box: the rectangle kept, the run stopped, no current line, step mode,
    // "Ready", the caret item as pending jump; the view then lets the panel go.
    void ClosePanel();
    // The panel's "&Undo" and "&Redo" enabled from the history's flags.
    void EnableUndoRedo(bool undo, bool redo);
    // Makes a line (1-based) current and selects its item alone.
    void SelectLine(int line);
    // The tool display of the current line's item.
    std::string toolText() const;
    // The view drawn with the current line marked (the panel's own redraw).
    void DrawCurrent() { draw(true); }

    // "&Add hit" and "Re&mnant Cut": what the pattern editors and the remnant cut fill in; the
    // buttons stay disabled while they are empty.
    std::function<void()> addHit;
    std::function<void()> remnantCut;
    // The tab editor's first pick cleared by every mode button.
    std::function<void()> clearTabPick;

    // ---- SimPanelList ----
    int Count() const override;
    void SetTopIndex(int index) override;
    void SetCurrent(int index) override;
    std::vector<int> SelectedItems() const override;
    void ClearSelection(int first, int last) override;
    void ShowToolAt(int listLine) override;
    void EnableAddHit(bool on) override;
    void SetTabButtonsForLine(int line) override;
    bool AskedRedraw() const override { return askedRedraw_; }

    int topIndex() const { return top_; }

  protected:
    void onOK() override;
    void onCancel() override;
    void onSize(int cx, int cy) override;

  private:
    void layout();
    void connectHandlers();
    void draw(bool panelRedraw);
    void onListChanged();
    void onSpin1();
    void onSpin2();
    void onSpin3(int delta);
    void setMode(int mode);
    void onEditOperation(int which);
    void onDelete();
    void onTextEditor();
    void onToolChange();
    void onRemnantCut();
    void onAddHit();
    void setTabControls(bool on);
    bool sameLineKind101() const;

    GcodePanelHost* host_ = nullptr;
    int top_ = 0;
    bool askedRedraw_ = false;
    int quiet_ = 0; // the panel's own selection changes are no operator's
    bool resimulating_ = false;
};
