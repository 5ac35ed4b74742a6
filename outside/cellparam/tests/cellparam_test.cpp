// The JRW cell parameter stand-in: JRWPARAM.DAT read (the layout editor's way: empty lines,
// commas and blanks) and refused where it stops, written with both units in step, the answer of a
// run without a display, and the dialog offscreen in both units (controls, screenshots, a save,
// a refused value, a file only shown).
#include "outside/cellparam/cellparam.h"
#include "outside/cellparam/cellparamdlg.h"
#include "outside/cellparam/jrwparams.h"

#include "datalib/nsdata.h"
#include "platform/ui/uitest.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace cellparam;

// The cell of the sample installation.
constexpr char kSampleFile[] = "120.0, 60.0\r\n3048.0, 1524.0\r\n20.0\r\n508.0\r\n4400.0\r\n"
                               "2000.0\r\n3\r\nSPCC, 7.85\r\nSUS, 7.93\r\nAL, 2.70\r\n";

// Runs the parameter file functions and the dialog against a sample file in a test installation.
// The fixture writes the setup record before the configuration is read, then places the sample at
// the resolved data path. Two tests call the reader, converter and writer directly; the others go
// through CellParam and judge it by its return value, the messages in the sink and the bytes left
// in the file. Library state is reset before and after each test, so none sees another's
// configuration.
class CellParamTest : public testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        ASSERT_EQ(NsReadConfiguration(), 1);
        NsMakeDataPath("JRWPARAM.DAT", path);
        inst.writeFile(path, kSampleFile);
    }
    void TearDown() override { NsResetLibraryState(); }

    testsupport::Installation inst;
    // Collects the message texts the dialog tests compare.
    testsupport::RecordingSink sink;
    // The path as the program names it; inst.host turns it into the one std::remove needs.
    std::string path;
};

