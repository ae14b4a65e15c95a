#pragma once

#include <string>

#include "cte/builders/dados_empresa.h"
#include "cte/model/cte.h"
#include "cte/model/currency.h"

namespace cte::builders {

// How a company's services are taxed by the IBS and the CBS. The defaults are those of the
// test year 2026: full taxation, CBS 0.9% and state IBS 0.1%.
struct TributacaoIBSCBS {
    std::string CST = "000";
    std::string cClassTrib = "000001";
    model::Currency pCBS = model::Currency::fromUnits(9000);
    model::Currency pIBSUF = model::Currency::fromUnits(1000);
    model::Currency pIBSMun;
};

// The layout the company issues and what layout 4.00 asks of it.
struct LeiauteCTe {
    double versao = 3.00;
    TributacaoIBSCBS IBSCBS;

    bool versao400() const { return versao >= 4.0; }
};

// Code of the tax regime for layout 4.00: 1 for the Simples Nacional codes, 3 otherwise.
int regimeTributario(const DadosEmpresa& empresa);

// Puts a built document in layout 4.00: its version, the emitter's regime and, outside the
// Simples Nacional, the IBS/CBS on the value of the service with the document's total. In 2026
// the two are informed only, so the total is the value of the service.
void aplicarLeiaute400(const TributacaoIBSCBS& tributacao, const DadosEmpresa& empresa,
                       model::CTe& cte);

}  // namespace cte::builders
