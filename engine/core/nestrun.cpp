// The worker body of the engine: the set-up that reads the job (current machine, configuration,
// part records and geometry, stock), the checks that every part fits some sheet, the optional
// choice of one sheet size for the whole job, the pattern loop, and the completion of the output
// files.
#include "engine/core/nestrun.h"

#include "datalib/nsdata.h"
#include "engine/core/areafill.h"
#include "engine/core/blockplace.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/gridplace.h"
#include "engine/core/nesttable.h"
#include "engine/core/partfiles.h"
#include "engine/core/stepprofile.h"
#include "engine/core/trialstate.h"
#include "engine/core/windowfill.h"
#include "outside/autocamlib/autocamlib.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

// Called by Show_progress with the pattern text; null means nobody listens and the text is
// dropped.
void (*progress_hook)(const char* text) = nullptr;
// Asked for a part that fits no sheet, in interactive runs only. A return of 0 ends the run; any
// other value drops the part and goes on. A null hook counts as the answer 0.
int (*part_too_big_hook)(const char* name) = nullptr;
// How long Show_progress sleeps after each pattern; 0 or less means no pause.
int progress_pause_ms = 100;
char command_line[256] = {};

SheetRecord sheet_table[kMaxSheets];
int16_t sheet_count = 0;

uint8_t batch_run = 0;
uint8_t blank_nesting = 0;
uint8_t telm_switch = 0;
uint8_t true_shape = 0;
uint8_t variable_sheet = 0;
uint8_t sheet_preselect = 0;
uint8_t fill_window_first = 0;
// Holds thousandths while Nest_main reads the configuration and cells once it has converted them.
// read_lowest_qvt works on the first form, the placement limits on the second.
int32_t clamp_height = 0;
int32_t clamp_start_x = 0;
int32_t clamp_start_y = 0;
int32_t zrn_x_bound = 0;
int32_t y_floor = 0;
int32_t zrn_limit_f = 0;
int32_t zrn_limit_e = 0;
int32_t zrn_length_limit = 0;
uint8_t zrn_switch_1 = 0;
uint8_t zrn_switch_2 = 0;
int32_t inch_length = 25400;
int32_t clamp_reach_a = 1530350;
int32_t clamp_reach_b = 1536700;
char pattern_prefix[7] = {};
char material_name[7] = {};
int32_t material_thickness = 0;
int32_t growth_x = 0;
int32_t growth_y = 0;

// Pieces of each part still to be nested, one entry per part. simulate_sheet counts this table
// down as if the job ran, so Preselect_sheet saves it before and puts it back after.
int32_t remaining_qty[kMaxParts];
// One flag per record rather than per part, because the two orientation records of a part have
// different heights. Nest_main sets it once the growth is taken off size_y.
uint8_t zrn_oversize[kMaxPartRecords];

// patterns_fixed counts the rounds of the pattern loop and is what the limit kNsMaxPatterns is
// tested against; Next_program_code looks at patterns_accepted instead to tell whether a batch run
// produced anything.
int16_t patterns_fixed = 0;
int16_t patterns_accepted = 0;
// The four record counts belong to the four result files. The files are opened with a count of 0
// and Last_process writes the real one when it closes them.
int32_t fnloc_count = 0;
int32_t ptrn_count = 0;
int32_t qnty_count = 0;
int32_t loc_count = 0;
FILE* ptrn_file = nullptr;
FILE* qnty_file = nullptr;
FILE* loc_file = nullptr;
FILE* fnloc_file = nullptr;
// FNLOC.DAT is written into a temporary file that replaces the file whole at the end.
static textfile::Replacement fnloc_replacement;
int64_t step_area_calls = 0;
bool print_step_area_calls = false;

