// Fills the start-up steps with the real database, emitter, template and component work.
#include "app/subsistemas_programa.h"

#include "app/certificate_selection.h"
#include "app/componente_startup.h"
#include "app/conhecimento_startup.h"
#include "app/database_startup.h"
#include "operations/autoridades_servidor.h"
#include "operations/relatorio_viagem_impresso.h"
#include "dacte/modelos_dacte.h"
#include "report/report_error.h"

namespace app {

Subsistemas subsistemasDoPrograma(ComponenteExecucao& componente, ui::SelectionWindow& selecao,
                                  ui::MessageWindow& mensagens) {
    Subsistemas subsistemas;
    subsistemas.selecionarCertificado = [&selecao, &mensagens] {
        return escolherCertificadoDaPasta(selecao, mensagens);
    };
    subsistemas.abrirBancoDados = abrirBancoDados;
    subsistemas.criarTabelaCTEENV = criarTabelaCTEENV;
    subsistemas.salvarModelosDACTE = [](Execucao& execucao) {
        try {
            dacte::salvarModelosDACTE(execucao.contexto.Unidade + "/QV/CTE/Report/");
        } catch (const report::ReportError& falha) {
            execucao.ui.principal.adicionarMemo(falha.what());
        }
    };
    subsistemas.carregaDadosEmpresa = carregaDadosEmpresa;
    subsistemas.consultaConhecimento = consultaConhecimento;
    // The component's switch to model 67 belongs with its set-up (configurarComponente,
    // which reads ModeloCTe); here only the checks.
    subsistemas.prepararCTeOS = verificaCTeOS;
    subsistemas.tipoEmissao = tipoEmissao;
    subsistemas.reiniciarComponente = reiniciarComponente;
    subsistemas.configurarComponente = [](Execucao& execucao) {
        configurarComponente(execucao);
        operations::confiarAutoridadesDaInstalacao(execucao.componente->componente.Configuracoes,
                                                   execucao.contexto.PastaPrograma);
    };
    subsistemas.definirVersaoDocumento = [&componente](const std::string& versao) {
        componente.componente.Configuracoes.Geral.VersaoDF =
            versao == "3.00" ? cte::sefaz::VersaoCTe::ve300 : cte::sefaz::VersaoCTe::ve200;
    };
    subsistemas.ofertaRelatorioViagem = operations::ofertaRelatorioViagem;
    return subsistemas;
}

}  // namespace app
