// The count-prefixed record files (a 4-byte count, then fixed-size records) and the pattern
// schedule file: open, read, write and close of each family, and the NSTTMP.DAT loader.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One entry describes a record file for the shared helpers below. The two names serve only as
// labels in error messages, and writeName is empty where no write functions are defined.
struct Family {
    NsPath path;
    std::size_t recordSize;
    const char* readName;
    const char* writeName;
};

constexpr Family kStock{NsPath::STOCKENROLL, sizeof(NsStockRecord), "NsRead_STOCKENROLL",
                        "NsWrite_STOCKENROLL"};
constexpr Family kBlankRun{NsPath::BLANKRUN, sizeof(NsBlankRunRecord), "NsRead_BLANKRUN", ""};
constexpr Family kZrn{NsPath::NSTZRN, sizeof(NsZrnRecord), "NsRead_NSTZRN", ""};
constexpr Family kTmp{NsPath::NSTTMP, sizeof(NsTmpRecord), "NsRead_NSTTMP", ""};
constexpr Family kQnty{NsPath::NSTQNTY, sizeof(NsQntyRecord), "NsRead_NSTQNTY", "NsWrite_NSTQNTY"};
constexpr Family kPtrn{NsPath::NSTPTRN, sizeof(NsPtrnRecord), "NsRead_NSTPTRN", "NsWrite_NSTPTRN"};
constexpr Family kLoc{NsPath::NSTLOC, sizeof(NsLocRecord), "NsRead_NSTLOC", "NsWrite_NSTLOC"};
constexpr Family kParts{NsPath::NSTPARTS, sizeof(NsPartsRecord), "NsRead_NSTPARTS",
                        "NsWrite_NSTPARTS"};
// This differs from kParts in its path alone. That is why the parts read and write functions can
// use kParts for streams of either file.
constexpr Family kBench{NsPath::PARTSBENCH, sizeof(NsPartsRecord), "NsRead_NSTPARTS",
                        "NsWrite_NSTPARTS"};

// Zero selects the NSTPARTS file and any other value the PARTSBENCH file.
const Family& partsFamily(int which) {
    return which == 0 ? kParts : kBench;
}

// A file whose count cannot be right: shown with the path, never read.
void reportBroken(const std::string& path, long long count, const char* why) {
    // The path is joined outside the fixed buffer, so its length cannot cut the message short.
    char text[160];
    std::snprintf(text, sizeof text, ": broken file (record count %lld, %s)", count, why);
    disp_error((path + text).c_str());
}

// System means a failed file operation with an error number; Broken means the file was readable
// but its count was refused, so there is no error number to show.
enum class Failure { None, System, Broken };

// Opens a count-prefixed file for reading and checks its count: not negative, not above the
// caller's table, and not more records than the file holds. On failure the stream is closed,
// `count` is 0 and `err` holds the error of a system failure.
Failure openCounted(const std::string& path, std::size_t recordSize, int capacity, FILE*& stream,
                    int& count, int& err, const char* overflowText, bool report) {
    // The outputs are cleared before anything can fail and filled only after the last check, so a
    // caller never gets a stream together with a refused count.
    stream = nullptr;
    count = 0;
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        err = errno;
        if (report)
            nsdata::showFileError(path, err);
        return Failure::System;
    }
    std::int32_t n = 0;
    if (!nsdata::readExact(f, &n, sizeof n)) {
        // errno is saved before the file is closed, because fclose may change it.
        err = errno;
        std::fclose(f);
        if (report)
            nsdata::showFileError(path, err);
        return Failure::System;
    }
    if (n < 0) {
        std::fclose(f);
        if (report)
            reportBroken(path, n, "negative");
        return Failure::Broken;
    }
    // The table size is checked before the file size, so a count that breaks both rules is
    // reported as too large for the table. A caller may give its own text for this case, as
    // NsLoadNSTTMP does.
    if (n > capacity) {
        std::fclose(f);
        if (report) {
            if (overflowText) {
                disp_error(overflowText);
            } else {
                char why[64];
                std::snprintf(why, sizeof why, "more than the %d the table holds", capacity);
                reportBroken(path, n, why);
            }
        }
        return Failure::Broken;
    }
    const long long size = nsdata::fileSize(f);
    if (size < 0) {
        err = errno;
        std::fclose(f);
        if (report)
            nsdata::showFileError(path, err);
        return Failure::System;
    }
    // The 4 bytes of the count come off first, and the division drops a partial last record. With
    // 100-byte records, a 350-byte file holds 346 / 100 = 3, so a count of 4 is refused and 3 is
    // accepted. Extra records beyond the count are allowed.
    const long long held = (size - 4) / static_cast<long long>(recordSize);
    if (held < n) {
        std::fclose(f);
        if (report) {
            char why[64];
            std::snprintf(why, sizeof why, "the file ends after %lld records", held);
            reportBroken(path, n, why);
        }
        return Failure::Broken;
    }
    stream = f;
    count = n;
    return Failure::None;
}

