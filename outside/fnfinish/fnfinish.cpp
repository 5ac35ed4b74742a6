#include "outside/fnfinish/fnfinish.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace fnfinish {
namespace {

const char kUsage[] = "Usage: FnFinish [/ARMAIN=<exit code>]";

// A stop after its message.
struct Stop {};

void message(const std::string& text) {
    disp_error(text.c_str());
}

[[noreturn]] void stop(const std::string& text) {
    message(text);
    throw Stop{};
}

[[noreturn]] void stopSystem(const std::string& path, int err) {
    stop(path + ": " + std::strerror(err));
}

// A name that becomes part of an output path: no folder, drive or "..".
bool bareName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Whether a folder lies in (or is) one of the folders the run may write its outputs to: the
// output folder and the schedule folder of the settings. A folder a damaged or foreign output
// list names elsewhere (the program folder, another installation) is none of them.
bool outputFolderAllowed(const std::string& folder) {
    auto key = [](const std::string& text) {
        std::string k = winpath::absolute(text);
        while (!k.empty() && k.back() == '\\')
            k.pop_back();
        for (char& c : k)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return k;
    };
    const std::string wanted = key(folder);
    std::string configured[2];
    NstRegistryGetOutputDir(configured[0]);
    NstRegistryGetScheduleDir(configured[1]);
    for (const std::string& c : configured) {
        const std::string root = key(c);
        if (!root.empty() && !wanted.empty() && wanted.compare(0, root.size(), root) == 0 &&
            (wanted.size() == root.size() || wanted[root.size()] == '\\'))
            return true;
    }
    return false;
}

// One pattern to output: its number (from 1), record, output folder and name.
struct Output {
    int number = 0;
    NsPtrnRecord record{};
    std::string folder;
    std::string name;
};

struct Job {
    NsSetupRecord setup{};
    NsFnConfRecord fnconf{};
    int machineType = 0;
    std::vector<NsPtrnRecord> patterns;
    std::vector<NsQntyRecord> quantities;
    std::vector<NsTmpRecord> parts;
    int half = 0;
};

std::vector<NsPtrnRecord> readPatterns() {
    FILE* f = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPTRN(f, count))
        throw Stop{};
    std::vector<NsPtrnRecord> records(static_cast<std::size_t>(count));
    for (NsPtrnRecord& r : records)
        if (!NsRead_NSTPTRN(r, f)) {
            NsClose_NSTPTRN(f);
            throw Stop{};
        }
    NsClose_NSTPTRN(f);
    return records;
}

std::vector<NsQntyRecord> readQuantities() {
    FILE* f = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTQNTY(f, count))
        throw Stop{};
    std::vector<NsQntyRecord> records(static_cast<std::size_t>(count));
    for (NsQntyRecord& r : records)
        if (!NsRead_NSTQNTY(r, f)) {
            NsClose_NSTQNTY(f);
            throw Stop{};
        }
    NsClose_NSTQNTY(f);
    return records;
}

void readJob(Job& job) {
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration())
        throw Stop{};
    job.setup = NsConfiguration();
    if (!NsReadCurMachine()) {
        std::string path;
        NsMakeDataPath("NST.PR", path);
        stopSystem(path, errno != 0 ? errno : ENODATA);
    }
    NsGetCurMachineKind();
    job.machineType = NsCurMachineType();
    if (!Read_FNCONF(job.fnconf))
        throw Stop{};
    job.patterns = readPatterns();
}

// Every output goes to the output folder or the schedule folder: else a stop after the message.
void checkOutputFolders(const std::vector<Output>& outputs) {
    for (const Output& out : outputs)
        if (!outputFolderAllowed(out.folder))
            stop(NsFormat("FnFinish - The output folder \"%s\" of pattern %s is neither the output "
                          "folder nor the schedule folder.",
                          out.folder.c_str(), nsfield::str(out.record.pattern_name).c_str()));
}

