// Asks for a cancellation reason until one fits the registration's length limits.
#include "operations/motivo_cancelamento.h"

#include <fmt/format.h>

namespace operations {

namespace {

bool continuacaoUtf8(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string primeirosCaracteres(std::string_view texto, std::size_t maximo) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // The count moves on lead bytes alone, so the cut never splits a character. With maximo 2,
        // "ação" stops at the lead byte of "ã", at offset 3, and returns the three bytes of "aç".
        if (!continuacaoUtf8(texto[i]) && caracteres++ == maximo) {
            return std::string(texto.substr(0, i));
        }
    }
    return std::string(texto);
}

}  // namespace

std::size_t tamanhoMaximoMotivo(db::Banco tipo) {
    return tipo == db::Banco::Dbf ? 80 : 44;
}

std::size_t quantidadeCaracteres(std::string_view texto) {
    std::size_t caracteres = 0;
    for (const char byte : texto) {
        caracteres += continuacaoUtf8(byte) ? 0 : 1;
    }
    return caracteres;
}

std::string PedirMotivo(ui::JanelaMotivo& janela, ui::MessageWindow& mensagens,
                        std::size_t maximo) {
    while (true) {
        const std::optional<std::string> digitado =
            janela.aguardar(kTituloMotivo, fmt::format("Restam {} caracteres", maximo));
        // The empty result is unambiguous, because an accepted reason has at least kMotivoMinimo
        // characters.
        if (!digitado) {
            return {};
        }
        if (quantidadeCaracteres(*digitado) >= maximo) {
            mensagens.informacao("Quantidade de caracteres excedido!");
        }
        // Going over the limit does not reject the text: it is cut and then checked for the
        // minimum. So maximo must be at least kMotivoMinimo, as 44 and 80 are, or closing the
        // window would be the sole way out of the loop.
        std::string motivo = primeirosCaracteres(*digitado, maximo);
        if (quantidadeCaracteres(motivo) >= kMotivoMinimo) {
            return motivo;
        }
        mensagens.informacao("Motivo de Cancelamento deve conter no mínimo 15 caracteres!");
    }
}

}  // namespace operations
