// The conversion of an SY2 file into the layout editor's input: the parts and layout lists, the
// proxies' names, tools and arm values, the old proxies removed, and the refusals with the
// system's texts.
#include "stackedit/conv/tests/stackconvfixture.h"

#include "platform/winpath/winpath.h"

namespace stackconvtest {
namespace {

class StackConvSy2ToRvane : public StackConvFixture {};

// The lists hold the full path of each proxy, so the expected lines need the folder spelled out.
const char* const kTempFolder = "C:\\KTV9R\\FMS\\TEMP\\";

// Builds a PD section whose size is fixed at 120 by 80, the two numbers that come back in each
// layout line. The angle is text because the tests depend on how it is spelled, as in 90.004 or
// -90.0.
Sy2Section part(int n, const std::string& name, const std::string& angle, int cflg, int aid,
                double ax, double ay) {
    Sy2PartValues v;
    v.name = name;
    v.angle = angle;
    v.cflg = cflg;
    v.aid = aid;
    v.ax = ax;
    v.ay = ay;
    v.sizeX = 120;
    v.sizeY = 80;
    return fixtures::sy2Part(n, v);
}

TEST_F(StackConvSy2ToRvane, PickedUpPartsAreGroupedByNameAndAngleAndEachSpotListedOnce) {
    // PLATE at 90 degrees picked up at two spots (the second spelled in lower case), a rib at 0
    // not picked up, RIB at 180 with an unloading spot only.
    const std::string sy2 = writeSy2(sy2Of({part(1, "PLATE", "90.0", 1, 1, 500, 400),
                                            part(2, "RIB", "0.0", 0, 0, 0, 0),
                                            part(3, "plate", "90.0", 1, 1, 700, 400),
                                            part(4, "RIB", "180.0", 0, 1, 900, 300)}));
    // Leftovers of an earlier conversion, one of each file type and one in lower case. Their
    // numbers 007 and 008 are not used by this run, so they can only vanish by being removed, not
    // by being overwritten.
    inst.writeFile(temp("~STACKCONV007-0.GCD"), "old");
    inst.writeFile(temp("~stackconv008-90.gmt"), "old");

    ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, 0), 1);
    EXPECT_TRUE(sink.texts().empty());

    const std::string base = std::string(kTempFolder) + "~STACKCONV";
    // The first line is the count of parts. The fifth and tenth fields both hold the number of
    // spots, 2 for PLATE and 1 for RIB. The rib at 0 degrees has CFLG and AID 0 and takes no
    // number, so RIB at 180 becomes part 2.
    EXPECT_EQ(lines(data("RVANE_PARTS_SY2.DAT")),
              (std::vector<std::string>{
                  "2", "1,PLATE (90)," + base + "001-90,0,2,MILD,0.063,1.0,1.0,2,0,0",
                  "2,RIB (180)," + base + "002-180,0,1,MILD,0.063,1.0,1.0,1,0,0"}));
    // The first field is the part's number in the parts list, which is why both PLATE spots begin
    // with 1. The spot found under the lower case name is listed under the first spelling.
    EXPECT_EQ(lines(data("RVANE_LAYOUT_SY2.DAT")),
              (std::vector<std::string>{
                  "3", "1,PLATE (90)," + base + "001-90,0,1,500.000,400.000,0,120.000,80.000,0",
                  "1,PLATE (90)," + base + "001-90,0,1,700.000,400.000,0,120.000,80.000,0",
                  "2,RIB (180)," + base + "002-180,0,1,900.000,300.000,0,120.000,80.000,0"}));
    // Text files of the platform: CR LF line ends.
    EXPECT_EQ(inst.readFile(data("RVANE_PARTS_SY2.DAT")).substr(0, 3), "2\r\n");

    // One proxy per part and angle, its tool file the template's copy; the old ones are gone.
    EXPECT_EQ(inst.readFile(temp("~STACKCONV001-90.GMT")), "MM TEMPLATE");
    EXPECT_EQ(inst.readFile(temp("~STACKCONV002-180.GMT")), "MM TEMPLATE");
    EXPECT_TRUE(inst.fileExists(temp("~STACKCONV001-90.GCD")));
    EXPECT_TRUE(inst.fileExists(temp("~STACKCONV002-180.GCD")));
    EXPECT_FALSE(inst.fileExists(temp("~STACKCONV007-0.GCD")));
    EXPECT_FALSE(inst.fileExists(temp("~stackconv008-90.gmt")));
    // Two proxies with a GCD and a GMT file each make four, so this also catches a stray file that
    // the checks above do not name.
    EXPECT_EQ(winpath::list(temp("~STACKCONV*")).size(), 4u);
}

