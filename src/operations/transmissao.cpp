#include "operations/transmissao.h"

#include <fmt/format.h>

#include "app/conf_componente_cte.h"
#include "app/run_context.h"
#include "cte/sefaz/arquivos_cte.h"
#include "cte/xml/digits.h"
#include "operations/arquivo_texto.h"
#include "operations/carimbo_usuario.h"
#include "operations/chama_dedida.h"
#include "operations/chave_bancos.h"
#include "operations/codigos_status.h"
#include "operations/copia_xml.h"
#include "operations/data_autorizacao.h"
#include "operations/destinatarios.h"
#include "operations/falha_envio.h"
#include "operations/fila_email.h"
#include "operations/impressao_dacte.h"
#include "operations/registro_autorizacao.h"
#include "operations/resposta_registrada.h"
#include "operations/retorno_sicrtc.h"

namespace operations {

namespace {

using app::trim;
using cte::build::Banco;

constexpr int kDuplicidadeChaveDiferente = 539;
constexpr int kLoteEmProcessamento = 105;

// Model 57 goes as a lot whose receipt is polled; model 67 is one submission answered at
// once, with no receipt.
enum class Modelo { CTe, CTeOS };

// One transmission of the run's CT-e and what it needs along the way.
class Transmissao {
  public:
    Transmissao(app::Execucao& execucao, const ConsultasEnvio& consultas, Modelo modelo)
        : execucao_(execucao),
          ctx_(execucao.contexto),
          componente_(execucao.componente->componente),
          consultas_(consultas),
          tipo_(cte::build::bancoDe(ctx_.BancoDados)),
          modelo_(modelo) {}

    void executar(const std::string& lote);

  private:
    cte::model::Conhecimento& documento() {
        return componente_.Conhecimentos[componente_.Conhecimentos.Count() - 1];
    }
    std::string chave() { return cte::xml::SomenteDigitos(documento().CTe.infCTe.Id); }
    std::string pastaXML() const { return ctx_.caminhoEmpresa("CTe/XML/"); }
    std::string pastaLog() const { return ctx_.caminhoEmpresa("CTe/LogCTe/"); }
    void tempo(std::string_view texto) { execucao_.logTempo.AdicionaTempoLog(texto); }
    void evento(std::string_view texto) { execucao_.logEventos.GravaLogCTe(texto); }

    // The CT-e's own protocol decides when it got one; otherwise the answer that closed the
    // exchange: the receipt query's for a lot, the submission's for a CT-e OS.
    int status() {
        if (documento().cStat() != 0) {
            return documento().cStat();
        }
        return modelo_ == Modelo::CTe ? componente_.RetRecepcao.retorno.cStat
                                      : componente_.Recepcao.retorno.cStat;
    }
    std::string motivo() {
        if (documento().cStat() != 0) {
            return documento().Msg();
        }
        return modelo_ == Modelo::CTe ? componente_.RetRecepcao.retorno.xMotivo
                                      : componente_.Recepcao.retorno.xMotivo;
    }
    std::string recibo() const {
        return modelo_ == Modelo::CTe ? componente_.RetRecepcao.Recibo : std::string();
    }

    void enviar(const std::string& lote, TransporteRegistrado& registro);
    void falhou(const std::string& falha);
    void jaAutorizado();
    void autorizado();
    void atualizarDataAutorizacao();
    void duplicidadeComChaveDiferente();
    void guardarEImprimir(bool exportarAntes);
    void registrar(const std::string& protocolo, const std::string& mensagem,
                   platform::TDateTime recebimento, const std::string& recibo);
    void enfileirarEmail();

