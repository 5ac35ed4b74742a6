// Tests of the named settings: file format round trips, layers, profiles, folder sets and modes,
// opening the installation, and values passed between processes through the nstsettings tool.
#include "platform/nstsettings/nstsettings.h"

#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using nstsettings::Layer;
using testsupport::Installation;
using testsupport::ScopedEnv;

namespace {

// Binary mode keeps CR and LF as they stand, so that tests can compare the bytes of a file. A file
// that cannot be opened gives an empty string, which then fails the caller's comparison rather
// than stopping here.
std::string readHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. The parent folders are made first, since an ofstream creates a file but
// not the folders above it; folders that exist already are no error.
void writeHost(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The file behind Layer::User. It depends on the login name, so tests must ask for the path here
// and not spell it out.
std::string userFile(const Installation& inst) {
    return inst.root() + "/users/" + nstsettings::login() + "/settings.ini";
}

// The 128 bytes from 0x80 to 0xFF in order. The counter is an int because an unsigned char would
// wrap from 0xFF to 0 and the loop would not end.
std::string allHighBytes() {
    std::string s;
    for (int c = 0x80; c <= 0xFF; ++c)
        s.push_back(static_cast<char>(c));
    return s;
}

// One value to write and read back; what goes into the failure message alone and takes no part in
// the test.
struct RoundTrip {
    const char* what;
    std::string section;
    std::string name;
    std::string value;
};

// Built once and shared by reference. The test writes the whole table before it reads, so two rows
// must not share section and name; as lookups ignore case, names that differ in case alone would
// collide too, and the later row would overwrite the earlier one.
const std::vector<RoundTrip>& roundTrips() {
    static const std::vector<RoundTrip> cases = {
        {"longer than the original buffers", "File Path", "LONG", std::string(5000, 'x') + "END"},
        {"8-bit bytes", "Option", "Bytes", allHighBytes()},
        {"equals signs in the value", "Option", "Formula", "a=b==c="},
        {"line breaks", "Answers", "Text", "first\nsecond\r\nthird\n"},
        {"tab and blanks kept", "Option", "Blanks", "  \tpadded \t "},
        {"folder with backslashes", "File Path", "FMS_BIN", "C:\\KTV9R\\FMS\\BIN\\"},
        {"backslash before escape letters", "File Path", "X", "C:\\new\\table\\root\\\\n"},
        {"backslash before a tab, CR or LF", "Option", "Controls", "C:\\\tX line1\\\nline2\\\r"},
        {"name with a backslash before a line break", "Answers", "Sure\\\nNo\\\t", "v\\"},
        {"empty value", "Option", "Empty", ""},
        {"name with equals and line break", "Answers", "Delete a=b?\nSure", "Yes"},
        {"name with trailing backslash", "Option", "odd\\", "v"},
        {"name that looks like a section", "Option", "[Option]", "v"},
        {"name that looks like a comment", "Option", ";note", "v"},
        {"section name with blanks", "WKT File Path", "Storage Database", "C:\\DB"},
        {"section name with backslash", "Nesting\\Configuration", "NC file extension", "NCP"},
        {"8-bit section and name", "Sekti\xf6n \xe9", "N\xe4me", "W\xe9rt"},
    };
    return cases;
}

} // namespace

// Runs the same table against the user's file and the machine-wide file, so both must keep the
// same format rules.
TEST(SettingsFile, ValuesRoundTripInBothLayers) {
    Installation inst;
    for (Layer layer : {Layer::User, Layer::Machine}) {
        for (const RoundTrip& c : roundTrips())
            ASSERT_TRUE(nstsettings::set(layer, c.section, c.name, c.value)) << c.what;
        // Read back after all writes, so that no write disturbed an earlier value.
        for (const RoundTrip& c : roundTrips()) {
            std::optional<std::string> v = nstsettings::get(layer, c.section, c.name);
            // An ASSERT, because the next line dereferences the optional and must not be reached
            // without a value.
            ASSERT_TRUE(v.has_value()) << c.what;
            EXPECT_EQ(*v, c.value) << c.what;
        }
    }
}

// Names and values built from the characters the escapes deal with come back as they were set.
TEST(SettingsFile, EveryMixOfEscapedCharactersRoundTrips) {
    // A fixed seed makes a failure repeatable: the standard defines the exact sequence of
    // std::mt19937, and the plain modulo below keeps the texts the same with every library, which
    // a std::uniform_int_distribution does not promise.
    const unsigned seed = 19;
    std::mt19937 rng(seed);
    // The letters n, r and t stand next to the real control characters on purpose: a backslash
    // followed by the letter n is two characters and must not come back as one line break. Blanks
    // at the ends, "=", "[" and ";" test how a line is split and recognised.
    const std::string alphabet = std::string("\\\n\r\t=[;nrt] a") + '\xe9';
    // Gives a text of 0 to maxLength characters, both ends included: text(6) takes a random number
    // modulo 7. Empty values can therefore occur, while a name has at least its number and
    // underscore, as in "0_".
    const auto text = [&](std::size_t maxLength) {
        std::string t(rng() % (maxLength + 1), ' ');
        for (char& c : t)
            c = alphabet[rng() % alphabet.size()];
        return t;
    };
    Installation inst;
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < 60; ++i) {
        // A distinct name: the number goes in front, so that no case folding joins two.
        std::string name = std::to_string(i) + "_" + text(6);
        std::string value = text(8);
        ASSERT_TRUE(nstsettings::set(Layer::User, "S", name, value)) << "seed " << seed;
        values.emplace_back(name, value);
    }
    // Reading starts after all 60 writes, so a write that damages an earlier line is found as
    // well. An empty optional compares unequal to any string, so a lost value fails here without
    // being dereferenced.
    for (const auto& [name, value] : values)
        EXPECT_EQ(nstsettings::get(Layer::User, "S", name), value)
            << "seed " << seed << " name " << name;
}

