// Tests of the per-machine configuration copies: making a machine's copy current (through the
// exports of the shared library), storing the working configuration as a machine's copy, and the
// block files.
#include "extlibs/setup/confcopy.h"
#include "extlibs/setup/nstsetup.h"
#include "extlibs/setup/tests/setupfixture.h"
#include "testsupport/fixtures/machinefiles.h"

#include <algorithm>
#include <filesystem>

using setuptest::bytesOf;
using setuptest::FolderSettings;
using setuptest::kData;
using setuptest::kPerm;
using setuptest::patternedBytes;
using setuptest::SetupTest;

namespace {

// Held as a std::string so that the tests can append paths to it with +.
const std::string kCopyFailed = kSetupStrCopyFailed;

// The tests start with both working files present and no copies for a machine; a test adds the
// copies it needs.
class MachineCopyTest : public SetupTest {
  protected:
    // NSTSETUP.DAT gets pattern 1 and FNCONF.DAT pattern 2. Tests that need different content use
    // other pattern numbers, so comparing bytes tells which file a copy came from.
    void SetUp() override { writeWorkingFiles(); }

    // M1's path data and tooling list.
    void writeMachinePathData() {
        // The order of the lines is fixed: output folder, schedule folder, batch folder, tooling
        // file.
        writePathData(perm("M1.Pcnf"), {"D:\\OUT", "D:\\LIN", "D:\\RES", "C:\\T\\P.tcf"});
        inst.writeFile(perm("M1.TcfL"), "Material,Sub,Thickness,TCF file\r\n"
                                        "SPCC,-,1000,C:\\T\\A.tcf\r\n"
                                        "SPCC,-,3000,C:\\T\\B.tcf\r\n");
    }

