// Reads what the printed correction letter shows from its rows, bill and parties.
#include "records/carta_correcao_impressa.h"

#include <fmt/format.h>

#include "records/cartas_correcao.h"
#include "records/chaves.h"

namespace records {

namespace {

// Turns two constant tables into one SQL statement, runs it for a key and a correction number, and
// folds the rows into a single CartaCorrecaoImpressa. comandoCarta makes the joins and column
// aliases from kPartes and kCamposCliente, and parteDe rebuilds the same aliases to read each
// party back, so the prefixes and field names must agree on both sides. The letter's own data and
// its parties come from the first row, while each row adds one item.
struct Parte {
    const char* prefixo;  // of the selected columns
    const char* codigo;   // the bill's column naming the client
};

// Each prefix is both the SQL alias of a CLIENTES join and the start of its column names.
// consultaCartaCorrecao repeats these prefixes as literals, so a renamed prefix must change there
// too.
constexpr Parte kPartes[] = {{"REM", "REMETENTE"},
                             {"DES", "DESTINATA"},
                             {"EXP", "CONSIGNA"},
                             {"REC", "REDESPA"},
                             {"OUT", "TOMA_OUT"}};

// Each field is selected once for each party: 12 fields for 5 parties give 60 columns. parteDe
// reads them by name, so a field dropped here must be dropped there as well.
constexpr const char* kCamposCliente[] = {"NOME_CLI",   "END_CLI",    "NRO_CLI",    "COMPL_CLI",
                                          "BAIRRO_CLI", "CIDADE_CLI", "ESTADO_CLI", "CEP_CLI",
                                          "CGC_CLI",    "CPF_CLI",    "INSEST_CLI", "FONE_CLI"};

// Both back-ends read the same statement; left joins keep the letter of a bill whose client
// was removed from the register.
const std::string& comandoCarta() {
    // Built on the first call and kept, since nothing in it depends on the arguments; the key and
    // number are bound at each query.
    static const std::string sql = [] {
        std::string colunas;
        std::string juncoes;
        for (const Parte& parte : kPartes) {
            for (const char* campo : kCamposCliente) {
                // REM with NOME_CLI adds ", REM.NOME_CLI AS REM_NOME_CLI". The alias keeps apart
                // the columns of five joins to the same table, and the leading comma continues the
                // fixed column list.
                colunas += fmt::format(", {0}.{1} AS {0}_{1}", parte.prefixo, campo);
            }
            juncoes += fmt::format(" LEFT JOIN CLIENTES {0} ON {0}.CODIGO_CLI = C.{1}",
                                   parte.prefixo, parte.codigo);
        }
        // The order is by group alone, so the sequence of items within one group is left to the
        // database.
        return fmt::format(
            "SELECT C.FAT_CONS, C.CTE_SAI, R.CODIGO_CTE, R.SERIE_CTE, R.DATA_AUTO, R.HORA_AUTO,"
            " E.CHAVE_CTE, E.NRO_COR, E.PROT_AUT, E.DT_AUT, E.HORA_AUT, E.STATUS, E.GRUPO_ALT,"
            " E.CAMPO_ALT, E.VALOR_ALT{0}"
            " FROM SICRTCCE E"
            " JOIN SICRTC C ON C.CH_CTE = E.CHAVE_CTE"
            " JOIN SICTEREG R ON R.CHAVE = E.CHAVE_CTE{1}"
            " WHERE E.CHAVE_CTE = ? AND E.NRO_COR = ? ORDER BY E.GRUPO_ALT DESC",
            colunas, juncoes);
    }();
    return sql;
}

ParteCarta parteDe(const db::ResultSet& linha, const char* prefixo) {
    const auto campo = [&](const char* nome) {
        return trim(linha.text(fmt::format("{}_{}", prefixo, nome)));
    };
    // The CNPJ wins when both documents are filled; the CPF is read only when the trimmed CNPJ is
    // empty.
    const std::string cnpj = campo("CGC_CLI");
    return {.nome = campo("NOME_CLI"),
            .logradouro = campo("END_CLI"),
            .numero = campo("NRO_CLI"),
            .complemento = campo("COMPL_CLI"),
            .bairro = campo("BAIRRO_CLI"),
            .cidade = campo("CIDADE_CLI"),
            .uf = campo("ESTADO_CLI"),
            .cep = campo("CEP_CLI"),
            .cnpjCpf = cnpj.empty() ? campo("CPF_CLI") : cnpj,
            .ie = campo("INSEST_CLI"),
            .fone = campo("FONE_CLI")};
}

}  // namespace

std::optional<CartaCorrecaoImpressa> consultaCartaCorrecao(db::Backend& banco,
                                                           std::string_view chave, int nroCor) {
    // The values follow the order of the two placeholders: key first, then correction number.
    auto linha =
        banco.select(comandoCarta(), {std::string(chave), static_cast<std::int64_t>(nroCor)});
    if (!linha->next()) {
        return std::nullopt;
    }
    const auto texto = [&linha](std::string_view coluna) { return trim(linha->text(coluna)); };
    CartaCorrecaoImpressa carta;
    carta.fatCons = texto("FAT_CONS");
    carta.remetente = parteDe(*linha, "REM");
    carta.destinatario = parteDe(*linha, "DES");
    carta.expedidor = parteDe(*linha, "EXP");
    carta.recebedor = parteDe(*linha, "REC");
    carta.outroTomador = parteDe(*linha, "OUT");
    carta.chave = texto("CHAVE_CTE");
    carta.serie = texto("SERIE_CTE");
    carta.numero = texto("CODIGO_CTE");
    carta.dataAutorizacaoCTe = dataDoRegistro(linha->date("DATA_AUTO"));
    carta.horaAutorizacaoCTe = texto("HORA_AUTO");
    carta.cteSai = texto("CTE_SAI");
    carta.dataAutorizacao = dataDoRegistro(linha->date("DT_AUT"));
    carta.horaAutorizacao = texto("HORA_AUT");
    carta.nroCor = static_cast<int>(linha->integer("NRO_COR"));
    carta.status = static_cast<int>(linha->integer("STATUS"));
    carta.protocolo = texto("PROT_AUT");
    // The check above has already moved to the first row, so its item is taken before next() is
    // called again; a plain while loop would lose it.
    do {
        carta.itens.push_back({texto("GRUPO_ALT"), texto("CAMPO_ALT"), texto("VALOR_ALT")});
    } while (linha->next());
    return carta;
}

}  // namespace records
