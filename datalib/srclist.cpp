// The list of part program sources NSTSRLST.DAT (FMS_TEMP): 372-byte records back to back, no
// count. Opened, read record by record, written, or read and replaced whole.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kListName = "NSTSRLST.DAT";

// A list whose size cannot be right: shown with the path, never read.
void reportBrokenSrclist(const std::string& path, const char* why) {
    disp_error((path + ": broken file (" + why + ")").c_str());
}

} // namespace

void NsMakeSrcListPath(std::string& out) {
    NsMakeTempPath(kListName, out);
}

int NsMakeSrcListRecord(NsSrcListRecord& record, std::string_view path, char kind) {
    // The whole record goes to the file as it lies in memory, so bytes that no field fills must be
    // zero and not leftovers.
    std::memset(&record, 0, sizeof record);
    // When the path cannot be stored the result is 0, and kind has not been set.
    if (!nsfield::setText(record.source_path, path))
        return 0;
    record.kind = kind;
    return 1;
}

// On success the stream stands at the first record and belongs to the caller, who may read count
// records from it. On any failure a message is shown, stream is null and count is 0. An empty file
// is a valid list with no records.
int NsOpen_r_NSTSRLST(FILE*& stream, int& count, int capacity) {
    stream = nullptr;
    count = 0;
    std::string path;
    NsMakeSrcListPath(path);
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    const long long size = nsdata::fileSize(f);
    if (size < 0) {
        // The errno of the size query is saved because fclose may replace it before the message is
        // made.
        const int err = errno;
        std::fclose(f);
        nsdata::showFileError(path, err);
        return 0;
    }
    const long long held = size / static_cast<long long>(sizeof(NsSrcListRecord));
    char why[96];
    // The file carries no count, so its size must be a whole number of records: 744 bytes are 2
    // records of 372, while 750 leave 6 bytes over and are refused.
    if (size % static_cast<long long>(sizeof(NsSrcListRecord)) != 0) {
        std::snprintf(why, sizeof why, "%lld bytes, the last record ends early", size);
        std::fclose(f);
        reportBrokenSrclist(path, why);
        return 0;
    }
    // A list that fills the table exactly is accepted. The check also makes the later conversion
    // of held to int lossless, as capacity is an int.
    if (held > capacity) {
        std::snprintf(why, sizeof why, "%lld records, more than the %d the table holds", held,
                      capacity);
        std::fclose(f);
        reportBrokenSrclist(path, why);
        return 0;
    }
    stream = f;
    count = static_cast<int>(held);
    return 1;
}

// Reads the next record. Reading past the last one is an error with a message, not a quiet end, so
// the caller has to stop at the count from the open. The message names the function, because the
// path is not known here.
int NsRead_NSTSRLST(NsSrcListRecord& record, FILE* stream) {
    if (!stream) {
        nsdata::showFileError("NsRead_NSTSRLST", EBADF);
        return 0;
    }
    if (!nsdata::readExact(stream, &record, sizeof record)) {
        nsdata::showFileError("NsRead_NSTSRLST", errno);
        return 0;
    }
    return 1;
}

int NsClose_NSTSRLST(FILE* stream) {
    if (!stream)
        return 0;
    std::string path;
    NsMakeSrcListPath(path);
    // For a written list this result matters: buffered records may reach the disk only in fclose,
    // so a full disk can show up as late as here.
    return nsdata::closeReporting(stream, path, 0) ? 1 : 0;
}

// Opening for writing empties an existing list at once, before the first new record is written.
// NsSave_NSTSRLST avoids that by writing through a replacement.
int NsOpen_w_NSTSRLST(FILE*& stream) {
    std::string path;
    NsMakeSrcListPath(path);
    stream = textfile::open(path, "wb");
    if (!stream) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    return 1;
}

int NsWrite_NSTSRLST(const NsSrcListRecord& record, FILE* stream) {
    if (!stream) {
        nsdata::showFileError("NsWrite_NSTSRLST", EBADF);
        return 0;
    }
    if (!nsdata::writeExact(stream, &record, sizeof record)) {
        nsdata::showFileError("NsWrite_NSTSRLST", errno);
        return 0;
    }
    return 1;
}

int NsClose_w_NSTSRLST(FILE* stream) {
    return NsClose_NSTSRLST(stream);
}

// The caller's vector is cleared first and filled only after every record was read and the file
// closed, so after a failure it is empty, never partly filled.
int NsLoad_NSTSRLST(std::vector<NsSrcListRecord>& records, int capacity) {
    records.clear();
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTSRLST(stream, count, capacity))
        return 0;
    std::vector<NsSrcListRecord> read(static_cast<std::size_t>(count));
    bool ok = true;
    for (NsSrcListRecord& r : read)
        if (!NsRead_NSTSRLST(r, stream)) {
            ok = false;
            break;
        }
    // The close stands first in the condition so that the stream is also closed after a failed
    // read.
    if (!NsClose_NSTSRLST(stream) || !ok)
        return 0;
    records = std::move(read);
    return 1;
}

// Writes the whole list through a replacement that is committed only after the last record; a
// failed write returns before the commit. An empty vector gives an empty file, which
// NsOpen_r_NSTSRLST accepts with count 0.
int NsSave_NSTSRLST(const std::vector<NsSrcListRecord>& records) {
    std::string path;
    NsMakeSrcListPath(path);
    textfile::Replacement file;
    if (!file.begin(path, "wb")) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    for (const NsSrcListRecord& r : records)
        if (!nsdata::writeExact(file.file(), &r, sizeof r)) {
            nsdata::showFileError(path, errno);
            return 0;
        }
    if (!file.commit()) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    return 1;
}
