// The setup-data load on the key-manager control, and the view's Stordex Load command.
#include "workbench/entry/stordexload.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The bits of an item's machine kinds, in the order the kinds are listed.
const std::pair<std::int32_t, const char*> kStordexKindBits[] = {
    {0x1, "QW"},        {0x2, "QKM"},       {0x4, "VOXA"},      {0x8, "ZQ"},
    {0x10, "FS"},       {0x20, "JX"},       {0x10000, "KALDER"}, {0x20000, "KOLVA"},
    {0x40000, "DUVO"},  {0x80000, "FENO"},
};

// The thickness of the control's integer (ten-thousandths of a millimetre, in inches).
constexpr double kStordexThicknessFactor = 3.937007874015748e-6;

// Null until SetStordexLoadDialog installs a handler. While it is null, OnStordexLoad stops after
// clearing the work folder and loads nothing.
StordexLoadDialog stordexLoadDialog = nullptr;

// One line of the settings file without its line end (LF or CR LF); false at the end.
bool readIniLine(FILE* file, std::string& line) {
    if (!textfile::readLine(file, line))
        return false;
    textfile::dropLineEnd(line);
    return true;
}

// Strips blanks and tabs at both ends. A text of nothing else gives "", and past that test
// find_last_not_of is sure to find a character.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// The folder from GetCustomerDirectory already ends in a backslash, so the names are appended
// directly: "c:\ktv9r\inp\" gives "c:\ktv9r\inp\~nc". The split-off name is dropped, so an input
// folder "...\inp\JOB1" uses the work folders beside JOB1, not below it.
StordexFolders MakeStordexFolders() {
    StordexFolders f;
    NsMakeDataPath("stordexManager.ini", f.settingsPath);
    std::string folder, name;
    GetCustomerDirectory(folder, name);
    f.downloadFolder = folder + "~nc";
    f.downloadPattern = f.downloadFolder + "\\*.ncd";
    f.workFolder = folder + "~stordex";
    return f;
}

// Process-wide unit, 1 for inch and 0 for mm, inch until a settings file says otherwise.
// ReadStordexManagerIni sets it, RestoreStordexServer passes it to the control and
// WriteStordexManagerIni saves it.
int& StordexFileUnit() {
    static int unit = 1;
    return unit;
}

// The file has no keys; a line's meaning is its position, so the order must match
// WriteStordexManagerIni: server, position, number count, numbers, unit, history count, history,
// relocate line. When the file can't be opened, `settings` keeps its old content; otherwise it is
// reset first, and lines missing at the end leave defaults.
bool ReadStordexManagerIni(std::string_view path, StordexManagerSettings& settings) {
    FILE* file = textfile::open(path, "rb");
    if (!file)
        return false;
    settings = StordexManagerSettings();
    std::string line;
    readIniLine(file, settings.server);
    readIniLine(file, settings.position);
    // The numbers are the control's own; they are read past and not used.
    const int numbers = readIniLine(file, line) ? entry::readInt(line) : 0;
    // The count is tested before the read, so the line after the last number is not swallowed and
    // stays for the unit.
    for (int i = 0; i < numbers && readIniLine(file, line); ++i) {
    }
    if (readIniLine(file, line)) {
        if (line == "mm")
            StordexFileUnit() = 0;
        else if (line == "inch")
            StordexFileUnit() = 1;
    }
    const int entries = readIniLine(file, line) ? entry::readInt(line) : 0;
    // Entries beyond kHistoryEntries are still read, though not kept, so that the next line is the
    // relocate line. The cut to kHistoryChars - 1 leaves room for the terminating zero in the
    // control's buffer.
    for (int i = 0; i < entries && readIniLine(file, line); ++i)
        if (i < stordex::kHistoryEntries)
            settings.history.push_back(line.substr(0, stordex::kHistoryChars - 1));
    // Only the exact text "Relocate_No" switches restoring off; a missing or different line leaves
    // it on.
    settings.restore = !(readIniLine(file, line) && line == "Relocate_No");
    std::fclose(file);
    return true;
}

