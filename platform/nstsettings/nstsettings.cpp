// Named settings of the installation: the two settings layers, profiles, folder sets and modes.
#include "platform/nstsettings/nstsettings.h"

#include "platform/nstsettings/inifile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nstsettings {
namespace {

namespace fs = std::filesystem;

// Section and setting names of the settings files. The ini layer compares them without ASCII case,
// so a hand-written "file path" section is found as well.
const char* const kFilePath = "File Path";
const char* const kPunchSet = "File Path (Punch)";
const char* const kLaserSet = "File Path (Laser)";
const char* const kSystemData = "System data";
const char* const kNestingMode = "Nesting mode";

// The folder set read by the data library, in its order.
const char* const kFolderSet[] = {"KTV9R",     "FMS_INP",   "FMS_OUT",       "FMS_BIN",
                                  "FMS_DATA",  "FMS_TEMP",  "LASER",         "LASER_INP",
                                  "LASER_OUT", "FMS_BATCH", "KTV9R_SCHEDULE"};

// Guards rootState. A function-local static is built on its first use, so it is ready even when
// another file's static initializer asks for a setting.
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

// Hands out a reference, so the caller must hold stateMutex for as long as it uses it. An empty
// text means that no installation is open.
std::string& rootState() {
    static std::string root;
    return root;
}

// Returns a copy made under the lock, so the caller can go on using the text after another thread
// closes or reopens the installation.
std::string currentRoot() {
    std::lock_guard<std::mutex> lock(stateMutex());
    return rootState();
}

// Opens the installation on first use; the operations fail quietly without one (callers that
// must say so call openInstallation themselves and show its error).
std::string ensureRoot() {
    std::string root = currentRoot();
    if (!root.empty())
        return root;
    // The mutex is free at this point, and it has to be: openInstallation locks it itself and it
    // is not recursive. After a failure the root stays empty, so the next operation tries to open
    // again.
    std::string error;
    if (!openInstallation(error))
        return {};
    return currentRoot();
}

std::string trimLine(std::string text) {
    // The carriage return matters because std::getline removes only the line feed: "/srv/nst\r"
    // from a CR LF file would otherwise name a folder that does not exist.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.pop_back();
    std::size_t start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string withoutTrailingSlash(std::string path) {
    // The size check keeps the host root: "/srv/nst//" becomes "/srv/nst", but "/" stays "/" and
    // does not turn into an empty text, which would read as no installation.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string layerFile(const std::string& root, Layer layer) {
    if (layer == Layer::Machine)
        return root + "/settings.ini";
    // The login becomes one folder name of this path, which is why login() refuses names that hold
    // a slash.
    return root + "/users/" + login() + "/settings.ini";
}

bool readLayer(Layer layer, ini::IniFile& file) {
    std::string root = ensureRoot();
    if (root.empty())
        return false;
    // A missing file counts as an empty layer and gives true, so a user who has saved nothing yet
    // is no error. False means no installation or a file that could not be read.
    return ini::readFile(layerFile(root, layer), file);
}

bool updateLayer(Layer layer, const std::function<bool(ini::IniFile&)>& change) {
    std::string root = ensureRoot();
    if (root.empty())
        return false;
    // Only the user's folder is made on demand. The machine-wide file lies in the installation
    // folder itself, which openInstallation has found to exist.
    return ini::update(layerFile(root, layer), change, layer == Layer::User);
}

// The per-user value, else the machine-wide one.
std::optional<std::string> getLayered(std::string_view section, std::string_view name) {
    // Tests whether the value is present, not whether it has text: an empty value in the user's
    // layer still hides the machine-wide one.
    if (auto v = get(Layer::User, section, name))
        return v;
    return get(Layer::Machine, section, name);
}

// Section names are taken literally, without the escapes that names and values have, so a line
// break in one would split its header line in the file.
bool validSection(std::string_view section) {
    return section.find('\n') == std::string_view::npos &&
           section.find('\r') == std::string_view::npos;
}

// Program "PROG" and section "Main" give the section "PROG\Main". Reading and writing must both
// build the name here to meet in the same section.
std::string profileSection(std::string_view program, std::string_view section) {
    std::string s(program);
    s += '\\';
    s += section;
    return s;
}

int result(bool ok) {
    return ok ? 1 : 0;
}

// The folder set of "File Path" switched to the punch or laser set: every name either set holds
// takes the target set's value, else the machine-wide "File Path" value; a name with neither is
// removed from the user's layer so that it cannot keep the other set's value.
int changePathTo(const char* targetSet) {
    ini::IniFile machine;
    if (!readLayer(Layer::Machine, machine))
        return 0;
    // Collects the names of both sets, each once without case: FMS_OUT in one set and fms_out in
    // the other give a single name. The names of the set being left are needed too, or their
    // values would stay behind in the user's layer.
    std::vector<std::string> names;
    for (const char* set : {kPunchSet, kLaserSet})
        for (const ini::Entry& e : machine.entries(set)) {
            bool seen = false;
            for (const std::string& n : names)
                seen = seen || ini::sameName(n, e.name);
            if (!seen)
                names.push_back(e.name);
        }
    return result(updateLayer(Layer::User, [&](ini::IniFile& user) {
        for (const std::string& name : names) {
            // Switching to laser with FMS_INP only in the punch set: the laser set has no value,
            // so the user gets the machine-wide "File Path" value of FMS_INP. If that is missing
            // too, the user's entry is removed.
            std::optional<std::string> value = machine.get(targetSet, name);
            if (!value)
                value = machine.get(kFilePath, name);
            if (value)
                user.set(kFilePath, name, *value);
            else
                user.remove(kFilePath, name);
        }
        // With both sets empty there is nothing to switch: false keeps the user's file from being
        // rewritten, and update still reports true, so the caller gets 1.
        return !names.empty();
    }));
}

// The normal form of a folder text for comparisons: absolute where the drive is mapped, '\'
// separators, no repeated or trailing separator, upper case.
std::string folderKey(std::string_view text) {
    std::string t = winpath::absolute(text);
    // An empty result from winpath::absolute falls back on the text as given, so such folders can
    // still be compared with each other as plain text.
    if (t.empty())
        t = std::string(text);
    std::string out;
    // Turns "c:/ktv9r//inp/" into "C:\KTV9R\INP\"; the trimming after the loop takes off the last
    // separator. The slash must be converted before the check for repeats, so that mixed runs such
    // as "/\" collapse too.
    for (char c : t) {
        if (c == '/')
            c = '\\';
        if (c == '\\' && !out.empty() && out.back() == '\\')
            continue;
        // Only ASCII letters change. Other 8-bit bytes stay as they are, so the key does not
        // depend on the locale.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out.push_back(c);
    }
    // Leaves the separator of a drive root, as in "C:\", since "C:" alone means the current folder
    // of that drive in Windows paths. A lone "\" stays as well.
    while (out.size() > 1 && out.back() == '\\' && !(out.size() == 3 && out[1] == ':'))
        out.pop_back();
    return out;
}

// Folder "D:\BATCH" and name "A1" give "D:\BATCH\A1". An empty folder value gives the bare name,
// with no separator before it. On failure `out` keeps its old text.
int makeFolderPath(const char* setting, const char* name, std::string& out) {
    if (!name)
        return 0;
    std::optional<std::string> folder = getLayered(kFilePath, setting);
    if (!folder)
        return 0;
    out = *folder;
    if (!out.empty() && out.back() != '\\' && out.back() != '/')
        out += '\\';
    out += name;
    return 1;
}

// A setting that exists but is empty succeeds with an empty text; 0 means that neither layer has
// the name, and `out` is then untouched.
int getFilePath(const char* name, std::string& out) {
    std::optional<std::string> v = getLayered(kFilePath, name);
    if (!v)
        return 0;
    out = *v;
    return 1;
}

// Null is refused, but an empty text is stored, and from then on it hides the machine-wide value
// of that name.
int setFilePath(const char* name, const char* text) {
    if (!text)
        return 0;
    return result(set(Layer::User, kFilePath, name, text));
}

} // namespace

// Works on local values until every check has passed, so a failed reopening leaves the previous
// root and drive map in force.
bool openInstallation(std::string& error) {
    std::string root;
    // An NST_INSTALL set to an empty text counts as unset and goes on to the branches below.
    if (const char* env = std::getenv("NST_INSTALL"); env && *env) {
        root = env;
    } else if (const char* test = std::getenv("NST_TEST"); test && std::strcmp(test, "1") == 0) {
        // A test names its installation; it never falls back on the user's own.
        error = "No installation: a test must set NST_INSTALL";
        return false;
    } else {
        std::string config;
        // An empty XDG_CONFIG_HOME also counts as unset, as the XDG convention has it.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
            config = xdg;
        else if (const char* home = std::getenv("HOME"); home && *home)
            config = std::string(home) + "/.config";
        std::ifstream in(config + "/velmor/install");
        std::string line;
        // Without a configuration folder the path above would begin at the host root, so the first
        // test keeps that file from being used. Only the first line is read; a blank one leaves
        // the root empty and ends in the error below.
        if (!config.empty() && in && std::getline(in, line))
            root = trimLine(line);
        if (root.empty()) {
            error = "No installation: set NST_INSTALL or write the installation folder into "
                    "~/.config/velmor/install";
            return false;
        }
    }
    root = withoutTrailingSlash(root);
    std::error_code ec;
    // A relative folder is tied to the working directory of this moment, so a later change of
    // directory does not move the installation.
    fs::path abs = fs::absolute(root, ec);
    // Normalizing can bring a trailing slash back ("/srv/nst/." becomes "/srv/nst/"), hence the
    // second trimming. When fs::absolute fails, the text is kept as given.
    if (!ec)
        root = withoutTrailingSlash(abs.lexically_normal().string());

    struct stat st;
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "The installation folder " + root + " does not exist";
        return false;
    }
    ini::IniFile machine;
    // The stat is needed because readFile takes a missing file for an empty one and returns true;
    // without it a folder with no settings.ini would open as an installation.
    if (::stat((root + "/settings.ini").c_str(), &st) != 0 ||
        !ini::readFile(root + "/settings.ini", machine)) {
        error = "The installation " + root + " has no readable settings.ini";
        return false;
    }

