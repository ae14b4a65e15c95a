// Builds the 36-digit key printed on contingency (FS-DA) forms.
#include "cte/xml/contingency_key.h"

#include <string>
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

void tomador(DadosChaveContingencia& dados, const std::string& documento,
             const model::Endereco& endereco) {
    dados.CNPJCPFTomador = documento;
    dados.cMunTomador = endereco.cMun;
    dados.UFTomador = endereco.UF;
}

void tomadorDoCTe(DadosChaveContingencia& dados, const model::CTe& cte) {
    if (cte.ide.modelo == 67) {
        tomador(dados, cte.toma.CNPJCPF, cte.toma.enderToma);
    } else if (!cte.ide.toma4.CNPJCPF.empty()) {
        tomador(dados, cte.ide.toma4.CNPJCPF, cte.ide.toma4.enderToma);
    } else {
        switch (cte.ide.toma03.Toma) {
            case model::Tomador::tmRemetente:
                return tomador(dados, cte.rem.CNPJCPF, cte.rem.enderReme);
            case model::Tomador::tmExpedidor:
                return tomador(dados, cte.exped.CNPJCPF, cte.exped.enderExped);
            case model::Tomador::tmRecebedor:
                return tomador(dados, cte.receb.CNPJCPF, cte.receb.enderReceb);
            case model::Tomador::tmDestinatario:
            case model::Tomador::tmOutros:
                return tomador(dados, cte.dest.CNPJCPF, cte.dest.enderDest);
        }
    }
}

}  // namespace

DadosChaveContingencia DadosChaveContingenciaDoCTe(const model::CTe& cte) {
    DadosChaveContingencia dados;
    tomadorDoCTe(dados, cte);
    dados.tpEmis = std::stoi(std::string(model::enumToCode(cte.ide.tpEmis)));
    const std::int64_t unidades = cte.vPrest.vTPrest.units();
    dados.vTPrestCentavos = (unidades + (unidades >= 0 ? 50 : -50)) / 100;
    dados.possuiICMS = cte.imp.ICMS.ICMS00.vICMS != model::Currency();
    dados.possuiICMSOutraUF = cte.imp.ICMS.ICMSOutraUF.vICMSOutraUF != model::Currency();
    dados.dhEmi = cte.ide.dhEmi;
    return dados;
}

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
