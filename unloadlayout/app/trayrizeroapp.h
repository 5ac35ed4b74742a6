// The application object of the unloading layout editor TrayRizero (CTrayRizeroApp): the command
// line, the reference settings of the profile, the title, the one document of the run and the
// exit code. Window-free: the batch run ("/a") writes the layout and view files and ends; an
// interactive start opens the document and, while the editor has no window here, ends as a window
// closed at once.
#pragma once

#include "unloadlayout/core/layoutdoc.h"

#include <memory>
#include <string>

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

    // The document of the run (null before it opened or when it could not be opened).
    CTrayRizeroDoc* GetDocument() const { return document_.get(); }
    // The parts list the run opens (string 56001 or 61449 in the data folder).
    const std::string& GetDocumentPath() const { return documentPath_; }

    // The reference grid and rectangle settings of the profile ("Layout part", "Settings") into
    // the run state, each checked against its range.
    static void ReadReferenceSettings();

  private:
    bool OpenDocument();
    // What the frame's close does to the document when no window can be shown.
    void CloseWithoutWindow();

    std::unique_ptr<CTrayRizeroDoc> document_;
    std::string documentPath_;
};
