// Builds one model 57 CT-e from the current bill-of-lading row.
#include "cte/builders/gerar_cte.h"

#include "cte/builders/carga_ate_modal.h"
#include "cte/builders/complemento.h"
#include "cte/builders/construcao_documento.h"
#include "cte/builders/identificacao.h"
#include "cte/builders/participantes.h"
#include "cte/builders/tomador.h"
#include "cte/builders/valores_impostos.h"

namespace cte::builders {

namespace {

void montar(ContextoConstrucao& contexto, model::CTe& cte) {
    preencherIde(contexto, cte.ide);
    preencherTomador(contexto, cte.ide);
    preencherComplemento(contexto, cte.compl_);
    preencherEmitente(contexto, cte.emit);
    preencherParticipantes(contexto, cte);
    preencherValoresEImpostos(contexto, cte);
    preencherCargaAteModal(contexto, cte);
}

}  // namespace

void GerarCTe2(ContextoConstrucao& contexto) {
    construirDocumento(contexto, montar);
}

}  // namespace cte::builders
