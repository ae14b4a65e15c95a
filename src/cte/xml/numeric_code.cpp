// Draws the 8-digit numeric code kept with a bill and entered in its access key.
#include "cte/xml/numeric_code.h"

#include <random>

#include "cte/xml/dfe_exception.h"

namespace cte::xml {

namespace {

std::mt19937& gerador() {
    thread_local std::mt19937 motor{std::random_device{}()};
    return motor;
}

}  // namespace

std::string GeraNumeroAleatorio() {
    gerador().seed(std::random_device{}());
    std::uniform_int_distribution<int> digito(0, 8);
    std::string codigo;
    while (codigo.size() < 8) {
        const char sorteado = static_cast<char>('0' + digito(gerador()));
        if (codigo.find(sorteado) == std::string::npos) {
            codigo += sorteado;
        }
    }
    return codigo;
}

int sortearCodigo() {
    return std::uniform_int_distribution<int>(0, 99999998)(gerador());
}

int ResolverCodigoNumerico(int cCT, const SorteioCodigo& sortear) {
    if (cCT < -2) {
        throw DFeException("Código Numérico inválido, Chave não Gerada");
    }
    if (cCT == -2) {
        return 0;
    }
    int codigo = cCT == -1 ? 0 : cCT;
    while (codigo == 0) {
        codigo = sortear();
    }
    return codigo;
}

}  // namespace cte::xml
