// The wait between receipt polls, replaceable so tests need not sleep.
#include "cte/sefaz/pausa.h"

#include <thread>

namespace cte::sefaz {

void PausaReal::esperar(std::chrono::milliseconds duracao) {
    if (duracao.count() > 0) {
        std::this_thread::sleep_for(duracao);
    }
}

}  // namespace cte::sefaz
