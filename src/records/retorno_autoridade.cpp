// Keeps the authority's last answer on the bill.
#include "records/retorno_autoridade.h"

#include "records/chaves.h"

namespace records {

void gravarRetornoAutoridade(db::Backend& banco, db::Banco tipo, std::string_view numero,
                             std::string_view serie, std::string_view recibo, int codigoStatus) {
    banco.execute("UPDATE SICRTC SET CTE_CD_RET = ?, CTE_RECIBO = ?" + ondeConhecimento(),
                  comChave({std::to_string(codigoStatus), std::string(recibo)},
                           chaveConhecimento(tipo, numero, serie)));
}

void gravarReciboAutoridade(db::Backend& banco, db::Banco tipo, std::string_view numero,
                            std::string_view serie, std::string_view recibo) {
    banco.execute("UPDATE SICRTC SET CTE_RECIBO = ?" + ondeConhecimento(),
                  comChave({std::string(recibo)}, chaveConhecimento(tipo, numero, serie)));
}

std::optional<UltimoRetorno> lerUltimoRetorno(db::Backend& banco, db::Banco tipo,
                                              std::string_view numero, std::string_view serie) {
    auto linha = banco.select("SELECT CTE_CD_RET, CTE_RECIBO FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return UltimoRetorno{linha->text("CTE_CD_RET"), linha->text("CTE_RECIBO")};
}

void renovarHoraGeracao(db::Backend& banco, db::Banco tipo, std::string_view numero,
                        std::string_view serie, std::string_view hora) {
    banco.execute("UPDATE SICRTC SET HORA_GER = ?" + ondeConhecimento(),
                  comChave({std::string(hora)}, chaveConhecimento(tipo, numero, serie)));
}

}  // namespace records
