#pragma once

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/signature_template.h"
#include "platform/date_time.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace cte::sefaz {

// The security object of the CT-e component: the company certificate, found in the store by
// its serial number, signs the documents and opens the connection to the authority.
class DFeSSL {
  public:
    explicit DFeSSL(RepositorioCertificados repositorio);

    std::string NumeroSerie;
    SSLDgst digest = SSLDgst::dgstSHA1;

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    bool CertificadoCarregado() const;

    // Both load the certificate when needed.
    std::shared_ptr<const Certificado> certificado();
    DadosCertificado dadosCertificado();

    // See ValidarCNPJCertificado in certificate_cnpj_check.h, against the loaded certificate.
    void ValidarCNPJCertificado(std::string_view cnpjDocumento);

    // "Data de Validade do Certificado já expirou: dd/mm/yyyy" when expired at `agora`.
    void VerificarValidade(platform::TDateTime agora);

    // Signs the text; a UTF-8 declaration it starts with is kept in front of the result.
    std::string Assinar(std::string_view xml, std::string_view elementoDocumento);

  private:
    RepositorioCertificados repositorio_;
    mutable std::mutex trava_;
    std::shared_ptr<const Certificado> certificado_;
};

}  // namespace cte::sefaz