void RestoreStordexServer(stordex::CSTORDEXKeyManager& control,
                          const StordexManagerSettings& settings) {
    stordex::HistoryBuffer buffer;
    // The copy below writes no terminator, so the zeroed buffer supplies it and marks the unused
    // entries as empty.
    std::memset(buffer, 0, sizeof buffer);
    for (std::size_t i = 0; i < settings.history.size() && i < std::size(buffer); ++i)
        std::memcpy(buffer[i], settings.history[i].data(),
                    std::min<std::size_t>(settings.history[i].size(), stordex::kHistoryChars - 1));
    control.Op39SetHistory(buffer);
    // The history has been handed over by now, so the control gets it even when no server is to be
    // restored.
    if (trimmed(settings.server).empty() || !settings.restore)
        return;
    control.Op17DisplayUnit(static_cast<std::int16_t>(StordexFileUnit()));
    control.Op16SetServer(settings.server);
    const bool positionToo = control.Op1CanRestorePosition();
    control.Op2ConnectServer(settings.server);
    if (positionToo && !settings.position.empty())
        control.Op30SetBrowsePosition(settings.position);
}

// Builds the whole text first and commits the replacement only when every byte was written. The
// line order is the one ReadStordexManagerIni expects.
void WriteStordexManagerIni(std::string_view path, stordex::CSTORDEXKeyManager& control,
                            bool restore) {
    std::string text = control.Op15Server() + "\n";
    text += control.Op31BrowsePosition() + "\n";
    // Op40Numbers is given no length, so the buffer is sized from this count; a negative count is
    // taken as 0.
    const int count = std::max<int>(control.Op41NumberCount(), 0);
    std::vector<std::int16_t> numbers(static_cast<std::size_t>(count));
    control.Op40Numbers(numbers.data());
    text += std::to_string(count) + "\n";
    for (std::int16_t n : numbers)
        text += std::to_string(n) + "\n";
    text += StordexFileUnit() == 1 ? "inch\n" : "mm\n";
    stordex::HistoryBuffer buffer;
    std::memset(buffer, 0, sizeof buffer);
    control.Op38History(buffer);
    std::vector<std::string> history;
    // The first empty entry ends the history. strnlen keeps the read inside the row when a text
    // fills it without a terminator.
    for (int i = 0; i < stordex::kHistoryEntries && buffer[i][0]; ++i)
        history.emplace_back(buffer[i], strnlen(buffer[i], stordex::kHistoryChars));
    text += std::to_string(history.size()) + "\n";
    for (const std::string& entry : history)
        text += entry + "\n";
    text += restore ? "Relocate_Yes\n" : "Relocate_No\n";
    textfile::Replacement file;
    if (!file.begin(path, "wb"))
        return;
    if (std::fwrite(text.data(), 1, text.size(), file.file()) == text.size())
        file.commit();
}

// Names follow the table's order, and bits not in the table are ignored: 0x5 gives "QW" and
// "VOXA", 0 an empty list.
std::vector<std::string> StordexMachineKinds(std::int32_t flags) {
    std::vector<std::string> kinds;
    for (const auto& [bit, name] : kStordexKindBits)
        if (flags & bit)
            kinds.emplace_back(name);
    return kinds;
}

// The match is exact, including case. 0 means an unknown text, which ApplyStordexMachineType turns
// into its message and its result 0.
std::int16_t StordexMachineTypeCode(std::string_view text) {
    if (text == "Punch")
        return 20;
    if (text == "Corvel")
        return 15;
    if (text == "Laser")
        return 10;
    return 0;
}

int ApplyStordexMachineType(stordex::CSTORDEXKeyManager& control, std::string_view text) {
    const std::int16_t code = StordexMachineTypeCode(text);
    if (code) {
        control.Op44MachineType(code);
        control.Op13MachineType(code);
    } else {
        entry::message("Internal Error \nNot Match ComboType ");
    }
    control.Op36Refresh();
    return code ? 1 : 0;
}

// Besides listing the types, this sets the control's type. The code told last belongs to the first
// name returned: 10 for "Laser", 15 for "Corvel", otherwise 20 for "Punch".
std::vector<std::string> StordexMachineTypes(stordex::CSTORDEXKeyManager& control, bool laser,
                                             bool corvelModel) {
    auto tell = [&](std::int16_t code) {
        control.Op44MachineType(code);
        control.Op13MachineType(code);
    };
    if (laser) {
        tell(10);
        return {"Laser"};
    }
    tell(20);
    tell(20);
    std::vector<std::string> types;
    if (corvelModel) {
        tell(15);
        types.emplace_back("Corvel");
    }
    types.emplace_back("Punch");
    return types;
}

// Splits at the first dash: "2500-1250" gives x 2500 and y 1250. Without a dash both are 0 and the
// result is false; a side that can't be read stays 0 while the result is still true.
bool ParseStordexSheetSize(std::string_view text, double& x, double& y) {
    x = y = 0;
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return false;
    double value = 0;
    if (entry::readReal(text.substr(0, dash), value))
        x = value;
    if (entry::readReal(text.substr(dash + 1), value))
        y = value;
    return true;
}

