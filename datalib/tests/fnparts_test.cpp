// Tests of the free-shape nest file readers: FNPARTS.DAT with and without outline points, files
// cut anywhere, refused counts, FNPARTSR.DAT and FNLOC.DAT.
#include "datalib/tests/fixture.h"

using datalibtest::bytesOf;
using datalibtest::DataLibTest;
using datalibtest::int32Bytes;
using datalibtest::patterned;

namespace {

// ---- FNPARTS.DAT built field by field ----

struct BoundSpec {
    // These go into the head as given. The head's cell count is not set here but taken from the
    // size of the cell list.
    std::int16_t width = 0, height = 0;
    std::int32_t area = 0;
    std::vector<NsFnCell> cells; // the x-sorted list; the y-sorted list is written reversed
};

// A shape is written as its outer bound, its block and then its holes.
struct ShapeSpec {
    BoundSpec outer;
    std::int32_t angle = 0;
    std::int16_t fill = 0;
    std::vector<BoundSpec> holes;
    // The marker is -32768 because -1 and -2 are counts the tests really write. With -2 here the
    // block says -2 while the holes still follow it.
    std::int16_t holeCount = -32768; // as written when not the number of holes
};

struct PartSpec {
    std::string name;
    std::vector<ShapeSpec> shapes;
    // Works like holeCount above, as does placeCount below.
    std::int16_t shapeCount = -32768;
    BoundSpec combi;
    std::vector<cPlacement> places;
    std::int16_t placeCount = -32768;
    cArray arrayX{}, arrayY{};
};

// Builds one bound: the head, the cells in x order, then the same cells again for the y list. The
// reader has to take or skip both lists to reach what follows.
std::string boundBytes(const BoundSpec& b) {
    NsFnBoundHead head{};
    head.width = b.width;
    head.height = b.height;
    head.area = b.area;
    head.count = static_cast<std::uint16_t>(b.cells.size());
    head.valueA = 11;
    head.valueB = 12;
    std::string out = bytesOf(head);
    for (const NsFnCell& c : b.cells)
        out += bytesOf(c);
    // Reversing the second list makes the two differ, so a reader that swapped them or filled both
    // from the first would be caught.
    for (auto it = b.cells.rbegin(); it != b.cells.rend(); ++it)
        out += bytesOf(*it);
    return out;
}

// Lays out a part in the order the reader expects: head, the shapes, the combination's bound and
// block, its placements, and the two arrays. The offsets worked out in the cut-file test depend on
// this order.
std::string partBytes(const PartSpec& p) {
    NsFnPartHead head{};
    head.number = 77;
    nsfield::setText(head.name, p.name);
    head.quantity = 5;
    head.area = 1234;
    head.shapes =
        p.shapeCount != -32768 ? p.shapeCount : static_cast<std::int16_t>(p.shapes.size());
    std::string out = bytesOf(head);
    for (const ShapeSpec& s : p.shapes) {
        out += boundBytes(s.outer);
        NsFnShapeBlock block{};
        block.value1 = 100;
        block.value2 = 200;
        // The angle is read back as value3, where the tests look for 15708 and 31416.
        block.value3 = s.angle;
        block.holes =
            s.holeCount != -32768 ? s.holeCount : static_cast<std::int16_t>(s.holes.size());
        block.fillRatio = s.fill;
        out += bytesOf(block);
        for (const BoundSpec& h : s.holes)
            out += boundBytes(h);
    }
    out += boundBytes(p.combi);
    NsFnCombiBlock combi{};
    combi.placements =
        p.placeCount != -32768 ? p.placeCount : static_cast<std::int16_t>(p.places.size());
    combi.fillRatio = 9000;
    out += bytesOf(combi);
    for (const cPlacement& pl : p.places)
        out += bytesOf(pl);
    out += bytesOf(p.arrayX);
    out += bytesOf(p.arrayY);
    return out;
}

// A negative count stands for the number of parts, so a file whose count really is -1 has to be
// built with int32Bytes.
std::string fnparts(const std::vector<PartSpec>& parts, std::int32_t count = -1) {
    std::string out = int32Bytes(count < 0 ? static_cast<std::int32_t>(parts.size()) : count);
    for (const PartSpec& p : parts)
        out += partBytes(p);
    return out;
}

// Only the width, height and area are those of a square. The cells are a single row of side
// entries: square(2, 1) has area 4 but two cells, {1, 1} and {2, 1}.
BoundSpec square(std::int16_t side, std::int16_t at = 0) {
    BoundSpec b;
    b.width = side;
    b.height = side;
    b.area = side * side;
    for (std::int16_t i = 0; i < side; ++i)
        b.cells.push_back(NsFnCell{static_cast<std::int16_t>(at + i), at});
    return b;
}

// The seed marks the record in two fields, so 20 gives pitchA 20 and spare 21. Each array of the
// test parts has its own seed, which shows an array read from the wrong place.
cArray arrayRecord(std::int16_t seed) {
    cArray a{};
    a.pitchA = seed;
    a.shapeA = 0;
    a.shapeB = 1;
    a.staggered = 1;
    a.spare = static_cast<std::int16_t>(seed + 1);
    return a;
}

// Three parts: two shapes (the first with a hole) and a combination of two; no shapes and no
// placements; one shape with two holes.
std::vector<PartSpec> threeParts() {
    PartSpec a;
    a.name = "PART-A.GCD";
    ShapeSpec a0{square(4), 0, 8500, {square(2, 1)}};
    ShapeSpec a1{square(3), 15708, 9000, {}};
    a.shapes = {a0, a1};
    a.combi = square(5);
    a.places = {{0, 0, 0}, {1, 4, 0}};
    a.arrayX = arrayRecord(10);
    a.arrayY = arrayRecord(20);

    // The smallest possible part stands between two full ones, so the third part reads correctly
    // only if the empty counts of this one were followed exactly.
    PartSpec b;
    b.name = "PART-B.GCD";
    b.arrayX = arrayRecord(30);
    b.arrayY = arrayRecord(40);

    PartSpec c;
    c.name = "PART-C.GCD";
    ShapeSpec c0{square(6), 31416, 7000, {square(1, 2), square(2, 3)}};
    c.shapes = {c0};
    c.combi = square(6);
    c.places = {{0, 0, 0}};
    c.arrayX = arrayRecord(50);
    c.arrayY = arrayRecord(60);
    return {a, b, c};
}

class FnPartsTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        // The base SetUp resets the library state, so the configuration has to be read after it.
        configure();
    }
    void write(const std::string& name, const std::string& bytes) {
        inst.writeFile(dataFile(name), bytes);
    }
};

