// The golden programs of NstZrn: one folder per behaviour (tests/golden/README.md), each job built
// from its set-up, run as the program, and its program compared with the expected text read by
// hand.
#include "postpro/shearpost/tests/zrnjob.h"

#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace zrntest;

namespace {

namespace golden = testsupport::golden;

// What one setup.txt describes: the job to write, the command line arguments, and the pattern
// whose program is compared.
struct GoldenJob {
    Job job = metricJob();
    std::vector<std::string> args;
    std::string program; // the program compared: the first pattern's unless named
};

// Applies the rows in file order onto g and stops at the first bad one, returning false with its
// line in error. The starting part types are cleared, so the types come from the type rows alone.
bool goldenJob(const std::vector<golden::Setting>& settings, GoldenJob& g, std::string& error) {
    std::vector<std::string> layout;
    g.job.types.clear();
    for (const golden::Setting& s : settings) {
        // A number left out at the end of a row keeps its starting value, here 0.
        std::istringstream in(s.value);
        Job& job = g.job;
        double a = 0, b = 0, c = 0, d = 0, e = 0;
        if (s.key == "unit") {
            // This replaces the whole job, so a unit row has to come before the rows it should not
            // undo. Any value but "inch" gives the metric job.
            job = s.value == "inch" ? inchJob() : metricJob();
            job.types.clear();
        } else if (s.key == "table") {
            in >> a >> b;
            job.setup.table_x = milli(a);
            job.setup.table_y = milli(b);
        } else if (s.key == "blade") {
            in >> a >> b;
            job.setup.blade_x = milli(a);
            job.setup.blade_y = milli(b);
        } else if (s.key == "machine") {
            in >> job.model >> job.machineTableX >> job.machineTableY;
        } else if (s.key == "clampzone") {
            in >> a >> b;
            job.setup.zrn_clamp_right = milli(a);
            job.setup.zrn_dead_zone_y = milli(b);
        } else if (s.key == "edgetrim") {
            // Read as an int first: extracting into an 8-bit field would take a single character,
            // and "1" would store 49.
            int on = 0;
            in >> a >> b >> on;
            job.setup.scrap_max_y = milli(a);
            job.setup.min_unload_x = milli(b);
            job.setup.remnant_scrap = static_cast<std::uint8_t>(on);
        } else if (s.key == "lastcut") {
            int v = 0;
            in >> v;
            // The lastcut row sets zrn_unloader; the unloader row below sets the separate field
            // unloader.
            job.setup.zrn_unloader = static_cast<std::uint8_t>(v);
        } else if (s.key == "unloader") {
            int v = 0;
            in >> v;
            job.setup.unloader = static_cast<std::uint8_t>(v);
        } else if (s.key == "slitting") {
            in >> a;
            job.setup.slitting_length = milli(a);
        } else if (s.key == "spacing") {
            in >> a >> b;
            job.head.growth_x = milli(a);
            job.head.growth_y = milli(b);
        } else if (s.key == "thickness") {
            in >> a;
            job.head.thickness = milli(a);
        } else if (s.key == "lshear") {
            in >> a >> b >> c;
            job.setup.clamp1 = milli(a);
            job.setup.clamp2 = milli(b);
            job.setup.clamp3 = milli(c);
        } else if (s.key == "lshearfn") {
            in >> a >> b >> c >> d >> e;
            // The end-sequence lengths D to H of FNCONF.DAT (D is also the clamp 4 of the clamp zone).
            const std::int32_t v[] = {milli(a), milli(b), milli(c), milli(d), milli(e)};
            // Byte offsets of the five values in the record. The first ends at 88 + 4 = 92, so
            // bytes 92 and 93 keep what they held.
            const std::size_t at[] = {88, 94, 98, 102, 106};
            // Copied as bytes because offsets such as 94 are not multiples of four. fnconf must
            // hold a record when this row is read.
            for (int k = 0; k < 5; ++k)
                std::memcpy(reinterpret_cast<unsigned char*>(&*job.fnconf) + at[k], &v[k], 4);
        } else if (s.key == "repetition") {
            int v = 0;
            in >> v;
            job.head.blank_nesting = static_cast<std::int8_t>(v);
        } else if (s.key == "option") {
            // Split at the first '=', so the value may itself contain one: "A=B=C" sets option A
            // to "B=C".
            const std::size_t eq = s.value.find('=');
            job.options[s.value.substr(0, eq)] = s.value.substr(eq + 1);
        } else if (s.key == "notch") {
            job.notch = s.value == "yes";
        } else if (s.key == "layout") {
            // Each layout row adds one line, so repeated rows build the file text in order.
            job.layout += s.value + "\n";
        } else if (s.key == "nsarmain") {
            // Giving file text also turns the thickness detector on, so no separate row is needed.
            // Repeated rows add lines that end in CR LF.
            job.setup.zrn_thickness_detector = 1;
            job.nsarmain += s.value + "\r\n";
        } else if (s.key == "type") {
            PartTypeDesc t;
            in >> t.x >> t.y >> t.mcode >> t.order >> t.flags;
            job.types.push_back(t);
        } else if (s.key == "pattern") {
            Pattern p;
            std::string skip;
            in >> p.name >> p.length >> p.width >> skip;
            // Only the exact word "skip" turns the output off; with the fourth word left out the
            // pattern is written.
            p.output = skip != "skip";
            job.patterns.push_back(p);
        } else if (s.key == "part") {
            Location l;
            in >> l.type >> l.x >> l.y >> l.columns >> l.rows >> l.pitchX >> l.pitchY;
            // A part belongs to the latest pattern row above it, so without one back() would have
            // nothing to refer to.
            if (job.patterns.empty()) {
                error = "line " + std::to_string(s.line) + ": a part before its pattern";
                return false;
            }
            job.patterns.back().locations.push_back(l);
        } else if (s.key == "args") {
            // Arguments are split at blanks, so one argument cannot contain a blank; further args
            // rows append to the list.
            std::string arg;
            while (in >> arg)
                g.args.push_back(arg);
        } else if (s.key == "program") {
            g.program = s.value;
        } else {
            // An unknown key is an error, so a misspelt row fails the case instead of leaving a
            // default in force.
            error = "line " + std::to_string(s.line) + ": unknown row " + s.key;
            return false;
        }
    }
    // Checked before front() is used below, which needs at least one pattern.
    if (g.job.patterns.empty()) {
        error = "no pattern";
        return false;
    }
    if (g.program.empty())
        g.program = g.job.patterns.front().name;
    return true;
}

class NstZrnGolden : public ::testing::TestWithParam<golden::Case> {};

} // namespace

// Each case goes from setup.txt to a job, is written and run by ZrnRunner, and has one program
// compared. The ASSERT steps stop at the first failure, since each later step needs the result of
// the one before.
TEST_P(NstZrnGolden, Matches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    std::vector<golden::Setting> settings;
    std::string error;
    ASSERT_TRUE(golden::readSettings(c.file("setup.txt"), settings, error)) << error;
    GoldenJob g;
    ASSERT_TRUE(goldenJob(settings, g, error)) << error;
    ZrnRunner zrn;
    zrn.write(g.job);
    const testsupport::RunResult r = zrn.run(g.args);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    // 1 is the exit code of a completed run here, not a failure; the run tests see 3 for fatal
    // errors.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The program is written with CR LF line ends; lfText reduces them to LF, so expected.zrn is
    // kept with plain LF.
    EXPECT_TRUE(golden::matches(c, "expected.zrn", lfText(zrn.program(g.program))));
}

INSTANTIATE_TEST_SUITE_P(Cases, NstZrnGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/postpro/shearpost/tests/golden",
                                                           {"setup.txt", "expected.zrn"})),
                         golden::caseName);
