// esicup2job: turns an ESICUP instance into a job for the nesting engine in the installation's
// FMS_DATA folder (NSTTMP.DAT, FNPARTS.DAT, FNPARTSR.DAT and one stock sheet in STOCKENROLL.DAT),
// rastered at the grid of its free-shape configuration.
//
//   esicup2job <instance.json> [--scale <millimetres per unit>] [--strip]
//
// With --strip the installation's configuration is set to the strip-packing set-up first (no
// spacing, no clamp dead zone).
// Exit codes: 0 written, 1 the instance cannot be converted or written, 2 usage, -1 no
// installation.
#include "datalib/nsdata.h"
#include "engine/bench/esicup.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    esicup::ToolArguments args;
    int exitCode = 0;
    if (!esicup::StartInstanceTool("esicup2job", argc, argv, args, exitCode))
        return exitCode;

    esicup::Instance instance;
    std::string error;
    if (!esicup::ReadInstance(args.path, instance, error)) {
        std::fprintf(stderr, "esicup2job: %s\n", error.c_str());
        return 1;
    }
    if (args.scale <= 0)
        args.scale = esicup::MillimetresPerUnit(instance.name);
    if (args.scale <= 0) {
        std::fprintf(stderr, "esicup2job: no scale known for %s; give --scale\n",
                     instance.name.c_str());
        return 1;
    }
    if (args.strip && !esicup::WriteStripSetUp(error)) {
        std::fprintf(stderr, "esicup2job: %s\n", error.c_str());
        return 1;
    }
    esicup::JobSpec desc;
    if (!esicup::InstallationSpec(args.scale, desc))
        return 1;
    esicup::Job job;
    if (!esicup::BuildJob(instance, desc, job, error) || !esicup::WriteJob(job, error)) {
        std::fprintf(stderr, "esicup2job: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu parts, %ld pieces, %.4g mm per unit, sheet %.3f x %.3f, cell %.4f\n",
                instance.name.c_str(), job.parts.size(), job.pieces, args.scale,
                job.sheet.sheet_x / 1000.0, job.sheet.sheet_y / 1000.0,
                static_cast<double>(desc.grid.cell) / corestage::kLengthPerUnit);
    for (const esicup::JobPart& p : job.parts)
        std::printf("  %s: %d orientations, %d x %d cells\n", p.built.part.name.c_str(),
                    static_cast<int>(p.built.part.shapes.size()),
                    p.built.part.shapes[0].outer.width, p.built.part.shapes[0].outer.height);
    return 0;
}
