// Queues a correction letter in CCEENV for the separate mailer program.
#include "operations/fila_carta_correcao.h"

#include <exception>

#include <fmt/format.h>

namespace operations {

// Queues the letter in two guarded steps, opening the queue file and then adding the letter to it,
// so that each failure gets its own text. A std::exception from either step ends here as an error
// box and a false result.
bool GravarCCe(const std::filesystem::path& pastaCCe, const records::CartaNaFila& carta,
               ui::MessageWindow& mensagens) {
    std::filesystem::path arquivo;
    try {
        arquivo = records::abrirFilaCartas(pastaCCe);
    } catch (const std::exception& falha) {
        // The path is rebuilt from folder and file name because arquivo is still empty when
        // opening fails.
        mensagens.erro(fmt::format("Erro na criação do arquivo {}!! {}",
                                   (pastaCCe / records::kArquivoFilaCartas).string(),
                                   falha.what()));
        return false;
    }
    try {
        records::enfileirarCarta(arquivo, carta);
    } catch (const std::exception& falha) {
        mensagens.erro(fmt::format("Erro ao gravar a carta de correção na fila de e-mail {}: {}",
                                   arquivo.string(), falha.what()));
        return false;
    }
    return true;
}

}  // namespace operations
