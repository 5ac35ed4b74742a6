// The layout-editor exchange on the nest of a whole run: after nestrun JOB1.mrp, the marker files
// of the chosen patterns beside their schedule files, then the layout written for the editor and
// read straight back, which must give the nest the run made under the editor's pattern names.
#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Snapshot of a nest, held by value so that it outlives the record files it came from. Pattern
// numbers in quantities count from 1, while patterns is indexed from 0, so pattern 1 is
// patterns[0].
struct ExchangeNest {
    std::vector<std::tuple<int, int, int>> quantities; // pattern, part, per sheet
    std::vector<NsPtrnRecord> patterns;
};

// Reads the quantity records and then the pattern records through the data library, with the scope
// set to this installation's root. The checks are EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
ExchangeNest readExchangeNest(const testsupport::Installation& inst) {
    sample::InstallationScope scope(inst.root());
    EXPECT_TRUE(scope.ok()) << scope.error();
    EXPECT_EQ(NsReadConfiguration(), 1);
    ExchangeNest nest;
    FILE* f = nullptr;
    int count = 0;
    EXPECT_EQ(NsOpen_r_NSTQNTY(f, count), 1);
    for (int i = 0; i < count; ++i) {
        NsQntyRecord r{};
        EXPECT_EQ(NsRead_NSTQNTY(r, f), 1);
        nest.quantities.emplace_back(r.pattern, r.part, r.per_sheet);
    }
    NsClose_NSTQNTY(f);
    EXPECT_EQ(NsOpen_r_NSTPTRN(f, count), 1);
    for (int i = 0; i < count; ++i) {
        NsPtrnRecord r{};
        EXPECT_EQ(NsRead_NSTPTRN(r, f), 1);
        nest.patterns.push_back(r);
    }
    NsClose_NSTPTRN(f);
    // Each reader configures the library itself and resets it before its scope ends, so it can be
    // called again after another program has run.
    NsResetLibraryState();
    return nest;
}

// The output base (<folder>\<name>) of a pattern of RealOutput.dat.
std::string outputBase(const testsupport::Installation& inst, const std::string& pattern) {
    sample::InstallationScope scope(inst.root());
    EXPECT_EQ(NsReadConfiguration(), 1);
    std::string folder, name, base;
    // A pattern that is not found leaves base empty, which the caller asserts against before it
    // builds a file name.
    if (NsFindRealOutput(pattern.c_str(), &folder, name) == 1)
        NsJoinPath(base, folder, name);
    NsResetLibraryState();
    return base;
}

TEST(LayoutExchange, MarkersExportAndImportOnTheSampleRun) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    inst.answer("Return to Choose Pattern?", "No");
    // The programs run one after another on the same installation and pass their results on
    // through its files, so the order of the calls matters.
    auto run = [&](const std::string& program, std::vector<std::string> args) {
        testsupport::RunOptions o;
        o.args = std::move(args);
        o.env = inst.environment();
        o.cwd = inst.host(inst.folder("FMS_BIN"));
        o.timeoutSeconds = 240;
        return testsupport::runProgram(testsupport::builtProgram(program), o);
    };
    const testsupport::RunResult nested = run("nestrun", {"JOB1.mrp"});
    ASSERT_EQ(nested.exitCode, 0) << nested.out << nested.err;
    // Must be read before the import, which replaces the pattern names of the nest.
    const ExchangeNest before = readExchangeNest(inst);
    ASSERT_FALSE(before.patterns.empty());

    // Markers: one file per chosen pattern, a location line per placed part.
    const testsupport::RunResult markers = run("lexchange", {"markers"});
    ASSERT_TRUE(markers.clean()) << markers.err << markers.sanitizerLog;
    ASSERT_EQ(markers.exitCode, 0) << markers.err;
    for (std::size_t p = 0; p < before.patterns.size(); ++p) {
        const std::string name = nsfield::str(before.patterns[p].pattern_name);
        SCOPED_TRACE(name);
        const std::string base = outputBase(inst, name);
        ASSERT_FALSE(base.empty());
        ASSERT_TRUE(inst.fileExists(base + ".LOC"));
        std::string text = inst.readFile(base + ".LOC");
        std::vector<std::string> lines;
        // Splits at CRLF. A last line without one is still taken, as substr stops at the end of
        // the text, and a closing CRLF adds no empty line.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "1.0");
        // The third line gives the number of part lines that follow, then comes the number of
        // placed parts and one line for each. With 2 parts and 5 placed, that number is at index 5
        // and the file has 4 + 2 + 5 = 11 lines.
        const std::size_t parts = std::stoul(lines[2]);
        ASSERT_GT(lines.size(), 3 + parts);
        int placed = 0;
        for (const auto& [pattern, part, quantity] : before.quantities)
            placed += pattern == static_cast<int>(p) + 1 ? quantity : 0;
        EXPECT_EQ(std::stoi(lines[3 + parts]), placed);
        EXPECT_EQ(lines.size(), 4 + parts + placed);
    }

    // The layout written and read back unchanged.
    const testsupport::RunResult exported = run("lexchange", {"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const testsupport::RunResult imported = run("lexchange", {"import"});
    ASSERT_TRUE(imported.clean()) << imported.err << imported.sanitizerLog;
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    ExchangeNest after = readExchangeNest(inst);
    // The same triples; the import writes a pattern's parts in part order.
    std::vector<std::tuple<int, int, int>> expected = before.quantities;
    // Only the expected side is sorted, by pattern and then part, so the comparison also checks
    // the order the import wrote.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after.quantities, expected);
    // Must stop the test on a mismatch, as the loop indexes both lists by the size of one.
    ASSERT_EQ(after.patterns.size(), before.patterns.size());
    for (std::size_t p = 0; p < after.patterns.size(); ++p) {
        const NsPtrnRecord& a = after.patterns[p];
        const NsPtrnRecord& b = before.patterns[p];
        EXPECT_EQ(nsfield::str(a.pattern_name), NsFormat("~TEMP%02d", static_cast<int>(p) + 1));
        // Compares all 7 bytes, padding included, without relying on a terminator.
        EXPECT_EQ(std::string(a.material, 7), std::string(b.material, 7));
        EXPECT_EQ(a.thickness, b.thickness);
        EXPECT_EQ(a.sheet_x, b.sheet_x);
        EXPECT_EQ(a.sheet_y, b.sheet_y);
        EXPECT_EQ(a.sheet_count, b.sheet_count);
        EXPECT_EQ(a.location_count >= b.location_count, true) << "arrays come back as singles";
        EXPECT_EQ(a.kind_count, b.kind_count);
    }
}

} // namespace
