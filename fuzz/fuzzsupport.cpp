// The shared set-up of the fuzz harnesses: a temporary installation made once per process, a sink
// that shows nothing, and the per-input reset of the data library.
#include "fuzz/fuzzsupport.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzsupport {
namespace {

namespace fs = std::filesystem;

// Shows nothing; a question gets the answer that closing it gives, as where nobody can answer.
class SilentSink : public notice::Sink {
  public:
    int show(const notice::Message& message) override {
        return message.buttons == notice::Buttons::Ok ? notice::kIdOk
                                                      : notice::closingAnswer(message.buttons);
    }
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

std::string& root() {
    static std::string path;
    return path;
}

void removeRoot() {
    std::error_code ec;
    if (!root().empty())
        fs::remove_all(root(), ec);
}

void writeHost(const fs::path& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot write " + path.string());
    // An empty input may come without a buffer.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok)
        fail("cannot write " + path.string());
}

// The folder set of a new installation, the extra folders the readers look in, and the drive map.
constexpr const char* kSettings = "[File Path]\n"
                                  "KTV9R=C:\\KTV9R\n"
                                  "FMS_INP=C:\\KTV9R\\FMS\\INP\n"
                                  "FMS_OUT=C:\\KTV9R\\FMS\\OUT\n"
                                  "FMS_BIN=C:\\KTV9R\\FMS\\BIN\\\n"
                                  "FMS_DATA=C:\\KTV9R\\FMS\\DATA\\\n"
                                  "FMS_TEMP=C:\\KTV9R\\FMS\\TEMP\\\n"
                                  "LASER=C:\\KTV9R\\LASER\n"
                                  "LASER_INP=C:\\KTV9R\\LASER\\INP\n"
                                  "LASER_OUT=C:\\KTV9R\\LASER\\OUT\n"
                                  "FMS_BATCH=C:\\KTV9R\\BATCH\n"
                                  "KTV9R_SCHEDULE=C:\\KTV9R\\SCHEDULE\n"
                                  "KTV9R_PERM=\\KTV9R\\PERM\\\n"
                                  "KTV9R_PARAM=\\KTV9R\\PARAM\\\n"
                                  "Save Punch KTV9R=C:\\KTV9R\n"
                                  "\n"
                                  "[System data]\n"
                                  "Nesting mode=1\n"
                                  "\n"
                                  "[Drives]\n"
                                  "C=C\n";

constexpr const char* kFolders[] = {
    "KTV9R/FMS/INP/~SYS", "KTV9R/FMS/OUT",          "KTV9R/FMS/BIN",
    "KTV9R/FMS/DATA",     "KTV9R/FMS/TEMP",         "KTV9R/PERM",
    "KTV9R/PARAM",        "KTV9R/LASER/INP",        "KTV9R/LASER/OUT",
    "KTV9R/BATCH",        "KTV9R/SCHEDULE",         "KTV9R/LASER/PERM",
    "KTV9R/BIN",          "KTV9R/FMS/INP/SUBPROGS", // the interpreter's error texts, sub-programs
};

void makeInstallation() {
    char pattern[] = "/tmp/nstfuzzXXXXXX";
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    root() = pattern;
    std::atexit(removeRoot);

    std::error_code ec;
    const fs::path base(root());
    fs::create_directories(base / "users" / nstsettings::login(), ec);
    for (const char* folder : kFolders)
        fs::create_directories(base / "C" / folder, ec);
    if (ec)
        fail("cannot make the folders of " + root());
    writeHost(base / "settings.ini", kSettings);
    writeHost(base / "users" / nstsettings::login() / "settings.ini", "");

    ::setenv("NST_INSTALL", root().c_str(), 1);
    std::string error;
    if (!nstsettings::openInstallation(error))
        fail(error);

    // A configuration every reader can start from: input and output on drive C, the folders'
    // last elements.
    NsSetupRecord setup{};
    setup.input_drive = 'C';
    setup.output_drive = 'C';
    setup.nest_type = 2;
    std::string bytes(sizeof setup, '\0');
    std::memcpy(bytes.data(), &setup, sizeof setup);
    writeFile(std::string(kData) + "NSTSETUP.DAT", bytes);
}

} // namespace

std::string hostPath(std::string_view winPath) {
    if (winPath.size() < 3 || (winPath[0] != 'C' && winPath[0] != 'c') || winPath[1] != ':' ||
        winPath[2] != '\\')
        fail("not a path below C:\\: " + std::string(winPath));
    std::string out = root() + "/C/";
    for (char c : winPath.substr(3))
        out += c == '\\' ? '/' : c;
    return out;
}

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static SilentSink sink;
    notice::setSink(&sink);
    // The installation is thrown away: its files need not reach the disk.
    textfile::setDurableCommits(false);
    makeInstallation();
}

