// lexchange: runs the layout-editor exchange of ArrangeLink on an installation (developer tool).
//   lexchange export                              the four interface files into FMS_TEMP
//   lexchange import                              LeLayout.dat back into the nest files
//   lexchange order-import                        every zone file of LeLayoutZoneList.dat in the
//                                                 order of LeLayout.dat
//   lexchange markers                             the marker-location file (.LOC) of every
//                                                 pattern in use
//   lexchange order <cPloc file> <pattern> <ordered count> <zone>
//                                                 one zone's order edit of LeLayout.dat; prints
//                                                 the ordered count after it
// Exit code 0 when the call answered 1, else 1 (its messages go to standard error and the run
// log); 2 for a wrong command line.
#include "extlibs/arrangelink/arrangelink.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void usage(FILE* out) {
    std::fputs("usage: lexchange export\n"
               "       lexchange import\n"
               "       lexchange order-import\n"
               "       lexchange markers\n"
               "       lexchange order <cPloc file> <pattern> <ordered count> <zone>\n",
               out);
}

bool number(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -2147483647L || v > 2147483647L)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            std::fprintf(stderr, "lexchange: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    const std::string command = argc > 1 ? argv[1] : "";
    int pattern = 0, ordered = 0, zone = 0;
    if (command == "export" && argc == 2) {
        if (!notice::requireInstallation())
            return 1;
        return LeExportDataToLE_C_NoRes() ? 0 : 1;
    }
    if (command == "import" && argc == 2) {
        if (!notice::requireInstallation())
            return 1;
        return LeImportDataFromLE(nullptr) ? 0 : 1;
    }
    if (command == "markers" && argc == 2) {
        if (!notice::requireInstallation())
            return 1;
        return LeSaveMarkerLocation() ? 0 : 1;
    }
    if (command == "order-import" && argc == 2) {
        if (!notice::requireInstallation())
            return 1;
        return LeImportLayoutOrder_C() ? 0 : 1;
    }
    if (command == "order" && argc == 6 && number(argv[3], pattern) && number(argv[4], ordered) &&
        number(argv[5], zone)) {
        if (!notice::requireInstallation())
            return 1;
        const int ok = LeEditLayoutOrder_C_NoRes(argv[2], pattern, &ordered, zone);
        std::printf("%d\n", ordered);
        return ok ? 0 : 1;
    }
    usage(stderr);
    return 2;
}
