// Tests of the tool-change component's stand-in: the message without a source, the installed
// source otherwise.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string seenVersion;

int recordVersion(void*, int, const _tools*, int, const char* version, const char*) {
    seenVersion = version;
    return 7;
}

TEST(KwbToolChange, UsedToolSaysItIsNotHereUnlessASourceIsInstalled) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    _tools tools[kNsToolTableSize] = {};
    EXPECT_EQ(KWBUsedToolSP(nullptr, 0, tools, 0, "ver", "C:\\P1.GSP"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBUsedToolSP is not available here."});

    sink.clear();
    EXPECT_EQ(SetKWBUsedToolSource(recordVersion), nullptr);
    EXPECT_EQ(KWBUsedToolSP(nullptr, 0, tools, 1, "ver7", "C:\\P1.GSP"), 7);
    EXPECT_EQ(seenVersion, "ver7");
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(SetKWBUsedToolSource(nullptr), recordVersion);
}

} // namespace
