// Reads the host's operation code from its text.
#include "run/codigo_operacao.h"

#include <charconv>

#include "platform/texto_campo.h"
#include "run/contexto_execucao.h"

namespace run {

std::optional<CodigoOperacao> lerCodigoOperacao(std::string_view texto) {
    const std::string limpo = platform::trim(texto);
    int numero = 0;
    const auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), numero);
    // from_chars stops at the first character it cannot use, so "6a" parses but leaves fim short
    // of the end and is refused. A number too large for int sets erro.
    if (limpo.empty() || erro != std::errc() || fim != limpo.data() + limpo.size()) {
        return std::nullopt;
    }
    // The enum's underlying type is int, so an unlisted number such as 50 is kept intact.
    return static_cast<CodigoOperacao>(numero);
}

std::string textoCodigo(CodigoOperacao codigo) {
    return std::to_string(static_cast<int>(codigo));
}

}  // namespace run
