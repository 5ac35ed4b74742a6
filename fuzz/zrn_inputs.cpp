// Fuzzes NstZrn, the shear-line post-processor, over a job of one pattern whose files are fixed
// but one. The selector byte picks the file the rest of the input is and sets up the job:
//   bits 0-2: 0 NSTPTRN.DAT, 1 NSTTMP.DAT, 2 NSTLOC.DAT, 3 RVANE_LAYOUT.DAT (the unloading mode
//             on), 4 NSARMAIN.TXT (the thickness code on), 5 the pattern's G-code program (an
//             L-shear's total repositioning), 6 NSTSETUP.DAT, 7 FNCONF.DAT
//   bit 3 an inch machine; bit 4 an L-shear; bit 5 NSTNOTCH.DAT; bit 6 the sort codes
// A fatal error ends the program through its exit, which throws here; the record files it leaves
// open then are closed by descriptor (the program itself ends with them).
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/harnessfiles.h"
#include "postpro/shearpost/zrn.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_zrn_inputs {

const std::string kData = fuzzsupport::kData;

struct ZrnFatal {
    int code;
};

void throwingExit(int code) {
    throw ZrnFatal{code};
}

std::set<int> openDescriptors() {
    std::set<int> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                fds.insert(std::atoi(e->d_name));
        ::closedir(dir);
    }
    return fds;
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    static const nstzrn::ZrnExit previous = nstzrn::SetZrnExit(throwingExit);
    (void)previous;
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const std::vector<std::pair<std::string, std::string>> files =
        fuzzsupport::zrnJobFiles(in.selector);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (static_cast<int>(i) == fuzzsupport::zrnInputFile(in.selector))
            fuzzsupport::writeFile(files[i].first, in.data, in.size);
        else
            fuzzsupport::writeFile(files[i].first, files[i].second);
    }
    if ((in.selector & 32) != 0)
        fuzzsupport::writeFile(kData + "NSTNOTCH.DAT", "");
    else
        fuzzsupport::removeFile(kData + "NSTNOTCH.DAT");
    fuzzsupport::removeFile("C:\\KTV9R\\FMS\\OUT\\ZRN01.ZRN");

    const std::set<int> before = openDescriptors();
    char program[] = "NstZrn";
    char* argv[] = {program, nullptr};
    try {
        zrn_main(1, argv);
    } catch (const ZrnFatal& fatal) {
        fuzzsupport::expect(fatal.code == nstzrn::kExitFatal, "a fatal end has its code");
        for (int fd : openDescriptors())
            if (before.count(fd) == 0)
                ::close(fd);
    }
    nstzrn::ResetZrnJob();
    fuzzsupport::writeSetup(fuzzsupport::startSetup());
    return 0;
}

} // namespace fuzz_zrn_inputs

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_zrn_inputs::fuzzInput(input, length);
}
