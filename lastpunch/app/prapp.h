// The application object of the last-hit program (CPartReleaseApp) without its windows: start-up
// and command line, the profile, the Open command with the NC-to-G-code conversion, the opening
// sequence of a part program with its checks, the angle choice, the Rotation command, the title,
// the recent-file list's cleaning and the edit round trip through NcReplay. What it needs of the
// windows goes through the host (lastpunch/doc/prhost.h).
#pragma once

#include "lastpunch/doc/partdoc.h"

#include <memory>
#include <string>
#include <vector>

// The raw command line as the start functions build it from the arguments after the program name:
// separated by blanks, an argument that holds a blank put in double quotes.
std::string RawCommandLine(const std::vector<std::string>& args);

// The start-up's scan of the raw command line into argText entries 1 and 2 (entry 0 the line,
// cut to 255 characters; deviceType the line's leading number; argCount the arguments plus one).
// False after "Parameter Error !!\nMore than 2 arg.  or Over 256 char.  or \" is not mach\n%s".
bool ParseCommandLine(const std::string& raw);

// The four NC extension fields from the workbench's "Nesting\Configuration" "NC file extension"
// (".NC", "*.NC", "\*.NC", "NC" unless it is 1 to 4 characters beginning with ".").
void GetNcFileExtension();

// Surrounds a non-empty text with double quotes unless it already begins with one.
std::string QuoteArgument(const std::string& text);

// The screen the stored frame rectangle is checked against (left, top, right, bottom).
struct ScreenRect {
    int left = 0, top = 0, right = 1920, bottom = 1080;
};

class CPartReleaseApp {
  public:
    // Profile and command line are read by InitInstance.
    CPartReleaseApp();
    ~CPartReleaseApp();
    CPartReleaseApp(const CPartReleaseApp&) = delete;
    CPartReleaseApp& operator=(const CPartReleaseApp&) = delete;

    // Start-up: profile, recent files, command line, current folder (the program's own, upper
    // case), punch nesting mode, the empty document. False: the program ends.
    bool InitInstance(const std::vector<std::string>& args, const std::string& modulePath,
                      const ScreenRect& screen = {});
    // Writes the profile's options and folders (and the recent-file list).
    int ExitInstance();
    void ReadProfile(const ScreenRect& screen);

    void OnFileOpen();
    bool PromptProgramFileName(std::string& name, int titleId, unsigned flags, bool openDialog);
    bool PromptGcdSaveName(std::string& name, unsigned flags, bool openDialog);
    CPartReleaseDoc* OpenDocumentFile(const std::string& path);
    int ChooseAngle(std::string& workPath, int mode);
    void OnPartsRotation();
    bool CleanRecentFileList();
    // Edits a program in NcReplay (base path: the program without its extension) while the main
    // window is hidden; `refresh` first sets the window's size again.
    void EditInNcReplay(const std::string& base, bool refresh);
    // "Clear window" and the platform's New command.
    void OnClearWindow() { doc_->OnClearWindow(); }

    CPartReleaseDoc& GetDocument() { return *doc_; }

    std::string m_strCurDir;
    int m_rectFrame[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int m_bMaximized = 0;

  private:
    // The platform's open of the document (the recent-file list told on success).
    bool LoadDocument(const std::string& path);
    CPartReleaseDoc* AngleLoop(const std::string& work);
    CPartReleaseDoc* PlainLoop(const std::string& path);
    void SetCurDirFrom(const std::string& path);

    std::unique_ptr<CPartReleaseDoc> doc_;
};

// The application of the process (set by the constructor).
CPartReleaseApp* CurrentPartReleaseApp();

// String ids of the file prompts.
constexpr int kOpenTitleId = 61440;
constexpr int kSaveTitleId = 61441;
