#include "cte/build/carga_ate_modal.h"

#include "cte/build/campos_linha.h"
#include "cte/build/carga_documentos.h"
#include "cte/build/cobranca.h"
#include "cte/build/modal_rodoviario.h"

namespace cte::build {

void preencherReferenciaComplemento(const db::ResultSet& linha, model::InfCteComp& complemento) {
    const std::string chave = textoCampo(linha, "CTE_REF");
    if (textoCampo(linha, "SITUACAO") == "T" || !emBranco(chave)) {
        complemento.chave = chave;
    }
}

void preencherCargaAteModal(ContextoConstrucao& contexto, model::CTe& cte) {
    auto& normal = cte.infCTeNorm;
    preencherCarga(contexto, normal.infCarga);
    preencherDocumentos(contexto, normal.infDoc);
    preencherDocumentosAnteriores(contexto, normal.docAnt);
    preencherSeguro(contexto.linha, normal.seg);
    preencherCobranca(contexto, cte);
    preencherReferenciaComplemento(contexto.linha, cte.infCteComp);
    preencherModalRodoviario(contexto, normal.rodo);
}

}  // namespace cte::build
