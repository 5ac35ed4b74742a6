// The last-hit rewrite against its golden folders: each case a program (program.gcd), its
// geometry with the parts and the assigned hits (geometry.txt, the description of
// testsupport/fixtures/lasthitprograms.h) and the program the save writes (expected.gcd), read by
// hand as its README.md says.
#include "lastpunch/rewrite/rewrite.h"

#include "lastpunch/tests/lasthittest.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/lasthitprograms.h"
#include "testsupport/golden.h"
#include "testsupport/installation.h"

namespace {

namespace golden = testsupport::golden;

class RewriteGolden : public lasthittest::LastHitTest,
                      public ::testing::WithParamInterface<golden::Case> {};

TEST_P(RewriteGolden, TheSavedProgramIsTheExpectedOne) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    fixtures::LastHitProgram program;
    program.SetProgram(golden::readFile(c.file("program.gcd")));
    std::string error;
    ASSERT_TRUE(program.Read(golden::readFile(c.file("geometry.txt")), error)) << error;
    ASSERT_GT(program.parts.GetCount(), 0);
    CurrentApp().m_bMetric = program.parts.GetAt(0)->GetUnitFlag();
    testsupport::TempFolder folder;
    const std::string target = winpath::fromHost(folder.path() + "/OUT.GCD").value();
    ASSERT_EQ(SaveReleaseHitProgram(program.lines, program.geo, program.parts, target), 0);
    std::string written;
    FILE* f = textfile::open(target, "r");
    ASSERT_NE(f, nullptr);
    for (std::string line; textfile::readLine(f, line);)
        written += line;
    std::fclose(f);
    EXPECT_TRUE(golden::matches(c, "expected.gcd", written));
    EXPECT_TRUE(sink.records().empty());
}

INSTANTIATE_TEST_SUITE_P(LastHitCoreGolden, RewriteGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/lastpunch/tests/golden",
                                                           {"program.gcd", "geometry.txt",
                                                            "expected.gcd"})),
                         golden::caseName);

} // namespace