// Each case puts two records of PLATE into one file and varies only the second one's angle or X.
// The X of 500.0004 rounds to 500.000 and merges with the first spot, while 500.001 stays a spot
// of its own.
TEST_F(StackConvSy2ToRvane, ASpotIsListedOnceWhenNameAngleAndPlaceAgreeInThousandths) {
    struct Case {
        const char* name;
        std::string secondAngle;
        double secondX;
        size_t layoutLines;
    };
    const Case cases[] = {{"the same spot", "90.0", 500.0, 1},
                          {"within the rounding", "90.004", 500.0004, 1},
                          {"a thousandth apart", "90.0", 500.001, 2},
                          {"the same spot at another angle", "270.0", 500.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sy2 = writeSy2(sy2Of({part(1, "PLATE", "90.0", 1, 1, 500, 400),
                                                part(2, "PLATE", c.secondAngle, 1, 1, c.secondX,
                                                     400)}));
        ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, 0), 1);
        const std::vector<std::string> layout = lines(data("RVANE_LAYOUT_SY2.DAT"));
        ASSERT_FALSE(layout.empty());
        EXPECT_EQ(layout[0], std::to_string(c.layoutLines));
        // The list has one line more than it has spots, because the count stands on the first
        // line.
        EXPECT_EQ(layout.size(), c.layoutLines + 1);
    }
}

// The "(LAST)" line and the comment block's tool and arm Y of a proxy.
struct ProxyText {
    std::string lastHit;
    std::string tool;
    std::string armY;
};

// Picks three lines out of a proxy program. A line that is not found leaves its field empty, so
// the comparison in the test fails, and if a line occurs twice the last one counts. The rfind
// calls with position 0 match only at the start of a line.
ProxyText proxyText(const std::vector<std::string>& gcd) {
    ProxyText t;
    for (const std::string& l : gcd) {
        if (l.find("(LAST)") != std::string::npos)
            t.lastHit = l;
        if (l.rfind("(KZ_PARTRELEASE_T", 0) == 0)
            t.tool = l;
        if (l.rfind("(KZ_ARM_Y", 0) == 0)
            t.armY = l;
    }
    return t;
}

// The cases sit on both sides of each change of tool: 150 and 200 give 102, 201 and 300 give 203,
// 301 and 450 give 304. Without FTOOL the tool is 203 and the arm goes to 200 - 40 - 20 = 140,
// whatever the file type. With FTOOL and type 1 it goes to 200 - 12.5 = 187.5.
TEST_F(StackConvSy2ToRvane, TheLastHitToolFollowsTheStationRangeAndOldFilesLowerTheArm) {
    struct Case {
        const char* name;
        int tool; // 0: no FTOOL key
        int sy2Type;
        const char* last;
        const char* armY;
    };
    // FCUTX 50, FCUTY 40, PBY 20, FTY 12.5, RYPICK 200.
    const Case cases[] = {
        {"150", 150, 0, "G90X50.00Y40.00T102(LAST)", "(KZ_ARM_Y 200.000)"},
        {"200", 200, 0, "G90X50.00Y40.00T102(LAST)", "(KZ_ARM_Y 200.000)"},
        {"201", 201, 0, "G90X50.00Y40.00T203(LAST)", "(KZ_ARM_Y 200.000)"},
        {"300", 300, 0, "G90X50.00Y40.00T203(LAST)", "(KZ_ARM_Y 200.000)"},
        {"301", 301, 0, "G90X50.00Y40.00T304(LAST)", "(KZ_ARM_Y 200.000)"},
        {"450", 450, 0, "G90X50.00Y40.00T304(LAST)", "(KZ_ARM_Y 200.000)"},
        {"no FTOOL: RYPICK - FCUTY - PBY", 0, 0, "G90X50.00Y40.00T203(LAST)",
         "(KZ_ARM_Y 140.000)"},
        {"no FTOOL, Trevant file", 0, 1, "G90X50.00Y40.00T203(LAST)", "(KZ_ARM_Y 140.000)"},
        {"Trevant file: RYPICK - FTY", 250, 1, "G90X50.00Y40.00T203(LAST)",
         "(KZ_ARM_Y 187.500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sy2PartValues v;
        v.tool = c.tool;
        v.fty = 12.5;
        Sy2Section s = fixtures::sy2Part(1, v);
        // The case without a tool needs the key itself gone from the section, not a key that holds
        // 0.
        if (c.tool == 0)
            s.remove("FTOOL");
        const std::string sy2 = writeSy2(sy2Of({s}));
        ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, c.sy2Type), 1);
        const ProxyText t = proxyText(lines(temp("~STACKCONV001-0.GCD")));
        EXPECT_EQ(t.lastHit, c.last);
        // The comment block names the tool of the "(LAST)" line.
        EXPECT_EQ(t.tool, "(KZ_PARTRELEASE_T " + std::string(c.last).substr(16, 3) + ")");
        EXPECT_EQ(t.armY, c.armY);
    }
}

