// Tests of the single-instance lock: the socket name, activation of the holder by a second start
// (in this process and across processes), other installations and programs, what the holder
// refuses, and that a lock does not outlive its holder.
#include "platform/instance/instance.h"

#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using instance::Lock;

namespace {

// Each test gets installation texts of its own, so that tests running side by side never share a
// lock.
std::string installation(const char* which) {
    return std::string("/tmp/inst-") + which + "-" + std::to_string(::getpid());
}

bool readable(int fd, int ms) {
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, ms) > 0;
}

socklen_t addressOf(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Connects to a lock's socket as a foreign program would and sends the given bytes.
int sendRaw(const std::string& name, const std::string& bytes, bool sendAnything = true) {
    sockaddr_un address;
    socklen_t length = addressOf(name, address);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
        return -1;
    if (sendAnything && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(InstanceName, HashOfUserInstallationAndProgram) {
    // Worked out independently of this code (FNV-1a 64 of "1000\0/srv/velmor\0Nesting"); two
    // builds of the system must agree on it, or a second start would not find the first.
    EXPECT_EQ(Lock::socketName(1000, "/srv/velmor", "Nesting"), "velmor-6c7ca31e8c368dd6");

    const std::string base = Lock::socketName(1000, "/srv/velmor", "Nesting");
    for (const std::string& other : {Lock::socketName(1001, "/srv/velmor", "Nesting"),
                                     Lock::socketName(1000, "/srv/velmor2", "Nesting"),
                                     Lock::socketName(1000, "/srv/velmor", "NstPlan"),
                                     Lock::socketName(1000, "/srv/velmorN", "esting"),
                                     Lock::socketName(1000, "/srv/velmor", "nesting")}) {
        EXPECT_NE(other, base);
    }
    EXPECT_LT(base.size() + 1, sizeof(sockaddr_un::sun_path));
}

TEST(InstanceLock, SecondStartActivatesOnlyTheSameProgramOfTheSameInstallation) {
    struct Case {
        const char* name;
        std::string installation;
        const char* program;
        Lock::Result result;
    };
    const Case cases[] = {
        {"same", installation("a"), "Nesting", Lock::Result::Activated},
        {"other installation", installation("b"), "Nesting", Lock::Result::Acquired},
        {"other program", installation("a"), "NstPlan", Lock::Result::Acquired},
    };
    for (const Case& c : cases) {
        Lock first;
        ASSERT_EQ(first.acquire("Nesting", installation("a")), Lock::Result::Acquired) << c.name;
        ASSERT_GE(first.fd(), 0);
        Lock second;
        EXPECT_EQ(second.acquire(c.program, c.installation), c.result) << c.name;
        if (c.result == Lock::Result::Activated) {
            EXPECT_EQ(second.fd(), -1) << c.name;
            ASSERT_TRUE(readable(first.fd(), 5000)) << c.name;
            EXPECT_TRUE(first.takeRequest()) << c.name;
        } else {
            EXPECT_GE(second.fd(), 0) << c.name;
            EXPECT_FALSE(readable(first.fd(), 100)) << c.name;
        }
        EXPECT_FALSE(first.takeRequest()) << c.name << ": no request waits";
    }
}

TEST(InstanceLock, ReleasedLockCanBeTakenAgain) {
    Lock lock;
    ASSERT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Acquired);
    lock.release();
    EXPECT_EQ(lock.fd(), -1);
    EXPECT_FALSE(lock.takeRequest());
    Lock other;
    EXPECT_EQ(other.acquire("Nesting", installation("a")), Lock::Result::Acquired);
}

// A held lock (the installation's run lock) refuses a second holder without asking the first
// anything, per installation and name; released, it is free again.
TEST(InstanceLock, HoldRefusesASecondHolderWithoutARequest) {
    Lock first;
    ASSERT_EQ(first.hold("NestingRun", installation("a")), Lock::Result::Acquired);
    Lock second;
    EXPECT_EQ(second.hold("NestingRun", installation("a")), Lock::Result::Held);
    EXPECT_EQ(second.fd(), -1);
    EXPECT_FALSE(readable(first.fd(), 100)) << "no request was sent";
    Lock elsewhere;
    EXPECT_EQ(elsewhere.hold("NestingRun", installation("b")), Lock::Result::Acquired);
    Lock otherName;
    EXPECT_EQ(otherName.hold("Nesting", installation("a")), Lock::Result::Acquired);
    first.release();
    EXPECT_EQ(second.hold("NestingRun", installation("a")), Lock::Result::Acquired);
}

TEST(InstanceLock, HolderAcceptsOnlyTheExactRequest) {
    Lock lock;
    ASSERT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Acquired);
    const std::string name = Lock::socketName(::geteuid(), installation("a"), "Nesting");
    struct Case {
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"activate", true},
        {"", false},
        {"activat", false},
        {"activatex", false},
        {"ACTIVATE", false},
        {"activate\n", false},
        {std::string("activate\0", 9), false},
        {"quit", false},
        {std::string(300, 'a'), false},
    };
    for (const Case& c : cases) {
        int fd = sendRaw(name, c.bytes);
        ASSERT_GE(fd, 0) << c.bytes;
        ASSERT_TRUE(readable(lock.fd(), 5000));
        EXPECT_EQ(lock.takeRequest(), c.accepted) << "request \"" << c.bytes << "\"";
        ::close(fd);
    }
    // A peer that connects and says nothing is given up after a while.
    int fd = sendRaw(name, "", false);
    ASSERT_GE(fd, 0);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.takeRequest());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    ::close(fd);
}

