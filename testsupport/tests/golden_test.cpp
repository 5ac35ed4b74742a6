// Tests of the golden runner: the cases of a suite and what each lacks, set-up files, the line
// diff, and the produced text left for review on a difference.
#include "testsupport/golden.h"

#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace golden = testsupport::golden;

namespace {

// Makes the parent folders first, so a test can name a case's file directly. Binary mode keeps the
// bytes as given, and the temporary stream is closed at the end of its statement, so the file is
// complete when the function returns.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(GoldenRunner, CasesOfASuite) {
    testsupport::TempFolder folder;
    // The folders are made out of order to show that cases come back sorted by name. A stray file
    // next to them is no case.
    const std::string suite = folder.path() + "/golden";
    write(suite + "/b-second/in.gcd", "X1.\n");
    write(suite + "/b-second/expected.txt", "x\n");
    write(suite + "/b-second/README.md", "checked\n");
    write(suite + "/a.first/in.gcd", "X1.\n");
    write(suite + "/a.first/README.md", "checked\n");
    write(suite + "/c-third/expected.txt", "x\n");
    write(suite + "/stray.txt", "not a case\n");

    const std::vector<golden::Case> cases = golden::cases(suite, {"in.gcd", "expected.txt"});
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0].name, "a.first");
    EXPECT_EQ(cases[0].problem, "missing expected.txt");
    EXPECT_EQ(cases[1].name, "b-second");
    EXPECT_EQ(cases[1].problem, "");
    EXPECT_EQ(cases[1].file("in.gcd"), suite + "/b-second/in.gcd");
    EXPECT_TRUE(golden::complete(cases[1]));
    // README.md is required of every case although the caller didn't ask for it. Missing files are
    // listed in the order asked for, with the README last.
    EXPECT_EQ(cases[2].problem, "missing in.gcd, README.md (what was checked by hand)");
    EXPECT_FALSE(golden::complete(cases[2]));
    // googletest allows only letters, digits and underscores in a parameter name, so the dot has
    // to be replaced.
    EXPECT_EQ(golden::caseName(::testing::TestParamInfo<golden::Case>(cases[0], 0)), "a_first");

    // An empty or missing suite never passes silently.
    for (const std::string& empty : {folder.path() + "/none", suite + "/b-second"}) {
        const std::vector<golden::Case> none = golden::cases(empty, {"x"});
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(none[0].name, "missing");
        EXPECT_FALSE(golden::complete(none[0]));
    }
}

TEST(GoldenRunner, SetUpFiles) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/setup.txt";
    // Covers what the reader must drop: a comment line, a blank line, leading spaces, a comment
    // after a value and a CR before the newline.
    write(path, "# the machine\nmachine M1\n\n  unit   inch  # comment\r\nblock-delete\nmessage "
                "Error 3  Line 1 2  Line 2 0\n");
    std::vector<golden::Setting> settings;
    std::string error;
    ASSERT_TRUE(golden::readSettings(path, settings, error)) << error;
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_EQ(settings[0].key, "machine");
    EXPECT_EQ(settings[0].value, "M1");
    EXPECT_EQ(settings[0].line, 2);
    EXPECT_EQ(settings[1].key, "unit");
    EXPECT_EQ(settings[1].value, "inch");
    EXPECT_EQ(settings[1].line, 4);
    EXPECT_EQ(settings[2].key, "block-delete");
    EXPECT_EQ(settings[2].value, "");
    // Spaces inside a value are kept as written, the double ones too; only those around it are
    // dropped.
    EXPECT_EQ(settings[3].value, "Error 3  Line 1 2  Line 2 0");
    EXPECT_FALSE(golden::readSettings(folder.path() + "/none.txt", settings, error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);
}

TEST(GoldenRunner, LineDiff) {
    struct Case {
        const char* expected;
        const char* produced;
        const char* diff;
    } cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"1\n2\n3\n4\n5\n6\n7\n", "1\n2\n3\nX\n5\n6\n7\n",
         "@@ expected line 2\n 2\n 3\n-4\n+X\n 5\n 6\n"},
        {"1\n2\n", "1\n2\n3\n", "@@ expected line 1\n 1\n 2\n+3\n"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n", "2\n3\n4\n5\n6\n7\n8\n9\n0\n",
         "@@ expected line 1\n-1\n 2\n 3\n@@ expected line 8\n 8\n 9\n+0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(golden::lineDiff(c.expected, c.produced), c.diff) << c.expected;
}

TEST(GoldenRunner, DifferenceLeavesTheProducedText) {
    testsupport::TempFolder folder;
    const std::string suite = folder.path() + "/suite";
    write(suite + "/one/expected.txt", "a\nb\n");
    write(suite + "/one/README.md", "checked\n");
    const golden::Case c = golden::cases(suite, {"expected.txt"}).at(0);
    EXPECT_TRUE(golden::matches(c, "expected.txt", "a\nb\n"));
    const ::testing::AssertionResult r = golden::matches(c, "expected.txt", "a\nc\n");
    EXPECT_FALSE(r);
    // The produced text goes under the build folder, by the names of the suite's folder, the case
    // and the file. The failure message must give this path as well as the diff.
    const std::string left = std::string(NST_BUILD_DIR) + "/golden/suite/one/expected.txt";
    EXPECT_NE(std::string(r.message()).find(left), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.message()).find("-b\n+c\n"), std::string::npos) << r.message();
    EXPECT_EQ(golden::readFile(left), "a\nc\n");
    // The expected file is never touched.
    EXPECT_EQ(golden::readFile(c.file("expected.txt")), "a\nb\n");
    // The produced text lies outside the TempFolder, so nothing else in this test removes it.
    fs::remove_all(std::string(NST_BUILD_DIR) + "/golden/suite");
}
