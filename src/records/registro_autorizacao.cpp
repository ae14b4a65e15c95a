// Records an authorised CT-e: the bill marked in SICRTC and its SICTEREG row added.
#include "records/registro_autorizacao.h"

#include <cstdint>

#include "records/carimbo_usuario.h"
#include "records/chaves.h"
#include "records/data_texto.h"
#include "records/proximo_lote.h"

namespace records {

namespace {

struct SituacaoConhecimento {
    std::string situacao;  // SITUAC_CTE, trimmed
    std::int64_t numeroRegistro = 0;
};

SituacaoConhecimento lerSituacao(db::Backend& banco, db::Banco tipo,
                                 const DadosAutorizacao& dados) {
    auto linha = banco.select("SELECT SITUAC_CTE, NO_REG FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, dados.numero, dados.serie));
    if (!linha->next()) {
        return {};
    }
    return {trim(linha->text("SITUAC_CTE")), linha->integer("NO_REG")};
}

void marcarAutorizado(db::Backend& banco, db::Banco tipo, const DadosAutorizacao& dados,
                      const SituacaoConhecimento& situacao) {
    if (tipo == db::Banco::Firebird && situacao.situacao == "A") {
        return;
    }
    banco.execute("UPDATE SICRTC SET SITUAC_CTE = 'A', CH_CTE = ?" + ondeConhecimento(),
                  comChave({dados.chave}, chaveConhecimento(tipo, dados.numero, dados.serie)));
}

std::int64_t linhasDoRegistro(db::Backend& banco) {
    auto contagem = banco.select("SELECT COUNT(*) AS LINHAS FROM SICTEREG");
    return contagem->next() ? contagem->integer("LINHAS") : 0;
}

std::string trechoDaChave(const std::string& chave, std::size_t inicio) {
    return inicio < chave.size() ? chave.substr(inicio, 9) : std::string();
}

}  // namespace

DadosAutorizacao dadosAutorizacao(const ProtocoloAutorizacao& protocolo,
                                  const AutorizacaoNaExecucao& execucao) {
    return {
        .chave = protocolo.chave,
        .recibo = execucao.recibo,
        .carimboUsuario = CarimboUsuario(execucao.codigoUsuario, execucao.agora),
        .codigoUsuario = execucao.codigoUsuario,
        .serie = execucao.serie,
        .numero = execucao.numero,
        .hora = platform::formatDateTime("hh:nn:ss", protocolo.momento),
        .data = platform::formatDateTime("dd/mm/yyyy", protocolo.momento),
        .assinatura = protocolo.assinatura,
        .mensagem = protocolo.mensagem,
        .protocolo = protocolo.protocolo,
    };
}

std::string reciboRegistrado(std::string_view recibo) {
    std::string resultado(recibo);
    if (resultado.rfind("318", 0) == 0) {
        resultado.replace(0, 3, "351");
    }
    return resultado;
}

namespace {

bool registroExiste(db::Backend& banco, const DadosAutorizacao& dados) {
    return banco
        .select("SELECT NO_REG FROM SICTEREG" + ondeRegistro(),
                chaveRegistro(dados.numero, dados.serie))
        ->next();
}

// The bill's SICTEREG row, by number and series: an existing one takes the authorisation (its
// number and lot stay), else a new one is numbered and added; the caller holds SICTEREG's
// append lock.
void gravarRegistro(db::Backend& banco, db::Banco tipo, const DadosAutorizacao& dados,
                    const SituacaoConhecimento& situacao) {
    const bool dbf = tipo == db::Banco::Dbf;
    const db::Value data = dataDoTexto(dados.data);
    const std::string mensagem =
        dbf && situacao.situacao == "T" ? dados.mensagem + "CTE COMPLEMENTAR" : dados.mensagem;
    const std::string trecho = trechoDaChave(dados.chave, dbf ? 35 : 34);
    const std::string usuario = dbf ? dados.carimboUsuario : dados.codigoUsuario;
    if (registroExiste(banco, dados)) {
        banco.execute(
            "UPDATE SICTEREG SET CHAVE_CTE = ?, CHAVE = ?, MENSAGEM = ?, RECIBO = ?, PROT_CTE = ?, "
            "ASSINAT = ?, DATA_AUTO = ?, HORA_AUTO = ?, USUARIO = ?" +
                ondeRegistro(),
            comChave({trecho, dados.chave, mensagem, dados.recibo, dados.protocolo,
                      dados.assinatura, data, dados.hora, usuario},
                     chaveRegistro(dados.numero, dados.serie)));
        return;
    }
    const std::int64_t numeroRegistro = dbf ? linhasDoRegistro(banco) + 1 : situacao.numeroRegistro;
    banco.execute(
        "INSERT INTO SICTEREG (NO_REG, CODIGO_CTE, SERIE_CTE, LOTE, CHAVE_CTE, CHAVE, MENSAGEM, "
        "RECIBO, PROT_CTE, ASSINAT, DATA_AUTO, HORA_AUTO, USUARIO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {numeroRegistro, ZerosEsquerda(dados.numero, 9), ZerosEsquerda(dados.serie, 3),
         dbf ? proximoLote(banco, tipo) : std::string("10"), trecho, dados.chave, mensagem,
         dados.recibo, dados.protocolo, dados.assinatura, data, dados.hora, usuario});
}

}  // namespace

void registrarAutorizacao(db::Backend& banco, db::Banco tipo, const DadosAutorizacao& dados) {
    // Read before the marking: a complementary bill loses its "T" there.
    const SituacaoConhecimento situacao = lerSituacao(banco, tipo, dados);
    // Numbered and added in one step for other writers; the whole recording then waits for
    // busy tables as long as that lock does instead of failing after 5 s.
    const auto reserva = banco.reservarInclusao("SICTEREG");
    // The registration first: a bill marked "A" without its row could never be recorded again.
    gravarRegistro(banco, tipo, dados, situacao);
    marcarAutorizado(banco, tipo, dados, situacao);
}

void gravarDataAutorizacao(db::Backend& banco, std::string_view numero, std::string_view serie,
                           platform::TDateTime dataHora) {
    const platform::DateTimeParts partes = platform::decodeDateTime(dataHora);
    banco.execute("UPDATE SICTEREG SET DATA_AUTO = ?, HORA_AUTO = ?" + ondeRegistro(),
                  comChave({db::Date{partes.year, partes.month, partes.day},
                            platform::formatDateTime("hh:nn:ss", dataHora)},
                           chaveRegistro(numero, serie)));
}

}  // namespace records