// Runs a child that takes another user id and then does `what`; its exit code is returned.
template <typename Fn> int asOtherUser(Fn what) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        ::_exit(what());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLock, PeersOfAnotherUserAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    Lock lock;
    ASSERT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Acquired);
    const std::string name = Lock::socketName(::geteuid(), installation("a"), "Nesting");
    // Another user who knows our socket's name and sends the right request.
    int code = asOtherUser([&] {
        int fd = sendRaw(name, "activate");
        return fd >= 0 ? 0 : 1;
    });
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(readable(lock.fd(), 5000));
    EXPECT_FALSE(lock.takeRequest());
}

TEST(InstanceLock, NameHeldByAnotherUserIsNotActivated) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const std::string name = Lock::socketName(::geteuid(), installation("a"), "Nesting");
    int ready[2], finish[2], told[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    ASSERT_EQ(::pipe(told), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Another user squats on our name and reports whatever it is sent.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        sockaddr_un address;
        socklen_t length = addressOf(name, address);
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0)
            ::_exit(101);
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        char got[16] = {0};
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 2000) > 0) {
            int conn = ::accept(fd, nullptr, nullptr);
            pollfd cp{conn, POLLIN, 0};
            if (::poll(&cp, 1, 1000) > 0)
                (void)!::recv(conn, got, sizeof got - 1, 0);
        }
        (void)!::write(told[1], got, std::strlen(got));
        ::close(told[1]);
        (void)!::read(finish[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    Lock lock;
    errno = 0;
    EXPECT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Failed);
    EXPECT_EQ(errno, EACCES);
    ::close(told[1]);
    char got[16] = {0};
    ssize_t n = ::read(told[0], got, sizeof got - 1);
    EXPECT_LE(n, 0) << "the squatter was sent: " << got;
    (void)!::write(finish[1], &c, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- across processes ----

testsupport::RunResult probe(const std::string& inst, const std::string& program, int seconds,
                             const std::string& readyFile = "", int timeout = 60) {
    testsupport::RunOptions options;
    options.args = {inst, program, std::to_string(seconds)};
    if (!readyFile.empty())
        options.args.push_back(readyFile);
    options.timeoutSeconds = timeout;
    return testsupport::runProgram(testsupport::builtProgram("nst_instance_probe"), options);
}

bool waitForFile(const std::string& path, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ProbeFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/nst-inst-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

TEST_F(ProbeFolder, SecondStartActivatesTheFirstAndEnds) {
    const std::string ready = (folder_ / "ready").string();
    std::future<testsupport::RunResult> first = std::async(
        std::launch::async, [&] { return probe(installation("a"), "Nesting", 30, ready); });
    ASSERT_TRUE(waitForFile(ready, 240));

    // The same program of another installation is a program of its own.
    testsupport::RunResult elsewhere = probe(installation("b"), "Nesting", 0);
    EXPECT_EQ(elsewhere.exitCode, 1);
    EXPECT_EQ(elsewhere.out, "");

    testsupport::RunResult second = probe(installation("a"), "Nesting", 5);
    EXPECT_EQ(second.exitCode, 2) << second.err;
    EXPECT_EQ(second.out, "sent\n");
    EXPECT_TRUE(second.clean()) << second.sanitizerLog;

    testsupport::RunResult r = first.get();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "activated\n");
    EXPECT_TRUE(r.clean()) << r.sanitizerLog;

    // The first has ended: the lock is free again.
    Lock lock;
    EXPECT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Acquired);
}

TEST_F(ProbeFolder, HolderInThisProcessIsActivatedByAProgram) {
    Lock lock;
    ASSERT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Acquired);
    testsupport::RunResult second = probe(installation("a"), "Nesting", 5);
    EXPECT_EQ(second.exitCode, 2) << second.err;
    EXPECT_EQ(second.out, "sent\n");
    ASSERT_TRUE(readable(lock.fd(), 5000));
    EXPECT_TRUE(lock.takeRequest());
}