    // Gives the texts of the questions alone. Other kinds of message are skipped, so an empty
    // result does not mean that nothing was reported; tests that need that look at sink.records().
    std::vector<std::string> questions() const {
        std::vector<std::string> texts;
        for (const auto& r : sink.records())
            if (r.message.kind == notice::Kind::Question) {
                // EXPECT and not ASSERT, because a fatal assertion needs a function that returns
                // void.
                EXPECT_EQ(r.message.buttons, notice::Buttons::YesNo);
                texts.push_back(r.message.text);
            }
        return texts;
    }
};

struct TcfCase {
    const char* material;
    std::int32_t thickness;
    const char* expected;
};

TEST_F(MachineCopyTest, PathDataAndToolingFileForTheFirstPartsMaterial) {
    writeMachinePathData();
    // The list has SPCC at 1000 and 3000. A thickness takes the first entry that is not thinner:
    // 1600 gives B, an exact 1000 gives A, and 3200 is beyond both and gives ".". The material is
    // compared with its case, so "spcc" finds nothing.
    const TcfCase cases[] = {
        {"SPCC", 1600, "C:\\T\\B.tcf"},
        {"SPCC", 3200, "."},
        {"spcc", 1600, "."},
        {"SPCC", 1000, "C:\\T\\A.tcf"},
    };
    for (const TcfCase& c : cases) {
        // Set anew for each case so that a result left by the case before cannot pass, and so that
        // "." is proved to be written and not just an untouched setting.
        ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T\\BEFORE.tcf"));
        // With 0 as the second argument the missing M1.Ncnf and M1.Fcnf are passed over without a
        // question, and the result is still 1.
        EXPECT_EQ(CopyMacToConfExp2("M1", 0, c.material, c.thickness), 1);
        EXPECT_EQ(settings(), (FolderSettings{"D:\\OUT", "D:\\LIN", "D:\\RES", c.expected}))
            << c.material << " " << c.thickness;
    }
    // Without a material: the tooling file the path data file holds.
    EXPECT_EQ(CopyMacToConfExp("M1", 0), 1);
    EXPECT_EQ(settings().tcf, "C:\\T\\P.tcf");
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(MachineCopyTest, YesMakesTheMissingCopiesFromTheWorkingFiles) {
    writeMachinePathData();
    // The answer must be scripted before the call, since the question comes up inside it.
    sink.script(notice::kIdYes);
    EXPECT_EQ(CopyMacToConfExp2("M1", 1, "SPCC", 1600), 1);
    // One question for both missing copies.
    EXPECT_EQ(questions(), std::vector<std::string>{kSetupStrAskCopyToMachine});
    // The copies hold patterns 1 and 2, which shows that they were made from the working files.
    EXPECT_EQ(inst.readFile(perm("M1.Ncnf")), patternedBytes<NsSetupRecord>(1));
    EXPECT_EQ(inst.readFile(perm("M1.Fcnf")), patternedBytes<NsFnConfRecord>(2));
    // The working files are as they were, and the path data went into the settings.
    EXPECT_EQ(inst.readFile(data("NSTSETUP.DAT")), patternedBytes<NsSetupRecord>(1));
    EXPECT_EQ(inst.readFile(data("FNCONF.DAT")), patternedBytes<NsFnConfRecord>(2));
    EXPECT_EQ(settings(), (FolderSettings{"D:\\OUT", "D:\\LIN", "D:\\RES", "C:\\T\\B.tcf"}));
}

TEST_F(MachineCopyTest, NoSkipsTheMissingCopies) {
    writeMachinePathData();
    sink.script(notice::kIdNo);
    // Declining is no failure: the result is 1, and M1.Pcnf, which does exist, is still taken into
    // the settings.
    EXPECT_EQ(CopyMacToConfExp("M1", 1), 1);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_FALSE(inst.fileExists(perm("M1.Ncnf")));
    EXPECT_FALSE(inst.fileExists(perm("M1.Fcnf")));
    EXPECT_EQ(settings().output, "D:\\OUT");
}

TEST_F(MachineCopyTest, YesMakesAMissingPathDataFileFromTheSettings) {
    // With these two in place the path data file is the only missing copy, so the one question
    // must be about it.
    inst.writeFile(perm("M1.Ncnf"), patternedBytes<NsSetupRecord>(7));
    inst.writeFile(perm("M1.Fcnf"), patternedBytes<NsFnConfRecord>(8));
    const FolderSettings before = settings();
    sink.script(notice::kIdYes);
    EXPECT_EQ(CopyMacToConfExp("M1", 1), 1);
    EXPECT_EQ(questions().size(), 1u);
    // A "." on the fourth line stands for having no tooling file. The new file holds the current
    // settings, so they compare equal afterwards.
    EXPECT_EQ(inst.readFile(perm("M1.Pcnf")),
              before.output + "\r\n" + before.schedule + "\r\n" + before.batch + "\r\n.\r\n");
    EXPECT_EQ(settings(), before);
}

TEST_F(MachineCopyTest, WithoutAskingAndWithoutCopiesNothingChanges) {
    const FolderSettings before = settings();
    EXPECT_EQ(CopyMacToConfExp2("M1", 0, "SPCC", 1600), 1);
    EXPECT_TRUE(sink.records().empty());
    // The folder must stay empty: a missing copy is skipped and not created as an empty file.
    EXPECT_TRUE(std::filesystem::is_empty(inst.host(kPerm)));
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(inst.readFile(data("NSTSETUP.DAT")), patternedBytes<NsSetupRecord>(1));
}

TEST_F(MachineCopyTest, StoredCopiesReplaceTheWorkingFilesInTheirSpelling) {
    writeMachinePathData();
    // Both names differ in case from "M1.Ncnf" and "M1.Fcnf" and must be found all the same.
    inst.writeFile(perm("m1.ncnf"), patternedBytes<NsSetupRecord>(7));
    inst.writeFile(perm("M1.FCNF"), patternedBytes<NsFnConfRecord>(8));
    EXPECT_EQ(CopyMacToConfExp("M1", 1), 1);
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(inst.readFile(data("NSTSETUP.DAT")), patternedBytes<NsSetupRecord>(7));
    EXPECT_EQ(inst.readFile(data("FNCONF.DAT")), patternedBytes<NsFnConfRecord>(8));
    // The working files keep the one name they have; no second spelling appears.
    std::vector<std::string> names;
    // The code names its target "NstSetup.dat" while the file on disk is NSTSETUP.DAT. Where the
    // host tells case apart, a careless write would leave two files, and this listing would show
    // both.
    for (const auto& e : std::filesystem::directory_iterator(inst.host(kData)))
        names.push_back(e.path().filename().string());
    // A directory iterator gives no defined order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FNCONF.DAT", "NSTSETUP.DAT"}));
}

TEST_F(MachineCopyTest, AFailedKindDoesNotStopTheOthers) {
    // A broken path data file: the working NSTSETUP.DAT is replaced all the same, the folder
    // settings stay as they were.
    inst.writeFile(perm("M1.Ncnf"), patternedBytes<NsSetupRecord>(7));
    // One line where four are expected. The output folder could be read, but it must not reach the
    // settings alone: the path data is taken whole or not at all.
    writePathData(perm("M1.Pcnf"), {"D:\\OUT"});
    const FolderSettings before = settings();
    // The result is 0 as soon as one kind fails, even though NSTSETUP.DAT has been replaced. A
    // caller cannot take 0 to mean that nothing changed.
    EXPECT_EQ(CopyMacToConfExp("M1", 0), 0);
    EXPECT_EQ(inst.readFile(data("NSTSETUP.DAT")), patternedBytes<NsSetupRecord>(7));
    EXPECT_EQ(settings(), before);
    const std::string pcnf = perm("M1.Pcnf");
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Fail to read schedule path data from file\n" + pcnf,
                                        "Fail to read batch path data from file\n" + pcnf,
                                        kCopyFailed + pcnf}));
}

