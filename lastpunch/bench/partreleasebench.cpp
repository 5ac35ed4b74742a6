// The last-hit program's opening timings (release, run by hand from run_bench.sh in the
// installation's program folder):
//
//   partreleasebench write          C:\KTV9R\INP\PLATE2K.GCD: a plate of 600 x 400 mm with 50
//                                   holes D8, nibbled free with 1,950 single RO 10 hits (2,000
//                                   hits in all), with LINK-E's tool file
//   partreleasebench open RUNS      the document's open of PLATE2K (outline, hit geometry, parts
//                                   and the arm model, as the window's load runs it)
//   partreleasebench fresh RUNS     the whole opening sequence of PLATE2K as a fresh program
//                                   (hit geometry, the four angle files, the 0-degree document)
//   partreleasebench angles RUNS    the four angle work files of LINK-E (and of PLATE2K) as a
//                                   fresh program's opening makes them: GeoToSrc, TurnSrc and
//                                   TurretGen started from the program folder
//
// Each case prints its runs and their median, wall and CPU time.
#include "datalib/nsformat.h"
#include "lastpunch/app/prapp.h"
#include "lastpunch/doc/anglefiles.h"
#include "lastpunch/doc/partdoc.h"
#include "lastpunch/doc/prhost.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/kzpparams.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kBenchPlate = "C:\\KTV9R\\INP\\PLATE2K.GCD";
constexpr const char* kBenchLinkE = "C:\\KTV9R\\INP\\LINK-E.GCD";
constexpr const char* kBenchKzp = "C:\\KTV9R\\PERM\\M1.KZP";

bool writeBenchFile(const std::string& path, const std::string& bytes) {
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The plate: 50 holes D8 (tool 106) on a grid of 10 by 5, then its edges nibbled with RO 10
// (tool 107) from outside, each run 5 mm past the corners so that the cut closes.
std::string plateProgram() {
    const double w = 600, h = 400;
    std::string text = "(PLATE2K  PLATE 600 X 400 WITH 50 HOLES D8, 2000 HITS)\nG92X700.Y500.\n";
    for (int k = 0; k < 50; ++k)
        text += NsFormat("%sX%.3fY%.3f%s\n", k == 0 ? "G90" : "", 75.0 + 50.0 * (k % 10),
                         100.0 + 50.0 * (k / 10), k == 0 ? "T106" : "");
    struct Run {
        double x0, y0, dx, dy, length;
    };
    const Run runs[] = {{-5, -5, 1, 0, w + 10},
                        {w + 5, -5, 0, 1, h + 10},
                        {w + 5, h + 5, -1, 0, w + 10},
                        {-5, h + 5, 0, -1, h + 10}};
    const int hits = 1950, perRun = hits / 4; // 487 or 488 a run, 1,950 in all
    for (int r = 0; r < 4; ++r) {
        const int n = perRun + (r < hits % 4 ? 1 : 0);
        for (int i = 0; i < n; ++i) {
            const double t = runs[r].length * i / n;
            text += NsFormat("X%.3fY%.3f%s\n", runs[r].x0 + runs[r].dx * t,
                             runs[r].y0 + runs[r].dy * t, r == 0 && i == 0 ? "T107" : "");
        }
    }
    return text + "G50\n";
}

int writePlate() {
    std::string gmt;
    if (!textfile::readAll("C:\\KTV9R\\INP\\LINK-E.GMT", gmt)) {
        std::fprintf(stderr, "LINK-E.GMT cannot be read\n");
        return 1;
    }
    if (!writeBenchFile(kBenchPlate, plateProgram()) ||
        !writeBenchFile("C:\\KTV9R\\INP\\PLATE2K.GMT", gmt)) {
        std::fprintf(stderr, "PLATE2K cannot be written\n");
        return 1;
    }
    return 0;
}

// The window program's part as its load needs it: the arm model made on hint 1.
class BenchHost : public PartReleaseHost {
  public:
    bool PromptFile(const FilePrompt&, std::string&) override { return false; }
    int ChooseAngleDialog(int, const bool[4], int) override { return 1; }
    void HideMainWindow() override {}
    void ShowMainWindow() override {}
    void ActivateMainWindow() override {}
    void RefreshMainWindow() override {}
    void SetWindowTitle(const std::string&) override {}
    void UpdateViews(int hint, const BoundingBox*, Element*) override {
        if (hint == kHintLoaded && CurrentDocument())
            ApplyLoadedProgram(CurrentDocument()->GetParts(), cups);
    }
    SuctionCup* GetCupModel() override { return cups.get(); }
    void DeleteCupModel() override { cups.reset(); }
    void ForgetArmShownAtClick() override {}
    void CloseArmPanel() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void SetUnitText(int) override {}
    bool PersonAnswers() const override { return false; }

    std::unique_ptr<SuctionCup> cups;
};

class QuietBenchView : public LastHitView {
  public:
    unsigned GetModeBits() const override { return 0; }
    void RedrawBox(const BoundingBox&) override {}
    void SetStatusText(const std::string&) override {}
    const CanvasPens& GetPens() const override { return pens_; }

  private:
    CanvasPens pens_;
};

struct Timing {
    double wall = 0, cpu = 0;
};

template <class F>
Timing timed(F&& step) {
    const auto wall0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    step();
    Timing t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    t.cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const std::vector<Timing>& runs) {
    std::vector<double> wall, cpu;
    std::printf("%s:", what);
    for (const Timing& t : runs) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        std::printf(" %.3f", t.wall);
    }
    std::printf("\n  median wall %.3f s, CPU %.3f s\n", median(wall), median(cpu));
}

