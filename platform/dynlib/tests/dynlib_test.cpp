// Tests of the run-time library loader: a symbol found and called, the failures with the system's
// text, and no lookup through the current folder.
#include "platform/dynlib/dynlib.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(DynLib, OpensByHostPathAndFindsASymbol) {
    std::string error;
    dynlib::Library* library = dynlib::open(NST_DYNLIB_PROBE, error);
    ASSERT_NE(library, nullptr) << error;
    auto answer = reinterpret_cast<int (*)(int)>(dynlib::symbol(library, "ProbeAnswer", error));
    ASSERT_NE(answer, nullptr) << error;
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(dynlib::symbol(library, "NoSuchFunction", error), nullptr);
    EXPECT_NE(error.find("NoSuchFunction"), std::string::npos) << error;
    dynlib::close(library);
    dynlib::close(nullptr);
}

TEST(DynLib, FailuresGiveTheSystemText) {
    std::string error;
    EXPECT_EQ(dynlib::open("/nonexistent/CommonCutLib.dll", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/CommonCutLib.dll"), std::string::npos) << error;
    // A bare name is never looked up through the current folder or the search path.
    const std::filesystem::path probe(NST_DYNLIB_PROBE);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(probe.parent_path());
    EXPECT_EQ(dynlib::open(probe.filename().string(), error), nullptr);
    EXPECT_NE(error.find("not an absolute path"), std::string::npos) << error;
    std::filesystem::current_path(here);
    EXPECT_EQ(dynlib::symbol(nullptr, "ProbeAnswer", error), nullptr);
}

} // namespace
