// Tests of the sample sources' reader: values with units, fields set by name, errors that name
// the line at fault.
#include "samples/src/recordfields.h"
#include "samples/src/sourcetext.h"

#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Packed record fields are compared by value (gtest would bind a reference to them).
template <class T> T byValueSourcetext(T field) {
    return field;
}

using sample::Value;

TEST(SampleSources, ValuesWithUnitsCharactersAndTexts) {
    struct Case {
        const char* text;
        Value::Kind kind;
        std::int64_t number;
        bool ok;
    };
    const Case cases[] = {
        {"2", Value::Kind::Number, 2, true},
        {"-7", Value::Kind::Number, -7, true},
        {"3 mm", Value::Kind::Number, 3000, true},
        {"1.2345 mm", Value::Kind::Number, 1235, true}, // the system's rounding to thousandths
        {"-1.2345 mm", Value::Kind::Number, -1235, true},
        {"90 deg", Value::Kind::Number, 90000, true},
        {"70 %", Value::Kind::Number, 70000, true},
        {"'U'", Value::Kind::Char, 0, true},
        {"\"METR\"", Value::Kind::Text, 0, true},
        {"\"\"", Value::Kind::Text, 0, true},
        {"1.5", Value::Kind::Number, 0, false}, // a fraction needs a unit
        {"3 inch", Value::Kind::Number, 0, false},
        {"abc", Value::Kind::Number, 0, false},
        {"", Value::Kind::Number, 0, false},
    };
    for (const Case& c : cases) {
        Value v;
        std::string error;
        EXPECT_EQ(sample::parseValue(c.text, v, error), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.kind == Value::Kind::Number) {
            EXPECT_EQ(v.number, c.number) << c.text;
        }
    }
    Value v;
    std::string error;
    ASSERT_TRUE(sample::parseValue("'U'", v, error));
    EXPECT_EQ(v.character, 'U');
    ASSERT_TRUE(sample::parseValue("\"METR\"", v, error));
    EXPECT_EQ(v.text, "METR");
}

// Sets a field of a record by name and returns the error (empty on success).
template <class R>
std::string assign(R& record, const std::vector<sample::FieldSpec>& table, const char* key,
                   const char* value) {
    Value v;
    std::string error;
    if (!sample::parseValue(value, v, error))
        return error;
    unsigned char bytes[sizeof(R)];
    std::memcpy(bytes, &record, sizeof(R));
    if (!sample::assignField(bytes, sizeof(R), table, key, v, error))
        return error;
    std::memcpy(&record, bytes, sizeof(R));
    return {};
}

TEST(SampleSources, FieldsByNameLandOnTheirBytes) {
    NsSetupRecord setup{};
    EXPECT_EQ(assign(setup, sample::setupFields(), "nest_type", "2"), "");
    EXPECT_EQ(assign(setup, sample::setupFields(), "part_gap_x", "3 mm"), "");
    EXPECT_EQ(assign(setup, sample::setupFields(), "common_cut_priority", "'U'"), "");
    EXPECT_EQ(assign(setup, sample::setupFields(), "output_dir", "\"JOB1\""), "");
    EXPECT_EQ(byValueSourcetext(setup.nest_type), 2);
    EXPECT_EQ(byValueSourcetext(setup.part_gap_x), 3000);
    EXPECT_EQ(byValueSourcetext(setup.common_cut_priority), 'U');
    EXPECT_EQ(nsfield::str(setup.output_dir), "JOB1");
    EXPECT_EQ(byValueSourcetext(setup.part_gap_y), 0); // the neighbours stay as they were
    EXPECT_EQ(byValueSourcetext(setup.o_number), 0);

    _machine m{};
    EXPECT_EQ(assign(m, sample::machineFields(), "x_high[0-8]", "3000 mm"), "");
    EXPECT_EQ(assign(m, sample::machineFields(), "y_high[2]", "1500 mm"), "");
    EXPECT_EQ(assign(m, sample::machineFields(), "unit", "\"METR\""), ""); // fills all 4 bytes
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(byValueSourcetext(m.x_high[k]), 3000000) << k;
    EXPECT_EQ(byValueSourcetext(m.x_high[9]), 0);
    EXPECT_EQ(byValueSourcetext(m.y_high[2]), 1500000);
    EXPECT_EQ(byValueSourcetext(m.y_high[1]), 0);
    EXPECT_EQ(std::string(m.unit, 4), "METR");
    EXPECT_EQ(byValueSourcetext(m.model_digit), 0);

    NsFnConfRecord conf{};
    EXPECT_EQ(assign(conf, sample::fnConfFields(), "gap_a", "3"), "");
    EXPECT_EQ(byValueSourcetext(conf.gap_a), 3);
    EXPECT_EQ(byValueSourcetext(conf.array_margin), 0);
}