namespace {

// Positions and sizes of the nest table and of FNLOC.DAT are 16-bit cells.
constexpr int32_t kMaxCells = 32767;

int32_t left_trimming = -1; // LEFT_TRIMMING in thousandths, -1 when not set
int32_t right_trimming = -1;
int32_t remaining_at_entry[kMaxParts];

FILE* trace_file = nullptr;

// Flushes after each line, so that the file still names the last step begun when the process ends
// abruptly.
void trace(const char* line) {
    if (trace_file == nullptr)
        return;
    std::fputs(line, trace_file);
    std::fputc('\n', trace_file);
    std::fflush(trace_file);
}

// Looks only at the first regular_count entries, so it relies on the regular parts standing before
// the fillers in parts_list. Fillers still open do not keep the job running.
bool any_regular_remaining() {
    for (int i = 0; i < regular_count; ++i)
        if (remaining_qty[i] > 0)
            return true;
    return false;
}

// Sizes round down and trims round up, so the usable area in cells does not come out larger than
// the real one. Both trimming settings, the machine kind and the grid unit must be known before
// this runs. A negative right_trimming falls back to the sheet's own trim; for the left side
// AdjustTrimForPrecut does the same.
void fill_sheet_cells(SheetRecord& s) {
    s.length_cells = Milli_to_cells_down(s.length);
    s.width_cells = Milli_to_cells_down(s.width);
    s.trim_cells = Milli_to_cells_up(s.trim);
    s.left_trim_cells = Milli_to_cells_up(AdjustTrimForPrecut(left_trimming, s.trim));
    s.right_trim_cells = Milli_to_cells_up(right_trimming >= 0 ? right_trimming : s.trim);
}

// The name the part-too-big question shows.
std::string part_display_name(int part) {
    const NsTmpRecord& r = parts_list[part];
    if (blank_nesting != 0)
        return nsfield::str(r.part_name);
    const std::string file = nsfield::str(r.program_name);
    // Keeps what follows the last backslash, closing brace or colon: C:\NC\A1.NC gives A1.NC. A
    // name without any of them is used whole.
    const size_t cut = file.find_last_of("\\}:");
    const std::string shortName = cut == std::string::npos ? file : file.substr(cut + 1);
    std::string longName;
    if (GetLongName(shortName.c_str(), 0, longName) && !longName.empty())
        return longName;
    return shortName;
}

int ask_part_too_big(const std::string& name) {
    if (part_too_big_hook == nullptr)
        return 0;
    return part_too_big_hook(name.c_str());
}

// Clears the quantity in both records of the part and in both running counters. If one of them
// kept its value, the part would still be asked for by the code that reads that one.
void skip_part(int part) {
    parts_list[part].quantity = 0;
    parts_list[part + part_count].quantity = 0;
    remaining_qty[part] = 0;
    quantity_left[part] = 0;
}

// Reads two records per part: with 6 records, part_count is 3 and part 1 owns the entries 1 and 4.
// An odd count cannot be split this way, and one above kNsMaxTmpRecords is refused before anything
// is read; both end the run.
bool read_nsttmp() {
    FILE* f = nullptr;
    int count = 0;
    const bool opened = NsOpen_r_NSTTMP(f, count, kNsNoLimit) != 0;
    if (!opened || count <= 0 || count > kNsMaxTmpRecords || count % 2 != 0) {
        if (opened)
            NsClose_NSTTMP(f);
        NsReportError(150, 904);
        Fatal_exit();
    }
    for (int i = 0; i < count; ++i)
        if (!NsRead_NSTTMP(parts_list[i], f)) {
            NsClose_NSTTMP(f);
            Fatal_exit();
        }
    NsClose_NSTTMP(f);
    part_count = static_cast<int16_t>(count / 2);
    return true;
}

// Finds the growth for the current material and thickness; the first matching record wins. It
// stays 0 for nest kind 1 and when nothing matches, which an interactive run reports. The values
// remain in thousandths here.
void read_growth() {
    growth_x = growth_y = 0;
    if (nest_kind == 2) {
        FILE* f = nullptr;
        int count = 0;
        bool found = false;
        if (NsOpen_r_NSTZRN(f, count)) {
            NsZrnRecord r{};
            for (int i = 0; i < count && !found; ++i) {
                if (!NsRead_NSTZRN(r, f))
                    break;
                if (nsfield::text(r.material) == std::string_view(material_name) &&
                    r.thickness == material_thickness) {
                    growth_x = r.growth_x;
                    growth_y = r.growth_y;
                    found = true;
                }
            }
            NsClose_NSTZRN(f);
        }
        if (!found && batch_run == 0)
            NsFMSError(9);
    }
    NsNstPrHead& head = NsCurMachineHead();
    // The machine file is rewritten only when a value changed. The head is a reference to the
    // library's own record, so the assignment is what NsWriteCurMachine then stores.
    if (head.growth_x != growth_x || head.growth_y != growth_y) {
        head.growth_x = growth_x;
        head.growth_y = growth_y;
        if (!NsWriteCurMachine()) {
            NsReportPendingError();
            Fatal_exit();
        }
    }
}

// Collects the distinct non-zero priorities in ascending order and closes the list with 0, the
// group of parts without a priority. Priorities 3, 0, 1, 3 give the list 1, 3, 0 with group_count
// 3. Without any priority the list is just 0 and group_count is 1.
void build_group_list() {
    int16_t n = 0;
    for (int i = 0; i < part_count; ++i) {
        const uint8_t g = parts_list[i].priority;
        if (g == 0)
            continue;
        bool seen = false;
        for (int k = 0; k < n && !seen; ++k)
            seen = group_list[k] == g;
        if (!seen)
            group_list[n++] = g;
    }
    std::sort(group_list, group_list + n);
    group_list[n] = 0;
    group_count = static_cast<int16_t>(n + 1);
    several_groups = n > 0 ? 1 : 0;
}

// The stock: the selected (interactive) or matching (batch) sheets, at most 99.
int read_sheets() {
    const NsSetupRecord& cfg = NsConfiguration();
    sheet_count = 0;
    // The variable sheet takes no stock record. It starts with the longer of the two configured
    // lengths, so that Check_part_sizes judges the parts by the longest sheet the search may try;
    // Nest_main sets it back to the primary length afterwards.
    if (batch_run != 0 && variable_sheet != 0) {
        SheetRecord& s = sheet_table[0];
        s = SheetRecord{};
        // Packed record fields are copied before they are compared.
        s.length = std::max(int32_t{cfg.batch_max_x}, int32_t{cfg.primary_x});
        s.width = cfg.primary_y;
        s.trim = cfg.batch_trimming;
        s.count = 1;
        fill_sheet_cells(s);
        sheet_count = 1;
        return 0;
    }
    FILE* f = nullptr;
    int count = 0;
    if (NsOpen_r_STOCKENROLL(f, count)) {
        NsStockRecord r{};
        for (int i = 0; i < count; ++i) {
            if (!NsRead_STOCKENROLL(r, f))
                break;
            // A batch run takes every sheet of the job's material and thickness, an interactive
            // run just the ones marked as selected. Either way a record without stock is passed
            // over.
            const bool qualifies =
                batch_run != 0 ? nsfield::text(r.material) == std::string_view(material_name) &&
                                     r.thickness == material_thickness && r.quantity >= 1
                               : r.selected != 0 && r.quantity >= 1;
            if (!qualifies)
                continue;
            // When the table is full, a batch run ignores the further sheets, while an interactive
            // run ends with an error.
            if (sheet_count >= kMaxSheets) {
                if (batch_run != 0)
                    continue;
                NsClose_STOCKENROLL(f);
                NsReportError(150, 905);
                Fatal_exit();
            }
            SheetRecord& s = sheet_table[sheet_count++];
            s = SheetRecord{};
            s.length = r.sheet_x;
            s.width = r.sheet_y;
            s.trim = r.trim;
            s.count = r.quantity;
            s.number = r.shelf;
            nsfield::setText(s.name, nsfield::text(r.material_id));
            s.min_ratio = r.min_ratio;
            fill_sheet_cells(s);
        }
        NsClose_STOCKENROLL(f);
    }
    if (sheet_count == 0) {
        if (batch_run != 0)
            Set_batch_status(45);
        else
            NsFMSError(7);
        return -1;
    }
    return 0;
}

// Puts the longest sheets first, moving whole records. Sheet indices are valid only after this
// step, and since Preselect_sheet keeps the earlier of two equal scores, a tie goes to the sheet
// that is not shorter.
void sort_sheets() {
    for (int i = 0; i < sheet_count; ++i)
        for (int j = i + 1; j < sheet_count; ++j)
            if (sheet_table[j].length_cells > sheet_table[i].length_cells)
                std::swap(sheet_table[i], sheet_table[j]);
}

// A sheet whose size in cells does not fit the 16-bit positions of the nest table would wrap
// silently: the run refuses it.
void check_sheet_cells() {
    for (int i = 0; i < sheet_count; ++i) {
        const SheetRecord& s = sheet_table[i];
        if (s.length_cells > kMaxCells || s.width_cells > kMaxCells) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Sheet %d x %d is %d x %d cells: more than %d cells of the grid.",
                          s.length, s.width, s.length_cells, s.width_cells, kMaxCells);
            disp_error(text, 5);
            Fatal_exit();
        }
    }
}