// Compares the x values of both lists with the cells that were written. A failed ASSERT leaves
// only this helper, not the calling test, but it does keep the loop from running past a shorter
// list.
void expectCells(const cBound& b, const BoundSpec& desc) {
    ASSERT_EQ(b.head.count, desc.cells.size());
    for (std::size_t i = 0; i < desc.cells.size(); ++i) {
        EXPECT_EQ(b.boundx[i].x, desc.cells[i].x);
        // The y list was written backwards: with four cells, boundy[0] must equal cells[3].
        EXPECT_EQ(b.boundy[i].x, desc.cells[desc.cells.size() - 1 - i].x);
    }
}

TEST_F(FnPartsTest, PartsReadWithTheirPoints) {
    const std::vector<PartSpec> specs = threeParts();
    write("FNPARTS.DAT", fnparts(specs));
    cPart parts[3];
    int count = -1;
    // The third argument asks for the outline points; with 0 they are skipped.
    ASSERT_EQ(NsLoad_FNPARTS(count, parts, 1), 1);
    ASSERT_EQ(count, 3);
    EXPECT_TRUE(sink.records().empty());

    const cPart& a = parts[0];
    EXPECT_EQ(nsfield::text(a.head.name), "PART-A.GCD");
    EXPECT_EQ(a.head.number, 77);
    EXPECT_EQ(a.head.shapes, 2);
    ASSERT_NE(a.shapes, nullptr);
    EXPECT_EQ(a.shapes[0].bound.head.width, 4);
    EXPECT_EQ(a.shapes[0].bound.head.valueB, 12);
    expectCells(a.shapes[0].bound, specs[0].shapes[0].outer);
    EXPECT_EQ(a.shapes[0].block.holes, 1);
    EXPECT_EQ(a.shapes[0].block.fillRatio, 8500);
    ASSERT_NE(a.shapes[0].holes, nullptr);
    // The area 4 comes from square(2, 1), so it tells the hole from the outline around it, whose
    // area is 16.
    EXPECT_EQ(a.shapes[0].holes[0].head.area, 4);
    expectCells(a.shapes[0].holes[0], specs[0].shapes[0].holes[0]);
    EXPECT_EQ(a.shapes[1].block.value3, 15708);
    // A count of zero leaves a null pointer, so the count has to be checked before the array is
    // used.
    EXPECT_EQ(a.shapes[1].holes, nullptr);
    expectCells(a.combi.bound, specs[0].combi);
    ASSERT_EQ(a.combi.block.placements, 2);
    EXPECT_EQ(a.combi.places[1].x, 4);
    EXPECT_EQ(a.arrayX.pitchA, 10);
    EXPECT_EQ(a.arrayY.spare, 21);

    // No shapes, an empty combination bound, no placements: the head, the blocks and the arrays.
    const cPart& b = parts[1];
    EXPECT_EQ(b.head.shapes, 0);
    EXPECT_EQ(b.shapes, nullptr);
    EXPECT_EQ(b.combi.bound.head.count, 0);
    EXPECT_EQ(b.combi.bound.boundx, nullptr);
    EXPECT_EQ(b.combi.places, nullptr);
    EXPECT_EQ(b.arrayX.pitchA, 30);
    EXPECT_EQ(b.arrayY.pitchA, 40);

    const cPart& c = parts[2];
    ASSERT_EQ(c.shapes[0].block.holes, 2);
    expectCells(c.shapes[0].holes[1], specs[2].shapes[0].holes[1]);
    EXPECT_EQ(c.arrayY.pitchA, 60);

    // After a successful load the caller has to free the parts. The pointers are set to null as
    // well, so none is left pointing at freed memory.
    NsFreeParts(3, parts);
    EXPECT_EQ(parts[0].shapes, nullptr);
    EXPECT_EQ(parts[0].combi.places, nullptr);
    EXPECT_EQ(parts[0].combi.bound.boundx, nullptr);
    EXPECT_EQ(parts[2].shapes, nullptr);
}

