#include "operations/data_autorizacao.h"

#include <string>

#include "operations/chave_bancos.h"

namespace operations {

void gravarDataAutorizacao(db::Backend& banco, std::string_view numero, std::string_view serie,
                           platform::TDateTime dataHora) {
    const platform::DateTimeParts partes = platform::decodeDateTime(dataHora);
    std::vector<db::Value> parametros{db::Date{partes.year, partes.month, partes.day},
                                      platform::formatDateTime("hh:nn:ss", dataHora)};
    for (db::Value& valor : chaveRegistro(numero, serie)) {
        parametros.push_back(std::move(valor));
    }
    banco.execute("UPDATE SICTEREG SET DATA_AUTO = ?, HORA_AUTO = ?" + ondeRegistro(), parametros);
}

void pegaDataCTE(db::Backend& banco, std::string_view numero, std::string_view serie,
                 std::string_view recibo,
                 const std::function<RespostaRecibo(std::string_view recibo)>& consultarRecibo) {
    const RespostaRecibo resposta = consultarRecibo(recibo);
    if (resposta.codigoStatus == 104) {
        gravarDataAutorizacao(banco, numero, serie, resposta.dataHora);
    }
}

}  // namespace operations