bool outputs_opened = false;

void open_outputs() {
    // Set before the first file is opened. If one of the opens below fails, the fatal exit runs
    // close_run_files, which would otherwise call this function again.
    outputs_opened = true;
    if (!NsOpen_w_NSTPTRN(ptrn_file) || !NsOpen_w_NSTQNTY(qnty_file))
        Fatal_exit();
    std::string path;
    NsMakeDataPath("FNLOC.DAT", path);
    fnloc_file = fnloc_replacement.begin(path, "wb") ? fnloc_replacement.file() : nullptr;
    if (fnloc_file == nullptr) {
        disp_system_error(path, errno, 3);
        Fatal_exit();
    }
    // Reserves the place of the record count at the head of FNLOC.DAT. Last_process seeks back and
    // overwrites it; after a fatal exit the 0 stays, so the file reads as empty.
    const int32_t zero = 0;
    if (std::fwrite(&zero, sizeof zero, 1, fnloc_file) != 1) {
        disp_system_error(path, errno, 4);
        Fatal_exit();
    }
    if (!NsOpen_w_NSTLOC(loc_file))
        Fatal_exit();
}

// Only the first shape of each part is examined; a part without shapes is passed over.
bool any_first_orientation_hole() {
    for (const aPart& p : Fparts)
        if (p.shape_count > 0 && !p.shape(0).holes.empty())
            return true;
    return false;
}

} // namespace

// ---- batch status ----

void Set_part_batch_status(int code, int part) {
    if (batch_run == 0 || part < 0 || part >= part_count)
        return;
    const NsTmpRecord& r = parts_list[part];
    Batpart_status(r.filler != 0 ? 1 : 0, r.order_number, code);
}

// A negative code concerns the whole job and is sent once, with order number 0; run_worker sends
// -1 at the start and -2 at the end. Any other code goes to each part that still has pieces left,
// fillers included. The negative branch does not test batch_run, so the callers do.
void Set_batch_status(int code) {
    if (code < 0) {
        Batpart_status(0, 0, code);
        return;
    }
    for (int i = 0; i < part_count; ++i)
        if (remaining_qty[i] > 0)
            Set_part_batch_status(code, i);
}

// ---- trims and the sheet area ----

int32_t setting_trim(const char* name) {
    const std::optional<std::string> v = NstRegi_getenv(name);
    if (!v)
        return -1;
    // A setting may hold any number: beyond the int range it saturates.
    return NsTruncateToInt(std::atof(v->c_str()) * 1000);
}

void read_lowest_qvt() {
    if (NsConfiguration().unloader != 2)
        return;
    std::string path;
    NsMakeTempPath("_lowesty.qvt", path);
    FILE* f = textfile::open(path, "r");
    if (f == nullptr)
        return;
    double real = 0;
    long value = 0;
    // The height from the file can only raise clamp_height, never lower it. The comparison uses
    // the plain value and the stored one is 1 % larger: 50 read against a clamp_height of 40000
    // stores 50500. The second number in the file is optional.
    if (std::fscanf(f, "%lf,%ld\n", &real, &value) >= 1 && clamp_height < real * 1000)
        clamp_height = NsTruncateToInt(real * 1010);
    std::fclose(f);
}

// Chooses the left trim in thousandths. A negative trim is replaced by the fallback, and for
// machine kind 4 the TCF file of the material may supply another value. Every failure on that way
// returns the trim as it stood, so a missing or unreadable file does not stop the run.
int32_t AdjustTrimForPrecut(int32_t trim, int32_t fallback) {
    if (trim < 0)
        trim = fallback;
    if (machine_kind != 4)
        return trim;
    std::string path;
    if (!NstRegistryGetTcfFilePath(path)) {
        disp_error("FnPlace AdjustTrimForPrecut - Fail to get TCF file path from registry", 0);
        return trim;
    }
    // An empty path or one that begins with a dot is taken as no TCF file, and no message is
    // shown.
    if (path.empty() || path[0] == '.')
        return trim;
    FILE* f = textfile::open(path, "rb");
    // The file is opened only to find out whether it can be reached; GetPreCutInspectionRect reads
    // it by its path after it is closed again.
    if (f == nullptr) {
        wfcermsg("TCF file path of the current material was found but unable to access the file "
                 "to load PreCut information.\nPlease correct or remove TCF file path in Nesting "
                 "Configuration.\nFile path",
                 path.c_str());
        return trim;
    }
    std::fclose(f);
    double first = 0, second = 0;
    const int r = GetPreCutInspectionRect(path.c_str(), first, second, trim / 1000.0, 0, 0);
    if (r == 1)
        return Percent_to_thousandths(first);
    if (r == -1)
        disp_error("FnPlace AdjustTrimForPrecut - GetPreCutInspectionRect failed.\nPlease check "
                   "your TCF file.",
                   0);
    return trim;
}

// Computes the usable rectangle of a sheet and the corner of the clamp zone into globals. Whoever
// evaluates a placement must call this first for that sheet, and the values stay until the next
// call, so testing another sheet replaces them.
void Sheet_area(int sheet) {
    const SheetRecord& s = sheet_table[sheet];
    sheet_x0 = std::max(s.left_trim_cells, clamp_start_x);
    sheet_y0 = std::max(s.trim_cells, clamp_start_y);
    // A sheet without trim still keeps gap_b cells free at its far end: 1000 cells with a gap_b of
    // 3 give a sheet_x1 of 997. The kind kMachineKindFromTop instead leaves a fixed margin, 1.6
    // inches or 40 mm, whatever the right trim says.
    if (s.trim == 0) {
        sheet_x1 = s.length_cells - gap_b;
    } else if (machine_kind == kMachineKindFromTop) {
        const bool inch = std::toupper(static_cast<unsigned char>(machine_record.unit[0])) == 'E';
        sheet_x1 = s.length_cells - Milli_to_cells_up(inch ? 1600 : 40000);
    } else {
        sheet_x1 = s.length_cells - s.right_trim_cells;
    }
    sheet_y1 = s.width_cells - s.trim_cells;
    zone_x = sheet_x1;
    if (nest_kind == 2)
        zone_x = std::min(zone_x, zrn_x_bound);
    zone_y = std::max(sheet_y0, y_floor);
    // With the dead zone not to be nested in, a combination machine has no raised floor here.
    // y_floor itself is changed along with zone_y, so the new value also reaches later code that
    // reads it.
    if (nest_type == kNestTypeCombi && NsConfiguration().nest_in_dead_zone == 0) {
        zone_y = sheet_y0;
        y_floor = sheet_y0;
    }
    zone_y = std::min(zone_y, sheet_y1);
    // The stroke only ever lowers the upper edge: a sheet of 800 cells with a stroke of 750 cells
    // ends at 750, one of 600 cells is unaffected. A stroke of 0 sets no limit.
    const int32_t stroke = machine_record.y_high[2]; // the Y stroke
    if (stroke > 0 &&
        (machine_kind == 0 || machine_kind == 1 || machine_kind == 3 || machine_kind == 6)) {
        const int32_t cells = Milli_to_cells_up(stroke);
        if (cells < sheet_y1)
            sheet_y1 = cells;
    }
}

