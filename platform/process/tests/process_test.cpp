// Tests of child programs: lookup in the program folder, arguments, exit status, polling,
// reaping, replace and exitProcess; and of the test process runner that the other tests rely on.
#include "platform/process/process.h"

#include "platform/instance/instance.h"
#include "platform/log/log.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fixture makes symlinks to this path and changes the current folder, so the path has to be
// absolute for both uses to work.
const std::string kChild = std::string(NST_TEST_BIN_DIR) + "/nst_child";

// Reads in binary mode so that NUL bytes and line ends arrive unchanged. A file that cannot be
// opened gives an empty string, so a missing file shows up as a failed comparison in the caller.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments nst_child echo wrote (each ended by NUL).
std::vector<std::string> echoedArguments(const std::string& path) {
    std::vector<std::string> args;
    std::string bytes = readFile(path);
    size_t begin = 0;
    // Each NUL closes one argument, so an empty argument keeps its place: the bytes a NUL NUL b
    // NUL give "a", "" and "b". Bytes after the last NUL would be dropped.
    for (size_t end; (end = bytes.find('\0', begin)) != std::string::npos; begin = end + 1)
        args.push_back(bytes.substr(begin, end - begin));
    return args;
}

// True once the process is gone or only a zombie that nobody reaps (its parent is not us).
bool processGone(int pid) {
    // A missing stat file means that the process has been reaped, or that it never existed.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // search runs from the end of the line. In "12 (nst_child) Z 1" the last parenthesis is at 13
    // and the state letter at 15.
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// True when the process does not exist any more (not even as a zombie).
bool processReaped(int pid) {
    // A zombie keeps its /proc entry until its parent waits for it, so this is a stricter test
    // than processGone.
    return !fs::exists("/proc/" + std::to_string(pid));
}

// Calls pred every 10 ms and stops at the first true result, so the long default costs time only
// when a check fails. Predicates that store a status rely on not being called again after they
// returned true.
template <typename Pred> bool eventually(Pred pred, int seconds = 240) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last try, because the final sleep may have run past the deadline while the condition
    // came true.
    return pred();
}

// A temporary program folder holding a link to nst_child, made the current folder.
class ProgramFolder : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string, and
        // the same string then holds the folder's name.
        std::string pattern = fs::temp_directory_path().string() + "/nst-proc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        link("nst_child");
        // Nothing else in the fixture points the program lookup at the new folder; the tests find
        // their programs there through the current folder.
        fs::current_path(folder_);
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted. remove_all deletes the symlinks and
        // not their targets, so the real nst_child stays, and the error_code form keeps a failed
        // cleanup from throwing.
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The link may have any name, which lets a test offer one program under several spellings. It
    // throws when the name is already taken.
    void link(const std::string& name) { fs::create_symlink(kChild, folder_ / name); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
    fs::path previous_;
};

