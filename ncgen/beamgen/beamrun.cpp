// BeamGen's run.
#include "ncgen/beamgen/beamrun.h"

#include "ncgen/beamgen/beamframe.h"
#include "ncgen/beamgen/beamjob.h"
#include "ncgen/beamgen/beammacros.h"
#include "ncgen/beamgen/beamsetup.h"
#include "ncgen/beamgen/beamstatements.h"
#include "ncgen/beamgen/beamsubprog.h"
#include "ncgen/beamgen/beamwords.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/partfile.h"
#include "ncgen/core/run.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/textutil.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using H = PatHandler;

void beamBanner(const char* programPath) {
    std::printf("\n%s for FS-16, %s", programPath, "Version 1.04 12-08-1997.");
    std::printf("\nNC program generator for FS-16 laser machines.");
    std::printf("\nUsage : BEAMGEN /nest input_output_file_name O_number\n");
}

// An empty folder stays empty, so a file name added to it remains relative instead of pointing at
// the drive's root.
std::string beamWithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Reads the record's bytes straight into memory, so R must be a plain structure with the file's
// layout. A short read returns false but may leave the record partly filled; callers test the
// result before using it.
template <class R> bool beamRead(FILE* file, R& record) {
    return std::fread(&record, 1, sizeof record, file) == sizeof record;
}

// The first reading of FNCONF.DAT: the rewrite and N-number switches. Its messages do not stop
// the run; the switches then stay 0.
void beamReadRewriteSwitches() {
    BeamState& b = beam_state();
    const std::optional<std::string> data = NstRegi_getenv("FMS_DATA");
    if (!data) {
        disp_error("Environment FMS_DATA is not set!\n");
        return;
    }
    const std::string path = beamWithBackslash(*data) + "FNCONF.DAT";
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        wfcermsg(path.c_str(), "file open error");
        return;
    }
    NsFnConfRecord record{};
    const bool read = beamRead(file, record);
    std::fclose(file);
    if (!read) {
        wfcermsg(path.c_str(), "file read error");
        return;
    }
    b.rewriteSwitch = record.sub_program_mode;
    b.nNumberSwitch = record.sub_program_seq;
    // The sub-program base is needed only when beamRun will call beam_rewrite_subprograms at its
    // end.
    if (b.rewriteSwitch == 1)
        beam_read_sub_base();
}

// Clamp avoidance is off only on a shuttle-clamp machine of the QY list.
void beamDecideClampAvoidance() {
    // Needs the machine from beam_read_current_machine. The model is passed with its field size,
    // and the result is copied to the core's job as well.
    BeamState& b = beam_state();
    b.clampAvoidance =
        !(b.current.shuttle_clamp == 1 && NsIsQyMachine(b.current.model, sizeof b.current.model));
    gen_job().avoidOption = b.clampAvoidance;
}

// The second reading of FNCONF.DAT (the cutting and condition-number switches by the current
// machine's unit; 0 when it cannot be read) and NSTSETUP.DAT's bytes 100 and 135.
void beamReadSwitches() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    job.dataFolder = beamWithBackslash(
        NstRegi_getenv("FMS_DATA").value_or("C:\\KTV9R\\FMS\\DATA\\"));
    // Both switches are cleared first, so a file that cannot be opened or is too short leaves them
    // at 0.
    job.cuttingSwitch = 0;
    job.conditionSwitch = 0;
    FILE* file = textfile::open(job.dataFolder + "FNCONF.DAT", "rb");
    if (file) {
        NsFnConfRecord record{};
        if (beamRead(file, record)) {
            std::memcpy(&job.fnconf, &record, sizeof job.fnconf);
            // The unit comes from the current machine because the job's own .LMT is read later, in
            // beamJobSetup. The view is bounded by the field size, as a fixed-width field may have
            // no zero byte.
            const bool metric = ncgen::beginsNoCase(
                std::string_view(b.current.unit, sizeof b.current.unit), "METR");
            job.cuttingSwitch = static_cast<std::int8_t>(metric ? record.arc_ij_2 : record.arc_ij);
            job.conditionSwitch = static_cast<std::int8_t>(
                metric ? record.use_cut_condition_2 : record.use_cut_condition);
        }
        std::fclose(file);
    }
    // A single part uses condition numbers whatever FNCONF.DAT says, so this must follow the
    // reading above.
    if (job.atf)
        job.conditionSwitch = 1;
    b.m707 = job.fnconf.shuttle_m707;
    // Fills job.setup, which the next three switches are taken from. A laser_code_flags value of 3
    // turns on both omitUnchanged and sheetEnd, while 2 turns on sheetEnd alone.
    read_setup_record();
    b.unloadMove = job.setup.unloader == 1 && job.fnconf.manual_unload == 1;
    b.omitUnchanged = (job.setup.laser_code_flags & 1) != 0;
    b.sheetEnd = (job.setup.laser_code_flags & 2) != 0;
}

