// Refuses a document whose emitter CNPJ does not belong to the certificate's holder.
#include "cte/sefaz/certificate_cnpj_check.h"

#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"

namespace cte::sefaz {

void ValidarCNPJCertificado(std::string_view cnpjDocumento, std::string_view cnpjCertificado) {
    const std::string documento = xml::DocumentoCNPJCPF(cnpjDocumento);
    if (documento.size() != 14) {
        return;
    }
    const std::string certificado = xml::DocumentoCNPJCPF(cnpjCertificado);
    if (certificado.size() != 14) {
        return;
    }
    if (!xml::ValidarCNPJ(documento)) {
        throw xml::DFeException("Erro CNPJ Documento: CNPJ " + documento +
                                " inválido (dígito verificador não confere)");
    }
    if (documento.compare(0, 8, certificado, 0, 8) != 0) {
        throw xml::DFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    }
}

}  // namespace cte::sefaz