// The limit is 1.5 inch, which is 38.1 mm, and it applies to X and Y separately. A part of exactly
// that size passes, while 38.09 mm is refused.
TEST_F(StackConvSy2ToRvane, APartMustHoldOneAndAHalfToolsEachWay) {
    struct Case {
        const char* name;
        int inch;
        double sizeX, sizeY;
        bool passes;
    };
    const Case cases[] = {{"1.4 inch in X", 1, 1.4, 3.0, false},
                          {"1.5 inch", 1, 1.5, 1.5, true},
                          {"20 mm in Y", 0, 100.0, 20.0, false},
                          {"38.1 mm", 0, 38.1, 38.1, true},
                          {"38.09 mm in X", 0, 38.09, 100.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        Sy2PartValues v;
        v.sizeX = c.sizeX;
        v.sizeY = c.sizeY;
        const std::string sy2 = writeSy2(sy2Of({fixtures::sy2Part(1, v)}));
        EXPECT_EQ(StackConv_SY2ToRvane(sy2.c_str(), c.inch, 0), c.passes ? 1 : 0);
        if (c.passes) {
            EXPECT_TRUE(sink.texts().empty());
            continue;
        }
        // One refusal gives three messages, from the cause through the proxy being written to the
        // SY2 file. The order is part of the check.
        EXPECT_EQ(sink.texts(),
                  (std::vector<std::string>{
                      "SY2toRvane - Part size is too small for internal limit.",
                      "SY2toRvane - Fail to write a line to temp GCD file\n" +
                          std::string(kTempFolder) + "~STACKCONV001-0.GCD",
                      "Fail to convert SY2 data\n" + sy2}));
    }
}

// The decimals are cut off, not rounded: 45.25 shows as 45 and 30.5 as 30. Two parts have such
// angles, yet one warning is expected, and the conversion still succeeds.
TEST_F(StackConvSy2ToRvane, AnAngleWithDecimalsIsWarnedOnceAndShownInWholeDegrees) {
    const std::string sy2 = writeSy2(sy2Of({part(1, "PLATE", "45.25", 1, 1, 500, 400),
                                            part(2, "RIB", "30.5", 1, 1, 600, 400),
                                            part(3, "RIB", "-90.0", 1, 1, 700, 400)}));
    ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, 0), 1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "SY2toRvane - Some of nesting parts angle (PANG) contains decimal "
                                "values.\nStackEditor may not function properly."}));
    const std::vector<std::string> parts = lines(data("RVANE_PARTS_SY2.DAT"));
    // The count line and three parts. The two RIB records have different angles and so remain
    // separate parts.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].substr(0, 15), "1,PLATE (45),C:");
    EXPECT_EQ(parts[2].substr(0, 13), "2,RIB (30),C:");
    // A negative angle is brought into the turn before it names anything.
    EXPECT_EQ(parts[3], "3,RIB (270)," + std::string(kTempFolder) +
                            "~STACKCONV003-270,0,1,MILD,0.063,1.0,1.0,1,0,0");
}

