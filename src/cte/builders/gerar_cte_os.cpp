// Builds one CT-e OS (model 67) from the current bill-of-lading row.
#include "cte/builders/gerar_cte_os.h"

#include "cte/builders/carga_ate_modal.h"
#include "cte/builders/construcao_documento.h"
#include "cte/builders/identificacao.h"
#include "cte/builders/modal_rodoviario_os.h"
#include "cte/builders/participantes.h"
#include "cte/builders/servico_os.h"
#include "cte/builders/tomador_os.h"
#include "cte/builders/valores_impostos_os.h"

namespace cte::builders {

namespace {

void montar(ContextoConstrucao& contexto, model::CTe& cte) {
    preencherIdeOS(contexto, cte.ide);
    preencherInicioFimPeloCep(contexto, cte.ide);
    preencherComplementoOS(contexto.linha, cte.compl_);
    preencherEmitente(contexto, cte.emit);
    preencherTomadorOS(contexto, cte.toma);
    preencherValoresEImpostosOS(contexto, cte);
    model::InfCTeNorm& norm = cte.infCTeNorm;
    preencherServicoOS(contexto.linha, norm.infServico);
    // The states the start-up check found: those of the same two postal codes.
    const bool interestadual = cte.ide.UFIni != cte.ide.UFFim;
    preencherRodoviarioOS(contexto, interestadual, norm.rodoOS);
    preencherDocumentoESeguroOS(contexto.linha, norm);
    preencherReferenciaComplemento(contexto.linha, cte.infCteComp);
}

}  // namespace

void GerarCTeOS(ContextoConstrucao& contexto) {
    construirDocumento(contexto, montar);
}

}  // namespace cte::builders
