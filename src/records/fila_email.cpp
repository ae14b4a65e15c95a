// Queues a CT-e's mail in CTEENV for the mailer.
#include "records/fila_email.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "records/chaves.h"

namespace records {

namespace {

std::int64_t proximoCodigo(db::Backend& banco, db::Banco tipo) {
    auto resultado =
        banco.select(tipo == db::Banco::Dbf ? "SELECT COUNT(*) AS CODIGO FROM CTEENV"
                                            : "SELECT MAX(CODIGO) AS CODIGO FROM CTEENV");
    return (resultado->next() ? resultado->integer("CODIGO") : 0) + 1;
}

}  // namespace

void enfileirarEmail(db::Backend& banco, db::Banco tipo, std::string_view numero,
                     std::string_view serie, std::string_view destinatarios,
                     std::string_view chave) {
    std::string lista(destinatarios);
    lista.erase(std::remove(lista.begin(), lista.end(), '*'), lista.end());
    if (tipo == db::Banco::Dbf && trim(lista).empty()) {
        return;
    }
    // The code is taken and used in one step for the other writers (the mailer, other runs), and
    // a key already pending is seen under the same hold.
    const auto reserva = banco.reservarInclusao("CTEENV");
    if (!trim(chave).empty() && emailPendente(banco, trim(chave))) {
        return;
    }
    banco.execute(
        "INSERT INTO CTEENV (CODIGO, CODIGO_CTE, SERIE_CTE, CHAVE_CTE, EMAIL, STATUS) "
        "VALUES (?, ?, ?, ?, ?, 'N')",
        {proximoCodigo(banco, tipo), ZerosEsquerda(numero, 9), std::string(serie),
         std::string(chave), lista});
}

bool emailNaFila(db::Backend& banco, std::string_view codigoRegistro,
                 std::string_view serieRegistro) {
    auto linha = banco.select(
        fmt::format("SELECT CODIGO FROM CTEENV WHERE CODIGO_CTE = {0} AND SERIE_CTE = {0}",
                    kTextoLivre),
        {std::string(codigoRegistro), std::string(serieRegistro)});
    return linha->next();
}

bool emailPendente(db::Backend& banco, std::string_view chave) {
    auto linha = banco.select(
        fmt::format("SELECT CODIGO FROM CTEENV WHERE CHAVE_CTE = {} AND STATUS = 'N'", kTextoLivre),
        {std::string(chave)});
    return linha->next();
}

std::vector<EmailPendente> emailsPendentes(db::Backend& banco) {
    auto linha = banco.select(
        "SELECT CODIGO, CODIGO_CTE, SERIE_CTE, CHAVE_CTE, EMAIL FROM CTEENV WHERE STATUS = 'N' "
        "ORDER BY CODIGO");
    std::vector<EmailPendente> pendentes;
    while (linha->next()) {
        pendentes.push_back({.codigo = linha->integer("CODIGO"),
                             .codigoCTe = trim(linha->text("CODIGO_CTE")),
                             .serie = trim(linha->text("SERIE_CTE")),
                             .chave = trim(linha->text("CHAVE_CTE")),
                             .destinatarios = trim(linha->text("EMAIL"))});
    }
    return pendentes;
}

void marcarEmailEnviado(db::Backend& banco, const EmailPendente& email) {
    banco.execute(fmt::format("UPDATE CTEENV SET STATUS = 'S' WHERE CODIGO = ? AND CHAVE_CTE = {} "
                              "AND STATUS = 'N'",
                              kTextoLivre),
                  {email.codigo, email.chave});
}

}  // namespace records
