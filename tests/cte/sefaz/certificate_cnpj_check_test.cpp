// The emitter's CNPJ against the certificate's: accepted, or refused with the reason.
#include "cte/sefaz/certificate_cnpj_check.h"
#include "cte/xml/dfe_exception.h"

#include <gtest/gtest.h>

namespace cte::sefaz {
namespace {

// Runs pairs of document and certificate numbers through ValidarCNPJCertificado and expects either
// no exception or a DFeException with an exact message. The pairs are compared only when both are
// CNPJs, and a different branch is no obstacle: 11222333000262 passes with 11222333000181. A wrong
// check digit in the document is refused even though the rest agrees with the certificate.
struct Caso {
    const char* documento;
    const char* certificado;
    const char* erro;  // nullptr: accepted
};

// GoogleTest finds this by argument-dependent lookup and prints the pair instead of the raw bytes
// of the struct.
void PrintTo(const Caso& caso, std::ostream* saida) {
    *saida << caso.documento << " x " << caso.certificado;
}

class ValidarCNPJCertificadoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(ValidarCNPJCertificadoTest, AceitaOuRecusa) {
    const Caso& caso = GetParam();
    if (caso.erro == nullptr) {
        EXPECT_NO_THROW(ValidarCNPJCertificado(caso.documento, caso.certificado));
        return;
    }
    try {
        ValidarCNPJCertificado(caso.documento, caso.certificado);
        // Reached only when nothing was thrown; without it, a pair wrongly accepted would pass.
        FAIL() << caso.documento << " x " << caso.certificado;
    } catch (const xml::DFeException& erro) {
        EXPECT_STREQ(erro.what(), caso.erro);
    }
}

constexpr const char* kOutraEmpresa =
    "O CNPJ do Documento é diferente do CNPJ do Certificado Digital";

INSTANTIATE_TEST_SUITE_P(
    Casos, ValidarCNPJCertificadoTest,
    ::testing::Values(
        Caso{"11222333000181", "11222333000181", nullptr},
        Caso{"11.222.333/0001-81", "11222333000181", nullptr},  // punctuation dropped
        Caso{"11222333000262", "11222333000181", nullptr},      // branch of the holder
        Caso{"33444555000181", "11222333000181", kOutraEmpresa},
        Caso{"12345678909", "11222333000181", nullptr},  // CPF emitter: not checked
        Caso{"11222333000181", "12345678909", nullptr},  // CPF certificate
        Caso{"11222333000181", "", nullptr},
        Caso{
            "11222333000182", "11222333000181",
            "Erro CNPJ Documento: CNPJ 11222333000182 inválido (dígito verificador não confere)"}));

}  // namespace
}  // namespace cte::sefaz
