// Reads the authorised bills of a range for the mail queue, the reprint and the travel report.
#include "records/conhecimentos_autorizados.h"

#include <fmt/format.h>

#include "records/chaves.h"

namespace records {

// Joins bills to their registrations, so that only bills with a SICTEREG row are returned. The
// joins put '000' before the bill's six-digit number to match the nine-digit one of the
// registration. Two functions return lists for a range, one with the recipient's mail addresses
// and one filtered by optional dates and numbers; the third only tells whether one bill is
// registered. They share no state and can be called in any order.
std::vector<AutorizadoComEmail> autorizadosComEmail(db::Backend& banco,
                                                    std::string_view numeroInicial,
                                                    std::string_view numeroFinal,
                                                    std::string_view serie) {
    // The inner join to CLIENTES drops a bill whose recipient is not in the register. Empty
    // addresses are not filtered out, so the caller can receive a bill with both blank.
    auto linhas = banco.select(
        fmt::format("SELECT C.CODIGO_CRT, C.SERIE_CRT, G.CODIGO_CTE, G.SERIE_CTE, G.CHAVE, "
                    "L.EMAIL, L.EMAIL2 FROM SICRTC C "
                    "INNER JOIN SICTEREG G ON G.CODIGO_CTE = '000' || C.CODIGO_CRT AND "
                    "G.SERIE_CTE = C.SERIE_CRT "
                    "INNER JOIN CLIENTES L ON L.CODIGO_CLI = C.DESTINATA "
                    "WHERE C.CODIGO_CRT BETWEEN {0} AND {0} AND C.SERIE_CRT = {0} "
                    "ORDER BY C.CODIGO_CRT",
                    kTextoLivre),
        {ZerosEsquerda(numeroInicial, 6), trim(numeroFinal), ZerosEsquerda(serie, 3)});
    std::vector<AutorizadoComEmail> conhecimentos;
    while (linhas->next()) {
        conhecimentos.push_back({trim(linhas->text("CODIGO_CRT")), trim(linhas->text("SERIE_CRT")),
                                 trim(linhas->text("CODIGO_CTE")), trim(linhas->text("SERIE_CTE")),
                                 trim(linhas->text("CHAVE")), trim(linhas->text("EMAIL")),
                                 trim(linhas->text("EMAIL2"))});
    }
    return conhecimentos;
}

std::vector<AutorizadoParaImprimir> autorizadosParaImprimir(
    db::Backend& banco, const std::optional<Faixa<db::Date>>& datas,
    const std::optional<Faixa<std::string>>& numeros) {
    // The NULL test is needed because in SQL a comparison of NULL with 'C' is not true, and bills
    // with no situation would vanish from the list. Those marked 'C' are left out.
    std::string sql =
        "SELECT C.CODIGO_CRT, C.SERIE_CRT, C.DATA_CRT, G.CHAVE, C.TIPO_EMIS FROM SICRTC C "
        "INNER JOIN SICTEREG G ON G.CODIGO_CTE = '000' || C.CODIGO_CRT AND "
        "G.SERIE_CTE = C.SERIE_CRT "
        "WHERE (C.SITUAC_CTE IS NULL OR C.SITUAC_CTE <> 'C')";
    // Values are added in the same order as the clauses below; moving one block without its values
    // would bind them to the wrong placeholders. With neither range given, the list has no limit
    // but the situation.
    std::vector<db::Value> parametros;
    if (datas) {
        sql += " AND C.DATA_CRT BETWEEN ? AND ?";
        parametros.emplace_back(datas->inicial);
        parametros.emplace_back(datas->final);
    }
    if (numeros) {
        sql += fmt::format(" AND C.CODIGO_CRT BETWEEN {0} AND {0}", kTextoLivre);
        // The range compares text, so both ends are filled to six digits: "9" would sort after
        // "10", but "000009" comes before "000010".
        parametros.emplace_back(ZerosEsquerda(numeros->inicial, 6));
        parametros.emplace_back(ZerosEsquerda(numeros->final, 6));
    }
    auto linhas = banco.select(sql + " ORDER BY C.DATA_CRT, C.CODIGO_CRT", parametros);
    std::vector<AutorizadoParaImprimir> conhecimentos;
    // TIPO_EMIS is handed on as read, while the other three texts are trimmed.
    while (linhas->next()) {
        conhecimentos.push_back({trim(linhas->text("CODIGO_CRT")), trim(linhas->text("SERIE_CRT")),
                                 trim(linhas->text("CHAVE")), linhas->text("TIPO_EMIS")});
    }
    return conhecimentos;
}

bool conhecimentoRegistrado(db::Backend& banco, std::string_view numero, std::string_view serie) {
    static const std::string sql = fmt::format(
        "SELECT CT.CODIGO_CRT FROM SICRTC CT JOIN SICTEREG R"
        " ON R.CODIGO_CTE = '000' || CT.CODIGO_CRT AND TRIM(R.SERIE_CTE) = TRIM(CT.SERIE_CRT)"
        " WHERE CT.CODIGO_CRT = {0} AND TRIM(CT.SERIE_CRT) = {0}",
        kTextoLivre);
    // The number is bound as given, so the caller must pass it in the stored form, such as 000123.
    // The series is trimmed on both sides and may carry padding, but not missing zeros: "1" does
    // not match "001".
    return banco.select(sql, {std::string(numero), trim(serie)})->next();
}

}  // namespace records
