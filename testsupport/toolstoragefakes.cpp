// Recording fakes of the tool-storage libraries.
#include "testsupport/toolstoragefakes.h"

#include "outside/turrettemplate/turrettemplate.h"
#include "platform/textfile/textfile.h"

#include <cstdio>

namespace testsupport {

namespace {

// Stands in for three tool-storage entry points by installing plain functions as their sources.
// Such a function carries no object, so it reaches the live fake through a file-wide pointer. Each
// constructor sets the pointer before it installs the function, and each destructor uninstalls
// before it clears the pointer. There is one pointer per kind, so only one fake of a kind may live
// at a time.
StockRefreshFake* g_stockRefresh = nullptr;
TurretExpanderFake* g_expander = nullptr;
TurretTemplateFake* g_template = nullptr;

int fakeStockRefresh(int count, _SU_PartsList* list) {
    StockRefreshFake& f = *g_stockRefresh;
    // Copied before the loop below writes the results, so the record shows the entries as the
    // caller passed them.
    f.calls.emplace_back(list, list + count);
    for (int i = 0; i < count; ++i)
        list[i].result = i < static_cast<int>(f.results.size()) ? f.results[i] : 0;
    return f.answer;
}

void writeFakeFile(const char* path, const std::string& bytes) {
    textfile::Replacement out;
    if (!out.begin(path, "wb"))
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), out.file());
    out.commit();
}

int fakeExpander(int count, _TE_PartsList* list, const char* inPath, const char* outPath,
                 int acrossStation, int toolPriority, int assignMode, int turretSize,
                 int autoToolAssign, int execMode, int mcodeFromPart, int turretValue) {
    TurretExpanderFake& f = *g_expander;
    TurretExpanderFake::Call call;
    call.entries.assign(list, list + count);
    call.inPath = inPath;
    call.outPath = outPath;
    // The input is read before any output is written, so the record holds even if both paths name
    // the same file.
    textfile::readAll(inPath, call.inBytes);
    call.values = {acrossStation, toolPriority,   assignMode,    turretSize,
                   autoToolAssign, execMode, mcodeFromPart, turretValue};
    // With results {5} and a count of 3 the entries get 5, 0, 0.
    for (int i = 0; i < count; ++i)
        list[i].result = i < static_cast<int>(f.results.size()) ? f.results[i] : 0;
    // Empty outputBytes means a copy of the input, so a test cannot script an empty output through
    // it.
    if (f.writeOutput)
        writeFakeFile(outPath, f.outputBytes.empty() ? call.inBytes : f.outputBytes);
    // Moved last, because the output step above still reads call.inBytes.
    f.calls.push_back(std::move(call));
    return f.answer;
}

int fakeCopy(const char* file) {
    g_template->calls.push_back(std::string("copy ") + file);
    return g_template->copyAnswer;
}

int fakeUpdate(const char* file) {
    g_template->calls.push_back(std::string("update ") + file);
    return g_template->updateAnswer;
}

} // namespace

StockRefreshFake::StockRefreshFake() {
    g_stockRefresh = this;
    SetStockRefreshSource(fakeStockRefresh);
}

StockRefreshFake::~StockRefreshFake() {
    SetStockRefreshSource(nullptr);
    g_stockRefresh = nullptr;
}

TurretExpanderFake::TurretExpanderFake() {
    g_expander = this;
    SetTurretExpanderSource(fakeExpander);
}

TurretExpanderFake::~TurretExpanderFake() {
    SetTurretExpanderSource(nullptr);
    g_expander = nullptr;
}

TurretTemplateFake::TurretTemplateFake() {
    g_template = this;
    SetCopyFromNstPrSource(fakeCopy);
    SetUpdateNstPrSource(fakeUpdate);
}

TurretTemplateFake::~TurretTemplateFake() {
    SetCopyFromNstPrSource(nullptr);
    SetUpdateNstPrSource(nullptr);
    g_template = nullptr;
}

} // namespace testsupport
