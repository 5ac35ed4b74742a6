// The laser condition tables of a machine as the job set-up reads them: the laser parameter table
// (.TB2: its fields, a missing or short file, another folder), the templates copied to missing
// tables (and a copy that fails on the way leaving no table), the cutting-condition record of the
// .TL3, and the material comment "M102" from the .TL1.
#include "ncgen/core/lasercond.h"
#include "ncgen/core/tests/genfixture.h"
#include "platform/nstsettings/nstsettings.h"
#include "testsupport/fixtures/laserfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>

namespace {

using gentest::joined;

// Ends with a backslash because table() appends a bare file name to it. It is the "Save Punch
// KTV9R" folder of the settings plus PARAM, so a test that moves or removes that setting no longer
// points the code here.
constexpr const char* kParam = "C:\\KTV9R\\PARAM\\";

class LaserTablesTest : public gentest::GenTest {
  protected:
    // The folder setting, the machine name and the material are the three inputs of the table
    // look-up: the folder and the name make the path, for example C:\KTV9R\PARAM\CRV3015.TB2, and
    // material and thickness pick the record inside a table.
    void SetUp() override {
        GenTest::SetUp();
        inst.setMachine("File Path", "Save Punch KTV9R", "C:\\KTV9R");
        machine("CRV3015");
        material("SPCC", 2000);
    }