// The files being written: each stream writes a temporary file that its close puts in place of
// the file whole, so that a killed or failed writer leaves the previous file as it was.
std::mutex& pendingMutex() {
    // This guards the map below; create and takePending both hold it while they touch the map. As
    // a local static it is built on first use.
    static std::mutex m;
    return m;
}
// The stream is the key and the entry owns its replacement. Being in this map is what marks a
// stream as one being written, and both closing functions decide by it.
std::map<FILE*, std::unique_ptr<textfile::Replacement>>& pendingWrites() {
    static std::map<FILE*, std::unique_ptr<textfile::Replacement>> map;
    return map;
}

// Ownership leaves the map here, so the slow commit runs after the lock is released and no entry
// remains for a stream that is about to be closed. Null means the stream was not opened by create.
std::unique_ptr<textfile::Replacement> takePending(FILE* stream) {
    std::lock_guard<std::mutex> guard(pendingMutex());
    auto it = pendingWrites().find(stream);
    if (it == pendingWrites().end())
        return nullptr;
    std::unique_ptr<textfile::Replacement> r = std::move(it->second);
    pendingWrites().erase(it);
    return r;
}

// Creates the file with a count of 0 (as a replacement of the file); false with errno set.
bool create(const std::string& path, FILE*& stream) {
    stream = nullptr;
    auto replacement = std::make_unique<textfile::Replacement>();
    if (!replacement->begin(path, "wb"))
        return false;
    // The zero count holds the first 4 bytes, so records follow at offset 4. rewriteCountAndClose
    // later puts the real count over it.
    const std::int32_t zero = 0;
    if (!nsdata::writeExact(replacement->file(), &zero, sizeof zero))
        return false; // the replacement is dropped with errno kept
    // The stream is fetched before the replacement moves into the map, since the local pointer is
    // null after that.
    stream = replacement->file();
    std::lock_guard<std::mutex> guard(pendingMutex());
    pendingWrites()[stream] = std::move(replacement);
    return true;
}

// Closes a stream of this file: a file being written is put in place as it stands (its count as
// last written), any other stream is closed. False with errno set.
bool closeStream(FILE* stream) {
    if (std::unique_ptr<textfile::Replacement> replacement = takePending(stream))
        return replacement->commit();
    return std::fclose(stream) == 0;
}

// Failures are shown at once inside openCounted, so the error number is not needed here and the
// result shrinks to 1 or 0.
int openRead(const Family& family, FILE*& stream, int& count, int capacity) {
    int err = 0;
    return openCounted(NsTablePath(family.path), family.recordSize, capacity, stream, count, err,
                       nullptr, true) == Failure::None
               ? 1
               : 0;
}

// The count is not tracked here, so the caller must stop after the number of records the open
// returned. A read past the end is reported as an error, not as a normal finish.
int readRecord(const Family& family, void* record, FILE* stream) {
    if (!stream) {
        nsdata::showFileError(family.readName, EBADF);
        return 0;
    }
    if (!nsdata::readExact(stream, record, family.recordSize)) {
        nsdata::showFileError(family.readName, errno);
        return 0;
    }
    return 1;
}

int closeRead(const Family& family, FILE* stream) {
    // A null stream, as a failed open leaves it, gives 0 without a message, whereas readRecord
    // reports it.
    if (!stream)
        return 0;
    if (!closeStream(stream)) {
        nsdata::showFileError(NsTablePath(family.path), errno);
        return 0;
    }
    return 1;
}

