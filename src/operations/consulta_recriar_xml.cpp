// Rebuilds, signs and saves the missing XML of an already authorised CT-e.
#include "operations/consulta_recriar_xml.h"

#include <vector>

#include "cte/builders/gerar_cte.h"
#include "cte/sefaz/arquivos_cte.h"
#include "cte/xml/gerar_xml_conhecimento.h"
#include "operations/construcao_execucao.h"
#include "operations/documento_assinado.h"
#include "run/conf_componente_cte.h"
#include "run/inicio_conhecimento.h"

namespace operations {

namespace {

void reconstruir(run::Execucao& execucao, std::string_view lote, std::string_view chave) {
    run::consultaConhecimento(execucao);
    run::ContextoExecucao& ctx = execucao.contexto;
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    cte::sefaz::ConfiguracoesCTe& conf = componente.Configuracoes;
    componente.Conhecimentos.Clear();
    cte::builders::ComponenteCTe valores{.ambiente = conf.WebServices.Ambiente,
                                         .formaEmissao = conf.Geral.FormaEmissao,
                                         .numeroLote = {}};
    std::vector<std::string> memo;  // the builder's remarks were shown when it was sent
    cte::builders::ContextoConstrucao construcao = contextoConstrucao(execucao, valores, memo);
    // Built as when it was sent, so the emission time is the bill's and the document can be the
    // authorised one; a consultation's build dates it at the authorisation.
    construcao.Operacao = "1";
    construcao.CodigoNumerico = std::string(chave.substr(35, 8));
    construcao.NumeroLote = std::string(lote);
    // A rebuild never finishes an FS-DA bill again: that would queue it for transmission once
    // more and mark its authorised bill "X".
    construcao.finalizarContingencia = {};
    cte::builders::GerarCTe2(construcao);
    if (componente.Conhecimentos.Count() == 0) {
        return;
    }
    cte::model::Conhecimento& documento = componente.Conhecimentos[0];
    cte::xml::GerarXML(documento, conf.Geracao());
    assinarEValidar(execucao, documento);
    // The consultation checks the rebuilt document's digest against the authorised one: a
    // document that differs is not saved.
    componente.Consultar();
    if (!documento.Processado()) {
        return;  // without its protocol it is not the authorised document
    }
    cte::sefaz::GravarArquivo(ctx.caminhoEmpresa("CTe/XML/") + std::string(chave) + "-cte.xml",
                              documento.XMLOriginal, {});
}

}  // namespace

void RecriandoXML(run::Execucao& execucao, std::string_view lote, std::string_view chave) {
    if (chave.size() != 44 || execucao.componente == nullptr || execucao.bancoDados == nullptr) {
        return;
    }
    const std::string mensagem = execucao.contexto.UltimaMensagem;
    try {
        reconstruir(execucao, lote, chave);
    } catch (const std::exception&) {
        // The consultation that asked reports the answer it has; the document stays missing.
    }
    execucao.contexto.UltimaMensagem = mensagem;
    execucao.ui.espera.fechar();
}

}  // namespace operations
