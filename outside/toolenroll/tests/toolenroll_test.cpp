// The stand-in says it is not here and answers 0; an installed source answers instead.
#include "outside/toolenroll/toolenroll.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// Checks both enrolment dialogs in their two states: without a source, where the call answers 0
// and leaves one message, and with a source installed, where the source's 5 comes back and no
// message appears. Each test puts nullptr back at the end, because an installed source outlives
// the test.
int answerStartToolEnrollDlg() {
    return 5;
}

int answerStartMcodeRegisterDlg() {
    return 5;
}

TEST(ToolEnrollStandIn, StartToolEnrollDlg) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    EXPECT_EQ(StartToolEnrollDlg(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"StartToolEnrollDlg is not available here."});
    EXPECT_EQ(SetStartToolEnrollDlgSource(answerStartToolEnrollDlg), nullptr);
    // Drops the first call's message, so the empty list below shows that the second call added
    // none.
    sink.clear();
    EXPECT_EQ(StartToolEnrollDlg(), 5);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(SetStartToolEnrollDlgSource(nullptr), answerStartToolEnrollDlg);
}

TEST(ToolEnrollStandIn, StartMcodeRegisterDlg) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    EXPECT_EQ(StartMcodeRegisterDlg(), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"StartMcodeRegisterDlg is not available here."});
    EXPECT_EQ(SetStartMcodeRegisterDlgSource(answerStartMcodeRegisterDlg), nullptr);
    sink.clear();
    EXPECT_EQ(StartMcodeRegisterDlg(), 5);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(SetStartMcodeRegisterDlgSource(nullptr), answerStartMcodeRegisterDlg);
}

} // namespace
