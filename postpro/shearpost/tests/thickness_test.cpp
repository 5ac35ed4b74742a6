// The thickness code of NSARMAIN.TXT: the switch, the unit sections, the ranges and the "OFF"
// default, and a file that cannot be read.
#include "postpro/shearpost/zrn.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace nstzrn;

namespace {

const char kNsarmain[] = "0 METRIC\r\n"
                         "12  0.5 - 1.2\r\n"
                         "13  1.2 - 2.3\r\n"
                         "0 INCH\r\n"
                         "22  0.020 - 0.060\r\n"
                         "23  0.060         0.100\r\n";

class NstZrnThickness : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetZrnJob();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        ASSERT_EQ(NsReadConfiguration(), 1);
        path = inst.folder("FMS_BIN") + "NSARMAIN.TXT";
        zj.thicknessSwitch = 1;
    }
    void TearDown() override { ResetZrnJob(); }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    std::string path;
};

} // namespace

TEST_F(NstZrnThickness, CodesByUnitAndRange) {
    struct Case {
        const char* what;
        const char* file;
        bool inch;
        std::int32_t key;
        int code;
    };
    const std::string withOff = std::string("30 OFF\r\n") + kNsarmain;
    const Case cases[] = {
        {"metric range", kNsarmain, false, 1600, 13},
        {"metric lower bound", kNsarmain, false, 500, 12},
        {"metric upper bound", kNsarmain, false, 1200, 12},
        {"nothing matches", kNsarmain, false, 3000, 0},
        {"an OFF line and no range", withOff.c_str(), false, 3000, 30},
        {"an inch machine skips the metric ranges", kNsarmain, true, 1000, 0},
        {"inch range with a dash", kNsarmain, true, 40, 22},
        {"inch range without a dash (column 18)", kNsarmain, true, 80, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(path, c.file);
        zj.inch = c.inch;
        EXPECT_EQ(zrn_read_nsarmain(c.key), c.code);
    }
    EXPECT_TRUE(sink.texts().empty());
}

// The switch off: code 0 without opening the file (a missing file gives no message).
TEST_F(NstZrnThickness, SwitchOffOpensNoFile) {
    zj.thicknessSwitch = 0;
    EXPECT_EQ(zrn_read_nsarmain(1600), 0);
    EXPECT_TRUE(sink.texts().empty());
}

// A missing file: -1 after the system's error text for its path.
TEST_F(NstZrnThickness, AMissingFileIsReported) {
    std::filesystem::remove(inst.host(path));
    EXPECT_EQ(zrn_read_nsarmain(1600), -1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{path + ": No such file or directory"}));
}
