// The simulator stand-in: its buffers in and out, the interpreter's errors and the hit checks as
// error records (never a message box), and make_DB_by_pattern, whose footprints of a pattern line
// are those the simulation drew for it, moved by the shift.
#include "outside/simtrace/simtrace.h"

#include "datalib/nsmachinerecords.h"

#include "samples/tests/samplefixture.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kInp = "C:\\KTV9R\\INP\\";

// The nine words of a trace: string 1 the program's base, string 3 the family.
struct Words {
    explicit Words(const std::string& base, const char* family = "0") {
        std::strncpy(text[1].data(), base.c_str(), kSimWordSize - 1);
        std::strncpy(text[3].data(), family, kSimWordSize - 1);
        for (int i = 0; i < kSimWordSlots; ++i)
            pointers[static_cast<std::size_t>(i)] = text[static_cast<std::size_t>(i)].data();
    }
    std::array<std::array<char, kSimWordSize>, kSimWordSlots> text{};
    std::array<char*, kSimWordSlots> pointers{};
};

// An object whose buffers are freed with it (the caller's part of the contract).
struct TracedObject : NcReplay {
    ~TracedObject() {
        std::free(records);
        std::free(line_index);
        std::free(errors);
        std::free(line_records);
    }
};

class SimTraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = sampletest::copyOfSample(folder);
        inst = std::make_unique<testsupport::Installation>(root);
    }
    // A program with a machine/tool file of M1's whole turret (PLATE-A's head and machine record,
    // the stations of M1.PAR).
    void writeProgram(const std::string& base, const std::string& text) {
        inst->writeFile(base + ".GCD", text);
        const std::string gmt = inst->readFile(std::string(kInp) + "PLATE-A.GMT");
        const std::string par = inst->readFile("C:\\KTV9R\\PERM\\M1.PAR");
        NsGmtHead head;
        std::memcpy(&head, gmt.data(), sizeof head);
        std::string tools;
        std::int16_t count = 0;
        for (std::size_t at = 434; at + 64 <= par.size() - 1024; at += 64) {
            std::int16_t number;
            std::memcpy(&number, par.data() + at, 2);
            if (number != 0) {
                tools += par.substr(at, 64);
                ++count;
            }
        }
        head.tool_count = count;
        std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
        inst->writeFile(base + ".GMT", bytes + gmt.substr(252, 434) + tools);
    }
    // Traces a program; the object keeps the results.
    void trace(TracedObject& object, Words& words) {
        object.words = words.pointers.data();
        object.word_count = kSimWordSlots;
        EXPECT_EQ(object.PunchTrace(), 1);
    }

    testsupport::TempFolder folder;
    std::string root;
    std::unique_ptr<testsupport::Installation> inst;
    testsupport::RecordingSink sink;
};

// The words of a pattern line as the pattern editors parse it (the letters G, X, Y, I, J, P, Q, D,
// K, C, T before the comment; Q takes P's value when absent).
PatternEditRecord patternOf(const std::string& line, const SimLineRecord& lineRecord) {
    PatternEditRecord p{};
    const std::string cut = line.substr(0, line.find('('));
    const char letters[] = {'G', 'X', 'Y', 'I', 'J', 'P', 'Q', 'D', 'C', 'T', 'K'};
    const PatternWord flags[] = {kWordG, kWordX, kWordY, kWordI, kWordJ, kWordP,
                                 kWordQ, kWordD, kWordC, kWordT, kWordK};
    for (std::size_t k = 0; k < sizeof letters; ++k) {
        const std::size_t at = cut.find(letters[k]);
        if (at == std::string::npos)
            continue;
        const double v = std::strtod(cut.c_str() + at + 1, nullptr);
        p.present[flags[k]] = 1;
        switch (letters[k]) {
        case 'G':
            p.g = static_cast<int>(v);
            break;
        case 'X':
            p.x = v;
            break;
        case 'Y':
            p.y = v;
            break;
        case 'I':
            p.i = v;
            break;
        case 'J':
            p.j = v;
            break;
        case 'P':
            p.p = v;
            break;
        case 'Q':
            p.q = v;
            break;
        case 'D':
            p.d = v;
            break;
        case 'C':
            p.c = v;
            break;
        case 'T':
            p.t = static_cast<int>(v);
            break;
        default:
            p.k = static_cast<int>(v);
            break;
        }
    }
    if (!p.present[kWordQ])
        p.q = p.p;
    p.line = lineRecord;
    return p;
}

