// Completes a built CT-e for layout 4.00: version, tax regime and the IBS/CBS group.
#include "cte/builders/leiaute_cte.h"

namespace cte::builders {

namespace {

// Wide enough for a base of any size times a rate with four decimals each.
__extension__ typedef __int128 Produto;

// The base times the percentage, to the cent, halves away from zero.
model::Currency tributo(model::Currency base, model::Currency percentual) {
    const Produto produto = static_cast<Produto>(base.units()) * percentual.units();
    // The rate's units, the percent and the units of a cent.
    constexpr Produto kPorCentavo = Produto{10000} * 100 * 100;
    const Produto metade = produto < 0 ? -kPorCentavo / 2 : kPorCentavo / 2;
    const auto centavos = static_cast<std::int64_t>((produto + metade) / kPorCentavo);
    return model::Currency::fromUnits(centavos * 100);
}

}  // namespace

int regimeTributario(const DadosEmpresa& empresa) {
    return simplesNacional(empresa) ? 1 : 3;
}

void aplicarLeiaute400(const TributacaoIBSCBS& tributacao, const DadosEmpresa& empresa,
                       model::CTe& cte) {
    cte.infCTe.versao = 4.00;
    cte.emit.CRT = regimeTributario(empresa);
    model::Imp& imp = cte.imp;
    imp.IBSCBS = {};
    imp.vTotDFe = {};
    if (simplesNacional(empresa)) {
        return;
    }
    model::IBSCBS& grupo = imp.IBSCBS;
    grupo.CST = tributacao.CST;
    grupo.cClassTrib = tributacao.cClassTrib;
    grupo.vBC = cte.vPrest.vTPrest;
    grupo.pIBSUF = tributacao.pIBSUF;
    grupo.vIBSUF = tributo(grupo.vBC, grupo.pIBSUF);
    grupo.pIBSMun = tributacao.pIBSMun;
    grupo.vIBSMun = tributo(grupo.vBC, grupo.pIBSMun);
    grupo.vIBS = grupo.vIBSUF;
    grupo.vIBS += grupo.vIBSMun;
    grupo.pCBS = tributacao.pCBS;
    grupo.vCBS = tributo(grupo.vBC, grupo.pCBS);
    imp.vTotDFe = cte.vPrest.vTPrest;
}

}  // namespace cte::builders