TEST_F(FnPartsTest, WithoutPointsEveryBoundIsEmptyAndTheNextPartStillReads) {
    write("FNPARTS.DAT", fnparts(threeParts()));
    cPart parts[3];
    int count = -1;
    ASSERT_EQ(NsLoad_FNPARTS(count, parts, 0), 1);
    ASSERT_EQ(count, 3);
    auto expectEmpty = [](const cBound& b) {
        // The file says four cells for the first outline. The loaded count is set to 0 to match
        // the null lists, so a loop over the count stays valid.
        EXPECT_EQ(b.head.count, 0);
        EXPECT_EQ(b.boundx, nullptr);
        EXPECT_EQ(b.boundy, nullptr);
    };
    for (const cPart& p : parts) {
        // The shape and hole counts keep their values from the file and can still drive the loops;
        // only the cell counts are cleared.
        for (int s = 0; s < p.head.shapes; ++s) {
            expectEmpty(p.shapes[s].bound);
            for (int h = 0; h < p.shapes[s].block.holes; ++h)
                expectEmpty(p.shapes[s].holes[h]);
        }
        expectEmpty(p.combi.bound);
    }
    // The other fields are those the file holds: the skipped points kept the file position.
    EXPECT_EQ(parts[0].shapes[0].bound.head.width, 4);
    EXPECT_EQ(parts[0].combi.places[1].x, 4);
    EXPECT_EQ(nsfield::text(parts[1].head.name), "PART-B.GCD");
    EXPECT_EQ(parts[1].arrayX.pitchA, 30);
    EXPECT_EQ(nsfield::text(parts[2].head.name), "PART-C.GCD");
    EXPECT_EQ(parts[2].shapes[0].block.value3, 31416);
    EXPECT_EQ(parts[2].shapes[0].holes[1].head.area, 4);
    EXPECT_EQ(parts[2].arrayY.pitchA, 60);
    EXPECT_TRUE(sink.records().empty());
    NsFreeParts(count, parts);
}

