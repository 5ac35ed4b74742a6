// Tests of the path builders, path splitting, extensions and file-name checks.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"

using datalibtest::DataLibTest;
using nstsettings::Layer;

namespace {

// Pins the exact strings that the path functions give, largely as tables of inputs and expected
// text run through a loop. Tests that depend on configured folders share this fixture: load()
// stores FMS_INP in the machine settings layer and then has the library read its folders, so other
// settings must be stored before load() is called. The pure string functions need no settings and
// are tested without the fixture. Many tests reuse one out string from call to call, so each
// builder must replace the old text and not append to it.
class PathsTest : public DataLibTest {
  protected:
    // A failing ASSERT leaves only this helper: the test body goes on, with NsLoadFilePaths not
    // called.
    void load(const std::string& inp = "C:\\JOBS") {
        ASSERT_TRUE(nstsettings::set(Layer::Machine, "File Path", "FMS_INP", inp));
        NsLoadFilePaths();
    }
};

} // namespace

TEST_F(PathsTest, FolderPaths) {
    load();
    std::string out;
    NsMakeBinPath("NSTERROR.MSG", out);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\BIN\\NSTERROR.MSG");
    NsMakeDataPath("", out);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\DATA\\");
    NsMakeTempPath("X.TMP", out);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\TEMP\\X.TMP");
    NsMakePermPath("M1.PAR", out);
    EXPECT_EQ(out, "C:\\KTV9R\\PERM\\M1.PAR");
    NsMakeParamPath("ARM.KZP", out);
    EXPECT_EQ(out, "C:\\KTV9R\\PARAM\\ARM.KZP");
}

struct JoinCase {
    const char* inp;
    const char* name;
    const char* expected;
};

TEST_F(PathsTest, InputFolderRule) {
    const JoinCase cases[] = {
        {"C:\\JOBS", "P1.GCD", "C:\\JOBS\\P1.GCD"},
        {"C:\\JOBS\\", "P1.GCD", "C:\\JOBS\\P1.GCD"}, // last element empty: no second backslash
        {"C:\\JOBS", "E:P1.GCD", "E:\\JOBS\\P1.GCD"}, // the name's drive replaces the folder's
        {"C:\\JOBS", "SUB\\P1.GCD", "C:\\JOBS\\SUB\\P1.GCD"},
        {"C:\\JOBS", "", "C:\\JOBS\\"},
    };
    for (const JoinCase& c : cases) {
        // Starts each case from reset library state, so that no folder loaded for the case before
        // can decide the result.
        NsResetLibraryState();
        load(c.inp);
        std::string out;
        NsMakeInpPath(c.name, out);
        EXPECT_EQ(out, c.expected) << c.inp << " + " << c.name;
    }
}

TEST_F(PathsTest, InputFolderTwins) {
    load("C:\\JOBS");
    std::string out;
    NsMakeInpPathExt("P1", "GCD", out);
    EXPECT_EQ(out, "C:\\JOBS\\P1.GCD");
    // A null extension adds neither a dot nor text.
    NsMakeInpPathExt("P1", nullptr, out);
    EXPECT_EQ(out, "C:\\JOBS\\P1");
    NsMakeOutPath("N1.NC", out);
    EXPECT_EQ(out, "C:\\KTV9R\\OUT\\N1.NC");
    // The laser input folder takes the last element of FMS_INP.
    NsMakeLaserInpPath("L1.LCD", out);
    EXPECT_EQ(out, "C:\\KTV9R\\LASER\\INP\\L1.LCD");
    NsMakeLaserInpPathExt("L1", "LCD", out);
    EXPECT_EQ(out, "C:\\KTV9R\\LASER\\INP\\L1.LCD");
    // The output twins: the name's drive replaces the folder's; the laser output folder takes the
    // last element of FMS_OUT.
    NsMakeOutPathExt("D:NCTDAT01", "GCD", out);
    EXPECT_EQ(out, "D:\\KTV9R\\OUT\\NCTDAT01.GCD");
    NsMakeOutPathExt("N1", nullptr, out);
    EXPECT_EQ(out, "C:\\KTV9R\\OUT\\N1");
    NsMakeLaserOutPathExt("C:NCTDAT01", "LCD", out);
    EXPECT_EQ(out, "C:\\KTV9R\\LASER\\OUT\\NCTDAT01.LCD");
    NsMakeLaserOutPath("L2.LRC", out);
    EXPECT_EQ(out, "C:\\KTV9R\\LASER\\OUT\\L2.LRC");
    // The folder form takes its output first and ends the result in a single backslash. For "D:"
    // nothing is left after the drive, and the empty name adds no second backslash.
    NsMakeInpDirPath(out, "D:JOB1");
    EXPECT_EQ(out, "D:\\JOBS\\JOB1\\");
    NsMakeInpDirPath(out, "D:");
    EXPECT_EQ(out, "D:\\JOBS\\");
    NsMakeInpDirPath(out, "JOB2");
    EXPECT_EQ(out, "C:\\JOBS\\JOB2\\");
    std::string explicitJoin;
    // An empty last element means no backslash before the name, so "C:\F" and "X" run together as
    // "C:\FX". A folder ending in a backslash is joined by the same rule.
    NsJoinFolderName("X", explicitJoin, "C:\\F", "");
    EXPECT_EQ(explicitJoin, "C:\\FX");
}