// Every pattern line the simulation gave a line record is drawn again by make_DB_by_pattern from
// its words and line record: the same footprints (within a unit of the rounding), moved by the
// shift.
TEST_F(SimTraceTest, PatternFootprintsAreThoseOfTheSimulation) {
    const std::vector<std::string> lines = {
        "(PATTERNS OF EVERY EDITABLE KIND)",
        "G92X2000.Y1000.",
        "G90X40.Y60.T103",
        "G28I20.J0K3",
        "G28I-15.J30.K2",
        "G70X300.Y300.",
        "G66I120.J90.P30.Q5.T211",
        "G66I-80.J0.P30.Q5.D2.T210",
        "G66I60.J45.P30.Q-5.T210(EDGE)",
        "X100.Y30.T111",
        "X200.Y100.C30.T305",
        "G72X300.Y200.",
        "G66I100.J0.P50.Q5.C45.T305",
        "G50",
    };
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    const std::string base = std::string(kInp) + "PATTERNS";
    writeProgram(base, text);
    TracedObject sim;
    Words words(base);
    trace(sim, words);
    ASSERT_EQ(sim.line_count, static_cast<int>(lines.size()));
    EXPECT_EQ(sim.error_count, 0);
    int checked = 0;
    for (int i = 0; i < sim.line_count; ++i) {
        const SimLineIndexEntry& e = sim.line_index[i];
        if (e.line_record < 0)
            continue;
        ++checked;
        SCOPED_TRACE(lines[static_cast<std::size_t>(i)]);
        for (const std::array<double, 2> shift : {std::array<double, 2>{0, 0}, {1000, -500}}) {
            PatternEditRecord pattern =
                patternOf(lines[static_cast<std::size_t>(i)], sim.line_records[e.line_record]);
            pattern.shift_x = shift[0];
            pattern.shift_y = shift[1];
            TracedObject preview;
            Words two(base);
            std::strncpy(two.text[0].data(), base.c_str(), kSimWordSize - 1);
            preview.words = two.pointers.data();
            preview.word_count = 2;
            ASSERT_EQ(preview.make_DB_by_pattern(&pattern), 1);
            ASSERT_EQ(preview.record_count, e.record_count);
            const double dx = shift[0] * 0.001, dy = shift[1] * 0.001;
            for (int k = 0; k < e.record_count; ++k) {
                const SimDrawRecord& a = sim.records[e.first_record + k];
                const SimDrawRecord& b = preview.records[k];
                EXPECT_EQ(b.type, a.type) << k;
                EXPECT_EQ(b.pen, a.pen) << k;
                EXPECT_EQ(b.substep, a.substep) << k;
                for (const auto& [got, want] : {std::pair{+b.start_x, a.start_x + dx},
                                                {+b.start_y, a.start_y + dy},
                                                {+b.end_x, a.end_x + dx},
                                                {+b.end_y, a.end_y + dy}})
                    EXPECT_NEAR(got, a.type == kSimCircle ? 0.0 : want, 0.0011) << k;
                if (a.type == kSimCircle || a.type == kSimArc) {
                    EXPECT_NEAR(b.centre_x, a.centre_x + dx, 0.0011) << k;
                    EXPECT_NEAR(b.centre_y, a.centre_y + dy, 0.0011) << k;
                }
            }
        }
    }
    EXPECT_EQ(checked, 9);

    // A kind the editors do not edit draws nothing.
    PatternEditRecord other{};
    other.line.kind = 79;
    TracedObject none;
    Words two(base);
    std::strncpy(two.text[0].data(), base.c_str(), kSimWordSize - 1);
    none.words = two.pointers.data();
    none.word_count = 2;
    EXPECT_EQ(none.make_DB_by_pattern(&other), 0);
    EXPECT_EQ(none.records, nullptr);
    EXPECT_TRUE(sink.records().empty());
}