// The output folder and name of every marked pattern from RealOutput.dat. When the list lacks one
// (no list was made, or one left by another run), it is written anew: the entries found are kept,
// the others go to FMS_OUT under their own name.
std::vector<Output> outputsOf(const Job& job) {
    std::string list;
    NsMakeTempPath("RealOutput.dat", list);
    const bool listed = winpath::exists(list);
    if (listed) {
        FILE* f = textfile::open(list, "r");
        if (!f)
            stopSystem(list, errno);
        std::fclose(f);
    }
    std::vector<Output> outputs;
    bool missing = false;
    for (std::size_t i = 0; i < job.patterns.size(); ++i) {
        const NsPtrnRecord& r = job.patterns[i];
        if (r.present == 0)
            continue;
        Output out;
        out.number = static_cast<int>(i) + 1;
        out.record = r;
        const std::string name = nsfield::str(r.pattern_name);
        if (!bareName(name))
            stop(NsFormat("FnFinish - The pattern name \"%s\" is not a file name.", name.c_str()));
        if (!listed || !NsFindRealOutput(name.c_str(), &out.folder, out.name)) {
            missing = true;
            out.folder.clear();
            out.name = name;
        }
        if (!bareName(out.name))
            stop(NsFormat("FnFinish - The output name \"%s\" of pattern %s is not a file name.",
                          out.name.c_str(), name.c_str()));
        outputs.push_back(out);
    }
    if (!missing || outputs.empty()) {
        checkOutputFolders(outputs);
        return outputs;
    }
    if (!NsCreateRealOutput())
        throw Stop{};
    for (Output& out : outputs) {
        const std::string name = nsfield::str(out.record.pattern_name);
        NsAddRealOutput(name.c_str(), out.folder.empty() ? nullptr : out.folder.c_str(), "",
                        out.name.c_str());
    }
    if (!NsCloseRealOutput())
        throw Stop{};
    for (Output& out : outputs)
        if (out.folder.empty() &&
            !NsFindRealOutput(nsfield::str(out.record.pattern_name).c_str(), &out.folder, out.name))
            throw Stop{};
    checkOutputFolders(outputs);
    return outputs;
}

bool laserMachine(int machineType) {
    return machineType == 2 || machineType == 4;
}

// The work machine/tool file of a pattern: the sheet, clamps and names of the pattern, the
// current machine and every mounted station of its tool table, in table order (a turned part may
// use a station its own machine/tool file does not list).
void writeWorkGmt(const Job& job, const Output& out, const std::string& path) {
    // The work folder (~SYS of the output folder) is made where an installation lacks it, as
    // the workbench makes its own work folders: a laser output folder has none until a run.
    const std::size_t cut = path.find_last_of('\\');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    if (!folder.empty() && !winpath::isFolder(folder) && !winpath::makeFolder(folder))
        stopSystem(folder, errno);
    NsGmtFile gmt;
    NsGmtHead& h = gmt.head;
    h.sheet_x = out.record.sheet_x;
    h.sheet_y = out.record.sheet_y;
    h.thickness = out.record.thickness;
    h.clamp_x[0] = job.setup.clamp1;
    h.clamp_x[1] = job.setup.clamp2;
    h.clamp_x[2] = job.setup.clamp3;
    h.clamp_x[3] = job.fnconf.clamp4;
    nsfield::setText(h.pattern_text, out.name);
    const _machine& machine = NsCurMachineRecord();
    const bool inch = machine.unit[0] == 'E';
    std::memcpy(h.unit_text, inch ? "ENGL" : "METR", sizeof h.unit_text);
    std::memcpy(h.machine_name, &machine, sizeof h.machine_name);
    nsfield::setText(h.material, nsfield::text(out.record.material));
    gmt.machine = machine;
    const _tools* table = NsCurToolTable();
    for (int i = 0; i < kNsToolTableSize; ++i)
        if (table[i].tool_no > 0 && table[i].shape[0] != '\0' && table[i].shape[0] != ' ')
            gmt.tools.push_back(table[i]);
    gmt.hasTail = true;
    if (!NsWriteGmtWhole(path, gmt))
        stopSystem(path, errno);
}

// Starts a child by bare name from the program folder and waits for its exit code.
int startAndWait(const std::string& program, const std::vector<std::string>& args, bool& started) {
    process::Child* child = process::start(program, args);
    started = child != nullptr;
    if (!child)
        return -1;
    const int code = process::wait(child);
    process::close(child);
    return code;
}