    app::Execucao& execucao_;
    app::ContextoExecucao& ctx_;
    cte::sefaz::ComponenteCTe& componente_;
    const ConsultasEnvio& consultas_;
    Banco tipo_;
    Modelo modelo_;
};

void Transmissao::executar(const std::string& lote) {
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
    }
    execucao_.ui.espera.fechar();
    ctx_.UltimoCStat = status();
    execucao_.ui.principal.limparMemo();
    switch (ctx_.UltimoCStat) {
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
    componente_.Enviar(lote, false);
    if (cronometrado) {
        tempo("Fim: Envio XML CTe - Função ComponenteCTe1.Enviar");
    }
    ctx_.UltimoCStat = status();
    if (ctx_.UltimoCStat == kLoteEmProcessamento && consultas_.porChave) {
        consultas_.porChave(execucao_);
    }
    GravarArquivoTexto(registro.ultimaResposta(), pastaLog() + chave() + "-ret.XML");
    evento("XML enviado");
}

void Transmissao::falhou(const std::string& falha) {
    ctx_.UltimoCStat = status();
    if (!documento().ErroValidacao.empty()) {
        GravarArquivoTexto(documento().XMLOriginal, pastaLog() + chave() + "-cte.xml");
    }
    ctx_.UltimaMensagem =
        mensagemFalhaTransmissao(ctx_.NumeroCTe, falha, ctx_.UltimoCStat, motivo());
    evento("Erro ao enviar o XML: " + falha);
    GravaCodigoRetornoWS_SICRTC(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe,
                                reciboRegistrado(recibo()), ctx_.UltimoCStat);
}

// 204: authorised by an earlier transmission whose answer was lost; its protocol comes from a
// consultation by key.
void Transmissao::jaAutorizado() {
    evento("Gravando os dados do XML já autorizado na SEFAZ e autualizando os dados do XML");
    componente_.Consultar();
    const cte::sefaz::ResultadoConsulta& consulta = componente_.Consulta;
    if (consulta.protocolo.Protocolo.empty()) {
        execucao_.ui.mensagens.informacao("CT-e sem o protocolo de autorização!");
        return;
    }
    guardarEImprimir(true);
    registrar(consulta.protocolo.Protocolo, consulta.retorno.xMotivo, consulta.protocolo.DhRecbto,
              recibo());
    enfileirarEmail();
}

void Transmissao::autorizado() {
    const cte::model::ProcCTe& protocolo = documento().CTe.procCTe;
    if (protocolo.nProt.empty()) {
        execucao_.ui.mensagens.informacao("CT-e sem o protocolo de autorização!");
        return;
    }
    // The CT-e OS's PDF comes before its print.
    guardarEImprimir(modelo_ == Modelo::CTeOS);
    evento("Gravando os dados da autorização do CT-e na tabela SICTEREG");
    registrar(protocolo.nProt, protocolo.xMotivo, protocolo.dhRecbto, recibo());
    GravaCodigoRetornoWS_SICRTC(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe,
                                reciboRegistrado(recibo()), ctx_.UltimoCStat);
    if (modelo_ == Modelo::CTe) {
        atualizarDataAutorizacao();
    }
    if (ctx_.Operacao == app::CodigoOperacao::EnvioContingencia) {
        chamaDEDIDA(ctx_.caminhoRaiz(""), execucao_.ui.mensagens);
    }
    enfileirarEmail();
}

// The lot's receipt queried again: the protocol it lists dates the authorisation.
void Transmissao::atualizarDataAutorizacao() {
    const std::string recibo = componente_.RetRecepcao.Recibo;
    try {
        pegaDataCTE(*execucao_.bancoDados, ctx_.NumeroCTe, ctx_.SerieCTe, recibo,
                    [this](std::string_view consultado) {
                        componente_.ConsultarRecibo(consultado);
                        RespostaRecibo resposta{.codigoStatus = componente_.Recibo.retorno.cStat};
                        for (const auto& recebido : componente_.Recibo.retorno.ProtCTe) {
                            if (cte::xml::SomenteDigitos(recebido.infProt.chCTe) == chave()) {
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

// The XML kept in the company's folder and in DiretorioXML, the PDF exported and the DACTE
// printed.
void Transmissao::guardarEImprimir(bool exportarAntes) {
    const std::string arquivoXml = pastaXML() + chave() + "-cte.xml";
    tempo("Início: Salvando XML autorização - Função GravarXML=");
    cte::sefaz::GravarArquivo(arquivoXml, documento().XMLOriginal, {});
    tempo("Fim: Salvando XML autorização - Função GravarXML");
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
    copiarParaDiretorioXML(execucao_.configuracao.DiretorioXML, chave(), arquivoXml);
    execucao_.ui.espera.fechar();
}

void Transmissao::registrar(const std::string& protocolo, const std::string& mensagem,
                            platform::TDateTime recebimento, const std::string& recibo) {
    const DadosAutorizacao dados{
        .chave = chave(),
        .recibo = reciboRegistrado(recibo),
        .carimboUsuario = CarimboUsuario(ctx_.CodigoUsuario, execucao_.logEventos.relogio()->now()),
        .codigoUsuario = ctx_.CodigoUsuario,
        .serie = ctx_.SerieCTe,
        .numero = ctx_.NumeroCTe,
        .hora = platform::formatDateTime("hh:nn:ss", recebimento),
        .data = platform::formatDateTime("dd/mm/yyyy", recebimento),
        .assinatura = documento().CTe.signature.DigestValue,
        .mensagem = mensagem,
        .protocolo = protocolo,
    };
    try {
        GravaSICTEREG(*execucao_.bancoDados, tipo_, dados);
    } catch (const std::exception& falha) {
        ui::MainWindow& janela = execucao_.ui.principal;
        janela.adicionarMemo("Erro ao Gravar os Dados da Autorização");
        janela.adicionarMemo(" ");
        janela.adicionarMemo(falha.what());
    }
}

void Transmissao::enfileirarEmail() {
    const std::string destinatarios =
        listaDestinatarios(*execucao_.conhecimento.linha, execucao_.configuracao.emailBackUP,
                           execucao_.dadosEmpresa.EMAIL);
    GravarEmail(*execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe, destinatarios, chave(),
                execucao_.ui.mensagens);
}

// 539: the authority holds this number with another key; its receipt is in the message.
void Transmissao::duplicidadeComChaveDiferente() {
    const std::string mensagem = motivo();
    const std::size_t marca = mensagem.find("nRec:");
    // Without the marker there is no receipt to keep: the one of this lot stays recorded.
    if (marca != std::string::npos) {
        const std::size_t inicio = mensagem.find_first_not_of(' ', marca + 5);
        std::vector<db::Value> parametros{
            inicio == std::string::npos ? std::string() : mensagem.substr(inicio, 15)};
        for (db::Value& valor : chaveConhecimento(tipo_, ctx_.NumeroCTe, ctx_.SerieCTe)) {
            parametros.push_back(std::move(valor));
        }
        execucao_.bancoDados->execute("UPDATE SICRTC SET CTE_RECIBO = ?" + ondeConhecimento(),
                                      parametros);
    }
    // The bill's key is a new one the authority never saw: with the authority's receipt
    // recorded, consulting that receipt records the CT-e it holds on DBF too. Without it, DBF
    // keeps its consultation by key.
    const bool porRecibo = tipo_ == Banco::Firebird || marca != std::string::npos;
    const auto& consulta = porRecibo ? consultas_.porRecibo : consultas_.porChave;
    if (consulta) {
        consulta(execucao_);
    }
}

}  // namespace

void TransmitirCTe(app::Execucao& execucao, const std::string& lote,
                   const ConsultasEnvio& consultas) {
    Transmissao(execucao, consultas, Modelo::CTe).executar(lote);
}

void TransmitirCTeOS(app::Execucao& execucao, const std::string& lote,
                     const ConsultasEnvio& consultas) {
    Transmissao(execucao, consultas, Modelo::CTeOS).executar(lote);
}

}  // namespace operations
