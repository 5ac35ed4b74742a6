// Starting a run: the machine/tool file, the configuration files, the cosine table and the
// folders they come from.
#include "ncshape/core/ncshapecore.h"

#include "datalib/nsmachine.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace {

// A setting's value; an empty value counts as missing (it would name the current folder).
std::optional<std::string> setting(const char* name) {
    std::optional<std::string> value = NstRegi_getenv(name);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// The drive of the root setting KTV9R: its first two characters, "c:" without it.
std::string rootDrive() {
    const std::optional<std::string> root = setting("KTV9R");
    if (!root || root->size() < 2)
        return "c:";
    return root->substr(0, 2);
}

// The cast to unsigned char is needed because std::isalpha is undefined for negative char values.
// One letter and a colon are enough, so "D:" alone passes.
bool hasDriveLetter(const std::string& text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// Either slash counts as an ending, so nothing is doubled. An empty folder becomes a lone
// backslash, which is why NcSetInputFolder leaves an empty name alone.
std::string withBackslash(std::string folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}

// The folder rule of the parameter, permanent and input folders.
std::string folderRule(const char* name, const char* fallback) {
    // A value without a drive gets the root drive put before it: "\DATA" becomes "c:\DATA\" when
    // KTV9R is missing. The fallback is appended untouched, so it has to begin and end with a
    // backslash itself.
    const std::optional<std::string> value = setting(name);
    if (!value)
        return rootDrive() + fallback;
    if (hasDriveLetter(*value))
        return withBackslash(*value);
    return withBackslash(rootDrive() + *value);
}

// Integer division by 10 of the int32 fields at these offsets of a record.
template <class R> void divideBy10(R& record, std::initializer_list<std::size_t> offsets) {
    // The fields are reached by byte offset and copied with memcpy because offsets such as 14 or
    // 26 are not multiples of 4. The offsets follow the record's layout, so moving a field means
    // changing the lists in convertUnits too.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t at : offsets) {
        std::int32_t v;
        std::memcpy(&v, bytes + at, 4);
        v = NcDiv10(v);
        std::memcpy(bytes + at, &v, 4);
    }
}

// `last` is the offset of the last field and is included: 26 to 190 covers 42 fields.
template <class R> void divideRangeBy10(R& record, std::size_t first, std::size_t last) {
    for (std::size_t at = first; at <= last; at += 4)
        divideBy10(record, {at});
}

std::int32_t clampToInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A size of 0 succeeds, so a machine file with no tool records is accepted.
bool readExactly(FILE* file, void* into, std::size_t size) {
    return std::fread(into, 1, size, file) == size;
}

// Returns 0 so that NcReadMachineData can report and fail in one statement.
int machineDataFails() {
    NcShowBox("Error Getting machine data! Please check machine data file.");
    return 0;
}

// The model comparisons look at leading bytes only, so longer model names with the same beginning
// match too.
void deriveMachineFlags() {
    NcRunState& s = gNc;
    const _machine& m = s.machine;
    s.fsController = NsIsFsController(m);
    s.kalder = NsIsKalderMachine(m.model, 8) != 0;
    s.zenta = std::memcmp(m.model, "ZENTA", 5) == 0;
    s.xj = std::memcmp(m.model, "XJ", 2) == 0;
    s.fsLaser = s.fsController || std::memcmp(m.model, "FS", 2) == 0;
    s.variant89 = m.model_digit == '8' || m.model_digit == '9';
    // The highest clamp in use decides: a non-zero clamp_x[3] gives 4 even when clamp_x[2] is 0.
    s.headMode = s.head.clamp_x[3] != 0 ? 4 : s.head.clamp_x[2] != 0 ? 3 : 2;
    s.hFlag = m.clamp_kind == 'H';
    s.yFlag = m.type_letter == 'Y';
}

// Cycle values, empty stations and, on machines of data versions before 2.50, the auto-index
// stations named in the machine record.
void prepareTools() {
    NcRunState& s = gNc;
    const bool oldVersion = NsMachineVersionBelow(s.machine, "2.50");
    int keyed = 0, other = 0;
    for (int i = 0; i < s.toolCount; ++i) {
        _tools& t = s.tools[static_cast<std::size_t>(i)];
        // Stations with key 'K' take 2, 4, 6, 8, 10 in turn and the others 3, 5, 7, 9, 11, each
        // group with its own counter; the sixth of a group starts over at 2 or 3.
        t.cycle =
            static_cast<std::int16_t>(t.key == 'K' ? 2 + 2 * (keyed++ % 5) : 3 + 2 * (other++ % 5));
        // Done before the auto-index comparison, so an auto-index number of 0 in the machine
        // record does not match the empty stations.
        if (t.tool_no == 0 || t.tool_no > 800)
            t.tool_no = -1;
        if (oldVersion &&
            (t.tool_no == s.machine.auto_index1 || t.tool_no == s.machine.auto_index2))
            t.auto_index = 'A';
    }
}

// Angles from thousandths to hundredths of a degree; for a metric program every length from
// thousandths to hundredths of a millimetre.
void convertUnits() {
    NcRunState& s = gNc;
    // The angle fields are divided whatever the unit: 90000 becomes 9000. The lengths below the
    // metric test stay as read for a program in the other unit.
    divideBy10(s.machine, {204});
    for (int i = 0; i < s.toolCount; ++i)
        divideBy10(s.tools[static_cast<std::size_t>(i)], {14});
    if (!s.metric)
        return;
    divideRangeBy10(s.head, 40, 64);
    divideRangeBy10(s.machine, 26, 190);
    divideBy10(s.machine, {200});
    divideRangeBy10(s.machine, 238, 378);
    divideBy10(s.machine, {400, 404});
    for (int i = 0; i < s.toolCount; ++i)
        divideBy10(s.tools[static_cast<std::size_t>(i)], {6, 10, 18, 22});
}

// Each offset is half the hold-down width less the middle of the station's x range: width 1000
// with 100 and 300 gives 500 - 200 = 300. The sum is taken in 64 bits so that two large values
// can't overflow, and the result is clamped back to 32.
void tableOffsets() {
    NcRunState& s = gNc;
    if (!s.variant89)
        return;
    const std::int64_t half = s.machine.hold_down_width / 2;
    for (std::size_t i = 0; i < s.tableOffsets.size(); ++i)
        s.tableOffsets[i] = clampToInt(
            half - (std::int64_t{s.machine.x_low[i]} + std::int64_t{s.machine.x_high[i]}) / 2);
}

} // namespace