    // The drive map: Z: is the host root and C: the data root unless "Drives" says otherwise.
    winpath::DriveMap drives;
    // The defaults go in first so that the entries of "Drives" can replace them.
    drives['Z'] = "/";
    drives['C'] = root + "/C";
    for (const ini::Entry& e : machine.entries("Drives")) {
        std::string letter = e.name;
        // "D" and "D:" are both accepted as the name of a drive. If a file has both, the later one
        // wins, as they end up at the same key.
        if (letter.size() == 2 && letter[1] == ':')
            letter.pop_back();
        // Entries that are not a single letter, or that have no folder, are skipped without an
        // error. The cast is needed because isalpha is undefined for negative char values, which
        // 8-bit bytes can give.
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) ||
            e.value.empty())
            continue;
        std::string folder = e.value;
        // With the installation at /srv/nst, "C=C" gives /srv/nst/C, while "D=/data/" is already
        // absolute and ends up as /data.
        if (folder.front() != '/')
            folder = root + "/" + folder;
        folder = fs::path(folder).lexically_normal().string();
        // Keys are upper case, so "c" replaces the default entry for 'C' instead of adding a
        // second one.
        drives[static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))] =
            withoutTrailingSlash(folder);
    }
    // The map goes in before the root is published: on a first opening, a thread that finds a root
    // set through ensureRoot can then count on the drives being mapped.
    winpath::setDriveMap(std::move(drives));

    std::lock_guard<std::mutex> lock(stateMutex());
    rootState() = root;
    return true;
}

