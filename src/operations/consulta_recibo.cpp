// Consults a lot by its receipt and repairs the records of a CT-e found authorised.
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "operations/consulta_comum.h"
#include "operations/consulta_cte.h"
#include "operations/consulta_relatorio.h"
#include "operations/protocolo_do_conhecimento.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "records/consulta_registros.h"
#include "records/registro_autorizacao.h"

namespace operations {

namespace {

// Operation 23 differs from operation 2 in a few steps; see ConsultaPorReciboRegistro.
enum class Variante { Recibo, ReciboRegistro };

constexpr std::string_view kSemReciboRegistro = "CT-e sem recibo de envio. Favor enviar CT-e.";

bool banco(const ContextoConsulta& contexto, db::Banco tipo) {
    return contexto.tipo == tipo;
}

// Only an authorisation with its number is recorded as one; a 204 says another lot authorised
// the same CT-e, and its own message, date and time are the duplicate's.
bool autorizadaNoProtocolo(const cte::model::ProcCTe& protocolo) {
    return protocolo.cStat == 100 && !trim(protocolo.nProt).empty();
}

// The two paths treat this status differently. With a registration row the bill is marked
// authorised but the row's message, date and time are kept; without one, peloConhecimento turns to
// ConsultaPorChave for the real protocol.
constexpr int kDuplicidade = 204;
constexpr int kCancelado = 101;

std::string tituloAutorizada(const ContextoConsulta& contexto) {
    return banco(contexto, db::Banco::Firebird)
               ? std::string("                       ") + std::string(kTituloCTe) + "\r\n"
               : std::string();
}

// The Dbf report alone takes the cancellation flag. On the other path a cancellation found later
// is added to the text by peloConhecimento.
std::string relatorioRecibo(const ContextoConsulta& contexto,
                            const cte::sefaz::RetConsReciCTe& retorno,
                            const cte::model::ProcCTe& protocolo, bool cancelada) {
    return banco(contexto, db::Banco::Dbf) ? relatorioReciboDbf(retorno, protocolo, cancelada)
                                           : relatorioReciboFirebird(retorno, protocolo);
}

// The bill's own protocol among those of the lot; a lot that brought none gives a blank one.
// Nothing when the lot holds protocols of other bills only: the clerk is told and nothing is
// recorded.
std::optional<cte::model::ProcCTe> protocoloProprio(const ContextoConsulta& contexto,
                                                    std::string_view chave,
                                                    std::string_view recibo) {
    // A lot without protocols is not a mismatch. The blank protocol lets the callers go on and
    // report the lot's own status, and autorizadaNoProtocolo refuses it for want of a number.
    if (contexto.respostaRecibo.retorno.ProtCTe.empty()) {
        return cte::model::ProcCTe{};
    }
    // The search works on the answer kept in the context, so consultarResposta must have run
    // before.
    const std::optional<cte::model::ProcCTe> protocolo = protocoloDoRecibo(contexto, chave);
    if (!protocolo) {
        contexto.ui.principal.limparMemo();
        const std::string texto =
            textoSemProtocoloDoConhecimento(contexto.NumeroCTe, contexto.SerieCTe, recibo);
        mensagemFinal(contexto, "Retorno consulta CTe", texto);
        adicionarMemo(contexto, {"Retorno consulta CTe", " ", texto});
    }
    return protocolo;
}

// Operation 23 shows fixed texts about the connection and drops the text of the failure; operation
// 2 passes that text on to the report.
void relatarFalha(const ContextoConsulta& contexto, std::string_view falha, Variante variante) {
    if (variante == Variante::ReciboRegistro) {
        contexto.ui.espera.fechar();
        adicionarMemo(contexto, {"", kFalhaConexao, "", kCausaProvavel});
    } else {
        relatarFalhaConsulta(contexto, "Erro ao consultar o CT-e", falha);
    }
}

// The receipt query; a failure is reported in the memo and gives nothing.
std::optional<cte::sefaz::RetConsReciCTe> consultarRecibo(ContextoConsulta& contexto,
                                                          std::string_view recibo,
                                                          Variante variante) {
    try {
        // The answer is kept in the context as well as returned, because protocoloProprio and the
        // caller of the consultation read it there.
        contexto.respostaRecibo = contexto.componente.ConsultarRecibo(recibo);
        return contexto.respostaRecibo.retorno;
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoRecibo>& falha) {
        // The exception carries what had been received before the failure, and this is kept for
        // viewing. Exceptions of other types are not caught here and reach the caller.
        contexto.respostaRecibo = falha.resultado();
        relatarFalha(contexto, falha.what(), variante);
        return std::nullopt;
    }
}

// Layout 4.00 has no receipt: the key is consulted instead and its answer read as a receipt
// answer holding the CT-e's one protocol, so the records, files and reports stay the same.
std::optional<cte::sefaz::RetConsReciCTe> consultarChave(ContextoConsulta& contexto,
                                                         std::string_view chave,
                                                         Variante variante) {
    try {
        // The answer by key is kept in its own form too, since canceladaNaConsulta needs its
        // status and the conversion below serves the receipt's readers.
        contexto.respostaChave = contexto.componente.Consultar(chave);
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoConsulta>& falha) {
        contexto.respostaChave = falha.resultado();
        relatarFalha(contexto, falha.what(), variante);
        return std::nullopt;
    }
    // From here on both layouts look alike: protocoloProprio and the reports read the converted
    // answer where a receipt query would have left its own. The receipt stays empty because there
    // is none.
    contexto.respostaRecibo = {.Recibo = {},
                               .retorno = respostaComoRecibo(contexto.respostaChave.retorno, chave),
                               .Msg = contexto.respostaChave.Msg};
    return contexto.respostaRecibo.retorno;
}

// The bill's answer: by its receipt, or by its key where the layout has no receipt.
std::optional<cte::sefaz::RetConsReciCTe> consultarResposta(ContextoConsulta& contexto,
                                                            std::string_view recibo,
                                                            std::string_view chave,
                                                            Variante variante) {
    // One of the two values goes unused: the receipt when the layout has none, the key when it has
    // one.
    return contexto.semRecibo ? consultarChave(contexto, chave, variante)
                              : consultarRecibo(contexto, recibo, variante);
}

// The answer as kept in the log folder: the protocols it brought, as received.
void gravarRespostaRecibo(const ContextoConsulta& contexto,
                          const cte::sefaz::RetConsReciCTe& retorno, std::string_view chave) {
    // The protocols are joined one after another with nothing between or around them, so a lot
    // with several does not give one single XML document. A lot with none gives an empty text.
    std::string texto;
    for (const cte::sefaz::ProtocoloRecebido& protocolo : retorno.ProtCTe) {
        texto += protocolo.XML;
    }
    guardarResposta(contexto, texto, arquivoLog(contexto, chave, "-consRec.XML"));
    contexto.ui.principal.mostrarConteudo(ui::PaginaXml::XmlRetorno, texto);
}

// Tries the usual document name first and then the bare key + ".xml" in "CTe/XML/". An empty
// result means neither exists, which cancelamentoConsultado takes as not cancelled.
std::string documentoExistente(const ContextoConsulta& contexto, std::string_view chave) {
    const std::string documento = arquivoDocumento(contexto, chave);
    if (std::filesystem::exists(documento)) {
        return documento;
    }
    const std::string alternativo =
        platform::resolvePath(contexto.CaminhoEmpresa + "CTe/XML/" + std::string(chave) + ".xml")
            .string();
    return std::filesystem::exists(alternativo) ? alternativo : std::string();
}

// A consultation by key tells a cancellation itself.
bool canceladaNaConsulta(const ContextoConsulta& contexto) {
    // Receipt answers do not count here: in layouts with a receipt `respostaChave` was not filled
    // by this query.
    return contexto.semRecibo && contexto.respostaChave.retorno.cStat == kCancelado;
}

// The order of the tests matters: calling an empty std::function would throw, and the callback
// comes last because it does more than look, recording the cancellation it finds.
bool cancelamentoConsultado(const ContextoConsulta& contexto, const std::string& documento) {
    return !documento.empty() && contexto.gravarCancelamentoConsultado &&
           contexto.gravarCancelamentoConsultado(documento);
}

void adicionarUltimaMensagem(const ContextoConsulta& contexto) {
    if (!contexto.UltimaMensagem.empty()) {
        contexto.ui.principal.adicionarMemo(contexto.UltimaMensagem);
    }
}

// A document of the previous program generation goes to that generation, which ends the run.
void entregarSeGeracaoAnterior(const ContextoConsulta& contexto, std::string_view chave) {
    // The callback ends the process, so for such a document nothing after this call is carried
    // out.
    if (contexto.entregarGeracaoAnterior &&
        documentoDaGeracaoAnterior(contexto.tipo, lerTexto(arquivoDocumento(contexto, chave)))) {
        contexto.entregarGeracaoAnterior();
    }
}

// Used when the CT-e has a registration row. It queries, picks the bill's own protocol, settles
// whether the CT-e is cancelled, and then either brings the records up to date or just reports.
ResultadoConsultaCTe pelaLinhaDeRegistro(
    ContextoConsulta& contexto, const records::RegistroConsultado& registro,
    const std::optional<records::ConhecimentoConsultado>& conhecimento, Variante variante) {
    registrarEvento(contexto, "Consultando o número do recibo gravado na tabela SICTEREG");
    mostrarEspera(contexto, "Consultando CTe");
    // An empty receipt is normal in layout 4.00 and passes. Otherwise operation 23 ends with a
    // message, while operation 2 falls back on the row's key.
    if (registro.recibo.empty() && !contexto.semRecibo) {
        if (variante == Variante::ReciboRegistro) {
            const std::string texto = " " + std::string(kSemReciboRegistro);
            mensagemFinal(contexto, " ", texto);
            adicionarMemo(contexto, {texto});
            return {};
        }
        return ConsultaChaveRegistro(contexto, registro.chave);
    }
    registrarEvento(contexto, "Consultando o CT-e");
    const auto retorno = consultarResposta(contexto, registro.recibo, registro.chave, variante);
    if (!retorno) {
        return {};
    }
    ResultadoConsultaCTe resultado;
    resultado.respondida = true;
    resultado.chave = registro.chave;
    // Kept before the protocol is picked, so the answer of a lot that holds just other bills'
    // protocols is in the log as well.
    if (variante == Variante::ReciboRegistro) {
        gravarRespostaRecibo(contexto, *retorno, registro.chave);
    }
    const std::optional<cte::model::ProcCTe> proprio =
        protocoloProprio(contexto, registro.chave, registro.recibo);
    // The authority did answer, so `respondida` stays true, with status 0 and nothing recorded.
    if (!proprio) {
        return resultado;
    }
    const cte::model::ProcCTe& protocolo = *proprio;
    // The cheap signs come first: the row's own mark, then the status of the answer by key. The
    // saved document is examined last, because that step may record a cancellation and is skipped
    // once one of the others says yes.
    const bool cancelada =
        registro.cancelada || canceladaNaConsulta(contexto) ||
        cancelamentoConsultado(contexto, documentoExistente(contexto, registro.chave));
    registrarEvento(contexto, "Consulta realizada");
    contexto.ui.principal.limparMemo();
    resultado.relatorio = relatorioRecibo(contexto, *retorno, protocolo, cancelada);
    resultado.codigoStatus = protocolo.cStat;
    resultado.cancelada = cancelada;
    const bool duplicidade = protocolo.cStat == kDuplicidade;
    // A cancelled CT-e is kept out even if its protocol still says 100; otherwise the bill would
    // be marked authorised again.
    if (!cancelada && (autorizadaNoProtocolo(protocolo) || duplicidade)) {
        // The protocol's key is preferred, and the row's serves when the protocol brings none.
        const std::string chave = protocolo.chCTe.empty() ? registro.chave : protocolo.chCTe;
        recriarDocumento(contexto, registro.lote, chave,
                         conhecimento && conhecimento->tipoServico == "3");
        // This comes before the records are touched: when the document belongs to the previous
        // generation, the bill and the registration are left to it.
        entregarSeGeracaoAnterior(contexto, chave);
        // The status is handed over for operation 23 alone; operation 2 passes none.
        records::marcarConhecimentoAutorizado(
            contexto.banco, contexto.tipo, contexto.NumeroCTe, contexto.SerieCTe, chave,
            variante == Variante::ReciboRegistro ? std::optional<int>(protocolo.cStat)
                                                 : std::nullopt);
        // The registration already holds the authorisation: a duplicate's message, date and
        // time never replace it.
        if (!duplicidade) {
            records::atualizarRegistroAutorizado(contexto.banco, contexto.NumeroCTe,
                                                 contexto.SerieCTe,
                                                 {.chave = chave,
                                                  .dataHora = protocolo.dhRecbto,
                                                  .mensagem = protocolo.xMotivo,
                                                  .recibo = std::nullopt,
                                                  .protocolo = std::nullopt});
        }
        // Asked after the records are written, so a refusal or a failing print cannot leave them
        // undone.
        if (banco(contexto, db::Banco::Firebird) && contexto.imprimirDACTE &&
            contexto.ui.mensagens.Mensagem(kTituloCTe, "Deseja visualizar o DACTE?",
                                           ui::Botoes::SimNao)) {
            contexto.imprimirDACTE(arquivoDocumento(contexto, chave));
        }
        resultado.autorizada = true;
        resultado.chave = chave;
        mensagemFinal(contexto, tituloAutorizada(contexto), resultado.relatorio);
    } else {
        // Cancelled CT-es end here too, as do rejections and lots still without a result; the
        // report tells them apart.
        mensagemFinal(contexto, "Retorno consulta CTe", "\r\n" + resultado.relatorio);
    }
    mostrarDocumentoEnviado(contexto, arquivoDocumento(contexto, resultado.chave));
    adicionarUltimaMensagem(contexto);
    return resultado;
}

// Used when there is a bill but no registration row. Here an authorisation creates the
// registration, a duplicate is passed on to the consultation by key, and the rest is just
// reported.
ResultadoConsultaCTe peloConhecimento(ContextoConsulta& contexto,
                                      const records::ConhecimentoConsultado& conhecimento,
                                      Variante variante) {
    registrarEvento(contexto, "Consultado o número do recibo gravado na tabela SICRTC");
    // Without a receipt there is nothing to query, and the clerk is asked to send the CT-e. Layout
    // 4.00 passes, since it queries by key.
    if (conhecimento.recibo.empty() && !contexto.semRecibo) {
        const bool registroVariante = variante == Variante::ReciboRegistro;
        const std::string titulo =
            registroVariante ? std::string(" ")
                             : std::string("                        ") + std::string(kTituloCTe);
        const std::string texto = registroVariante ? std::string(kSemReciboRegistro)
                                                   : std::string(
                                                         " Erro ao consultar o CTe! \r\n"
                                                         " Conhecimento sem o Número do Recibo na "
                                                         "base de dados!\r\n"
                                                         " Tente enviá-lo novamente.");
        mensagemFinal(contexto, titulo, texto);
        adicionarMemo(contexto, {texto});
        return {};
    }
    // In layout 4.00 the key is itself the query, so it is worked out from the bill. With a
    // receipt the stored key merely serves to find the bill's protocol in the lot.
    const std::string chave =
        contexto.semRecibo ? chaveDoConhecimento(contexto, conhecimento) : conhecimento.chCte;
    const auto retorno = consultarResposta(contexto, conhecimento.recibo, chave, variante);
    if (!retorno) {
        return {};
    }
    registrarEvento(contexto, "Consulta realizada");
    contexto.ui.principal.limparMemo();
    ResultadoConsultaCTe resultado;
    resultado.respondida = true;
    const std::optional<cte::model::ProcCTe> proprio =
        protocoloProprio(contexto, chave, conhecimento.recibo);
    if (!proprio) {
        return resultado;
    }
    const cte::model::ProcCTe& protocolo = *proprio;
    resultado.codigoStatus = protocolo.cStat;
    resultado.chave = protocolo.chCTe;
    // The log file is named after the protocol's key, so an answer without one is not kept.
    if (variante == Variante::ReciboRegistro && !protocolo.chCTe.empty()) {
        gravarRespostaRecibo(contexto, *retorno, protocolo.chCTe);
    }
    // A lot reported as processed but bringing no protocol is told apart here; its blank protocol
    // would otherwise run into the general error branch below.
    if (retorno->cStat == cte::sefaz::kLoteProcessado && retorno->ProtCTe.empty()) {
        adicionarMemo(contexto, {"Retorno consulta CTe", " ",
                                 fmt::format("Situação: {} - {}\r\n\r\nConsulta não retornou os "
                                             "dados da autorização.",
                                             retorno->cStat, retorno->xMotivo)});
        return resultado;
    }
    if (protocolo.cStat == kDuplicidade) {
        // Another lot authorised this CT-e; its protocol is asked for by key.
        return ConsultaPorChave(contexto, contexto.NumeroCTe, contexto.SerieCTe);
    }
    // Whether the CT-e was cancelled is not yet known, hence false; the line about it is appended
    // after the saved document has been examined.
    resultado.relatorio = relatorioRecibo(contexto, *retorno, protocolo, false);
    if (autorizadaNoProtocolo(protocolo)) {
        // There is no registration row to take a lot from, so a fixed one is passed where the
        // other path uses `registro.lote`.
        recriarDocumento(contexto, "10", protocolo.chCTe);
        try {
            // Creates the registration the bill lacked. The receipt comes from the answer and,
            // when that is empty, from the bill, so an answer without one does not lose the number
            // already stored.
            records::registrarAutorizacao(
                contexto.banco, contexto.tipo,
                records::dadosAutorizacao(
                    {.chave = protocolo.chCTe,
                     .protocolo = protocolo.nProt,
                     .mensagem = protocolo.xMotivo,
                     .assinatura = protocolo.digVal,
                     .momento = protocolo.dhRecbto},
                    {.numero = contexto.NumeroCTe,
                     .serie = contexto.SerieCTe,
                     .recibo = retorno->nRec.empty() ? conhecimento.recibo : retorno->nRec,
                     .codigoUsuario = contexto.CodigoUsuario,
                     .agora = agora(contexto)}));
            // Operation 23 also records the status on the bill, which the registration above is
            // not given.
            if (variante == Variante::ReciboRegistro) {
                records::marcarConhecimentoAutorizado(contexto.banco, contexto.tipo,
                                                      contexto.NumeroCTe, contexto.SerieCTe,
                                                      protocolo.chCTe, protocolo.cStat);
            }
        } catch (const std::exception& falha) {
            // The result goes back with `autorizada` still false although `codigoStatus` is 100:
            // the caller must not take the CT-e as recorded.
            adicionarMemo(contexto, {"Erro ao Gravar os Dados da Autorização", " ", falha.what()});
            return resultado;
        }
        resultado.autorizada = true;
        mostrarDocumentoEnviado(contexto, arquivoDocumento(contexto, protocolo.chCTe));
        // Examined after the registration has been written. Both `autorizada` and `cancelada` can
        // therefore be true here, whereas pelaLinhaDeRegistro sets at most one of them.
        if (cancelamentoConsultado(contexto, documentoExistente(contexto, protocolo.chCTe))) {
            resultado.cancelada = true;
            resultado.relatorio += "\r\n Status: Cancelado ";
        }
        // A pending `UltimaMensagem` takes the place of the final message and goes to the memo
        // instead.
        if (contexto.UltimaMensagem.empty()) {
            mensagemFinal(contexto, tituloAutorizada(contexto), resultado.relatorio);
        }
        adicionarUltimaMensagem(contexto);
    } else if (protocolo.cStat == 676) {
        adicionarMemo(contexto,
                      {"Retorno consulta CTe", " ", "Situação: 676 - CFOP informado inválido."});
    } else {
        // Also reached by a status 100 without protocol number, which is not accepted as an
        // authorisation. The waiting window is closed here because no final message follows on
        // this branch.
        contexto.ui.espera.fechar();
        adicionarMemo(contexto, {"                                Erro ao Consultar o CT-e", " ",
                                 resultado.relatorio});
        ui::ocultarPaginasDoEnvio(contexto.ui.principal);
    }
    return resultado;
}

// The registration row decides the path and the bill is the fallback. The bill is read in either
// case, because pelaLinhaDeRegistro also needs its service type.
ResultadoConsultaCTe consultar(ContextoConsulta& contexto, Variante variante) {
    const std::optional<records::ConhecimentoConsultado> conhecimento =
        records::lerConhecimentoConsultado(contexto.banco, contexto.tipo, contexto.NumeroCTe,
                                           contexto.SerieCTe);
    if (const auto registro =
            records::lerRegistroConsultado(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe)) {
        return pelaLinhaDeRegistro(contexto, *registro, conhecimento, variante);
    }
    if (conhecimento) {
        return peloConhecimento(contexto, *conhecimento, variante);
    }
    // Neither a registration nor a bill exists: nothing is queried, and the empty result says that
    // the authority was not asked.
    const std::string_view texto = "Conhecimento Transporte não encontrado na base de dados.";
    mensagemFinal(contexto, " ", texto);
    adicionarMemo(contexto, {texto});
    return {};
}

}  // namespace

ResultadoConsultaCTe ConsultaPorRecibo(ContextoConsulta& contexto) {
    return consultar(contexto, Variante::Recibo);
}

ResultadoConsultaCTe ConsultaPorReciboRegistro(ContextoConsulta& contexto) {
    return consultar(contexto, Variante::ReciboRegistro);
}

}  // namespace operations
