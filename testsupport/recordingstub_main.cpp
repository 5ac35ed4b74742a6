// The recording stub program (see recordingstub.h): logs its start and ends as the test set.
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Exit code when the stub itself cannot work (no installation, no log): no program of ours uses it.
constexpr int kStubBroken = 125;

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// How often `name` was started before (lines of the log whose name field is `name`).
int earlierStarts(const std::string& log, const std::string& name) {
    int count = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::size_t tab = log.find('\t', start);
        if (tab < end) {
            const std::size_t tab2 = log.find('\t', tab + 1);
            const std::size_t nameEnd = tab2 < end ? tab2 : end;
            if (log.compare(tab + 1, nameEnd - tab - 1, name) == 0)
                ++count;
        }
        start = end + 1;
    }
    return count;
}

std::string seconds(std::chrono::system_clock::time_point t) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(ns / 1000000000),
                  static_cast<long long>(ns % 1000000000));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::system_clock::now();
    const char* root = std::getenv("NST_INSTALL");
    if (!root || !*root || argc < 1) {
        std::fputs("recordingstub: NST_INSTALL is not set\n", stderr);
        return kStubBroken;
    }
    const std::filesystem::path folder = std::filesystem::path(root) / "stubs";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string name = std::filesystem::path(argv[0]).filename().string();

    // The installation's drive map, for the current folder as Windows text.
    std::string error;
    nstsettings::openInstallation(error);
    std::error_code cwdError;
    const std::string hostCwd = std::filesystem::current_path(cwdError).string();
    std::string cwd = winpath::fromHost(hostCwd).value_or(hostCwd);
    std::string line = cwd + "\t" + name;
    for (int i = 1; i < argc; ++i)
        line += std::string("\t") + argv[i];
    line += "\n";

    // One lock over counting and appending, so that children running side by side count right.
    const int fd = ::open((folder / "calls.log").c_str(), O_RDWR | O_CREAT | O_APPEND, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        std::fputs("recordingstub: cannot write the call log\n", stderr);
        return kStubBroken;
    }
    const int n = earlierStarts(readAll(fd), name);
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    if (!written)
        return kStubBroken;

    // The files the test set, as the program's results.
    std::ifstream files(folder / (name + ".files"));
    std::string entry;
    while (std::getline(files, entry)) {
        const std::size_t tab = entry.find('\t');
        if (tab == std::string::npos)
            continue;
        std::filesystem::copy_file(entry.substr(tab + 1), entry.substr(0, tab),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "recordingstub: cannot write %s\n", entry.substr(0, tab).c_str());
            return kStubBroken;
        }
    }

    int code = 0, waitMs = 0;
    std::ifstream answers(folder / (name + ".exits"));
    int c = 0, w = 0;
    for (int i = 0; answers >> c >> w; ++i) {
        code = c;
        waitMs = w;
        if (i == n)
            break;
    }
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    // When the start was and when the program ends, for the chain's benchmark.
    std::ofstream times(folder / "times.log", std::ios::app);
    times << name << ' ' << seconds(started) << ' ' << seconds(std::chrono::system_clock::now())
          << '\n';
    return code;
}
