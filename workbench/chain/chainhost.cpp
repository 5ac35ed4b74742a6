// The parts every chain host shares: the program start over the data library's start helpers,
// the parts-entry operations that end a nesting run, and the answers of the in-process steps
// whose own work is not built yet.
#include "workbench/chain/chainhost.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "datalib/nsspawn.h"
#include "extlibs/armparam/armparamcore.h"
#include "platform/nstnotice/nstnotice.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partconvert.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/sptools.h"
#include "workbench/entry/staging.h"

#include <cerrno>

namespace {

// The one slot for the installed host, returned by reference so that SetChainHost can write what
// CurrentChainHost reads. It holds nullptr until a host is installed.
ChainHost*& installed() {
    static ChainHost* host = nullptr;
    return host;
}

// The start helpers take their arguments as a list ended by a null pointer; the chain passes at
// most five.
using StartHelper = process::Child* (*)(const char*, ...);

// Spreads the list over a variadic call. The number of arguments of such a call is fixed when it
// is compiled, hence one case per size: {"EnableReverse"} takes case 1 and becomes start(n,
// "EnableReverse", null).
process::Child* startWith(StartHelper start, const std::string& name,
                          const std::vector<std::string>& a) {
    const char* n = name.c_str();
    switch (a.size()) {
    case 0:
        // An ellipsis does not convert to the type the callee reads, so the end marker is cast to
        // the same pointer type as the arguments before it.
        return start(n, static_cast<const char*>(nullptr));
    case 1:
        return start(n, a[0].c_str(), static_cast<const char*>(nullptr));
    case 2:
        return start(n, a[0].c_str(), a[1].c_str(), static_cast<const char*>(nullptr));
    case 3:
        return start(n, a[0].c_str(), a[1].c_str(), a[2].c_str(),
                     static_cast<const char*>(nullptr));
    case 4:
        return start(n, a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
                     static_cast<const char*>(nullptr));
    case 5:
        return start(n, a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(),
                     static_cast<const char*>(nullptr));
    default:
        // A longer list starts nothing rather than losing its tail; the caller sees the nullptr of
        // a program that could not be started.
        errno = E2BIG;
        return nullptr;
    }
}

} // namespace

// Only the pointer is kept: the host stays the caller's and must outlive its installation. The
// returned one lets a caller put the former host back.
ChainHost* SetChainHost(ChainHost* host) {
    ChainHost* previous = installed();
    installed() = host;
    return previous;
}

ChainHost* CurrentChainHost() {
    return installed();
}

process::Child* ChainHost::StartProgram(const std::string& name,
                                        const std::vector<std::string>& args, StartKind kind) {
    return startWith(kind == StartKind::Detached ? spawnlp_win_hide : spawnlp_win, name, args);
}

int ChainHost::PollProgram(process::Child* child, int& exitCode) {
    return NsPollProcessExit(child, exitCode);
}

void ChainHost::CloseProgram(process::Child* child) {
    // Accepts the nullptr of a failed start.
    if (child)
        process::close(child);
}

int ChainHost::RunProgramAndWait(const std::string& name, const std::vector<std::string>& a) {
    const char* n = name.c_str();
    switch (a.size()) {
    case 0:
        // The name goes in twice, as the program to run and as its own argument zero, in the
        // manner of the spawnlp family.
        return spawnlp_hide(0, n, n, static_cast<const char*>(nullptr));
    case 1:
        return spawnlp_hide(0, n, n, a[0].c_str(), static_cast<const char*>(nullptr));
    case 2:
        return spawnlp_hide(0, n, n, a[0].c_str(), a[1].c_str(), static_cast<const char*>(nullptr));
    case 3:
        return spawnlp_hide(0, n, n, a[0].c_str(), a[1].c_str(), a[2].c_str(),
                            static_cast<const char*>(nullptr));
    case 4:
        return spawnlp_hide(0, n, n, a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
                            static_cast<const char*>(nullptr));
    case 5:
        return spawnlp_hide(0, n, n, a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
                            a[4].c_str(), static_cast<const char*>(nullptr));
    default:
        // Too many arguments look like a failed start. RunTrayRizeroAuto passes five, the most
        // this switch takes.
        return -1;
    }
}

// ---- in-process steps not built yet --------------------------------------------------------

int ChainHost::RunChoosePatternDialog() {
    // Counts as OK, so the run goes on: in mode 1 phase 40 sends 41, whose judge leads to 50.
    return 1;
}

int ChainHost::WriteBatchOutputNames() {
    return 1;
}

int ChainHost::PrepareNextBatchFile() {
    // The batch step takes -1 as the normal end, so the run finishes as Completed at phase 10.
    return -1;
}

int ChainHost::PrepareBlankNesting(CKWBView*) {
    notice::messageBox("Blank nesting is not available here.", "", notice::Buttons::Ok,
                       notice::Icon::Information);
    // The blank-nesting step ends the run as Stopped on 0 and does not reach phase 30.
    return 0;
}

int ChainHost::LeImportDataFromLE() {
    // With 0 the judge of mode 110 shows its error and leaves the pattern data as it was.
    return 0;
}

// ---- parts-entry operations ----------------------------------------------------------------

void ChainHost::ReloadCurrentMachine() {
    // A failure is reported here and not returned, so the caller goes on either way.
    if (!NsReadCurMachine())
        NsFlushPendingError();
}

// The leading :: in this and the similar bodies selects the free function; without it the member
// would call itself without end.
void ChainHost::RestoreNstPr() {
    ::RestoreNstPr();
}

void ChainHost::RecoverNSTPARTS_DAT() {
    ::RecoverNSTPARTS_DAT();
}

void ChainHost::LoadRegularParts() {
    // Named so that it lives to the end of the body: both the reset and the load must run within
    // it.
    RegularTableScope regular;
    RegularParts().count = 0;
    LoadPartsFile(0);
}

void ChainHost::ResolveLongFileNames() {
    RegularTableScope regular;
    ::ResolveLongFileNames(0);
}

void ChainHost::LoadFillerParts() {
    ::LoadFillerParts();
}

void ChainHost::FillEntryGrid() {
    ::FillEntryGrid(1);
}

void ChainHost::RereadConfiguration() {
    // A failed read of NSTSETUP.DAT is reported but does not keep FNCONF.DAT from being read.
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    Read_FNCONF();
}

void ChainHost::SaveRegularParts() {
    RegularTableScope regular;
    SavePartsFile(0);
}

void ChainHost::CheckSpToolNames() {
    ::CheckSpToolNames();
}

// ---- tool modes ----------------------------------------------------------------------------

bool ChainHost::WriteCurrentMachine() {
    if (::WriteNstPr())
        return true;
    // Reported before returning, so the caller needs no message of its own.
    NsFlushPendingError();
    return false;
}

void ChainHost::CheckMachineFileDate() {
    ::CheckMachineFileDate();
}

// The reading ArmParameter_V2_GetKzType does, on the parameter file library without its dialog
// (the window host calls the library's export itself).
int ChainHost::GetKzType(const std::string& path) {
    ArmParamRecord record{};
    // Zero-initialising leaves 0 here, which could pass for a real type; set before the read, -1
    // remains when the file supplies no value.
    record.KzType = -1;
    KzpRead(KzpParameterPath(path), record);
    return record.KzType;
}

int ChainHost::ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath) {
    // The fixed numbers give the same file name each time, so a further conversion aims at the
    // same drawing.
    return ::ConvertPrtToDxf(prtPath, dxfPath, 9, 998);
}