void runZonePost(const Output& out, int k) {
    const std::string name = nsfield::str(out.record.pattern_name);
    bool started = false;
    const int code =
        startAndWait("ZonePost",
                     {NsFormat("%.3f", out.record.sheet_x / 1000.0),
                      NsFormat("%.3f", out.record.sheet_y / 1000.0), std::to_string(out.number),
                      name, std::to_string(k), "/FNFINISH"},
                     started);
    if (code == 1)
        return;
    if (code == 9) {
        message(NsFormat("FnFinish - ZonePost could not finish pattern %s: choose the patterns "
                         "again.",
                         name.c_str()));
        throw kBackToChoice;
    }
    if (!started)
        stop(NsFormat("FnFinish - ZonePost could not be started for pattern %s.", name.c_str()));
    stop(NsFormat("FnFinish - ZonePost ended with %d for pattern %s.", code, name.c_str()));
}

// With KZ parts the pattern's run reads the part remover's pickup order of each zone, which only
// ZonePost's AI sort pass saves: that pass comes first.
void runZonePostAiSort(const Output& out, int k) {
    const std::string name = nsfield::str(out.record.pattern_name);
    bool started = false;
    const int code =
        startAndWait("ZonePost",
                     {NsFormat("%.3f", out.record.sheet_x / 1000.0),
                      NsFormat("%.3f", out.record.sheet_y / 1000.0), std::to_string(out.number),
                      name, std::to_string(k), "/CALL_FOR_AISORT"},
                     started);
    if (code == 1)
        return;
    if (!started)
        stop(NsFormat("FnFinish - ZonePost could not be started for pattern %s.", name.c_str()));
    stop(NsFormat("FnFinish - ZonePost ended with %d in the pickup order pass of pattern %s.", code,
                  name.c_str()));
}

// The part remover (unloader 4 or 5) and a part it takes (NSTTMP.DAT +74 not 0).
bool hasKzParts(const Job& job) {
    if (job.setup.unloader != 4 && job.setup.unloader != 5)
        return false;
    for (const NsTmpRecord& part : job.parts)
        if (part.unloader != 0)
            return true;
    return false;
}

void runGenerator(const Job& job, const Output& out, const std::string& base, int k) {
    const char* generator = generatorOf(job.machineType);
    const int oNumber = job.setup.o_number != 0 ? k : -1;
    bool started = false;
    const int code = startAndWait(generator, {"/nest", base, std::to_string(oNumber)}, started);
    const std::string name = nsfield::str(out.record.pattern_name);
    if (!started)
        stop(NsFormat("FnFinish - %s could not be started for pattern %s.", generator,
                      name.c_str()));
    if (code != 1)
        stop(
            NsFormat("FnFinish - %s ended with %d for pattern %s.", generator, code, name.c_str()));
}

// Copies a file through a temporary file beside the target; a source that is the target stays.
void copyFile(const std::string& from, const std::string& to) {
    if (winpath::toHost(from) == winpath::toHost(to))
        return;
    std::string bytes;
    if (!textfile::readAll(from, bytes))
        stopSystem(from, errno);
    textfile::Replacement target;
    if (!target.begin(to, "wb"))
        stopSystem(to, errno);
    if (std::fwrite(bytes.data(), 1, bytes.size(), target.file()) != bytes.size() ||
        !target.commit())
        stopSystem(to, errno);
}

void copyResults(const Output& out, const std::string& base, bool laser) {
    std::string target;
    NsJoinPath(target, out.folder, out.name);
    const char* program = laser ? "LCD" : "GCD";
    const char* tools = laser ? "LMT" : "GMT";
    copyFile(base + "." + program, target + "." + program);
    copyFile(base + "." + tools, target + "." + tools);
    for (const char* optional : {"GSP", "SY2"})
        if (winpath::exists(base + "." + optional))
            copyFile(base + "." + optional, target + "." + optional);
}

