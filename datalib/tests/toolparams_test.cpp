// Tests of the tool parameter files .TL1 and .TL3: the record search by material and thickness,
// its failures, and the three tables filled from the two records.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "testsupport/fixtures/laserfiles.h"

#include <filesystem>

using datalibtest::bytesOf;
using datalibtest::DataLibTest;

namespace {

// A .TL1 record whose table values tell their position: C value i is 1000 i + t / 100 (in
// ten-thousandths), B values 100 + i and 200 + i.
std::string tl1Record(std::int32_t thickness) {
    NsTl1Record r{};
    r.thickness = thickness;
    for (int i = 0; i < 10; ++i)
        r.table_c[i] = 1000 * i + thickness / 100;
    for (int i = 0; i < 5; ++i) {
        r.table_b_first[i] = 100 + i;
        r.table_b_second[i] = -(200 + i);
    }
    return bytesOf(r);
}

// A .TL3 record: group g value c is 100 g + c (thousandths), code c is -(10 g + c).
std::string tl3Record(std::int32_t thickness) {
    NsTl3Record r{};
    r.thickness = thickness;
    for (int g = 0; g < 6; ++g) {
        NsTl3Group group{};
        for (int c = 0; c < 6; ++c) {
            group.values[c] = 100 * g + c;
            group.codes[c] = static_cast<std::int16_t>(-(10 * g + c));
        }
        r.groups[g] = group;
    }
    return bytesOf(r);
}

class ToolParamsTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
        inst.setMachine("File Path", "Save Punch KTV9R", "C:\\KTV9R");
    }

    std::string punchFile(const char* extension) const {
        return "C:\\KTV9R\\PARAM\\TESTM." + std::string(extension);
    }

    // Both files of the punch machine TESTM: aluminium first, then SPCC at three thicknesses.
    void writeFiles() {
        const fixtures::TlMaterial alu{"AL", {tl1Record(2000)}};
        inst.writeFile(punchFile("TL1"),
                       fixtures::tlFileBytes(
                           {alu, {"SPCC", {tl1Record(800), tl1Record(1000), tl1Record(1200)}}}));
        inst.writeFile(
            punchFile("TL3"),
            fixtures::tlFileBytes({{"AL", {tl3Record(2000)}},
                                   {"SPCC", {tl3Record(800), tl3Record(1000), tl3Record(1200)}}}));
    }

    NsTlTableA a;
    NsTlTableB b;
    NsTlTableC c;

    void fillTables() {
        std::memset(&a, 0x77, sizeof a);
        std::memset(&b, 0x77, sizeof b);
        std::memset(&c, 0x77, sizeof c);
    }
    bool tablesCleared() const {
        const std::string zeroA(sizeof a, '\0'), zeroB(sizeof b, '\0'), zeroC(sizeof c, '\0');
        return bytesOf(a) == zeroA && bytesOf(b) == zeroB && bytesOf(c) == zeroC;
    }
};

} // namespace

