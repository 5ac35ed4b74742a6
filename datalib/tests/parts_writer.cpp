// Test helper: writes NSTPARTS.DAT through the data library record by record, pausing between
// records, so that a test can kill it or make its writes fail half-way. Arguments: the number of
// records, a stamp put into every record's quantity, the pause in microseconds. Prints "open" once
// the file is being written. Exit 0 when the file was written and closed, 1 when a write or the
// close failed, 2 on a usage error.
#include "datalib/nsdata.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4 || !NsReadConfiguration())
        return 2;
    const int records = std::atoi(argv[1]);
    const int stamp = std::atoi(argv[2]);
    const int pause = std::atoi(argv[3]);
    FILE* stream = nullptr;
    if (!NsOpen_w_NSTPARTS(stream, 0))
        return 1;
    // Tells the test that the writing has begun.
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    bool ok = true;
    int written = 0;
    for (; ok && written < records; ++written) {
        NsPartsRecord record{};
        record.quantity = stamp;
        record.nested = written;
        ok = NsWrite_NSTPARTS(record, stream) != 0;
        if (pause > 0)
            usleep(static_cast<useconds_t>(pause));
    }
    ok = NsClose_w_NSTPARTS(stream, written) != 0 && ok;
    return ok ? 0 : 1;
}