// A round trip would pass with any consistent escaping, so this test looks at the bytes in the
// file. Folder values keep single backslashes, even at the end of the line, and a line break in a
// name becomes a backslash and the letter n. Each search text starts at the section heading, so
// the entry must follow its heading directly.
TEST(SettingsFile, FoldersAreWrittenAsTheyReadAndLinesStayOnePerValue) {
    Installation inst;
    ASSERT_TRUE(nstsettings::set(Layer::User, "File Path", "FMS_TEMP", "C:\\KTV9R\\FMS\\TEMP\\"));
    ASSERT_TRUE(nstsettings::set(Layer::User, "Answers", "Line\nbreak", "No"));
    std::string text = readHost(userFile(inst));
    EXPECT_NE(text.find("[File Path]\nFMS_TEMP=C:\\KTV9R\\FMS\\TEMP\\\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[Answers]\nLine\\nbreak=No\n"), std::string::npos) << text;
}

// The input mixes CR LF with plain LF, has a comment, a line without "=", a section repeated in
// other case and a last line without a line break. Reading must cope with all of it, and writing
// must not drop the lines it does not understand.
TEST(SettingsFile, HandWrittenFileWithCrLfAndCommentsIsReadAndKept) {
    Installation inst;
    writeHost(userFile(inst), "; written by hand\r\n"
                              "[File Path]\r\n"
                              "FMS_INP=C:\\JOBS\\INP\r\n"
                              "not a setting\r\n"
                              "\r\n"
                              "[Option]\r\n"
                              "LIN version=3\r\n"
                              "[option]\n"
                              "Second=two");
    // The CR before the line feed must not end up in the value.
    EXPECT_EQ(nstsettings::get(Layer::User, "File Path", "FMS_INP"), "C:\\JOBS\\INP");
    EXPECT_EQ(nstsettings::get(Layer::User, "option", "lin VERSION"), "3"); // without case
    EXPECT_EQ(nstsettings::get(Layer::User, "Option", "Second"), "two");    // repeated section

    // An existing name is changed in its own line, so "LIN version" stays where it was. A new name
    // goes to the end of its section but before the blank line that closes it: FMS_OUT lands after
    // "not a setting", not after the empty line.
    ASSERT_TRUE(nstsettings::set(Layer::User, "Option", "LIN version", "4"));
    ASSERT_TRUE(nstsettings::set(Layer::User, "File Path", "FMS_OUT", "C:\\JOBS\\OUT"));
    // The whole file is compared, which also fixes what a write may change: CR LF becomes LF and
    // the last line gets its line break. The comment, the unknown line and the second "[option]"
    // heading stay, and the two sections are not merged.
    EXPECT_EQ(readHost(userFile(inst)), "; written by hand\n"
                                        "[File Path]\n"
                                        "FMS_INP=C:\\JOBS\\INP\n"
                                        "not a setting\n"
                                        "FMS_OUT=C:\\JOBS\\OUT\n"
                                        "\n"
                                        "[Option]\n"
                                        "LIN version=4\n"
                                        "[option]\n"
                                        "Second=two\n");
}

