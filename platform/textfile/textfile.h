// The C run-time's two open modes on Windows path text, atomic replacement of a file, and the lines
// of a text.
//
// A file opened in text mode (a mode without 'b') writes every LF as CR LF and reads CR LF as LF,
// as the original run-time does: an explicit "\r\n" written in text mode gives CR CR LF. A lone CR
// is kept on reading. Binary mode passes bytes unchanged. ftell/fseek count bytes of the file in
// both modes. Our own files (settings, logs) are written in binary mode with LF.
//
// The streams are ordinary FILE* streams (text mode through fopencookie), so the whole of stdio
// works on them and fclose closes them. A text-mode stream is unbuffered at the stdio level and
// hands every write to the file at once, so fflush has nothing left to do; fileno() gives -1 on it.
// A caller may still buffer it with setvbuf before its first read or write, with a buffer of its
// own or without one (stdio then allocates one), to read and write in blocks; while stdio holds
// bytes of such a stream, ftell and a relative fseek do not count the CRs of its CR LF pairs.
#pragma once

#include "platform/nstexport.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace textfile {

// Opens a file named by Windows path text with a C run-time mode ("r", "w", "a", "r+", "w+",
// "a+", each optionally with 'b' or 't'). Names resolve as winpath says; opening for writing
// resolves first, so an existing file of another case is overwritten. nullptr with errno set on
// failure, as fopen.
NST_EXPORT FILE* open(std::string_view path, const char* mode);

// The same on a host path (for files that are ours, such as temporary files of a test).
NST_EXPORT FILE* openHost(const std::string& hostPath, const char* mode);

// Reads a whole file in binary mode; false with errno set on failure.
NST_EXPORT bool readAll(std::string_view path, std::string& bytes);

// Whether the file can be opened for reading (opened and closed again).
NST_EXPORT bool canRead(std::string_view path);

// ---- lines ----

// Reads the next line of a stream, of any length, with its LF when it has one (a last line may
// have none). False at the end of the file when nothing was read. A text-mode stream has already
// turned CR LF into LF; a binary one keeps the CR.
NST_EXPORT bool readLine(FILE* stream, std::string& line);
// The same without the LF; a CR before it stays.
NST_EXPORT bool readLineWithoutLf(FILE* stream, std::string& line);
// Reads a line as a fixed line buffer of `limit` + 1 bytes takes it (fgets): up to and including
// its LF, at most `limit` bytes, so that a longer line comes in several pieces. NUL bytes are
// kept. False at the end of the file when nothing was read.
NST_EXPORT bool readLinePiece(FILE* stream, std::string& piece, std::size_t limit);
// Removes a trailing LF and a CR before it; a line without a line end keeps its last character.
NST_EXPORT void dropLineEnd(std::string& line);
// The lines of a text held in memory, without their line ends (LF, or CR LF); a text ending with
// a line end has no empty line after it.
NST_EXPORT std::vector<std::string_view> splitLines(std::string_view text);

// ---- replacement ----

// Replaces a target file atomically: the content goes into a temporary file in the target's
// folder (".<name>.XXXXXX"), which is renamed over the target by commit(). The new file keeps the
// permissions of the file it replaces. Destroying an uncommitted replacement removes the temporary
// file and leaves the target as it was. The stream is in text mode unless the mode holds 'b'.
//
// Every rewrite of a file that a person or a later step relies on goes through this class, so
// that a failed or killed writer never leaves a partial file: a writer checks every write and
// commits only a complete file. A writer holds an exclusive flock on its temporary file while it
// lives; begin() removes the temporary files of the same target that no writer holds any more
// (left by a killed writer), so the next replacement of a target clears what a kill left.
class NST_EXPORT Replacement {
  public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Starts the replacement of `path` with a write mode ("w", "wb", "w+b"); false with errno set
    // when the folder does not exist or the temporary file cannot be made.
    bool begin(std::string_view path, const char* mode);
    // The same on a host path (our own files, such as the settings files).
    bool beginHost(const std::string& hostPath, const char* mode);
    FILE* file() const { return file_; }
    // Whether commit() waits for the file and its folder to reach the disk: on unless turned off
    // here or for the process (setDurableCommits). A writer of files that the system can always
    // make again from its data turns it off; the replacement stays atomic.
    void setDurable(bool durable) { durable_ = durable; }
    // The host path of the temporary file while the replacement is open (to read back what was
    // written after a flush); empty otherwise.
    const std::string& tempHostPath() const { return tempHost_; }
    // Flushes, syncs, closes and renames the temporary file over the target (the existing target
    // of any case, else a new name in the given case). False with errno set; then the target is
    // unchanged. A write that failed earlier (a full disk) makes the commit fail.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void abandon();

