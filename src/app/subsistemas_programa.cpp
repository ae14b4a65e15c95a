// Fills the start-up steps with the real database, emitter, template and component work.
#include "app/subsistemas_programa.h"

#include "dacte/modelos_dacte.h"
#include "operations/autoridades_servidor.h"
#include "operations/relatorio_viagem_impresso.h"
#include "platform/paths.h"
#include "report/atomic_file.h"
#include "report/report_error.h"
#include "run/inicio_banco_dados.h"
#include "run/inicio_componente.h"
#include "run/inicio_conhecimento.h"
#include "run/selecao_certificado.h"

namespace app {

namespace {

// The FS-DA templates of earlier layouts that the lot send, the protocol consultation and the
// lot reprint ask for: the carried contingency layout serves them, so an FS-DA bill never ends
// the run for want of one. Copies the user already has stay as they are.
void salvarModelosContingenciaAnteriores(const std::string& pastaReport) {
    std::string_view contingencia;
    for (const dacte::ModeloEmbutido& modelo : dacte::modelosDACTE()) {
        if (modelo.nome == "DACTE_3_00-Contig.fr3") {
            contingencia = modelo.texto;
        }
    }
    for (const char* nome : {"DACTE_2_00-Contig.fr3", "DACTE_1_04-Contig.fr3"}) {
        const std::string caminho = platform::normalizePath(pastaReport + nome);
        if (!contingencia.empty() && !platform::fileExists(caminho)) {
            report::writeFileAtomically(platform::resolvePath(caminho).string(), contingencia);
        }
    }
}

}  // namespace

Subsistemas subsistemasDoPrograma(run::ComponenteExecucao& componente, ui::SelectionWindow& selecao,
                                  ui::MessageWindow& mensagens) {
    Subsistemas subsistemas;
    subsistemas.selecionarCertificado = [&selecao, &mensagens] {
        return run::escolherCertificadoDaPasta(selecao, mensagens);
    };
    subsistemas.abrirBancoDados = run::abrirBancoDados;
    subsistemas.criarTabelaCTEENV = run::criarTabelaCTEENV;
    subsistemas.salvarModelosDACTE = [](run::Execucao& execucao) {
        // Where the renderer reads them: the program's own folder, which is <root>/QV/CTE/
        // in an installation the host laid out and may be elsewhere in a packaged one.
        const std::string pasta = execucao.contexto.PastaPrograma + "Report/";
        try {
            dacte::salvarModelosDACTE(pasta);
            salvarModelosContingenciaAnteriores(pasta);
        } catch (const report::ReportError& falha) {
            execucao.ui.principal.adicionarMemo(falha.what());
        }
    };
    subsistemas.carregaDadosEmpresa = run::carregaDadosEmpresa;
    subsistemas.consultaConhecimento = run::consultaConhecimento;
    // The component's switch to model 67 belongs with its set-up (configurarComponente,
    // which reads ModeloCTe); here only the checks.
    subsistemas.prepararCTeOS = run::verificaCTeOS;
    subsistemas.tipoEmissao = run::tipoEmissao;
    subsistemas.reiniciarComponente = run::reiniciarComponente;
    subsistemas.configurarComponente = [](run::Execucao& execucao) {
        run::configurarComponente(execucao);
        operations::confiarAutoridadesDaInstalacao(execucao.componente->componente.Configuracoes,
                                                   execucao.contexto.PastaPrograma);
    };
    subsistemas.definirVersaoDocumento = [&componente](const std::string& versao) {
        componente.componente.Configuracoes.Geral.VersaoDF =
            versao == "4.00"   ? cte::sefaz::VersaoCTe::ve400
            : versao == "3.00" ? cte::sefaz::VersaoCTe::ve300
                               : cte::sefaz::VersaoCTe::ve200;
    };
    subsistemas.ofertaRelatorioViagem = operations::ofertaRelatorioViagem;
    return subsistemas;
}

}  // namespace app
