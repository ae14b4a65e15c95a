#include "cte/build/gerar_cte.h"

#include "cte/build/carga_ate_modal.h"
#include "cte/build/complemento.h"
#include "cte/build/construcao_documento.h"
#include "cte/build/identificacao.h"
#include "cte/build/participantes.h"
#include "cte/build/tomador.h"
#include "cte/build/valores_impostos.h"

namespace cte::build {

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

}  // namespace cte::build