  private:
    friend class ReplacementGroup;
    bool beginResolved(std::string target, const char* mode);
    // The steps of commit(), which a group takes for all its files at once: the complete file
    // closed, its bytes on the disk (when commits are durable); each abandons on a failure.
    bool finish();
    bool syncData();
    std::string targetFolder() const;
    // Lets go of the lock and the names once the temporary file is in place.
    void release();
    bool durable_ = true;
    FILE* file_ = nullptr;
    int lockFd_ = -1; // holds the flock that marks the temporary file as in use
    std::string tempHost_;
    std::string targetHost_;
};

// Replaces several files as one, for files that must agree with each other: each new content is
// staged whole beside its target first (nothing is replaced while staging), then commit() puts the
// files in place in the order staged; when one cannot be put in place, the ones before it get
// their old bytes back. The old files are kept by name while the group is put in place (not read
// into memory), and the group waits for the disk once for all its files.
class NST_EXPORT ReplacementGroup {
  public:
    ReplacementGroup();
    ~ReplacementGroup();
    ReplacementGroup(const ReplacementGroup&) = delete;
    ReplacementGroup& operator=(const ReplacementGroup&) = delete;

    // Stages the new bytes of an existing file, whose present bytes are kept for a restore until
    // the group is in place. False with errno set (the files staged before stay staged).
    bool stage(std::string_view path, std::string_view bytes);
    // The same for a file that need not exist yet: a restore removes a file the group made.
    bool stageOrCreate(std::string_view path, std::string_view bytes);
    // The same, for a content too large to be held in memory first: the caller writes the new
    // bytes through the stream returned (binary unless `mode` says "w" or "w+" for text mode; it
    // may seek back), nullptr with errno set. The stream stays the group's, and a failed write
    // makes commit() fail at that file.
    FILE* stageOrCreateStream(std::string_view path, const char* mode = "wb");
    // False with errno set when a file could not be put in place: `failed` (when given) gets its
    // index in the order staged, and the files before it hold their old bytes again.
    bool commit(std::size_t* failed = nullptr);

  private:
    struct Item;
    Item* beginItem(std::string_view path, bool mayBeNew, const char* mode = "wb");
    bool stageItem(std::string_view path, std::string_view bytes, bool mayBeNew);
    static bool putInPlace(Item& item);
    static void restore(Item& item);
    std::vector<std::unique_ptr<Item>> items_;
};

// For tests of a kill between the renames of a group: called by ReplacementGroup::commit after
// each file it has put in place, with the number in place so far (an empty hook: nothing).
NST_EXPORT void setGroupPlacementHook(std::function<void(std::size_t)> hook);

// Whether commit() waits for the file and its folder to reach the disk (the default). A process
// whose files are thrown away when it ends (the fuzz harnesses) turns it off to run faster; the
// replacement stays atomic.
NST_EXPORT void setDurableCommits(bool durable);

// ---- writers' lock ----

// Serialises the writers that read a file, change it and replace it (load to write), between
// processes and threads, so that two of them never lose one another's update. The lock belongs
// to the folder that holds the file (an flock on the folder itself), so every file of a folder
// (an installation's settings, the data folder's lists) shares it. Readers need no lock: files
// are only ever replaced whole. Within one process the lock is re-entrant on the thread that
// holds it; other threads wait. Released by unlock() or the destructor.
class NST_EXPORT UpdateLock {
  public:
    UpdateLock() = default;
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    // Waits for the lock of the folder of the file `path` (Windows path text; the file need not
    // exist). False with errno set when the folder does not exist.
    bool lock(std::string_view path);
    // The same for a host folder.
    bool lockHostFolder(const std::string& hostFolder);
    void unlock();
    bool locked() const { return holder_ != nullptr; }

    struct Holder; // one per folder and process (internal)

  private:
    Holder* holder_ = nullptr;
};

} // namespace textfile
