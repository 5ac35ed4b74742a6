// TurretGen's run.
#include "ncgen/turretgen/turretrun.h"

#include "ncgen/core/headers.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/partfile.h"
#include "ncgen/core/run.h"
#include "ncgen/core/source.h"
#include "ncgen/core/textutil.h"
#include "ncgen/turretgen/layer.h"
#include "ncgen/turretgen/macros.h"
#include "ncgen/turretgen/plasma.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using H = PatHandler;

void turretBanner(const char* programPath) {
    std::printf("\nU.S.Velmor %s for Corvel  %s", programPath, kGenVersion);
    std::printf("\nUsage : TT");
    std::printf("\n      or");
    std::printf("\nUsage : TT  input.SRC  output.GCD[GMT]\n");
    std::printf("\n      or");
    std::printf("\nUsage : TurretGen /nest input_output_file_name O_number");
    std::printf("\n");
}

// A named setting begins with "1".
bool settingOn(const char* name) {
    const std::optional<std::string> value = NstRegi_getenv(name);
    return value && !value->empty() && (*value)[0] == '1';
}

// The start of the NC text: the O line at the very top with "O_AT_TOP", else an empty line first.
void startText() {
    const GenJob& job = gen_job();
    if (!(settingOn("O_AT_TOP") && job.oNumber != -1))
        print_text("\n");
    put_o_line();
}

void readConfiguration() {
    GenJob& job = gen_job();
    job.dataFolder = NstRegi_getenv("FMS_DATA").value_or("C:\\KTV9R\\FMS\\DATA\\");
    read_fnconf_record();
    if (!read_setup_record())
        gen_fail("NSTSETUP.DAT", "read error");
}

// The headers come after the O line here; the plain one stays away when NSTSETUP.DAT asks for it
// at every program start instead (bytes 170 and 253).
void putHeader() {
    const GenJob& job = gen_job();
    if (job.outFlags & 4)
        put_qm540g_header();
    else if ((job.outFlags & 1) && !(job.setup.nest_type == 1 && job.setup.legacy_flags != 0))
        put_header_comments();
}

void jobSetup(bool directForm) {
    GenJob& job = gen_job();
    read_clamp_options();
    job.plasmaPostOnly = settingOn("PLASMA_UPOST_ONLY");
    read_part_file();
    open_source();
    if (directForm)
        gmt_copy(job.jobPath + ".GMT");
    open_nc_text();
    startText();
    readConfiguration();
    putHeader();
}

// QX machines hand the finished job to SHEETOUT, which takes the process's place; its exit code
// ends the run.
void handOver() {
    const GenJob& job = gen_job();
    const std::string_view name(job.head.machine_name, sizeof job.head.machine_name);
    if (!ncgen::beginsNoCase(name, "QX"))
        return;
    const std::string path = job.jobFolder + job.jobBase;
    std::fflush(nullptr);
    // Like every child, it is started by name from the program folder.
    const std::string bin = NstRegi_getenv("FMS_BIN").value_or("C:\\KTV9R\\FMS\\BIN\\");
    if (winpath::setCurrentFolder(bin))
        process::replace("SHEETOUT", {path});
    const std::string error = std::string("SHEETOUT ") + std::strerror(errno);
    wfcermsg("EXEC failed ", error.c_str());
}

void run(int argc, char** argv) {
    GenJob& job = gen_job();
    if (argc == 2 && ncgen::equalNoCase(argv[1], "/ver")) {
        job.variant->printBanner(argv[0]);
        throw GenExit{1};
    }
    const bool directForm = argc == 3;
    const bool nestForm = argc == 4 && ncgen::equalNoCase(argv[1], "/nest");
    if (!directForm && !nestForm && argc != 7)
        reject_command_line(argc, argv, "");
    // The output names come from argument 2; the direct form then reads its input from argument 1.
    split_path(argv[2]);
    job.jobPath = job.jobFolder + job.jobBase;
    if (directForm) {
        split_path(argv[1]);
    } else {
        // A decimal integer: the leading digits (with a sign), 0 when there are none.
        job.oNumber = argument_number(argv[3]);
    }
    if (argc == 7)
        read_long_form(argv);
    jobSetup(directForm);
    src_header();
    conversion();
    job_close();
    if (job.outFlags & 2)
        put_setup_sheet();
    commit_nc_text();
    handOver();
}

