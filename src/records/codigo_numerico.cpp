// Fixes a bill's numeric code once in SICRTC, so a retransmission keeps its access key.
#include "records/codigo_numerico.h"

#include "records/chaves.h"

namespace records {

namespace {

// SICRTC.CHAVE_CTE of the bill as stored (blank-padded on DBF); nothing when the bill has no
// row.
std::optional<std::string> lerChaveCTe(db::Backend& banco, db::Banco tipo, std::string_view numero,
                                       std::string_view serie) {
    auto linha = banco.select("SELECT CHAVE_CTE FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return linha->text("CHAVE_CTE");
}

void gravarChaveCTe(db::Backend& banco, db::Banco tipo, std::string_view numero,
                    std::string_view serie, std::string_view chaveCte) {
    banco.execute("UPDATE SICRTC SET CHAVE_CTE = ?" + ondeConhecimento(),
                  comChave({std::string(chaveCte)}, chaveConhecimento(tipo, numero, serie)));
}

}  // namespace

std::optional<std::string> codigoNumerico(db::Backend& banco, db::Banco tipo,
                                          std::string_view numero, std::string_view serie,
                                          std::string_view tipoEmissao,
                                          const std::function<std::string()>& novoCodigo) {
    const std::optional<std::string> guardada = lerChaveCTe(banco, tipo, numero, serie);
    if (!guardada) {
        return std::nullopt;
    }
    if (!trim(*guardada).empty()) {
        return guardada->substr(1, 8);
    }
    std::string codigo = novoCodigo();
    gravarChaveCTe(banco, tipo, numero, serie, trim(tipoEmissao) + codigo);
    return codigo;
}

}  // namespace records
