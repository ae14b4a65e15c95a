// Reads and repairs the SICRTC and SICTEREG rows a consultation works on.
#include "records/consulta_registros.h"

#include <cctype>

#include "records/chaves.h"

namespace records {

namespace {

db::Date dataDe(platform::TDateTime valor) {
    const platform::DateTimeParts partes = platform::decodeDateTime(valor);
    return {partes.year, partes.month, partes.day};
}

}  // namespace

std::optional<RegistroConsultado> lerRegistroConsultado(db::Backend& banco, std::string_view numero,
                                                        std::string_view serie) {
    auto linha =
        banco.select("SELECT RECIBO, CHAVE, LOTE, CANCELADA FROM SICTEREG" + ondeRegistro(),
                     chaveRegistro(numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return RegistroConsultado{trim(linha->text("RECIBO")), trim(linha->text("CHAVE")),
                              trim(linha->text("LOTE")), trim(linha->text("CANCELADA")) == "S"};
}

std::optional<ConhecimentoConsultado> lerConhecimentoConsultado(db::Backend& banco, db::Banco tipo,
                                                                std::string_view numero,
                                                                std::string_view serie) {
    auto linha = banco.select(
        "SELECT CTE_RECIBO, CHAVE_CTE, CH_CTE, TIPOSERV, DATA_CRT FROM SICRTC" + ondeConhecimento(),
        chaveConhecimento(tipo, numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return ConhecimentoConsultado{trim(linha->text("CTE_RECIBO")), trim(linha->text("CHAVE_CTE")),
                                  trim(linha->text("CH_CTE")), trim(linha->text("TIPOSERV")),
                                  linha->date("DATA_CRT")};
}

void marcarConhecimentoAutorizado(db::Backend& banco, db::Banco tipo, std::string_view numero,
                                  std::string_view serie, std::string_view chave,
                                  std::optional<int> codigoStatus) {
    banco.execute("UPDATE SICRTC SET SITUAC_CTE = 'A', CH_CTE = ?" + ondeConhecimento() +
                      " AND COALESCE(SITUAC_CTE, '') <> 'A'",
                  comChave({std::string(chave)}, chaveConhecimento(tipo, numero, serie)));
    if (codigoStatus) {
        banco.execute(
            "UPDATE SICRTC SET CTE_CD_RET = ?" + ondeConhecimento(),
            comChave({std::to_string(*codigoStatus)}, chaveConhecimento(tipo, numero, serie)));
    }
}

void atualizarRegistroAutorizado(db::Backend& banco, std::string_view numero,
                                 std::string_view serie, const AutorizacaoConsultada& dados) {
    std::string campos = "CHAVE = ?, DATA_AUTO = ?, HORA_AUTO = ?, MENSAGEM = ?";
    std::vector<db::Value> valores{dados.chave, dataDe(dados.dataHora),
                                   platform::formatDateTime("hh:nn:ss", dados.dataHora),
                                   dados.mensagem};
    if (dados.recibo) {
        campos += ", RECIBO = ?";
        valores.emplace_back(*dados.recibo);
    }
    if (dados.protocolo) {
        campos += ", PROT_CTE = ?";
        valores.emplace_back(*dados.protocolo);
    }
    banco.execute("UPDATE SICTEREG SET " + campos + ondeRegistro(),
                  comChave(std::move(valores), chaveRegistro(numero, serie)));
}

void registrarCancelamento(db::Backend& banco, db::Banco tipo, std::string_view numero,
                           std::string_view serie, const CancelamentoConsultado& dados) {
    banco.execute(
        "UPDATE SICTEREG SET CANCELADA = 'S', PROT_CAN = ?, MOTIVO = ?, MENSAGEM = ?, "
        "DATA_CAN = ?, USUARIO = ?" +
            ondeRegistro() + " AND COALESCE(TRIM(PROT_CAN), '') = ''",
        comChave({dados.protocolo, dados.motivo, dados.mensagem, dataDe(dados.hoje), dados.usuario},
                 chaveRegistro(numero, serie)));
    const std::string campos =
        tipo == db::Banco::Dbf ? "SITUAC_CTE = 'C', CRTC_CAN = 'S'" : "SITUAC_CTE = 'C'";
    banco.execute(
        "UPDATE SICRTC SET " + campos + ondeConhecimento() + " AND COALESCE(SITUAC_CTE, '') <> 'C'",
        chaveConhecimento(tipo, numero, serie));
}

std::optional<RegistroCancelavel> lerRegistroCancelavel(db::Backend& banco, std::string_view numero,
                                                        std::string_view serie) {
    auto linha = banco.select("SELECT CHAVE, PROT_CTE, CANCELADA FROM SICTEREG" + ondeRegistro(),
                              chaveRegistro(numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    std::string cancelada = trim(linha->text("CANCELADA"));
    for (char& letra : cancelada) {
        letra = static_cast<char>(std::toupper(static_cast<unsigned char>(letra)));
    }
    return RegistroCancelavel{trim(linha->text("CHAVE")), trim(linha->text("PROT_CTE")),
                              cancelada == "S"};
}

std::optional<RegistroCancelamento> lerRegistroCancelamento(db::Backend& banco,
                                                            std::string_view numero,
                                                            std::string_view serie) {
    auto linha = banco.select("SELECT MOTIVO, PROT_CAN FROM SICTEREG" + ondeRegistro(),
                              chaveRegistro(numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return RegistroCancelamento{trim(linha->text("MOTIVO")),
                                !trim(linha->text("PROT_CAN")).empty()};
}

std::optional<ConhecimentoProtocolo> lerConhecimentoProtocolo(db::Backend& banco, db::Banco tipo,
                                                              std::string_view numero,
                                                              std::string_view serie) {
    auto linha =
        banco.select("SELECT CHAVE_CTE, TIPO_EMIS, DATA_CRT FROM SICRTC" + ondeConhecimento(),
                     chaveConhecimento(tipo, numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return ConhecimentoProtocolo{trim(linha->text("CHAVE_CTE")), trim(linha->text("TIPO_EMIS")),
                                 linha->date("DATA_CRT")};
}

}  // namespace records
