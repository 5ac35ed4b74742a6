// The single-record configuration files: NSTSETUP.DAT and FNCONF.DAT, each read and written whole.
#include "datalib/nsinternal.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

using nsdata::state;

// Reads into a local record and copies it to the shared state only after both the read and the
// close succeeded, so a failure leaves the configuration in memory as it was.
int NsRead_NSTSETUP() {
    const std::string& path = NsTablePath(NsPath::NSTSETUP);
    NsSetupRecord record;
    int err = 0;
    FILE* stream = textfile::open(path, "rb");
    if (!stream) {
        err = errno;
    } else {
        if (!nsdata::readExact(stream, &record, sizeof record))
            err = errno;
        // A read error found earlier is kept; the close only supplies an error when there is none
        // yet.
        if (std::fclose(stream) != 0 && err == 0)
            err = errno;
    }
    if (err != 0) {
        NsSetPendingError(kNsErrReadSetup, kNsErrValue);
        // NsSetPendingError may first report an older error, and that can change errno, so the
        // saved value is put back last for the caller.
        errno = err;
        return 0;
    }
    std::memcpy(&state().config, &record, sizeof record);
    return 1;
}

// The counterpart of NsRead_NSTSETUP: writes the shared configuration through a Replacement that
// is committed only once the whole record is written, and abandoned on failure.
int NsWrite_NSTSETUP() {
    const std::string& path = NsTablePath(NsPath::NSTSETUP);
    textfile::Replacement file;
    int err = 0;
    if (!file.begin(path, "wb"))
        err = errno;
    else if (!nsdata::writeExact(file.file(), &state().config, sizeof(NsSetupRecord)))
        err = errno;
    else if (!file.commit())
        err = errno;
    if (err != 0) {
        file.abandon();
        NsSetPendingError(kNsErrWriteSetup, kNsErrValue);
        errno = err;
        return 0;
    }
    return 1;
}

// Unlike the setup record, a failure here is shown at once instead of left pending, and the
// caller's record changes only after a complete read and a good close.
int Read_FNCONF(NsFnConfRecord& record) {
    std::string path;
    NsMakeDataPath("FNCONF.DAT", path);
    NsFnConfRecord read;
    FILE* stream = textfile::open(path, "rb");
    if (!stream) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    int err = 0;
    if (!nsdata::readExact(stream, &read, sizeof read))
        err = errno;
    if (!nsdata::closeReporting(stream, path, err))
        return 0;
    std::memcpy(&record, &read, sizeof read);
    return 1;
}

int Write_FNCONF(const NsFnConfRecord& record) {
    std::string path;
    NsMakeDataPath("FNCONF.DAT", path);
    textfile::Replacement file;
    int err = 0;
    if (!file.begin(path, "wb"))
        err = errno;
    else if (!nsdata::writeExact(file.file(), &record, sizeof record))
        err = errno;
    else if (!file.commit())
        err = errno;
    if (err != 0) {
        file.abandon();
        nsdata::showFileError(path, err);
        return 0;
    }
    return 1;
}
