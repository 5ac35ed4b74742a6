// Tests of the tooling list lookup and the path data file of a machine.
#include "extlibs/setup/confcopy.h"
#include "extlibs/setup/nstsetup.h"
#include "extlibs/setup/tests/setupfixture.h"

#include <filesystem>

using setuptest::FolderSettings;
using setuptest::SetupTest;

namespace {

constexpr char kList[] = "C:\\KTV9R\\PERM\\M1.TcfL";
constexpr char kHeading[] = "Material,Sub,Thickness,TCF file\r\n";

class TcfListTest : public SetupTest {
  protected:
    // The export of the shared library: the path found, or "" with result 0 (out unchanged).
    std::string lookup(const char* material, std::int32_t thickness) {
        std::string out = "unchanged";
        const int found = ConfGetTcfPathFromListExp(kList, material, thickness, out);
        EXPECT_EQ(found == 1, out != "unchanged") << out;
        return found ? out : "";
    }
};

struct LookupCase {
    const char* material;
    std::int32_t thickness;
    const char* expected;
};

TEST_F(TcfListTest, FirstLineOfTheMaterialWhoseLimitIsNotBelowTheThickness) {
    inst.writeFile(kList, std::string(kHeading) + "SPCC,-,1000,C:\\T\\A.tcf\r\n"
                                                  "SPCC,-,3000,C:\\T\\B.tcf\r\n"
                                                  "SUS,-,2000,C:\\T\\S.tcf\r\n");
    const LookupCase cases[] = {
        {"SPCC", 1600, "C:\\T\\B.tcf"},
        {"SPCC", 1000, "C:\\T\\A.tcf"},
        {"SPCC", -5, "C:\\T\\A.tcf"},
        {"SPCC", 3000, "C:\\T\\B.tcf"},
        {"SPCC", 3200, ""},
        {"spcc", 1600, ""},
        {"SPC", 1000, ""},
        {"SPCC ", 1000, ""},
        {"SUS", 2000, "C:\\T\\S.tcf"},
        {nullptr, 0, ""},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(lookup(c.material, c.thickness), c.expected)
            << (c.material ? c.material : "(none)") << " " << c.thickness;
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(TcfListTest, ALineThatLacksAFieldNeverBorrowsTheLineBefore) {
    // Each incomplete line would, reading the fields it lacks from the line before, name A.tcf.
    inst.writeFile(kList, std::string(kHeading) + "SPCC,-,3000,C:\\T\\A.tcf\r\n"
                                                  "SPHC,-,5000\r\n"
                                                  "SUS\r\n"
                                                  ",-,9000,C:\\T\\E.tcf\r\n"
                                                  "SECC,-,,C:\\T\\F.tcf\r\n"
                                                  "AL,-,x12,C:\\T\\G.tcf\r\n"
                                                  "CU,-,4000,\r\n"
                                                  "SPHC,-,6000,C:\\T\\H.tcf\r\n");
    const LookupCase cases[] = {
        {"SPHC", 1000, "C:\\T\\H.tcf"},
        {"SUS", 1000, ""},
        {"", 1000, ""},
        {"SECC", 0, ""},
        {"AL", 0, ""},
        {"CU", 1000, ""},
        {"SPCC", 2000, "C:\\T\\A.tcf"},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(lookup(c.material, c.thickness), c.expected) << c.material;
}

TEST_F(TcfListTest, FieldsBeyondTheirBoundsSkipTheLine) {
    const std::string path259 = "C:\\T\\" + std::string(250, 'p') + ".tcf";
    ASSERT_EQ(path259.size(), 259u);
    inst.writeFile(kList, std::string(kHeading) +
                              // An eight-character material is no material of the list; cut to
                              // seven it would pass for SPCCLON.
                              "SPCCLONG,-,9000,C:\\T\\L.tcf\r\n"
                              // A path that does not fit is not cut to a different file.
                              "SPCC,-,2000," +
                              path259 +
                              "x\r\n"
                              "SPCC,-,3000," +
                              path259 +
                              "\r\n"
                              "SPHC,-,99999999999,C:\\T\\O.tcf\r\n");
    EXPECT_EQ(lookup("SPCCLONG", 1000), "");
    EXPECT_EQ(lookup("SPCCLON", 1000), "");
    EXPECT_EQ(lookup("SPCC", 1000), path259);
    EXPECT_EQ(lookup("SPHC", 1000), "");
}

TEST_F(TcfListTest, LineEndsFurtherFieldsAndLongLines) {
    // A line longer than any line buffer is one line: its tail is not a line of its own.
    const std::string longLine =
        "MAT,-,1,C:\\T\\M.tcf," + std::string(800, 'n') + "SPCC,-,9999," + "C:\\T\\Z.tcf\r\n";
    inst.writeFile(kList, std::string(kHeading) + longLine +
                              "SPCC,-,1000,C:\\T\\A.tcf,note,more\r\n"
                              "SUS,second field,2000,C:\\T\\S.tcf\n"
                              "SPHC,-, 300 mm,C:\\T\\H.tcf");
    EXPECT_EQ(lookup("SPCC", 5000), "");
    EXPECT_EQ(lookup("SPCC", 1000), "C:\\T\\A.tcf");
    EXPECT_EQ(lookup("SUS", 2000), "C:\\T\\S.tcf");
    EXPECT_EQ(lookup("SPHC", 300), "C:\\T\\H.tcf");
    EXPECT_EQ(lookup("MAT", 1), "C:\\T\\M.tcf");
}

TEST_F(TcfListTest, MissingListIsSilentAnUnreadableOneIsReported) {
    EXPECT_EQ(lookup("SPCC", 1000), "");
    EXPECT_TRUE(sink.records().empty());

    inst.writeFile(kList, "");
    EXPECT_EQ(lookup("SPCC", 1000), ""); // not even a heading
    EXPECT_TRUE(sink.records().empty());

    std::filesystem::remove(inst.host(kList));
    std::filesystem::create_directory(inst.host(kList));
    EXPECT_EQ(lookup("SPCC", 1000), "");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "GetTcfPathFromList - Fail to open TCF list file for reading"});
}

// ---- the path data file ----

constexpr char kPcnf[] = "C:\\KTV9R\\PERM\\M1.Pcnf";

class PathDataTest : public SetupTest {
  protected:
    FolderSettings read(int expectedResult) {
        FolderSettings s{"-", "-", "-", "-"};
        EXPECT_EQ(ReadPathData(kPcnf, s.output, s.schedule, s.batch, s.tcf), expectedResult);
        return s;
    }
    static std::string readMessage(const char* which) {
        return std::string("Fail to read ") + which + " path data from file\n" + kPcnf;
    }
};

TEST_F(PathDataTest, FourTextLinesRoundTrip) {
    ASSERT_EQ(WritePathData(kPcnf, "D:\\NC OUT", "D:\\LIN", "D:\\RES", "."), 1);
    EXPECT_EQ(inst.readFile(kPcnf), "D:\\NC OUT\r\nD:\\LIN\r\nD:\\RES\r\n.\r\n");
    EXPECT_EQ(read(1), (FolderSettings{"D:\\NC OUT", "D:\\LIN", "D:\\RES", "."}));

    // Empty lines are lines; files from elsewhere may end their lines with LF alone.
    inst.writeFile(kPcnf, "\nB\n\nC:\\T\\X.tcf");
    EXPECT_EQ(read(1), (FolderSettings{"", "B", "", "C:\\T\\X.tcf"}));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(PathDataTest, MissingLines) {
    writePathData(kPcnf, {"A", "B", "C"});
    EXPECT_EQ(read(1), (FolderSettings{"A", "B", "C", "."}));
    EXPECT_TRUE(sink.records().empty());

    writePathData(kPcnf, {"A"});
    EXPECT_EQ(read(0), (FolderSettings{"A", "-", "-", "."}));
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{readMessage("schedule"), readMessage("batch")}));

    sink.clear();
    inst.writeFile(kPcnf, "");
    EXPECT_EQ(read(0), (FolderSettings{"-", "-", "-", "."}));
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{readMessage("output"), readMessage("schedule"),
                                        readMessage("batch")}));
}

