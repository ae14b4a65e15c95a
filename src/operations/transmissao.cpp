// Sends the built CT-e or CT-e OS and records the outcome: authorised, retried or failed.
#include "operations/transmissao.h"

#include <filesystem>

#include <fmt/format.h>

#include <regex>

#include "cte/sefaz/arquivos_cte.h"
#include "cte/xml/digits.h"
#include "operations/arquivo_texto.h"
#include "operations/chama_dedida.h"
#include "operations/codigos_status.h"
#include "operations/consulta_comum.h"
#include "operations/copia_xml.h"
#include "operations/data_autorizacao.h"
#include "operations/destinatarios.h"
#include "operations/duplicidade_autorizada.h"
#include "operations/falha_com_desfecho.h"
#include "operations/falha_envio.h"
#include "operations/fila_email.h"
#include "operations/impressao_apos_registro.h"
#include "operations/impressao_dacte.h"
#include "operations/resposta_registrada.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "records/consultas_conhecimento.h"
#include "records/registro_autorizacao.h"
#include "records/retorno_autoridade.h"
#include "run/conf_componente_cte.h"
#include "run/contexto_execucao.h"

namespace operations {

namespace {

using db::Banco;

constexpr int kLoteEmProcessamento = 105;
constexpr std::string_view kAutorizadoPelaConsulta =
    "autorizado: o envio ficou sem resposta e a consulta pela chave confirmou a autorização.";

// Model 57 goes as a lot whose receipt is polled; model 67, and every CT-e of layout 4.00, is
// one submission answered at once, with no receipt.
enum class Modelo { CTe, CTeOS };

// One transmission of the run's CT-e and what it needs along the way.
class Transmissao {
  public:
    Transmissao(run::Execucao& execucao, const ConsultasEnvio& consultas, Modelo modelo)
        : execucao_(execucao),
          ctx_(execucao.contexto),
          componente_(execucao.componente->componente),
          consultas_(consultas),
          tipo_(ctx_.BancoDados),
          modelo_(modelo),
          leiaute400_(execucao.configuracao.leiaute.versao400()),
          comRecibo_(modelo == Modelo::CTe && !leiaute400_) {}

    Desfecho executar(const std::string& lote);

  private:
    cte::model::Conhecimento& documento() {
        return componente_.Conhecimentos[componente_.Conhecimentos.Count() - 1];
    }
    std::string chave() { return cte::xml::CaracteresDaChave(documento().CTe.infCTe.Id); }
    std::string pastaXML() const { return ctx_.caminhoEmpresa("CTe/XML/"); }
    std::string pastaLog() const { return ctx_.caminhoEmpresa("CTe/LogCTe/"); }
    void tempo(std::string_view texto) { execucao_.logTempo.AdicionaTempoLog(texto); }
    void evento(std::string_view texto) { execucao_.logEventos.GravaLogCTe(texto); }

    // The CT-e's own protocol decides when it got one; otherwise the answer that closed the
    // exchange: the receipt query's for a lot, the submission's when answered at once.
    int status() {
        if (documento().cStat() != 0) {
            return documento().cStat();
        }
        return comRecibo_ ? envio_.retRecepcao.retorno.cStat : envio_.recepcao.retorno.cStat;
    }
    std::string motivo() {
        if (documento().cStat() != 0) {
            return documento().Msg();
        }
        return comRecibo_ ? envio_.retRecepcao.retorno.xMotivo : envio_.recepcao.retorno.xMotivo;
    }
    std::string recibo() const { return comRecibo_ ? envio_.retRecepcao.Recibo : std::string(); }

    void transmitir(const std::string& lote);
    void enviar(const std::string& lote, TransporteRegistrado& registro);
    void falhou(const std::string& falha);
    bool autorizadoSemResposta();
    bool registrarConsultado(std::string_view texto, bool gravarStatus);
    void mostrarDocumentoRecusado();
    void jaAutorizado();
    std::string reciboQueAutorizou();
    void informarAutorizado(std::string_view texto, const std::string& chave,
                            const std::string& protocolo);
    void autorizado();
    void atualizarDataAutorizacao();
    void duplicidadeComChaveDiferente();
    void guardarXML();
    void imprimir(bool exportarAntes);
    void registrar(const std::string& protocolo, const std::string& mensagem,
                   platform::TDateTime recebimento, const std::string& recibo);
    void enfileirarEmail();
    void iniciarCorreio();
    Desfecho desfecho() const {
        return {.statusAutoridade = ultimoStatus_,
                .falhaAposAutorizacao = falhaAposAutorizacao_,
                .autorizadoPelaConsulta = autorizadoPelaConsulta_};
    }

