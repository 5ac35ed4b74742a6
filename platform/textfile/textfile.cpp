// Text and binary open modes of the C run-time over host files, atomic file replacement and line
// reading.
#include "platform/textfile/textfile.h"

#include "platform/winpath/winpath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace textfile {
namespace {

struct Mode {
    char kind = 'r'; // 'r', 'w' or 'a'
    bool update = false;
    bool binary = false;
};

// "r", "w", "a", each with an optional '+' and an optional 'b' or 't' in any order.
std::optional<Mode> parseMode(const char* text) {
    if (text == nullptr || (text[0] != 'r' && text[0] != 'w' && text[0] != 'a'))
        return std::nullopt;
    Mode mode;
    mode.kind = text[0];
    bool seenType = false;
    for (const char* p = text + 1; *p; ++p) {
        if (*p == '+' && !mode.update) {
            mode.update = true;
        } else if ((*p == 'b' || *p == 't') && !seenType) {
            seenType = true;
            mode.binary = *p == 'b';
        } else {
            return std::nullopt;
        }
    }
    return mode;
}

int openFlags(const Mode& mode) {
    int flags = mode.update ? O_RDWR : (mode.kind == 'r' ? O_RDONLY : O_WRONLY);
    if (mode.kind == 'w')
        flags |= O_CREAT | O_TRUNC;
    if (mode.kind == 'a')
        flags |= O_CREAT | O_APPEND;
    return flags | O_CLOEXEC;
}

// The mode string stdio is given for a stream over an open descriptor.
const char* stdioMode(const Mode& mode) {
    switch (mode.kind) {
    case 'r':
        return mode.update ? "r+" : "r";
    case 'w':
        return mode.update ? "w+" : "w";
    default:
        return mode.update ? "a+" : "a";
    }
}

// ---- text mode ----
//
// The cookie keeps the byte offset of the stream in the file itself and reads through its own
// buffer; the FILE above it is unbuffered, so stdio never holds bytes whose place in the file the
// cookie does not know, and ftell/fseek (which stdio always asks a cookie stream for) see byte
// offsets of the file. Writes go to the file at once, because fflush never reaches the cookie.

constexpr std::size_t kChunk = 8192;

struct TextCookie {
    int fd = -1;
    bool append = false;
    off64_t pos = 0;       // offset in the file of the next byte of the stream
    std::vector<char> raw; // bytes of the file from `pos - rawPos` on (read-ahead)
    std::size_t rawPos = 0;
};

ssize_t textRead(void* cookie, char* out, size_t size) {
    auto* c = static_cast<TextCookie*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        if (c->rawPos >= c->raw.size()) {
            c->raw.resize(kChunk);
            ssize_t n = pread(c->fd, c->raw.data(), c->raw.size(), c->pos);
            if (n < 0) {
                c->raw.clear();
                c->rawPos = 0;
                return done > 0 ? static_cast<ssize_t>(done) : -1;
            }
            c->raw.resize(static_cast<std::size_t>(n));
            c->rawPos = 0;
            if (n == 0)
                break;
        }
        char ch = c->raw[c->rawPos];
        if (ch != '\r') {
            // Copy the run up to the next CR in one step.
            std::size_t avail = c->raw.size() - c->rawPos;
            std::size_t want = std::min(avail, size - done);
            const char* from = c->raw.data() + c->rawPos;
            const void* cr = std::memchr(from, '\r', want);
            std::size_t run =
                cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : want;
            std::memcpy(out + done, from, run);
            done += run;
            c->rawPos += run;
            c->pos += static_cast<off64_t>(run);
            continue;
        }
        // A CR: CR LF reads as LF, any other CR stays. A CR at the end of the buffer needs the
        // next byte of the file.
        char next = 0;
        bool haveNext = false;
        if (c->rawPos + 1 < c->raw.size()) {
            next = c->raw[c->rawPos + 1];
            haveNext = true;
        } else {
            ssize_t n = pread(c->fd, &next, 1, c->pos + 1);
            if (n < 0)
                return done > 0 ? static_cast<ssize_t>(done) : -1;
            haveNext = n == 1;
        }
        if (haveNext && next == '\n') {
            out[done++] = '\n';
            c->pos += 2;
            c->rawPos += 2; // past the end of the buffer when the LF came from the look-ahead
        } else {
            out[done++] = '\r';
            c->pos += 1;
            c->rawPos += 1;
        }
    }
    return static_cast<ssize_t>(done);
}

