// Single-instance lock with activation. The lock is an abstract-namespace Unix socket whose name is
// a hash of (user id, installation, program); a second start connects, sends "activate" and ends.
// The holder accepts only peers of its own user id and only the one request "activate". Besides,
// the lock of a folder that a piece of work holds (holdFolder: an installation's run lock).
#pragma once

#include "platform/nstexport.h"

#include <string>
#include <string_view>

namespace instance {

class NST_EXPORT Lock {
  public:
    Lock() = default;
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    enum class Result {
        Acquired,  // this process is the one instance
        Activated, // another instance holds the lock and was asked to activate
        Held,      // another process holds the lock (hold: nothing was asked of it)
        Failed     // neither (errno set)
    };
    Result acquire(std::string_view program, std::string_view installation);
    // Takes the lock like acquire, but asks nothing of a holder: Acquired or Held (or Failed). A
    // lock that guards a piece of work rather than a window.
    Result hold(std::string_view program, std::string_view installation);
    // Takes the lock of a host folder (an installation's root: its run lock): Acquired, Held
    // while another holds it, or Failed (errno set). The lock is a read lock on the open folder
    // (an open file description lock) that no other open of the folder may stand beside: no
    // removal or replacement of a file in the folder lifts it, every path and every user that can
    // read the folder meet it, and the kernel lets go of it when the last process holding its
    // descriptor ends, however it ends. It is not the flock the folder's writers take
    // (textfile::UpdateLock), so it never waits for them nor they for it. Takers meet first at
    // an exclusive flock on the file `gateFile` of the folder (made, readable by all, when
    // missing), held only while they take the lock, so that of two at once one gets it; what
    // stands there and is no regular file is refused (Failed) without waiting on it: a link
    // (ELOOP), a folder (EISDIR), a FIFO, socket or device (EINVAL). fd() stays -1: nothing is
    // asked of the holder. With Pass::ToSteps the lock is the run's (process::setRunLock): the
    // programs this process starts hold it with it until they end.
    enum class Pass { No, ToSteps };
    Result holdFolder(const std::string& hostFolder, std::string_view gateFile,
                      Pass pass = Pass::No);

    // The listening socket: readable when a request waits (for a socket notifier), -1 when the
    // lock is not held.
    int fd() const { return fd_; }

    // Takes one waiting request; true when it was "activate" from a peer of our user id.
    bool takeRequest();

    void release();

    // The socket name for (user id, installation, program), for tests.
    static std::string socketName(unsigned uid, std::string_view installation,
                                  std::string_view program);

  private:
    int fd_ = -1;
    int folderFd_ = -1;     // the folder holdFolder locked
    bool passed_ = false;   // folderFd_ is the run's lock its steps inherit
    int outerRunLock_ = -1; // the run lock before (a step's inherited one), back at release
};

// Whether the host path names the file or folder open on `fd` (the same device and inode), as a
// run checks that the installation it locked is still the one its path names. False when the
// path names nothing or either cannot be looked at.
NST_EXPORT bool namesOpenFile(const std::string& hostPath, int fd);

// The hold of a file that a piece of work reads at its start and writes back at its end (a
// nesting run's job file), beside the run lock of its installation: an exclusive flock on the
// open file, which every later taker meets whatever path, installation or user reaches the file,
// let go when the holder ends however it ends (the descriptor passes to no program it starts).
// The bytes the file held when taken are kept, so that the work writes back only into the file
// it read and only as it read it.
class NST_EXPORT FileHold {
  public:
    FileHold() = default;
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // Acquired, Held while another holds the file, or Failed (errno set: it cannot be opened
    // or read; EISDIR, EINVAL for what is no regular file, which is never waited on).
    Lock::Result take(const std::string& hostPath);
    // The file opened and its bytes kept as take keeps them, without the lock: state() tells the
    // same, and no other taker is kept out (a window that has read a job it may write back much
    // later, while runs come and go). Acquired or Failed, as for take.
    Lock::Result watch(const std::string& hostPath);

    // What became of the file since it was taken: the same file with the same bytes, the same
    // file with other bytes, or its path names another file or none.
    enum class State { Unchanged, Changed, Replaced };
    State state() const;

    // Taken or watched.
    bool held() const { return fd_ >= 0; }
    void release();

  private:
    Lock::Result openFile(const std::string& hostPath, bool lock);

    int fd_ = -1;
    std::string path_;
    std::string bytes_;
};

} // namespace instance