    run::Execucao& execucao_;
    run::ContextoExecucao& ctx_;
    cte::sefaz::ComponenteCTe& componente_;
    const ConsultasEnvio& consultas_;
    Banco tipo_;
    Modelo modelo_;
    bool leiaute400_;
    bool comRecibo_;                    // a 3.00 lot: its receipt is polled and recorded
    cte::sefaz::ResultadoEnvio envio_;  // what the authority answered, as far as it got
    int ultimoStatus_ = 0;              // status() as last taken, for the main window
    // The bill's receipt before this transmission: the lot that authorised a CT-e the
    // authority now calls a duplicate.
    std::string reciboAnterior_;
    bool falhaAposAutorizacao_ = false;
    bool autorizadoPelaConsulta_ = false;  // a send without answer, settled by the key
};

Desfecho Transmissao::executar(const std::string& lote) {
    try {
        if (const auto anterior = records::lerUltimoRetorno(*execucao_.bancoDados, tipo_,
                                                            ctx_.NumeroCTe, ctx_.SerieCTe)) {
            reciboAnterior_ = trim(anterior->recibo);
        }
        transmitir(lote);
    } catch (const std::exception& falha) {
        // Whatever failed once the authority had authorised keeps the window open to say so.
        falhaAposAutorizacao_ = ultimoStatus_ == kAutorizado || ultimoStatus_ == kDuplicidade;
        throw FalhaComDesfecho(falha.what(), desfecho());
    }
    return desfecho();
}

void Transmissao::transmitir(const std::string& lote) {
    if (modelo_ == Modelo::CTeOS) {
        execucao_.componente->dacte.Modelo = ctx_.PastaPrograma + "Report/DACTE_OS.fr3";
    }
    execucao_.ui.espera.fechar();
    execucao_.ui.espera.mostrar(
        (modelo_ == Modelo::CTe ? "Enviando CT-e " : "Enviando CTeOS ") + ctx_.NumeroCTe,
        execucao_.componente->dacte.Sistema + " - " + execucao_.componente->TextoAmbiente);
    TransporteRegistrado& registro = registrarRespostas(componente_);
    try {
        enviar(lote, registro);
    } catch (const std::exception& falha) {
        falhou(falha.what());
        if (autorizadoSemResposta()) {
            ultimoStatus_ = kAutorizado;
            autorizadoPelaConsulta_ = true;
            return;
        }
    }
    execucao_.ui.espera.fechar();
    ultimoStatus_ = status();
    execucao_.ui.principal.limparMemo();
    switch (ultimoStatus_) {
        case kDuplicidade:
            jaAutorizado();
            break;
        case kAutorizado:
            autorizado();
            break;
        case kDuplicidadeChaveDiferente:
            duplicidadeComChaveDiferente();
            break;
        default:
            break;  // the failure's text stays in UltimaMensagem
    }
}

void Transmissao::enviar(const std::string& lote, TransporteRegistrado& registro) {
    const bool cronometrado = modelo_ == Modelo::CTe;  // the CT-e OS submission is not timed
    if (cronometrado) {
        tempo("Início: Envio XML CTe - Função ComponenteCTe1.Enviar");
    }
    try {
        envio_ = componente_.Enviar(lote, false);
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoEnvio>& falha) {
        envio_ = falha.resultado();
        throw;
    }
    if (cronometrado) {
        tempo("Fim: Envio XML CTe - Função ComponenteCTe1.Enviar");
    }
    ultimoStatus_ = status();
    if (ultimoStatus_ == kLoteEmProcessamento && consultas_.porChave) {
        consultas_.porChave(execucao_, recibo(), {});
    }
    execucao_.ui.principal.mostrarConteudo(ui::PaginaXml::RetornoWs, registro.ultimaResposta());
    GravarArquivoTexto(registro.ultimaResposta(), pastaLog() + chave() + "-ret.XML");
    evento("XML enviado");
}

void Transmissao::falhou(const std::string& falha) {
    ultimoStatus_ = status();
    if (!documento().ErroValidacao.empty()) {
        GravarArquivoTexto(documento().XMLOriginal, pastaLog() + chave() + "-cte.xml");
    }
    mostrarDocumentoRecusado();
    ctx_.UltimaMensagem = mensagemFalhaTransmissao(ctx_.NumeroCTe, falha, ultimoStatus_, motivo());
    evento("Erro ao enviar o XML: " + falha);
    // A lot whose receipt query got no readable answer stays received (103): the next run
    // consults its receipt instead of sending it again.
    const bool semRetornoDoRecibo = comRecibo_ && ultimoStatus_ == 0 && !recibo().empty();
    records::gravarRetornoAutoridade(
        *execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe,
        records::reciboRegistrado(recibo()),
        semRetornoDoRecibo ? envio_.recepcao.retorno.cStat : ultimoStatus_);
}

// Layout 4.00 has no receipt to ask later: a submission that got no answer (a time-out, a cut
// or unreadable body) may still have been authorised, so its key settles it at once. Only an
// authorisation is recorded; anything else leaves the failure as it was, and the next send
// meets the duplicate if the authority did hold it.
bool Transmissao::autorizadoSemResposta() {
    if (!leiaute400_ || ultimoStatus_ != 0) {
        return false;
    }
    evento("Consultando pela chave o CT-e enviado sem resposta");
    try {
        return registrarConsultado(kAutorizadoPelaConsulta, true);
    } catch (const std::exception& falha) {
        evento(std::string("Erro ao consultar o CT-e enviado sem resposta: ") + falha.what());
        return false;
    }
}

// The held CT-e consulted by key and, when the answer authorises it with its protocol number,
// recorded as an authorisation (`texto` completes the clerk's "CT-e nº ..." line). The bill keeps
// the receipt that authorised it and, with `gravarStatus`, the status 100 in place of the failure.
bool Transmissao::registrarConsultado(std::string_view texto, bool gravarStatus) {
    const cte::sefaz::ResultadoConsulta consulta = componente_.Consultar();
    if (consulta.protocolo.Protocolo.empty() || consulta.retorno.cStat != kAutorizado) {
        return false;
    }
    const std::string reciboAutorizado = reciboQueAutorizou();
    guardarXML();
    registrar(consulta.protocolo.Protocolo, consulta.retorno.xMotivo, consulta.protocolo.DhRecbto,
              reciboAutorizado);
    if (gravarStatus) {
        records::gravarRetornoAutoridade(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe,
                                         ctx_.SerieCTe, records::reciboRegistrado(reciboAutorizado),
                                         kAutorizado);
    } else {
        records::gravarReciboAutoridade(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe,
                                        records::reciboRegistrado(reciboAutorizado));
    }
    enfileirarEmail();
    informarAutorizado(texto, chave(), consulta.protocolo.Protocolo);
    imprimir(true);
    iniciarCorreio();
    return true;
}

// The document as it was refused: the log folder's copy, else the one kept in the XML folder.
void Transmissao::mostrarDocumentoRecusado() {
    for (const std::string& documento :
         {pastaLog() + chave() + "-cte.xml", pastaXML() + chave() + "-cte.xml"}) {
        // The folders' names may differ in case from ours.
        const std::filesystem::path existente = platform::resolvePath(documento);
        if (std::filesystem::exists(existente)) {
            execucao_.ui.principal.mostrarConteudo(ui::PaginaXml::XmlEnviado,
                                                   lerTexto(existente.string()));
            return;
        }
    }
}

// 204: authorised by an earlier transmission whose answer was lost; its protocol comes from a
// consultation by key. Only an authorisation with its protocol number settles it, and then the
// clerk reads that the CT-e is authorised, not the duplicate's rejection.
void Transmissao::jaAutorizado() {
    evento("Gravando os dados do XML já autorizado na SEFAZ e autualizando os dados do XML");
    if (!registrarConsultado(kJaAutorizado, false)) {
        execucao_.ui.mensagens.informacao("CT-e sem o protocolo de autorização!");
    }
}

// This lot only met the duplicate: the receipt kept is the one of the lot that authorised.
std::string Transmissao::reciboQueAutorizou() {
    if (!comRecibo_) {
        return recibo();
    }
    return operations::reciboQueAutorizou(componente_, chave(), reciboAnterior_, recibo(),
                                          [this](std::string_view falha) { evento(falha); });
}

// An authorisation settled by a consultation is a success: the clerk reads it instead of the
// rejection or the failure, unless something failed after the authorisation.
void Transmissao::informarAutorizado(std::string_view texto, const std::string& chave,
                                     const std::string& protocolo) {
    if (falhaAposAutorizacao_) {
        return;
    }
    execucao_.guardarMensagemResultado(
        " ", textoAutorizadoConsultado(ctx_.NumeroCTe, texto, chave, protocolo));
}

// The authorisation is recorded (XML, SICTEREG, SICRTC, mail queue) before anything that may
// fail after it: a DACTE that cannot be printed must not leave an authorised CT-e unrecorded.
void Transmissao::autorizado() {
    const cte::model::ProcCTe& protocolo = documento().CTe.procCTe;
    if (protocolo.nProt.empty()) {
        execucao_.ui.mensagens.informacao("CT-e sem o protocolo de autorização!");
        return;
    }
    guardarXML();
    evento("Gravando os dados da autorização do CT-e na tabela SICTEREG");
    registrar(protocolo.nProt, protocolo.xMotivo, protocolo.dhRecbto, recibo());
    records::gravarRetornoAutoridade(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe,
                                     records::reciboRegistrado(recibo()), ultimoStatus_);
    if (comRecibo_) {
        atualizarDataAutorizacao();
    }
    enfileirarEmail();
    // The CT-e OS's PDF comes before its print.
    imprimir(modelo_ == Modelo::CTeOS);
    iniciarCorreio();
}

// Every queued mail needs the mailer running, not only the contingency's; started once the
// PDF it attaches exists (a PDF that failed leaves the row for a later try, with its reason).
void Transmissao::iniciarCorreio() {
    chamaDEDIDA(ctx_, execucao_.ui.mensagens);
}

// The lot's receipt queried again: the protocol it lists dates the authorisation.
void Transmissao::atualizarDataAutorizacao() {
    try {
        pegaDataCTE(*execucao_.bancoDados, ctx_.NumeroCTe, ctx_.SerieCTe, recibo(),
                    [this](std::string_view consultado) {
                        const cte::sefaz::RetConsReciCTe retorno =
                            componente_.ConsultarRecibo(consultado).retorno;
                        RespostaRecibo resposta{.codigoStatus = retorno.cStat};
                        for (const auto& recebido : retorno.ProtCTe) {
                            if (cte::xml::CaracteresDaChave(recebido.infProt.chCTe) == chave()) {
                                resposta.dataHora = recebido.infProt.dhRecbto;
                            }
                        }
                        return resposta;
                    });
    } catch (const std::exception& falha) {
        // The authorisation is recorded with the first answer's date; only the refresh failed.
        evento(std::string("Erro ao consultar a data da autorização: ") + falha.what());
    }
}

// The XML kept in the company's folder and in DiretorioXML.
void Transmissao::guardarXML() {
    const std::string arquivoXml = pastaXML() + chave() + "-cte.xml";
    tempo("Início: Salvando XML autorização - Função GravarXML=");
    cte::sefaz::GravarArquivo(arquivoXml, documento().XMLOriginal, {});
    tempo("Fim: Salvando XML autorização - Função GravarXML");
    copiarParaDiretorioXML(execucao_.configuracao.DiretorioXML, chave(), arquivoXml);
    execucao_.ui.principal.mostrarConteudo(ui::PaginaXml::XmlEnviado, documento().XMLOriginal);
}

// The PDF exported and the DACTE printed, after the recording; a failure is told to the clerk
// and keeps the window open.
void Transmissao::imprimir(bool exportarAntes) {
    const bool impresso = imprimirAposRegistro(execucao_, ctx_.NumeroCTe, [&] {
        ImpressaoDACTE impressao(execucao_);
        const auto exportar = [&] {
            tempo("Início: Exportação DACTe PDF - Função ExportarDactePDF");
            impressao.exportarPDF();
            tempo("Fim: Exportação DACTe PDF - Função ExportarDactePDF");
        };
        if (exportarAntes) {
            exportar();
        }
        tempo("Início: Impressão DACTe - Função Imprimir=");
        tempo("");
        impressao.imprimir(documento().CTe);
        tempo("Fim: Impressão DACTe - Função Imprimir");
        if (!exportarAntes) {
            exportar();
        }
    });
    falhaAposAutorizacao_ = falhaAposAutorizacao_ || !impresso;
    execucao_.ui.espera.fechar();
}

void Transmissao::registrar(const std::string& protocolo, const std::string& mensagem,
                            platform::TDateTime recebimento, const std::string& recibo) {
    const records::DadosAutorizacao dados =
        records::dadosAutorizacao({.chave = chave(),
                                   .protocolo = protocolo,
                                   .mensagem = mensagem,
                                   .assinatura = documento().CTe.signature.DigestValue,
                                   .momento = recebimento},
                                  {.numero = ctx_.NumeroCTe,
                                   .serie = ctx_.SerieCTe,
                                   .recibo = records::reciboRegistrado(recibo),
                                   .codigoUsuario = ctx_.CodigoUsuario,
                                   .agora = execucao_.logEventos.relogio()->now()});
    try {
        records::registrarAutorizacao(*execucao_.bancoDados, tipo_, dados);
    } catch (const std::exception& falha) {
        // The authority holds the CT-e: the clerk must read that it was not recorded.
        execucao_.guardarMensagemResultado("Erro ao Gravar os Dados da Autorização",
                                           " \r\n" + std::string(falha.what()));
        execucao_.ui.principal.adicionarMemo(ctx_.UltimaMensagem);
        falhaAposAutorizacao_ = true;
    }
}

void Transmissao::enfileirarEmail() {
    const std::string destinatarios =
        listaDestinatarios(*execucao_.conhecimento.linha, execucao_.configuracao.emailBackUP,
                           execucao_.dadosEmpresa.EMAIL);
    GravarEmail(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe, destinatarios, chave(),
                execucao_.ui.mensagens);
}

// The key a rejection names as "[chCTe: ...]" (44 digits, or letters of an alphanumeric CNPJ);
// empty when it names none.
std::string chaveNomeada(const std::string& mensagem) {
    static const std::regex chave(R"(chCTe:\s*\[?([0-9A-Z]{44}))");
    std::smatch encontrada;
    return std::regex_search(mensagem, encontrada, chave) ? encontrada[1].str() : std::string();
}

// 539: the authority holds this number with another key; its receipt (3.00) or that key (4.00)
// is in the message.
void Transmissao::duplicidadeComChaveDiferente() {
    const std::string mensagem = motivo();
    const std::size_t marca = mensagem.find("nRec:");
    // Without the marker there is no receipt to keep: the one of this lot stays recorded.
    if (marca != std::string::npos) {
        const std::size_t inicio = mensagem.find_first_not_of(' ', marca + 5);
        records::gravarReciboAutoridade(
            *execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe,
            inicio == std::string::npos ? std::string() : mensagem.substr(inicio, 15));
    }
    // The bill's key is a new one the authority never saw: with the authority's receipt
    // recorded, consulting that receipt records the CT-e it holds on DBF too. Without it, DBF
    // keeps its consultation by key.
    const bool porRecibo = comRecibo_ && (tipo_ == Banco::Firebird || marca != std::string::npos);
    if (porRecibo && consultas_.porRecibo) {
        consultas_.porRecibo(execucao_);
    } else if (!porRecibo && consultas_.porChave) {
        // Layout 4.00 names the key the authority holds: that one is consulted and recorded.
        consultas_.porChave(execucao_, recibo(),
                            comRecibo_ ? std::string() : chaveNomeada(mensagem));
    }
    // The bill had no registration before this send: one now means the consultation found the
    // CT-e the authority holds and recorded it.
    const records::LinhaConsulta registro =
        records::registroDoCTe(*execucao_.bancoDados, ctx_.NumeroCTe, ctx_.SerieCTe);
    if (registro.encontrado) {
        informarAutorizado(kJaAutorizado, trim(registro.linha->text("CHAVE")),
                           trim(registro.linha->text("PROT_CTE")));
    }
}

}  // namespace

Desfecho TransmitirCTe(run::Execucao& execucao, const std::string& lote,
                       const ConsultasEnvio& consultas) {
    return Transmissao(execucao, consultas, Modelo::CTe).executar(lote);
}

Desfecho TransmitirCTeOS(run::Execucao& execucao, const std::string& lote,
                         const ConsultasEnvio& consultas) {
    return Transmissao(execucao, consultas, Modelo::CTeOS).executar(lote);
}

}  // namespace operations
