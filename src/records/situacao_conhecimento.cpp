// Marks the bill's state on SICRTC: contingency, authorised after it, its manifest.
#include "records/situacao_conhecimento.h"

#include "records/chaves.h"

namespace records {

void marcarSituacao(db::Backend& banco, db::Banco tipo, std::string_view numero,
                    std::string_view serie, std::string_view situacao) {
    banco.execute("UPDATE SICRTC SET SITUAC_CTE = ?" + ondeConhecimento(),
                  comChave({std::string(situacao)}, chaveConhecimento(tipo, numero, serie)));
}

void marcarContingencia(db::Backend& banco, db::Banco tipo, std::string_view numero,
                        std::string_view serie, std::string_view chave,
                        std::string_view chaveContingencia) {
    banco.execute(
        "UPDATE SICRTC SET SITUAC_CTE = ?, CH_CTE = ?, CH_CTE_CON = ?" + ondeConhecimento(),
        comChave({std::string("X"), std::string(chave), std::string(chaveContingencia)},
                 chaveConhecimento(tipo, numero, serie)));
}

std::optional<std::string> manifestoDoConhecimento(db::Backend& banco, db::Banco tipo,
                                                   std::string_view numero,
                                                   std::string_view serie) {
    auto linha = banco.select("SELECT NO_MDFE FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return trim(linha->text("NO_MDFE"));
}

}  // namespace records
