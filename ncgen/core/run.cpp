// The generator run.
#include "ncgen/core/run.h"

#include "ncgen/core/headers.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/partfile.h"
#include "ncgen/core/source.h"
#include "ncgen/core/split.h"
#include "ncgen/core/textutil.h"
#include "ncgen/core/tools.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A clamp option of "Option": on unless its value begins with "0".
bool optionOn(const char* name) {
    std::string value;
    if (!NstGetRegistryCharStrValue("Option", name, value))
        return true;
    return value.empty() || value[0] != '0';
}

// Reads a whole record file of a fixed size in one read.
template <class R> bool readRecord(const std::string& path, R& record) {
    FILE* file = textfile::open(path, "rb");
    if (!file)
        return false;
    R read{};
    const bool ok = std::fread(&read, 1, sizeof read, file) == sizeof read;
    std::fclose(file);
    if (ok)
        std::memcpy(&record, &read, sizeof record);
    return ok;
}

// The header of the output flags: the QM540G-style header wins over the plain comments.
void putProgramHeader() {
    const GenJob& job = gen_job();
    if (job.outFlags & 4)
        put_qm540g_header();
    else if (job.outFlags & 1)
        put_header_comments();
}

// The sub-program split of controllers whose field begins with "VO": the NC text written so far
// is read back from its replacement, which then holds the main program.
void splitIntoSubprograms() {
    GenJob& job = gen_job();
    FILE* text = nullptr;
    if (std::fflush(job.nc) == 0)
        text = textfile::openHost(job.output.tempHostPath(), "rt");
    if (!text)
        gen_fail("Can't open " + job.ncPath + " ", std::strerror(errno));
    job.nc = nullptr;
    try {
        nc_split(job.ncPath, text);
    } catch (...) {
        std::fclose(text);
        throw;
    }
    std::fclose(text);
    job.nc = job.output.file();
}

} // namespace

void reject_command_line(int argc, char** argv, const char* afterProgram) {
    std::string text = argv[0] ? argv[0] : "";
    text += afterProgram;
    for (int i = 1; i <= 3 && i < argc; ++i) {
        text += argv[i];
        text += " + ";
    }
    if (argc > 4)
        text += "argc > 4 ";
    gen_fail(text, " ... ERROR EXIT 3\n");
}

namespace {

void closeSource() {
    GenJob& job = gen_job();
    if (job.src) {
        std::fclose(job.src);
        job.src = nullptr;
    }
}

} // namespace

void read_long_form(char** argv) {
    GenJob& job = gen_job();
    job.outFlags = argument_number(argv[4]);
    job.argA = argument_number(argv[5]);
    job.argB = argument_number(argv[6]);
    job.atf = ncgen::equalNoCase(argv[1], "/ATF");
}

int argument_number(const char* text) {
    long long value = 0;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    while (*text >= '0' && *text <= '9' && value < 10000000000LL)
        value = value * 10 + (*text++ - '0');
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    if (value < -2147483647LL - 1)
        value = -2147483647LL - 1;
    return static_cast<int>(value);
}

void split_path(const std::string& argument) {
    GenJob& job = gen_job();
    const std::size_t slash = argument.rfind('\\');
    std::string base;
    if (slash == std::string::npos) {
        job.jobFolder.clear();
        base = argument;
    } else {
        job.jobFolder = argument.substr(0, slash + 1);
        base = argument.substr(slash + 1);
    }
    base = base.substr(0, base.find('.'));
    if (slash == std::string::npos && base.size() > 14)
        base.resize(14);
    job.jobBase = base;
}

bool is_batch_run() {
    return NsIsBatchNesting() != 0;
}

void read_gen_config() {
    GenJob& job = gen_job();
    job.dataFolder = NstRegi_getenv("FMS_DATA").value_or("C:\\KTV9R\\FMS\\DATA\\");
    // The job's unit, from the head of the part machine/tool file read ahead.
    NsGmtHead head{};
    const bool metric =
        readRecord(job.jobFolder + job.jobBase + job.variant->partFileExtension, head) &&
        head_is_metric(head);

    NsFnConfRecord fnconf{};
    if (readRecord(job.dataFolder + "FNCONF.DAT", fnconf)) {
        std::memcpy(&job.fnconf, &fnconf, sizeof job.fnconf);
        job.cuttingSwitch = static_cast<std::int8_t>(metric ? fnconf.arc_ij_2 : fnconf.arc_ij);
        const int condition = static_cast<std::int8_t>(metric ? fnconf.use_cut_condition_2
                                                              : fnconf.use_cut_condition);
        job.eWordSwitch = condition == 0 ? 1 : 0;
        job.conditionSwitch = job.atf ? 1 : condition;
    }
    // The head-change station counts only when a tool of the current machine carries it.
    const int station = job.fnconf.laser_station;
    job.headChangeStation =
        tool_index(NsCurToolTable(), station, kNsToolTableSize) >= 0 ? station : 0;

    read_setup_record();
}