TEST_F(FnPartsTest, AFileCutAnywhereReturnsZeroAndKeepsNothing) {
    // The third part with two shapes; the file cut inside its second shape, and then at many
    // other lengths. The leak check at the end of the test sees anything left allocated.
    std::vector<PartSpec> specs = threeParts();
    // The second shape makes the cut fall when two parts and one complete shape have already been
    // read, which is when a failed load has the most to release.
    specs[2].shapes.push_back(ShapeSpec{square(5), 0, 100, {square(1)}});
    const std::string whole = fnparts(specs);
    // The third part is the last, so it starts at the file's size less its own.
    const std::size_t third = whole.size() - partBytes(specs[2]).size();
    // Follows the order of partBytes: the part head (56 bytes), the first shape's outline, its
    // block (16 bytes) and its two holes. These must stay in step with the first shape of the
    // third part.
    const std::size_t secondShape = third + 56 + boundBytes(specs[2].shapes[0].outer).size() + 16 +
                                    boundBytes(square(1, 2)).size() +
                                    boundBytes(square(2, 3)).size();
    // Both modes have to notice the cut. Without points the cells are passed over, and a plain
    // fseek past the end of a file succeeds, so a missing cell list would not show by itself.
    for (std::int16_t points : {1, 0}) {
        write("FNPARTS.DAT", whole.substr(0, secondShape + 20)); // in the outline's cells
        cPart parts[3];
        int count = -1;
        EXPECT_EQ(NsLoad_FNPARTS(count, parts, points), 0);
        EXPECT_EQ(count, 0);
        for (const cPart& p : parts) {
            // The first two parts were complete when the load failed, and they too have to be
            // given back.
            EXPECT_EQ(p.shapes, nullptr);
            EXPECT_EQ(p.combi.places, nullptr);
        }
        // One message for each failed load, however deep in the part the read stopped.
        EXPECT_EQ(sink.records().size(), 1u);
        sink.clear();
        // Every length within the third part; a stride of 5 over the first two.
        for (std::size_t length = 0; length < whole.size(); length += length < third ? 5 : 1) {
            write("FNPARTS.DAT", whole.substr(0, length));
            // The same array is used again without a free, which is right only because a failed
            // load keeps nothing.
            EXPECT_EQ(NsLoad_FNPARTS(count, parts, points), 0) << length;
            EXPECT_EQ(count, 0);
            EXPECT_EQ(sink.records().size(), 1u) << length;
            sink.clear();
        }
        // The loop stops one byte short of the full size. The uncut file must then load into the
        // same array, and this time the caller frees it.
        write("FNPARTS.DAT", whole);
        EXPECT_EQ(NsLoad_FNPARTS(count, parts, points), 1);
        NsFreeParts(count, parts);
    }
}

TEST_F(FnPartsTest, CountsOutsideTheTableAndNegativeInnerCountsAreRefused) {
    cPart parts[3];
    int count = -1;
    write("FNPARTS.DAT", fnparts(threeParts()));
    // The fourth argument is the room in the table. The file holds three parts, so it is refused
    // as a whole rather than cut to two.
    EXPECT_EQ(NsLoad_FNPARTS(count, parts, 1, 2), 0); // room for two
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parts[0].shapes, nullptr);
    write("FNPARTS.DAT", int32Bytes(-1));
    EXPECT_EQ(NsLoad_FNPARTS(count, parts, 1), 0);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.texts()[0], dataFile("FNPARTS.DAT") +
                                   ": broken file (record count 3, more than the 2 the "
                                   "table holds)");
    EXPECT_EQ(sink.texts()[1],
              dataFile("FNPARTS.DAT") + ": broken file (record count -1, negative)");

    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*change)(std::vector<PartSpec>&);
        const char* message;
    };
    const Case cases[] = {
        {"shapes", [](std::vector<PartSpec>& s) { s[1].shapeCount = -1; }, "cPart read error"},
        {"holes", [](std::vector<PartSpec>& s) { s[2].shapes[0].holeCount = -2; },
         "cShape read error"},
        {"placements", [](std::vector<PartSpec>& s) { s[1].placeCount = -1; },
         "cCombiShape read error"},
    };
    for (const Case& c : cases) {
        sink.clear();
        // Each case starts from fresh parts, so only one count is wrong at a time.
        std::vector<PartSpec> specs = threeParts();
        c.change(specs);
        write("FNPARTS.DAT", fnparts(specs));
        EXPECT_EQ(NsLoad_FNPARTS(count, parts, 1), 0) << c.what;
        EXPECT_EQ(count, 0);
        // A single text is expected, that of the structure holding the bad count. It is not
        // followed by further messages from the readers around it.
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.what;
    }

    sink.clear();
    // A count of zero is a valid file: the load succeeds with no parts and no message.
    write("FNPARTS.DAT", int32Bytes(0));
    EXPECT_EQ(NsLoad_FNPARTS(count, parts, 1), 1);
    EXPECT_EQ(count, 0);
    // With no bytes at all the count itself cannot be read, which is an error, unlike a count of
    // zero.
    inst.writeFile(dataFile("FNPARTS.DAT"), "");
    EXPECT_EQ(NsLoad_FNPARTS(count, parts, 1), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Number of FNPARTS.DAT read error"});
}

