// The stand-in says it is not here and answers 0; an installed source answers instead.
#include "outside/shearrectswap/shearrectswap.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

namespace {

int answerShearRectSwap_Dlg(void*) {
    return 5;
}

TEST(ShearRectSwapStandIn, ShearRectSwap_Dlg) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    EXPECT_EQ(ShearRectSwap_Dlg(nullptr), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"ShearRectSwap_Dlg is not available here."});
    EXPECT_EQ(SetShearRectSwap_DlgSource(answerShearRectSwap_Dlg), nullptr);
    sink.clear();
    EXPECT_EQ(ShearRectSwap_Dlg(nullptr), 5);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(SetShearRectSwap_DlgSource(nullptr), answerShearRectSwap_Dlg);
}

} // namespace
