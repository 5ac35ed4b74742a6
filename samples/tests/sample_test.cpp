// Tests of the sample installation: it is built from the sources and passes the validator, its
// records hold what the sources say, and the nstsample program builds, checks and describes it.
#include "samples/tests/samplefixture.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/winpath/winpath.h"
#include "samples/src/installscope.h"
#include "samples/src/samplecheck.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Packed record fields are compared by value (gtest would bind a reference to them).
template <class T> T byValue(T field) {
    return field;
}

namespace fs = std::filesystem;
using sampletest::builtSample;
using sampletest::readBytes;

std::string at(const std::string& relative) {
    return builtSample() + "/C/KTV9R/" + relative;
}

TEST(SampleInstallation, PassesTheValidator) {
    ASSERT_FALSE(builtSample().empty());
    const std::vector<std::string> findings = sample::checkInstallation(builtSample());
    for (const std::string& f : findings)
        ADD_FAILURE() << f;
}

TEST(SampleInstallation, MachineAndTurret) {
    ASSERT_FALSE(builtSample().empty());
    const std::string par = readBytes(at("PERM/M1.PAR"));
    ASSERT_GE(par.size(), sizeof(_machine));
    _machine m;
    std::memcpy(&m, par.data(), sizeof m);
    EXPECT_EQ(nsfield::str(m.machine_name), "M1");
    EXPECT_EQ(std::string(m.unit, 4), "METR");
    EXPECT_EQ(byValue(m.size_x), 3000000);
    EXPECT_EQ(byValue(m.size_y), 1500000);
    EXPECT_EQ(byValue(m.y_high[2]), 1500000); // the Y stroke the engine reads
    EXPECT_EQ(byValue(m.station_count), 32);
    // 72 tool records, the offset data block.
    EXPECT_EQ(par.size(), sizeof(_machine) + 72 * sizeof(_tools) + sizeof(NsOffsetData));
    int tools = 0, autoIndex = 0;
    for (int i = 0; i < 72; ++i) {
        _tools t;
        std::memcpy(&t, par.data() + sizeof(_machine) + i * sizeof(_tools), sizeof t);
        if (t.tool_no == 0)
            continue;
        ++tools;
        autoIndex += t.auto_index == 'A';
        const std::string shape(t.shape, 2);
        EXPECT_TRUE(shape == "RO" || shape == "SQ" || shape == "RE" || shape == "OB") << shape;
        EXPECT_GT(byValue(t.size_x), 0);
        EXPECT_GT(byValue(t.size_y), 0);
    }
    EXPECT_EQ(tools, 32);
    EXPECT_EQ(autoIndex, 2);
    // NST.PR is the machine with the run's head.
    const std::string nstPr = readBytes(at("FMS/DATA/NST.PR"));
    EXPECT_EQ(nstPr.substr(64), par);
    NsNstPrHead head;
    std::memcpy(&head, nstPr.data(), sizeof head);
    EXPECT_EQ(nsfield::str(head.material), "SPCC");
    EXPECT_EQ(byValue(head.thickness), 1600);
}

