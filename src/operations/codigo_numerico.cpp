/*
 * Keeps the numeric code of a bill stable by reading it from the stored CHAVE_CTE and creating it
 * only once. A missing row and a blank field are different cases: the first yields nothing, the
 * second leads to a new code that is saved before it is returned.
 */
#include "operations/codigo_numerico.h"

#include "operations/chave_bancos.h"

namespace operations {

std::optional<std::string> lerChaveCTe(db::Backend& banco, cte::builders::Banco tipo,
                                       std::string_view numero, std::string_view serie) {
    auto linha = banco.select("SELECT CHAVE_CTE FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return linha->text("CHAVE_CTE");
}

void gravarChaveCTe(db::Backend& banco, cte::builders::Banco tipo, std::string_view numero,
                    std::string_view serie, std::string_view chaveCte) {
    // The order follows the placeholders: the SET value first, then the number and series of the
    // WHERE.
    std::vector<db::Value> parametros{std::string(chaveCte)};
    for (db::Value& valor : chaveConhecimento(tipo, numero, serie)) {
        parametros.push_back(std::move(valor));
    }
    banco.execute("UPDATE SICRTC SET CHAVE_CTE = ?" + ondeConhecimento(), parametros);
}

std::optional<std::string> CodigoNumericoDoConhecimento(
    db::Backend& banco, cte::builders::Banco tipo, std::string_view numero, std::string_view serie,
    std::string_view tipoEmissao, const std::function<std::string()>& novoCodigo) {
    const std::optional<std::string> guardada = lerChaveCTe(banco, tipo, numero, serie);
    if (!guardada) {
        return std::nullopt;
    }
    if (!semBrancos(*guardada).empty()) {
        // Skips the emission type digit: "112345678" gives "12345678". The blank test above
        // guarantees at least one character, so substr cannot throw here.
        return guardada->substr(1, 8);
    }
    std::string codigo = novoCodigo();
    gravarChaveCTe(banco, tipo, numero, serie, semBrancos(tipoEmissao) + codigo);
    return codigo;
}

}  // namespace operations
