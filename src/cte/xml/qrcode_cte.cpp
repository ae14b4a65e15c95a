// Composes the QR code text of a CT-e from the consultation addresses built into the program.
#include "cte/xml/qrcode_cte.h"

#include <array>
#include <sstream>

#include <fmt/format.h>

#include "cte/model/enum_codes.h"
#include "cte/xml/enderecos_qrcode.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_text.h"

namespace cte::xml {

namespace {

constexpr std::array kUFsComPortalProprio = {"MG", "MS", "MT", "PR", "RS", "SP"};
constexpr std::array kUFsNaSVSP = {"AP", "PE", "RR"};

template <std::size_t N>
bool contem(const std::array<const char*, N>& lista, std::string_view uf) {
    for (const char* item : lista) {
        if (uf == item) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string AutorizadorQRCode(int cUF, model::TipoEmissao tpEmis) {
    if (tpEmis == model::TipoEmissao::teSVCRS) {
        return "SVRS";
    }
    if (tpEmis == model::TipoEmissao::teSVCSP) {
        return "SVSP";
    }
    if (!CodigoUFValido(cUF)) {
        return {};
    }
    const std::string uf = CodigoParaUF(cUF);
    if (contem(kUFsComPortalProprio, uf)) {
        return uf;
    }
    return contem(kUFsNaSVSP, uf) ? "SVSP" : "SVRS";
}

std::string EnderecoQRCode(int modelo, model::TipoAmbiente tpAmb, std::string_view autorizador) {
    const std::string procurado = fmt::format(
        "{};{};{};", modelo, tpAmb == model::TipoAmbiente::taProducao ? "P" : "H", autorizador);
    std::istringstream linhas{std::string(TabelaEnderecosQRCode())};
    std::string linha;
    while (std::getline(linhas, linha)) {
        if (!linha.empty() && linha.back() == '\r') {
            linha.pop_back();
        }
        if (linha.starts_with(procurado)) {
            return linha.substr(procurado.size());
        }
    }
    return {};
}

bool QRCodeLevaAssinatura(model::TipoEmissao tpEmis) {
    return tpEmis == model::TipoEmissao::teFSDA || tpEmis == model::TipoEmissao::teDPEC;
}

std::string MontarQRCodeCTe(const model::CTe& cte, std::string_view chave, std::string_view sign) {
    const std::string endereco = EnderecoQRCode(cte.ide.modelo, cte.ide.tpAmb,
                                                AutorizadorQRCode(cte.ide.cUF, cte.ide.tpEmis));
    if (endereco.empty()) {
        return {};
    }
    std::string texto =
        fmt::format("{}?chCTe={}&tpAmb={}", endereco, chave, model::enumToCode(cte.ide.tpAmb));
    if (!sign.empty()) {
        texto += fmt::format("&sign={}", sign);
    }
    return texto;
}

std::string GrupoInfCTeSupl(std::string_view qrCode) {
    return "<infCTeSupl><qrCodCTe>" + EscaparMarcacao(qrCode) + "</qrCodCTe></infCTeSupl>";
}

}  // namespace cte::xml
