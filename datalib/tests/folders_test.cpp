// Tests of the folder set, the path table and the configuration load at start.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/processrunner.h"

#include <filesystem>

using datalibtest::bytesOf;
using datalibtest::DataLibTest;
using nstsettings::Layer;

namespace {

void setFolder(const std::string& name, const std::string& value) {
    ASSERT_TRUE(nstsettings::set(Layer::Machine, "File Path", name, value));
}

void removeFolder(const std::string& name) {
    nstsettings::remove(Layer::Machine, "File Path", name);
    nstsettings::remove(Layer::User, "File Path", name);
}

} // namespace

TEST_F(DataLibTest, FolderSetFromTheSettings) {
    NsLoadFilePaths();
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(NsFolderText(NsFolder::KTV9R), "C:\\KTV9R\\");
    EXPECT_EQ(NsFolderText(NsFolder::FMS_INP), "C:\\KTV9R\\INP");
    EXPECT_EQ(NsFolderText(NsFolder::FMS_DATA), "C:\\KTV9R\\FMS\\DATA\\");
    EXPECT_EQ(NsFolderText(NsFolder::LASER), "C:\\KTV9R\\LASER\\");
    // The batch and schedule folders lose their drive and end in a backslash.
    EXPECT_EQ(NsFolderText(NsFolder::FMS_BATCH), "\\KTV9R\\BATCH\\");
    EXPECT_EQ(NsFolderText(NsFolder::KTV9R_SCHEDULE), "\\KTV9R\\SCHEDULE\\");
    EXPECT_EQ(NsInpLastElement(), "INP");
    EXPECT_EQ(NsOutLastElement(), "OUT");
    EXPECT_STREQ(NsFolderName(NsFolder::KTV9R_SCHEDULE), "KTV9R_SCHEDULE");
}

TEST_F(DataLibTest, MissingOutputFoldersFallBackToTheInputFolder) {
    removeFolder("FMS_OUT");
    removeFolder("LASER_OUT");
    setFolder("FMS_INP", "C:\\A");
    NsLoadFilePaths();
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(NsFolderText(NsFolder::FMS_OUT), "C:\\A");
    EXPECT_EQ(NsFolderText(NsFolder::LASER_OUT), "C:\\A");
    EXPECT_EQ(NsInpLastElement(), "A");
    EXPECT_EQ(NsOutLastElement(), "A");
}

TEST_F(DataLibTest, OtherFallbacksAndMissingFolders) {
    removeFolder("LASER");
    removeFolder("LASER_INP");
    removeFolder("FMS_TEMP");
    setFolder("KTV9R", "C:\\ROOT\\");
    setFolder("FMS_BATCH", "D:\\BATCH");
    NsLoadFilePaths();
    // The backslash is appended also to a root that has one.
    EXPECT_EQ(NsFolderText(NsFolder::KTV9R), "C:\\ROOT\\\\");
    EXPECT_EQ(NsFolderText(NsFolder::LASER), "C:\\ROOT\\\\");
    EXPECT_EQ(NsFolderText(NsFolder::LASER_INP), "C:\\KTV9R\\INP");
    EXPECT_EQ(NsFolderText(NsFolder::FMS_BATCH), "\\BATCH\\");
    std::string perm;
    NsMakePermPath("X.PAR", perm);
    EXPECT_EQ(perm, "C:\\ROOT\\\\PERM\\X.PAR");
    // A folder without a fallback is reported and keeps what it held.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"FMS_TEMP: No such environment variable."});
    EXPECT_EQ(NsFolderText(NsFolder::FMS_TEMP), "");
}

TEST_F(DataLibTest, LastElementIsCutToTwelveCharacters) {
    setFolder("FMS_INP", "C:\\JOBS\\ABCDEFGHIJKLMNOP");
    setFolder("FMS_OUT", "C:\\JOBS\\");
    NsLoadFilePaths();
    EXPECT_EQ(NsInpLastElement(), "ABCDEFGHIJKL");
    EXPECT_EQ(NsOutLastElement(), "");
}

