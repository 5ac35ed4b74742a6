// Splitting the unloading layout archive of a parts-entry file into the four layout files.
#include "workbench/entry/layoutarchive.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/mrpfile.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Cuts one text archive into four layout files by its marker lines. LoadKzLayoutOfMrp turns the
// parts-entry path from the settings into the archive path, and SplitKzLayoutArchive does the
// cutting. The two arrays are parallel: the index of the marker found in a line is also the index
// of the output that takes the lines after it.
constexpr const char* kMarkers[4] = {"(---[RVANE_PARTS]---)", "(---[RVANE_LAYOUT]---)",
                                     "(---[RVANE_VIEW]---)", "(---[RVANE_REJECT]---)"};
constexpr const char* kTargets[4] = {"RVANE_PARTS.DAT", "RVANE_LAYOUT.DAT", "RVANE_VIEW.DAT",
                                     "RVANE_REJECT.DAT"};

} // namespace

// The 1 tells only that a setting was present: the result of the split is dropped, as the split
// shows its own message when it fails.
int LoadKzLayoutOfMrp() {
    const std::string mrp = NstRegi_getenv("KTV9R_MRP").value_or("");
    if (mrp.empty())
        return 0;
    std::string mrl;
    MakeMrlPath(mrp.substr(0, 255), mrl);
    SplitKzLayoutArchive(mrl);
    return 1;
}

int SplitKzLayoutArchive(std::string_view mrlPath) {
    std::string folder = NstRegi_getenv("FMS_DATA").value_or("c:\\ktv9r\\fms\\data\\");
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    FILE* in = textfile::open(mrlPath, "r");
    if (!in) {
        entry::messagef("File Open Error (Read) : \n%.*s ", static_cast<int>(mrlPath.size()),
                        mrlPath.data());
        return 0;
    }
    FILE* out[4] = {};
    // All four outputs are opened before a line is read; if the third fails, the two already open
    // and the archive are closed again.
    for (int i = 0; i < 4; ++i) {
        const std::string target = folder + kTargets[i];
        out[i] = textfile::open(target, "w");
        if (!out[i]) {
            for (int k = 0; k < i; ++k)
                std::fclose(out[k]);
            std::fclose(in);
            entry::messagef("File Open Error (Write) : \n%s ", target.c_str());
            return 0;
        }
    }
    FILE* current = nullptr;
    std::string line;
    while (textfile::readLine(in, line)) {
        int marker = -1;
        for (int i = 0; i < 4 && marker < 0; ++i)
            if (line.find(kMarkers[i]) != std::string::npos)
                marker = i;
        // A marker line only switches the output and is not copied; a marker that comes again goes
        // on in the same file.
        if (marker >= 0)
            current = out[marker];
        else if (current)
            std::fputs(line.c_str(), current);
    }
    std::fclose(in);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
    const winpath::FileTime time{
        seconds.count(),
        static_cast<std::int32_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count())};
    // Each file is closed before its time is set, as the final flush could otherwise change the
    // time again.
    for (int i = 0; i < 4; ++i) {
        std::fclose(out[i]);
        winpath::setModificationTime(folder + kTargets[i], time);
    }
    return 1;
}
