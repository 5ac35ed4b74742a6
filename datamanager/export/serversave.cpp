// The setup-data server save without its window: setup files, type codes, the settings file.
#include "datamanager/export/serversave.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datamanager/export/infofiles.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>
#include <cstring>

namespace nstplan {

// Saves patterns to the setup-data server, alone or together with a schedule that names them, and
// keeps the window's settings between runs. Open classifies the first pattern's machine and
// restores the settings; Close writes them back. SaveGcodeToServer reads each setup file, writes
// the information files beside a temporary copy of the program and stores both.
// SaveScheduleToServer builds the schedule file, runs the program save if it has not succeeded
// yet, then stores the schedule. The control keeps one current machine type, so the code sets it
// before each store that needs another.
std::string MakeSetupPath(const std::string& gcodePath) {
    const std::size_t dot = gcodePath.find_last_of('.');
    const std::size_t slash = gcodePath.find_last_of("\\/");
    // A point inside a folder name is no extension: in "C:\A.B\P1" the last point lies before the
    // last backslash, so the whole path is the base and the result is "C:\A.B\P1.LMT".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? gcodePath.substr(0, dot) : gcodePath;
    // Case does not matter: "P1.gcd" gives "P1.GMT". Another extension, or none, gives .LMT.
    const bool gcd = hasExtension && SameWithoutCase(gcodePath.substr(dot), ".GCD");
    return base + (gcd ? ".GMT" : ".LMT");
}

// The file is read in its stored order: head, machine, tools, entries, program record. With tools
// and program both null, reading ends after the machine record. On a return of 0 the caller's
// records may be partly filled.
int ReadSetupFile(const std::string& path, NsGmtHead& head, _machine& machine, _tools* tools,
                  NsGmtBlock1* program) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 0;
    bool ok = std::fread(&head, sizeof head, 1, f) == 1 &&
              std::fread(&machine, sizeof machine, 1, f) == 1;
    // If the head could not be read, this count goes unused, because ok is already false.
    const int count = head.tool_count < 0 ? 0 : head.tool_count;
    if (ok && (tools || program)) {
        // The caller's table holds the tool file's records (at most the table's size).
        for (int i = 0; ok && i < count; ++i) {
            // Each tool record is read even when the caller wants only the program, since that
            // moves the file on to the entries. Records beyond the table's size are read and
            // dropped.
            _tools t{};
            ok = std::fread(&t, sizeof t, 1, f) == 1;
            if (ok && tools && i < kNsToolTableSize)
                tools[i] = t;
        }
        if (ok && program) {
            const long entries = head.entry_count < 0 ? 0 : head.entry_count;
            // The entries are skipped, not read. Seeking beyond the end of a file can succeed, so
            // it is the read after it that notices a file cut short.
            ok = std::fseek(f, entries * static_cast<long>(sizeof(NsGmtEntry)), SEEK_CUR) == 0 &&
                 std::fread(program, sizeof *program, 1, f) == 1;
        }
    }
    std::fclose(f);
    return ok ? 1 : 0;
}

// The Corvel test comes first, then the two-letter prefix in either case. A machine that matches
// neither keeps the default codes of ServerTypes.
ServerTypes ClassifyServerMachine(const _machine& machine) {
    const std::string name = nsfield::str(machine.model);
    ServerTypes t;
    if (NsIsCorvelMachine(name.c_str(), 8)) {
        t.gcode = 15;
        t.schedule = 14;
    } else if (name.size() >= 2 && SameWithoutCase(name.substr(0, 2), "VJ")) {
        t.gcode = 10;
        t.schedule = 11;
    }
    return t;
}

namespace {

// Looks for the letters anywhere in the name, in upper case, with "AL" tested first. "AL5052"
// gives 3, "SUS304" gives 5 and "SPCC" gives 1.
int materialCode(const std::string& material) {
    if (material.find("AL") != std::string::npos)
        return 3;
    if (material.find("SUS") != std::string::npos)
        return 5;
    return 1;
}

// The source is read completely before the target is begun, and commit is reached only when each
// byte has been written.
bool copyWhole(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!textfile::readAll(from, bytes))
        return false;
    textfile::Replacement out;
    if (!out.begin(to, "wb"))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return false;
    return out.commit();
}

