// TrayRizero's application object in the test process: the command line and its usage boxes, the
// reference settings of the profile, the titles as the messages' caption, the parts list each
// start opens and the ways a start ends with 3.
#include "unloadlayout/app/trayrizeroapp.h"

#include "ncshape/core/ncshapecore.h"
#include "platform/nstsettings/nstsettings.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/recordingsink.h"
#include "unloadlayout/core/jrwdoc.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the application object inside the test process: a test puts files or profile values into
// its own copy of the sample installation, hands an argument vector to CTrayRizeroApp, and
// compares the exit code, the run mode and the messages caught by the recording sink. The run mode
// is one shared object, reached through run(), so it is reset around each test and again before
// each round of a table. ExitInstance comes after InitInstance, because it yields the code that
// the start has settled.
class TrayRizeroApp : public ::testing::Test {
  protected:
    void SetUp() override {
        // The run mode and the kept state of the NC code outlive a single test, so both are put
        // back before the sample is copied.
        ResetLayoutRunMode();
        NcResetKeptState();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
    }
    void TearDown() override {
        // The same resets again, plus the run buffers, so that nothing of this start reaches
        // whatever test runs next in the process.
        ResetLayoutRunMode();
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    LayoutRunMode& run() { return CurrentLayoutRunMode(); }
    std::string data(const std::string& name) const { return inst->folder("FMS_DATA") + name; }

    // The start-up on the arguments (the program name first) and the exit code it ends with.
    int start(CTrayRizeroApp& app, const std::vector<std::string>& args) {
        // The pointers refer to the strings in args and are good only while that vector lives
        // unchanged. No null pointer closes the array, so the count has to go along with it.
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        // False is expected from every start made through this helper, the interactive one
        // included: no message loop follows, and ExitInstance gives the code.
        EXPECT_FALSE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        return app.ExitInstance();
    }
    // For tests that need only the exit code: the application object is gone on return. A test
    // that looks at the object or its document afterwards keeps its own.
    int start(const std::vector<std::string>& args) {
        CTrayRizeroApp app;
        return start(app, args);
    }

    // The unloading programs of the sample as the unloading data editor lists them.
    static fixtures::RvanePart sy2Part(int number, const std::string& name) {
        // Material and thickness are the same for each part, so the parts of a list differ only in
        // number, name and the path built from the name.
        fixtures::RvanePart p;
        p.number = number;
        p.name = name;
        p.path = "C:\\KTV9R\\INP\\" + name;
        p.material = "MILD";
        p.thickness = 0.063;
        return p;
    }

    std::unique_ptr<testsupport::Installation> inst;
    testsupport::RecordingSink sink;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

TEST_F(TrayRizeroApp, TheCommandLineSetsUnitModeLayoutAndTheSwitches) {
    struct Case {
        std::vector<std::string> args; // after the program name
        // 1 for an accepted command line, -1 for a refused one. The columns below are compared
        // only when it is 1.
        int result;
        bool metric;
        int mode;
        bool layout, batch, sy2, forced;
        std::string part;
    };
    // The numbers are read leniently: " +7x" counts as 7 and so as metric, and "3abc" as 3. Only
    // the low 16 bits matter for unit and mode: 65537 is 65536 + 1 and selects mode 1, while 65536
    // as the unit leaves 0, not metric. Mode 3 is kModeKz with the forced last hit. The switches
    // are case sensitive: "/a" and "/SY2EDIT" work, "/A" and "/sy2edit" set nothing.
    const Case cases[] = {
        {{"1"}, 1, true, kModeKz, false, false, false, false, ""},
        {{"0", "65537", "1"}, 1, false, kModeQvt, true, false, false, false, ""},
        {{"65536", "2", "-3"}, 1, false, kModeJrw, true, false, false, false, ""},
        {{" +7x", "3abc"}, 1, true, kModeKz, false, false, false, true, ""},
        {{"0", "0", "1", "p", "/sy2edit"}, 1, false, kModeKz, true, false, false, false, "p"},
        {{"0", "0", "1", "p", "/A"}, 1, false, kModeKz, true, false, false, false, "p"},
        {{"1", "3", "1", "p", "/SY2EDIT"}, 1, true, kModeKz, true, false, true, true, "p"},
        {{"1", "0", "1", "C:\\K.KZP", "/a"},
         1,
         true,
         kModeKz,
         true,
         true,
         false,
         false,
         "C:\\K.KZP"},
        {{"1", "0", "1", "C:\\K.KZP"}, 1, true, kModeKz, true, false, false, false, "C:\\K.KZP"},
        {{"0", "4"}, -1, false, kModeKz, false, false, false, false, ""},
        {{"0", "-1"}, -1, false, kModeKz, false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        std::string name;
        // The brackets keep leading blanks, as in " +7x", visible in the trace of a failure.
        for (const std::string& a : c.args)
            name += "[" + a + "]";
        SCOPED_TRACE(name);
        ResetLayoutRunMode();
        // A switch of an earlier start does not stand.
        run().sy2Edit = run().forcedLastHit = true;
        std::vector<const char*> argv = {"TrayRizero"};
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        // Only the parser runs here, without InitInstance, so no document is opened, and even a
        // refused line must leave the sink empty.
        CTrayRizeroApp app;
        ASSERT_EQ(app.ParseCommandLine(static_cast<int>(argv.size()), argv.data()), c.result);
        EXPECT_TRUE(sink.records().empty());
        if (c.result != 1)
            continue;
        EXPECT_EQ(run().metric, c.metric);
        EXPECT_EQ(run().mode, c.mode);
        EXPECT_EQ(run().layoutFlag, c.layout);
        EXPECT_EQ(run().batch, c.batch);
        EXPECT_EQ(run().sy2Edit, c.sy2);
        EXPECT_EQ(run().forcedLastHit, c.forced);
        EXPECT_EQ(run().partRemoverPath, c.part);
    }
}

TEST_F(TrayRizeroApp, AWrongArgumentCountShowsTheUsageAndEndsWith3) {
    // The program name alone makes an argument count of 1, the number shown after "__argc=".
    EXPECT_EQ(start({"TrayRizero"}), 3);
    // Only the arguments given stand between the bars.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Usage: CrvTrayRizero unit mode layout part status\n"
                                        "__argc=1 ",
                                        "|TrayRizero|||||| "}));
    for (const auto& r : sink.records())
        EXPECT_EQ(r.message.buttons, notice::Buttons::Ok);
    // Without this the texts of the first start would stand before those of the second in the
    // comparison below.
    sink.clear();
    // Eight strings with the program name. The second box has room for the name and five
    // arguments, so "x" and "y" show up only in the count of 8.
    EXPECT_EQ(start({"TrayRizero", "1", "0", "1", "p", "/a", "x", "y"}), 3);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Usage: CrvTrayRizero unit mode layout part status\n"
                                        "__argc=8 ",
                                        "|TrayRizero|1|0|1|p|/a| "}));
    // Nothing was opened or written.
    EXPECT_FALSE(inst->fileExists(data("UL_ReferenceRect.dat")));
}

