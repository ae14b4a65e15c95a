// Rewrites a registration's authorisation date and time from the receipt's protocol.
#include "operations/data_autorizacao.h"

#include "records/registro_autorizacao.h"

namespace operations {

void pegaDataCTE(db::Backend& banco, std::string_view numero, std::string_view serie,
                 std::string_view recibo,
                 const std::function<RespostaRecibo(std::string_view recibo)>& consultarRecibo) {
    const RespostaRecibo resposta = consultarRecibo(recibo);
    if (resposta.codigoStatus == 104) {
        records::gravarDataAutorizacao(banco, numero, serie, resposta.dataHora);
    }
}

}  // namespace operations
