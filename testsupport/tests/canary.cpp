// A program with one deliberate fault per mode, to prove that a sanitizer report in a child
// program fails the test that ran it:
//   nst_canary heap     writes one byte past a heap block
//   nst_canary signed   overflows a signed int
//   nst_canary leak     drops the last pointer to a heap block
//   nst_canary clean    does nothing wrong (the runner must not see a report)
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

__attribute__((noinline)) static void dropABlock() {
    char* volatile block = static_cast<char*>(std::malloc(77));
    block[0] = 1;
    block = nullptr;
}

// The leak check reads stacks conservatively: the dropped block's address must not stay behind in
// a dead frame.
__attribute__((noinline)) static void scrubStack() {
    volatile char space[4096];
    for (size_t i = 0; i < sizeof space; ++i)
        space[i] = 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nst_canary heap|signed|leak|clean\n");
        return 2;
    }
    if (std::strcmp(argv[1], "heap") == 0) {
        char* block = new char[8];
        volatile int index = 8; // opaque, so the compiler cannot see the overflow
        block[index] = 1;
        int kept = block[0];
        delete[] block;
        return kept == 1000 ? 3 : 1;
    }
    if (std::strcmp(argv[1], "signed") == 0) {
        volatile int big = INT_MAX; // opaque, so the compiler cannot fold the sum
        int sum = big + 1;
        std::printf("%d\n", sum);
        return 1;
    }
    if (std::strcmp(argv[1], "leak") == 0) {
        dropABlock();
        scrubStack();
        std::printf("leaked\n");
        return 0;
    }
    if (std::strcmp(argv[1], "clean") == 0) {
        std::printf("clean\n");
        return 0;
    }
    return 2;
}
