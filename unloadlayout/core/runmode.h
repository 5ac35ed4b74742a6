// The unloading layout editor's program-wide state: what its command line set, the exit code, the
// reference grid and rectangle settings, the part-location point of the status bar, the tables its
// drawing and readers fill, the part-removal parameters and the view-data table. One object for
// the run; the document, the views, the readers and the writers all read it.
#pragma once

#include "geometry/drawdriver.h"
#include "geometry/primitives.h"
#include "unloadlayout/core/kzpfile.h"

#include <string>
#include <vector>

class CTrayRizeroDoc;

// One placed item as the view file lists it: written by the layout writer, read by the view
// writer (coordinates as written to the layout file).
struct ViewDataEntry {
    std::string baseName;
    int angle = 0;
    double x = 0;
    double y = 0;
};

// The editor's modes after the command line's mapping (3 is KZ with the forced last hit).
enum LayoutMode : int { kModeKz = 0, kModeQvt = 1, kModeJrw = 2 };

// The exit codes of the editor: a layout was saved during the run, or not. A batch run ("/a")
// that wrote its layout and view files ends with 0, so that whoever started it tells the written
// files from a refusal, which ends with 3 like every failed start.
constexpr int kLayoutSavedExit = 1;
constexpr int kLayoutNotSavedExit = 3;
constexpr int kBatchWrittenExit = 0;

struct LayoutRunMode {
    LayoutRunMode();

    // Unit flag: lengths in centimetres (files and programs give millimetres, read times 0.1 and
    // written times 10); else inch.
    bool metric = false;
    int mode = kModeKz;
    // Read the existing layout file on opening; cleared when it cannot be opened for update.
    bool layoutFlag = false;
    // "/a": no window, the layout and view files written from the layout read at opening.
    bool batch = false;
    // "/SY2EDIT": the _SY2 file set and SY2 names.
    bool sy2Edit = false;
    // Mode 3: every part's last-hit tool is 200 and the ZE-V arm limits are checked on placement.
    bool forcedLastHit = false;
    // The fourth argument: the part-remover parameter file (.KZP).
    std::string partRemoverPath;
    int exitCode = kLayoutNotSavedExit;
    // The program's title: the caption of every message box.
    std::string title;

    // Reference grid and rectangles shown (0/1); the pitches are in `tables`.
    int referenceGridFlag = 0;
    int referenceRectFlag = 0;

    // 1 while the Shift key is held down on the layout canvas (the nudge's larger step).
    int shiftHeld = 0;

    // The lower-left corner of the selection that the status bar shows; kNoPartLocation when
    // nothing is selected.
    Point partLocation;

    // The tables the layout drawing reads and fills (reference grid pitches and rectangles,
    // other stacks, the arrow points, the view export state).
    LayoutTables tables;
    // The part-removal parameters (in the editor's unit after reading).
    KzpRecord kzp;
    // The placed items of the last layout written, for the view file.
    std::vector<ViewDataEntry> viewData;
    // The document of the run, for the views and dialogs.
    CTrayRizeroDoc* document = nullptr;
};

// The no-position marker of the part location.
inline const Point kNoPartLocation(-999.0, -999.0);
// Reference grid pitch before the profile says otherwise.
constexpr double kDefaultGridPitch = 10.0;

LayoutRunMode& CurrentLayoutRunMode();
// Puts the state back as a new run starts (tests).
void ResetLayoutRunMode();