// The path with its extension (after the last point of the file name) replaced.
std::string scheduledPatternFile(const std::string& path, const char* extension) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

// The 80-byte head of a pattern's .SCH file.
bool readScheduledPatternHead(const std::string& path, NsSchHead& head) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    const bool ok = std::fread(&head, sizeof head, 1, f) == 1;
    std::fclose(f);
    return ok;
}

} // namespace

// Works in two passes: the first collects a Line for each pattern, the second writes them in the
// same order. Failures end in a message and 0. An empty list of patterns gives a file with just
// the two heading lines.
int WriteScheduleFile(const std::string& path, const std::vector<std::string>& gcodePaths,
                      const std::string& name, const std::string& comment) {
    // Every pattern's files are read before the file is made: a pattern that cannot be read
    // leaves no half-written schedule.
    struct Line {
        NsGmtHead head{};
        _machine machine{};
        NsSchHead sch{};
        std::string program;
    };
    std::vector<Line> lines;
    for (const std::string& gcode : gcodePaths) {
        Line line;
        // A pattern brings two files: the setup file supplies sheet, clamps, material and machine,
        // and the .SCH supplies quantity and shelf.
        const std::string setup = MakeSetupPath(gcode);
        if (!ReadSetupFile(setup, line.head, line.machine, nullptr, nullptr)) {
            disp_error("Fail to read GMT header and machine");
            return 0;
        }
        const std::string sch = scheduledPatternFile(gcode, ".SCH");
        if (!readScheduledPatternHead(sch, line.sch)) {
            disp_error((LoadString(kIdsFailedToOpen) + sch).c_str());
            return 0;
        }
        const std::string file = NamePart(setup);
        // "C:\OUT\P1.GMT" becomes "P1.NCD". SaveGcodeToServer takes the program's name from the
        // setup path in the same way, so the schedule and the stored program agree.
        line.program = file.substr(0, file.find_last_of('.')) + ".NCD";
        lines.push_back(line);
    }
    FILE* f = textfile::open(path, "w");
    if (!f) {
        disp_error((LoadString(kIdsFailedToOpen) + path).c_str());
        return 0;
    }
    // Two heading lines: "1,0", then seven fields of which only the third, the controller's
    // folder, is filled.
    bool ok = std::fprintf(f, "%s,%d\n", "1", 0) >= 0 &&
              std::fprintf(f, "%s,%s,%s,%s,%s,%s,%s\n", "", "", kControllerScheduleFolder, "", "",
                           "", "") >= 0;
    // A pattern's line, field by field (a field the schedule has no value for is 0 or empty):
    //  1-2   the controller's folder with a backslash, and the program's .NCD name;
    //  3     the sheets of the pattern (.SCH head);
    //  4-7   0 (the two four-digit fields 0000);
    //  8-9   the date and time placeholders;
    //  10    the machine parameter name (the setup file's machine record, 8 characters);
    //  11-13 0;
    //  14-15 the material (the setup head, 6 characters) and an empty text;
    //  16-18 empty;
    //  19-25 sheet X and Y and the clamps 1-4 of the setup head (in units), then 0;
    //  26    the shelf of the pattern's sheet (.SCH head, 16 bits), where the loader takes the
    //        sheet from;
    //  27    0;
    //  28-29 the schedule's name and comment, as the schedule section gives them;
    //  30    empty.
    for (const Line& line : lines) {
        // After a failed write the remaining patterns are skipped, but the file is still closed
        // below.
        if (!ok)
            break;
        const std::string folder = std::string(kControllerScheduleFolder) + "\\";
        const std::string machine = nsfield::str(line.machine.machine_name).substr(0, 8);
        const std::string material = nsfield::str(line.head.material).substr(0, 6);
        // The numbers above count arguments, not commas: 1-2 run together into one path, and 14-15
        // into one text. The arguments must keep the order and types of the format. Lengths are in
        // thousandths in the setup head, so a sheet_x of 2500000 is written as 2500.000000.
        ok = std::fprintf(
                 f,
                 "%s%s,%d,%d,%04d,%04d,%d,%s,%s,%s,%d,%d,%d,%s%s,%s,%s,%s,%f,%f,%f,%f,%f,%f,%f,%d,"
                 "%d,%s,%s,%s\n",
                 folder.c_str(), line.program.c_str(), static_cast<int>(line.sch.pattern_quantity),
                 0, 0, 0, 0, "0000/00/00 00:00:00", "00:00:00", machine.c_str(), 0, 0, 0,
                 material.c_str(), "", "", "", "", line.head.sheet_x / 1000.0,
                 line.head.sheet_y / 1000.0, line.head.clamp_x[0] / 1000.0,
                 line.head.clamp_x[1] / 1000.0, line.head.clamp_x[2] / 1000.0,
                 line.head.clamp_x[3] / 1000.0, 0.0, static_cast<int>(line.sch.shelf), 0,
                 name.c_str(), comment.c_str(), "") >= 0;
    }
    // fclose stands first in the condition, so the file is closed even when an earlier write has
    // failed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        disp_error((LoadString(kIdsFailedToWrite) + path).c_str());
        return 0;
    }
    return 1;
}

