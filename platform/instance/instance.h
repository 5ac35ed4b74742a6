// Single-instance lock with activation. The lock is an abstract-namespace Unix socket whose name is
// a hash of (user id, installation, program); a second start connects, sends "activate" and ends.
// The holder accepts only peers of its own user id and only the one request "activate".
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
    // lock that guards a piece of work rather than a window (the installation's run lock).
    Result hold(std::string_view program, std::string_view installation);
    // Takes an exclusive flock on the host file (made, readable by all, when missing): Acquired,
    // Held while another open of that file holds it, or Failed (errno set). The lock belongs to
    // the file itself, so every path that reaches it and every user that can read it meet the
    // same lock; the kernel lets go of it when the process ends, however it ends. fd() stays -1:
    // nothing is asked of its holder. What is not a regular file is refused (Failed) without
    // waiting on it: a link (ELOOP), a folder (EISDIR), a FIFO, socket or device (EINVAL).
    // With Pass::ToSteps the lock is the run's (process::setRunLock): the programs this process
    // starts hold it with it until they end.
    enum class Pass { No, ToSteps };
    Result holdFile(const std::string& hostPath, Pass pass = Pass::No);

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
    int fileFd_ = -1;       // the file holdFile locked
    bool passed_ = false;   // fileFd_ is the run's lock its steps inherit
    int outerRunLock_ = -1; // the run lock before (a step's inherited one), back at release
};

} // namespace instance