TEST_F(TrayRizeroApp, TheReferenceSettingsOfTheProfileKeepTheirRanges) {
    struct Case {
        const char* pitch;
        double expected;
    };
    // 0 and 999 are kept, while 1000 and -1 fall back to 10. The whole text has to be a number:
    // "12.5" is taken, but "5mm" gives 10 and not 5.
    const Case pitches[] = {{"1000", 10.0}, {"-1", 10.0},   {"x", 10.0}, {"0", 0.0},
                            {"999", 999.0}, {"12.5", 12.5}, {"", 10.0},  {"5mm", 10.0}};
    for (const Case& c : pitches) {
        SCOPED_TRACE(c.pitch);
        // Puts the pitch back first, so that a value accepted in one round, such as 999, cannot
        // pass for the result of the next.
        ResetLayoutRunMode();
        run().tables.gridPitchY = 7; // an empty value leaves what stands
        nstsettings::writeProfileString("Layout part", "Settings", "DrawReferenceGridPitchX",
                                        c.pitch);
        CTrayRizeroApp::ReadReferenceSettings();
        EXPECT_DOUBLE_EQ(run().tables.gridPitchX, c.expected);
        EXPECT_DOUBLE_EQ(run().tables.gridPitchY, 7);
    }
    // Only "1" switches a flag on. "2" and "-1" count as off, so this is not a test for nonzero.
    const struct {
        const char* value;
        int flag;
    } flags[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"-1", 0}, {"x", 0}};
    for (const auto& f : flags) {
        SCOPED_TRACE(f.value);
        ResetLayoutRunMode();
        nstsettings::writeProfileString("Layout part", "Settings", "DrawReferenceGridFlag",
                                        f.value);
        nstsettings::writeProfileString("Layout part", "Settings", "DrawReferenceRectFlag",
                                        f.value);
        CTrayRizeroApp::ReadReferenceSettings();
        EXPECT_EQ(run().referenceGridFlag, f.flag);
        EXPECT_EQ(run().referenceRectFlag, f.flag);
    }
}