TEST_F(MachineCopyTest, AShortCopyNeverReplacesAWorkingFile) {
    // Cut to 100 bytes, less than a record. The length has to be checked before the working file
    // is touched, or the good NSTSETUP.DAT would be lost.
    inst.writeFile(perm("M1.Ncnf"), patternedBytes<NsSetupRecord>(7).substr(0, 100));
    inst.writeFile(perm("M1.Fcnf"), patternedBytes<NsFnConfRecord>(8) + "tail");
    EXPECT_EQ(CopyMacToConfExp("M1", 0), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kCopyFailed + perm("M1.Ncnf") + " to " +
                                                     data("NstSetup.dat")});
    EXPECT_EQ(inst.readFile(data("NSTSETUP.DAT")), patternedBytes<NsSetupRecord>(1));
    // A longer copy is taken as it is: the readers use its first record.
    EXPECT_EQ(inst.readFile(data("FNCONF.DAT")), patternedBytes<NsFnConfRecord>(8) + "tail");
}

TEST_F(MachineCopyTest, NoMachineFolderSettingOrNoMachine) {
    // Without this setting the machine folder is unknown. Two messages follow, the cause and then
    // the general failure, which has no path to name.
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "KTV9R"));
    EXPECT_EQ(CopyMacToConfExp("M1", 1), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Cannot get registry value data of KTV9R", kCopyFailed}));
    sink.clear();
    // The setting is still removed here, yet no message about it appears: a null or empty machine
    // name is turned down before the folder is looked up, and no question is asked.
    EXPECT_EQ(CopyMacToConfExp2(nullptr, 1, "SPCC", 1000), 0);
    EXPECT_EQ(CopyMacToConfExp("", 1), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{kCopyFailed, kCopyFailed}));
}

// ---- storing the working configuration as a machine's copy ----