// Only stores the arguments and works out the settings path. No file is read and the control is
// not called before Open.
ServerSaveCore::ServerSaveCore(std::vector<std::string> gcodePaths, std::string scheduleName,
                               int punch, stordex::CSTORDEXKeyManager& control)
    : paths_(std::move(gcodePaths)), scheduleName_(std::move(scheduleName)), punch_(punch),
      control_(control) {
    NsMakeDataPath("StordexSave.ini", settingsPath_);
}

void ServerSaveCore::Open() {
    NsGmtHead head{};
    _machine machine{};
    // Without patterns the path stays empty instead of front() being called on an empty list.
    const std::string setup = paths_.empty() ? std::string() : MakeSetupPath(paths_.front());
    if (!ReadSetupFile(setup, head, machine, nullptr, nullptr)) {
        disp_error(("Fatal error - Fail to read setup file:" + setup).c_str());
        // A failed read may have filled part of the record, so it is cleared. Opening then goes on
        // with a blank machine instead of stopping.
        machine = _machine();
    }
    types = ClassifyServerMachine(machine);
    control_.Op13MachineType(static_cast<std::int16_t>(types.gcode));
    control_.Op44MachineType(static_cast<std::int16_t>(types.gcode));
    // Reads displayUnit, so it has to run before the unit is handed to the control below. That
    // later call is needed because the restore branch, which also sets the unit, does not run in
    // each case.
    ReadServerSettings(settingsPath_);
    control_.Op17DisplayUnit(static_cast<std::int16_t>(displayUnit));
    control_.Op36Refresh();
}

void ServerSaveCore::OnUnitChange(int item) {
    // Item 1 is inch. Any other value, including -1 for no selection, counts as mm.
    displayUnit = item == 1 ? 1 : 0;
    control_.Op17DisplayUnit(static_cast<std::int16_t>(displayUnit));
    control_.Op36Refresh();
}

// The control must still be usable here, because the server, folder, widths and history are read
// from it.
void ServerSaveCore::Close() {
    WriteServerSettings(settingsPath_);
}

