// Tests of the bin table of the current machine and the distinct stock materials.
#include "workbench/entry/tests/fixture.h"

#include <clocale>
#include <cstdlib>

using entrytest::bytesOf;
using entrytest::EntryTest;

namespace {

// The tests build the bin file and the stock file themselves and compare the parsed numbers and
// the lines a dialog would show. writeBins replaces BLANKRUN.CHC, whose lines come from binLine,
// and listBins gathers what ListBins passes to its callback together with its result. The current
// machine's unit decides which section of the bin file is read, so the same file gives other bins
// after the unit changes.
class DialogListsTest : public EntryTest {
  protected:
    void writeBins(const std::string& text) {
        inst.writeFile(inst.folder("FMS_BIN") + "BLANKRUN.CHC", text);
    }
    std::vector<std::string> listBins(int& result) {
        std::vector<std::string> lines;
        result = ListBins([&lines](const std::string& line) { lines.push_back(line); });
        return lines;
    }
};

// A bin line with the X range at column 3 and the Y range at column 28.
std::string binLine(const std::string& bin, const std::string& x, const std::string& y) {
    // The Y range is appended at column 28, which leaves 3 characters for the bin and 25 for the X
    // range; a longer X range would push Y out of its column.
    std::string line(28, ' ');
    line.replace(0, bin.size(), bin);
    line.replace(3, x.size(), x);
    return line + y + "\r\n";
}

NsStockRecord stock(const char* material, std::int32_t thickness) {
    // Zeroed first, since the whole record is written to the file byte for byte.
    NsStockRecord r{};
    nsfield::setText(r.material, material, nsfield::Terminator::Optional);
    r.thickness = thickness;
    return r;
}

} // namespace

TEST_F(DialogListsTest, BinsOfTheMachinesUnitSection) {
    // Only bins 12 and 8 count: bin 0 is skipped, and so is the line after *END. Bin 8 has blanks
    // instead of a dash between its X numbers and is still read as 10 to 30.
    writeBins("*BIN NO INCH\r\n" + binLine("3", "1.0-2.0", "3.0-4.0") + "*BIN NO MM\r\n" +
              binLine("12", "100.0-200.0", "50.0-80.0") + binLine("0", "1-2", "3-4") +
              binLine("8", "10.0       30.0", "40.0-50.0") + "*END\r\n" +
              binLine("9", "1-2", "3-4"));
    std::vector<BinEntry> bins;
    int n = 0;
    ASSERT_EQ(ReadBinTable(bins), 2);
    EXPECT_EQ(bins[0].bin, 12);
    // Lengths are kept in thousandths of the unit, so 100.0 becomes 100000.
    EXPECT_EQ(bins[0].xFrom, 100000);
    EXPECT_EQ(bins[0].xTo, 200000);
    EXPECT_EQ(bins[0].yFrom, 50000);
    EXPECT_EQ(bins[0].yTo, 80000);
    EXPECT_EQ(bins[1].bin, 8);
    EXPECT_EQ(bins[1].xTo, 30000);
    EXPECT_EQ(bins[1].yTo, 50000);
    EXPECT_EQ(listBins(n), (std::vector<std::string>{"12\t100.00  -\t200.00\t 50.00  -\t 80.00",
                                                     " 8\t 10.00  -\t 30.00\t 40.00  -\t 50.00"}));
    EXPECT_EQ(n, 2);

    // With 'E' the inch section is used, and the vector is filled afresh: bin 3 is now entry 0.
    NsCurMachineRecord().unit[0] = 'E';
    ASSERT_EQ(ReadBinTable(bins), 1);
    EXPECT_EQ(bins[0].bin, 3);
    EXPECT_EQ(bins[0].yTo, 4000);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(DialogListsTest, ThirtyBinsAtMostAndNumbersFromAnyLocale) {
    std::string file = "*BIN NO MM\n";
    // One bin more than the table takes, each with a Y range of numbers that cannot be used.
    for (int i = 1; i <= 31; ++i)
        file += binLine(std::to_string(i), "1.5-2.5", "inf-1e300");
    writeBins(file);
    // Copied into a string, because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German uses a decimal comma, so a parser that follows the locale would stop at the point and
    // read 1.5 as 1.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "the de_DE.UTF-8 locale is missing";
        GTEST_SKIP() << "the de_DE.UTF-8 locale is missing";
    }
    int n = 0;
    const std::vector<std::string> lines = listBins(n);
    // Put back before the checks, as a failing ASSERT would leave the test with the German locale
    // still set.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(n, 30);
    ASSERT_EQ(lines.size(), 30u);
    // Lengths that are no finite number within range read as 0.
    EXPECT_EQ(lines[0], " 1\t  1.50  -\t  2.50\t  0.00  -\t  0.00");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Overflow bin data"});
}

TEST_F(DialogListsTest, AMissingBinFileShowsItsPath) {
    int n = 0;
    EXPECT_TRUE(listBins(n).empty());
    // -1 sets a file that cannot be opened apart from a table without bins.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{inst.folder("FMS_BIN") +
                                                     "BLANKRUN.CHC: No such file or directory"});
}

TEST_F(DialogListsTest, DistinctStockMaterials) {
    // The file begins with the number of records, here the five that follow.
    std::string file = bytesOf(std::int32_t{5});
    // A material is repeated only if its thickness matches too. The last SPC 1200 is dropped
    // although LONGNAME stands between it and its twin, so more than the neighbouring record is
    // compared.
    for (const NsStockRecord& r : {stock("SPC", 1000), stock("SPC", 1000), stock("SPC", 1200),
                                   stock("LONGNAME", 1500), stock("SPC", 1200)})
        file += bytesOf(r);
    inst.writeFile(dataFile("STOCKENROLL.DAT"), file);
    std::vector<std::string> lines, materials;
    std::vector<double> thicknesses;
    const int n = ListStockMaterials(
        [&](const std::string& line, const std::string& material, double thickness) {
            lines.push_back(line);
            materials.push_back(material);
            thicknesses.push_back(thickness);
        });
    EXPECT_EQ(n, 3);
    // Names are padded to six characters; the longer LONGNAME takes its two extra ones from the
    // blanks after the thickness, which keeps the lines equally long.
    EXPECT_EQ(lines, (std::vector<std::string>{" 1\tSPC   \t1.000     ", " 2\tSPC   \t1.200     ",
                                               " 3\tLONGNAME\t1.500   "}));
    EXPECT_EQ(materials, (std::vector<std::string>{"SPC", "SPC", "LONGNAME"}));
    EXPECT_EQ(thicknesses, (std::vector<double>{1.0, 1.2, 1.5}));
}
