// Tests of the tool-change component's stand-in: the message without a source, the installed
// source otherwise.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the three dialog calls in both states: with no source the call gives 0 and one message,
// with a source it gives the source's result and no message. Sources are plain function pointers,
// so what recordVersion sees leaves through this variable. Each test removes its source at the
// end, because the slot is static and outlives the test.
std::string seenVersion;

int recordVersion(void*, int, const _tools*, int, const char* version, const char*) {
    // `version` must not be null here, as std::string cannot be assigned from a null pointer.
    seenVersion = version;
    // Nonzero, to differ from the 0 given without a source.
    return 7;
}

TEST(KwbToolChange, UsedToolSaysItIsNotHereUnlessASourceIsInstalled) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    _tools tools[kNsToolTableSize] = {};
    EXPECT_EQ(KWBUsedToolSP(nullptr, 0, tools, 0, "ver", "C:\\P1.GSP"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBUsedToolSP is not available here."});

    // Drops the first call's message, which would otherwise fail the check for an empty sink
    // below.
    sink.clear();
    EXPECT_EQ(SetKWBUsedToolSource(recordVersion), nullptr);
    EXPECT_EQ(KWBUsedToolSP(nullptr, 0, tools, 1, "ver7", "C:\\P1.GSP"), 7);
    EXPECT_EQ(seenVersion, "ver7");
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(SetKWBUsedToolSource(nullptr), recordVersion);
}

int editFirstStation(void*, int, _tools* stations, int, int inch, const char* file, const _machine*,
                     const char*) {
    stations[0].tool_no = 42;
    // The tests pass kalder 0 and inch 1, so swapped flags would give 0 here instead of 1.
    return file == nullptr && inch == 1 ? 1 : 0;
}

TEST(KwbToolChange, ToolChangeChangesNothingUnlessASourceIsInstalled) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    _tools stations[kNsToolTableSize] = {};
    _machine machine{};
    EXPECT_EQ(KWBToolChangeSP(nullptr, 0, stations, 0, 1, nullptr, &machine, "C:\\P1.GSP"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBToolChangeSP is not available here."});
    // Still 0 before the source is installed, so the 42 below can come only from editFirstStation.
    EXPECT_EQ(stations[0].tool_no, 0);

    sink.clear();
    EXPECT_EQ(SetKWBToolChangeSource(editFirstStation), nullptr);
    EXPECT_EQ(KWBToolChangeSP(nullptr, 0, stations, 0, 1, nullptr, &machine, "C:\\P1.GSP"), 1);
    EXPECT_EQ(stations[0].tool_no, 42) << "the source edits the caller's stations";
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(SetKWBToolChangeSource(nullptr), editFirstStation);
}

TEST(KwbToolChange, ToolPriorityChangesNothingUnlessASourceIsInstalled) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    _tools stations[kNsToolTableSize] = {};
    _machine machine{};
    EXPECT_EQ(KWBToolPrioritySP(nullptr, 0, stations, 0, 1, nullptr, &machine, "C:\\NST.PSP"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBToolPrioritySP is not available here."});
    EXPECT_EQ(stations[0].tool_no, 0);

    sink.clear();
    // The same function serves here because KWBToolPrioritySource is an alias of
    // KWBToolChangeSource.
    EXPECT_EQ(SetKWBToolPrioritySource(editFirstStation), nullptr);
    EXPECT_EQ(KWBToolPrioritySP(nullptr, 0, stations, 0, 1, nullptr, &machine, "C:\\NST.PSP"), 1);
    EXPECT_EQ(stations[0].tool_no, 42);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(SetKWBToolPrioritySource(nullptr), editFirstStation);
}

} // namespace