bool read_setup_record() {
    GenJob& job = gen_job();
    NsSetupRecord setup{};
    const bool read = readRecord(job.dataFolder + "NSTSETUP.DAT", setup);
    if (read)
        std::memcpy(&job.setup, &setup, sizeof job.setup);
    job.unloaderMode2 = job.setup.unloader == 2;
    job.byte99Mode2 = job.setup.loader == 2;
    job.combinedSwitch = job.setup.unloader == 1 && job.fnconf.manual_unload == 1;
    return read;
}

void read_fnconf_record() {
    GenJob& job = gen_job();
    NsFnConfRecord fnconf{};
    if (readRecord(job.dataFolder + "FNCONF.DAT", fnconf))
        std::memcpy(&job.fnconf, &fnconf, sizeof job.fnconf);
}

void job_setup(int argc) {
    (void)argc;
    GenJob& job = gen_job();
    read_clamp_options();
    read_part_file();
    // The laser condition tables of a combination machine: Corvel machines and FS controllers.
    if (job.corvel || job.fs)
        laser_tables_setup();
    // The laser clamp zone is widened once for the laser rapid moves.
    const std::int32_t widen = job.metric ? 635 : 250;
    job.machine.dead_zone_x += widen;
    job.machine.dead_zone_y += widen;
    open_source();
    open_nc_text();
    print_text("\n");
    putProgramHeader();
    put_o_line();
}

void read_clamp_options() {
    GenJob& job = gen_job();
    job.retractOption = optionOn("Retract clamp when turret rotates");
    job.avoidOption = optionOn("Avoid clamp travel through turret");
}

void open_source() {
    GenJob& job = gen_job();
    job.srcPath = job.jobFolder + job.jobBase + job.variant->sourceExtension;
    job.src = textfile::open(job.srcPath, "rb");
    if (!job.src)
        gen_fail(job.srcPath, " file open error\n");
}

void open_nc_text() {
    GenJob& job = gen_job();
    job.mwkPath = job.jobPath + ".MWK";
    job.ncPath = job.jobPath + job.variant->ncExtension;
    if (!job.output.begin(job.ncPath, "w"))
        gen_fail(job.ncPath, " file open error\n");
    job.nc = job.output.file();
    // The text-mode stream hands every write to the file at once; the NC text is only written,
    // never read back or sought, so it is gathered in a stdio buffer instead (a write error then
    // shows when the text is committed).
    // (A buffer of our own: the C library keeps an unbuffered stream so when given none.)
    static char ncBuffer[1 << 16];
    std::setvbuf(job.nc, ncBuffer, _IOFBF, sizeof ncBuffer);
}

void put_o_line() {
    const GenJob& job = gen_job();
    if (job.oNumber == -1)
        return;
    char line[32];
    std::snprintf(line, sizeof line, "O%04d\n", job.oNumber);
    print_text(line);
}

void job_close() {
    GenJob& job = gen_job();
    closeSource();
    if (job.splitAtClose)
        splitIntoSubprograms();
}

int ncgen_main(int argc, char** argv, const GenVariant& variant) {
    return ncgen_guarded(argc, argv, variant, [](int argc, char** argv) {
        GenJob& job = gen_job();
        if (argc == 2 && ncgen::equalNoCase(argv[1], "/ver")) {
            job.variant->printBanner(argv[0]);
            throw GenExit{1};
        }
        const bool nestForm = argc == 4 && ncgen::equalNoCase(argv[1], "/nest");
        if (!nestForm && argc != 7)
            reject_command_line(argc, argv, " ");
        split_path(argv[2]);
        std::sscanf(argv[3], "%d", &job.oNumber);
        if (argc == 7)
            read_long_form(argv);
        job.jobPath = job.jobFolder + job.jobBase;

        job.cuttingSwitch = 0;
        NsReadConfiguration();
        if (!NsReadCurMachine())
            gen_fail_text("Error reading current machine.");
        if (is_batch_run() && job.jobBase.size() >= 2)
            job.batchPattern = argument_number(job.jobBase.c_str() + job.jobBase.size() - 2);
        read_gen_config();
        job_setup(argc);
        src_header();
        conversion();
        job_close();
        if (job.outFlags & 2)
            put_setup_sheet();
        commit_nc_text();
    });
}

void commit_nc_text() {
    GenJob& job = gen_job();
    job.nc = nullptr;
    if (!job.output.commit())
        gen_fail(job.ncPath, " file write error\n");
}

int ncgen_guarded(int argc, char** argv, const GenVariant& variant,
                  void (*body)(int argc, char** argv)) {
    gen_reset(variant);
    GenJob& job = gen_job();
    try {
        body(argc, argv);
        return 1;
    } catch (const GenExit& exit) {
        closeSource();
        if (job.mwk) {
            std::fclose(job.mwk);
            job.mwk = nullptr;
        }
        // Nothing of a failed run stays behind: not the working file of a macro, not a piece of
        // the split.
        if (!job.mwkPath.empty())
            winpath::removeFile(job.mwkPath);
        for (const std::string& piece : job.madePieces)
            winpath::removeFile(piece);
        job.nc = nullptr;
        job.output.abandon();
        return exit.code;
    }
}
