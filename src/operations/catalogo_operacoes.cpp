// The table of the host's operation codes: label, start-up needs and workflow of each.
#include "operations/catalogo_operacoes.h"

#include <algorithm>
#include <vector>

#include "operations/cancelamento.h"
#include "operations/carta_correcao.h"
#include "operations/configuracao_cte.h"
#include "operations/consulta_execucao.h"
#include "operations/consulta_protocolo.h"
#include "operations/criar_enviar.h"
#include "operations/envio_epec.h"
#include "operations/envio_lote.h"
#include "operations/inutilizacao_numeracao.h"
#include "operations/menu_parametros.h"
#include "operations/reenvio_contingencia.h"
#include "operations/reenvio_email_execucao.h"
#include "operations/regeracao_envio.h"
#include "operations/reimpressao.h"
#include "operations/reimpressao_lote.h"
#include "operations/relatorio_viagem_impresso.h"
#include "operations/status_servico.h"
#include "run/aviso_certificado.h"
#include "run/selecao_certificado.h"

namespace operations {

namespace {

using run::CodigoOperacao;

// A workflow that needs no window and answers no status.
template <void (*fluxo)(run::Execucao&)>
Desfecho semJanela(run::Execucao& execucao, ui::JanelasOperacao&) {
    // The workflow is a template argument, so each instantiation is a plain function that fits
    // FuncaoOperacao without a lambda per entry. The windows are dropped here, and a default
    // Desfecho goes back once the workflow returns; an exception from it passes straight through.
    fluxo(execucao);
    return {};
}

// Create and send (1, 17) and the proof copies (22, 24): the authority's last answer.
template <CodigoOperacao codigo>
Desfecho envio(run::Execucao& execucao, ui::JanelasOperacao&) {
    // The code goes on as its number because the four entries built from this template share
    // operacaoEnvio, which has nothing else here to tell them apart: envio<Reenvio> passes 17,
    // envio<ProvaCTe> passes 22. The workflow's own Desfecho is returned, unlike the wrappers that
    // answer a default one.
    return operacaoEnvio(execucao, static_cast<int>(codigo), consultasDoEnvio());
}

Desfecho contingencia(run::Execucao& execucao, ui::JanelasOperacao&) {
    enviaXMLContingencia(execucao, consultasDoEnvio());
    return {};
}

Desfecho configuracao(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    // The callback keeps a reference to execucao.ui, not a copy, so it may be called only while
    // execucao is alive. The dialog receives it through operacaoConfiguracao and calls it to let
    // the user choose a certificate.
    operacaoConfiguracao(execucao, janelas.configuracao, [&ui = execucao.ui] {
        return run::escolherCertificadoDaPasta(ui.selecao, ui.mensagens);
    });
}

// The consultations the host asks for (2, 3, 23) open with the certificate's expiry warning;
// those by receipt note their start in the event log first.
void abrirConsulta(run::Execucao& execucao, bool porRecibo) {
    // The log entry comes before the warning, so the start of the consultation is recorded even if
    // the warning step fails.
    if (porRecibo) {
        execucao.logEventos.GravaLogCTe("Iniciando a consulta do CT-e pelo recibo");
    }
    run::AvisoVencimentoCertificado(execucao);
}

Desfecho consultaPorRecibo(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    abrirConsulta(execucao, true);
    // The window goes by address here, while cancelamento hands the same window over by reference;
    // from this wrapper the pointer is never null.
    operacaoConsultaPorRecibo(execucao, &janelas.motivo);
    return {};
}

Desfecho consultaPorChave(run::Execucao& execucao, ui::JanelasOperacao&) {
    abrirConsulta(execucao, false);
    operacaoConsultaPorChave(execucao);
    return {};
}

Desfecho consultaPorReciboRegistro(run::Execucao& execucao, ui::JanelasOperacao&) {
    abrirConsulta(execucao, true);
    // This consultation by receipt takes no window, so the only thing it shares with
    // consultaPorRecibo is the opening with the log entry and the warning.
    operacaoConsultaPorReciboRegistro(execucao);
    return {};
}

Desfecho cancelamento(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoCancelamento(execucao, janelas.motivo);
    return {};
}

Desfecho inutilizacao(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoInutilizacao(execucao, janelas.inutilizacao);
    return {};
}

Desfecho regeracao(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoRegeracaoEnvio(execucao, janelas.regeracao);
    return {};
}

Desfecho consultaProtocolo(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoConsultaProtocolo(execucao, janelas.consultaProtocolo);
    return {};
}

Desfecho envioLote(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoEnvioLote(execucao, janelas.envioLote);
    return {};
}

Desfecho reimpressaoLote(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoReimpressaoLote(execucao, janelas.reimpressaoLote);
    return {};
}

Desfecho cartaCorrecao(run::Execucao& execucao, ui::JanelasOperacao& janelas) {
    operacaoCartaCorrecao(execucao, janelas.cartaCorrecao);
    return {};
}

Desfecho nada(run::Execucao&, ui::JanelasOperacao&) {
    // A workflow that does nothing is not the same as an empty executar: with this function the
    // operation ends quietly, while an entry with {} has the user told that there is no workflow.
    return {};
}

Desfecho parametros(run::Execucao& execucao, ui::JanelasOperacao&) {
    // The table holds this function and this function reads the table. That is not circular,
    // because montarCatalogo merely stores the pointer; by the time an entry can be run, the
    // static in catalogoOperacoes is complete.
    MenuParametros(catalogoOperacoes(), execucao.ui.mensagens);
}

// Builds the table; the columns follow the member order of Operacao, so a new member there has to
// be filled in here as well. Codes must stay unique, since procurarOperacao stops at the first
// match and a second entry with the same code would never be reached. An entry with "" as its
// label still runs but is left out of the list of operation 99.
std::vector<Operacao> montarCatalogo() {
    using enum CodigoOperacao;
    return {
        {CriaEnvia, "Cria e Envia XML", true, envio<CriaEnvia>},
        {ConsultaRecibo, "Consulta CTe pelo recibo", true, consultaPorRecibo},
        {ConsultaChave, "Consulta CTe pela chave", true, consultaPorChave},
        {Configuracao, "Configuração CTe", true, configuracao},
        {DACTe, "DACTe", true, semJanela<imprimiPDF>},
        {Cancelamento, "Cancela CTe pelo xml", true, cancelamento},
        // "7", whatever zeros come before it, runs as 6 from start-up.
        {CancelamentoPelaChave, "Cancela CTe pelo Chave", true, {}},
        {ReenvioEmail, "", true, semJanela<operacaoReenvioEmail>},
        {EnvioContingencia, "Envio de CTe Contingência", false, contingencia},
        {StatusServico, "", true, semJanela<operacaoStatusServico>},
        {VisualizaStatus, "Visualizar Statuso do Web Service", false,
         semJanela<operacaoVisualizaStatus>},
        {EnvioEPEC, "Enviar EPEC para CTe", true, semJanela<EnviarEPEC_CTe>},
        {Inutilizacao, "Inutilizar Numeração do CTe", false, inutilizacao},
        {RegeracaoEnvio, "Regerar Arquivo de Envio para o DEDida", false, regeracao},
        {ConsultaProtocolo, "Consulta Protocolo do CTe (Site Receita)", false, consultaProtocolo},
        {ConsultaCarregandoXML, "Consulta carregando o XML (em teste)", true, nada},
        {Reenvio, "Reenviar o CTe", true, envio<Reenvio>},
        {EnvioLote, "Envio do CTe em Lote", false, envioLote},
        {ReimpressaoLote, "", false, reimpressaoLote},
        {RelatorioViagem, "", false, semJanela<operacaoRelatorioViagem>},
        {CartaCorrecao, "Carta de Correção - CTe", true, cartaCorrecao},
        {ProvaCTe, "", true, envio<ProvaCTe>},
        {ConsultaReciboRegistro, "", true, consultaPorReciboRegistro},
        {ProvaCTeOS, "", true, envio<ProvaCTeOS>},
        {Parametros, "Mostra estas informações", false, parametros},
    };
}

}  // namespace

std::span<const Operacao> catalogoOperacoes() {
    // Built on the first call and kept until the program ends, so the returned span and the
    // pointers procurarOperacao takes from it stay valid. The vector is const, which rules out a
    // reallocation that would leave them dangling.
    static const std::vector<Operacao> catalogo = montarCatalogo();
    return catalogo;
}

// The result points into the caller's catalogue, not to a copy, so it lives as long as that
// storage does. Callers must test for nullptr before using executar, and then test executar
// itself, which may be empty.
const Operacao* procurarOperacao(std::span<const Operacao> catalogo, run::CodigoOperacao codigo) {
    const auto encontrada =
        std::find_if(catalogo.begin(), catalogo.end(),
                     [codigo](const Operacao& o) { return o.codigo == codigo; });
    // The end test has to come first, because dereferencing the end iterator is undefined; &* then
    // turns the span's iterator into a plain pointer.
    return encontrada == catalogo.end() ? nullptr : &*encontrada;
}

}  // namespace operations