// Writes the count at offset 0 and puts the file in place; false with errno set (the stream is
// closed anyway; the previous file then stays).
bool rewriteCountAndClose(FILE* stream, int count) {
    if (!stream) {
        errno = EBADF;
        return false;
    }
    const std::int32_t n = count;
    int err = 0;
    // The write is skipped when the seek fails, since it would land in the wrong place. EIO stands
    // in when errno is 0, because err == 0 is read as success below.
    if (std::fseek(stream, 0, SEEK_SET) != 0 || !nsdata::writeExact(stream, &n, sizeof n))
        err = errno ? errno : EIO;
    // The entry is taken out even after an error, so it cannot outlive its stream. If the count
    // could not be written the replacement is abandoned, which keeps a file with a wrong count
    // from taking the old one's place.
    std::unique_ptr<textfile::Replacement> replacement = takePending(stream);
    if (replacement) {
        if (err != 0)
            replacement->abandon();
        else if (!replacement->commit())
            err = errno;
    } else if (std::fclose(stream) != 0 && err == 0) {
        err = errno;
    }
    // errno is set last because the closing calls above may have changed it; on success it becomes
    // 0.
    errno = err;
    return err == 0;
}

// The target file is not replaced yet. The new content takes its place when the stream is closed
// with closeWrite, so every successful open needs that close.
int openWrite(const Family& family, FILE*& stream) {
    const std::string& path = NsTablePath(family.path);
    if (!create(path, stream)) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    return 1;
}

// Records are appended in call order and not counted here; the caller keeps the tally and passes
// it to closeWrite.
int writeRecord(const Family& family, const void* record, FILE* stream) {
    if (!stream) {
        nsdata::showFileError(family.writeName, EBADF);
        return 0;
    }
    if (!nsdata::writeExact(stream, record, family.recordSize)) {
        nsdata::showFileError(family.writeName, errno);
        return 0;
    }
    return 1;
}

// The count must match the records written. A larger one makes openCounted refuse the file on the
// next read, and a smaller one hides the records at the end.
int closeWrite(const Family& family, FILE* stream, int count) {
    if (!rewriteCountAndClose(stream, count)) {
        nsdata::showFileError(NsTablePath(family.path), errno);
        return 0;
    }
    return 1;
}

} // namespace

// ---- NSTPARTS.DAT / PARTSBENCH.DAT: failures become pending library errors ----

int NsOpen_r_NSTPARTS(FILE*& stream, int& count, int which, int capacity) {
    const Family& family = partsFamily(which);
    int err = 0;
    // Reporting is switched off, so neither a system failure nor a broken count shows a message.
    // Both become the same pending error, and the caller cannot tell them apart.
    if (openCounted(NsTablePath(family.path), family.recordSize, capacity, stream, count, err,
                    nullptr, false) != Failure::None) {
        NsSetPendingError(kNsErrOpenReadParts, kNsErrValue);
        return 0;
    }
    return 1;
}

// Unlike the open and close functions of this family, reading and writing records show their
// failures at once through the shared helpers.
int NsRead_NSTPARTS(NsPartsRecord& record, FILE* stream) {
    return readRecord(kParts, &record, stream);
}

int NsClose_NSTPARTS(FILE* stream) {
    // A null stream counts as a failure here and sets the pending error, unlike in closeRead.
    if (!stream || !closeStream(stream)) {
        NsSetPendingError(kNsErrCloseParts, kNsErrValue);
        return 0;
    }
    return 1;
}

int NsOpen_w_NSTPARTS(FILE*& stream, int which) {
    // create clears the stream first, so it is null whenever this returns 0.
    if (!create(NsTablePath(partsFamily(which).path), stream)) {
        NsSetPendingError(kNsErrOpenWriteParts, kNsErrValue);
        return 0;
    }
    return 1;
}

int NsWrite_NSTPARTS(const NsPartsRecord& record, FILE* stream) {
    return writeRecord(kParts, &record, stream);
}

int NsClose_w_NSTPARTS(FILE* stream, int count) {
    // A null stream is refused inside this call, so it also ends as a pending error.
    if (!rewriteCountAndClose(stream, count)) {
        NsSetPendingError(kNsErrCloseWriteParts, kNsErrValue);
        return 0;
    }
    return 1;
}

// ---- the families that report at once ----

int NsOpen_r_STOCKENROLL(FILE*& stream, int& count, int capacity) {
    return openRead(kStock, stream, count, capacity);
}
int NsRead_STOCKENROLL(NsStockRecord& record, FILE* stream) {
    return readRecord(kStock, &record, stream);
}
int NsClose_STOCKENROLL(FILE* stream) {
    return closeRead(kStock, stream);
}
// Writing goes open, one write per record, then NsClose_w_STOCKENROLL with the number written. The
// plain close would leave the placeholder count of 0 in the file.
int NsOpen_w_STOCKENROLL(FILE*& stream) {
    return openWrite(kStock, stream);
}
int NsWrite_STOCKENROLL(const NsStockRecord& record, FILE* stream) {
    return writeRecord(kStock, &record, stream);
}
int NsClose_w_STOCKENROLL(FILE* stream, int count) {
    return closeWrite(kStock, stream, count);
}

