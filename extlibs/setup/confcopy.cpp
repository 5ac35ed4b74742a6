// The machine folder and the per-machine configuration copies: making a machine's copy current,
// storing the working configuration as a machine's copy, and the one-record block files.
#include "extlibs/setup/confcopy.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace nstsetup {

void showBox(std::string_view text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

} // namespace nstsetup

using nstsetup::showBox;

namespace {

// The three kinds of copy, in the order they are made. The .Pcnf has no working file: its
// counterpart is the folder settings.
struct CopyKind {
    const char* extension;
    const char* workingName; // in FMS_DATA; nullptr for the path data
    std::size_t recordSize;
};
constexpr CopyKind kCopyKinds[] = {
    {".Ncnf", "NstSetup.dat", kNcnfSize},
    {".Fcnf", "FnConf.dat", kFcnfSize},
    {".Pcnf", nullptr, 0},
};

// String 23, asked at most once per call; its answer holds for every missing copy of the call.
class CreateQuestion {
  public:
    bool createMissing() {
        if (!answer_)
            answer_ = NstAskYesNo(kSetupStrAskCopyToMachine) == notice::kIdYes;
        return *answer_;
    }

  private:
    std::optional<bool> answer_;
};

// Copies a configuration file byte for byte, replacing the target atomically. A source shorter
// than its record is refused: the target keeps the configuration it holds.
bool copyConfigurationFile(std::string_view source, std::string_view target,
                           std::size_t recordSize) {
    std::string bytes;
    if (!textfile::readAll(source, bytes) || bytes.size() < recordSize)
        return false;
    textfile::Replacement file;
    if (!file.begin(target, "wb"))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size() || !file.commit()) {
        file.abandon();
        return false;
    }
    return true;
}

std::string copyFailedText(std::string_view first, std::string_view second = {}) {
    std::string text = kSetupStrCopyFailed;
    text += first;
    text += second;
    return text;
}

bool validMachine(const char* machine) {
    return machine && *machine;
}

// Stores the working configuration of a kind as the machine's copy (the folder settings for the
// path data); false after the message.
bool storeMachineCopy(const CopyKind& kind, const std::string& workingFile,
                      const std::string& machineFile) {
    if (kind.workingName) {
        if (!copyConfigurationFile(workingFile, machineFile, kind.recordSize)) {
            showBox(copyFailedText(workingFile, " to " + machineFile));
            return false;
        }
    } else if (!WritePathDataFromSettings(machineFile)) {
        showBox(copyFailedText(" to " + machineFile));
        return false;
    }
    return true;
}

// A folder setting with `tail` appended; 0 after "Cannot get registry value data of <name>".
int folderSetting(const char* name, const char* tail, std::string& out) {
    std::optional<std::string> value = NstRegi_getenv(name);
    if (!value) {
        showBox(std::string("Cannot get registry value data of ") + name);
        return 0;
    }
    out = *value + tail;
    return 1;
}

} // namespace

int GetPermFolder(std::string& out) {
    return folderSetting("KTV9R", "\\PERM\\", out);
}

int GetDataFolder(std::string& out) {
    return folderSetting("FMS_DATA", "", out);
}

int CopyMachineToConf(const char* machine, int ask, const char* material, std::int32_t thickness) {
    std::string permFolder, dataFolder;
    // Without a machine name there is no copy to make current (the name builds every path).
    if (!validMachine(machine) || !GetPermFolder(permFolder) || !GetDataFolder(dataFolder)) {
        showBox(kSetupStrCopyFailed);
        return 0;
    }
    CreateQuestion question;
    int result = 1;
    for (const CopyKind& kind : kCopyKinds) {
        const std::string machineFile = permFolder + machine + kind.extension;
        const std::string workingFile = kind.workingName ? dataFolder + kind.workingName : "";
        if (winpath::exists(machineFile)) {
            if (kind.workingName) {
                if (!copyConfigurationFile(machineFile, workingFile, kind.recordSize)) {
                    showBox(copyFailedText(machineFile, " to " + workingFile));
                    result = 0;
                }
            } else if (!ApplyPathData(machineFile, material, thickness)) {
                showBox(copyFailedText(machineFile));
                result = 0;
            }
            continue;
        }
        if (ask && question.createMissing() && !storeMachineCopy(kind, workingFile, machineFile))
            result = 0;
    }
    return result;
}

int CopyConfToMachine(const char* machine, int ask) {
    std::string dataFolder, permFolder;
    if (!validMachine(machine) || !GetDataFolder(dataFolder) || !GetPermFolder(permFolder)) {
        showBox(kSetupStrCopyFailed);
        return 0;
    }
    CreateQuestion question;
    int result = 1;
    for (const CopyKind& kind : kCopyKinds) {
        const std::string machineFile = permFolder + machine + kind.extension;
        if (ask && !winpath::exists(machineFile) && !question.createMissing())
            continue;
        const std::string workingFile = kind.workingName ? dataFolder + kind.workingName : "";
        if (!storeMachineCopy(kind, workingFile, machineFile))
            result = 0;
    }
    return result;
}

// ---- the block files ----

namespace {

int readBlock(std::string_view path, void* record, std::size_t size, const char* kind) {
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        showBox(std::string("Fail to open ") + kind + " file");
        return 0;
    }
    std::string block(size, '\0');
    const bool complete = std::fread(block.data(), 1, size, file) == size;
    std::fclose(file);
    if (!complete) {
        showBox(std::string("Fail to read ") + kind + " file");
        return 0;
    }
    std::memcpy(record, block.data(), size);
    return 1;
}

int writeBlock(std::string_view path, const void* record, std::size_t size, const char* kind) {
    textfile::Replacement file;
    if (!file.begin(path, "wb")) {
        showBox(std::string("Fail to open ") + kind + " file");
        return 0;
    }
    if (std::fwrite(record, 1, size, file.file()) != size || !file.commit()) {
        file.abandon();
        showBox(std::string("Fail to write ") + kind + " file");
        return 0;
    }
    return 1;
}

} // namespace

int NcnfRead(std::string_view path, NsSetupRecord& record) {
    return readBlock(path, &record, sizeof record, ".Ncnf");
}

int NcnfWrite(std::string_view path, const NsSetupRecord& record) {
    return writeBlock(path, &record, sizeof record, ".Ncnf");
}

int FcnfRead(std::string_view path, NsFnConfRecord& record) {
    return readBlock(path, &record, sizeof record, ".Fcnf");
}

int FcnfWrite(std::string_view path, const NsFnConfRecord& record) {
    return writeBlock(path, &record, sizeof record, ".Fcnf");
}

int ParMachineRead(std::string_view path, _machine& record) {
    return readBlock(path, &record, sizeof record, ".PAR");
}
