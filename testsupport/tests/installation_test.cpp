// Tests of the installation builder and temporary folders that every process-level test uses.
#include "testsupport/installation.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using testsupport::Installation;

TEST(InstallationBuilder, SettingsFoldersAndEnvironment) {
    const char* before = std::getenv("NST_INSTALL");
    // Kept outside the block so that the folder's removal can be checked after the installation is
    // gone.
    std::string root;
    {
        Installation inst;
        root = inst.root();
        EXPECT_EQ(root.rfind("/tmp/nst", 0), 0u) << root;
        // Keeps the root short: "/tmp/nst" and at most 11 characters more.
        EXPECT_LT(root.size(), 20u);
        EXPECT_EQ(std::getenv("NST_INSTALL"), root);
        EXPECT_EQ(nstsettings::installationRoot(), root);
        EXPECT_EQ(inst.environment().at("NST_INSTALL"), root);
        EXPECT_TRUE(fs::is_regular_file(root + "/users/" + nstsettings::login() + "/settings.ini"));

        // Every folder of both sets exists on the data root, and the settings name it.
        for (const auto* set : {&testsupport::defaultFolderSet(), &testsupport::laserFolderSet()})
            for (const testsupport::FolderSetting& f : *set) {
                EXPECT_TRUE(winpath::isFolder(f.value)) << f.value;
                std::string expected = root + "/C/" + f.value.substr(3);
                std::replace(expected.begin(), expected.end(), '\\', '/');
                if (expected.back() == '/')
                    expected.pop_back();
                EXPECT_EQ(inst.host(f.value), expected);
            }
        // Only the default set is looked up by name here; the laser set was checked for its
        // folders alone.
        for (const testsupport::FolderSetting& f : testsupport::defaultFolderSet())
            EXPECT_EQ(NstRegi_getenv(f.name.c_str()), f.value) << f.name;
        EXPECT_EQ(inst.folder("FMS_TEMP"), "C:\\KTV9R\\FMS\\TEMP\\");
        // These folders end in a backslash, so a file name can be appended directly.
        for (const char* name : {"FMS_BIN", "FMS_DATA", "FMS_TEMP"})
            EXPECT_EQ(inst.folder(name).back(), '\\') << name;
    }
    // The destructor removes the whole tree and puts NST_INSTALL back as it was: unset if it was
    // unset, otherwise with its old value.
    EXPECT_FALSE(fs::exists(root));
    const char* after = std::getenv("NST_INSTALL");
    EXPECT_EQ(before == nullptr, after == nullptr);
    if (before && after) {
        EXPECT_STREQ(before, after);
    }
}

TEST(InstallationBuilder, FilesByWindowsPath) {
    Installation inst;
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\FMS\\DATA\\NEW\\A.DAT"));
    // The length 6 is given because the data holds a NUL, at which a plain literal would be cut.
    // The folder NEW doesn't exist yet; writeFile() has to make it.
    inst.writeFile("C:\\KTV9R\\FMS\\DATA\\NEW\\A.DAT", std::string("a\r\nb\0c", 6));
    // Windows paths match without regard to case, although the host's file system may tell the
    // cases apart.
    EXPECT_TRUE(inst.fileExists("c:\\ktv9r\\fms\\data\\new\\a.dat"));
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\FMS\\DATA\\NEW\\a.dat"), std::string("a\r\nb\0c", 6));
    EXPECT_EQ(inst.host("C:\\KTV9R\\FMS\\DATA\\NEW\\A.DAT"),
              inst.root() + "/C/KTV9R/FMS/DATA/NEW/A.DAT");
    // Dot components are resolved in the path text, so X\.. cancels out even though no folder X
    // exists.
    EXPECT_EQ(inst.host("C:\\KTV9R\\X\\..\\Y\\.\\Z"), inst.root() + "/C/KTV9R/Y/Z");
}

TEST(InstallationBuilder, SettingsAndAnswers) {
    Installation inst;
    inst.setMachine("Option", "LIN version", "1");
    // The same section and key are set in both layers with different values, to show that neither
    // write replaces the other and that each layer can be read alone.
    inst.setUser("Option", "LIN version", "2");
    inst.answer("894", "Yes");
    EXPECT_EQ(nstsettings::get(nstsettings::Layer::Machine, "Option", "LIN version"), "1");
    EXPECT_EQ(nstsettings::get(nstsettings::Layer::User, "Option", "LIN version"), "2");
    // Answers are kept as ordinary settings: section "Answers" of the machine layer, with the
    // message number as key.
    EXPECT_EQ(nstsettings::get(nstsettings::Layer::Machine, "Answers", "894"), "Yes");
}

TEST(InstallationBuilder, ProgramLinksRunFromTheProgramFolder) {
    Installation inst;
    inst.linkAllPrograms();
    std::string bin = inst.host(inst.folder("FMS_BIN"));
    ASSERT_TRUE(fs::is_symlink(bin + "/nstsettings"));
    EXPECT_EQ(fs::read_symlink(bin + "/nstsettings"), testsupport::builtProgram("nstsettings"));

    // A link may carry another name than the program it points to, so a program can be started
    // under the name its caller expects.
    inst.linkProgram(testsupport::builtProgram("nstsettings"), "SETTINGS.EXE");
    testsupport::RunOptions options;
    options.args = {"get", "File Path", "FMS_BIN"};
    // The child finds this installation through NST_INSTALL in the environment it is given.
    options.env = inst.environment();
    options.cwd = bin;
    testsupport::RunResult r = testsupport::runProgram(bin + "/SETTINGS.EXE", options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "C:\\KTV9R\\FMS\\BIN\\\n");
}

TEST(InstallationBuilder, TwoInOneTestAreApart) {
    Installation first;
    first.setUser("Option", "Which", "first");
    std::string firstRoot = first.root();
    {
        Installation second;
        EXPECT_NE(second.root(), firstRoot);
        // The second installation starts with its own settings, so a value set in the first is not
        // found while the second is in force.
        EXPECT_FALSE(nstsettings::get(nstsettings::Layer::User, "Option", "Which"));
    }
    // The first installation is in force again.
    EXPECT_EQ(std::getenv("NST_INSTALL"), firstRoot);
    EXPECT_EQ(nstsettings::get(nstsettings::Layer::User, "Option", "Which"), "first");
    // The drive map must follow the change back too; a map kept from the second installation would
    // point to a removed folder.
    EXPECT_EQ(winpath::driveMap()['C'], firstRoot + "/C");
}

TEST(TempFolder, MadeAndRemovedWithItsContents) {
    std::string path;
    {
        testsupport::TempFolder temp;
        path = temp.path();
        ASSERT_TRUE(fs::is_directory(path));
        fs::create_directories(path + "/a/b");
        // A link to the root folder is the hard case for removal: a recursive delete that followed
        // links would go on outside the temporary folder.
        fs::create_symlink("/", path + "/a/root");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists("/tmp")); // the link was removed, not followed
}