TEST_F(CellParamTest, TheFileIsReadAsTheLayoutEditorReadsIt) {
    // Mixes blank and comma separators, an empty line, whole numbers and bare line feeds. The
    // count is 2 although three materials follow, so "AL, 2.70" must not be read.
    inst.writeFile(path, "120.0 60.0\n\n3048.0,1524.0\n20\n508\n4400\n2000\n2\nSPCC, 7.85\n"
                         "  SUS, 7.93  \nAL, 2.70\n");
    JrwParameters p;
    std::string error;
    ASSERT_TRUE(ReadJrwParameters(path, p, error)) << error;
    EXPECT_EQ(p.tableY[0], 60.0);
    EXPECT_EQ(p.tableX[1], 3048.0);
    EXPECT_EQ(p.palletLoad[1], 2000.0);
    // Only the outer blanks go; the comma and blank inside each material stay.
    EXPECT_EQ(p.materials, (std::vector<std::string>{"SPCC, 7.85", "SUS, 7.93"}));

    const struct {
        const char* text; // nullptr: no file
        const char* error;
    } broken[] = {
        {nullptr, "File open error\n"},
        {"120.0\n3048.0, 1524.0\n", "Invalid value in line 1 of the JRW parameter file\n"},
        {"120.0, 60.0\n3048.0, 1524.0\n20.0\n508.0\n4400.0\n2000.0\n", "line 7"},
        {"120.0, 60.0\n3048.0, 1524.0\n20.0\n508.0\n4400.0\n2000.0\n3\nSPCC, 7.85\n", "line 7"},
        {"120.0, 60.0\n3048.0, 1524.0\n20.0x\n508.0\n4400.0\n2000.0\n0\n", "line 3"},
    };
    // The rows cover no file, a missing table Y, no count line, a count of 3 with one material,
    // and a number with a letter after it.
    for (const auto& c : broken) {
        if (c.text)
            inst.writeFile(path, c.text);
        else
            std::remove(inst.host(path).c_str());
        EXPECT_FALSE(ReadJrwParameters(path, p, error)) << c.error;
        // Looks for a part of the message, since the path follows the text listed in the row.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A changed value changes its other unit's line too; an unchanged one keeps it (4400 lb and
// 2000 kg are not exact conversions and stay so).
TEST_F(CellParamTest, BothUnitsStayInStep) {
    JrwParameters p;
    std::string error;
    ASSERT_TRUE(ReadJrwParameters(path, p, error)) << error;
    UnitValues inch = ValuesOf(p, 0);
    EXPECT_EQ(inch.tableX, 120.0);
    inch.tableX = 100.0;
    SetValues(p, 0, inch);
    // Fetched after the inch change, so it already holds 2540. A copy taken earlier would still
    // hold 3048, differ from the record, and set table X back to 120 inches.
    UnitValues metric = ValuesOf(p, 1);
    EXPECT_EQ(metric.tableX, 2540.0);
    // 762 / 25.4 gives the 30.0 expected on the inch line.
    metric.stackHeight = 762.0;
    SetValues(p, 1, metric);
    ASSERT_TRUE(WriteJrwParameters(path, p, error)) << error;
    // The load lines show that untouched pairs are not recalculated: 4400 lb would convert to
    // 1995.806 kg, not 2000.
    EXPECT_EQ(inst.readFile(path), "100.0, 60.0\r\n2540.0, 1524.0\r\n30.0\r\n762.0\r\n4400.0\r\n"
                                   "2000.0\r\n3\r\nSPCC, 7.85\r\nSUS, 7.93\r\nAL, 2.70\r\n");
    EXPECT_EQ(FormatValue(1995.8064), "1995.806");
    // One zero stays after the point.
    EXPECT_EQ(FormatValue(7.0), "7.0");
}

TEST_F(CellParamTest, TheDialogSavesInTheUnitGiven) {
    uitest::ensureApplication();
    uitest::Driver driver;
    // Queued before CellParam is called, because the steps have to run while its dialog is open.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "JRW Parameters");
        const std::vector<std::string> failures =
            uitest::checkControls(*w.host(), {{kIdcCellUnit, "Unit: Metric"},
                                              {kIdcCellTableX, "3048.0"},
                                              {kIdcCellTableY, "1524.0"},
                                              {kIdcCellStackHeight, "508.0"},
                                              {kIdcCellPalletLoad, "2000.0"},
                                              {kIdcCellMaterials, std::nullopt},
                                              {ui::kIdOk, "&Save"},
                                              {ui::kIdCancel, "Cancel"}});
        EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
        EXPECT_TRUE(uitest::checkLabels(w.window(), {"Table &X:", "Table &Y:",
                                                     "Max. stack &height:", "Max. pallet &load:",
                                                     "Materials (specific gravity):", "mm", "kg"})
                        .empty());
        // Item 1 is the second material; the list shows a tab where the file has a comma and a
        // blank.
        EXPECT_EQ(w.item(kIdcCellMaterials).itemText(1), "SUS\t7.93");
        w.screenshot("jrw-parameters-metric");
        // A value out of range is refused with the house wording and the dialog stays.
        w.setText(kIdcCellStackHeight, "0");
        w.click(ui::kIdOk);
        // 0 lies below the lower limit of 0.001. Exactly one message is expected, and the next
        // lines work only if the dialog is still open.
        EXPECT_EQ(sink.texts(), std::vector<std::string>{ui::numberRangeMessage(0.001, 100000)});
        // 635 / 25.4 gives the 25.0 expected on the inch line.
        w.setText(kIdcCellStackHeight, "635");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(CellParam(1, 1), 1);
    // Nothing pending means the queued steps ran; otherwise their checks would have been skipped
    // unnoticed.
    EXPECT_EQ(driver.pending(), 0u);
    // Kept for the second half, which must leave these bytes unchanged.
    const std::string saved = inst.readFile(path);
    EXPECT_EQ(saved, "120.0, 60.0\r\n3048.0, 1524.0\r\n25.0\r\n635.0\r\n4400.0\r\n"
                     "2000.0\r\n3\r\nSPCC, 7.85\r\nSUS, 7.93\r\nAL, 2.70\r\n");

    // Inch, only shown: no save, and Cancel changes nothing.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcCellUnit).text(), "Unit: Inch");
        // The converted value comes back from the file saved above.
        EXPECT_EQ(w.item(kIdcCellStackHeight).text(), "25.0");
        // With `editable` 0 the save button is still found, but disabled.
        EXPECT_FALSE(w.item(ui::kIdOk).enabled());
        EXPECT_TRUE(uitest::checkLabels(w.window(), {"inch", "lb"}).empty());
        w.screenshot("jrw-parameters-inch");
        w.click(ui::kIdCancel);
    });
    // Cancel gives 0 where a save gave 1.
    EXPECT_EQ(CellParam(0, 0), 0);
    EXPECT_EQ(inst.readFile(path), saved);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(CellParamTest, AFileThatCannotBeReadOpensNoDialog) {
    std::remove(inst.host(path).c_str());
    // A failed read also returns 0, as Cancel does, so the message is what tells them apart.
    EXPECT_EQ(CellParam(1, 1), 0);
    // The reader's own error text must arrive unchanged, with the program's path and not the
    // host's.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File open error\n" + path});
}

} // namespace
