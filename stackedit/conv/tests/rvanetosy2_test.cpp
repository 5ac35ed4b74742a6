// The write-back of the spots the editor assigned: which layout record each picked-up part takes,
// which lines change, and the SY2 file left as it was when a part has no spot.
#include "stackedit/conv/tests/stackconvfixture.h"

#include "testsupport/fixtures/unloadingfiles.h"

namespace stackconvtest {
namespace {

class StackConvRvaneToSy2 : public StackConvFixture {
  protected:
    // A picked-up part (CFLG and AID 1) at the spot.
    static Sy2Section picked(int n, const std::string& name, const std::string& angle, double ax,
                             double ay) {
        Sy2PartValues v;
        v.name = name;
        v.angle = angle;
        v.ax = ax;
        v.ay = ay;
        return fixtures::sy2Part(n, v);
    }
    // The layout list as the editor leaves it: one line per spot of a proxy.
    void editorLayout(const std::vector<std::tuple<std::string, std::string, double, double>>& spots) {
        std::vector<fixtures::RvaneLayoutLine> layout;
        for (const auto& [name, proxy, x, y] : spots) {
            fixtures::RvaneLayoutLine l;
            l.name = name;
            l.path = temp(proxy);
            l.x = x;
            l.y = y;
            l.sizeX = 100;
            l.sizeY = 80;
            layout.push_back(l);
        }
        inst.writeFile(data("RVANE_LAYOUT_SY2.DAT"), fixtures::rvaneLayoutText(layout));
    }
};

TEST_F(StackConvRvaneToSy2, TwoRecordsOfOnePartTakeTheSpotsInFileOrder) {
    std::vector<Sy2Section> parts = {picked(1, "PLATE", "90.0", 500, 400),
                                     picked(2, "PLATE", "90.0", 500, 400)};
    Sy2PartValues spotOnly;
    spotOnly.name = "RIB";
    spotOnly.cflg = 0;
    spotOnly.ax = 900;
    parts.push_back(fixtures::sy2Part(3, spotOnly));
    const std::string sy2 = writeSy2(sy2Of(parts));
    editorLayout({{"PLATE (90)", "~STACKCONV001-90", 1100.5, 620.25},
                  {"plate (90)", "~STACKCONV001-90", 1300, 620.25},
                  {"RIB (0)", "~STACKCONV002-0", 10, 10}});

    ASSERT_EQ(StackConv_RvaneToSY2(sy2.c_str(), 0), 1);
    EXPECT_TRUE(sink.texts().empty());
    // Only the AX and AY lines of the picked-up parts change; the RIB with a spot only (CFLG 0)
    // keeps its own.
    parts[0].set("AX", 1100.5).set("AY", 620.25);
    parts[1].set("AX", 1300.0).set("AY", 620.25);
    EXPECT_EQ(inst.readFile(sy2), sy2Of(parts));
    // The work copy stays in the temporary folder.
    EXPECT_EQ(inst.readFile(temp("STACKCONV_TEMP.SY2")), sy2Of(parts));
}

TEST_F(StackConvRvaneToSy2, OneLayoutRecordServesEveryRecordOfItsPartAndAngle) {
    std::vector<Sy2Section> parts = {picked(1, "PLATE", "90.0", 500, 400),
                                     picked(2, "PLATE", "270.0", 500, 400),
                                     picked(3, "PLATE", "90.0", 600, 400),
                                     picked(4, "PLATE", "-90.0", 700, 400)};
    const std::string sy2 = writeSy2(sy2Of(parts, fixtures::LineEnd::Lf));
    // The angle is the number after the proxy's last '-'; a negative angle was listed in the
    // turn (270).
    editorLayout({{"PLATE (90)", "~STACKCONV001-90", 111, 222},
                  {"PLATE (270)", "~STACKCONV002-270", 333, 444}});

    ASSERT_EQ(StackConv_RvaneToSY2(sy2.c_str(), 0), 1);
    parts[0].set("AX", 111.0).set("AY", 222.0);
    parts[2].set("AX", 111.0).set("AY", 222.0);
    parts[1].set("AX", 333.0).set("AY", 444.0);
    parts[3].set("AX", 333.0).set("AY", 444.0);
    // A file with LF line ends keeps them.
    EXPECT_EQ(inst.readFile(sy2), sy2Of(parts, fixtures::LineEnd::Lf));
}

TEST_F(StackConvRvaneToSy2, APartWithoutASpotStopsTheWriteBackAndKeepsTheFile) {
    const std::string text =
        sy2Of({picked(1, "PLATE", "90.0", 500, 400), picked(2, "RIB", "180.0", 600, 400)});
    const std::string sy2 = writeSy2(text);
    // RIB has a spot at another angle only.
    editorLayout({{"PLATE (90)", "~STACKCONV001-90", 111, 222},
                  {"RIB (0)", "~STACKCONV002-0", 333, 444}});

    EXPECT_EQ(StackConv_RvaneToSY2(sy2.c_str(), 0), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Unloading spot was not assigned for a part or angle.\nMake sure "
                                "to assign unloading spot for all.\nPart\nRIB"}));
    EXPECT_EQ(inst.readFile(sy2), text);
}

TEST_F(StackConvRvaneToSy2, AFailingLayoutListIsNamed) {
    const std::string sy2 = writeSy2(sy2Of({picked(1, "PLATE", "90.0", 500, 400)}));
    const std::string layout = data("RVANE_LAYOUT_SY2.DAT");
    EXPECT_EQ(StackConv_RvaneToSY2(sy2.c_str(), 0), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "SY2toRvane - Fail to open temp RVANE_LAYOUT file for reading\n" +
                                layout}));
    sink.clear();
    // A count above the lines.
    inst.writeFile(layout, "2\r\n1,PLATE (90),C:\\T\\~STACKCONV001-90,0,1,1.0,2.0,0,1,1,0\r\n");
    EXPECT_EQ(StackConv_RvaneToSY2(sy2.c_str(), 0), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "SY2toRvane - Fail to read temp RVANE_LAYOUT file\n" + layout}));
}

TEST_F(StackConvRvaneToSy2, TheConversionsOutputComesBackUnchangedWhenTheEditorMovesNothing) {
    const std::string text = sy2Of({picked(1, "PLATE", "90.0", 500.25, 400),
                                    picked(2, "PLATE", "90.0", 700, 400.125),
                                    picked(3, "RIB", "0.0", 900, 300)});
    const std::string sy2 = writeSy2(text);
    ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), 0, 0), 1);
    ASSERT_EQ(StackConv_RvaneToSY2(sy2.c_str(), 0), 1);
    EXPECT_EQ(inst.readFile(sy2), text);
}

} // namespace
} // namespace stackconvtest
