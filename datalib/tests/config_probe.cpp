// Test helper: a console program that reads the configuration at start, as every program does.
#include "datalib/nsdata.h"

#include <cstdio>

int main() {
    if (!NsReadConfiguration())
        return 0; // not reached in a console program: the library ends it with -1
    std::printf("configured\n");
    return 1;
}
