// The unloading layout editor's benchmark job and its per-part timings (release, run by hand from
// run_bench.sh in the installation's program folder):
//
//   trayrizerobench write COUNT HITS   COUNT part programs KZBENCHnn in FMS_INP, each a plate cut
//                                      free by about HITS hits of RE 30 x 5 (its last hit marked,
//                                      the part-remover comment block after the end), with the
//                                      machine/tool file of the sample's UNLOAD-P; the parts list
//                                      and a layout line per part in the data folder
//   trayrizerobench parts              per part of the parts list, the times of its interpretation,
//                                      geometry build, punching simulation and piece check, and
//                                      their medians over the parts
#include "datalib/nsformat.h"
#include "ncshape/ncshapelib.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "unloadlayout/core/partgeometry.h"
#include "unloadlayout/core/runmode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string folder(const char* name) {
    std::string f;
    NstGetRegistryCharStrValue("File Path", name, f);
    if (!f.empty() && f.back() != '\\')
        f += '\\';
    return f;
}

bool writeFile(const std::string& path, const std::string& bytes, const char* mode) {
    FILE* f = textfile::open(path, mode);
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A plate of w x h mm with ten holes D10 along its middle, nibbled free all around with RE 30 x 5
// hits (210 along x, 211 along y) outside its edges, `pitch` apart; the last hit closes the
// contour and carries the mark.
std::string benchProgram(int index, double w, double h, double pitch) {
    std::string text =
        NsFormat("(KZBENCH%02d  BENCHMARK PLATE %.0f X %.0f)\nG92X%.3fY%.3f\n", index, w, h, w, h);
    for (int k = 0; k < 10; ++k)
        text += NsFormat("%sX%.3fY%.3f%s\n", k == 0 ? "G90" : "", w * (k + 1) / 11, h / 2,
                         k == 0 ? "T107" : "");
    std::vector<std::string> hits;
    const auto along = [&](double x0, double y0, double dx, double dy, double length, int tool) {
        const int n = static_cast<int>(length / pitch);
        for (int i = 0; i <= n; ++i) {
            const double t = std::min(15.0 + i * pitch, length - 15.0);
            hits.push_back(NsFormat("X%.3fY%.3fT%d", x0 + dx * t, y0 + dy * t, tool));
        }
    };
    along(0, -2.5, 1, 0, w, 210);    // bottom, left to right
    along(w + 2.5, 0, 0, 1, h, 211); // right, upwards
    along(w, h + 2.5, -1, 0, w, 210);
    along(-2.5, h, 0, -1, h, 211); // left, downwards, to the bottom left corner
    for (std::size_t i = 0; i < hits.size(); ++i)
        text += hits[i] + (i + 1 == hits.size() ? "(LAST)" : "") + "\n";
    text += "G50\n(KZ_PARTRELEASE_OFFSET_X 15.000)\n(KZ_PARTRELEASE_OFFSET_Y -2.500)\n"
            "(KZ_PARTRELEASE_T 211)\n(KZ_ARM_X 100.00)\n(KZ_ARM_Y 50.00)\n(KZ_ARM_O 120.00)\n"
            "(KZ_ARM_IA 3)\n(KZ_ARM_IB 0)\n";
    return text;
}

int writeJob(int count, int hits) {
    const std::string inp = folder("FMS_INP");
    const std::string data = folder("FMS_DATA");
    std::string gmt;
    if (!textfile::readAll(inp + "UNLOAD-P.GMT", gmt)) {
        std::fprintf(stderr, "trayrizerobench: no %sUNLOAD-P.GMT (nstsample first)\n", inp.c_str());
        return 1;
    }
    std::vector<fixtures::RvanePart> parts;
    std::vector<fixtures::RvaneLayoutLine> layout;
    for (int i = 1; i <= count; ++i) {
        // Plates of 1,000 to 1,290 mm by half that; the hits around the contour share the count.
        const double w = 990.0 + 10.0 * i, h = w / 2;
        const double pitch = 2 * (w + h) / hits;
        const std::string name = NsFormat("KZBENCH%02d", i);
        if (!writeFile(inp + name + ".GCD", benchProgram(i, w, h, pitch), "w") ||
            !writeFile(inp + name + ".GMT", gmt, "wb")) {
            std::fprintf(stderr, "trayrizerobench: cannot write %s in %s\n", name.c_str(),
                         inp.c_str());
            return 1;
        }
        fixtures::RvanePart p;
        p.number = i;
        p.name = name;
        p.path = inp + name;
        p.quantity = p.total = 1;
        parts.push_back(p);
        fixtures::RvaneLayoutLine l;
        l.number = i;
        l.name = name;
        l.path = p.path;
        l.x = 10.0 * i;
        l.y = 10.0 * i;
        l.sizeX = w;
        l.sizeY = h;
        layout.push_back(l);
    }
    if (!writeFile(data + "RVANE_PARTS.DAT", fixtures::rvanePartsText(parts), "wb") ||
        !writeFile(data + "RVANE_LAYOUT.DAT", fixtures::rvaneLayoutText(layout), "wb")) {
        std::fprintf(stderr, "trayrizerobench: cannot write the unloading files\n");
        return 1;
    }
    return 0;
}

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The programs of the parts list, each through the steps of the part-remover document's build.
int timeParts() {
    CurrentLayoutRunMode().metric = true;
    std::string text;
    if (!textfile::readAll(folder("FMS_DATA") + "RVANE_PARTS.DAT", text)) {
        std::fprintf(stderr, "trayrizerobench: no RVANE_PARTS.DAT (write first)\n");
        return 1;
    }
    GeometryScope geometry;
    NcShapeLib interpreter;
    std::vector<double> analyse, build, simulate, check;
    std::printf("%-10s %6s %10s %10s %10s %10s %6s\n", "part", "blocks", "analyse s", "build s",
                "simulate s", "check s", "holes");
    for (std::string_view line : textfile::splitLines(text)) {
        const std::size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
        if (a == std::string_view::npos || c == std::string_view::npos)
            continue;
        const std::string name(line.substr(a + 1, b - a - 1));
        const std::string program = std::string(line.substr(b + 1, c - b - 1)) + ".gcd";
        const auto t0 = Clock::now();
        interpreter.Reset();
        interpreter.CheckSpTool();
        interpreter.Simplify();
        interpreter.AnalyzeGCode(program.c_str());
        const auto t1 = Clock::now();
        StructureLibrary library;
        Structure outlines(name);
        KzInfo comment;
        BuildPartGeometry(interpreter, library, outlines, comment);
        const auto t2 = Clock::now();
        const bool simulated = SimulatePart(library, outlines);
        const auto t3 = Clock::now();
        Structure piece, leftovers;
        int checked = 0;
        if (simulated && outlines.GetFirst()) {
            piece.AddTail(outlines.Unlink(outlines.GetFirst()).release());
            while (!outlines.IsEmpty())
                leftovers.AddTail(outlines.Unlink(outlines.GetFirst()).release());
            checked = CheckPiece(piece, leftovers);
        }
        const auto t4 = Clock::now();
        analyse.push_back(seconds(t0, t1));
        build.push_back(seconds(t1, t2));
        simulate.push_back(seconds(t2, t3));
        check.push_back(seconds(t3, t4));
        // The correction's results on layer 0: the outer ring, then the holes; -1 when the piece
        // was refused.
        int holes = -1;
        if (checked == 1)
            for (const auto& e : piece.GetElements())
                if (const auto* b = dynamic_cast<const Boundary*>(e.get()); b && b->GetLayer() == 0)
                    ++holes;
        std::printf("%-10s %6zu %10.4f %10.4f %10.4f %10.4f %6d\n", name.c_str(),
                    interpreter.GetGCodeList().size(), analyse.back(), build.back(),
                    simulate.back(), check.back(), holes);
    }
    std::printf("%-10s %6s %10.4f %10.4f %10.4f %10.4f\n", "median", "", median(analyse),
                median(build), median(simulate), median(check));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!nstsettings::openInstallation(error)) {
        std::fprintf(stderr, "trayrizerobench: %s\n", error.c_str());
        return 1;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 4)
        return writeJob(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "parts" && argc == 2)
        return timeParts();
    std::fprintf(stderr, "usage: trayrizerobench write COUNT HITS | parts\n");
    return 2;
}