TEST_F(FnPartsTest, RotatedPartRecords) {
    // The different seeds give the two records different bytes, so swapped or shifted records fail
    // the comparison.
    const std::vector<r_cPart> records = {patterned<r_cPart>(1), patterned<r_cPart>(2)};
    write("FNPARTSR.DAT", datalibtest::countedFile(2, records));
    r_cPart read[3];
    // The fill value shows which records the reader wrote to: with a count of two, the third must
    // keep it.
    std::memset(read, 0x5A, sizeof read);
    int count = -1;
    ASSERT_EQ(NsLoad_FNPARTSR(count, read, 3), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytesOf(read[0]), bytesOf(records[0]));
    EXPECT_EQ(bytesOf(read[1]), bytesOf(records[1]));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&read[2])[0], 0x5A); // untouched
    EXPECT_TRUE(sink.records().empty());

    // More records than the room: refused before anything is read.
    std::memset(read, 0x5A, sizeof read);
    EXPECT_EQ(NsLoad_FNPARTSR(count, read, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&read[0])[0], 0x5A);
    EXPECT_EQ(sink.records().size(), 1u);

    sink.clear();
    // The count of three fits the room, so it passes that check, and the load fails when it comes
    // to the third record, which the file does not have.
    write("FNPARTSR.DAT", datalibtest::countedFile(3, records));
    EXPECT_EQ(NsLoad_FNPARTSR(count, read, 3), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"r_cPart read error"});
    sink.clear();
    // Two bytes are too few for the four-byte count.
    write("FNPARTSR.DAT", "xy");
    EXPECT_EQ(NsLoad_FNPARTSR(count, read, 3), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Number of FNPARTSR.DAT read error"});

    // A missing file is no error the reader reports.
    sink.clear();
    // The library's path is a Windows one; host turns it into the path std::remove needs.
    std::remove(inst.host(dataFile("FNPARTSR.DAT")).c_str());
    EXPECT_EQ(NsLoad_FNPARTSR(count, read, 3), 0);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(FnPartsTest, LocationFileOpensWithItsCount) {
    NsFnLocRecord r = patterned<NsFnLocRecord>(3);
    write("FNLOC.DAT", datalibtest::countedFile(2, std::vector<NsFnLocRecord>{r, r}));
    FILE* stream = nullptr;
    int count = -1;
    // On success the stream stands just behind the count, so the next fread gives the first
    // record. The caller has to close it.
    ASSERT_EQ(NsOpen_r_FNLOC(stream, count), 1);
    EXPECT_EQ(count, 2);
    NsFnLocRecord read{};
    ASSERT_EQ(std::fread(&read, sizeof read, 1, stream), 1u);
    EXPECT_EQ(bytesOf(read), bytesOf(r));
    std::fclose(stream);
    EXPECT_TRUE(sink.records().empty());

    struct Case {
        std::string bytes;
        std::string message;
    };
    // The three cases are a count cut short, a negative count, and a count of two with one record
    // behind it. The last shows that the length is checked at the open, before the caller reads a
    // record.
    const Case cases[] = {
        {"ab", "Number of FNLOC.DAT read error"},
        {int32Bytes(-1), dataFile("FNLOC.DAT") + ": broken file (record count -1, negative)"},
        {int32Bytes(2) + bytesOf(r), dataFile("FNLOC.DAT") +
                                         ": broken file (record count 2, the file ends after 1 "
                                         "records)"},
    };
    for (const Case& c : cases) {
        sink.clear();
        write("FNLOC.DAT", c.bytes);
        EXPECT_EQ(NsOpen_r_FNLOC(stream, count), 0);
        // The variable still held the stream closed above, so null here shows that the function
        // itself clears it when it fails.
        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
    sink.clear();
    // Unlike FNPARTSR.DAT, a missing location file is reported, with the system's error text after
    // the path.
    std::remove(inst.host(dataFile("FNLOC.DAT")).c_str());
    EXPECT_EQ(NsOpen_r_FNLOC(stream, count), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{dataFile("FNLOC.DAT") + ": No such file or directory"});
}

} // namespace
