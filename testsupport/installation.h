// Builds a whole installation in a short temporary folder for a test: settings with the folder set
// and the drive map, the data root C/ with the folder set, and FMS_BIN filled with links to the
// built programs. Removed again when the object goes (unless NST_KEEP_TEST_FILES=1).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One setting of a folder set: name and Windows text.
struct FolderSetting {
    std::string name;
    std::string value;
};

// The folder set of a new installation ("File Path"), in the data library's order. FMS_BIN,
// FMS_DATA and FMS_TEMP carry their trailing backslash: the library appends names directly.
// FMS_INP lies directly below KTV9R: the workbench stages part programs in its work base
// (KTV9R + the last element of FMS_INP) under drive-relative names such as "C:~SYS\~N001", which
// the programs of the chain resolve against FMS_INP, so the two must be one folder. The laser set
// moves KTV9R along with its input folder for the same reason. After the eleven folders comes
// KTV9R_PMET, the folder in which the path sort program looks for HITORDER.QUD: in both sets it is
// KTV9R + "PMET\", where the workbench writes that file.
const std::vector<FolderSetting>& defaultFolderSet();
// The values that differ between the punch and the laser side ("File Path (Punch)",
// "File Path (Laser)"); the punch set equals the default "File Path".
const std::vector<FolderSetting>& punchFolderSet();
const std::vector<FolderSetting>& laserFolderSet();
// Writes the machine-wide settings.ini of a new installation at a host folder: both folder sets,
// the punch nesting mode and the drive map "C=C"; makes the folders of both sets under C/ and an
// empty per-user layer for `login`.
// False when a file or folder cannot be made.
bool writeDefaultInstallation(const std::string& root, const std::string& login);

class Installation {
  public:
    // Makes the folder, writes the settings and points NST_INSTALL (and the process's settings and
    // drive map) at it.
    Installation();
    // Opens an installation built elsewhere (a copy of the sample installation) the same way; the
    // folder stays when the object goes (its owner removes it).
    explicit Installation(const std::string& existingRoot);
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const std::string& root() const { return root_; }
    // The host folder of a Windows text path of the installation ("C:\KTV9R\FMS\BIN\").
    std::string host(const std::string& winPath) const;

    // Folder set (Windows text, FMS_BIN/FMS_DATA/FMS_TEMP with their trailing backslash).
    std::string folder(const std::string& name) const;

    // Sets a machine-wide or per-user value.
    void setMachine(const std::string& section, const std::string& name, const std::string& value);
    void setUser(const std::string& section, const std::string& name, const std::string& value);
    // Scripts an answer (machine-wide "Answers") for a question asked in this process or by a
    // child program (message number or exact text as the key).
    void answer(const std::string& key, const std::string& value);

    // Links a built program into FMS_BIN (by its target file path; the name defaults to the file
    // name); every executable of build/bin, and the standins program under each of its rows'
    // names, is linked by linkAllPrograms().
    void linkProgram(const std::string& hostPath, const std::string& name = "");
    void linkAllPrograms();

    // Writes a file (bytes as given) at a Windows text path; makes the folders.
    void writeFile(const std::string& winPath, const std::string& bytes) const;
    std::string readFile(const std::string& winPath) const;
    bool fileExists(const std::string& winPath) const;

    // The environment a child program of the installation gets (NST_INSTALL; the process runner
    // adds the sanitizer options).
    std::map<std::string, std::string> environment() const;

  private:
    void open();

    std::string root_;
    bool adopted_ = false;
    std::string previousInstall_;
    bool hadPreviousInstall_ = false;
};

// A temporary host folder, removed at the end of the test.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace testsupport
