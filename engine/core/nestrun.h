// One nesting run of the engine: the run flags and tables that the set-up builds (sheet records,
// remaining quantities, pattern name prefix, output files), the worker body that reads the job and
// fixes one pattern after another, the best-pattern search over the sheets and trial settings,
// the step-area nesting of one sheet, and the fixing and writing of a pattern.
//
// The window host starts Nest_thread on its worker thread and turns its result into the process
// exit code; tests and the benchmark call it directly. The host's progress text and part-too-big
// question reach it through the hooks below.
#pragma once

#include "datalib/nsrecords.h"
#include "engine/core/parttable.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// ---- exit codes of a run ----

constexpr int kExitInteractiveDone = 1;
constexpr int kExitFatal = 3;
constexpr int kExitBatchDone = 5;
constexpr int kExitBatchBlankDone = 7;
constexpr int kExitBatchNoPattern = 11;

// ---- the frame's hooks (set by the window host; none in tests) ----

// Shows a progress text ("%3d Pattern(s) nested"); nothing while none is installed.
extern void (*progress_hook)(const char* text);
// Asks the part-too-big question for a part name: 1 "Skip This Part", 0 "Quit Nesting". Without
// a hook the question is answered "Quit Nesting", as closing it would.
extern int (*part_too_big_hook)(const char* name);
// The pause after every progress text (milliseconds; 100 in the program).
extern int progress_pause_ms;
// The whole command line as the program was started ("/TELM" sets the TELM switch).
extern char command_line[256];

// ---- the sheet table ----

struct SheetRecord {
    int32_t length; // thousandths
    int32_t width;
    int32_t trim;
    int32_t length_cells; // rounded down
    int32_t width_cells;  // rounded down
    int32_t trim_cells;   // rounded up
    int32_t count;        // sheets available
    int16_t number;
    char name[21];
    int32_t left_trim_cells; // rounded up
    int32_t right_trim_cells;
    int32_t min_ratio; // thousandths of a percent (with the TELM switch)
};
constexpr int kMaxSheets = 99;
extern SheetRecord sheet_table[kMaxSheets];
extern int16_t sheet_count;

// ---- run flags and values of the set-up ----

extern uint8_t batch_run;       // NST.PR head +22
extern uint8_t blank_nesting;   // NST.PR head +13
extern uint8_t telm_switch;     // the command line is "/TELM"
extern uint8_t true_shape;      // Shape or Combi nest type: the Hparts table is built
extern uint8_t variable_sheet;  // batch run with NSTSETUP +185
extern uint8_t sheet_preselect; // NSTSETUP +138
extern uint8_t fill_window_first;
extern int32_t clamp_height;  // thousandths, then cells
extern int32_t clamp_start_x; // cells
extern int32_t clamp_start_y; // cells
extern int32_t zrn_x_bound;   // cells
extern int32_t y_floor;       // cells
extern int32_t zrn_limit_f;   // ZRN limits (thousandths, then cells)
extern int32_t zrn_limit_e;
extern int32_t zrn_length_limit;
extern uint8_t zrn_switch_1;
extern uint8_t zrn_switch_2;
extern int32_t inch_length;   // one inch in thousandths of the unit (the ZRN trim step)
extern int32_t clamp_reach_a; // thousandths
extern int32_t clamp_reach_b;
extern char pattern_prefix[7]; // 6 characters
extern char material_name[7];
extern int32_t material_thickness;
extern int32_t growth_x;
extern int32_t growth_y;

// Remaining quantity per part (first half), taken down as patterns are fixed.
extern int32_t remaining_qty[kMaxParts];
extern uint8_t zrn_oversize[kMaxPartRecords];

// Output counters.
extern int16_t patterns_fixed;
extern int16_t patterns_accepted;
extern int32_t fnloc_count;
extern int32_t ptrn_count;
extern int32_t qnty_count;
extern int32_t loc_count;
// The output files while they are open (nullptr otherwise).
extern FILE* ptrn_file;
extern FILE* qnty_file;
extern FILE* loc_file;
extern FILE* fnloc_file;
// Step_area_nest calls of the run (for the benchmark); printed per pattern on standard output
// when print_step_area_calls is set (FnPlace --verbose).
extern int64_t step_area_calls;
extern bool print_step_area_calls;

// ---- the trial and the best pattern ----

struct TrialRecord {
    int32_t sheet;
    int16_t split;
    int16_t sheet_mthd;
    int16_t method_number;
    int32_t sheet_x0, sheet_y0, sheet_x1, sheet_y1;
    int32_t zone_x, zone_y;
    int32_t first_part;
    float yield;
    float filler_ratio;
    float hole_ratio;
    int32_t ext_x0, ext_y0, ext_x1, ext_y1;
    float used_area;
    float filler_area;
    int16_t placed_count;
    int16_t reduce_order;
    int16_t pass;
    int32_t placed_per_entry[kMaxPartRecords];
    int16_t gap_fill;
};

