#pragma once

#include "cte/builders/contexto_construcao.h"

#include <optional>
#include <string>
#include <string_view>

// The two forms of the model 57 build: the DBF back-end's and the Firebird back-end's. The
// build is one; these are the points where the Firebird form behaves differently.
namespace cte::builders {

// How a "municipality not found" warning words its lines.
struct FormaAvisoMunicipio {
    std::string_view margemDados;  // before the name and postal code lines
    std::string_view rotuloNome;   // "Nome:" or "Nome: "
    std::string_view rotuloCep;    // "CEP :" or "CEP : "
    std::string_view linhaFinal;   // after four blanks
};

struct VarianteConstrucao {
    bool inicioFimPeloCep;       // CEP_ORIG and CEP_DEST override start and end
    bool camposContribuinte;     // compl.ObsCont: driver, plates, axles, contract, DT
    bool motoristaNaObservacao;  // LOTACAO "N": driver, plate and state in xObs
    std::string_view separadorSimplesNacional;  // between the two Simples Nacional sentences
    FormaAvisoMunicipio avisoParte;
    FormaAvisoMunicipio avisoEmitente;
    // Shipper and receiver: a named warning, or (nothing) the short DBF sentence.
    std::optional<FormaAvisoMunicipio> avisoExpedidorRecebedor;
};

const VarianteConstrucao& varianteDe(const ContextoConstrucao& contexto);

// "<rotulo>" CR LF, the name line, the postal code line and the final line, each after CR LF.
std::string textoMunicipioNaoEncontrado(const FormaAvisoMunicipio& forma, std::string_view rotulo,
                                        std::string_view nome, std::string_view cep);

}  // namespace cte::builders
