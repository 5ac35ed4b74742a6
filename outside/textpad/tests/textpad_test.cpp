// Tests of the note editor's stand-in: the user's editor gets the note's host path and is waited
// for; without an editor the message, and the call still ends.
#include "outside/textpad/textpad.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(TextPad, TheNoteOpensInTheUsersEditorAndTheCallWaitsForIt) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    testsupport::linkStub(inst, "editor", {testsupport::StubAnswer(0, 300)}, "C:\\TOOLS");
    inst.setUser("Option", "Editor", inst.host("C:\\TOOLS") + "/editor -n");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TextPadDlg("C:\\KTV9R\\SCHEDULE\\WEEK1.TXT"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(inst);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "editor");
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"-n", inst.host("C:\\KTV9R\\SCHEDULE") + "/WEEK1.TXT"}));
    EXPECT_TRUE(sink.records().empty());

    inst.setUser("Option", "Editor", "");
    EXPECT_EQ(TextPadDlg("C:\\KTV9R\\SCHEDULE\\WEEK1.TXT"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "No text editor is set: settings value \"Editor\" of section "
                                "\"Option\"."});
}

} // namespace
