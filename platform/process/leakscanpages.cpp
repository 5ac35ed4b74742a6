// Faster leak check at exit in the sanitizer build.
//
// At exit the leak checker reads the writable data of every loaded module, looking for pointers
// into the heap. Most of it was never touched: the two sanitizer run-times alone carry about
// 11 MB of zero-filled tables, some 2,800 pages, and reading each untouched page costs a page
// fault. On the virtual machines the tests run on a fault costs tens of microseconds, so that
// was most of a short process's leak check. Asking the kernel to map those pages in one call per
// module (MADV_POPULATE_READ, Linux 5.14) before the check saves the faults; the check then reads
// exactly what it read before, with the same options, so it finds exactly what it found before.
// The untouched pages all map the one shared zero page: no memory is used.
#include "platform/process/leakscanpages.h"

// The sanitizer registers its leak check as an exit handler before any constructor runs. GCC's
// sanitizer build only: the fuzz build (clang) does without.
#if defined(__SANITIZE_ADDRESS__)
#define NST_LEAK_SCAN_PAGES 1
#else
#define NST_LEAK_SCAN_PAGES 0
#endif

#if NST_LEAK_SCAN_PAGES
#include <cstdint>
#include <cstdlib>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nst {

#if NST_LEAK_SCAN_PAGES

namespace {

#ifndef MADV_POPULATE_READ
constexpr int kPopulateRead = 22; // the kernel's value; older C libraries lack the name
#else
constexpr int kPopulateRead = MADV_POPULATE_READ;
#endif

int mapModuleData(dl_phdr_info* info, size_t, void*) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0 || segment.p_memsz == 0)
            continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const uintptr_t begin = start / page * page;
        const uintptr_t end = (start + segment.p_memsz + page - 1) / page * page;
        // A kernel without the advice refuses it; the check then faults its pages in as before.
        madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateRead);
    }
    return 0;
}

// Exit handlers run last registered first, so this one runs before the leak check's. The
// modules are listed at exit, so libraries loaded late (Qt's plugins) count too.
void mapLeakScanPagesNow() {
    dl_iterate_phdr(mapModuleData, nullptr);
}

} // namespace

void mapLeakScanPagesAtExit() {
    static const bool registered = std::atexit(mapLeakScanPagesNow) == 0;
    (void)registered;
}

#else

void mapLeakScanPagesAtExit() {}

#endif

} // namespace nst

#undef NST_LEAK_SCAN_PAGES
