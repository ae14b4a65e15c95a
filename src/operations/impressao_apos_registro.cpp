// Prints a recorded CT-e's DACTE so that a print failure is told, never lost nor fatal.
#include "operations/impressao_apos_registro.h"

#include <exception>

namespace operations {

std::string textoFalhaImpressao(std::string_view numero, std::string_view falha) {
    return "O CT-e nº " + std::string(numero) +
           " foi autorizado e gravado, mas o DACTE não foi impresso:\r\n" + std::string(falha) +
           "\r\n\r\nCorrija o problema e reimprima o DACTE.";
}

// Turns an exception from `imprimir` into a false return. An empty `imprimir` ends the same way,
// because calling it throws std::bad_function_call.
bool imprimirAposRegistro(run::Execucao& execucao, std::string_view numero,
                          const std::function<void()>& imprimir) {
    // Only std::exception and its descendants are caught; anything else thrown passes on to the
    // caller.
    try {
        imprimir();
        return true;
    } catch (const std::exception& falha) {
        // The log keeps the bare cause, while the run's result and the memo share this full text
        // with the number and the advice to reprint.
        const std::string texto = textoFalhaImpressao(numero, falha.what());
        execucao.logEventos.GravaLogCTe("Erro ao imprimir o DACTE: " + std::string(falha.what()));
        execucao.guardarMensagemResultado(" ", texto);
        execucao.ui.principal.adicionarMemo(texto);
        return false;
    }
}

}  // namespace operations