TEST_F(PathsTest, TempPathsWithExtensions) {
    load();
    std::string out;
    NsMakeTempPathExt("D:\\JOBS\\PART.A.GCD", "SRC", out);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\TEMP\\PART.SRC"); // cut at the name's first "."
    // With a null extension only the drive is dropped here, and the name keeps its own extension.
    NsMakeTempPathExt("D:PART.GCD", nullptr, out);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\TEMP\\PART.GCD");
    NsMakeTempPathExt("PART", "SRC", out);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\TEMP\\PART.SRC");
    // The last argument picks the extension, 0 for OSR and 1 for RSR; the source's folder and its
    // own extension are dropped.
    NsMakeTempOsrRsrPath(out, "C:\\X\\P1.GCD", 0);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\TEMP\\P1.OSR");
    NsMakeTempOsrRsrPath(out, "C:\\X\\P1.GCD", 1);
    EXPECT_EQ(out, "C:\\KTV9R\\FMS\\TEMP\\P1.RSR");
}

// Compares both the return value and the text with the settings function's, so the test holds no
// folder of its own and needs no load().
TEST_F(PathsTest, BatchAndSchedulePathsComeFromTheSettings) {
    std::string ours, theirs;
    EXPECT_EQ(NsMakeBatchPath("B.RES", ours), NstRegistryMakeBatchPath("B.RES", theirs));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(NsMakeSchedulePath("S.SCH", ours), NstRegistryMakeSchedulePath("S.SCH", theirs));
    EXPECT_EQ(ours, theirs);
}

struct JoinPathCase {
    const char* folder;
    const char* name;
    const char* expected;
};

// A backslash goes in between unless the folder is empty or a bare drive. One already at the
// folder's end is not looked at, so "C:\A\" gives two, unlike in the input folder builder.
TEST(Paths, JoinPath) {
    const JoinPathCase cases[] = {
        {"C:\\A", "B", "C:\\A\\B"},     {"C:", "B", "C:B"}, {"", "B", "B"}, {"A", "B", "A\\B"},
        {"C:\\A\\", "B", "C:\\A\\\\B"},
    };
    for (const JoinPathCase& c : cases) {
        std::string out;
        NsJoinPath(out, c.folder, c.name);
        EXPECT_EQ(out, c.expected) << c.folder << " + " << c.name;
    }
}

struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
};