// The part records of a pattern's schedule file, one per quantity record of the pattern.
std::vector<NsSchRecord> schRecords(const Job& job, int pattern, int sheets) {
    std::vector<NsSchRecord> records;
    for (const NsQntyRecord& q : job.quantities) {
        if (q.pattern != pattern)
            continue;
        if (q.part < 1 || q.part > static_cast<int>(job.parts.size()))
            stop(NsFormat("FnFinish - Pattern %d names part %d, which NSTTMP.DAT does not hold.",
                          pattern, q.part));
        const bool turned = q.part > job.half;
        // A rotated twin takes the sizes of its part, marked as turned.
        const NsTmpRecord& part = job.parts[static_cast<std::size_t>(q.part - 1)];
        const NsTmpRecord& upright =
            turned ? job.parts[static_cast<std::size_t>(q.part - 1 - job.half)] : part;
        NsSchRecord r{};
        // The file-name lists know a work copy by its bare name ("~N001" of "C:~SYS\~N001").
        const std::string workName = nsfield::str(part.program_name);
        const std::string shortName = workName.substr(workName.find_last_of("\\:") + 1);
        std::string path;
        if (!GetFullName(shortName.c_str(), part.filler != 0 ? 1 : 0, path))
            path = workName;
        nsfield::setText(r.part_path, path);
        nsfield::setText(r.part_number, nsfield::text(part.part_name));
        // The copies of all the sheets in 64 bits: the sheet count is the engine's file value.
        const long long copies = static_cast<long long>(q.per_sheet) * (sheets > 0 ? sheets : 1);
        if (copies < 0 || copies > INT32_MAX)
            stop(NsFormat("FnFinish - Pattern %d: %d copies of part %d on %d sheets do not fit the "
                          "schedule file.",
                          pattern, q.per_sheet, q.part, sheets));
        r.quantity = static_cast<std::int32_t>(copies);
        r.bin = part.unloader;
        r.turned = turned ? 1 : 0;
        r.filler = part.filler;
        r.order_number = part.order_number;
        r.size_x = upright.size_x;
        r.size_y = upright.size_y;
        records.push_back(r);
    }
    return records;
}

void writeSchedule(const Job& job, const Output& out, int oNumber) {
    const NsPtrnRecord& p = out.record;
    const std::vector<NsSchRecord> records = schRecords(job, out.number, p.sheet_count);
    NsSchHead h{};
    h.version = kSchVersionCurrent;
    h.created = static_cast<std::int32_t>(std::time(nullptr));
    nsfield::setText(h.material, nsfield::text(p.material));
    h.thickness = p.thickness;
    h.pattern_quantity = p.sheet_count;
    h.sheet_x = p.sheet_x;
    h.sheet_y = p.sheet_y;
    h.trim = p.trim;
    h.ratio = p.net_yield;
    h.shelf = p.shelf;
    h.record_count = static_cast<std::int16_t>(records.size());
    nsfield::setText(h.material_id, nsfield::text(p.material_id));
    h.o_number = static_cast<std::int16_t>(oNumber);
    h.unit = NsCurMachineRecord().unit[0] == 'E' ? 'E' : 'M';
    h.gross_ratio = p.gross_yield;
    std::string path;
    NsJoinPath(path, out.folder, out.name + ".SCH");
    textfile::Replacement file;
    if (!file.begin(path, "wb"))
        stopSystem(path, errno);
    bool ok = std::fwrite(&h, sizeof h, 1, file.file()) == 1;
    for (const NsSchRecord& r : records)
        ok = ok && std::fwrite(&r, sizeof r, 1, file.file()) == 1;
    if (!ok || !file.commit())
        stopSystem(path, errno);
}

// The parts files of the run as FnFinish records the nested copies in them: NSTPARTS.DAT
// (regular, which 0) and PARTSBENCH.DAT (filler, which 1).
struct PartsFile {
    bool used = false; // a part of the run is one of its lines
    std::vector<NsPartsRecord> records;
};

// A part of the run (a first-half record of NSTTMP.DAT) and the line of its parts file.
struct RunPart {
    int which = 0;
    int line = 0;                // index into the parts file's records
    std::int32_t nestedBefore{}; // nested when the run began
    long long copies = 0;        // copies the chosen patterns nest
};

std::vector<NsPartsRecord> readPartsFile(int which) {
    FILE* f = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPARTS(f, count, which)) {
        NsFlushPendingError();
        throw Stop{};
    }
    std::vector<NsPartsRecord> records(static_cast<std::size_t>(count));
    for (NsPartsRecord& r : records)
        if (!NsRead_NSTPARTS(r, f)) {
            NsClose_NSTPARTS(f);
            NsFlushPendingError();
            throw Stop{};
        }
    NsClose_NSTPARTS(f);
    return records;
}