bool writeAll(TextCookie* c, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = c->append ? write(c->fd, data, size) : pwrite(c->fd, data, size, c->pos);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        if (!c->append)
            c->pos += n;
    }
    if (c->append) {
        off64_t end = lseek64(c->fd, 0, SEEK_CUR);
        if (end < 0)
            return false;
        c->pos = end;
    }
    return true;
}

// Returns the number of bytes of `data` written, 0 on an error (as fopencookie asks).
ssize_t textWrite(void* cookie, const char* data, size_t size) {
    auto* c = static_cast<TextCookie*>(cookie);
    c->raw.clear();
    c->rawPos = 0;
    std::string chunk;
    chunk.reserve(2 * kChunk);
    std::size_t done = 0;
    while (done < size) {
        std::size_t end = std::min(size, done + kChunk);
        chunk.clear();
        for (std::size_t i = done; i < end; ++i) {
            if (data[i] == '\n')
                chunk.push_back('\r');
            chunk.push_back(data[i]);
        }
        if (!writeAll(c, chunk.data(), chunk.size()))
            return static_cast<ssize_t>(done);
        done = end;
    }
    return static_cast<ssize_t>(done);
}

int textSeek(void* cookie, off64_t* offset, int whence) {
    auto* c = static_cast<TextCookie*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = c->pos;
    } else if (whence == SEEK_END) {
        struct stat st;
        if (fstat(c->fd, &st) != 0)
            return -1;
        base = st.st_size;
    } else if (whence != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    off64_t target = base + *offset;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (target != c->pos) {
        c->raw.clear();
        c->rawPos = 0;
        c->pos = target;
    }
    *offset = target;
    return 0;
}

int textClose(void* cookie) {
    auto* c = static_cast<TextCookie*>(cookie);
    int result = ::close(c->fd) == 0 ? 0 : EOF;
    delete c;
    return result;
}

// A text-mode stream over `fd` (which it owns from now on, also on failure).
FILE* textStream(int fd, const Mode& mode) {
    auto* cookie = new TextCookie;
    cookie->fd = fd;
    cookie->append = mode.kind == 'a';
    if (mode.kind == 'a' && !mode.update) {
        // As stdio does: a stream opened only to append starts at the end.
        off64_t end = lseek64(fd, 0, SEEK_END);
        cookie->pos = end < 0 ? 0 : end;
    }
    cookie_io_functions_t functions{textRead, textWrite, textSeek, textClose};
    FILE* file = fopencookie(cookie, stdioMode(mode), functions);
    if (!file) {
        int err = errno;
        ::close(fd);
        delete cookie;
        errno = err;
        return nullptr;
    }
#ifdef __GLIBC__
    // Unbuffered, but with no buffer yet: stdio gives it its one-character buffer at the first
    // read or write. Made unbuffered through setvbuf, the stream would hold that buffer at once,
    // and glibc allocates a buffer only for a stream that has none, so a caller's later
    // setvbuf(file, nullptr, _IOFBF, n) would leave it reading a character at a time.
    constexpr int kStdioUnbuffered = 0x0002; // glibc's _IO_UNBUFFERED
    file->_flags |= kStdioUnbuffered;
#else
    setvbuf(file, nullptr, _IONBF, 0);
#endif
    return file;
}

