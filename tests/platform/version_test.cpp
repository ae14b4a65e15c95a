// The program's version is four dotted numbers.
#include "platform/version.h"

#include <gtest/gtest.h>

#include <regex>

namespace platform {
namespace {

TEST(ProgramVersion, HasFourNumbers) {
    EXPECT_TRUE(std::regex_match(programVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
        << programVersion();
}

}  // namespace
}  // namespace platform