void closeInstallation() {
    {
        // The inner block releases the mutex before winpath is called. With the root empty, the
        // next operation opens the installation again from the environment.
        std::lock_guard<std::mutex> lock(stateMutex());
        rootState().clear();
    }
    winpath::setDriveMap(winpath::DriveMap{{'Z', "/"}});
}

std::string installationRoot() {
    return currentRoot();
}

std::string login() {
    // A USER that is empty or holds a slash is passed over, since the name becomes a folder under
    // users/.
    if (const char* user = std::getenv("USER"); user && *user && !std::strchr(user, '/'))
        return user;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when there is no entry, leaving `found` null, so both are tested.
    // The name points into `buffer`; the return copies it into a string before the buffer goes
    // away.
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_name && *found->pw_name && !std::strchr(found->pw_name, '/'))
        return found->pw_name;
    return "user";
}

// A name that is not there and a layer that cannot be read both give nullopt; a caller that must
// tell them apart has to open the installation first.
std::optional<std::string> get(Layer layer, std::string_view section, std::string_view name) {
    ini::IniFile file;
    if (!readLayer(layer, file))
        return std::nullopt;
    return file.get(section, name);
}

bool set(Layer layer, std::string_view section, std::string_view name, std::string_view value) {
    if (!validSection(section))
        return false;
    return updateLayer(layer, [&](ini::IniFile& file) {
        file.set(section, name, value);
        return true;
    });
}

bool remove(Layer layer, std::string_view section, std::string_view name) {
    // Set from inside the callback, because update also returns true when the callback declines to
    // write. Returning `found` there leaves the file alone when the name does not exist.
    bool found = false;
    bool ok = updateLayer(layer, [&](ini::IniFile& file) {
        found = file.remove(section, name);
        return found;
    });
    return ok && found;
}

