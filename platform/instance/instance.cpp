// Single-instance lock: an abstract-namespace Unix socket named after (user, installation,
// program). Binding it is holding the lock; a second start finds the name taken, connects and asks
// the holder to activate. And the lock of a folder (an installation's run lock): a read lock on
// the open folder that no other may stand beside.
#include "platform/instance/instance.h"

#include "platform/process/process.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace instance {
namespace {

constexpr std::string_view kRequest = "activate";

// How long the holder waits for the request of a peer that has connected: a peer that connects
// and sends nothing must not hang the holder's window.
constexpr int kRequestWaitMs = 1000;

// A second start races with a holder that has bound its name but not yet listens, or that is
// just going away; it tries again this many times, a short pause apart.
constexpr int kAttempts = 50;
constexpr auto kPause = std::chrono::milliseconds(20);

uint64_t fnv1a(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

socklen_t addressOf(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL byte, then the name (no terminator). The name goes with
    // the last socket that holds it, so a crashed holder leaves nothing behind.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool peerIsOurUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::geteuid();
}

// The gate of a folder's lock: an exclusive flock on a regular file of it, taken without waiting
// (Acquired with its descriptor in `fd`, Held, or Failed with errno set).
Lock::Result lockGate(const std::string& hostPath, int& fd) {
    // Without blocking: a FIFO in the gate's place would hang the open until a writer came.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    fd = ::open(hostPath.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        // Readable by every user of the folder whatever the umask: a read descriptor is all an
        // flock needs.
        fd = ::open(hostPath.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            ::fchmod(fd, 0644);
        else if (errno == EEXIST)
            fd = ::open(hostPath.c_str(), kFlags);
    }
    if (fd < 0)
        return Lock::Result::Failed;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    int error = 0;
    if (!known || !S_ISREG(st.st_mode)) {
        error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0)
            return Lock::Result::Acquired;
        error = errno;
    }
    ::close(fd);
    fd = -1;
    errno = error;
    return error == EWOULDBLOCK ? Lock::Result::Held : Lock::Result::Failed;
}

// A folder lock's read lock on the first byte of the open folder `fd`, owned by its open file
// description (shared by every descriptor inherited from it; not lifted when this process closes
// another descriptor of the folder). 0 when it stands alone, 1 when a lock of another open of the
// folder stands beside it (another holder), -1 on an error (errno set).
int readLockAlone(int fd) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        if (errno != EINTR)
            return -1;
    // Would a write lock be refused? Only by a lock of another open file description.
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        if (errno != EINTR)
            return -1;
    return lock.l_type == F_UNLCK ? 0 : 1;
}

} // namespace

Lock::~Lock() {
    release();
}

std::string Lock::socketName(unsigned uid, std::string_view installation,
                             std::string_view program) {
    // The three parts are separated by a NUL byte, which none of them holds, so that
    // ("ab", "c") and ("a", "bc") give different names.
    uint64_t hash = 0xcbf29ce484222325ULL;
    hash = fnv1a(hash, std::to_string(uid));
    hash = fnv1a(hash, std::string_view("\0", 1));
    hash = fnv1a(hash, installation);
    hash = fnv1a(hash, std::string_view("\0", 1));
    hash = fnv1a(hash, program);
    char text[32];
    std::snprintf(text, sizeof text, "velmor-%016llx", static_cast<unsigned long long>(hash));
    return text;
}

Lock::Result Lock::acquire(std::string_view program, std::string_view installation) {
    release();
    sockaddr_un address;
    socklen_t length = addressOf(socketName(::geteuid(), installation, program), address);

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kPause);

        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return Result::Failed;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            if (::listen(fd, 16) != 0) {
                int error = errno;
                ::close(fd);
                errno = error;
                return Result::Failed;
            }
            fd_ = fd;
            return Result::Acquired;
        }
        int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) {
            errno = error;
            return Result::Failed;
        }

        // The name is taken: ask its holder to activate.
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Result::Failed;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            // Bound but not listening yet, gone meanwhile, or its queue is full: try again.
            ::close(fd);
            continue;
        }
        if (!peerIsOurUser(fd)) {
            // Somebody else holds our name; we neither talk to it nor count as its second start.
            ::close(fd);
            errno = EACCES;
            return Result::Failed;
        }
        ssize_t sent = ::send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL);
        error = errno;
        ::close(fd);
        if (sent != static_cast<ssize_t>(kRequest.size())) {
            errno = error;
            return Result::Failed;
        }
        return Result::Activated;
    }
    errno = ECONNREFUSED;
    return Result::Failed;
}