// The head and machine record of the .LMT (its tool records are not read).
void beamReadPartFile() {
    GenJob& job = gen_job();
    job.gmtPath = job.jobPath + job.variant->partFileExtension;
    FILE* file = textfile::open(job.gmtPath, "rb");
    if (!file)
        gen_fail(job.gmtPath, " file open error\n");
    NsGmtHead head{};
    _machine machine{};
    // The machine record directly follows the head, so it is tried only after a full head. The two
    // results are kept apart to tell which record was short.
    const bool headRead = beamRead(file, head);
    const bool machineRead = headRead && beamRead(file, machine);
    // The file is closed before the checks because gen_fail ends the run. The job receives the
    // records only when both are complete.
    std::fclose(file);
    if (!headRead)
        gen_fail(job.gmtPath, " file read error ... header data\n");
    if (!machineRead)
        gen_fail(job.gmtPath, " file read error ... machine data\n");
    std::memcpy(&job.head, &head, sizeof job.head);
    std::memcpy(&job.machine, &machine, sizeof job.machine);
}

// Compares only the prefix's own length, so the field needs no zero byte. A prefix longer than the
// field cannot match.
bool beamFieldBegins(const char* field, std::size_t width, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return n <= width && std::strncmp(field, prefix, n) == 0;
}

void beamJobValues() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    const NsGmtHead& head = job.head;
    const _machine& m = job.machine;
    job.material = ncgen::cutAfterLastVisible(nsfield::str(head.material));
    // The head holds thousandths, so 1200 becomes 1.2. A head without a thickness counts as 0.03.
    job.thickness = head.thickness == 0 ? 0.03f : static_cast<float>(head.thickness * 0.001);
    job.metric = head_is_metric(head);
    for (int i = 0; i < 4; ++i)
        job.clamps[i] = head.clamp_x[i];
    // The family comes from the start of the controller name, with 6 for a name that matches
    // neither prefix. Stored macros depend on it, since their block limit applies to family 3000.
    job.family = beamFieldBegins(m.controller, sizeof m.controller, "480T")    ? 200
                 : beamFieldBegins(m.controller, sizeof m.controller, "5170N") ? 3000
                                                                               : 6;
    job.corvel = beamFieldBegins(m.model, sizeof m.model, "CRV");
    b.digits = m.model_digit;
    // The finer origin (ten-thousandths) counts when it lies beyond the plain one in both axes.
    if (m.origin_x > m.size_x && m.origin_y > m.size_y) {
        b.originX = m.origin_x * 0.0001;
        b.originY = m.origin_y * 0.0001;
    } else {
        // Both axes switch together: if either fails the test, both take the machine record's
        // sizes, so 50000 gives 50.0.
        b.originX = m.size_x * 0.001;
        b.originY = m.size_y * 0.001;
    }
}

// The job's records are read first because the opening comments and the O line are written from a
// job that must already have its unit and values.
void beamJobSetup() {
    beam_read_job();
    open_source();
    open_nc_text();
    print_text("\n");
    beam_setup_comments();
    put_o_line();
}

} // namespace

void beam_read_job() {
    GenJob& job = gen_job();
    job.laser.lastE = -1;
    beamReadPartFile();
    beamJobValues();
    laser_tables_setup();
    // The laser clamp zone widened once for the rapid moves' detour.
    const std::int32_t widen = job.metric ? 635 : 250;
    // The widening is 0.635 mm or 0.25 inch in thousandths. It is added to the record just read
    // from the .LMT, so calling beam_read_job again does not add it twice.
    job.machine.dead_zone_x += widen;
    job.machine.dead_zone_y += widen;
    // The position starts at the machine record's sizes, not at the finer origin that
    // beamJobValues may have chosen for "G90G92".
    job.curX = static_cast<float>(job.machine.size_x * 0.001);
    job.curY = static_cast<float>(job.machine.size_y * 0.001);
}