TEST_F(PathDataTest, OverLongLineIsRefusedAndTheOthersKeepTheirPlaces) {
    const std::string fits(299, 'f');
    writePathData(kPcnf, {fits + "x", fits, "C", "D"});
    EXPECT_EQ(read(0), (FolderSettings{"-", fits, "C", "D"}));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{readMessage("output")});

    sink.clear();
    writePathData(kPcnf, {"A", "B", "C", fits + "x"});
    EXPECT_EQ(read(0), (FolderSettings{"A", "B", "C", "-"}));
    EXPECT_TRUE(sink.records().empty()); // the caller reports the file
}

TEST_F(PathDataTest, OpenFailuresAndRefusedValues) {
    FolderSettings s;
    EXPECT_EQ(ReadPathData(kPcnf, s.output, s.schedule, s.batch, s.tcf), 0);
    EXPECT_EQ(WritePathData("C:\\KTV9R\\NOFOLDER\\M1.Pcnf", "A", "B", "C", "."), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                std::string("Fail to open path data file\n") + kPcnf,
                                "Fail to open path data file\nC:\\KTV9R\\NOFOLDER\\M1.Pcnf"}));

    // A value that would not read back as its line: the old file stays as it was.
    writePathData(kPcnf, {"A", "B", "C", "D"});
    const std::string before = inst.readFile(kPcnf);
    sink.clear();
    EXPECT_EQ(WritePathData(kPcnf, "A", "B\nX", "C", "."), 0);
    EXPECT_EQ(WritePathData(kPcnf, "A", "B", "C", std::string(300, 't')), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                std::string("Fail to write schedule path data to file\n") + kPcnf,
                                std::string("Fail to write krq path data to file\n") + kPcnf}));
    EXPECT_EQ(inst.readFile(kPcnf), before);
}