// A folder text of 300 characters or more does not fit the system's folder buffers. It is refused
// like a missing one, but it must not fall back: an output folder that silently became the input
// folder would put the NC programs among the part programs.
TEST_F(DataLibTest, OverlongFolderIsRefusedWithoutFallback) {
    const std::string longFolder = "C:\\" + std::string(297, 'X');
    ASSERT_EQ(longFolder.size(), 300u);
    setFolder("FMS_OUT", longFolder);
    setFolder("FMS_BIN", "C:\\" + std::string(400, 'B') + "\\");
    NsLoadFilePaths();
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"FMS_OUT: No such environment variable.",
                                                      "FMS_BIN: No such environment variable."}));
    EXPECT_EQ(NsFolderText(NsFolder::FMS_OUT), "");
    EXPECT_EQ(NsFolderText(NsFolder::FMS_BIN), "");
    // LASER_OUT is its own setting here and loads normally.
    EXPECT_EQ(NsFolderText(NsFolder::LASER_OUT), "C:\\KTV9R\\LASER\\OUT");

    // One character less is accepted.
    sink.clear();
    setFolder("FMS_OUT", longFolder.substr(0, 299));
    setFolder("FMS_BIN", "C:\\KTV9R\\FMS\\BIN\\");
    NsLoadFilePaths();
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(NsFolderText(NsFolder::FMS_OUT).size(), 299u);
}

TEST_F(DataLibTest, ConfigurationBuildsThePathTable) {
    configure();
    EXPECT_EQ(NsTablePath(NsPath::NSTSETUP), "C:\\KTV9R\\FMS\\DATA\\NSTSETUP.DAT");
    EXPECT_EQ(NsTablePath(NsPath::NST_PR), "C:\\KTV9R\\FMS\\DATA\\NST.PR");
    EXPECT_EQ(NsTablePath(NsPath::BLANKRUN), "C:\\KTV9R\\FMS\\DATA\\BLANKRUN.DAT");
    EXPECT_EQ(NsTablePath(NsPath::NSTERROR_MSG), "C:\\KTV9R\\FMS\\BIN\\NSTERROR.MSG");
    EXPECT_EQ(NsTablePath(NsPath::WFDERROR_MSG), "C:\\KTV9R\\FMS\\BIN\\WFDERROR.MSG");
    EXPECT_EQ(NsTablePath(NsPath::NOTCH_DAT), "C:\\KTV9R\\FMS\\TEMP\\NOTCH.DAT");
    EXPECT_EQ(NsTablePath(NsPath::NOTCH_SRC), "C:\\KTV9R\\FMS\\TEMP\\NOTCH.SRC");
}

TEST_F(DataLibTest, ConfigurationRecordIsReadWhole) {
    NsSetupRecord setup{};
    setup.clamp1 = 123456;
    setup.nest_type = 2;
    setup.engine_value_3 = 1;
    setup.reserved_103 = 0xA5;
    configure(setup);
    std::string bytes;
    ASSERT_TRUE(textfile::readAll(dataFile("NSTSETUP.DAT"), bytes));
    EXPECT_EQ(bytesOf(NsConfiguration()), bytes);
    EXPECT_EQ(+NsConfiguration().clamp1, 123456);

    // Written back as it is, replacing the file.
    NsConfiguration().part_gap_x = 2500;
    ASSERT_EQ(NsWrite_NSTSETUP(), 1);
    ASSERT_TRUE(textfile::readAll(dataFile("NSTSETUP.DAT"), bytes));
    EXPECT_EQ(bytes, bytesOf(NsConfiguration()));
    EXPECT_EQ(bytes[172], '\xc4'); // 2500 = 0x09C4, little-endian
    EXPECT_EQ(bytes[103], '\xa5');
}

struct CurrentFolderCase {
    char drive;
    const char* dir;
    const char* inp;
    const char* expected;
};