bool Zrn_oversized(int entry) {
    return nest_kind == 2 && zrn_length_limit > 0 && zrn_oversize[entry] != 0;
}

// Tells whether one copy of the entry can be put anywhere on the empty sheet. It leaves the area
// globals set for this sheet but restores the part's quantity.
int Part_fits_sheet(int entry, int sheet) {
    Sheet_area(sheet);
    if (nest_kind == 2) {
        int32_t x = 0, y = 0;
        // The corner position is tried before the oversize test, because it is the one place where
        // an oversized entry may still be accepted.
        if (zrn_switch_1 != 0 && Zrn_corner(entry, sheet, x, y))
            return 1;
        if (Zrn_oversized(entry))
            return 0;
    }
    const int part = Entry_part(entry);
    const int32_t keptQuantity = quantity_left[part];
    // Eval_block is given at least one piece to place, so that a part whose counter stands at 0 is
    // judged by its size and not by its quantity.
    quantity_left[part] = std::max(quantity_left[part], 1);
    const auto fits = [&](FreeRect rect) {
        int32_t nx = 0, ny = 0, fce = 0;
        aArrayFit a{};
        int16_t py = 0, sy = 0;
        Eval_block(rect, nx, ny, fce, entry, kBlockSingle, a, py, sy, 0);
        return nx >= 1 && ny >= 1;
    };
    // The usable area beside the clamps is L-shaped and is tested as two overlapping rectangles:
    // first the full width above zone_y, then the full height right of zone_x. The second is tried
    // only if it is not empty.
    bool ok = fits(FreeRect{sheet_x0, zone_y, sheet_x1, sheet_y1});
    if (!ok && zone_x < sheet_x1)
        ok = fits(FreeRect{zone_x, sheet_y0, sheet_x1, sheet_y1});
    quantity_left[part] = keptQuantity;
    return ok ? 1 : 0;
}

// Tries every part that has a quantity on each sheet in both of its orientation records, the
// second one only when that record has a quantity too. A part that fits nowhere is reported in a
// batch run or asked about in an interactive one, then dropped. The result is -1 when the user
// declines or when no regular part is left.
int Check_part_sizes() {
    for (int i = 0; i < part_count; ++i) {
        if (parts_list[i].quantity == 0)
            continue;
        bool fits = false;
        for (int s = 0; s < sheet_count && !fits; ++s)
            fits = Part_fits_sheet(i, s) ||
                   (parts_list[i + part_count].quantity > 0 && Part_fits_sheet(i + part_count, s));
        if (fits)
            continue;
        if (batch_run != 0) {
            Set_part_batch_status(50, i);
        } else if (ask_part_too_big(part_display_name(i)) == 0) {
            return -1;
        }
        skip_part(i);
    }
    return any_regular_remaining() ? 0 : -1;
}

// ---- set-up ----

