// Finishes an FS-DA CT-e locally: signed, kept for later sending, printed, bill marked.
#include "operations/finalizacao_contingencia.h"

#include "cte/builders/campos_linha.h"
#include "cte/xml/contingency_key.h"
#include "cte/xml/digits.h"
#include "cte/xml/gerar_xml_conhecimento.h"
#include "operations/documento_assinado.h"
#include "operations/impressao_dacte.h"
#include "operations/texto_campo.h"
#include "records/situacao_conhecimento.h"
#include "run/conf_componente_cte.h"
#include "run/inicio_componente.h"

namespace operations {

namespace {

// Operations 1 and 17 print here. An operation text that yields no number matches neither code, so
// nothing is printed for it.
bool imprimeNoFormulario(const std::string& operacao) {
    const auto codigo = cte::builders::inteiroOpcional(operacao);
    return codigo == 1 || codigo == 17;
}

// The bill the build read gets the state and both keys.
void marcarConhecimento(const cte::builders::ContextoConstrucao& construcao,
                        const cte::model::CTe& cte) {
    // The row is found by the number and series of the build's own line, while both keys come from
    // the finished document. The access key is the characters of its Id, and the contingency key
    // is worked out from the document's data.
    records::marcarContingencia(
        construcao.banco, construcao.BancoDados,
        cte::builders::textoCampo(construcao.linha, "CODIGO_CRT"),
        cte::builders::textoCampo(construcao.linha, "SERIE_CRT"),
        cte::xml::CaracteresDaChave(cte.infCTe.Id),
        cte::xml::GerarChaveContingencia(cte::xml::DadosChaveContingenciaDoCTe(cte)));
}

}  // namespace

// The steps run in a fixed order: set up the component, generate and sign, store the file, print,
// tell the run, mark the bill. Nothing here catches a failure, so one raised at any step skips
// those after it.
void FinalizarContingenciaFSDA(run::Execucao& execucao,
                               cte::builders::ContextoConstrucao& construcao) {
    run::configurarComponente(execucao);
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    // Each document's XML is generated before it is signed, since the signature covers that
    // content. The loop takes the whole list, but saving, printing and marking below use the first
    // document alone.
    for (std::size_t i = 0; i < componente.Conhecimentos.Count(); ++i) {
        cte::xml::GerarXML(componente.Conhecimentos[i], componente.Configuracoes.Geracao());
        assinarEValidar(execucao, componente.Conhecimentos[i]);
    }
    // The list must hold at least one document by now, as its size is not checked here.
    const cte::model::Conhecimento& documento = componente.Conhecimentos[0];
    salvarAssinado(execucao, documento, "CTe/CTE_CONTIG/");

    // The waiting window goes away before the box that asks the clerk to place the form.
    execucao.ui.espera.fechar();
    if (imprimeNoFormulario(construcao.Operacao)) {
        execucao.ui.mensagens.Mensagem(kTituloContingencia, kTextoFormularioSeguranca,
                                       ui::Botoes::Ok);
        ImpressaoDACTE(execucao).imprimir(documento.CTe);
    }
    if (!construcao.envioEmLote) {
        cte::builders::definirUltimaMensagem(construcao, cte::builders::tituloAviso(43),
                                             kAvisoContingenciaFSDA);
    }
    // Marking comes after the signed file is stored, so a marked bill has its document in the
    // folder.
    marcarConhecimento(construcao, documento.CTe);
    ui::ocultarPaginasDoEnvio(execucao.ui.principal);
}

}  // namespace operations