TEST(SettingsFile, RemoveAndMissingValues) {
    Installation inst;
    EXPECT_FALSE(nstsettings::get(Layer::User, "Option", "Nothing"));
    // Removing a missing value reports false, as does a failed write; the tool therefore asks get
    // first to tell the two apart.
    EXPECT_FALSE(nstsettings::remove(Layer::User, "Option", "Nothing"));
    ASSERT_TRUE(nstsettings::set(Layer::User, "Option", "A", "1"));
    EXPECT_TRUE(nstsettings::remove(Layer::User, "Option", "A"));
    EXPECT_FALSE(nstsettings::get(Layer::User, "Option", "A"));
    // A section name with a line break is refused, although the names and values of settings may
    // contain one.
    EXPECT_FALSE(nstsettings::set(Layer::User, "Two\nlines", "A", "1"));
}

// Guards the replacing of the file on a write: the permissions must be the same before and after,
// and no second file may remain beside it.
TEST(SettingsFile, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
    Installation inst;
    std::string path = inst.root() + "/settings.ini";
    auto inode = fs::status(path).permissions();
    ASSERT_TRUE(nstsettings::set(Layer::Machine, "Option", "A", "1"));
    EXPECT_EQ(fs::status(path).permissions(), inode);
    int files = 0;
    // directory_iterator does not descend, so the user's file under users/ is not counted. The
    // write above went to the machine layer, whose file lies directly in this folder.
    for (const auto& e : fs::directory_iterator(inst.root()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1); // settings.ini alone
}

// Four threads write 25 values each into one section of one file. If two writers changed the file
// from the same earlier state, the later one would wipe out the other's value, and one of the 100
// names would be missing at the end.
TEST(SettingsFile, WritersSideBySideLoseNothing) {
    Installation inst;
    const int kWriters = 4, kValues = 25;
    std::vector<std::thread> writers;
    // w is captured by value, because the loop goes on changing it while the threads run. The
    // result of set is not checked in the thread; a write that failed shows up as a missing value
    // below.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < kValues; ++i)
                nstsettings::set(Layer::User, "Option",
                                 "W" + std::to_string(w) + "_" + std::to_string(i),
                                 std::to_string(i));
        });
    // All threads must be joined before the values are read and before inst goes away; destroying
    // a std::thread that is still joinable ends the program through std::terminate.
    for (std::thread& t : writers)
        t.join();
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(nstsettings::get(Layer::User, "Option",
                                       "W" + std::to_string(w) + "_" + std::to_string(i)),
                      std::to_string(i));
}

