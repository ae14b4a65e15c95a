// View button: DACTE or cancellation notice after a consultation, else the error report.
#include "operations/botao_visualizar.h"

#include <exception>
#include <stdexcept>

#include "dacte/relatorio_mensagem_retorno.h"
#include "operations/impressao_cancelado.h"
#include "operations/impressao_dacte.h"
#include "operations/texto_campo.h"
#include "operations/visualizacao_relatorio.h"
#include "operations/xml_armazenado.h"
#include "platform/shutdown.h"
#include "records/consultas_conhecimento.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

constexpr const char* kSemAutorizacao = "CTe não autorizado ou sem protocolo!";

// The consultation's document; when the consultation left none in the list, the CT-e of the
// answer's key as the company keeps it.
void imprimirPrimeiroDocumento(run::Execucao& execucao, const std::string& chave) {
    cte::model::Conhecimentos& lista = execucao.componente->componente.Conhecimentos;
    if (lista.Count() == 0) {
        carregarXMLArmazenado(lista,
                              execucao.contexto.caminhoEmpresa("CTe/XML/") + chave + "-cte.xml");
    }
    if (lista.Count() == 0) {
        throw std::runtime_error("nenhum CT-e no arquivo XML da chave " + chave + ".");
    }
    ImpressaoDACTE(execucao).imprimir(lista[0].CTe);
}

// Consultation by key: 100 with a protocol, the DACTE; 101, the cancellation notice.
void visualizarConsultaChave(run::Execucao& execucao) {
    const cte::sefaz::ResultadoConsulta& consulta = execucao.componente->respostaChave;
    if (consulta.retorno.cStat == 100 && !consulta.protocolo.Protocolo.empty()) {
        imprimirPrimeiroDocumento(execucao, consulta.CTeChave);
    } else if (consulta.retorno.cStat == 101) {
        imprimirCancelado(execucao);
    } else {
        execucao.ui.mensagens.informacao(kSemAutorizacao);
    }
}

// Consultation by receipt: the first protocol authorised; the registration says whether the
// CT-e was cancelled since.
void visualizarConsultaRecibo(run::Execucao& execucao) {
    const auto& protocolos = execucao.componente->respostaRecibo.retorno.ProtCTe;
    if (protocolos.empty() || protocolos.front().infProt.cStat != 100 ||
        protocolos.front().infProt.nProt.empty()) {
        execucao.ui.mensagens.informacao(kSemAutorizacao);
        return;
    }
    const run::ContextoExecucao& ctx = execucao.contexto;
    const records::LinhaConsulta registro =
        records::registroDoCTe(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    const std::string cancelada =
        registro.encontrado ? trim(registro.linha->text("CANCELADA")) : std::string();
    if (cancelada == "S") {
        imprimirCancelado(execucao);
    } else {
        imprimirPrimeiroDocumento(execucao, protocolos.front().infProt.chCTe);
    }
}

}  // namespace

void btn1Click(run::Execucao& execucao) {
    const std::optional<run::CodigoOperacao> operacao = execucao.contexto.Operacao;
    const bool consulta = operacao == run::CodigoOperacao::ConsultaRecibo ||
                          operacao == run::CodigoOperacao::ConsultaChave;
    try {
        if (operacao == run::CodigoOperacao::ConsultaChave) {
            visualizarConsultaChave(execucao);
        } else if (operacao == run::CodigoOperacao::ConsultaRecibo) {
            visualizarConsultaRecibo(execucao);
        } else {
            visualizarRelatorio(
                execucao,
                dacte::prepararRelatorioErro(execucao.ui.principal.memo(), platform::now()),
                "Erro CTe");
            return;
        }
    } catch (const std::exception& falha) {
        execucao.ui.mensagens.erro(std::string("Impressão não disponível!\r\n") + falha.what());
        if (!consulta) {
            return;
        }
    }
    // Once the consultation's document is printed, the run is over.
    platform::EncerrarPrograma();
}

}  // namespace operations