void beam_conversion() {
    GenJob& job = gen_job();
    // Block 0 holds the main program. Without lines in it, the position is set just behind the
    // source head and the loop below does nothing.
    const long mainOffset = job.blockLines[0] > 0 ? job.blockOffset[0] : sizeof(NsSourceHead);
    if (std::fseek(job.src, mainOffset, SEEK_SET) != 0)
        gen_source_fail(" file seek error ... conversion\n");
    if (job.unloaderMode2) {
        // The file is opened only to see whether it exists; nothing is read from it.
        FILE* qvt = textfile::open(job.dataFolder + "NSTPTRN.QVT", "rb");
        if (qvt) {
            std::fclose(qvt);
            put_code_block("M360");
        }
    }
    for (int i = 0; i < job.blockLines[0]; ++i) {
        src_read();
        const int pattern = current_pattern();
        // The line has to be read before this test, because pattern 316 may still come ahead of
        // the start block.
        if (job.lastKind == 292 && pattern != 316)
            beam_start_block();
        put_block_tool_mark();
        const int macro = beam_macro_number();
        // Storage 0 means the macro has yet to be written. beam_macro_ctl handles the call line
        // too and moves the source back behind it, so the line must not be dispatched again. An
        // inline macro gets its storage set back to 0 in beamMacroMerge, so its next call comes
        // here again.
        if (macro != 0 && job.macros[macro].storage == 0 && beam_calls_macro(pattern)) {
            beam_macro_ctl(macro);
            continue;
        }
        if (job.multiplePart && pattern != 23) {
            // Cleared before the write, so a run of pattern 23 lines is closed by a single clear.
            job.multiplePart = false;
            put_g98_clear();
        }
        pat_dispatch();
    }
}

namespace {

void beamRun(int argc, char** argv) {
    GenJob& job = gen_job();
    beam_reset();
    job.laserRapidMove = beam_rapid_move;
    if (argc == 2 && ncgen::equalNoCase(argv[1], "/ver")) {
        job.variant->printBanner(argv[0]);
        // The banner run ends by exception with code 1, the same code that the program's usage
        // text gives for a finished run.
        throw GenExit{1};
    }
    // "/nest" takes one optional flags argument and no more, while "/ATF" accepts further
    // arguments that are not used here. Past the rejection, argv[2] and argv[3] are sure to exist.
    const bool nest = (argc == 4 || argc == 5) && ncgen::equalNoCase(argv[1], "/nest");
    const bool atf = argc >= 4 && ncgen::equalNoCase(argv[1], "/ATF");
    if (!nest && !atf)
        reject_command_line(argc, argv, " ");
    split_path(argv[2]);
    job.jobPath = job.jobFolder + job.jobBase;
    std::sscanf(argv[3], "%d", &job.oNumber);
    job.atf = atf;
    if (nest && argc == 5)
        job.outFlags = argument_number(argv[4]);

    // Failures in this first reading leave the run going, but without the current machine it
    // stops. The clamp decision, the batch flag and the unit test in beamReadSwitches all use that
    // machine, so they come after it.
    beamReadRewriteSwitches();
    if (!beam_read_current_machine())
        gen_fail_text("Error reading current machine.");
    beamDecideClampAvoidance();
    NsReadConfiguration();
    BeamState& b = beam_state();
    b.batch = b.currentHead.batch != 0;
    // A batch job carries its pattern number in the last two characters of its name: "NEST07"
    // passes "07".
    if (b.batch && job.jobBase.size() >= 2)
        job.batchPattern = argument_number(job.jobBase.c_str() + job.jobBase.size() - 2);
    beamReadSwitches();

    beamJobSetup();
    src_header();
    beam_material_comment();
    beam_conversion();
    job_close();
    // The NC text is committed before the sub-program rewrite, which is the last step and runs
    // only with its switch on.
    commit_nc_text();
    if (b.rewriteSwitch == 1)
        beam_rewrite_subprograms();
}

// BeamGen's one table: the program frame and the laser statements; the beam switch of the laser
// converter (331: M103, M104) as ComboGen's laser table reads it.
const PatRow kBeamRows[] = {
    {9, H::BeamMCode},       {28, H::BeamEnd},        {29, H::BeamUnload},
    {300, H::BeamStatement}, {301, H::BeamStatement}, {302, H::BeamStatement},
    {303, H::BeamStatement}, {304, H::BeamStatement}, {305, H::BeamStatement},
    {306, H::BeamStatement}, {307, H::BeamStatement}, {308, H::BeamStatement},
    {309, H::BeamStatement}, {312, H::BeamStatement}, {313, H::BeamStatement},
    {314, H::BeamStatement}, {315, H::BeamStatement}, {316, H::BeamStatement},
    {317, H::BeamEnd},       {318, H::BeamStatement}, {321, H::BeamStatement},
    {330, H::BeamStatement}, {331, H::LaserMCodes},   {333, H::BeamStatement},
    {334, H::BeamStatement}, {335, H::BeamStatement}, {336, H::BeamStatement},
    {337, H::BeamStatement}, {338, H::BeamStatement}, {339, H::BeamStatement},
};

} // namespace

