// Stand-in of the turret expander: the machine's own turret, every part served.
#include "outside/stationexpand/stationexpand.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Copies the input machine file to the output and marks each list entry as served, unless a
// replacement function is installed, which then takes over the whole call. The replacement lives
// in one static slot, reached by reference so that Turret_Expander reads it and
// SetTurretExpanderSource writes it.
TurretExpanderSource& expanderSource() {
    static TurretExpanderSource installed = nullptr;
    return installed;
}

// Writes the bytes as the file at a Windows path, replacing it whole; false with errno set.
bool writeExpanderFile(const char* path, const std::string& bytes) {
    textfile::Replacement out;
    if (!out.begin(path, "wb"))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
        // Abandoning the replacement may change errno, so the write's own error is kept for the
        // caller's message.
        const int err = errno;
        out.abandon();
        errno = err;
        return false;
    }
    return out.commit();
}

} // namespace

int Turret_Expander(int count, _TE_PartsList* list, const char* inPath, const char* outPath,
                    int acrossStation, int TE_ToolPriority, int TE_AssignMode, int turretSize,
                    int autoToolAssign, int TE_ExecMode, int mcodeFromPart, int turretValue) {
    if (expanderSource())
        return expanderSource()(count, list, inPath, outPath, acrossStation, TE_ToolPriority,
                                TE_AssignMode, turretSize, autoToolAssign, TE_ExecMode,
                                mcodeFromPart, turretValue);
    std::string bytes;
    // The write runs only after a successful read, so an unreadable input leaves the output
    // untouched; on either failure the list entries keep their old values.
    if (!textfile::readAll(inPath, bytes) || !writeExpanderFile(outPath, bytes)) {
        disp_error((std::string(outPath) + ": " + std::strerror(errno)).c_str());
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        list[i].result = 0;
        std::memset(list[i].detail, 0, sizeof list[i].detail);
    }
    return 1;
}

TurretExpanderSource SetTurretExpanderSource(TurretExpanderSource source) {
    // The previous source is returned so that a caller can put it back afterwards.
    TurretExpanderSource previous = expanderSource();
    expanderSource() = source;
    return previous;
}
