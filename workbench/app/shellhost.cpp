// The chain's window host and the run control of the Nesting program.
#include "workbench/app/shellhost.h"

#include "platform/ui/app.h"
#include "workbench/results/unloadingdata.h"

#include "workbench/app/choosepatterndlg.h"
#include "workbench/app/mainframe.h"

#include "workbench/chain/batch.h"
#include "workbench/chain/chain.h"
#include "workbench/entry/runcommands.h"
#include "workbench/results/resultdata.h"
#include "workbench/results/unloadinglayout.h"
#include "workbench/results/unloadingparts.h"

#include "extlibs/armparam/armparam.h"
#include "extlibs/arrangelink/arrangelink.h"
#include "extlibs/stockpick/nststockpick.h"

namespace workbench {

namespace {
// Turns the execution chain's requests into calls on the main frame, its view and the workbench's
// global step functions. Window requests act on the frame or view directly, while the steps are
// passed on and their results returned unchanged. ShellServices puts the host, the run control and
// the view in place together, and its destructor puts back what was there before.
constexpr int kPollMilliseconds = 100;
} // namespace

void ShellChainHost::Send(CKWBView* view, int message, int phase) {
    // A null view stands for the frame's own view, so a chain without a view still reaches a
    // window.
    CKWBView* target = view ? view : &frame_.view();
    // The phase travels as the first message parameter; the second is 0.
    target->sendMessage(static_cast<unsigned>(message), phase, 0);
}

int ShellChainHost::SetTimer(int id) {
    frame_.view().setTimer(id, kPollMilliseconds);
    // The view is asked whether the timer really runs, so a failed start gives 0 and not the id.
    return frame_.view().hasTimer(id) ? id : 0;
}

bool ShellChainHost::KillTimer(int id) {
    return frame_.view().killTimer(id);
}

void ShellChainHost::DisableMainFrame() {
    frame_.enable(false);
    frame_.activate();
}

void ShellChainHost::EnableMainFrame() {
    frame_.enable(true);
    frame_.activate();
}

void ShellChainHost::BringMainFrameToFront() {
    // Top-most for a moment, then back among the others: the frame comes to the top.
    frame_.setTopmost(true);
    frame_.setTopmost(false);
    frame_.activate();
}

void ShellChainHost::DisablePatternDialog() {
    DisableOpenPatternDialog();
}

void ShellChainHost::EnablePatternDialog() {
    EnableOpenPatternDialog();
}

void ShellChainHost::BeginWaitCursor() {
    ui::FrameWindow::setWaitCursor(true);
}

void ShellChainHost::EndWaitCursor() {
    ui::FrameWindow::setWaitCursor(false);
}

int ShellChainHost::NstMatSl() {
    return ::NstMatSl(nullptr);
}

int ShellChainHost::RunChoosePatternDialog() {
    // The leading :: is needed: without it the call would find this method again and never end.
    return ::RunChoosePatternDialog();
}

int ShellChainHost::WriteBatchOutputNames() {
    return ::WriteBatchOutputNames();
}

int ShellChainHost::PrepareNextBatchFile() {
    return ::PrepareNextBatchFile();
}

int ShellChainHost::PrepareBlankNesting(CKWBView* view) {
    return ::PrepareBlankNesting(view);
}

int ShellChainHost::LeImportDataFromLE() {
    return ::LeImportDataFromLE(nullptr);
}

void ShellChainHost::ReloadPatternData() {
    ReloadOpenPatternDialog();
}

void ShellChainHost::RestoreLayoutFile() {
    ::RestoreLayoutFile();
}

void ShellChainHost::PumpMessages() {
    ui::pumpMessages();
}

int ShellChainHost::GetKzType(const std::string& path) {
    return ::ArmParameter_V2_GetKzType(path.c_str());
}

int ShellChainHost::ApplyUnloadingLayout() {
    return ::ApplyUnloadingLayout();
}

int ShellChainHost::ApplyQvtBinLayout() {
    return ::ApplyQvtBinLayout();
}

void ShellChainHost::RestoreJrwQuantities() {
    // Without a current entry view there are no quantities to put back, and the call does nothing.
    if (EntryView* view = CurrentEntryView())
        ::RestoreJrwQuantities(*view);
}

// host_ and run_ are declared before the saved pointers, so both are built before their addresses
// are handed out.
ShellServices::ShellServices(CMainFrame& frame)
    : host_(frame), previousHost_(SetChainHost(&host_)), previousRun_(SetRunControl(&run_)),
      previousView_(SetNestingView(&frame.view())) {}

// Undoes the constructor in reverse order. The body runs before the members are destroyed, so the
// installed pointers have left host_ and run_ by then. Nested objects must end in reverse order of
// their creation.
ShellServices::~ShellServices() {
    SetNestingView(previousView_);
    SetRunControl(previousRun_);
    SetChainHost(previousHost_);
}

} // namespace workbench
