// Scans of a part program's text for the sections the last-hit assignment writes into it.
#include "datalib/nsdata.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// The original reads with a 255-byte line buffer.
constexpr std::size_t kScanPiece = 254;

// A failed open is reported here, so the scans just return false. An opened file belongs to the
// caller, which must close it.
FILE* openScanned(std::string_view path) {
    FILE* file = textfile::open(path, "rt");
    if (!file)
        disp_error(("File Open Error (Read) : \n" + std::string(path) + " ").c_str());
    return file;
}

} // namespace

// Each marker is ticked off on its own, so their order and repeats do not matter, but all four
// must occur. A file that cannot be opened also gives false.
bool ReadKzAngleSections(std::string_view path) {
    FILE* file = openScanned(path);
    if (!file)
        return false;
    static const std::array<const char*, 4> kMarkers = {
        "(---[angle 0]---)", "(---[angle 90]---)", "(---[angle 180]---)", "(---[angle 270]---)"};
    std::array<bool, 4> seen{};
    std::string piece;
    while (textfile::readLinePiece(file, piece, kScanPiece))
        for (std::size_t k = 0; k < kMarkers.size(); ++k)
            if (piece.find(kMarkers[k]) != std::string::npos)
                seen[k] = true;
    std::fclose(file);
    return seen[0] && seen[1] && seen[2] && seen[3];
}

bool HasKzReleaseBlock2(std::string_view path) {
    FILE* file = openScanned(path);
    if (!file)
        return false;
    bool found = false;
    std::string piece;
    // found is tested before the next read, so the scan stops at the first match, unlike the angle
    // scan, which reads to the end.
    while (!found && textfile::readLinePiece(file, piece, kScanPiece))
        found = piece.find("(KZ_PARTRELEASE_") != std::string::npos;
    std::fclose(file);
    return found;
}
