// Where the Firebird form of the model 57 build differs in values, cargo and modal.
#include "cte/builders/variante_valores_carga.h"

#include "cte/builders/campos_linha.h"
#include "platform/texto_campo.h"

namespace cte::builders {

namespace {

constexpr VarianteValoresCarga kDbf{
    .partilhaConsumidorFinal = true,
    .transparenciaCampoUnico = false,
    .cargaEmComplemento = false,
    .quantidadesFixas = false,
    .chaveAnteriorEmChCTe = false,
    .textoParcelasNaObservacao = true,
    .rodoviarioSemLayoutAntigo = false,
    .veiculoSemLotacao = false,
    .reboques = 3,
};

// The previous CT-e key goes into chCTe here too: both back-ends write layout 3.00, whose
// schema has no place for it in chave.
constexpr VarianteValoresCarga kFirebird{
    .partilhaConsumidorFinal = false,
    .transparenciaCampoUnico = true,
    .cargaEmComplemento = true,
    .quantidadesFixas = true,
    .chaveAnteriorEmChCTe = true,
    .textoParcelasNaObservacao = false,
    .rodoviarioSemLayoutAntigo = true,
    .veiculoSemLotacao = true,
    .reboques = 2,
};

}  // namespace

const VarianteValoresCarga& varianteValoresCargaDe(const ContextoConstrucao& contexto) {
    return contexto.firebird() ? kFirebird : kDbf;
}

bool layoutAnterior(const ContextoConstrucao& contexto) {
    return platform::trim(contexto.empresa.VersaoLayout) != "3";
}

}  // namespace cte::builders
