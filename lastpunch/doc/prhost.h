// What the last-hit program's application and document ask of the window program around them:
// the file prompts, the angle choice (dialog 134), the main window around a child program, the
// view's updates, the arm panel, the wait cursor, the status bar's unit pane and the window title.
// The PartRelease window implements it; tests script it.
#pragma once

#include "geometry/primitives.h"

#include <memory>
#include <string>

class Element;
class PartList;
class SuctionCup;

// A file prompt as the application asks for it.
struct FilePrompt {
    bool open = true;          // an open dialog; else a save dialog
    std::string title;         // "Select", "Save GCD/GMT file"
    std::string filter;        // "Gcode files (*.GCD)|*.GCD|NC files (*.NC)|*.NC||"
    std::string defaultExt;    // without the dot
    std::string initialName;   // the file name offered
    std::string initialFolder; // empty: the dialog's own choice
    unsigned flags = 0;        // the dialog flags (0x2 overwrite prompt, 0x4 hide read-only ...)
};

// Updates of the views (the canvas).
constexpr int kHintLoaded = 1;  // a program was loaded: the box is the geometry's
constexpr int kHintCleared = 2; // the document was cleared
constexpr int kHintElement = 3; // one element changed: redraw its box

class PartReleaseHost {
  public:
    virtual ~PartReleaseHost();

    // The chosen path, or false when cancelled.
    virtual bool PromptFile(const FilePrompt& prompt, std::string& path) = 0;
    // Dialog 134: the angle index 1 to 4 chosen, 0 for Cancel. `hasBlock` per angle.
    virtual int ChooseAngleDialog(int currentIndex, const bool hasBlock[4], int mode) = 0;

    virtual void HideMainWindow() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void ActivateMainWindow() = 0;
    virtual void RefreshMainWindow() = 0;
    virtual void SetWindowTitle(const std::string& title) = 0;

    // Hint 1 with the geometry's box (the view runs ApplyLoadedProgram), 2, or 3 with an element.
    virtual void UpdateViews(int hint, const BoundingBox* box, Element* element) = 0;
    // The view's suction-cup model (null when none) and its deletion.
    virtual SuctionCup* GetCupModel() = 0;
    virtual void DeleteCupModel() = 0;
    // The view forgets whether the arm was shown at the last assigning click.
    virtual void ForgetArmShownAtClick() = 0;
    virtual void CloseArmPanel() = 0;

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Status-bar pane 2: "mm" (metric 1) or "in".
    virtual void SetUnitText(int metric) = 0;
    // Whether a person answers the questions (a window on a display); false where they are
    // answered from the settings or by a test's script.
    virtual bool PersonAnswers() const = 0;
};

// The host of the process (none until the window program or a test sets one).
PartReleaseHost* CurrentHost();
void SetCurrentHost(PartReleaseHost* host);

// What the view does with a loaded program's parts (hint 1): a model whose unit flag differs from
// the first part's goes, a new model with the first part's unit flag is made when there is none;
// without parts partProblem is set and "This part has problem!! \nMay have tab in part " shown.
void ApplyLoadedProgram(const PartList& parts, std::unique_ptr<SuctionCup>& cups);

// The main window's title in angle mode: "Last Hit Assignment: <programPath> (<degrees>)".
void UpdateAppTitle();
