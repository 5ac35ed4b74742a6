// A program that takes the single-instance lock, for the tests:
//   nst_instance_probe <installation> <program> <seconds> [<ready file>]
// Acquired: writes <ready file> (when given), waits up to <seconds> for an activation request and
// prints "activated" when one arrives (exit 0), else exits 1. Activated: prints "sent", exits 2.
// Failed: exits 3.
#include "platform/instance/instance.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <poll.h>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: nst_instance_probe <installation> <program> <seconds> "
                             "[<ready file>]\n");
        return 4;
    }
    instance::Lock lock;
    switch (lock.acquire(argv[2], argv[1])) {
    case instance::Lock::Result::Activated:
        std::printf("sent\n");
        return 2;
    case instance::Lock::Result::Held:
    case instance::Lock::Result::Failed:
        std::perror("acquire");
        return 3;
    case instance::Lock::Result::Acquired:
        break;
    }
    if (argc == 5) {
        FILE* ready = std::fopen(argv[4], "w");
        if (!ready)
            return 4;
        std::fclose(ready);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return 1;
        pollfd pfd{lock.fd(), POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left)) > 0 && lock.takeRequest()) {
            std::printf("activated\n");
            return 0;
        }
    }
}
