// The lot number of the next submission, from the highest lot recorded in SICTEREG.
#include "records/proximo_lote.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace records {

namespace {

std::string textoDoNumero(double valor) {
    if (std::floor(valor) == valor) {
        return std::to_string(static_cast<std::int64_t>(valor));
    }
    return fmt::format("{}", valor);
}

}  // namespace

std::string proximoLote(db::Backend& banco, db::Banco tipo) {
    if (tipo == db::Banco::Firebird) {
        auto resultado =
            banco.select("SELECT MAX(CAST(LOTE AS INTEGER)) + 1 AS NUM_LOTE FROM SICTEREG");
        if (!resultado->next() || resultado->isNull("NUM_LOTE")) {
            return "10";
        }
        return std::to_string(resultado->integer("NUM_LOTE"));
    }
    try {
        auto resultado =
            banco.select("SELECT MAX(CAST(LOTE AS REAL)) + 1 AS NUMLOTE FROM SICTEREG");
        if (resultado->next() && !resultado->isNull("NUMLOTE")) {
            return textoDoNumero(resultado->real("NUMLOTE"));
        }
    } catch (const db::Error&) {
        // The lot number is only a label of the submission: a table that cannot be read
        // must not stop the CT-e.
    }
    return "1";
}

int proximoLoteDoEnvio(db::Backend& banco) {
    auto resultado =
        banco.select("SELECT MAX(CAST(LOTE AS INTEGER)) AS LOTE FROM SICTEREG WHERE LOTE <> ''");
    if (!resultado->next() || resultado->isNull("LOTE")) {
        return 1;
    }
    return static_cast<int>(resultado->integer("LOTE")) + 1;
}

}  // namespace records
