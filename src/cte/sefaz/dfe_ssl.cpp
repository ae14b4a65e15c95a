// Holds the company certificate that signs documents and opens the link to the authority.
#include "cte/sefaz/dfe_ssl.h"

#include "cte/sefaz/certificate_cnpj_check.h"
#include "cte/sefaz/xml_signature.h"
#include "cte/xml/dfe_exception.h"

#include <algorithm>
#include <cctype>

namespace cte::sefaz {

namespace {

// The declaration the text starts with, when it declares UTF-8.
std::string declaracaoUTF8(std::string_view xml) {
    if (!xml.starts_with("<?xml")) {
        return {};
    }
    const auto fim = xml.find("?>");
    if (fim == std::string_view::npos) {
        return {};
    }
    std::string declaracao(xml.substr(0, fim + 2));
    std::string minusculas = declaracao;
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto encoding = minusculas.find("encoding");
    return encoding != std::string::npos && minusculas.find("utf-8", encoding) != std::string::npos
               ? declaracao
               : std::string();
}

}  // namespace

DFeSSL::DFeSSL(RepositorioCertificados repositorio) : repositorio_(std::move(repositorio)) {}

void DFeSSL::CarregarCertificado() {
    auto carregado = repositorio_.Carregar(NumeroSerie);
    const std::lock_guard guarda(trava_);
    certificado_ = std::move(carregado);
}

void DFeSSL::CarregarCertificadoSeNecessario() {
    if (!CertificadoCarregado()) {
        CarregarCertificado();
    }
}

void DFeSSL::DescarregarCertificado() {
    const std::lock_guard guarda(trava_);
    certificado_.reset();
}

bool DFeSSL::CertificadoCarregado() const {
    const std::lock_guard guarda(trava_);
    return certificado_ != nullptr;
}

std::shared_ptr<const Certificado> DFeSSL::certificado() {
    CarregarCertificadoSeNecessario();
    const std::lock_guard guarda(trava_);
    return certificado_;
}

DadosCertificado DFeSSL::dadosCertificado() {
    return certificado()->dados();
}

void DFeSSL::ValidarCNPJCertificado(std::string_view cnpjDocumento) {
    sefaz::ValidarCNPJCertificado(cnpjDocumento, dadosCertificado().CNPJ);
}

void DFeSSL::VerificarValidade(platform::TDateTime agora) {
    const auto vencimento = dadosCertificado().DataVenc;
    if (vencimento < agora) {
        throw xml::DFeException("Data de Validade do Certificado já expirou: " +
                                platform::dateToStr(vencimento));
    }
}

std::string DFeSSL::Assinar(std::string_view xml, std::string_view elementoDocumento) {
    const std::string declaracao = declaracaoUTF8(xml);
    std::string assinado = AssinarXml(xml, elementoDocumento, *certificado(), digest);
    if (declaracao.empty()) {
        return assinado;
    }
    if (!assinado.starts_with("<?xml")) {
        return declaracao + assinado;
    }
    const auto fim = assinado.find("?>") + 2;
    if (assinado.compare(0, fim, declaracao) != 0) {
        assinado.replace(0, fim, declaracao);
    }
    return assinado;
}

}  // namespace cte::sefaz
