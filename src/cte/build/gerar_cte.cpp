#include "cte/build/gerar_cte.h"

#include "cte/build/campos_linha.h"
#include "cte/build/carga_ate_modal.h"
#include "cte/build/complemento.h"
#include "cte/build/identificacao.h"
#include "cte/build/participantes.h"
#include "cte/build/tomador.h"
#include "cte/build/valores_impostos.h"

#include <exception>

namespace cte::build {

namespace {

// An FS-DA bill is finished here, except when operation 9 resends it or 18 rebuilds it.
bool finalizaContingencia(const ContextoConstrucao& contexto) {
    const auto operacao = inteiroOpcional(contexto.Operacao);
    return textoCampo(contexto.linha, "CTE_CONTIG") == "S" && operacao != 9 && operacao != 18 &&
           contexto.finalizarContingencia;
}

void montar(ContextoConstrucao& contexto, model::CTe& cte) {
    preencherIde(contexto, cte.ide);
    preencherTomador(contexto, cte.ide);
    preencherComplemento(contexto, cte.compl_);
    preencherEmitente(contexto, cte.emit);
    preencherParticipantes(contexto, cte);
    preencherValoresEImpostos(contexto, cte);
    preencherCargaAteModal(contexto, cte);
    if (finalizaContingencia(contexto)) {
        contexto.finalizarContingencia(contexto);
    }
}

}  // namespace

void GerarCTe2(ContextoConstrucao& contexto) {
    contexto.componente.numeroLote = contexto.NumeroLote;
    model::Conhecimento& conhecimento =
        model::adicionarConhecimento(contexto.conhecimentos, contexto.envioEmLote);
    try {
        montar(contexto, conhecimento.CTe);
    } catch (const std::exception& erro) {
        contexto.memo.emplace_back(erro.what());
    } catch (...) {
        contexto.memo.emplace_back("Erro não identificado ao gerar o CT-e.");
    }
}

}  // namespace cte::build
