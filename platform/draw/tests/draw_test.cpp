// Tests of the world-to-device mapping (y upwards, fitting a world rectangle) and of the recording
// drawing context that tests of drawing code compare against.
#include "platform/draw/draw.h"

#include <gtest/gtest.h>

namespace {

// Checks the mapping with hand-computed points and a table of rectangles, and the two contexts by
// comparing whole lists of recorded lines. Recorder serves as the probe for DevicePage as well:
// calls go into the page adapter, and the recorder behind it shows what came out. Because complete
// lists are compared, an extra, lost or reordered call fails the test just as a wrong number does.
TEST(Mapping, WorldYUpwardsDeviceYDownwards) {
    draw::Mapping m;
    m.set(2.0, 10, 20, 100, 200);
    draw::Point p = m.toDevice(10, 20);
    EXPECT_DOUBLE_EQ(p.x, 100);
    EXPECT_DOUBLE_EQ(p.y, 200);
    // One world unit up is two pixels up the screen.
    p = m.toDevice(11, 21);
    EXPECT_DOUBLE_EQ(p.x, 102);
    EXPECT_DOUBLE_EQ(p.y, 198);
    // The way back from the device point found above has to return the world point it came from.
    draw::Point w = m.toWorld(102, 198);
    EXPECT_DOUBLE_EQ(w.x, 11);
    EXPECT_DOUBLE_EQ(w.y, 21);
    // The one-argument overloads convert lengths: they use only the scale, with no origin and no
    // sign change.
    EXPECT_DOUBLE_EQ(m.toDevice(3.0), 6.0);
    EXPECT_DOUBLE_EQ(m.toWorld(6.0), 3.0);
}

TEST(Mapping, FitKeepsProportionsAndCentres) {
    struct Case {
        double wl, wb, wr, wt; // world rectangle
        // Top comes before bottom here, while the world rectangle lists bottom first, in the
        // argument order of fit.
        double dl, dt, dr, db; // device rectangle
        double margin;
        double scale;
    };
    // In the first case the margin of 10 on each side leaves 500 by 250 of the 520 by 270 pixels,
    // and 500 / 2500 is 0.2.
    const Case cases[] = {
        {0, 0, 2500, 1250, 0, 0, 520, 270, 10, 0.2}, // width decides
        {0, 0, 1000, 1000, 0, 0, 800, 400, 0, 0.4},  // height decides
        {-50, -50, 50, 50, 0, 0, 100, 100, 0, 1.0},  // negative world coordinates
        {0, 0, 0, 0, 0, 0, 100, 100, 0, 1.0},        // empty world keeps scale 1
        {0, 0, 200, 0, 0, 0, 100, 100, 0, 0.5},      // a horizontal line
    };
    for (const Case& c : cases) {
        // Names the failing row by its world left and right and its device right.
        SCOPED_TRACE(testing::Message() << c.wl << " " << c.wr << " -> " << c.dr);
        draw::Mapping m;
        m.fit(c.wl, c.wb, c.wr, c.wt, c.dl, c.dt, c.dr, c.db, c.margin);
        EXPECT_DOUBLE_EQ(m.scale(), c.scale);
        // For the first case the world centre (1250, 625) has to land on (260, 135); the margin
        // does not shift it.
        draw::Point centre = m.toDevice((c.wl + c.wr) / 2, (c.wb + c.wt) / 2);
        EXPECT_DOUBLE_EQ(centre.x, (c.dl + c.dr) / 2);
        EXPECT_DOUBLE_EQ(centre.y, (c.dt + c.db) / 2);
        // The world's top-left corner is the device's upper left of the picture.
        draw::Point tl = m.toDevice(c.wl, c.wt);
        draw::Point br = m.toDevice(c.wr, c.wb);
        // Equality is allowed because an empty world puts both corners on one point, and the
        // horizontal line gives them the same y.
        EXPECT_LE(tl.x, br.x);
        EXPECT_LE(tl.y, br.y);
    }
}

TEST(Recorder, WritesEveryCallAsALine) {
    draw::Recorder r;
    // Calls go through the base class, as drawing code makes them, so default arguments are those
    // of Context.
    draw::Context& dc = r;
    dc.setPen(draw::rgb(255, 0, 0), 2, draw::PenStyle::Dash);
    dc.setRop(draw::Rop::Xor);
    // line is not virtual: it calls moveTo and lineTo, which is why two lines are expected for it.
    dc.line(1, 2, 3.5, 4);
    dc.setNullBrush();
    dc.rectangle(0, 0, 10, 5);
    dc.arc(5, 5, 2, 90, -180);
    dc.polygon({{0, 0}, {1, 0}, {0, 1}});
    dc.setFont({"Arial", 20, true, false});
    dc.textOut(3, 4, "Sheet 1");
    const std::vector<std::string> expected = {"pen #ff0000 2 dash", "rop xor",
                                               "move 1 2",           "line 3.5 4",
                                               "brush null",         "rectangle 0 0 10 5",
                                               "arc 5 5 2 90 -180",  "polygon 0 0 1 0 0 1",
                                               "font Arial 20 bold", "text 3 4 Sheet 1"};
    EXPECT_EQ(r.calls(), expected);
    // Four characters at the height 20 set above: 4 * 20 / 2 = 40.
    EXPECT_DOUBLE_EQ(dc.textExtent("abcd").cx, 40);
    EXPECT_DOUBLE_EQ(dc.textExtent("abcd").cy, 20);
}

// The printed page: every y and every angle's sense turned over, the drawing state and the text
// size passed on untouched.
TEST(DevicePage, TurnsYAndAnglesOverOntoThePage) {
    draw::Recorder page;
    draw::DevicePage dc(page);
    dc.setPen(draw::rgb(0, 0, 255), 3, draw::PenStyle::Dot);
    dc.setBrush(draw::rgb(1, 2, 3));
    dc.setNullBrush();
    dc.setRop(draw::Rop::NotXor);
    dc.setFont({"Arial", 10, false, true});
    dc.setTextColor(draw::rgb(255, 255, 255));
    // The default white is not recorded, since a transparent background writes no colour.
    dc.setTextBackground(false);
    dc.setTextAlign(draw::TextAlign::CenterBaseline);
    // One positive and one negative y, so the expected -2 and 4 show a real sign change rather
    // than a forced minus. The y values in this test avoid 0, which would be recorded as "-0".
    dc.line(1, 2, 3, -4);
    dc.rectangle(10, 20, 30, 40);
    dc.fillRect(10, 20, 30, 40, draw::rgb(0, 255, 0));
    dc.ellipse(-1, 5, 1, 7);
    // Centre y, start and sweep change sign while the radius 2 does not, giving "arc 5 -6 2 -30
    // -90".
    dc.arc(5, 6, 2, 30, 90);
    dc.polyline({{0, 1}, {2, 3}});
    dc.polygon({{0, 1}, {2, -3}, {4, 1}});
    dc.setPixel(7, 8, draw::rgb(0, 0, 0));
    dc.textOut(3, 4, "Sheet 1");
    const std::vector<std::string> expected = {"pen #0000ff 3 dot",
                                               "brush #010203",
                                               "brush null",
                                               "rop notxor",
                                               "font Arial 10 italic",
                                               "textcolor #ffffff",
                                               "textbackground transparent",
                                               "textalign center-baseline",
                                               "move 1 -2",
                                               "line 3 4",
                                               "rectangle 10 -20 30 -40",
                                               "fill 10 -20 30 -40 #00ff00",
                                               "ellipse -1 -5 1 -7",
                                               "arc 5 -6 2 -30 -90",
                                               "polyline 0 -1 2 -3",
                                               "polygon 0 -1 2 3 4 -1",
                                               "pixel 7 -8 #000000",
                                               "text 3 -4 Sheet 1"};
    EXPECT_EQ(page.calls(), expected);
    // Shows that the font reached the page: height 10 gives 4 * 10 / 2 = 20, whereas the default
    // height 13 would give 26.
    EXPECT_DOUBLE_EQ(dc.textExtent("abcd").cx, 20);
    EXPECT_DOUBLE_EQ(dc.textExtent("abcd").cy, 10);
}

// Three different bytes make any swap of the channels visible: red 0x12 has to be the lowest byte
// and blue 0x56 the third.
TEST(Color, SystemByteOrder) {
    EXPECT_EQ(draw::rgb(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(draw::red(0x00563412u), 0x12);
    EXPECT_EQ(draw::green(0x00563412u), 0x34);
    EXPECT_EQ(draw::blue(0x00563412u), 0x56);
}

} // namespace
