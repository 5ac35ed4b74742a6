// The last-hit program's process-wide state: the one ProcessState record that the application,
// the document, the view and the writers read and set, the application's metric flag beside it,
// and what the model asks of the view it draws for (the mode bits, the redraw of a box, the text
// of the status bar's first pane, the pens and brushes).
#pragma once

#include "geometry/drawdriver.h"
#include "geometry/primitives.h"

#include <string>

class DlgArm;
class Element;

// One instance per process, every field zero (empty, false, null) at start.
struct ProcessState {
    // ---- start-up and opening ----
    int deviceType = 0;         // part-removal device type of the command line; 0 = started by hand
    std::string argText[5];     // [0] the whole command line, [1] and [2] the arguments
    int argCount = 0;           // arguments stored plus one
    std::string programPath;    // the program the operator opened (the source); empty when none
    bool angleMode = false;     // the source is split into the four angle work files
    int angleIndex = 0;         // 1 = 0 deg, 2 = 90, 3 = 180, 4 = 270; 0 = none
    bool angleHasBlock[4] = {}; // the work file of each angle holds a part-removal comment line
    bool openedProcessed = false; // opened without splitting: it held a part-removal comment
    int foundTab = 0;             // 1: the last open found a tab; 9: the Rotation command reopens
    bool angleDataSaved = false;
    int fileListMode = 0;     // 0: the Open dialog lists G-code files first, 1: NC files first
    std::string ncExt;        // ".NC"
    std::string ncPattern;    // "*.NC"
    std::string ncPatternDir; // "\*.NC"
    std::string ncExtBare;    // "NC"
    // Corners of the source program's geometry, in the program's unit (millimetres for a metric
    // program, inches otherwise).
    Point programMin;
    Point programMax;

    // ---- the loaded document ----
    std::string loadedPath;
    bool releaseHitLocked = false;      // a last hit is assigned
    bool releaseHitFromProgram = false; // the program already held a last-hit mark in a part
    // The suction cups have been evaluated for the current program (set by every
    // SuctionCup::GetCupMasks); the part-removal comment block is written only while it is set.
    bool armPlaced = false;
    bool partProblem = false; // the view found no part
    Point partOrigin;         // lower-left corner of the part outline (model unit)
    // The arm position of the suction-cup model (model unit), relative to its reference corner.
    double armX = 0;
    double armYA = 0;
    double armYB = 0;

    // ---- the view ----
    Element* firstClicked = nullptr;
    double releaseHitOffsetX = 0; // the last hit relative to partOrigin (model unit)
    double releaseHitOffsetY = 0;
    unsigned long cupMaskA = 0; // active cups of arm A: bit 0 = A1 ...
    unsigned long cupMaskB = 0;
    DlgArm* armPanel = nullptr;
    // Reported when a device-type-7 program is opened, in the program's unit.
    Point lastProgramPoint;
    Point dummyProbe;

    // ---- saving ----
    int holdCode = 0; // 383 or 384: a device-type-7 part held during a straight last cut
};

ProcessState& CurrentProcessState();

// The members of the application object that the model reads.
struct AppState {
    int m_bMetric = 0; // 1 while the loaded program is metric
};
AppState& CurrentApp();

// Back to the start state (tests, and a program that starts over).
void ResetProcessState();

// The model's factor from its length unit to the program's: 10 for a metric program (the model
// holds centimetres, the program millimetres), else 1.
double ProgramUnitFactor(int metric);

// ---- the view ----

// Mode bits of the canvas.
constexpr unsigned kModeLastHit = 1;   // "Assign last hit"
constexpr unsigned kModeCornerHit = 2; // "Assign corner hit"
constexpr unsigned kModeZoomWindow = 4;

// The canvas's drawing objects (1-pixel solid pens, solid brushes).
struct CanvasPens {
    Pen lastHit{draw::PenStyle::Solid, 1, draw::rgb(255, 0, 0)};
    Pen hit{draw::PenStyle::Solid, 1, draw::rgb(0, 125, 225)};
    Pen highlight{draw::PenStyle::Solid, 1, draw::rgb(255, 255, 0)};
    Pen punch{draw::PenStyle::Solid, 1, draw::rgb(0, 255, 125)};
    Brush selectedCup{draw::rgb(0, 255, 0), false};
    Brush plainCup{draw::rgb(255, 255, 0), false};
    draw::Color background = draw::rgb(0, 0, 0);
};

// What the parts, the records and the suction-cup model ask of the view. The canvas of the window
// program implements it; tests record the calls.
class LastHitView {
  public:
    virtual ~LastHitView();
    // The canvas's mode bits (kModeLastHit, kModeCornerHit, kModeZoomWindow).
    virtual unsigned GetModeBits() const = 0;
    // Redraws the area of a world box (the one-element update of every view).
    virtual void RedrawBox(const BoundingBox& box) = 0;
    // The text of the main window's status-bar pane 0.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual const CanvasPens& GetPens() const = 0;
};

// The one canvas of the process (set by the view; none until then).
LastHitView* CurrentView();
void SetCurrentView(LastHitView* view);
