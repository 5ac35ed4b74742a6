// A generator job for process-level tests and golden cases: a fresh installation holding the job
// C:\JOBS\P01 (its source from the readable form, its part machine/tool file from a description;
// .SRC and .GMT, or .LRC and .LMT for the laser build, which writes .LCD),
// the current machine NST.PR made from the same machine and tools, the configuration records and
// the lists; a build of the generator run on it with arguments; the NC text, exit code and
// messages it leaves.
//
// The set-up is "key value" lines (testsupport/golden.h's settings):
//   setup loader|unloader|nest_type|wkt_tool_change|legacy_flags|laser_code_flags V
//                                              a byte of NSTSETUP.DAT (99, 100, 170, 239, 253,
//                                              135)
//   fnconf NAME V                              a field of FNCONF.DAT: manual_unload, kz_type,
//                                              laser_station, arc_ij, use_cut_condition,
//                                              arc_ij_2, use_cut_condition_2, shuttle_m707,
//                                              sub_program_mode, sub_program_seq, edge_detect,
//                                              edge_mode (bytes, int16), sheet_return_x,
//                                              sheet_return_y, edge_value1 .. edge_value7
//                                              (thousandths)
//   option NAME=VALUE                          a setting of "Option"
//   file_path NAME=VALUE                       a setting of "File Path"
//   kalder_list LINE                           a line of the Kalder machine list
//   data_file NAME                             an empty file in FMS_DATA (NSTPTRN.QVT)
//   sp_tool FULLNAME                           the next record of SpToolNameList.txt ("?001*...")
//   real_output PATTERN TEXT                   a record of RealOutput.dat (the pattern name TEXT)
//   slot_kal SLOT MATERIAL THICK PITCH MAXLEN  a record of PERM\SLOT.KAL (lengths in the unit)
//   pitch_kal PITCH SPEED                      a row of PERM\PITCH.KAL
//   mcode_kal NAME DIGITS FLAG                 a record of PERM\MCODE.KAL (special-tool name,
//   M-code
//                                              digits, auto-index flag)
//   batch 1                                    NST.PR marks a batch run (and FMS_TEMP holds an
//                                              empty BATPTRN.ERR, as in a batch run)
//   tb2[_template] CUTZ RAPIDZ COMP DEFAULT [A0 [CORNER]]
//                                              the laser parameter table <machine>.TB2 (or its
//                                              template LPM02.TBL) in <Save Punch KTV9R>\PARAM
//                                              (laser jobs: in <LASER>\PARAM, which also holds
//                                              empty templates unless the set-up names them):
//                                              heights in the unit, corner angle in degrees
//   tl1[_template] MATERIAL THICK TEXT         a record of <machine>.TL1 (NewLPM01.TBL) with its
//                                              material text
//   tl3[_template] MATERIAL THICK SHAPE SIZE CONDITION [SIZE CONDITION ...]
//                                              a shape block of a record of <machine>.TL3
//                                              (NewLPM03.TBL); sizes in the unit
//   table_cut NAME N                           cuts that table (TB2, TL1, TL3 or a template name)
//                                              after N bytes
//   no_file_path NAME                          leaves that "File Path" setting out ("Save Punch
//                                              KTV9R" is C:\KTV9R unless left out)
//   no_setup | no_nstpr | no_source | no_gmt | no_fnconf
//                                              leaves that file out
//   csubnumb V                                 FMS_DATA\CSUBNUMB.DAT holding V (16 bits)
//   csubnumb_bytes HH ...                      CSUBNUMB.DAT holding these bytes (hex)
//   source_cut N | gmt_cut N | nstpr_cut N | fnconf_cut N
//                                              cuts the file after N bytes
//   source_patch OFFSET BYTE                   sets one byte of the source
//   gmt_patch16 OFFSET VALUE                   sets a 16-bit value of the part file
// Arguments: one line, blank-separated; %JOB% stands for C:\JOBS\P01.
#pragma once

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <string>
#include <vector>

namespace genjob {

constexpr const char* kJob = "C:\\JOBS\\P01";
// The punch parameter folder's setting and its value in every job; its PARAM folder holds the
// laser condition tables.
constexpr const char* kSavePunchSetting = "Save Punch KTV9R";
constexpr const char* kSavePunchFolder = "C:\\KTV9R";

// The extensions of a build's job files: source, part machine/tool file, NC text.
struct JobFiles {
    const char* source;
    const char* part;
    const char* nc;
};
constexpr JobFiles kPunchFiles = {".SRC", ".GMT", ".GCD"};
constexpr JobFiles kLaserFiles = {".LRC", ".LMT", ".LCD"};

struct Result {
    testsupport::RunResult run;
    bool gcdExists = false;
    std::string gcd; // the bytes of the NC text, C:\JOBS\P01.GCD (or .LCD)
};

class Job {
  public:
    explicit Job(JobFiles files = kPunchFiles);
    const JobFiles& files() const { return files_; }

    // Writes the job's files. False with `error` when a text does not parse or a key is unknown.
    bool prepare(const std::string& sourceForm, const std::string& gmtDescription,
                 const std::string& setupText, std::string& error);
    // Runs a program of build/bin with the arguments of an argument line.
    Result run(const std::string& program, const std::string& argumentLine);

    // Replaces %JOB% and the folder names %FMS_DATA%, %FMS_BIN% and %KTV9R% of a text.
    std::string expand(const std::string& text) const;

    testsupport::Installation& installation() { return inst_; }

  private:
    JobFiles files_;
    testsupport::Installation inst_;
};

// The arguments of an argument line, %JOB% expanded.
std::vector<std::string> arguments(const Job& job, const std::string& argumentLine);

} // namespace genjob