TEST_F(MachineCopyTest, WorkingConfigurationStoredAsTheMachinesCopies) {
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T\\A.tcf"));
    // Taken before the call, because the expected path data file is built from these settings.
    const FolderSettings current = settings();
    const std::string pcnf = current.output + "\r\n" + current.schedule + "\r\n" + current.batch +
                             "\r\nC:\\T\\A.tcf\r\n";

    // All three copies are missing, and a single scripted answer has to cover them.
    sink.script(notice::kIdYes);
    EXPECT_EQ(CopyConfToMachine("M1", 1), 1);
    EXPECT_EQ(questions(), std::vector<std::string>{kSetupStrAskCopyToMachine});
    EXPECT_EQ(inst.readFile(perm("M1.Ncnf")), patternedBytes<NsSetupRecord>(1));
    EXPECT_EQ(inst.readFile(perm("M1.Fcnf")), patternedBytes<NsFnConfRecord>(2));
    EXPECT_EQ(inst.readFile(perm("M1.Pcnf")), pcnf);

    // Existing copies are overwritten without a question.
    sink.clear();
    writeWorkingFiles();
    // A new pattern makes the overwriting visible; with pattern 1 an untouched copy would look the
    // same as a fresh one.
    inst.writeFile(data("NSTSETUP.DAT"), patternedBytes<NsSetupRecord>(9));
    EXPECT_EQ(CopyConfToMachine("M1", 1), 1);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(inst.readFile(perm("M1.Ncnf")), patternedBytes<NsSetupRecord>(9));
}

TEST_F(MachineCopyTest, NoStillOverwritesTheCopiesThatExist) {
    // One copy exists and two are missing. The answer No covers the missing two alone: pattern 7
    // is still replaced by the working file's pattern 1, and no new files appear.
    inst.writeFile(perm("M1.Ncnf"), patternedBytes<NsSetupRecord>(7));
    sink.script(notice::kIdNo);
    EXPECT_EQ(CopyConfToMachine("M1", 1), 1);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(inst.readFile(perm("M1.Ncnf")), patternedBytes<NsSetupRecord>(1));
    EXPECT_FALSE(inst.fileExists(perm("M1.Fcnf")));
    EXPECT_FALSE(inst.fileExists(perm("M1.Pcnf")));

    // Without asking every copy is made.
    sink.clear();
    // Here 0 means "make the missing copies without asking". In CopyMacToConfExp the same 0 skips
    // them, so the argument must not be carried over from one function to the other.
    EXPECT_EQ(CopyConfToMachine("M2", 0), 1);
    EXPECT_TRUE(sink.records().empty());
    for (const char* name : {"M2.Ncnf", "M2.Fcnf", "M2.Pcnf"})
        EXPECT_TRUE(inst.fileExists(perm(name))) << name;
}

TEST_F(MachineCopyTest, StoringReportsEachFailedCopyAndGoesOn) {
    // Two causes of failure at once: no source for M1.Fcnf and no output folder for M1.Pcnf. Both
    // must be reported, and M1.Ncnf must be stored regardless.
    std::filesystem::remove(inst.host(data("FNCONF.DAT")));
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_OUT"));
    EXPECT_EQ(CopyConfToMachine("M1", 0), 0);
    // The path data comes from the settings and not from a file, so its failure message names no
    // source before " to ".
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{kCopyFailed + data("FnConf.dat") + " to " + perm("M1.Fcnf"),
                                        "Fail to load output directory from registry",
                                        kCopyFailed + " to " + perm("M1.Pcnf")}));
    EXPECT_EQ(inst.readFile(perm("M1.Ncnf")), patternedBytes<NsSetupRecord>(1));
    // A failed copy must leave no file behind, or a later call would take it for an existing copy.
    EXPECT_FALSE(inst.fileExists(perm("M1.Fcnf")));
    EXPECT_FALSE(inst.fileExists(perm("M1.Pcnf")));
}

// ---- the block files ----

