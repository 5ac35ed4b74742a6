// The run control's G-code view: the viewer of chain mode 105 on a file or an entry of the grid.
#include "workbench/chain/gcodeview.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/chain/toolmodes.h"

#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "datalib/nsfield.h"
#include "platform/nstnotice/nstnotice.h"

#include <cctype>

// Puts a part file in front of the chain's viewer. An entry's path and drawing data are prepared
// first, then the open-window check runs, then the starter records program and file in shared
// state and sends the chain its first phase. The part data is shared state too, so it must be
// filled before the start and is reset afterwards.
int ShowGcodeFile(const std::string& path) {
    if (DrawingWindowOpen()) {
        notice::messageBox(kDrawingWindowOpenText, "", notice::Buttons::Ok, notice::Icon::Warning);
        return 1;
    }
    StartGcodeViewer(path);
    return 1;
}

int StartGcodeViewer(const std::string& path) {
    if (DrawingWindowOpen()) {
        notice::messageBox("Another drawing window is open. \nPlease close previous drawing "
                           "window before open new one. \n" +
                               path + " ",
                           "", notice::Buttons::Ok, notice::Icon::Warning);
        return 0;
    }
    if (!CurrentChainHost()) {
        notice::messageBox("The nesting run control is not available.", "", notice::Buttons::Ok,
                           notice::Icon::Warning);
        return 0;
    }
    // Both refusals return before this point, so a refused start leaves the recorded program, file
    // and channel mode untouched.
    ViewerProgram().program = "NcReplay";
    ViewerProgram().file = path;
    ChainState& s = Chain();
    // The mode is set before the send, because a host may run the step inside that call.
    s.channel[0].mode = 105;
    SendChainPhase(s.view, 1, 0);
    return 1;
}

int ShowEntryDrawing(int row) {
    MakeWorkFolders();
    const PartsTable& table = CurrentParts();
    // Rows count from 1: with 3 entries, row 3 reads table[2], while rows 0 and 4 return 0.
    if (row < 1 || row > table.count)
        return 0;
    const PartsData& entry = table[row - 1];
    std::string path = nsfield::str(entry.part_path);
    if (path.find(' ') != std::string::npos)
        path = "\"" + path + "\"";
    // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values, which
    // is undefined.
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ViewerPartData& part = GcodeViewerPart();
    part.drawing = entry.source_mode != 0;
    part.kind = entry.file_kind;
    part.extension = nsfield::str(entry.extension);
    ShowGcodeFile(path);
    // Phase 10 has read the part during the send: a later start without an entry shows a program.
    part = ViewerPartData();
    return 1;
}