Lock::Result Lock::hold(std::string_view program, std::string_view installation) {
    release();
    sockaddr_un address;
    const socklen_t length = addressOf(socketName(::geteuid(), installation, program), address);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Result::Failed;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EADDRINUSE ? Result::Held : Result::Failed;
    }
    // Bound is held; listening lets a start that acquires the name (a window program's
    // activation request) connect and be turned away instead of waiting.
    if (::listen(fd, 16) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

Lock::Result Lock::holdFolder(const std::string& hostFolder, std::string_view gateFile, Pass pass) {
    release();
    const int folder = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Result::Failed;
    int gate = -1;
    Result taken = lockGate(hostFolder + "/" + std::string(gateFile), gate);
    if (taken == Result::Acquired) {
        // Placed before the look, so that of two takers that passed two gates (one removed
        // between them) at least one sees the other: both may be refused, never both let in.
        const int others = readLockAlone(folder);
        taken = others == 0 ? Result::Acquired : others > 0 ? Result::Held : Result::Failed;
    }
    const int error = errno;
    if (gate >= 0)
        ::close(gate);
    if (taken != Result::Acquired) {
        ::close(folder);
        errno = error;
        return taken;
    }
    folderFd_ = folder;
    if (pass == Pass::ToSteps) {
        outerRunLock_ = process::runLock();
        process::setRunLock(folder);
        passed_ = true;
    }
    return Result::Acquired;
}

bool Lock::takeRequest() {
    if (fd_ < 0)
        return false;
    int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0)
        return false;
    bool accepted = false;
    if (peerIsOurUser(conn)) {
        pollfd pfd{conn, POLLIN, 0};
        int rc;
        do {
            rc = ::poll(&pfd, 1, kRequestWaitMs);
        } while (rc < 0 && errno == EINTR);
        if (rc > 0) {
            char buffer[64];
            ssize_t got = ::recv(conn, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
            accepted = got == static_cast<ssize_t>(kRequest.size()) &&
                       std::memcmp(buffer, kRequest.data(), kRequest.size()) == 0;
        }
    }
    ::close(conn);
    return accepted;
}

void Lock::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (folderFd_ >= 0) {
        if (passed_)
            process::setRunLock(outerRunLock_);
        passed_ = false;
        ::close(folderFd_);
        folderFd_ = -1;
    }
}

bool namesOpenFile(const std::string& hostPath, int fd) {
    struct stat open;
    struct stat named;
    if (fd < 0 || ::fstat(fd, &open) != 0 || ::stat(hostPath.c_str(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

namespace {

// The whole content of an open file, read from its start whatever its offset; false with errno
// set.
bool readWhole(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

} // namespace

FileHold::~FileHold() {
    release();
}

Lock::Result FileHold::take(const std::string& hostPath) {
    return openFile(hostPath, true);
}

Lock::Result FileHold::watch(const std::string& hostPath) {
    return openFile(hostPath, false);
}

Lock::Result FileHold::openFile(const std::string& hostPath, bool lock) {
    release();
    // Without blocking: a FIFO in the file's place would hang the open until a writer came.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Lock::Result::Failed;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        int rc = 0;
        if (lock) {
            do {
                rc = ::flock(fd, LOCK_EX | LOCK_NB);
            } while (rc != 0 && errno == EINTR);
        }
        if (rc != 0)
            error = errno;
        else if (!readWhole(fd, bytes_))
            error = errno;
    }
    if (error != 0) {
        ::close(fd);
        bytes_.clear();
        errno = error;
        return error == EWOULDBLOCK ? Lock::Result::Held : Lock::Result::Failed;
    }
    fd_ = fd;
    path_ = hostPath;
    return Lock::Result::Acquired;
}

FileHold::State FileHold::state() const {
    if (fd_ < 0 || !namesOpenFile(path_, fd_))
        return State::Replaced;
    std::string now;
    if (!readWhole(fd_, now) || now != bytes_)
        return State::Changed;
    return State::Unchanged;
}

void FileHold::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_.clear();
    bytes_.clear();
}

} // namespace instance