std::optional<std::string> NcSetting(const char* name) {
    return setting(name);
}

std::string NcRootDrive() {
    return rootDrive();
}

std::string NcFolderRule(const char* name, const char* fallback) {
    return folderRule(name, fallback);
}

std::string NcParamFolder() {
    return folderRule("KTV9R_PARAM", "\\KTV9R\\PARAM\\");
}

std::string NcPermFolder() {
    return folderRule("KTV9R_PERM", "\\KTV9R\\PERM\\");
}

// Without KTV9R_PERM this stays on C:, whereas NcPermFolder follows the drive of KTV9R. With only
// KTV9R set to a D: folder, CONFIG.DAT is therefore read from D: and the other two configuration
// files from C:.
std::string NcPermFolderFixed() {
    if (!setting("KTV9R_PERM"))
        return "C:\\KTV9R\\PERM\\";
    return NcPermFolder();
}

namespace {
// A caller's own input folder in place of the setting (empty: the setting).
std::string gInputFolderSetup;
} // namespace

// The folder is kept outside gNc, so it outlasts NcSetUp. It gets no drive put before it, unlike a
// setting.
void NcSetInputFolder(const std::string& folder) {
    gInputFolderSetup = folder.empty() ? folder : withBackslash(folder);
}

std::string NcInputFolder() {
    if (!gInputFolderSetup.empty())
        return gInputFolderSetup;
    return folderRule("FMS_INP", "\\KTV9R\\PERM\\");
}

std::string NcMachineFilePath(std::string_view programPath) {
    std::string path(programPath);
    const std::size_t name = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder name: "C:\A.B\PART" has no extension and
    // comes back unchanged.
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return path;
    // Case is ignored in the comparison, but the new extension is in capitals: "part.gcd" gives
    // "part.GMT". With other extensions the program's own path is opened as the machine file.
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".GCD")
        return path.substr(0, dot) + ".GMT";
    if (ext == ".LCD")
        return path.substr(0, dot) + ".LMT";
    return path;
}

int NcReadMachineData() {
    NcRunState& s = gNc;
    const std::string path = NcMachineFilePath(s.programPath);
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        NcFileMessage("Error open file", path);
        return machineDataFails();
    }
    // The file holds the head, the machine record and then the tool records back to back, read
    // straight into the structures. The head has to come first because its count says how many
    // tools follow.
    bool ok = readExactly(file, &s.head, sizeof s.head) &&
              readExactly(file, &s.machine, sizeof s.machine);
    // The tool table holds 99 records; a head that counts more (or fewer than none) is broken.
    ok = ok && s.head.tool_count >= 0 && s.head.tool_count <= kNsToolTableSize;
    if (ok) {
        s.toolCount = s.head.tool_count;
        ok = readExactly(file, s.tools.data(),
                         sizeof(_tools) * static_cast<std::size_t>(s.toolCount));
    }
    std::fclose(file);
    if (!ok)
        return machineDataFails();
    s.machine.station_count = s.head.tool_count;
    deriveMachineFlags();
    prepareTools();

    s.metric = s.head.unit == 'M';
    const char want = s.metric ? 'M' : 'E';
    // A head unit other than 'M' is expected to be 'E', so an unknown letter fails here, as does a
    // machine record that disagrees with the head. Checked before convertUnits, which relies on
    // s.metric.
    if (s.machine.unit[0] != want || s.head.unit != want) {
        NcInternalError(96);
        return 0;
    }
    convertUnits();
    // Works on the machine record as convertUnits leaves it, so the order matters.
    tableOffsets();
    return 1;
}

