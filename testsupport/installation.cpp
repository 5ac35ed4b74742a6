// The installation builder of the tests (settings, data root, program links) and temporary folders.
#include "testsupport/installation.h"

#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/rows.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

bool keepTestFiles() {
    const char* keep = std::getenv("NST_KEEP_TEST_FILES");
    // Just the exact value "1" keeps the files; "yes" or an empty value does not.
    return keep && std::strcmp(keep, "1") == 0;
}

std::string makeTempFolder() {
    // Short on purpose: the system's paths get long below it.
    char pattern[] = "/tmp/nstXXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern has to be a writable array. An empty
    // result means failure, with errno left for the caller's message.
    if (!::mkdtemp(pattern))
        return {};
    return pattern;
}

void removeFolder(const std::string& path) {
    // An empty path comes from a failed makeTempFolder; there is nothing to remove then.
    if (path.empty())
        return;
    if (keepTestFiles()) {
        std::fprintf(stderr, "test files kept in %s\n", path.c_str());
        return;
    }
    // A test that went into the folder leaves it first, so the process keeps a current folder.
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // The "/" after path keeps /tmp/nstA from matching a current folder such as /tmp/nstAB.
    if (!ec && (cwd.string() == path || cwd.string().rfind(path + "/", 0) == 0))
        fs::current_path("/tmp", ec);
    fs::remove_all(path, ec);
}

// The host path of a Windows text path whose drive maps to `driveRoot`, by text alone (no
// lookup): "C:\A\.\B\..\C" -> driveRoot/A/C.
std::string mapByText(const std::string& driveRoot, std::string_view rest) {
    std::vector<std::string> parts;
    std::string part;
    // Ends the current part. An empty part from a doubled or trailing separator is dropped like
    // ".", and ".." with nothing left to pop is ignored, so the result cannot climb above
    // driveRoot.
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : rest) {
        if (c == '\\' || c == '/')
            flush();
        else
            part.push_back(c);
    }
    // The last part has no separator after it and would be lost without this call.
    flush();
    // A root of "/" becomes empty so that the parts do not start with "//"; if no part follows,
    // "/" is put back at the end.
    std::string out = driveRoot == "/" ? "" : driveRoot;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

bool writeText(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because buffered bytes may fail to reach the disk until they are
    // flushed.
    out.close();
    return static_cast<bool>(out);
}

void appendSection(std::string& text, const std::string& section,
                   const std::vector<FolderSetting>& values) {
    text += "[" + section + "]\n";
    for (const FolderSetting& v : values)
        text +=
            nstsettings::escape(v.name, true) + "=" + nstsettings::escape(v.value, false) + "\n";
    text += "\n";
}

} // namespace

// The set is built at the first call and lives to the end of the program, so callers may keep the
// reference. Some values end in a backslash and some do not; mapByText gives the same host folder
// either way.
const std::vector<FolderSetting>& defaultFolderSet() {
    static const std::vector<FolderSetting> set = {
        {"KTV9R", "C:\\KTV9R"},
        {"FMS_INP", "C:\\KTV9R\\INP"},
        {"FMS_OUT", "C:\\KTV9R\\OUT"},
        {"FMS_BIN", "C:\\KTV9R\\FMS\\BIN\\"},
        {"FMS_DATA", "C:\\KTV9R\\FMS\\DATA\\"},
        {"FMS_TEMP", "C:\\KTV9R\\FMS\\TEMP\\"},
        {"LASER", "C:\\KTV9R\\LASER"},
        // The laser parameter table's folder is the laser folder's PARAM, where its templates
        // and the machines' other tables lie.
        {"LASER_PARAM", "C:\\KTV9R\\LASER\\PARAM\\"},
        {"LASER_INP", "C:\\KTV9R\\LASER\\INP"},
        {"LASER_OUT", "C:\\KTV9R\\LASER\\OUT"},
        {"FMS_BATCH", "C:\\KTV9R\\BATCH"},
        {"KTV9R_SCHEDULE", "C:\\KTV9R\\SCHEDULE"},
        {"KTV9R_PMET", "C:\\KTV9R\\PMET\\"},
    };
    return set;
}

const std::vector<FolderSetting>& punchFolderSet() {
    static const std::vector<FolderSetting> set = {
        {"KTV9R", "C:\\KTV9R"},
        {"FMS_INP", "C:\\KTV9R\\INP"},
        {"FMS_OUT", "C:\\KTV9R\\OUT"},
        {"FMS_DATA", "C:\\KTV9R\\FMS\\DATA\\"},
        {"KTV9R_PMET", "C:\\KTV9R\\PMET\\"},
    };
    return set;
}

