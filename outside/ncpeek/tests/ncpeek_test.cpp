// The preview simulator: the records of a sample part program are the interpreter's primitives,
// and a program that is missing gives none.
#include "outside/ncpeek/ncpeek.h"

#include "ncshape/ncshapelib.h"

#include "samples/tests/samplefixture.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Checks the preview records against the interpreter's own primitives for a sample program, by
// count and by overall bounding box, and checks that a missing program gives nothing. Words
// supplies the argument array FsCorvelTrace reads, with pointers into its own text, so it must
// stay alive and uncopied while a Peek uses it. Peek frees the last record buffer, and Box gathers
// the extent of whatever points it is given.
struct Words {
    explicit Words(const std::string& base, const char* family = "0") {
        // The arrays start zeroed and at most kSimWordSize - 1 characters are copied, so a
        // terminator always remains, even for a text that is too long.
        std::strncpy(text[1].data(), base.c_str(), kSimWordSize - 1);
        std::strncpy(text[2].data(), "0", kSimWordSize - 1);
        std::strncpy(text[3].data(), family, kSimWordSize - 1);
        for (std::size_t i = 0; i < pointers.size(); ++i)
            pointers[i] = text[i].data();
    }
    std::array<std::array<char, kSimWordSize>, 4> text{};
    std::array<char*, 4> pointers{};
};

// FsCorvelTrace frees only the buffer of the call before, so the last one is released here.
struct Peek : ncpeek::NcReplay {
    ~Peek() { std::free(records); }
};

struct Box {
    // The limits start inverted, so the first point added sets both the minimum and the maximum.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

class NcPeekTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = sampletest::copyOfSample(folder);
        inst = std::make_unique<testsupport::Installation>(root);
    }
    // Declared before inst so that it is destroyed after it: the installation goes before the
    // folder it lives in.
    testsupport::TempFolder folder;
    std::string root;
    std::unique_ptr<testsupport::Installation> inst;
    testsupport::RecordingSink sink;
};

TEST_F(NcPeekTest, RecordsSpanTheInterpretersPrimitives) {
    const std::string base = "C:\\KTV9R\\INP\\PLATE-A";
    Box expected;
    int primitives = 0;
    {
        NcShapeLib interpreter;
        interpreter.Reset();
        ASSERT_EQ(interpreter.AnalyzeGCode((base + ".GCD").c_str()), 1);
        for (const GCode* block : interpreter.GetGCodeList())
            for (const GCodePrims* shape : block->GetShapes())
                for (drawPrim::Prim* prim : shape->GetPrimList()) {
                    double x0, y0, x1, y1;
                    prim->CalcBoundingBox(x0, y0, x1, y1);
                    expected.add(x0, y0);
                    expected.add(x1, y1);
                    ++primitives;
                }
    }
    ASSERT_GT(primitives, 0);

    Words words(base);
    Peek peek;
    peek.words = words.pointers.data();
    peek.word_count = 4;
    ASSERT_EQ(peek.FsCorvelTrace(), 1);
    // Every primitive must give exactly one record, whatever its kind.
    ASSERT_EQ(peek.record_count, primitives);
    Box got;
    int kinds[4] = {};
    for (int i = 0; i < peek.record_count; ++i) {
        const SimDrawRecord& r = peek.records[i];
        // These two checks also keep the index into kinds within its four entries; entry 0 stays
        // unused.
        ASSERT_GE(r.type, 1);
        ASSERT_LE(r.type, 3);
        ++kinds[r.type];
        if (r.type == kSimLine) {
            got.add(r.start_x, r.start_y);
            got.add(r.end_x, r.end_y);
        } else {
            // Circles and arcs by their whole circle: the arcs' box lies inside it.
            got.add(r.centre_x - r.radius, r.centre_y - r.radius);
            // The comparison of the boxes holds only while no arc's full circle reaches beyond the
            // sample's overall extent; another sample could break it without any error in the
            // records.
            got.add(r.centre_x + r.radius, r.centre_y + r.radius);
        }
        if (r.type == kSimArc) {
            EXPECT_NEAR(r.start_degrees, r.start_angle * 180.0 / 3.14159265358979323846, 1e-9);
            EXPECT_GE(r.start_angle, 0.0);
            // The end is not compared with the start, since an arc that passes direction 0 ends at
            // the smaller angle.
            EXPECT_LT(r.end_angle, 2 * 3.14159265358979323846);
        }
    }
    EXPECT_GT(kinds[kSimCircle], 0); // the round holes
    EXPECT_GT(kinds[kSimLine], 0);   // slots and the contour's rectangles
    EXPECT_NEAR(got.x0, expected.x0, 1e-6);
    EXPECT_NEAR(got.y0, expected.y0, 1e-6);
    EXPECT_NEAR(got.x1, expected.x1, 1e-6);
    EXPECT_NEAR(got.y1, expected.y1, 1e-6);

    // A second call frees the first buffer and gives the same records again.
    const int count = peek.record_count;
    ASSERT_EQ(peek.FsCorvelTrace(), 1);
    EXPECT_EQ(peek.record_count, count);
}

TEST_F(NcPeekTest, MissingProgramGivesNoRecords) {
    Words words("C:\\KTV9R\\INP\\NOSUCH");
    Peek peek;
    peek.words = words.pointers.data();
    peek.word_count = 4;
    EXPECT_EQ(peek.FsCorvelTrace(), 0);
    EXPECT_EQ(peek.record_count, 0);
    EXPECT_EQ(peek.records, nullptr);
    // The missing file is noticed before the interpreter is started, and no message may be shown
    // for it.
    EXPECT_TRUE(sink.texts().empty());
}

} // namespace