int Nest_main() {
    patterns_fixed = patterns_accepted = 0;
    fnloc_count = ptrn_count = qnty_count = loc_count = 0;
    left_trimming = setting_trim("LEFT_TRIMMING");
    right_trimming = setting_trim("RIGHT_TRIMMING");

    const _machine& machine = NsCurMachineRecord();
    const NsNstPrHead& head = NsCurMachineHead();
    std::memcpy(&machine_head, &head, sizeof machine_head);
    std::memcpy(&machine_record, &machine, sizeof machine_record);
    if (strncasecmp(machine.model, "XJ", 2) == 0) {
        disp_error("XJ is not supported.", 1);
        Fatal_exit();
    }

    NsSetupRecord& cfg = NsConfiguration();
    uint8_t nt = 0, mk = 0, rk = 0;
    NsClassifyMachine(nt, mk, rk, cfg, head, machine);
    uint8_t nt2 = 0, mk2 = 0, rk2 = 0;
    // A successful probe overrides the nest type and machine kind found by NsClassifyMachine; the
    // third value is not taken over.
    if (NsProbeMachineKind(nt2, mk2, rk2)) {
        nt = nt2;
        mk = mk2;
    }
    nest_type = nt;
    machine_kind = mk;
    // Nest types 0, 2 and 3 form nest kind 1, all others kind 2, whose limits are the zrn values.
    // Types 2 and 3 also switch on true shapes, for which run_worker builds the Hparts table.
    nest_kind = (nt == 0 || nt == 2 || nt == 3) ? 1 : 2;
    true_shape = (nt == 2 || nt == 3) ? 1 : 0;

    if (!Read_FNCONF(fnconf))
        Fatal_exit();
    // The part spacing is a number of free cells: a negative one would let parts overlap.
    if (fnconf.gap_a < 0 || fnconf.gap_b < 0) {
        disp_error("The part spacing of FNCONF.DAT is negative.", 5);
        Fatal_exit();
    }
    grid_scale = fnconf.grid_scale > 0 ? fnconf.grid_scale : 1;
    gap_b = fnconf.gap_b;
    gap_a = fnconf.gap_a;
    const bool unitE = machine.unit[0] == 'E';
    // The file holds thousandths, so 2000 becomes a grid unit of 2.0. The test below refuses a
    // unit of 0 or less before lengths are converted with it.
    grid_unit = (unitE ? fnconf.grid_unit : fnconf.grid_unit_2) / 1000.0;
    if (!(grid_unit > 0)) {
        disp_error("The grid unit of FNCONF.DAT is 0.", 5);
        Fatal_exit();
    }
    array_margin = static_cast<float>(fnconf.array_margin / 1000.0);
    engine_flags = (fnconf.shape_options & 3) != 0 ? 1 : 0;

    Reset_nest_tables();

    const bool inch = strncasecmp(machine.unit, "engl", 4) == 0;
    inch_length = inch ? 1000 : 25400;
    clamp_reach_a = inch ? 60250 : 1530350;
    clamp_reach_b = inch ? 60500 : 1536700;
    const int32_t offsetF = inch ? 4724 : 119990, offsetE = inch ? 1575 : 40005;
    // For this clamp the bottom trim moves to the left side, and the larger of it and the dead
    // zone replaces a LEFT_TRIMMING setting. It has to happen before read_sheets, which works
    // left_trimming into each sheet record.
    if (machine.shuttle_clamp == 1 && NsIsQyMachine(machine.model, 8)) {
        left_trimming = std::max(int32_t{cfg.bottom_trim}, int32_t{machine.dead_zone_x});
        clamp_height = 0;
    } else {
        clamp_height = cfg.bottom_trim;
    }

    // The limits are still in thousandths here. Nest kind 2 converts them further down; nest kind
    // 1 later clears the clamp start and takes y_floor from clamp_height, so the raw values are
    // not used there as cells.
    zrn_limit_f = cfg.zrn_clamp_right + offsetF;
    zrn_limit_e = cfg.zrn_clamp_right - cfg.zrn_clamp_second + offsetE + offsetF;
    clamp_start_x = clamp_start_y = cfg.zrn_holddown_width;
    zrn_length_limit = cfg.blade_y;
    zrn_x_bound = cfg.zrn_dead_zone_x;
    y_floor = cfg.zrn_dead_zone_y;
    zrn_switch_1 = cfg.nest_y_oversized;
    zrn_switch_2 = cfg.trim_low_left;

    if (batch_run != 0 || cfg.fms_schedule != 0) {
        std::memset(pattern_prefix, 0, sizeof pattern_prefix);
        std::memcpy(pattern_prefix, head.schedule_name, ::strnlen(head.schedule_name, 6));
    } else {
        std::strcpy(pattern_prefix, blank_nesting != 0 || nest_kind == 2 ? "NCTZRN" : "NCTDAT");
    }

    if (nest_kind == 2) {
        if (cfg.zrn_clamp_left <= 0 || cfg.zrn_clamp_second <= 0 || cfg.zrn_clamp_right <= 0) {
            NsFMSError(911);
            Fatal_exit();
        }
        if (cfg.zrn_dead_zone_x <= 0 || cfg.zrn_dead_zone_y <= 0) {
            NsFMSError(912);
            Fatal_exit();
        }
    }

    // At most 6 characters are copied into the cleared array of 7, so the name stays terminated
    // even when the field in the record is full.
    std::memset(material_name, 0, sizeof material_name);
    std::memcpy(material_name, head.material, ::strnlen(head.material, 6));
    material_thickness = head.thickness;
    read_growth();

    // Fills parts_list and part_count, on which the geometry, the sorting and the loops below are
    // built. The records must also be sorted before regular_count is taken, since that is used as
    // the length of the leading block of regular parts.
    read_nsttmp();
    if (!Read_FNPARTS() || !Read_FPARTSR())
        Fatal_exit();
    if (nest_type == kNestTypeCombi && (!get_clamp_heigth() || !Read_lowest_laser()))
        Fatal_exit();
    Sort_parts();
    Set_variant_sizes();
    if (!Alloc_hole_effective())
        Fatal_exit();

    // Must come before the conversion in the next step, as it compares and stores thousandths.
    read_lowest_qvt();
    clamp_height = Milli_to_cells_up(clamp_height);
    if (nest_kind == 2) {
        zrn_limit_f = Milli_to_cells_up(zrn_limit_f);
        zrn_limit_e = Milli_to_cells_up(zrn_limit_e);
        zrn_length_limit = Milli_to_cells_up(zrn_length_limit);
        zrn_x_bound = Milli_to_cells_up(zrn_x_bound);
        y_floor = Milli_to_cells_up(y_floor);
        clamp_start_x = clamp_start_y = Milli_to_cells_up(clamp_start_x);
        zrn_width_limit = zrn_limit_f;
        zrn_x_limit = zrn_limit_e;
        zrn_y_limit = y_floor;
    }

    // The growth is registered in thousandths, while the part records hold cells by now: it
    // is taken in whole cells (rounded up, away from zero), so that a part shrinks by what its
    // spacing grows.
    const auto growth_cells = [](int32_t v) {
        return v >= 0 ? Milli_to_cells_up(v) : -Milli_to_cells_up(-v);
    };
    // With a growth of 2 cells in x, size_x shrinks by 2 and trim_x1 grows by 2, so the space the
    // part claims stays the same while its outline gets smaller.
    const int32_t growthX = growth_cells(growth_x), growthY = growth_cells(growth_y);
    regular_count = 0;
    bool anyRegular = false;
    // Runs over both orientation records of every part. The spacing goes into the records' own
    // margins here, so the later code that uses these margins must not add gap_a and gap_b once
    // more. The quantities are taken from the first record of each part only.
    for (int j = 0; j < 2 * part_count; ++j) {
        NsTmpRecord& r = parts_list[j];
        if (nest_kind == 2) {
            if (growthX > 0)
                r.trim_x1 += growthX;
            r.size_x -= growthX;
            if (growthY > 0)
                r.trim_y1 += growthY;
            else
                r.top_limit -= growthY;
            r.size_y -= growthY;
            // Both sides are in cells, and size_y already has its growth taken off.
            zrn_oversize[j] = r.size_y > zrn_length_limit ? 1 : 0;
        }
        r.trim_y1 += gap_a;
        r.top_limit += gap_a;
        r.trim_x1 += gap_b;
        if (cfg.nest_in_dead_zone != 0 && blank_nesting == 0)
            r.bottom_limit = clamp_height;
        // A part's own raise_to can lift its lower limit above the clamp height but cannot bring
        // it below.
        r.bottom_limit = std::max(r.bottom_limit, r.raise_to);
        if (j < part_count) {
            remaining_qty[j] = r.quantity;
            quantity_left[j] = r.quantity;
            if (r.filler == 0) {
                ++regular_count;
                if (r.quantity > 0)
                    anyRegular = true;
            }
        }
    }
    if (!anyRegular) {
        if (batch_run != 0)
            Set_batch_status(47);
        else
            NsFMSError(6);
        return -1;
    }
    build_group_list();

    // Must be decided before read_sheets, which chooses between the one configured sheet and the
    // stock by this flag.
    variable_sheet = batch_run != 0 && cfg.batch_conditional != 0 ? 1 : 0;
    sheet_preselect = cfg.one_sheet_size != 0 ? 1 : 0;
    if (read_sheets() != 0)
        return -1;
    sort_sheets();
    check_sheet_cells();

    if (nest_kind == 2) {
        // Neither bound of the clamp zone may lie inside the margin where nesting starts, and the
        // floor must clear the clamps as well. With a y_floor of 40, a clamp_start_y of 10 and a
        // clamp_height of 55, the floor becomes 55.
        zrn_x_bound = std::max(zrn_x_bound, clamp_start_x);
        y_floor = std::max({y_floor, clamp_start_y, clamp_height});
    } else {
        clamp_start_x = clamp_start_y = 0;
        y_floor = clamp_height;
    }
    if (Check_part_sizes() != 0)
        return -1;

    open_outputs();
    // The parts have been checked against the longest length by now, so the record gets the
    // primary length, from which the search starts.
    if (variable_sheet != 0) {
        sheet_table[0].length = cfg.primary_x;
        sheet_table[0].length_cells = Milli_to_cells_down(cfg.primary_x);
    }
    fill_window_first = fnconf.fill_window_first != 0 && any_first_orientation_hole() ? 1 : 0;
    std::memcpy(remaining_at_entry, remaining_qty, sizeof remaining_at_entry);
    return 0;
}

