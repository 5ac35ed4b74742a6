// BeamGen's program frame in the process: the start block with its origins, the edge-detection
// block (its request and the checks on the library's answer), the sheet-end offset, and the ends.
#include "ncgen/beamgen/beamframe.h"
#include "ncgen/beamgen/tests/beamfixture.h"
#include "outside/edgeprobe/edgeprobe.h"
#include "testsupport/recordingsink.h"

#include <cstring>

namespace {

using gentest::joined;

// Runs the program's frame functions on prepared job state and compares the blocks they write,
// joined with "\|", with the expected text. SetUp puts the origin at 3050, 1550 in millimetres and
// the sheet at 2500 by 1000 in thousandths, so the two must be brought to one unit. A test loads a
// statement with setLine, calls a beam function and reads blocks(), with clearText between steps
// whose text is compared separately. The edge probe is replaced by the small answer functions,
// which share gRequest and gAnswer with the tests.
class BeamFrame : public beamtest::BeamTest {
  protected:
    void SetUp() override {
        BeamTest::SetUp();
        beam().originX = 3050.0;
        beam().originY = 1550.0;
        job().head.sheet_x = 2500000;
        job().head.sheet_y = 1000000;
    }
    void TearDown() override {
        // The probe source is set by a free function and not held by the fixture, so it is taken
        // out here; a later test must not get this one's answer.
        SetEdgeProbeSource(nullptr);
        BeamTest::TearDown();
    }
};

// A probe source is a plain function pointer and can carry no state, so the request it saw and the
// text it gives back live at file level.
EdgeProbeRequest gRequest;
const char* gAnswer = "";

int answerText(const EdgeProbeRequest& request, char* text) {
    gRequest = request;
    std::strcpy(text, gAnswer);
    return 0;
}

// A text that fills the whole buffer without its zero byte.
int answerUnended(const EdgeProbeRequest&, char* text) {
    std::memset(text, 'G', kEdgeProbeTextSize);
    // Reports success on purpose: only the check for the text's end can then turn this answer
    // down.
    return 0;
}

int answerCannot(const EdgeProbeRequest&, char*) {
    return 1;
}

TEST_F(BeamFrame, StartBlockWithoutEdgeDetection) {
    setLine("pattern=301:");
    beam_start_block();
    EXPECT_EQ(joined(blocks()), "G90G92X3050.Y1550.|M100");
    EXPECT_TRUE(beam().m100);
    EXPECT_EQ(job().lastKind, 92);
}

TEST_F(BeamFrame, SheetEndOffsetOutsideAtfOnly) {
    setLine("pattern=301:");
    beam().sheetEnd = true;
    beam_start_block();
    // The offset is the origin less the sheet: 1550 - 1000 = 550 in Y. With a sheet of 1550 the
    // difference is 0 and the block is left out.
    EXPECT_EQ(joined(blocks()), "G90G92X3050.Y1550.|G93X0Y550.|M100");

    // A sheet reaching the origin needs none.
    clearText();
    job().head.sheet_y = 1550000;
    beam_start_block();
    EXPECT_EQ(joined(blocks()), "G90G92X3050.Y1550.|M100");

    clearText();
    job().head.sheet_y = 1000000;
    job().atf = true;
    job().fnconf.edge_detect = 1;
    beam_start_block();
    EXPECT_EQ(joined(blocks()), "G90G92X3050.Y1550.|M100");
}

TEST_F(BeamFrame, EdgeDetectionBlockAndItsRequest) {
    setLine("pattern=301:");
    NsFnConfRecord& f = job().fnconf;
    f.edge_detect = 1;
    // A byte above 127 shows that the sign reaches the request: 254 - 256 = -2.
    f.edge_mode = 0xfe; // -2
    // Seven different values, so that two fields exchanged in the request would show; each arrives
    // divided by 1000.
    f.edge_value1 = 1000;
    f.edge_value2 = 2000;
    f.edge_value3 = 3000;
    f.edge_value4 = 4000;
    f.edge_value5 = 5000;
    f.edge_value6 = 6000;
    f.edge_value7 = 7000;
    job().head.clamp_x[0] = 400000;
    job().head.clamp_x[3] = 1800000;
    job().machine.clamp_size1 = 90000;
    beam().originX = 3050.5;
    gAnswer = "(EDGE 1)";
    SetEdgeProbeSource(answerText);
    beam_start_block();
    EXPECT_EQ(joined(blocks()), "G90G92X3050.5Y1550.|(EDGE 1)|M100");

    const EdgeProbeRequest& r = gRequest;
    EXPECT_EQ(r.mode, -2);
    EXPECT_EQ(r.reserved_4, 0);
    EXPECT_DOUBLE_EQ(r.origin_x, 3050.5);
    EXPECT_DOUBLE_EQ(r.origin_y, 1550.0);
    EXPECT_DOUBLE_EQ(r.sheet_x, 2500.0);
    EXPECT_DOUBLE_EQ(r.sheet_y, 1000.0);
    EXPECT_DOUBLE_EQ(r.clamp_x[0], 400.0);
    EXPECT_DOUBLE_EQ(r.clamp_x[1], 0.0);
    EXPECT_DOUBLE_EQ(r.clamp_x[3], 1800.0);
    EXPECT_DOUBLE_EQ(r.clamp_width, 90.0);
    EXPECT_DOUBLE_EQ(r.edge_value4, 4.0);
    EXPECT_DOUBLE_EQ(r.edge_value5, 5.0);
    EXPECT_DOUBLE_EQ(r.edge_value6, 6.0);
    EXPECT_DOUBLE_EQ(r.edge_value1, 1.0);
    EXPECT_DOUBLE_EQ(r.edge_value2, 2.0);
    EXPECT_DOUBLE_EQ(r.edge_value3, 3.0);
    EXPECT_DOUBLE_EQ(r.edge_value7, 7.0);
    for (std::uint8_t byte : r.reserved_128)
        EXPECT_EQ(byte, 0);
    for (std::uint8_t byte : r.reserved_160)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(r.decimals, 3);

    // An inch job with '4' asks for four decimals; '3' in inch for three.
    job().metric = false;
    // Only the request is looked at from here on, so the blocks of the repeated calls may pile up.
    beam().digits = '4';
    beam_start_block();
    EXPECT_EQ(gRequest.decimals, 4);
    beam().digits = '3';
    beam_start_block();
    EXPECT_EQ(gRequest.decimals, 3);
}

TEST_F(BeamFrame, EdgeDetectionFailuresGoOnWithoutTheBlock) {
    testsupport::RecordingSink sink;
    setLine("pattern=301:");
    job().fnconf.edge_detect = 1;
    const std::string message =
        "Couldn't generate Edge Detection code.\nPlease check your Edge Detection Parameters.";
    // The stand-in cannot; a text not ended inside the buffer is not read past it.
    for (EdgeProbeSource source : {EdgeProbeSource{nullptr}, &answerCannot, &answerUnended}) {
        clearText();
        sink.clear();
        SetEdgeProbeSource(source);
        beam_start_block();
        EXPECT_EQ(joined(blocks()), "G90G92X3050.Y1550.|M100");
        // Stops the test when no message came, as the next line would then read outside the list.
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_EQ(sink.texts()[0], message);
    }
}

TEST_F(BeamFrame, MCodeStatementAndTheDueStartBlock) {
    setLine("pattern=9 res=1: 31=33");
    // 292 marks a start block as due: the M-code goes out first and the whole start block follows.
    // That leaves lastKind at 92, so the second M-code below stands alone.
    job().lastKind = 292;
    beam_m_code();
    EXPECT_EQ(joined(blocks()), "M33|G90G92X3050.Y1550.|M100");

    clearText();
    setLine("pattern=9 res=1: 31=5");
    beam_m_code();
    EXPECT_EQ(joined(blocks()), "/M5");
}

TEST_F(BeamFrame, EndsAndTheUnloadMove) {
    setLine("pattern=28: 326=2");
    beam().m100 = true;
    beam_end();
    EXPECT_EQ(joined(blocks()), "M101|M30|%");

    clearText();
    setLine("pattern=317:");
    beam().m100 = true;
    beam().m707 = 2;
    beam_end();
    EXPECT_EQ(joined(blocks()), "M101|M707|G50|%");

    clearText();
    beam().m707 = 0;
    setLine("pattern=29: 26=1200000");
    beam().m100 = true;
    beam_unload();
    setLine("pattern=28:");
    beam_end();
    // The unload move has already written M101 and cleared m100, so beam_end does not repeat it;
    // without item 326 no M30 comes either.
    EXPECT_EQ(joined(blocks()), "M101|G10X1200.|%");
    EXPECT_FALSE(beam().programOpen);
}

TEST_F(BeamFrame, UnloadMoveWithinTheLimits) {
    job().machine.size_x = 3050000;
    job().machine.size_y = 1550000;
    job().fnconf.sheet_return_x = 2000000;
    job().fnconf.sheet_return_y = 1400000;
    beam().unloadMove = true;
    beam().m100 = true;
    setLine("pattern=29:");
    beam_unload();
    EXPECT_EQ(joined(blocks()), "M101|G00X2000.Y1400.|M00|G50|%");

    // An X limit below the hold-down travel: the travel; Y below the origin less 1.25 mm.
    clearText();
    beam().holdDownTravel = 250000;
    job().fnconf.sheet_return_x = 200000;
    job().fnconf.sheet_return_y = 2000000;
    // m100 is not set again after the first unload, which is why this text has no M101.
    beam_unload();
    EXPECT_EQ(joined(blocks()), "G00X250.Y1548.75|M00|G50|%");
}

} // namespace
