// Picks, among the protocols of a lot, the one that belongs to the bill being consulted.
#include "operations/protocolo_do_conhecimento.h"

#include <charconv>

#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"

namespace operations {

namespace {

// Finds the bill's own protocol in the answer to a lot. protocoloDoConhecimento looks for the
// known key first, and only if that finds nothing does it go through the protocols again, testing
// the fields inside each key. Number fields are compared as integers, so zero padding does not
// matter. An empty result is left to the caller, with textoSemProtocoloDoConhecimento supplying
// the message for it.
int numeroDe(std::string_view texto) {
    const std::string digitos = cte::xml::SomenteDigitos(texto);
    int valor = 0;
    // Without digits, or with a value too large for an int, valor stays 0.
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    return valor;
}

// State (2), month (4), CNPJ (14), model (2), series (3), number (9), emission type, code, digit.
bool nomeiaOConhecimento(std::string_view chave, const IdentificacaoConhecimento& conhecimento) {
    const std::string cnpj = cte::xml::DocumentoCNPJCPF(conhecimento.cnpj);
    const int uf = cte::xml::UFparaCodigo(conhecimento.uf);
    // The offsets below need all 44 characters: substr throws when it starts past the end.
    if (chave.size() != 44 || cnpj.size() != 14 || uf <= 0) {
        return false;
    }
    // A key with series "001" matches a bill whose serie is "1". Positions 2 to 5 and those from
    // 34 on are not compared.
    return numeroDe(chave.substr(0, 2)) == uf && chave.substr(6, 14) == cnpj &&
           chave.substr(20, 2) == "57" &&
           numeroDe(chave.substr(22, 3)) == numeroDe(conhecimento.serie) &&
           numeroDe(chave.substr(25, 9)) == numeroDe(conhecimento.numero);
}

}  // namespace

std::optional<cte::model::ProcCTe> protocoloDoConhecimento(
    const cte::sefaz::RetConsReciCTe& retorno, const IdentificacaoConhecimento& conhecimento) {
    const std::string conhecida = cte::xml::CaracteresDaChave(conhecimento.chave);
    // An empty or incomplete known key skips this pass.
    if (conhecida.size() == 44) {
        for (const cte::sefaz::ProtocoloRecebido& recebido : retorno.ProtCTe) {
            if (cte::xml::CaracteresDaChave(recebido.infProt.chCTe) == conhecida) {
                return recebido.infProt;
            }
        }
    }
    // Also reached when a complete known key is not in the lot.
    for (const cte::sefaz::ProtocoloRecebido& recebido : retorno.ProtCTe) {
        if (nomeiaOConhecimento(cte::xml::CaracteresDaChave(recebido.infProt.chCTe),
                                conhecimento)) {
            return recebido.infProt;
        }
    }
    return std::nullopt;
}

std::string textoSemProtocoloDoConhecimento(std::string_view numero, std::string_view serie,
                                            std::string_view recibo) {
    return " O retorno do recibo " + std::string(recibo) + " não traz o protocolo do CT-e nº " +
           std::string(numero) + " série " + std::string(serie) +
           ".\r\n Nada foi gravado. Consulte o CT-e pela chave para conferir a sua situação.";
}

}  // namespace operations