// ---- sheet pre-selection ----

std::vector<int32_t> Variable_sheet_steps() {
    const NsSetupRecord& cfg = NsConfiguration();
    std::vector<int32_t> lengths;
    for (int32_t length = cfg.batch_min_x;; length += cfg.batch_increment) {
        lengths.push_back(length);
        if (cfg.batch_increment <= 0 || length + cfg.batch_increment > cfg.batch_max_x ||
            lengths.size() >= 999)
            break;
    }
    lengths.push_back(int32_t{cfg.primary_x}); // a copy: the record is packed
    return lengths;
}

namespace {

// The whole job simulated on one sheet record alone, as the pattern loop would fix it.
struct SheetSimulation {
    int patterns = 0;
    bool below_minimum = false;
    bool below_variable = false; // a pattern below the variable-sheet ratio
    double used = 0, filler = 0, area = 0;
};

// Runs the pattern loop on one sheet without writing results and sums the used, filler and sheet
// areas. It changes remaining_qty and the sheet's count, which Preselect_sheet restores.
SheetSimulation simulate_sheet(int s, const int32_t* startRemaining, int32_t startCount) {
    const NsSetupRecord& cfg = NsConfiguration();
    static TrialRecord best;
    SheetSimulation out;
    std::memcpy(remaining_qty, startRemaining, sizeof remaining_qty);
    double lastUsed = 0, lastFiller = 0, lastArea = 0;
    const double sheetArea =
        static_cast<double>(sheet_table[s].length) * sheet_table[s].width / 1e6;
    const double cell = grid_unit * grid_unit;
    for (int round = 0; round < 999; ++round) {
        // Each round starts with the full stock of the sheet again, at least 1, so the simulation
        // asks how well the size suits the job and not whether the stock lasts for it.
        sheet_table[s].count = startCount > 0 ? startCount : 1;
        Get_best(best, s);
        const int32_t yield = Percent_to_thousandths(best.yield);
        if (yield == 0)
            break;
        const int32_t minimum = telm_switch != 0 && variable_sheet == 0 ? sheet_table[s].min_ratio
                                                                        : cfg.batch_min_ratio;
        // The two flags only record that some pattern was too poor; the simulation goes on, and
        // Preselect_sheet decides what a flag means.
        if (batch_run != 0 && yield < minimum)
            out.below_minimum = true;
        if (batch_run != 0 && yield < cfg.primary_min_ratio)
            out.below_variable = true;
        Fix_layout(best);
        int32_t copies[kMaxParts];
        int32_t repeats = 0;
        Pattern_repeats(repeats, copies);
        // Without this exit a layout that repeats zero times would take no pieces and come back in
        // the next round.
        if (repeats <= 0)
            break;
        for (int p = 0; p < part_count; ++p)
            remaining_qty[p] -= repeats * copies[p];
        const double cells =
            static_cast<double>(sheet_table[s].length_cells) * sheet_table[s].width_cells * cell;
        lastUsed = repeats * trial.yield / 100.0 * cells;
        lastFiller = repeats * trial.filler_ratio / 100.0 * cells;
        lastArea = repeats * sheetArea;
        out.used += lastUsed;
        out.filler += lastFiller;
        out.area += lastArea;
        ++out.patterns;
        if (!any_regular_remaining())
            break;
    }
    // The last pattern is left out of the ratio, because it holds whatever pieces remained and may
    // be nearly empty. Three repeats of a sheet of area 2 followed by one last sheet give an area
    // of 8, of which 6 is counted. A single pattern is kept, or nothing would be left to score.
    if (out.patterns > 1) {
        out.used -= lastUsed;
        out.filler -= lastFiller;
        out.area -= lastArea;
    }
    return out;
}

} // namespace