// The same five names as in punchFolderSet, pointing below the LASER folder instead.
const std::vector<FolderSetting>& laserFolderSet() {
    static const std::vector<FolderSetting> set = {
        {"KTV9R", "C:\\KTV9R\\LASER"},
        {"FMS_INP", "C:\\KTV9R\\LASER\\INP"},
        {"FMS_OUT", "C:\\KTV9R\\LASER\\OUT"},
        {"FMS_DATA", "C:\\KTV9R\\LASER\\DATA\\"},
        {"KTV9R_PMET", "C:\\KTV9R\\LASER\\PMET\\"},
    };
    return set;
}

// Writes the machine settings to settings.ini in the root and an empty user file under
// users/<login>, then creates the folders the settings name. Returns false at the first step that
// fails, leaving what was already written.
bool writeDefaultInstallation(const std::string& root, const std::string& login) {
    std::string text;
    appendSection(text, "File Path", defaultFolderSet());
    appendSection(text, "File Path (Punch)", punchFolderSet());
    appendSection(text, "File Path (Laser)", laserFolderSet());
    text += "[System data]\nNesting mode=1\n\n";
    text += "[Drives]\nC=C\n";

    std::error_code ec;
    fs::create_directories(fs::path(root) / "users" / login, ec);
    if (ec || !writeText(fs::path(root) / "settings.ini", text) ||
        !writeText(fs::path(root) / "users" / login / "settings.ini", ""))
        return false;
    // The punch set needs no pass of its own, since its five folders are all in the default set. A
    // folder named twice does no harm, as create_directories accepts one that exists.
    for (const auto* set : {&defaultFolderSet(), &laserFolderSet()})
        for (const FolderSetting& f : *set) {
            // substr(2) drops the "C:", so C:\KTV9R\INP becomes <root>/C/KTV9R/INP. Each value in
            // the sets therefore has to start with the drive C.
            fs::create_directories(mapByText(root + "/C", std::string_view(f.value).substr(2)), ec);
            if (ec)
                return false;
        }
    return true;
}

Installation::Installation() {
    root_ = makeTempFolder();
    if (root_.empty()) {
        ADD_FAILURE() << "cannot make a temporary installation folder: " << std::strerror(errno);
        return;
    }
    // The settings files have to be on disk before open() has the settings library read the
    // installation.
    if (!writeDefaultInstallation(root_, nstsettings::login()))
        ADD_FAILURE() << "cannot write the installation in " << root_;
    open();
}

// An adopted root belongs to the caller: it is opened as it stands, and the destructor leaves its
// files in place.
Installation::Installation(const std::string& existingRoot) : root_(existingRoot), adopted_(true) {
    open();
}

void Installation::open() {
    // The old value is copied into a string because setenv below may make the pointer from getenv
    // invalid.
    if (const char* previous = std::getenv("NST_INSTALL")) {
        hadPreviousInstall_ = true;
        previousInstall_ = previous;
    }
    ::setenv("NST_INSTALL", root_.c_str(), 1);
    std::string error;
    // openInstallation is given no root, so NST_INSTALL has to be set before this call.
    if (!nstsettings::openInstallation(error))
        ADD_FAILURE() << error;
}

// Undoes open(): the variable is restored first, then this installation is closed and the previous
// one reopened through it. Nested installations must therefore be destroyed in the reverse order
// of their making. The files go last, once nothing has them open through the settings.
Installation::~Installation() {
    if (hadPreviousInstall_)
        ::setenv("NST_INSTALL", previousInstall_.c_str(), 1);
    else
        ::unsetenv("NST_INSTALL");
    nstsettings::closeInstallation();
    if (hadPreviousInstall_) {
        std::string error;
        nstsettings::openInstallation(error);
    }
    if (!adopted_)
        removeFolder(root_);
}

std::string Installation::host(const std::string& winPath) const {
    // An existing path is resolved by lookup. The text mapping below serves paths about to be
    // created, such as the target of writeFile, and takes the letters' case as written.
    if (std::optional<std::string> h = winpath::toHost(winPath, winpath::Resolve::Existing))
        return *h;
    // A path that does not exist yet: by text, through the drive map.
    std::string text = winPath;
    if (text.size() < 2 || text[1] != ':') {
        ADD_FAILURE() << "not an absolute Windows path: " << winPath;
        return root_ + "/C/" + text;
    }
    // The drive map is searched with a capital letter, so "c:\X" and "C:\X" reach the same drive.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    winpath::DriveMap drives = winpath::driveMap();
    auto it = drives.find(letter);
    // C falls back to the root's own C folder even when the map lacks it; another unmapped letter
    // is a test failure. A path is still returned then, so the caller can go on.
    std::string driveRoot = it != drives.end() ? it->second : (letter == 'C' ? root_ + "/C" : "");
    if (driveRoot.empty()) {
        ADD_FAILURE() << "drive not mapped: " << winPath;
        return root_ + "/C";
    }
    return mapByText(driveRoot, std::string_view(text).substr(2));
}