TEST(SampleSources, FieldErrors) {
    _machine m{};
    NsSetupRecord setup{};
    struct Case {
        const char* key;
        const char* value;
        const char* error;
    };
    const Case machineCases[] = {
        {"no_such_field", "1", "no field no_such_field"},
        {"x_high[15]", "1 mm", "index outside the field: x_high[15]"},
        {"x_high[3-2]", "1 mm", "bad field index: x_high[3-2]"},
        {"x_high", "1 mm", "an array field needs an index: x_high"},
        {"size_x[0]", "1 mm", "index outside the field: size_x[0]"},
        {"model", "\"TOOLONG99\"", "text too long for model"},
        {"model", "5", "model takes a text"},
        {"station_count", "70000", "value does not fit station_count"},
    };
    for (const Case& c : machineCases)
        EXPECT_EQ(assign(m, sample::machineFields(), c.key, c.value), c.error) << c.key;
    // A NUL-terminated text keeps room for its terminator.
    EXPECT_EQ(assign(setup, sample::setupFields(), "output_dir",
                     "\"123456789012345678901234567890123456789012\""),
              "text too long for output_dir");
    _machine untouched{};
    EXPECT_EQ(std::memcmp(&m, &untouched, sizeof m), 0);
}

TEST(SampleSources, ASourceErrorNamesItsLine) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/bad.txt";
    std::ofstream(path) << "# a comment\n\nnest_type = 2   # free shape\nclamp1 = 400 yards\n";
    std::vector<sample::SourceLine> lines;
    std::string error;
    ASSERT_TRUE(sample::readSource(path, lines, error)) << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].key, "nest_type");
    EXPECT_EQ(lines[0].value, "2");
    NsSetupRecord setup{};
    EXPECT_FALSE(sample::applySource(setup, sample::setupFields(), lines, path, error));
    EXPECT_EQ(error, path + ":4: unknown unit: yards");
}

// The part programs of the sample keep to the punch dialect that both the G-code interpreter and
// the converters read: a G92 block with the blank first, the program end G50 last, only the
// statements below with their words, lengths written with a decimal point (a plain number would
// be read in hundredths of a millimetre), lines within the interpreter's 127 characters.
TEST(SamplePartPrograms, KeepToTheReadersDialect) {
    // G code -> the words its block must carry.
    const std::map<int, std::string> statements = {
        {92, "XY"},   {90, "XY"},   {70, "XY"},  {28, "IJK"},   {26, "IJK"},  {29, "IJPK"},
        {36, "IPJK"}, {66, "IJPQ"}, {67, "IJP"}, {78, "IJKPQ"}, {79, "IJPQ"}, {50, ""}};
    int programs = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(NST_SAMPLE_SOURCES) + "/parts")) {
        if (entry.path().extension() != ".GCD")
            continue;
        ++programs;
        std::ifstream in(entry.path());
        std::string line;
        std::vector<int> codes;
        while (std::getline(in, line)) {
            SCOPED_TRACE(entry.path().filename().string() + ": " + line);
            EXPECT_LE(line.size(), 127u);
            if (line.empty() || line[0] == '(')
                continue;
            // Words of the block: a letter and its number.
            std::map<char, std::string> words;
            int g = -1;
            for (std::size_t i = 0; i < line.size();) {
                if (line[i] == ' ') {
                    ++i;
                    continue;
                }
                ASSERT_TRUE(std::isupper(static_cast<unsigned char>(line[i])));
                std::size_t j = i + 1;
                while (j < line.size() && line[j] != ' ')
                    ++j;
                const std::string number = line.substr(i + 1, j - i - 1);
                if (line[i] == 'G')
                    g = std::stoi(number);
                else
                    words[line[i]] = number;
                i = j;
            }
            if (g < 0) {
                EXPECT_TRUE(words.count('X') || words.count('Y')); // a plain hit
            } else {
                ASSERT_TRUE(statements.count(g)) << "G" << g;
                for (char w : statements.at(g))
                    EXPECT_TRUE(words.count(w)) << "G" << g << " without " << w;
                codes.push_back(g);
            }
            for (const auto& [letter, number] : words) {
                // Lengths and angles carry their decimal point; counts (K of the hole patterns,
                // P of the grids) and tool numbers do not.
                const bool count = (letter == 'K' && g != 78 && g != 66) ||
                                   (letter == 'P' && g == 36) || letter == 'T';
                if (!count) {
                    EXPECT_NE(number.find('.'), std::string::npos) << letter << number;
                }
                if (letter == 'T') {
                    EXPECT_EQ(number.size(), 3u) << number;
                }
            }
        }
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), 92) << entry.path();
        EXPECT_EQ(codes.back(), 50) << entry.path();
    }
    EXPECT_EQ(programs, 6);
}

} // namespace