extern TrialRecord trial;       // the current trial
extern int16_t split;           // 1 vertical split at zone_x, 2 horizontal at zone_y
extern int16_t gap_fill_switch; // 1 gaps filled after every column, 2 not
extern uint8_t true_shape_fill; // set while a fixed pattern is laid out again
extern uint8_t preselect_running;
extern uint8_t fillers_left_flag;
extern int32_t saved_pass1_per_entry[kMaxPartRecords];
extern TrialRecord variable_best; // the best of a variable-sheet search, with its length
extern int32_t variable_best_length;
extern uint8_t variable_best_saved;

// ---- the run ----

// The set-up's readers of a trim setting ("LEFT_TRIMMING", "RIGHT_TRIMMING": thousandths of the
// setting's real, saturated to the int range; -1 without it) and, with the QVT unloader, of the
// clamp height in _lowesty.qvt (raises clamp_height).
int32_t setting_trim(const char* name);
void read_lowest_qvt();
// The worker body: set-up, pattern loop, closing. Returns the exit code of the run (a fatal exit
// inside returns 3 after closing the files).
int Nest_thread();
// The set-up; 0 when nesting can start, -1 when the run fails without the fatal exit.
int Nest_main();
int Preselect_sheet(int& chosen);
// The lengths (thousandths) the variable sheet takes after its first one: NSTSETUP +202, then
// growing by +210 while not past +206, and +190 last.
std::vector<int32_t> Variable_sheet_steps();
int Check_part_sizes();
void Sheet_area(int sheet);
int Part_fits_sheet(int entry, int sheet);
void Set_batch_status(int code);
void Set_part_batch_status(int code, int part);
void Last_process();
void Close_files();
int32_t AdjustTrimForPrecut(int32_t trim, int32_t fallback);
// Builds the progress text and shows it through the hook, then pauses.
void Show_progress(int pattern);
// The exit code of a finished run.
int Next_program_code();

// ---- the search ----

void Get_best(TrialRecord& best, int sheet);
void Evaluate_trial(TrialRecord& best, int shortened);
void Prepare_sheet(int sheet);
// The ZRN corner of a sheet (its area set by Sheet_area): the part record put first where the
// pattern places it, at the sheet's (left trim, trim) with "trim at the lower left corner" and at
// its very corner without, its spacing kept on its far sides. 1 when the part's far corner lies
// inside the usable area and reaches the ZRN limits, the x limit left of which the placement
// keeps blocks above the Y floor and the Y floor itself, so that the part takes the dead zone;
// that far corner in (cornerX, cornerY).
int Zrn_corner(int entry, int sheet, int32_t& cornerX, int32_t& cornerY);
// A part record of a ZRN run wider than the length limit (nested only in the ZRN corner).
bool Zrn_oversized(int entry);
// The area of a part as the yields count it: the box of its first orientation times its fill
// ratio (cells).
double Part_fill_area(int part);
void Reset_trial();
void Max_extent(int32_t& x1, int32_t& y1, int first, int last);
void Min_extent(int32_t& x0, int32_t& y0, int first, int last);
void Step_profile();
// Rounds a percentage to thousandths of a percent as the engine compares them.
int32_t Percent_to_thousandths(double value);

// ---- the step-area nesting ----

extern int16_t area_mark; // the placed-list mark where area 2 of a horizontal split starts
void Step_area_nest();
void Step_area_nest_dead_zone();
void Trim_sheet_length(TrialRecord& best);

// ---- pattern fixing ----

void Count_entries();
// Lays the best trial out again as the pattern it fixes (nothing written).
void Fix_layout(TrialRecord& best);
void Fix_pattern(int number, TrialRecord& best);
void Pattern_repeats(int32_t& repeats, int32_t* copies);
void Take_pattern(int32_t repeats, const int32_t* copies);
void Write_pattern_records(int number, int32_t repeats, const int32_t* copies, int32_t shift);
// The pattern name of a number, at most 8 characters and its NUL as every reader of the NSTPTRN
// field takes it: the prefix and the number as "%02d". For numbers of three digits the prefix is
// cut so that the name has 8 characters ("NCTDAT99", "NCTDA100"), one character more when the
// first character cut away is a digit, so that the names of one run stay distinct.
void Pattern_name(int number, char out[9]);

// Puts every value of the run back to its start value (for tests and a new run).
void Reset_run_state();
