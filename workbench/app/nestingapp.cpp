// The start-up of the workbench.
#include "workbench/app/nestingapp.h"

#include "workbench/chain/runservices.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/entry/shellsettings.h"

#include "platform/instance/instance.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <filesystem>

namespace workbench {

// Starts the workbench and takes it down again. InitInstance passes its gates in order: single
// instance, no run under TELM, the run lock. Only then does it create the frame and its services,
// register the view as the entry grid, do the first update and show the window. A false result
// ends the program with exitCode, and the destructor undoes whatever had been set up.
const char* const kTelmRunning =
    "Cannot execute ORVANE at this moment because another ORVANE is running as a part of TELM. ";

bool TelmRunsTheWorkbench() {
    instance::Lock probe;
    const instance::Lock::Result result =
        probe.acquire("NestingTelm", nstsettings::installationRoot());
    // Held by us only for the probe: let go at once.
    probe.release();
    // Any other result, a failed probe included, counts as not running.
    return result == instance::Lock::Result::Activated;
}

std::string ExecutablePath() {
    std::error_code ec;
    // If the link cannot be read, the bare program name is returned, without a folder.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "Nesting";
    return winpath::fromHost(exe.string()).value_or(exe.string());
}

CNestingApp::CNestingApp() = default;

CNestingApp::~CNestingApp() {
    // The grid pointer refers to the view inside the frame and the services are built on the
    // frame, so both go before it.
    SetEntryGrid(nullptr);
    services_.reset();
    frame_.reset();
}

void CNestingApp::Activate() {
    // A second start may call this before the frame has been created.
    if (frame_)
        frame_->activate();
}

bool CNestingApp::InitInstance(ui::Application& app) {
    if (!app.singleInstance([this] { Activate(); }))
        return false;
    if (TelmRunsTheWorkbench()) {
        ui::messageBox(kTelmRunning);
        return false;
    }
    std::string failure;
    switch (TakeRunLock(runLock_, &failure)) {
    case 0:
        ui::messageBox(kNestingLockBusy);
        return false;
    case -1:
        // A run beside another must not start, whatever keeps the lock from being taken.
        ui::messageBox(failure);
        exitCode_ = 1;
        return false;
    default:
        break;
    }
    frame_ = std::make_unique<CMainFrame>();
    services_ = std::make_unique<ShellServices>(*frame_);
    CKWBView& view = frame_->view();
    // Registered before the first update, so that entry code run by it finds the grid.
    SetEntryGrid(&view);
    // The view's first update runs inside the new document, before the frame is shown.
    const FirstUpdateResult first = EntryFirstUpdate(view, &view);
    if (first.exit) {
        exitCode_ = first.exitCode;
        return false;
    }
    frame_->RestoreWindowPlacement();
    ProgramFolder() = ProgramFolderOf(ExecutablePath());
    frame_->setCaption("ORVANE");
    return true;
}

int RunNestingProgram(int& argc, char** argv, const std::function<void(CNestingApp&)>& started) {
    ui::Application app(argc, argv, "Nesting");
    if (!app.ok())
        return app.status();
    // Declared after app and therefore destroyed before it, so the windows go while the
    // application object still exists.
    CNestingApp nesting;
    if (!nesting.InitInstance(app))
        return nesting.exitCode();
    // Called once the window is shown and before the message loop starts.
    if (started)
        started(nesting);
    return app.exec();
}

} // namespace workbench