TEST_F(ProbeFolder, KilledHolderLeavesNoLockBehind) {
    const std::string ready = (folder_ / "ready").string();
    std::future<testsupport::RunResult> holder = std::async(std::launch::async, [&] {
        return probe(installation("a"), "Nesting", 60, ready, /*timeout=*/5);
    });
    ASSERT_TRUE(waitForFile(ready, 240));
    testsupport::RunResult r = holder.get();
    EXPECT_TRUE(r.timedOut);
    Lock lock;
    EXPECT_EQ(lock.acquire("Nesting", installation("a")), Lock::Result::Acquired);
}

} // namespace

namespace {

// A child process that takes a lock (`take`: true when it got it) and holds it until it is
// killed: its process id, or -1 (the child reaped) when it did not get it.
pid_t childHolding(const std::function<bool()>& take) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const char c = take() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    const bool told = pid > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    if (told && c == 'y')
        return pid;
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return -1;
}

// The run lock of an installation: a lock on its root folder, its takers meeting at a file there.
// Every path to the folder and every user who can read it meets the one lock, which goes with its
// holder however it ends.
TEST_F(ProbeFolder, AFolderLockIsTheFoldersWhicheverPathOrUserReachesIt) {
    const fs::path root = folder_ / "inst";
    fs::create_directory(root);
    fs::create_directory_symlink(root, folder_ / "link");
    // Another user must be able to reach the folder.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string path = root.string();
    const std::string viaLink = (folder_ / "link").string();

    const mode_t umask = ::umask(077);
    Lock first;
    const Lock::Result taken = first.holdFolder(path, "run.lock");
    ::umask(umask);
    ASSERT_EQ(taken, Lock::Result::Acquired);
    EXPECT_EQ(first.fd(), -1);
    EXPECT_EQ(fs::status(root / "run.lock").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);

    Lock second;
    EXPECT_EQ(second.holdFolder(path, "run.lock"), Lock::Result::Held);
    EXPECT_EQ(second.holdFolder(viaLink, "run.lock"), Lock::Result::Held);
    if (::geteuid() == 0) {
        EXPECT_EQ(asOtherUser([&] {
                      Lock other;
                      return other.holdFolder(viaLink, "run.lock") == Lock::Result::Held ? 0 : 1;
                  }),
                  0);
    }
    // The folder's writers take an flock of the folder while a run holds its lock.
    const int writer = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0) << "the writers' lock waits for the run";
    ::close(writer);

    first.release();
    EXPECT_EQ(second.holdFolder(viaLink, "run.lock"), Lock::Result::Acquired);
    second.release();

    // A holder killed while it holds the lock leaves it free.
    const pid_t pid = childHolding([&] {
        static Lock held;
        return held.holdFolder(path, "run.lock") == Lock::Result::Acquired;
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(second.holdFolder(path, "run.lock"), Lock::Result::Held);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(second.holdFolder(path, "run.lock"), Lock::Result::Acquired);
    second.release();

    // A gate file that is a link is refused rather than followed; a FIFO, which would block an
    // open until a writer came, and a folder are refused at once.
    fs::create_symlink(root / "run.lock", root / "other.lock");
    ASSERT_EQ(::mkfifo((root / "fifo.lock").c_str(), 0644), 0);
    fs::create_directory(root / "folder.lock");
    struct Case {
        const char* name;
        int error;
    };
    for (const Case c :
         {Case{"other.lock", ELOOP}, Case{"fifo.lock", EINVAL}, Case{"folder.lock", EISDIR}}) {
        Lock refused;
        errno = 0;
        EXPECT_EQ(refused.holdFolder(path, c.name), Lock::Result::Failed) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
}

// However the gate file of a held lock is removed or replaced, the next taker, meeting another
// file there, is refused; released, the lock is free again.
TEST_F(ProbeFolder, AFolderLockOutlivesItsGateFile) {
    const fs::path root = folder_ / "inst";
    fs::create_directory(root);
    const fs::path gate = root / "run.lock";
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {{"removed", [&] { fs::remove(gate); }},
                          {"moved away", [&] { fs::rename(gate, root / "run.lock.old"); }},
                          {"replaced by a file renamed over it",
                           [&] {
                               std::ofstream(root / "run.lock.new").put('\n');
                               fs::rename(root / "run.lock.new", gate);
                           }},
                          {"replaced by a link to a file", [&] {
                               fs::remove(gate);
                               std::ofstream(root / "elsewhere").put('\n');
                               fs::create_symlink(root / "elsewhere", gate);
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(gate, ec);
        Lock first;
        ASSERT_EQ(first.holdFolder(root.string(), "run.lock"), Lock::Result::Acquired);
        c.change();
        Lock second;
        const Lock::Result again = second.holdFolder(root.string(), "run.lock");
        EXPECT_NE(again, Lock::Result::Acquired);
        if (fs::is_symlink(gate)) {
            EXPECT_EQ(again, Lock::Result::Failed);
        } else {
            EXPECT_EQ(again, Lock::Result::Held);
            // The second taker left nothing behind: the first is alone with its lock.
            first.release();
            EXPECT_EQ(second.holdFolder(root.string(), "run.lock"), Lock::Result::Acquired);
        }
    }
}

// A run checks that its installation's path still names the folder it locked: the folder moved
// away, with a fresh one or nothing at its path, is no longer named; a link to it still names it.
TEST_F(ProbeFolder, APathNamesTheOpenFolderUntilItIsMovedAway) {
    const fs::path root = folder_ / "inst";
    fs::create_directory(root);
    fs::create_directory_symlink(root, folder_ / "link");
    const int open = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(open, 0);
    EXPECT_TRUE(instance::namesOpenFile(root.string(), open));
    EXPECT_TRUE(instance::namesOpenFile((folder_ / "link").string(), open));
    fs::rename(root, folder_ / "moved");
    EXPECT_FALSE(instance::namesOpenFile(root.string(), open)) << "nothing at the path";
    fs::create_directory(root);
    EXPECT_FALSE(instance::namesOpenFile(root.string(), open)) << "a fresh folder at the path";
    EXPECT_TRUE(instance::namesOpenFile((folder_ / "moved").string(), open));
    EXPECT_FALSE(instance::namesOpenFile(root.string(), -1));
    ::close(open);
}

// The hold of a job file: a second taker meets it by any path to the file, a released or killed
// holder leaves it free, and the holder learns whether the file still holds what it read; so does
// the one who only watches the file, and keeps nobody out.
TEST_F(ProbeFolder, AFileHoldIsTheFilesAndKnowsWhatBecameOfIt) {
    using instance::FileHold;
    const fs::path job = folder_ / "JOB1.mrp";
    const std::string bytes = "5.20\r\nC:\\ktv9r\\inp\\plate-a,PLATE-A,40\r\n";
    std::ofstream(job, std::ios::binary) << bytes;
    fs::create_symlink(job, folder_ / "link.mrp");
    fs::create_hard_link(job, folder_ / "hard.mrp");

    FileHold first;
    ASSERT_EQ(first.take(job.string()), Lock::Result::Acquired);
    EXPECT_TRUE(first.held());
    for (const char* other : {"JOB1.mrp", "link.mrp", "hard.mrp"}) {
        FileHold second;
        EXPECT_EQ(second.take((folder_ / other).string()), Lock::Result::Held) << other;
        EXPECT_FALSE(second.held()) << other;
    }
    EXPECT_EQ(first.state(), FileHold::State::Unchanged);
    first.release();
    FileHold again;
    EXPECT_EQ(again.take((folder_ / "link.mrp").string()), Lock::Result::Acquired);
    again.release();

    // A holder killed while it holds the file leaves it free.
    const pid_t pid = childHolding([&] {
        static FileHold held;
        return held.take(job.string()) == Lock::Result::Acquired;
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(again.take(job.string()), Lock::Result::Held);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(again.take(job.string()), Lock::Result::Acquired);
    again.release();

    // What becomes of the file while it is held.
    struct Case {
        const char* what;
        std::function<void()> change;
        FileHold::State state;
    };
    const Case cases[] = {
        {"nothing", [] {}, FileHold::State::Unchanged},
        {"a quantity raised in place",
         [&] { std::ofstream(job, std::ios::binary) << "5.20\r\nC:\\p,PLATE-A,48\r\n"; },
         FileHold::State::Changed},
        {"a line added at its end",
         [&] { std::ofstream(job, std::ios::binary | std::ios::app) << "C:\\q,Q,1\r\n"; },
         FileHold::State::Changed},
        {"cut to nothing", [&] { std::ofstream(job, std::ios::binary); }, FileHold::State::Changed},
        {"the same bytes renamed over it",
         [&] {
             std::ofstream(folder_ / "new.mrp", std::ios::binary) << bytes;
             fs::rename(folder_ / "new.mrp", job);
         },
         FileHold::State::Replaced},
        {"removed", [&] { fs::remove(job); }, FileHold::State::Replaced},
    };
    // A watch (the file's bytes kept without the lock) knows it as a hold does.
    for (const bool locked : {true, false})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(locked ? "held, " : "watched, ") + k.what);
            std::error_code ec;
            fs::remove(job, ec);
            std::ofstream(job, std::ios::binary) << bytes;
            FileHold hold;
            ASSERT_EQ(locked ? hold.take(job.string()) : hold.watch(job.string()),
                      Lock::Result::Acquired);
            k.change();
            EXPECT_EQ(hold.state(), k.state);
        }

    // A watch keeps no taker out, nor is it kept out by a hold.
    std::ofstream(job, std::ios::binary) << bytes;
    FileHold watched, taker, watcher;
    ASSERT_EQ(watched.watch(job.string()), Lock::Result::Acquired);
    EXPECT_TRUE(watched.held());
    EXPECT_EQ(taker.take(job.string()), Lock::Result::Acquired);
    EXPECT_EQ(watcher.watch(job.string()), Lock::Result::Acquired);

    // What is no regular file is refused at once, a FIFO without waiting for a writer; a file
    // that is not there is no hold.
    ASSERT_EQ(::mkfifo((folder_ / "fifo.mrp").c_str(), 0644), 0);
    fs::create_directory(folder_ / "folder.mrp");
    struct Refusal {
        const char* name;
        int error;
    };
    for (const Refusal r : {Refusal{"fifo.mrp", EINVAL}, Refusal{"folder.mrp", EISDIR},
                            Refusal{"missing.mrp", ENOENT}}) {
        FileHold refused;
        errno = 0;
        EXPECT_EQ(refused.take((folder_ / r.name).string()), Lock::Result::Failed) << r.name;
        EXPECT_EQ(errno, r.error) << r.name;
        EXPECT_EQ(refused.state(), FileHold::State::Replaced) << r.name;
    }
}

} // namespace