    void machine(const char* name) { nsfield::setText(job().head.machine_name, name); }
    // Name and thickness are held twice, in the job's head and in the job itself, and both must
    // agree. The head counts in thousandths, the job in whole units: 2000 becomes 2.0 mm, and 125
    // in an inch job becomes 0.125.
    void material(const char* name, std::int32_t thickness) {
        nsfield::setText(job().head.material, name);
        job().material = name;
        job().head.thickness = thickness;
        job().thickness = static_cast<float>(thickness * 0.001);
    }
    std::string table(const std::string& name) const { return std::string(kParam) + name; }
    // The tables' folder on the host: its files' names.
    std::vector<std::string> paramFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(inst.host("C:\\KTV9R\\PARAM")))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so the names are sorted before
        // a test compares them with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

// The heights in the head are distances above the sheet, so the job gets them with the thickness
// added: 2000 + 500 = 2500 for cutting and 2000 + 3000 = 5000 for raising. The corner angle comes
// from the record behind the head.
TEST_F(LaserTablesTest, ParameterTableFieldsAndHeights) {
    inst.writeFile(table("CRV3015.TB2"),
                   fixtures::tb2Bytes(fixtures::tb2Head(500, 3000, -3, 4, 1), 120000));
    read_param_table();
    const GenLaser& l = job().laser;
    EXPECT_EQ(l.tb2Compensation, -3);
    EXPECT_EQ(l.tb2DefaultCondition, 4);
    EXPECT_EQ(l.tb2A0, 1);
    EXPECT_EQ(l.cornerAngle, 120000);
    EXPECT_EQ(l.cutHeight, 2500);
    EXPECT_EQ(l.raiseHeight, 5000);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(LaserTablesTest, ParameterTableMissingShortOrElsewhere) {
    // The cut-off files below are prefixes of this one table, so a case differs from a good table
    // in its length alone.
    const std::string full = fixtures::tb2Bytes(fixtures::tb2Head(500, 3000, -3, 4), 120000);
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
        const char* message;
        int compensation, condition;
        std::int32_t corner, cut, raise;
    };
    // A head that cannot be read gives a message and the defaults: compensation 0, condition 1,
    // both heights equal to the thickness. Once the head is complete its values count, and a
    // missing or short record is no error: the corner angle just stays at 90000.
    const Case cases[] = {
        {"no table: the thickness for both heights, condition 1", "",
         "Can't open Corvel Parameter Table C:\\KTV9R\\PARAM\\CRV3015.TB2\n"
         "No such file or directory",
         0, 1, 90000, 2000, 2000},
        {"a head cut short", full.substr(0, 20),
         "Can't read Corvel Parameter Table C:\\KTV9R\\PARAM\\CRV3015.TB2\nNo data available", 0, 1,
         90000, 2000, 2000},
        {"the head without its record", full.substr(0, sizeof(NsTb2Head)), nullptr, -3, 4, 90000,
         2500, 5000},
        {"a record cut short", full.substr(0, sizeof(NsTb2Head) + 50), nullptr, -3, 4, 90000, 2500,
         5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes first, then machine and material are set again, so that values read for
        // one case cannot pass as the defaults expected in the next.
        gen_reset(comboGenVariant());
        machine("CRV3015");
        material("SPCC", 2000);
        sink.clear();
        const std::string host = inst.host(table("CRV3015.TB2"));
        // Removing a file that does not exist is no error for std::filesystem, so the first case
        // needs no check.
        std::filesystem::remove(host);
        if (!c.bytes.empty())
            inst.writeFile(table("CRV3015.TB2"), c.bytes);
        read_param_table();
        const GenLaser& l = job().laser;
        // The texts are compared as a whole list, so a second message would fail the case just as
        // a wrong one would.
        if (c.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.texts().empty());
        EXPECT_EQ(l.tb2Compensation, c.compensation);
        EXPECT_EQ(l.tb2DefaultCondition, c.condition);
        EXPECT_EQ(l.cornerAngle, c.corner);
        EXPECT_EQ(l.cutHeight, c.cut);
        EXPECT_EQ(l.raiseHeight, c.raise);
    }

    // The parameter folder of its own setting (a folder without its last backslash).
    sink.clear();
    // The KTV9R setting and the last case's table in its PARAM folder are still there. That table
    // would give compensation -3 and cut height 2500, so the 5 and the 2000 + 100 = 2100 below can
    // come only from the other folder.
    inst.setMachine("File Path", "Save Punch KTV9R_PARAM", "C:\\OTHER");
    inst.writeFile("C:\\OTHER\\CRV3015.TB2", fixtures::tb2Bytes(fixtures::tb2Head(100, 200, 5, 2)));
    read_param_table();
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(job().laser.cutHeight, 2100);
    EXPECT_EQ(job().laser.tb2Compensation, 5);
}

TEST_F(LaserTablesTest, TemplatesMakeTheMissingTables) {
    const std::string tb2 = fixtures::tb2Bytes(fixtures::tb2Head(700, 4000, 2, 3));
    const std::string tl1 = fixtures::tlFileBytes({{"SPCC", {}}});
    inst.writeFile(table(fixtures::kTb2Template), tb2);
    inst.writeFile(table(fixtures::kTl1Template), tl1);
    // The machine's own .TL3 stays as it is.
    inst.writeFile(table("CRV3015.TL3"), "OWN");
    // The set-up copies first and reads afterwards, so a table made from its template already
    // counts in the same run: the cut height is 2000 + 700 = 2700.
    laser_tables_setup();
    EXPECT_EQ(inst.readFile(table("CRV3015.TB2")), tb2);
    EXPECT_EQ(inst.readFile(table("CRV3015.TL1")), tl1);
    EXPECT_EQ(inst.readFile(table("CRV3015.TL3")), "OWN");
    EXPECT_EQ(job().laser.cutHeight, 2700);
    // The .TL3 of the machine is no table: its head cannot be read.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"TL3 file header read error"});

    // Neither table nor template: each missing table named with its template.
    sink.clear();
    // The .TL1 made above stays in place, so the messages below are about the .TL3 and the .TB2
    // alone. The .TL3 never had a template in this test, hence its own copy fails now that the
    // machine's file is gone.
    std::filesystem::remove(inst.host(table("CRV3015.TL3")));
    std::filesystem::remove(inst.host(table(fixtures::kTb2Template)));
    std::filesystem::remove(inst.host(table("CRV3015.TB2")));
    // Called directly instead of through laser_tables_setup, which would add the messages of
    // reading the missing tables.
    copy_cond_tables();
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Cannot copy a file to C:\\KTV9R\\PARAM\\CRV3015.TL3\n"
                                "No such file or directory",
                                "Fail to copy condition table\nC:\\KTV9R\\PARAM\\NewLPM03.TBL",
                                "Cannot copy a file to C:\\KTV9R\\PARAM\\CRV3015.TB2\n"
                                "No such file or directory",
                                "Fail to copy condition table\nC:\\KTV9R\\PARAM\\LPM02.TBL"}));

    // Without the folder setting nothing is copied.
    sink.clear();
    // With the setting gone there is no folder to build a path from: one message ends the copying,
    // in place of a pair for each table.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "Save Punch KTV9R");
    copy_cond_tables();
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fatal error: Cannot get KTV9R from registry"});
    EXPECT_FALSE(inst.fileExists(table("CRV3015.TB2")));
}