// Handles the patterns one after another and returns 0 at the first failure; patterns stored
// before that stay on the server. A pattern the user declines to replace is skipped, and the
// result is still kIdOk.
int ServerSaveCore::SaveGcodeToServer() {
    // Lives outside the loop so that an answer given for one pattern holds for the ones after it.
    int yesToAll = 0;
    for (const std::string& gcode : paths_) {
        const std::string setup = MakeSetupPath(gcode);
        std::string folderPart, file;
        NsSplitPath(folderPart, file, setup);
        const std::string name = file.substr(0, file.find_last_of('.'));
        NsGmtHead head{};
        _machine machine{};
        _tools tools[kNsToolTableSize]{};
        NsGmtBlock1 program{};
        if (!ReadSetupFile(setup, head, machine, tools, &program)) {
            disp_error(("Fail to read setup file:" + setup).c_str());
            return 0;
        }
        // Set anew for each pattern, so after the loop types belongs to the last pattern handled.
        types = ClassifyServerMachine(machine);
        const std::int32_t exists =
            control_.Op46Exists(name, static_cast<std::int16_t>(types.gcode));
        // A negative result is a failed query, 0 means the name is free and a positive one that it
        // is taken.
        if (exists < 0) {
            disp_error(LoadString(kIdsServerAccessError).c_str());
            return 0;
        }
        // The question comes only for a taken name, and not once yesToAll is set. If no confirm
        // callback is set, the stored program is replaced without asking. Any answer but OK leaves
        // this pattern out before temporary files are made for it.
        if (exists > 0 && !yesToAll && confirm &&
            confirm(FormatString(kIdsReplaceOnServer, name), yesToAll) != notice::kIdOk)
            continue;

        const std::string machineParameter = nsfield::str(machine.machine_name).substr(0, 8);
        const float thickness = static_cast<float>(head.thickness / 1000.0);
        const std::string material = nsfield::str(head.material).substr(0, 6);
        // A sheet of 2500000 by 1250000 thousandths gives "2500.000 - 1250.000".
        const std::string sizeText =
            NsFormat("%.3f - %.3f", head.sheet_x / 1000.0, head.sheet_y / 1000.0);
        // Takes exactly four characters, so the field needs no terminating zero. "ENGLISH" and
        // "English" both give 1.
        const int english = SameWithoutCase(std::string(head.unit_text, 4), "engl") ? 1 : 0;

        std::string ncd;
        NsMakeTempPath(name.c_str(), ncd);
        ncd += ".NCD";
        if (!copyWhole(gcode, ncd)) {
            disp_error(("Fail to copy G-code file to .NCD file" + ncd).c_str());
            return 0;
        }
        // The folder of the temporary copy, without a final backslash: "C:\TEMP\P1.NCD" gives
        // "C:\TEMP". The information files are written there too.
        const std::string local = ncd.substr(0, ncd.find_last_of('\\'));
        // Only these two type codes get the extra file; other machines go straight on.
        if ((types.gcode == 15 || types.gcode == 20) &&
            !NsGenerateUtlFile(name, head, tools, setup))
            return 0;
        // The parts file comes first, and if it fails the sheet file is not tried. Both functions
        // show their own message, so none is added here.
        if (!WritePartsPif(name, head, local, material) ||
            !WriteSheetSif(name, head, machine, program, local, machineParameter, material, punch_))
            return 0;

        // Both stores pass the same description of the pattern. They differ in the path and in the
        // machine type set on the control just before.
        const auto store = [&](const std::string& path) {
            return control_.Op53Store(path, name, thickness, 0.0f,
                                      static_cast<std::int16_t>(materialCode(material)), sizeText,
                                      machineParameter, 0.0f, 0.0f, "",
                                      static_cast<std::int16_t>(english), material, 2, 1);
        };
        // Needed on each pass: the previous pattern has left the control on kServerInfoType.
        control_.Op13MachineType(static_cast<std::int16_t>(types.gcode));
        control_.Op10SetDownloadFolder(local);
        if (!store(ncd)) {
            disp_error("Failed to save a NCD file to STORDEX.");
            return 0;
        }
        control_.Op13MachineType(static_cast<std::int16_t>(kServerInfoType));
        // This path has no extension, unlike that of the program; it is the common base of the
        // information files written above.
        if (!store(local + "\\" + name)) {
            disp_error("Failed to save a PIF file to STORDEX.");
            return 0;
        }
    }
    return notice::kIdOk;
}