TEST_F(PathDataTest, WrittenFromTheSettings) {
    const FolderSettings current = settings();
    ASSERT_EQ(current.tcf, ""); // a new installation has no tooling file
    ASSERT_EQ(WritePathDataFromSettings(kPcnf), 1);
    // No tooling file is written as ".", the file's own word for none.
    EXPECT_EQ(read(1), (FolderSettings{current.output, current.schedule, current.batch, "."}));

    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T\\A.tcf"));
    ASSERT_EQ(WritePathDataFromSettings(kPcnf), 1);
    EXPECT_EQ(read(1).tcf, "C:\\T\\A.tcf");

    // A setting that cannot be read: its message, and no file.
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_BATCH"));
    EXPECT_EQ(WritePathDataFromSettings("C:\\KTV9R\\PERM\\M2.Pcnf"), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fail to load RES file directory from registry"});
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\PERM\\M2.Pcnf"));
}

TEST_F(PathDataTest, AppliedToTheSettings) {
    writePathData(kPcnf, {"D:\\OUT", "D:\\LIN", "D:\\RES", "C:\\T\\P.tcf"});
    inst.writeFile(kList, std::string(kHeading) + "SPCC,-,1000,C:\\T\\A.tcf\r\n");

    // Without a material the file's own tooling file.
    ASSERT_EQ(ApplyPathData(kPcnf, nullptr, 0), 1);
    EXPECT_EQ(settings(), (FolderSettings{"D:\\OUT", "D:\\LIN", "D:\\RES", "C:\\T\\P.tcf"}));

    // With a material the list beside it decides; a material it does not name gives ".".
    ASSERT_EQ(ApplyPathData(kPcnf, "SPCC", 800), 1);
    EXPECT_EQ(settings().tcf, "C:\\T\\A.tcf");
    ASSERT_EQ(ApplyPathData(kPcnf, "SPHC", 800), 1);
    EXPECT_EQ(settings().tcf, ".");
    std::filesystem::remove(inst.host(kList));
    ASSERT_EQ(ApplyPathData(kPcnf, "SPCC", 800), 1);
    EXPECT_EQ(settings().tcf, ".");

    // An empty fourth line leaves the tooling file setting alone.
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T\\KEEP.tcf"));
    writePathData(kPcnf, {"E:\\OUT", "E:\\LIN", "E:\\RES", ""});
    ASSERT_EQ(ApplyPathData(kPcnf, nullptr, 0), 1);
    EXPECT_EQ(settings(), (FolderSettings{"E:\\OUT", "E:\\LIN", "E:\\RES", "C:\\T\\KEEP.tcf"}));

    // A file that cannot be read whole changes no setting.
    writePathData(kPcnf, {"F:\\OUT", "F:\\LIN"});
    EXPECT_EQ(ApplyPathData(kPcnf, nullptr, 0), 0);
    EXPECT_EQ(settings().output, "E:\\OUT");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{readMessage("batch")});
}

} // namespace