// Follows one setting through the layers: the machine-wide value shows through until the user has
// one, and a write by the program leaves the machine-wide value as it was.
TEST(Layers, UserOverMachineAndMachineOnlyAndProfiles) {
    Installation inst;
    inst.setMachine("Option", "LIN version", "1");
    std::string out;
    ASSERT_TRUE(NstGetRegistryCharStrValue("Option", "LIN version", out));
    EXPECT_EQ(out, "1");

    ASSERT_TRUE(NstSetRegistryCharStrValue("Option", "LIN version", "2"));
    EXPECT_EQ(nstsettings::get(Layer::User, "Option", "LIN version"), "2"); // writes go to the user
    ASSERT_TRUE(NstGetRegistryCharStrValue("Option", "LIN version", out));
    EXPECT_EQ(out, "2");
    // The LMACHINE call passes over the user's "2" and still finds "1".
    ASSERT_TRUE(NstGetRegistryCharStrValueLMACHINE("Option", "LIN version", out));
    EXPECT_EQ(out, "1");
    // A missing value must leave the caller's string alone, so callers can put a default into it
    // beforehand.
    out = "untouched";
    EXPECT_FALSE(NstGetRegistryCharStrValueLMACHINE("Option", "Missing", out));
    EXPECT_EQ(out, "untouched");

    // Profiles live in the user's layer under "<program>\<section>".
    ASSERT_TRUE(NstSetRegistryCharStrValue_CurrentUser("Nesting", "Configuration",
                                                       "NC file extension", "NCP"));
    EXPECT_EQ(nstsettings::get(Layer::User, "Nesting\\Configuration", "NC file extension"), "NCP");
    ASSERT_TRUE(NstGetRegistryCharStrValue_CurrentUser("Nesting", "Configuration",
                                                       "NC file extension", out));
    EXPECT_EQ(out, "NCP");
    // Unlike the plain getter, the profile getter does not fall back to the machine layer: the
    // same section and name there stay unseen.
    inst.setMachine("Nesting\\Configuration", "Machine only", "x");
    EXPECT_FALSE(
        NstGetRegistryCharStrValue_CurrentUser("Nesting", "Configuration", "Machine only", out));

    // The default of 640 is used while the name is missing. Once a value is stored it counts,
    // negative numbers included.
    EXPECT_EQ(nstsettings::getProfileInt("Nesting", "Window", "Width", 640), 640);
    ASSERT_TRUE(nstsettings::writeProfileInt("Nesting", "Window", "Width", -800));
    EXPECT_EQ(nstsettings::getProfileInt("Nesting", "Window", "Width", 640), -800);
    ASSERT_TRUE(nstsettings::writeProfileString("Nesting", "Window", "Title", "x"));
    // A stored text that is no number gives 0, not the default 5; the default stands for a missing
    // value alone.
    EXPECT_EQ(nstsettings::getProfileInt("Nesting", "Window", "Title", 5), 0);
    EXPECT_EQ(nstsettings::getProfileString("Nesting", "Window", "Title", "d"), "x");
    EXPECT_EQ(nstsettings::getProfileString("Nesting", "Window", "None", "d"), "d");
}

TEST(Layers, NamedSettingsAndCopyToUser) {
    Installation inst;
    // The folder comes back as stored, with its final backslash. An unknown name and a null
    // pointer both give no value.
    EXPECT_EQ(NstRegi_getenv("FMS_DATA"), "C:\\KTV9R\\FMS\\DATA\\");
    EXPECT_FALSE(NstRegi_getenv("_DEBUG"));
    EXPECT_FALSE(NstRegi_getenv(nullptr));

    // Both values exist before the copy. Afterwards the user's layer must hold each folder of the
    // default set with its default value, while KTV9R_MRP, set by the user alone, must survive.
    inst.setUser("File Path", "KTV9R_MRP", "C:\\JOB.MRP");
    inst.setUser("File Path", "FMS_INP", "C:\\OLD");
    ASSERT_TRUE(NstRegistryCopyFilePathToCUSER());
    for (const testsupport::FolderSetting& f : testsupport::defaultFolderSet())
        EXPECT_EQ(nstsettings::get(Layer::User, "File Path", f.name), f.value) << f.name;
    EXPECT_EQ(nstsettings::get(Layer::User, "File Path", "KTV9R_MRP"), "C:\\JOB.MRP");
}

// Mode 1 is punch and mode 2 is laser; a new installation starts with punch. The mode and the
// folders are switched by separate calls, so a full change takes both, as done here in each
// direction.
TEST(FolderSets, LaserAndBackToPunch) {
    Installation inst;
    int mode = 0;
    ASSERT_TRUE(NstRegistryGetNestingMode(mode));
    EXPECT_EQ(mode, 1);

    ASSERT_TRUE(NstRegistrySetNestingModeToLaser());
    ASSERT_TRUE(NstRegistryChangePathToLaser());
    ASSERT_TRUE(NstRegistryGetNestingMode(mode));
    EXPECT_EQ(mode, 2);
    // Read through NstRegi_getenv, so the check covers what a program would get and not merely
    // what was written to a layer.
    for (const testsupport::FolderSetting& f : testsupport::laserFolderSet())
        EXPECT_EQ(NstRegi_getenv(f.name.c_str()), f.value) << f.name;
    EXPECT_EQ(NstRegi_getenv("FMS_BIN"), "C:\\KTV9R\\FMS\\BIN\\"); // common to both sets

    ASSERT_TRUE(NstRegistrySetNestingModeToPunch());
    ASSERT_TRUE(NstRegistryChangePathToPunch());
    ASSERT_TRUE(NstRegistryGetNestingMode(mode));
    EXPECT_EQ(mode, 1);
    for (const testsupport::FolderSetting& f : testsupport::punchFolderSet())
        EXPECT_EQ(NstRegi_getenv(f.name.c_str()), f.value) << f.name;
}