// Collects the warnings of the platform log while it lives.
class LogCapture {
  public:
    LogCapture() {
        // The sink holds a pointer to this object, so the object must stay where it is until the
        // destructor puts the previous sink back. Captures that overlap have to end in reverse
        // order. Each line is copied, since a string_view does not own its text.
        previous_ = nstlog::setSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~LogCapture() { nstlog::setSink(previous_); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    nstlog::Sink previous_;
    std::vector<std::string> lines_;
};

// ---- exit status ----

TEST(ExitStatus, LowEightBitsReadSigned) {
    struct Case {
        int code;
        int expected;
    };
    // The wait status carries the exit code in bits 8 to 15, hence the shift. The code is then
    // read as a signed byte: 127 stays 127, 128 becomes 128 - 256 = -128 and 254 becomes -2.
    for (Case c :
         {Case{0, 0}, Case{3, 3}, Case{127, 127}, Case{128, -128}, Case{254, -2}, Case{255, -1}}) {
        EXPECT_EQ(process::exitStatus(c.code << 8), c.expected) << c.code;
    }
    // A bare signal number is the wait status of a process ended by that signal. It gives -1, the
    // same value as exit code 255, so the status alone cannot tell the two apart.
    for (int sig : {SIGKILL, SIGTERM, SIGSEGV})
        EXPECT_EQ(process::exitStatus(sig), -1) << sig;
}

TEST_F(ProgramFolder, WaitGivesTheChildsExitStatus) {
    struct Case {
        const char* code;
        int expected;
    };
    // The child's exit keeps the low eight bits: "-2" leaves as 254 and is read back as -2, while
    // "255" comes back as -1.
    for (Case c :
         {Case{"3", 3}, Case{"0", 0}, Case{"-2", -2}, Case{"255", -1}, Case{"128", -128}}) {
        process::Child* child = process::start("nst_child", {"exit", c.code});
        ASSERT_NE(child, nullptr) << c.code;
        EXPECT_GT(process::pid(child), 0);
        EXPECT_EQ(process::wait(child), c.expected) << c.code;
        // The kernel hands out a child's status once, so the handle has to remember it for later
        // calls.
        EXPECT_EQ(process::wait(child), c.expected) << "a second wait gives the same status";
        // The pid is still available after the wait, but it must be read before close, which gives
        // up the handle.
        int pid = process::pid(child);
        process::close(child);
        EXPECT_TRUE(processReaped(pid));
        EXPECT_EQ(process::run("nst_child", {"exit", c.code}), c.expected) << c.code;
    }
}

TEST_F(ProgramFolder, PollGivesStillActiveUntilTheChildEnds) {
    std::string flag = path("go");
    process::Child* child = process::start("nst_child", {"waitfile", flag, "3"});
    ASSERT_NE(child, nullptr);
    // The flag file does not exist yet, so the child is still in its wait loop, which lasts up to
    // 6000 rounds of 10 ms. This makes the two checks independent of how fast the child starts.
    EXPECT_EQ(process::poll(child), process::kStillActive);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(process::poll(child), process::kStillActive);
    std::ofstream(flag).put('x');
    // The lambda below stores each polled value here, so the value that ended the loop can be
    // checked afterwards.
    int status = process::kStillActive;
    EXPECT_TRUE(
        eventually([&] { return (status = process::poll(child)) != process::kStillActive; }));
    EXPECT_EQ(status, 3);
    // Once the end has been seen, poll and wait both go on giving the stored status.
    EXPECT_EQ(process::poll(child), 3);
    EXPECT_EQ(process::wait(child), 3);
    process::close(child);
}

TEST_F(ProgramFolder, ChildKilledBySignalGivesMinusOneAndIsLogged) {
    for (int sig : {SIGKILL, SIGTERM}) {
        LogCapture log;
        process::Child* child = process::start("nst_child", {"signal", std::to_string(sig)});
        ASSERT_NE(child, nullptr);
        // Exit code 255 would give -1 as well; the log line checked below is what tells a signal
        // from an exit.
        EXPECT_EQ(process::wait(child), -1);
        process::close(child);
        // Fatal on purpose, as the next check reads element 0.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("signal " + std::to_string(sig)), std::string::npos)
            << log.lines()[0];
    }
    // Polled, the same.
    LogCapture log;
    process::Child* child = process::start("nst_child", {"signal", "9"});
    ASSERT_NE(child, nullptr);
    int status = process::kStillActive;
    EXPECT_TRUE(
        eventually([&] { return (status = process::poll(child)) != process::kStillActive; }));
    EXPECT_EQ(status, -1);
    // However many polls it took, the end of the child is reported once.
    EXPECT_EQ(log.lines().size(), 1u);
    process::close(child);
}

TEST_F(ProgramFolder, MissingProgramIsNotStarted) {
    // errno is cleared first so that a value left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(process::start("nst_nothing", {}), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // run has no handle to return, so a failed start gives -1, like a child that was killed or
    // that exited with 255.
    EXPECT_EQ(process::run("nst_nothing", {"exit", "0"}), -1);
    EXPECT_EQ(process::findProgram("nst_nothing"), "");
}

TEST_F(ProgramFolder, ReleasedRunningChildIsReapedOnceItEnds) {
    std::string flag = path("go");
    process::Child* child = process::start("nst_child", {"waitfile", flag, "0"});
    ASSERT_NE(child, nullptr);
    int pid = process::pid(child);
    // Closing the handle of a running child neither waits for it nor ends it: the next check still
    // finds the process.
    process::close(child);
    EXPECT_FALSE(processReaped(pid));
    std::ofstream(flag).put('x');
    // The /proc entry goes away only after the ended child has been waited for, so this shows that
    // a child whose handle is closed does not stay behind as a zombie.
    EXPECT_TRUE(eventually([&] { return processReaped(pid); })) << "child " << pid << " left";
}

// ---- arguments ----

TEST(PrepareArgument, OnePairOfQuotesIsRemovedOtherQuotesAreRefused) {
    struct Case {
        std::string text;
        bool accepted;
        std::string result;
    };
    // A pair needs two characters, so a lone quote is refused although it is both first and last.
    // In "a"b" the outer pair goes and the quote left inside refuses the text. A NUL is refused
    // because it would end the argument early; that row gives its length so that the string really
    // contains one.
    const Case cases[] = {
        {"C:\\Jobs\\A.GCD", true, "C:\\Jobs\\A.GCD"},
        {"\"C:\\My Jobs\\A.GCD\"", true, "C:\\My Jobs\\A.GCD"},
        {"C:\\My Jobs\\A.GCD", true, "C:\\My Jobs\\A.GCD"},
        {"\"\"", true, ""},
        {"", true, ""},
        {"\"", false, ""},
        {"\"abc", false, ""},
        {"abc\"", false, ""},
        {"a\"b", false, ""},
        {"\"a\"b\"", false, ""},
        {"\"\"abc\"\"", false, ""},
        {std::string("a\0b", 3), false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(process::prepareArgument(c.text, out), c.accepted) << c.text;
        // The result is compared for accepted texts alone; what a refusal leaves in out is not
        // part of this check.
        if (c.accepted) {
            EXPECT_EQ(out, c.result) << c.text;
        }
    }
}

TEST_F(ProgramFolder, QuotedArgumentReachesTheChildAsOneArgumentWithoutQuotes) {
    std::string file = path("args");
    ASSERT_EQ(process::run("nst_child", {"echo", file, "\"C:\\My Jobs\\A.GCD\"", "C:\\Jobs\\A.GCD",
                                         "two words", "\"\"", "last"}),
              0);
    // The pair of quotes with nothing inside must arrive as an empty argument in its own place,
    // not vanish and shift "last" forward.
    std::vector<std::string> expected = {"C:\\My Jobs\\A.GCD", "C:\\Jobs\\A.GCD", "two words", "",
                                         "last"};
    EXPECT_EQ(echoedArguments(file), expected);
}

TEST_F(ProgramFolder, QuoteInsideAnArgumentRefusesTheStart) {
    std::string file = path("args");
    for (const char* bad : {"a\"b", "\"C:\\My Jobs\\A.GCD", "C:\\A.GCD\""}) {
        errno = 0;
        // The faulty argument comes last, after good ones, so all arguments have to be checked
        // before anything is started.
        EXPECT_EQ(process::start("nst_child", {"echo", file, "fine", bad}), nullptr) << bad;
        EXPECT_EQ(errno, EINVAL) << bad;
        EXPECT_EQ(process::run("nst_child", {"echo", file, bad}), -1) << bad;
    }
    // The child's echo mode creates its file before it writes any argument, so a missing file
    // proves that no child ran.
    EXPECT_FALSE(fs::exists(file)) << "nothing was started";
}

TEST_F(ProgramFolder, ChildGetsNoOpenFilesButTheStandardOnes) {
    int leaked = ::open("/dev/null", O_RDONLY); // no close-on-exec, as fopen leaves files
    // A number below 3 would be one of the standard files, which the child gets anyway, and the
    // test would prove nothing.
    ASSERT_GE(leaked, 3);
    std::string file = path("fds");
    // The descriptor stays open in this process during the run, so its absence from the child's
    // list shows that the start closed it. The child leaves out the descriptor it uses for the
    // listing itself.
    EXPECT_EQ(process::run("nst_child", {"fds", file}), 0);
    ::close(leaked);
    EXPECT_EQ(readFile(file), "0\n1\n2\n");
}

TEST_F(ProgramFolder, AFileThatCannotBeRunIsNotStarted) {
    std::ofstream(path("broken")) << "neither a program nor a script\n";
    // With execute permission the file passes the lookup, and the refusal comes from the exec
    // itself. start still has to report that error to its caller, and the file is not handed to a
    // shell, as execvp would do.
    fs::permissions(path("broken"), fs::perms::owner_all);
    errno = 0;
    EXPECT_EQ(process::start("broken", {}), nullptr);
    EXPECT_EQ(errno, ENOEXEC);
}

// ---- a run: its steps hold its lock and end with it ----

// A program of the program folder started by a process of a run holds the run's lock on
// descriptor 3, also across a replace and after the run let go of its own descriptor; a host
// program gets nothing, and neither does a start outside a run.
TEST_F(ProgramFolder, AStepHoldsTheRunsLockUntilItEnds) {
    const std::string lockPath = folder_.string();
    const std::string fds = path("fds");
    instance::Lock run;
    // Pass::ToSteps is what makes later starts hand the lock on; runLock then gives the descriptor
    // that holds it.
    ASSERT_EQ(run.holdFolder(lockPath, "run.lock", instance::Lock::Pass::ToSteps),
              instance::Lock::Result::Acquired);
    EXPECT_GE(process::runLock(), 3);
    EXPECT_EQ(process::run("nst_child", {"fds", fds}), 0);
    EXPECT_EQ(readFile(fds), "0\n1\n2\n3\n");
    // The child started here replaces itself with a second nst_child, so descriptor 3 has to
    // survive one more exec.
    EXPECT_EQ(process::run("nst_child", {"replace", "nst_child", "fds", fds}), 0);
    EXPECT_EQ(readFile(fds), "0\n1\n2\n3\n") << "the lock is kept across a replace";
    process::Child* host = process::startHost(kChild, {"fds", fds});
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(process::wait(host), 0);
    process::close(host);
    EXPECT_EQ(readFile(fds), "0\n1\n2\n") << "a host program is no step";

    const std::string flag = path("go");
    // The flag file keeps this step alive while the run lets go of the lock, until the test
    // creates the file.
    process::Child* step = process::start("nst_child", {"waitfile", flag, "0"});
    ASSERT_NE(step, nullptr);
    run.release();
    EXPECT_EQ(process::runLock(), -1);
    instance::Lock next;
    // Although the run has released its own descriptor, the step's inherited one still holds the
    // lock, so a new run is refused.
    EXPECT_EQ(next.holdFolder(lockPath, "run.lock"), instance::Lock::Result::Held)
        << "the step holds it";
    std::ofstream(flag).put('x');
    EXPECT_EQ(process::wait(step), 0);
    process::close(step);
    // The step's descriptor closed when the process ended, so the same object can now take the
    // lock.
    EXPECT_EQ(next.holdFolder(lockPath, "run.lock"), instance::Lock::Result::Acquired);
    next.release();

    EXPECT_EQ(process::run("nst_child", {"fds", fds}), 0);
    EXPECT_EQ(readFile(fds), "0\n1\n2\n") << "out of a run";
}

// A run stopped by SIGTERM, SIGHUP or SIGINT passes the signal on to its step and ends after it,
// ended by the signal; killed, its step ends with it. Either way the lock is free afterwards.
TEST_F(ProgramFolder, AStoppedRunStopsItsStepFirst) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
        SCOPED_TRACE(::sigabbrev_np(sig));
        const std::string lockPath = folder_.string();
        // One pid file per signal: a file left by the previous round would satisfy the wait below
        // at once and give the pid of an old step.
        const std::string pidFile = path("step-" + std::to_string(sig));
        // Catches the warning about the signalled run, which would otherwise go to the usual sink.
        LogCapture log;
        // The flag file "never" is not created, so the step keeps waiting until a signal ends it
        // or its own limit of 60 seconds runs out.
        process::Child* run =
            process::start("nst_child", {"run", lockPath, path("never"), pidFile});
        ASSERT_NE(run, nullptr);
        // The child writes the pid under a ".part" name and renames it, so the file is complete as
        // soon as it can be seen.
        ASSERT_TRUE(eventually([&] { return fs::exists(pidFile); }, 60)) << "no step started";
        const int step = std::atoi(readFile(pidFile).c_str());
        ASSERT_GT(step, 0);
        ::kill(process::pid(run), sig);
        // The value -1 shows that the run was ended by the signal; a handler that simply exited
        // with the step's status would give something else.
        EXPECT_EQ(process::wait(run), -1);
        process::close(run);
        // SIGKILL cannot be caught, so the run has no chance to wait for its step, and the step's
        // end may be seen a little later. For the other signals the step must already be gone when
        // the run ends, so that check does not wait.
        if (sig == SIGKILL) {
            EXPECT_TRUE(eventually([&] { return processGone(step); }, 60));
        } else {
            EXPECT_TRUE(processGone(step)) << "the run ended before its step";
        }
        instance::Lock after;
        EXPECT_EQ(after.holdFolder(lockPath, "run.lock"), instance::Lock::Result::Acquired);
    }
}

// A signal the starting process ignores (SIGHUP under nohup, SIGINT for a script's background
// start) stays ignored in a step of its run and in a host program; one it handles goes back to
// its default action.
TEST_F(ProgramFolder, AnIgnoredSignalStaysIgnoredInChildren) {
    struct Kept {
        int sig;
        struct sigaction action;
    };
    std::vector<Kept> kept;
    auto set = [&](int sig, void (*handler)(int)) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        // The entry is added first so that sigaction can write the old action straight into it;
        // the pointer is used before the vector can grow again.
        kept.push_back({sig, {}});
        ASSERT_EQ(::sigaction(sig, &action, &kept.back().action), 0);
    };
    set(SIGHUP, SIG_IGN);
    set(SIGINT, SIG_IGN);
    set(SIGUSR1, [](int) {});
    instance::Lock run;
    ASSERT_EQ(run.holdFolder(folder_.string(), "run.lock", instance::Lock::Pass::ToSteps),
              instance::Lock::Result::Acquired);
    const std::string file = path("ignored");
    const std::vector<std::string> args = {"ignored",
                                           file,
                                           std::to_string(SIGHUP),
                                           std::to_string(SIGINT),
                                           std::to_string(SIGUSR1),
                                           std::to_string(SIGTERM)};
    // The child writes the ignored signals in the order of its arguments, here "1" and "2" on
    // Linux. SIGUSR1 has a handler, which exec resets to the default action, and SIGTERM is not
    // ignored, so neither is written.
    const std::string expected = std::to_string(SIGHUP) + "\n" + std::to_string(SIGINT) + "\n";
    EXPECT_EQ(process::run("nst_child", args), 0);
    EXPECT_EQ(readFile(file), expected) << "a step";
    process::Child* host = process::startHost(kChild, args);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(process::wait(host), 0);
    process::close(host);
    EXPECT_EQ(readFile(file), expected) << "a host program";
    run.release();
    // Signal actions belong to the whole process, so without this later tests, and the children
    // they start, would go on ignoring SIGHUP and SIGINT.
    for (const Kept& k : kept)
        ::sigaction(k.sig, &k.action, nullptr);
}

