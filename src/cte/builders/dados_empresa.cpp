// The issuing company as the host keeps it, and the checks that block emission.
#include "cte/builders/dados_empresa.h"

#include <string_view>
#include <utility>

#include "platform/texto_campo.h"

namespace cte::builders {

namespace {

bool emBranco(std::string_view texto) {
    return texto.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string ValidaEmitente(const DadosEmpresa& empresa) {
    // Each failing check replaces the previous one: the host shows only the last.
    const std::pair<const std::string*, const char*> verificacoes[] = {
        {&empresa.CGC, "    CNPJ-CPJ inválido"},
        {&empresa.EMPRESA, "    Razão social inválida"},
        {&empresa.CEP, "    C.E.P inválido"},
        {&empresa.ENDERECO, "    Endereço inválido"},
        {&empresa.NUMERO, "    Nº do Endereço inválido"},
        {&empresa.BAIRRO, "    Bairro inválido"},
        {&empresa.CIDADE, "    Cidade inválida"},
        {&empresa.UF, "    Estado inválido"},
    };
    std::string linha;
    for (const auto& [campo, texto] : verificacoes) {
        if (emBranco(*campo)) {
            linha = texto;
        }
    }
    return linha;
}

bool simplesNacional(const DadosEmpresa& empresa) {
    const std::string regime = platform::trim(empresa.EmpTipoCST);
    return regime == "5" || regime == "6";
}

}  // namespace cte::builders