TEST_F(SetupTest, BlockFilesMoveExactlyOneRecord) {
    // Uses SetupTest directly: the block files need neither working files nor a machine's copies.
    NsSetupRecord setup;
    // Copying raw bytes sets the whole record, padding included, so the comparisons below cover
    // every byte. The temporary string lives until the end of this statement, which keeps data()
    // valid for memcpy.
    std::memcpy(&setup, patternedBytes<NsSetupRecord>(3).data(), sizeof setup);
    NsFnConfRecord fnconf;
    std::memcpy(&fnconf, patternedBytes<NsFnConfRecord>(4).data(), sizeof fnconf);
    ASSERT_EQ(NcnfWrite(perm("M1.Ncnf"), setup), 1);
    ASSERT_EQ(FcnfWrite(perm("M1.Fcnf"), fnconf), 1);
    EXPECT_EQ(inst.readFile(perm("M1.Ncnf")), bytesOf(setup));
    EXPECT_EQ(inst.readFile(perm("M1.Fcnf")), bytesOf(fnconf));

    // Zeroed so that matching bytes can only have come from the files.
    NsSetupRecord setupBack{};
    NsFnConfRecord fnconfBack{};
    ASSERT_EQ(NcnfRead(perm("M1.Ncnf"), setupBack), 1);
    ASSERT_EQ(FcnfRead(perm("M1.Fcnf"), fnconfBack), 1);
    EXPECT_EQ(bytesOf(setupBack), bytesOf(setup));
    EXPECT_EQ(bytesOf(fnconfBack), bytesOf(fnconf));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SetupTest, BlockFileFailuresKeepTheRecord) {
    NsFnConfRecord fnconf;
    std::memcpy(&fnconf, patternedBytes<NsFnConfRecord>(4).data(), sizeof fnconf);
    // The record holds a known pattern before the failing read, so a partial overwrite would be
    // noticed.
    const std::string before = bytesOf(fnconf);
    // Too short for a record: the file opens but the read falls short, which gives "Fail to read".
    // The missing NONE.Ncnf gives "Fail to open" instead.
    inst.writeFile(perm("M1.Fcnf"), std::string(319, 'x'));
    EXPECT_EQ(FcnfRead(perm("M1.Fcnf"), fnconf), 0);
    NsSetupRecord setup{};
    EXPECT_EQ(NcnfRead(perm("NONE.Ncnf"), setup), 0);
    EXPECT_EQ(bytesOf(fnconf), before);

    // A folder that bears the file's name cannot be opened for writing, which makes the write fail
    // without depending on access rights.
    std::filesystem::create_directory(inst.host(perm("DIR.Ncnf")));
    EXPECT_EQ(NcnfWrite(perm("DIR.Ncnf"), setup), 0);
    EXPECT_EQ(FcnfWrite("C:\\KTV9R\\NOFOLDER\\M1.Fcnf", fnconf), 0);
    // One message for each of the four failing calls, in call order. Reading and writing share the
    // same "Fail to open" text.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Fail to read .Fcnf file", "Fail to open .Ncnf file",
                                        "Fail to open .Ncnf file", "Fail to open .Fcnf file"}));
}

TEST_F(SetupTest, ParMachineReadTakesTheMachineRecordAtTheStartOfTheFile) {
    fixtures::MachineDesc desc;
    desc.name = "M1";
    desc.model = "PX2030";
    const std::string bytes = fixtures::parBytes(desc);
    inst.writeFile(perm("M1.PAR"), bytes);
    _machine machine{};
    // The file was written as M1.PAR and is read as m1.par, so the name is found without regard to
    // case.
    ASSERT_EQ(ParMachineRead(perm("m1.par"), machine), 1);
    // The file may go on after the machine record; the bytes up to the record's size are what is
    // taken.
    EXPECT_EQ(bytesOf(machine), bytes.substr(0, sizeof machine));

    // Cut off before the record is complete. The machine read above must survive unchanged, so a
    // caller can keep using it after a result of 0.
    inst.writeFile(perm("SHORT.PAR"), bytes.substr(0, 433));
    const std::string before = bytesOf(machine);
    EXPECT_EQ(ParMachineRead(perm("SHORT.PAR"), machine), 0);
    EXPECT_EQ(bytesOf(machine), before);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to read .PAR file"});
}

} // namespace