TEST_F(ToolParamsTest, TablesFromBothRecordsOfTheMaterialAndThickness) {
    writeFiles();
    fillTables();
    ASSERT_EQ(NsReadTlParameters("spcc", 1.0, "TESTM", 0, a, b, c), 1);
    // Rows in the group order 4, 40, 112, 76, 148, 184.
    const int groupOfRow[6] = {0, 1, 3, 2, 4, 5};
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col) {
            const int g = groupOfRow[row];
            EXPECT_DOUBLE_EQ(+a.values[row][col], (100 * g + col) * 0.001) << row << "," << col;
            EXPECT_EQ(+a.codes[row][col], -(10 * g + col)) << row << "," << col;
        }
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(+b.first[i], (100 + i) * 0.0001);
        EXPECT_EQ(+b.numbers[i], 201 + i);
        EXPECT_DOUBLE_EQ(+b.second[i], -(200 + i) * 0.0001);
    }
    const std::string bytesB = bytesOf(b);
    EXPECT_EQ(bytesB.substr(40, 8), std::string(8, '\0'));
    EXPECT_EQ(bytesB.substr(68, 4), std::string(4, '\0'));
    EXPECT_EQ(bytesB.substr(112, 8), std::string(8, '\0'));
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(+c.values[i], (1000 * i + 10) * 0.0001); // the 1000 record
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolParamsTest, ThicknessInThousandthsFindsOnlyAnExactRecord) {
    writeFiles();
    struct Case {
        double thickness;
        int found;
        double firstC; // table C value 0: thickness / 100 ten-thousandths
    };
    const Case cases[] = {{1.0, 1, 0.001},  {0.9995, 1, 0.001}, {1.2, 1, 0.0012},
                          {0.8, 1, 0.0008}, {1.1, 0, 0.0},      {0.9994, 0, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.thickness);
        fillTables();
        EXPECT_EQ(NsReadTlParameters("SPCC", k.thickness, "TESTM", 0, a, b, c), k.found);
        EXPECT_DOUBLE_EQ(+c.values[0], k.firstC);
        if (!k.found) {
            EXPECT_TRUE(tablesCleared());
        }
    }
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolParamsTest, MissingPiecesGiveZeroAndClearedTables) {
    // The material is in .TL1 only: no message, the tables stay cleared.
    inst.writeFile(punchFile("TL1"), fixtures::tlFileBytes({{"SPCC", {tl1Record(1000)}}}));
    inst.writeFile(punchFile("TL3"), fixtures::tlFileBytes({{"AL", {tl3Record(1000)}}}));
    fillTables();
    EXPECT_EQ(NsReadTlParameters("SPCC", 1.0, "TESTM", 0, a, b, c), 0);
    EXPECT_TRUE(tablesCleared());
    // No .TL1 for the machine, and the laser folder has none: silent.
    fillTables();
    EXPECT_EQ(NsReadTlParameters("SPCC", 1.0, "OTHER", 0, a, b, c), 0);
    EXPECT_TRUE(tablesCleared());
    EXPECT_EQ(NsReadTlParameters("SPCC", 1.0, "TESTM", 1, a, b, c), 0);
    EXPECT_TRUE(sink.records().empty());

    // The laser folder setting, then no setting at all.
    inst.writeFile("C:\\KTV9R\\LASER\\PARAM\\TESTL.TL1",
                   fixtures::tlFileBytes({{"SPCC", {tl1Record(1000)}}}));
    inst.writeFile("C:\\KTV9R\\LASER\\PARAM\\TESTL.TL3",
                   fixtures::tlFileBytes({{"SPCC", {tl3Record(1000)}}}));
    EXPECT_EQ(NsReadTlParameters("SPCC", 1.0, "TESTL", 1, a, b, c), 1);
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "LASER");
    nstsettings::remove(nstsettings::Layer::User, "File Path", "LASER");
    EXPECT_EQ(NsReadTlParameters("SPCC", 1.0, "TESTL", 1, a, b, c), 0);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolParamsTest, BrokenFilesAreReportedByKind) {
    const std::string path = punchFile("TL3");
    NsTlMaterial negative{};
    nsfield::setText(negative.material, "SPCC");
    negative.record_count = 1;
    negative.first_record = -5;
    NsTlHead oneMaterial{};
    oneMaterial.version = kNsTlVersion;
    oneMaterial.material_count = 1;
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
        std::string message;
    };
    const std::string good =
        fixtures::tlFileBytes({{"AL", {tl3Record(1000)}}, {"SPCC", {tl3Record(1000)}}});
    const Case cases[] = {
        {"no file", "", "TL3 file open error"},
        {"short head", good.substr(0, 20), "TL3 file header read error"},
        {"version 100", fixtures::tlFileBytes({{"SPCC", {tl3Record(1000)}}}, 100),
         "Unknown version of TL3 file"},
        {"directory cut short", good.substr(0, 32 + 64 + 10), "TL3 file material read error"},
        {"negative first record", bytesOf(oneMaterial) + bytesOf(negative) + tl3Record(1000),
         "TL3 file seek error"},
        // The directory promises more records than the file holds: they are skipped.
        {"records missing", good.substr(0, good.size() - 1), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sink.clear();
        std::filesystem::remove(inst.host(path));
        if (!k.bytes.empty())
            inst.writeFile(path, k.bytes);
        NsTl3Record record{};
        EXPECT_EQ(NsReadTl3Record(path, "SPCC", 1000, record), 0);
        const std::vector<std::string> messages =
            k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.message};
        EXPECT_EQ(sink.texts(), messages);
    }
    // The same texts name the .TL1 file.
    sink.clear();
    inst.writeFile(punchFile("TL1"), fixtures::tlFileBytes({{"SPCC", {tl1Record(1000)}}}, 100));
    NsTl1Record record{};
    EXPECT_EQ(NsReadTl1Record(punchFile("TL1"), "SPCC", 1000, record), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Unknown version of TL1 file"});
}
