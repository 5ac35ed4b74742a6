// The job's part machine/tool file.
#include "ncgen/core/partfile.h"

#include "ncgen/core/job.h"
#include "ncgen/core/textutil.h"
#include "ncgen/core/tools.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// A fixed-width field begins with the prefix, without regard to case / with it.
bool fieldBeginsNoCase(const char* field, std::size_t width, const char* prefix) {
    return ncgen::beginsNoCase(std::string_view(field, width), prefix);
}

// Case matters here, unlike in fieldBeginsNoCase. A prefix longer than the field is refused first,
// so the compare stays inside a field that has no terminator.
bool fieldBegins(const char* field, std::size_t width, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return n <= width && std::strncmp(field, prefix, n) == 0;
}

// The whole file as the job holds it: head, machine record and tool records from memory, the
// entries and tail blocks from the file.
NsGmtFile jobFile(const NsGmtFile& fromDisk) {
    // The copy of fromDisk comes first, so whatever is not overwritten below, the entries and the
    // tail, passes through as read.
    const GenJob& job = gen_job();
    NsGmtFile out = fromDisk;
    std::memcpy(&out.head, &job.head, sizeof out.head);
    std::memcpy(&out.machine, &job.machine, sizeof out.machine);
    out.tools.assign(job.tools, job.tools + job.toolCount);
    return out;
}

// The listed name of a special tool as MCODE.KAL names it.
std::string listedName(const _tools& tool) {
    const GenJob& job = gen_job();
    std::string name;
    if (job.atf) {
        // An ATF job looks the name up by tool number in the job's .GSP file, the others by the
        // short name in the tool record. A result other than 1 leaves the name empty.
        if (NsFindSpToolInGsp(job.jobPath + ".GSP", tool.tool_no, 0, name) != 1)
            name.clear();
    } else {
        const std::string shortName = nsfield::str(tool.sp_name);
        if (shortName.empty() || NsGetSpToolName(shortName.c_str(), name) != 1)
            name.clear();
    }
    // A name in MCODE.KAL has ten characters at most, so a longer one could match none. Empty
    // means no match, since gmt_updt skips records with an empty name.
    if (name.size() > 10)
        name.clear();
    return ncgen::cutAfterLastVisible(name);
}

// Needs the head and machine record already in the job, and retractOption already read from the
// settings, because it may only be switched off here.
void deriveJobValues() {
    GenJob& job = gen_job();
    const NsGmtHead& head = job.head;
    const _machine& m = job.machine;
    job.metric = head_is_metric(head);
    // Stored in thousandths: 1500 gives 1.5. A thickness of 0 is replaced by 0.03, so later code
    // does not meet a zero.
    job.thickness = head.thickness == 0 ? 0.03f : static_cast<float>(head.thickness * 0.001);
    job.unitStep = job.metric ? 3.175f : 0.125f;
    job.material = ncgen::cutAfterLastVisible(nsfield::str(head.material));
    // Kept as the raw integers of the head. The positioning code scales them by 0.001 itself and
    // takes 0 as an unused clamp.
    for (int i = 0; i < 4; ++i)
        job.clamps[i] = head.clamp_x[i];
    job.vesk = fieldBeginsNoCase(m.model, sizeof m.model, "VESK");
    job.vo = fieldBeginsNoCase(m.controller, sizeof m.controller, "VO");
    // Decides whether job_close splits the NC text into sub-programs. The null test must come
    // first, because fieldBegins measures the prefix with strlen.
    job.splitAtClose =
        job.vo || (job.variant->splitPrefix &&
                   fieldBegins(m.controller, sizeof m.controller, job.variant->splitPrefix));
    job.lorka = fieldBegins(m.model, sizeof m.model, "LORKA");
    const bool combination = job.variant->combinationSetup;
    job.crv245 = combination && fieldBeginsNoCase(m.model, sizeof m.model, "CRV24");
    job.crvxj = combination && fieldBeginsNoCase(m.model, sizeof m.model, "CRVXJ");
    // The interpreter takes the FS dialect and its laser statements by the same test.
    job.fs = combination && NsIsFsController(m);
    // The first matching prefix decides, and a controller that matches neither gets 6.
    job.family = fieldBegins(m.controller, sizeof m.controller, "480T")    ? 200
                 : fieldBegins(m.controller, sizeof m.controller, "5170N") ? 3000
                                                                           : 6;
    // Overrides the user's setting: with the option off, clamp_retract_check returns 1 at once and
    // writes nothing.
    if (job.family != 6)
        job.retractOption = false;
    job.jq = fieldBegins(m.controller, sizeof m.controller, "JQ");
    job.corvel = combination && fieldBegins(m.model, sizeof m.model, "CRV");
    job.fvoxa = fieldBegins(m.controller, sizeof m.controller, "F-VOXA") ||
                fieldBegins(m.controller, sizeof m.controller, "FS-VOXA");
    job.kalder = NsIsKalderMachine(m.model, sizeof m.model) != 0;
    job.maxPitch = static_cast<float>(m.max_pitch * 0.001);
    job.maxAngleStep = static_cast<float>(m.max_angle_step * 0.001);
}

} // namespace

