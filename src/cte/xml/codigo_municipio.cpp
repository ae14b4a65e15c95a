// Tells whether an IBGE municipality code is one the writer may accept.
#include "cte/xml/codigo_municipio.h"

#include <string>

#include "cte/xml/state_codes.h"

namespace cte::xml {

namespace {

// Municipalities created with a code that breaks the check-digit rule. A code sharing the
// first six digits with one of them is only valid as that exact code.
constexpr int kExcecoes[] = {2201919, 2202251, 2201988, 2611533, 3117836,
                             3152131, 4305871, 5203939, 5203962};

int digitoIBGE(const std::string& seisDigitos) {
    int soma = 0;
    for (std::size_t i = 0; i < seisDigitos.size(); ++i) {
        int produto = (seisDigitos[i] - '0') * (i % 2 == 0 ? 1 : 2);
        if (produto > 9) {
            produto = produto / 10 + produto % 10;
        }
        soma += produto;
    }
    return (10 - soma % 10) % 10;
}

}  // namespace

bool CodigoMunicipioValido(int codigo) {
    if (codigo == kMunicipioExterior) {
        return true;
    }
    for (const int excecao : kExcecoes) {
        if (codigo / 10 == excecao / 10) {
            return codigo == excecao;
        }
    }
    if (codigo < 1000000 || codigo > 9999999) {
        return false;
    }
    const std::string texto = std::to_string(codigo);
    return CodigoUFValido(codigo / 100000) && texto.substr(2, 4) != "0000" &&
           digitoIBGE(texto.substr(0, 6)) == texto[6] - '0';
}

}  // namespace cte::xml
