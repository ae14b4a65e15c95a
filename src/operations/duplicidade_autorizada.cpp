// What settles a CT-e the authority already held: the receipt it keeps and the clerk's text.
#include "operations/duplicidade_autorizada.h"

#include <exception>

#include "cte/xml/digits.h"
#include "operations/codigos_status.h"

namespace operations {

// Words the clerk's confirmation for a CT-e the authority already held, and decides which receipt
// stays with it. The two functions share no state. reciboQueAutorizou queries at most one receipt
// and falls back on the current one.
std::string textoAutorizadoConsultado(std::string_view numero, std::string_view texto,
                                      std::string_view chave, std::string_view protocolo) {
    return "CT-e nº " + std::string(numero) + " " + std::string(texto) +
           "\r\nChave de acesso: " + std::string(chave) +
           "\r\nProtocolo de autorização: " + std::string(protocolo) + " gravado.";
}

std::string reciboQueAutorizou(cte::sefaz::ComponenteCTe& componente, std::string_view chave,
                               const std::string& reciboAnterior, const std::string& reciboAtual,
                               const std::function<void(std::string_view)>& registrarFalha) {
    // With no earlier receipt, or the same one, a query could not change the answer, so none is
    // made.
    if (reciboAnterior.empty() || reciboAnterior == reciboAtual) {
        return reciboAtual;
    }
    try {
        const cte::sefaz::RetConsReciCTe anterior =
            componente.ConsultarRecibo(reciboAnterior).retorno;
        for (const cte::sefaz::ProtocoloRecebido& recebido : anterior.ProtCTe) {
            // A lot may list several CT-e, so the entry itself must match the key; chave has to
            // come in the form CaracteresDaChave returns.
            if (cte::xml::CaracteresDaChave(recebido.infProt.chCTe) == chave &&
                recebido.infProt.cStat == kAutorizado && !recebido.infProt.nProt.empty()) {
                return reciboAnterior;
            }
        }
    } catch (const std::exception& falha) {
        registrarFalha(std::string("Erro ao consultar o recibo anterior: ") + falha.what());
    }
    return reciboAtual;
}

}  // namespace operations
