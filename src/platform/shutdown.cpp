// Ends the run from anywhere: unwinds to main(), which runs the registered closing steps.
#include "platform/shutdown.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Steps {
    std::mutex mutex;
    std::vector<std::function<void()>> steps;
    std::size_t done = 0;  // steps before this index have run
};

Steps& registry() {
    static Steps instance;
    return instance;
}

}  // namespace

void registerShutdownStep(std::function<void()> step) {
    Steps& steps = registry();
    const std::lock_guard lock(steps.mutex);
    steps.steps.push_back(std::move(step));
}

void runShutdownSteps() {
    Steps& steps = registry();
    for (;;) {
        std::function<void()> step;
        {
            const std::lock_guard lock(steps.mutex);
            if (steps.done == steps.steps.size()) {
                return;
            }
            step = std::move(steps.steps[steps.done++]);
        }
        // One failing step must not keep the others from flushing their data.
        try {
            step();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Erro ao encerrar o programa: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "Erro ao encerrar o programa: falha desconhecida\n");
        }
    }
}

void EncerrarPrograma() {
    throw ProgramEnd{};
}

}  // namespace platform
