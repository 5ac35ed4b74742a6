// Tests of the library's pending error and of the message texts of NSTERROR.MSG.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"

using datalibtest::DataLibTest;

namespace {

const notice::Message& lastMessage(const testsupport::RecordingSink& sink) {
    return sink.records().back().message;
}

} // namespace

TEST_F(DataLibTest, PendingErrorIsReportedBeforeTheNextOne) {
    NsSetPendingError(9008, -2);
    EXPECT_TRUE(sink.records().empty()); // kept, not shown
    EXPECT_EQ(NsLibraryError().code, 9008);
    EXPECT_EQ(NsLibraryError().value, -2);

    NsSetPendingError(9302, -2);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(lastMessage(sink).kind, notice::Kind::LibraryError);
    EXPECT_EQ(lastMessage(sink).number, 9008);
    EXPECT_EQ(lastMessage(sink).value1, -2);

    // The flush reports the code with its value and the third value, and clears the value.
    NsLibraryError().third = 0;
    EXPECT_EQ(NsFlushPendingError(), -2);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(lastMessage(sink).number, 9302);
    EXPECT_EQ(NsLibraryError().value, 0);

    // Nothing pending: a new error is kept without a report first.
    NsSetPendingError(9999, -2);
    EXPECT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(NsReportPendingError(), -2);
    EXPECT_EQ(lastMessage(sink).number, 9999);
}

TEST_F(DataLibTest, ReportErrorShowsAtOnce) {
    // The engine's fatal exit: one report of exactly this error.
    EXPECT_EQ(NsReportError(350, 908), 908);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(lastMessage(sink).number, 350);
    EXPECT_EQ(lastMessage(sink).value1, 908);
    EXPECT_EQ(NsLibraryError().value, 0);
}

TEST_F(DataLibTest, ErrorStatusWordIsSetDirectly) {
    NsLibraryError().value = 1; // other code uses the value as its status word
    NsSetPendingError(9013, -2);
    ASSERT_EQ(sink.records().size(), 1u); // a set word counts as pending
    EXPECT_EQ(NsLibraryError().code, 9013);
}

class MessageTextTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        inst.writeFile(inst.folder("FMS_BIN") + "NSTERROR.MSG",
                       "123  First\\\n"
                       "Second\n"
                       "200  A longer text of the message file\r\n"
                       "201  two\\nlines\n"
                       "202  last line without a line end");
        NsLoadFilePaths();
    }
};

TEST_F(MessageTextTest, TextOfANumber) {
    char out[64];
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 123), 123);
    EXPECT_STREQ(out, "FirstSecond");
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 200), 200);
    EXPECT_STREQ(out, "A longer text of the message file");
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 201), 201);
    EXPECT_STREQ(out, "two\nlines");
    // The last character of a line is dropped only when it is a line end.
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 202), 202);
    EXPECT_STREQ(out, "last line without a line end");
}

TEST_F(MessageTextTest, NotFound) {
    char out[16] = "unchanged";
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 999), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "unchanged");
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 0), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(NsGetMessageText(out, sizeof out, -3), -1);

    // No message file in the program folder.
    ASSERT_TRUE(
        nstsettings::set(nstsettings::Layer::Machine, "File Path", "FMS_BIN", "C:\\NOWHERE\\"));
    NsLoadFilePaths();
    EXPECT_EQ(NsGetMessageText(out, sizeof out, 123), -1);
}

// The caller's buffer bounds the text: a longer one is cut and always terminated.
TEST_F(MessageTextTest, TextIsCutToTheCapacity) {
    char out[12];
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(NsGetMessageText(out, 6, 200), 200);
    EXPECT_STREQ(out, "A lon");
    EXPECT_EQ(out[6], 'Z'); // nothing written past the capacity
    EXPECT_EQ(NsGetMessageText(out, 1, 200), 200);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(NsGetMessageText(nullptr, 0, 200), 200);
}