// The object's buffers come back from the caller and are reused; a program the interpreter stops
// is drawn up to its error, which becomes an error record on its line; the lines after it have
// entries without records.
TEST_F(SimTraceTest, InterpreterErrorsBecomeErrorRecordsOfTheirLine) {
    const std::string base = std::string(kInp) + "STOPS";
    writeProgram(base, "G92X500.Y300.\nG90X10.Y10.T101\nX20.\nW5\nX30.\nG50\n");
    TracedObject object;
    Words words(base);
    trace(object, words);
    ASSERT_EQ(object.line_count, 6);
    EXPECT_EQ(object.line_index[2].record_count, 1);
    EXPECT_EQ(object.line_index[4].record_count, 0) << "not reached";
    ASSERT_EQ(object.error_count, 1);
    EXPECT_EQ(object.errors[0].line, 4);
    EXPECT_EQ(object.errors[0].code, 188);
    EXPECT_EQ(object.errors[0].over_travel, 0);
    EXPECT_TRUE(sink.records().empty());

    // Traced again into its own buffers (in/out): the same results.
    SimDrawRecord* before = object.records;
    writeProgram(base, "G92X500.Y300.\nG90X10.Y10.T101\nG50\n");
    trace(object, words);
    EXPECT_EQ(object.records, before) << "the larger buffer is kept";
    EXPECT_EQ(object.record_count, 1);
    EXPECT_EQ(object.line_count, 3);
    EXPECT_EQ(object.error_count, 0);
}

// The set-up's messages (a program without its machine/tool file) become error records of line 0;
// nothing is shown.
TEST_F(SimTraceTest, SetUpMessagesBecomeErrorRecords) {
    const std::string base = std::string(kInp) + "NOGMT";
    inst->writeFile(base + ".GCD", "G90X10.Y10.T101\nG50\n");
    TracedObject object;
    Words words(base);
    object.words = words.pointers.data();
    object.word_count = kSimWordSlots;
    EXPECT_EQ(object.PunchTrace(), 0);
    EXPECT_EQ(object.line_count, 2);
    EXPECT_EQ(object.record_count, 0);
    ASSERT_GE(object.error_count, 1);
    EXPECT_EQ(object.errors[0].line, 0);
    EXPECT_EQ(nsfield::str(object.errors[0].text).rfind("Error open file", 0), 0u)
        << object.errors[0].text;
    EXPECT_TRUE(sink.records().empty());
}

// A hit beyond the X travel and a hit in a clamp zone are error records of their lines, once per
// line and error, marked as over-travel.
TEST_F(SimTraceTest, HitsOutsideTheTravelOrInAClampZoneAreReported) {
    const std::string base = std::string(kInp) + "CHECKS";
    writeProgram(base, "G92X3200.Y1250.\nG05I400.J1400.\nG05I400.J1400.\nG90X400.Y10.T103\n"
                       "X3100.Y500.\nG28I10.J0K3\nX500.Y500.\nG50\n");
    TracedObject object;
    Words words(base);
    trace(object, words);
    ASSERT_EQ(object.error_count, 3);
    const struct {
        int line, code;
        std::int32_t x, y;
    } expected[] = {{4, 200, 40000, 1000}, {5, 160, 310000, 50000}, {6, 160, 311000, 50000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(object.errors[i].line, expected[i].line) << i;
        EXPECT_EQ(object.errors[i].code, expected[i].code) << i;
        EXPECT_EQ(object.errors[i].x, expected[i].x) << i;
        EXPECT_EQ(object.errors[i].y, expected[i].y) << i;
        EXPECT_EQ(object.errors[i].over_travel, 1) << i;
    }
    EXPECT_EQ(nsfield::str(object.errors[1].text), "Hit outside the travel limits (X high)");
    EXPECT_EQ(nsfield::str(object.errors[0].text), "Hit inside a clamp zone");
    EXPECT_TRUE(sink.records().empty());
}

// A work copy without a .GCD beside its .ZRN (a shear pattern of the nested pattern mode) is read
// as a shear program, as a prepared shear pattern is.
TEST_F(SimTraceTest, ShearProgramWithoutGcdIsReadAsShear) {
    const std::string base = std::string(kInp) + "ONLYZRN";
    inst->writeFile(base + ".ZRN", " \nG92X183000Y127000\nG90X60000Y30000M401\n");
    TracedObject object;
    Words words(base, "2");
    trace(object, words);
    ASSERT_EQ(object.line_count, 3);
    ASSERT_EQ(object.line_index[2].line_record, 0);
    EXPECT_EQ(object.line_records[0].m_code, 401);
    EXPECT_EQ(object.line_index[2].record_count, 2);
}

} // namespace