// A stream of the given mode over `fd`, which it owns from now on (also on failure).
FILE* streamOver(int fd, const Mode& mode) {
    if (!mode.binary)
        return textStream(fd, mode);
    FILE* file = fdopen(fd, stdioMode(mode));
    if (!file) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
}

FILE* openResolved(const std::string& host, const Mode& mode) {
    int fd = ::open(host.c_str(), openFlags(mode), 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    return streamOver(fd, mode);
}

// The permission bits of a new file: 0666 without the process's umask (read without changing it,
// because other threads may be creating files).
mode_t newFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

} // namespace

FILE* open(std::string_view path, const char* modeText) {
    auto mode = parseMode(modeText);
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    auto host = winpath::toHost(path, mode->kind == 'r' ? winpath::Resolve::Existing
                                                        : winpath::Resolve::Create);
    if (!host)
        return nullptr;
    return openResolved(*host, *mode);
}

FILE* openHost(const std::string& hostPath, const char* modeText) {
    auto mode = parseMode(modeText);
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    return openResolved(hostPath, *mode);
}

bool canRead(std::string_view path) {
    FILE* file = open(path, "r");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

namespace {

// A whole host file; false with errno set.
bool readHostFile(const std::string& host, std::string& bytes) {
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    // Sized once from the file's length (a file that grows meanwhile is read to its end): large
    // nest files are read whole, and growing the text as it comes copies it several times.
    std::string content;
    if (err == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    char more[kChunk];
    while (err == 0) {
        const bool sized = done < content.size();
        const ssize_t n = sized ? ::read(fd, content.data() + done, content.size() - done)
                                : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        else if (n == 0)
            break;
        else if (sized)
            done += static_cast<std::size_t>(n);
        else
            done = content.append(more, static_cast<std::size_t>(n)).size();
    }
    ::close(fd);
    if (err != 0) {
        errno = err;
        return false;
    }
    content.resize(done);
    bytes = std::move(content);
    return true;
}

} // namespace

bool readAll(std::string_view path, std::string& bytes) {
    auto host = winpath::toHost(path, winpath::Resolve::Existing);
    return host && readHostFile(*host, bytes);
}

bool readLine(FILE* stream, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(stream)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return !line.empty();
}

bool readLineWithoutLf(FILE* stream, std::string& line) {
    if (!readLine(stream, line))
        return false;
    if (line.back() == '\n')
        line.pop_back();
    return true;
}

bool readLinePiece(FILE* stream, std::string& piece, std::size_t limit) {
    piece.clear();
    while (piece.size() < limit) {
        const int c = std::getc(stream);
        if (c == EOF)
            break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece.empty();
}

void dropLineEnd(std::string& line) {
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

namespace {

// True for ".<name>.XXXXXX", the temporary files of a replacement of `name`.
bool isTempOf(const std::string& entry, const std::string& name) {
    if (entry.size() != name.size() + 8 || entry[0] != '.' ||
        entry.compare(1, name.size(), name) != 0 || entry[name.size() + 1] != '.')
        return false;
    for (std::size_t i = name.size() + 2; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Removes the temporary files of `name` in `folder` that a killed writer left: those no writer
// holds the lock of. A writer's file is never taken for one: a writer that finds its new file
// gone before it held the lock makes another (beginResolved), and a group locks a target before
// its old bytes take a temporary name (putInPlace).
void removeStaleTemps(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return;
    const int saved = errno;
    while (dirent* e = readdir(dir)) {
        const std::string entry = e->d_name;
        if (!isTempOf(entry, name))
            continue;
        const std::string path = folder + "/" + entry;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        ::close(fd);
    }
    closedir(dir);
    errno = saved;
}

// Whether the name still names the open file: a remover may have taken a new temporary file for
// a killed writer's in the moment before its writer locked it.
bool stillNamed(int fd, const std::string& path) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

namespace {

std::atomic<bool>& durable() {
    static std::atomic<bool> flag{true};
    return flag;
}

} // namespace

void setDurableCommits(bool on) {
    durable() = on;
}

namespace {

void syncFolder(const std::string& folder) {
    const int fd = durable() ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

} // namespace

Replacement::~Replacement() {
    abandon();
}

bool Replacement::begin(std::string_view path, const char* modeText) {
    abandon();
    // The existing file of any case is the one replaced; otherwise a new name in the given case.
    auto target = winpath::toHost(path, winpath::Resolve::Create);
    if (!target)
        return false;
    return beginResolved(std::move(*target), modeText);
}

bool Replacement::beginHost(const std::string& hostPath, const char* modeText) {
    abandon();
    return beginResolved(hostPath, modeText);
}

bool Replacement::beginResolved(std::string target, const char* modeText) {
    auto mode = parseMode(modeText);
    if (!mode || mode->kind != 'w' || target.empty() || target.back() == '/') {
        errno = EINVAL;
        return false;
    }
    mode_t permissions = newFileMode();
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        permissions = st.st_mode & 07777;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    removeStaleTemps(folder, name);
    std::string temp;
    int fd = -1;
    // The lock marks the file as in use until commit or abandon. A new file that another
    // writer's clean-up took before we held it (it holds the lock, or the name is gone) is left
    // to that clean-up: a new name.
    for (int attempt = 0;; ++attempt) {
        temp = folder + "/." + name + ".XXXXXX";
        fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, temp))
                break;
        } else if (errno != EWOULDBLOCK) {
            const int err = errno;
            ::close(fd);
            unlink(temp.c_str());
            errno = err;
            return false;
        }
        ::close(fd);
        if (attempt >= 100) {
            errno = EAGAIN;
            return false;
        }
    }
    // A second descriptor keeps the lock while the stream's own is closed.
    int lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0 || fchmod(fd, permissions) != 0) {
        int err = errno;
        ::close(fd);
        if (lockFd >= 0)
            ::close(lockFd);
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    Mode streamMode = *mode;
    streamMode.kind = 'w';
    FILE* file = streamOver(fd, streamMode);
    if (!file) {
        int err = errno;
        ::close(lockFd);
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    file_ = file;
    lockFd_ = lockFd;
    tempHost_ = std::move(temp);
    targetHost_ = std::move(target);
    return true;
}

bool Replacement::finish() {
    if (!file_) {
        errno = EINVAL;
        return false;
    }
    FILE* file = file_;
    file_ = nullptr;
    int err = 0;
    errno = 0;
    // A write that failed earlier (a full disk) leaves the error flag: the target must stay.
    if (std::fflush(file) != 0 || std::ferror(file))
        err = errno ? errno : EIO;
    if (std::fclose(file) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        abandon();
        errno = err;
        return false;
    }
    return true;
}

bool Replacement::syncData() {
    if (!durable() || !durable_ || fsync(lockFd_) == 0)
        return true;
    const int err = errno;
    abandon();
    errno = err;
    return false;
}

std::string Replacement::targetFolder() const {
    const std::size_t slash = targetHost_.rfind('/');
    return slash == 0 ? "/" : targetHost_.substr(0, slash);
}

bool Replacement::commit() {
    if (!finish() || !syncData())
        return false;
    if (::rename(tempHost_.c_str(), targetHost_.c_str()) != 0) {
        const int err = errno;
        abandon();
        errno = err;
        return false;
    }
    tempHost_.clear();
    // The rename itself lasts once the folder is on disk.
    if (durable_)
        syncFolder(targetFolder());
    release();
    return true;
}

void Replacement::release() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
    tempHost_.clear();
    targetHost_.clear();
}

void Replacement::abandon() {
    int err = errno;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempHost_.empty())
        unlink(tempHost_.c_str());
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
    tempHost_.clear();
    targetHost_.clear();
    errno = err;
}

// ---- writers' lock ----

// One folder's lock in this process: the flock is taken once, by the first holder; the mutex
// makes other threads wait and lets the holding thread take the lock again.
struct UpdateLock::Holder {
    std::recursive_mutex mutex;
    int fd = -1;
    int depth = 0;
};

namespace {

std::mutex& holdersMutex() {
    static std::mutex m;
    return m;
}

// The holders by folder identity; they live as long as the process (one per folder used).
std::map<std::pair<dev_t, ino_t>, std::unique_ptr<UpdateLock::Holder>>& holders() {
    static std::map<std::pair<dev_t, ino_t>, std::unique_ptr<UpdateLock::Holder>> map;
    return map;
}

} // namespace

UpdateLock::~UpdateLock() {
    unlock();
}

bool UpdateLock::lock(std::string_view path) {
    auto target = winpath::toHost(path, winpath::Resolve::Create);
    if (!target)
        return false;
    const std::size_t slash = target->rfind('/');
    return lockHostFolder(slash == 0 ? "/" : target->substr(0, slash));
}

bool UpdateLock::lockHostFolder(const std::string& hostFolder) {
    unlock();
    int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    Holder* holder;
    {
        std::lock_guard<std::mutex> guard(holdersMutex());
        auto& slot = holders()[{st.st_dev, st.st_ino}];
        if (!slot)
            slot = std::make_unique<Holder>();
        holder = slot.get();
    }
    holder->mutex.lock();
    if (holder->depth == 0) {
        while (flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int err = errno;
                ::close(fd);
                holder->mutex.unlock();
                errno = err;
                return false;
            }
        }
        holder->fd = fd;
    } else {
        ::close(fd);
    }
    ++holder->depth;
    holder_ = holder;
    return true;
}

void UpdateLock::unlock() {
    if (!holder_)
        return;
    int err = errno;
    if (--holder_->depth == 0) {
        flock(holder_->fd, LOCK_UN);
        ::close(holder_->fd);
        holder_->fd = -1;
    }
    holder_->mutex.unlock();
    holder_ = nullptr;
    errno = err;
}

// ---- several files as one ----

struct ReplacementGroup::Item {
    std::unique_ptr<Replacement> staged;
    // Once in place: the host name that holds the target's old bytes (its temporary name, the
    // two names exchanged), kept and locked until the whole group is in place.
    std::string backup;
    int backupLock = -1;
    bool made = false;     // no target was there: a restore removes it
    bool readBack = false; // a file system that cannot exchange names: `old` holds the bytes
    std::string old;

    ~Item() {
        if (backupLock >= 0)
            ::close(backupLock);
    }
};

namespace {

std::function<void(std::size_t)>& placementHook() {
    static std::function<void(std::size_t)> hook;
    return hook;
}

} // namespace

void setGroupPlacementHook(std::function<void(std::size_t)> hook) {
    placementHook() = std::move(hook);
}

ReplacementGroup::ReplacementGroup() = default;
ReplacementGroup::~ReplacementGroup() = default;

bool ReplacementGroup::stage(std::string_view path, std::string_view bytes) {
    return stageItem(path, bytes, false);
}

bool ReplacementGroup::stageOrCreate(std::string_view path, std::string_view bytes) {
    return stageItem(path, bytes, true);
}

FILE* ReplacementGroup::stageOrCreateStream(std::string_view path, const char* mode) {
    Item* item = beginItem(path, true, mode);
    return item ? item->staged->file() : nullptr;
}

ReplacementGroup::Item* ReplacementGroup::beginItem(std::string_view path, bool mayBeNew,
                                                    const char* mode) {
    auto item = std::make_unique<Item>();
    if (!mayBeNew && !winpath::toHost(path, winpath::Resolve::Existing))
        return nullptr;
    item->staged = std::make_unique<Replacement>();
    if (!item->staged->begin(path, mode))
        return nullptr;
    items_.push_back(std::move(item));
    return items_.back().get();
}

bool ReplacementGroup::stageItem(std::string_view path, std::string_view bytes, bool mayBeNew) {
    Item* item = beginItem(path, mayBeNew);
    if (!item)
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), item->staged->file()) != bytes.size()) {
        const int err = errno ? errno : EIO;
        items_.pop_back();
        errno = err;
        return false;
    }
    return true;
}