// Switching sets must also take away names that the new set lacks. LASER_ONLY is placed in the
// laser section alone, so it appears with the laser folders and must be gone after the change to
// punch. The nesting mode is not touched, so the folder calls have to work without it.
TEST(FolderSets, ANameOnlyOneSetHoldsDoesNotStayBehind) {
    Installation inst;
    inst.setMachine("File Path (Laser)", "LASER_ONLY", "C:\\L");
    ASSERT_TRUE(NstRegistryChangePathToLaser());
    EXPECT_EQ(NstRegi_getenv("LASER_ONLY"), "C:\\L");
    ASSERT_TRUE(NstRegistryChangePathToPunch());
    EXPECT_FALSE(NstRegi_getenv("LASER_ONLY"));
}

TEST(FolderSets, NestingModeValues) {
    Installation inst;
    int mode = 0;
    // A stored mode other than the known ones is an error, not a reason to fall back to punch.
    inst.setUser("System data", "Nesting mode", "3");
    EXPECT_FALSE(NstRegistryGetNestingMode(mode));
    // Both layers are cleared: the user's 3 would otherwise still be found, and a machine-wide
    // value could hide whether the 1 below is really the default for a missing setting. The
    // results are ignored, as a missing value is just as good here.
    nstsettings::remove(Layer::User, "System data", "Nesting mode");
    nstsettings::remove(Layer::Machine, "System data", "Nesting mode");
    ASSERT_TRUE(NstRegistryGetNestingMode(mode));
    EXPECT_EQ(mode, 1);
}

// Runs the same checks over four getter and setter pairs. setting is the name under "File Path"
// that the setter must write in the user's layer, and initial is what a new installation gives.
TEST(Folders, OutputScheduleBatchAndTooling) {
    Installation inst;
    struct Case {
        int (*get)(std::string&);
        int (*set)(const char*);
        const char* initial;
        const char* setting;
    };
    const Case cases[] = {
        {NstRegistryGetOutputDir, NstRegistrySetOutputDir, "C:\\KTV9R\\OUT", "FMS_OUT"},
        {NstRegistryGetScheduleDir, NstRegistrySetScheduleDir, "C:\\KTV9R\\SCHEDULE",
         "KTV9R_SCHEDULE"},
        {NstRegistryGetBatchDir, NstRegistrySetBatchDir, "C:\\KTV9R\\BATCH", "FMS_BATCH"},
        {NstRegistryGetTcfFilePath, NstRegistrySetTcfFilePath, "", "TCF file"},
    };
    for (const Case& c : cases) {
        // Starts as "x" so that the empty initial value of "TCF file" proves the getter wrote to
        // the string; an empty start would pass even if nothing was stored.
        std::string out = "x";
        ASSERT_TRUE(c.get(out)) << c.setting;
        EXPECT_EQ(out, c.initial) << c.setting;
        ASSERT_TRUE(c.set("D:\\NEW\\PLACE")) << c.setting;
        ASSERT_TRUE(c.get(out)) << c.setting;
        EXPECT_EQ(out, "D:\\NEW\\PLACE") << c.setting;
        EXPECT_EQ(nstsettings::get(Layer::User, "File Path", c.setting), "D:\\NEW\\PLACE");
        EXPECT_FALSE(c.set(nullptr));
    }
    // The loop left a user's value over the machine-wide one, so both must go before the getter
    // can find nothing and fail.
    nstsettings::remove(Layer::Machine, "File Path", "FMS_OUT");
    nstsettings::remove(Layer::User, "File Path", "FMS_OUT");
    std::string out;
    EXPECT_FALSE(NstRegistryGetOutputDir(out));
}