TEST_F(TrayRizeroApp, AnSy2EditOpensTheSy2PartsListUnderItsOwnTitle) {
    // Two parts go into the list, but UNLOAD-T has a tab and is left out with a message, which is
    // why the document below holds a single part.
    inst->writeFile(data("RVANE_PARTS_SY2.DAT"),
                    fixtures::rvanePartsText({sy2Part(1, "UNLOAD-P"), sy2Part(2, "UNLOAD-T")}));
    // The object is kept and started directly, because the document has to be looked at between
    // InitInstance and ExitInstance.
    CTrayRizeroApp app;
    const std::vector<const char*> argv = {"TrayRizero", "1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP",
                                           "/SY2EDIT"};
    EXPECT_FALSE(app.InitInstance(6, argv.data()));
    EXPECT_EQ(app.GetDocumentPath(), data("RVANE_PARTS_SY2.DAT"));
    ASSERT_NE(app.GetDocument(), nullptr);
    // The names stand as the list gives them, without the angle of the part-remover mode.
    ASSERT_EQ(app.GetDocument()->PartCount(), 1);
    EXPECT_EQ(app.GetDocument()->GetPart(0)->GetName(), "UNLOAD-P");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Found tab in part UNLOAD-T"});
    for (const auto& r : sink.records())
        EXPECT_EQ(r.message.caption, "Parts Unloading Layout Editor");
    EXPECT_EQ(app.ExitInstance(), 3);
}

TEST_F(TrayRizeroApp, StartsThatEndWith3AndWhatTheySay) {
    // The texts are compared character by character, including the two blanks before the path.
    const std::string noParts =
        "Error open file  " + data("RVANE_PARTS.DAT") + "\nPlease check file and/or path name.";
    const std::string cannotCreate =
        "Cannot create part from list. Please check gcode files for error.";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // False only means that this case writes no list. A file written by one case stays for the
        // cases after it, since they all share one installation.
        bool parts;                // the unloading parts list is in the data folder
        const char* jrwParameters; // JRWPARAM.DAT's text (null: the sample's)
        std::vector<std::string> texts;
        // Empty for the case that shows no message: the caption check runs over the recorded
        // messages and then has nothing to compare.
        const char* caption;
        // The default lets the rows that need no bin file of their own leave this last column out.
        const char* qvtBins = nullptr; // Qvt.set's text (null: the sample's)
    };
    // In this order: the parts list is written from the second case on.
    const Case cases[] = {
        {"no parts list",
         {"1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP"},
         false,
         nullptr,
         {noParts},
         "KZ/KZ-UL Manual Rizero"},
        {"mode 4", {"0", "4"}, true, nullptr, {}, ""},
        {"bin sorting with a bin file without the pallet size",
         {"0", "1", "1"},
         true,
         nullptr,
         {"Could not get sheet's size! Posible error in " + data("Qvt.set")},
         "QVT Bin Selection ",
         "120.0 60.0\n3, 2\n"},
        {"stacking cell without the job's material",
         {"1", "2", "1"},
         true,
         "120.0, 60.0\n3048.0, 1524.0\n20.0\n508.0\n4400.0\n2000.0\n1\nSUS, 7.93\n",
         {"Invalid material type in parameter file", cannotCreate},
         "Zrn Manual Rizero"},
        {"no part-remover parameters",
         {"1", "0"},
         true,
         nullptr,
         // The part remover's file is named; the part programs are not blamed.
         {"File Not Found. (KZP) \n "},
         "KZ/KZ-UL Manual Rizero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Title, mode and switches of the preceding case must not carry over, and the sink must
        // hold this case's messages alone.
        ResetLayoutRunMode();
        sink.clear();
        if (c.parts)
            inst->writeFile(data("RVANE_PARTS.DAT"),
                            fixtures::rvanePartsText({sy2Part(1, "UNLOAD-P")}));
        if (c.jrwParameters)
            inst->writeFile(data("JRWPARAM.DAT"), c.jrwParameters);
        if (c.qvtBins)
            inst->writeFile(data("Qvt.set"), c.qvtBins);
        // The table leaves out the program name, which the parser expects as the first argument.
        std::vector<std::string> args = {"TrayRizero"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(start(args), 3);
        // Compares number and order as well as wording: the stacking cell must first name the
        // material and then report that no part could be created.
        EXPECT_EQ(sink.texts(), c.texts);
        for (const auto& r : sink.records())
            EXPECT_EQ(r.message.caption, c.caption);
    }

    // An interactive start opens the document and ends as a window closed at once.
    ResetLayoutRunMode();
    sink.clear();
    // This start has what the failing ones lacked, a parts list and a part-remover file, so the
    // document can open.
    inst->writeFile(data("RVANE_PARTS.DAT"), fixtures::rvanePartsText({sy2Part(1, "UNLOAD-P")}));
    CTrayRizeroApp app;
    // The code is 3 here too, although nothing went wrong. Only the empty sink and the title set
    // in the run mode tell this end from a failed start.
    EXPECT_EQ(start(app, {"TrayRizero", "1", "0", "0", "C:\\KTV9R\\PERM\\M1.KZP"}), 3);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(run().title, "KZ/KZ-UL Manual Rizero");
    EXPECT_FALSE(inst->fileExists(data("RVANE_LAYOUT.DAT")));
}

} // namespace
