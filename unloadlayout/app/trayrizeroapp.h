// The application object of the unloading layout editor TrayRizero (CTrayRizeroApp): the command
// line, the reference settings of the profile, the title, the one document of the run and the
// exit code. Window-free: the windows come through a host the program installs when it has a
// display. The batch run ("/a") writes the layout and view files and ends; an interactive start
// without a window host opens the document and ends as a window closed at once.
#pragma once

#include "unloadlayout/core/layoutdoc.h"

#include <memory>
#include <string>

// The windows of a windowed start: the splash while the document opens, the frame with its views.
class LayoutWindowHost {
  public:
    virtual ~LayoutWindowHost() = default;
    // The splash window, shown unless `visible` is false (a batch run keeps it hidden).
    virtual void CreateSplash(bool visible) = 0;
    virtual void DestroySplash() = 0;
    // The frame with its views on the opened document, created hidden; false when it cannot be
    // made.
    virtual bool CreateFrame(CTrayRizeroDoc& document) = 0;
    // Restores the frame's placement (which shows it), sets its title and sends hint 1 to the
    // views.
    virtual void ShowFrame(const std::string& title) = 0;
    // The frame goes (before the document).
    virtual void DestroyFrame() = 0;
};

class CTrayRizeroApp {
  public:
    CTrayRizeroApp();
    ~CTrayRizeroApp();
    CTrayRizeroApp(const CTrayRizeroApp&) = delete;
    CTrayRizeroApp& operator=(const CTrayRizeroApp&) = delete;

    // The start-up; true when the editor's window is to run, false when the program ends with
    // ExitInstance()'s code (every failure, the batch run, and an interactive start without a
    // window).
    bool InitInstance(int argc, const char* const* argv);
    // Reads unit, mode, layout, the part-remover parameter file and the switch into the run
    // state: 1 to go on, -1 to stop (after the usage boxes for a wrong argument count, silently
    // for a mode outside 0 to 3).
    int ParseCommandLine(int argc, const char* const* argv);
    // Closes the document and returns the exit code: 1 when a layout was saved, else 3.
    int ExitInstance();

    // The windows of an interactive start (none: the start ends as a window closed at once).
    void SetWindowHost(LayoutWindowHost* host) { windows_ = host; }

    // The document of the run (null before it opened or when it could not be opened).
    CTrayRizeroDoc* GetDocument() const { return document_.get(); }
    // The parts list the run opens (string 56001 or 61449 in the data folder).
    const std::string& GetDocumentPath() const { return documentPath_; }

    // The reference grid and rectangle settings of the profile ("Layout part", "Settings") into
    // the run state, each checked against its range.
    static void ReadReferenceSettings();

  private:
    // Steps 6 to 11 of the start: settings, title, the document, then the batch run, the frame or
    // the close without a window. True when the frame runs.
    bool StartDocument();
    bool OpenDocument();
    // What the frame's close does to the document when no window can be shown.
    void CloseWithoutWindow();

    std::unique_ptr<CTrayRizeroDoc> document_;
    std::string documentPath_;
    LayoutWindowHost* windows_ = nullptr;
};
