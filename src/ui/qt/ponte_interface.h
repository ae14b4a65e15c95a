#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ui::qt {

// Runs `acao` on the thread of the windows and returns its result there. The operations run on
// a worker thread so that the windows keep painting while the authority answers; every call
// into a window passes through here and waits for it, as a modal call would.
template <typename Acao>
auto naInterface(Acao&& acao) -> std::invoke_result_t<Acao&> {
    using Resultado = std::invoke_result_t<Acao&>;
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (aplicacao == nullptr || QThread::currentThread() == aplicacao->thread()) {
        return acao();
    }
    std::exception_ptr falha;
    if constexpr (std::is_void_v<Resultado>) {
        QMetaObject::invokeMethod(
            aplicacao,
            [&] {
                try {
                    acao();
                } catch (...) {
                    falha = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (falha) {
            std::rethrow_exception(falha);
        }
    } else {
        std::optional<Resultado> resultado;
        QMetaObject::invokeMethod(
            aplicacao,
            [&] {
                try {
                    resultado.emplace(acao());
                } catch (...) {
                    falha = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (falha) {
            std::rethrow_exception(falha);
        }
        return std::move(*resultado);
    }
}

}  // namespace ui::qt
