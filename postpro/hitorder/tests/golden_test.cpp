// The golden cases of HitOrder: one folder per behaviour (tests/golden/README.md), each run in an
// installation made from its set-up and compared with the expected output written by hand.
#include "postpro/hitorder/tests/hitordertest.h"

#include "testsupport/fixtures/configrecords.h"
#include "testsupport/golden.h"

#include <sstream>

namespace {

namespace golden = testsupport::golden;

// Runs the program once per golden folder and compares its output step file with the expected
// text. The rows of setup.txt become a Job through jobOf, writeJob puts that job into the test's
// own installation, and only then does the program run on input.txt. An unknown row or an option
// without '=' ends the test before anything is written, so a misspelt set-up cannot pass as a
// default one.
class HitOrderGolden : public hitordertest::ProgramTest,
                       public ::testing::WithParamInterface<golden::Case> {
  protected:
    // The job of a set-up file; false with the row at fault.
    static bool jobOf(const std::vector<golden::Setting>& settings, hitordertest::Job& job,
                      std::string& error) {
        // Rows only override this base record, while the tool list starts empty, so the machine
        // has just the tools the set-up names.
        job.setup = fixtures::setupRecord();
        job.machine.tools.clear();
        for (const golden::Setting& s : settings) {
            std::istringstream in(s.value);
            if (s.key == "unit") {
                job.machine.unit = s.value.empty() ? 'M' : s.value[0];
            } else if (s.key == "tool") {
                int number = 0;
                double x = 10, y = 0, angle = 0;
                // Values left off the end of a row keep these defaults: "101 30" gives x 30, y 0,
                // angle 0 and a blank autoIndex.
                char autoIndex = ' ';
                in >> number;
                in >> x >> y >> angle >> autoIndex;
                job.machine.tools.push_back(hitordertest::tool(number, x, y, angle, autoIndex));
            } else if (s.key == "loader" || s.key == "sortflags") {
                // Read through an int because extracting into a std::uint8_t takes a character:
                // "2" would be stored as 50.
                int v = 0;
                in >> v;
                (s.key == "loader" ? job.setup.loader : job.setup.optimize) =
                    static_cast<std::uint8_t>(v);
            } else if (s.key == "partingwidth") {
                in >> job.setup.parting_deviation;
            } else if (s.key == "option") {
                // The first '=' splits the row, so a value may itself contain one: "A=b=c" sets A
                // to "b=c".
                const std::size_t eq = s.value.find('=');
                if (eq == std::string::npos) {
                    error = "line " + std::to_string(s.line) + ": option without '='";
                    return false;
                }
                job.options[s.value.substr(0, eq)] = s.value.substr(eq + 1);
            } else if (s.key == "qud") {
                int tool = 0, quadrant = 0;
                // A blank letter is written as '_' since extraction skips spaces; it is turned
                // back into ' ' below.
                char letter = '_';
                in >> tool >> quadrant >> letter;
                job.writeQud = true;
                job.qud.push_back({static_cast<std::int16_t>(tool),
                                   static_cast<std::int8_t>(quadrant),
                                   letter == '_' ? ' ' : letter});
            } else if (s.key == "kalder") {
                job.kalder = s.value == "yes";
            } else {
                error = "line " + std::to_string(s.line) + ": unknown row " + s.key;
                return false;
            }
        }
        return true;
    }
};

TEST_P(HitOrderGolden, Matches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    std::vector<golden::Setting> settings;
    std::string error;
    ASSERT_TRUE(golden::readSettings(c.file("setup.txt"), settings, error)) << error;
    hitordertest::Job job;
    ASSERT_TRUE(jobOf(settings, job, error)) << error;
    writeJob(job);
    const testsupport::RunResult r = run(golden::readFile(c.file("input.txt")));
    EXPECT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    // A run counts as good with exit code 1 here, not the customary 0.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(golden::matches(c, "expected.txt", outputText()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitOrderGolden,
    ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/postpro/hitorder/tests/golden",
                                      {"input.txt", "setup.txt", "expected.txt"})),
    golden::caseName);

} // namespace
