#pragma once

#include "platform/date_time.h"

#include <openssl/types.h>

#include <string>

namespace cte::sefaz {

enum class TipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

// What the rest of the system knows of the company certificate.
struct DadosCertificado {
    std::string NumeroSerie;  // upper-case hexadecimal, no leading zeros
    std::string SubjectName;  // "CN=..., OU=..., O=..., C=BR", most specific first
    std::string RazaoSocial;
    std::string CNPJ;  // digits; empty when neither the ICP-Brasil field nor the CN holds one
    platform::TDateTime DataVenc{};  // end of validity, local time
    std::string IssuerName;
    std::string Certificadora;
    TipoCertificado Tipo = TipoCertificado::tpcDesconhecido;
};

DadosCertificado LerDadosCertificado(X509* certificado, TipoCertificado tipo);

// Serial numbers are compared in this form: hexadecimal digits only, upper case, without
// leading zeros (the store's dialog and OpenSSL write them differently).
std::string NormalizarNumeroSerie(std::string_view numeroSerie);

// The holder's name and taxpayer number as the subject's CN carries them.
std::string RazaoSocialDoSubject(std::string_view subjectName);
std::string CertificadoraDoIssuer(std::string_view issuerName);
// The 14 characters after the first ':' that follows "CN=", as digits, when they form a valid
// CNPJ or CPF; empty otherwise.
std::string CNPJDoSubject(std::string_view subjectName);

}  // namespace cte::sefaz