// The process as the workbench starts the program for a punch machine with the sample's set.
void startProcess() {
    ResetProcessState();
    ResetSuctionCupState();
    ResetKzpParameters();
    ProcessState& st = CurrentProcessState();
    st.deviceType = 5;
    st.argText[1] = "5";
    st.argText[2] = kBenchKzp;
    st.argCount = 3;
}

int benchOpen(int runs) {
    std::vector<Timing> times;
    int parts = 0, records = 0;
    for (int i = 0; i < runs; ++i) {
        GeometryScope geometry;
        QuietBenchView view;
        BenchHost host;
        SetCurrentView(&view);
        SetCurrentHost(&host);
        startProcess();
        bool opened = false;
        {
            CPartReleaseApp app;
            times.push_back(timed([&] { opened = app.GetDocument().OpenDocument(kBenchPlate); }));
            parts = app.GetDocument().GetParts().GetCount();
            records = static_cast<int>(app.GetDocument().GetGeoList().GetRecords().size());
        }
        SetCurrentHost(nullptr);
        SetCurrentView(nullptr);
        if (!opened) {
            std::fprintf(stderr, "PLATE2K was not opened\n");
            return 1;
        }
    }
    std::printf("PLATE2K: %d part(s), %d records\n", parts, records);
    report("document open of PLATE2K (s)", times);
    return 0;
}

// The whole opening sequence of a fresh program, the angle dialog answered with 0 degrees.
int benchFresh(int runs) {
    std::vector<Timing> times;
    for (int i = 0; i < runs; ++i) {
        GeometryScope geometry;
        QuietBenchView view;
        BenchHost host;
        SetCurrentView(&view);
        SetCurrentHost(&host);
        startProcess();
        bool opened = false;
        {
            CPartReleaseApp app;
            times.push_back(
                timed([&] { opened = app.OpenDocumentFile(kBenchPlate) == &app.GetDocument(); }));
        }
        SetCurrentHost(nullptr);
        SetCurrentView(nullptr);
        if (!opened) {
            std::fprintf(stderr, "PLATE2K was not opened fresh\n");
            return 1;
        }
    }
    report("fresh opening sequence of PLATE2K (s)", times);
    return 0;
}

// The four angle files of a fresh program: its box from the hit geometry, as the opening
// sequence takes it, then the files (timed).
int benchAngles(const char* program, const char* name, int runs) {
    std::vector<Timing> times;
    for (int i = 0; i < runs; ++i) {
        GeometryScope geometry;
        QuietBenchView view;
        BenchHost host;
        SetCurrentView(&view);
        SetCurrentHost(&host);
        startProcess();
        bool made = false;
        {
            CPartReleaseApp app;
            if (app.GetDocument().LoadHitGeometry(program) == 1) {
                const BoundingBox* box = app.GetDocument().GetGeoList().GetBoundingBox();
                ProcessState& st = CurrentProcessState();
                // The box in the program's millimetres.
                st.programMin.Set(box->GetMin().GetX() * 10, box->GetMin().GetY() * 10);
                st.programMax.Set(box->GetMax().GetX() * 10, box->GetMax().GetY() * 10);
                times.push_back(timed([&] { made = CreateAngleFiles(program); }));
            }
        }
        SetCurrentHost(nullptr);
        SetCurrentView(nullptr);
        if (!made) {
            std::fprintf(stderr, "the angle files of %s were not made\n", name);
            return 1;
        }
    }
    report((std::string("four angle files of ") + name + " (s)").c_str(), times);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!nstsettings::openInstallation(error)) {
        std::fprintf(stderr, "partreleasebench: %s\n", error.c_str());
        return 1;
    }
    const std::string what = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (what == "write")
        return writePlate();
    if (what == "open")
        return benchOpen(runs);
    if (what == "fresh")
        return benchFresh(runs);
    if (what == "angles")
        return benchAngles(kBenchLinkE, "LINK-E", runs) != 0 ||
               benchAngles(kBenchPlate, "PLATE2K", runs) != 0;
    std::fprintf(stderr, "usage: partreleasebench write | open RUNS | fresh RUNS | angles RUNS\n");
    return 2;
}
