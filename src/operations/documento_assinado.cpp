// Signs and validates the run's written CT-e and saves the signed file.
#include "operations/documento_assinado.h"

#include "cte/sefaz/arquivos_cte.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/xml/digits.h"
#include "run/conf_componente_cte.h"

namespace operations {

void assinarEValidar(run::Execucao& execucao, cte::model::Conhecimento& documento) {
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    componente.SSL.NumeroSerie = componente.Configuracoes.Certificados.NumeroSerie;
    cte::sefaz::AssinarConhecimento(documento, documento.XMLOriginal, componente.SSL);
    cte::sefaz::ValidarConhecimento(documento, componente.Schemas(),
                                    componente.Configuracoes.Geral.ExibirErroSchema);
}

std::string salvarAssinado(run::Execucao& execucao, const cte::model::Conhecimento& documento,
                           const std::string& pasta) {
    const std::string arquivo = execucao.contexto.caminhoEmpresa(pasta) +
                                cte::xml::CaracteresDaChave(documento.CTe.infCTe.Id) + "-cte.xml";
    cte::sefaz::GravarArquivo(arquivo, documento.XMLAssinado, {});
    return arquivo;
}

}  // namespace operations