// Each case spoils one thing in an otherwise good file and gives the messages and the result
// expected for it. Refusals over the header give a single message, while those met in the parts
// add the line that names the SY2 file.
TEST_F(StackConvSy2ToRvane, RefusalsShowTheirTextsAndLeaveTheSy2FileAlone) {
    auto plate = [](int n) { return part(n, "PLATE", "90.0", 1, 1, 500, 400); };
    const std::string pathText = "C:\\KTV9R\\OUT\\JOB.SY2";
    const std::string convert = "Fail to convert SY2 data\n" + pathText;
    const std::string missing = "Some data is missing in a PD block in SY2.";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> messages;
        // Most refusals return 0, so only the TK 0 case sets its own value: it returns -1 and
        // shows no message, which lets a caller tell it from a failure.
        int result = 0;
    };
    std::vector<Case> cases;
    cases.push_back({"TK 0: nothing to pick up",
                     fixtures::sy2Text(fixtures::sy2Header(0, 1), {plate(1)}),
                     {},
                     -1});
    cases.push_back({"PDNUM 0",
                     fixtures::sy2Text(fixtures::sy2Header(1, 0), {plate(1)}),
                     {"SY2toRvane - Number of parts in the SY2 header is 0 (PDNUM=0)\n" + pathText}});
    cases.push_back({"no header",
                     "[PD_0001]\r\nHNAME=PLATE\r\n",
                     {"SY2toRvane - Fail to find [HEADER_INFO] in SY2 file."}});
    {
        Sy2Section h = fixtures::sy2Header(1, 1);
        h.remove("TK");
        cases.push_back({"no TK",
                         fixtures::sy2Text(h, {plate(1)}),
                         {"SY2toRvane - Fail to find TK or PDNUM in SY2 file."}});
    }
    // These two keys have a message of their own. The key is taken from the second part, so a good
    // first part must not hide the gap.
    for (const char* key : {"PANG", "PBY"})
        cases.push_back({key,
                         sy2Of({plate(1), plate(2).remove(key)}),
                         {"PANG or PBY data is missing in a PD block in SY2.\nPossibly it was "
                          "generated in old version of ORVANE.",
                          convert}});
    for (const char* key : {"RARMO", "HNAME", "AY", "CFLG"})
        cases.push_back({key, sy2Of({plate(1).remove(key)}), {missing, convert}});
    cases.push_back({"PDNUM above the sections",
                     fixtures::sy2Text(fixtures::sy2Header(1, 3), {plate(1), plate(2)}),
                     {missing, convert}});
    // A count this far above the sections must end in the same refusal as a count that is one too
    // high.
    cases.push_back({"PDNUM far above the sections",
                     fixtures::sy2Text(fixtures::sy2Header(1, 2000000000), {plate(1)}),
                     {missing, convert}});
    // A negative count does not get the PDNUM=0 message but the one for missing data.
    cases.push_back({"negative PDNUM",
                     fixtures::sy2Text(fixtures::sy2Header(1, -1), {plate(1)}),
                     {missing, convert}});
    cases.push_back({"nothing picked up",
                     sy2Of({part(1, "PLATE", "90.0", 0, 0, 0, 0)}),
                     {"SY2toRvane - There is no parts to pickup. CFLG and AID are all 0.",
                      convert}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        // The marker is written anew for each case. If a refused conversion touched the parts
        // list, the text would no longer read "before".
        inst.writeFile(data("RVANE_PARTS_SY2.DAT"), "before");
        const std::string sy2 = writeSy2(c.text);
        EXPECT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, 0), c.result);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_EQ(inst.readFile(sy2), c.text);
        EXPECT_EQ(inst.readFile(data("RVANE_PARTS_SY2.DAT")), "before");
    }
}

TEST_F(StackConvSy2ToRvane, AMissingFileOrTemplateIsNamed) {
    EXPECT_EQ(StackConv_SY2ToRvane("C:\\KTV9R\\OUT\\NONE.SY2", 0, 0), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "SY2toRvane - Fail to open SY2 for reading\n"
                                "C:\\KTV9R\\OUT\\NONE.SY2"}));

    sink.clear();
    const std::string sy2 = writeSy2(sy2Of({fixtures::sy2Part(1, Sy2PartValues())}));
    // Only the inch template is removed. The call asks for inch, so the metric template that is
    // still there must not be used in its place.
    ASSERT_TRUE(winpath::removeFile(data("STACKCONV_TEMPLATE_INCH.GMT")));
    EXPECT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 1, 0), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"SY2toRvane - Template GMT file is missing\n"
                                        "C:\\KTV9R\\FMS\\DATA\\STACKCONV_TEMPLATE_INCH.GMT",
                                        "Fail to convert SY2 data\n" + sy2}));
}

TEST_F(StackConvSy2ToRvane, FoldersComeFromTheSettingsAtEachCall) {
    const std::string sy2 = writeSy2(sy2Of({fixtures::sy2Part(1, Sy2PartValues())}));
    // The setting is changed at both the user and the machine level, after the fixture has set up
    // the installation. A folder remembered from before the change would let the call succeed.
    inst.setUser("File Path", "FMS_TEMP", "");
    inst.setMachine("File Path", "FMS_TEMP", "");
    EXPECT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, 0), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"SY2toRvane - Cannot load FMS_TEMP from registry"}));
}

} // namespace
} // namespace stackconvtest
