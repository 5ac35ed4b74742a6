// The sheet and parts information files that the setup-data server export stores beside each NC
// program: tagged text files ("SIF1.0" and "PIF1.0"), one tag item a line, written in binary mode
// with tab indents and CR LF. And the machine-kind list (StordexMachType.txt) that gives the
// sheet file its machine type number.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace nstplan {

// The tag line writers: `indent` tabs, the item, "\r\n"; a line holds at most 255 characters.
void WriteTagOpen(FILE* file, std::string_view tag, int indent);
void WriteTagClose(FILE* file, std::string_view tag, int indent);
void WriteTagInt(FILE* file, std::string_view tag, int value, int indent);
void WriteTagText(FILE* file, std::string_view tag, std::string_view value, int indent);
void WriteTagReal(FILE* file, std::string_view tag, double value, int indent);
void WriteTagComment(FILE* file, std::string_view text, int indent);

// A text field of an information record: it keeps at most its capacity in characters.
class InfoText {
  public:
    explicit InfoText(std::size_t capacity) : capacity_(capacity) {}
    InfoText& operator=(std::string_view text) {
        text_ = std::string(text.substr(0, capacity_));
        return *this;
    }
    const std::string& str() const { return text_; }

  private:
    std::size_t capacity_;
    std::string text_;
};

// The sheet information file. The sections of the format that the export never writes (bend,
// laser material, nesting, saved files) are not kept.
struct SheetInfoRecord {
    int data_ver = 1;
    // program_information
    InfoText sheet_no{32};
    InfoText machine_name{20};
    // program_master_information
    InfoText sheet_name{43};
    int machine_type = 0, number_sheet = 0, sheet_flg = 0, multiprocess = 0;
    InfoText material_name{35};
    double thickness = 0, sheet_x = 0, sheet_y = 0, point_x = 0, point_y = 0;
    InfoText turret_name{23};
    double clamp[5] = {};
    int sheet_time = 0;
    InfoText user_notes{63};
    int qm77_drive = 0;
    InfoText qm77_group{11};
    int dummy = 0, parts_total = 0;
    InfoText qm_name{20};
    InfoText sheet_code{30};
    int proc_flg = 0, arrange_flg = 0;
    InfoText make_date{19}, modify_date{19}, access_date{23};
    // process_file_information
    InfoText nct_file_name{100}, las_file_name{100}, sheet_file_name{100};
    int nc_file_type = 0;
    InfoText nc_file_name{100};
    InfoText fd_file_name{8};
    InfoText file_make_date{19}, file_modify_date{19};

    // Everything empty or zero, data_ver 1.
    void Reset() { *this = SheetInfoRecord(); }
    static std::string FileName(const std::string& name) { return name + ".SIF"; }
    // 1 written, 0 when the file did not open.
    int Write(const std::string& path) const;
};

// The parts information file (without the step, related program and saved file sections).
struct PartsInfoRecord {
    int data_ver = 1;
    InfoText parts_name{40};
    InfoText plan_no{32};
    InfoText material_name{30};
    double thickness = 0, dev_x = 0, dev_y = 0;
    int qm_drive = 0;
    InfoText qm_group{11};
    int rotation = 0, proc_priority = 0, stretch_flg = 0;
    InfoText qm_name{20};
    InfoText make_date{19}, modify_date{19}, access_date{26};

    void Reset() { *this = PartsInfoRecord(); }
    static std::string FileName(const std::string& name) { return name + ".PIF"; }
    int Write(const std::string& path) const;
};

// The number of a machine in FMS_BIN\StordexMachType.txt, in the "*PUNCH" section (punch 1) or
// the "*LASER" section (punch 0); -1 when the list does not open (after its message) or no line
// names the machine.
int LookupServerMachineType(const std::string& machineName, int punch);

// The sheet information file of a program (the setup file's name without extension) into a
// folder: the machine's type from the list (not listed: string 57662 with the machine name, and
// 0), the sheet data of the setup file's head and the sheet time of its program record. 1
// written, 0 failed (after the message).
int WriteSheetSif(const std::string& name, const NsGmtHead& head, const _machine& machine,
                  const NsGmtBlock1& program, const std::string& folder,
                  const std::string& machineParameter, const std::string& material, int punch);
// The parts information file of a program into a folder: 1 written, 0 failed.
int WritePartsPif(const std::string& name, const NsGmtHead& head, const std::string& folder,
                  const std::string& material);

} // namespace nstplan