std::string Installation::folder(const std::string& name) const {
    // Looks in the built-in default set and not in the installation's settings, so a folder
    // changed with setMachine is not seen here.
    for (const FolderSetting& f : defaultFolderSet())
        if (f.name == name)
            return f.value;
    ADD_FAILURE() << "no folder " << name << " in the folder set";
    return {};
}

void Installation::setMachine(const std::string& section, const std::string& name,
                              const std::string& value) {
    if (!nstsettings::set(nstsettings::Layer::Machine, section, name, value))
        ADD_FAILURE() << "cannot set [" << section << "] " << name;
}

void Installation::setUser(const std::string& section, const std::string& name,
                           const std::string& value) {
    if (!nstsettings::set(nstsettings::Layer::User, section, name, value))
        ADD_FAILURE() << "cannot set user [" << section << "] " << name;
}

// The key is the question's text and the value the reply, as in runSampleJob's "Return to Choose
// Pattern?" with "No".
void Installation::answer(const std::string& key, const std::string& value) {
    setMachine("Answers", key, value);
}

void Installation::linkProgram(const std::string& hostPath, const std::string& name) {
    // Made absolute because a relative target in a symbolic link is resolved from the link's
    // folder, not from the current one.
    fs::path target = fs::absolute(hostPath);
    fs::path bin = host(folder("FMS_BIN"));
    fs::path link = bin / (name.empty() ? target.filename() : fs::path(name));
    std::error_code ec;
    fs::create_directories(bin, ec);
    // create_symlink fails on a name that exists, so an older link is removed first; a missing one
    // is no error. Each call resets ec, so the check below judges the link itself, which cannot be
    // made if the bin folder is absent.
    fs::remove(link, ec);
    fs::create_symlink(target, link, ec);
    if (ec)
        ADD_FAILURE() << "cannot link " << target << " as " << link << ": " << ec.message();
}

void Installation::linkAllPrograms() {
    // The stand-in rows first: a built program of a row's name takes its place.
    std::string error;
    if (!standins::linkRows(host(folder("FMS_BIN")), std::string(NST_BIN_DIR) + "/standins", error))
        ADD_FAILURE() << error;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(NST_BIN_DIR, ec)) {
        // A separate code for the entry, so that checking a file cannot overwrite the listing's
        // own error in ec.
        std::error_code ec2;
        if (!e.is_regular_file(ec2))
            continue;
        // Files without the owner's execute bit, such as data beside the programs, are not linked.
        if ((e.status(ec2).permissions() & fs::perms::owner_exec) == fs::perms::none)
            continue;
        linkProgram(e.path().string());
    }
    // Checked after the loop because a listing that cannot start gives an empty range, and the
    // loop would then pass without linking anything.
    if (ec)
        ADD_FAILURE() << "cannot list the programs of " << NST_BIN_DIR << ": " << ec.message();
}

// Creates missing parent folders and replaces an existing file; the bytes are written as given,
// with no change of line ends.
void Installation::writeFile(const std::string& winPath, const std::string& bytes) const {
    fs::path path = host(winPath);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec || !writeText(path, bytes))
        ADD_FAILURE() << "cannot write " << winPath << " (" << path << ")";
}

std::string Installation::readFile(const std::string& winPath) const {
    std::optional<std::string> path = winpath::toHost(winPath, winpath::Resolve::Existing);
    std::ifstream in(path ? *path : host(winPath), std::ios::binary);
    // A missing file and an unreadable one both add a failure, which is what tells the empty
    // result from that of an empty file.
    if (!path || !in) {
        ADD_FAILURE() << "cannot read " << winPath;
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Unlike readFile, a missing path adds no failure, so a test can also use this to check that
// something was not written.
bool Installation::fileExists(const std::string& winPath) const {
    return winpath::toHost(winPath, winpath::Resolve::Existing).has_value();
}

// Holds just the variable that selects the installation; callers add their own, as
// installationProgramOptions does for Qt.
std::map<std::string, std::string> Installation::environment() const {
    return {{"NST_INSTALL", root_}};
}

TempFolder::TempFolder() {
    // On failure path_ stays empty, and the destructor's removeFolder then does nothing.
    path_ = makeTempFolder();
    if (path_.empty())
        ADD_FAILURE() << "cannot make a temporary folder: " << std::strerror(errno);
}

TempFolder::~TempFolder() {
    removeFolder(path_);
}

} // namespace testsupport