bool head_is_metric(const NsGmtHead& head) {
    return fieldBeginsNoCase(head.unit_text, sizeof head.unit_text, "METR");
}

void read_part_file() {
    GenJob& job = gen_job();
    // Clears the whole table, so slots beyond the count read from the file hold number 0, which
    // gmt_updt treats as no tool.
    for (_tools& tool : job.tools)
        tool.tool_no = 0;
    job.gmtPath = job.jobFolder + job.jobBase + job.variant->partFileExtension;
    NsGmtFile file;
    // The failing cases have no break and rely on gen_fail not returning; otherwise one error
    // would run on into the next message.
    switch (NsReadGmtWhole(job.gmtPath, file)) {
    case NsGmtPart::Open:
        gen_fail(job.gmtPath, " file open error\n");
    case NsGmtPart::Head:
        gen_fail(job.gmtPath, " file read error ... header data\n");
    case NsGmtPart::Machine:
        gen_fail(job.gmtPath, " file read error ... machine data\n");
    case NsGmtPart::Tools:
        // Also a count below 0 or above the table: the file is broken.
        gen_fail(job.gmtPath, " file read error ... tool data\n");
    default:
        // The entries and tail blocks are read only when the file is rewritten or copied.
        break;
    }
    std::memcpy(&job.head, &file.head, sizeof job.head);
    std::memcpy(&job.machine, &file.machine, sizeof job.machine);
    job.toolCount = static_cast<int>(file.tools.size());
    for (int i = 0; i < job.toolCount; ++i)
        std::memcpy(&job.tools[i], &file.tools[static_cast<std::size_t>(i)], sizeof(_tools));
    // Must follow the copies above and precede the Kalder test, which uses a flag set here.
    deriveJobValues();
    // Runs before the upgrades below, so a rewritten file keeps the machine record as it was read,
    // not the upgraded one.
    if (job.kalder)
        gmt_updt(job.gmtPath);
    // This test must come before the next block sets the version to 2.50. A record of version 1.90
    // takes both steps: 72 stations, then the new version and the tool marking.
    if (NsMachineVersionBelow(job.machine, "2.00"))
        job.machine.station_count = 72;
    if (NsMachineVersionBelow(job.machine, "2.50")) {
        std::memcpy(job.machine.version, "2.50", sizeof job.machine.version);
        tools_mark_ai(job.machine, job.tools, job.toolCount);
    }
    const int family = job.machine.mcode_family;
    // Values other than 1 and 2 become 0, so 3 gives 0.
    job.mcodeFamily = (family == 1 || family == 2) ? family : 0;
}

