// The shared set-up of the fuzz harnesses: a temporary installation made once per process, a sink
// that shows nothing, and the per-input reset of the data library.
#include "fuzz/fuzzsupport.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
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

// Shows nothing (with NST_FUZZ_SHOW set, writes each text to standard error, to see what a
// kept input does); a question gets the answer that closing it gives, as where nobody can answer.
class SilentSink : public notice::Sink {
  public:
    // Answers at once, so a run does not wait for a person. The variable is looked up for each
    // message, and the answer is the same with or without it.
    int show(const notice::Message& message) override {
        if (std::getenv("NST_FUZZ_SHOW"))
            std::fprintf(stderr, "message: %s %s\n", message.text.c_str(), message.name.c_str());
        return message.buttons == notice::Buttons::Ok ? notice::kIdOk
                                                      : notice::closingAnswer(message.buttons);
    }
};

// For trouble with the harness itself, as opposed to a broken expectation, which goes through
// expect and aborts. _Exit skips the atexit handlers, so removeRoot does not run on this path.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

// The host folder of the installation, empty until makeInstallation has set it. hostPath builds on
// it, so no Windows path can be mapped usefully before then.
std::string& root() {
    static std::string path;
    return path;
}

// Registered with atexit. The error code overload keeps a failed removal from throwing while the
// process ends.
void removeRoot() {
    std::error_code ec;
    if (!root().empty())
        fs::remove_all(root(), ec);
}

