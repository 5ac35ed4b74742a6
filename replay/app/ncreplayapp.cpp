// The start-up of NcReplay.
#include "replay/app/ncreplayapp.h"

#include "replay/app/commandline.h"
#include "replay/app/prepare.h"
#include "replay/sim/simrun.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/instance/instance.h"
#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const char* const kTelmRunning = "Cannot execute NcReplay at this moment because another NcReplay "
                                 "is running as a part of ORVANE. ";

void pause100ms() {
    ui::pumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string fileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

bool TelmRunsNcReplay() {
    instance::Lock probe;
    const instance::Lock::Result result =
        probe.acquire("NcReplayTelm", nstsettings::installationRoot());
    // Held by us only for the probe: let go at once.
    probe.release();
    return result == instance::Lock::Result::Activated || result == instance::Lock::Result::Held;
}

CNcReplayApp::CNcReplayApp() = default;

CNcReplayApp::~CNcReplayApp() {
    frame_.reset();
    // The simulation buffers go with the program.
    ResetReplayState();
}

void CNcReplayApp::Activate() {
    if (!frame_)
        return;
    if (frame_->minimized())
        frame_->show();
    frame_->activate();
}

bool CNcReplayApp::InitInstance(ui::Application& app, const std::vector<std::string>& args) {
    exitCode_ = 1;
    // 1: one instance; a second start raises the first and ends quietly.
    if (!app.singleInstance([this] { Activate(); })) {
        exitCode_ = 0;
        return false;
    }
    // 2: the TELM system's lock.
    if (TelmRunsNcReplay()) {
        disp_error(kTelmRunning);
        return false;
    }
    ui::setMessageCaption("NcReplay");
    NcReplayState& st = ReplayState();
    NcReplayCommandLine& cmd = st.cmd;
    const std::string line = JoinCommandLine(args);
    ReadCommandSwitches(line, cmd);
    LoadNcExtension();
    // 4: a print request names a file that must be readable.
    if (cmd.print) {
        const std::string name = CommandFileName(line);
        if (FindPrintFile(name, st.prepare.ncExtension).empty()) {
            char text[600];
            std::snprintf(text, sizeof text, "%s was not found or no permission to read.",
                          name.c_str());
            disp_error(text);
            return false;
        }
    }
    // 5, 6: the words.
    if (line.empty()) {
        disp_error("NO Parameter !!");
        return false;
    }
    if (!TokenizeCommandLine(line, cmd)) {
        char text[700];
        std::snprintf(text, sizeof text, kReplayParameterError, line.c_str());
        disp_error(text);
        return false;
    }
    // 7: the program's folder becomes the current folder.
    std::string folder = cmd.text(1);
    const std::size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos)
        disp_error("Internal Error\nExecBasePath");
    else
        folder.erase(cut);
    folder += '\\';
    for (char& c : folder)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    winpath::setCurrentFolder(folder);
    // 8, 9: the settings and the document file.
    ReadReplaySettings();
    const std::string document = FindDocumentFile(cmd.text(1), st.prepare.ncExtension);
    if (document.empty()) {
        const std::string text = "File Not Found ! \n" + cmd.text(1);
        disp_error(text.c_str());
        return false;
    }
    // 11: the frame, document and view; the view's first update runs the simulation.
    frame_ = std::make_unique<CMainFrame>();
    CRovAvozView& view = frame_->view();
    frame_->show();
    ui::pumpMessages();
    const bool goOn = frame_->FirstUpdate();
    if (cmd.batch || !goOn || view.endOfRun()) {
        exitCode_ = cmd.batch ? 0 : 1;
        // A batch run's posted error (a part's preparation) is shown before the program ends.
        if (cmd.batch && st.messagePending) {
            disp_error(st.message.c_str());
            st.messagePending = false;
        }
        return false;
    }
    if (st.messagePending) {
        disp_error(st.message.c_str());
        st.messagePending = false;
    }
    frame_->document().copyBackGmt = view.copyBackGmt();
    // 12: placement, shown, title.
    frame_->RestoreWindowPlacement();
    if (cmd.print)
        frame_->minimize();
    // 13: a shear program waits behind the punch program of the same name.
    if (st.prepare.shearState == 1)
        SwitchToShearProgram();
    // 14: a caller's title raises the window.
    if (!cmd.title().empty()) {
        frame_->setTopmost(true);
        frame_->setTopmost(false);
        frame_->activate();
    }
    exitCode_ = 0;
    return true;
}

void CNcReplayApp::SwitchToShearProgram() {
    NcReplayState& st = ReplayState();
    st.prepare.shearState = 2;
    st.cmd.slots[2][0] = '0';
    SimulationState& s = st.sim;
    s.background.assign(s.records, s.records + s.recordCount);
    std::free(s.records);
    s.records = nullptr;
    s.recordCount = s.recordAlloc = 0;
    CRovAvozView& view = frame_->view();
    pause100ms();
    view.setDrawingSuppressed(true);
    view.Reset();
    view.setDrawingSuppressed(false);
    pause100ms();
    view.Redraw();
}

int CNcReplayApp::PrintOrSummarize(bool display) {
    NcReplayState& st = ReplayState();
    if (st.cmd.print)
        return frame_->view().Print(display && st.cmd.printDialog) ? 0 : 1;
    const SimulationState& s = st.sim;
    char text[600];
    std::snprintf(text, sizeof text, "%s: %d lines, %d records, %d errors",
                  fileNameOf(st.prepare.programName).c_str(), s.lineCount, s.recordCount,
                  static_cast<int>(s.shownErrors.size()));
    notice::note(text);
    for (const SimErrorRecord& e : s.shownErrors) {
        std::snprintf(text, sizeof text, "%04d: %s", e.line, nsfield::str(e.text).c_str());
        notice::note(text);
    }
    return 0;
}