void gmt_updt(const std::string& path) {
    GenJob& job = gen_job();
    std::string mcodePath;
    job.variant->permPath("MCODE.KAL", mcodePath);
    FILE* file = textfile::open(mcodePath, "rb");
    // Without an MCODE.KAL the tools simply stay as they are; a file that is too short is an
    // error.
    if (!file)
        return;
    // All 99 records are read before a tool is touched, so a read error cannot leave the table
    // half refreshed.
    std::vector<McodeKalRecord> records(99);
    for (McodeKalRecord& record : records) {
        if (std::fread(&record, 1, sizeof record, file) != sizeof record) {
            std::fclose(file);
            gen_fail(mcodePath, " file read error ... gmt_updt\n");
        }
    }
    std::fclose(file);
    bool changed = false;
    for (const McodeKalRecord& record : records) {
        const std::string name =
            ncgen::cutAfterLastVisible(std::string(record.sp_name, sizeof record.sp_name));
        if (name.empty())
            continue;
        // Each record refreshes the first special tool with its name and then stops. If two
        // records share a name, the later one wins, since it finds the same tool.
        for (int i = 0; i < job.toolCount; ++i) {
            _tools& tool = job.tools[i];
            if (tool.tool_no <= 0 || !ncgen::equalNoCase(std::string_view(tool.shape, 2), "SP"))
                continue;
            if (!ncgen::equalNoCase(listedName(tool), name))
                continue;
            // The changes go into a copy, so that comparing whole records shows whether anything
            // differs. A second run with the same data therefore rewrites nothing.
            _tools updated;
            std::memcpy(&updated, &tool, sizeof updated);
            std::memcpy(updated.numeric, record.mcode_digits, sizeof updated.numeric);
            std::memcpy(updated.slot_text, record.text4, sizeof updated.slot_text);
            updated.slot_angle = record.value;
            const char flag = record.auto_index_flag;
            // Anything but 'Y' or 'N', such as a blank, is stored as 'N'.
            updated.tool_flag = (flag == 'Y' || flag == 'N') ? flag : 'N';
            if (std::memcmp(&updated, &tool, sizeof updated) != 0) {
                std::memcpy(&tool, &updated, sizeof tool);
                changed = true;
            }
            break;
        }
    }
    if (!changed)
        return;
    // Every tool record as read, with all entries and the tail, through a replacement file.
    NsGmtFile disk;
    // The file is read again because the job keeps only head, machine and tools; jobFile needs the
    // rest from disk.
    if (NsReadGmtWhole(path, disk) != NsGmtPart::None)
        gen_fail(path, " file open error ... gmt_updt 1\n");
    if (!NsWriteGmtWhole(path, jobFile(disk)))
        gen_fail(path, " file open error ... gmt_updt 2\n");
}

void gmt_copy(const std::string& path) {
    GenJob& job = gen_job();
    // The source must not be written over itself. The comparison is of the text without case, so
    // another spelling of the same path counts as a different file.
    if (ncgen::equalNoCase(path, job.gmtPath))
        return;
    NsGmtFile disk;
    if (NsReadGmtWhole(job.gmtPath, disk) != NsGmtPart::None)
        gen_fail(job.gmtPath, " file open error ... gmt_copy\n");
    // Receives the part at which writing stopped, which picks the message below. Tools and
    // whatever follows them share the last one.
    NsGmtPart failed = NsGmtPart::None;
    if (NsWriteGmtWhole(path, jobFile(disk), &failed))
        return;
    switch (failed) {
    case NsGmtPart::Open:
        gen_fail(path, " file open error ... gmt_copy\n");
    case NsGmtPart::Head:
        gen_fail(path, " file write error ... gmt_copy 1\n");
    case NsGmtPart::Machine:
        gen_fail(path, " file write error ... gmt_copy 2\n");
    default:
        gen_fail(path, " file write error ... gmt_copy 3\n");
    }
}
