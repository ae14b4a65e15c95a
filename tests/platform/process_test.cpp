// Starting programs without a shell: arguments, exit status, failures, running check.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/temp_folder.h"

namespace platform {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

std::string joined(const std::vector<std::string>& arguments) {
    std::string out;
    for (const std::string& argument : arguments) {
        out += argument;
        out += '\0';
    }
    return out;
}

TEST(StartProgram, ArgumentsReachTheChildUntouched) {
    const std::vector<std::string> arguments = {
        "com espaço", "\"aspas\"", "'simples'", "a;b",           "$(touch /tmp/qv-injected)",
        "`id`",       "*",         "",          "\\QV\\FIRMA01", "linha\nnova",
        "|| true"};
    TempFolder folder;
    const std::string output = folder / "args";
    std::vector<std::string> all = {output, "0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(startProgram(ARGV_PROBE, all, true), 0);
    EXPECT_EQ(readBytes(output), joined(arguments));
    EXPECT_FALSE(std::filesystem::exists("/tmp/qv-injected"));
}

TEST(StartProgram, ReturnsTheExitStatus) {
    TempFolder folder;
    const struct {
        const char* exitAs;
        int expected;
    } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"kill", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(startProgram(ARGV_PROBE, {folder / "out", c.exitAs}, true), c.expected)
            << c.exitAs;
    }
}

TEST(StartProgram, WithoutWaitingReturnsOnceStarted) {
    TempFolder folder;
    const std::string output = folder / "args";
    EXPECT_EQ(startProgram(ARGV_PROBE, {output, "7", "ok"}, false), 0);
    int status = 0;
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(readBytes(output), joined({"ok"}));
}

TEST(StartProgram, SearchesPathOnlyForBareNames) {
    EXPECT_EQ(startProgram("true", {}, true), 0);
    EXPECT_EQ(startProgram("false", {}, true), 1);

    TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_THROW(startProgram("./true", {}, true), std::runtime_error);
    std::filesystem::current_path(previous);
}

TEST(StartProgram, FailureToStartNamesTheProgram) {
    TempFolder folder;
    const std::string notExecutable = folder / "dados.txt";
    writeBytes(notExecutable, "texto");
    const struct {
        std::string program;
        std::string reason;
    } cases[] = {{"qv-programa-inexistente", "arquivo ou pasta não encontrado"},
                 {folder / "nao/existe", "arquivo ou pasta não encontrado"},
                 {notExecutable, "permissão negada"}};
    for (const auto& c : cases) {
        try {
            startProgram(c.program, {"x"}, true);
            ADD_FAILURE() << c.program << " started";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Não foi possível executar o programa " + c.program + ": " + c.reason);
        }
    }
}

}  // namespace
}  // namespace platform
