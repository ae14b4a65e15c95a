/*
 * Records an authorisation in two steps: the bill is read and marked in SICRTC, then a row is
 * added to SICTEREG. The bill's earlier situation and record number are carried from the reading
 * to the insertion, because the marking overwrites the situation. The database type decides how
 * the row is numbered, which part of the key it keeps and which user text it gets. Failures pass
 * to the caller as exceptions.
 */
#include "operations/registro_autorizacao.h"

#include <cstdint>

#include "operations/chave_bancos.h"
#include "operations/data_texto.h"
#include "operations/proximo_lote.h"

namespace operations {

namespace {

// What the bill's row said before the marking. The defaults, an empty situation and record 0, also
// stand for a bill that was not found.
struct SituacaoConhecimento {
    std::string situacao;  // SITUAC_CTE, trimmed
    std::int64_t numeroRegistro = 0;
};

SituacaoConhecimento lerSituacao(db::Backend& banco, cte::builders::Banco tipo,
                                 const DadosAutorizacao& dados) {
    auto linha = banco.select("SELECT SITUAC_CTE, NO_REG FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, dados.numero, dados.serie));
    if (!linha->next()) {
        return {};
    }
    return {semBrancos(linha->text("SITUAC_CTE")), linha->integer("NO_REG")};
}

void marcarAutorizado(db::Backend& banco, cte::builders::Banco tipo, const DadosAutorizacao& dados,
                      const SituacaoConhecimento& situacao) {
    if (tipo == cte::builders::Banco::Firebird && situacao.situacao == "A") {
        return;
    }
    // The key comes first because CH_CTE = ? precedes the WHERE placeholders in the statement; the
    // parameters are bound by position.
    std::vector<db::Value> parametros{dados.chave};
    for (db::Value& valor : chaveConhecimento(tipo, dados.numero, dados.serie)) {
        parametros.push_back(std::move(valor));
    }
    banco.execute("UPDATE SICRTC SET SITUAC_CTE = 'A', CH_CTE = ?" + ondeConhecimento(),
                  parametros);
}

std::int64_t linhasDoRegistro(db::Backend& banco) {
    auto contagem = banco.select("SELECT COUNT(*) AS LINHAS FROM SICTEREG");
    return contagem->next() ? contagem->integer("LINHAS") : 0;
}

// Up to 9 characters from a zero-based start, so start 35 gives characters 36 to 44. A key too
// short to reach the start gives an empty text, where substr could throw.
std::string trechoDaChave(const std::string& chave, std::size_t inicio) {
    return inicio < chave.size() ? chave.substr(inicio, 9) : std::string();
}

}  // namespace

std::string reciboRegistrado(std::string_view recibo) {
    std::string resultado(recibo);
    if (resultado.rfind("318", 0) == 0) {
        resultado.replace(0, 3, "351");
    }
    return resultado;
}

void GravaSICTEREG(db::Backend& banco, cte::builders::Banco tipo, const DadosAutorizacao& dados) {
    const bool dbf = tipo == cte::builders::Banco::Dbf;
    // Read before the marking: a complementary bill loses its "T" there.
    const SituacaoConhecimento situacao = lerSituacao(banco, tipo, dados);
    // Converted before the first write, so a date that does not exist throws while the bill is
    // still unmarked.
    const db::Value data = dataDoTexto(dados.data);
    marcarAutorizado(banco, tipo, dados, situacao);

    // With 41 rows in SICTEREG, the DBF record number is 42; Firebird reuses the number read from
    // the bill.
    const std::int64_t numeroRegistro = dbf ? linhasDoRegistro(banco) + 1 : situacao.numeroRegistro;
    const std::string mensagem =
        dbf && situacao.situacao == "T" ? dados.mensagem + "CTE COMPLEMENTAR" : dados.mensagem;
    // The values follow the order of the column list. ProximoLote runs on DBF alone, since the
    // conditional evaluates just the chosen side, and by then the bill has already been marked.
    banco.execute(
        "INSERT INTO SICTEREG (NO_REG, CODIGO_CTE, SERIE_CTE, LOTE, CHAVE_CTE, CHAVE, MENSAGEM, "
        "RECIBO, PROT_CTE, ASSINAT, DATA_AUTO, HORA_AUTO, USUARIO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {numeroRegistro, ZerosEsquerda(dados.numero, 9), ZerosEsquerda(dados.serie, 3),
         dbf ? ProximoLote(banco, tipo) : std::string("10"),
         trechoDaChave(dados.chave, dbf ? 35 : 34), dados.chave, mensagem, dados.recibo,
         dados.protocolo, dados.assinatura, data, dados.hora,
         dbf ? dados.carimboUsuario : dados.codigoUsuario});
}

}  // namespace operations
