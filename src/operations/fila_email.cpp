#include "operations/fila_email.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "operations/chave_bancos.h"

namespace operations {

namespace {

std::int64_t proximoCodigo(db::Backend& banco, cte::builders::Banco tipo) {
    auto resultado =
        banco.select(tipo == cte::builders::Banco::Dbf ? "SELECT COUNT(*) AS CODIGO FROM CTEENV"
                                                    : "SELECT MAX(CODIGO) AS CODIGO FROM CTEENV");
    return (resultado->next() ? resultado->integer("CODIGO") : 0) + 1;
}

}  // namespace

bool GravarEmail(db::Backend& banco, cte::builders::Banco tipo, std::string_view numero,
                 std::string_view serie, std::string_view destinatarios, std::string_view chave,
                 ui::MessageWindow& mensagens) {
    std::string lista(destinatarios);
    lista.erase(std::remove(lista.begin(), lista.end(), '*'), lista.end());
    if (tipo == cte::builders::Banco::Dbf && semBrancos(lista).empty()) {
        return true;
    }
    try {
        banco.execute(
            "INSERT INTO CTEENV (CODIGO, CODIGO_CTE, SERIE_CTE, CHAVE_CTE, EMAIL, STATUS) "
            "VALUES (?, ?, ?, ?, ?, 'N')",
            {proximoCodigo(banco, tipo), ZerosEsquerda(numero, 9), std::string(serie),
             std::string(chave), lista});
    } catch (const std::exception& falha) {
        mensagens.erro(std::string("Erro ao salvar o e-mail para o envio automático! Erro: ") +
                       falha.what());
        return false;
    }
    return true;
}

}  // namespace operations
