// Fills the service value and taxes of a CT-e OS, net of the federal retentions.
#include "cte/builders/valores_impostos_os.h"

#include "cte/builders/valores_impostos.h"
#include "cte/builders/valores_linha.h"
#include "platform/number_format.h"

#include <string_view>

namespace cte::builders {

namespace {

struct Retencao {
    std::string_view coluna;
    std::string_view rotulo;
};

constexpr Retencao kRetencoes[] = {{"R_VINSS", "INSS Retido: "},
                                   {"R_VPIS", " - PIS Retido: "},
                                   {"R_VCOFINS", " - COFINS Retido: "},
                                   {"R_VIR", " - Imposto de Renda Retido: "},
                                   {"R_VCSLL", " - CSLL Retido: "}};

void preencherValorPrestacaoOS(const db::ResultSet& linha, model::VPrest& vPrest) {
    vPrest.vTPrest = arredondado(linha, "VR_PRESTA");
    double receber = linha.real("VR_PRESTA") - linha.real("VR_ADIANT");
    for (const auto& retencao : kRetencoes) {
        receber -= linha.real(retencao.coluna);
    }
    vPrest.vRec = model::Currency::roundedToCents(receber);
}

}  // namespace

std::string textoRetencoes(const db::ResultSet& linha) {
    std::string texto;
    for (const auto& [coluna, rotulo] : kRetencoes) {
        const double valor = linha.real(coluna);
        if (valor > 0) {
            texto.append(rotulo).append(platform::formatFloat("#0.00", valor));
        }
    }
    return texto;
}

void preencherValoresEImpostosOS(ContextoConstrucao& contexto, model::CTe& cte) {
    const db::ResultSet& linha = contexto.linha;
    preencherValorPrestacaoOS(linha, cte.vPrest);
    preencherICMSOS(contexto, cte.imp.ICMS);
    preencherPartilhaConsumidorFinal(linha, cte.imp.ICMSUFFim);
    auto& federais = cte.imp.infTribFed;
    federais.vINSS = arredondado(linha, "R_VINSS");
    federais.vPIS = arredondado(linha, "R_VPIS");
    federais.vCOFINS = arredondado(linha, "R_VCOFINS");
    federais.vIR = arredondado(linha, "R_VIR");
    federais.vCSLL = arredondado(linha, "R_VCSLL");
    cte.imp.infAdFisco = textoDiferencialAliquota(linha, cte.imp.ICMSUFFim) + textoRetencoes(linha);
    preencherTributosAproximados(contexto, cte);
}

}  // namespace cte::builders