// Checks the name first, then asks the server, then builds the file, and only after that stores
// anything. Each refusal or failure returns 0, so the caller can let the user try again.
int ServerSaveCore::SaveScheduleToServer(const std::string& nameText,
                                         const std::string& commentText) {
    // " week1 " becomes "WEEK1". This form is used for the temporary file, the server entry and
    // the name field in the schedule.
    const std::string name = Upper(Trimmed(nameText));
    if (name.empty()) {
        disp_error(LoadString(kIdsScheduleNameBlank).c_str());
        return 0;
    }
    // The name becomes a file of FMS_TEMP: the data manager's words for a name that cannot be one.
    if (NsHasIllegalFileChar(name)) {
        ShowBox("A file name cannot contain any of the following characters:\n\\ / : * ? \" < > |",
                "Invalid File Name", notice::Icon::Warning);
        return 0;
    }
    if (NsIsReservedFileName(name)) {
        ShowBox("The file name you entered is invalid", "Invalid File Name", notice::Icon::Warning);
        return 0;
    }
    std::string comment = Trimmed(commentText);
    // A blank comment becomes a single space, so neither the schedule line nor the store call gets
    // an empty one.
    if (comment.empty())
        comment = " ";

    // The schedule is stored with the type code, thickness and material of its first pattern.
    NsGmtHead head{};
    _machine machine{};
    // The empty test comes first because front() needs at least one pattern.
    if (paths_.empty() ||
        !ReadSetupFile(MakeSetupPath(paths_.front()), head, machine, nullptr, nullptr)) {
        disp_error("Fail to read GMT header and machine");
        return 0;
    }
    // Kept in a local of its own, because SaveGcodeToServer overwrites types with each pattern and
    // the last one may have another machine.
    const ServerTypes first = ClassifyServerMachine(machine);
    const std::int32_t exists =
        control_.Op46Exists(name, static_cast<std::int16_t>(first.schedule));
    if (exists < 0) {
        disp_error(LoadString(kIdsServerAccessError).c_str());
        return 0;
    }
    if (exists > 0 && !AskYesNo(FormatString(kIdsReplaceOnServer, name), "Confirmation"))
        return 0;

    // The file first: a pattern whose files cannot be read stops the save before anything goes
    // to the server.
    std::string path;
    NsMakeTempPath(name.c_str(), path);
    path += ".SCH";
    if (!WriteScheduleFile(path, paths_, name, comment))
        return 0;
    // The schedule's lines name the programs' .NCD files: the programs are stored before it, so
    // that a stored schedule never names a program the server does not have.
    if (!programsStored_) {
        if (SaveGcodeToServer() != notice::kIdOk)
            return 0;
        // Stays set when the schedule store below fails, so a second attempt sends only the
        // schedule. Programs the user chose not to replace count as done too.
        programsStored_ = true;
    }
    const float thickness = static_cast<float>(head.thickness / 1000.0);
    const std::string material = nsfield::str(head.material).substr(0, 6);
    // Has to come after the program save, which leaves the control on the type of the last
    // information files.
    control_.Op13MachineType(static_cast<std::int16_t>(first.schedule));
    if (!control_.Op53Store(path, name, thickness, 0.0f,
                            static_cast<std::int16_t>(materialCode(material)), "", "", 0.0f, 0.0f,
                            comment, 1, "", 0, 0)) {
        disp_error("Failed to save schedule to STORDEX.");
        return 0;
    }
    // Taken over only after a successful store. WriteServerSettings puts both values on the last
    // two lines of the settings file.
    scheduleServer = control_.Op15Server();
    scheduleFolder = control_.Op31BrowsePosition();
    return notice::kIdOk;
}

// Without a schedule name the plain save title is used. With one, the title changes once the
// programs are stored and only the schedule remains to be saved.
std::string ServerSaveCore::Title() const {
    if (scheduleName_.empty())
        return LoadString(kIdsServerSaveTitle);
    return LoadString(programsStored_ ? kIdsServerScheduleSaveScheduleTitle
                                      : kIdsServerScheduleSaveTitle);
}

