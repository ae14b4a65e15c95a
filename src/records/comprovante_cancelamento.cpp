// Prepares the printed cancellation notice and names its PDF.
#include "records/comprovante_cancelamento.h"

#include <fmt/format.h>

#include "records/chaves.h"

namespace records {

namespace {

// Both back-ends read the same statement: left joins keep the notice of a bill whose client
// was removed from the register.
const std::string& comandoComprovante() {
    // Built once and reused, as only the bound number and series vary. The join puts '000' before
    // the bill's six digits to match the registration's nine: 000123 becomes 000000123. The
    // registration and bill must both exist, while the clients and movement type may be missing.
    static const std::string sql = fmt::format(
        "SELECT CT.CODIGO_CRT, CT.SERIE_CRT, R.CHAVE, R.ASSINAT, R.MOTIVO, R.DATA_AUTO,"
        " R.HORA_AUTO, R.PROT_CTE, R.PROT_CAN, CT.DATA_CRT, R.DATA_CAN, CT.VR_PRESTA,"
        " TM.CODIGO_TM, TM.DESC_TM,"
        " RC.CODIGO_CLI AS COD_REM, RC.NOME_CLI AS NOME_REM, RC.CGC_CLI AS CGC_REM,"
        " RC.CPF_CLI AS CPF_REM,"
        " DC.CODIGO_CLI AS COD_DES, DC.NOME_CLI AS NOME_DES, DC.CGC_CLI AS CGC_DES,"
        " DC.CPF_CLI AS CPF_DES"
        " FROM SICTEREG R"
        " JOIN SICRTC CT ON R.CODIGO_CTE = '000' || CT.CODIGO_CRT"
        " AND TRIM(R.SERIE_CTE) = TRIM(CT.SERIE_CRT)"
        " LEFT JOIN CLIENTES RC ON RC.CODIGO_CLI = CT.REMETENTE"
        " LEFT JOIN CLIENTES DC ON DC.CODIGO_CLI = CT.DESTINATA"
        " LEFT JOIN TIPOMOV TM ON TM.CODIGO_TM = CT.TIPO_MOV"
        " WHERE R.CODIGO_CTE = {0} AND R.SERIE_CTE = {0}",
        kTextoLivre);
    return sql;
}

platform::TDateTime dataDe(const db::ResultSet& linha, std::string_view coluna) {
    const std::optional<db::Date> data = linha.date(coluna);
    // A record without a date gives 0, the same value the date fields of ComprovanteCancelamento
    // start with.
    if (!data) {
        return 0;
    }
    return platform::encodeDateTime({.year = data->year, .month = data->month, .day = data->day});
}

// Client code + " - " + name; nothing at all when the client is not in the register.
std::string cliente(const db::ResultSet& linha, std::string_view codigo, std::string_view nome) {
    // The code comes from the joined CLIENTES row, not from the bill, so a bill naming a removed
    // client gives an empty text instead of a code with no name. Code 0012 with name SILVA gives
    // "0012 - SILVA".
    const std::string valor = trim(linha.text(codigo));
    return valor.empty() ? std::string() : valor + " - " + trim(linha.text(nome));
}

// The CNPJ is preferred and the CPF is used only when the trimmed CNPJ is empty; with neither
// filled the result is empty.
std::string cnpjOuCpf(const db::ResultSet& linha, std::string_view cnpj, std::string_view cpf) {
    const std::string valor = trim(linha.text(cnpj));
    return valor.empty() ? trim(linha.text(cpf)) : valor;
}

}  // namespace

std::optional<ComprovanteCancelamento> consultaComprovanteCancelamento(db::Backend& banco,
                                                                       std::string_view numero,
                                                                       std::string_view serie) {
    // chaveRegistro fills the number to nine digits and the series to three, the form the WHERE
    // clause compares with SICTEREG. Its order, number then series, is that of the placeholders.
    const std::unique_ptr<db::ResultSet> linha =
        banco.select(comandoComprovante(), chaveRegistro(numero, serie));
    // Only the first row is read, so the notice always describes one registration.
    if (!linha->next()) {
        return std::nullopt;
    }
    // Text columns pass through this trim so that padding from fixed-width columns does not reach
    // the printed notice.
    const auto texto = [&linha](std::string_view coluna) { return trim(linha->text(coluna)); };
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new field goes in the same place in both. The two company fields are left empty on purpose,
    // for the caller to fill.
    return ComprovanteCancelamento{
        .empresa = {},
        .cnpjEmpresa = {},
        .codigo_crt = texto("CODIGO_CRT"),
        .serie_crt = texto("SERIE_CRT"),
        .chave = texto("CHAVE"),
        .assinat = texto("ASSINAT"),
        .motivo = texto("MOTIVO"),
        .data_auto = dataDe(*linha, "DATA_AUTO"),
        .hora_auto = texto("HORA_AUTO"),
        .prot_cte = texto("PROT_CTE"),
        .prot_can = texto("PROT_CAN"),
        .data_crt = dataDe(*linha, "DATA_CRT"),
        .data_can = dataDe(*linha, "DATA_CAN"),
        .vr_presta = linha->real("VR_PRESTA"),
        .codigo_tm = texto("CODIGO_TM"),
        .desc_tm = texto("DESC_TM"),
        .remetente = cliente(*linha, "COD_REM", "NOME_REM"),
        .cnpj_cpf_rem = cnpjOuCpf(*linha, "CGC_REM", "CPF_REM"),
        .destinatario = cliente(*linha, "COD_DES", "NOME_DES"),
        .cnpj_cpf_dest = cnpjOuCpf(*linha, "CGC_DES", "CPF_DES"),
    };
}

}  // namespace records