int NsOpen_r_BLANKRUN(FILE*& stream, int& count, int capacity) {
    return openRead(kBlankRun, stream, count, capacity);
}
int NsRead_BLANKRUN(NsBlankRunRecord& record, FILE* stream) {
    return readRecord(kBlankRun, &record, stream);
}
int NsClose_BLANKRUN(FILE* stream) {
    return closeRead(kBlankRun, stream);
}

int NsOpen_r_NSTZRN(FILE*& stream, int& count, int capacity) {
    return openRead(kZrn, stream, count, capacity);
}
int NsRead_NSTZRN(NsZrnRecord& record, FILE* stream) {
    return readRecord(kZrn, &record, stream);
}
int NsClose_NSTZRN(FILE* stream) {
    return closeRead(kZrn, stream);
}

// This shows the general message when the table is too small, while NsLoadNSTTMP opens the same
// file with its own text.
int NsOpen_r_NSTTMP(FILE*& stream, int& count, int capacity) {
    return openRead(kTmp, stream, count, capacity);
}
int NsRead_NSTTMP(NsTmpRecord& record, FILE* stream) {
    return readRecord(kTmp, &record, stream);
}
int NsClose_NSTTMP(FILE* stream) {
    return closeRead(kTmp, stream);
}

int NsOpen_r_NSTQNTY(FILE*& stream, int& count, int capacity) {
    return openRead(kQnty, stream, count, capacity);
}
int NsRead_NSTQNTY(NsQntyRecord& record, FILE* stream) {
    return readRecord(kQnty, &record, stream);
}
int NsClose_NSTQNTY(FILE* stream) {
    return closeRead(kQnty, stream);
}
int NsOpen_w_NSTQNTY(FILE*& stream) {
    return openWrite(kQnty, stream);
}
int NsWrite_NSTQNTY(const NsQntyRecord& record, FILE* stream) {
    return writeRecord(kQnty, &record, stream);
}
int NsClose_w_NSTQNTY(FILE* stream, int count) {
    return closeWrite(kQnty, stream, count);
}

int NsOpen_r_NSTPTRN(FILE*& stream, int& count, int capacity) {
    return openRead(kPtrn, stream, count, capacity);
}
int NsRead_NSTPTRN(NsPtrnRecord& record, FILE* stream) {
    return readRecord(kPtrn, &record, stream);
}
int NsClose_NSTPTRN(FILE* stream) {
    return closeRead(kPtrn, stream);
}
// Reads one record directly. Patterns count from 1, so pattern 3 starts at 4 bytes plus two
// records. A number outside 1 to count gives 0 with no message and leaves record untouched.
int NsRead_NSTPTRN(int pattern, NsPtrnRecord& record) {
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPTRN(stream, count))
        return 0;
    // The opener has checked that the file holds `count` whole records.
    const bool found = pattern >= 1 && pattern <= count &&
                       std::fseek(stream, 4 + static_cast<long>(pattern - 1) * sizeof(NsPtrnRecord),
                                  SEEK_SET) == 0 &&
                       NsRead_NSTPTRN(record, stream);
    // The stream is closed whether or not the record was found, and a failed close does not change
    // the result.
    NsClose_NSTPTRN(stream);
    return found ? 1 : 0;
}
int NsOpen_w_NSTPTRN(FILE*& stream) {
    return openWrite(kPtrn, stream);
}
int NsWrite_NSTPTRN(const NsPtrnRecord& record, FILE* stream) {
    return writeRecord(kPtrn, &record, stream);
}
int NsClose_w_NSTPTRN(FILE* stream, int count) {
    return closeWrite(kPtrn, stream, count);
}

int NsOpen_r_NSTLOC(FILE*& stream, int& count, int capacity) {
    return openRead(kLoc, stream, count, capacity);
}
int NsRead_NSTLOC(NsLocRecord& record, FILE* stream) {
    return readRecord(kLoc, &record, stream);
}
int NsClose_NSTLOC(FILE* stream) {
    return closeRead(kLoc, stream);
}
int NsOpen_w_NSTLOC(FILE*& stream) {
    return openWrite(kLoc, stream);
}
int NsWrite_NSTLOC(const NsLocRecord& record, FILE* stream) {
    return writeRecord(kLoc, &record, stream);
}
int NsClose_w_NSTLOC(FILE* stream, int count) {
    return closeWrite(kLoc, stream, count);
}

