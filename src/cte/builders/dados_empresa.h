#pragma once

#include <string>

namespace cte::builders {

// The issuing company as the host keeps it (DADOSSIS), loaded once per run. Text fields are
// kept as stored; checks trim them.
struct DadosEmpresa {
    std::string CGC;
    std::string CFG_CTE;  // "P" production, anything else homologation
    std::string INSEST;
    std::string EMPRESA;
    std::string N_FANTASIA;
    std::string RNTRC;
    std::string TELEFONE;
    std::string CEP;
    std::string ENDERECO;
    std::string NUMERO;
    std::string COMPL;
    std::string BAIRRO;
    std::string CIDADE;
    std::string UF;
    std::string EmpTipoCST;  // tax regime code (TP_EMPRESA)
    std::string EMAIL;
    std::string VersaoLayout;             // "3" selects the layout 3.00 paths
    std::string TAF_EMP;                  // CT-e OS only
    std::string NREST_EMP;                // CT-e OS only
    std::string CodigoMunicipioEmitente;  // IBGE code of the company's postal code
    double AliquotaIBPT = 0;              // approximate tax rate of transport services
};

// The one line naming the last mandatory emitter field that is blank, or empty.
std::string ValidaEmitente(const DadosEmpresa& empresa);

// The tax regime codes "5" and "6" are the Simples Nacional.
bool simplesNacional(const DadosEmpresa& empresa);

}  // namespace cte::builders
