// The batch pattern error file BATPTRN.ERR: three error codes per pattern number 1-999.
#include "datalib/nsinternal.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

// Adds one error code to a pattern's slot of an existing file, in place: the slot's three codes
// are read, the first zero place takes the new code, and the slot is written back. A code already
// there or a full slot writes nothing and counts as success. A pattern number out of range also
// returns 1, before the file is opened.
int NsWriteBatPtrnErr(int pattern, int code) {
    if (pattern < 1 || pattern > kBatPtrnErrSlots)
        return 1;
    std::string path;
    NsMakeTempPath("BATPTRN.ERR", path);
    FILE* stream = textfile::open(path, "r+b");
    if (!stream) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    const long offset = static_cast<long>(sizeof(NsBatPtrnErrSlot)) * (pattern - 1);
    std::int16_t codes[3];
    int err = 0;
    if (std::fseek(stream, offset, SEEK_SET) != 0 ||
        !nsdata::readExact(stream, codes, sizeof codes)) {
        err = errno;
    } else {
        const std::int16_t wanted = static_cast<std::int16_t>(code);
        bool known = false;
        int freePlace = -1;
        for (int i = 0; i < 3; ++i) {
            if (codes[i] == wanted)
                known = true;
            else if (codes[i] == 0 && freePlace < 0)
                freePlace = i;
        }
        if (!known && freePlace >= 0) {
            codes[freePlace] = wanted;
            // The read left the position behind the slot, and C requires a positioning call
            // between reading and writing on an update stream.
            if (std::fseek(stream, offset, SEEK_SET) != 0 ||
                !nsdata::writeExact(stream, codes, sizeof codes))
                err = errno;
        }
    }
    return nsdata::closeReporting(stream, path, err) ? 1 : 0;
}
