#pragma once

#include "cte/builders/contexto_construcao.h"

#include <cstddef>

// Where the Firebird back-end's form of the model 57 build differs in values and taxes, cargo,
// documents, invoice and road modal. The steps are one; these are their switches.
namespace cte::builders {

struct VarianteValoresCarga {
    bool partilhaConsumidorFinal;    // imp.ICMSUFFim and its text for the authority
    bool transparenciaCampoUnico;    // "Lei da Transparencia" is the only taxpayer field
    bool cargaEmComplemento;         // cargo and documents even for a complementary CT-e
    bool quantidadesFixas;           // always gross weight, measured weight and volumes
    bool chaveAnteriorEmChCTe;       // previous CT-e key in chCTe whatever the layout marker
    bool textoParcelasNaObservacao;  // instalment texts appended to xObs
    bool rodoviarioSemLayoutAntigo;  // delivery forecast and vehicles whatever the marker
    bool veiculoSemLotacao;          // no full load: one vehicle with the owner's RNTRC
    std::size_t reboques;            // trailer plates looked up (PLACAC, PLACA2, PLACA3)
};

const VarianteValoresCarga& varianteValoresCargaDe(const ContextoConstrucao& contexto);

// Whether the emitter's layout marker (VersaoLayout) names an older layout than 3.00.
bool layoutAnterior(const ContextoConstrucao& contexto);

}  // namespace cte::builders
