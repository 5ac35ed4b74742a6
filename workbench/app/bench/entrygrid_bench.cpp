// Timed title-row sort of a full list on the window's own grid (offscreen, release profile only,
// run by hand): 600 entries sorted by file name, then the grid control refilled from the table and
// the queued repaint run, as a click on the "File Name" title of the Nesting window does.
#include "workbench/app/kwbview.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/gridmouse.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Nobody answers: a message would end the run with its text.
class EntryGridBenchSink : public notice::Sink {
  public:
    int show(const notice::Message& m) override {
        last = m.text;
        return notice::kIdOk;
    }
    std::string last;
};

// The entry grid as the view places and configures it (form 101's grid 1000), shown offscreen.
class EntryGridBenchForm : public ui::ModelessDialog {
  public:
    EntryGridBenchForm() : ui::ModelessDialog("Nesting", 420, 260) {
        grid = &addGrid(1000, 2, 38, 416, 200);
        grid->setCols(kEntryColumns);
        grid->setFixedRows(1);
        grid->setFixedCols(1);
        grid->setEditable(true);
        grid->setFont("MS Sans Serif", 10);
    }
    ui::Grid* grid = nullptr;
};

std::vector<PartsData> descendingEntries() {
    std::vector<PartsData> lines(kPartsTableSize);
    for (int i = 0; i < kPartsTableSize; ++i) {
        PartsData& d = lines[static_cast<std::size_t>(i)];
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        // Names in an order far from sorted: descending, with mixed case.
        nsfield::setText(d.part_path,
                         NsFormat("C:\\PARTS\\%sPART%03d", i % 2 ? "p" : "P", kPartsTableSize - i));
        nsfield::setText(d.record.part_name, NsFormat("N%03d", i));
        nsfield::setText(d.record.material, "SPCC");
        d.record.thickness = 1000 + i;
        d.record.quantity = 1;
        d.record.rotation = 1;
        d.record.common_cut = 'N';
        d.record.sequence = 'P';
    }
    return lines;
}

} // namespace

static void BM_SortAndRefillWindowGrid600(benchmark::State& state) {
    EntryGridBenchSink sink;
    notice::setSink(&sink);
    NsReadConfiguration();
    auto form = std::make_unique<EntryGridBenchForm>();
    form->create();
    workbench::UiEntryCells cells(*form->grid);
    EntryView view;
    view.setCells(&cells);
    view.ResetEntryGrid();
    const std::vector<PartsData> lines = descendingEntries();
    for (auto _ : state) {
        state.PauseTiming();
        PartsTable& table = CurrentParts();
        for (int i = 0; i < kPartsTableSize; ++i)
            table[i] = lines[static_cast<std::size_t>(i)];
        table.count = kPartsTableSize;
        view.FillEntryGrid(1);
        ui::pumpMessages();
        state.ResumeTiming();
        SortEntries(kColFileName);
        view.FillEntryGrid(1);
        ui::pumpMessages();
    }
    if (!sink.last.empty())
        state.SkipWithError(("a message was shown: " + sink.last).c_str());
    state.counters["rows"] = form->grid->rows();
    view.setCells(nullptr);
    form->destroyWindow();
    ui::pumpMessages();
    notice::setSink(nullptr);
}
BENCHMARK(BM_SortAndRefillWindowGrid600)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A fresh installation with a zeroed configuration, made before the application reads it.
    testsupport::Installation inst;
    NsSetupRecord setup{};
    std::string bytes(sizeof setup, '\0');
    std::memcpy(bytes.data(), &setup, sizeof setup);
    inst.writeFile(inst.folder("FMS_DATA") + "NSTSETUP.DAT", bytes);
    ui::Application app(argc, argv, "entrygrid_bench");
    if (!app.ok())
        return app.status();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
