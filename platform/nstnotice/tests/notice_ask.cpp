// A console program for the notice tests: asks one Yes/No question (text, optional message
// number) through the console sink and exits with the answer (6 Yes, 7 No).
#include "platform/nstnotice/nstnotice.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (!notice::requireInstallation())
        return -1;
    if (argc < 2)
        return 2;
    return NstAskYesNo(argv[1], nullptr, argc > 2 ? std::atoi(argv[2]) : -1);
}