void FillStordexRecord(StordexSelectionRecord& record, const stordex::ItemSetupData& data) {
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    // A text too long for its field is left out rather than cut: a cut name would match no
    // downloaded program.
    nsfield::setText(record.name, data.name);
    nsfield::setText(record.material, data.material);
    nsfield::setText(record.size_text, data.sizeText);
    nsfield::setText(record.machine, data.machine);
    nsfield::setText(record.text, data.text);
    double x = 0, y = 0;
    ParseStordexSheetSize(data.sizeText, x, y);
    record.sheet_x = x;
    record.sheet_y = y;
    // For example 15000 is 1.5 mm, which gives about 0.05906 inch.
    record.thickness = data.thickness * kStordexThicknessFactor;
}

// With nothing selected the result is 0 and the table keeps its earlier content. Otherwise the
// table is refilled from the start, and each selected item is copied as well as recorded.
int LoadStordexSelection(stordex::CSTORDEXKeyManager& control, const StordexFolders& folders,
                         StordexSelectionTable& table) {
    std::int32_t selected = control.Op79SelectedCount();
    if (selected <= 0)
        return 0;
    // Set before the loop, because Op56CopyItem is given no target folder of its own.
    control.Op10SetDownloadFolder(folders.downloadFolder);
    const std::string base = control.Op31BrowsePosition();
    table.count = 0;
    if (selected > kStordexSelectionMax) {
        // The table holds 200 programs; the rest of the selection is not loaded.
        entry::message(kStordexTooManyItems);
        selected = kStordexSelectionMax;
    }
    for (std::int32_t i = 0; i < selected; ++i) {
        std::string key, text, folderName;
        control.Op80SelectedItem(static_cast<std::int16_t>(i), key, text, folderName);
        const std::string folder = base.empty() ? folderName : base + "\\" + folderName;
        control.Op56CopyItem(key, folder);
        stordex::ItemSetupData data;
        control.Op57ItemSetupData(key, folder, data);
        FillStordexRecord(table.records[table.count], data);
        ++table.count;
    }
    return 1;
}

// Returns the previous handler, so a caller can put it back later; null removes the handler.
StordexLoadDialog SetStordexLoadDialog(StordexLoadDialog dialog) {
    return std::exchange(stordexLoadDialog, dialog);
}

void OnStordexLoad() {
    MakeWorkFolders();
    // Must come before the dialog: the listing afterwards takes every .ncd it finds, so leftovers
    // of an earlier load would be converted too.
    ClearNcWorkFolder();
    StordexFolders folders = MakeStordexFolders();
    if (!stordexLoadDialog || stordexLoadDialog(folders) != 1)
        return;
    if (ListFolderFiles(folders.downloadPattern) <= 0) {
        entry::message("Couldn't get local copy of file(s) from STORDEX! ");
        return;
    }
    // The names are used without extension; ".ncd", ".utl" and the profile's extension are added
    // to them below.
    const std::vector<std::string> names = FolderList();
    const std::string ext = WorkbenchEntrySettings().ncExtension;
    std::vector<std::string> converted;
    for (const std::string& name : names) {
        const std::string source = folders.downloadFolder + "\\" + name;
        if (!entry::isReadable(source + ".ncd")) {
            entry::messagef(".NCD file does not exist \n%s ", name.c_str());
            continue;
        }
        winpath::makeWritable(source + ".ncd");
        winpath::makeWritable(source + ".utl");
        const int result =
            ConvertNcdToPartProgram(source + ".ncd", source + ".utl",
                                    folders.workFolder + "\\" + name + ext, name);
        // Result 0 ends the whole command before the selected files are touched, so programs
        // already converted are not added either. Result 2 skips just this program.
        if (result == 0)
            return;
        if (result == 2)
            continue;
        converted.push_back(folders.workFolder + "\\" + name);
    }
    ClearSelectedFiles();
    for (const std::string& path : converted)
        AddSelectedFile(path);
    // The programs are NC files of the profile's extension, whatever kind of file the user chose
    // last.
    EntrySettings& settings = WorkbenchEntrySettings();
    // The settings are shared, so the user's file type is put back once AddPartsFromList has run
    // with the temporary one.
    const int kept = settings.fileTypeIndex;
    settings.fileTypeIndex = kPartKindOwnExtension;
    AddPartsFromList();
    settings.fileTypeIndex = kept;
}