TEST_F(DataLibTest, CurrentInputAndOutputFolders) {
    const CurrentFolderCase cases[] = {
        {'D', "JOB1", "C:\\FMS\\INP", "D:\\FMS\\INP\\JOB1"},
        {'D', "", "C:\\FMS\\INP", "D:\\FMS\\INP"}, // empty folder: FMS_INP on drive D
        {'C', "JOB1", "C:\\FMS\\INP\\", "C:\\FMS\\INP\\JOB1"},
        {'E', "", "C:\\FMS\\INP\\", "E:\\FMS\\INP"},
    };
    for (const CurrentFolderCase& c : cases) {
        NsResetLibraryState();
        setFolder("FMS_INP", c.inp);
        setFolder("FMS_OUT", c.inp);
        NsSetupRecord setup{};
        setup.input_drive = c.drive;
        ASSERT_TRUE(nsfield::setText(setup.input_dir, c.dir));
        setup.output_drive = c.drive;
        ASSERT_TRUE(nsfield::setText(setup.output_dir, c.dir));
        configure(setup);
        EXPECT_EQ(NsCurrentInputFolder(), c.expected) << c.drive << " " << c.dir << " " << c.inp;
        EXPECT_EQ(NsCurrentOutputFolder(), c.expected) << c.drive << " " << c.dir << " " << c.inp;
    }
}

TEST_F(DataLibTest, CurrentInputFolderResolvesThroughTheDriveMap) {
    inst.setMachine("Drives", "D", "D");
    std::string error;
    ASSERT_TRUE(nstsettings::openInstallation(error)) << error;
    std::filesystem::create_directories(inst.root() + "/D/FMS/INP/JOB1");
    setFolder("FMS_INP", "C:\\FMS\\INP");
    NsSetupRecord setup{};
    setup.input_drive = 'D';
    ASSERT_TRUE(nsfield::setText(setup.input_dir, "JOB1"));
    configure(setup);
    ASSERT_EQ(NsCurrentInputFolder(), "D:\\FMS\\INP\\JOB1");
    EXPECT_EQ(winpath::toHost(NsCurrentInputFolder()), inst.root() + "/D/FMS/INP/JOB1");
}

// The workbench keeps running after a configuration it cannot read: the same message as in every
// other program, then result 0 (and no second report of the read's pending error).
TEST_F(DataLibTest, MissingConfigurationReturnsWhereTheSwitchIsSet) {
    NsSetConfigErrorReturns(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(NsReadConfiguration(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string text = "Can't read configuration data C:\\KTV9R\\FMS\\DATA\\NSTSETUP.DAT: "
                             "No such file or directory";
    EXPECT_EQ(out, text + "\n");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{text});
    EXPECT_EQ(NsLibraryError().value, 0);
}

TEST_F(DataLibTest, ShortConfigurationIsAnError) {
    NsSetConfigErrorReturns(1);
    inst.writeFile(dataFile("NSTSETUP.DAT"), std::string(255, '\0'));
    testing::internal::CaptureStdout();
    EXPECT_EQ(NsReadConfiguration(), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0].rfind("Can't read configuration data ", 0), 0u);
}

// Every console program ends with -1 (255 on Linux) when the configuration cannot be read.
TEST_F(DataLibTest, MissingConfigurationEndsAConsoleProgram) {
    testsupport::RunOptions options;
    options.env = inst.environment();
    const testsupport::RunResult run =
        testsupport::runProgram(std::string(NST_TEST_BIN_DIR) + "/datalib_config_probe", options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, -1);
    const std::string text = "Can't read configuration data C:\\KTV9R\\FMS\\DATA\\NSTSETUP.DAT: "
                             "No such file or directory";
    EXPECT_EQ(run.out, text + "\n");
    // The console sink shows disp_error on standard error.
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
}

TEST_F(DataLibTest, ConsoleProgramGoesOnWithItsConfiguration) {
    inst.writeFile(dataFile("NSTSETUP.DAT"), bytesOf(NsSetupRecord{}));
    testsupport::RunOptions options;
    options.env = inst.environment();
    const testsupport::RunResult run =
        testsupport::runProgram(std::string(NST_TEST_BIN_DIR) + "/datalib_config_probe", options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "configured\n");
}