TEST(SampleInstallation, PartMachineToolFiles) {
    ASSERT_FALSE(builtSample().empty());
    // Every program of the input folder has its machine/tool file with the tools it uses.
    const struct {
        const char* part;
        int tools;
        double x, y;
    } parts[] = {{"PLATE-A", 5, 200, 120},  {"PANEL-B", 5, 300, 200}, {"BRACKET-L", 3, 160, 120},
                 {"FLANGE-C", 5, 160, 160}, {"LINK-E", 3, 240, 80},   {"COVER-F", 5, 250, 180}};
    for (const auto& p : parts) {
        const std::string gmt = readBytes(at("INP/") + p.part + ".GMT");
        ASSERT_GE(gmt.size(), 686u) << p.part;
        NsGmtHead head;
        std::memcpy(&head, gmt.data(), sizeof head);
        EXPECT_EQ(byValue(head.tool_count), p.tools) << p.part;
        EXPECT_EQ(gmt.size(), 686u + 64u * p.tools + 144u) << p.part;
        EXPECT_EQ(std::string(gmt.data() + 118, 4), "METR") << p.part;
        EXPECT_EQ(byValue(head.multi_part_kind), '0');
        EXPECT_EQ(std::string(head.machine_name, 8), "M1      ");
        EXPECT_EQ(byValue(head.sheet_x), static_cast<std::int32_t>(p.x * 1000)) << p.part;
        EXPECT_EQ(byValue(head.sheet_y), static_cast<std::int32_t>(p.y * 1000)) << p.part;
        EXPECT_EQ(byValue(head.thickness), 1600);
        // The machine record is M1's.
        EXPECT_EQ(gmt.compare(252, 434, readBytes(at("PERM/M1.PAR")), 0, 434), 0) << p.part;
        // The staged copy in ~SYS is the same file.
        EXPECT_TRUE(fs::exists(at("INP/") + p.part + ".GCD"));
    }
}

