// The stand-in says it is not here and answers 0; an installed source answers instead.
#include "outside/systools/systools.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

namespace {

int answerSysTools(void*) {
    return 5;
}

TEST(SysToolsStandIn, SysTools) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    EXPECT_EQ(SysTools(nullptr), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"SysTools is not available here."});
    EXPECT_EQ(SetSysToolsSource(answerSysTools), nullptr);
    sink.clear();
    EXPECT_EQ(SysTools(nullptr), 5);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(SetSysToolsSource(nullptr), answerSysTools);
}

} // namespace