// Replaces the file's whole content, since "wb" truncates; bytes left from a longer earlier input
// would otherwise follow the new ones.
void writeHost(const fs::path& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot write " + path.string());
    // An empty input may come without a buffer.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the condition so that the file is closed after a short write too. Its
    // result matters because buffered bytes may reach the file only here.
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

// Paths below the folder that stands for drive C. Missing parents are made along the way, so
// KTV9R/FMS/INP needs no entry of its own.
constexpr const char* kFolders[] = {
    "KTV9R/FMS/INP/~SYS", "KTV9R/FMS/OUT",          "KTV9R/FMS/BIN",
    "KTV9R/FMS/DATA",     "KTV9R/FMS/TEMP",         "KTV9R/PERM",
    "KTV9R/PARAM",        "KTV9R/LASER/INP",        "KTV9R/LASER/OUT",
    "KTV9R/BATCH",        "KTV9R/SCHEDULE",         "KTV9R/LASER/PERM",
    "KTV9R/BIN",          "KTV9R/FMS/INP/SUBPROGS", // the interpreter's error texts, sub-programs
};

// The order matters: folders and settings files must exist before NST_INSTALL names the root and
// openInstallation is called, and the set-up record is written last, into a folder made here.
void makeInstallation() {
    char pattern[] = "/tmp/nstfuzzXXXXXX";
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable array
    // and not a pointer to a literal.
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    root() = pattern;
    // The string inside root() was constructed by the line above, before this registration. Exit
    // work runs in reverse order, so removeRoot still finds the string alive.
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

    writeSetup(startSetup());
}

// Copies the object's memory as it stands, padding and host byte order included, so it suits only
// plain records without pointers or owned members.
template <class T> std::string bytesOfRecord(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// Maps a Windows path on drive C to the installation: C:\KTV9R\BIN becomes <root>/C/KTV9R/BIN. The
// drive letter may be in either case, but the rest keeps its case, which matters on a
// case-sensitive host. Any other form ends the process through fail.
std::string hostPath(std::string_view winPath) {
    if (winPath.size() < 3 || (winPath[0] != 'C' && winPath[0] != 'c') || winPath[1] != ':' ||
        winPath[2] != '\\')
        fail("not a path below C:\\: " + std::string(winPath));
    std::string out = root() + "/C/";
    for (char c : winPath.substr(3))
        out += c == '\\' ? '/' : c;
    return out;
}

// Fields not set here are zero. The record is returned by value, so a caller can alter its copy
// before handing it to writeSetup.
NsSetupRecord startSetup() {
    // A configuration every reader can start from: input and output on drive C, the folders'
    // last elements.
    NsSetupRecord setup{};
    setup.input_drive = 'C';
    setup.output_drive = 'C';
    setup.nest_type = 2;
    return setup;
}

void writeSetup(const NsSetupRecord& setup) {
    writeFile(std::string(kData) + "NSTSETUP.DAT", bytesOfRecord(setup));
}

// Texts are cut to their field, and shorter ones are followed by zeros from the initialization. A
// text that fills its field has no terminator, so the fields must be read by their size.
_machine machineRecord(const char* name, const char* model, char unit, const char* controller) {
    _machine m{};
    std::memcpy(m.machine_name, name, std::min(std::strlen(name), sizeof m.machine_name));
    std::memcpy(m.model, model, std::min(std::strlen(model), sizeof m.model));
    m.unit[0] = unit;
    std::memcpy(m.version, "2.50", 4);
    // Matches the 72 tool slots that parBytes writes after the machine record.
    m.station_count = 72;
    std::memcpy(m.controller, controller, std::min(std::strlen(controller), sizeof m.controller));
    m.max_pitch = 8000;
    m.max_angle_step = 90000;
    m.macro_capacity = 4000;
    return m;
}

// The shape is copied as exactly two bytes without a terminator, so the caller must pass at least
// two readable characters. The number is narrowed to 16 bits.
_tools toolRecord(int number, char station, const char* shape, std::int32_t sizeX,
                  std::int32_t sizeY) {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.station = station;
    std::memcpy(t.shape, shape, 2);
    t.size_x = sizeX;
    t.size_y = sizeY;
    return t;
}

// Lays out the machine, a fixed 72 tool slots and a zeroed offset record. Three tools give three
// records and 69 zeroed slots; tools past the 72nd are left out, so the length does not depend on
// the list.
std::string parBytes(const _machine& machine, const std::vector<_tools>& tools) {
    std::string out = bytesOfRecord(machine);
    for (std::size_t i = 0; i < 72; ++i)
        out += i < tools.size() ? bytesOfRecord(tools[i]) : std::string(sizeof(_tools), '\0');
    return out + std::string(sizeof(NsOffsetData), '\0');
}

// Unlike parBytes, this writes just the tools given, without empty slots, and the head's
// tool_count tells how many follow. The unit and machine name in the head are taken from the
// machine record, so the two agree.
std::string gmtBytes(const _machine& machine, const std::vector<_tools>& tools, char kind,
                     bool blockDelete) {
    NsGmtHead head{};
    std::memcpy(head.machine_name, machine.machine_name,
                std::min(sizeof head.machine_name, sizeof machine.machine_name));
    head.unit = machine.unit[0];
    head.multi_part_kind = kind;
    head.block_delete = blockDelete ? 'Y' : 'N';
    head.tool_count = static_cast<std::int16_t>(tools.size());
    std::string out = bytesOfRecord(head) + bytesOfRecord(machine);
    for (const _tools& t : tools)
        out += bytesOfRecord(t);
    return out;
}

// Checks a written source in two steps: its head as raw bytes, then head and lines through the
// library's own reader. A file that cannot be opened passes, so callers may use it where no source
// was written.
void expectSourceReadsBack(std::string_view winPath) {
    FILE* f = std::fopen(hostPath(winPath).c_str(), "rb");
    if (!f)
        return;
    NsSourceHead head;
    const bool hasHead = std::fread(&head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    expect(hasHead, "a source written has its whole head");
    int nonEmpty = 0;
    long lines = 0;
    // Scans all 100 entries instead of stopping at block_count, so empty blocks between filled
    // ones are allowed. Line counts 2, 0 and 3 need a block_count of 2 and give five lines to
    // read.
    for (int b = 0; b < 100; ++b) {
        nonEmpty += head.line_count[b] != 0;
        lines += head.line_count[b];
    }
    expect(head.block_count == nonEmpty, "head bytes 0-1 count the non-empty blocks");
    FILE* stream = nullptr;
    NsSourceHead read;
    // The header reader returns 0 for success, while the line reader below returns non-zero. It
    // also leaves the stream open after the head, and the line reads carry on from there.
    expect(sReadSourceHeader(stream, read, std::string(winPath)) == 0, "the head reads back");
    unsigned char line[kNsSourceLineMax + 1];
    for (long i = 0; i < lines; ++i)
        expect(sReadSourceCode(line, stream) != 0, "every counted line reads back");
    std::fclose(stream);
}

// Does its work on the first call only. The sink is installed before the installation is made, so
// that a notice raised on the way is already answered by it; it is static because its address is
// handed over and must stay valid.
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

// Call this before any file is written for an input. The reset comes first, so the error mode set
// next is not undone by it, and the read then reports failure through the result tested here.
void beginInput() {
    setUp();
    NsResetLibraryState();
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration())
        fail("the configuration of the installation cannot be read");
}

// A null pointer with size 0 is allowed: it becomes an empty view, and writeHost makes an empty
// file without touching the buffer.
void writeFile(std::string_view winPath, const std::uint8_t* data, std::size_t size) {
    writeFile(winPath, std::string_view(reinterpret_cast<const char*>(data), size));
}

void writeFile(std::string_view winPath, std::string_view bytes) {
    writeHost(hostPath(winPath), bytes);
}

// The result is ignored, so removing a file that does not exist is no error.
void removeFile(std::string_view winPath) {
    ::unlink(hostPath(winPath).c_str());
}

// Aborts instead of returning a failure, because libFuzzer treats the abort signal as a crash and
// keeps the input that led to it.
void expect(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken invariant: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// The result points into the caller's buffer and copies nothing, so it is valid only as long as
// that buffer. Bytes 8, 65, 66 give selector 8 and a size of 2. An empty input gives selector 0
// without reading data, which may be null.
Split splitSelector(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {0, data, 0};
    return {data[0], data + 1, size - 1};
}

namespace {

// Cosines from 0 to 90 degrees in steps of 0.01, scaled by 16384 and stored as 16-bit values in
// host byte order. Entry 0 is 16384, entry 6000 (60 degrees) is 8192 and entry 9000 is 0.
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

// Needs the installation, so beginInput or setUp must have run before. The files are written once
// per process and shared by later inputs; a harness that overwrites one of them does not get it
// back from a second call.
void writeInterpreterFiles() {
    static bool written = false;
    if (written)
        return;
    written = true;
    // Room for 400 records of 81 bytes, indexed by error code: a length byte, then up to 80
    // characters. Code 3 starts at byte 243 with length 7 and "error 3"; codes not listed keep
    // length 0. A code added to the loop must stay below 400.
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