// Reads the lines in the order WriteServerSettings writes them. A file that ends early still
// loads: missing texts become empty and missing counts 0, which means inch and restore on. If the
// file does not open, the members and the control stay as they were.
int ServerSaveCore::ReadServerSettings(const std::string& path) {
    FILE* f = textfile::open(path, "r");
    if (!f)
        return 0;
    auto next = [f](std::string& line) {
        // Clearing the line matters at the end of the file, where the previous text would
        // otherwise be taken for the next setting.
        if (!textfile::readLineWithoutLf(f, line)) {
            line.clear();
            return false;
        }
        return true;
    };
    std::string line;
    next(server);
    next(folder);
    next(line);
    const int widths = std::atoi(line.c_str());
    // The widths are read past, not used. The count is tested before next is called, so the unit
    // line after them is not swallowed.
    for (int i = 0; i < widths && next(line); ++i) {
    }
    next(line);
    displayUnit = line == "mm" ? 0 : 1;
    next(line);
    restore = line == "Relocate_No" ? 0 : 1;
    next(line);
    const int entries = std::atoi(line.c_str());
    stordex::HistoryBuffer history{};
    // The index is tested before a line is read, so an entry beyond the limit is left for the loop
    // below. The buffer starts zeroed and the last character is never written, so each entry stays
    // terminated.
    for (int i = 0; i < entries && i < stordex::kHistoryEntries && next(line); ++i)
        std::strncpy(history[i], line.c_str(), stordex::kHistoryChars - 1);
    // Entries beyond the ten the control keeps are read past.
    for (int i = stordex::kHistoryEntries; i < entries && next(line); ++i) {
    }
    next(scheduleServer);
    next(scheduleFolder);
    std::fclose(f);

    // The history is restored even when the server and folder are not.
    control_.Op39SetHistory(history);
    // Restoring needs a remembered server as well as the flag. The server is set before the
    // control is asked whether it can go back, and the connection is made before the folder is
    // chosen.
    if (!server.empty() && restore) {
        control_.Op17DisplayUnit(static_cast<std::int16_t>(displayUnit));
        control_.Op16SetServer(server);
        if (control_.Op1CanRestorePosition()) {
            control_.Op2ConnectServer(server);
            if (!folder.empty())
                control_.Op30SetBrowsePosition(folder);
        }
    } else {
        control_.Op1CanRestorePosition();
    }
    return 1;
}

// Collects the present state from the control first and opens the file after that, since opening
// for writing empties it.
int ServerSaveCore::WriteServerSettings(const std::string& path) {
    server = Trimmed(control_.Op15Server());
    folder = Trimmed(control_.Op31BrowsePosition());
    scheduleServer = Trimmed(scheduleServer);
    scheduleFolder = Trimmed(scheduleFolder);
    const int count = control_.Op41NumberCount();
    // One element more than the count, so the control gets a valid pointer even when there are no
    // widths.
    std::vector<std::int16_t> widths(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
    control_.Op40Numbers(widths.data());
    stordex::HistoryBuffer history{};
    control_.Op38History(history);
    FILE* f = textfile::open(path, "w");
    if (!f)
        return 0;
    // A negative count is written as 0, which fits the loop below: it then writes no lines.
    std::fprintf(f, "%s\n%s\n%d\n", server.c_str(), folder.c_str(), count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
        std::fprintf(f, "%d\n", widths[static_cast<std::size_t>(i)]);
    std::fprintf(f, "%s\n%s\n", displayUnit == 1 ? "inch" : "mm",
                 restore ? "Relocate_Yes" : "Relocate_No");
    int filled = 0;
    // Counts up to the first empty entry, so an entry behind a gap would not be saved. The count
    // must equal the lines that follow, as the reader uses it to find the schedule's server and
    // folder.
    while (filled < stordex::kHistoryEntries && history[filled][0] != '\0')
        ++filled;
    std::fprintf(f, "%d\n", filled);
    // The precision limits the output to kHistoryChars - 1 characters, the same length the reader
    // copies back.
    for (int i = 0; i < filled; ++i)
        std::fprintf(f, "%.*s\n", stordex::kHistoryChars - 1, history[i]);
    std::fprintf(f, "%s\n%s\n", scheduleServer.c_str(), scheduleFolder.c_str());
    std::fclose(f);
    return 1;
}

} // namespace nstplan
