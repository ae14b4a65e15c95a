#include "operations/decisao_envio.h"

#include <charconv>

#include "app/run_context.h"

namespace operations {

namespace {

bool autorizado(int codigo, db::Banco tipo) {
    const int ultimo = tipo == db::Banco::Dbf ? 103 : 104;
    return (codigo >= 100 && codigo <= ultimo) || codigo == 206;
}

}  // namespace

DecisaoEnvio decisaoEnvio(db::Banco tipo, std::string_view codigoRetorno, std::string_view recibo) {
    const std::string codigoTexto = app::trim(codigoRetorno);
    if (tipo == db::Banco::Dbf && (codigoTexto.empty() || app::trim(recibo).empty())) {
        return DecisaoEnvio::Transmitir;
    }
    int codigo = 0;
    const char* fim = codigoTexto.data() + codigoTexto.size();
    const auto [lido, erro] = std::from_chars(codigoTexto.data(), fim, codigo);
    if (codigoTexto.empty() || erro != std::errc() || lido != fim) {
        return DecisaoEnvio::Transmitir;
    }
    if (autorizado(codigo, tipo)) {
        return DecisaoEnvio::Consultar;
    }
    return codigo == 212 ? DecisaoEnvio::RenovarHoraETransmitir : DecisaoEnvio::Transmitir;
}

}  // namespace operations