// A copy that fails on the way (here: the file size limit of the process) leaves no table that a
// later run would read as the machine's.
TEST_F(LaserTablesTest, FailedCopyLeavesNoCutTable) {
    // These two templates are small enough to pass under the size limit set below, so their copies
    // succeed and show that one failed table does not stop the others.
    inst.writeFile(table(fixtures::kTl1Template), fixtures::tlFileBytes({{"SPCC", {}}}));
    inst.writeFile(table(fixtures::kTl3Template), fixtures::tlFileBytes({{"SPCC", {}}}));
    std::string big = fixtures::tb2Bytes(fixtures::tb2Head(500, 3000, -3, 4));
    // 64 KB against a limit of 4096 bytes: the copy starts normally and breaks off after part of
    // the file has been written, which is the state under test.
    big.resize(64 * 1024, 'x');
    inst.writeFile(table(fixtures::kTb2Template), big);
    // Taken after the templates are written and before the copy, so that the comparison at the end
    // shows exactly what the copy added, a leftover partial file under another name included.
    const std::vector<std::string> before = paramFiles();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process at the first write past the limit. Ignored, the write
    // fails with EFBIG instead, and its text "File too large" reaches the message.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
    // soft one again without special rights.
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    copy_cond_tables();
    // Restored before the first check, since the limit holds for the whole process, the test's own
    // output files included. The limit goes back before the signal handler, so no write can meet
    // the low limit with the default action in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(inst.fileExists(table("CRV3015.TB2")));
    std::vector<std::string> after = before;
    after.push_back("CRV3015.TL1");
    after.push_back("CRV3015.TL3");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(paramFiles(), after);
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[0],
              "Cannot copy a file to C:\\KTV9R\\PARAM\\CRV3015.TB2\nFile too large");
    EXPECT_EQ(sink.texts()[1], "Fail to copy condition table\nC:\\KTV9R\\PARAM\\LPM02.TBL");
}

TEST_F(LaserTablesTest, MachineNameOutsideTheFolderNamesNoTable) {
    // Joined to the folder, this name gives PARAM\..\X.TB2, which a plain path look-up would
    // resolve to the C:\KTV9R\X.TB2 written below. That file is a good table with compensation -3,
    // so the 0 expected at the end shows that it was not read.
    machine("..\\X");
    inst.writeFile(table(fixtures::kTb2Template),
                   fixtures::tb2Bytes(fixtures::tb2Head(1, 2, 3, 4)));
    inst.writeFile("C:\\KTV9R\\X.TB2", fixtures::tb2Bytes(fixtures::tb2Head(500, 3000, -3, 4)));
    laser_tables_setup();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Can't open Corvel Parameter Table "
                                                     "C:\\KTV9R\\PARAM\\..\\X.TB2\n"
                                                     "Invalid argument"});
    EXPECT_EQ(job().laser.tb2Compensation, 0);
    // The template is still alone in the folder: the copy step made no table for such a name
    // either, and it added no message of its own.
    EXPECT_EQ(paramFiles(), std::vector<std::string>{fixtures::kTb2Template});
}

