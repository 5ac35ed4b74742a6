// The parts-entry list printout: the listing of a filler table of 101 entries against its golden
// file (three pages), the file handed to PagePrint (the recording stub) with "/p", and the empty
// table.
#include "workbench/entry/tests/fixture.h"

#include "workbench/entry/printout.h"

#include "workbench/chain/runservices.h"

#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace entrytest;

std::string goldenPrintout(const std::string& name) {
    std::ifstream in(std::string(NST_SOURCE_DIR) + "/workbench/entry/tests/golden/printout/" + name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's lines as text mode reads them (CR LF to LF); false when a LF stands alone.
bool textModeLines(const std::string& bytes, std::string& text) {
    text.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
        text += bytes[i];
    }
    return true;
}

class PrintoutTest : public EntryTest {
  protected:
    void TearDown() override {
        SetPrintoutDate("");
        EntryTest::TearDown();
    }
    // 101 filler entries; the first lines show the columns' cases.
    void fillerTable() {
        std::vector<PartsData> lines;
        for (int i = 0; i < 101; ++i) {
            Line l;
            l.path = "C:\\PARTS\\P" + std::to_string(i + 1);
            l.name = "PART-" + std::to_string(i + 1);
            l.quantity = 10 + i;
            l.nested = i % 3;
            l.machine = "m1";
            lines.push_back(l.build());
        }
        struct Special {
            const char* path;
            char commonCut;
            std::uint8_t rotation;
            std::int16_t bin;
            std::int8_t priority;
            char sequence;
        };
        const Special special[] = {
            {"C:\\PARTS\\ABCDEFGHIJKLMNOP", 8, 2, 3, 1, 'O'}, // a long name cut; pattern 8; 180
            {"C:\\PARTS\\TWELVECHARSX", 'Y', 0, 0, 0, 'P'},   // exactly 12 characters
            {"D:NOFOLDER", 'X', 1, 12, 9, 'P'},               // after the colon; X only
            {"NOSEPARATOR", 'Z', 1, 0, 0, 'P'},               // the whole path; Y only
            {"C:\\PARTS\\P5", 12, 1, 0, 0, 'P'},              // a ZRN pattern number above 8
            {"C:\\PARTS\\P6", 0, 1, 0, 0, 'P'},               // no code
        };
        for (std::size_t i = 0; i < std::size(special); ++i) {
            PartsData& d = lines[i];
            EXPECT_TRUE(nsfield::setText(d.part_path, special[i].path));
            d.record.common_cut = special[i].commonCut;
            d.record.rotation = special[i].rotation;
            d.record.bin = special[i].bin;
            d.record.priority = special[i].priority;
            d.record.sequence = special[i].sequence;
        }
        lines[2].record.thickness = 12500;
        EXPECT_TRUE(nsfield::setText(lines[3].record.material, "ALUMIN7"));
        SwapPartsTables(true);
        addLines(lines);
    }
};

TEST_F(PrintoutTest, FillerListingOfThreePagesGoesToPagePrint) {
    fillerTable();
    SetPrintoutDate("07/04/26");
    testsupport::linkStub(inst, "PagePrint");
    ASSERT_EQ(PrintEntryList(), 1);
    const std::string path = inst.folder("FMS_TEMP") + "NstPrint.txt";
    std::string text;
    EXPECT_TRUE(textModeLines(inst.readFile(path), text)) << "written in text mode";
    EXPECT_EQ(text, goldenPrintout("filler101.txt"));
    // The machine names are upper-cased in the entries themselves.
    EXPECT_EQ(nsfield::str(CurrentParts()[0].record.machine), "M1");
    const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(inst);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "PagePrint");
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{path, "/p"}));
}

TEST_F(PrintoutTest, RefusalsPrintNothing) {
    testsupport::RecordingSink sink;
    testsupport::linkStub(inst, "PagePrint");
    EXPECT_EQ(PrintEntryList(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"No Print Data !! "});
    addLines({Line{}.build()});
    DrawingWindowOpen() = true;
    sink.clear();
    EXPECT_EQ(PrintEntryList(), 0);
    DrawingWindowOpen() = false;
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Drawing window is open. \nPlease close drawing window first. "});
    EXPECT_TRUE(testsupport::stubCalls(inst).empty());
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "NstPrint.txt"));
}

} // namespace