// The bare work name of a program path ("~N001" of "C:~SYS\~N001").
std::string bareWorkName(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The nested quantity of every part of the run once the chosen patterns are cut: what was nested
// when the run began, and the copies of the marked patterns (copies a sheet x sheets). What was
// nested when the run began is the line's quantity less what the run was given to nest (NSTTMP.DAT
// +70), so that every pass of the run (after "Return to Choose Pattern?", or back to the
// blank-sheet selection) records its own choice once, however often the run comes here. Each part
// is checked against its line before anything is written: a NSTTMP.DAT of another job would put the
// copies on the wrong lines.
std::vector<RunPart> runParts(const Job& job, const std::vector<Output>& outputs,
                              PartsFile (&files)[2]) {
    const int half = std::clamp(job.half, 0, static_cast<int>(job.parts.size()));
    std::vector<RunPart> parts(static_cast<std::size_t>(half));
    for (int p = 0; p < half; ++p) {
        const NsTmpRecord& t = job.parts[static_cast<std::size_t>(p)];
        const int which = t.filler != 0 ? 1 : 0;
        PartsFile& file = files[which];
        if (!file.used) {
            file.records = readPartsFile(which);
            file.used = true;
        }
        const std::string name = nsfield::str(t.program_name);
        const int line = t.order_number - 1;
        if (line < 0 || line >= static_cast<int>(file.records.size()) ||
            strcasecmp(bareWorkName(name).c_str(),
                       bareWorkName(nsfield::text(file.records[line].work_name)).c_str()) != 0)
            stop(NsFormat("FnFinish - Part %d of NSTTMP.DAT (%s) is not line %d of %s: the nested "
                          "quantities cannot be recorded.",
                          p + 1, name.c_str(), static_cast<int>(t.order_number),
                          which == 0 ? "NSTPARTS.DAT" : "PARTSBENCH.DAT"));
        for (int q = 0; q < p; ++q)
            if (parts[static_cast<std::size_t>(q)].which == which &&
                parts[static_cast<std::size_t>(q)].line == line)
                stop(NsFormat("FnFinish - Parts %d and %d of NSTTMP.DAT are the same line %d of "
                              "%s.",
                              q + 1, p + 1, line + 1,
                              which == 0 ? "NSTPARTS.DAT" : "PARTSBENCH.DAT"));
        RunPart& part = parts[static_cast<std::size_t>(p)];
        part.which = which;
        part.line = line;
        const long long before = static_cast<long long>(file.records[line].quantity) - t.quantity;
        if (t.quantity < 0 || before < 0)
            stop(NsFormat("FnFinish - Part %d of NSTTMP.DAT is to nest %d of line %d of %s, "
                          "which asks %d.",
                          p + 1, static_cast<int>(t.quantity), line + 1,
                          which == 0 ? "NSTPARTS.DAT" : "PARTSBENCH.DAT",
                          static_cast<int>(file.records[line].quantity)));
        part.nestedBefore = static_cast<std::int32_t>(before);
    }
    std::vector<bool> marked(job.patterns.size() + 1, false);
    for (const Output& out : outputs)
        marked[static_cast<std::size_t>(out.number)] = true;
    for (const NsQntyRecord& q : job.quantities) {
        if (q.pattern < 1 || q.pattern > static_cast<int>(job.patterns.size()) ||
            !marked[static_cast<std::size_t>(q.pattern)])
            continue;
        // A rotated twin's copies are its part's.
        const int p = q.part > half ? q.part - 1 - half : q.part - 1;
        if (p < 0 || p >= half)
            stop(NsFormat("FnFinish - Pattern %d names part %d, which NSTTMP.DAT does not hold.",
                          static_cast<int>(q.pattern), static_cast<int>(q.part)));
        if (q.per_sheet < 0)
            stop(NsFormat("FnFinish - Pattern %d has %d copies a sheet of part %d.",
                          static_cast<int>(q.pattern), static_cast<int>(q.per_sheet),
                          static_cast<int>(q.part)));
        const int sheets = job.patterns[static_cast<std::size_t>(q.pattern - 1)].sheet_count;
        // Held below what 64 bits overflow at; the sum is checked when it is recorded.
        long long& copies = parts[static_cast<std::size_t>(p)].copies;
        copies += static_cast<long long>(q.per_sheet) * (sheets > 0 ? sheets : 1);
        copies = std::min<long long>(copies, INT32_MAX + 1LL);
    }
    return parts;
}

// Writes each part's nested quantity into its line; the files are rewritten whole.
void recordNested(const std::vector<RunPart>& parts, PartsFile (&files)[2]) {
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const RunPart& part = parts[p];
        const long long nested = part.nestedBefore + part.copies;
        if (nested > INT32_MAX)
            stop(NsFormat("FnFinish - The copies of part %d of NSTTMP.DAT do not fit its nested "
                          "quantity.",
                          static_cast<int>(p) + 1));
        files[part.which].records[static_cast<std::size_t>(part.line)].nested =
            static_cast<std::int32_t>(nested);
    }
    for (int which = 0; which < 2; ++which) {
        if (!files[which].used)
            continue;
        FILE* f = nullptr;
        bool ok = NsOpen_w_NSTPARTS(f, which) != 0;
        int written = 0;
        for (const NsPartsRecord& r : files[which].records) {
            if (!ok || !NsWrite_NSTPARTS(r, f)) {
                ok = false;
                break;
            }
            ++written;
        }
        if (f && !NsClose_w_NSTPARTS(f, written))
            ok = false;
        if (!ok) {
            NsFlushPendingError();
            throw Stop{};
        }
    }
}