TEST_F(LaserTablesTest, ConditionRecordOfTheMaterialAndThickness) {
    NsTl3Record record = fixtures::tl3Record(2000);
    fixtures::setTl3Shape(record, 4, {{10000, 3}, {50000, 6}});
    // The decoy: another thickness with code 9. It stands under AL and also ahead of the right
    // record under SPCC, so a search that stopped at the first record of the material would give 9
    // instead of 3.
    NsTl3Record other = fixtures::tl3Record(1000);
    fixtures::setTl3Shape(other, 4, {{10000, 9}});
    const std::string good =
        fixtures::tlFileBytes({{"AL", {fixtures::bytesOf(other)}},
                               {"SPCC", {fixtures::bytesOf(other), fixtures::bytesOf(record)}}});
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
        bool setting;
        int found;
        std::int16_t code; // shape 4's first condition
        const char* message;
    };
    // A missing file or record is silent, while a file that cannot be used and a missing setting
    // give a message. The file of another version holds the matching record, so nothing but its
    // version keeps it from being found.
    const Case cases[] = {
        {"the record of SPCC 2 mm", good, true, 1, 3, nullptr},
        {"no record of the material", fixtures::tlFileBytes({{"AL", {fixtures::bytesOf(other)}}}),
         true, 0, 0, nullptr},
        {"no .TL3", "", true, 0, 0, nullptr},
        {"a .TL3 cut in its head", good.substr(0, 10), true, 0, 0, "TL3 file header read error"},
        {"another version", fixtures::tlFileBytes({{"SPCC", {fixtures::bytesOf(record)}}}, 100),
         true, 0, 0, "Unknown version of TL3 file"},
        {"no folder setting", good, false, 0, 0, "Fail to get KTV9R from registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        job().laser.condTable = record; // left from before: cleared by the load
        std::filesystem::remove(inst.host(table("CRV3015.TL3")));
        if (!c.bytes.empty())
            inst.writeFile(table("CRV3015.TL3"), c.bytes);
        if (c.setting)
            inst.setMachine("File Path", "Save Punch KTV9R", "C:\\KTV9R");
        else
            nstsettings::remove(nstsettings::Layer::Machine, "File Path", "Save Punch KTV9R");
        EXPECT_EQ(load_cond_table(), c.found);
        // Group 4 is the shape filled above. The record left in the job has code 3 there, so a 0
        // in the cases without a match proves that the load cleared it.
        NsTl3Group group{};
        std::memcpy(&group, &job().laser.condTable.groups[4], sizeof group);
        EXPECT_EQ(group.codes[0], c.code);
        if (c.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.texts().empty());
    }
}

TEST_F(LaserTablesTest, MaterialComment) {
    const auto tl1 = [&](const char* materialText) {
        inst.writeFile(
            table("CRV3015.TL1"),
            fixtures::tlFileBytes(
                {{"SS400", {fixtures::bytesOf(fixtures::tl1Record(3200, materialText))}}}));
    };
    struct Case {
        const char* what;
        const char* text; // nullptr: no .TL1
        bool metric;
        const char* material;
        std::int32_t thickness;
        bool setting;
        const char* expected;
        const char* message;
    };
    // Without a usable text the comment falls back to the material name with the thickness
    // straight behind it, two decimals in a metric job and three in an inch job: SS400 and 3200
    // give SS4003.20, AL and 125 give AL0.125. A text ends at its line break, so the "G00" after
    // it cannot become a block of the program.
    const Case cases[] = {
        {"the material text of the .TL1", "SS400 HOT ROLLED", true, "SS400", 3200, true,
         "M102(SS400 HOT ROLLED)", nullptr},
        {"an empty material text", "", true, "SS400", 3200, true, "M102(SS4003.20)", nullptr},
        {"no record of the thickness", "SS400 HOT ROLLED", true, "SS400", 3000, true,
         "M102(SS4003.00)", nullptr},
        {"no .TL1, an inch job", nullptr, false, "AL", 125, true, "M102(AL0.125)", nullptr},
        {"a text that runs past its line", "SS400\r\nG00", true, "SS400", 3200, true, "M102(SS400)",
         nullptr},
        {"no folder setting", "SS400 HOT ROLLED", true, "SS400", 3200, false, "M102(SS4003.20)",
         "Fail to get KTV9R from registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also makes the comment due again, since it is written once per run. The metric flag and
        // the names are set after it for the same reason as the machine and material elsewhere:
        // they belong to the new job.
        gen_reset(comboGenVariant());
        clearText();
        sink.clear();
        machine("CRV3015");
        material(c.material, c.thickness);
        job().metric = c.metric;
        std::filesystem::remove(inst.host(table("CRV3015.TL1")));
        if (c.text)
            tl1(c.text);
        if (c.setting)
            inst.setMachine("File Path", "Save Punch KTV9R", "C:\\KTV9R");
        else
            nstsettings::remove(nstsettings::Layer::Machine, "File Path", "Save Punch KTV9R");
        put_material_m102();
        put_material_m102(); // once per run
        // The second call adds neither a block nor, without the folder setting, a second message.
        EXPECT_EQ(joined(blocks()), c.expected);
        if (c.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.texts().empty());
    }
}

} // namespace
