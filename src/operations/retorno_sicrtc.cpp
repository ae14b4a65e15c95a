/*
 * Writes the authority's status code and receipt into SICRTC for one bill, selected by its number
 * and series.
 */
#include "operations/retorno_sicrtc.h"

#include <string>

#include "operations/chave_bancos.h"

namespace operations {

void GravaCodigoRetornoWS_SICRTC(db::Backend& banco, cte::builders::Banco tipo,
                                 std::string_view numero, std::string_view serie,
                                 std::string_view recibo, int codigoStatus) {
    // Parameters bind by position: the two SET values first, then the key values in the order
    // ondeConhecimento() expects.
    std::vector<db::Value> parametros{std::to_string(codigoStatus), std::string(recibo)};
    for (db::Value& valor : chaveConhecimento(tipo, numero, serie)) {
        parametros.push_back(std::move(valor));
    }
    banco.execute("UPDATE SICRTC SET CTE_CD_RET = ?, CTE_RECIBO = ?" + ondeConhecimento(),
                  parametros);
}

}  // namespace operations