// The pattern rows only TurretGen has, or where its handler differs; the other punching rows
// are the shared ones (44 patterns in all).
const PatRow kTurretOwnRows[] = {
    {5, H::G34},
    {9, H::MCodeWithPlasma},
    {43, H::PlasmaRapid},
    {44, H::PlasmaLine},
    {45, H::PlasmaLineByAngle},
    {47, H::PlasmaArc},
    {48, H::HeadSwitch},
    {170, H::G170},
    {192, H::M692M693},
    {200, H::RapidWithTool},
    {201, H::G01Move},
    {202, H::G02G03Move},
    {203, H::G00Block},
};

// Pattern 86's fault texts.
const char* const kMarkingTexts[8] = {
    "Missing X value in source file ",
    "Missing Y value",
    "Marking code not present I",
    "Invalid marking code I",
    "Invalid marking code J",
    "Invalid marking code K",
    "Missing P value ",
    "Missing Q value in source file ",
};

} // namespace

void turret_perm_path(std::string_view name, std::string& out) {
    out = NstRegi_getenv("Save Punch KTV9R_PERM").value_or("C:\\KTV9R\\PERM\\");
    out += name;
}

const GenVariant& turretGenVariant() {
    static const GenVariant variant = [] {
        GenVariant v{};
        v.printBanner = turretBanner;
        v.tableA = {kGenPunchRows, kGenPunchRowCount, kTurretOwnRows,
                    static_cast<int>(sizeof kTurretOwnRows / sizeof kTurretOwnRows[0])};
        v.tableB = v.tableA;
        v.permPath = turret_perm_path;
        v.prescanPattern90 = false;
        v.kalderStartSkips[0] = 9;
        v.kalderStartSkips[1] = 27;
        v.kalderStartSkips[2] = 85;
        v.putWord = turret_put_word;
        v.putBlock = turret_put_block;
        v.putMcodesBefore = turret_put_mcodes_before;
        v.putMcodesAfter = turret_put_mcodes_after;
        v.combinationSetup = false;
        v.splitPrefix = "62K8";
        v.laserHeadAt48 = false;
        v.lorkaStart = true;
        v.startAOnlyPositive = true;
        v.ownHandler = turret_own_handler;
        v.endM56 = false;
        v.endYMargin[0] = 2000;
        v.endYMargin[1] = 50000;
        v.endToolMCode = 0;
        v.endsCloseFeedAndIndex = true;
        v.setupSheetTakesPercent = true;
        v.repositionFeedAlways = true;
        v.repositionEndsAutoIndex = true;
        v.plasmaRapid = plasma_rapid_to;
        v.toolWordsCurrentStation = true;
        v.abnormalToolComment = false;
        v.g70Kind70OnlyOffFamily6 = true;
        v.retractStrict = true;
        v.retractXModulo = true;
        v.retractM12OnlyKalder = true;
        v.shearProofUnextended = true;
        v.narrowAlongWidthAtEqual = true;
        v.specialToolSecondAcross = true;
        v.headerAfterProgramStart = true;
        v.pattern90Once = true;
        v.lorkaG05At85 = true;
        v.shearProofFoldsExtension = true;
        v.markingTexts = kMarkingTexts;
        v.markingMcodesAfter = false;
        v.macroCtl = turret_macro_ctl;
        v.macroStartSize80 = true;
        v.layoutCornerAdjust = false;
        v.layoutM500 = false;
        v.layoutRowsUnlessV = false;
        v.copyFailureAsCommand = true;
        return v;
    }();
    return variant;
}

int turretgen_main(int argc, char** argv) {
    return ncgen_guarded(argc, argv, turretGenVariant(), run);
}
