// Rotation of a punch program through GeoToSrc, TurnSrc and TurretGen (recording stubs in the
// program folder): the list file NSTSRLST.DAT, the children's command lines, the working files
// and every failure's message.
#include "ncshape/ncshapefiles.h"

#include "datalib/nsdata.h"
#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kTemp = "C:\\KTV9R\\FMS\\TEMP\\";

class Rotation : public ::testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        for (const char* name : {"GeoToSrc", "TurnSrc", "TurretGen"})
            testsupport::linkStub(inst, name, {1});
        // TurnSrc leaves the rotated source under each rotation code, TurretGen the program.
        testsupport::setStubFiles(inst, "TurnSrc",
                                  {{temp("NsRotate_Temp.P4A"), "SRC 90"},
                                   {temp("NsRotate_Temp.P90"), "SRC 180"},
                                   {temp("NsRotate_Temp.PDA"), "SRC 270"}});
        testsupport::setStubFiles(inst, "TurretGen", {{temp("NsRotate_Temp.GCD"), "ROTATED\n"}});
        inst.writeFile(in, "G92X110.Y70.\nX10.Y20.T101\nG50\n");
        inst.writeFile("C:\\KTV9R\\INP\\PART.GMT", "machine and tools");
        winpath::setCurrentFolder(inst.folder("FMS_BIN"));
    }
    void TearDown() override {
        winpath::setCurrentFolder("C:\\");
        NsResetLibraryState();
    }

    static std::string temp(const std::string& name) { return kTemp + name; }
    NsSrcListRecord listRecord() const {
        const std::string bytes = inst.readFile(temp("NSTSRLST.DAT"));
        NsSrcListRecord r{};
        EXPECT_EQ(bytes.size(), sizeof r);
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
        return r;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    const std::string in = "C:\\KTV9R\\INP\\PART.GCD";
    const std::string out = "C:\\KTV9R\\OUT\\PART.GCD";
};

TEST_F(Rotation, A270DegreeTurnRunsTheThreeStepsAndWritesTheList) {
    // A working .GSP of an earlier rotation must not survive a program without one.
    inst.writeFile(temp("NsRotate_Temp.GSP"), "old");
    ASSERT_EQ(_NsRotatePunchGcode_(in.c_str(), out.c_str(), 270, 10, 20, 110, 70), 1);
    EXPECT_EQ(inst.readFile(out), "ROTATED\n");
    const NsSrcListRecord r = listRecord();
    EXPECT_STREQ(r.source_path, "C:\\KTV9R\\FMS\\TEMP\\NsRotate_Temp");
    EXPECT_EQ(r.kind, 'P');
    EXPECT_EQ(+r.shift_x, 200000);
    EXPECT_EQ(+r.shift_y, -1100000);
    EXPECT_EQ(+r.angle, 47123);
    EXPECT_EQ(static_cast<unsigned char>(r.rotation_index), 255);
    NsSrcListRecord zeros{};
    EXPECT_EQ(std::memcmp(r.reserved_324, zeros.reserved_324, sizeof zeros.reserved_324), 0);
    EXPECT_EQ(+r.extent_x, 0);
    EXPECT_EQ(+r.extent_y, 0);
    EXPECT_EQ(std::memcmp(r.reserved_357, zeros.reserved_357, sizeof zeros.reserved_357), 0);
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{
                  "GeoToSrc C:\\KTV9R\\FMS\\TEMP\\NsRotate_Temp.GCD "
                  "C:\\KTV9R\\FMS\\TEMP\\NsRotate_Temp.GMT C:\\KTV9R\\FMS\\TEMP\\NsRotate_Temp.PRC "
                  "/STANDALONE",
                  "TurnSrc", "TurretGen /ATF C:\\KTV9R\\FMS\\TEMP\\NsRotate_Temp.SRC -1 0 0 0"}));
    EXPECT_EQ(inst.readFile(temp("NsRotate_Temp.SRC")), "SRC 270");
    EXPECT_EQ(inst.readFile(temp("NsRotate_Temp.GMT")), "machine and tools");
    EXPECT_FALSE(inst.fileExists(temp("NsRotate_Temp.GSP")));
    EXPECT_TRUE(sink.texts().empty());
}