// ---- lookup in the program folder ----

TEST_F(ProgramFolder, ProgramIsFoundWithoutCaseAndWithOrWithoutExeEnding) {
    link("Other.EXE");
    struct Case {
        const char* name;
        const char* file;
    };
    // The ending may be missing on either side: "NST_CHILD.EXE" finds nst_child, and "other" finds
    // Other.EXE.
    for (Case c : {Case{"nst_child", "nst_child"}, Case{"NST_CHILD", "nst_child"},
                   Case{"NST_CHILD.EXE", "nst_child"}, Case{"nst_child.exe", "nst_child"},
                   Case{"Nst_Child.Exe", "nst_child"}, Case{"other", "Other.EXE"},
                   Case{"OTHER.EXE", "Other.EXE"}, Case{"Other.EXE", "Other.EXE"}}) {
        // The result carries the spelling of the file on disk, not that of the request.
        EXPECT_EQ(process::findProgram(c.name), path(c.file)) << c.name;
        EXPECT_EQ(process::run(c.name, {"exit", "5"}), 5) << c.name;
    }
}

TEST_F(ProgramFolder, NameWithAFolderPartOrNoMatchIsRefused) {
    fs::create_directory(folder_ / "sub");
    // A real program stands behind "sub/nst_child", so its refusal comes from the folder part and
    // not from a missing file.
    fs::create_symlink(kChild, folder_ / "sub" / "nst_child");
    fs::create_directory(folder_ / "tool");
    struct Case {
        const char* name;
        int error;
    };
    // A slash, a backslash, a drive colon or ".." makes the name invalid (EINVAL); a plain name
    // without a matching program gives ENOENT. One ".exe" is dropped at most, so
    // "nst_child.exe.exe" finds nothing, and a folder does not count as a program.
    for (Case c : {Case{"sub/nst_child", EINVAL}, Case{"sub\\nst_child", EINVAL},
                   Case{"./nst_child", EINVAL}, Case{"C:nst_child", EINVAL},
                   Case{kChild.c_str(), EINVAL}, Case{"..", EINVAL}, Case{"", ENOENT},
                   Case{"nst_chil", ENOENT}, Case{"nst_child.com", ENOENT},
                   Case{"nst_child.exe.exe", ENOENT}, Case{"tool", ENOENT}, Case{"sub", ENOENT}}) {
        errno = 0;
        EXPECT_EQ(process::findProgram(c.name), "") << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
        EXPECT_EQ(process::start(c.name, {"exit", "0"}), nullptr) << c.name;
    }
}

