// The unloading parts list read back into the view's unloading data.
#include "workbench/results/unloadingparts.h"

#include "resultsfixture.h"

#include "platform/winpath/winpath.h"

namespace {

// Each test writes the list file into the test installation, calls ReadUnloadingPartsList, then
// checks its result, the shared UnloadingParts() vector and the messages caught by sink. A result
// of 1 goes with an empty sink, and 0 with one message.
class UnloadingPartsTest : public resultstest::ResultsTest {};

TEST_F(UnloadingPartsTest, ReadsTheTwelveFieldsOfEachLine) {
    inst.writeFile(UnloadingPartsPath(),
                   "2\r\n1,bracket,C:~SYS\\~N001,0,5,SPC,1.000,1.0,1.0,5,0,0\r\n"
                   "2,PLATE,C:~SYS\\~N002,0,3,SPC,1.000,1.0,1.5,4,2,1\r\n");
    EXPECT_EQ(ReadUnloadingPartsList(), 1);
    const std::vector<UnloadingPart>& parts = UnloadingParts();
    ASSERT_EQ(parts.size(), 2u);
    // The file has "bracket" in lower case, so the read upper-cases the parts name.
    EXPECT_EQ(parts[0].partsName, "BRACKET");
    EXPECT_EQ(parts[0].gemName, "C:~SYS\\~N001");
    EXPECT_EQ(parts[1].orderNumber, 2);
    EXPECT_EQ(parts[1].quantity, 3);
    // The second line tells neighbouring fields apart: its ninth to twelfth values are 1.5, 4, 2
    // and 1.
    EXPECT_DOUBLE_EQ(parts[1].weightFactor, 1.5);
    EXPECT_EQ(parts[1].totalQuantity, 4);
    EXPECT_EQ(parts[1].jrwQuantity, 2);
    EXPECT_EQ(parts[1].nested, 1);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(UnloadingPartsTest, MissingEmptyOrShortListsBecomeTheEmptyList) {
    struct Case {
        const char* what;
        const char* bytes; // nullptr: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // The read leaves a "0\r\n" file behind, so without this removal a later missing-file case
        // would find one.
        winpath::removeFile(UnloadingPartsPath());
        if (c.bytes)
            inst.writeFile(UnloadingPartsPath(), c.bytes);
        // One leftover record makes the empty check below prove that the read cleared the vector.
        UnloadingParts().assign(1, UnloadingPart{});
        EXPECT_EQ(ReadUnloadingPartsList(), 1) << c.what;
        EXPECT_TRUE(UnloadingParts().empty()) << c.what;
        EXPECT_EQ(inst.readFile(UnloadingPartsPath()), "0\r\n") << c.what;
        EXPECT_TRUE(sink.texts().empty()) << c.what;
    }
}

TEST_F(UnloadingPartsTest, ALineWithoutAFieldNamesIt) {
    struct Case {
        const char* line;
        const char* missing;
    };
    // Each line stops just before the named field: "1,A,B,0,1" has five values, so the sixth,
    // Material, is reported.
    const Case cases[] = {
        {"1", "parts name"},
        {"1,A,B,0,1", "Material"},
        {"1,A,B,0,1,SPC,1.000,1.0,1.0,1", "jrw quantity"},
        {"1,A,B,0,1,SPC,1.000,1.0,1.0,1,0", "nested quantity"},
    };
    for (const Case& c : cases) {
        inst.writeFile(UnloadingPartsPath(), std::string("1\n") + c.line + "\n");
        sink.clear();
        EXPECT_EQ(ReadUnloadingPartsList(), 0) << c.line;
        EXPECT_TRUE(UnloadingParts().empty());
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.missing}) << c.line;
    }
}

TEST_F(UnloadingPartsTest, ACountAboveTheTableIsRefused) {
    // No part lines follow, so the count alone is at issue, and the message must quote it.
    inst.writeFile(UnloadingPartsPath(), "601\n");
    EXPECT_EQ(ReadUnloadingPartsList(), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("601"), std::string::npos);
}

} // namespace
