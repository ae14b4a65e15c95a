#include "cte/build/gerar_cte_os.h"

#include "cte/build/construcao_documento.h"
#include "cte/build/identificacao.h"
#include "cte/build/modal_rodoviario_os.h"
#include "cte/build/participantes.h"
#include "cte/build/servico_os.h"
#include "cte/build/tomador_os.h"
#include "cte/build/valores_impostos_os.h"

namespace cte::build {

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
}

}  // namespace

void GerarCTeOS(ContextoConstrucao& contexto) {
    construirDocumento(contexto, montar);
}

}  // namespace cte::build