TEST(SampleInstallation, JobAndStockReadThroughTheDataLibrary) {
    ASSERT_FALSE(builtSample().empty());
    std::string text, error;
    ASSERT_TRUE(sample::describeInstallation(builtSample(), text, error)) << error;
    for (const char* expected :
         {"Machine M1 (model TP3015, metric): table 3000 x 1500 mm",
          "turret: 32 stations, 32 tools mounted (4 obround, 6 rectangle, 15 round, 7 square), "
          "2 auto-index stations",
          "SPCC 1.6: 3000 x 1500 mm, 20 sheets on shelf 1, selected", "SPCC 1.6: 2500 x 1250 mm",
          "SPCC 1.6: 2000 x 1000 mm", "PLATE-A      40 pieces", "C:\\KTV9R\\INP\\COVER-F.GCD",
          "6 parts, 132 pieces",
          "part remover      C:\\KTV9R\\PERM\\M1.KZP: stacking table 3400 x 1395 mm",
          "stacking cell     JRWPARAM.DAT, materials SPCC SUS AL",
          "bin pallet        Qvt.set: 120 x 60, 3 x 2 bins",
          "bin pallet        Mqvt.set: 3048 x 1524, 3 x 2 bins"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// The laser M2 and the combination machine M3: what the description says of each, the laser job
// staged in the laser data folder with its parked copies, the parts-entry files' lines.
TEST(SampleInstallation, TheLaserAndTheCombinationMachineWithTheirJobs) {
    ASSERT_FALSE(builtSample().empty());
    std::string text, error;
    ASSERT_TRUE(sample::describeInstallation(builtSample(), text, error)) << error;
    for (const char* expected :
         {"Machine M1 (model TP3015, metric): table 3000 x 1500 mm, turret punch press (machine "
          "kind 0): TurretGen writes its programs (.GCD)",
          "Machine M2 (model FS3015, metric, controller FS16): laser cutting machine with the FS "
          "controller (machine kind 4): BeamGen writes its programs (.LCD with .LMT)",
          "  range 3050 x 1550 mm, no turret",
          "C:\\KTV9R\\LASER\\PARAM\\M2.TB2 (cut height 0.8 mm, rapid height 3 mm, corner stop 120 "
          "deg), M2.TL1, M2.TL3: conditions for SPCC 1.6, SPCC 2.0, SPCC 3.2, SUS304 1.5",
          "C:\\KTV9R\\LASER\\INP\\JOB2.mrp: 5 parts, 74 pieces of SPCC 2.0",
          "Machine M3 (model FSC3060, metric, controller FS16): punch/laser combination machine "
          "with the FS laser head (machine kind 6): ComboGen writes its programs (.GCD: hits and "
          "laser cuts)",
          "turret: 20 stations, 20 tools mounted, and the laser head",
          "C:\\KTV9R\\INP\\JOB3.mrp: 3 parts, 30 pieces of SPCC 1.6"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // The laser data folder: M2 current with the job's material, each file also as the laser
    // mode's parked copy.
    const std::string laser = at("LASER/DATA/");
    const std::string nstPr = readBytes(laser + "NST.PR");
    ASSERT_GT(nstPr.size(), sizeof(NsNstPrHead));
    EXPECT_EQ(nstPr.substr(sizeof(NsNstPrHead)), readBytes(at("LASER/PERM/M2.PAR")));
    NsNstPrHead head;
    std::memcpy(&head, nstPr.data(), sizeof head);
    EXPECT_EQ(nsfield::str(head.material), "SPCC");
    EXPECT_EQ(byValue(head.thickness), 2000);
    for (const auto& [current, parked] : {std::pair{"NST.PR", "LASER.PR"},
                                          {"NSTSETUP.DAT", "LNSTSETUP.DAT"},
                                          {"FNCONF.DAT", "LFNCONF.DAT"},
                                          {"NSTPARTS.DAT", "LNSTPARTS.DAT"},
                                          {"FileNameList_Ext.txt", "LFileNameList_Ext.txt"}})
        EXPECT_EQ(readBytes(laser + current), readBytes(laser + parked)) << parked;
    EXPECT_NE(readBytes(laser + "FileNameList_Ext.txt")
                  .find("~N005|2|0|0|LCD|C:\\KTV9R\\LASER\\INP\\COVER-F"),
              std::string::npos);
    EXPECT_EQ(readBytes(at("LASER/INP/~SYS/~N005.LCD")), readBytes(at("LASER/INP/COVER-F.LCD")));
    EXPECT_TRUE(fs::is_directory(at("LASER/OUT/~SYS"))); // the generators' work folder
    // The laser's configuration: no clamps.
    NsSetupRecord setup;
    const std::string setupBytes = readBytes(laser + "NSTSETUP.DAT");
    ASSERT_EQ(setupBytes.size(), sizeof setup);
    std::memcpy(&setup, setupBytes.data(), sizeof setup);
    EXPECT_EQ(byValue(setup.clamp1), 0);
    EXPECT_EQ(setupBytes, readBytes(at("LASER/PERM/M2.Ncnf")));

    // The parts-entry files (text mode) name each job's machine and the nesting mode its lines were
    // added in.
    const std::string job2 = readBytes(at("LASER/INP/JOB2.mrp"));
    EXPECT_NE(job2.find("C:\\ktv9r\\laser\\inp\\plate-a,PLATE-A,20,0,YES,SPCC,2.000,M2,0,0,N,P, "
                        "0,2,0,LCD\r\n"),
              std::string::npos)
        << job2;
    const std::string job3 = readBytes(at("INP/JOB3.mrp"));
    EXPECT_NE(job3.find("C:\\ktv9r\\inp\\cover-f-cb,COVER-F-CB,8,0,YES,SPCC,1.600,M3,0,0,N,P, "
                        "0,1,0,GCD\r\n"),
              std::string::npos)
        << job3;
}

TEST(SampleInstallation, TheJobsPartsEntryFileReadsBackAsItsPartsFile) {
    ASSERT_FALSE(builtSample().empty());
    testsupport::RecordingSink sink;
    sample::InstallationScope scope(builtSample());
    ASSERT_TRUE(scope.ok()) << scope.error();
    ASSERT_EQ(NsReadConfiguration(), 1);
    ASSERT_EQ(NsReadCurMachine(), 1);
    ResetWorkbenchEntryState();
    ASSERT_EQ(ReadMrpFile("C:\\KTV9R\\INP\\JOB1.mrp"), 0);
    const PartsTable& table = CurrentParts();
    ASSERT_EQ(table.count, 6);
    FILE* stream = nullptr;
    int count = 0;
    ASSERT_EQ(NsOpen_r_NSTPARTS(stream, count, 0), 1);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i) {
        NsPartsRecord staged;
        ASSERT_EQ(NsRead_NSTPARTS(staged, stream), 1);
        const NsPartsRecord& entry = table[i].record;
        EXPECT_EQ(nsfield::str(entry.part_name), nsfield::str(staged.part_name));
        EXPECT_EQ(byValue(entry.quantity), byValue(staged.quantity));
        EXPECT_EQ(byValue(entry.thickness), byValue(staged.thickness));
        EXPECT_EQ(nsfield::str(entry.material), nsfield::str(staged.material));
        EXPECT_EQ(byValue(entry.rotation), byValue(staged.rotation));
        EXPECT_EQ(byValue(entry.priority), byValue(staged.priority));
        EXPECT_EQ(byValue(entry.common_cut), byValue(staged.common_cut));
        EXPECT_EQ(byValue(table[i].source_mode), 1);
        // The entry's program, case aside, is the staged copy's long path.
        std::string full;
        const std::string work = nsfield::str(staged.work_name);
        ASSERT_EQ(GetFullName(work.substr(work.rfind('\\') + 1).c_str(), 0, full), 1);
        std::string path = nsfield::str(table[i].part_path);
        EXPECT_EQ(winpath::toHost(path + ".gcd"), winpath::toHost(full + ".GCD")) << path;
    }
    NsClose_NSTPARTS(stream);
    ResetWorkbenchEntryState();
    EXPECT_TRUE(sink.records().empty());
}

TEST(SampleInstallation, InterpreterSetUpAndMessageFiles) {
    ASSERT_FALSE(builtSample().empty());
    const std::string cos = readBytes(at("PARAM/COSTABLE.DAT"));
    ASSERT_EQ(cos.size(), 18002u);
    auto value = [&](int hundredths) {
        std::int16_t v;
        std::memcpy(&v, cos.data() + 2 * hundredths, 2);
        return v;
    };
    EXPECT_EQ(value(0), 16384);
    EXPECT_EQ(value(4500), 11585); // cos 45 x 16384 = 11585.2
    EXPECT_EQ(value(9000), 0);
    EXPECT_EQ(readBytes(at("PERM/CONFIG.DAT")), std::string(60, '\0'));
    EXPECT_EQ(readBytes(at("PERM/CONFIG-S.DAT")), std::string(14, '\0'));

    // GCODE.ERR record 147 (at 81 x 147) holds its text with the length in front.
    const std::string err = readBytes(at("BIN/GCODE.ERR"));
    const std::string text = "Pitch larger than the machine's maximum nibbling pitch";
    ASSERT_GE(err.size(), 81u * 148);
    EXPECT_EQ(static_cast<unsigned char>(err[81 * 147]), text.size());
    EXPECT_EQ(err.substr(81 * 147 + 1, text.size()), text);
    EXPECT_EQ(err[81 * 146], '\0'); // a number without a text has an empty record
    EXPECT_EQ(err.size() % 81, 0u);

    for (const char* file : {"NSTERROR.MSG", "WFDERROR.MSG", "BATERROR.MSG", "QY_list.dat",
                             "Kalder_list.dat", "Corvel_list.dat"})
        EXPECT_EQ(readBytes(at("FMS/BIN/") + file),
                  readBytes(std::string(NST_SAMPLE_SOURCES) +
                            (std::string(file).find(".MSG") != std::string::npos ? "/messages/"
                                                                                 : "/lists/") +
                            file))
            << file;
}

TEST(SampleInstallation, ARebuildReplacesAnInstallationButNoOtherFolder) {
    testsupport::TempFolder folder;
    sample::BuildOptions options;
    options.sources = NST_SAMPLE_SOURCES;
    options.root = folder.path() + "/inst";
    std::string error;
    ASSERT_TRUE(sample::buildInstallation(options, error)) << error;
    sampletest::writeBytes(options.root + "/C/KTV9R/FMS/DATA/LEFTOVER.DAT", "x");
    ASSERT_TRUE(sample::buildInstallation(options, error)) << error;
    EXPECT_FALSE(fs::exists(options.root + "/C/KTV9R/FMS/DATA/LEFTOVER.DAT"));
    EXPECT_TRUE(sample::checkInstallation(options.root).empty());

    options.root = folder.path() + "/other";
    fs::create_directories(options.root);
    sampletest::writeBytes(options.root + "/notes.txt", "mine");
    EXPECT_FALSE(sample::buildInstallation(options, error));
    EXPECT_NE(error.find("neither empty nor a sample installation"), std::string::npos) << error;
    EXPECT_EQ(readBytes(options.root + "/notes.txt"), "mine");

    // An installation (or any folder with a settings file) that the generator did not make keeps
    // all it holds.
    options.root = folder.path() + "/handmade";
    for (const char* sub : {"/C/Documents", "/users/me"})
        fs::create_directories(options.root + sub);
    sampletest::writeBytes(options.root + "/settings.ini", "[Option]\n");
    sampletest::writeBytes(options.root + "/C/Documents/thesis.txt", "years of work");
    sampletest::writeBytes(options.root + "/users/me/settings.ini", "x");
    EXPECT_FALSE(sample::buildInstallation(options, error));
    EXPECT_NE(error.find("neither empty nor a sample installation"), std::string::npos) << error;
    EXPECT_EQ(readBytes(options.root + "/C/Documents/thesis.txt"), "years of work");
    EXPECT_EQ(readBytes(options.root + "/settings.ini"), "[Option]\n");
    EXPECT_EQ(readBytes(options.root + "/users/me/settings.ini"), "x");

    options.root = folder.path() + "/bad";
    options.sources = folder.path() + "/nosources";
    EXPECT_FALSE(sample::buildInstallation(options, error));
    EXPECT_NE(error.find("nosources"), std::string::npos) << error;
}

// The step of a nesting run after the staging: the free-shape preprocessor reads the sample's
// job, configuration and part programs and writes the part records and geometry of the engine.
TEST(SampleProgram, ThePreprocessorPreparesTheSampleJob) {
    testsupport::TempFolder folder;
    const std::string root = sampletest::copyOfSample(folder);
    testsupport::RunOptions options;
    options.args = {"000"}; // no filler parts, machine kind 0, the final pass
    options.env = {{"NST_INSTALL", root}};
    options.cwd = root + "/C/KTV9R/FMS/BIN";
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("CoreStage"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string data = root + "/C/KTV9R/FMS/DATA/";
    const std::string tmp = readBytes(data + "NSTTMP.DAT");
    std::int32_t count = 0;
    ASSERT_GE(tmp.size(), 4u);
    std::memcpy(&count, tmp.data(), 4);
    EXPECT_EQ(count, 12); // six parts and their rotated twins
    EXPECT_EQ(tmp.size(), 4u + 12 * sizeof(NsTmpRecord));
    const std::string parts = readBytes(data + "FNPARTS.DAT");
    ASSERT_GE(parts.size(), 4u);
    std::memcpy(&count, parts.data(), 4);
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(fs::exists(data + "FNPARTSR.DAT"));

    std::string text, error;
    ASSERT_TRUE(sample::describeInstallation(root, text, error)) << error;
    // PANEL-B (300 x 200) takes the room of its RE 30 x 5 contour hits, 5 beyond every edge.
    EXPECT_NE(text.find("PANEL-B     310.0 x  210.0 mm,   12 to nest"), std::string::npos) << text;
}

TEST(SampleProgram, TheSampleSy2FileConvertsForTheLayoutEditor) {
    testsupport::TempFolder folder;
    const std::string root = sampletest::copyOfSample(folder);
    testsupport::RunOptions options;
    options.args = {"sy2torvane", "C:\\KTV9R\\OUT\\SAMPLE1.SY2", "0", "0"};
    options.env = {{"NST_INSTALL", root}};
    options.cwd = root + "/C/KTV9R/FMS/BIN";
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("stackconv"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.out, "1\n") << run.err;
    EXPECT_EQ(run.err, "");
    const std::string data = root + "/C/KTV9R/FMS/DATA/", temp = root + "/C/KTV9R/FMS/TEMP/";
    // PLATE-A twice at two spots, PANEL-B at 90 degrees; FLANGE-C is not picked up.
    EXPECT_EQ(readBytes(data + "RVANE_PARTS_SY2.DAT").substr(0, 3), "2\r\n");
    EXPECT_EQ(readBytes(data + "RVANE_LAYOUT_SY2.DAT").substr(0, 3), "3\r\n");
    for (const char* proxy : {"~STACKCONV001-0", "~STACKCONV002-90"}) {
        EXPECT_TRUE(fs::exists(temp + proxy + ".GCD")) << proxy;
        EXPECT_EQ(readBytes(temp + proxy + ".GMT"), readBytes(data + "STACKCONV_TEMPLATE_MM.GMT"));
    }
}

TEST(SampleProgram, BuildsChecksAndDescribes) {
    testsupport::TempFolder folder;
    const std::string root = folder.path() + "/demo";
    testsupport::RunOptions options;
    options.args = {root};
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The programs beside nstsample are linked into the program folder.
    EXPECT_TRUE(fs::is_symlink(root + "/C/KTV9R/FMS/BIN/nstsample"));
    // So is the stand-in of the outside programs, under each of its names; a built program of a
    // name takes the place of the stand-in.
    EXPECT_EQ(fs::read_symlink(root + "/C/KTV9R/FMS/BIN/NsStage").filename(), "standins");
    EXPECT_EQ(fs::read_symlink(root + "/C/KTV9R/FMS/BIN/TrayRizero").filename(), "TrayRizero");
    // Without --unloading the unloading job's files are not written; the unloading set is.
    EXPECT_FALSE(fs::exists(root + "/C/KTV9R/FMS/DATA/RVANE_PARTS.DAT"));
    EXPECT_TRUE(fs::exists(root + "/C/KTV9R/PERM/M1.KZP"));

    options.args = {"--describe", root};
    run = testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Machine M1"), std::string::npos) << run.out;

    // With the unloading job: the parts list and the layout of the two unloading programs, as
    // the workbench writes them (text mode), which the check and the description know.
    options.args = {"--unloading", root};
    run = testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readBytes(root + "/C/KTV9R/FMS/DATA/RVANE_PARTS.DAT"),
              "2\r\n1,UNLOAD-P,C:\\KTV9R\\INP\\UNLOAD-P,0,4,SPCC,1.600,1.0,1.0,4,0,0\r\n"
              "2,UNLOAD-T,C:\\KTV9R\\INP\\UNLOAD-T,0,2,SPCC,1.600,1.0,1.0,2,0,0\r\n");
    EXPECT_EQ(
        readBytes(root + "/C/KTV9R/FMS/DATA/RVANE_LAYOUT.DAT"),
        "2\r\n1,UNLOAD-P,C:\\KTV9R\\INP\\UNLOAD-P,0,1,100.0000,100.0000,2,120.0000,80.0000,0\r\n"
        "2,UNLOAD-T,C:\\KTV9R\\INP\\UNLOAD-T,0,1,400.0000,100.0000,5,100.0000,60.0000,0\r\n");
    options.args = {"--describe", root};
    run = testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    for (const char* expected :
         {"parts list        RVANE_PARTS.DAT, 2 parts:",
          "UNLOAD-P      4 pieces   C:\\KTV9R\\INP\\UNLOAD-P.gcd, last hit marked",
          "UNLOAD-T      2 pieces   C:\\KTV9R\\INP\\UNLOAD-T.gcd, last hit marked",
          "layout            RVANE_LAYOUT.DAT, 2 placed"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;

    // A damaged installation: the check names the fault and fails.
    fs::remove(root + "/C/KTV9R/FMS/DATA/FNCONF.DAT");
    options.args = {"--check", root};
    run = testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("FNCONF.DAT cannot be read"), std::string::npos) << run.err;
}

} // namespace