// A backslash at the split is dropped, while a colon stays with the folder. "C:\P1" thus gives
// "C:" and "P1", which NsJoinPath would put together as "C:P1": splitting and joining do not undo
// each other.
TEST(Paths, SplitPath) {
    const SplitCase cases[] = {
        {"C:\\A\\B.GCD", "C:\\A", "B.GCD"},
        {"C:P1.GCD", "C:", "P1.GCD"},
        {"{X}Y", "{X", "Y"},
        {"P1.GCD", "", "P1.GCD"},
        {"C:\\P1", "C:", "P1"},
        {"A:B:C", "A:", "B:C"}, // after the first colon
    };
    for (const SplitCase& c : cases) {
        // Filled beforehand, so that a path without a folder passes only if the folder is really
        // emptied.
        std::string folder = "old", name = "old";
        NsSplitPath(folder, name, c.path);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

struct ExtensionCase {
    const char* path;
    const char* extension;
    const char* expected;
};

// The cut is at the last dot of the name, whereas NsMakeTempPathExt cuts at the first. The new
// extension may come with or without its own dot.
TEST(Paths, Extensions) {
    const ExtensionCase cases[] = {
        {"C:\\A\\P1.GCD", "GMT", "C:\\A\\P1.GMT"},
        {"C:\\A\\P1.GCD", ".GMT", "C:\\A\\P1.GMT"},
        {"C:\\A.B\\P1", "SCH", "C:\\A.B\\P1.SCH"}, // a dot in a folder is no extension
        {"P1.X.Y", "Z", "P1.X.Z"},
    };
    for (const ExtensionCase& c : cases) {
        std::string out;
        NsSetExtension(out, c.path, c.extension);
        EXPECT_EQ(out, c.expected) << c.path << " " << c.extension;
    }
    std::string out;
    NsReplaceExtension(out, "JOB1.RES", ".SCH");
    EXPECT_EQ(out, "JOB1.SCH");
}

TEST(Paths, NameSuffix) {
    // The extension field holds the suffix here, which goes in front of the extension, or at the
    // end when there is none.
    const ExtensionCase cases[] = {
        {"PART.GCD", "_1", "PART_1.GCD"},
        {"C:\\X\\PART.GCD", "_1", "C:\\X\\PART_1.GCD"},
        {"C:\\X.Y\\PART", "_1", "C:\\X.Y\\PART_1"},
        {".PROFILE", "_1", ".PROFILE_1"}, // a leading dot starts no extension
    };
    for (const ExtensionCase& c : cases) {
        std::string path = c.path;
        NsAddNameSuffix(path, c.extension);
        EXPECT_EQ(path, c.expected) << c.path;
    }
    std::string path = "PART.GCD";
    // A null suffix leaves the path as it was.
    NsAddNameSuffix(path, nullptr);
    EXPECT_EQ(path, "PART.GCD");
}

TEST(Paths, FileNameChecks) {
    for (const char* bad : {"A\\B", "A/B", "C:", "*", "?", "A\"", "<", ">", "|"})
        EXPECT_EQ(NsHasIllegalFileChar(bad), 1) << bad;
    EXPECT_EQ(NsHasIllegalFileChar("PART-1 (A).GCD"), 0);

    // Case does not matter, and a leading dot alone is enough to make a name reserved.
    for (const char* reserved : {"CON", "prn", "com3", "LPT9", ".hidden", "."})
        EXPECT_EQ(NsIsReservedFileName(reserved), 1) << reserved;
    // COM followed by 0, by two digits or by a letter is a plain name, as is LPT with nothing
    // after it.
    for (const char* plain : {"COM10", "AUX", "NUL", "COM0", "LPT", "CONSOLE", "COMX", ""})
        EXPECT_EQ(NsIsReservedFileName(plain), 0) << plain;
}

struct ShortenCase {
    const char* path;
    int n;
    const char* expected;
};

// The name is kept before the folder. At 15 characters, "C:\", "~", "LE", "\" and the 8 of
// "JOB1.SCH" fill the limit exactly. At 12 even "C:\~\" with the name would need 13, so the name
// stands alone; at 6 the name itself is cut to 5 characters and "~".
TEST(Paths, ShortenPath) {
    const ShortenCase cases[] = {
        {"C:\\DATA\\SCHEDULE\\JOB1.SCH", 15, "C:\\~LE\\JOB1.SCH"},
        {"C:\\DATA\\JOB1.SCH", 40, "C:\\DATA\\JOB1.SCH"}, // fits
        {"C:\\DATA\\SCHEDULE\\JOB1.SCH", 12, "JOB1.SCH"}, // only the name fits
        {"C:\\DATA\\SCHEDULE\\JOB1.SCH", 6, "JOB1.~"},
        {"ABCDEFGHIJ", 5, "ABCD~"}, // no backslash: the path's first n - 1 characters
    };
    for (const ShortenCase& c : cases) {
        std::string out;
        NsShortenPath(c.path, out, c.n);
        EXPECT_EQ(out, c.expected) << c.path << " " << c.n;
        // The limit n counts the "~" too, so a caller can size a field by it.
        EXPECT_LE(out.size(), static_cast<std::size_t>(c.n));
    }
}

// An output folder that ends in a backslash has no last element: no second backslash follows it.
TEST_F(PathsTest, OutputTwinsOfAFolderEndingInABackslash) {
    // Both folders must be set before load(), which is where the library reads them.
    ASSERT_TRUE(nstsettings::set(Layer::Machine, "File Path", "FMS_OUT", "C:\\NC\\"));
    ASSERT_TRUE(nstsettings::set(Layer::Machine, "File Path", "LASER_OUT", "C:\\LNC\\"));
    load();
    std::string out;
    NsMakeOutPathExt("C:P1", "GCD", out);
    EXPECT_EQ(out, "C:\\NC\\P1.GCD");
    NsMakeLaserOutPathExt("C:P1", "LCD", out);
    EXPECT_EQ(out, "C:\\LNC\\P1.LCD");
}
