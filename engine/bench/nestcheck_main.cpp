// nestcheck: checks the engine's result in the installation's FMS_DATA folder against the exact
// polygons of the ESICUP instance it was made from, or of the staged job's part programs (no two
// placed parts overlap, all lie inside their sheet, the copies agree with the quantity records)
// and reports each sheet's density.
//
//   nestcheck <instance.json> [--scale <millimetres per unit>]
//   nestcheck --programs <code>
//
// The job is made again from the instance with the same scale and the installation's grid, or
// from the part programs as CoreStage <code> read them, and must match the part records on disk.
// Exit codes: 0 no fault, 1 faults found, 2 usage or a file that cannot be read, -1 no
// installation.
#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "engine/bench/esicup.h"
#include "engine/bench/nestcheck.h"
#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int check(const nestcheck::CheckJob& job) {
    nestcheck::NestResult result;
    std::string error;
    if (!nestcheck::ReadResult(result, error)) {
        std::fprintf(stderr, "nestcheck: %s\n", error.c_str());
        return 2;
    }
    const nestcheck::Report report = nestcheck::Check(job, result);
    std::fputs(nestcheck::Format(report).c_str(), stdout);
    return report.ok() ? 0 : 1;
}

// The form over the staged job's part programs.
int checkPrograms(const char* codeText) {
    corestage::StageCode code;
    if (!corestage::ParseStageCode(codeText, code)) {
        std::fputs("usage: nestcheck --programs <code> (CoreStage's three digits)\n", stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    NsReadConfiguration();
    nestcheck::CheckJob job;
    std::string error;
    if (!nestcheck::ProgramCheckJob(code, job, error)) {
        if (!error.empty())
            std::fprintf(stderr, "nestcheck: %s\n", error.c_str());
        return 2;
    }
    if (job.tmp_names.size() != job.parts.size()) {
        std::fprintf(stderr, "nestcheck: NSTTMP.DAT holds %zu parts, the staged job %zu\n",
                     job.tmp_names.size(), job.parts.size());
        return 2;
    }
    return check(job);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--programs") == 0) {
        if (argc != 3) {
            std::fputs("usage: nestcheck --programs <code> (CoreStage's three digits)\n", stderr);
            return 2;
        }
        return checkPrograms(argv[2]);
    }
    esicup::ToolArguments args;
    int exitCode = 0;
    if (!esicup::StartInstanceTool("nestcheck", argc, argv, args, exitCode))
        return exitCode;

    esicup::Instance instance;
    std::string error;
    if (!esicup::ReadInstance(args.path, instance, error)) {
        std::fprintf(stderr, "nestcheck: %s\n", error.c_str());
        return 2;
    }
    if (args.scale <= 0)
        args.scale = esicup::MillimetresPerUnit(instance.name);
    esicup::JobSpec desc;
    if (args.scale <= 0 || !esicup::InstallationSpec(args.scale, desc)) {
        std::fprintf(stderr, "nestcheck: no scale or grid for %s\n", instance.name.c_str());
        return 2;
    }
    esicup::Job job;
    if (!esicup::BuildJob(instance, desc, job, error)) {
        std::fprintf(stderr, "nestcheck: %s\n", error.c_str());
        return 2;
    }
    nestcheck::CheckJob checkJob = esicup::CheckJobOf(job, desc.grid.cell);

    // The part records on disk must be this job's: the engine's part numbers index them.
    NsTmpRecord records[kNsMaxTmpRecords];
    int count = 0;
    std::int16_t half = 0;
    if (!NsLoadNSTTMP(count, half, records, 1)) {
        std::fputs("nestcheck: NSTTMP.DAT cannot be read\n", stderr);
        return 2;
    }
    checkJob.tmp_names.clear();
    for (int i = 0; i < half; ++i)
        checkJob.tmp_names.push_back(nsfield::str(records[i].program_name));
    if (checkJob.tmp_names.size() != checkJob.parts.size()) {
        std::fprintf(stderr, "nestcheck: NSTTMP.DAT holds %d parts, the instance %zu\n", half,
                     checkJob.parts.size());
        return 2;
    }

    return check(checkJob);
}
