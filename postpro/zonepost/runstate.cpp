// The resumable run state TSSRGBL. (FMS_TEMP): the run's plain data in a fixed order of blocks,
// so that a run started again with a process switch goes on where the last one left off. Open
// files are not part of it: they are closed before saving and opened again by name.
#include "postpro/zonepost/zonepost.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

using namespace zonepost;

namespace {

// The first block: a mark and the sizes of the blocks that follow, so that a file of another
// build is refused instead of read wrong.
struct StateHead {
    char mark[8] = {'T', 'S', 'S', 'R', 'G', 'B', 'L', '1'};
    std::uint32_t sizes[4] = {sizeof(RunSettings), sizeof(MachineValues), sizeof(StepState),
                              sizeof(ZoneState)};
};

struct Block {
    void* data;
    std::size_t size;
};

Block blocks[] = {
    {&zp.run, sizeof zp.run},
    {&zp.mach, sizeof zp.mach},
    {&zp.steps, sizeof zp.steps},
    {&zp.zones, sizeof zp.zones},
};

// What the recovered settings give the data library's helpers.
void applySettings() {
    PostprocessorSettings& s = NsPostprocessorSettings();
    s.inch = zp.run.inch;
    s.minPitch = zp.mach.thickness;
    s.arcPitchLimit = NsMilliToReal(zp.mach.machine.max_pitch);
    if (zp.mach.fnconf.grid_unit > 0)
        s.scaleInch = zp.mach.fnconf.grid_unit;
    if (zp.mach.fnconf.grid_unit_2 > 0)
        s.scaleMetric = zp.mach.fnconf.grid_unit_2;
}

} // namespace

int sSaveGlobal() {
    fnCloseAllStepFiles();
    const std::string path = zp.run.stateFile;
    FILE* f = textfile::open(path, "wb");
    if (!f) {
        disp_error("sSaveGlobal : open error");
        return -10;
    }
    const StateHead head;
    int result = 0;
    if (std::fwrite(&head, sizeof head, 1, f) != 1) {
        result = -1;
    } else {
        for (std::size_t i = 0; i < std::size(blocks); ++i)
            if (std::fwrite(blocks[i].data, blocks[i].size, 1, f) != 1) {
                result = -static_cast<int>(i + 2);
                break;
            }
    }
    const int err = errno;
    if (std::fclose(f) != 0 && result == 0)
        result = -static_cast<int>(std::size(blocks) + 1);
    if (result != 0)
        zpSystemError("sSaveGlobal : write error", err != 0 ? err : EIO);
    return result;
}

int sRecoverGlobal() {
    fnCloseAllStepFiles();
    const std::string path = zp.run.stateFile;
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        disp_error("sRecoverGlobal : open error");
        return -20;
    }
    int result = 0;
    int err = 0;
    StateHead head;
    const StateHead expected;
    errno = 0;
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        err = std::ferror(f) ? errno : ENODATA;
        result = -1;
    } else if (std::memcmp(&head, &expected, sizeof head) != 0) {
        err = EINVAL;
        result = -1;
    } else {
        // Read into a copy first: a short file leaves the run's state as it was.
        static ZonePostState copy;
        Block into[] = {{&copy.run, sizeof copy.run},
                        {&copy.mach, sizeof copy.mach},
                        {&copy.steps, sizeof copy.steps},
                        {&copy.zones, sizeof copy.zones}};
        for (std::size_t i = 0; i < std::size(into); ++i)
            if (std::fread(into[i].data, into[i].size, 1, f) != 1) {
                err = std::ferror(f) ? errno : ENODATA;
                result = -static_cast<int>(i + 2);
                break;
            }
        if (result == 0) {
            // The state file's own path stays the one this run was given.
            char stateFile[sizeof zp.run.stateFile];
            std::memcpy(stateFile, zp.run.stateFile, sizeof stateFile);
            zp.run = copy.run;
            std::memcpy(zp.run.stateFile, stateFile, sizeof stateFile);
            zp.mach = copy.mach;
            zp.steps = copy.steps;
            zp.zones = copy.zones;
            applySettings();
        }
    }
    std::fclose(f);
    if (result != 0)
        zpSystemError("sRecoverGlobal : read error", err);
    return result;
}