// Simulates the whole job on each sheet alone and returns the index of the best one, or -1 after
// reporting that none will do. The quantities and sheet counts are as before when it returns; for
// the variable sheet the chosen length stays in the record.
int Preselect_sheet(int& chosen) {
    chosen = -1;
    int32_t keptRemaining[kMaxParts];
    std::memcpy(keptRemaining, remaining_qty, sizeof keptRemaining);
    int32_t keptCounts[kMaxSheets];
    for (int s = 0; s < sheet_count; ++s)
        keptCounts[s] = sheet_table[s].count;
    preselect_running = 1;
    int32_t bestYield = 0, bestFiller = 0;
    bool anyPattern = false, rejected = false;
    // Scores one simulation of sheet s; true when it became the choice.
    const auto score = [&](int s, const SheetSimulation& sim) {
        if (sim.patterns == 0)
            return false;
        anyPattern = true;
        if (batch_run != 0 && sim.below_minimum && telm_switch == 0) {
            rejected = true;
            return false;
        }
        // Ratios are compared as whole thousandths of a percent, so 4.5 used of 6 gives 75000. The
        // filler share decides between equal yields, and a full tie keeps the earlier candidate.
        // Since the best values start at 0, a simulation that scores 0 in both is never chosen.
        const int32_t y = sim.area > 0 ? static_cast<int32_t>(sim.used / sim.area * 100 * 1000) : 0;
        const int32_t f =
            sim.area > 0 ? static_cast<int32_t>(sim.filler / sim.area * 100 * 1000) : 0;
        if (!(y > bestYield || (y == bestYield && f > bestFiller)))
            return false;
        chosen = s;
        bestYield = y;
        bestFiller = f;
        return true;
    };
    if (batch_run != 0 && variable_sheet != 0) {
        // The one variable sheet: its length is stepped as the search steps it, and the length
        // of the chosen round stays in the sheet record.
        SheetRecord& rec = sheet_table[0];
        const auto simulate_length = [&](int32_t length) {
            rec.length = length;
            rec.length_cells = Milli_to_cells_down(length);
            return simulate_sheet(0, keptRemaining, keptCounts[0]);
        };
        int32_t chosenLength = rec.length;
        const SheetSimulation first = simulate_length(rec.length);
        score(0, first);
        // The primary length is enough when all its patterns reach both ratios. Otherwise every
        // step is scored too, in competition with the primary length if that was not rejected.
        if (first.patterns == 0 || first.below_minimum || first.below_variable) {
            for (const int32_t length : Variable_sheet_steps())
                if (score(0, simulate_length(length)))
                    chosenLength = length;
        }
        // The simulations leave the last tried length in the record, so the chosen one is written
        // back, in thousandths and in cells together.
        rec.length = chosenLength;
        rec.length_cells = Milli_to_cells_down(chosenLength);
    } else {
        for (int s = 0; s < sheet_count; ++s)
            score(s, simulate_sheet(s, keptRemaining, keptCounts[s]));
    }
    preselect_running = 0;
    std::memcpy(remaining_qty, keptRemaining, sizeof keptRemaining);
    for (int s = 0; s < sheet_count; ++s)
        sheet_table[s].count = keptCounts[s];
    if (chosen < 0) {
        // Code 43 is for a job that could be nested but only below the minimum ratio; 44 covers
        // the cases where no sheet gave a usable pattern.
        if (batch_run != 0)
            Set_batch_status(!anyPattern ? 44 : (rejected ? 43 : 44));
        else
            NsFMSError(8);
        return -1;
    }
    return chosen;
}

// ---- closing ----

namespace {

// Closes a result file written through the data library with its record count; a failure ends
// the run after the library's message. The file is forgotten first, so that the fatal exit's
// closing does not close it again.
void close_counted(FILE*& file, int count, int (*close)(FILE*, int)) {
    if (file == nullptr)
        return;
    FILE* f = file;
    file = nullptr;
    if (!close(f, count)) {
        NsReportPendingError();
        Fatal_exit();
    }
}

} // namespace

// Completes the result files at the end of a run that was not cut short by a fatal exit, including
// one that failed in an orderly way. The count of FNLOC.DAT goes over the placeholder at the start
// of the file, and only the commit puts the new file in the place of the old one.
void Last_process() {
    close_counted(ptrn_file, ptrn_count, NsClose_w_NSTPTRN);
    close_counted(qnty_file, qnty_count, NsClose_w_NSTQNTY);
    if (fnloc_file != nullptr) {
        if (std::fseek(fnloc_file, 0, SEEK_SET) != 0) {
            disp_error("Last_process  FNLOC seek failed.", 42);
            Fatal_exit();
        }
        if (std::fwrite(&fnloc_count, sizeof fnloc_count, 1, fnloc_file) != 1) {
            disp_error("Last_process  FNLOC write num_rec failed.", 43);
            Fatal_exit();
        }
        fnloc_file = nullptr;
        if (!fnloc_replacement.commit()) {
            disp_error("Last_process  FNLOC close failed.", 44);
            Fatal_exit();
        }
    }
    close_counted(loc_file, loc_count, NsClose_w_NSTLOC);
}

// The closing used by the fatal exit. It only reports errors and does not call Fatal_exit itself,
// since it already runs inside one. Each pointer is cleared after its file, so a second call finds
// nothing to close.
void Close_files() {
    // The record counts stay as the files were opened with (0).
    if (ptrn_file != nullptr && !NsClose_NSTPTRN(ptrn_file))
        NsReportPendingError();
    ptrn_file = nullptr;
    if (qnty_file != nullptr && !NsClose_NSTQNTY(qnty_file))
        NsReportPendingError();
    qnty_file = nullptr;
    if (loc_file != nullptr && !NsClose_NSTLOC(loc_file))
        NsReportPendingError();
    loc_file = nullptr;
    // Put in place with the count it was opened with (0), as the other result files.
    if (fnloc_file != nullptr && !fnloc_replacement.commit())
        disp_error("Close_files  FNLOC failed.", 46);
    fnloc_file = nullptr;
    if (trace_file != nullptr)
        std::fclose(trace_file);
    trace_file = nullptr;
}

void Show_progress(int pattern) {
    char text[256];
    std::snprintf(text, sizeof text, "%3d %s", pattern, "Pattern(s) nested");
    if (progress_hook != nullptr)
        progress_hook(text);
    if (progress_pause_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(progress_pause_ms));
}

// A batch run that ends with a failure also gets its code here; it depends on whether any pattern
// was accepted, not on the cause of the failure.
int Next_program_code() {
    if (batch_run != 0) {
        if (patterns_accepted == 0)
            return kExitBatchNoPattern;
        if (blank_nesting != 0)
            return kExitBatchBlankDone;
        return kExitBatchDone;
    }
    return kExitInteractiveDone;
}

// ---- the worker ----

