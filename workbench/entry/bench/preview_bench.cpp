// Timed preview of the part open dialog (release build, run by hand): a part program of 100,000
// hits read by the preview simulator into drawing records with their box (SimulatePreview), and
// the records drawn into a pane (DrawPreview, the repaint).
#include "workbench/entry/partopen.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "samples/src/sample.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// With the first hit at 25, the columns reach X 25 + 4 * 399 = 1621 and the rows Y 25 + 4 * 249 =
// 1021, inside the G92 sheet of 1650 by 1050.
constexpr int kColumns = 400;
constexpr int kRows = 250; // 100,000 hits of a round tool on a 4 mm grid

// A drawing context that only counts what it is asked to draw.
class CountingContext : public draw::Context {
  public:
    void setPen(draw::Color, int, draw::PenStyle) override {}
    void setBrush(draw::Color) override {}
    void setNullBrush() override {}
    void setRop(draw::Rop) override {}
    void setFont(const draw::Font&) override {}
    void setTextColor(draw::Color) override {}
    void setTextBackground(bool, draw::Color) override {}
    void setTextAlign(draw::TextAlign) override {}
    void moveTo(double, double) override {}
    // Only lines and arcs are counted; rectangles, ellipses, polygons and text pass uncounted, so
    // the total is not the number of all drawing calls.
    void lineTo(double, double) override { ++calls; }
    void rectangle(double, double, double, double) override {}
    void fillRect(double, double, double, double, draw::Color) override {}
    void ellipse(double, double, double, double) override {}
    void arc(double, double, double, double, double) override { ++calls; }
    void polyline(const std::vector<draw::Point>&) override {}
    void polygon(const std::vector<draw::Point>&) override {}
    void setPixel(double, double, draw::Color) override {}
    void textOut(double, double, std::string_view) override {}
    draw::Size textExtent(std::string_view) override { return {}; }
    long calls = 0;
};

// Builds the sample installation in a temporary folder and adds the big program to it. The folder
// is declared before the installation, so it is created first and removed last.
struct BigProgram {
    BigProgram() {
        sample::BuildOptions options;
        options.sources = NST_SAMPLE_SOURCES;
        options.root = folder.path() + "/sample";
        std::string error;
        // A failed build throws out of the constructor, so no benchmark runs on a half-built
        // installation.
        if (!sample::buildInstallation(options, error))
            throw std::runtime_error(error);
        inst = std::make_unique<testsupport::Installation>(options.root);
        // The header block already makes the first hit, at X25 Y25 with T105. The loops below
        // therefore skip column 0 of row 0, which gives 1 + 399 + 249 * 400 = 100,000 hits.
        std::string text = "(BIG 100000 HITS)\nG92 X1650. Y1050.\nG90 X25. Y25. T105\n";
        for (int r = 0; r < kRows; ++r)
            for (int c = (r == 0 ? 1 : 0); c < kColumns; ++c)
                text += NsFormat("X%d. Y%d.\n", 25 + 4 * c, 25 + 4 * r);
        text += "G50\n";
        inst->writeFile(path, text);
        // The program gets a .GMT file of its own base name, copied from the sample part PLATE-A.
        inst->writeFile("C:\\KTV9R\\INP\\BIG.GMT", inst->readFile("C:\\KTV9R\\INP\\PLATE-A.GMT"));
    }
    testsupport::TempFolder folder;
    std::unique_ptr<testsupport::Installation> inst;
    std::string path = "C:\\KTV9R\\INP\\BIG.GCD";
};

// Built at the first call and shared by both benchmarks, so the costly set-up happens once per
// process.
BigProgram& big() {
    static BigProgram program;
    return program;
}

} // namespace

static void BM_SimulatePreview(benchmark::State& state) {
    // Fetched before the loop, so that building the installation does not count as preview time.
    const std::string path = big().path;
    for (auto _ : state)
        SimulatePreview(path);
    state.counters["records"] = OpenDialogState().recordCount;
}
BENCHMARK(BM_SimulatePreview)->Unit(benchmark::kMillisecond);

static void BM_DrawPreview(benchmark::State& state) {
    // Fills the drawing records that DrawPreview repaints. It is done here too because a benchmark
    // filter may run this one alone.
    SimulatePreview(big().path);
    CountingContext dc;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports one repaint and not the sum of all passes.
        dc.calls = 0;
        DrawPreview(dc, 325, 209);
    }
    state.counters["drawn"] = static_cast<double>(dc.calls);
}
BENCHMARK(BM_DrawPreview)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
