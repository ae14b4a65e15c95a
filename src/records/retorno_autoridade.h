#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"

// The authority's last answer as the bill (SICRTC) keeps it. Database failures are thrown as
// db::Error.
namespace records {

// SICRTC.CTE_CD_RET (the status code as text) and SICRTC.CTE_RECIBO.
void gravarRetornoAutoridade(db::Backend& banco, db::Banco tipo, std::string_view numero,
                             std::string_view serie, std::string_view recibo, int codigoStatus);

// SICRTC.CTE_RECIBO alone: the receipt of the authority's own lot.
void gravarReciboAutoridade(db::Backend& banco, db::Banco tipo, std::string_view numero,
                            std::string_view serie, std::string_view recibo);

// The last answer kept on the bill, as stored (not trimmed); nothing when the bill has no row.
struct UltimoRetorno {
    std::string codigoStatus;  // CTE_CD_RET
    std::string recibo;        // CTE_RECIBO
};
std::optional<UltimoRetorno> lerUltimoRetorno(db::Backend& banco, db::Banco tipo,
                                              std::string_view numero, std::string_view serie);

// SICRTC.HORA_GER := `hora` ("hh:mm:ss"): the bill is generated again.
void renovarHoraGeracao(db::Backend& banco, db::Banco tipo, std::string_view numero,
                        std::string_view serie, std::string_view hora);

}  // namespace records
