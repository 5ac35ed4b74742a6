// esicup2job: turns an ESICUP instance into a job for the nesting engine in the installation's
// FMS_DATA folder (NSTTMP.DAT, FNPARTS.DAT, FNPARTSR.DAT and one stock sheet in STOCKENROLL.DAT),
// rastered at the grid of its free-shape configuration.
//
//   esicup2job <instance.json> [--scale <millimetres per unit>]
//
// Exit codes: 0 written, 1 the instance cannot be converted or written, 2 usage, -1 no
// installation.
#include "datalib/nsdata.h"
#include "engine/bench/esicup.h"
#include "outside/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string path;
    double scale = 0;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::strtod(argv[++i], nullptr);
            usage = usage || scale <= 0;
        } else if (path.empty()) {
            path = argv[i];
        } else {
            usage = true;
        }
    }
    if (usage || path.empty()) {
        std::fputs("usage: esicup2job <instance.json> [--scale <millimetres per unit>]\n", stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    NsReadConfiguration();

    esicup::Instance instance;
    std::string error;
    if (!esicup::ReadInstance(path, instance, error)) {
        std::fprintf(stderr, "esicup2job: %s\n", error.c_str());
        return 1;
    }
    if (scale <= 0)
        scale = esicup::MillimetresPerUnit(instance.name);
    if (scale <= 0) {
        std::fprintf(stderr, "esicup2job: no scale known for %s; give --scale\n",
                     instance.name.c_str());
        return 1;
    }
    esicup::JobSpec spec;
    if (!esicup::InstallationSpec(scale, spec))
        return 1;
    esicup::Job job;
    if (!esicup::BuildJob(instance, spec, job, error) || !esicup::WriteJob(job, error)) {
        std::fprintf(stderr, "esicup2job: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu parts, %ld pieces, %.4g mm per unit, sheet %.3f x %.3f, cell %.4f\n",
                instance.name.c_str(), job.parts.size(), job.pieces, scale,
                job.sheet.sheet_x / 1000.0, job.sheet.sheet_y / 1000.0,
                static_cast<double>(spec.grid.cell) / corestage::kLengthPerUnit);
    for (const esicup::JobPart& p : job.parts)
        std::printf("  %s: %d orientations, %d x %d cells\n", p.built.part.name.c_str(),
                    static_cast<int>(p.built.part.shapes.size()),
                    p.built.part.shapes[0].outer.width, p.built.part.shapes[0].outer.height);
    return 0;
}