void beginInput() {
    setUp();
    NsResetLibraryState();
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration())
        fail("the configuration of the installation cannot be read");
}

void writeFile(std::string_view winPath, const std::uint8_t* data, std::size_t size) {
    writeFile(winPath, std::string_view(reinterpret_cast<const char*>(data), size));
}

void writeFile(std::string_view winPath, std::string_view bytes) {
    writeHost(hostPath(winPath), bytes);
}

void removeFile(std::string_view winPath) {
    ::unlink(hostPath(winPath).c_str());
}

void expect(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken invariant: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

Split splitSelector(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {0, data, 0};
    return {data[0], data + 1, size - 1};
}

namespace {

std::string cosTable() {
    std::string bytes(9001 * 2, '\0');
    for (int i = 0; i < 9001; ++i) {
        const auto v =
            static_cast<std::int16_t>(std::lround(std::cos(i * 0.01 * M_PI / 180) * 16384));
        std::memcpy(&bytes[2 * static_cast<std::size_t>(i)], &v, 2);
    }
    return bytes;
}

} // namespace

void writeInterpreterFiles() {
    static bool written = false;
    if (written)
        return;
    written = true;
    std::string errors(81 * 400, '\0');
    for (int code : {3, 78, 144, 147, 184, 185, 186, 187, 188, 189, 320, 321, 324, 339, 358}) {
        const std::string text = "error " + std::to_string(code);
        errors[81 * static_cast<std::size_t>(code)] = static_cast<char>(text.size());
        std::memcpy(&errors[81 * static_cast<std::size_t>(code) + 1], text.data(), text.size());
    }
    writeFile("C:\\KTV9R\\BIN\\GCODE.ERR", errors);
    writeFile("C:\\KTV9R\\PARAM\\COSTABLE.DAT", cosTable());
    writeFile("C:\\KTV9R\\PERM\\CONFIG.DAT", std::string(60, '\0'));
    writeFile("C:\\KTV9R\\PERM\\CONFIG-S.DAT", std::string(14, '\0'));
    writeFile("C:\\KTV9R\\PERM\\MULTITAP.DAT", "M2 tap 2.5\n-1\n");
    writeFile(std::string(kBin) + "Kalder_list.dat",
              "*KALDER MACHINE LIST\nKD2510\n*END KALDER MACHINE LIST\n");
    writeFile(std::string(kData) + "McodeList.dat", "120,WHEEL\n");
    writeFile(std::string(kData) + "WheelToolMcodeNotCancel.dat", "8\n");
    // Sub-programs: one that calls itself, one that stores and recalls a list.
    writeFile(std::string(kInp) + "SUBPROGS\\O1.GCD", "X1.\nM98P1\n");
    writeFile(std::string(kInp) + "SUBPROGS\\O2.GCD", "U2\nG91X1.\nV2\nW2\n");
    writeFile(std::string(kInp) + "SUB1.GCD", "X2.\n");
}

} // namespace fuzzsupport