// ---- NSTTMP.DAT into a table ----

int NsLoadNSTTMP(int& count, std::int16_t& halfCount, NsTmpRecord* records, int all, int capacity) {
    // A negative capacity becomes 0, and a capacity above the fixed maximum is cut to it, so the
    // count check in openCounted is always given a usable limit.
    const int limit = std::min(std::max(capacity, 0), kNsMaxTmpRecords);
    FILE* stream = nullptr;
    int err = 0;
    halfCount = 0;
    const Failure failure = openCounted(NsTablePath(NsPath::NSTTMP), sizeof(NsTmpRecord), limit,
                                        stream, count, err, "Number of NSTTMP is overflow", true);
    bool ok = failure == Failure::None;
    if (ok) {
        halfCount = static_cast<std::int16_t>(count / 2);
        // With all set to 0 only the first half is loaded: a count of 9 gives halfCount 4 and four
        // records. count still returns 9, so it is not the number of filled entries in that case.
        const int wanted = all ? count : count / 2;
        // A null table is accepted only when there is nothing to load.
        if (!records && wanted > 0)
            ok = false;
        for (int i = 0; ok && i < wanted; ++i) {
            // Each record is read into a local first, so a failed read does not leave a
            // half-filled entry in the caller's table. Entries before it stay filled.
            NsTmpRecord record;
            ok = NsRead_NSTTMP(record, stream) != 0;
            if (ok)
                std::memcpy(&records[i], &record, sizeof record);
        }
        // The close stands first in the condition so that it runs even after a failed read; with
        // ok first it would be skipped and the stream left open.
        ok = NsClose_NSTTMP(stream) != 0 && ok;
    }
    if (!ok && NsLibraryError().value != 0)
        NsFlushPendingError();
    return ok ? 1 : 0;
}

// ---- the pattern schedule file ----

int NsOpen_r_NSTSCH(FILE*& stream, NsSchHead& head, std::string_view name) {
    stream = nullptr;
    std::string path;
    // The caller's extension is replaced, so "JOB.NC" opens "JOB.SCH". Unlike the record files
    // above, the location comes from the name and not from the path table.
    NsReplaceExtension(path, name, ".SCH");
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        nsdata::showFileError(path, errno);
        return 0;
    }
    // The header goes into a local and is copied out only after all checks, so head is unchanged
    // on failure.
    NsSchHead read;
    if (!nsdata::readExact(f, &read, sizeof read)) {
        const int err = errno;
        std::fclose(f);
        nsdata::showFileError(path, err);
        return 0;
    }
    const int n = read.record_count;
    if (n < 0) {
        std::fclose(f);
        reportBroken(path, n, "negative");
        return 0;
    }
    const long long size = nsdata::fileSize(f);
    // The full header takes the place of the 4-byte count here. As in openCounted, a partial last
    // record is not counted and surplus records are allowed.
    const long long held = (size - static_cast<long long>(sizeof(NsSchHead))) /
                           static_cast<long long>(sizeof(NsSchRecord));
    if (size < 0 || held < n) {
        std::fclose(f);
        char why[64];
        // A failed size query or a very short file can make held negative, so the message shows 0
        // at the least.
        std::snprintf(why, sizeof why, "the file ends after %lld records", std::max(held, 0LL));
        reportBroken(path, n, why);
        return 0;
    }
    std::memcpy(&head, &read, sizeof read);
    stream = f;
    return 1;
}

int NsRead_NSTSCH(NsSchRecord& record, FILE* stream) {
    // The null test comes first, so no read is tried without a stream. The message then uses
    // EBADF, because errno would belong to some earlier call.
    if (!stream || !nsdata::readExact(stream, &record, sizeof record)) {
        nsdata::showFileError("NsRead_NSTSCH", stream ? errno : EBADF);
        return 0;
    }
    return 1;
}

// The stream was opened directly and never entered in the pending map, so a plain fclose is
// enough. A null stream is reported as an error.
int NsClose_NSTSCH(FILE* stream) {
    if (!stream || std::fclose(stream) != 0) {
        nsdata::showFileError("NsClose_NSTSCH", stream ? errno : EBADF);
        return 0;
    }
    return 1;
}