namespace {

// Runs one job from reading the machine file to closing the results. Failures set a flag instead
// of returning, so that the output files are still made and completed and a batch run still gets
// its final status.
int run_worker() {
    telm_switch = strcasecmp(command_line, "/TELM") == 0 ? 1 : 0;
    NsReadConfiguration();
    // The trace goes into the program folder, the current folder of every start the chain makes,
    // not into whatever folder the engine was started from.
    std::string tracePath;
    NsMakeBinPath("temp.txt", tracePath);
    trace_file = textfile::open(tracePath, "w");
    // The state of an earlier run in the same process is dropped first; a leftover outputs_opened
    // would keep this run from making its files.
    ptrn_file = qnty_file = loc_file = fnloc_file = nullptr;
    fnloc_replacement.abandon();
    outputs_opened = false;
    patterns_fixed = patterns_accepted = 0;
    fnloc_count = ptrn_count = qnty_count = loc_count = 0;

    bool failed = false;
    if (!NsReadCurMachine()) {
        NsReportPendingError();
        failed = true;
    } else {
        batch_run = NsCurMachineHead().batch != 0 ? 1 : 0;
        blank_nesting = NsCurMachineHead().blank_nesting != 0 ? 1 : 0;
        if (batch_run != 0)
            Set_batch_status(-1);
        char text[256];
        if (NsGetMessageText(text, sizeof text, 894) < 0)
            NsFMSError(-1, "Can not get message for ESC key input");
    }
    // The value -1 leaves the choice of the sheet to Get_best in every round; after a
    // pre-selection it is the index of the one sheet to use.
    int sheet = -1;
    if (!failed && Nest_main() != 0)
        failed = true;
    // The pre-selection already nests true shapes, so the table has to exist before it. The test
    // for an empty table below then avoids building it a second time.
    if (!failed && sheet_preselect != 0) {
        if (true_shape != 0)
            Make_Hparts();
        if (Preselect_sheet(sheet) < 0)
            failed = true;
    }
    if (!failed) {
        if (true_shape != 0 && Hparts.empty())
            Make_Hparts();
        static TrialRecord best;
        for (;;) {
            // A job whose last part was used up by the 999th pattern is complete.
            if (!any_regular_remaining())
                break;
            if (patterns_fixed >= kNsMaxPatterns) {
                if (batch_run != 0)
                    Set_batch_status(41);
                else
                    NsFMSError(1);
                failed = true;
                break;
            }
            trace("call Get_best");
            step_area_calls = 0;
            Get_best(best, sheet);
            trace("return Get_best");
            if (Percent_to_thousandths(best.yield) == 0) {
                if (batch_run != 0)
                    Set_batch_status(42);
                else
                    NsFMSError(2);
                failed = true;
                break;
            }
            // The best round of the variable sheet may have had another length than the record
            // holds now. Both the layout and its length are put back before Fix_pattern works with
            // them.
            if (batch_run != 0 && variable_sheet != 0 && variable_best_saved != 0) {
                best = variable_best;
                sheet_table[best.sheet].length = variable_best_length;
                sheet_table[best.sheet].length_cells = Milli_to_cells_down(variable_best_length);
            }
            // The pattern count and the sum of open pieces are noted here to recognise a round
            // that wrote a pattern but took no piece. A round that wrote no pattern is not caught
            // by that test.
            const int32_t before = ptrn_count;
            int32_t left = 0;
            for (int i = 0; i < part_count; ++i)
                left += remaining_qty[i];
            ++patterns_fixed;
            trace("call Fix_pattern");
            Fix_pattern(patterns_fixed, best);
            trace("return Fix_pattern");
            // A diagnostic line for the benchmark; nothing else reads it.
            if (print_step_area_calls) {
                std::printf("pattern %d: %lld Step_area_nest calls\n", patterns_fixed,
                            static_cast<long long>(step_area_calls));
                std::fflush(stdout);
            }
            Show_progress(patterns_fixed);
            int32_t after = 0;
            for (int i = 0; i < part_count; ++i)
                after += remaining_qty[i];
            // A pattern that took nothing would be fixed again and again: no pattern is possible.
            if (ptrn_count > before && after == left) {
                if (batch_run != 0)
                    Set_batch_status(42);
                else
                    NsFMSError(2);
                failed = true;
                break;
            }
        }
    }
    // A run that failed before its output files were made still leaves empty ones, so that no
    // result of an earlier run is taken for this one's.
    if (!outputs_opened)
        open_outputs();
    Last_process();
    if (trace_file != nullptr)
        std::fclose(trace_file);
    trace_file = nullptr;
    if (batch_run != 0)
        Set_batch_status(-2);
    // A failed interactive run leaves through Fatal_exit, which Nest_thread has set to throw, so
    // control does not return past that call. A failed batch run returns a code like a finished
    // one, since its parts already carry the status.
    if (!failed || batch_run != 0)
        return Next_program_code();
    Fatal_exit();
}

} // namespace

namespace {

// The fatal exit's closing in a run: a run that ends before its output files were made still
// leaves empty ones, so that no result of an earlier run is taken for this one's.
void close_run_files() {
    if (!outputs_opened)
        open_outputs();
    Close_files();
}

} // namespace

// Runs the worker so that a fatal error ends the job and not the process: Fatal_exit closes the
// files through close_run_files and throws a WorkerExit, whose code becomes the result. Both
// settings are taken back before returning, so that a later fatal exit outside a run behaves as
// usual.
int Nest_thread() {
    Set_fatal_close_files(close_run_files);
    Set_fatal_throws(true);
    int code = kExitFatal;
    try {
        code = run_worker();
    } catch (const process::WorkerExit& e) {
        code = e.code;
    }
    Set_fatal_throws(false);
    Set_fatal_close_files(nullptr);
    return code;
}

// Brings the globals back to their values before any run, so that one process can run several jobs
// in turn. The hooks, the pause and command_line are not touched here, as they belong to the
// caller.
void Reset_run_state() {
    Reset_fnstate();
    Reset_part_table();
    Reset_nest_tables();
    Reset_trial_state();
    Hparts.clear();
    hole_effective.clear();
    hole_filled.clear();
    processed_mark = 0;
    hole_filled_fresh = 1;
    coarse_grid = nullptr;
    dead_zone_trial = 0;
    cut_position = -1;
    std::memset(batpart_table, 0, sizeof batpart_table);
    std::memset(sheet_table, 0, sizeof sheet_table);
    sheet_count = 0;
    batch_run = blank_nesting = telm_switch = true_shape = variable_sheet = 0;
    sheet_preselect = fill_window_first = 0;
    clamp_height = clamp_start_x = clamp_start_y = zrn_x_bound = y_floor = 0;
    zrn_limit_f = zrn_limit_e = zrn_length_limit = 0;
    zrn_switch_1 = zrn_switch_2 = 0;
    std::memset(pattern_prefix, 0, sizeof pattern_prefix);
    std::memset(material_name, 0, sizeof material_name);
    material_thickness = growth_x = growth_y = 0;
    std::memset(remaining_qty, 0, sizeof remaining_qty);
    std::memset(zrn_oversize, 0, sizeof zrn_oversize);
    patterns_fixed = patterns_accepted = 0;
    fnloc_count = ptrn_count = qnty_count = loc_count = 0;
    ptrn_file = qnty_file = loc_file = fnloc_file = nullptr;
    fnloc_replacement.abandon();
    step_area_calls = 0;
    trial = TrialRecord{};
    // Not every start value is 0: an index uses -1 for none, split and gap_fill_switch start
    // switched on, and the two trimmings below use -1 for not set, because 0 would be a real trim.
    trial.first_part = -1;
    split = gap_fill_switch = 1;
    true_shape_fill = preselect_running = fillers_left_flag = 0;
    variable_best_saved = 0;
    left_trimming = right_trimming = -1;
}