int NcReadConfigFiles() {
    NcRunState& s = gNc;
    const std::string configPath = NcPermFolder() + "CONFIG.DAT";
    FILE* file = textfile::open(configPath, "rb");
    if (!file) {
        NcFileMessage("Error open configuration file ", configPath);
        return 0;
    }
    const bool whole = readExactly(file, s.config.data(), s.config.size());
    std::fclose(file);
    if (!whole) {
        NcInternalError(80);
        return 0;
    }
    // Needs s.metric, so the machine data must be read first. The product is cut towards zero: 100
    // becomes 25.
    if (s.metric)
        for (std::size_t at : {14u, 18u}) {
            std::int32_t v;
            std::memcpy(&v, &s.config[at], 4);
            v = static_cast<std::int32_t>(v * 0.254);
            std::memcpy(&s.config[at], &v, 4);
        }

    const std::string fixed = NcPermFolderFixed();
    const std::string configSPath = fixed + "CONFIG-S.DAT";
    file = textfile::open(configSPath, "rb");
    if (!file) {
        NcFileMessage("Error open configuration file ", configSPath);
        return 0;
    }
    unsigned char configS[14];
    // A file too short for these 14 bytes is no error; the flag just stays as it was.
    if (readExactly(file, configS, sizeof configS)) {
        std::int16_t v;
        std::memcpy(&v, configS + 2, 2);
        s.configSFlag = v > 2;
    }
    std::fclose(file);

    const std::string tapPath = fixed + "MULTITAP.DAT";
    file = textfile::open(tapPath, "rt");
    if (!file) {
        NcFileMessage("Error open configuration file ", tapPath);
        return 0;
    }
    std::size_t next = 0;
    std::string line;
    while (textfile::readLine(file, line)) {
        if (line.size() >= 2 && line[0] == '-' && line[1] == '1')
            break;
        if (line.empty() || line[0] != 'M' || (line.size() >= 2 && line[1] == '0'))
            continue;
        // Trailing blanks and line ends go first, otherwise the search for the last blank would
        // leave an empty word. A line "M12 0.5" yields 0.5.
        std::string word = line.substr(0, line.find_last_not_of(" \t\r\n") + 1);
        const std::size_t blank = word.find_last_of(" \t");
        if (blank != std::string::npos)
            word.erase(0, blank + 1);
        // Values fill the table in the order of the accepted lines, not by the number after the M;
        // those beyond its size are dropped.
        if (next < gNcKeep.tapTable.size())
            gNcKeep.tapTable[next++] = std::strtof(word.c_str(), nullptr);
    }
    std::fclose(file);
    return 1;
}

int NcLoadCosTable() {
    const std::string path = NcParamFolder() + "COSTABLE.DAT";
    // The run goes on with the table as it was; a run that never had one fails (a table of zeros
    // would turn every outline into a point).
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        NcInternalError(77);
        return gNcKeep.cosTableRead ? 1 : 0;
    }
    // Read into a local table first, so a short file can't damage the one kept from an earlier
    // run.
    std::array<std::int16_t, 9001> table;
    const bool whole = readExactly(file, table.data(), sizeof table);
    std::fclose(file);
    if (!whole) {
        NcInternalError(78);
        return gNcKeep.cosTableRead ? 1 : 0;
    }
    gNcKeep.cosTable = table;
    gNcKeep.cosTableRead = true;
    return 1;
}

int NcSetUp(std::string_view path) {
    // What the last run left is freed before its state is replaced.
    NcFreeRunBuffers();
    // Clears everything belonging to the run; gNcKeep survives, which is where the store capacity,
    // tap table and cosine table carry over. `path` must not refer to text inside gNc, as it is
    // copied only after this.
    gNc = NcRunState{};
    gNc.store.setCapacity(gNcKeep.storeCapacity);
    gNc.store.clear();
    gNc.programPath = std::string(path);
    if (!NcReadMachineData() || !NcReadConfigFiles())
        return 0;
    // The folder keeps its closing slash, so a file name can be appended directly; it is empty for
    // a bare file name.
    const std::size_t slash = gNc.programPath.find_last_of("\\/");
    gNc.programFolder =
        slash == std::string::npos ? std::string() : gNc.programPath.substr(0, slash + 1);
    return NcLoadCosTable();
}

// Returns -1 when the setup fails, otherwise whatever ExecuteProgram returns.
int NcInterpretProgram(std::string_view path) {
    if (!NcSetUp(path))
        return -1;
    return ExecuteProgram();
}

// Same setup, but only the reading pass runs, and its success is turned into 0 and its failure
// into -1.
int NcReadProgram(std::string_view path) {
    if (!NcSetUp(path))
        return -1;
    return NcReadingPass() ? 0 : -1;
}