namespace {

bool cannotExchange(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOENT;
}

} // namespace

// The staged file takes the target's name; the old file stays under the temporary name, so that
// a restore is a rename and nothing is read or copied. Without an old file (or where the file
// system cannot exchange two names) a plain rename, the old bytes read first for a restore.
bool ReplacementGroup::putInPlace(Item& item) {
    Replacement& r = *item.staged;
    // The old file is locked as a replacement's temporary file is before it takes the temporary
    // name, so that no other writer takes it for one a killed writer left.
    const int oldLock = ::open(r.targetHost_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (oldLock >= 0)
        flock(oldLock, LOCK_EX | LOCK_NB);
    if (renameat2(AT_FDCWD, r.tempHost_.c_str(), AT_FDCWD, r.targetHost_.c_str(),
                  RENAME_EXCHANGE) == 0) {
        item.backup = std::move(r.tempHost_);
        r.tempHost_.clear();
        item.backupLock = oldLock;
        return true;
    }
    const int err = errno;
    if (oldLock >= 0)
        ::close(oldLock);
    errno = err;
    if (!cannotExchange(errno))
        return false;
    if (readHostFile(r.targetHost_, item.old))
        item.readBack = true;
    else if (errno == ENOENT)
        item.made = true;
    else
        return false;
    if (::rename(r.tempHost_.c_str(), r.targetHost_.c_str()) != 0)
        return false;
    r.tempHost_.clear();
    return true;
}

void ReplacementGroup::restore(Item& item) {
    const std::string& target = item.staged->targetHost_;
    if (!item.backup.empty()) {
        ::rename(item.backup.c_str(), target.c_str());
        item.backup.clear();
    } else if (item.made) {
        unlink(target.c_str());
    } else if (item.readBack) {
        Replacement back;
        if (back.beginHost(target, "wb"))
            if (std::fwrite(item.old.data(), 1, item.old.size(), back.file()) == item.old.size())
                back.commit();
    }
}

bool ReplacementGroup::commit(std::size_t* failed) {
    const std::size_t n = items_.size();
    std::size_t bad = n;
    int err = 0;
    // Every file complete before any is put in place; with durable commits their bytes are
    // written out together and waited for once, not file by file.
    for (std::size_t i = 0; i < n && bad == n; ++i)
        if (!items_[i]->staged->finish())
            bad = i, err = errno;
    if (bad == n && durable()) {
        for (const auto& item : items_)
            sync_file_range(item->staged->lockFd_, 0, 0, SYNC_FILE_RANGE_WRITE);
        for (std::size_t i = 0; i < n && bad == n; ++i)
            if (!items_[i]->staged->syncData())
                bad = i, err = errno;
    }
    std::size_t placed = 0;
    while (bad == n && placed < n) {
        if (putInPlace(*items_[placed])) {
            ++placed;
            if (placementHook())
                placementHook()(placed);
        } else {
            bad = placed, err = errno;
        }
    }
    if (bad < n) {
        for (std::size_t j = placed; j-- > 0;)
            restore(*items_[j]);
        for (std::size_t j = placed; j < n; ++j)
            items_[j]->staged->abandon();
    } else {
        std::vector<std::string> folders;
        for (const auto& item : items_) {
            std::string folder = item->staged->targetFolder();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(std::move(folder));
        }
        for (const std::string& folder : folders)
            syncFolder(folder);
    }
    for (const auto& item : items_) {
        if (!item->backup.empty())
            unlink(item->backup.c_str());
        item->backup.clear();
        if (item->backupLock >= 0)
            ::close(item->backupLock);
        item->backupLock = -1;
        item->staged->release();
    }
    if (bad < n) {
        if (failed)
            *failed = bad;
        errno = err;
        return false;
    }
    return true;
}

} // namespace textfile