std::vector<std::string> sections(Layer layer) {
    ini::IniFile file;
    if (!readLayer(layer, file))
        return {};
    return file.sections();
}

std::vector<std::pair<std::string, std::string>> entries(Layer layer, std::string_view section) {
    ini::IniFile file;
    if (!readLayer(layer, file))
        return {};
    std::vector<std::pair<std::string, std::string>> out;
    // The vector is a temporary that lives until the loop ends, so its strings can be moved out
    // instead of copied.
    for (ini::Entry& e : file.entries(section))
        out.emplace_back(std::move(e.name), std::move(e.value));
    return out;
}

std::string escape(std::string_view text, bool name) {
    return ini::escape(text, name);
}

std::string getProfileString(std::string_view program, std::string_view section,
                             std::string_view name, std::string_view fallback) {
    // Profiles live in the user's layer only; the machine-wide layer is not asked. An empty stored
    // value is returned as empty and does not bring in the fallback.
    std::optional<std::string> v = get(Layer::User, profileSection(program, section), name);
    return v ? *v : std::string(fallback);
}

int getProfileInt(std::string_view program, std::string_view section, std::string_view name,
                  int fallback) {
    std::optional<std::string> v = get(Layer::User, profileSection(program, section), name);
    // The fallback is for a missing setting only: a stored "12 mm" reads as 12 and a stored "mm"
    // as 0, whatever the fallback is.
    if (!v)
        return fallback;
    // As the profile functions of the platform: the leading integer, 0 when there is none.
    return static_cast<int>(std::strtol(v->c_str(), nullptr, 10));
}

bool writeProfileString(std::string_view program, std::string_view section, std::string_view name,
                        std::string_view value) {
    return set(Layer::User, profileSection(program, section), name, value);
}

bool writeProfileInt(std::string_view program, std::string_view section, std::string_view name,
                     int value) {
    return writeProfileString(program, section, name, std::to_string(value));
}

} // namespace nstsettings

using nstsettings::Layer;
namespace ini = nstsettings::ini;

int NstGetRegistryCharStrValue(const char* section, const char* name, std::string& out) {
    // Null has to be caught before the calls below, since building a string_view from a null
    // pointer is undefined.
    if (!section || !name)
        return 0;
    std::optional<std::string> v = nstsettings::getLayered(section, name);
    if (!v)
        return 0;
    out = *v;
    return 1;
}

int NstGetRegistryCharStrValueLMACHINE(const char* section, const char* name, std::string& out) {
    if (!section || !name)
        return 0;
    std::optional<std::string> v = nstsettings::get(Layer::Machine, section, name);
    if (!v)
        return 0;
    out = *v;
    return 1;
}

int NstGetRegistryCharStrValue_CurrentUser(const char* program, const char* section,
                                           const char* name, std::string& out) {
    if (!program || !section || !name)
        return 0;
    std::optional<std::string> v =
        nstsettings::get(Layer::User, nstsettings::profileSection(program, section), name);
    if (!v)
        return 0;
    out = *v;
    return 1;
}

// Also gives 0 for a section name with a line break, which set refuses. An empty text is a valid
// value.
int NstSetRegistryCharStrValue(const char* section, const char* name, const char* text) {
    if (!section || !name || !text)
        return 0;
    return nstsettings::result(nstsettings::set(Layer::User, section, name, text));
}

int NstSetRegistryCharStrValue_CurrentUser(const char* program, const char* section,
                                           const char* name, const char* text) {
    if (!program || !section || !name || !text)
        return 0;
    return nstsettings::result(nstsettings::writeProfileString(program, section, name, text));
}

std::optional<std::string> NstRegi_getenv(const char* name) {
    if (!name)
        return std::nullopt;
    return nstsettings::getLayered(nstsettings::kFilePath, name);
}

int NstRegistryCopyFilePathToCUSER() {
    ini::IniFile machine;
    if (!nstsettings::readLayer(Layer::Machine, machine))
        return 0;
    // Taken from the machine's layer before the user's file is locked. Names that only the user's
    // "File Path" has are kept; those in both are overwritten.
    std::vector<ini::Entry> values = machine.entries(nstsettings::kFilePath);
    return nstsettings::result(nstsettings::updateLayer(Layer::User, [&](ini::IniFile& user) {
        for (const ini::Entry& e : values)
            user.set(nstsettings::kFilePath, e.name, e.value);
        return true;
    }));
}

