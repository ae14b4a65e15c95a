// Converts between state abbreviations and IBGE state codes.
#include "cte/xml/state_codes.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace cte::xml {

namespace {

struct Estado {
    int codigo;
    std::string_view sigla;
};

constexpr std::array<Estado, 29> estados{{
    {11, "RO"},
    {12, "AC"},
    {13, "AM"},
    {14, "RR"},
    {15, "PA"},
    {16, "AP"},
    {17, "TO"},
    {21, "MA"},
    {22, "PI"},
    {23, "CE"},
    {24, "RN"},
    {25, "PB"},
    {26, "PE"},
    {27, "AL"},
    {28, "SE"},
    {29, "BA"},
    {31, "MG"},
    {32, "ES"},
    {33, "RJ"},
    {35, "SP"},
    {41, "PR"},
    {42, "SC"},
    {43, "RS"},
    {50, "MS"},
    {51, "MT"},
    {52, "GO"},
    {53, "DF"},
    // Further codes the authorities accept for the federal district; never chosen by sigla.
    {90, "DF"},
    {91, "DF"},
}};

std::string siglaNormalizada(std::string_view uf) {
    const auto inicio = uf.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) {
        return {};
    }
    uf = uf.substr(inicio, uf.find_last_not_of(" \t") - inicio + 1);
    std::string sigla(uf);
    std::transform(sigla.begin(), sigla.end(), sigla.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return sigla;
}

}  // namespace

int UFparaCodigo(std::string_view uf) {
    const std::string sigla = siglaNormalizada(uf);
    const auto estado = std::find_if(estados.begin(), estados.end(),
                                     [&](const Estado& e) { return e.sigla == sigla; });
    return estado == estados.end() ? 0 : estado->codigo;
}

std::string CodigoParaUF(int codigo) {
    const auto estado = std::find_if(estados.begin(), estados.end(),
                                     [&](const Estado& e) { return e.codigo == codigo; });
    return estado == estados.end() ? std::string() : std::string(estado->sigla);
}

bool CodigoUFValido(int codigo) {
    return !CodigoParaUF(codigo).empty();
}

bool UFValida(std::string_view uf) {
    return UFparaCodigo(uf) != 0 || siglaNormalizada(uf) == "EX";
}

}  // namespace cte::xml
