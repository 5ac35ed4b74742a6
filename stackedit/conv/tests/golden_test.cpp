// The proxy part programs against golden files read by hand: each case holds an SY2 file, the
// conversion's options and the program its first part must give.
#include "stackedit/conv/tests/stackconvfixture.h"

#include "testsupport/golden.h"

namespace stackconvtest {
namespace {

class StackConvGolden : public StackConvFixture {};

TEST_F(StackConvGolden, EveryProxyMatches) {
    namespace golden = testsupport::golden;
    for (const golden::Case& c : golden::cases(NST_SOURCE_DIR "/stackedit/conv/tests/golden",
                                               {"in.SY2", "setup.txt", "expected.GCD"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(golden::complete(c));
        std::vector<golden::Setting> settings;
        std::string error;
        ASSERT_TRUE(golden::readSettings(c.file("setup.txt"), settings, error)) << error;
        int inch = 0, type = 0;
        std::string proxy;
        for (const golden::Setting& s : settings) {
            if (s.key == "inch")
                inch = std::stoi(s.value);
            else if (s.key == "type")
                type = std::stoi(s.value);
            else if (s.key == "proxy")
                proxy = s.value;
            else
                FAIL() << "unknown setting " << s.key;
        }
        sink.clear();
        const std::string sy2 = writeSy2(golden::readFile(c.file("in.SY2")));
        ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), inch, type), 1);
        // Read back as text (the file has CR LF line ends).
        std::string produced;
        for (const std::string& l : lines(temp(proxy + ".GCD")))
            produced += l + "\n";
        EXPECT_TRUE(golden::matches(c, "expected.GCD", produced));
    }
}

} // namespace
} // namespace stackconvtest