// The shift brings the turned box back to its lower left corner; the rotated source is the one
// of the turn's code; a .GSP goes along.
TEST_F(Rotation, EachQuarterTurnHasItsShiftAndItsSource) {
    NsLoadFilePaths(); // the caller's folder table
    inst.writeFile("C:\\KTV9R\\INP\\PART.GSP", "1.00\n000\n");
    struct Case {
        int angle;
        int box[4]; // xMin, yMin, xMax, yMax
        int shiftX, shiftY, stored;
        const char* source;
    } cases[] = {
        {90, {0, 0, 1000000, 500000}, -500000, 0, 15707, "SRC 90"},
        {180, {100, 200, 1000000, 500000}, -1000000, -500000, 31415, "SRC 180"},
        {270, {100, 200, 1000000, 500000}, 200, -1000000, 47123, "SRC 270"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(NsRotatePunchGcode(in.c_str(), out.c_str(), c.angle, c.box[0], c.box[1], c.box[2],
                                     c.box[3]),
                  1)
            << c.angle;
        const NsSrcListRecord r = listRecord();
        EXPECT_EQ(+r.shift_x, c.shiftX) << c.angle;
        EXPECT_EQ(+r.shift_y, c.shiftY) << c.angle;
        EXPECT_EQ(+r.angle, c.stored) << c.angle;
        EXPECT_EQ(inst.readFile(temp("NsRotate_Temp.SRC")), c.source) << c.angle;
        EXPECT_EQ(inst.readFile(temp("NsRotate_Temp.GSP")), "1.00\n000\n") << c.angle;
    }
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(Rotation, AnyOtherAngleStopsBeforeAnythingIsWrittenOrStarted) {
    for (int angle : {120, 45, 0, -90, 360}) {
        sink.clear();
        EXPECT_EQ(_NsRotatePunchGcode_(in.c_str(), out.c_str(), angle, 0, 0, 10, 10), 0);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"NsRotatePunchGcode - Invalid rotation angle."});
    }
    EXPECT_FALSE(inst.fileExists(temp("NSTSRLST.DAT")));
    EXPECT_FALSE(inst.fileExists(out));
    EXPECT_FALSE(inst.fileExists(temp("NsRotate_Temp.GCD")));
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
}

// A child that cannot be started (-1) or that fails (3): its two texts, the rotation fails at
// that step and no program is written.
TEST_F(Rotation, EachChildsFailureHasItsMessage) {
    struct Case {
        const char* child;
        int exitCode;
        const char* message;
        std::size_t starts;
    } cases[] = {
        {"GeoToSrc", -1, "NsCreateSrcFile - Fail to execute GeoToSrc", 1},
        {"GeoToSrc", 3, "NsCreateSrcFile - GeoToSrc failed", 1},
        {"TurnSrc", -1, "NsRotateSrc - Fail to execute TurnSrc", 2},
        {"TurnSrc", 3, "NsRotateSrc - TurnSrc failed", 2},
        {"TurretGen", -1, "NsCreateGcodeFile - Fail to execute SRC to Gcode", 3},
        {"TurretGen", 3, "NsCreateGcodeFile - SRC to Gcode failed", 3},
    };
    for (const Case& c : cases) {
        sink.clear();
        std::filesystem::remove(inst.root() + "/stubs/calls.log");
        std::filesystem::remove(inst.host(out));
        testsupport::setStubAnswers(inst, c.child, {c.exitCode});
        EXPECT_EQ(_NsRotatePunchGcode_(in.c_str(), out.c_str(), 90, 0, 0, 10, 10), 0) << c.child;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.child;
        EXPECT_EQ(testsupport::stubLines(inst).size(), c.starts) << c.child;
        EXPECT_FALSE(inst.fileExists(out)) << c.child;
        testsupport::setStubAnswers(inst, c.child, {1});
    }
}

TEST_F(Rotation, APathWithoutExtensionOrAnInputMissingStops) {
    EXPECT_EQ(NsRotatePunchGcode("C:\\KTV9R\\INP\\PART", out.c_str(), 90, 0, 0, 10, 10), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"NsRotatePunchGcode - Invalid orginal file path."});
    sink.clear();
    std::filesystem::remove(inst.host("C:\\KTV9R\\INP\\PART.GMT"));
    EXPECT_EQ(_NsRotatePunchGcode_(in.c_str(), out.c_str(), 90, 0, 0, 10, 10), 0);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "NsRotatePunchGcode - Fail to copy original GMT file.");
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
}

// The list holds 310 characters of path and its NUL before the kind letter: a longer path is
// refused before TurnSrc starts, and the old list stays.
TEST_F(Rotation, ASourcePathTooLongForTheListIsRefused) {
    NsLoadFilePaths();
    inst.writeFile(temp("NSTSRLST.DAT"), "old list");
    const std::string longest(310, 'A'), tooLong(311, 'A');
    EXPECT_EQ(NsRotateSrc(tooLong.c_str(), 90, 0, 0, 0), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "NsRotateSrc - The source path is too long for NSTSRLST.DAT.\n" + tooLong});
    EXPECT_EQ(inst.readFile(temp("NSTSRLST.DAT")), "old list");
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
    EXPECT_EQ(NsRotateSrc(longest.c_str(), 180, 1, 2, 0), 1);
    const NsSrcListRecord r = listRecord();
    EXPECT_EQ(std::string(r.source_path), longest);
    EXPECT_EQ(r.kind, 'L');
}

// The two-argument export turns by 90 degrees with the box 0, 0, 34, 12 and loads the folder
// table itself, so the working files are in the temporary folder even in a fresh process.
TEST_F(Rotation, TheTwoArgumentExportLoadsTheFolderTable) {
    _NsRotatePunchGcode_(in.c_str(), out.c_str());
    EXPECT_EQ(inst.readFile(out), "ROTATED\n");
    const NsSrcListRecord r = listRecord();
    EXPECT_EQ(+r.shift_x, -120000);
    EXPECT_EQ(+r.shift_y, 0);
    const std::vector<std::string> lines = testsupport::stubLines(inst);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("GeoToSrc C:\\KTV9R\\FMS\\TEMP\\NsRotate_Temp.GCD", 0), 0u)
        << lines[0];
}

} // namespace
