#include "cte/xml/contingency_key.h"

#include <string_view>

#include "cte/xml/check_digit.h"
#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"

namespace cte::xml {

namespace {

constexpr int teContingencia = 2;
constexpr int teDPEC = 4;
constexpr int teFSDA = 5;

char formaDeEmissao(int tpEmis) {
    switch (tpEmis) {
        case teContingencia:
        case teDPEC:
            return '2';
        case teFSDA:
            return '5';
        default:
            return '0';
    }
}

bool tomadorEstrangeiro(std::string_view uf) {
    return UFValida(uf) && UFparaCodigo(uf) == 0;  // "EX", whatever its case or blanks
}

std::string valorEmCentavos(std::int64_t centavos) {
    // The value written with its decimals and stripped of everything but digits: no sign.
    const std::uint64_t absoluto = centavos < 0 ? 0 - static_cast<std::uint64_t>(centavos)
                                                : static_cast<std::uint64_t>(centavos);
    return AjustarLargura(std::to_string(absoluto), 14);
}

}  // namespace

std::string GerarChaveContingencia(const DadosChaveContingencia& dados) {
    const bool estrangeiro = tomadorEstrangeiro(dados.UFTomador);
    std::string chave =
        estrangeiro ? "99" : AjustarLargura(std::to_string(dados.cMunTomador).substr(0, 2), 2);
    chave += formaDeEmissao(dados.tpEmis);
    chave += estrangeiro ? std::string(14, '0')
                         : AjustarLargura(SomenteDigitos(dados.CNPJCPFTomador), 14);
    chave += valorEmCentavos(dados.vTPrestCentavos);
    chave += dados.possuiICMS ? '1' : '2';
    chave += dados.possuiICMSOutraUF ? '1' : '2';
    chave += platform::formatDateTime("dd", dados.dhEmi);
    return chave + std::to_string(DigitoModulo11(chave));
}

}  // namespace cte::xml