// The folder is joined to the file name with one backslash, added when the folder does not end in
// one: "C:\KTV9R\BATCH" needs it, "C:\SCH\" does not. A null file name is refused.
TEST(Folders, BatchAndSchedulePaths) {
    Installation inst;
    std::string out;
    ASSERT_TRUE(NstRegistryMakeBatchPath("JOB1.BAT", out));
    EXPECT_EQ(out, "C:\\KTV9R\\BATCH\\JOB1.BAT");
    ASSERT_TRUE(NstRegistryMakeSchedulePath("JOB1.SCH", out));
    EXPECT_EQ(out, "C:\\KTV9R\\SCHEDULE\\JOB1.SCH");
    ASSERT_TRUE(NstRegistrySetScheduleDir("C:\\SCH\\"));
    ASSERT_TRUE(NstRegistryMakeSchedulePath("J.SCH", out));
    EXPECT_EQ(out, "C:\\SCH\\J.SCH"); // no second backslash
    EXPECT_FALSE(NstRegistryMakeBatchPath(nullptr, out));
}

// A folder counts as a system folder when it equals one of the known folders after both are
// normalised; lying above or below one is not enough. So "C:\KTV9R\FMS" and "C:\KTV9R\INP\JOB1"
// give 0. The row with ".." climbs from BIN over FMS to KTV9R and then enters OUT, which makes it
// the output folder.
TEST(Folders, SystemFolders) {
    Installation inst;
    struct Case {
        const char* folder;
        int expected;
    };
    const Case cases[] = {
        {"C:\\KTV9R", 1},
        {"c:\\ktv9r\\fms\\bin", 1},     // without case and trailing backslash
        {"C:\\KTV9R\\FMS\\DATA\\", 1},  // as stored
        {"C:/KTV9R//FMS/TEMP/", 1},     // other separators
        {"C:\\KTV9R\\LASER\\INP\\", 1}, // LASER_INP
        {"C:\\KTV9R\\LASER\\DATA", 1},  // FMS_DATA of the laser set, not in use
        {"C:\\KTV9R\\SCHEDULE", 1},
        {"C:\\KTV9R\\FMS\\BIN\\..\\..\\OUT", 1},
        {"C:\\KTV9R\\FMS", 0},
        {"C:\\KTV9R\\INP\\JOB1", 0},
        {"C:\\WORK", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NstRegistryIsSystemDir(c.folder), c.expected) << c.folder;
    EXPECT_EQ(NstRegistryIsSystemDir(nullptr), 0);
}

// Drive names may be written with or without the colon. A relative target is taken from the
// installation's root, an absolute one is kept without its final slash, and C and Z exist without
// any entry.
TEST(Installation, DriveMapFromTheSettings) {
    Installation inst;
    fs::create_directories(inst.root() + "/D");
    inst.setMachine("Drives", "D", "D");
    inst.setMachine("Drives", "E:", "/tmp/");
    inst.setMachine("Drives", "Bad", "x");
    std::string error;
    // The installation is opened again because the drive map is built from the settings at
    // opening; the entries above were added after inst was set up.
    ASSERT_TRUE(nstsettings::openInstallation(error)) << error;
    winpath::DriveMap drives = winpath::driveMap();
    EXPECT_EQ(drives['C'], inst.root() + "/C");
    EXPECT_EQ(drives['D'], inst.root() + "/D");
    EXPECT_EQ(drives['E'], "/tmp");
    EXPECT_EQ(drives['Z'], "/");
    // C, D, E and Z: the entry "Bad" is no drive letter and is passed over without making the
    // opening fail.
    EXPECT_EQ(drives.size(), 4u);
    EXPECT_EQ(nstsettings::installationRoot(), inst.root());

    // Entries for C and Z replace the built-in targets, with the same rule for relative paths:
    // "data" becomes a folder under the root.
    inst.setMachine("Drives", "C", "/var");
    inst.setMachine("Drives", "Z", "data");
    ASSERT_TRUE(nstsettings::openInstallation(error)) << error;
    EXPECT_EQ(winpath::driveMap()['C'], "/var");
    EXPECT_EQ(winpath::driveMap()['Z'], inst.root() + "/data");
}

// Three ways to have no installation: no variable, a folder that does not exist, and a folder
// without settings.ini. Each message must name the thing that is wrong, as it is what the user
// gets to see.
TEST(Installation, MissingInstallationsSayWhy) {
    testsupport::TempFolder temp;
    std::string error;
    {
        ScopedEnv install("NST_INSTALL", nullptr);
        // Closes what an earlier test may have left open, so that the calls below cannot be served
        // from it.
        nstsettings::closeInstallation();
        EXPECT_FALSE(nstsettings::openInstallation(error));
        EXPECT_NE(error.find("NST_INSTALL"), std::string::npos) << error;
        // Without an installation every operation fails quietly.
        std::string out;
        EXPECT_FALSE(NstGetRegistryCharStrValue("File Path", "FMS_BIN", out));
        EXPECT_FALSE(NstSetRegistryCharStrValue("Option", "A", "1"));
        int mode = 0;
        EXPECT_FALSE(NstRegistryGetNestingMode(mode));
        // Fails here although a new installation gives an empty TCF path with success; a caller
        // can thus tell "empty" from "no installation".
        EXPECT_FALSE(NstRegistryGetTcfFilePath(out));
    }
    {
        ScopedEnv install("NST_INSTALL", (temp.path() + "/none").c_str());
        EXPECT_FALSE(nstsettings::openInstallation(error));
        EXPECT_NE(error.find(temp.path() + "/none"), std::string::npos) << error;
    }
    {
        ScopedEnv install("NST_INSTALL", temp.path().c_str());
        EXPECT_FALSE(nstsettings::openInstallation(error)); // no settings.ini
        EXPECT_NE(error.find("settings.ini"), std::string::npos) << error;
    }
}

// Without NST_INSTALL the root is read from a file in the configuration folder, unless NST_TEST is
// set. XDG_CONFIG_HOME points at a temporary folder, so the user's own file is not involved.
TEST(Installation, DefaultFileOutsideTests) {
    testsupport::TempFolder config;
    Installation inst;
    // The slash and the line break at the end must both be dropped, since installationRoot is
    // compared with the bare path below.
    writeHost(config.path() + "/velmor/install", inst.root() + "/\n");
    ScopedEnv install("NST_INSTALL", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    std::string error;
    {
        // A test process never reads the user's default.
        EXPECT_FALSE(nstsettings::openInstallation(error));
    }
    // Stays in force to the end of the test, because both openings below need the default file to
    // be read.
    ScopedEnv test("NST_TEST", nullptr);
    ASSERT_TRUE(nstsettings::openInstallation(error)) << error;
    EXPECT_EQ(nstsettings::installationRoot(), inst.root());

    // A file with an empty line names no installation; opening must fail and not take the empty
    // text as a path.
    writeHost(config.path() + "/velmor/install", "\n");
    EXPECT_FALSE(nstsettings::openInstallation(error));
    EXPECT_NE(error.find("~/.config/velmor/install"), std::string::npos) << error;
}

// Asking for the root does not open anything and gives an empty string; the first read of a
// setting does. That opening must do the full work, so the root and the drive map are checked
// afterwards.
TEST(Installation, OpenedOnFirstUse) {
    Installation inst;
    nstsettings::closeInstallation();
    EXPECT_EQ(nstsettings::installationRoot(), "");
    std::string out;
    ASSERT_TRUE(NstGetRegistryCharStrValue("File Path", "FMS_BIN", out));
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\BIN\\");
    EXPECT_EQ(nstsettings::installationRoot(), inst.root());
    EXPECT_EQ(winpath::driveMap()['C'], inst.root() + "/C");
}

// ---- between processes, through the nstsettings tool ----

namespace {

// Starts the built tool as a child process. The environment comes from inst, so that child and
// test work on the same files.
testsupport::RunResult tool(const Installation& inst, std::vector<std::string> args) {
    testsupport::RunOptions options;
    options.args = std::move(args);
    options.env = inst.environment();
    return testsupport::runProgram(testsupport::builtProgram("nstsettings"), options);
}

} // namespace

TEST(Tool, ValuesPassBetweenProcesses) {
    Installation inst;
    // Holds a backslash followed by the letter n as well as a real line break, so escaping that
    // confuses the two is noticed on the way through the file.
    std::string value = std::string(600, 'v') + "=\xe9\\n\n" + "end";

    // Written here, read by a child.
    ASSERT_TRUE(nstsettings::set(Layer::User, "Shared Section", "Key", value));
    testsupport::RunResult r = tool(inst, {"get", "Shared Section", "Key"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // get prints the value without escapes and adds one line break, so the output is compared with
    // the raw value.
    EXPECT_EQ(r.out, value + "\n");

    // Written by a child, read here.
    r = tool(inst, {"set", "--machine", "Other Section", "Name", value + "2"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Read without opening the installation again: a write by another process must be seen by one
    // that is already running.
    EXPECT_EQ(nstsettings::get(Layer::Machine, "Other Section", "Name"), value + "2");

    // The layers as the programs see them.
    inst.setMachine("Option", "A", "machine");
    inst.setUser("Option", "A", "user");
    EXPECT_EQ(tool(inst, {"get", "Option", "A"}).out, "user\n");
    EXPECT_EQ(tool(inst, {"get", "--machine", "Option", "A"}).out, "machine\n");
    // Without a layer, remove takes away the user's value alone, so the next get finds the
    // machine-wide one.
    EXPECT_EQ(tool(inst, {"remove", "Option", "A"}).exitCode, 0);
    EXPECT_EQ(tool(inst, {"get", "Option", "A"}).out, "machine\n");
}

TEST(Tool, ListsAndExitCodes) {
    Installation inst;
    inst.setUser("Option", "Two\nLines", "a=b");
    inst.setMachine("Option", "Machine", "m");
    testsupport::RunResult r = tool(inst, {"list", "Option"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The user's entries come first, then the machine-wide ones whose names were not shown yet.
    // The line break in the name is escaped to keep one entry per line, while "=" in the value
    // stays as it is.
    EXPECT_EQ(r.out, "Two\\nLines=a=b\nMachine=m\n");
    r = tool(inst, {"list", "--user"});
    EXPECT_EQ(r.out, "Option\n");
    r = tool(inst, {"list", "--machine"});
    EXPECT_NE(r.out.find("File Path (Laser)\n"), std::string::npos) << r.out;

    // A failing exit always says why on standard error.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    };
    // err is the beginning of the expected message, so the usage rows give its first words alone.
    // In the last row "--machine" is taken as the layer and "--user" then counts as an ordinary
    // argument: that makes three where get wants two, hence the usage error.
    const Case cases[] = {
        {{"get", "Option", "Missing"}, 1, "nstsettings: Missing is not set in [Option]\n"},
        {{"remove", "Option", "Missing"}, 1, "nstsettings: Missing is not set in [Option]\n"},
        {{"list", "No such section"}, 1, "nstsettings: there is no section [No such section]\n"},
        {{}, 2, "usage: nstsettings get"},
        {{"get", "Option"}, 2, "usage: nstsettings get"},
        {{"set", "Option", "A"}, 2, "usage: nstsettings get"},
        {{"frobnicate", "a", "b"}, 2, "usage: nstsettings get"},
        {{"list", "a", "b"}, 2, "usage: nstsettings get"},
        {{"get", "--machine", "--user", "Option", "A"}, 2, "usage: nstsettings get"},
    };
    for (const Case& c : cases) {
        r = tool(inst, c.args);
        EXPECT_TRUE(r.clean()) << r.sanitizerLog;
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.exitCode, c.exitCode) << shown;
        // rfind with position 0 can match at the start alone, which makes it a test for a prefix.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << shown << r.err;
        // A failing call leaves standard output empty, so a script that captures it does not take
        // a message for a value.
        EXPECT_EQ(r.out, "") << shown;
    }

    // The command itself is well formed, so the tool gets past the usage checks and fails at
    // opening the installation. main returns -1, which a POSIX system passes on as 255; the runner
    // is expected to give it back as -1.
    testsupport::RunOptions options;
    options.args = {"get", "Option", "A"};
    options.env = {{"NST_INSTALL", inst.root() + "/missing"}};
    r = testsupport::runProgram(testsupport::builtProgram("nstsettings"), options);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
}
