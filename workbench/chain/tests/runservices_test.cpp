// Tests of the run control's services: the file-name check, the program folder and program
// start, the part remover's section tests and the copy of the current machine kept around the
// multi-tool step.
#include "workbench/chain/runservices.h"

#include "datalib/nsmachine.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// The fixture gives each test its own sample installation and a sink that collects the messages
// shown. The library and the run services keep state outside the fixture object, so both are reset
// around each test.
class RunServicesTest : public ::testing::Test {
  protected:
    // Google Test builds a new fixture object for each test, so inst and sink already exist here.
    // The paths are loaded last, after the resets.
    void SetUp() override {
        NsResetLibraryState();
        ResetRunServices();
        NsLoadFilePaths();
    }
    // This runs before the members are destroyed, so the state is reset while the installation
    // still exists.
    void TearDown() override {
        ResetRunServices();
        NsResetLibraryState();
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace

// A name is refused for a character it contains or for its form as a whole, with a different
// message for each. Device names count only as the whole name and in either case: "prn" and "com1"
// fail, while "CONS", "COM10" and "COM0" pass. A blank is allowed inside a name ("a b"), but a
// blank or dot at either end is not, and neither is an empty name.
TEST_F(RunServicesTest, FileNamesThatCannotServe) {
    const std::string illegal = "Error:\nContains illegal character !";
    const std::string invalid = "Error:\nThe filename you specified is invalid !";
    struct Case {
        const char* name;
        std::string message; // empty: valid
    } cases[] = {
        {"JOB1", ""},     {"a b", ""},      {"COM10", ""},      {"CONS", ""},
        {"CON", invalid}, {"prn", invalid}, {"com1", invalid},  {"LPT9", invalid},
        {"a,b", illegal}, {"a:b", illegal}, {"a\\b", illegal},  {"a?", illegal},
        {" x", invalid},  {"x ", invalid},  {"x.", invalid},    {".x", invalid},
        {"", invalid},    {"a|b", illegal}, {"\"a\"", illegal}, {"COM0", ""},
    };
    for (const Case& c : cases) {
        sink.clear();
        // The result and the message must agree: 1 with nothing shown, or 0 with exactly one
        // message. The sink collects across calls, hence the clear before each case.
        EXPECT_EQ(IsValidFileName(c.name), c.message.empty() ? 1 : 0) << '"' << c.name << '"';
        EXPECT_EQ(sink.texts(), c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message})
            << '"' << c.name << '"';
    }
}

TEST_F(RunServicesTest, ProgramFolderAndProgramStart) {
    // Starting from another folder makes the move to the program folder visible in the check
    // below.
    winpath::setCurrentFolder("C:\\");
    EXPECT_EQ(ChdirFmsBin(), 1);
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");
    // A program that is not there gives -1, and the message names it in capitals with .EXE added.
    EXPECT_EQ(SpawnProgram2("nosuch", "a", "b"), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error Execute (spawnlp)\nNOSUCH.EXE"});
}

// A program folder that cannot be entered stops the start: a program of that name in the folder
// that happens to be current (the input folder) never runs.
TEST_F(RunServicesTest, AProgramFolderThatCannotBeEnteredStartsNothing) {
    // The planted program is a script that would leave a file named "ran" in its current folder,
    // so a wrong start can be seen afterwards.
    const std::string planted = inst.folder("FMS_INP") + "CORESTAGE.EXE";
    inst.writeFile(planted, "#!/bin/sh\ntouch ran\nexit 0\n");
    // Without the execute permission the script could not run at all, and the missing "ran" file
    // would prove nothing.
    ASSERT_EQ(chmod(inst.host(planted).c_str(), 0755), 0);
    winpath::setCurrentFolder(inst.folder("FMS_INP"));
    std::filesystem::remove_all(inst.host(inst.folder("FMS_BIN")));
    EXPECT_EQ(ChdirFmsBin(), 0);
    EXPECT_EQ(SpawnProgram2("corestage", "a", "b"), -1);
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_INP") + "ran"));
    const std::string text = "C:\\KTV9R\\FMS\\BIN\\: No such file or directory";
    // The same text appears twice: once from the direct ChdirFmsBin call and once from
    // SpawnProgram2, which fails on the same folder. No "Error Execute" message follows, so the
    // start is given up before the program is tried.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{text, text}));
}

// A run checks that its installation's path still names the folder it locked: moved away, with a
// fresh folder or a restored copy at its path or with nothing there, the run is told so (and the
// message names the installation); a path through a link to the folder, or a process that holds
// no run lock, goes on.
TEST_F(RunServicesTest, TheRunFolderIsTheOneTheRunLocked) {
    const std::string root = inst.root();
    const std::string message = "The installation " + root +
                                " is no longer the folder this run locked: it was moved away or "
                                "replaced while the run worked.";
    EXPECT_EQ(CheckRunFolder(), 1) << "no run lock held";
    struct Case {
        const char* what;
        std::function<void()> change;
        // The result expected of CheckRunFolder after the change: 1 when the path still leads to
        // the locked folder, otherwise 0.
        int inPlace;
    } cases[] = {
        {"nothing", [] {}, 1},
        {"moved away", [&] { std::filesystem::rename(root, root + "-moved"); }, 0},
        {"moved away, a fresh folder made at its path",
         [&] {
             std::filesystem::rename(root, root + "-moved");
             // The path exists again but names a different folder, so a check for mere existence
             // would wrongly pass.
             std::filesystem::create_directory(root);
         },
         0},
        {"moved away, a copy restored at its path",
         [&] {
             std::filesystem::rename(root, root + "-moved");
             // The copy has the same contents, so only the identity of the folder can tell it from
             // the locked one.
             std::filesystem::copy(root + "-moved", root, std::filesystem::copy_options::recursive);
         },
         0},
        {"moved away, a link to it left at its path",
         [&] {
             std::filesystem::rename(root, root + "-moved");
             // The path now goes through a link, but it still ends at the folder that was locked.
             std::filesystem::create_directory_symlink(root + "-moved", root);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        instance::Lock lock;
        // The lock must be taken before the change, so that it belongs to the folder originally at
        // the path.
        ASSERT_EQ(TakeRunLock(lock), 1);
        sink.clear();
        c.change();
        // With false the check gives the same answer but shows nothing; the default call below
        // also reports it.
        EXPECT_EQ(CheckRunFolder(false), c.inPlace);
        EXPECT_TRUE(sink.texts().empty());
        EXPECT_EQ(CheckRunFolder(), c.inPlace);
        EXPECT_EQ(sink.texts().empty(), c.inPlace == 1);
        if (c.inPlace == 0) {
            ASSERT_EQ(sink.texts().size(), 1u);
            // rfind with position 0 tests that the text begins with the message; whatever follows
            // is left open.
            EXPECT_EQ(sink.texts()[0].rfind(message, 0), 0u) << sink.texts()[0];
        }
        lock.release();
        // The folder is still moved at this point, so the 1 comes from the released lock alone.
        EXPECT_EQ(CheckRunFolder(), 1) << "the lock let go";
        // The installation back in its place for the next case.
        std::error_code ec;
        // The first case moves nothing and skips this. In the others, whatever stands at the path
        // must go before the rename; for the link, remove_all deletes only the link and not the
        // folder behind it.
        if (std::filesystem::exists(root + "-moved", ec)) {
            std::filesystem::remove_all(root, ec);
            std::filesystem::rename(root + "-moved", root);
        }
    }
}

// HasKzReleaseLine accepts a release line in the angle 0 section, while HasKzReleaseLine2 also
// finds one in the 90 section. The two files differ in their line ends too, CR LF against LF, and
// both must be read alike.
TEST_F(RunServicesTest, PartRemoverSections) {
    const std::string original = "C:\\P\\A.GCD", rotated = "C:\\P\\B.GCD";
    inst.writeFile(original, "(---[angle 0]---)\r\nG00 (KZ_PARTRELEASE_1)\r\n"
                             "(---[angle 90]---)\r\nG00\r\n");
    inst.writeFile(rotated, "(---[angle 0]---)\nG00\n(---[angle 90]---)\n(KZ_PARTRELEASE_1)\n");
    EXPECT_TRUE(HasKzReleaseLine(original));
    EXPECT_TRUE(HasKzReleaseLine2(original));
    EXPECT_FALSE(HasKzReleaseLine(rotated));
    EXPECT_TRUE(HasKzReleaseLine2(rotated));
    EXPECT_TRUE(sink.texts().empty());
    // A file that cannot be opened counts as having no release line, but it is reported.
    EXPECT_FALSE(HasKzReleaseLine2("C:\\P\\NONE.GCD"));
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"File Open Error (Read) : \nC:\\P\\NONE.GCD "});
}

TEST_F(RunServicesTest, KeptMachineIsPutBackIntoNstPr) {
    inst.writeFile(inst.folder("FMS_DATA") + "NSTSETUP.DAT", fixtures::bytesOf(NsSetupRecord{}));
    ASSERT_EQ(NsReadConfiguration(), 1);
    fixtures::MachineDesc desc;
    desc.tools = fixtures::numberedTools(3);
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPC");
    fixtures::writeNstPr(inst, head, desc);
    ASSERT_EQ(NsReadCurMachine(), 1);
    // Without a kept copy nothing is written.
    EXPECT_EQ(RestoreNstPr(), 1);

    // The copy is kept here, so the three changes below stand for what the run alters afterwards.
    // Restoring turns tool number 77 back into 1 and resets the machine's size.
    EXPECT_EQ(PrepareMultiTool(), 1);
    NsCurToolTable()[0].tool_no = 77;
    NsCurMachineRecord().size_x = 5;
    nsfield::setText(NsCurMachineHead().material, "AL");
    ASSERT_EQ(RestoreNstPr(), 1);
    EXPECT_EQ(static_cast<int>(NsCurToolTable()[0].tool_no), 1);
    EXPECT_EQ(static_cast<int>(NsCurMachineRecord().size_x),
              static_cast<int>(fixtures::machineRecord(desc).size_x));
    // The head is the run's: it is not put back.
    EXPECT_EQ(nsfield::text(NsCurMachineHead().material), "AL");
    // Reading the machine again shows that the restored tools reached NST.PR and not only the
    // tables in memory, together with the run's own material.
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(static_cast<int>(NsCurToolTable()[0].tool_no), 1);
    EXPECT_EQ(nsfield::text(NsCurMachineHead().material), "AL");
}

namespace {

// The part remover's four angle sections of a part program, split into rotated programs.
class KzSections : public RunServicesTest {
  protected:
    // The 90 marker stands in the middle of a line with text on both sides. That whole line is a
    // separator: neither "G00 X9." nor "trailing" may turn up in a split program.
    static std::string sections(bool releaseAt90) {
        return "O0001\n(head before the first marker)\n"
               "(---[angle 0]---)\nG00 X1.\n(KZ_PARTRELEASE_0)\n"
               "G00 X9. (---[angle 90]---) trailing\nG00 X2.\n" +
               std::string(releaseAt90 ? "(KZ_PARTRELEASE_90)\n" : "") +
               "(---[angle 180]---)\nG00 X3.\n(KZ_PARTRELEASE_180)\n"
               "(---[angle 270]---)\nG00 X4.\n(KZ_PARTRELEASE_270)\n";
    }
    // Tools at 30 and 300 degrees, a round tool and an auto-index tool.
    static std::string toolFile() {
        return fixtures::gmtDescriptionBytes("unit METR\n"
                                             "tool 1 C RE 10 5 30\n"
                                             "tool 2 C SQ 10 10 300\n"
                                             "tool 3 A RO 10 10 45\n"
                                             "tool 4 C RE 10 5 45 A\n");
    }
    // Reads the tool angles straight from the file's bytes: the head, then the machine record,
    // then one record per tool. Angles are stored in thousandths of a degree, so 30 degrees reads
    // as 30000.
    std::vector<int> angles(const std::string& path) const {
        const std::string bytes = inst.readFile(path);
        std::vector<int> out;
        NsGmtHead head;
        if (bytes.size() < sizeof head + sizeof(_machine)) {
            // ASSERT macros need a function returning void, so the failure is recorded and an
            // empty list returned.
            ADD_FAILURE() << path << " is too short";
            return out;
        }
        std::memcpy(&head, bytes.data(), sizeof head);
        for (int i = 0; i < head.tool_count; ++i) {
            _tools t;
            std::memcpy(&t, bytes.data() + sizeof(NsGmtHead) + sizeof(_machine) + i * sizeof t,
                        sizeof t);
            out.push_back(+t.angle);
        }
        return out;
    }
    void stage(bool releaseAt90) {
        inst.writeFile(kSource, sections(releaseAt90));
        inst.writeFile("C:\\W\\P1.GMT", toolFile());
        inst.writeFile("C:\\W\\P1.GSP", "SP");
    }

    const std::string kSource = "C:\\INP\\PART.GCD";
};

// The angle is appended to the base name, so P1 gives P190, P1180 and P1270, while section 0 keeps
// the given names. Marker lines and the text before the first marker are dropped, and the LF
// source comes out with CR LF.
TEST_F(KzSections, FourMarkersSplitIntoFourPrograms) {
    stage(true);
    EXPECT_TRUE(HasKzAngleSections(kSource));
    ASSERT_EQ(SplitKzAngleSections("C:\\W\\P1.GCD", "C:\\W\\P1.GMT", "C:\\W\\P1.GSP", kSource), 1);
    EXPECT_EQ(inst.readFile("C:\\W\\P1.GCD"), "G00 X1.\r\n(KZ_PARTRELEASE_0)\r\n");
    EXPECT_EQ(inst.readFile("C:\\W\\P190.GCD"), "G00 X2.\r\n(KZ_PARTRELEASE_90)\r\n");
    EXPECT_EQ(inst.readFile("C:\\W\\P1180.GCD"), "G00 X3.\r\n(KZ_PARTRELEASE_180)\r\n");
    EXPECT_EQ(inst.readFile("C:\\W\\P1270.GCD"), "G00 X4.\r\n(KZ_PARTRELEASE_270)\r\n");
    EXPECT_EQ(angles("C:\\W\\P1.GMT"), (std::vector<int>{30000, 300000, 45000, 45000}));
    // Each section adds its angle to the tool's: 30000 + 90000 = 120000. The sum is not wrapped at
    // a full turn, so 300000 becomes 390000. The round and the auto-index tool keep 45000.
    EXPECT_EQ(angles("C:\\W\\P190.GMT"), (std::vector<int>{120000, 390000, 45000, 45000}));
    EXPECT_EQ(angles("C:\\W\\P1180.GMT"), (std::vector<int>{210000, 480000, 45000, 45000}));
    EXPECT_EQ(angles("C:\\W\\P1270.GMT"), (std::vector<int>{300000, 570000, 45000, 45000}));
    EXPECT_EQ(inst.readFile("C:\\W\\P1270.GSP"), "SP");
    EXPECT_TRUE(sink.texts().empty());
}

// An empty 90 section is not a failure: the split still returns 1, and just that section's
// program, tool file and GSP file are absent afterwards.
TEST_F(KzSections, ASectionWithoutReleaseLinesLosesItsFiles) {
    stage(false);
    ASSERT_EQ(SplitKzAngleSections("C:\\W\\P1.GCD", "C:\\W\\P1.GMT", "C:\\W\\P1.GSP", kSource), 1);
    for (const char* gone : {"C:\\W\\P190.GCD", "C:\\W\\P190.GMT", "C:\\W\\P190.GSP"})
        EXPECT_FALSE(inst.fileExists(gone)) << gone;
    for (const char* kept : {"C:\\W\\P1180.GCD", "C:\\W\\P1270.GMT", "C:\\W\\P1270.GSP"})
        EXPECT_TRUE(inst.fileExists(kept)) << kept;
}

TEST_F(KzSections, MarkersAreFoundInLongLinesAndAllFourAreNeeded) {
    // A marker past the 254th character of its line.
    const std::string pad(300, ' ');
    // The 300 blanks push the 90 marker and the release line far into their lines. With the 270
    // marker absent, the file does not count as having angle sections, though its release line is
    // still found.
    inst.writeFile(kSource, "(---[angle 0]---)\n" + pad + "(---[angle 90]---)\n" + pad +
                                "(KZ_PARTRELEASE_1)\n(---[angle 180]---)\n");
    EXPECT_FALSE(HasKzAngleSections(kSource));
    EXPECT_TRUE(HasKzReleaseLine2(kSource));
    EXPECT_FALSE(HasKzReleaseLine(kSource)); // the release line is in the 90 section
    inst.writeFile(kSource, "(---[angle 0]---)\n(---[angle 90]---)\n(---[angle 180]---)\n" + pad +
                                "(---[angle 270]---)\n");
    EXPECT_TRUE(HasKzAngleSections(kSource));
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(KzSections, FilesThatCannotBeOpenedAreReported) {
    EXPECT_FALSE(HasKzAngleSections("C:\\INP\\NONE.GCD"));
    EXPECT_EQ(SplitKzAngleSections("C:\\W\\P1.GCD", "C:\\W\\P1.GMT", "C:\\W\\P1.GSP",
                                   "C:\\INP\\NONE.GCD"),
              0);
    // The source must exist for this call, so that the split gets as far as failing on the output
    // folder.
    stage(true);
    EXPECT_EQ(SplitKzAngleSections("C:\\NOFOLDER\\P1.GCD", "C:\\W\\P1.GMT", "C:\\W\\P1.GSP",
                                   kSource),
              0);
    // The first two messages come from the two calls on the same absent source, the third from the
    // program that could not be written.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "File Open Error (Read) : \nC:\\INP\\NONE.GCD ",
                                "File Open Error (Read) : \nC:\\INP\\NONE.GCD ",
                                "File Open Error (Write) : \nC:\\NOFOLDER\\P1.GCD "}));
}

} // namespace
