// The sheet and parts information files of the setup-data server export, and the machine-kind
// list.
#include "datamanager/export/infofiles.h"

#include "datalib/nsdata.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>
#include <string>

namespace nstplan {

namespace {

// A line as the writers build it: a buffer of 256 characters, then the line end.
void writeLine(FILE* file, int indent, const std::string& item) {
    // A negative indent counts as none. The tabs count towards the 255 characters.
    std::string line(static_cast<std::size_t>(indent > 0 ? indent : 0), '\t');
    line += item;
    // The cut comes before the line end is added, so that even a shortened line still ends in CR
    // LF. A cut item would lose its closing tag, but the records' text fields stay well below
    // that: a full sheet_file_name takes 2 tabs + 17 + 100 + 18 = 137 characters.
    if (line.size() > 255)
        line.resize(255);
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
}

// Makes "C:\TMP" and "C:\TMP\" give the same result, so callers can append a file name directly.
// An empty folder becomes a single backslash.
std::string withBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

} // namespace

void WriteTagOpen(FILE* file, std::string_view tag, int indent) {
    writeLine(file, indent, "<" + std::string(tag) + ">");
}

void WriteTagClose(FILE* file, std::string_view tag, int indent) {
    writeLine(file, indent, "</" + std::string(tag) + ">");
}

// Opening tag, value and closing tag share one line, as in <data_ver>1</data_ver>.
void WriteTagInt(FILE* file, std::string_view tag, int value, int indent) {
    const std::string t(tag);
    writeLine(file, indent, "<" + t + ">" + std::to_string(value) + "</" + t + ">");
}

void WriteTagText(FILE* file, std::string_view tag, std::string_view value, int indent) {
    const std::string t(tag);
    writeLine(file, indent, "<" + t + ">" + std::string(value) + "</" + t + ">");
}

void WriteTagReal(FILE* file, std::string_view tag, double value, int indent) {
    char number[64];
    // "%f" gives six decimals, so 1.6 is written as 1.600000. snprintf keeps the text within the
    // buffer.
    std::snprintf(number, sizeof number, "%f", value);
    const std::string t(tag);
    writeLine(file, indent, "<" + t + ">" + number + "</" + t + ">");
}

void WriteTagComment(FILE* file, std::string_view text, int indent) {
    writeLine(file, indent, "<!-- " + std::string(text) + " -->");
}

// Writes the fields as they stand in the record, section by section. Tabs mark the nesting: 0 for
// the file tag, 1 for a section, 2 for a value. Nothing is computed here, so the caller must have
// filled the record first.
int SheetInfoRecord::Write(const std::string& path) const {
    // Binary mode keeps the CR LF of writeLine from being translated a second time.
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return 0;
    WriteTagOpen(f, "SIF1.0", 0);
    WriteTagComment(f, "QM540 Sheet Information File", 0);

    WriteTagOpen(f, "version_information", 1);
    WriteTagInt(f, "data_ver", data_ver, 2);
    WriteTagClose(f, "version_information", 1);

    WriteTagOpen(f, "program_information", 1);
    WriteTagText(f, "sheet_no", sheet_no.str(), 2);
    WriteTagText(f, "machine_name", machine_name.str(), 2);
    WriteTagClose(f, "program_information", 1);

    WriteTagOpen(f, "program_master_information", 1);
    WriteTagText(f, "sheet_name", sheet_name.str(), 2);
    WriteTagInt(f, "machine_type", machine_type, 2);
    WriteTagInt(f, "number_sheet", number_sheet, 2);
    WriteTagInt(f, "sheet_flg", sheet_flg, 2);
    WriteTagInt(f, "multiprocess", multiprocess, 2);
    WriteTagText(f, "material_name", material_name.str(), 2);
    WriteTagReal(f, "thickness", thickness, 2);
    WriteTagReal(f, "sheet_x", sheet_x, 2);
    WriteTagReal(f, "sheet_y", sheet_y, 2);
    WriteTagReal(f, "point_x", point_x, 2);
    WriteTagReal(f, "point_y", point_y, 2);
    WriteTagText(f, "turret_name", turret_name.str(), 2);
    // Tag numbers start at 1: clamp[0] is written as clamp1 and clamp[4] as clamp5.
    for (int k = 0; k < 5; ++k)
        WriteTagReal(f, "clamp" + std::to_string(k + 1), clamp[k], 2);
    WriteTagInt(f, "sheet_time", sheet_time, 2);
    WriteTagText(f, "user_notes", user_notes.str(), 2);
    WriteTagInt(f, "qm77_drive", qm77_drive, 2);
    WriteTagText(f, "qm77_group", qm77_group.str(), 2);
    WriteTagInt(f, "dummy", dummy, 2);
    WriteTagInt(f, "parts_total", parts_total, 2);
    WriteTagText(f, "qm_name", qm_name.str(), 2);
    WriteTagText(f, "sheet_code", sheet_code.str(), 2);
    WriteTagInt(f, "proc_flg", proc_flg, 2);
    WriteTagInt(f, "arrange_flg", arrange_flg, 2);
    WriteTagText(f, "make_date", make_date.str(), 2);
    WriteTagText(f, "modify_date", modify_date.str(), 2);
    WriteTagText(f, "access_date", access_date.str(), 2);
    WriteTagClose(f, "program_master_information", 1);

    WriteTagOpen(f, "process_file_information", 1);
    WriteTagText(f, "nct_file_name", nct_file_name.str(), 2);
    WriteTagText(f, "las_file_name", las_file_name.str(), 2);
    WriteTagText(f, "sheet_file_name", sheet_file_name.str(), 2);
    WriteTagInt(f, "nc_file_type", nc_file_type, 2);
    WriteTagText(f, "nc_file_name", nc_file_name.str(), 2);
    WriteTagText(f, "fd_file_name", fd_file_name.str(), 2);
    // These two tags also occur in the section above. Only the enclosing section tells the dates
    // of the file from those of the program.
    WriteTagText(f, "make_date", file_make_date.str(), 2);
    WriteTagText(f, "modify_date", file_modify_date.str(), 2);
    WriteTagClose(f, "process_file_information", 1);

    WriteTagClose(f, "SIF1.0", 0);
    // fclose writes out what is still buffered, so an error at that last step also gives 0.
    return std::fclose(f) == 0 ? 1 : 0;
}

// Works like SheetInfoRecord::Write, with the same nesting and the same results: 0 when the file
// does not open or does not close properly, otherwise 1.
int PartsInfoRecord::Write(const std::string& path) const {
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return 0;
    WriteTagOpen(f, "PIF1.0", 0);
    WriteTagComment(f, "QM540 Parts Information File", 0);

    WriteTagOpen(f, "version_information", 1);
    WriteTagInt(f, "data_ver", data_ver, 2);
    WriteTagClose(f, "version_information", 1);

    WriteTagOpen(f, "part_master_information", 1);
    WriteTagText(f, "parts_name", parts_name.str(), 2);
    WriteTagText(f, "plan_no", plan_no.str(), 2);
    WriteTagText(f, "material_name", material_name.str(), 2);
    WriteTagReal(f, "thickness", thickness, 2);
    WriteTagReal(f, "dev_x", dev_x, 2);
    WriteTagReal(f, "dev_y", dev_y, 2);
    WriteTagInt(f, "qm_drive", qm_drive, 2);
    WriteTagText(f, "qm_group", qm_group.str(), 2);
    WriteTagInt(f, "rotation", rotation, 2);
    WriteTagInt(f, "proc_priority", proc_priority, 2);
    WriteTagInt(f, "stretch_flg", stretch_flg, 2);
    WriteTagText(f, "qm_name", qm_name.str(), 2);
    WriteTagText(f, "make_date", make_date.str(), 2);
    WriteTagText(f, "modify_date", modify_date.str(), 2);
    WriteTagText(f, "access_date", access_date.str(), 2);
    WriteTagClose(f, "part_master_information", 1);

    WriteTagClose(f, "PIF1.0", 0);
    return std::fclose(f) == 0 ? 1 : 0;
}

// Reads the list from the top, remembers which section it is in and stops at the first matching
// name in the wanted one. With the lines "*PUNCH" and "XJ1000;20", the name "xj1000" and punch 1
// give 20, while punch 0 gives -1.
int LookupServerMachineType(const std::string& machineName, int punch) {
    std::string path;
    NsMakeBinPath("StordexMachType.txt", path);
    FILE* f = textfile::open(path, "r");
    if (!f) {
        disp_error("Fail to open STORDEX machine type list file");
        return -1;
    }
    // Until the first heading the section is kNone, which is never the wanted one, so lines above
    // it are passed over.
    enum { kNone, kPunch, kLaser } section = kNone;
    const auto wanted = punch ? kPunch : kLaser;
    int found = -1;
    std::string line;
    while (found < 0 && textfile::readLinePiece(f, line, 255)) {
        textfile::dropLineEnd(line);
        // A slash in the first column marks a line to skip, even one that contains a heading word.
        if (!line.empty() && line.front() == '/')
            continue;
        // Headings are tested before entries and may stand anywhere in the line.
        if (line.find("*PUNCH") != std::string::npos) {
            section = kPunch;
            continue;
        }
        if (line.find("*LASER") != std::string::npos) {
            section = kLaser;
            continue;
        }
        if (section != wanted)
            continue;
        const std::size_t semicolon = line.find(';');
        // A line without a semicolon holds no entry.
        if (semicolon == std::string::npos)
            continue;
        // The whole text before the semicolon must match apart from case, so a blank in front of
        // the semicolon would count. atoi stops at the first character that is not a digit, and an
        // entry without a number gives 0, which still counts as found.
        if (SameWithoutCase(line.substr(0, semicolon), machineName))
            found = std::atoi(line.c_str() + semicolon + 1);
    }
    std::fclose(f);
    return found;
}

// Fills a fresh record from the setup file's data and writes it. The type lookup comes before the
// file is opened, so a machine that is not listed leaves no .SIF behind.
int WriteSheetSif(const std::string& name, const NsGmtHead& head, const _machine& machine,
                  const NsGmtBlock1& program, const std::string& folder,
                  const std::string& machineParameter, const std::string& material, int punch) {
    SheetInfoRecord r;
    r.Reset();
    r.machine_name = machineParameter;
    // The machine name as the record holds it, without the blanks that pad it.
    const std::string machineName = TrimmedRight(nsfield::str(machine.model));
    const int type = LookupServerMachineType(machineName, punch);
    // -1 also stands for a list that did not open; then this message follows the one from the
    // lookup.
    if (type == -1) {
        disp_error(FormatString(kIdsMachineNotListed, machineName).c_str());
        return 0;
    }
    r.sheet_no = name;
    r.sheet_name = std::string_view(name).substr(0, 41);
    r.machine_type = type;
    r.sheet_flg = 2;
    r.material_name = std::string_view(material).substr(0, 6);
    // The setup file holds thousandths: 1600 becomes 1.6.
    r.thickness = head.thickness / 1000.0;
    r.sheet_x = head.sheet_x / 1000.0;
    r.sheet_y = head.sheet_y / 1000.0;
    // The setup head supplies four clamps here; the record's fifth stays 0 from Reset.
    for (int k = 0; k < 4; ++k)
        r.clamp[k] = head.clamp_x[k] / 1000.0;
    // Thousandths of a second to seconds, half up.
    r.sheet_time = static_cast<int>((static_cast<long long>(program.sheet_time) + 500) / 1000);
    r.parts_total = 1;
    if (!r.Write(withBackslash(folder) + SheetInfoRecord::FileName(name))) {
        disp_error("Cannot write sheet SIF file!");
        return 0;
    }
    return 1;
}

// Needs no machine data and so no lookup in the machine list. The part takes the dimensions of the
// whole sheet.
int WritePartsPif(const std::string& name, const NsGmtHead& head, const std::string& folder,
                  const std::string& material) {
    PartsInfoRecord r;
    r.Reset();
    // The field itself keeps at most 40 characters, whatever is handed to it.
    r.parts_name = std::string_view(name).substr(0, 41);
    r.material_name = std::string_view(material).substr(0, 6);
    r.thickness = head.thickness / 1000.0;
    r.dev_x = head.sheet_x / 1000.0;
    r.dev_y = head.sheet_y / 1000.0;
    if (!r.Write(withBackslash(folder) + PartsInfoRecord::FileName(name))) {
        disp_error("Cannot write part PIF file!");
        return 0;
    }
    return 1;
}

} // namespace nstplan
