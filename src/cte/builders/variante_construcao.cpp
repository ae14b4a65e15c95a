// Where the Firebird form of the model 57 build differs: parties, route, warnings.
#include "cte/builders/variante_construcao.h"

namespace cte::builders {

namespace {

constexpr FormaAvisoMunicipio kAvisoDbf{"    ",
                                        "Nome:", "CEP :", "Código município não encontrado"};

constexpr VarianteConstrucao kDbf{
    .inicioFimPeloCep = true,
    .camposContribuinte = true,
    .motoristaNaObservacao = false,
    .separadorSimplesNacional = ";",
    .avisoParte = kAvisoDbf,
    .avisoEmitente = {"     ", "Nome:", "CEP :", "Código município não encontrado"},
    .avisoExpedidorRecebedor = std::nullopt,
};

constexpr FormaAvisoMunicipio kAvisoFirebird{
    "    ", "Nome: ", "CEP : ", "Código município não encontrado!"};

const VarianteConstrucao kFirebird{
    .inicioFimPeloCep = false,
    .camposContribuinte = false,
    .motoristaNaObservacao = true,
    .separadorSimplesNacional = "; ",
    .avisoParte = kAvisoFirebird,
    .avisoEmitente = kAvisoFirebird,
    .avisoExpedidorRecebedor =
        FormaAvisoMunicipio{"    ", "Nome:", "CEP :", "Código município não encontrado!"},
};

}  // namespace

const VarianteConstrucao& varianteDe(const ContextoConstrucao& contexto) {
    return contexto.firebird() ? kFirebird : kDbf;
}

std::string textoMunicipioNaoEncontrado(const FormaAvisoMunicipio& forma, std::string_view rotulo,
                                        std::string_view nome, std::string_view cep) {
    std::string texto;
    texto.append("<").append(rotulo).append(">\r\n");
    texto.append(forma.margemDados).append(forma.rotuloNome).append(nome).append("\r\n");
    texto.append(forma.margemDados).append(forma.rotuloCep).append(cep).append("\r\n");
    texto.append("    ").append(forma.linhaFinal);
    return texto;
}

}  // namespace cte::builders