void readRunParts(Job& job) {
    job.quantities = readQuantities();
    std::vector<NsTmpRecord> parts(kNsMaxTmpRecords);
    int count = 0;
    std::int16_t half = 0;
    if (!NsLoadNSTTMP(count, half, parts.data(), 1))
        throw Stop{};
    parts.resize(static_cast<std::size_t>(count));
    job.parts = std::move(parts);
    job.half = half;
}

int finish() {
    Job job;
    readJob(job);
    std::vector<Output> outputs = outputsOf(job);
    readRunParts(job);
    PartsFile files[2];
    const std::vector<RunPart> runs = runParts(job, outputs, files);
    if (outputs.empty()) {
        // An earlier pass of the run may have recorded copies: none are nested now.
        message("FnFinish - No pattern is marked for output.");
        recordNested(runs, files);
        return kDone;
    }

    const bool laser = laserMachine(job.machineType);
    const bool kzParts = hasKzParts(job);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& out = outputs[i];
        const int k = static_cast<int>(i) + 1;
        const std::string base = workBase(nsfield::str(out.record.pattern_name), laser);
        writeWorkGmt(job, out, base + (laser ? ".LMT" : ".GMT"));
        if (kzParts)
            runZonePostAiSort(out, k);
        runZonePost(out, k);
        runGenerator(job, out, base, k);
        copyResults(out, base, laser);
        writeSchedule(job, out, job.setup.o_number != 0 ? k : -1);
    }
    recordNested(runs, files);
    return kDone;
}

// "/ARMAIN=<n>": the code ZonePost hands back; anything that is not a number is 3.
int handBack(const char* argument) {
    const char* value = argument + std::strlen("/ARMAIN=");
    char* end = nullptr;
    errno = 0;
    const long code = std::strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || errno != 0 || code < -128 || code > 255)
        return kStopped;
    return static_cast<int>(code);
}

} // namespace

const char* generatorOf(int machineType) {
    switch (machineType) {
    case 1:
    case 5:
    case 6:
        return "ComboGen";
    case 2:
    case 4:
        return "BeamGen";
    default:
        return "TurretGen";
    }
}

std::string workBase(const std::string& patternName, bool laser) {
    const NsSetupRecord& setup = NsConfiguration();
    std::string folder;
    if (setup.output_drive != 0)
        folder += setup.output_drive, folder += ':';
    folder += nsfield::text(setup.output_dir);
    std::string base;
    NsJoinPath(base, folder, patternName);
    std::string out;
    if (laser)
        NsMakeLaserOutPath(base, out);
    else
        NsMakeOutPath(base, out);
    return out;
}

int run(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    if (argc == 2 && strncasecmp(argv[1], "/ARMAIN=", 8) == 0)
        return handBack(argv[1]);
    if (argc != 1) {
        std::fprintf(stderr, "%s\n", kUsage);
        return kStopped;
    }
    try {
        return finish();
    } catch (const Stop&) {
        return kStopped;
    } catch (int code) {
        return code;
    }
}

} // namespace fnfinish