// A program outside the program folder (the user's editor): by host path, or by name along PATH;
// a name the search does not find, a folder or a file that is not executable is refused.
TEST_F(ProgramFolder, HostProgramByPathOrAlongThePath) {
    const fs::path elsewhere = folder_ / "bin";
    fs::create_directory(elsewhere);
    fs::create_symlink(kChild, elsewhere / "editor");
    std::ofstream(elsewhere / "plain") << "not a program";
    fs::create_directory(elsewhere / "folder");
    const std::string file = path("args");

    process::Child* byPath =
        process::startHost((elsewhere / "editor").string(), {"echo", file, "x y"});
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(process::wait(byPath), 0);
    process::close(byPath);
    EXPECT_EQ(echoedArguments(file), std::vector<std::string>{"x y"});

    const char* oldPath = std::getenv("PATH");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", ("/nonexistent:" + elsewhere.string()).c_str(), 1);
    // The first PATH entry does not exist, so the search has to go on to the second. PATH is put
    // back before the result is checked, so that a failed assertion cannot leave it changed.
    process::Child* byName = process::startHost("editor", {"exit", "4"});
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(process::wait(byName), 4);
    process::close(byName);

    struct Case {
        std::string name;
        int error;
    };
    // A file without execute permission gives EACCES, while a folder gives ENOENT just like a
    // missing path.
    for (const Case& c : {Case{"no-such-editor-here", ENOENT}, Case{"", ENOENT},
                          Case{(elsewhere / "plain").string(), EACCES},
                          Case{(elsewhere / "folder").string(), ENOENT},
                          Case{(elsewhere / "missing").string(), ENOENT}}) {
        errno = 0;
        EXPECT_EQ(process::startHost(c.name, {"exit", "0"}), nullptr) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    // The arguments follow the rules of every start: a quote inside one is refused.
    errno = 0;
    EXPECT_EQ(process::startHost((elsewhere / "editor").string(), {"a\"b"}), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(ProgramFolder, SeveralSpellingsTakeTheBytewiseSmallestWithAWarning) {
    link("Tool");
    link("tool.exe");
    LogCapture log;
    // Both files match without case. "T" (0x54) sorts before "t" (0x74), so Tool is taken, and the
    // choice is logged once.
    EXPECT_EQ(process::findProgram("TOOL"), path("Tool"));
    EXPECT_EQ(log.lines().size(), 1u);
    // The exact spelling is taken without a listing.
    EXPECT_EQ(process::findProgram("tool.exe"), path("tool.exe"));
    // The count is still 1, so the exact spelling added no second warning.
    EXPECT_EQ(log.lines().size(), 1u);
}

// ---- replace and exitProcess ----

TEST_F(ProgramFolder, ReplaceRunsTheProgramInTheSameProcess) {
    // The new program keeps the process that run waits for, so its exit code 7 comes back as the
    // child's own.
    EXPECT_EQ(process::run("nst_child", {"replace", "NST_CHILD.EXE", "exit", "7"}), 7);
    // When the lookup fails, replace returns, and the child goes on to exit with 99.
    EXPECT_EQ(process::run("nst_child", {"replace", "nst_nothing", "exit", "7"}), 99);
    std::string file = path("args");
    // run already removes the quotes, so the child calls replace with a text holding a space,
    // which must reach the new program as one argument.
    EXPECT_EQ(process::run("nst_child", {"replace", "nst_child", "echo", file, "\"a b\""}), 0);
    EXPECT_EQ(echoedArguments(file), std::vector<std::string>{"a b"});
}

TEST_F(ProgramFolder, ExitProcessFlushesBufferedOutput) {
    testsupport::RunOptions options;
    // The child gives stdout a full buffer of 4096 bytes, so this short text stays inside until
    // exitProcess flushes it.
    options.args = {"flushexit", "kept in the buffer", "4"};
    testsupport::RunResult r = testsupport::runProgram(kChild, options);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "kept in the buffer");
    EXPECT_TRUE(r.clean()) << r.sanitizerLog;
}

// ---- the test process runner ----

TEST(ProcessRunner, CapturesOutputErrorAndExitCode) {
    testsupport::RunOptions options;
    options.args = {"print", "to out\n", "to err\n", "-2"};
    testsupport::RunResult r = testsupport::runProgram(kChild, options);
    EXPECT_EQ(r.out, "to out\n");
    EXPECT_EQ(r.err, "to err\n");
    // The runner reads the exit code as a signed byte too: -2 leaves the child as 254 and comes
    // back as -2.
    EXPECT_EQ(r.exitCode, -2);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.clean());
}

TEST(ProcessRunner, EnvironmentFolderAndStrictAnswers) {
    std::string folder = fs::temp_directory_path().string();
    // Set in the test process itself, so the first case shows a variable being inherited and the
    // second shows options.env overriding it.
    setenv("NST_RUNNER_PROBE", "from the test", 1);
    struct Case {
        std::map<std::string, std::string> env;
        bool strict;
        std::string value;
    };
    for (const Case& c : {Case{{}, true, "from the test"},
                          Case{{{"NST_RUNNER_PROBE", "from the run"}}, false, "from the run"}}) {
        testsupport::RunOptions options;
        options.args = {"where", "NST_RUNNER_PROBE"};
        options.env = c.env;
        options.cwd = folder;
        options.strictAnswers = c.strict;
        testsupport::RunResult r = testsupport::runProgram(kChild, options);
        // getcwd gives the path with symlinks resolved, so the expected folder must be made
        // canonical as well.
        EXPECT_EQ(r.out, fs::canonical(folder).string() + "\n" + c.value + "\n" +
                             (c.strict ? "1" : "-") + "\n");
    }
    testsupport::RunOptions options;
    options.args = {"where", "ASAN_OPTIONS"};
    options.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    testsupport::RunResult r = testsupport::runProgram(kChild, options);
    // The caller's options stay in front and the runner adds its own behind them, with the same
    // exit code 86 that the sanitizer build uses by default.
    EXPECT_NE(r.out.find("detect_leaks=0:exitcode=86:log_path="), std::string::npos) << r.out;
}

TEST(ProcessRunner, TimeoutKillsTheWholeProcessGroup) {
    std::string pattern = fs::temp_directory_path().string() + "/nst-proc-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::string pidFile = pattern + "/grandchild";
    testsupport::RunOptions options;
    options.args = {"family", pidFile, "60"};
    // The time must let the child start its grandchild and write its pid file: on a loaded
    // machine it may not, and the run is made again with twice the time.
    testsupport::RunResult r;
    // The tries run with 3, 6, 12 and 24 seconds; if there is still no pid file, the value 48
    // fails the assertion. The checks after the loop look at the last try, the one that left the
    // file.
    for (options.timeoutSeconds = 3; !fs::exists(pidFile); options.timeoutSeconds *= 2) {
        ASSERT_LE(options.timeoutSeconds, 24) << "the child never wrote its pid file";
        auto begin = std::chrono::steady_clock::now();
        r = testsupport::runProgram(kChild, options);
        // Ended at its time, without waiting for the grandchild's 60 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - begin,
                  std::chrono::seconds(options.timeoutSeconds + 30));
    }
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.clean());
    int grandchild = std::atoi(readFile(pidFile).c_str());
    ASSERT_GT(grandchild, 0);
    // The grandchild is not a child of this process, so the test cannot wait for it. Its end is
    // polled for, and a zombie counts as gone.
    EXPECT_TRUE(eventually([&] { return processGone(grandchild); }))
        << "grandchild " << grandchild << " still runs";
    fs::remove_all(pattern);
}

TEST(ProcessRunner, ProgramThatCannotStart) {
    testsupport::RunResult r = testsupport::runProgram("/nonexistent/nst_nothing");
    // A program that cannot be started gives an ordinary result with the reason in err, so callers
    // need no separate failure path.
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
}

} // namespace