int NstRegistryGetNestingMode(int& mode) {
    // Checked apart because getLayered gives nullopt for a missing installation too, and that
    // would then be reported as punch mode.
    if (nstsettings::ensureRoot().empty())
        return 0;
    std::optional<std::string> v =
        nstsettings::getLayered(nstsettings::kSystemData, nstsettings::kNestingMode);
    if (!v) {
        // An installation that never chose a mode nests for the punch.
        mode = 1;
        return 1;
    }
    std::string text = nstsettings::trimLine(*v);
    // After this test the text is exactly one digit, so '2' - '0' gives 2. Blanks around it were
    // trimmed, but "02" or an empty value fails and leaves `mode` unchanged.
    if (text != "1" && text != "2")
        return 0;
    mode = text[0] - '0';
    return 1;
}

// Stored in the user's layer, so it outranks a machine-wide mode for this login only.
int NstRegistrySetNestingModeToPunch() {
    return nstsettings::result(
        nstsettings::set(Layer::User, nstsettings::kSystemData, nstsettings::kNestingMode, "1"));
}

int NstRegistrySetNestingModeToLaser() {
    return nstsettings::result(
        nstsettings::set(Layer::User, nstsettings::kSystemData, nstsettings::kNestingMode, "2"));
}

int NstRegistryChangePathToPunch() {
    return nstsettings::changePathTo(nstsettings::kPunchSet);
}

int NstRegistryChangePathToLaser() {
    return nstsettings::changePathTo(nstsettings::kLaserSet);
}

int NstRegistryGetOutputDir(std::string& out) {
    return nstsettings::getFilePath("FMS_OUT", out);
}

int NstRegistryGetScheduleDir(std::string& out) {
    return nstsettings::getFilePath("KTV9R_SCHEDULE", out);
}

int NstRegistryGetBatchDir(std::string& out) {
    return nstsettings::getFilePath("FMS_BATCH", out);
}

int NstRegistryGetTcfFilePath(std::string& out) {
    // Tells a missing installation, which fails, from a missing setting, which succeeds with an
    // empty text.
    if (nstsettings::ensureRoot().empty())
        return 0;
    // No "TCF file" setting means no tooling file, which is a normal state: empty text.
    std::optional<std::string> v = nstsettings::getLayered(nstsettings::kFilePath, "TCF file");
    out = v ? *v : std::string();
    return 1;
}

int NstRegistrySetOutputDir(const char* text) {
    return nstsettings::setFilePath("FMS_OUT", text);
}

int NstRegistrySetScheduleDir(const char* text) {
    return nstsettings::setFilePath("KTV9R_SCHEDULE", text);
}

int NstRegistrySetBatchDir(const char* text) {
    return nstsettings::setFilePath("FMS_BATCH", text);
}

// An empty text is how a user turns off a machine-wide tooling file: it is stored, hides that
// value and reads back as no file.
int NstRegistrySetTcfFilePath(const char* text) {
    return nstsettings::setFilePath("TCF file", text);
}

int NstRegistryIsSystemDir(const char* folder) {
    if (!folder || !*folder)
        return 0;
    // Both layers are loaded once and every name is looked up in them; going through getLayered
    // would read the files anew for each name.
    ini::IniFile user, machine;
    if (!nstsettings::readLayer(Layer::User, user) ||
        !nstsettings::readLayer(Layer::Machine, machine))
        return 0;
    std::string key = nstsettings::folderKey(folder);
    // Unset and empty values name no folder and so match nothing. The comparison is for the whole
    // folder: with "D:\OUT" in the set, "D:\OUT\OLD" is not a system folder.
    auto matches = [&](const std::optional<std::string>& v) {
        return v && !v->empty() && nstsettings::folderKey(*v) == key;
    };
    // The current folder set, and the folders of both sets, so that a folder of the mode not in
    // use is not taken as a working folder either.
    for (const char* name : nstsettings::kFolderSet) {
        std::optional<std::string> v = user.get(nstsettings::kFilePath, name);
        // The same precedence as getLayered: an empty user value counts as present and keeps the
        // machine-wide one from being compared.
        if (!v)
            v = machine.get(nstsettings::kFilePath, name);
        if (matches(v) || matches(machine.get(nstsettings::kPunchSet, name)) ||
            matches(machine.get(nstsettings::kLaserSet, name)))
            return 1;
    }
    return 0;
}

// Only joins the texts; it does not check that the folder or the file exists.
int NstRegistryMakeBatchPath(const char* name, std::string& out) {
    return nstsettings::makeFolderPath("FMS_BATCH", name, out);
}

int NstRegistryMakeSchedulePath(const char* name, std::string& out) {
    return nstsettings::makeFolderPath("KTV9R_SCHEDULE", name, out);
}
