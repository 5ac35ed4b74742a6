// The special tool importer stand-in: no outline is imported here.
#include "outside/sptimport/sptimport.h"

#include "platform/nstnotice/nstnotice.h"

#include <utility>

namespace {

// Both entry points ask their installed source first and pass its result back unchanged; with none
// installed they show the same notice and return 0. Each has its own pointer, so installing one
// source leaves the other entry point as it was.
SptImportSource sptImportSource = nullptr;
SptImportViewSource sptImportViewSource = nullptr;

} // namespace

int SptImport_QM540G_Dlg(void* client, const char* toolName, void* parent) {
    if (sptImportSource)
        return sptImportSource(client, toolName, parent);
    notice::messageBox(kSptImportNotAvailable, "", notice::Buttons::Ok, notice::Icon::Information);
    return 0;
}

// Passing the returned pointer back in later restores the earlier state.
SptImportSource SetSptImportSource(SptImportSource source) {
    return std::exchange(sptImportSource, source);
}

int SptImport(void* parent) {
    if (sptImportViewSource)
        return sptImportViewSource(parent);
    notice::messageBox(kSptImportNotAvailable, "", notice::Buttons::Ok, notice::Icon::Information);
    return 0;
}

SptImportViewSource SetSptImportViewSource(SptImportViewSource source) {
    return std::exchange(sptImportViewSource, source);
}
