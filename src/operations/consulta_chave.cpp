// Consults a CT-e by access key and records it when found authorised or cancelled.
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "cte/sefaz/servico_comum.h"
#include "operations/consulta_comum.h"
#include "operations/consulta_cte.h"
#include "operations/consulta_relatorio.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "records/carimbo_usuario.h"
#include "records/consulta_registros.h"
#include "records/registro_autorizacao.h"

namespace operations {

namespace {

// Asks the authority about a CT-e by access key and brings the local records in line with the
// answer. ConsultaPorChave starts from number and series: it finds or builds the key, has a
// missing document rebuilt, sends the query and then records an authorisation or a cancellation.
// ConsultaChaveRegistro is given the key, queries first, and on an authorised answer updates the
// record of the context's number and series. Both keep the answer in contexto.respostaChave, even
// after a failure, and the recording helpers read it there, so they must run after the query.
struct ChaveEncontrada {
    std::string chave;
    // Passed to the rebuild of the document: the registration's own lot, or "10" when the key was
    // not read from a registration.
    std::string lote;
    // When true, ConsultaPorChave does not record the authorisation again.
    bool doRegistro = false;
};

// Tries the sources in order of preference: the registration with its key and lot, then the bill
// itself. Nothing is returned when number and series match neither.
std::optional<ChaveEncontrada> encontrarChave(const ContextoConsulta& contexto,
                                              std::string_view numero, std::string_view serie) {
    if (const auto registro = records::lerRegistroConsultado(contexto.banco, numero, serie)) {
        return ChaveEncontrada{registro->chave, registro->lote, true};
    }
    if (const auto conhecimento =
            records::lerConhecimentoConsultado(contexto.banco, contexto.tipo, numero, serie)) {
        // For a bill without registration, a key already known from the authority goes before one
        // rebuilt from the bill's data, which may hold a newly drawn numeric code.
        if (!contexto.ChaveAutoridade.empty()) {
            return ChaveEncontrada{contexto.ChaveAutoridade, "10", false};
        }
        return ChaveEncontrada{chaveDoConhecimento(contexto, *conhecimento, numero, serie), "10",
                               false};
    }
    return std::nullopt;
}

// Takes protocol, message, digest and time of receipt from contexto.respostaChave, while number,
// series and key come from the caller. The receipt is the one of the sending, ReciboEnvio, as a
// query by key brings none.
void registrarAutorizacao(ContextoConsulta& contexto, std::string_view numero,
                          std::string_view serie, std::string_view chave) {
    const cte::sefaz::ResultadoConsulta& consulta = contexto.respostaChave;
    records::registrarAutorizacao(
        contexto.banco, contexto.tipo,
        records::dadosAutorizacao({.chave = std::string(chave),
                                   .protocolo = consulta.protocolo.Protocolo,
                                   .mensagem = consulta.protocolo.Msg,
                                   .assinatura = consulta.retorno.protCTe.digVal,
                                   .momento = consulta.protocolo.DhRecbto},
                                  {.numero = std::string(numero),
                                   .serie = std::string(serie),
                                   .recibo = contexto.ReciboEnvio,
                                   .codigoUsuario = contexto.CodigoUsuario,
                                   .agora = agora(contexto)}));
}

// The event date of the cancellation ("dd/mm/yyyy") from the answer's last dhEvento.
std::string dataDoEvento(std::string_view resposta) {
    // Searching backwards for the closing tag, and from there for its opening tag, picks the last
    // event when the answer holds several. A missing closing tag passes npos on to inicio, so one
    // test covers both cases.
    const auto fim = resposta.rfind("</dhEvento>");
    const auto inicio = fim == std::string_view::npos ? fim : resposta.rfind("<dhEvento>", fim);
    if (inicio == std::string_view::npos) {
        return {};
    }
    // 10 is the length of "<dhEvento>".
    const std::string_view valor = resposta.substr(inicio + 10, fim - inicio - 10);
    // Too short for yyyy-mm-dd: returned as it is, because substr throws when its start lies past
    // the end.
    if (valor.size() < 10) {
        return std::string(valor);
    }
    // For example, "2024-03-15T10:20:30-03:00" gives "15/03/2024".
    return fmt::format("{}/{}/{}", valor.substr(8, 2), valor.substr(5, 2), valor.substr(0, 4));
}

void registrarCancelamentoConsultado(ContextoConsulta& contexto, std::string_view numero,
                                     std::string_view serie) {
    const cte::sefaz::ResultadoConsulta& consulta = contexto.respostaChave;
    // The context stays on the cancellation operation after this function returns, so later steps
    // of the run see it too.
    contexto.Operacao = run::CodigoOperacao::Cancelamento;
    records::registrarCancelamento(
        contexto.banco, contexto.tipo, numero, serie,
        {.protocolo = consulta.protocolo.Protocolo,
         .motivo = cte::sefaz::ConteudoElemento(consulta.retorno.XML, "xJust"),
         .mensagem = "CT-e cancelado - " + dataDoEvento(consulta.retorno.XML),
         .usuario =
             records::usuarioDoRegistro(contexto.tipo, contexto.CodigoUsuario, agora(contexto)),
         .hoje = agora(contexto)});
}

}  // namespace

// Queries the given key without looking it up. The report is made for whatever status comes back,
// but the rebuild, the record and the offer to print need status 100 with a protocol number. A
// cancelled CT-e is therefore reported here without being recorded.
ResultadoConsultaCTe ConsultaChaveRegistro(ContextoConsulta& contexto, std::string_view chave) {
    mostrarEspera(contexto, "Consultando CT-e");
    registrarEvento(contexto, "Iniciando a consulta");
    try {
        contexto.respostaChave = contexto.componente.Consultar(chave);
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoConsulta>& falha) {
        // The exception carries the result obtained so far; keeping it replaces the answer of an
        // earlier query.
        contexto.respostaChave = falha.resultado();
        relatarFalhaConsulta(contexto, "Erro ao consultar o CT-e", falha.what());
        ResultadoConsultaCTe semResposta;
        semResposta.chave = std::string(chave);
        return semResposta;
    }
    const cte::sefaz::ResultadoConsulta& consulta = contexto.respostaChave;
    ResultadoConsultaCTe resultado;
    resultado.respondida = true;
    resultado.codigoStatus = consulta.retorno.cStat;
    resultado.chave = std::string(chave);
    registrarEvento(contexto, "Consulta realizada");
    const std::string documento = arquivoDocumento(contexto, chave);
    if (std::filesystem::exists(documento)) {
        // A copy of the document as it was, before a rebuild may replace it.
        const std::filesystem::path anteriores =
            platform::resolvePath(contexto.CaminhoEmpresa + "CTe/XML/XML_ANT");
        // The error code is shared by both calls and not looked at: a failed backup must not stop
        // the consultation.
        std::error_code erro;
        std::filesystem::create_directories(anteriores, erro);
        std::filesystem::copy_file(documento,
                                   anteriores / std::filesystem::path(documento).filename(),
                                   std::filesystem::copy_options::overwrite_existing, erro);
    }
    contexto.ui.principal.limparMemo();
    resultado.relatorio = resumoConsultaRegistro(consulta.retorno);
    // Without its protocol number an answer is no authorisation to record.
    if (consulta.retorno.cStat == 100 && !trim(consulta.protocolo.Protocolo).empty()) {
        // The bill is read for its receipt number. When it is not found, the record gets an empty
        // receipt.
        const auto conhecimento = records::lerConhecimentoConsultado(
            contexto.banco, contexto.tipo, contexto.NumeroCTe, contexto.SerieCTe);
        // Without `sempre` this calls the rebuild just when the file is absent, so the existence
        // test below tells whether there is a document to print.
        recriarDocumento(contexto, "10", chave);
        records::atualizarRegistroAutorizado(
            contexto.banco, contexto.NumeroCTe, contexto.SerieCTe,
            {.chave = std::string(chave),
             .dataHora = consulta.protocolo.DhRecbto,
             .mensagem = "Autorizado o uso do CT-e",
             .recibo = conhecimento ? conhecimento->recibo : std::string(),
             .protocolo = consulta.protocolo.Protocolo});
        if (!std::filesystem::exists(documento)) {
            // The user is asked about the DACTE when the file exists and a print callback is set;
            // the order of the conditions keeps the question from appearing when nothing could be
            // printed.
            contexto.ui.principal.adicionarMemo("XML não encontrado no diretório específico");
        } else if (contexto.imprimirDACTE &&
                   contexto.ui.mensagens.Mensagem(kTituloCTe, "Deseja visualizar o DACTE?",
                                                  ui::Botoes::SimNao)) {
            contexto.imprimirDACTE(documento);
        }
        mostrarDocumentoEnviado(contexto, documento);
        resultado.autorizada = true;
    }
    mensagemFinal(contexto, "\r\n", resultado.relatorio);
    if (!contexto.UltimaMensagem.empty()) {
        contexto.ui.principal.adicionarMemo(contexto.UltimaMensagem);
    }
    return resultado;
}

// Finds the key, queries it and sorts the answer into three outcomes: authorised (100), cancelled
// (101), both needing a protocol, or anything else, which is shown in the memo and records
// nothing.
ResultadoConsultaCTe ConsultaPorChave(ContextoConsulta& contexto, std::string_view numero,
                                      std::string_view serie) {
    const std::optional<ChaveEncontrada> encontrada = encontrarChave(contexto, numero, serie);
    if (!encontrada) {
        adicionarMemo(contexto, {" ", contexto.tipo == db::Banco::Dbf
                                          ? " Conhecimento de Transporte não encontrado na base "
                                            "de dados."
                                          : " Conhecimento deTransporte não encontrado na base "
                                            "de dados!"});
        return {};
    }
    const std::string& chave = encontrada->chave;
    ResultadoConsultaCTe resultado;
    resultado.chave = chave;
    mostrarEspera(contexto, "Consultando CT-e");
    // Done before the query, so that the document can be shown once the answer is in.
    recriarDocumento(contexto, encontrada->lote, chave);
    try {
        contexto.respostaChave = contexto.componente.Consultar(chave);
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoConsulta>& falha) {
        contexto.respostaChave = falha.resultado();
        relatarFalhaConsulta(contexto, "Retorno consulta CTe", falha.what());
        contexto.ui.principal.botaoVisualizar(false, {});
        ui::ocultarPaginasDoEnvio(contexto.ui.principal);
        return resultado;
    }
    // Closes the wait window on the answered path; after a failure relatarFalhaConsulta has
    // already closed it.
    contexto.ui.espera.fechar();
    const cte::sefaz::ResultadoConsulta& consulta = contexto.respostaChave;
    // The raw answer is kept before the status is examined, so rejections are logged as well.
    guardarResposta(contexto, consulta.retorno.XML, arquivoLog(contexto, chave, "-consChave.XML"));
    contexto.ui.principal.mostrarConteudo(ui::PaginaXml::XmlRetorno, consulta.retorno.XML);
    resultado.respondida = true;
    resultado.codigoStatus = consulta.retorno.cStat;
    const int status = consulta.retorno.cStat;
    if ((status == 100 || status == 101) && !consulta.protocolo.Protocolo.empty()) {
        // This also holds for status 101: a cancelled CT-e without registration is first recorded
        // as authorised, and the cancellation is then recorded after it.
        if (!encontrada->doRegistro) {
            registrarAutorizacao(contexto, numero, serie, chave);
        }
        resultado.relatorio = relatorioChave(consulta.retorno, chave, consulta.protocolo);
        contexto.ui.principal.adicionarMemo(resultado.relatorio);
        if (status == 101) {
            registrarCancelamentoConsultado(contexto, numero, serie);
            resultado.cancelada = true;
        } else {
            resultado.autorizada = true;
        }
        if (!mostrarDocumentoEnviado(contexto, arquivoDocumento(contexto, chave))) {
            contexto.ui.principal.definirPaginaVisivel(ui::PaginaXml::XmlEnviado, false);
        }
        return resultado;
    }
    // Reached by any other status, and also by 100 or 101 when the protocol is empty.
    adicionarMemo(contexto, {"Retorno consulta CTe", " "});
    contexto.ui.principal.adicionarMemo(
        status == 217 ? std::string("Situação: 217 - CTe não consta na base de dados da SEFAZ.")
                      : fmt::format("Situação: {} - {}", status, consulta.retorno.xMotivo));
    // An answer with another status may still bring a protocol; the view button is then left as it
    // was and just the pages of the sending are hidden.
    if (consulta.protocolo.Protocolo.empty()) {
        adicionarMemo(contexto,
                      {" ", "CTe sem protocoloco de autorização, impressão não disponível."});
        contexto.ui.principal.botaoVisualizar(false, {});
    }
    ui::ocultarPaginasDoEnvio(contexto.ui.principal);
    return resultado;
}

}  // namespace operations