bool beam_read_current_machine() {
    BeamState& b = beam_state();
    const std::optional<std::string> data = NstRegi_getenv("FMS_DATA");
    if (!data) {
        disp_error("BeamGen - fail to get FMS_DATA from registry");
        return false;
    }
    FILE* file = textfile::open(beamWithBackslash(*data) + "nst.pr", "rb");
    if (!file)
        return false;
    // Usually fewer records are read than the table holds, so the remaining entries are kept at
    // zero.
    std::memset(b.currentTools, 0, sizeof b.currentTools);
    bool ok = beamRead(file, b.currentHead) && beamRead(file, b.current);
    int n = b.current.station_count;
    // A machine version below 2.00, or a station count under the minimum, still has the minimum
    // number of tool records to read before the tail.
    if (NsMachineVersionBelow(b.current, "2.00") || n < kNsMinToolRecords)
        n = kNsMinToolRecords;
    // The table holds 99 records: a machine that announces more is refused, not cut.
    if (n > kNsToolTableSize)
        ok = false;
    for (int i = 0; ok && i < n; ++i)
        ok = beamRead(file, b.currentTools[i]);
    // The tail is read only to confirm that the file is complete; its values are dropped.
    NsOffsetData tail{};
    ok = ok && beamRead(file, tail);
    std::fclose(file);
    return ok;
}

// Called by the core through the variant's ownHandler. Pattern 336 shares the BeamStatement
// handler with the other laser patterns, so the pattern number is what sends it to the macro code.
void beam_own_handler(PatHandler handler) {
    switch (handler) {
    case H::BeamMCode:
        return beam_m_code();
    case H::BeamEnd:
        return beam_end();
    case H::BeamUnload:
        return beam_unload();
    default:
        if (current_pattern() == 336)
            return beam_macro_statement();
        return beam_statement(current_pattern());
    }
}

const GenVariant& beamGenVariant() {
    // Built once at the first call, so the returned reference stays valid for the whole run.
    static const GenVariant variant = [] {
        GenVariant v{};
        v.printBanner = beamBanner;
        v.tableA = {nullptr, 0, kBeamRows,
                    static_cast<int>(sizeof kBeamRows / sizeof kBeamRows[0])};
        // Both tables hold the same rows, so a pattern gets the same handler from either one.
        v.tableB = v.tableA;
        v.permPath = NsMakePermPath;
        v.prescanPattern90 = false;
        v.putWord = beam_put_word;
        v.combinationSetup = false;
        v.laserHeadAt48 = false;
        v.ownHandler = beam_own_handler;
        v.dispatch = beam_dispatch;
        v.macroStartSize80 = true;
        v.macroBlocksOnly = true;
        v.sourceExtension = ".LRC";
        v.partFileExtension = ".LMT";
        v.ncExtension = ".LCD";
        v.repeatedMAlwaysDropped = true;
        v.laserDetourEveryClamp = true;
        // These values are matched to the fields by position, so their order must follow the
        // structure's declaration.
        v.laserTables = {
            "LASER_PARAM",
            "C:\\LASER\\PARAM\\",
            "LASER",
            "Can't open Laser Parameter Table ",
            "Can't read Laser Parameter Table ",
            "Fail to get LASER from registry",
            "Fatal error: Cannot get LASER from registry",
        };
        return v;
    }();
    return variant;
}

int beamgen_main(int argc, char** argv) {
    // beamRun leaves early by throwing GenExit, so it has to run inside this guard and not be
    // called directly.
    return ncgen_guarded(argc, argv, beamGenVariant(), beamRun);
}
