// Fills a normal CT-e from cargo to the road modal, in build order.
#include "cte/builders/carga_ate_modal.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/carga_documentos.h"
#include "cte/builders/cobranca.h"
#include "cte/builders/modal_rodoviario.h"

namespace cte::builders {

void preencherReferenciaComplemento(const db::ResultSet& linha, model::InfCteComp& complemento) {
    const std::string chave = textoCampo(linha, "CTE_REF");
    // With SITUACAO "T" the key is copied even when CTE_REF is blank; without it, a filled CTE_REF
    // is enough.
    if (textoCampo(linha, "SITUACAO") == "T" || !emBranco(chave)) {
        complemento.chave = chave;
    }
}

void preencherCargaAteModal(ContextoConstrucao& contexto, model::CTe& cte) {
    auto& normal = cte.infCTeNorm;
    // Each step writes straight into cte, so a build abandoned midway leaves it partly filled.
    preencherCarga(contexto, normal.infCarga);
    preencherDocumentos(contexto, normal.infDoc);
    preencherDocumentosAnteriores(contexto, normal.docAnt);
    preencherSeguro(contexto.linha, normal.seg);
    // Receives the whole CT-e because it can also add to the observations, outside the normal
    // group.
    preencherCobranca(contexto, cte);
    preencherReferenciaComplemento(contexto.linha, cte.infCteComp);
    preencherModalRodoviario(contexto, normal.rodo);
}

}  // namespace cte::builders
