// Shutdown steps run once, in order and past failures, when the program ends.
#include "platform/shutdown.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// The registry lives for the whole process, so each test registers and runs its own steps.
TEST(Shutdown, RunsStepsOnceInOrderAndPastFailures) {
    std::vector<std::string> ran;
    registerShutdownStep([&] { ran.push_back("dbf"); });
    registerShutdownStep([&] {
        ran.push_back("firebird");
        throw std::runtime_error("conexão perdida");
    });
    registerShutdownStep([&] {
        ran.push_back("fim");
        EncerrarPrograma();
    });
    registerShutdownStep([&] { ran.push_back("log"); });

    ::testing::internal::CaptureStderr();
    runShutdownSteps();
    runShutdownSteps();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ran, (std::vector<std::string>{"dbf", "firebird", "fim", "log"}));
    EXPECT_NE(errors.find("conexão perdida"), std::string::npos) << errors;
}

TEST(Shutdown, StepsRegisteredLaterRunOnTheNextCall) {
    std::vector<int> ran;
    registerShutdownStep([&] {
        ran.push_back(1);
        registerShutdownStep([&] { ran.push_back(2); });
    });
    runShutdownSteps();
    registerShutdownStep([&] { ran.push_back(3); });
    runShutdownSteps();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(Shutdown, EncerrarProgramaPassesOrdinaryHandlers) {
    bool caughtAsException = false;
    try {
        try {
            EncerrarPrograma();
        } catch (const std::exception&) {
            caughtAsException = true;
        }
    } catch (const ProgramEnd&) {
    }
    EXPECT_FALSE(caughtAsException);
}

}  // namespace
}  // namespace platform
